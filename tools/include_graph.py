"""The include graph as the compiler follows it, for tools/check-layers.py and tools/check-standalone.py.

Each unit (a source of the build's compile commands, or a header preprocessed alone) is run through the compiler's
preprocessor with its flags: the files it opens (-H), with the include tree that first reached each, and the names
it could not find (-M -MG: a header the build generates, in a tree whose build has not run). Whatever form an
include takes (a macro, a comment or a line continuation inside the directive, a digraph, #include_next, any
extension, a symlink), the closure holds what the compiler reads. The driver's start costs more than a file's
preprocessing, so the units that share their flags go in batches through the front end the driver would run
(-cc1 -Eonly, as `clang -###` shows it); a batch that draws any complaint (a header found nowhere, an #error) runs
unit by unit through the driver.

The flags are those of the configured build folder's compile_commands.json: a unity unit's sources each with its
target's flags and its own definitions, a header with the library's flags (or a source's beside it, for the tests
and tools), less code generation, the precompiled header and the output. The compiler runs in the checkout with
the checkout's paths made relative, so that clones share the cache.

The closures are kept in a cache (beside the compiler cache when CCACHE_DIR is set, as the standalone check's
passes; else ~/.cache/tarvex-include-graph/), one entry per unit's flags and text. An entry counts while the texts
of every file its closure held are unchanged, each symlink among them points where it did, and the checkout holds
the same files of the same base names as those the closure held (a new file found first for an include name).
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile

VERSION = "include-graph 2"
LIBRARY_UNIT = "unity/tarvex_lib/"
# The lines of a generated unity unit (tools/Unity.cmake).
UNIT_LINE = re.compile(r'^#(define|undef) (\S+)(?: (.*))?$|^#include "([^"]+)"$')
# Flags that belong to the build, not to the language: code generation, the precompiled header, the output.
DROPPED = re.compile(r"^(-O\d|-g\d?|-fsanitize.*|-fno-sanitize.*|-fno-omit-frame-pointer|-Winvalid-pch|-c|-MD|-MMD)$")
WITH_VALUE = ("-o", "-include", "-MF", "-MT", "-MQ")
PATH_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c++", ".C")
# Headers compile on their own; fragments (a table's rows, an X-macro list) only inside their includer.
HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".H", ".inl", ".ipp", ".tpp", ".tcc")
FRAGMENT_SUFFIXES = (".inc", ".def")
HEADER_FLAGS = ["-x", "c++-header", "-Wno-pragma-once-outside-header"]
# The most units one run of the compiler's front end preprocesses.
BATCH = 40
DEPTH_LINE = re.compile(r"^(\.+) (.+)$")
MAKE_WORD = re.compile(r"(?:\\.|[^\s\\])+")


class MissingCommands(Exception):
    """The build folder has no compile commands: it was not configured."""


def cache_folder(name):
    """Beside the compiler cache, so that a run with a cache of its own (tools/ci-time.sh) starts cold here too."""
    if os.environ.get("CCACHE_DIR"):
        return os.path.join(os.path.dirname(os.path.abspath(os.environ["CCACHE_DIR"])), name)
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, name)


def self_test_compiler():
    """The C++ compiler the checks' self-tests plant their trees for, or None."""
    return next(filter(None, map(shutil.which, ("clang++-16", "clang++", "c++"))), None)


def default_jobs():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def relative(root, path, folder):
    """The path (relative to the folder) relative to the checkout, or None for a file outside it."""
    path = os.path.normpath(os.path.join(folder, path))
    inside = os.path.relpath(path, root)
    return None if inside == ".." or inside.startswith("../") else inside


def checked_flags(root, arguments, folder):
    """The compiler and its language flags, with paths inside the checkout made relative to it."""
    flags = []
    skip = False
    for index, argument in enumerate(arguments):
        if skip:
            skip = False
            continue
        if argument in WITH_VALUE:
            skip = True
            continue
        if DROPPED.match(argument) or index == len(arguments) - 1 and argument.endswith(SOURCE_SUFFIXES):
            continue
        if flags and flags[-1] in PATH_FLAGS:
            inside = relative(root, argument, folder)
            argument = argument if inside is None else inside
        for prefix in PATH_FLAGS[:1] + ("-fmacro-prefix-map=",):
            if argument.startswith(prefix) and len(argument) > len(prefix) and argument not in PATH_FLAGS:
                path = argument[len(prefix):].split("=")[0]
                inside = relative(root, path, folder)
                if inside is not None:
                    argument = prefix + inside + argument[len(prefix) + len(path):]
        flags.append(argument)
    return flags


def kind_of(path):
    if path.endswith(SOURCE_SUFFIXES):
        return "source"
    if path.endswith(HEADER_SUFFIXES):
        return "header"
    return "fragment"


class Closure:
    """What the compiler read for one unit. files: (path, opened) pairs in the order first opened, the unit first;
    the path is real (relative for a file of the checkout, absolute outside it), opened is the path as the compiler
    opened it where a symlink makes it differ, else None. missing: the include names found nowhere. parents: the
    index of the file whose include first opened each file (-1 for the unit). error: the preprocessor's complaint,
    when it failed; the closure is then unknown."""

    def __init__(self, files=(), missing=(), parents=(), error=None):
        self.files = [tuple(entry) for entry in files]
        self.missing = list(missing)
        self.parents = list(parents)
        self.error = error
        self._tree = None

    def tree_files(self):
        """The real paths of the checkout's files among those read, the unit's own first."""
        if self._tree is None:
            self._tree = [path for path, _ in self.files if not path.startswith("/")]
        return self._tree

    def names(self):
        """Every name the closure depends on: the paths read, as opened and as real, and the names not found."""
        found = [path for path, _ in self.files] + [opened for _, opened in self.files if opened]
        return found + self.missing

    def chain(self, index):
        """The indices of the files from the unit down to the given file along its first include."""
        path = []
        while index >= 0:
            path.append(index)
            index = self.parents[index]
        return path[::-1]

    def to_json(self):
        return {"files": self.files, "missing": self.missing, "parents": self.parents}


class IncludeGraph:
    def __init__(self, root, build, jobs=None, cache=None):
        self.root = os.path.realpath(root)
        self.build = os.path.abspath(build)
        self.jobs = jobs or default_jobs()
        self.cache = cache or cache_folder("tarvex-include-graph")
        self.digests = {}
        self.reals = {}
        self._basenames = None
        self._shadows = {}
        self._ordered = None
        self._front_ends = {}
        commands = os.path.join(self.build, "compile_commands.json")
        try:
            with open(commands) as source:
                entries = json.load(source)
        except (OSError, ValueError) as error:
            raise MissingCommands(
                f"{commands} can't be read ({error.strerror if isinstance(error, OSError) else error}): configure "
                "the build first (tools/build.sh sanitize --configure, or with --build a configured folder)")
        # Each source of the checkout: its target's flags, its own definitions, and whether the library builds it.
        self.sources = {}
        for entry in entries:
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            folder = entry["directory"]
            source = os.path.normpath(os.path.join(folder, entry["file"]))
            flags = checked_flags(self.root, arguments, folder)
            if "/unity/" in source:
                self._read_unit(source, flags)
            else:
                inside = relative(self.root, source, folder)
                if inside is not None:
                    self.sources[inside] = (flags, [], False, False)
        # The compiler's own file too: another build of it may read the same flags otherwise.
        self.compiler = ""
        for flags, _, _, _ in self.sources.values():
            found = shutil.which(flags[0]) if flags else None
            if found:
                status = os.stat(found)
                self.compiler = f"{os.path.realpath(found)} {status.st_size} {status.st_mtime_ns}"
                break

    def _read_unit(self, unit, flags):
        library = LIBRARY_UNIT in unit
        definitions = {}
        try:
            with open(unit) as text:
                lines = text.read().splitlines()
        except OSError:
            return
        for line in lines:
            match = UNIT_LINE.match(line)
            if not match:
                continue
            action, name, value, included = match.groups()
            if action == "define":
                definitions[name] = f"-D{name}" if value is None else f"-D{name}={value}"
            elif action == "undef":
                definitions.pop(name, None)
            else:
                self.sources[os.path.normpath(included)] = (flags, list(definitions.values()), library, True)

    def header_flags(self, header):
        """A header is read with the flags of the library, or of a source beside it outside the library."""
        folder = os.path.dirname(header) + "/"
        # A target's units before a source compiled on its own with flags of its own.
        if self._ordered is None:
            self._ordered = sorted(self.sources.items(), key=lambda item: (not item[1][3], item[0]))
        beside = [value[0] for source, value in self._ordered if source.startswith(folder)]
        library = [value[0] for _, value in self._ordered if value[2]][:1]
        anything = [value[0] for _, value in self._ordered][:1]
        outside = header.startswith(("tests/", "tools/", "bench/"))
        for candidates in ((beside, library) if outside else (library, beside)) + (anything,):
            if candidates:
                return candidates[0]
        return None

    def command(self, path):
        """The compiler and flags that read the file alone, less the action and the file; None where no compile
        gives flags. A source of the build takes its own; any other file is read as a header."""
        if path in self.sources:
            flags, definitions, _, _ = self.sources[path]
            return flags + definitions
        flags = self.header_flags(path)
        return None if flags is None else flags + HEADER_FLAGS

    # The files' texts and paths, once per run.

    def digest(self, name):
        """The hash of the named file's text (relative to the checkout, or absolute); '-' for no such file."""
        if name not in self.digests:
            try:
                with open(os.path.join(self.root, name), "rb") as text:
                    self.digests[name] = hashlib.sha1(text.read()).hexdigest()
            except OSError:
                self.digests[name] = "-"
        return self.digests[name]

    def real(self, name):
        """The real path of a name the compiler opened (relative to the checkout, or absolute)."""
        if name not in self.reals:
            path = os.path.realpath(os.path.join(self.root, name))
            inside = os.path.relpath(path, self.root)
            self.reals[name] = path if inside == ".." or inside.startswith("../") else inside
        return self.reals[name]

    def basenames(self):
        """The checkout's files by base name, less the repository and the configured build folders; and the files
        and folders its symlinks lead to."""
        if self._basenames is None:
            self._basenames = {}
            links, linked_folders = set(), set()
            for top, folders, names in os.walk(self.root):
                folders[:] = sorted(name for name in folders if name != ".git"
                                    and not os.path.exists(os.path.join(top, name, "CMakeCache.txt")))
                for name in folders:
                    if os.path.islink(os.path.join(top, name)):
                        linked_folders.add(self.real(os.path.relpath(os.path.join(top, name), self.root)) + "/")
                for name in names:
                    path = os.path.relpath(os.path.join(top, name), self.root)
                    self._basenames.setdefault(name, []).append(path)
                    if os.path.islink(os.path.join(top, name)):
                        links.add(self.real(path))
            self._links, self._linked_folders = links, tuple(linked_folders)
        return self._basenames

    def _texts_digest(self, closure):
        digest, real = self.digest, self.real
        words = []
        for path, opened in closure.files:
            words += [path, opened or "", digest(path), "moved" if opened and real(opened) != path else ""]
        for name in closure.missing:
            words += ["?" + name, digest(name)]
        return hashlib.sha1("\0".join(words).encode()).hexdigest()

    def _shadows_digest(self, closure):
        """The checkout's files that share a base name with a name of the closure."""
        names = sorted({name.rpartition("/")[2] for name in closure.names()})
        shadows = self._shadows
        if not shadows:
            for name, paths in self.basenames().items():
                shadows[name] = "\0".join([name] + sorted(paths))
        return hashlib.sha1("\n".join(shadows.get(name, name) for name in names).encode()).hexdigest()

    # The closures.

    def _key(self, path, command):
        text = "\0".join([VERSION, self.compiler, path, self.digest(path)] + command)
        return hashlib.sha256(text.encode()).hexdigest()

    def _load(self, key):
        try:
            with open(os.path.join(self.cache, key[:2], key)) as entry:
                stored = json.load(entry)
            closure = Closure(stored["files"], stored["missing"], stored["parents"])
        except (OSError, ValueError, KeyError, TypeError):
            return None
        if stored.get("texts") != self._texts_digest(closure) or stored.get("shadows") != self._shadows_digest(closure):
            return None
        try:
            os.utime(os.path.join(self.cache, key[:2], key))
        except OSError:
            pass
        return closure

    def _store(self, key, closure):
        folder = os.path.join(self.cache, key[:2])
        os.makedirs(folder, exist_ok=True)
        stored = dict(closure.to_json(), texts=self._texts_digest(closure), shadows=self._shadows_digest(closure))
        temporary = os.path.join(folder, f".{key}.{os.getpid()}")
        with open(temporary, "w") as entry:
            entry.write(json.dumps(stored, separators=(",", ":")))
        os.replace(temporary, os.path.join(folder, key))

    def _preprocess(self, path, command):
        """The closure of one unit, by the compiler's driver: the files it opens (-H) and the names it finds nowhere
        (-M -MG: a header the build generates later)."""
        line = command + ["-E", "-M", "-MG", "-MT", "x", "-H", "-w", path]
        try:
            result = subprocess.run(line, cwd=self.root, capture_output=True, text=True, errors="replace")
        except OSError as error:
            return Closure(error=f"{command[0]}: {error.strerror}")
        if result.returncode != 0:
            errors = [text for text in result.stderr.splitlines() if not DEPTH_LINE.match(text)]
            return Closure(error="\n".join(errors[:20]) or f"{command[0]} failed ({result.returncode})")
        words = MAKE_WORD.findall(result.stdout.replace("\\\n", " "))
        names = [re.sub(r"\\(.)", r"\1", word).replace("$$", "$") for word in words[1:]]
        return self._closure(path, result.stderr.splitlines(), names)

    def _closure(self, path, lines, names=()):
        """The closure from the preprocessor's include tree (-H) and its dependency list."""
        files = [(self.real(path), self._through_link(path, self.real(path)))]
        index = {files[0][0]: 0}
        parents = [-1]
        stack = [0]
        for text in lines:
            match = DEPTH_LINE.match(text)
            if not match:
                continue
            depth = len(match.group(1))
            opened = match.group(2)
            opened = opened[len(self.root) + 1:] if opened.startswith(self.root + "/") else opened
            opened = opened[2:] if opened.startswith("./") else opened
            real = self.real(opened)
            del stack[depth:]
            if real not in index:
                index[real] = len(files)
                files.append((real, self._through_link(opened, real)))
                parents.append(stack[-1] if stack else 0)
            stack.append(index[real])
        missing = []
        for name in names:
            if self.real(name) not in index and name not in missing:
                missing.append(name)
        return Closure(files, missing, parents)

    @staticmethod
    def _through_link(opened, real):
        """The name a file of the checkout was opened by where a symlink stands between, else None."""
        return opened if real[0] != "/" and os.path.normpath(opened) != real else None

    def _near_link(self, closure):
        """Whether the closure reads a file that a symlink of the checkout leads to: one run of the front end names
        a file by the first name it opened it by, so such a unit runs on its own."""
        return any(path in self._links or path.startswith(self._linked_folders) for path in closure.tree_files())

    def _front_end(self, command, example):
        """The compiler's own front-end command that preprocesses, without output, the files that follow it with
        the given flags; None where the driver does not show one."""
        line = command + ["-E", "-H", "-w", example]
        try:
            result = subprocess.run(line[:1] + ["-###"] + line[1:], cwd=self.root, capture_output=True, text=True)
            jobs = [shlex.split(text) for text in result.stderr.splitlines() if '"-cc1"' in text]
        except (OSError, ValueError):
            return None
        if result.returncode != 0 or len(jobs) != 1 or jobs[0][-1] != example or "-E" not in jobs[0]:
            return None
        front, kept, skip = jobs[0][:-1], [], False
        for argument in front:
            if skip:
                skip = False
            elif argument in ("-o", "-main-file-name"):
                skip = True
            else:
                kept.append("-Eonly" if argument == "-E" else argument)
        return kept

    def _preprocess_many(self, jobs):
        """The closures of units that share their flags, in one run of the compiler's front end: it reads each file
        afresh, and the include tree of each ends where a marker file's include shows. Any complaint (a header
        found nowhere, an #error) sends every unit back to a run of its own."""
        command = jobs[0][1]
        front = None
        if len(jobs) > 1:
            flags = "\0".join(command)
            if flags not in self._front_ends:
                self._front_ends[flags] = self._front_end(command, jobs[0][0])
            front = self._front_ends[flags]
        if front is not None:
            line = list(front)
            for path, _, _ in jobs:
                line += [path, self.marker]
            try:
                result = subprocess.run(line, cwd=self.root, capture_output=True, text=True, errors="replace")
            except OSError:
                result = None
            if result is not None and result.returncode == 0:
                lines = result.stderr.splitlines()
                ends = [number for number, text in enumerate(lines) if text == self.marker_line]
                if len(ends) == len(jobs) and all(DEPTH_LINE.match(text) for text in lines):
                    starts = [0] + [end + 1 for end in ends[:-1]]
                    results = []
                    for (path, _, key), start, end in zip(jobs, starts, ends):
                        closure = self._closure(path, lines[start:end])
                        results.append((path, key, closure if not self._near_link(closure)
                                        else self._preprocess(path, command)))
                    return results
        return [(path, key, self._preprocess(path, command)) for path, command, key in jobs]

    def closures(self, paths):
        """The closure of each path (relative to the checkout): None where no compile gives flags to read it."""
        found = {}
        pending = []
        self.basenames()
        for path in sorted(set(paths)):
            command = self.command(path)
            if command is None:
                found[path] = None
                continue
            key = self._key(path, command)
            closure = self._load(key)
            if closure is None:
                pending.append((path, command, key))
            else:
                found[path] = closure
        if not pending:
            return found
        # The units of one flag set go in batches, about as many as there are jobs, of at most BATCH each.
        groups = {}
        for job in pending:
            groups.setdefault("\0".join(job[1]), []).append(job)
        batches = []
        for jobs in groups.values():
            size = max(1, min(BATCH, -(-len(jobs) // self.jobs)))
            batches += [jobs[start:start + size] for start in range(0, len(jobs), size)]
        batches.sort(key=len, reverse=True)
        with tempfile.TemporaryDirectory() as scratch:
            marker = os.path.join(scratch, "unit-end.h")
            open(marker, "w").close()
            self.marker = os.path.join(scratch, "unit-end.cpp")
            with open(self.marker, "w") as text:
                text.write(f'#include "{marker}"\n')
            self.marker_line = f". {marker}"
            with concurrent.futures.ThreadPoolExecutor(max(1, self.jobs)) as pool:
                for results in pool.map(self._preprocess_many, batches):
                    for path, key, closure in results:
                        found[path] = closure
                        if closure.error is None:
                            try:
                                self._store(key, closure)
                            except OSError:
                                pass
        self._trim()
        return found

    def _trim(self, most=20000, kept=10000):
        """Past the most entries, those used longest ago go: each edit of a unit leaves its former entry behind."""
        try:
            entries = [entry for folder in os.scandir(self.cache) if folder.is_dir()
                       for entry in os.scandir(folder.path)]
            if len(entries) > most:
                entries.sort(key=lambda entry: entry.stat().st_mtime)
                for entry in entries[:len(entries) - kept]:
                    os.remove(entry.path)
        except OSError:
            pass

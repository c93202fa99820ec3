#!/usr/bin/env python3
"""Checks that sources and headers compile on their own, without the unity unit's neighbours or the precompiled
standard headers: each file is compiled alone with -fsyntax-only and its target's flags.

    tools/check-standalone.py [--build DIR] [--all [--record]] [--base COMMIT] [--jobs N] [files...]
    tools/check-standalone.py --self-test

By default it checks every file whose text or included project headers hold a file changed since the base: the
difference between the base commit and the work tree, new files among them. The base is the commit at which the
passes in tools/standalone-passes.txt were recorded (its first line, "base <commit>"), or --base. A record without
a base, or a base this clone does not hold, makes every file a candidate. --all checks every source and header.
A file that passed with the same flags, text and included project headers is not checked again: the passes are kept
in ~/.cache/tarvex-standalone/, and those recorded count too, so that a fresh machine does not check again what was
checked at the base. --all --record writes the record anew, with the pass of every file and HEAD as its base; the
checked files must be committed. DIR is a configured build folder (default build/test), whose
compile_commands.json gives each target's flags. --self-test plants a header that drops an include its dependant
needs and a branch committed long before its merge in a scratch repository, and expects both found.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("platform/", "core/", "sound/", "media/", "gui/", "rules/", "model/", "battle/", "client/", "screens/",
           "handlers/", "tests/", "tools/fuzz/")
LIBRARY_UNIT = "unity/tarvex_lib/"
RECORDED = os.path.join("tools", "standalone-passes.txt")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
UNIT_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)
# Flags that belong to the build, not to the language: code generation, the precompiled header, the output.
DROPPED = re.compile(r"^(-O\d|-g\d?|-fsanitize.*|-fno-sanitize.*|-fno-omit-frame-pointer|-Winvalid-pch|-c)$")


def cache_folder():
    """Beside the compiler cache, so that a run with a cache of its own (tools/ci-time.sh) starts cold here too."""
    if os.environ.get("CCACHE_DIR"):
        return os.path.join(os.path.dirname(os.path.abspath(os.environ["CCACHE_DIR"])), "tarvex-standalone")
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tarvex-standalone")


def relative(root, path, build):
    """The path relative to the checkout, or None for a file outside it."""
    path = os.path.normpath(os.path.join(build, path))
    inside = os.path.relpath(path, root)
    return None if inside.startswith("..") else inside


def checked_flags(root, arguments, build):
    """The compiler and its language flags, with paths inside the checkout made relative to it."""
    flags = []
    skip = False
    for index, argument in enumerate(arguments):
        if skip:
            skip = False
            continue
        if argument in ("-o", "-include", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if DROPPED.match(argument) or argument.endswith((".cpp", ".cxx", ".cc")) and index == len(arguments) - 1:
            continue
        for prefix in ("-I", "-fmacro-prefix-map="):
            if argument.startswith(prefix) and len(argument) > len(prefix):
                path = argument[len(prefix):].split("=")[0]
                inside = relative(root, path, build)
                if inside is not None:
                    argument = prefix + inside + argument[len(prefix) + len(path):]
        flags.append(argument)
    return flags


def target_flags(root, build):
    """Maps each source of the checkout to the flags of the compile that builds it."""
    with open(os.path.join(build, "compile_commands.json")) as commands:
        entries = json.load(commands)
    flags = {}
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        cleaned = checked_flags(root, arguments, entry["directory"])
        if "/unity/" in source:
            with open(source) as unit:
                for included in UNIT_INCLUDE.findall(unit.read()):
                    flags[included] = (cleaned, LIBRARY_UNIT in source, True)
        else:
            inside = relative(root, source, entry["directory"])
            if inside is not None:
                flags[inside] = (cleaned, False, False)
    return flags


def header_flags(flags, header):
    """A header is checked with the flags of the library, or of a source beside it outside the library."""
    folder = os.path.dirname(header) + "/"
    # A target's units before a source compiled on its own with flags of its own.
    beside = sorted((value for source, value in flags.items() if source.startswith(folder)), key=lambda v: not v[2])
    library = [value for value in flags.values() if value[1]]
    for candidates in (library if not header.startswith(("tests/", "tools/", "bench/")) else beside, beside, library):
        if candidates:
            return candidates[0][0]
    return None


class Closure:
    """The project headers a file includes, directly or through other headers, found as the compiler finds them:
    a quoted name beside the including file first, then along the -I folders."""

    def __init__(self, root):
        self.root = root
        self.texts = {}

    def text(self, path):
        if path not in self.texts:
            try:
                with open(os.path.join(self.root, path), "rb") as source:
                    self.texts[path] = source.read()
            except OSError:
                self.texts[path] = None
        return self.texts[path]

    def headers(self, path, folders):
        found = []
        seen = {path}
        queue = [path]
        while queue:
            current = queue.pop()
            text = self.text(current)
            if text is None:
                continue
            for quoted, angled in INCLUDE.findall(text.decode("latin-1")):
                for folder in ([os.path.dirname(current)] if quoted else []) + folders:
                    candidate = os.path.normpath(os.path.join(folder, quoted or angled))
                    if not candidate.startswith("..") and self.text(candidate) is not None:
                        if candidate not in seen:
                            seen.add(candidate)
                            found.append(candidate)
                            queue.append(candidate)
                        break
        return sorted(found)


def git(root, *command, env=None):
    """The command's output; None when it fails."""
    result = subprocess.run(["git", *command], cwd=root, env=env, capture_output=True, text=True, errors="replace")
    return result.stdout if result.returncode == 0 else None


def read_record(root):
    """The base commit of the recorded passes (None in a record of passes alone) and the passes."""
    try:
        with open(os.path.join(root, RECORDED)) as recorded:
            lines = recorded.read().split("\n")
    except OSError:
        return None, set()
    base = lines[0].split()[1] if lines[0].startswith("base ") else None
    return base, {line for line in lines[1 if base else 0:] if line}


def write_record(root, base, keys):
    with open(os.path.join(root, RECORDED), "w") as recorded:
        recorded.write(f"base {base}\n" + "".join(f"{key}\n" for key in sorted(keys)))


def changed_files(root, base):
    """The files that differ between the base commit and the work tree, new files among them; None when this
    clone does not hold the base."""
    if not base or git(root, "rev-parse", "--verify", "--quiet", f"{base}^{{commit}}") is None:
        return None
    changed = git(root, "diff", "-z", "--name-only", "--no-renames", base) or ""
    added = git(root, "ls-files", "-z", "--others", "--exclude-standard") or ""
    return {name for name in (changed + added).split("\0") if name}


def all_files(root):
    files = []
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(root, folder)):
            files.extend(os.path.relpath(os.path.join(top, name), root) for name in names)
    return files


def check(root, build, cache, jobs, wanted, changed, known):
    """Compiles alone each wanted file that the changed files reach (all of them when changed is None) and that has
    no pass yet; returns the number compiled, the failures by file and the key of every wanted file."""
    flags = target_flags(root, build)
    closure = Closure(root)
    os.makedirs(cache, exist_ok=True)
    pending = []
    keys = []
    for path in sorted(set(wanted)):
        if not path.startswith(FOLDERS) or not os.path.isfile(os.path.join(root, path)):
            continue
        if path.endswith(".h"):
            command = header_flags(flags, path)
            extra = ["-x", "c++-header", "-Wno-pragma-once-outside-header"]
        elif path.endswith(".cpp") and path in flags:
            command = flags[path][0]
            extra = []
        else:
            continue
        if command is None:
            continue
        command = command + extra + ["-fsyntax-only", path]
        folders = [argument[2:] for argument in command if argument.startswith("-I")]
        reached = [path] + closure.headers(path, folders)
        key = hashlib.sha256("\0".join(command).encode())
        for header in reached:
            key.update(header.encode() + b"\0" + closure.text(header) + b"\0")
        keys.append(key.hexdigest())
        mark = os.path.join(cache, key.hexdigest())
        if changed is not None and changed.isdisjoint(reached):
            continue
        if key.hexdigest() not in known and not os.path.exists(mark):
            pending.append((path, command, mark))

    def compile_alone(job):
        path, command, mark = job
        result = subprocess.run(command, cwd=root, capture_output=True, text=True)
        if result.returncode == 0:
            open(mark, "w").close()
        return path, result

    failures = {}
    with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
        for path, result in pool.map(compile_alone, pending):
            if result.returncode != 0:
                failures[path] = result.stderr
    return len(pending), failures, keys


def self_test():
    """A header that drops an include its dependant needs, and a branch committed two days before its merge: the
    default run after both must find the dependant and the branch's file, with the record's base or without one;
    a warm run, by the record or by the cache, compiles nothing."""
    compiler = next(filter(None, map(shutil.which, ("clang++-16", "clang++", "c++"))), None)
    if compiler is None:
        print("self-test: no C++ compiler found")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "tree")
        build = os.path.join(root, "build")
        cache = os.path.join(scratch, "cache")
        os.makedirs(build)

        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)

        def commit(message, days_ago=0):
            stamp = f"@{int(time.time()) - days_ago * 86400} +0000"
            git(root, "add", "-A")
            git(root, "commit", "-q", "-m", message,
                env=dict(os.environ, GIT_AUTHOR_DATE=stamp, GIT_COMMITTER_DATE=stamp))

        def run():
            base, known = read_record(root)
            return check(root, build, cache, 2, all_files(root), changed_files(root, base), known)

        entries = [{"directory": build, "file": f"../{name}", "arguments": [compiler, "-std=c++20", f"-I{root}",
                                                                           "-c", f"../{name}"]}
                   for name in ("core/Title.cpp", "core/Count.cpp")]
        write("build/compile_commands.json", json.dumps(entries))
        write(".gitignore", "/build/\n")
        write("core/Label.h", "#pragma once\n#include <cstddef>\nstruct Label {\n    int width = 0;\n};\n")
        write("core/Title.cpp", '#include "core/Label.h"\nstd::size_t Width(const Label& l) { return l.width; }\n')
        write("core/Count.cpp", "int Count() { return 1; }\n")
        write(RECORDED, "")
        git(root, "init", "-q", "-b", "main")
        git(root, "config", "user.name", "Self Test")
        git(root, "config", "user.email", "self-test@localhost")
        git(root, "config", "commit.gpgsign", "false")
        commit("start", days_ago=3)
        compiled, failures, keys = check(root, build, cache, 2, all_files(root), None, set())
        write_record(root, git(root, "rev-parse", "HEAD").strip(), keys)
        commit("the record")
        warm = check(root, build, cache, 2, all_files(root), None, set())[:2]
        if (compiled, failures) != (3, {}) or run()[:2] != (0, {}) or warm != (0, {}):
            print("self-test: the clean tree was not recorded, or a warm run compiled again")
            return 1
        git(root, "checkout", "-q", "-b", "old", "HEAD~1")
        write("core/Count.cpp", "std::size_t Count() { return 1; }\n")
        commit("a branch's change", days_ago=2)
        git(root, "checkout", "-q", "main")
        write("core/Label.h", "#pragma once\nstruct Label {\n    int width = 0;\n};\n")
        commit("the header drops an include")
        git(root, "merge", "-q", "--no-ff", "-m", "merge", "old")
        expected = ["core/Count.cpp", "core/Title.cpp"]
        found = sorted(run()[1])
        if found != expected:
            print("self-test: expected", expected, "to fail on their own after the merge, found", found)
            return 1
        write(RECORDED, "".join(f"{key}\n" for key in sorted(read_record(root)[1])))
        found = sorted(run()[1])
        if found != expected:
            print("self-test: a record without a base found", found, "instead of", expected)
            return 1
    print("self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "test"))
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--base")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--record", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    if options.self_test:
        return self_test()
    if options.record and (not options.all or options.files):
        parser.error("--record goes with --all alone")
    if options.record and git(ROOT, "status", "--porcelain", "--", *FOLDERS):
        parser.error("--record takes HEAD as the base: commit the checked files first")

    base, known = read_record(ROOT)
    changed = None
    if options.files:
        wanted = [os.path.relpath(os.path.abspath(name), ROOT) for name in options.files]
    else:
        wanted = all_files(ROOT)
        if not options.all:
            base = options.base or base
            changed = changed_files(ROOT, base)
            if changed is None:
                print(f"check-standalone: {f'base {base} is not in this clone' if base else 'the record has no base'}; "
                      "every file is a candidate")
    compiled, failures, keys = check(ROOT, options.build, cache_folder(), options.jobs, wanted, changed, known)
    for path, errors in sorted(failures.items()):
        print(f"{path} does not compile on its own:\n{errors}", file=sys.stderr)
    print(f"check-standalone: {compiled} files compiled alone, {len(failures)} failed")
    if options.record and not failures:
        write_record(ROOT, git(ROOT, "rev-parse", "HEAD").strip(), keys)
        print(f"check-standalone: {len(keys)} passes recorded in {RECORDED}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

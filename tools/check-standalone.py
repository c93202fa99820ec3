#!/usr/bin/env python3
"""Checks that sources and headers compile on their own, without the unity unit's neighbours or the precompiled
standard headers: each file is compiled alone with -fsyntax-only and its target's flags.

    tools/check-standalone.py [--build DIR] [--all [--record]] [--since HOURS] [--jobs N] [files...]

By default it checks the files changed in the commits of the last --since hours before HEAD (12) and in the work
tree; --all checks every source and header. A file that passed with the same flags, text and included project
headers is not checked again: the passes are kept in ~/.cache/tarvex-standalone/, and those recorded in
tools/standalone-passes.txt count too, so that a fresh machine does not check again what was checked before the
commit. --all --record writes that file anew with the pass of every file. DIR is a configured build folder
(default build/test), whose compile_commands.json gives each target's flags.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("platform/", "core/", "sound/", "media/", "gui/", "rules/", "model/", "battle/", "client/", "screens/",
           "handlers/", "tests/", "tools/fuzz/")
LIBRARY_UNIT = "unity/tarvex_lib/"
RECORDED = os.path.join(ROOT, "tools", "standalone-passes.txt")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
UNIT_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)
# Flags that belong to the build, not to the language: code generation, the precompiled header, the output.
DROPPED = re.compile(r"^(-O\d|-g\d?|-fsanitize.*|-fno-sanitize.*|-fno-omit-frame-pointer|-Winvalid-pch|-c)$")


def cache_folder():
    """Beside the compiler cache, so that a run with a cache of its own (tools/ci-time.sh) starts cold here too."""
    if os.environ.get("CCACHE_DIR"):
        return os.path.join(os.path.dirname(os.path.abspath(os.environ["CCACHE_DIR"])), "tarvex-standalone")
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tarvex-standalone")


def relative(path, build):
    """The path relative to the checkout, or None for a file outside it."""
    path = os.path.normpath(os.path.join(build, path))
    inside = os.path.relpath(path, ROOT)
    return None if inside.startswith("..") else inside


def checked_flags(arguments, build):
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
                inside = relative(path, build)
                if inside is not None:
                    argument = prefix + inside + argument[len(prefix) + len(path):]
        flags.append(argument)
    return flags


def target_flags(build):
    """Maps each source of the checkout to the flags of the compile that builds it."""
    with open(os.path.join(build, "compile_commands.json")) as commands:
        entries = json.load(commands)
    flags = {}
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        cleaned = checked_flags(arguments, entry["directory"])
        if "/unity/" in source:
            with open(source) as unit:
                for included in UNIT_INCLUDE.findall(unit.read()):
                    flags[included] = (cleaned, LIBRARY_UNIT in source, True)
        else:
            inside = relative(source, entry["directory"])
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
    """The project headers a file includes, directly or through other headers, found along the -I folders."""

    def __init__(self):
        self.texts = {}

    def text(self, path):
        if path not in self.texts:
            try:
                with open(os.path.join(ROOT, path), "rb") as source:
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
            for name in INCLUDE.findall(text.decode("latin-1")):
                for folder in [os.path.dirname(current)] + folders:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if self.text(candidate) is not None:
                        if candidate not in seen:
                            seen.add(candidate)
                            found.append(candidate)
                            queue.append(candidate)
                        break
        return sorted(found)


def git(*command):
    result = subprocess.run(["git", *command], cwd=ROOT, capture_output=True, text=True, errors="replace")
    return result.stdout if result.returncode == 0 else ""


def without_includes(text):
    return INCLUDE.sub("", text)


def changed_files(hours):
    """The files the work tree and the commits of the last hours before HEAD added or changed; a file that only
    moved, with its includes rewritten, is not a change of its text."""
    files = set(git("diff", "--name-only", "HEAD").split())
    newest = git("log", "-1", "--format=%ct", "HEAD").split()
    if not newest:
        return files
    since = int(newest[0]) - int(hours * 3600)
    commit = None
    for line in git("log", f"--since={since}", "-M", "--name-status", "--format=commit %H", "HEAD").splitlines():
        if line.startswith("commit "):
            commit = line.split()[1]
            continue
        fields = line.split("\t")
        if len(fields) == 2 and fields[0][:1] in "AM":
            files.add(fields[1])
        elif len(fields) == 3 and fields[0].startswith("R") and fields[0] != "R100":
            before = git("show", f"{commit}^:{fields[1]}")
            after = git("show", f"{commit}:{fields[2]}")
            if without_includes(before) != without_includes(after):
                files.add(fields[2])
    return files


def all_files():
    files = []
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(ROOT, folder)):
            files.extend(os.path.relpath(os.path.join(top, name), ROOT) for name in names)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "test"))
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--since", type=float, default=12)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--record", action="store_true")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    if options.record and (not options.all or options.files):
        parser.error("--record goes with --all alone")

    flags = target_flags(options.build)
    if options.files:
        wanted = [os.path.relpath(os.path.abspath(name), ROOT) for name in options.files]
    else:
        wanted = all_files() if options.all else changed_files(options.since)
    closure = Closure()
    cache = cache_folder()
    os.makedirs(cache, exist_ok=True)
    try:
        with open(RECORDED) as recorded:
            known = set(recorded.read().split())
    except OSError:
        known = set()
    jobs = []
    keys = []
    for path in sorted(set(wanted)):
        if not path.startswith(FOLDERS) or not os.path.isfile(os.path.join(ROOT, path)):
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
        key = hashlib.sha256("\0".join(command).encode())
        for header in [path] + closure.headers(path, folders):
            key.update(header.encode() + b"\0" + closure.text(header) + b"\0")
        keys.append(key.hexdigest())
        mark = os.path.join(cache, key.hexdigest())
        if key.hexdigest() not in known and not os.path.exists(mark):
            jobs.append((path, command, mark))

    def check(job):
        path, command, mark = job
        result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True)
        if result.returncode == 0:
            open(mark, "w").close()
        return path, result

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for path, result in pool.map(check, jobs):
            if result.returncode != 0:
                failed += 1
                print(f"{path} does not compile on its own:\n{result.stderr}", file=sys.stderr)
    print(f"check-standalone: {len(jobs)} files compiled alone, {failed} failed")
    if options.record and not failed:
        with open(RECORDED, "w") as recorded:
            recorded.write("".join(f"{key}\n" for key in sorted(keys)))
        print(f"check-standalone: {len(keys)} passes recorded in {os.path.relpath(RECORDED, ROOT)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

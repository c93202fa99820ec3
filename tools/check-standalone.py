#!/usr/bin/env python3
"""Checks that sources and headers compile on their own, without the unity unit's neighbours or the precompiled
standard headers: each file is compiled alone with -fsyntax-only and its target's flags.

    tools/check-standalone.py [--build DIR] [--all [--record]] [--base COMMIT] [--jobs N] [files...]
    tools/check-standalone.py --self-test

Each file's closure is the compiler's (tools/include_graph.py): the preprocessor reads the file alone with the
flags it is checked with and names every file it opens, however the include is written, and every name it finds
nowhere. By default it checks every file whose closure holds a file changed since the base: the difference between
the base commit and the work tree, new files among them. The base is the commit at which the passes in
tools/standalone-passes.txt were recorded (its first line, "base <commit>"), or --base. A record without a base,
or a base this clone does not hold, makes every file a candidate. --all checks every source and header (a fragment,
a file of other extension that a file includes, is checked inside its includers). A file passes once for its flags
and the texts of every file of its closure: the passes are kept in ~/.cache/tarvex-standalone/, and those recorded
count too, so that a fresh machine does not check again what was checked at the base. A file whose closure the
preprocessor can't give is always checked, and never passes. --all --record writes the record anew, with the pass
of every file and HEAD as its base; the checked files must be committed. DIR is a configured build folder (default
build/test: tools/build.sh sanitize --configure), whose compile_commands.json gives each target's flags; the build
need not have run. --self-test plants headers that drop an include their dependants need, reached through a
commented and a macro include, and a branch committed long before its merge in a scratch repository, and expects
them found.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

import include_graph

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("platform/", "core/", "sound/", "media/", "gui/", "rules/", "model/", "battle/", "client/", "screens/",
           "handlers/", "tests/", "tools/fuzz/")
RECORDED = os.path.join("tools", "standalone-passes.txt")


def cache_folder():
    return include_graph.cache_folder("tarvex-standalone")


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


def check(root, build, cache, jobs, wanted, changed, known, graph_cache=None):
    """Compiles alone each wanted file that the changed files reach (all of them when changed is None) and that has
    no pass yet; returns the number compiled, the failures by file and the key of every wanted file."""
    graph = include_graph.IncludeGraph(root, build, jobs, graph_cache)
    os.makedirs(cache, exist_ok=True)
    files = []
    for path in sorted(set(wanted)):
        full = os.path.join(root, path)
        if not path.startswith(FOLDERS) or not os.path.isfile(full):
            continue
        # A symlink in the checkout is the file it points to, which is checked itself.
        if os.path.islink(full) and not os.path.isabs(graph.real(path)):
            continue
        kind = include_graph.kind_of(path)
        if kind == "fragment" or kind == "source" and path not in graph.sources:
            continue
        command = graph.command(path)
        if command is not None:
            files.append((path, command + ["-fsyntax-only", path]))
    closures = graph.closures([path for path, _ in files])
    pending = []
    keys = []
    for path, command in files:
        closure = closures[path]
        if closure is None or closure.error:
            # An unknown closure reaches every change and never passes.
            pending.append((path, command, None, closure.error if closure else "no flags"))
            continue
        key = hashlib.sha256("\0".join(command).encode())
        for name, opened in closure.files:
            key.update(f"{name}\0{opened or ''}\0{graph.digest(name)}\0".encode())
        for name in closure.missing:
            key.update(f"?{name}\0{graph.digest(name)}\0".encode())
        keys.append(key.hexdigest())
        if changed is not None and changed.isdisjoint(closure.names()):
            continue
        mark = os.path.join(cache, key.hexdigest())
        if key.hexdigest() not in known and not os.path.exists(mark):
            pending.append((path, command, mark, None))

    def compile_alone(job):
        path, command, mark, unknown = job
        result = subprocess.run(command, cwd=root, capture_output=True, text=True)
        if result.returncode == 0:
            if unknown is not None:
                return path, f"the preprocessor can't give its includes, so it can't pass:\n{unknown}\n"
            open(mark, "w").close()
            return path, None
        return path, result.stderr

    failures = {}
    with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as pool:
        for path, errors in pool.map(compile_alone, pending):
            if errors is not None:
                failures[path] = errors
    return len(pending), failures, keys


def self_test():
    """Headers that drop an include their dependants need, one reached only through an include with a comment in it
    and one through a macro, and a branch committed two days before its merge: the default run after them must find
    the dependants and the branch's file, with the record's base or without one, and so must --all after the record
    of their passes; a warm run, by the record or by the cache, compiles nothing; a header found first for an
    include name after its closure was kept is in the closure."""
    compiler = include_graph.self_test_compiler()
    if compiler is None:
        print("self-test: no C++ compiler found")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "tree")
        build = os.path.join(root, "build")
        cache = os.path.join(scratch, "cache")
        graph_cache = os.path.join(scratch, "graph")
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

        def run(changed=True, known=None):
            base, recorded = read_record(root)
            return check(root, build, cache, 2, all_files(root), changed_files(root, base) if changed else None,
                         recorded if known is None else known, graph_cache)

        entries = [{"directory": build, "file": f"../{name}", "arguments": [compiler, "-std=c++20", f"-I{root}",
                                                                           "-c", f"../{name}"]}
                   for name in ("core/Title.cpp", "core/Count.cpp", "core/Width.cpp")]
        write("build/compile_commands.json", json.dumps(entries))
        write(".gitignore", "/build/\n")
        write("core/Label.h", "#pragma once\n#include <cstddef>\nstruct Label {\n    int width = 0;\n};\n")
        write("core/Shape.h", "#pragma once\n#include <cstddef>\nstruct Shape {\n    int width = 0;\n};\n")
        write("core/Title.cpp", '#include /* the label */ "core/Label.h"\n'
                                "std::size_t Width(const Label& l) { return l.width; }\n")
        write("core/Width.cpp", '#define SHAPE "core/Shape.h"\n#include SHAPE\n'
                                "std::size_t Width(const Shape& s) { return s.width; }\n")
        write("core/Count.cpp", "int Count() { return 1; }\n")
        write(RECORDED, "")
        git(root, "init", "-q", "-b", "main")
        git(root, "config", "user.name", "Self Test")
        git(root, "config", "user.email", "self-test@localhost")
        git(root, "config", "commit.gpgsign", "false")
        commit("start", days_ago=3)
        compiled, failures, keys = check(root, build, cache, 2, all_files(root), None, set(), graph_cache)
        write_record(root, git(root, "rev-parse", "HEAD").strip(), keys)
        commit("the record")
        recorded = read_record(root)[1]
        warm = check(root, build, cache, 2, all_files(root), None, set(), graph_cache)[:2]
        if (compiled, failures) != (5, {}) or run()[:2] != (0, {}) or warm != (0, {}) or len(recorded) != 5:
            print("self-test: the clean tree was not recorded, or a warm run compiled again")
            return 1
        git(root, "checkout", "-q", "-b", "old", "HEAD~1")
        write("core/Count.cpp", "std::size_t Count() { return 1; }\n")
        commit("a branch's change", days_ago=2)
        git(root, "checkout", "-q", "main")
        write("core/Label.h", "#pragma once\nstruct Label {\n    int width = 0;\n};\n")
        write("core/Shape.h", "#pragma once\nstruct Shape {\n    int width = 0;\n};\n")
        commit("the headers drop an include")
        git(root, "merge", "-q", "--no-ff", "-m", "merge", "old")
        expected = ["core/Count.cpp", "core/Title.cpp", "core/Width.cpp"]
        for name, found in (("the default run", run()[1]), ("--all after the record", run(False, recorded)[1])):
            if sorted(found) != expected:
                print(f"self-test: expected {expected} to fail on their own after the merge, {name} found",
                      sorted(found))
                return 1
        write(RECORDED, "".join(f"{key}\n" for key in sorted(read_record(root)[1])))
        found = sorted(run()[1])
        if found != expected:
            print("self-test: a record without a base found", found, "instead of", expected)
            return 1
        # A header beside the includer is found before the one its kept closure holds.
        write("core/core/Label.h", "#pragma once\nstruct Label {};\n")
        graph = include_graph.IncludeGraph(root, build, 2, graph_cache)
        if "core/core/Label.h" not in graph.closures(["core/Title.cpp"])["core/Title.cpp"].tree_files():
            print("self-test: a header found first for an include name was not in the kept closure")
            return 1
    print("self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "test"))
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--base")
    parser.add_argument("--jobs", type=int, default=include_graph.default_jobs())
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
    try:
        compiled, failures, keys = check(ROOT, options.build, cache_folder(), options.jobs, wanted, changed, known)
    except include_graph.MissingCommands as error:
        print(f"check-standalone: {error}", file=sys.stderr)
        return 2
    for path, errors in sorted(failures.items()):
        print(f"{path} does not compile on its own:\n{errors}", file=sys.stderr)
    print(f"check-standalone: {compiled} files compiled alone, {len(failures)} failed")
    if options.record and not failures:
        write_record(ROOT, git(ROOT, "rev-parse", "HEAD").strip(), keys)
        print(f"check-standalone: {len(keys)} passes recorded in {RECORDED}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

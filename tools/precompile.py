#!/usr/bin/env python3
"""Precompiles a header with the flags of one target's own compiles.

usage: precompile.py COMPILE_COMMANDS OBJECT_PREFIX HEADER OUTPUT SOURCE_DIR BINARY_DIR [LAUNCHER...]

The flags are those of the first compile in COMPILE_COMMANDS whose object lies under OBJECT_PREFIX (a path
relative to BINARY_DIR), less its input, output, dependency file, forced includes, path maps and the include
folders of the checkout and the build, which no standard or library header needs. The compiler runs, through LAUNCHER
(the compiler cache) where given, in the header's own folder, which lies outside the checkout: the compiled
header then holds no path of the checkout, so that its users hash alike in every clone. OUTPUT is rewritten
only when its bytes change, so that a precompile with the same result does not make the users compile again.
"""
import filecmp
import json
import os
import shlex
import subprocess
import sys


def is_inside(path, folder):
    path = os.path.normpath(path)
    folder = os.path.normpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def flags_of(command, source_dir, binary_dir):
    args = shlex.split(command)
    flags = []
    i = 0
    while i < len(args):
        arg = args[i]
        if arg in ("-o", "-c", "-MT", "-MF", "-MQ", "-include"):
            i += 2
            continue
        if arg in ("-MD", "-MMD"):
            i += 1
            continue
        if arg == "-I" and i + 1 < len(args):
            if not (is_inside(args[i + 1], source_dir) or is_inside(args[i + 1], binary_dir)):
                flags += [arg, args[i + 1]]
            i += 2
            continue
        if arg.startswith("-I") and (is_inside(arg[2:], source_dir) or is_inside(arg[2:], binary_dir)):
            i += 1
            continue
        if arg.startswith(("-fmacro-prefix-map=", "-ffile-prefix-map=", "-fdebug-prefix-map=")):
            i += 1
            continue
        flags.append(arg)
        i += 1
    return flags


def command_of(entry):
    return entry["command"] if "command" in entry else shlex.join(entry["arguments"])


def object_of(command):
    args = shlex.split(command)
    return args[args.index("-o") + 1] if "-o" in args[:-1] else ""


def main(argv):
    if len(argv) < 7:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    commands_file, prefix, header, output, source_dir, binary_dir = argv[1:7]
    launcher = argv[7:]
    with open(commands_file, encoding="utf-8") as f:
        entries = json.load(f)
    command = next((c for c in map(command_of, entries)
                    if object_of(c).startswith(prefix) and object_of(c).endswith((".cpp.o", ".cxx.o"))), None)
    if command is None:
        print(f"precompile.py: no compile under {prefix} in {commands_file}", file=sys.stderr)
        return 1
    temporary = output + ".new"
    compile_line = launcher + flags_of(command, source_dir, binary_dir)
    compile_line += ["-x", "c++-header", "-c", header, "-o", temporary]
    result = subprocess.run(compile_line, cwd=os.path.dirname(header))
    if result.returncode != 0:
        if os.path.exists(temporary):
            os.remove(temporary)
        return result.returncode
    if os.path.exists(output) and filecmp.cmp(temporary, output, shallow=False):
        os.remove(temporary)
    else:
        os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

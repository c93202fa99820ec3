#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The layers, from the ground: platform, core, sound, media, gui, rules, the game's state (model: the lobby's records
and the battle world, one layer), client, battle (control and view, one layer), screens, handlers, main.cpp. A file
includes its own layer and those below. Tests, tools and benchmarks are outside the layers. An upward include that
must stay is listed in ALLOWED with its reason; an entry that no longer matches an include fails the check too.
Each include, quoted or in angle brackets, is resolved as the compiler finds it: a quoted name first beside the
including file, then along the build's include folders; a name found nowhere in the tree is a system header.

    tools/check-layers.py [--root DIR]     check the tree (default: the checkout)
    tools/check-layers.py --self-test      plant upward includes in a scratch tree and expect the check to find them
"""
import argparse
import os
import re
import sys
import tempfile

# Folder prefixes and their rank; the longest matching prefix decides.
LAYERS = [
    ("platform/", 0),
    ("core/", 1),
    ("sound/", 2),
    ("media/", 3),
    ("gui/", 4),
    ("rules/", 5),
    ("model/", 6),
    ("client/", 7),
    ("battle/", 8),
    ("screens/", 9),
    ("handlers/", 10),
    ("main.cpp", 11),
]

# Includes that must run up: (file, header, reason).
ALLOWED = []

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
# The include folders the build gives the layered code, relative to the checkout (CMakeLists.txt: tarvex_lib's).
INCLUDE_ROOTS = [""]


def rank(path):
    best = None
    for prefix, value in LAYERS:
        if path == prefix or path.startswith(prefix):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, value)
    return best


def resolve(root, source, quoted, name):
    """The tree's file that an include of the source names, relative to the root; None for a system header."""
    if os.path.isabs(name):
        return None
    for folder in ([os.path.dirname(source)] if quoted else []) + INCLUDE_ROOTS:
        path = os.path.normpath(os.path.join(folder, name))
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def check(root):
    allowed = {(source, header) for source, header, _ in ALLOWED}
    used = set()
    problems = []
    for prefix, _ in LAYERS:
        base = os.path.join(root, prefix)
        files = [base] if os.path.isfile(base) else []
        for folder, _, names in os.walk(base):
            files += [os.path.join(folder, name) for name in names if name.endswith((".cpp", ".h"))]
        for full in sorted(files):
            source = os.path.relpath(full, root)
            own = rank(source)
            if own is None or own[0] != prefix:
                continue
            with open(full, encoding="latin-1") as text:
                includes = INCLUDE.findall(text.read())
            for quoted, angled in includes:
                header = resolve(root, source, bool(quoted), quoted or angled)
                other = rank(header) if header else None
                if other and other[1] > own[1]:
                    if (source, header) in allowed:
                        used.add((source, header))
                    else:
                        written = "" if header == quoted else f' as "{quoted}"' if quoted else f" as <{angled}>"
                        problems.append(f"{source}: includes {header}{written} ({other[0]} is above {own[0]})")
    for source, header in sorted(allowed - used):
        problems.append(f"{source}: the allowed include of {header} is gone; remove it from ALLOWED")
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(path, text="#pragma once\n"):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        for header in ("core/Base.h", "rules/Stuff.h", "model/world/Unit.h", "screens/Menu.h", "battle/view/MapView.h",
                       "gui/screens/Menu.h"):
            write(header)
        write("gui/Widget.h", '#pragma once\n#include "core/Base.h"\n')
        write("screens/Menu.cpp", '#include "gui/Widget.h"\n#include "battle/view/MapView.h"\n')
        write("model/lobby/Player.cpp", '#include "model/world/Unit.h"\n#include "rules/Stuff.h"\n')
        # A quoted name is found beside the file first (gui/screens/Menu.h); a system header is no layer's.
        write("gui/Button.cpp", '#include "Widget.h"\n#include "../core/Base.h"\n#include <core/Base.h>\n'
              '#include "screens/Menu.h"\n#include <vector>\n#include <SDL.h>\n#include <SDL2/SDL.h>\n'
              '#include <sys/types.h>\n')
        if check(root):
            print("self-test: a tree that only includes downwards was refused:", check(root))
            return 1
        write("gui/Widget.cpp", '#include "gui/Widget.h"\n#include "../screens/Menu.h"\n')
        write("model/world/Map.cpp", '#include "battle/view/MapView.h"\n')
        write("model/world/Path.cpp", '#include "../../battle/view/MapView.h"\n')
        write("rules/Stuff.cpp", '#include <vector>\n#include <battle/view/MapView.h>\n')
        write("core/Base.cpp", '#  include"screens/Menu.h"\n')
        found = check(root)
        expected = ["core/Base.cpp", "gui/Widget.cpp", "model/world/Map.cpp", "model/world/Path.cpp", "rules/Stuff.cpp"]
        if sorted(line.split(":")[0] for line in found) != expected:
            print("self-test: the planted upward includes were not all found:", found)
            return 1
    print("self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description="Checks that includes run down the layers.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--self-test", action="store_true")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    problems = check(os.path.abspath(arguments.root))
    for line in problems:
        print(line)
    if problems:
        print(f"layers: {len(problems)} includes run up; move the code down or hand it a callback")
        return 1
    print("layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())

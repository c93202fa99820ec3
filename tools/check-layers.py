#!/usr/bin/env python3
"""Fails when a source file or header reaches a header of a higher layer.

The layers, from the ground: platform, core, sound, media, gui, rules, the game's state (model: the lobby's records
and the battle world, one layer), client, battle (control and view, one layer), screens, handlers, main.cpp. A file
includes its own layer and those below. Tests, tools and benchmarks are outside the layers. An upward include that
must stay is listed in ALLOWED with its reason; an entry that no longer matches an include fails the check too.

The includes are the compiler's (tools/include_graph.py): each source the build compiles in a layered folder, and
each other file there (a header of any extension, a file some unit includes), is run through the preprocessor with
its flags from the configured build folder's compile commands, and every file of the checkout it reads counts, by
its real path: through a macro, a comment or a continuation inside the directive, a digraph, #include_next, a
symlink or a header in a folder of no layer. A file is reported for a header above it that its own include brings,
straight or through headers of no layer, with the headers it goes through; where the include that first brings it
goes through a header of its layer or below that reaches it alone too, that header is reported instead (and where
such headers lead to one another in a circle, each of them).

    tools/check-layers.py [--root DIR] [--build DIR] [--jobs N]   check the tree (default: the checkout and its
                                                                  build/test, configured: tools/build.sh sanitize
                                                                  --configure)
    tools/check-layers.py --self-test      plant upward includes in a scratch tree and expect the check to find them
"""
import argparse
import functools
import json
import os
import sys
import tempfile

import include_graph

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

# Includes that must run up: (file, header, reason).
ALLOWED = []


@functools.lru_cache(maxsize=None)
def rank(path):
    best = None
    for prefix, value in LAYERS:
        if path == prefix or path.startswith(prefix):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, value)
    return best


def layered_files(root, graph):
    """The layered files the compiler reads: the build's sources, and every header or fragment beside them."""
    files = set()
    for path in graph.sources:
        if rank(path) and os.path.isfile(os.path.join(root, path)) and not os.path.islink(os.path.join(root, path)):
            files.add(path)
    for prefix, _ in LAYERS:
        for top, folders, names in os.walk(os.path.join(root, prefix)):
            folders.sort()
            for name in names:
                path = os.path.relpath(os.path.join(top, name), root)
                if (rank(path)[0] == prefix and include_graph.kind_of(path) != "source"
                        and name.endswith(include_graph.HEADER_SUFFIXES + include_graph.FRAGMENT_SUFFIXES)
                        and not os.path.islink(os.path.join(top, name))):
                    files.add(path)
    return files


def shown(closure, index):
    """A file of the closure by its real path, with the name it was opened by where a symlink stands between."""
    path, opened = closure.files[index]
    if opened and os.path.normpath(opened) != path:
        return f'{path} as "{opened}"'
    return path


def check(root, build, jobs=None, cache=None, allowed=None):
    """The problems, each (file, header or None, message)."""
    allowed = {(source, header) for source, header, _ in (ALLOWED if allowed is None else allowed)}
    graph = include_graph.IncludeGraph(root, build, jobs, cache)
    closures = {}
    wanted = layered_files(root, graph)
    # A file of a layered folder that some unit includes, whatever its name, is read on its own too.
    while wanted:
        closures.update(graph.closures(wanted))
        wanted = {path for closure in closures.values() if closure and not closure.error
                  for path in closure.tree_files() if rank(path) and path not in closures}
    trees = {}

    def tree(path):
        if path not in trees:
            closure = closures.get(path)
            trees[path] = {name: index for index, name in enumerate(closure.tree_files())} \
                if closure and not closure.error else {}
        return trees[path]

    states = {}

    def state(source, header):
        """How the source reaches the header above it, along the include that first brings it: through a header
        above the source's own layer ("above": the fault is that header's), through a header of its layer or
        below that reaches it alone too (the carrier), or by its own include, straight or through headers of no
        layer (None)."""
        if (source, header) not in states:
            closure = closures[source]
            own = rank(source)[1]
            states[source, header] = None
            for step in closure.chain(closure.files.index(next(entry for entry in closure.files
                                                               if entry[0] == header)))[1:-1]:
                path = closure.files[step][0]
                layer = rank(path) if path[0] != "/" else None
                if layer and layer[1] > own:
                    states[source, header] = "above"
                    break
                if layer and header in tree(path):
                    states[source, header] = path
                    break
        return states[source, header]

    def reported_elsewhere(source, header):
        """Whether following the carriers from the source ends at a file that answers for the header (reports
        it, or reaches it through a header above its own layer); not where the carriers run in a circle."""
        seen = {source}
        current = state(source, header)
        while current not in (None, "above"):
            if current in seen:
                return False
            seen.add(current)
            current = state(current, header)
        return True

    used = set()
    problems = []
    for source in sorted(closures):
        closure = closures[source]
        own = rank(source)
        if closure is None or closure.error:
            reason = closure.error if closure else "no compile command gives flags to read it"
            problems.append((source, None, f"{source}: the preprocessor can't read it, so its includes are unknown:"
                                           f"\n{reason}"))
            continue
        for index, (header, _) in enumerate(closure.files):
            if not index or header[0] == "/" or not rank(header) or rank(header)[1] <= own[1]:
                continue
            if (source, header) in allowed:
                used.add((source, header))
                continue
            how = state(source, header)
            if how == "above" or how is not None and reported_elsewhere(source, header):
                continue
            chain = closure.chain(index)[1:-1]
            through = f" through {', '.join(shown(closure, step) for step in chain)}" if chain else ""
            problems.append((source, header, f"{source}: includes {shown(closure, index)}{through} "
                                             f"({rank(header)[0]} is above {own[0]})"))
    for source, header in sorted(allowed - used):
        problems.append((source, header, f"{source}: the allowed include of {header} is gone; remove it from ALLOWED"))
    return problems


def self_test():
    compiler = include_graph.self_test_compiler()
    if compiler is None:
        print("self-test: no C++ compiler found")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "tree")
        build = os.path.join(root, "build")
        cache = os.path.join(scratch, "cache")

        def write(path, text="#pragma once\n"):
            os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)

        def configure():
            """The build's compile commands: the layered sources in one unity unit of the library, and main.cpp."""
            sources = sorted(os.path.relpath(os.path.join(top, name), root) for top, _, names in os.walk(root)
                             for name in names if name.endswith(".cpp") and "build" not in top and name != "main.cpp")
            write("build/unity/tarvex_lib/all_0.cpp", "".join(f'#include "{path}"\n' for path in sources))
            flags = [compiler, "-std=c++20", f"-I{root}/platform/shim", f"-I{root}/screens/shim", f"-I{root}",
                     "-include", f"{build}/pch/std.hxx", "-O1"]
            entries = [{"directory": build, "file": "unity/tarvex_lib/all_0.cpp",
                        "arguments": flags + ["-c", "unity/tarvex_lib/all_0.cpp"]},
                       {"directory": build, "file": "../main.cpp", "arguments": flags + ["-c", "../main.cpp"]}]
            write("build/compile_commands.json", json.dumps(entries))

        for header in ("core/Base.h", "rules/Stuff.h", "model/world/Unit.h", "screens/Menu.h", "battle/view/MapView.h",
                       "gui/screens/Menu.h", "handlers/Route.h", "platform/shim/Clock.h", "screens/shim/Clock.h",
                       "media/Image.h"):
            write(header)
        write("gui/Widget.h", '#pragma once\n#include "core/Base.h"\n')
        write("screens/Menu.cpp", '#include "gui/Widget.h"\n#include "battle/view/MapView.h"\n')
        write("model/lobby/Player.cpp", '#include "model/world/Unit.h"\n#include "rules/Stuff.h"\n')
        # A quoted name is found beside the file first (gui/screens/Menu.h); a system header is no layer's; an
        # include the preprocessor skips, in a comment or a string, is none.
        write("gui/Button.cpp", '#include "Widget.h"\n#include "../core/Base.h"\n#include <core/Base.h>\n'
              '#include "screens/Menu.h"\n#include <vector>\n#include <sys/types.h>\n'
              '#if 0\n#include "handlers/Route.h"\n#endif\n// #include "handlers/Route.h"\n'
              'const char* text = R"(\n#include "handlers/Route.h"\n)";\n')
        write("relay/Down.h", '#pragma once\n#include "core/Base.h"\n')
        write("rules/Rule.cpp", '#include "relay/Down.h"\n')
        write("core/Rows.inc", "{1, 2},\n")
        write("core/Table.cpp", 'int rows[][2] = {\n#include "core/Rows.inc"\n};\n')
        write("core/Time.cpp", "#include <Clock.h>\n")
        write("model/world/Map.cpp", '#include "media/Image.h"\n')
        write("main.cpp", '#include "handlers/Route.h"\n#include "screens/Menu.h"\nint main() {}\n')

        # Beside the files above, which only include downwards, every form in which an include can reach up, each in
        # a file of its own.
        write("core/Comment.cpp", '#include /* the menu */ "screens/Menu.h"\n')
        write("gui/Macro.cpp", '#define UP "battle/view/MapView.h"\n#include UP\n')
        write("rules/Continued.cpp", '#inc\\\nlude \\\n"battle/view/MapView.h"\n')
        write("model/world/Digraph.cpp", '%:include "screens/Menu.h"\n')
        write("platform/shim/Clock.h", "#pragma once\n#include_next <Clock.h>\n")
        write("core/Old.hpp", '#pragma once\n#include "screens/Menu.h"\n')
        write("media/Image.h", '#pragma once\n#include "media/Image.inl"\n')
        write("media/Image.inl", '#include "gui/Widget.h"\n')
        write("sound/Play.cpp", '#include "sound/Alias.h"\n')
        os.symlink("../screens/Menu.h", os.path.join(root, "sound/Alias.h"))
        write("relay/Up.h", '#pragma once\n#include "handlers/Route.h"\n')
        write("client/Session.cpp", '#include "relay/Up.h"\n')
        write("core/Parts.tpl", '#include "battle/view/MapView.h"\n')
        write("core/Table.cpp", '#include "core/Parts.tpl"\nint rows[][2] = {\n#include "core/Rows.inc"\n};\n')
        write("screens/Deep.h", '#pragma once\n#include "handlers/Route.h"\n')
        write("core/Deep.cpp", '#include "screens/Deep.h"\n')
        write("gui/Widget.cpp", '#include "gui/Widget.h"\n#include "../screens/Menu.h"\n')
        write("model/world/View.cpp", '#include "battle/view/MapView.h"\n')
        write("model/world/Path.cpp", '#include "../../battle/view/MapView.h"\n')
        write("rules/Stuff.cpp", '#include <vector>\n#include <battle/view/MapView.h>\n')
        write("core/Base.cpp", '#  include"screens/Menu.h"\n')
        # Headers that include each other: the one with the upward include answers for it, or both where each
        # reaches it first through the other.
        write("core/Ring.h", '#pragma once\n#include "core/Link.h"\n#include "screens/Menu.h"\n')
        write("core/Link.h", '#pragma once\n#include "core/Ring.h"\n')
        write("core/Loop.h", '#pragma once\n#include "core/Knot.h"\n#include "battle/view/MapView.h"\n')
        write("core/Knot.h", '#pragma once\n#include "core/Loop.h"\n#include "battle/view/MapView.h"\n')
        configure()
        found = check(root, build, None, cache, allowed=[("core/Base.cpp", "screens/Menu.h", "kept"),
                                                      ("core/Gone.cpp", "screens/Menu.h", "gone")])
        expected = [
            ("client/Session.cpp", "handlers/Route.h", "through relay/Up.h"),
            ("core/Comment.cpp", "screens/Menu.h", ""),
            ("core/Deep.cpp", "screens/Deep.h", ""),
            ("core/Gone.cpp", "screens/Menu.h", "is gone"),
            ("core/Knot.h", "battle/view/MapView.h", "through core/Loop.h"),
            ("core/Loop.h", "battle/view/MapView.h", "through core/Knot.h"),
            ("core/Old.hpp", "screens/Menu.h", ""),
            ("core/Parts.tpl", "battle/view/MapView.h", ""),
            ("core/Ring.h", "screens/Menu.h", ""),
            ("core/Time.cpp", "screens/shim/Clock.h", "through platform/shim/Clock.h"),
            ("gui/Macro.cpp", "battle/view/MapView.h", ""),
            ("gui/Widget.cpp", "screens/Menu.h", ""),
            ("media/Image.inl", "gui/Widget.h", ""),
            ("model/world/Digraph.cpp", "screens/Menu.h", ""),
            ("model/world/Path.cpp", "battle/view/MapView.h", ""),
            ("model/world/View.cpp", "battle/view/MapView.h", ""),
            ("rules/Continued.cpp", "battle/view/MapView.h", ""),
            ("rules/Stuff.cpp", "battle/view/MapView.h", ""),
            ("screens/Deep.h", "handlers/Route.h", ""),
            ("sound/Play.cpp", "screens/Menu.h", 'as "sound/Alias.h"'),
        ]
        got = sorted(found)
        if ([(source, header) for source, header, _ in got] != [(source, header) for source, header, _ in expected]
                or any(words not in line for (_, _, line), (_, _, words) in zip(got, expected))):
            print("self-test: expected exactly the planted upward includes, found:")
            for _, _, line in got:
                print("  " + line)
            return 1
    print("self-test: passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description="Checks that includes run down the layers.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", help="the configured build folder (default: ROOT/build/test)")
    parser.add_argument("--jobs", type=int, default=include_graph.default_jobs())
    parser.add_argument("--self-test", action="store_true")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    root = os.path.abspath(arguments.root)
    try:
        problems = check(root, arguments.build or os.path.join(root, "build", "test"), arguments.jobs)
    except include_graph.MissingCommands as error:
        print(f"layers: {error}", file=sys.stderr)
        return 2
    for _, _, line in problems:
        print(line)
    if problems:
        print(f"layers: {len(problems)} includes run up; move the code down or hand it a callback")
        return 1
    print("layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())

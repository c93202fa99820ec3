#!/usr/bin/env python3
"""Lists the file-local names (anonymous namespaces, file-scope statics) that two sources of one folder share:
the unity build compiles a folder's sources together, where such names collide.
  tools/unity-names.py [folder...]   (default: the system's folders and tests/)"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["core", "media", "sound", "gui", "client", "rules", "model", "battle", "screens", "handlers", "platform",
           "tests", "tools/fuzz"]
DECLARATION = re.compile(
    r"^(?:(?:static|inline|constexpr|const|extern|thread_local|template\s*<[^>]*>)\s+)*"
    r"(?:(?:struct|class|enum(?:\s+class)?)\s+([A-Za-z_]\w*)|using\s+([A-Za-z_]\w*)\s*=)"
    r"|^(?!using\b)(?:[\w:<>,\s\*&\[\]]+?)[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)")


def local_names(text):
    names = set()
    depth = 0
    anonymous = []  # depths at which an anonymous namespace opened
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("//") or stripped.startswith("#"):
            continue
        top = (anonymous and depth == anonymous[-1] + 1) or (depth == 0 and stripped.startswith("static "))
        if top and line[:1] not in (" ", "\t", "}", "{"):
            match = DECLARATION.match(stripped)
            if match:
                name = match.group(1) or match.group(2) or match.group(3)
                if name not in ("operator",):
                    names.add(name)
        if re.match(r"^namespace\s*\{", stripped):
            anonymous.append(depth)
        for char in re.sub(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'', "", line.split("//")[0]):
            if char == "{":
                depth += 1
            elif char == "}":
                depth -= 1
                if anonymous and depth == anonymous[-1]:
                    anonymous.pop()
    return names


def main():
    folders = sys.argv[1:] or FOLDERS
    clashes = 0
    for top in folders:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            owners = collections.defaultdict(list)
            for name in sorted(files):
                if name.endswith(".cpp"):
                    with open(os.path.join(folder, name), encoding="utf-8") as source:
                        for local in local_names(source.read()):
                            owners[local].append(name)
            for local, names in sorted(owners.items()):
                if len(names) > 1:
                    clashes += 1
                    print(f"{os.path.relpath(folder, ROOT)}: {local}: {' '.join(names)}")
    if clashes:
        print(f"{clashes} file-local names are shared by two sources of one folder, which the unity build compiles"
              " together: rename them, or move a shared helper into a header", file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())

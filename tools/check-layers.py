#!/usr/bin/env python3
"""Checks that the source folders point one way.

Every folder may include and link only the folders below it in LAYERS (and itself). The check
fails (exit 1), naming the file and the line, on:
  - an #include "folder/..." of a folder that is not below the including one (upward or sideways);
  - a test under tests/<folder>/ that includes a folder, or a test helper of another folder, that
    is not below <folder>;
  - a library or test program in a CMakeLists.txt that links a library of a folder not below it;
  - any cycle between folders (which the rules above already exclude; reported on its own so that
    a cycle is named even when the table is edited).

  tools/check-layers.py [repository root]
  tools/check-layers.py --self-test   runs the check on small made-up trees
"""
import os
import re
import sys

# Bottom first. A folder may use the folders before it in this list, except where OWN_BASE says
# otherwise: voice stands apart on the engine, and the content server uses the engine and the
# in-house library only.
LAYERS = [
    "engine",      # platform layer
    "voice",       # keyword recogniser (engine only)
    "foundation",  # in-house library
    "content",     # records, JSON forms, conversion, API client, small shared helpers
    "appstate",    # global state, scene catalogue, logic, commands, navigation, application object
    "xr",          # XR facade, user rig, input
    "scenes",      # media scenes, the interaction engine: elements, timeline, triggers, buttons
    "ui",          # HUD, dialogs, curved layout, settings panel, widgets
    "hotspots",    # hotspot kinds, content boxes, quiz, menus
    "core",        # application services over the subsystems
    "screens",     # start-up screens and the engine scene builders
    "app",         # the executable
]
OWN_BASE = {
    "voice": {"engine"},
    "foundation": {"engine"},
    "tools": {"engine", "foundation"},
}
# Libraries that are not named orv_<folder>.
LIBRARY_FOLDER = {"orv_content_server_lib": "tools", "orv_testsupport": "support"}
SOURCE_EXT = (".hpp", ".h", ".cpp", ".cc", ".c", ".ipp")
SKIP_DIRS = {"build", ".git"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_\-]+)/')
CMAKE_CALL = re.compile(r"\b(orv_module|orv_test|target_link_libraries|add_executable)\s*\(([^)]*)\)", re.S)


def allowed_below(folder):
    """The folders `folder` may use (not counting itself)."""
    if folder in OWN_BASE:
        return set(OWN_BASE[folder])
    if folder not in LAYERS:
        return None
    below = set(LAYERS[: LAYERS.index(folder)])
    return below


def known(folder):
    return folder in LAYERS or folder in OWN_BASE


def may_use(user, used):
    if user == used:
        return True
    below = allowed_below(user)
    return below is not None and used in below


def source_files(root, folder):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build")]
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, name)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, line.strip(), m.group(1)


def find_cycles(edges):
    index, low, stack, on_stack, cycles, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return cycles


def check_cmake(root, rel_dir, owner, problems):
    """owner: the folder whose rules the targets of this CMakeLists.txt follow."""
    path = os.path.join(root, rel_dir, "CMakeLists.txt")
    if not os.path.exists(path):
        return
    text = open(path, encoding="utf-8", errors="replace").read()
    for m in CMAKE_CALL.finditer(text):
        words = m.group(2).split()
        if not words:
            continue
        line = text.count("\n", 0, m.start()) + 1
        libraries = [w for w in words[1:] if w.startswith("orv_")]
        for lib in libraries:
            used = LIBRARY_FOLDER.get(lib, lib[len("orv_"):])
            if used == "support" or not known(used) or (used == "tools" and rel_dir.startswith("tests")):
                continue
            if not may_use(owner, used):
                problems.append(f"{os.path.relpath(path, root)}:{line}: {words[0]} links {lib}, "
                                f"but {owner}/ may use only {sorted(allowed_below(owner))}")


def check(root):
    """The problems found under root, one line each."""
    problems = []
    edges = {}
    present = [d for d in LAYERS + sorted(OWN_BASE) if os.path.isdir(os.path.join(root, d))]
    present = list(dict.fromkeys(present))
    for folder in present:
        edges.setdefault(folder, set())
        for path in source_files(root, folder):
            for number, text, used in includes(path):
                if not known(used) or used == folder:
                    continue
                edges[folder].add(used)
                if not may_use(folder, used):
                    problems.append(f"{os.path.relpath(path, root)}:{number}: {text}: {folder}/ may not include "
                                    f"{used}/ (only {sorted(allowed_below(folder))})")
        check_cmake(root, folder, folder, problems)

    tests = os.path.join(root, "tests")
    if os.path.isdir(tests):
        for folder in sorted(os.listdir(tests)):
            if not os.path.isdir(os.path.join(tests, folder)) or not known(folder):
                continue
            for path in source_files(tests, folder):
                for number, text, used in includes(path):
                    target = used
                    if used == "tests":
                        m = re.search(r'"tests/([A-Za-z0-9_\-]+)/', text)
                        target = m.group(1) if m else None
                        if target in (None, "support"):
                            continue
                    # Every test may start the project's own content server.
                    if not known(target) or target == "tools" or may_use(folder, target):
                        continue
                    problems.append(f"{os.path.relpath(path, root)}:{number}: {text}: tests of {folder}/ may not "
                                    f"use {target}/")
            check_cmake(root, os.path.join("tests", folder), folder, problems)

    for cycle in find_cycles(edges):
        problems.append("cycle between folders: " + " <-> ".join(cycle))
    return problems


def self_test():
    """Each made-up tree must give exactly the problems listed with it."""
    import tempfile

    cases = [
        ("a downward include and link pass",
         {"content/A.cpp": '#include "foundation/io/F.hpp"\n', "appstate/CMakeLists.txt": "orv_module(orv_appstate DEPS orv_content)\n",
          "tests/appstate/t.cpp": '#include "content/A.hpp"\n#include "tests/content/S.hpp"\n#include "tools/content-server/C.hpp"\n'},
         []),
        ("an upward include",
         {"content/A.cpp": '#include "appstate/DataContainer.hpp"\n'},
         ["content/A.cpp:1:"]),
        ("a sideways include from the standalone folder",
         {"voice/V.cpp": '  #  include "foundation/io/F.hpp"\n'},
         ["voice/V.cpp:1:"]),
        ("an upward link",
         {"xr/CMakeLists.txt": "orv_module(orv_xr DEPS orv_appstate)\ntarget_link_libraries(orv_xr PUBLIC orv_ui)\n"},
         ["xr/CMakeLists.txt:2:"]),
        ("a test using a folder above its own",
         {"tests/xr/t.cpp": '#include "screens/StartScene.hpp"\n', "tests/ui/u.cpp": '#include "tests/screens/S.hpp"\n'},
         ["tests/ui/u.cpp:1:", "tests/xr/t.cpp:1:"]),
        ("a cycle",
         {"content/A.cpp": '#include "appstate/B.hpp"\n', "appstate/B.cpp": '#include "content/A.hpp"\n'},
         ["content/A.cpp:1:", "cycle between folders: appstate <-> content"]),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            problems = check(root)
        ok = len(problems) == len(expected) and all(p.startswith(e) for p, e in zip(sorted(problems), sorted(expected)))
        if not ok:
            failed += 1
            print(f"self-test: {name}: expected {expected}, got {problems}")
    print(f"check-layers self-test: {len(cases) - failed} of {len(cases)} cases pass")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} problem(s); the order is " + " <- ".join(LAYERS))
        return 1
    print("check-layers: the folders point one way: " + " <- ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())

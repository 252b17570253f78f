#!/usr/bin/env python3
"""Fails when an #include crosses the layers the code is built in.

  engine/  the engine: includes nothing of game/, app/ or server/
  game/    the game: engine headers only, never app/ or server/, and none of
           the libraries the engine wraps (SDL, OpenGL, Bullet, stb, nlohmann
           JSON, emscripten, cpp-httplib)
  app/     the program: anything but server/
  server/  the race server: engine and game, never app/

Inside the engine, each wrapped library stays in the module that wraps it,
a header of a module that includes one of them is included only inside that
module, and the modules (the folders of engine/) include each other without
a cycle. Run by .ci/run; takes well under a second.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# Library headers by family, and the engine modules allowed to include them.
LIBRARIES = {
    "SDL": (re.compile(r"^SDL"), {"platform", "audio", "render"}),
    "OpenGL": (re.compile(r"^(GL|GLES\d?|EGL|KHR)/"), {"render"}),
    "Bullet": (re.compile(r"^(bt[A-Z]|Bullet|LinearMath/|bullet/)"), {"physics"}),
    "stb": (re.compile(r"^stb/"), {"render", "ui"}),
    "nlohmann JSON": (re.compile(r"^nlohmann/"), {"data"}),
    "emscripten": (re.compile(r"^emscripten"), {"store", "platform", "audio", "render", "net"}),
    "cpp-httplib": (re.compile(r"^httplib"), {"net"}),
}
LAYERS = {
    "engine": ("game/", "app/", "server/"),
    "game": ("app/", "server/"),
    "app": ("server/",),
    "server": ("app/",),
}
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inl")


def sources(top):
    for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, ROOT), open(path, encoding="utf-8").read()


def library_of(header):
    for family, (pattern, _) in LIBRARIES.items():
        if pattern.search(header):
            return family
    return None


def module_of(path):
    parts = path.split("/")
    return parts[1] if parts[0] == "engine" and len(parts) > 2 else None


def main():
    faults = []
    includes = {}  # file -> [(quoted, header, line)]
    for top in LAYERS:
        for path, text in sources(top):
            found = []
            for m in INCLUDE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                found.append((m.group(1) == '"', m.group(2), line))
            includes[path] = found

    # Which engine headers pull a wrapped library in with them.
    leaky = {}
    for path, found in includes.items():
        if path.startswith("engine/") and path.endswith((".h", ".hpp")):
            for quoted, header, _ in found:
                family = library_of(header) if not quoted else None
                if family:
                    leaky[path] = family

    graph = {}
    for path, found in includes.items():
        top = path.split("/")[0]
        mod = module_of(path)
        for quoted, header, line in found:
            where = f"{path}:{line}: "
            if quoted:
                for banned in LAYERS[top]:
                    if header.startswith(banned):
                        faults.append(f"{where}{top}/ includes {header} ({banned} is above it)")
                if header in leaky and module_of(header) != mod:
                    faults.append(f"{where}includes {header}, which brings {leaky[header]} "
                                  f"out of engine/{module_of(header)}")
                target = module_of(header)
                if mod and target and target != mod:
                    graph.setdefault(mod, set()).add(target)
                continue
            family = library_of(header)
            if not family:
                continue
            if top == "game":
                faults.append(f"{where}game/ includes <{header}>: {family} stays inside the engine")
            elif top == "engine" and mod not in LIBRARIES[family][1]:
                allowed = ", ".join(f"engine/{m}" for m in sorted(LIBRARIES[family][1]))
                faults.append(f"{where}<{header}>: {family} belongs to {allowed}")

    # A cycle among the engine's modules, named by the modules on it.
    state = {}

    def visit(mod, stack):
        state[mod] = 1
        stack.append(mod)
        for nxt in sorted(graph.get(mod, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                faults.append("engine modules include each other in a cycle: " +
                              " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[mod] = 2

    for mod in sorted(graph):
        if mod not in state:
            visit(mod, [])

    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"check-layering: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

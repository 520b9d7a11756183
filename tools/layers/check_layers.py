#!/usr/bin/env python3
"""Fails when an #include "..." in engine/, core/, game/, render/ or app/ points up
the layers (docs/architecture.md draws them). Each offending include is printed as
file:line with the rule it breaks; the exit status is 1 then, 0 when all is in order.

    python3 tools/layers/check_layers.py [--root DIR]

A folder under game/ that the table below does not place is reported too, so a new
folder cannot slip past the order: give it a layer here and in the document."""
import argparse
import os
import re
import sys

# Bottom up. A unit may include its own files and those of every lower layer.
LAYERS = [
    ["engine"],
    ["core"],
    ["game"],                                   # the files at the root of game/: shared types
    ["game/persistence", "game/services"],      # one layer: process-wide state and services
    ["game/cosmetics", "game/gameplay", "game/meta"],
    ["game/ui"],
    ["app"],
]

# Siblings of one layer include each other only along these arrows, which must not
# form a cycle. The two folders of the bottom game layer are one unit of state and
# may include each other both ways; the middle layer's features go one way only.
SIBLING_ARROWS = {
    ("game/persistence", "game/services"),
    ("game/services", "game/persistence"),
    ("game/gameplay", "game/cosmetics"),
    ("game/meta", "game/gameplay"),
    ("game/meta", "game/cosmetics"),
}
# Pairs that are one unit: exempt from the no-cycle rule of the arrows.
ONE_UNIT = {frozenset(("game/persistence", "game/services"))}

# render stands on the engine alone and only the program includes it.
RENDER_MAY_INCLUDE = {"render", "engine"}
INCLUDERS_OF_RENDER = {"render", "app"}

SCANNED = ["engine", "core", "game", "render", "app"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank_of():
    ranks = {}
    for i, layer in enumerate(LAYERS):
        for unit in layer:
            ranks[unit] = i
    return ranks


RANKS = rank_of()


def unit_of(path):
    """The layer unit of a repository-relative path, '' when it is outside the
    scanned folders, None when it is a game/ folder no layer holds."""
    parts = path.split("/")
    top = parts[0]
    if top not in SCANNED:
        return ""
    if top != "game":
        return top
    if len(parts) == 2:
        return "game"
    unit = "game/" + parts[1]
    return unit if unit in RANKS else None


def allowed(src, dst):
    """None when src may include dst, else the reason it may not."""
    if src == dst:
        return None
    if dst == "render":
        return None if src in INCLUDERS_OF_RENDER else "only app includes render"
    if src == "render":
        return None if dst in RENDER_MAY_INCLUDE else "render stands on engine alone"
    if (src, dst) in SIBLING_ARROWS:
        return None
    if RANKS[dst] < RANKS[src]:
        return None
    if RANKS[dst] == RANKS[src]:
        return "%s is beside %s and no arrow lets it include it" % (dst, src)
    return "%s is above %s" % (dst, src)


def arrow_cycles():
    """Cycles among the sibling arrows (pairs of one unit aside)."""
    arrows = {(a, b) for a, b in SIBLING_ARROWS if frozenset((a, b)) not in ONE_UNIT}
    graph = {}
    for a, b in arrows:
        graph.setdefault(a, set()).add(b)
    cycles = []

    def visit(node, path):
        for nxt in sorted(graph.get(node, ())):
            if nxt in path:
                cycles.append(path[path.index(nxt):] + [nxt])
            else:
                visit(nxt, path + [nxt])

    for start in sorted(graph):
        visit(start, [start])
    return cycles


def resolve(root, including, target):
    """The repository-relative path an include names: from the root, as the
    project writes them, else beside the including file."""
    if os.path.exists(os.path.join(root, target)) or target.split("/")[0] in SCANNED:
        return os.path.normpath(target)
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return None


def source_files(root):
    for top in SCANNED:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    """Every problem found, as printable lines."""
    problems = ["tools/layers/check_layers.py: the sibling arrows form a cycle: " + " -> ".join(c)
                for c in arrow_cycles()]
    for rel in source_files(root):
        src = unit_of(rel)
        if src is None:
            problems.append("%s:1: its folder has no layer (place it in tools/layers/check_layers.py "
                            "and docs/architecture.md)" % rel)
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None:
                    continue
                dst = unit_of(target.replace(os.sep, "/"))
                if dst == "" or dst is None:
                    continue
                reason = allowed(src, dst)
                if reason:
                    problems.append('%s:%d: includes "%s": %s' % (rel, number, m.group(1), reason))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Checks that includes point down the layers.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."),
                        help="the repository (default: the one holding this script)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print("layers: %d include(s) against the order of docs/architecture.md" % len(problems))
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

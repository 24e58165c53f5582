#!/usr/bin/env python3
"""Every product source includes only headers of its own target and of the
targets that target depends on, as the build declares them, and reaches
them through the targets' folders.

  check-includes.py TARGETS ROOT

TARGETS is written by the build (quill_product_targets in
cmake/QuillOptions.cmake): for each target of the product folders its
folder, its sources and the libraries it links. An include "x/y.h" belongs
to the target that compiles x/y.cpp, or, for a header without a source, to
the folder's targets that every other target of that folder builds on.

Fails closed: a TARGETS file without targets, an unreadable source, an
include of a target outside the including target's dependencies, an
include that climbs out of its folder ("../x/y.h") or is reached beside
the file instead of through a target ("sub/y.h" for "x/sub/y.h"), and an
include of a file no product folder holds (tests/ above all) fail the
check. Targets that depend on each other fail it too: the check names the
cycle and, of the includes inside it, those against the layering that the
fewest includes go against, so that one upward include is named alone and
the includes that follow the layers are not.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
NAME = re.compile(r"[A-Za-z0-9_.+-]+")
SOURCES = (".cpp", ".c", ".h", ".def", ".inc")
# The exact search for the cheapest order of a cycle's targets is
# exponential in their number; the product has a dozen targets.
MAX_CYCLE = 16


def read_targets(path):
    targets = {}  # name -> {"dir", "sources", "links"}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            kind, _, value = line.rstrip("\n").partition(" ")
            if kind == "target":
                name, _, folder = value.partition(" ")
                current = targets.setdefault(name, {"dir": folder, "sources": set(), "links": []})
            elif kind == "source" and current is not None:
                current["sources"].add(os.path.normpath(value))
            elif kind == "link" and current is not None:
                current["links"].append(value)
    return targets


def strongly_connected(nodes, edges):
    """Tarjan's components of the graph, each a sorted list."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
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
            out.append(sorted(component))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def cheapest_order(members, edges, weight):
    """The links inside a cycle to drop so that the rest is layered: those
    that go upward in the order of its targets, lowest first, that the
    fewest includes between them go against (then the fewest links). An
    include or link a -> b goes against an order that puts a below b."""
    members = list(members)
    n = len(members)
    if n > MAX_CYCLE:
        return {(a, b) for a in members for b in edges[a] if b in members}
    pos = {m: i for i, m in enumerate(members)}
    # best[mask]: the cheapest order of the members of mask, placed lowest
    # first; a member placed next goes below the members not yet placed.
    best = {0: ((0, 0), [])}
    for mask in range(1 << n):
        if mask not in best:
            continue
        cost, order = best[mask]
        for i, m in enumerate(members):
            if mask & (1 << i):
                continue
            placed = mask | (1 << i)
            above = [b for b in members if not placed & (1 << pos[b])]
            includes = sum(weight.get((m, b), 0) for b in above)
            links = sum(1 for b in above if b in edges[m])
            total = (cost[0] + includes, cost[1] + links)
            if placed not in best or total < best[placed][0]:
                best[placed] = (total, order + [m])
    rank = {m: i for i, m in enumerate(best[(1 << n) - 1][1])}
    return {(a, b) for a in members for b in edges[a] if b in rank and rank[b] > rank[a]}


def cycle_through(a, b, members, edges):
    """The shortest cycle through the link a -> b, as a -> b -> ... -> a."""
    inside = set(members)
    paths = [[a, b]]
    while paths:
        path = paths.pop(0)
        if path[-1] == a:
            return " -> ".join(path)
        for nxt in sorted(edges[path[-1]]):
            if nxt in inside and (nxt == a or nxt not in path):
                paths.append(path + [nxt])
    return f"{a} -> {b}"


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    layers, root = sys.argv[1], os.path.realpath(sys.argv[2])
    try:
        targets = read_targets(layers)
    except OSError as e:
        print(f"includes: cannot read {layers}: {e}")
        return 1
    if not targets:
        print(f"includes: no targets in {layers}")
        return 1

    # Direct dependencies among our own targets; generator expressions and
    # system libraries name no target of ours and drop out.
    deps = {}
    for name, t in targets.items():
        deps[name] = set()
        for link in t["links"]:
            for word in NAME.findall(link):
                if word in targets and word != name:
                    deps[name].add(word)

    # Owner of each source file; a file several targets compile is held to
    # what every one of them may reach.
    owners = {}
    for name, t in targets.items():
        for s in t["sources"]:
            owners.setdefault(os.path.relpath(os.path.realpath(s), root), set()).add(name)

    by_folder = {}
    for name, t in targets.items():
        by_folder.setdefault(t["dir"], set()).add(name)
    product = sorted(by_folder, key=len, reverse=True)

    def folder_of(rel):
        return next((p for p in product if rel.startswith(p + "/")), None)

    closure = {}

    def compute_closure():
        closure.clear()

        def below(name):
            if name not in closure:
                closure[name] = set()  # a cycle left in ends here
                out = set()
                for d in deps[name]:
                    out |= {d} | below(d)
                closure[name] = out
            return closure[name]

        for name in targets:
            below(name)

    def folder_base(folder):
        # The targets of a folder that the folder's other targets build on
        # (ui for ui/ and ui_qt); with none such, all of them must agree.
        names = by_folder.get(folder, set())
        base = {n for n in names if all(n == m or n in closure[m] for m in names)}
        return base or names

    def owner_of(rel):
        if rel in owners:
            return owners[rel]
        stem, _ = os.path.splitext(rel)
        for e in (".cpp", ".c"):
            if stem + e in owners:
                return owners[stem + e]
        folder = folder_of(rel)
        return folder_base(folder) if folder else set()

    # Every source of every product folder, with the includes that name a
    # file of the tree.
    problems = []
    includes = []  # (including file, line, file it reaches)
    checked = 0
    tops = [f for f in product if not any(f.startswith(p + "/") for p in product)]
    for top in sorted(tops):
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for entry in sorted(files):
                if not entry.endswith(SOURCES):
                    continue
                rel = os.path.relpath(os.path.join(base, entry), root)
                try:
                    with open(os.path.join(root, rel), encoding="utf-8") as f:
                        lines = f.readlines()
                except (OSError, UnicodeDecodeError) as e:
                    problems.append(f"{rel}: cannot be read: {e}")
                    continue
                checked += 1
                for number, line in enumerate(lines, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    written = m.group(1)
                    where = f"{rel}:{number}"
                    if ".." in written.replace("\\", "/").split("/"):
                        reached = os.path.normpath(os.path.join(os.path.dirname(rel), written))
                        problems.append(
                            f'{where}: includes "{written}", which climbs out of its folder: '
                            f'write "{reached}", through the targets')
                        continue
                    beside = os.path.normpath(os.path.join(os.path.dirname(rel), written))
                    if os.path.isfile(os.path.join(root, beside)):
                        if "/" in written:
                            problems.append(
                                f'{where}: includes "{written}" beside itself: write '
                                f'"{beside}", through the targets')
                            continue
                        inc = beside
                    elif os.path.isfile(os.path.join(root, written)):
                        inc = os.path.normpath(written)
                    else:
                        continue  # generated, or a system or package header
                    if folder_of(inc) is None:
                        what = "test code" if inc.startswith("tests/") else "no product folder's"
                        problems.append(
                            f"{where}: includes {inc}, which is {what}: product code reaches "
                            f"only the folders of its targets")
                        continue
                    includes.append((rel, number, inc))
    if checked == 0:
        print("includes: no product source was checked")
        return 1

    # Targets that depend on each other: drop the links that the fewest
    # includes go along, and name those includes.
    compute_closure()
    weight = {}
    for rel, _, inc in includes:
        for mine in owner_of(rel):
            for theirs in owner_of(inc):
                if theirs != mine:
                    weight[(mine, theirs)] = weight.get((mine, theirs), 0) + 1
    cycles = []
    against = {}  # dropped link -> the cycle it closed
    for members in strongly_connected(targets, deps):
        if len(members) < 2:
            continue
        dropped = cheapest_order(members, deps, weight)
        for a, b in sorted(dropped):
            path = cycle_through(a, b, members, deps)
            deps[a].discard(b)
            against[(a, b)] = path
            note = "" if weight.get((a, b)) else " (no include of it: drop the link)"
            cycles.append(f"{a} links {b}, against the layers of {path}{note}")
    compute_closure()

    for rel, number, inc in includes:
        theirs = owner_of(inc)
        for mine in sorted(owner_of(rel)):
            allowed = {mine} | closure[mine]
            if theirs and not (theirs & allowed):
                cycle = next((against[(mine, t)] for t in sorted(theirs) if (mine, t) in against),
                             None)
                why = (f"which is above {mine} ({cycle})" if cycle else
                       f"which {mine} does not depend on")
                problems.append(f"{rel}:{number}: includes {inc} of {'/'.join(sorted(theirs))}, "
                                f"{why}")

    if cycles:
        print("targets that depend on each other (each layer only on those below it):")
        for c in cycles:
            print("  " + c)
    if problems:
        print("includes that go against the targets' dependencies:")
        for p in problems:
            print("  " + p)
    if cycles or problems:
        return 1
    print(f"includes: {checked} sources include only what their targets depend on")
    return 0


if __name__ == "__main__":
    sys.exit(main())

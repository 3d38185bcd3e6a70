#!/usr/bin/env python3
"""Checks the layering of the source tree (run by ctest as check_layers).

- The include graph between folders has no cycle.
- platform/ includes nothing outside platform/.
- app/ reaches other areas only through its hooks: app/core includes platform/, common/,
  workbook/layout/ and the storage's computing code (database/store/);
  the windows in app/ui include platform/, common/, workbook/layout/ and app/ only.
- No computing library links Qt Widgets, directly or through another library. Window
  libraries are those of a folder named ui (but not platform/ui/core), platform/sheetwindow
  and main/ (and the support libraries of tests/ and bench/).

--graph prints the folder include graph ("from -> to (count)") instead of checking;
--widgets prints the libraries that link Qt Widgets.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_DIRS = ["platform", "common", "workbook", "database", "app", "templates", "convert", "import",
               "audit", "service", "tools", "bench", "main"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
WIDGET_TARGETS = {"Qt6::Widgets", "Qt::Widgets"}

APP_CORE_MAY = ("platform/", "common/", "workbook/layout/", "database/store/", "app/core/")
APP_UI_MAY = ("platform/", "common/", "workbook/layout/", "app/")


def source_files(root):
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def includes(root):
    """(file, included path) for every quoted include that names a file of the tree."""
    for rel in source_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            if os.path.isfile(os.path.join(root, target)):
                yield rel, target


def folder_graph(root):
    graph = defaultdict(lambda: defaultdict(int))
    for rel, target in includes(root):
        a, b = os.path.dirname(rel), os.path.dirname(target)
        if a != b:
            graph[a][b] += 1
    return graph


def cycles(graph):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = [0]
    nodes = set(graph) | {b for a in graph for b in graph[a]}

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def include_problems(root):
    problems = []
    for rel, target in includes(root):
        if rel.startswith("platform/") and not target.startswith("platform/"):
            problems.append(f"{rel}: platform/ includes {target} above it")
        elif rel.startswith("app/core/") and not target.startswith(APP_CORE_MAY):
            problems.append(f"{rel}: the core includes {target}; reach it through a hook that main/ wires")
        elif rel.startswith("app/") and not rel.startswith("app/core/") and not target.startswith(APP_UI_MAY):
            problems.append(f"{rel}: a panel window includes {target}; reach it through a panel hook")
    graph = folder_graph(root)
    for comp in cycles(graph):
        edges = [f"{a} -> {b} ({graph[a][b]})" for a in comp for b in comp if b in graph.get(a, {})]
        problems.append("folder cycle: " + ", ".join(edges))
    return problems


def clean_dep(dep):
    dep = dep.strip()
    m = re.fullmatch(r"\$<LINK_ONLY:(.+)>", dep)
    if m:
        dep = m.group(1)
    if dep.startswith("$<") or dep.startswith("::@") or not dep:
        return None
    return dep


def read_links(path):
    libs, deps = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                continue
            name, folder, dlist = parts
            if folder:
                libs[name] = folder
            deps[name] = [d for d in (clean_dep(x) for x in dlist.split(";")) if d]
    return libs, deps


def widget_path(name, deps, seen=None):
    """The chain of targets by which `name` reaches Qt Widgets, or None."""
    seen = set() if seen is None else seen
    if name in WIDGET_TARGETS:
        return [name]
    if name in seen:
        return None
    seen.add(name)
    for d in deps.get(name, []):
        chain = widget_path(d, deps, seen)
        if chain:
            return [name] + chain
    return None


def is_window_folder(folder):
    """Folders whose libraries may link widgets (test and benchmark support counts too)."""
    parts = folder.split("/")
    return parts[-1] == "ui" or folder == "platform/sheetwindow" or parts[0] in ("main", "tests", "bench")


def link_problems(path):
    libs, deps = read_links(path)
    problems = []
    for name, folder in sorted(libs.items()):
        if is_window_folder(folder):
            continue
        chain = widget_path(name, deps)
        if chain:
            problems.append(f"computing library {name} ({folder}) links widgets: " + " -> ".join(chain))
    return problems


def self_test():
    """The checker finds each kind of fault in a small made-up tree."""
    import tempfile
    files = {
        "platform/a/a.h": '#include "app/core/c.h"\n',
        "app/core/c.h": '#include "workbook/x/x.h"\n',
        "app/ui/w.cpp": '#include "database/store/ui/s.h"\n',
        "workbook/x/x.h": '#include "workbook/y/y.h"\n',
        "workbook/y/y.h": '#include "workbook/x/x.h"\n',
        "database/store/ui/s.h": "",
    }
    links = ("zt_calc\tworkbook/x\tzt_helper\n"
             "zt_helper\tplatform/a\t$<LINK_ONLY:Qt6::PrintSupport>\n"
             "Qt6::PrintSupport\t\tQt6::Widgets\n"
             "zt_win\tworkbook/x/ui\tQt6::Widgets\n")
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        with open(os.path.join(root, "links.txt"), "w") as f:
            f.write(links)
        found = include_problems(root) + link_problems(os.path.join(root, "links.txt"))
    expected = ["platform/a/a.h: platform/ includes", "app/core/c.h: the core includes",
                "app/ui/w.cpp: a panel window includes", "folder cycle: workbook/x -> workbook/y",
                "computing library zt_calc", "computing library zt_helper"]
    missing = [e for e in expected if not any(p.startswith(e) for p in found)]
    extra = [p for p in found if not any(p.startswith(e) for e in expected)]
    for m in missing:
        print(f"self-test: not found: {m}")
    for x in extra:
        print(f"self-test: unexpected: {x}")
    return not missing and not extra


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    ap.add_argument("--links", help="the link graph written by CMake (build/zt_link_graph.txt)")
    ap.add_argument("--graph", action="store_true")
    ap.add_argument("--widgets", action="store_true")
    ap.add_argument("--self-test", action="store_true", help="check the checker on a made-up tree first")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    if args.self_test and not self_test():
        return 1

    if args.graph:
        graph = folder_graph(root)
        for a in sorted(graph):
            for b in sorted(graph[a]):
                print(f"{a} -> {b} ({graph[a][b]})")
        return 0
    if args.widgets:
        libs, deps = read_links(args.links)
        for name, folder in sorted(libs.items()):
            chain = widget_path(name, deps)
            if chain:
                print(f"{name} ({folder}): " + " -> ".join(chain))
        return 0

    problems = include_problems(root)
    if args.links:
        if not os.path.isfile(args.links):
            problems.append(f"no link graph at {args.links}: configure the build again")
        else:
            problems += link_problems(args.links)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print("layers ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

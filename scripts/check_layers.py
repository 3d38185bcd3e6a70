#!/usr/bin/env python3
"""Checks the layering of the source tree (run by ctest as check_layers).

It enforces what docs/ARCHITECTURE.md states:

- The include graph between folders has no cycle.
- A folder includes only folders listed before it in the top CMakeLists.txt's ZT_FOLDERS.
- Each folder includes only the layers its row of the layer table allows:
    platform                platform
    platform windows        platform (platform/ui, platform/sheetwindow)
    common                  platform
    accounting              platform, common
    sheetlayout             platform, common, accounting
    database/store          platform, common, accounting
    database/store/ui       the storage, platform, common, accounting
    app/core                platform, common, accounting, sheetlayout, database/store
    sheetlayout/readers     the above
    templates               platform, common, accounting, sheetlayout, database/store
    areas (computing)       everything above but windows, other areas' computing code
                            (workbook/*, database/*, convert, …)
    areas (windows)         their own area and what it may include, platform windows, the
                            storage windows; never another area (but a database area's
                            windows, pages of it, include the working window database/window),
                            never app/ui
    app/ui                  platform, common, sheetlayout, app/core
    tools, bench, main      anything
  Computing code (every folder but a ui/ folder, platform/ui and platform/sheetwindow, app/ui,
  tools, bench and main) includes no window folder.
- The two formats do not include each other at all: no file under workbook/ includes one
  under database/ and the other way round, windows, the storage and its windows included;
  what both need lies below them (accounting, sheetlayout, sheetlayout/readers), and a
  workbook window reaches the database through a hook that main/ wires.
- Computing code outside app/core includes neither the program state (app/core/appstate.h) nor
  the hooks (app/core/hooks.h): the handlers in ui/ folders, main/ and the tools read the state
  and build requests. STATE_DEBT lists the files that still do; it may only shrink.
- Computing code outside app/core includes nothing else of app/core either: what the core
  shares with computing code lives below it (sheetlayout, accounting). CORE_DEBT lists the
  files that still include a core header, each header with its reason; it may only shrink.
- Computing code shows no dialog: it includes no dialogs header (platform/ui/core/dialogs.h)
  and calls none of the facade's dialogs (ui::MsgBox, ui::InputBox, the file, folder and
  print dialogs). A run takes its questions, messages and progress as a ui::Talk in its
  request (platform/ui/core/talk.h), which the handler fills. Here computing code is every
  folder but a ui/ folder, main/, tools/, tests/, bench/, the platform windows and the facade
  itself (platform/ui/core). DIALOG_DEBT lists the files that still do; it may only shrink.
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

SOURCE_DIRS = ["platform", "common", "accounting", "sheetlayout", "workbook", "database", "app", "templates", "convert", "import",
               "audit", "service", "tools", "bench", "main"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ZT_FOLDERS = re.compile(r"set\(ZT_FOLDERS\b(.*?)\)", re.S)
WIDGET_TARGETS = {"Qt6::Widgets", "Qt::Widgets"}

# The layers of the table, bottom to top.
PLATFORM, PLATFORM_WINDOWS, COMMON, ACCOUNTING, LAYOUT, STORAGE, STORAGE_WINDOWS, CORE, READERS, TEMPLATES, \
    AREA, AREA_WINDOWS, PANEL, FREE = range(14)
LAYER_NAMES = {PLATFORM: "platform", PLATFORM_WINDOWS: "the platform windows", COMMON: "common", ACCOUNTING: "accounting",
               LAYOUT: "sheetlayout", STORAGE: "database/store", STORAGE_WINDOWS: "database/store/ui",
               CORE: "app/core", READERS: "sheetlayout/readers", TEMPLATES: "templates",
               AREA: "the areas", AREA_WINDOWS: "the areas' windows", PANEL: "app/ui", FREE: "tools, bench and main"}
BELOW_AREAS = {PLATFORM, COMMON, ACCOUNTING, LAYOUT, STORAGE, CORE, READERS, TEMPLATES}
MAY_INCLUDE = {
    PLATFORM: {PLATFORM},
    PLATFORM_WINDOWS: {PLATFORM, PLATFORM_WINDOWS},
    COMMON: {PLATFORM},
    ACCOUNTING: {PLATFORM, COMMON},
    LAYOUT: {PLATFORM, COMMON, ACCOUNTING},
    STORAGE: {PLATFORM, COMMON, ACCOUNTING},
    STORAGE_WINDOWS: {PLATFORM, PLATFORM_WINDOWS, COMMON, ACCOUNTING, STORAGE},
    CORE: {PLATFORM, COMMON, ACCOUNTING, LAYOUT, STORAGE},
    READERS: {PLATFORM, COMMON, ACCOUNTING, LAYOUT, STORAGE, CORE},
    TEMPLATES: {PLATFORM, COMMON, ACCOUNTING, LAYOUT, STORAGE},
    AREA: BELOW_AREAS | {AREA},
    # their own area's computing code is checked on its own below
    AREA_WINDOWS: BELOW_AREAS | {PLATFORM_WINDOWS, STORAGE_WINDOWS, AREA},
    PANEL: {PLATFORM, PLATFORM_WINDOWS, COMMON, LAYOUT, CORE},
}
# The two format folders: neither includes the other.
FORMATS = {"workbook", "database"}
WINDOW_LAYERS = {PLATFORM_WINDOWS, STORAGE_WINDOWS, AREA_WINDOWS, PANEL}
STATE_HEADERS = {"app/core/appstate.h", "app/core/hooks.h"}
# Computing files that still read the program state or the hooks, to be turned into request
# values; a file leaves the list when it no longer includes them, and none joins it.
STATE_DEBT = set()

# Computing files outside app/core that still include a core header other than the state and
# the hooks (those are STATE_DEBT's), with the reason; a header leaves a file's entry when the
# file no longer includes it, and nothing joins.
CORE_DEBT = {}


DIALOG_HEADERS = {"platform/ui/core/dialogs.h"}
DIALOG_CALL = re.compile(r"(?:\bui::|(?<![\w:.>~]))(MsgBox|InputBox|InputBoxEx|GetOpenFileName|GetSaveFileName"
                         r"|BrowseForFolder|ShowPrinter)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Computing files that still show dialogs; a file leaves the list when its run takes a
# ui::Talk, and none joins it.
DIALOG_DEBT = set()


def area_of(folder):
    """The area a folder belongs to: workbook/x and database/x, else its top folder."""
    parts = folder.split("/")
    if parts[-1] == "ui":
        parts = parts[:-1]
    return "/".join(parts[:2]) if parts[0] in ("workbook", "database") else parts[0]


def layer_of(folder):
    parts = folder.split("/")
    top = parts[0]
    if folder == "platform/ui" or folder.startswith("platform/sheetwindow"):
        return PLATFORM_WINDOWS
    if top == "platform":
        return PLATFORM
    if top == "common":
        return COMMON
    if top == "accounting":
        return ACCOUNTING
    if top in ("tools", "bench", "main", "tests"):
        return FREE
    if folder == "sheetlayout":
        return LAYOUT
    if folder == "sheetlayout/readers":
        return READERS
    if folder == "database/store":
        return STORAGE
    if folder == "database/store/ui":
        return STORAGE_WINDOWS
    if folder == "app/core":
        return CORE
    if top == "app":
        return PANEL
    if top == "templates":
        return TEMPLATES
    return AREA_WINDOWS if parts[-1] == "ui" else AREA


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


def folder_order(root):
    """The folders of ZT_FOLDERS in their order, or None when the list is not found."""
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        m = ZT_FOLDERS.search(f.read())
    return m.group(1).split() if m else None


def listed_as(folder, order):
    """The entry of ZT_FOLDERS a folder is built under (the longest one containing it)."""
    best = None
    for entry in order:
        if folder == entry or folder.startswith(entry + "/"):
            if best is None or len(entry) > len(best):
                best = entry
    return best


def is_database_page(a, b):
    """A database area's windows are pages of the database working window: they may include it."""
    return a.startswith("database/") and area_of(b) == "database/window"


def layer_problem(a, b):
    """Why folder a may not include folder b, or None."""
    la, lb = layer_of(a), layer_of(b)
    if la == FREE:
        return None
    if {a.split("/")[0], b.split("/")[0]} == FORMATS:
        return "the two formats include each other; share it through accounting/ or sheetlayout/"
    if la not in WINDOW_LAYERS and lb in WINDOW_LAYERS:
        return "computing code includes windows"
    if la == AREA_WINDOWS and lb == PANEL:
        return "an area's windows include app/ui; the panel hands them what they need"
    if la == AREA_WINDOWS and is_database_page(a, b):
        return None
    if la == AREA_WINDOWS and lb in (AREA, AREA_WINDOWS) and area_of(a) != area_of(b):
        return "an area's windows include another area; reach it through a hook that main/ wires"
    if lb not in MAY_INCLUDE[la]:
        if la == CORE:
            return "the core includes " + LAYER_NAMES[lb] + "; reach them through a hook that main/ wires"
        if la == PANEL:
            return "a panel window includes " + LAYER_NAMES[lb] + "; reach it through a panel hook"
        return f"{a} sits below {LAYER_NAMES[lb]}"
    return None


def include_problems(root):
    problems = []
    order = folder_order(root)
    if order is None:
        problems.append("CMakeLists.txt: no ZT_FOLDERS list to check the folder order against")
    reported = set()
    for rel, target in includes(root):
        a, b = os.path.dirname(rel), os.path.dirname(target)
        if a == b:
            continue
        why = layer_problem(a, b)
        if why:
            problems.append(f"{rel}: includes {target}: {why}")
        elif target in STATE_HEADERS and a != "app/core" and layer_of(a) not in WINDOW_LAYERS | {FREE} \
                and rel not in STATE_DEBT:
            problems.append(f"{rel}: includes {target}: computing code reads the program state; "
                            "a handler builds its request")
        elif b == "app/core" and target not in STATE_HEADERS and a != "app/core" \
                and layer_of(a) not in WINDOW_LAYERS | {FREE} and target not in CORE_DEBT.get(rel, {}):
            problems.append(f"{rel}: includes {target}: computing code takes what it shares with the core "
                            "from sheetlayout or accounting, and the rest from its handler's request")
        if order and (a, b) not in reported:
            ea, eb = listed_as(a, order), listed_as(b, order)
            if ea and eb and ea != eb and order.index(eb) > order.index(ea):
                reported.add((a, b))
                problems.append(f"{rel}: includes {target}, but {eb} comes after {ea} in ZT_FOLDERS")
    graph = folder_graph(root)
    for comp in cycles(graph):
        edges = [f"{a} -> {b} ({graph[a][b]})" for a in comp for b in comp if b in graph.get(a, {})]
        problems.append("folder cycle: " + ", ".join(edges))
    return problems


def shows_dialogs(folder):
    """Whether a folder may show dialogs: the windows, the facade itself, main, tools, tests, bench."""
    return layer_of(folder) in WINDOW_LAYERS | {FREE} or folder.split("/")[-1] == "ui" or folder.startswith("platform/ui/")


def dialog_users(root):
    """Computing files that include the dialogs header or call one of the facade's dialogs,
    each with what it does."""
    users = {}
    for rel in source_files(root):
        if shows_dialogs(os.path.dirname(rel)):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = COMMENT.sub("", f.read())
        what = [f"includes {t}" for t in INCLUDE.findall(text) if t in DIALOG_HEADERS]
        calls = sorted(set(DIALOG_CALL.findall(text)))
        if calls:
            what.append("calls " + ", ".join(f"ui::{c}" for c in calls))
        if what:
            users[rel] = what
    return users


def dialog_problems(root, debt):
    """Computing files showing dialogs that the debt list does not name, and listed files that
    no longer do (the list is kept exact, so it only shrinks)."""
    users = dialog_users(root)
    problems = [f"{rel}: {'; '.join(what)}: computing code shows no dialog; take a ui::Talk in the request "
                "and let the handler pass the message box" for rel, what in sorted(users.items()) if rel not in debt]
    problems += [f"{rel}: shows no dialog any more: take it out of DIALOG_DEBT"
                 for rel in sorted(debt - set(users))]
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
    """The checker finds each kind of fault in a small made-up tree, and passes a sound one."""
    import tempfile
    files = {
        "CMakeLists.txt": "set(ZT_FOLDERS\n  platform/a platform/ui common accounting sheetlayout database/store\n"
                          "  database/store/ui app/core sheetlayout/readers templates workbook/x workbook/y\n"
                          "  workbook/z database/window database/v workbook/x/ui workbook/z/ui\n"
                          "  database/window/ui database/v/ui app/ui tools main)\n",
        # sound includes: each layer reaching down as its row allows
        "platform/ui/form.h": '#include "platform/a/a.h"\n',
        "common/amount.h": '#include "platform/a/a.h"\n',
        "accounting/report.h": "",
        "templates/chart.h": '#include "accounting/report.h"\n',
        "database/store/ui/s.h": '#include "database/store/st.h"\n#include "platform/ui/form.h"\n',
        "sheetlayout/readers/r.h": '#include "sheetlayout/l.h"\n',
        "workbook/z/ui/w.h": '#include "workbook/z/z.h"\n#include "database/store/ui/s.h"\n#include "app/core/c.h"\n',
        "main/wiring.cpp": '#include "app/ui/p.h"\n#include "workbook/z/ui/w.h"\n',
        "database/window/ui/page.h": '#include "database/window/pages.h"\n',
        "database/window/pages.h": "",
        "database/v/ui/p.h": '#include "database/window/ui/page.h"\n#include "database/window/pages.h"\n',
        # faults
        "platform/a/a.h": '#include "app/core/c.h"\n',
        "app/core/c.h": '#include "workbook/x/x.h"\n#include "database/store/ui/s.h"\n',
        "app/ui/p.cpp": '#include "database/store/ui/s.h"\n',
        "app/ui/p.h": "",
        "workbook/x/x.h": '#include "workbook/y/y.h"\n',
        "workbook/y/y.h": '#include "workbook/x/x.h"\n',
        "workbook/z/z.h": '#include "platform/ui/form.h"\n',
        "workbook/x/ui/w.h": '#include "app/ui/p.h"\n#include "workbook/z/z.h"\n#include "database/window/ui/page.h"\n',
        "database/store/st.h": '#include "sheetlayout/l.h"\n#include "accounting/report.h"\n',
        "accounting/rules.h": '#include "sheetlayout/l.h"\n',
        "sheetlayout/l.h": "",
        "templates/t.h": '#include "sheetlayout/readers/r.h"\n',
        "database/store/ui/late.h": '#include "app/ui/p.h"\n',
        "workbook/z/fmt.h": '#include "database/v/v.h"\n',
        "database/v/v.h": '#include "app/core/appstate.h"\n',
        "app/core/appstate.h": "",
        "workbook/z/core.h": '#include "app/core/c.h"\n',
        # the formats apart: the storage and windows count too
        "workbook/z/store.h": '#include "database/store/st.h"\n',
        "database/store/back.h": '#include "workbook/z/z.h"\n',
        # dialogs: the facade and its header, a window, a computing file on the debt list, one
        # off it, one reaching MsgBox through another header, one only naming it in a comment
        "platform/ui/core/dialogs.h": "int MsgBox(const QString& text);\n",
        "platform/ui/core/dialogs.cpp": '#include "platform/ui/core/dialogs.h"\nint MsgBox(const QString& t) { return 0; }\n',
        "workbook/z/ui/ask.cpp": '#include "platform/ui/core/dialogs.h"\nvoid f() { ui::MsgBox("?"); }\n',
        "workbook/z/owed.cpp": '#include "platform/ui/core/dialogs.h"\n',
        "workbook/z/asks.cpp": '#include "platform/ui/core/dialogs.h"\nvoid f() { ui::InputBox("?"); }\n',
        "database/v/tells.cpp": 'void f() { ui::MsgBox("!"); }\n',
        "database/v/quiet.cpp": '// once: ui::MsgBox(text)\nvoid f(const ui::Talk& t) { t.tell("!"); }\n',
    }
    links = ("zt_calc\tworkbook/x\tzt_helper\n"
             "zt_helper\tplatform/a\t$<LINK_ONLY:Qt6::PrintSupport>\n"
             "Qt6::PrintSupport\t\tQt6::Widgets\n"
             "zt_win\tworkbook/x/ui\tQt6::Widgets\n")
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            if os.path.dirname(rel):
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        with open(os.path.join(root, "links.txt"), "w") as f:
            f.write(links)
        found = include_problems(root) + link_problems(os.path.join(root, "links.txt")) + \
            dialog_problems(root, {"workbook/z/owed.cpp", "database/v/paid.cpp"})
    expected = [
        "platform/a/a.h: includes app/core/c.h: platform/a sits below app/core",
        "platform/a/a.h: includes app/core/c.h, but app/core comes after platform/a",
        "app/core/c.h: includes workbook/x/x.h: the core includes the areas",
        "app/core/c.h: includes workbook/x/x.h, but workbook/x comes after app/core",
        "app/core/c.h: includes database/store/ui/s.h: computing code includes windows",
        "app/ui/p.cpp: includes database/store/ui/s.h: a panel window includes database/store/ui",
        "workbook/z/z.h: includes platform/ui/form.h: computing code includes windows",
        "workbook/x/ui/w.h: includes app/ui/p.h: an area's windows include app/ui",
        "workbook/x/ui/w.h: includes workbook/z/z.h: an area's windows include another area",
        "workbook/x/ui/w.h: includes database/window/ui/page.h: the two formats include each other",
        "workbook/x/ui/w.h: includes database/window/ui/page.h, but database/window/ui comes after workbook/x/ui",
        "database/store/st.h: includes sheetlayout/l.h: database/store sits below sheetlayout",
        "accounting/rules.h: includes sheetlayout/l.h: accounting sits below sheetlayout",
        "accounting/rules.h: includes sheetlayout/l.h, but sheetlayout comes after accounting",
        "templates/t.h: includes sheetlayout/readers/r.h: templates sits below sheetlayout/readers",
        "database/store/ui/late.h: includes app/ui/p.h: database/store/ui sits below app/ui",
        "database/store/ui/late.h: includes app/ui/p.h, but app/ui comes after database/store/ui",
        "workbook/x/x.h: includes workbook/y/y.h, but workbook/y comes after workbook/x",
        "workbook/x/ui/w.h: includes app/ui/p.h, but app/ui comes after workbook/x/ui",
        "folder cycle: workbook/x -> workbook/y",
        "workbook/z/fmt.h: includes database/v/v.h: the two formats include each other",
        "workbook/z/fmt.h: includes database/v/v.h, but database/v comes after workbook/z",
        "database/v/v.h: includes app/core/appstate.h: computing code reads the program state",
        "workbook/z/core.h: includes app/core/c.h: computing code takes what it shares with the core",
        "workbook/z/ui/w.h: includes database/store/ui/s.h: the two formats include each other",
        "workbook/z/store.h: includes database/store/st.h: the two formats include each other",
        "database/store/back.h: includes workbook/z/z.h: the two formats include each other",
        "database/store/back.h: includes workbook/z/z.h, but workbook/z comes after database/store",
        "folder cycle: app/core -> database/store/ui",   # platform/a -> app/core -> ... -> platform/a
        "computing library zt_calc", "computing library zt_helper",
        "workbook/z/asks.cpp: includes platform/ui/core/dialogs.h; calls ui::InputBox: computing code shows no dialog",
        "database/v/tells.cpp: calls ui::MsgBox: computing code shows no dialog",
        "database/v/paid.cpp: shows no dialog any more"]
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
    still = {rel for rel, target in includes(root) if target in STATE_HEADERS}
    problems += [f"{rel}: no longer reads the program state: take it out of STATE_DEBT"
                 for rel in sorted(STATE_DEBT - still)]
    pairs = set(includes(root))
    problems += [f"{rel}: no longer includes {target}: take it out of CORE_DEBT"
                 for rel, targets in sorted(CORE_DEBT.items()) for target in sorted(targets) if (rel, target) not in pairs]
    problems += dialog_problems(root, DIALOG_DEBT)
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

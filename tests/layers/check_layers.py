#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own, or when files
include each other in a circle.

Each folder of src/ (and tools/) belongs to one layer; a layer may include
itself and the layers listed for it, nothing else. A circle is looked for
between units: a header and its .cpp are one unit, and unit A stands on
unit B when a file of A includes B's header.

    check_layers.py [--root DIR]      DIR holds src/ and tools/ (default: the
                                      project this script belongs to)
"""

import argparse
import os
import re
import sys

# The layers, bottom up, with what each may include besides itself.
CORES = ["base", "library", "matching"]
LAYERS = {
    "base": [],
    "platform": ["base"],
    "library": ["base"],
    "matching": ["base", "library"],
    "importers/core": CORES,
    "outputs/core": CORES,
    "spotify/core": CORES,
    # The application: its state and the flows of each subsystem.
    "app": CORES + ["importers/core", "outputs/core", "spotify/core", "platform"],
    # The window, on top of the application it shows.
    "ui": CORES + ["importers/core", "outputs/core", "spotify/core", "platform", "app"],
    "tools": CORES + ["importers/core", "outputs/core", "spotify/core"],
}

# Folders of src/ and the layer each belongs to; the first prefix that fits.
FOLDERS = [
    ("importers/core/", "importers/core"),
    ("outputs/core/", "outputs/core"),
    ("spotify/core/", "spotify/core"),
    ("importers/", "app"),
    ("outputs/", "app"),
    ("spotify/", "app"),
    ("app/", "app"),
    ("ui/", "ui"),
    ("base/", "base"),
    ("library/", "library"),
    ("matching/", "matching"),
    ("platform/", "platform"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)

# Only the window and the platform door hold widgets. Every other layer
# (the application and its flows among them) includes no Qt Widgets header,
# by its class name (<QLabel>) or by its module (<QtWidgets/QLabel>).
WIDGET_LAYERS = {"platform", "ui"}
QT_WIDGETS_DIRS = ["/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/aarch64-linux-gnu/qt6/QtWidgets",
                   "/usr/include/qt6/QtWidgets"]


def widget_headers(folder):
    """The header names of the Qt Widgets module installed here."""
    for candidate in ([folder] if folder else QT_WIDGETS_DIRS):
        if candidate and os.path.isdir(candidate):
            return {name for name in os.listdir(candidate) if name.startswith("Q")}
    return set()


def is_widget_header(included, widgets):
    return included == "QtWidgets" or included.startswith("QtWidgets/") or included in widgets
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def layer_of(path_in_src):
    for prefix, layer in FOLDERS:
        if path_in_src.startswith(prefix):
            return layer
    return None


def sources(root):
    """(relative path for messages, path as included from src/, layer, text)"""
    for top in ("src", "tools"):
        base = os.path.join(root, top)
        for folder, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                inner = os.path.relpath(full, base).replace(os.sep, "/")
                layer = layer_of(inner) if top == "src" else "tools"
                with open(full, encoding="utf-8", errors="replace") as f:
                    yield f"{top}/{inner}", inner if top == "src" else None, layer, f.read()


def unit(path):
    return os.path.splitext(path)[0]


def find_circle(graph):
    """One circle of the graph as a list of units, or None."""
    state = {}
    for start in sorted(graph):
        if start in state:
            continue
        stack = [(start, iter(sorted(graph[start])))]
        path = [start]
        state[start] = "open"
        while stack:
            node, edges = stack[-1]
            step = next(edges, None)
            if step is None:
                state[node] = "done"
                stack.pop()
                path.pop()
                continue
            if state.get(step) == "open":
                return path[path.index(step):] + [step]
            if step not in state and step in graph:
                state[step] = "open"
                stack.append((step, iter(sorted(graph[step]))))
                path.append(step)
    return None


def check(root, widgets=frozenset()):
    problems = []
    graph = {}
    for shown, inner, layer, text in sources(root):
        if layer is None:
            problems.append(f"{shown}: in no layer (add its folder to check_layers.py)")
            continue
        allowed = set(LAYERS[layer]) | {layer}
        if layer not in WIDGET_LAYERS:
            for included in SYSTEM_INCLUDE.findall(text):
                if is_widget_header(included, widgets):
                    problems.append(f"{shown}: includes <{included}>, a widget, in a layer without widgets ({layer})")
        own = unit(inner) if inner else unit(shown)
        graph.setdefault(own, set())
        for included in INCLUDE.findall(text):
            target = layer_of(included)
            if target is None:
                continue  # the file's own folder in tests, generated headers
            if target not in allowed:
                problems.append(f"{shown}: includes \"{included}\" ({target}), above or beside its layer ({layer})")
            if unit(included) != own:
                graph[own].add(unit(included))
    circle = find_circle(graph)
    if circle:
        problems.append("files include each other in a circle: " + " -> ".join(circle))
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--qt-widgets", default="", help="the folder of the Qt Widgets headers")
    args = parser.parse_args()
    root = args.root
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"no src/ below {root}", file=sys.stderr)
        return 2
    problems = check(root, widget_headers(args.qt_widgets))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

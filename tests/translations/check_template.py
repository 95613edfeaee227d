#!/usr/bin/env python3
"""Checks the translation template the build writes: a well-formed Linguist
file that holds the window's texts, under the contexts the program asks for
them, with no translation and no source location in it.

check_template.py TEMPLATE
"""

import sys
import xml.etree.ElementTree as ET

# (context, source text): a sample of what the template must hold. Button
# labels and the title of the main window, dialog titles of the application
# object and of a flow, the sources editor's window title, a table heading and the start of
# the user guide.
EXPECTED = [
    ("djv::MainWindow", "💾 Save Gig Archive"),
    ("djv::MainWindow", "Hack List ⚡"),
    ("djv::DJVantorel", "Clear List"),
    ("djv::SpotifyFlow", "Spotify Setup"),
    ("djv::MainWindow", "Kesmar Vantorel V13.3 - Spotify API Core"),
    ("djv::SourcesEditor", "Edit Online Sources"),
    ("djv::TracklistModel", "Matched Artist"),
]
GUIDE_START = "🎛️ DJ VANTOREL - USER GUIDE\n"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"{path}: not a readable template: {error}")
        return 1
    problems = []
    if root.tag != "TS":
        problems.append(f"the root element is <{root.tag}>, not <TS>")
    found = set()
    guide = False
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            count += 1
            source = message.findtext("source", "")
            found.add((name, source))
            if name == "HelpTexts" and source.startswith(GUIDE_START):
                guide = True
            if message.find("location") is not None:
                problems.append(f"{name}: {source!r} carries a source location")
            translation = message.find("translation")
            if translation is None or (translation.text or "") != "":
                problems.append(f"{name}: {source!r} is translated")
    for context, source in EXPECTED:
        if (context, source) not in found:
            problems.append(f"missing in {context}: {source!r}")
    if not guide:
        problems.append(f"missing in HelpTexts: the user guide starting {GUIDE_START!r}")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{path}: {count} texts")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

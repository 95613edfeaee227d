#!/usr/bin/env python3
"""What lands on a machine: `cmake --install` into a temporary prefix and the
Debian package made by CPack into a temporary folder, each checked file by
file. Nothing is written to the source tree.

Usage: check_install.py --build DIR --version X.Y --cmake CMAKE --cpack CPACK
"""

import argparse
import configparser
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = None

# Every file either tree holds, relative to its prefix. Anything else
# (libraries, tests, benchmarks, GoogleTest) must stay in the build tree.
EXPECTED_FILES = {
    "bin/djvantorel",
    "bin/djvantorel-cli",
    "share/applications/djvantorel.desktop",
    "share/icons/hicolor/scalable/apps/djvantorel.svg",
}
DESKTOP_ENTRY = "share/applications/djvantorel.desktop"
ICON_DIR = "share/icons/hicolor/scalable/apps"


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def files_below(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class InstalledTree:
    """Checks shared by the install prefix and the unpacked package."""

    prefix = None

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def desktop_entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.path(DESKTOP_ENTRY), encoding="utf-8")
        return parser["Desktop Entry"]

    def test_holds_the_programs_the_entry_and_the_icon_and_nothing_else(self):
        self.assertEqual(files_below(self.prefix), EXPECTED_FILES)
        for program in ("bin/djvantorel", "bin/djvantorel-cli"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)

    def test_desktop_entry_passes_desktop_file_validate(self):
        # Warnings leave the exit status at 0; they count as failures here.
        result = run("desktop-file-validate", self.path(DESKTOP_ENTRY))
        report = result.stdout + result.stderr
        if result.returncode != 0 or report:
            self.fail("desktop-file-validate:\n" + report)

    def test_desktop_entry_starts_the_installed_window_with_the_installed_icon(self):
        entry = self.desktop_entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "DJ Vantorel")
        self.assertTrue(entry["Comment"].strip())
        self.assertIn("AudioVideo;Audio;", entry["Categories"])
        self.assertEqual(entry["Terminal"], "false")
        program = shlex.split(entry["Exec"])[0]
        self.assertEqual(program, "djvantorel")
        self.assertTrue(os.access(self.path(os.path.join("bin", program)), os.X_OK))
        self.assertTrue(os.path.isfile(self.path(os.path.join(ICON_DIR, entry["Icon"] + ".svg"))))

    def test_icon_is_an_svg_document(self):
        root = ET.parse(self.path(os.path.join(ICON_DIR, "djvantorel.svg"))).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")

    def test_installed_command_line_tool_runs(self):
        result = run(self.path("bin/djvantorel-cli"), "keys", "abc")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 1, result.stdout)
        json.loads(lines[0])


class CMakeInstall(InstalledTree, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="djv-install-")
        cls.prefix = os.path.join(cls.temp.name, "prefix")
        result = run(ARGS.cmake, "--install", ARGS.build, "--prefix", cls.prefix)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()


class DebianPackage(InstalledTree, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="djv-package-")
        out = os.path.join(cls.temp.name, "out")
        result = run(ARGS.cpack, "--config", os.path.join(ARGS.build, "CPackConfig.cmake"), "-B", out)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("expected one .deb, found: %r" % debs)
        cls.deb_name = debs[0]
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(cls.temp.name, "root")
        result = run("dpkg-deb", "-x", cls.deb, cls.root)
        if result.returncode != 0:
            raise AssertionError("dpkg-deb -x failed:\n" + result.stderr)
        cls.prefix = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def field(self, name):
        result = run("dpkg-deb", "-f", self.deb, name)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def test_everything_goes_below_usr(self):
        self.assertEqual(os.listdir(self.root), ["usr"])

    def test_control_fields(self):
        arch = self.field("Architecture")
        self.assertEqual(self.field("Package"), "djvantorel")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Section"), "sound")
        self.assertRegex(self.field("Maintainer"), r"^.+ <[^ >]+@[^ >]+>$")
        self.assertTrue(self.field("Description"))
        self.assertEqual(self.deb_name, "djvantorel_%s_%s.deb" % (ARGS.version, arch))

    def test_depends_on_the_qt_libraries_and_what_qt_loads_at_run_time(self):
        # "libqt6widgets6 (>= 6.4), qt6-qpa-plugins" -> {"libqt6widgets6", ...}
        names = set()
        for clause in self.field("Depends").split(","):
            for alternative in clause.split("|"):
                names.add(re.sub(r"\s*\(.*\)", "", alternative).strip())
        for package in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6",
                        "qt6-qpa-plugins", "libqt6svg6"):
            self.assertIn(package, names)

    def test_recommends_the_tools_the_program_starts(self):
        recommends = self.field("Recommends")
        for package in ("poppler-utils", "ffmpeg", "xdg-utils"):
            self.assertIn(package, recommends)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

"""Checks the Windows installer as a Windows player meets it, under Wine, in a
Wine prefix of its own: msiexec installs it; the files, the Start menu
shortcut and the entry in the installed-programs list are in place with their
Japanese names; the installed game plays; a newer version replaces it and an
older one is refused; and msiexec /x leaves nothing behind.

    tests/msi_test.py --msi coingame-1.0.0-x64.msi --build build-windows-release

The build folder gives the files from which a test-only newer version is
built. Run with Debian's own python3, which has Debian's olefile."""

import argparse
import email.utils
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import (WINE_DEBUG, WINE_RUN_BOUND, ProgramTestCase, make_wine_prefix_whole, project_version,
                          run_command)

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OPTIONS = argparse.Namespace()
NAME = "コインゲーム"
PUBLISHER = "The coingame developers"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKLM\Software\Classes\Installer\Products"
# msiexec's ERROR_INSTALL_FAILURE, 1603, as an exit status of at most 8 bits.
INSTALL_FAILURE = 1603 % 256


def changelog_epoch():
    """The time of the latest entry in debian/changelog, which dates every release file."""
    with open(os.path.join(SOURCE, "debian", "changelog"), encoding="utf-8") as changelog:
        trailer = next(line for line in changelog if line.startswith(" -- "))
    return int(email.utils.parsedate_to_datetime(trailer.split(">  ", 1)[1]).timestamp())


def msi_table(msi, table):
    """The rows of one table of the installer's database, as dictionaries."""
    text = subprocess.run(["msiinfo", "export", msi, table], check=True, stdout=subprocess.PIPE).stdout
    names, _, _, *rows = text.decode("utf-8").split("\r\n")
    return [dict(zip(names.split("\t"), row.split("\t"))) for row in rows if row]


def msi_property(msi, name):
    return next(row["Value"] for row in msi_table(msi, "Property") if row["Property"] == name)


def read_shortcut(path):
    """The target, working folder, description and icon of a .lnk file."""
    with open(path, "rb") as link:
        data = link.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x01:  # a list of the target's shell items
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # where the target is, as a local path among others
        size, _, volume_flags, _, local_path = struct.unpack_from("<IIIII", data, at)
        if volume_flags & 0x01:
            target = data[at + local_path:data.index(b"\0", at + local_path)].decode("latin-1")
        at += size
    strings = {}
    for bit, name in ((0x04, "description"), (0x08, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            length = struct.unpack_from("<H", data, at)[0]
            # Wine counts the string's closing null too.
            strings[name] = data[at + 2:at + 2 + 2 * length].decode("utf-16-le").rstrip("\0")
            at += 2 + 2 * length
    return dict(strings, target=target)


class Wine:
    """A Wine prefix of its own, and what a test reads back from it."""

    def __init__(self, folder):
        self.env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG=WINE_DEBUG,
                        # No Linux menu entries for the shortcuts it makes.
                        WINEDLLOVERRIDES="winemenubuilder.exe=d")
        self.drive_c = os.path.join(folder, "drive_c")
        make_wine_prefix_whole(self.env)

    def run(self, *command, check=True):
        result = run_command(list(command), None, self.env, timeout=WINE_RUN_BOUND)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} exited with {result.returncode}: {result.stdout[-2000:]!r}; "
                                 f"standard error: {result.stderr[-2000:]!r}")
        return result

    def msiexec(self, *arguments, check=True):
        return self.run("wine", "msiexec", *arguments, "/qn", check=check).returncode

    def registry(self, key):
        """Each subkey of key, with its values, as reg export writes them."""
        with tempfile.TemporaryDirectory() as folder:
            exported = os.path.join(folder, "key.reg")
            if self.run("wine", "reg", "export", key, exported, "/y", check=False).returncode != 0:
                return {}
            with open(exported, encoding="utf-16") as text:
                lines = text.read().splitlines()
        keys, values = {}, None
        for line in lines:
            if line.startswith("[") and line.endswith("]"):
                values = keys.setdefault(line[1:-1].rsplit("\\", 1)[1], {})
            elif values is not None and (match := re.fullmatch(r'"(.*?)"="(.*)"', line)):
                values[match[1]] = match[2].replace("\\\\", "\\")
        return keys

    def our_uninstall_entries(self):
        return {code: values for code, values in self.registry(UNINSTALL_KEY).items()
                if values.get("DisplayName") == NAME}

    def path(self, windows_path):
        return os.path.join(self.drive_c, *windows_path.removeprefix("C:\\").split("\\"))

    def shortcuts(self):
        found = []
        for folder, _, names in os.walk(self.drive_c):
            found += [os.path.join(folder, name) for name in names if name == NAME + ".lnk"]
        return found


def build_newer_msi(folder):
    """The same files as an installer of a test-only newer version."""
    major, minor, patch = (int(part) for part in project_version().split("."))
    version = f"{major}.{minor}.{patch + 1}"
    output = os.path.join(folder, f"coingame-{version}-x64.msi")
    subprocess.run(["cmake", f"-DFILES={OPTIONS.build}/release-stage", f"-DICON={OPTIONS.build}/icons/coingame.ico",
                    f"-DVERSION={version}", f"-DSOURCE_DATE_EPOCH={changelog_epoch()}", f"-DOUTPUT={output}",
                    "-P", os.path.join(SOURCE, "packaging", "msi.cmake")], check=True, stdout=subprocess.DEVNULL)
    return output, version


def seeded_session():
    """The input and expected output of the packaged game's seeded session."""
    tests = os.path.join(SOURCE, "debian", "tests")
    with open(os.path.join(tests, "seeded-session.input"), "rb") as given:
        stdin = given.read()
    with open(os.path.join(tests, "seeded-session.expected"), encoding="utf-8") as expected:
        stdout = expected.read().replace("\n", "\r\n").encode("cp932")
    return stdin, stdout


class SummaryTest(unittest.TestCase):
    def test_the_summary_names_the_package_for_this_version_dated_by_the_changelog(self):
        text = subprocess.run(["msiinfo", "suminfo", OPTIONS.msi], check=True, stdout=subprocess.PIPE, text=True).stdout
        summary = dict(line.split(": ", 1) for line in text.splitlines())
        self.assertEqual(summary["Subject"], f"coingame {project_version()}")
        self.assertEqual(summary["Author"], PUBLISHER)
        self.assertEqual(summary["Template"], "x64;1041")
        self.assertRegex(summary["Revision number (UUID)"], r"^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$")
        self.assertEqual(summary["Created"], time.ctime(changelog_epoch()))
        self.assertEqual(summary["Last saved"], summary["Created"])

    def test_the_database_holds_the_japanese_names_and_the_downgrade_message(self):
        self.assertEqual(msi_property(OPTIONS.msi, "ProductName"), NAME)
        self.assertEqual([row["Name"] for row in msi_table(OPTIONS.msi, "Shortcut")], [NAME])
        message = next(row["Description"] for row in msi_table(OPTIONS.msi, "LaunchCondition")
                       if row["Condition"] == "NOT WIX_DOWNGRADE_DETECTED")
        self.assertEqual(message, "より新しいコインゲームがインストールされています。 "
                                  "A newer version of this game is already installed.")


class InstallTest(ProgramTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="coingame-msi-")
        cls.wine = Wine(os.path.join(cls.folder, "wine"))

    @classmethod
    def tearDownClass(cls):
        cls.wine.run("wineserver", "-k", check=False)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def assert_installed(self, version, product_code):
        wine = self.wine
        installed = wine.path(r"C:\Program Files\coingame")
        self.assertEqual(sorted(os.listdir(installed)), ["LICENSE.txt", "coingame.exe", "how-to-play.txt"])
        for name in os.listdir(installed):
            with open(os.path.join(installed, name), "rb") as copy, \
                    open(os.path.join(OPTIONS.build, "release-stage", name), "rb") as original:
                self.assertEqual(copy.read(), original.read(), f"the installed {name}")

        entries = wine.our_uninstall_entries()
        self.assertEqual(list(entries), [product_code], "one entry in the installed-programs list")
        entry = entries[product_code]
        self.assertEqual((entry["DisplayName"], entry["DisplayVersion"], entry["Publisher"]),
                         (NAME, version, PUBLISHER))
        packed = self.packed(product_code)
        product = wine.registry(PRODUCTS_KEY)[packed]
        icon = wine.path(product["ProductIcon"])
        with open(icon, "rb") as installed_icon, open(os.path.join(OPTIONS.build, "icons", "coingame.ico"), "rb") as ico:
            self.assertEqual(installed_icon.read(), ico.read(), "the list's icon is the coin")

        [shortcut] = wine.shortcuts()
        link = read_shortcut(shortcut)
        self.assertEqual(link["target"], r"C:\Program Files\coingame\coingame.exe")
        self.assertEqual(link["working folder"], "C:\\Program Files\\coingame\\")
        self.assertEqual(link["description"], "コインを賭けて遊ぶテキストゲーム")
        self.assertTrue(link["icon"].endswith("\\coingame.ico"), link["icon"])

    @staticmethod
    def packed(product_code):
        """A product code as Windows Installer writes it in its own keys."""
        parts = product_code.strip("{}").split("-")
        swapped = [part[::-1] for part in parts[:3]]
        pairs = "".join(parts[3:])
        return "".join(swapped) + "".join(pairs[i + 1] + pairs[i] for i in range(0, len(pairs), 2))

    def test_install_play_upgrade_refuse_a_downgrade_and_remove_leaving_nothing(self):
        wine = self.wine
        version = project_version()
        product_code = msi_property(OPTIONS.msi, "ProductCode")

        wine.msiexec("/i", OPTIONS.msi)
        self.assert_installed(version, product_code)

        stdin, expected = seeded_session()
        played = run_command(["wine", wine.path(r"C:\Program Files\coingame\coingame.exe"), "--seed=7"], stdin,
                             wine.env)
        self.assertOutput(played, expected)
        self.assertEqual(played.stderr, b"")

        newer, newer_version = build_newer_msi(self.folder)
        newer_code = msi_property(newer, "ProductCode")
        self.assertNotEqual(newer_code, product_code)
        wine.msiexec("/i", newer)
        self.assert_installed(newer_version, newer_code)

        self.assertEqual(wine.msiexec("/i", OPTIONS.msi, check=False), INSTALL_FAILURE,
                         "an older version installs over a newer one")
        self.assert_installed(newer_version, newer_code)

        wine.msiexec("/x", newer)
        self.assertFalse(os.path.exists(wine.path(r"C:\Program Files\coingame")), "the game's folder is left")
        self.assertEqual(wine.shortcuts(), [], "the shortcut is left")
        self.assertEqual(wine.our_uninstall_entries(), {}, "the installed-programs entry is left")
        self.assertNotIn(self.packed(newer_code), wine.registry(PRODUCTS_KEY), "Windows Installer's own key is left")
        # Wine writes its registry to files when its server ends.
        wine.run("wineserver", "-k", check=False)
        wine.run("wineserver", "-w", check=False)
        for name in ("system.reg", "user.reg"):
            with open(os.path.join(self.folder, "wine", name), encoding="utf-8", errors="replace") as registry:
                text = registry.read().lower()
            for trace in ("coingame", newer_code.strip("{}").lower(), self.packed(newer_code).lower()):
                self.assertNotIn(trace, text, f"{name} still names {trace}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--msi", required=True)
    parser.add_argument("--build", required=True)
    options, rest = parser.parse_known_args()
    OPTIONS.msi, OPTIONS.build = os.path.abspath(options.msi), os.path.abspath(options.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

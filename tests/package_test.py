"""Checks the installed game as a player's system presents it: in the
unpacked Debian package, the menu entry, the icons and the AppStream
metadata, each passed by its own validator; in the unpacked Windows zip, the
icon and version resource of coingame.exe, its hardening, the DLLs it needs
and the instructions in both languages, readable in any Notepad.

    tests/package_test.py --deb DIR       the root of the unpacked .deb
    tests/package_test.py --windows DIR   the folder of the unpacked zip

pefile comes with Debian's python3-pefile, for Debian's own python3."""

import argparse
import configparser
import datetime
import email.utils
import os
import subprocess
import sys
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import project_version

ROOTS = {}
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    if header[1:4] != b"PNG":
        raise AssertionError(f"{path} is not a PNG")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def source_file(*parts):
    return os.path.join(os.path.dirname(__file__), "..", *parts)


def license_text():
    with open(source_file("LICENSE"), encoding="utf-8") as license_file:
        return license_file.read()


def copyright_line():
    return next(line for line in license_text().splitlines() if line.startswith("Copyright "))


def changelog_date():
    """The date of the latest entry in debian/changelog, as YYYY-MM-DD."""
    with open(source_file("debian", "changelog"), encoding="utf-8") as changelog:
        trailer = next(line for line in changelog if line.startswith(" -- "))
    return email.utils.parsedate_to_datetime(trailer.split(">  ", 1)[1]).astimezone(datetime.timezone.utc).date().isoformat()


def appstream_validation(metainfo):
    """The command that validates metainfo, the missing homepage set aside.

    The game has no homepage yet, and an address made up for the validator
    would lead users nowhere: AppStream 1.0's validator (Debian 13), which
    warns of a missing one, is told to take it as a note. AppStream 0.16's
    (Debian 12) has no such check and refuses to override a tag it does not
    know."""
    command = ["appstreamcli", "validate", "--no-net", metainfo]
    with_override = command[:2] + ["--override=url-homepage-missing=info"] + command[2:]
    # Its own words, whatever the locale.
    result = subprocess.run(with_override, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            env=dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE=""))
    return command if "'url-homepage-missing' is not recognized" in result.stdout else with_override


class DebianPackageTest(unittest.TestCase):
    def path(self, *parts):
        return os.path.join(ROOTS["deb"], "usr", "share", *parts)

    def validate(self, *command):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def test_the_menu_entry_opens_the_installed_game_in_a_terminal_and_validates(self):
        entry_file = self.path("applications", "org.example.coingame.desktop")
        self.validate("desktop-file-validate", entry_file)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(entry_file, encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertEqual((desktop["Name"], desktop["Name[ja]"]), ("Coin Game", "コインゲーム"))
        self.assertEqual((desktop["Terminal"], desktop["Categories"], desktop["Icon"]), ("true", "Game;", "coingame"))
        self.assertTrue(os.path.isfile(os.path.join(ROOTS["deb"], "usr", "games", desktop["Exec"])), desktop["Exec"])

    def test_the_appstream_metadata_validates_and_names_the_menu_entry_and_version(self):
        metainfo = self.path("metainfo", "org.example.coingame.metainfo.xml")
        self.validate(*appstream_validation(metainfo))
        with open(metainfo, encoding="utf-8") as text:
            metadata = text.read()
        self.assertIn('<launchable type="desktop-id">org.example.coingame.desktop</launchable>', metadata)
        self.assertIn(f'<release version="{project_version()}" date="{changelog_date()}"/>', metadata)
        self.assertIn("<project_license>MIT</project_license>", metadata)

    def test_the_copyright_file_gives_the_license_and_its_holders(self):
        with open(os.path.join(ROOTS["deb"], "usr", "share", "doc", "coingame", "copyright"), encoding="utf-8") as text:
            copyright_file = text.read()
        self.assertIn("\nFiles: *\nCopyright: " + copyright_line().removeprefix("Copyright ") + "\nLicense: Expat\n",
                      copyright_file)
        permission = license_text().split("\n\n", 2)[2].rstrip("\n")
        self.assertIn("\n".join(" " + line if line else " ." for line in permission.split("\n")), copyright_file)

    def test_the_game_links_the_systems_cpp_runtime_and_the_package_depends_on_it(self):
        # So that Debian's security updates of the runtime reach the game.
        dynamic = subprocess.run(["objdump", "-p", os.path.join(ROOTS["deb"], "usr", "games", "coingame")],
                                 check=True, stdout=subprocess.PIPE, text=True).stdout
        self.assertIn("NEEDED               libstdc++.so.6", dynamic)
        with open(os.path.join(ROOTS["deb"], "DEBIAN", "control"), encoding="utf-8") as control:
            depends = next(line for line in control if line.startswith("Depends: "))
        self.assertRegex(depends, r"[ ,]libstdc\+\+6 \(>= [^)]+\)")

    def test_the_icons_are_the_drawing_and_pngs_of_the_sizes_their_folders_name(self):
        self.assertTrue(os.path.isfile(self.path("icons", "hicolor", "scalable", "apps", "coingame.svg")))
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(self.path("icons", "hicolor", f"{size}x{size}", "apps", "coingame.png")),
                                 (size, size))


class WindowsZipTest(unittest.TestCase):
    def test_the_program_carries_its_version_product_copyright_and_icon(self):
        import pefile
        program = pefile.PE(os.path.join(ROOTS["windows"], "coingame.exe"))
        strings = {}
        for info in program.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
        version = project_version()
        self.assertEqual(strings["ProductName"], "コインゲーム")
        self.assertEqual((strings["FileVersion"], strings["ProductVersion"]), (version, version))
        self.assertTrue(strings["FileDescription"].startswith("コインゲーム"), strings["FileDescription"])
        self.assertEqual(strings["LegalCopyright"], copyright_line())
        fixed = program.VS_FIXEDFILEINFO[0]
        major, minor, patch = (int(part) for part in version.split("."))
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), ((major << 16) | minor, patch << 16))
        kinds = {entry.struct.Id for entry in program.DIRECTORY_ENTRY_RESOURCE.entries}
        self.assertLessEqual({pefile.RESOURCE_TYPE["RT_ICON"], pefile.RESOURCE_TYPE["RT_GROUP_ICON"]}, kinds)

    def test_the_program_is_hardened_and_needs_only_windows_own_dlls(self):
        import pefile
        path = os.path.join(ROOTS["windows"], "coingame.exe")
        program = pefile.PE(path)
        flags = program.OPTIONAL_HEADER.DllCharacteristics
        # ASLR, with the relocations it moves the program by, and DEP.
        for flag in ("DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT"):
            self.assertTrue(flags & pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{flag}"], flag)
        self.assertTrue(program.has_relocs())
        # GCC's stack protector and fortified calls end a run through their
        # runtime, libssp, linked into the program, with these messages.
        with open(path, "rb") as binary:
            data = binary.read()
        for message in (b"*** stack smashing detected ***", b"*** buffer overflow detected ***"):
            self.assertTrue(message in data, f"{message!r} is not in the program")
        self.assertEqual({entry.dll.decode().lower() for entry in program.DIRECTORY_ENTRY_IMPORT},
                         {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "user32.dll"})

    def test_the_license_is_beside_the_program_with_windows_line_ends(self):
        with open(os.path.join(ROOTS["windows"], "LICENSE.txt"), "rb") as license_file:
            self.assertEqual(license_file.read(), license_text().replace("\n", "\r\n").encode())

    def test_the_instructions_are_in_japanese_and_english_with_a_byte_order_mark(self):
        with open(os.path.join(ROOTS["windows"], "how-to-play.txt"), "rb") as instructions:
            text = instructions.read()
        self.assertTrue(text.startswith(b"\xef\xbb\xbf"), text[:16])
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "a line ends without CR LF")
        words = text.decode("utf-8-sig")
        self.assertTrue(words.startswith(f"コインゲーム {project_version()} / coingame {project_version()}\r\n"))
        for heading in ("━━ 日本語 ━━", "遊び方", "━━ English ━━", "How to play"):
            self.assertIn(f"\r\n{heading}\r\n", words)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb")
    parser.add_argument("--windows")
    options, rest = parser.parse_known_args()
    suite = unittest.TestSuite()
    for name, tests in (("deb", DebianPackageTest), ("windows", WindowsZipTest)):
        if getattr(options, name):
            ROOTS[name] = getattr(options, name)
            suite.addTest(unittest.defaultTestLoader.loadTestsFromTestCase(tests))
    if not ROOTS:
        parser.error("give --deb, --windows or both")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

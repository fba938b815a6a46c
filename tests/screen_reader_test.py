#!/usr/bin/env python3
"""Plays the built web page by ear, as a blind player does: Debian's screen
reader Orca runs for real under Xvfb, in a D-Bus session of its own with the
accessibility bus of at-spi2-core, and speaks through Speech Dispatcher with
espeak-ng's Japanese voice (at its fastest, into libao's null output); the
keys are typed through X with xdotool, as a person types them. What counts
is the text that Orca sends to speech, which its debug log records, in
Firefox ESR and in Chromium (its renderer's accessibility on). Orca runs in
ja_JP.UTF-8, as a Japanese player's does, so that its own words are those
that player hears (the locale made in the test's folder with localedef
where the system has none).

As the page opens, the screen it shows is spoken once, bare, beside Orca's
own words of the page and its focus; as a reload brings a game back, the
round under way, from its balance line to the prompt. After a game, the
screen read back through AT-SPI holds every line, in order and bare.
Each line entered is answered by speech of the game's new text alone, once,
without the menu's dotted leaders or the blanks that line up columns, and
without the line typed spoken back by the page; a number game is won from
the spoken hints alone, also when a hint is the one before it again; the
on-screen keys have names a Japanese voice says, say what they entered
once, keep the focus, and hand the keyboard's keys typed there to the
game.

Orca will not start while another process named orca runs as the same user,
so the whole test runs in a PID namespace of its own (a user namespace as
well, when not run as root): there its Orca sees only its own session, and
whatever the session's services leave running ends with it.

    tests/screen_reader_test.py --site build-web/web/site [--engines firefox,chromium] [unittest options]"""

import argparse
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
from program_test import (FAREWELL, GUESS_PROMPT, LF, TARGET_IS_LARGER, TARGET_IS_SMALLER, WIN, coin_change,
                          menu)
from web_sessions import SESSIONS

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINES = ("firefox", "chromium")
# Set in the test's own namespace and session, where it runs again.
INSIDE = "COINGAME_SCREEN_READER_SESSION"
# Long enough for a machine loaded many times over; only a hang reaches it.
LIMIT = 90
NEW_GAME_NOTE = "[Enter で新しいゲームを始めます]\n[press Enter for a new game]\n"
# As web_test.mjs launches Chromium, but with its accessibility on, as a
# window that fills the screen, and with no offer to translate the page,
# whose bubble Orca reads out and which takes the menu's place.
CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--force-renderer-accessibility", "--disable-features=Translate", "--window-position=0,0",
                  "--window-size=1280,1024"]
SCREEN = "1280x1024x24"
# The on-screen keys in the order that the right arrow goes along them.
KEYS = ("1", "2", "3", "Backspace", "4", "5", "6", "-", "7", "8", "9", "0", "Enter")
# A name a Japanese voice says: kana and kanji, with the digits.
SAYABLE = re.compile(r"[0-9０-９\u3041-\u30ff\u4e00-\u9fff々]+")
# The menu's leaders, and blanks in a row within a line: they only line up
# columns.
LEADERS = re.compile(r"・{2,}")
ALIGNING_BLANKS = re.compile(r"\S[ \u3000]{2,}\S")
# What of a run of blanks only lines up columns: all but its first.
ALIGNING = re.compile(r"(?<=[ \u3000])[ \u3000]+")
# The page's field, as Orca says it as it takes the focus there.
FIELD = re.compile(r"(^| )(entry|エントリ)( .*)?\.?$")
# What Orca says of the focus as it moves, and of its own modes, beside the
# game's text: in Japanese, the roles' names (at-spi2-core's), in English
# what Orca 43's Japanese leaves untranslated (its modes, "leaving").
FOCUS_TALK = re.compile(FIELD.pattern + r"|(^| )((push )?button|プッシュボタン)\.?$|^(Focus|Browse) mode$|"
                        r"^leaving ([a-z ]+|フォーム)\.$|^(.* )?(form|panel|tool bar|フォーム|パネル|ツールバー)$")
# A button, with its name, as Orca says it as it reaches one: "push button"
# (プッシュボタン in Japanese) up to Orca 43, "button" from 48.
BUTTON = re.compile(r"(?:^|\n)(.*?) ?(?:(?:push )?button\b|プッシュボタン)")
# What Orca says of a page as it loads, beside the focus: the window's
# title, the page's landmarks, its own wait, and (as of 48) that the page has
# loaded and what it has.
LOAD_TALK = re.compile(FOCUS_TALK.pattern + r"|^.* (frame|フレーム)\.?$|^main content$|^Loading\.  Please wait\.$|"
                       r"^Finished loading .*\.$|^Page has .*\.$")
# The screen's name, which Orca may say before its text when the text is
# told at load.
SCREEN_NAME = "ゲームの画面 "
# Run by the interpreter that runs Orca, which has the AT-SPI bindings:
# prints, as JSON, the text of each log in the browser's accessibility tree
# as a screen reader reviews it, each child's text in its place.
READ_BACK = r"""
import json
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def children(node):
    return [node.get_child_at_index(at) for at in range(node.get_child_count())]

def expanded(node):
    try:
        own = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:
        own = None
    if own is None:
        return "".join(map(expanded, children(node)))
    rest = iter(children(node))
    return "".join(expanded(next(rest)) if char == "\ufffc" else char for char in own)

def logs(node):
    if node.get_role() == Atspi.Role.LOG or (node.get_attributes() or {}).get("xml-roles") == "log":
        yield expanded(node)
    else:
        for child in children(node):
            yield from logs(child)

print(json.dumps([text for application in children(Atspi.get_desktop(0)) for text in logs(application)]))
"""


def text(cp932_bytes):
    return cp932_bytes.decode("cp932")


def bare(said):
    """The words of a text, without the blanks and commas between them that
    a voice only pauses at, and without the menu's leaders."""
    return re.sub(r"[\s、]", "", LEADERS.sub("", said.replace("\a", "")))


class SpeechLog:
    """What Orca's debug log says was sent to speech, read as it grows: each
    utterance, and whether it was the echo of a key. A logged text's own line
    ends go on lines of their own, indented under the time stamp."""

    ENTRY = re.compile(r"^\d\d:\d\d:\d\d\.\d{6} - ")
    SPOKEN = "SPEECH OUTPUT: '"
    # Orca's own filter: a live region's insertion of the same text as the
    # one it took last is not spoken.
    DUPLICATE = "WEB: Event is believed to be duplicate message"
    # After the text: a voice's name, and the voice's settings.
    END = re.compile(r"'( voice=[\w-]+)? ?\{[^\n]*\}$")
    # What Orca logs before it echoes a key (the next text spoken).
    KEY = "DEFAULT: Presenting keyboard event"

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = b""
        self.entry = None
        self.key = False
        # (is a key's echo, text), in the order spoken.
        self.utterances = []
        self.dispatched = 0
        # The count of utterances when Orca's filter left out a text.
        self.left_out = []

    def poll(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            data = log.read()
        self.offset += len(data)
        # Whole lines alone are decoded: a read may end within a character.
        lines = (self.partial + data).split(b"\n")
        self.partial = lines.pop()
        for line in (line.decode("utf-8", "replace") for line in lines):
            if self.ENTRY.match(line):
                self.entry = line[18:]
                self.dispatched += self.entry.startswith("SPEECH DISPATCHER: Speaking '")
                if self.entry.startswith(self.DUPLICATE):
                    self.left_out.append(len(self.utterances))
                self.key = self.key or self.entry.startswith(self.KEY)
            elif self.entry is not None and line.startswith(" " * 18):
                self.entry += "\n" + line[18:]
            else:
                self.entry = None
                continue
            if self.entry.startswith(self.SPOKEN):
                end = self.END.search(self.entry)
                if end:
                    said = self.entry[len(self.SPOKEN):end.start()]
                    self.utterances.append((self.key, said))
                    self.entry = None
                    self.key = False
        return self.utterances

    def said(self, since=0):
        """The utterances since the given count, but the keys' echo."""
        return [said for key, said in self.poll()[since:] if not key]


class Services:
    """The processes that the test starts, each stopped by its own id; their
    output goes to files in the test's folder, shown when a test fails."""

    def __init__(self, folder):
        self.folder = folder
        self.started = []

    def start(self, name, command, env, **options):
        output = open(os.path.join(self.folder, f"{name}.out"), "wb")
        try:
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT, **options)
        except OSError as error:
            raise AssertionError(f"{name} cannot be started: {error}") from error
        finally:
            output.close()
        process.name = name
        process.output = output.name
        self.started.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.started.remove(process)

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process)



def wait_until(condition, what, limit=LIMIT, alive=()):
    """Waits for condition() to be true, failing with what was awaited once a
    hang reaches the limit, or at once when a process it needs has ended."""
    deadline = time.monotonic() + limit
    while not condition():
        for process in alive:
            if process.poll() is not None:
                with open(process.output, "rb") as output:
                    said = output.read()[-2000:].decode("utf-8", "replace")
                raise AssertionError(f"{process.name} ended ({process.returncode}) while waiting for {what}: {said}")
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} in {limit} s")
        time.sleep(0.05)


def run(*command, env):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=LIMIT)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.decode()}")
    return result.stdout.decode()


class Desktop:
    """The session that every test shares: an X server, the accessibility
    bus, Speech Dispatcher with espeak-ng, and the page's own server."""

    def __init__(self, site):
        self.folder = tempfile.mkdtemp(prefix="coingame-screen-reader-")
        self.services = Services(self.folder)
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        # The session's temporary files too (Chromium's own folders), so
        # that they go with it.
        temporary = os.path.join(self.folder, "tmp")
        for folder in (home, runtime, temporary):
            os.makedirs(folder, mode=0o700)
        self.env = {key: value for key, value in os.environ.items() if not key.startswith(("LC_", "XDG_"))}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG="C.UTF-8", NO_AT_BRIDGE="0",
                        GNOME_ACCESSIBILITY="1", SPEECHD_ADDRESS=f"unix_socket:{runtime}/speechd.sock",
                        TMPDIR=temporary)
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            self.japanese_env = self.japanese()
            self.start_x()
            self.start_window_manager()
            self.start_accessibility_bus()
            self.start_speech()
            self.start_site(site)
        except BaseException:
            self.stop()
            raise

    def japanese(self):
        """What Orca's environment needs to run in Japanese, as a Japanese
        player's does: the locale ja_JP.UTF-8, made in the test's own folder
        where the system has none."""
        known = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        settings = {"LANG": "ja_JP.UTF-8", "LANGUAGE": "ja"}
        if not {"ja_JP.utf8", "ja_JP.UTF-8"} & set(known):
            locales = os.path.join(self.folder, "locale")
            os.makedirs(locales)
            made = subprocess.run(["localedef", "--quiet", "-i", "ja_JP", "-f", "UTF-8",
                                   os.path.join(locales, "ja_JP.UTF-8")], capture_output=True, text=True)
            if not os.path.isfile(os.path.join(locales, "ja_JP.UTF-8", "LC_CTYPE")):
                raise AssertionError(f"localedef could not make ja_JP.UTF-8 ({made.returncode}): {made.stderr}")
            settings["LOCPATH"] = locales
        return settings

    def start_x(self):
        read, write = os.pipe()
        try:
            self.x = self.services.start("Xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN,
                                                  "-nolisten", "tcp"], self.env, pass_fds=(write,))
        finally:
            os.close(write)
        # The number and its line end may come in two writes, and the
        # server ends if the second finds the pipe closed.
        number = b""
        try:
            deadline = time.monotonic() + LIMIT
            while not number.endswith(b"\n") and select.select([read], [], [],
                                                                 max(0, deadline - time.monotonic()))[0]:
                chunk = os.read(read, 64)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read)
        number = number.decode().strip()
        if not number.isdigit():
            with open(self.x.output, "rb") as output:
                raise AssertionError(f"Xvfb gave no display: {output.read()[-2000:].decode('utf-8', 'replace')}")
        self.env["DISPLAY"] = f":{number}"

    def start_window_manager(self):
        # As a desktop's, it makes the window that shows the active one:
        # Firefox tells Orca (as of 48) of its window's activation only so,
        # and Orca tells nothing of a page in a window not active.
        self.window_manager = self.services.start("matchbox-window-manager", [
            "matchbox-window-manager", "-use_titlebar", "no"], self.env)

    def start_accessibility_bus(self):
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.access(launcher, os.X_OK):
            raise AssertionError(f"no {launcher}: install at-spi2-core")
        bus = self.services.start("at-spi-bus-launcher", [launcher, "--launch-immediately"], self.env)
        owner = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
        wait_until(lambda: "boolean true" in run(*owner, env=self.env), "accessibility bus", alive=[bus])
        address = run("dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                      "org.a11y.Bus.GetAddress", env=self.env).strip()
        self.registry = ["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.a11y.atspi.Registry",
                         "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible.GetChildren"]

    def applications(self):
        """The applications that the accessibility bus's registry knows, by
        their names on that bus."""
        return set(re.findall(r'string "([^"]*)"', run(*self.registry, env=self.env)))

    def start_speech(self):
        config = os.path.join(self.folder, "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as file:
            file.write(f'LogLevel 3\nLogDir "{config}"\nAudioOutputMethod "libao"\n'
                       'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                       'DefaultLanguage "ja"\nDefaultRate 100\n')
        # libao's output that plays nothing: no sound card needed.
        with open(os.path.join(self.env["HOME"], ".libao"), "w") as file:
            file.write("default_driver=null\n")
        socket = self.env["SPEECHD_ADDRESS"].split(":", 1)[1]
        self.speech = self.services.start("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
            "--communication-method", "unix_socket", "--socket-path", socket], self.env)
        wait_until(lambda: os.path.exists(socket), "socket of speech-dispatcher", alive=[self.speech])

    def start_site(self, site):
        self.server = self.services.start("serve-site", [sys.executable, os.path.join(SOURCE, "web", "serve-site"),
                                                         site, "--port", "0"], self.env)
        path = os.path.join(self.folder, "serve-site.out")
        def address():
            with open(path) as output:
                return output.readline()

        wait_until(lambda: address().endswith("\n"), "address of web/serve-site", alive=[self.server])
        self.address = address().strip().rstrip("/")

    def stop(self):
        self.services.stop_all()
        shutil.rmtree(self.folder, ignore_errors=True)


desktop = None


def setUpModule():
    global desktop
    for tool in ("Xvfb", "matchbox-window-manager", "xdotool", "orca", "speech-dispatcher", "dbus-send", "firefox-esr",
                 "chromium", "pgrep"):
        if shutil.which(tool) is None:
            raise AssertionError(f"no {tool}: tests/run-all installs it")
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise AssertionError("no D-Bus session: run the test as a program, which starts its own")
    desktop = Desktop(options.site)


def tearDownModule():
    if desktop:
        desktop.stop()


class ScreenReaderTest:
    """A game in one engine, with Orca listening: the test's own Orca and
    browser, started for each test."""

    engine = None

    def setUp(self):
        if self.engine not in options.engines:
            self.skipTest(f"{self.engine} not among --engines")
        self.folder = tempfile.mkdtemp(prefix=f"coingame-screen-reader-{self.engine}-")
        self.last_reply = None
        # The replies heard, in order.
        self.heard = []
        self.services = Services(self.folder)
        self.addCleanup(self.services.stop_all)
        self.start_orca()
        self.start_browser()

    def run(self, result=None):
        # A failure tells what Orca last sent to speech, and keeps the logs
        # of Orca and the browser.
        failures = len(result.failures) + len(result.errors) if result else 0
        self.folder = None
        outcome = super().run(result)
        if result and len(result.failures) + len(result.errors) > failures:
            spoken = [said for _, said in self.log.utterances] if hasattr(self, "log") else []
            sys.stderr.write(f"\n--- {self.id()}: spoken last\n" + "\n".join(map(repr, spoken[-60:])) +
                             f"\n--- the logs of Orca and {self.engine} are kept in {self.folder}\n")
        elif self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
        return outcome

    def start_orca(self):
        others = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
        self.assertEqual(others.stdout, "", "another Orca runs in the test's own namespace")
        prefs = os.path.join(self.folder, "orca")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as file:
            file.write(
                "import orca.debug as debug\nimport orca.settings as settings\n"
                # Each line of the log as it is written, and only what it
                # says at the level of the speech it sends.
                "debug.debugLevel = debug.LEVEL_INFO\n"
                "debug.debugFile.reconfigure(line_buffering=True)\n"
                "settings.enableBraille = False\n"
                # The browser has one tab, whose live regions are the page's:
                # Orca (48) takes a live region for one in another tab when
                # the window names no document it shows, as Firefox's does
                # for a moment after a page first loads (its frame not yet
                # holding the page), and would pass over the first screen.
                "settings.presentLiveRegionFromInactiveTab = True\n"
                "voice = settings.voices[settings.DEFAULT_VOICE]\n"
                "voice['rate'] = 100\n"
                "voice['family'] = {'name': None, 'lang': 'ja', 'dialect': None, 'variant': None}\n")
        path = os.path.join(self.folder, "orca.log")
        self.orca = self.services.start("orca", ["orca", "--user-prefs", prefs, "--debug-file", path],
                                        dict(desktop.env, **desktop.japanese_env))
        self.log = SpeechLog(path)
        wait_until(lambda: os.path.exists(path) and "Screen reader on." in self.log.said(), "start of Orca",
                   alive=[self.orca])
        # Orca's speech goes through Speech Dispatcher, not only to its log.
        wait_until(lambda: self.log.poll() and self.log.dispatched, "speech sent to Speech Dispatcher",
                   alive=[self.orca, desktop.speech])

    def start_browser(self):
        profile = os.path.join(self.folder, "profile")
        os.makedirs(profile)
        address = f"{desktop.address}/?seed=1"
        if self.engine == "firefox":
            with open(os.path.join(profile, "user.js"), "w") as file:
                for name, value in {"browser.shell.checkDefaultBrowser": False, "browser.aboutwelcome.enabled": False,
                                    "datareporting.policy.dataSubmissionEnabled": False,
                                    "browser.startup.homepage_override.mstone": "ignore",
                                    "toolkit.telemetry.reportingpolicy.firstRun": False,
                                    "browser.sessionstore.resume_from_crash": False,
                                    # Nothing of Firefox's own that Orca reads out or that takes
                                    # the focus: the bar that says it cannot make a user
                                    # namespace (in a chroot), the hidden New Tab's load, the
                                    # offer to translate the page.
                                    "security.sandbox.warn_unprivileged_namespaces": False,
                                    "browser.newtab.preload": False, "browser.translations.enable": False}.items():
                    file.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
            command = ["firefox-esr", "--no-remote", "--new-instance", "--profile", profile, "--width", "1280",
                       "--height", "1024", address]
        else:
            command = ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={profile}", address]
        start = len(self.log.poll())
        before = desktop.applications()
        self.browser = self.services.start(self.engine, command, desktop.env)
        self.alive = [self.orca, self.browser]
        # Orca hears only a browser that reached the accessibility bus.
        wait_until(lambda: desktop.applications() - before, f"{self.engine} on the accessibility bus (its registry "
                   "names no new application: the browser's accessibility is off, or it found no bus)",
                   alive=self.alive)
        # Orca (as of 48) tells only what happens in the active window, which
        # a desktop's window manager makes of a new one: here the browser's
        # window is given the focus as soon as it shows, before its page
        # loads (xdotool's own --sync looks only twice a second).
        def windows():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.browser.pid), "."],
                                  env=desktop.env, capture_output=True, text=True).stdout.split()

        # A window that goes as it is found (a browser's first one may) is
        # not the one to focus: the next one is.
        def focused():
            shown = windows()
            return bool(shown) and subprocess.run(["xdotool", "windowfocus", "--sync", shown[0]], env=desktop.env,
                                                  stdin=subprocess.DEVNULL, capture_output=True,
                                                  timeout=LIMIT).returncode == 0

        wait_until(focused, f"window of {self.engine} given the focus", alive=self.alive)
        # The page puts the focus in its field; Orca says so, then the menu.
        self.assertLoaded(start, text(menu(20)))
        # Keys typed before Orca has taken that focus are its own commands
        # in the page (a digit goes to the next heading of that level) and
        # never reach it: the first line waits, as a player does, for the
        # field spoken or Orca's focus mode in it, which may come after the
        # menu.
        wait_until(lambda: any(FIELD.search(said) or said == "Focus mode" for said in self.log.said(start)),
                   "the field's focus spoken", alive=self.alive)

    def assertLoaded(self, start, screen):
        """Since start, as a page loaded, Orca's own words and the screen
        that the page shows, once, as the game waits for a line."""
        self.assertReply(start, None, [screen], entered_by=None, talk=LOAD_TALK, name=SCREEN_NAME)

    def xdotool(self, *arguments):
        run("xdotool", *arguments, env=desktop.env)

    def type(self, line):
        """Types a line and Enter at a typist's pace; gives where its speech
        starts in the log."""
        start = len(self.log.poll())
        if line:
            self.xdotool("type", "--delay", "120", "--", line)
        self.xdotool("sleep", "0.12", "key", "Return")
        return start

    def press(self, key):
        start = len(self.log.poll())
        self.xdotool("key", key)
        return start

    def assertReply(self, start, typed, replies, entered_by="return", before=(), talk=FOCUS_TALK, name=None):
        """The game's reply to a line, one of those given, spoken since Orca
        echoed the key that entered it (entered_by, after start): once,
        alone, without the page's echo of the line, the leaders or the
        blanks that line up columns. Until that key, nothing is spoken but
        the keys and the focus, and what the last on-screen key said
        (before). talk: what else Orca says of its own; name: what it may
        say before the reply. Gives the reply spoken."""
        wanted = [bare(reply) for reply in replies]

        def entered():
            if entered_by is None:
                return start
            return next((at for at, (key, said) in enumerate(self.log.poll()[start:], start)
                         if key and said.strip() == entered_by), None)

        wait_until(lambda: entered() is not None, f"echo of {entered_by} after {typed!r}", alive=self.alive)
        at = entered()
        early = [said for key, said in self.log.utterances[start:at] if not key and not talk.search(said)]
        self.assertTrue(all(said in before for said in early),
                        f"spoken before {typed!r} was entered, though nothing new was on the screen: {early}")

        def game_text():
            return [said.removeprefix(name) if name else said for said in self.log.said(at)
                    if not talk.search(said)]

        # Orca's own filter leaves out a live region's insertion of the same
        # text as the one it took last: the page must give it another.
        def left_out():
            return not game_text() and any(count >= at for count in self.log.left_out)

        def settled():
            spoken = "".join(map(bare, game_text()))
            return spoken in wanted or not any(want.startswith(spoken) for want in wanted) or left_out()

        wait_until(settled, f"reply to {typed!r} spoken", alive=self.alive)
        self.assertFalse(left_out(), f"Orca left out the reply to {typed!r} as the same as the one it spoke "
                         f"before it, {self.last_reply!r}")
        said = game_text()
        for utterance in said:
            if typed:
                self.assertNotEqual(utterance.split("\n")[0].strip(), typed,
                                    f"the line typed, {typed!r}, was spoken back by the page: {said}")
            self.assertIsNone(LEADERS.search(utterance), f"the leaders were spoken: {utterance!r}")
            for line in utterance.split("\n"):
                self.assertIsNone(ALIGNING_BLANKS.search(line), f"blanks that line up columns spoken: {line!r}")
        spoken = "".join(map(bare, said))
        self.assertIn(spoken, wanted, f"the reply to {typed!r} was not spoken once and alone: spoken {said}, "
                      f"where the game wrote one of {replies}")
        self.last_reply = replies[wanted.index(spoken)]
        self.heard.append(self.last_reply)
        return self.last_reply

    def assertReadBack(self, shown):
        """The browser's screen, as a screen reader reads it back through
        the accessibility tree: line by line, the text shown, without the
        leaders and blanks that line up columns or the lines typed (which
        leave blanks, as does a block's own blank of no width at its
        start: a voice passes over blanks)."""
        with open(shutil.which("orca")) as orca:
            interpreter = orca.readline().removeprefix("#!").strip()
        read = json.loads(run(interpreter, "-c", READ_BACK, env=desktop.env))
        self.assertEqual(len(read), 1, f"the logs in the accessibility tree: {read}")
        self.assertIsNone(LEADERS.search(read[0]), f"leaders read back: {read[0]!r}")
        self.assertNotIn("\u3000\u3000", read[0], f"blanks that line up columns read back: {read[0]!r}")
        wanted = ALIGNING.sub("", LEADERS.sub("", shown.replace("\r", "").replace("\a", "")))
        self.maxDiff = None
        self.assertEqual(*[[re.sub(" +", " ", line).strip(" ") for line in screen.split("\n")]
                           for screen in (read[0], wanted)], "the screen read back")

    def play(self, line, *replies, before=()):
        start = self.type(line)
        reply = self.assertReply(start, line, [text(reply) if isinstance(reply, bytes) else reply
                                               for reply in replies], before=before)
        # The player heard the digits typed from Orca itself.
        echoed = iter(said.strip() for key, said in self.log.utterances[start:] if key)
        self.assertTrue(all(digit in echoed for digit in re.findall(r"\d", line)),
                        f"Orca did not echo the keys of {line!r}")
        return reply

    def test_a_game_is_played_and_won_by_ear(self):
        tour = SESSIONS["tour"]
        # The tour as far as the number game, each answer typed as it reads.
        guessing = next(at for at, (_, output) in enumerate(tour) if output.endswith(text(GUESS_PROMPT)))
        for line, output in tour[1:guessing + 1]:
            self.play(line, output)
        balance = int(re.search(r"コインの枚数 (\d+) 枚", tour[guessing - 1][1]).group(1))
        # Found by halves from the hints that are spoken, and nothing else.
        low, high, misses = 1, 100, 0
        while True:
            self.assertLessEqual(low, high, "the hints spoken leave no number")
            guess = (low + high) // 2
            larger, smaller = TARGET_IS_LARGER + GUESS_PROMPT, TARGET_IS_SMALLER + GUESS_PROMPT
            won = WIN + coin_change(f"+{8 - misses}") + menu(balance + 8 - misses)
            reply = self.play(str(guess), larger, smaller, won)
            if reply == text(won):
                break
            misses += 1
            low, high = (guess + 1, high) if reply == text(larger) else (low, guess - 1)
        self.play("5", text(LF + FAREWELL) + NEW_GAME_NOTE)
        # Read back, the screen holds every line of the game in order, as
        # it shows them but for what only lines them up and the lines typed.
        self.assertReadBack("".join(self.heard))
        # Enter starts a new game; a number that selects nothing shows the
        # same menu again, which is spoken again.
        self.play("", text(menu(20)))
        self.play("12", text(LF + menu(20)))

    def test_the_same_hint_again_is_heard_again(self):
        # At seed 1 the number is 31: もっと小さい three times in a row, then
        # もっと大きい twice, each heard.
        self.play("2", text(LF + GUESS_PROMPT))
        for guess, hint in (("50", TARGET_IS_SMALLER), ("40", TARGET_IS_SMALLER), ("35", TARGET_IS_SMALLER),
                            ("20", TARGET_IS_LARGER), ("25", TARGET_IS_LARGER)):
            self.play(guess, text(hint + GUESS_PROMPT))
        self.play("31", text(WIN + coin_change("+3") + menu(23)))

    def test_a_reload_tells_the_round_under_way(self):
        # At the ride question of a double-up game, and at the prompt after a
        # miss in a number game: after the reload, the round from the last
        # balance line on is spoken, in order, up to the prompt the game
        # waits on; the next line typed plays on.
        tour = SESSIONS["tour"]
        for cut, what in ((7, "the ride question"), (12, "a miss in the number game")):
            with self.subTest(what=what):
                for line, output in tour[1:cut + 1]:
                    self.play(line, output)
                shown = "".join(output for _, output in tour[:cut + 1]).replace("\r", "")
                round_start = shown.rfind("\n", 0, shown.rindex("コインの枚数")) + 1
                self.assertLoaded(self.press("F5"), shown[round_start:])
                self.play(*tour[cut + 1])
                # The game plays on to the end, and Enter starts the next.
                for line, output in tour[cut + 2:-1]:
                    self.play(line, output)
                self.play(tour[-1][0], tour[-1][1] + NEW_GAME_NOTE)
                self.play("", text(menu(20)))

    def move_to(self, key):
        """Goes along the keys with the arrow keys, from the one with the
        focus to another, and gives the name that Orca says of it."""
        steps = KEYS.index(key) - KEYS.index(self.on_key)
        for _ in range(abs(steps)):
            start = self.press("Right" if steps > 0 else "Left")
            wait_until(lambda: any(BUTTON.search(said) for said in self.log.said(start)),
                       "key spoken after an arrow key", alive=self.alive)
        self.on_key = key
        return self.key_name(start)

    def key_name(self, start):
        """The name of the key that Orca said since start."""
        said = next(said for said in self.log.said(start) if BUTTON.search(said))
        return BUTTON.search(said.split("\n")[-1]).group(1).split(" ")[-1]

    def assertSaid(self, start, wanted, what):
        wait_until(lambda: any(wanted in said for said in self.log.said(start)), f"{wanted!r} spoken for {what}",
                   alive=self.alive)

    def told(self, start, end):
        """What Orca spoke from start to end, but the keys' echo and its
        words of the focus."""
        return [said for key, said in self.log.utterances[start:end] if not key and not FOCUS_TALK.search(said)]

    def test_the_on_screen_keys_are_a_keypad_that_speaks(self):
        # A number typed, then Tab to the keys, and every key's name, arrow
        # by arrow.
        self.xdotool("type", "--", "4")
        at = self.press("Tab")
        wait_until(lambda: any(BUTTON.search(said) for said in self.log.said(at)), "key spoken after Tab",
                   alive=self.alive)
        names = {KEYS[0]: self.key_name(at)}
        self.on_key = KEYS[0]
        for key in KEYS[1:]:
            names[key] = self.move_to(key)
        for key, name in names.items():
            with self.subTest(key=key):
                self.assertRegex(name, f"^{SAYABLE.pattern}$", f"the key {key} is named {name!r}: a Japanese voice "
                                 "cannot say it")
                if key.isdigit():
                    self.assertEqual(name, key)
        # Enter, pressed with Space, enters the line; the focus stays on it,
        # and the keyboard's digits and Enter typed there play.
        self.assertReply(self.press("space"), "4", [SESSIONS["number_guess_rules"][1][1]], entered_by="space")
        self.play("0", text(LF + menu(20)))
        self.play("3", SESSIONS["tour"][1][1])
        # The minus key, pressed with Space, says what it entered, once.
        self.move_to("-")
        at = self.press("space")
        self.assertSaid(at, names["-"], "the minus key")
        end = len(self.log.poll())
        self.play("8", text(LF + menu(20)), before=[names["-"]])
        self.assertEqual(self.told(at, end), [names["-"]], "the minus key told once")
        # A digit typed, a key pressed twice, then Backspace twice: each
        # press told once, and after Backspace what is left.
        self.xdotool("type", "--", "5")
        self.move_to("2")
        ats = []
        for said in ("2", "2"):
            ats.append(self.press("space"))
            self.assertSaid(ats[-1], said, "the key 2")
        self.move_to("Backspace")
        for said in ("52", "5"):
            ats.append(self.press("space"))
            self.assertSaid(ats[-1], said, "Backspace")
        ats.append(self.type(""))
        for (said, start, end) in zip(("2", "2", "52", "5"), ats, ats[1:]):
            self.assertEqual([told for told in self.told(start, end) if not BUTTON.search(told)], [said],
                             "a key pressed told once")
        self.assertReply(ats[-1], "", [text(LF + FAREWELL) + NEW_GAME_NOTE], before=["5"])


class FirefoxTest(ScreenReaderTest, unittest.TestCase):
    engine = "firefox"


class ChromiumTest(ScreenReaderTest, unittest.TestCase):
    engine = "chromium"


def in_own_session(arguments):
    """Runs this program again in a PID namespace of its own, with a D-Bus
    session of its own; gives its exit status."""
    # Killed with this process, and all in it with it, even by SIGKILL.
    namespace = ["setpriv", "--pdeathsig", "KILL", "unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.geteuid() != 0:
        namespace[4:4] = ["--user", "--map-current-user"]
    tried = subprocess.run([*namespace, "true"], capture_output=True, text=True)
    if tried.returncode != 0:
        print(f"{' '.join(namespace)} failed: {tried.stderr.strip()}; the test needs a PID namespace of its own "
              "(run it as root, or where user namespaces are allowed)", file=sys.stderr)
        return 1
    # The session's bus writes of every service it starts and of every
    # process it reaps; the test's own report goes to this error output.
    report = os.dup(2)
    env = dict(os.environ, **{INSIDE: str(report)})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return subprocess.run([*namespace, "dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                           *arguments], env=env, pass_fds=(report,), stderr=subprocess.DEVNULL).returncode


parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
parser.add_argument("--site", required=True)
parser.add_argument("--engines", default=",".join(ENGINES))
options, rest = parser.parse_known_args()

if __name__ == "__main__":
    options.site = os.path.abspath(options.site)
    options.engines = options.engines.split(",")
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        sys.exit(f"no page in {options.site}")
    if INSIDE not in os.environ:
        sys.exit(in_own_session(sys.argv[1:]))
    os.dup2(int(os.environ[INSIDE]), 2)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)

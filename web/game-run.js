// One game on the page: a fresh instance of the compiled program
// (coingame.js), reading the lines that wait and writing to the screen. Its
// phase says where it stands, and each of its events (a line entered, the
// input ended, a write, a read, a pause, its end) is handled below, phase by
// phase; every change of phase goes through toPhase, with what comes with
// it: the record kept for a reload, the screen told to a screen reader, and
// the lines that waited handed on.
import {KeptGame, checkBytes} from "./kept-game.js";
import {ScreenLog, lastLines} from "./screen-log.js";

export const Phase = Object.freeze({
    // The page's first game: the page shows its first screen already, and
    // the game's writes, up to its first read, are that screen again and
    // show no second time.
    FirstScreen: "first screen",
    // A new game whose writes show, before its first read.
    Starting: "starting",
    // The game kept for this tab brought back after a reload: its kept
    // lines are read again at once, its pauses passed over and its writes
    // held back, as the kept screen shows them already, until it has read
    // them all and is known to be the game kept, or not.
    BringingBack: "bringing back",
    // Playing: each line entered shows, is kept, and waits for the game.
    Live: "live",
    // Ended: the next line entered starts a new game.
    Over: "over",
    // Brought back and found not to be the game kept: a new game takes its
    // place, with the lines that waited.
    Dropped: "dropped",
});

// The seed that the game would take from the clock now: its second since
// 1970 while that fits in 31 bits, all bits set after.
function clockSeed() {
    const second = Math.floor(Date.now() / 1000);
    return String(second >= 0 && second <= 0x7fffffff ? second : 0xffffffff);
}

export class GameRun {
    // page: what the page lends every game ({screen, lines, kept,
    // addressSeed, forTests, tell, dropped}); record: the kept game to
    // bring back, or null; first: the page's first game, whose first
    // screen shows already.
    constructor(page, {record = null, first = false} = {}) {
        this.page = page;
        this.record = record;
        this.first = first;
        this.seed = record ? record.seed : page.addressSeed ?? clockSeed();
        // The bytes the game has written, and their check.
        this.written = 0;
        this.check = KeptGame.FirstCheck;
        this.decoder = new TextDecoder();
        // Whether the game's pauses pass at once.
        this.quiet = false;
        // Bringing back: what the game has written and the kept lines at
        // their places, each {text, typed}, of which the first `after`
        // were on the kept screen, whether they match it, and the next
        // kept line.
        this.replay = null;
        // The first screen the page shows, and what the game has written of it.
        this.foretold = null;
        this.unseen = "";
        this.phase = null;
        page.forTests.restored = false;
        if (record) {
            this.toPhase(Phase.BringingBack);
        } else {
            // Lines entered before a new game reads show at once, below its
            // first screen.
            this.foretold = first ? page.screen.text() : null;
            page.lines.unread().forEach((text) => page.screen.echo(text));
            this.toPhase(first ? Phase.FirstScreen : Phase.Starting);
        }
    }

    toPhase(phase) {
        const {screen, lines, kept, forTests} = this.page;
        const from = this.phase;
        this.phase = phase;
        if (phase === Phase.BringingBack) {
            lines.putKeptFirst(this.record.lines.map(({text}) => text), this.record.ended);
            this.replay = {shown: [], after: 0, matched: false, next: 0, bytes: lines.limit, keptScreen: screen.text()};
            this.quiet = true;
        } else if (phase === Phase.Live && from === Phase.BringingBack) {
            // What the game wrote after the kept screen shows, and the lines
            // entered meanwhile after it; a bell rung again would flash the
            // screen for nothing.
            for (const {text, typed} of this.replay.shown.slice(this.replay.after)) {
                if (typed) {
                    screen.echo(text);
                } else {
                    screen.write(text.replaceAll(ScreenLog.Bell, ""));
                }
            }
            this.replay = null;
            this.quiet = this.record.ended;
            lines.keepAll();
            forTests.restored = true;
            for (const text of lines.unread()) {
                screen.echo(text);
                kept.add(text, this.written, this.check);
            }
            if (lines.ended) {
                kept.end(this.written, this.check);
            }
            this.page.tell();
        } else if (phase === Phase.Live) {
            // The game waits for its first line: from here it is kept, with
            // the lines that waited for it.
            kept.start(this.seed, this.page.addressSeed, this.written, this.check);
            for (const text of lines.unread()) {
                kept.add(text, this.written, this.check);
            }
            if (lines.ended) {
                kept.end(this.written, this.check);
            }
            this.page.tell();
        } else if (phase === Phase.Over) {
            // A game that ended before its first screen was whole (a bad
            // seed's error) leaves what it wrote in that screen's place.
            if (from === Phase.FirstScreen) {
                screen.replaceFirst(this.unseen);
            }
            forTests.note(null);
            kept.clear();
            lines.clear();
            // The farewell leaves a blank line, so the note follows it
            // directly.
            screen.note(document.getElementById("new-game-note").content.cloneNode(true));
            forTests.gamesFinished += 1;
            this.page.tell();
        } else if (phase === Phase.Dropped) {
            kept.clear();
            lines.dropKept();
            this.page.dropped();
        }
    }

    // A line entered, with its line end.
    enter(text) {
        const {screen, lines, kept} = this.page;
        if (this.phase === Phase.Live) {
            kept.add(text, this.written, this.check);
        }
        if (this.phase !== Phase.BringingBack) {
            screen.echo(text);
        }
        lines.add(text);
    }

    // The input ended (Ctrl+D or Ctrl+Z on an empty line).
    end() {
        if (this.phase === Phase.Live) {
            this.page.kept.end(this.written, this.check);
        }
        this.page.lines.end();
    }

    wrote(bytes) {
        if (this.phase === Phase.BringingBack) {
            this.replayLinesShown();
        }
        this.written += bytes.length;
        this.check = checkBytes(this.check, bytes);
        const text = this.decoder.decode(bytes, {stream: true});
        const {forTests} = this.page;
        forTests.note(text);
        if (this.first && (this.phase === Phase.FirstScreen || this.phase === Phase.Starting)) {
            forTests.firstWrites = (forTests.firstWrites ?? "") + text;
        }
        if (this.phase === Phase.FirstScreen) {
            this.unseen += text;
            if (!this.foretold.startsWith(this.unseen.replaceAll("\r", ""))) {
                this.notForetold();
            }
        } else if (this.phase === Phase.BringingBack) {
            this.replay.shown.push({text, typed: false});
            if (this.written === this.record.writtenWhenKept && this.check === this.record.checkWhenKept) {
                this.compareWithKept();
            }
        } else {
            this.page.screen.write(text);
        }
    }

    // What the game's standard output or error prints (a bad seed's error).
    printed(text) {
        this.page.screen.write(text + "\n");
    }

    // The game waits for the next bytes of its input.
    read(size) {
        const {lines} = this.page;
        if (this.phase === Phase.FirstScreen && this.unseen.replaceAll("\r", "") !== this.foretold) {
            this.notForetold();
        }
        if (this.phase === Phase.FirstScreen || this.phase === Phase.Starting) {
            this.toPhase(Phase.Live);
        }
        if (this.phase === Phase.BringingBack && lines.taken >= this.replay.bytes) {
            this.replayLinesShown();
            this.toPhase(this.replay.matched ? Phase.Live : Phase.Dropped);
        }
        if (this.phase === Phase.Dropped) {
            // This game reads nothing more; the next one reads the lines.
            return new Promise(() => {});
        }
        if (this.phase === Phase.Live) {
            this.page.kept.reached(this.written, this.check);
            // The game waits for a line, its menu or prompt shown.
            document.dispatchEvent(new Event("coingame-waiting"));
        }
        return lines.read(size);
    }

    // Whether the game waits out a pause: those of a game brought back were
    // waited before.
    pauses() {
        if (this.quiet) {
            return false;
        }
        this.page.forTests.pausesWaited += 1;
        return true;
    }

    exited() {
        if (this.phase === Phase.BringingBack) {
            this.replayLinesShown();
            this.toPhase(this.replay.matched ? Phase.Live : Phase.Dropped);
        }
        if (this.phase !== Phase.Dropped) {
            this.toPhase(Phase.Over);
        }
    }

    // The game wrote other than the first screen that the page showed:
    // what it wrote takes its place, and the page says so.
    notForetold() {
        console.error("coingame: the page's first screen is not the game's");
        this.page.screen.replaceFirst(this.unseen);
        this.toPhase(Phase.Starting);
    }

    // The kept lines typed at this point of the output show here again.
    replayLinesShown() {
        const {replay, record} = this;
        while (replay.next < record.lines.length && record.lines[replay.next].after <= this.written) {
            replay.shown.push({text: record.lines[replay.next].text, typed: true});
            replay.next += 1;
        }
    }

    // The game has written all it had written when it was kept: the screen
    // kept ends with what it has shown since it started.
    compareWithKept() {
        this.replayLinesShown();
        const {replay} = this;
        const shown = replay.shown.map(({text}) => text).join("").replaceAll("\r", "")
            .replaceAll(ScreenLog.Bell, "");
        replay.matched = replay.keptScreen.endsWith(lastLines(shown, KeptGame.ScreenLines));
        replay.after = replay.shown.length;
    }

    // Runs the game; without its script, or WebAssembly to run it, there is
    // no game: the screen says so.
    start() {
        if (typeof createCoingame !== "function" || typeof WebAssembly !== "object") {
            window.coingameCannotStart();
            return;
        }
        createCoingame({
            arguments: [`--seed=${this.seed}`],
            page: {
                write: (bytes) => this.wrote(bytes),
                read: (size) => this.read(size),
                pauses: () => this.pauses(),
            },
            // The code that the page's inline script has compiled, once for
            // every game.
            instantiateWasm: (imports, receiveInstance) => {
                window.coingameCode
                    .then((code) => WebAssembly.instantiate(code, imports)
                        .then((instance) => receiveInstance(instance, code)))
                    .catch(() => window.coingameCannotStart());
                return {};
            },
            print: (text) => this.printed(text),
            printErr: (text) => this.printed(text),
            onExit: () => this.exited(),
        });
    }
}

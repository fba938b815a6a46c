"use strict";

// Runs the game in the page: each game is a fresh instance of the compiled
// program (coingame.js), reading the lines entered and writing to the screen.
// After a game has ended, the next line entered starts a new one. The page's
// first paint shows the game's first screen, or the kept game's: the game
// then writes the same, which shows no second time.
(() => {
    const screen = new ScreenLog(document.getElementById("screen"));
    // What the page showed before any game wrote, or any line was entered.
    const firstScreen = screen.text();
    // The screen shown as the page is read is hidden from screen readers
    // until the game waits for a line, and then told once as new text of the
    // live region: a screen reader speaks no text that a page is read with
    // (Firefox and Orca), or may speak it as it is read and again later.
    const shownText = document.getElementById("screen-text");
    const tell = () => shownText.removeAttribute("aria-hidden");
    const field = document.getElementById("line");
    // The game's latest writes and its end, timed, so that tests can measure
    // its pauses in its own terms: a ring of the last few, cheap to keep.
    const KeptEvents = 64;
    const eventTimes = new Float64Array(KeptEvents);
    const eventTexts = new Array(KeptEvents);
    let eventCount = 0;

    function note(text) {
        eventTimes[eventCount % KeptEvents] = performance.now();
        eventTexts[eventCount % KeptEvents] = text;
        eventCount += 1;
    }

    // What tests read: the screen, the bells rung, the games finished, and
    // the latest events, first to last ({kind, at, text}).
    const state = {
        screen,
        gamesFinished: 0,
        // What the page's first game wrote before it first read.
        firstWrites: null,
        // Whether this game was brought back after a reload (once it is
        // known to be the game kept), whether its pauses pass at once, and
        // how many it has waited.
        restored: false,
        quiet: false,
        pausesWaited: 0,
        get events() {
            const first = Math.max(0, eventCount - KeptEvents);
            return Array.from({length: eventCount - first}, (_, index) => {
                const text = eventTexts[(first + index) % KeptEvents];
                return {kind: text === null ? "exit" : "write", at: eventTimes[(first + index) % KeptEvents], text};
            });
        },
    };
    window.coingame = state;

    const kept = new KeptGame((count) => screen.markup(count));
    // ?seed=N on the address does what --seed=N does on a command line.
    const addressSeed = new URLSearchParams(location.search).get("seed");
    // The game kept for this tab, whose screen shows already.
    const keptRecord = kept.load(addressSeed);

    // The game of the moment's own handling of lines entered, and of the
    // input's end; before the first game has started, they wait for it,
    // shown at once below the first screen (a game brought back shows them
    // once it is back, where it reads them).
    const early = {lines: [], ended: false};
    let enterLines = (text) => {
        if (keptRecord === null) {
            screen.echo(text);
        }
        early.lines.push(text);
    };
    let endInput = () => {
        early.ended = true;
    };

    // The seed that the game would take from the clock now: its second
    // since 1970 while that fits in 31 bits, all bits set after.
    function clockSeed() {
        const second = Math.floor(Date.now() / 1000);
        return String(second >= 0 && second <= 0x7fffffff ? second : 0xffffffff);
    }

    // A new game, or the one kept for this tab brought back: its lines are
    // entered again at once, its pauses passed over, and once it is known to
    // be the game kept, what it writes after the screen kept shows, until
    // the game has read them all. first: the page's first game, whose first
    // screen the page shows already.
    function startGame(record = null, first = false) {
        // Without the game's script, or WebAssembly to run it, there is no
        // game: the screen says so.
        if (typeof createCoingame !== "function" || typeof WebAssembly !== "object") {
            window.coingameCannotStart();
            return;
        }
        const lines = new TypedLines();
        const decoder = new TextDecoder();
        let written = 0;
        let check = KeptGame.FirstCheck;
        let replay = null;
        // Lines entered while a game is brought back, entered after it;
        // lines entered before a new game first reads, shown at once and
        // handed to it then.
        const held = [];
        const ahead = [];
        let aheadEnded = false;
        // The first screen that the page shows before the game has written
        // it, while the game's writes are the start of it.
        let foretold = first ? {text: firstScreen, written: ""} : null;
        // Whether the game has read, or was brought back.
        let reading = record !== null;
        const seed = record ? record.seed : addressSeed ?? clockSeed();
        if (record) {
            const text = record.typed.map(([, typed]) => typed).join("");
            // The screen kept shows already; the rest waits until the game
            // is known to be the one kept, and then goes on the screen in
            // one go.
            replay = {typed: record.typed, next: 0, bytes: new TextEncoder().encode(text).length,
                ended: record.ended, checked: false, shown: [], keptScreen: screen.text(), after: 0};
            if (text !== "") {
                lines.add(text);
            }
            if (record.ended) {
                lines.end();
            }
        }
        state.restored = false;

        // The lines typed at this point of the output show here again.
        function echoReplayed() {
            while (replay.next < replay.typed.length && replay.typed[replay.next][0] <= written) {
                replay.shown.push({text: replay.typed[replay.next][1], typed: true});
                replay.next += 1;
            }
        }

        // The game has written all it had written when it was kept: the
        // screen kept ends with what it has shown since it started.
        function checkReplay() {
            echoReplayed();
            const shown = replay.shown.map(({text}) => text).join("").replaceAll("\r", "")
                .replaceAll(ScreenLog.Bell, "");
            replay.checked = replay.keptScreen.endsWith(lastLines(shown, KeptGame.ScreenLines));
            replay.after = replay.shown.length;
        }

        // The game has read every line it had before, or ended: it plays
        // on live. A record whose output was not this game's is dropped, and
        // the page starts afresh.
        function endReplay() {
            echoReplayed();
            if (!replay.checked) {
                kept.clear();
                location.reload();
                return false;
            }
            // A bell rung again would flash the screen for nothing.
            for (const {text, typed} of replay.shown.slice(replay.after)) {
                if (typed) {
                    screen.echo(text);
                } else {
                    screen.write(text.replaceAll(ScreenLog.Bell, ""));
                }
            }
            const ended = replay.ended;
            replay = null;
            state.restored = true;
            state.quiet = ended;
            held.splice(0).forEach(enterLines);
            return true;
        }

        // The game wrote other than the first screen that the page showed:
        // what it wrote takes its place, and the page says so.
        function notForetold() {
            console.error("coingame: the page's first screen is not the game's");
            screen.replaceFirst(foretold.written);
            foretold = null;
        }

        // The game has written its first screen and waits for its first
        // line: the lines entered meanwhile go to it, in order.
        function firstRead() {
            reading = true;
            kept.start(seed, addressSeed, written, check);
            ahead.splice(0).forEach((text) => {
                kept.add(text, written, check);
                lines.add(text);
            });
            if (aheadEnded) {
                endInput();
            }
        }

        enterLines = (text) => {
            if (replay) {
                held.push(text);
                return;
            }
            screen.echo(text);
            if (!reading) {
                ahead.push(text);
                return;
            }
            kept.add(text, written, check);
            lines.add(text);
        };
        endInput = () => {
            if (!reading) {
                aheadEnded = true;
                return;
            }
            kept.end(written, check);
            lines.end();
        };
        early.lines.splice(0).forEach((text) => (record ? held : ahead).push(text));
        if (early.ended) {
            endInput();
        }
        state.quiet = record !== null;
        createCoingame({
            arguments: [`--seed=${seed}`],
            page: {
                write: (bytes) => {
                    if (replay) {
                        echoReplayed();
                    }
                    written += bytes.length;
                    check = checkBytes(check, bytes);
                    const text = decoder.decode(bytes, {stream: true});
                    note(text);
                    if (first && !reading) {
                        state.firstWrites = (state.firstWrites ?? "") + text;
                    }
                    if (replay) {
                        replay.shown.push({text, typed: false});
                        if (written === record.written && check === record.check) {
                            checkReplay();
                        }
                    } else if (foretold) {
                        foretold.written += text;
                        if (!foretold.text.startsWith(foretold.written.replaceAll("\r", ""))) {
                            notForetold();
                        }
                    } else {
                        screen.write(text);
                    }
                },
                read: (size) => {
                    if (foretold && foretold.written.replaceAll("\r", "") !== foretold.text) {
                        notForetold();
                    }
                    foretold = null;
                    if (replay && lines.taken >= replay.bytes) {
                        endReplay();
                    }
                    if (!replay) {
                        if (!reading) {
                            firstRead();
                        }
                        kept.reached(written, check);
                        tell();
                        // The game waits for a line, its menu or prompt shown.
                        document.dispatchEvent(new Event("coingame-waiting"));
                    }
                    return lines.read(size);
                },
                // The pauses of a game brought back were waited before.
                pauses: () => {
                    if (state.quiet) {
                        return false;
                    }
                    state.pausesWaited += 1;
                    return true;
                },
            },
            // The code that the page's inline script has compiled, once for every game.
            instantiateWasm: (imports, receiveInstance) => {
                window.coingameCode
                    .then((code) => WebAssembly.instantiate(code, imports)
                        .then((instance) => receiveInstance(instance, code)))
                    .catch(() => window.coingameCannotStart());
                return {};
            },
            print: (text) => screen.write(text + "\n"),
            printErr: (text) => screen.write(text + "\n"),
            onExit: () => {
                if (replay && !endReplay()) {
                    return;
                }
                note(null);
                tell();
                enterLines = null;
                endInput = null;
                kept.clear();
                // The farewell leaves a blank line, so the note follows it
                // directly.
                screen.note(document.getElementById("new-game-note").content.cloneNode(true));
                state.gamesFinished += 1;
            },
        });
    }

    function entered(lines) {
        if (enterLines === null) {
            screen.echo("\n");
            startGame();
            return;
        }
        enterLines(lines.join("\n") + "\n");
    }

    const lineInput = new LineInput(document.getElementById("line-form"), field, {
        onLines: entered,
        onEnd: () => endInput?.(),
    });
    // Lines entered before this script ran.
    if (window.coingameEntered.length > 0) {
        entered(window.coingameEntered.splice(0));
    }
    new Keypad(document.querySelector(".keypad"), lineInput, document.getElementById("key-said"));
    watchPhoneKeyboard(field);

    // A keyboard types at once; a touch screen keeps its own keyboard closed
    // until the field is tapped.
    if (!matchMedia("(pointer: coarse)").matches) {
        field.focus();
    }
    // The page shows itself first; the game loads after that first paint.
    requestAnimationFrame(() => setTimeout(() => startGame(keptRecord, keptRecord === null)));
})();

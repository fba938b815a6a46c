"use strict";

// Runs the game in the page: each game is a fresh instance of the compiled
// program (coingame.js), reading the lines entered and writing to the screen.
// After a game has ended, the next line entered starts a new one.
(() => {
    const screen = new ScreenLog(document.getElementById("screen"));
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
        // Whether this game was brought back after a reload, whether its
        // pauses pass at once, and how many it has waited.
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

    let typedLines = null;
    // The game of the moment's own handling of lines entered, while it runs.
    let enterLines = null;
    const kept = new KeptGame();
    // ?seed=N on the address does what --seed=N does on a command line.
    const addressSeed = new URLSearchParams(location.search).get("seed");
    // The screen's lines kept above a game brought back: more than a
    // window shows.
    const LinesBefore = 100;

    // The seed that the game would take from the clock now: its second
    // since 1970 while that fits in 31 bits, all bits set after.
    function clockSeed() {
        const second = Math.floor(Date.now() / 1000);
        return String(second >= 0 && second <= 0x7fffffff ? second : 0xffffffff);
    }

    // A new game, or the one kept for this tab brought back: its lines are
    // entered again at once, its pauses passed over, and each shows on the
    // screen where it showed before, until the game has read them all.
    function startGame(record = null) {
        // Without the game's script, or WebAssembly to run it, there is no
        // game: the screen says so.
        if (typeof createCoingame !== "function" || typeof WebAssembly !== "object") {
            window.coingameCannotStart();
            return;
        }
        const lines = new TypedLines();
        const decoder = new TextDecoder();
        typedLines = lines;
        let written = 0;
        let check = KeptGame.FirstCheck;
        let replay = null;
        // Lines entered while a game is brought back, entered after it.
        const held = [];
        const seed = record ? record.seed : addressSeed ?? clockSeed();
        if (record) {
            const text = record.typed.map(([, typed]) => typed).join("");
            // What it shows waits until it is known to be the game kept,
            // and then goes on the screen in one go.
            replay = {typed: record.typed, next: 0, bytes: new TextEncoder().encode(text).length,
                ended: record.ended, checked: record.written === 0, shown: [{text: record.before, typed: false}]};
            if (text !== "") {
                lines.add(text);
            }
            if (record.ended) {
                lines.end();
            }
        } else {
            kept.start(seed, addressSeed, screen.tail(LinesBefore));
        }
        state.restored = record !== null;

        // The lines typed at this point of the output show here again.
        function echoReplayed() {
            while (replay.next < replay.typed.length && replay.typed[replay.next][0] <= written) {
                replay.shown.push({text: replay.typed[replay.next][1], typed: true});
                replay.next += 1;
            }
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
            for (const {text, typed} of replay.shown) {
                if (typed) {
                    screen.echo(text);
                } else {
                    screen.write(text.replaceAll(ScreenLog.Bell, ""));
                }
            }
            const ended = replay.ended;
            replay = null;
            state.quiet = ended;
            held.splice(0).forEach(enterLines);
            return true;
        }

        enterLines = (text) => {
            if (replay) {
                held.push(text);
                return;
            }
            screen.echo(text);
            kept.add(text, written, check);
            lines.add(text);
        };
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
                    if (replay && written === record.written && check === record.check) {
                        replay.checked = true;
                    }
                    const text = decoder.decode(bytes, {stream: true});
                    note(text);
                    if (replay) {
                        replay.shown.push({text, typed: false});
                    } else {
                        screen.write(text);
                    }
                },
                read: (size) => {
                    if (replay && lines.taken >= replay.bytes) {
                        endReplay();
                    }
                    if (!replay) {
                        kept.reached(written, check);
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
                typedLines = null;
                enterLines = null;
                kept.clear();
                // The farewell leaves a blank line, so the note follows it
                // directly.
                screen.note(document.getElementById("new-game-note").content.cloneNode(true));
                state.gamesFinished += 1;
            },
        });
    }

    const lineInput = new LineInput(document.getElementById("line-form"), field, {
        onLines: (lines) => {
            if (typedLines === null) {
                screen.echo("\n");
                startGame();
                return;
            }
            enterLines(lines.join("\n") + "\n");
        },
        onEnd: () => {
            if (typedLines !== null) {
                kept.end();
                typedLines.end();
            }
        },
    });
    new Keypad(document.querySelector(".keypad"), lineInput, document.getElementById("key-said"));
    watchPhoneKeyboard(field);

    // A keyboard types at once; a touch screen keeps its own keyboard closed
    // until the field is tapped.
    if (!matchMedia("(pointer: coarse)").matches) {
        field.focus();
    }
    // The page shows itself first; the game loads after that first paint.
    requestAnimationFrame(() => setTimeout(() => startGame(kept.load(addressSeed))));
})();

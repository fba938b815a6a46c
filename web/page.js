"use strict";

// Runs the game in the page: each game is a fresh instance of the compiled
// program (coingame.js), reading the lines entered and writing to the screen.
// After a game has ended, the next line entered starts a new one.
(() => {
    // The farewell leaves a blank line, so the note follows it directly; each
    // language on a line of its own, which fits across the narrowest phone.
    const NewGameNote = "[Enter で新しいゲームを始めます]\n[press Enter for a new game]\n";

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

    // ?seed=N on the address does what --seed=N does on a command line.
    function gameArguments() {
        const seed = new URLSearchParams(location.search).get("seed");
        return seed === null ? [] : [`--seed=${seed}`];
    }

    function startGame() {
        // Without the game's script, or WebAssembly to run it, there is no
        // game: the screen says so.
        if (typeof createCoingame !== "function" || typeof WebAssembly !== "object") {
            window.coingameCannotStart();
            return;
        }
        const lines = new TypedLines();
        const decoder = new TextDecoder();
        typedLines = lines;
        createCoingame({
            arguments: gameArguments(),
            page: {
                write: (bytes) => {
                    const text = decoder.decode(bytes, {stream: true});
                    note(text);
                    screen.write(text);
                },
                read: (size) => lines.read(size),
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
                note(null);
                typedLines = null;
                screen.write(NewGameNote);
                state.gamesFinished += 1;
            },
        });
    }

    const lineInput = new LineInput(document.getElementById("line-form"), field, {
        onLines: (lines) => {
            if (typedLines === null) {
                screen.write("\n");
                startGame();
                return;
            }
            const text = lines.join("\n") + "\n";
            screen.write(text);
            typedLines.add(text);
        },
        onEnd: () => typedLines?.end(),
    });
    new Keypad(document.querySelector(".keypad"), lineInput);
    watchPhoneKeyboard(field);

    // A keyboard types at once; a touch screen keeps its own keyboard closed
    // until the field is tapped.
    if (!matchMedia("(pointer: coarse)").matches) {
        field.focus();
    }
    // The page shows itself first; the game loads after that first paint.
    requestAnimationFrame(() => setTimeout(startGame));
})();

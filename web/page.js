"use strict";

// Runs the game in the page: each game is a fresh instance of the compiled
// program (coingame.js), reading the lines entered and writing to the screen.
// After a game has ended, the next line entered starts a new one.
(() => {
    // The farewell leaves a blank line, so the note follows it directly.
    const NewGameNote = "[Enter で新しいゲームを始めます / press Enter for a new game]\n";

    const screen = new ScreenLog(document.getElementById("screen"));
    const field = document.getElementById("line");
    // What tests read: the screen, the bells rung, the games finished, and
    // the game's latest writes, reads and end, timed, so that its pauses can
    // be measured in its own terms.
    const state = {screen, gamesFinished: 0, events: []};
    window.coingame = state;
    const KeptEvents = 64;

    function note(kind, text = "") {
        state.events.push({kind, at: performance.now(), text});
        if (state.events.length > KeptEvents) {
            state.events.shift();
        }
    }

    let typedLines = null;

    // ?seed=N on the address does what --seed=N does on a command line.
    function gameArguments() {
        const seed = new URLSearchParams(location.search).get("seed");
        return seed === null ? [] : [`--seed=${seed}`];
    }

    function startGame() {
        const lines = new TypedLines();
        const decoder = new TextDecoder();
        typedLines = lines;
        createCoingame({
            arguments: gameArguments(),
            page: {
                write: (bytes) => {
                    const text = decoder.decode(bytes, {stream: true});
                    note("write", text);
                    screen.write(text);
                },
                read: (size) => {
                    note("read");
                    return lines.read(size);
                },
            },
            print: (text) => screen.write(text + "\n"),
            printErr: (text) => screen.write(text + "\n"),
            onExit: () => {
                note("exit");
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

    // A keyboard types at once; a touch screen keeps its own keyboard closed
    // until the field is tapped.
    if (!matchMedia("(pointer: coarse)").matches) {
        field.focus();
    }
    // The page shows itself first; the game loads after that first paint.
    requestAnimationFrame(() => setTimeout(startGame));
})();

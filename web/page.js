"use strict";

// The browser's side of the console. The terminal shows what the game writes
// and works like a console's line input: it echoes what is typed, lets
// Backspace edit the line and hands the game whole lines on Enter; Ctrl+Z or
// Ctrl+D at the start of a line ends the input.
(() => {
    const EndKeys = ["\x1a", "\x04"];
    const Backspaces = ["\x7f", "\b"];
    // The farewell leaves a blank line, so the note follows it directly.
    const NewGameNote = "[Enter で新しいゲームを始めます / press Enter for a new game]\r\n";

    const screen = document.getElementById("terminal");
    const term = new Terminal({cols: 80, rows: 32, cursorBlink: true, scrollback: 5000});
    term.open(screen);
    term.focus();
    term.onBell(() => {
        screen.classList.add("bell");
        setTimeout(() => screen.classList.remove("bell"), 150);
        state.bells += 1;
    });

    // What tests read: everything the games wrote, the bells rung and the
    // games finished.
    const state = {term, output: "", bells: 0, gamesFinished: 0};
    window.coingame = state;

    // Columns a typed character takes, to erase it again: full-width
    // characters take two.
    function columns(character) {
        const code = character.codePointAt(0);
        return code >= 0x1100 && !(code >= 0xff61 && code <= 0xff9f) ? 2 : 1;
    }

    // Lines typed and not yet read by the game, as UTF-8 bytes.
    class TypedLines {
        constructor() {
            this.line = "";
            this.bytes = new Uint8Array(0);
            this.ended = false;
            this.waiting = null;
        }

        type(data) {
            for (const character of data) {
                if (this.ended) {
                    return;
                }
                if (character === "\r") {
                    term.write("\r\n");
                    this.hand(new TextEncoder().encode(this.line + "\n"));
                    this.line = "";
                } else if (Backspaces.includes(character)) {
                    const last = [...this.line].pop();
                    if (last !== undefined) {
                        this.line = this.line.slice(0, -last.length);
                        const width = columns(last);
                        term.write("\b".repeat(width) + " ".repeat(width) + "\b".repeat(width));
                    }
                } else if (EndKeys.includes(character) && this.line === "") {
                    this.ended = true;
                    this.hand(new Uint8Array(0));
                } else if (character >= " ") {
                    this.line += character;
                    term.write(character);
                }
            }
        }

        hand(bytes) {
            const joined = new Uint8Array(this.bytes.length + bytes.length);
            joined.set(this.bytes);
            joined.set(bytes, this.bytes.length);
            this.bytes = joined;
            if (this.waiting) {
                const wake = this.waiting;
                this.waiting = null;
                wake();
            }
        }

        // At most size bytes, once there are any; none once the input has ended.
        async read(size) {
            while (this.bytes.length === 0 && !this.ended) {
                await new Promise((wake) => { this.waiting = wake; });
            }
            const bytes = this.bytes.slice(0, size);
            this.bytes = this.bytes.slice(bytes.length);
            return bytes;
        }
    }

    // Browsers decode Shift_JIS (code page 932 in the Encoding standard) but
    // do not encode it: the table for the other way is made by decoding
    // every code once.
    let cp932Codes = null;
    function cp932Table() {
        if (cp932Codes === null) {
            cp932Codes = new Map();
            const decoder = new TextDecoder("shift_jis", {fatal: true});
            const add = (bytes) => {
                try {
                    const character = decoder.decode(new Uint8Array(bytes));
                    if (!cp932Codes.has(character)) {
                        cp932Codes.set(character, bytes);
                    }
                } catch (notACode) {
                    // No character has this code.
                }
            };
            for (let code = 0xa1; code <= 0xdf; code++) {
                add([code]);
            }
            for (let lead = 0x81; lead <= 0xfc; lead++) {
                for (let trail = 0x40; trail <= 0xfc; trail++) {
                    add([lead, trail]);
                }
            }
        }
        return cp932Codes;
    }

    function toCp932(text) {
        const bytes = [];
        for (const character of text) {
            const code = character.codePointAt(0) < 0x80 ? [character.codePointAt(0)] : cp932Table().get(character);
            if (code === undefined) {
                return null;
            }
            bytes.push(...code);
        }
        return new Uint8Array(bytes);
    }

    // ?seed=N on the address does what --seed=N does on a command line.
    function gameArguments() {
        const seed = new URLSearchParams(location.search).get("seed");
        return seed === null ? [] : [`--seed=${seed}`];
    }

    let typedLines = null;
    const outputDecoder = new TextDecoder();

    function write(bytes) {
        term.write(bytes);
        state.output += outputDecoder.decode(bytes, {stream: true});
    }

    function startGame() {
        typedLines = new TypedLines();
        const lines = typedLines;
        createCoingame({
            arguments: gameArguments(),
            page: {write, read: (size) => lines.read(size), toCp932},
            print: (text) => write(new TextEncoder().encode(text + "\r\n")),
            printErr: (text) => write(new TextEncoder().encode(text + "\r\n")),
            onExit: () => {
                typedLines = null;
                term.write(NewGameNote);
                state.gamesFinished += 1;
            },
        });
    }

    term.onData((data) => {
        if (typedLines !== null) {
            typedLines.type(data);
        } else if (data.includes("\r")) {
            term.write("\r\n");
            startGame();
        }
    });
    startGame();
})();

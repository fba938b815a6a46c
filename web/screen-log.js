"use strict";

// The game's screen: everything the game writes and the lines typed, as a
// console shows them, in a live region that screen readers announce. What is
// written in one go of the game goes in at the end of it as an element of
// its own, never into text already there, so that a screen reader is told of
// the new text alone, and a flood of output costs one layout; only the last
// lines are kept, as in a console's scrollback. The screen keeps its latest
// line in view while it is scrolled to the end, also when it is made smaller
// (a phone's keyboard opening, the window resized), until the player scrolls
// back.
class ScreenLog {
    static MaxLines = 2000;
    static Bell = "\x07";

    // The pieces of a text the game wrote, first to last, each [text,
    // spoken]. What only lines up columns is shown and not spoken: the
    // menu's dotted leaders (two ・ or more; a voice names each one), and in
    // a run of blanks each one after the first.
    static pieces(text) {
        const pieces = [];
        let start = 0;
        for (const decoration of text.matchAll(/・{2,}|(?<=[ \u3000])[ \u3000]+/g)) {
            if (decoration.index > start) {
                pieces.push([text.slice(start, decoration.index), true]);
            }
            pieces.push([decoration[0], false]);
            start = decoration.index + decoration[0].length;
        }
        if (start < text.length) {
            pieces.push([text.slice(start), true]);
        }
        return pieces;
    }

    // The game's text as the screen shows it: its text exactly, what is not
    // spoken hidden from screen readers.
    static render(text) {
        const fragment = document.createDocumentFragment();
        for (const [piece, spoken] of ScreenLog.pieces(text)) {
            fragment.append(spoken ? piece : ScreenLog.unspoken(piece));
        }
        return fragment;
    }

    static unspoken(text) {
        const element = document.createElement("span");
        element.setAttribute("aria-hidden", "true");
        element.textContent = text;
        return element;
    }

    // element scrolls; the text goes in its one child.
    constructor(element) {
        this.element = element;
        this.textElement = element.firstElementChild;
        // What the page shows until the game writes.
        this.loadingNote = this.textElement.firstChild;
        this.atEnd = true;
        element.addEventListener("scroll", () => {
            this.atEnd = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
        });
        new ResizeObserver(() => {
            if (this.atEnd) {
                this.toEnd();
            }
        }).observe(element);
        // What is about to show, first to last, each {text, kind}: "game"
        // for the game's text, "echo" for a line the player typed, which the
        // screen shows and a screen reader has spoken already as it was
        // typed, "page" for the page's own (node: how it shows).
        this.pending = [];
        // The line ends in each element of the screen, first to last.
        this.lineEnds = [];
        this.lines = 0;
        this.bells = 0;
    }

    // The game's text.
    write(text) {
        this.add({text, kind: "game"});
    }

    // A line the player typed.
    echo(text) {
        this.add({text, kind: "echo"});
    }

    // The page's own text, a node (with its parts in English marked so).
    note(node) {
        this.add({text: node.textContent, kind: "page", node});
    }

    add(item) {
        if (this.pending.length === 0) {
            queueMicrotask(() => this.flush());
        }
        this.pending.push(item);
    }

    text() {
        return this.textElement.textContent;
    }

    // The last count lines the screen shows, with what is about to show.
    tail(count) {
        const shown = this.loadingNote ? "" : this.text();
        const coming = this.pending.map(({text}) => text).join("");
        return lastLines(shown + coming.replaceAll("\r", "").replaceAll(ScreenLog.Bell, ""), count);
    }

    flush() {
        const items = this.shownItems(this.pending.splice(0));
        this.loadingNote?.remove();
        this.loadingNote = null;
        const written = document.createElement("span");
        for (let at = 0; at < items.length; at++) {
            const {text, kind, node} = items[at];
            if (kind === "page") {
                written.append(node);
            } else if (kind === "echo") {
                written.append(ScreenLog.unspoken(text));
            } else {
                // The game's writes of this go as one text, so that no
                // leader is cut in two.
                let joined = text;
                while (items[at + 1]?.kind === "game") {
                    at += 1;
                    joined += items[at].text;
                }
                written.append(ScreenLog.render(joined));
            }
        }
        const lineEnds = items.reduce((sum, {text}) => sum + countLineEnds(text), 0);
        this.textElement.append(written);
        this.lineEnds.push(lineEnds);
        this.lines += lineEnds;
        while (this.lines - this.lineEnds[0] >= ScreenLog.MaxLines) {
            this.textElement.firstChild.remove();
            this.lines -= this.lineEnds.shift();
        }
        this.toEnd();
    }

    // What of these items shows: without carriage returns and bells (which
    // ring), and of a flood, its last lines alone.
    shownItems(items) {
        let bells = 0;
        const texts = items.map(({text, kind}) => {
            if (kind === "page") {
                return text;
            }
            const shown = text.replaceAll("\r", "");
            bells += shown.split(ScreenLog.Bell).length - 1;
            return shown.replaceAll(ScreenLog.Bell, "");
        });
        if (bells > 0) {
            this.ring(bells);
        }
        const shown = [];
        let kept = 0;
        for (let at = items.length - 1; at >= 0; at--) {
            const text = items[at].kind === "page" ? texts[at] : lastLines(texts[at], ScreenLog.MaxLines - kept);
            if (text !== "") {
                shown.push({...items[at], text});
            }
            if (text.length < texts[at].length) {
                break;
            }
            kept += countLineEnds(text);
        }
        return shown.reverse();
    }

    toEnd() {
        this.element.scrollTop = this.element.scrollHeight;
        this.atEnd = true;
    }

    // The bell flashes the screen.
    ring(count) {
        this.bells += count;
        this.element.classList.add("bell");
        setTimeout(() => this.element.classList.remove("bell"), 150);
    }
}

function countLineEnds(text) {
    let count = 0;
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) {
        count += 1;
    }
    return count;
}

// The text from the start of its last count lines on.
function lastLines(text, count) {
    let start = text.length;
    for (let seen = 0; seen <= count; seen++) {
        start = start === 0 ? -1 : text.lastIndexOf("\n", start - 1);
        if (start === -1) {
            return text;
        }
    }
    return text.slice(start + 1);
}

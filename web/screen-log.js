"use strict";

// The game's screen: everything the game writes and the lines typed, as a
// console shows them, in a live region that screen readers announce. What is
// written in one go of the game goes in as one text at the end of it, so a
// flood of output costs one layout, and only the last lines are kept, as in
// a console's scrollback. The screen keeps its latest line in view while it
// is scrolled to the end, also when it is made smaller (a phone's keyboard
// opening, the window resized), until the player scrolls back.
class ScreenLog {
    static MaxLines = 2000;
    static Bell = "\x07";

    // element scrolls; the text goes in its one child.
    constructor(element) {
        this.element = element;
        this.textElement = element.firstElementChild;
        // What the page shows until the game writes.
        this.loadingNote = this.textElement.firstChild;
        this.atEnd = true;
        // The size the screen had when last seen: a scroll told once it has
        // another is not the player's, but the browser's, or the screen's own
        // to its end told late (WebKit sets a screen back to its start when
        // a turned phone lays the page out anew, and may tell of the screen's
        // own scroll after a resize that came next).
        this.size = null;
        const sizeOf = () => `${element.clientWidth} × ${element.clientHeight}`;
        element.addEventListener("scroll", () => {
            if (sizeOf() === this.size) {
                this.atEnd = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
            }
        });
        new ResizeObserver(() => {
            this.size = sizeOf();
            if (this.atEnd) {
                this.toEnd();
            }
        }).observe(element);
        this.pending = [];
        // The line ends in each text node of the element, first to last.
        this.lineEnds = [];
        this.lines = 0;
        this.bells = 0;
    }

    write(text) {
        if (this.pending.length === 0) {
            queueMicrotask(() => this.flush());
        }
        this.pending.push(text);
    }

    text() {
        return this.textElement.textContent;
    }

    // The last count lines the screen shows, with what is about to show.
    tail(count) {
        const shown = this.loadingNote ? "" : this.text();
        return lastLines(shown + this.pending.join("").replaceAll("\r", "").replaceAll(ScreenLog.Bell, ""), count);
    }

    flush() {
        let text = this.pending.join("").replaceAll("\r", "");
        this.pending = [];
        if (text.includes(ScreenLog.Bell)) {
            this.ring(text.split(ScreenLog.Bell).length - 1);
            text = text.replaceAll(ScreenLog.Bell, "");
        }
        text = lastLines(text, ScreenLog.MaxLines);
        this.loadingNote?.remove();
        this.loadingNote = null;
        const lineEnds = countLineEnds(text);
        this.textElement.append(text);
        this.lineEnds.push(lineEnds);
        this.lines += lineEnds;
        while (this.lines - this.lineEnds[0] >= ScreenLog.MaxLines) {
            this.textElement.firstChild.remove();
            this.lines -= this.lineEnds.shift();
        }
        this.toEnd();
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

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

    static render(text) {
        const fragment = document.createDocumentFragment();
        fragment.append(text);
        return fragment;
    }

    // element scrolls; the text goes in its one child, which shows already
    // what the page had before the game wrote: the game's first screen, or
    // the screen of the game kept for this tab.
    constructor(element) {
        this.element = element;
        this.textElement = element.firstElementChild;
        this.atEnd = true;
        element.addEventListener("scroll", () => {
            this.atEnd = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
        });
        new ResizeObserver(() => {
            if (this.atEnd) {
                this.toEnd();
            }
        }).observe(element);
        this.pending = [];
        // The line ends in each node of the element, first to last.
        this.lineEnds = [...this.textElement.childNodes].map((node) => countLineEnds(node.textContent));
        this.lines = this.lineEnds.reduce((sum, count) => sum + count, 0);
        this.bells = 0;
        this.toEnd();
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

    // The markup of the last count lines the screen shows, with what is
    // about to show: from just after the line end before them.
    markup(count) {
        this.flush();
        const range = document.createRange();
        range.selectNodeContents(this.textElement);
        let seen = 0;
        for (let node = this.textElement.lastChild; node; node = node.previousSibling) {
            const texts = [];
            const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
            for (let text = node.nodeType === Node.TEXT_NODE ? node : walker.nextNode(); text; text = walker.nextNode()) {
                texts.push(text);
            }
            for (const text of texts.reverse()) {
                for (let at = text.data.lastIndexOf("\n"); at !== -1; at = at === 0 ? -1 : text.data.lastIndexOf("\n", at - 1)) {
                    seen += 1;
                    if (seen > count) {
                        range.setStart(text, at + 1);
                        return ScreenLog.serialized(range.cloneContents());
                    }
                }
            }
        }
        return ScreenLog.serialized(range.cloneContents());
    }

    static serialized(fragment) {
        const holder = document.createElement("div");
        holder.append(fragment);
        return holder.innerHTML;
    }

    // The game's first writes, which differ from the first screen that the
    // page showed before them, take its place.
    replaceFirst(text) {
        const first = this.textElement.firstChild;
        const shown = lastLines(text.replaceAll("\r", ""), ScreenLog.MaxLines);
        const written = document.createElement("span");
        written.append(ScreenLog.render(shown));
        first.replaceWith(written);
        this.lines += countLineEnds(shown) - this.lineEnds[0];
        this.lineEnds[0] = countLineEnds(shown);
    }

    flush() {
        if (this.pending.length === 0) {
            return;
        }
        let text = this.pending.join("").replaceAll("\r", "");
        this.pending = [];
        if (text.includes(ScreenLog.Bell)) {
            this.ring(text.split(ScreenLog.Bell).length - 1);
            text = text.replaceAll(ScreenLog.Bell, "");
        }
        text = lastLines(text, ScreenLog.MaxLines);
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

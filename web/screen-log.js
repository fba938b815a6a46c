// The game's screen: everything the game writes and the lines typed, as a
// console shows them, in a live region that screen readers announce. What is
// written in one go of the game goes in at the end of it as a block of its
// own, never into text already there, so that a screen reader is told of the
// new text alone (Chromium tells of an inline element added as a change of
// all the text around it), and a flood of output costs one layout. What
// continues the screen's last line, as the line typed after a prompt does,
// goes at the end of that line's block, to stay on that line; only the last
// lines are kept, as in a console's scrollback. The screen keeps its latest
// line in view while it is scrolled to the end, also when it is made smaller
// (a phone's keyboard opening, the window resized), until the player scrolls
// back.
export class ScreenLog {
    static MaxLines = 2000;
    static Bell = "\x07";
    // What the game's balance line starts with, which each round shows
    // first.
    static BalanceLine = "コインの枚数";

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

    // element scrolls; the text goes in textElement within it, which shows
    // already what the page had before the game wrote: the game's first
    // screen, or the screen of the game kept for this tab.
    constructor(element, textElement) {
        this.element = element;
        this.textElement = textElement;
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
        // What is about to show, first to last, each {text, kind}: "game"
        // for the game's text, "echo" for a line the player typed, which the
        // screen shows and a screen reader has spoken already as it was
        // typed, "page" for the page's own (node: how it shows).
        this.pending = [];
        this.bells = 0;
        // Whether the next block is set apart (below).
        this.apart = false;
        this.counted();
    }

    // The screen's line ends, counted in each of its elements, first to last.
    counted() {
        this.lineEnds = [...this.textElement.childNodes].map((node) => countLineEnds(node.textContent));
        this.lines = this.lineEnds.reduce((sum, count) => sum + count, 0);
        this.toEnd();
    }

    // The screen shows this markup alone, and nothing that was about to show.
    reset(markup) {
        this.pending = [];
        this.textElement.innerHTML = markup;
        this.counted();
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
            if (node.nodeType === Node.TEXT_NODE) {
                texts.push(node);
            }
            while (walker.nextNode()) {
                texts.push(walker.currentNode);
            }
            for (const text of texts.reverse()) {
                for (let at = text.data.length; at > 0;) {
                    at = text.data.lastIndexOf("\n", at - 1);
                    if (at === -1) {
                        break;
                    }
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
        const shown = lastLines(text.replaceAll("\r", ""), ScreenLog.MaxLines);
        const written = document.createElement("div");
        written.append(ScreenLog.render(shown));
        this.textElement.firstChild.replaceWith(written);
        this.lines += countLineEnds(shown) - this.lineEnds[0];
        this.lineEnds[0] = countLineEnds(shown);
    }

    flush() {
        if (this.pending.length === 0) {
            return;
        }
        const items = this.shownItems(this.pending.splice(0));
        // The screen's last line is open when the text after its last line
        // end is in an element: what continues the line goes at its end.
        const last = this.textElement.lastChild;
        let open = last?.nodeType === Node.ELEMENT_NODE && /[^\n]$/.test(last.textContent);
        const continued = document.createDocumentFragment();
        const written = document.createElement("div");
        let continuedEnds = 0;
        let writtenEnds = 0;
        for (let at = 0; at < items.length; at++) {
            const {kind, node} = items[at];
            let {text} = items[at];
            // The game's writes of this go as one text, so that no leader
            // is cut in two.
            while (kind === "game" && items[at + 1]?.kind === "game") {
                at += 1;
                text += items[at].text;
            }
            const shown = (part) => kind === "page" ? node : kind === "echo" ? ScreenLog.unspoken(part) :
                ScreenLog.render(part);
            if (open) {
                // The line up to its end; the page's own text is not split.
                const end = kind === "page" || !text.includes("\n") ? text.length : text.indexOf("\n") + 1;
                const head = text.slice(0, end);
                continued.append(shown(head));
                continuedEnds += countLineEnds(head);
                open = !head.endsWith("\n");
                text = text.slice(end);
            }
            if (text !== "") {
                written.append(shown(text));
                writtenEnds += countLineEnds(text);
                open = !text.endsWith("\n");
            }
        }
        if (continued.hasChildNodes()) {
            last.append(continued);
            this.lineEnds[this.lineEnds.length - 1] += continuedEnds;
            this.lines += continuedEnds;
        }
        if (written.hasChildNodes()) {
            // Every other block begins with a blank that shows nowhere and
            // that a screen reader does not speak (the style sheet's), so
            // that a write the same as the one before it is not the same to
            // a screen reader: Orca leaves out a live region's text the same
            // as the one it took last.
            written.classList.toggle("apart", this.apart);
            this.apart = !this.apart;
            this.textElement.append(written);
            this.lineEnds.push(writtenEnds);
            this.lines += writtenEnds;
        }
        // Whole blocks go, so the screen may keep fewer lines, never more.
        while (this.lines > ScreenLog.MaxLines) {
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

// The kept screen of a game brought back, in shown, set out for a screen
// reader: from the start of its last balance line on, the round under way,
// in a block hidden from screen readers until the game is back, when it is
// told (data-untold); what came before, in a block that is no live region,
// there to be read back and not told. Each holds the content of the blocks
// it takes the place of, which show the same one after another.
export function keptApart(shown) {
    const text = shown.textContent;
    const balance = text.lastIndexOf(ScreenLog.BalanceLine);
    const roundStart = balance === -1 ? 0 : text.lastIndexOf("\n", balance) + 1;
    const range = document.createRange();
    range.selectNodeContents(shown);
    const walker = document.createTreeWalker(shown, NodeFilter.SHOW_TEXT);
    for (let seen = 0; walker.nextNode(); seen += walker.currentNode.data.length) {
        if (seen + walker.currentNode.data.length > roundStart) {
            range.setStart(walker.currentNode, roundStart - seen);
            break;
        }
    }
    const round = joined(range.extractContents());
    round.setAttribute("aria-hidden", "true");
    round.dataset.untold = "";
    const earlier = joined(shown);
    earlier.setAttribute("aria-live", "off");
    shown.replaceChildren(...(earlier.textContent !== "" ? [earlier] : []), round);
    shown.removeAttribute("aria-hidden");
}

// One block with the content of the blocks in parent.
function joined(parent) {
    const block = document.createElement("div");
    for (const node of [...parent.childNodes]) {
        block.append(...(node.localName === "div" ? node.childNodes : [node]));
    }
    return block;
}

export function countLineEnds(text) {
    let count = 0;
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) {
        count += 1;
    }
    return count;
}

// The text from the start of its last count lines on.
export function lastLines(text, count) {
    let start = text.length;
    for (let seen = 0; seen <= count; seen++) {
        start = start === 0 ? -1 : text.lastIndexOf("\n", start - 1);
        if (start === -1) {
            return text;
        }
    }
    return text.slice(start + 1);
}

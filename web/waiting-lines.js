// The lines that wait for the game, in the order they came: each line
// entered, from the moment it is entered (before the page's scripts have
// come, too) until the game reads it, and the end of the input. A game
// brought back after a reload has its kept lines put first: they are kept
// lines (kept: true) until it is known to be the game kept, and a read
// gives none of the lines after them until then; dropped with that game
// otherwise, they leave the lines entered meanwhile for the next game. A
// read takes from the front without copying what stays, so any amount of
// typing or pasting is handed over in time linear in its size.
export class WaitingLines {
    constructor() {
        // Each {text, bytes, kept}; an end of the input is one with no
        // bytes, which a read goes no further than.
        this.entries = [];
        this.offset = 0;
        // Bytes the game has read since it started.
        this.taken = 0;
        // Bytes a read may not pass, or null.
        this.limit = null;
        this.waiting = null;
        // Whether the player ended the input.
        this.ended = false;
        this.encoder = new TextEncoder();
    }

    add(text) {
        if (!this.ended) {
            this.entries.push({text, bytes: this.encoder.encode(text), kept: false});
            this.wake();
        }
    }

    // Nothing comes after this: the game's next read after the lines
    // already entered meets the end of the input.
    end() {
        if (!this.ended) {
            this.ended = true;
            this.entries.push({text: "", bytes: null, kept: false});
            this.wake();
        }
    }

    // The lines entered that no game has read, first to last, and whether
    // the input ended after them.
    unread() {
        return this.entries.filter(({kept, bytes}) => !kept && bytes !== null).map(({text}) => text);
    }

    // A kept game's lines, and its input's end, go before those waiting;
    // a read gives none of these until the kept ones are kept no more.
    putKeptFirst(texts, ended) {
        const kept = texts.map((text) => ({text, bytes: this.encoder.encode(text), kept: true}));
        if (ended) {
            kept.push({text: "", bytes: null, kept: true});
        }
        this.entries.unshift(...kept);
        this.limit = kept.reduce((sum, {bytes}) => sum + (bytes?.length ?? 0), 0);
    }

    // The kept game plays on: what waits after its lines is the player's.
    keepAll() {
        this.entries.forEach((entry) => { entry.kept = false; });
        this.limit = null;
        this.wake();
    }

    // The kept game is not the one kept: its lines left unread go, the
    // others wait for the next game.
    dropKept() {
        if (this.entries[0]?.kept) {
            this.offset = 0;
        }
        this.entries = this.entries.filter(({kept}) => !kept);
        this.restart();
    }

    // A new game reads what waits from its start.
    restart() {
        this.taken = 0;
        this.limit = null;
    }

    // The game is over: what it did not read goes with it.
    clear() {
        this.entries = [];
        this.offset = 0;
        this.ended = false;
        this.restart();
    }

    // At most size bytes, once there are any; none once the input has
    // ended.
    async read(size) {
        while (this.entries.length === 0 || (this.limit !== null && this.taken >= this.limit)) {
            await new Promise((wake) => { this.waiting = wake; });
        }
        const most = this.limit === null ? size : Math.min(size, this.limit - this.taken);
        const bytes = new Uint8Array(most);
        let filled = 0;
        while (filled < most && this.entries.length > 0 && this.entries[0].bytes !== null) {
            const chunk = this.entries[0].bytes;
            const taken = chunk.subarray(this.offset, this.offset + most - filled);
            bytes.set(taken, filled);
            filled += taken.length;
            this.offset += taken.length;
            if (this.offset === chunk.length) {
                this.entries.shift();
                this.offset = 0;
            }
        }
        this.taken += filled;
        return bytes.subarray(0, filled);
    }

    wake() {
        if (this.waiting) {
            const wake = this.waiting;
            this.waiting = null;
            wake();
        }
    }
}

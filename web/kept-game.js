// The game under way in this tab, kept in the tab's session storage so that
// a reload (a phone that discarded the tab, a pull to refresh) brings it
// back: the game is exact from its seed and the lines typed, so those are
// all that is kept, with where each line showed among the game's output and
// a check of all it wrote, which tells a record of another version of the
// page, or a damaged one, from the game it claims to be; and the screen's
// last lines, as the screen shows them, so that a reload shows them at its
// first paint, before the game has played again. Session storage is
// the tab's own: another tab never sees it, and it goes with the tab. Where
// the browser keeps nothing (storage off, a full quota), the game plays on
// as if nothing were kept, and a reload starts a new one.
export class KeptGame {
    static Key = "coingame-game";
    static Format = 3;
    // FNV-1a's start.
    static FirstCheck = 0x811c9dc5;
    // The screen's lines kept: more than a window shows.
    static ScreenLines = 100;

    // screen(count) gives the markup of the screen's last count lines.
    constructor(screen = null) {
        this.screen = screen;
        this.record = null;
        this.saving = false;
        try {
            this.storage = window.sessionStorage;
        } catch {
            this.storage = null;
        }
    }

    // The game kept for this address's seed (null: the clock's), or null.
    load(addressSeed) {
        let record = null;
        try {
            record = JSON.parse(this.storage?.getItem(KeptGame.Key) ?? "null");
        } catch {
            // Damaged: a new game replaces it.
        }
        if (!KeptGame.isWhole(record) || record.addressSeed !== addressSeed) {
            return null;
        }
        this.record = record;
        return record;
    }

    static isWhole(record) {
        return record !== null && typeof record === "object" && record.format === KeptGame.Format &&
            typeof record.seed === "string" &&
            (record.addressSeed === null || typeof record.addressSeed === "string") &&
            typeof record.screen === "string" && typeof record.ended === "boolean" &&
            Number.isSafeInteger(record.writtenWhenKept) && typeof record.checkWhenKept === "number" &&
            Array.isArray(record.lines) && record.lines.every((line) => line !== null && typeof line === "object" &&
                Number.isSafeInteger(line.after) && typeof line.text === "string");
    }

    // A new game, once it waits for its first line, having written
    // `written` bytes whose check was `check`. Its record holds the game's
    // seed and the address's; the screen's last lines (markup); each line
    // entered, with the bytes the game had written before it showed
    // (after); whether the input ended; and the bytes the game had written
    // when the record was last kept, with their check.
    start(seed, addressSeed, written, check) {
        this.record = {format: KeptGame.Format, seed, addressSeed, screen: "", lines: [], ended: false,
            writtenWhenKept: written, checkWhenKept: check};
        this.save();
    }

    // A line entered when the game had written `written` bytes, whose check
    // was `check`.
    add(text, written, check) {
        if (this.record) {
            this.record.lines.push({after: written, text});
            this.record.writtenWhenKept = written;
            this.record.checkWhenKept = check;
            this.save();
        }
    }

    // What the game has written by the time it waits for a line: the game
    // brought back must write the same.
    reached(written, check) {
        if (this.record && this.record.writtenWhenKept !== written) {
            this.record.writtenWhenKept = written;
            this.record.checkWhenKept = check;
            this.save();
        }
    }

    // The input ended when the game had written `written` bytes, whose
    // check was `check`: the screen kept may show more than the game had
    // written at its last line (a pause's message), and the game brought
    // back must write that much before it is compared.
    end(written, check) {
        if (this.record) {
            this.record.ended = true;
            this.record.writtenWhenKept = written;
            this.record.checkWhenKept = check;
            this.save();
        }
    }

    // The game is over: a reload starts a new one.
    clear() {
        this.record = null;
        try {
            this.storage?.removeItem(KeptGame.Key);
        } catch {
            // Nothing was kept, then.
        }
    }

    // Once what is about to show is on the screen, with all that changed
    // in this go: lines typed a thousand at once are kept once. A record
    // that cannot be written whole is not left behind stale.
    save() {
        if (this.saving) {
            return;
        }
        this.saving = true;
        queueMicrotask(() => {
            this.saving = false;
            if (!this.record) {
                return;
            }
            this.record.screen = this.screen(KeptGame.ScreenLines);
            try {
                this.storage?.setItem(KeptGame.Key, JSON.stringify(this.record));
            } catch {
                this.clear();
            }
        });
    }
}

// A check of the game's output, FNV-1a over its bytes, carried on from the
// check of the bytes before them.
export function checkBytes(check, bytes) {
    let hash = check;
    for (const byte of bytes) {
        hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    }
    return hash;
}

"use strict";

// Lines the player has entered and the game has not read yet, as UTF-8
// bytes in the order they came. A read takes from the front without copying
// what stays, so any amount of typing or pasting is handed over in time
// linear in its size.
class TypedLines {
    constructor() {
        this.chunks = [];
        this.offset = 0;
        this.ended = false;
        // Bytes handed to the game so far.
        this.taken = 0;
        this.waiting = null;
        this.encoder = new TextEncoder();
    }

    add(text) {
        if (!this.ended) {
            this.chunks.push(this.encoder.encode(text));
            this.wake();
        }
    }

    // Nothing comes after this: the game's next read after the lines
    // already entered meets the end of the input.
    end() {
        this.ended = true;
        this.wake();
    }

    // At most size bytes, once there are any; none once the input has ended.
    async read(size) {
        while (this.chunks.length === 0 && !this.ended) {
            await new Promise((wake) => { this.waiting = wake; });
        }
        const bytes = new Uint8Array(size);
        let filled = 0;
        while (filled < size && this.chunks.length > 0) {
            const chunk = this.chunks[0];
            const taken = chunk.subarray(this.offset, this.offset + size - filled);
            bytes.set(taken, filled);
            filled += taken.length;
            this.offset += taken.length;
            if (this.offset === chunk.length) {
                this.chunks.shift();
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

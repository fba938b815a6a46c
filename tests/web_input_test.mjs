// Properties of the page's input, checked on the page's own scripts without
// a browser, over many generated cases (fast-check):
// - any split of the same typed text into lines added, and of the game's
//   reads into sizes, gives the game the same bytes;
// - a paste into any selection of any field keeps the text around it;
// - the on-screen Backspace takes one whole character, whatever it is.
//
//   node --test tests/web_input_test.mjs

import assert from "node:assert/strict";
import {createRequire} from "node:module";
import {test} from "node:test";
import {LineInput} from "../web/line-input.js";
import {WaitingLines} from "../web/waiting-lines.js";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const fc = require("fast-check");

test("any split of the typed text into adds and of the reads into sizes gives the game the same bytes", async () => {
    await fc.assert(fc.asyncProperty(
        fc.array(fc.string({unit: "grapheme", maxLength: 12}), {minLength: 1, maxLength: 8}),
        fc.array(fc.integer({min: 1, max: 16}), {minLength: 1, maxLength: 8}),
        async (adds, sizes) => {
            const typed = new WaitingLines();
            adds.forEach((text) => typed.add(text));
            typed.end();
            const received = [];
            for (let read = 0; ; read++) {
                const bytes = await typed.read(sizes[read % sizes.length]);
                if (bytes.length === 0) {
                    break;
                }
                assert.ok(bytes.length <= sizes[read % sizes.length]);
                received.push(...bytes);
            }
            assert.deepEqual(received, [...new TextEncoder().encode(adds.join(""))]);
        }));
});

test("a read waits for the next line, and meets the end once the input has ended", async () => {
    const typed = new WaitingLines();
    const reading = typed.read(8);
    typed.add("42\n");
    assert.deepEqual([...await reading], [...new TextEncoder().encode("42\n")]);
    const ending = typed.read(8);
    typed.end();
    typed.add("7\n");
    assert.equal((await ending).length, 0);
});

// A text field as LineInput sees it, and the lines it hands over.
function lineInput(value, selectionStart = value.length, selectionEnd = selectionStart) {
    const field = {value, selectionStart, selectionEnd, addEventListener() {}};
    const entered = [];
    const input = new LineInput({addEventListener() {}}, field, {onLines: (lines) => entered.push(...lines), onEnd() {}});
    return {field, entered, input};
}

function pasteEvent(text) {
    const event = {defaultPrevented: false, clipboardData: {getData: () => text}, preventDefault() {
        this.defaultPrevented = true;
    }};
    return event;
}

test("a paste of lines into any selection keeps the text before and after it", () => {
    const line = fc.string({unit: "grapheme", maxLength: 6}).filter((text) => !/[\r\n]/.test(text));
    fc.assert(fc.property(line, line, line, fc.array(line, {minLength: 1, maxLength: 4}), fc.constantFrom("\n", "\r\n", "\r"),
        (before, selected, after, pastedLines, lineEnd) => {
            const {field, entered, input} = lineInput(before + selected + after, before.length, before.length + selected.length);
            const event = pasteEvent(pastedLines.join(lineEnd) + lineEnd);
            input.paste(event);
            assert.ok(event.defaultPrevented);
            const all = (before + pastedLines.join("\n") + "\n" + after).split("\n");
            assert.deepEqual(entered, all.slice(0, -1));
            assert.equal(field.value, all.at(-1));
        }));
});

test("a paste without a line break is left to the field", () => {
    const {field, entered, input} = lineInput("12");
    const event = pasteEvent("34");
    input.paste(event);
    assert.deepEqual([event.defaultPrevented, field.value, entered], [false, "12", []]);
});

test("the on-screen Backspace takes the last whole code point of any line, beyond 16 bits too", () => {
    const codePoint = fc.integer({min: 0, max: 0x10ffff}).filter((point) => point < 0xd800 || point > 0xdfff);
    fc.assert(fc.property(fc.string({unit: "grapheme-composite"}), codePoint,
        (line, last) => {
            const {field, input} = lineInput(line + String.fromCodePoint(last));
            input.press("Backspace");
            assert.equal(field.value, line);
        }));
});

test("Ctrl+D or Ctrl+Z ends the input only when the line is empty", () => {
    for (const [value, key, ends] of [["", "d", true], ["", "Z", true], ["4", "d", false], ["4", "z", false],
        ["", "x", false]]) {
        let ended = false;
        const field = {value, addEventListener() {}};
        const input = new LineInput({addEventListener() {}}, field, {onLines() {}, onEnd: () => { ended = true; }});
        input.endKey({key, ctrlKey: true, preventDefault() {}});
        assert.equal(ended, ends, `Ctrl+${key} with ${JSON.stringify(value)} in the field`);
    }
});

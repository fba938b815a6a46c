// Writes the game's first screen as the page's screen shows it: the game
// itself (coingame.js and coingame.wasm, as the page runs them) plays in
// Node.js until it first waits for a line, and what it wrote by then goes
// through the screen's own rendering (ScreenLog.render of screen-log.js)
// into markup that web/make-page sets into the page. So the page's first
// paint has the game's balance and menu, the same for every seed, and no
// copy of their text lives anywhere but in the game.
//
//   node web/first-screen.mjs coingame.js coingame.wasm screen-log.js OUTPUT

import {readFileSync, writeFileSync} from "node:fs";
import {pathToFileURL} from "node:url";
import vm from "node:vm";

const [gameScript, code, screenLog, output] = process.argv.slice(2);
if (output === undefined) {
    console.error("usage: node web/first-screen.mjs coingame.js coingame.wasm screen-log.js OUTPUT");
    process.exit(2);
}

// What of a document the screen's rendering uses, written out as HTML.
const escaped = (text, quote) => text.replace(quote ? /[&<>"]/g : /[&<>]/g,
    (character) => ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;"})[character]);

class FakeNode {
    constructor(name = null) {
        this.name = name;
        this.attributes = [];
        this.children = [];
    }

    append(...nodes) {
        this.children.push(...nodes);
    }

    setAttribute(name, value) {
        this.attributes.push([name, String(value)]);
    }

    set textContent(text) {
        this.children = [String(text)];
    }

    get html() {
        const inner = this.children.map((child) => (typeof child === "string" ? escaped(child, false) : child.html))
            .join("");
        if (this.name === null) {
            return inner;
        }
        const attributes = this.attributes.map(([name, value]) => ` ${name}="${escaped(value, true)}"`).join("");
        return `<${this.name}${attributes}>${inner}</${this.name}>`;
    }
}

globalThis.document = {createDocumentFragment: () => new FakeNode(), createElement: (name) => new FakeNode(name)};
const {ScreenLog} = await import(pathToFileURL(screenLog).href);

// The game's own script, as a browser runs it; it takes no file and no
// network here, as the page hands it its code and its input.
vm.runInThisContext(readFileSync(gameScript, "utf8"), {filename: gameScript});
const module = await WebAssembly.compile(readFileSync(code));
const decoder = new TextDecoder();
let written = "";
// No seed: the first screen is the same for each, and the page's tests play
// it with a seed and without.
createCoingame({
    arguments: [],
    page: {
        write: (bytes) => {
            written += decoder.decode(bytes, {stream: true});
        },
        read: () => {
            // As the screen shows a text: without its carriage returns.
            const shown = written.replaceAll("\r", "");
            if (shown === "" || shown.includes("\x07")) {
                console.error(`${gameScript}: the game wrote ${JSON.stringify(written)} before its first read`);
                process.exit(1);
            }
            writeFileSync(output, ScreenLog.render(shown).html);
            process.exit(0);
        },
        pauses: () => false,
    },
    instantiateWasm: (imports, receiveInstance) => {
        WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module));
        return {};
    },
    print: (text) => console.error(text),
    printErr: (text) => console.error(text),
    onExit: (status) => {
        console.error(`${gameScript}: the game ended (${status}) before it read a line`);
        process.exit(1);
    },
});

// Plays the web page in Debian's headless Chromium, driven by puppeteer-core:
// whole sessions with ?seed=1, typed key by key, and the terminal's screen
// compared with the native end-to-end tests' expected texts.
//
//   node tests/web_test.mjs --site build-web/web/site [--screenshot FILE]

import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {createReadStream, existsSync} from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import path from "node:path";
import {after, before, test} from "node:test";
import {parseArgs} from "node:util";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

const {values: options} = parseArgs({
    options: {site: {type: "string"}, screenshot: {type: "string"}, chromium: {type: "string", default: "/usr/bin/chromium"}},
    // node --test options such as --test-name-pattern pass through.
    strict: false,
});
const site = path.resolve(options.site);
assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}`);

const sessions = JSON.parse(execFileSync("python3", [new URL("web_sessions.py", import.meta.url).pathname]));
const ContentTypes = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm"};
const NewGameNote = "[Enter で新しいゲームを始めます / press Enter for a new game]\r\n";

let server;
let address;
let browser;

before(async () => {
    server = http.createServer((request, response) => {
        const file = path.join(site, new URL(request.url, "http://page").pathname.replace(/\/$/, "/index.html"));
        if (!file.startsWith(site) || !existsSync(file)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {"Content-Type": ContentTypes[path.extname(file)] ?? "application/octet-stream"});
        createReadStream(file).pipe(response);
    });
    await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
    address = `http://127.0.0.1:${server.address().port}`;
    browser = await puppeteer.launch({
        executablePath: options.chromium,
        headless: true,
        // Chromium runs as root in CI, and this machine reaches no network.
        args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

// What the terminal is sent in these steps: each typed line is echoed and
// ends with a line break, the game's own output follows it.
function transcript(steps) {
    return steps.map(([typed, output]) => (typed === null ? "" : typed + "\r\n") + output).join("");
}

// What a screen shows of a transcript, lines trimmed. The bell shows nothing.
function lines(text) {
    return text.replaceAll("\x07", "").replaceAll("\r", "").split("\n").map((line) => line.trimEnd()).join("\n")
        .trimEnd();
}

function screenAfter(steps) {
    return lines(transcript(steps));
}

async function openPage(query = "?seed=1") {
    const page = await browser.newPage();
    await page.setViewport({width: 960, height: 720});
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${address}/${query}`);
    await page.waitForFunction(() => window.coingame !== undefined);
    return {page, errors};
}

async function screen(page) {
    return page.evaluate(() => {
        const buffer = window.coingame.term.buffer.active;
        const shown = [];
        for (let row = 0; row < buffer.length; row++) {
            shown.push(buffer.getLine(row).translateToString(true).trimEnd());
        }
        return shown.join("\n").trimEnd();
    });
}

async function waitForScreen(page, expected, timeout = 10000) {
    const deadline = Date.now() + timeout;
    let shown = await screen(page);
    while (shown !== expected && Date.now() < deadline) {
        await new Promise((later) => setTimeout(later, 20));
        shown = await screen(page);
    }
    assert.equal(shown, expected);
    return Date.now();
}

async function typeLine(page, line) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
}

// Types each step's line, from the given step on, once the screen shows
// everything before it.
async function play(page, steps, first = 0) {
    for (let count = first + 1; count <= steps.length; count++) {
        const [typed] = steps[count - 1];
        if (typed !== null) {
            await waitForScreen(page, screenAfter(steps.slice(0, count - 1)));
            await typeLine(page, typed);
        }
    }
    await waitForScreen(page, screenAfter(steps));
}

test("a tour: the menu, both rules screens, the worked double-up example ending +6, a number guessed, quit", async () => {
    const {page, errors} = await openPage();
    const steps = sessions.tour;
    // A screenshot in the middle of the double-up game.
    await play(page, steps.slice(0, 9));
    if (options.screenshot) {
        await page.screenshot({path: options.screenshot});
    }
    await play(page, steps, 9);
    // After the farewell's pause the game ends and the page says how to play again.
    await page.waitForFunction(() => window.coingame.gamesFinished === 1, {timeout: 10000});
    await waitForScreen(page, lines(transcript(steps) + NewGameNote));
    assert.deepEqual(errors, []);
});

test("the worked number-guessing example wins 6 coins", async () => {
    const {page} = await openPage();
    await play(page, sessions.number_guess_example);
});

test("a refused stake rings the bell and stays on the screen for its pause", async () => {
    const {page} = await openPage();
    const [menu, stake, refused] = sessions.refused_stake;
    await play(page, [menu, stake]);
    await typeLine(page, refused[0]);
    const refusal = screenAfter([menu, stake, [refused[0], refused[1].split("\r\n")[0] + "\r\n"]]);
    const shownAt = await waitForScreen(page, refusal);
    const askedAgainAt = await waitForScreen(page, screenAfter([menu, stake, refused]));
    assert.ok(askedAgainAt - shownAt >= 900, `the pause took ${askedAgainAt - shownAt} ms`);
    assert.ok(askedAgainAt - shownAt < 3000, `the pause took ${askedAgainAt - shownAt} ms`);
    assert.equal(await page.evaluate(() => window.coingame.bells), 1);
});

test("losing every coin is game over, and Enter starts a new game without a reload", async () => {
    const {page} = await openPage();
    await play(page, sessions.game_over);
    await page.waitForFunction(() => window.coingame.gamesFinished === 1, {timeout: 10000});
    await page.keyboard.press("Enter");
    await waitForScreen(page, lines(transcript(sessions.game_over) + NewGameNote + "\r\n" + sessions.quit[0][1]));
});

test("quit says farewell and ends the game two seconds later", async () => {
    const {page} = await openPage();
    await play(page, sessions.quit);
    const farewellAt = Date.now();
    await page.waitForFunction(() => window.coingame.gamesFinished === 1, {timeout: 10000});
    assert.ok(Date.now() - farewellAt >= 1900, `the farewell pause took ${Date.now() - farewellAt} ms`);
});

test("Backspace edits the line, and Ctrl+D at the start of a line ends the input", async () => {
    const {page} = await openPage();
    const [menu, quit] = sessions.quit;
    await waitForScreen(page, screenAfter([menu]));
    await page.keyboard.type("4");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("１");
    await page.keyboard.press("Backspace");
    await typeLine(page, "5");
    await waitForScreen(page, screenAfter([menu, quit]));
    const {page: other} = await openPage();
    await waitForScreen(other, screenAfter([menu]));
    const endedAt = Date.now();
    await other.keyboard.down("Control");
    await other.keyboard.press("KeyD");
    await other.keyboard.up("Control");
    await other.waitForFunction(() => window.coingame.gamesFinished === 1, {timeout: 5000});
    // The farewell comes at once, without its pause, as at the end of any input.
    assert.ok(Date.now() - endedAt < 1500, `the game took ${Date.now() - endedAt} ms to end`);
    await waitForScreen(other, lines(transcript([menu]) + "\r\n終了します。\r\n\r\n" + NewGameNote));
});

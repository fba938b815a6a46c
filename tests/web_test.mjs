// Plays the web page in Debian's headless Chromium, driven by puppeteer-core:
// whole sessions with ?seed=1 typed on a desktop keyboard and tapped on two
// emulated phones, compared with the native end-to-end tests' expected
// texts; a screen reader's view, axe-core and Lighthouse; a huge paste; the
// app manifest, playing offline, a new build taking over, and the zip.
// Every page load must be free of errors and Content-Security-Policy
// violations.
//
//   node tests/web_test.mjs --site build-web/web/site --zip build-web/coingame-1.0.0-web.zip
//                           [--screenshot FILE] [--phone-screenshot FILE]

import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, cpSync, appendFileSync} from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";
import {parseArgs} from "node:util";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const {KnownDevices} = puppeteer;

const {values: options} = parseArgs({
    options: {
        site: {type: "string"}, zip: {type: "string"}, screenshot: {type: "string"},
        "phone-screenshot": {type: "string"}, chromium: {type: "string", default: "/usr/bin/chromium"},
    },
    // node --test options such as --test-name-pattern pass through.
    strict: false,
});
const site = path.resolve(options.site);
assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}`);
const source = new URL("..", import.meta.url).pathname;

const sessions = JSON.parse(execFileSync("python3", [new URL("web_sessions.py", import.meta.url).pathname]));
const ContentTypes = {
    ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
    ".png": "image/png", ".webmanifest": "application/manifest+json",
};
const NewGameNote = "[Enter で新しいゲームを始めます / press Enter for a new game]\n";
const ChromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"];

const servers = [];
let address;
let browser;

// A static server of one folder, as any web host would serve the site.
async function serve(root) {
    const server = http.createServer((request, response) => {
        const file = path.join(root, new URL(request.url, "http://page").pathname.replace(/\/$/, "/index.html"));
        if (!file.startsWith(root) || !existsSync(file)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {"Content-Type": ContentTypes[path.extname(file)] ?? "application/octet-stream"});
        createReadStream(file).pipe(response);
    });
    await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
    servers.push(server);
    return {server, address: `http://127.0.0.1:${server.address().port}`};
}

function stop(server) {
    server.close();
    server.closeAllConnections();
}

before(async () => {
    ({address} = await serve(site));
    // Chromium runs as root in CI, and this machine reaches no network.
    browser = await puppeteer.launch({executablePath: options.chromium, headless: true, args: ChromiumFlags});
});

after(async () => {
    await browser?.close();
    servers.forEach(stop);
});

// A page in a browser context of its own (no service worker or cache shared
// with other tests), its errors and security policy violations recorded.
async function openPage({query = "?seed=1", device = null, at = address} = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (device) {
        await page.emulate(KnownDevices[device]);
    } else {
        await page.setViewport({width: 960, height: 720});
    }
    page.problems = [];
    page.on("pageerror", (error) => page.problems.push(error.message));
    page.on("console", (message) => {
        if (message.type() === "error" || /Content.Security.Policy/i.test(message.text())) {
            page.problems.push(message.text());
        }
    });
    await page.evaluateOnNewDocument(() => {
        document.addEventListener("securitypolicyviolation",
            (event) => console.error(`Content-Security-Policy violation: ${event.violatedDirective} ${event.blockedURI}`));
    });
    await page.goto(`${at}/${query}`);
    await page.waitForFunction(() => window.coingame !== undefined);
    return page;
}

async function closePage(page) {
    assert.deepEqual(page.problems, [], "errors or policy violations on the page");
    await page.browserContext().close();
}

// What the screen is sent in these steps: each typed line is echoed and
// ends with a line break, the game's own output follows it.
function transcript(steps) {
    return steps.map(([typed, output]) => (typed === null ? "" : typed + "\n") + output).join("");
}

// What a screen shows of a transcript, lines trimmed. The bell shows nothing.
function lines(text) {
    return text.replaceAll("\x07", "").replaceAll("\r", "").split("\n").map((line) => line.trimEnd()).join("\n")
        .trimEnd();
}

function screenAfter(steps) {
    return lines(transcript(steps));
}

async function screen(page) {
    return lines(await page.evaluate(() => window.coingame.screen.text()));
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
async function play(page, steps, first = 0, enter = typeLine) {
    for (let count = first + 1; count <= steps.length; count++) {
        const [typed] = steps[count - 1];
        if (typed !== null) {
            await waitForScreen(page, screenAfter(steps.slice(0, count - 1)));
            await enter(page, typed);
        }
    }
    await waitForScreen(page, screenAfter(steps));
}

async function gameEnds(page, count = 1) {
    await page.waitForFunction((count) => window.coingame.gamesFinished === count, {timeout: 10000}, count);
}

// Where the menu's full-width digits stand, and the widths of a full-width
// digit and of two half-width ones, in the first menu on the screen.
async function menuColumns(page) {
    return page.evaluate(() => {
        const text = document.getElementById("screen").firstChild;
        const rectOf = (start, length) => {
            const range = document.createRange();
            range.setStart(text, start);
            range.setEnd(text, start + length);
            return range.getBoundingClientRect();
        };
        const digits = ["１", "２", "３", "４", "５"].map((digit) => rectOf(text.textContent.indexOf(digit + "を入力"), 1));
        const balance = rectOf(text.textContent.indexOf("20"), 2);
        return {digitsLeft: digits.map((rect) => rect.left), fullWidth: digits[0].width, twoHalfWidths: balance.width};
    });
}

test("a tour: the menu, both rules screens, the worked double-up example ending +6, a number guessed, quit", async () => {
    const page = await openPage();
    const steps = sessions.tour;
    // The menu's dotted leaders line up, as on a console.
    await play(page, steps.slice(0, 1));
    const {digitsLeft, fullWidth, twoHalfWidths} = await menuColumns(page);
    assert.deepEqual(digitsLeft, Array(5).fill(digitsLeft[0]));
    assert.ok(Math.abs(fullWidth - twoHalfWidths) < 0.01, `full width ${fullWidth}, two half widths ${twoHalfWidths}`);
    // A screenshot in the middle of the double-up game.
    await play(page, steps.slice(0, 9));
    if (options.screenshot) {
        await page.screenshot({path: options.screenshot});
    }
    await play(page, steps, 9);
    // After the farewell's pause the game ends and the page says how to play again.
    await gameEnds(page);
    await waitForScreen(page, lines(transcript(steps) + NewGameNote));
    await closePage(page);
});

test("the worked number-guessing example wins 6 coins", async () => {
    const page = await openPage();
    await play(page, sessions.number_guess_example);
    await closePage(page);
});

test("a refused stake rings the bell and stays on the screen for its pause", async () => {
    const page = await openPage();
    const [menu, stake, refused] = sessions.refused_stake;
    await play(page, [menu, stake]);
    await typeLine(page, refused[0]);
    const refusal = screenAfter([menu, stake, [refused[0], refused[1].split("\r\n")[0] + "\r\n"]]);
    const shownAt = await waitForScreen(page, refusal);
    const askedAgainAt = await waitForScreen(page, screenAfter([menu, stake, refused]));
    assert.ok(askedAgainAt - shownAt >= 900, `the pause took ${askedAgainAt - shownAt} ms`);
    assert.ok(askedAgainAt - shownAt < 3000, `the pause took ${askedAgainAt - shownAt} ms`);
    assert.equal(await page.evaluate(() => window.coingame.screen.bells), 1);
    await closePage(page);
});

test("losing every coin is game over, and Enter starts a new game without a reload", async () => {
    const page = await openPage();
    await play(page, sessions.game_over);
    await gameEnds(page);
    await page.keyboard.press("Enter");
    await waitForScreen(page, lines(transcript(sessions.game_over) + NewGameNote + "\n" + sessions.quit[0][1]));
    await closePage(page);
});

test("quit says farewell and ends the game two seconds later", async () => {
    const page = await openPage();
    await play(page, sessions.quit);
    const farewellAt = Date.now();
    await gameEnds(page);
    assert.ok(Date.now() - farewellAt >= 1900, `the farewell pause took ${Date.now() - farewellAt} ms`);
    await closePage(page);
});

test("Backspace edits the line, and Ctrl+D at the start of a line ends the input", async () => {
    const page = await openPage();
    const [menu, quit] = sessions.quit;
    await waitForScreen(page, screenAfter([menu]));
    await page.keyboard.type("4");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("１");
    await page.keyboard.press("Backspace");
    await typeLine(page, "5");
    await waitForScreen(page, screenAfter([menu, quit]));
    await closePage(page);
    const other = await openPage();
    await waitForScreen(other, screenAfter([menu]));
    const endedAt = Date.now();
    await other.keyboard.down("Control");
    await other.keyboard.press("KeyD");
    await other.keyboard.up("Control");
    await gameEnds(other);
    // The farewell comes at once, without its pause, as at the end of any input.
    assert.ok(Date.now() - endedAt < 1500, `the game took ${Date.now() - endedAt} ms to end`);
    await waitForScreen(other, lines(transcript([menu]) + "\n終了します。\n\n" + NewGameNote));
    await closePage(other);
});

async function paste(page, text) {
    await page.$eval("#line", (field, text) => {
        const data = new DataTransfer();
        data.setData("text/plain", text);
        field.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
    }, text);
}

test("pasted lines are taken as lines typed ahead; the last one stays in the field", async () => {
    const page = await openPage();
    // The menu, both rules screens and back, then quit. As on a console,
    // every line typed ahead shows at once, and the game answers them in turn.
    const [menu, ...answers] = sessions.tour.slice(0, 5);
    await waitForScreen(page, screenAfter([menu]));
    await paste(page, "3\r\n0\n4\n-8\n5");
    const typedAhead = menu[1] + answers.map(([typed]) => typed + "\n").join("") +
        answers.map(([, output]) => output).join("");
    await waitForScreen(page, lines(typedAhead));
    assert.equal(await page.$eval("#line", (field) => field.value), "5");
    await page.keyboard.press("Enter");
    await waitForScreen(page, lines(typedAhead + transcript([sessions.quit[1]])));
    await closePage(page);
});

test("100,000 pasted lines reach the farewell within 5 seconds, with the screen's scrollback bounded", async () => {
    const page = await openPage();
    await waitForScreen(page, screenAfter([sessions.quit[0]]));
    const pastedAt = Date.now();
    await paste(page, "0\n".repeat(100000) + "5\n");
    await page.waitForFunction(() => window.coingame.screen.text().endsWith("\n終了します。\n\n"),
        {timeout: 20000, polling: 50});
    const took = Date.now() - pastedAt;
    assert.ok(took < 5000, `the paste took ${took} ms to reach the farewell`);
    const shownLines = await page.evaluate(() => window.coingame.screen.text().split("\n").length);
    assert.ok(shownLines <= 2001, `the screen keeps ${shownLines} lines`);
    console.log(`# 100,000 pasted lines reached the farewell in ${took} ms`);
    await closePage(page);
});

// Whether the last character written and the Enter key are inside the
// window, and the page is no wider than the window.
async function inView(page) {
    return page.evaluate(() => {
        const screen = document.getElementById("screen");
        const text = screen.lastChild;
        const range = document.createRange();
        const end = text.textContent.trimEnd().length;
        range.setStart(text, end - 1);
        range.setEnd(text, end);
        const within = (rect, box) => rect.top >= box.top && rect.bottom <= box.bottom && rect.left >= box.left &&
            rect.right <= box.right;
        const viewport = {top: 0, left: 0, bottom: innerHeight, right: innerWidth};
        const prompt = range.getBoundingClientRect();
        const enter = document.querySelector('[data-key="Enter"]').getBoundingClientRect();
        return {
            prompt: within(prompt, viewport) && within(prompt, screen.getBoundingClientRect()),
            enter: within(enter, viewport),
            sideways: document.documentElement.scrollWidth > innerWidth,
        };
    });
}

async function tapLine(page, line) {
    for (const key of line) {
        await (await page.$(`aria/${key}[role="button"]`)).tap();
    }
    await (await page.$('aria/Enter[role="button"]')).tap();
}

for (const device of ["Pixel 5", "iPhone SE"]) {
    test(`${device}: a number-guessing game by taps alone, with a negative guess and a Backspace`, async () => {
        const page = await openPage({device});
        const keys = await page.$$eval(".keypad button", (buttons) => buttons.map((button) => {
            const {width, height} = button.getBoundingClientRect();
            return {width, height};
        }));
        assert.equal(keys.length, 13);
        for (const {width, height} of keys) {
            assert.ok(width >= 44 && height >= 44, `a key of ${width} × ${height} pixels`);
        }
        const steps = sessions.negative_miss;
        // The hit is tapped with a slip: 3, 2, Backspace, 1.
        const taps = {31: ["3", "2", "Backspace", "1"]};
        for (let count = 1; count <= steps.length; count++) {
            await waitForScreen(page, screenAfter(steps.slice(0, count)));
            assert.deepEqual(await inView(page), {prompt: true, enter: true, sideways: false}, `after step ${count}`);
            if (count === 4 && device === "Pixel 5" && options["phone-screenshot"]) {
                await page.screenshot({path: options["phone-screenshot"]});
            }
            if (count < steps.length) {
                const typed = steps[count][0];
                await tapLine(page, taps[typed] ?? [...typed]);
            }
        }
        await closePage(page);
    });
}

test("a screen reader finds the latest prompt in the log, and axe-core finds no violation", async () => {
    const page = await openPage();
    await play(page, sessions.number_guess_example.slice(0, 2));
    const log = await page.accessibility.snapshot({root: await page.$("#screen"), interestingOnly: false});
    assert.equal(log.role, "log");
    const names = [];
    const collect = (node) => {
        names.push(node.name ?? "");
        (node.children ?? []).forEach(collect);
    };
    collect(log);
    assert.ok(names.join("").includes("いくつだと思いますか？"), names.join("|").slice(-200));
    const field = await page.accessibility.snapshot({root: await page.$("#line")});
    assert.equal(field.name, "入力");
    await page.evaluate(readFileSync(require.resolve("axe-core/axe.min.js"), "utf8"));
    const {violations} = await page.evaluate(() => axe.run());
    assert.deepEqual(violations.map(({id, nodes}) => `${id}: ${nodes.map((node) => node.target).join(", ")}`), []);
    await closePage(page);
});

// The width and height a PNG's header gives.
function pngSize(bytes) {
    assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47], "not a PNG");
    return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test("the page links a manifest whose icons are PNGs of the sizes it names", async () => {
    const page = await openPage();
    const href = await page.$eval('link[rel="manifest"]', (link) => link.href);
    const manifest = await (await fetch(href)).json();
    assert.equal(manifest.name, "コインゲーム");
    assert.equal(manifest.display, "standalone");
    assert.equal(manifest.start_url, "./");
    assert.ok(manifest.short_name);
    const sizes = [];
    for (const icon of manifest.icons) {
        const response = await fetch(new URL(icon.src, href));
        assert.equal(response.headers.get("content-type"), "image/png");
        assert.equal(pngSize(Buffer.from(await response.arrayBuffer())), icon.sizes);
        sizes.push(icon.sizes);
    }
    assert.ok(sizes.includes("192x192") && sizes.includes("512x512"), sizes.join(" "));
    await closePage(page);
});

async function keptFiles(page) {
    return page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        return caches.keys();
    });
}

async function waitForCaches(page, expected) {
    const deadline = Date.now() + 10000;
    let names = await keptFiles(page);
    while (JSON.stringify(names) !== JSON.stringify(expected) && Date.now() < deadline) {
        await new Promise((later) => setTimeout(later, 50));
        names = await keptFiles(page);
    }
    assert.deepEqual(names, expected);
}

function cacheName(folder) {
    return readFileSync(path.join(folder, "sw.js"), "utf8").match(/const CacheName = "([^"]+)"/)[1];
}

test("with the network gone, a reload plays seed 1 from the kept files", async () => {
    const {server, address: own} = await serve(site);
    const page = await openPage({at: own});
    await waitForCaches(page, [cacheName(site)]);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    stop(server);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.coingame !== undefined);
    await play(page, sessions.guess_at_once);
    await closePage(page);
});

test("after a rebuild that changes a file, an online reload serves the new file and drops the old cache", async () => {
    const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-site-"));
    try {
        cpSync(site, folder, {recursive: true});
        const {address: own} = await serve(folder);
        const page = await openPage({at: own});
        const oldCache = cacheName(folder);
        await waitForCaches(page, [oldCache]);
        // The rebuild: a changed style sheet and the service worker made anew.
        appendFileSync(path.join(folder, "page.css"), "\n.rebuilt {}\n");
        const files = readFileSync(path.join(folder, "sw.js"), "utf8").match(/const SiteFiles = \[(.*)\];/)[1]
            .split(", ").map((name) => JSON.parse(name)).filter((name) => name !== "./");
        execFileSync("cmake", [`-DSITE=${folder}`, `-DFILES=${files.join(":")}`,
            `-DTEMPLATE=${path.join(source, "web/sw.js.in")}`, `-DVERSION=${oldCache.split("-")[1]}`,
            "-P", path.join(source, "web/service-worker.cmake")]);
        const newCache = cacheName(folder);
        assert.notEqual(newCache, oldCache);
        await page.reload();
        await page.waitForFunction(() => window.coingame !== undefined);
        const rebuilt = () => [...document.styleSheets].some((sheet) =>
            [...sheet.cssRules].some((rule) => rule.selectorText === ".rebuilt"));
        assert.ok(await page.evaluate(rebuilt), "the reload did not serve the new style sheet");
        await waitForCaches(page, [newCache]);
        const kept = await page.evaluate(async (name) =>
            (await (await caches.open(name)).match("page.css")).text(), newCache);
        assert.ok(kept.includes(".rebuilt"), "the new cache keeps the old style sheet");
        await closePage(page);
    } finally {
        rmSync(folder, {recursive: true});
    }
});

test("the zip, unpacked into an empty folder and served alone, plays", async () => {
    assert.ok(options.zip && existsSync(options.zip), `no zip at ${options.zip}`);
    const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-zip-"));
    try {
        execFileSync("python3", ["-m", "zipfile", "-e", options.zip, folder]);
        assert.equal(readFileSync(path.join(folder, "LICENSE.txt"), "utf8"),
                     readFileSync(new URL("../LICENSE", import.meta.url), "utf8"), "the zip's license");
        const {address: own} = await serve(folder);
        const page = await openPage({at: own});
        await play(page, sessions.guess_at_once);
        await closePage(page);
    } finally {
        rmSync(folder, {recursive: true});
    }
});

// Lighthouse's mobile audit (a mid phone on a slow 4G link), each run in a
// Chromium of its own. A loaded machine scores lower than a quiet one, so
// the bar for performance here is below the 0.95 the page is built to.
test("Lighthouse: median of three mobile audits, performance at least 0.9, the rest 1.0", async () => {
    // Both are ES modules, which Node.js 18 cannot require().
    const {default: lighthouse} = await import(require.resolve("lighthouse"));
    const chromeLauncher = await import(require.resolve("chrome-launcher"));
    const categories = ["performance", "accessibility", "best-practices", "seo"];
    const scores = Object.fromEntries(categories.map((category) => [category, []]));
    for (let run = 0; run < 3; run++) {
        const chrome = await chromeLauncher.launch({chromePath: options.chromium,
            chromeFlags: ["--headless=new", ...ChromiumFlags]});
        try {
            const {lhr} = await lighthouse(`${address}/`, {port: chrome.port, logLevel: "error",
                onlyCategories: categories});
            for (const category of categories) {
                scores[category].push(lhr.categories[category].score);
            }
        } finally {
            await chrome.kill();
        }
    }
    const median = (values) => [...values].sort((a, b) => a - b)[1];
    console.log(`# Lighthouse: ${categories.map((category) => `${category} ${scores[category].join(" ")}`).join(", ")}`);
    assert.ok(median(scores.performance) >= 0.9, `performance ${scores.performance}`);
    for (const category of categories.slice(1)) {
        assert.equal(median(scores[category]), 1, `${category} ${scores[category]}`);
    }
});

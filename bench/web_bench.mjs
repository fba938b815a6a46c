// Measures the web page, as bench/run-benchmarks.py measures the program:
// figures that move with the machine's load, printed for people to read and
// compare, never a pass or a fail.
//
//   (d) Lighthouse's mobile audit (a mid phone on a slow 4G link), the
//       median of three runs: the performance score and its metrics, the
//       files served compressed by web/serve-site;
//   (e) 100,000 lines pasted at once, to the farewell on the screen, in
//       Chromium, the best of three;
//   (f) Ctrl+D on an empty line, to the game's end, in Chromium, the best of
//       three;
//   (g) a mid phone on slow 4G, as Lighthouse's mobile audit has it (the
//       processor 4 times slower, 150 ms round trips, 1.6 Mbit/s down): the
//       first paint and the menu's last line on the screen, from the start of
//       the page's load, in Chromium with a fresh profile each run, on a
//       first visit, a second one in a new tab, and a third after the
//       browser was closed and opened again, with the files served
//       compressed (web/serve-site) and raw, the median of three;
//   (h) a game of 10,000 lines typed one by one (the rules screen and back,
//       5,000 times), brought back by a reload: from the start of the
//       reload to the last prompt on the screen, in Chromium, the best of
//       three.
//
//   bench/run-web-benchmarks     builds the page, then runs this:
//   node bench/web_bench.mjs --site build-web/web/site

import {existsSync, mkdtempSync, rmSync} from "node:fs";
import os from "node:os";
import path from "node:path";
import {parseArgs} from "node:util";

import {ChromiumFlags, Engines, KnownDevices, pasteToFarewell, require, screenAfter, serve, serveSite, sessions, stopAll,
    waitFor, waitForScreen} from "../tests/web_page.mjs";

const {values: options} = parseArgs({options: {site: {type: "string"}, runs: {type: "string", default: "3"}}});
const site = path.resolve(options.site ?? "build-web/web/site");
if (!existsSync(path.join(site, "index.html"))) {
    throw new Error(`no page in ${site}: run web/build first`);
}
const runs = Number(options.runs);
const [menu] = sessions.quit;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function lighthouseRuns(address) {
    // Both are ES modules, which Node.js 18 cannot require().
    const {default: lighthouse} = await import(require.resolve("lighthouse"));
    const chromeLauncher = await import(require.resolve("chrome-launcher"));
    const reports = [];
    for (let run = 0; run < runs; run++) {
        const chrome = await chromeLauncher.launch({chromePath: "/usr/bin/chromium",
            chromeFlags: ["--headless=new", ...ChromiumFlags]});
        try {
            const {lhr} = await lighthouse(`${address}/`, {port: chrome.port, logLevel: "error",
                onlyCategories: ["performance"]});
            reports.push(lhr);
        } finally {
            await chrome.kill();
        }
    }
    const figure = (pick) => median(reports.map(pick));
    const metric = (id) => figure((lhr) => lhr.audits[id].numericValue);
    return {
        score: figure((lhr) => lhr.categories.performance.score),
        scores: reports.map((lhr) => lhr.categories.performance.score),
        firstPaint: metric("first-contentful-paint"),
        largestPaint: metric("largest-contentful-paint"),
        blocking: metric("total-blocking-time"),
        layoutShift: metric("cumulative-layout-shift"),
        speedIndex: metric("speed-index"),
        bytes: metric("total-byte-weight"),
    };
}

// The best of the runs of a measurement taken in a fresh tab each time.
async function best(browser, address, measure) {
    const times = [];
    for (let run = 0; run < runs; run++) {
        const tab = await Engines.chromium.open(browser, {site: address});
        await waitForScreen(tab, screenAfter([menu]));
        times.push(await measure(tab));
        await tab.close();
    }
    return Math.min(...times);
}

// The first paint and the menu's last line on the screen, timed in the page
// from the start of its load, on a throttled phone in a fresh browser: a
// first visit, then a second one in a new tab once the page's service
// worker keeps its files. A watcher of the screen alone marks the menu, so
// that no polling from here takes the slow processor's time; it starts once
// the page is read (the game starts after that), since one called for every
// part of the page as it is read costs the slow processor a tenth of a
// second.
async function phoneStarts(address) {
    const profile = mkdtempSync(path.join(os.tmpdir(), "coingame-phone-"));
    let browser = await Engines.chromium.launch({profile});
    try {
        const visit = async () => {
            const page = await browser.newPage();
            await page.emulate(KnownDevices["Moto G4"]);
            const session = await page.createCDPSession();
            await session.send("Network.enable");
            await session.send("Network.emulateNetworkConditions", {offline: false, latency: 150,
                downloadThroughput: 1.6 * 1024 * 1024 / 8, uploadThroughput: 750 * 1024 / 8});
            await session.send("Emulation.setCPUThrottlingRate", {rate: 4});
            await page.evaluateOnNewDocument(() => {
                document.addEventListener("DOMContentLoaded", () => {
                    const screen = document.getElementById("screen");
                    const shown = () => {
                        if (!screen.textContent.includes("５を入力\n")) {
                            return false;
                        }
                        requestAnimationFrame(() => performance.mark("menu-shown"));
                        return true;
                    };
                    if (!shown()) {
                        const watcher = new MutationObserver(() => shown() && watcher.disconnect());
                        watcher.observe(screen, {childList: true, subtree: true, characterData: true});
                    }
                });
            });
            await page.goto(`${address}/?seed=1`);
            await page.waitForFunction(() => performance.getEntriesByName("menu-shown").length > 0, {timeout: 60000});
            const times = await page.evaluate(() => ({
                firstPaint: performance.getEntriesByName("first-contentful-paint")[0].startTime,
                menu: performance.getEntriesByName("menu-shown")[0].startTime,
            }));
            // The service worker active: it is installed once it keeps every
            // file of the site.
            await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
            await page.close();
            return times;
        };
        const first = await visit();
        const second = await visit();
        // The browser closed and opened again, as a phone does between
        // visits: nothing of the page is left in its memory.
        await browser.close();
        browser = await Engines.chromium.launch({profile});
        const relaunched = await visit();
        return {first, second, relaunched};
    } finally {
        await browser.close();
        rmSync(profile, {recursive: true});
    }
}

// From the Ctrl+D key to the game's end, as the page timed them.
async function endTime(tab) {
    await tab.evaluate(() => {
        document.getElementById("line").addEventListener("keydown", () => { window.pressedAt = performance.now(); });
    });
    await tab.ctrl("d");
    await waitFor(tab, (tab) => tab.evaluate(() => window.coingame.gamesFinished), 1, "the game's end");
    return tab.evaluate(() => window.coingame.events.find(({kind}) => kind === "exit").at - window.pressedAt);
}

// From the start of a reload to the kept game's last prompt on the screen,
// after count lines typed one at a time.
async function reloadTime(tab, count) {
    await tab.evaluate((count) => {
        const form = document.getElementById("line-form");
        const field = document.getElementById("line");
        for (let line = 0; line < count; line++) {
            field.value = line % 2 === 0 ? "3" : "0";
            form.requestSubmit();
        }
    }, count);
    await waitFor(tab, (tab) => tab.evaluate(() => window.coingame.screen.text().endsWith("５を入力\n")), true,
        "the last menu");
    const last = await tab.evaluate(() => window.coingame.screen.text().slice(-2000));
    await tab.page.evaluateOnNewDocument((last) => {
        document.addEventListener("DOMContentLoaded", () => {
            const watcher = new MutationObserver(() => {
                if (window.coingame?.screen.text().endsWith(last)) {
                    performance.mark("game-back");
                    watcher.disconnect();
                }
            });
            watcher.observe(document.getElementById("screen"), {childList: true, subtree: true, characterData: true});
        });
    }, last);
    await tab.page.reload();
    await tab.page.waitForFunction(() => performance.getEntriesByName("game-back").length > 0, {timeout: 60000});
    return tab.evaluate(() => performance.getEntriesByName("game-back")[0].startTime);
}

// As a host set up as docs/web.md says serves the site, and as one that
// compresses nothing.
const compressed = await serveSite(site);
const raw = await serve(site);
try {
    const audit = await lighthouseRuns(compressed.address);
    const starts = {compressed: [], raw: []};
    for (let run = 0; run < runs; run++) {
        for (const [host, served] of [["compressed", compressed], ["raw", raw]]) {
            starts[host].push(await phoneStarts(served.address));
        }
    }
    const browser = await Engines.chromium.launch();
    let pasted;
    let ended;
    let reloaded;
    try {
        pasted = await best(browser, raw, (tab) => pasteToFarewell(tab, 100000));
        ended = await best(browser, raw, endTime);
        reloaded = await best(browser, raw, (tab) => reloadTime(tab, 10000));
    } finally {
        await browser.close();
    }
    const ms = (value) => `${value.toFixed(0)} ms`;
    const phone = (runs, visit) => `first paint ${ms(median(runs.map((run) => run[visit].firstPaint)))}, the menu ` +
        `${ms(median(runs.map((run) => run[visit].menu)))} (${runs.map((run) => ms(run[visit].menu)).join(", ")})`;
    console.log(`(d) Lighthouse mobile, files compressed, median of ${runs}: performance ${audit.score} ` +
        `(${audit.scores.join(", ")}); first paint ${ms(audit.firstPaint)}, largest paint ${ms(audit.largestPaint)}, ` +
        `total blocking ${ms(audit.blocking)}, layout shift ${audit.layoutShift.toFixed(3)}, ` +
        `speed index ${ms(audit.speedIndex)}, ${(audit.bytes / 1024).toFixed(0)} KiB at start`);
    console.log(`(e) 100,000 pasted lines to the farewell, best of ${runs}: ${ms(pasted)}`);
    console.log(`(f) Ctrl+D to the game's end, best of ${runs}: ${ms(ended)}`);
    for (const host of ["compressed", "raw"]) {
        console.log(`(g) mid phone on slow 4G, files ${host}, median of ${runs}: first visit ` +
            `${phone(starts[host], "first")}; second visit ${phone(starts[host], "second")}; after the browser ` +
            `was closed, ${phone(starts[host], "relaunched")}`);
    }
    console.log(`(h) a game of 10,000 typed lines brought back by a reload, best of ${runs}: ${ms(reloaded)}`);
} finally {
    stopAll();
}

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
//       the page's load, and the one over the other, in Chromium with a
//       fresh profile each run, on a first visit, a second one in a new tab,
//       a reload of that tab with a game under way (to its screen back), and
//       a visit after the browser was closed and opened again, with the
//       files served compressed (web/serve-site) and raw, the median of
//       three;
//   (h) a game of 10,000 lines typed one by one (the rules screen and back,
//       5,000 times), brought back by a reload: from the start of the
//       reload to the last prompt on the screen, and to the game back, ready
//       to answer, in Chromium, the best of three.
//
// With --before SITE, (d) and (g) measure that site too, the page as it was
// before a change, turn about with this one, in the same run.
//
//   bench/run-web-benchmarks     builds the page, then runs this:
//   node bench/web_bench.mjs --site build-web/web/site [--runs N] [--before SITE]

import {existsSync, mkdtempSync, rmSync} from "node:fs";
import os from "node:os";
import path from "node:path";
import {parseArgs} from "node:util";

import {ChromiumFlags, Engines, KnownDevices, pasteToFarewell, require, screenAfter, serve, serveSite, sessions, stopAll,
    waitFor, waitForScreen} from "../tests/web_page.mjs";

const {values: options} = parseArgs({options: {site: {type: "string"}, runs: {type: "string", default: "3"},
    before: {type: "string"}}});
const site = path.resolve(options.site ?? "build-web/web/site");
const beforeSite = options.before && path.resolve(options.before);
for (const folder of [site, beforeSite].filter(Boolean)) {
    if (!existsSync(path.join(folder, "index.html"))) {
        throw new Error(`no page in ${folder}: run web/build first`);
    }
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

// The best of the runs of a measurement taken in a fresh tab each time; of
// each figure, where it gives several.
async function best(browser, address, measure) {
    const times = [];
    for (let run = 0; run < runs; run++) {
        const tab = await Engines.chromium.open(browser, {site: address});
        await waitForScreen(tab, screenAfter([menu]));
        times.push(await measure(tab));
        await tab.close();
    }
    if (typeof times[0] === "number") {
        return Math.min(...times);
    }
    return Object.fromEntries(Object.keys(times[0]).map((key) => [key, Math.min(...times.map((time) => time[key]))]));
}

// The first paint and the menu's last line on the screen, timed in the page
// from the start of its load, on a throttled phone in a fresh browser: a
// first visit, then a second one in a new tab once the page's service
// worker keeps its files, and a reload of that tab with a game under way.
// The page looks at its screen once a frame, from its start, and marks the
// frame that first draws what is awaited; no polling from here takes the
// slow processor's time, and a watcher called for every part of the page as
// it is read would cost it a tenth of a second.
async function phoneStarts(address) {
    const profile = mkdtempSync(path.join(os.tmpdir(), "coingame-phone-"));
    let browser = await Engines.chromium.launch({profile});
    try {
        // The screen ends with `awaited`; reload: the tab of the visit
        // before, loaded again.
        const visit = async ({awaited = "５を入力\n", page = null} = {}) => {
            const reload = page !== null;
            page ??= await browser.newPage();
            await page.emulate(KnownDevices["Moto G4"]);
            const session = await page.createCDPSession();
            await session.send("Network.enable");
            await session.send("Network.emulateNetworkConditions", {offline: false, latency: 150,
                downloadThroughput: 1.6 * 1024 * 1024 / 8, uploadThroughput: 750 * 1024 / 8});
            await session.send("Emulation.setCPUThrottlingRate", {rate: 4});
            if (!reload) {
                await page.evaluateOnNewDocument(() => {
                    const look = () => {
                        const awaited = sessionStorage.getItem("bench-awaited") ?? "５を入力\n";
                        if (document.getElementById("screen")?.textContent.endsWith(awaited)) {
                            performance.mark("menu-shown");
                        } else {
                            requestAnimationFrame(look);
                        }
                    };
                    requestAnimationFrame(look);
                });
            }
            if (reload) {
                await page.evaluate((awaited) => sessionStorage.setItem("bench-awaited", awaited), awaited);
                await page.reload();
            } else {
                await page.goto(`${address}/?seed=1`);
            }
            await page.waitForFunction(() => performance.getEntriesByName("menu-shown").length > 0, {timeout: 60000});
            const times = await page.evaluate(() => ({
                firstPaint: performance.getEntriesByName("first-contentful-paint")[0].startTime,
                menu: performance.getEntriesByName("menu-shown")[0].startTime,
            }));
            // The service worker active: it is installed once it keeps every
            // file of the site.
            await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
            return {...times, page};
        };
        const first = await visit();
        await first.page.close();
        const second = await visit();
        // A rules screen under way, then the tab loaded again.
        await second.page.type("#line", "4\n");
        await second.page.waitForFunction(() => document.getElementById("screen").textContent.includes("説明を終わるには"),
            {timeout: 60000});
        const awaited = await second.page.evaluate(() => document.getElementById("screen").textContent.slice(-200));
        const reloaded = await visit({awaited, page: second.page});
        await second.page.close();
        // The browser closed and opened again, as a phone does between
        // visits: nothing of the page is left in its memory.
        await browser.close();
        browser = await Engines.chromium.launch({profile});
        const relaunched = await visit();
        await relaunched.page.close();
        return {first, second, reloaded, relaunched};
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
    await waitFor(tab, (tab) => tab.evaluate(() => window.coingameForTests.gamesFinished), 1, "the game's end");
    return tab.evaluate(() => window.coingameForTests.events.find(({kind}) => kind === "exit").at - window.pressedAt);
}

// From the start of a reload to the kept game's last prompt on the screen,
// and to the game back, after count lines typed one at a time.
async function reloadTime(tab, count) {
    await tab.evaluate((count) => {
        const form = document.getElementById("line-form");
        const field = document.getElementById("line");
        for (let line = 0; line < count; line++) {
            field.value = line % 2 === 0 ? "3" : "0";
            form.requestSubmit();
        }
    }, count);
    await waitFor(tab, (tab) => tab.evaluate(() => window.coingameForTests.screen.text().endsWith("５を入力\n")), true,
        "the last menu");
    const last = await tab.evaluate(() => window.coingameForTests.screen.text().slice(-500));
    // Looked for once a frame from the start of the page.
    await tab.page.evaluateOnNewDocument((last) => {
        const look = () => {
            if (performance.getEntriesByName("screen-back").length === 0 &&
                document.getElementById("screen")?.textContent.endsWith(last)) {
                performance.mark("screen-back");
            }
            if (window.coingameForTests?.restored) {
                performance.mark("game-back");
            } else {
                requestAnimationFrame(look);
            }
        };
        requestAnimationFrame(look);
    }, last);
    await tab.page.reload();
    await tab.page.waitForFunction(() => performance.getEntriesByName("game-back").length > 0, {timeout: 60000});
    return tab.evaluate(() => ({screen: performance.getEntriesByName("screen-back")[0].startTime,
        game: performance.getEntriesByName("game-back")[0].startTime}));
}

// As a host set up as docs/web.md says serves the site, and as one that
// compresses nothing; the page before beside this one.
const pages = [["this page", site], ...beforeSite ? [["the page before", beforeSite]] : []];
const hosts = [];
for (const [, folder] of pages) {
    hosts.push({compressed: await serveSite(folder), raw: await serve(folder)});
}
const raw = hosts[0].raw;
try {
    const audits = [];
    for (const host of hosts) {
        audits.push(await lighthouseRuns(host.compressed.address));
    }
    const starts = hosts.map(() => ({compressed: [], raw: []}));
    for (let run = 0; run < runs; run++) {
        for (const [index, host] of hosts.entries()) {
            for (const served of ["compressed", "raw"]) {
                starts[index][served].push(await phoneStarts(host[served].address));
            }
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
    const phone = (runs, visit) => {
        const ratios = runs.map((run) => run[visit].menu / run[visit].firstPaint);
        return `first paint ${ms(median(runs.map((run) => run[visit].firstPaint)))}, the screen ` +
            `${ms(median(runs.map((run) => run[visit].menu)))} (${runs.map((run) => ms(run[visit].menu)).join(", ")}), ` +
            `${median(ratios).toFixed(2)} times the first paint (${ratios.map((ratio) => ratio.toFixed(2)).join(", ")})`;
    };
    for (const [index, [name]] of pages.entries()) {
        const audit = audits[index];
        console.log(`(d) ${name}: Lighthouse mobile, files compressed, median of ${runs}: performance ${audit.score} ` +
            `(${audit.scores.join(", ")}); first paint ${ms(audit.firstPaint)}, largest paint ${ms(audit.largestPaint)}, ` +
            `total blocking ${ms(audit.blocking)}, layout shift ${audit.layoutShift.toFixed(3)}, ` +
            `speed index ${ms(audit.speedIndex)}, ${(audit.bytes / 1024).toFixed(0)} KiB at start`);
    }
    console.log(`(e) 100,000 pasted lines to the farewell, best of ${runs}: ${ms(pasted)}`);
    console.log(`(f) Ctrl+D to the game's end, best of ${runs}: ${ms(ended)}`);
    for (const [index, [name]] of pages.entries()) {
        for (const served of ["compressed", "raw"]) {
            const measured = starts[index][served];
            console.log(`(g) ${name}: mid phone on slow 4G, files ${served}, median of ${runs}: first visit ` +
                `${phone(measured, "first")}; second visit ${phone(measured, "second")}; a reload with a game ` +
                `under way ${phone(measured, "reloaded")}; after the browser was closed, ${phone(measured, "relaunched")}`);
        }
    }
    console.log(`(h) a game of 10,000 typed lines brought back by a reload, best of ${runs}: its screen ` +
        `${ms(reloaded.screen)}, the game ready to answer ${ms(reloaded.game)}`);
} finally {
    stopAll();
}

// Plays the web page in three browser engines from Debian: Chromium and
// Firefox driven by puppeteer-core, WebKit by its own WebDriver (run this
// under xvfb-run). Every page load must be free of errors and
// Content-Security-Policy violations.
//
// In each engine, the table of sessions below: the tour, the worked
// examples, a refusal with its bell and pause, lines typed ahead, game over
// and a new game, quit, Backspace, Ctrl+D and Ctrl+Z, the on-screen keys
// (clicked, and pressed from the keyboard as a screen reader's player does),
// what each write gives a screen reader, English marked as English,
// paste, the files served compressed by web/serve-site, the game's code sent
// as application/octet-stream, the game that cannot be loaded; the first
// screen in the page, exactly the game's first writes and left as it is,
// lines typed before the game runs, the kept screen of a reload, and the
// reloads that bring a game back; the page's layout in the table of windows
// further down: phones upright and sideways, short windows, classic
// scrollbars with the machine's fonts and a phone's (in Chromium every case,
// with touch where a phone has it, and the phone's own keyboard up; in the
// others those that need no touch); and the screen made smaller, which keeps
// its latest line in view (by the phone's keyboard in Chromium, by a turned
// phone or a shorter window in each). A failure names its engine.
//
// In Chromium alone, what only its driver can do: the menu's columns and the
// screenshots, phones (puppeteer's KnownDevices, tapped), a screen reader's
// view (the accessibility tree over CDP), axe-core, the offline reload and
// the service worker (the network switched off, and a visit from the kept
// files), the app manifest, the zip, the shape of a huge paste's cost, and
// Lighthouse's accessibility, best practices and SEO with the audits that
// are facts about the files. Then, in no browser: each compressed copy in
// the site and the zip is the file beside it. Speed is measured by
// bench/web_bench.mjs, not here.
//
// The engines run side by side, each in a process of its own (see
// web_run.mjs), as many at once as there are cores; the temporary files,
// the browsers' too, go to a folder beside the site, tmp/ENGINE-PID.
//
// Run one test with node's --test-name-pattern=TEXT ahead of the file's name.
//
//   xvfb-run -a node tests/web_test.mjs --site build-web/web/site --zip build-web/coingame-1.0.0-web.zip
//                                       [--screenshot FILE] [--phone-screenshot FILE] [--sideways-screenshot FILE]
//                                       [--keyboard-screenshot FILE] [--keyboard-sideways-screenshot FILE]
//                                       [--engines chromium,firefox]

import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {appendFileSync, cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import {parseArgs} from "node:util";
import {brotliDecompressSync, gunzipSync} from "node:zlib";

import {ChromiumFlags, Engines, NewGameNote, events, gameEnds, lines, paste, pasteToFarewell, play, require, screen,
    screenAfter, serve, serveSite, sessions, stop, stopAll, transcript, typeLine, waitFor, waitForScreen,
    launchForLighthouse} from "./web_page.mjs";
import {endWithParent, ownTemporaryFolder, sideBySide} from "./web_run.mjs";

const {values: options} = parseArgs({
    options: {
        site: {type: "string"}, zip: {type: "string"}, screenshot: {type: "string"},
        "phone-screenshot": {type: "string"}, "sideways-screenshot": {type: "string"},
        "keyboard-screenshot": {type: "string"}, "keyboard-sideways-screenshot": {type: "string"}, engines: {type: "string", default: Object.keys(Engines).join(",")},
    },
    // node --test options such as --test-name-pattern pass through.
    strict: false,
});
const site = path.resolve(options.site);
assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}`);
for (const engine of options.engines.split(",")) {
    assert.ok(Object.hasOwn(Engines, engine), `no engine ${engine}: ${Object.keys(Engines).join(", ")}`);
}
// More than one engine: each in a process of its own, side by side.
if (options.engines.includes(",")) {
    process.exit(await sideBySide(new URL(import.meta.url).pathname, options.engines.split(","), process.argv.slice(2)));
}
endWithParent();
// Beside the site, in the build tree.
ownTemporaryFolder(path.resolve(site, "..", "tmp"), options.engines);
const source = new URL("..", import.meta.url).pathname;
// Enough for the pause of the game's own timer, whose clock a browser may
// round to a millisecond or a few.
const TimerSlack = 10;

function fieldValue(tab) {
    return tab.evaluate(() => document.getElementById("line").value);
}

// The game's writes after the first one that starts with the given text.
async function writesAfter(tab, start) {
    const written = (await events(tab)).filter(({kind}) => kind === "write").map(({text}) => text);
    const at = written.findIndex((text) => text.startsWith(start));
    return at === -1 ? null : written.slice(at + 1).join("");
}

// The time from the game's write that starts with the given text to its
// next read, write or end, as the page timed them.
async function pauseAfter(tab, start) {
    const timeline = await events(tab);
    const at = timeline.findIndex(({kind, text}) => kind === "write" && text.startsWith(start));
    assert.ok(at !== -1 && at + 1 < timeline.length, `no event after the write of ${start}`);
    return timeline[at + 1].at - timeline[at].at;
}

// What the page says when the game cannot start.
const CannotLoad = "ゲームを読み込めませんでした。\n" +
    "ネットワークにつながっているか確かめて、ページを読み込み直してください。\n" +
    "[The game could not be loaded: check the network, then reload the page.]";
const NoWebAssembly = "このブラウザーではゲームを動かせません（WebAssembly が使えません）。\n" +
    "新しいブラウザーでこのページを開いてください。\n" +
    "[This browser cannot run the game (no WebAssembly): open this page in a newer browser.]";
// What a browser reports of a file that did not come.
const FailedLoads = /Failed to load resource|net::ERR_|NetworkError|status of 404/;
// What Firefox reports of the tab's icon when the page reloads itself while
// the service worker hands the icon over: the reload cuts that load short,
// and the page after it loads the icon again.
const IconCutShort = /^Failed to load ‘[^’]*\/icon-192\.png’\. A ServiceWorker intercepted the request and encountered an unexpected error\.$/;

// The site's files in a folder of its own, but those named, as if they
// were gone.
function siteWithout(...names) {
    const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-site-"));
    cpSync(site, folder, {recursive: true});
    names.forEach((name) => rmSync(path.join(folder, name)));
    return folder;
}

const [menu] = sessions.quit;
const [, numberGuessRules] = sessions.number_guess_rules;
const Farewell = "\n終了します。\n\n";

// Whether the game on the page was brought back by a reload, and how many
// of its pauses it has waited since.
function restoredAndPauses(tab) {
    return tab.evaluate(() => [window.coingameForTests.restored, window.coingameForTests.pausesWaited]);
}

// What the page keeps of this tab's game.
function keptRecord(tab) {
    return tab.evaluate(() => JSON.parse(sessionStorage.getItem("coingame-game")));
}

// Waits for a new game's menu after a reload that the page may follow with
// one of its own: a page between two loads answers nothing.
async function waitForNewGame(tab, what) {
    const expected = {screen: screenAfter([menu]), restored: false};
    const shown = async (tab) => {
        try {
            return {screen: await screen(tab), restored: (await restoredAndPauses(tab))[0]};
        } catch {
            return null;
        }
    };
    await waitFor(tab, shown, expected, what);
}

// Waits until the game has answered the last line and waits for the next:
// its output ends in a prompt.
function waitForPrompt(tab) {
    const prompted = async (tab) => /(？|を入力)$/.test(await screen(tab));
    return waitFor(tab, prompted, true, "a prompt");
}

// What a screen reader should be given of the game's text: all of it but
// the dotted leaders (two ・ or more) and, in a run of blanks, those after
// the first, which only line up columns.
function spoken(text) {
    return text.replaceAll("\r", "").replaceAll("\x07", "").replace(/・{2,}/g, "").replace(/(?<=[ 　])[ 　]+/g, "");
}

// From now on, each change of the screen's text: a block added at its end,
// or a node added at the end of its last block (what continues its last
// line), with the text that a screen reader is given of it (all but what is
// aria-hidden), or what else happened.
function watchScreen(tab) {
    return tab.evaluate(() => {
        const shown = document.getElementById("screen-text");
        const told = (node) => node.nodeType === Node.TEXT_NODE ? node.data :
            node.getAttribute("aria-hidden") === "true" ? "" : [...node.childNodes].map(told).join("");
        window.screenChanges = [];
        // The screen's last block, as the changes seen so far left it.
        let last = shown.lastChild;
        new MutationObserver((records) => {
            for (const record of records) {
                if (record.type !== "childList") {
                    window.screenChanges.push(`${record.type} within the screen's text`);
                    continue;
                }
                // The oldest lines go as the screen's first elements.
                if (record.removedNodes.length > 0 && (record.target !== shown || record.previousSibling !== null)) {
                    window.screenChanges.push("removed from within");
                }
                for (const node of record.addedNodes) {
                    if (record.target === shown && record.nextSibling === null) {
                        window.screenChanges.push(node.nodeType === Node.ELEMENT_NODE &&
                            getComputedStyle(node).display === "block" ? {added: told(node)} :
                            `a ${node.nodeName} added at the end, ${node.isConnected ? "not a block" : "then gone"}`);
                        last = node;
                    } else if (record.target === last && record.nextSibling === null) {
                        window.screenChanges.push({continued: told(node)});
                    } else {
                        window.screenChanges.push(`a ${node.nodeName} added within`);
                    }
                }
            }
        }).observe(shown, {childList: true, subtree: true, characterData: true});
    });
}

function screenChanges(tab) {
    return tab.evaluate(() => window.screenChanges);
}

// The text nodes of the page that hold a Latin letter and are not marked as
// English: of its body as the page is served, of its templates, and of the
// screen as it is now.
function unmarkedEnglish(tab) {
    return tab.evaluate(async () => {
        const served = new DOMParser().parseFromString(await (await fetch(location.href)).text(), "text/html");
        const roots = [served.body, ...[...served.querySelectorAll("template")].map(({content}) => content),
            document.getElementById("screen")];
        const unmarked = [];
        for (const root of roots) {
            for (const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT); walker.nextNode();) {
                const text = walker.currentNode;
                // A script set into the page is never read out.
                if (/[A-Za-z]/.test(text.data) && text.parentElement?.closest("[lang]")?.lang !== "en" &&
                    text.parentElement?.localName !== "script") {
                    unmarked.push(text.data);
                }
            }
        }
        return unmarked;
    });
}

// Presses an on-screen key from the keyboard, as a screen reader's player
// does: the focus on it, then Space (or Enter, which enters the line).
async function pressKey(tab, key, how) {
    await tab.evaluate((key) => document.querySelector(`[data-key="${key}"]`).focus(), key);
    if (how === "Space") {
        await tab.type(" ");
    } else {
        await tab.press("Enter");
    }
}

test("the test server answers a file gone before it is sent with a 404, and goes on serving", async () => {
    const folder = siteWithout();
    try {
        const own = await serve(folder, {delays: {"scripts.js": 300}});
        const asked = new Promise((asked) => own.server.once("request", asked));
        const late = fetch(`${own.address}/scripts.js`);
        // Gone once the server has the request, before it answers.
        await asked;
        rmSync(path.join(folder, "scripts.js"));
        assert.equal((await late).status, 404);
        assert.equal((await fetch(`${own.address}/scripts.js`)).status, 404);
        assert.equal((await fetch(`${own.address}/sw.js`)).status, 200);
        stop(own.server);
    } finally {
        rmSync(folder, {recursive: true});
    }
});

// The sessions every engine plays. Each opens the tabs it needs.
const Sessions = {
    "a tour: the menu, both rules screens, the worked double-up example ending +6, a number guessed, quit": async (open) => {
        const tab = await open();
        await play(tab, sessions.tour);
        // After the farewell's pause the game ends and the page says how to play again.
        await gameEnds(tab);
        await waitForScreen(tab, lines(transcript(sessions.tour) + NewGameNote));
        await tab.close();
    },

    "the worked number-guessing example wins 6 coins": async (open) => {
        const tab = await open();
        await play(tab, sessions.number_guess_example);
        await tab.close();
    },

    "a refused stake rings the bell, which flashes the screen, and pauses a second": async (open) => {
        const tab = await open();
        const [menuStep, stake, refused] = sessions.refused_stake;
        await play(tab, [menuStep, stake]);
        // How the screen looks each time the bell's class comes on.
        await tab.evaluate(() => {
            const shown = document.getElementById("screen");
            window.flashes = [];
            new MutationObserver(() => {
                if (shown.classList.contains("bell")) {
                    window.flashes.push(getComputedStyle(shown).filter);
                }
            }).observe(shown, {attributes: true, attributeFilter: ["class"]});
        });
        await typeLine(tab, refused[0]);
        await waitForScreen(tab, screenAfter([menuStep, stake, refused]));
        assert.equal(await tab.evaluate(() => window.coingameForTests.screen.bells), 1);
        assert.deepEqual(await tab.evaluate(() => window.flashes), ["invert(1)"], "the bell's flash");
        const pause = await pauseAfter(tab, "少なすぎます！");
        assert.ok(pause >= 1000 - TimerSlack, `the game paused ${pause} ms after the refusal`);
        await tab.close();
    },

    "two lines typed during the refusal's pause reach the game whole": async (open) => {
        const tab = await open();
        const [menuStep, stake, refused, ...ahead] = sessions.typed_ahead;
        await play(tab, [menuStep, stake]);
        await typeLine(tab, refused[0]);
        await waitFor(tab, screen, lines(transcript([menuStep, stake]) + refused[0] + "\n少なすぎます！\n"), "the refusal");
        for (const [typed] of ahead) {
            await typeLine(tab, typed);
        }
        const answers = refused[1].split("\n").slice(1).join("\n") + ahead.map(([, output]) => output).join("");
        await waitFor(tab, (tab) => writesAfter(tab, "少なすぎます！"), answers, "what the game wrote after the refusal");
        await tab.close();
    },

    "losing every coin is game over, and Enter starts a new game without a reload": async (open) => {
        const tab = await open();
        await play(tab, sessions.game_over);
        await gameEnds(tab);
        await tab.press("Enter");
        await waitForScreen(tab, lines(transcript(sessions.game_over) + NewGameNote + "\n" + menu[1]));
        await tab.close();
    },

    "quit says farewell and ends the game after a two-second pause": async (open) => {
        const tab = await open();
        await play(tab, sessions.quit);
        await gameEnds(tab);
        const pause = await pauseAfter(tab, "\r\n終了します。");
        assert.ok(pause >= 2000 - TimerSlack, `the game ended ${pause} ms after its farewell`);
        await tab.close();
    },

    "the page plays whichever of its scripts or its game's code arrives last": async (open) => {
        for (const late of ["coingame.js", "scripts.js", "coingame.wasm"]) {
            const slow = await serve(site, {delays: {[late]: 700}});
            const tab = await open({site: slow});
            await play(tab, sessions.quit);
            await tab.close();
            stop(slow.server);
        }
    },

    "a host that sends the game's code as application/octet-stream: the game plays": async (open) => {
        const octets = await serve(site, {types: {".wasm": "application/octet-stream"}});
        const tab = await open({site: octets});
        await play(tab, sessions.quit);
        await tab.close();
        stop(octets.server);
    },

    "the game's code that cannot be loaded or run: the screen says so, in Japanese, and what to do": async (open, engine) => {
        const cases = [
            {what: "coingame.wasm gone", gone: ["coingame.wasm"], says: CannotLoad},
            {what: "the network gone before coingame.wasm came", cut: ["coingame.wasm"], says: CannotLoad},
            {what: "coingame.js gone", gone: ["coingame.js"], says: CannotLoad},
            {what: "scripts.js gone", gone: ["scripts.js"], says: CannotLoad},
            // Only puppeteer's engines can take WebAssembly away before the page runs.
            ...engine === "webkit" ? [] : [{what: "no WebAssembly", says: NoWebAssembly,
                beforeLoad: () => { delete globalThis.WebAssembly; }}],
        ];
        for (const {what, gone = [], cut = [], says, beforeLoad} of cases) {
            const folder = siteWithout(...gone);
            try {
                const own = await serve(folder, {cut});
                const tab = await open({site: own, beforeLoad});
                await waitFor(tab, (tab) => tab.evaluate(() => document.getElementById("screen").textContent.trimEnd()), says, what);
                await tab.close({allow: FailedLoads});
                stop(own.server);
            } finally {
                rmSync(folder, {recursive: true});
            }
        }
    },

    "the page shows the game's first screen as it is read, exactly what the game then writes first, once, left as it is, told to a screen reader once the game waits": async (open, engine) => {
        for (const query of ["?seed=1", ""]) {
            // Each change to the screen from the time the page has been read
            // (the game starts after that), where the engine lets a test
            // watch the page before it runs.
            const beforeLoad = engine === "webkit" ? null : () => {
                document.addEventListener("DOMContentLoaded", () => {
                    const shown = document.getElementById("screen-text");
                    // The screen's live regions, from the log in: off until told.
                    window.firstShown = {node: shown.firstChild, text: shown.textContent, changes: 0,
                        hidden: shown.getAttribute("aria-hidden"),
                        live: [...document.querySelectorAll("#screen, #screen [aria-live]")]
                            .filter((region) => region.contains(shown)).map((region) => region.getAttribute("aria-live"))};
                    new MutationObserver((records) => { window.firstShown.changes += records.length; })
                        .observe(shown, {childList: true, subtree: true, characterData: true});
                });
            };
            const tab = await open({query, beforeLoad});
            await waitFor(tab, (tab) => tab.evaluate(() => window.coingameForTests.firstWrites !== null), true,
                "the game's first writes");
            // A screen reader is told of it as new text once the game waits
            // for a line, and not as the page is read.
            await waitFor(tab, (tab) => tab.evaluate(() => document.getElementById("screen-text")
                .getAttribute("aria-hidden")), null, "the first screen told");
            const {page, hidden, firstWrites, shown, live} = await tab.evaluate(async () => {
                const read = new DOMParser().parseFromString(await (await fetch(location.pathname)).text(),
                    "text/html").getElementById("screen-text");
                const text = document.getElementById("screen-text");
                return {page: read.textContent, hidden: read.getAttribute("aria-hidden"),
                    firstWrites: window.coingameForTests.firstWrites, shown: window.coingameForTests.screen.text(),
                    live: [...document.querySelectorAll("#screen, #screen [aria-live]")]
                        .filter((region) => region.contains(text)).map((region) => region.getAttribute("aria-live"))};
            });
            assert.equal(hidden, "true", `${query || "no seed"}: the first screen hidden from screen readers as read`);
            assert.deepEqual(live, ["polite", "polite", "polite"], `${query || "no seed"}: the screen's live regions once told`);
            // As on a console: the game's line ends are CR LF, the screen's LF.
            assert.equal(page, firstWrites.replaceAll("\r\n", "\n"), `${query || "no seed"}: the page's first screen`);
            assert.equal(page, menu[1].replaceAll("\r\n", "\n"), `${query || "no seed"}: the first screen`);
            assert.equal(shown, page, `${query || "no seed"}: the screen once the game waits`);
            if (beforeLoad) {
                assert.deepEqual(await tab.evaluate(() => ({
                    text: window.firstShown.text, changes: window.firstShown.changes,
                    same: document.getElementById("screen-text").firstChild === window.firstShown.node,
                    hidden: window.firstShown.hidden, live: window.firstShown.live,
                })), {text: page, changes: 0, same: true, hidden: "true", live: ["off", "off", "off"]},
                `${query || "no seed"}: the screen as the page was read`);
            }
            await tab.close();
        }
    },

    "lines entered before the page's scripts or the game's code have come, typed or with the on-screen keys, reach the game, in order": async (open, engine) => {
        // As on a console, every line typed ahead shows at once, and the game
        // answers them in turn.
        const [menuStep, ...answers] = sessions.tour.slice(0, 4);
        const enterLine = {
            typed: typeLine,
            tapped: async (tab, line) => {
                for (const key of [...line, "Enter"]) {
                    await tab.click(key);
                }
            },
        };
        const typedAhead = lines(menuStep[1] + answers.map(([typed]) => typed + "\n").join("") +
            answers.map(([, output]) => output).join(""));
        const late = await serve(site, {delays: {"coingame.wasm": 1500}});
        const tab = await open({site: late});
        const before = (tab) => tab.evaluate(() => window.coingameForTests.events.length);
        assert.equal(await before(tab), 0, "the game had written before the lines were typed");
        await tab.evaluate(() => document.getElementById("line").focus());
        for (const [typed] of answers) {
            await typeLine(tab, typed);
        }
        // Shown at once below the first screen, before the game has written.
        assert.equal(await screen(tab), lines(menuStep[1] + answers.map(([typed]) => typed + "\n").join("")),
            "the lines typed ahead");
        assert.equal(await before(tab), 0, "the game had written before the last line was typed");
        await waitForScreen(tab, typedAhead);
        await tab.close();
        stop(late.server);
        // Only puppeteer's engines can type into a page that is still loading.
        for (const how of engine === "webkit" ? [] : ["typed", "tapped"]) {
            const slow = await serve(site, {delays: {"scripts.js": 1500, "coingame.wasm": 1500}});
            const reloaded = await open({site: slow});
            await reloaded.evaluate(() => {
                sessionStorage.clear();
                setTimeout(() => location.reload());
            });
            const read = async (tab) => {
                try {
                    return await tab.evaluate(() => performance.getEntriesByType("navigation")[0].type === "reload" &&
                        document.getElementById("line") !== null && !window.coingameStart?.scriptsRan);
                } catch {
                    // Between two documents.
                    return false;
                }
            };
            await waitFor(reloaded, read, true, `${how}: the page read again, its scripts not yet come`);
            await reloaded.evaluate(() => document.getElementById("line").focus());
            for (const [typed] of answers) {
                await enterLine[how](reloaded, typed);
            }
            assert.equal(await read(reloaded), true, `${how}: the page's scripts ran before the last line was entered`);
            await reloaded.started();
            await waitFor(reloaded, screen, typedAhead, `${how}: the screen`);
            await reloaded.close();
            stop(slow.server);
        }
    },

    "three files after the page: its code, started inline ahead of them, fetched once for every game of the visit": async (open) => {
        const tab = await open();
        await play(tab, sessions.quit);
        await gameEnds(tab);
        await typeLine(tab, "");
        await waitForScreen(tab, lines(transcript(sessions.quit) + NewGameNote + "\n" + menu[1]));
        const fetched = await tab.evaluate(() => performance.getEntriesByType("resource")
            .filter(({name}) => name.endsWith("/coingame.wasm")).map(({initiatorType}) => initiatorType));
        assert.deepEqual(fetched, ["fetch"]);
        // The style and the scripts that the first paint needs inline, let
        // in by their hashes; the files deferred, so that none holds up the
        // first paint.
        assert.deepEqual(await tab.evaluate(() => ({
            scripts: [...document.scripts].map((script) => script.src ?
                `${script.src.split("/").pop()}${script.defer ? ", deferred" : ""}` :
                script.text.includes("compileStreaming(fetch(\"coingame.wasm\"") ? "inline: compiles" : "inline"),
            stylesheets: document.querySelectorAll("link[rel=stylesheet]").length,
            styles: document.querySelectorAll("style").length,
        })), {scripts: ["inline: compiles", "coingame.js, deferred", "scripts.js, deferred", "inline"],
            stylesheets: 0, styles: 1});
        assert.match(tab.site.policy,
            /script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+\/]{43}='){2}; style-src 'self' 'sha256-[A-Za-z0-9+\/]{43}=';/);
        await tab.close();
    },

    "served by web/serve-site: the page and the files it loads come compressed, and the game plays": async (open) => {
        const compressed = await serveSite(site);
        const tab = await open({site: compressed});
        await play(tab, sessions.quit);
        // WebKit lists the service worker's script among them too.
        const sizes = await tab.evaluate(() => [...performance.getEntriesByType("navigation"),
            ...performance.getEntriesByType("resource")]
            .map(({name, encodedBodySize, decodedBodySize}) => [new URL(name).pathname, encodedBodySize < decodedBodySize])
            .filter(([name]) => ["/", "/coingame.js", "/coingame.wasm", "/scripts.js"].includes(name)).sort());
        assert.deepEqual(sizes, [["/", true], ["/coingame.js", true], ["/coingame.wasm", true], ["/scripts.js", true]]);
        await tab.close();
        stop(compressed.server);
    },

    "Backspace edits the line; Ctrl+D or Ctrl+Z on an empty line ends the input, at once": async (open) => {
        for (const letter of ["d", "z"]) {
            const tab = await open();
            await waitForScreen(tab, screenAfter([menu]));
            await tab.type("4");
            await tab.press("Backspace");
            await tab.type("１");
            await tab.press("Backspace");
            assert.equal(await fieldValue(tab), "", "the field after two Backspaces");
            await tab.ctrl(letter);
            await gameEnds(tab);
            await waitForScreen(tab, lines(transcript([menu]) + Farewell + NewGameNote));
            await tab.close();
        }
    },

    "Ctrl+D and Ctrl+Z with a number in the field leave the input open": async (open) => {
        const tab = await open();
        await waitForScreen(tab, screenAfter([menu]));
        await tab.type("4");
        await tab.ctrl("d");
        await tab.press("Enter");
        await waitForScreen(tab, screenAfter([menu, numberGuessRules]));
        // Ctrl+Z is also a field's undo, so what it leaves is set again.
        await tab.type("0");
        await tab.ctrl("z");
        await tab.evaluate(() => { document.getElementById("line").value = "0"; });
        await tab.press("Enter");
        await waitForScreen(tab, screenAfter([menu, numberGuessRules, sessions.tour[2]]));
        await tab.close();
    },

    "the on-screen keys, clicked, play a game with a negative guess and a Backspace, and the field keeps the focus": async (open) => {
        const tab = await open();
        await tab.evaluate(() => document.getElementById("line").focus());
        const steps = sessions.negative_miss;
        // The hit is clicked with a slip: 3, 2, Backspace, 1.
        const clicks = {31: ["3", "2", "Backspace", "1"]};
        for (let count = 1; count < steps.length - 1; count++) {
            await waitForScreen(tab, screenAfter(steps.slice(0, count)));
            const typed = steps[count][0];
            for (const key of clicks[typed] ?? [...typed]) {
                await tab.click(key);
            }
            await tab.click("Enter");
        }
        // A click leaves the focus in the field, so Enter on the keyboard
        // enters the line clicked.
        await waitForScreen(tab, screenAfter(steps.slice(0, -1)));
        await tab.click(steps.at(-1)[0]);
        await tab.press("Enter");
        await waitForScreen(tab, screenAfter(steps));
        await tab.close();
    },

    "the on-screen Backspace takes a whole character, an emoji too": async (open) => {
        const tab = await open();
        await tab.evaluate(() => { document.getElementById("line").value = "5😀"; });
        await tab.click("Backspace");
        assert.equal(await fieldValue(tab), "5");
        await tab.close();
    },

    "each write goes on the screen as a block of its own at its end, the line typed at its prompt's, which gives a screen reader the game's new text alone: no leader, no blank that lines up columns, no echo of the line typed": async (open) => {
        const tab = await open();
        const {tour} = sessions;
        await play(tab, tour.slice(0, 1));
        await watchScreen(tab);
        await play(tab, tour, 1);
        await gameEnds(tab);
        await waitForScreen(tab, lines(transcript(tour) + NewGameNote));
        const changes = await screenChanges(tab);
        assert.deepEqual(changes.filter((change) => typeof change === "string"), [], "the screen's changes");
        // Each line typed after a prompt that leaves its line open goes on
        // that line, and tells nothing.
        assert.deepEqual(changes.filter(({continued}) => continued !== undefined),
            tour.slice(0, -1).filter(([, output]) => !output.endsWith("\n")).map(() => ({continued: ""})));
        const told = changes.map(({added}) => added ?? "").join("");
        assert.equal(told, tour.slice(1).map(([, output]) => spoken(output)).join("") + NewGameNote);
        // The menu, the ride question and the rules' prizes, as they are told.
        for (const text of [
            "コインの枚数 26 枚どれにしますか？\nダブルアップゲーム１を入力\n数当てゲーム２を入力\n" +
                "ダブルアップゲームの説明３を入力\n数当てゲームの説明４を入力\n終了５を入力\n",
            "勝ったコインをさらに賭けますか？\nはい　→　１を入力\nいいえ　→　２を入力 ",
            "通常の数　８枚ゲット！\nゾロ目　２０枚ゲット！！\n？？？　１００枚ゲット！！！\n",
        ]) {
            assert.ok(told.includes(text), `not told: ${text}`);
        }
        await tab.close();
    },

    "the on-screen keys pressed from the keyboard with Space say what they did and keep the focus, and the keys typed on a key go to the line and play": async (open) => {
        const tab = await open();
        const steps = sessions.negative_miss;
        // Per step: keys pressed with Space and what each says, or text
        // typed, or Enter on the keyboard, with the focus where the last
        // press left it.
        const presses = [
            [["2", "2"], ["Enter", ""]],
            [["-", "マイナス"], "7", "Enter"],
            // The hit with a slip: 3, 2, Backspace, and the 1 typed.
            [["3", "3"], ["2", "2"], ["Backspace", "3"], "1", "Enter"],
            ["5", "Enter"],
        ];
        for (const [index, step] of presses.entries()) {
            await waitForScreen(tab, screenAfter(steps.slice(0, index + 1)));
            for (const press of step) {
                if (press === "Enter") {
                    await tab.press("Enter");
                } else if (typeof press === "string") {
                    await tab.type(press);
                } else {
                    const [key, said] = press;
                    await pressKey(tab, key, "Space");
                    const after = (tab) => tab.evaluate(() => ({focus: document.activeElement.dataset.key,
                        said: document.getElementById("key-said").textContent}));
                    await waitFor(tab, after, {focus: key, said}, `${key} with Space`);
                }
            }
        }
        await waitForScreen(tab, screenAfter(steps));
        await tab.close();
    },

    "the on-screen keys are one stop of Tab, the arrow keys, Home and End going between them": async (open) => {
        const tab = await open();
        const keys = await tab.evaluate(() => [...document.querySelectorAll(".keypad button")].map((key) => key.dataset.key));
        const focused = () => tab.evaluate(() => document.activeElement.dataset.key ?? document.activeElement.id);
        await tab.evaluate(() => document.getElementById("line").focus());
        // From the field, Tab reaches the first key; each move, the key it goes to.
        await tab.press("Tab");
        assert.equal(await focused(), keys[0], "Tab from the field");
        for (const [move, wanted] of [["ArrowRight", keys[1]], ["ArrowRight", keys[2]], ["ArrowLeft", keys[1]],
            ["End", keys.at(-1)], ["ArrowRight", keys[0]], ["ArrowLeft", keys.at(-1)], ["Home", keys[0]],
            ["ArrowRight", keys[1]]]) {
            await tab.press(move);
            assert.equal(await focused(), wanted, `${move} on the keys`);
        }
        // Tab leaves the keys, and comes back to the one left.
        await tab.press("Tab");
        assert.equal(keys.includes(await focused()), false, "Tab from the keys");
        await tab.evaluate(() => document.getElementById("line").focus());
        await tab.press("Tab");
        assert.equal(await focused(), keys[1], "Tab from the field again");
        await tab.close();
    },

    "English on the page is marked as English: the help's keys, the new-game note, the messages of a game that cannot start": async (open) => {
        const tab = await open();
        await play(tab, sessions.quit);
        await gameEnds(tab);
        await waitForScreen(tab, lines(transcript(sessions.quit) + NewGameNote));
        assert.deepEqual(await unmarkedEnglish(tab), []);
        await tab.close();
    },

    "pasted lines are taken as lines typed ahead; the last one stays in the field": async (open) => {
        const tab = await open();
        // The menu, both rules screens and back, then quit. As on a console,
        // every line typed ahead shows at once, and the game answers them in turn.
        const [menuStep, ...answers] = sessions.tour.slice(0, 5);
        await waitForScreen(tab, screenAfter([menuStep]));
        await paste(tab, "3\r\n0\n4\n-8\n5");
        const typedAhead = menuStep[1] + answers.map(([typed]) => typed + "\n").join("") +
            answers.map(([, output]) => output).join("");
        await waitForScreen(tab, lines(typedAhead));
        assert.equal(await fieldValue(tab), "5");
        await tab.press("Enter");
        await waitForScreen(tab, lines(typedAhead + transcript([sessions.quit[1]])));
        await tab.close();
    },

    "a reload brings back the game where it was, its screen's markup and all, the round under way told to a screen reader, and what is typed next plays on as without it": async (open) => {
        const {tour} = sessions;
        // The kept screen comes back with its markup (leaders hidden from
        // speech, the last line's block open): what came before the last
        // balance line in a block that is no live region, and the round from
        // that line on in one that is told, and the next line typed shows at
        // the end of its prompt. markup: the content of the screen's blocks,
        // one after another.
        const shownScreen = (tab) => tab.evaluate(() => {
            const shown = document.getElementById("screen-text");
            const markup = (parent) => [...parent.childNodes].map((node) => {
                const holder = document.createElement("div");
                holder.append(...(node.localName === "div" ? node.cloneNode(true).childNodes : [node.cloneNode(true)]));
                return holder.innerHTML;
            }).join("");
            const kept = document.createElement("div");
            kept.innerHTML = JSON.parse(sessionStorage.getItem("coingame-game"))?.screen ?? "";
            return {markup: markup(shown), kept: markup(kept), hidden: shown.getAttribute("aria-hidden"),
                blocks: [...shown.childNodes].map((node) => node.textContent),
                parts: [...shown.children].map((block) => [block.getAttribute("aria-live"), block.getAttribute("aria-hidden")]),
                live: [...document.querySelectorAll("#screen, #screen [aria-live]")]
                    .filter((region) => region.contains(shown)).map((region) => region.getAttribute("aria-live"))};
        });
        // A rules screen; the stake; smaller or larger; let it ride; the
        // menu 6 coins up; the number-guessing prompt; a miss.
        for (const cut of [1, 5, 6, 7, 10, 11, 12]) {
            const tab = await open();
            await play(tab, tour.slice(0, cut + 1));
            const before = await shownScreen(tab);
            await tab.reload();
            await waitForScreen(tab, screenAfter(tour.slice(0, cut + 1)));
            await waitFor(tab, restoredAndPauses, [true, 0], `brought back after step ${cut}`);
            const {markup, kept, hidden, blocks, parts, live} = await shownScreen(tab);
            const shown = blocks.join("");
            const round = shown.slice(shown.lastIndexOf("\n", shown.lastIndexOf("コインの枚数")) + 1);
            const earlier = shown.slice(0, shown.length - round.length);
            assert.deepEqual({markup, hidden, blocks, parts, live}, {markup: kept, hidden: null,
                blocks: earlier === "" ? [round] : [earlier, round],
                parts: [...(earlier === "" ? [] : [["off", null]]), [null, null]], live: ["polite", "polite", "polite"]},
            `after step ${cut}: the screen brought back`);
            assert.ok(before.markup.endsWith(markup), `after step ${cut}: the kept screen's markup`);
            await play(tab, tour.slice(0, cut + 2), cut + 1);
            const prompt = before.blocks.at(-1).split("\n").at(-1);
            if (prompt !== "") {
                const {blocks} = await shownScreen(tab);
                assert.ok(blocks.some((block) => block.endsWith(`${prompt}${tour[cut + 1][0]}\n`)),
                    `after step ${cut}: the line typed at the end of its prompt's block, in ${JSON.stringify(blocks.slice(-3))}`);
            }
            await play(tab, tour, cut + 2);
            await gameEnds(tab);
            await waitForScreen(tab, lines(transcript(tour) + NewGameNote));
            await tab.close();
        }
    },

    "a reload shows the kept screen as the page is read, before the game is back, and the game back writes the same": async (open, engine) => {
        // The screen as the page was read again, before the game wrote, and
        // each change to it after, where the engine lets a test watch the
        // page before it runs.
        const beforeLoad = engine === "webkit" ? null : () => {
            document.addEventListener("DOMContentLoaded", () => {
                const shown = document.getElementById("screen-text");
                // The screen's live regions, from the log in: off, so that
                // the kept lines shown are not told as new.
                window.firstShown = {text: shown.textContent, written: window.coingameForTests.events.length, changes: 0,
                    live: [...document.querySelectorAll("#screen, #screen [aria-live]")]
                        .filter((region) => region.contains(shown)).map((region) => region.getAttribute("aria-live"))};
                new MutationObserver((records) => { window.firstShown.changes += records.length; })
                    .observe(shown, {childList: true, subtree: true, characterData: true});
            });
        };
        // At the menu after a rules screen and back, typed at once, and after
        // twenty times that, which leaves more on the screen than is kept.
        const [, rules, back] = sessions.tour;
        for (const times of [1, 20]) {
            const what = `the rules screen and back ${times} times`;
            const tab = await open({beforeLoad});
            await paste(tab, `${rules[0]}\n${back[0]}\n`.repeat(times));
            await waitForScreen(tab, lines(menu[1] + `${rules[0]}\n${back[0]}\n`.repeat(times) +
                (rules[1] + back[1]).repeat(times)));
            const kept = await tab.evaluate(() => window.coingameForTests.screen.text().split("\n").slice(-101).join("\n"));
            await tab.reload();
            await waitFor(tab, restoredAndPauses, [true, 0], `${what}: brought back`);
            assert.equal(await tab.evaluate(() => window.coingameForTests.screen.text()), kept, `${what}: the screen brought back`);
            if (beforeLoad) {
                assert.deepEqual(await tab.evaluate(() => window.firstShown), {text: kept, written: 0, changes: 0,
                    live: ["off", "off", "off"]},
                    `${what}: the screen as the page was read`);
            }
            await tab.close();
        }
    },

    "a reload in the refusal's pause, a line typed in it and not yet read: the line is kept, no pause waited again": async (open) => {
        const [menuStep, stake, refused, ...ahead] = sessions.typed_ahead;
        const tab = await open();
        await play(tab, [menuStep, stake]);
        const refusal = transcript([menuStep, stake]) + refused[0] + "\n少なすぎます！\n";
        await typeLine(tab, refused[0]);
        await waitFor(tab, screen, lines(refusal), "the refusal");
        await typeLine(tab, ahead[0][0]);
        await tab.reload();
        const prompt = refused[1].split("\n").slice(1).join("\n");
        const shown = refusal + ahead[0][0] + "\n" + prompt + ahead[0][1];
        await waitForScreen(tab, lines(shown));
        await waitFor(tab, restoredAndPauses, [true, 0], "brought back");
        await typeLine(tab, ahead[1][0]);
        await waitForScreen(tab, lines(shown + ahead[1][0] + "\n" + ahead[1][1]));
        await tab.close();
    },

    "a reload at once in the refusal's pause shows the refusal again, and does not ring its bell again": async (open) => {
        const [menuStep, stake, refused] = sessions.typed_ahead;
        const tab = await open();
        await play(tab, [menuStep, stake]);
        await typeLine(tab, refused[0]);
        await waitFor(tab, screen, lines(transcript([menuStep, stake]) + refused[0] + "\n少なすぎます！\n"), "the refusal");
        // Kept last as the stake was typed, before the refusal and its bell,
        // which the game brought back writes again.
        const {screen: keptScreen} = await keptRecord(tab);
        assert.ok(!keptScreen.includes("少なすぎます！"), `the screen kept before the reload: ${keptScreen}`);
        await tab.reload();
        await waitForScreen(tab, screenAfter([menuStep, stake, refused]));
        await waitFor(tab, restoredAndPauses, [true, 0], "brought back");
        assert.deepEqual(await tab.evaluate(() => [window.coingameForTests.screen.bells,
            document.getElementById("screen").classList.contains("bell")]), [0, false], "the bell after the reload");
        await tab.close();
    },

    "a kept game found not to be the one kept gives way to a new game, and the lines entered while it came back play there": async (open) => {
        const {tour} = sessions;
        const delays = {};
        const slow = await serve(site, {delays});
        const tab = await open({site: slow});
        await play(tab, tour.slice(0, 7));
        const record = await keptRecord(tab);
        await tab.evaluate((text) => sessionStorage.setItem("coingame-game", text),
            JSON.stringify({...record, checkWhenKept: record.checkWhenKept ^ 1}));
        // The game's code from the network, held back until a line is typed.
        await tab.evaluate(async () => {
            await navigator.serviceWorker?.ready;
            for (const name of await caches.keys()) {
                await (await caches.open(name)).delete("coingame.wasm");
            }
        });
        let release;
        delays["coingame.wasm"] = new Promise((released) => { release = released; });
        await tab.reload();
        await waitForScreen(tab, screenAfter(tour.slice(0, 7)));
        await typeLine(tab, numberGuessRules[0]);
        release();
        await waitForScreen(tab, screenAfter([menu, numberGuessRules]));
        assert.deepEqual(await restoredAndPauses(tab), [false, 0]);
        await tab.close({allow: IconCutShort});
        stop(slow.server);
    },

    "a game that writes no first screen, given a bad seed, leaves its error alone on the screen, told to a screen reader": async (open) => {
        const tab = await open({query: "?seed=abc"});
        await gameEnds(tab);
        assert.deepEqual(await tab.evaluate(() => [window.coingameForTests.screen.text(),
            document.getElementById("screen-text").getAttribute("aria-hidden")]),
        ["coingame: the seed must be a whole number from -2147483648 to 4294967295, not 'abc' (see coingame --help)\n" +
            NewGameNote, null]);
        await tab.close();
    },

    "a first screen in the page other than the game's gives way to the game's, and the page says so": async (open) => {
        const folder = siteWithout();
        try {
            const page = path.join(folder, "index.html");
            writeFileSync(page, readFileSync(page, "utf8").replace("コインの枚数 20 枚", "コインの枚数 21 枚"));
            const own = await serve(folder);
            const tab = await open({site: own});
            await waitForScreen(tab, screenAfter([menu]));
            assert.equal(await tab.evaluate(() => document.getElementById("screen-text").getAttribute("aria-hidden")), null);
            await play(tab, sessions.number_guess_rules);
            // WebKit's driver shows no console.
            if (tab.problems) {
                assert.deepEqual(tab.problems, ["coingame: the page's first screen is not the game's"]);
            }
            await tab.close({allow: /^coingame: the page's first screen is not the game's$/});
            stop(own.server);
        } finally {
            rmSync(folder, {recursive: true});
        }
    },

    "the scrollback stays within the screen's 2,000 lines, also of answers typed at prompts that leave their line open": async (open) => {
        // 1,200 round trips to a rules screen, whose prompt leaves its line
        // open, each answer entered once its prompt shows.
        const [, rules, back] = sessions.tour;
        const tab = await open();
        await waitForScreen(tab, screenAfter([menu]));
        // Played in the page, as a driver's round trip for each would take
        // minutes; the driver looks in until it is done. The answer is the
        // one for the prompt at the screen's end, and none while the last
        // one's echo is there: the menu's wait may be told twice, by the
        // game after the screen showed it and by the nudge below, and a
        // second answer would go to the next prompt.
        const lastLine = (output) => lines(output).split("\n").at(-1);
        await tab.evaluate((answers, times) => {
            const field = document.getElementById("line");
            window.answersLeft = answers.length * times;
            document.addEventListener("coingame-waiting", () => setTimeout(() => {
                const shown = window.coingameForTests.screen.text().trimEnd();
                const [typed] = answers.find(([, prompt]) => shown.endsWith(prompt)) ?? [];
                if (typed !== undefined && window.answersLeft > 0) {
                    field.value = typed;
                    window.answersLeft -= 1;
                    field.form.requestSubmit();
                }
            }));
            document.dispatchEvent(new Event("coingame-waiting"));
        }, [[rules[0], lastLine(menu[1])], [back[0], lastLine(rules[1])]], 1200);
        await waitFor(tab, (tab) => tab.evaluate(() => window.answersLeft), 0, "answers left", 300000);
        const last = lines(transcript([back]));
        await waitFor(tab, async (tab) => (await screen(tab)).slice(-last.length), last, "the menu after the last answer");
        const lineEnds = await tab.evaluate(() => window.coingameForTests.screen.text().split("\n").length - 1);
        assert.ok(lineEnds <= 2000, `the screen keeps ${lineEnds} lines`);
        await tab.close();
    },

    "after the farewell a reload starts a new game, and after game over the new game is kept at 20 coins": async (open) => {
        const tab = await open();
        await play(tab, sessions.quit);
        await gameEnds(tab);
        await tab.reload();
        await waitForNewGame(tab, "a new game after the farewell");
        await play(tab, sessions.game_over);
        await gameEnds(tab);
        await tab.press("Enter");
        const over = transcript(sessions.game_over) + NewGameNote + "\n";
        await waitForScreen(tab, lines(over + menu[1]));
        // The lines above the new game come back too, as many as a window shows.
        const last = (text) => text.split("\n").slice(-50).join("\n");
        const lastLines = async (tab) => last(await screen(tab));
        let shown = over + menu[1];
        await tab.reload();
        await waitFor(tab, lastLines, last(lines(shown)), "the screen's last lines");
        await waitFor(tab, restoredAndPauses, [true, 0], "brought back");
        const [, ...guessed] = sessions.guess_at_once;
        for (const [typed, output] of guessed) {
            await typeLine(tab, typed);
            shown += typed + "\n" + output;
            await waitFor(tab, lastLines, last(lines(shown)), `after ${typed}`);
        }
        await tab.close();
    },

    "Ctrl+D in the refusal's pause, then a reload before the pause is over: the game comes back ended": async (open) => {
        const [menuStep, stake, refused] = sessions.refused_stake;
        const refusal = transcript([menuStep, stake]) + refused[0] + "\n少なすぎます！\n";
        // A machine too busy to reload within the one-second pause has not
        // made the case: it is tried again, a few times.
        const Tries = 3;
        let tab;
        for (let tried = 1; ; tried++) {
            tab = await open();
            await play(tab, [menuStep, stake]);
            // What the screen showed as the page went away, to tell that the
            // reload came while the game still paused.
            await tab.evaluate(() => addEventListener("pagehide",
                () => sessionStorage.setItem("screen-at-reload", window.coingameForTests.screen.text())));
            await typeLine(tab, refused[0]);
            await waitFor(tab, screen, lines(refusal), "the refusal");
            await tab.ctrl("d");
            await tab.reload();
            const atReload = lines(await tab.evaluate(() => sessionStorage.getItem("screen-at-reload")));
            if (atReload === lines(refusal) || tried === Tries) {
                assert.equal(atReload, lines(refusal), `the screen as the page went away, ${tried} tries`);
                break;
            }
            console.log(`# the reload came after the pause (try ${tried} of ${Tries}); again`);
            await tab.close();
        }
        await waitForScreen(tab, lines(transcript([menuStep, stake, refused]) + Farewell + NewGameNote));
        await gameEnds(tab);
        assert.deepEqual(await restoredAndPauses(tab), [true, 0]);
        await tab.close();
    },

    "in a tab playing ?seed=1, an address with another seed, or none, starts a game of its own": async (open) => {
        const [, guess, hit, quit] = sessions.guess_at_once;
        const tab = await open();
        await play(tab, sessions.tour.slice(0, 6));
        // Each address finds the game kept of the one before it, with a line typed.
        for (const query of ["?seed=2", "", "?seed=1"]) {
            await tab.visit(query);
            await waitForNewGame(tab, `a new game at the address ${query || "without a seed"}`);
            await typeLine(tab, guess[0]);
            await waitForPrompt(tab);
        }
        // Seed 1's own game from its start, not the one kept before.
        await waitForScreen(tab, screenAfter([menu, guess]));
        await play(tab, [menu, guess, hit, quit], 2);
        await tab.close();
    },

    "lines typed while a reload brings the game back, before its scripts or its code have come, play in their turn": async (open, engine) => {
        const {tour} = sessions;
        const delays = {};
        const slow = await serve(site, {delays});
        const tab = await open({site: slow});
        await play(tab, tour.slice(0, 7));
        // The page's scripts and the game's code from the network, not from
        // the kept files, each held back until a line is typed. Only
        // puppeteer's engines can type into a page that is still loading.
        const scriptsLate = engine !== "webkit";
        const held = scriptsLate ? ["scripts.js", "coingame.wasm"] : ["coingame.wasm"];
        await tab.evaluate(async (held) => {
            if (navigator.serviceWorker) {
                await navigator.serviceWorker.ready;
            }
            for (const name of await caches.keys()) {
                for (const file of held) {
                    await (await caches.open(name)).delete(file);
                }
            }
        }, held);
        const release = {};
        for (const file of held) {
            delays[file] = new Promise((released) => { release[file] = released; });
        }
        slow.requested.splice(0);
        // The kept screen shows at once, and stays until the game is back.
        const kept = screenAfter(tour.slice(0, 7));
        let step = 7;
        if (scriptsLate) {
            await tab.evaluate(() => setTimeout(() => location.reload()));
            const read = async (tab) => {
                try {
                    const [type, scripts, shown] = await tab.evaluate(() => [
                        performance.getEntriesByType("navigation")[0].type, window.coingameStart?.scriptsRan === true,
                        document.getElementById("screen-text").textContent]);
                    return [type, scripts, lines(shown)];
                } catch {
                    // Between two documents.
                    return null;
                }
            };
            await waitFor(tab, read, ["reload", false, kept], "the page read again, its scripts not yet come");
            await tab.evaluate(() => document.getElementById("line").focus());
            await typeLine(tab, tour[step][0]);
            assert.deepEqual(await read(tab), ["reload", false, kept], "the page before its scripts came");
            step += 1;
            release["scripts.js"]();
            await tab.started();
        } else {
            await tab.reload();
        }
        const loading = async () => [await restoredAndPauses(tab), await screen(tab),
            slow.requested.includes("/coingame.wasm")];
        await waitFor(tab, loading, [[false, 0], kept, true], "the game being brought back");
        await typeLine(tab, tour[step][0]);
        assert.deepEqual(await loading(), [[false, 0], kept, true], "the screen before the game's code came");
        release["coingame.wasm"]();
        // Shown once the game is back, as lines typed ahead: at once, then
        // the game's answers in turn.
        const typed = tour.slice(7, step + 1);
        const shown = transcript(tour.slice(0, 7)) + typed.map(([line]) => line + "\n").join("") +
            typed.map(([, output]) => output).join("");
        await waitForScreen(tab, lines(shown));
        // And the game plays on.
        const [next, output] = tour[step + 1];
        await typeLine(tab, next);
        await waitForScreen(tab, lines(shown + next + "\n" + output));
        await tab.close();
        stop(slow.server);
    },

    "a second tab plays a game of its own, and the first keeps its own": async (open) => {
        const {tour} = sessions;
        const first = await open();
        await play(first, tour.slice(0, 11));
        const second = await first.openBeside("?seed=1");
        await waitForNewGame(second, "the second tab's game");
        await play(second, sessions.number_guess_rules);
        await second.close();
        await first.reload();
        await waitForScreen(first, screenAfter(tour.slice(0, 11)));
        await play(first, tour, 11);
        await first.close();
    },

    "a game seeded by the clock comes back as itself, the game that ?seed= of its seed plays": async (open) => {
        const tab = await open({query: ""});
        await waitForPrompt(tab);
        for (const guess of ["2", "50"]) {
            await typeLine(tab, guess);
            await waitForPrompt(tab);
        }
        const before = await screen(tab);
        await tab.reload();
        await waitForScreen(tab, before);
        // The kept screen shows before the game is back, and a line typed
        // meanwhile shows once it is.
        await waitFor(tab, restoredAndPauses, [true, 0], "brought back");
        await typeLine(tab, "25");
        await waitForPrompt(tab);
        const after = await screen(tab);
        const {seed, addressSeed} = await keptRecord(tab);
        assert.equal(addressSeed, null);
        await tab.close();
        const seeded = await open({query: `?seed=${seed}`});
        for (const guess of ["2", "50", "25"]) {
            await waitForPrompt(seeded);
            await typeLine(seeded, guess);
        }
        await waitForScreen(seeded, after);
        await seeded.reload();
        await waitForScreen(seeded, after);
        await seeded.close();
    },

    "with storage off or full, the game plays as before, a reload starts a new one, and nothing errs": async (open, engine) => {
        const fill = () => {
            for (let size = 1 << 20; size >= 1; size >>= 2) {
                for (let count = 0; ; count++) {
                    try {
                        sessionStorage.setItem(`filler-${size}-${count}`, "x".repeat(size));
                    } catch {
                        break;
                    }
                }
            }
        };
        const cases = [
            {what: "storage full", fill},
            // Only puppeteer's engines can change the page before it runs.
            ...engine === "webkit" ? [] : [{what: "storage refused", beforeLoad: () => {
                Object.defineProperty(window, "sessionStorage", {get() {
                    throw new DOMException("The operation is insecure.", "SecurityError");
                }});
            }}],
        ];
        for (const {what, fill, beforeLoad} of cases) {
            const tab = await open({beforeLoad});
            if (fill) {
                await tab.evaluate(fill);
            }
            await play(tab, sessions.tour.slice(0, 11));
            await tab.reload();
            await waitForNewGame(tab, what);
            await play(tab, sessions.number_guess_example);
            await tab.close();
        }
    },

    "a damaged record, or one that another version of the page wrote, starts a new game without an error": async (open) => {
        const cases = {
            "cut short": (record) => JSON.stringify(record).slice(0, 40),
            "of another format": (record) => JSON.stringify({...record, format: record.format + 1}),
            "whose game wrote otherwise": (record) => JSON.stringify({...record, checkWhenKept: record.checkWhenKept ^ 1}),
            "with a line changed": (record) => JSON.stringify({...record,
                lines: record.lines.map((line, index) => (index === 5 ? {...line, text: "1\n"} : line))}),
            "not JSON": () => "coingame",
        };
        for (const [what, damage] of Object.entries(cases)) {
            const tab = await open();
            await play(tab, sessions.tour.slice(0, 11));
            const record = await keptRecord(tab);
            await tab.evaluate((text) => sessionStorage.setItem("coingame-game", text), damage(record));
            await tab.reload();
            await waitForNewGame(tab, what);
            await play(tab, sessions.number_guess_example);
            await tab.close({allow: IconCutShort});
        }
    },

    "a paste of lines into a selection keeps the text around it": async (open) => {
        const tab = await open();
        await waitForScreen(tab, screenAfter([menu]));
        // 1, a selected x, 9: pasting 2, a line break and 3 over the x
        // enters 12 and leaves 39 in the field.
        await tab.evaluate(() => {
            const field = document.getElementById("line");
            field.value = "1x9";
            field.setSelectionRange(1, 2);
        });
        await paste(tab, "2\n3");
        await waitForScreen(tab, screenAfter(sessions.no_choice));
        assert.equal(await fieldValue(tab), "39");
        await tab.close();
    },
};

// The windows the page is laid out in, each played in every engine that can
// make it: its size; phone: a phone's (touch where the engine emulates it,
// Chromium); fonts: a phone's (Noto Sans CJK JP and Noto Mono alone, as on
// Android) in place of the machine's; classicScrollbars: scrollbars that take
// room, as on a desktop; keyboard: the phone's own keyboard comes up once the
// field is tapped, making the window that much shorter (shrinks "window", as
// Firefox for Android does) or the part of it in view (shrinks "view", as
// Safari and Chrome do, which then pan to the field: faked, as no engine
// here has such a keyboard). What each expects: the smallest text, how the
// keys stand, and the help shown (with touch, and with a mouse).
const FourRows = [["1", "2", "3", "Backspace"], ["4", "5", "6", "-"], ["7", "8", "9", "0"], ["Enter"]];
const ThreeRows = [["1", "2", "3", "4", "5"], ["6", "7", "8", "9", "0"], ["-", "Backspace", "Enter"]];
const Keyboard = ["keyboard-help"];
const Touch = ["touch-help"];

const Layouts = [
    {name: "a phone upright, 320 × 568", width: 320, height: 568, phone: true, smallestText: 14, keys: FourRows, help: Touch},
    {name: "a phone upright, 375 × 667", width: 375, height: 667, phone: true, smallestText: 16, keys: FourRows,
        help: Touch, mouseHelp: Keyboard, everyEngine: true},
    {name: "a phone upright, 430 × 932", width: 430, height: 932, phone: true, smallestText: 16, keys: FourRows, help: Touch},
    {name: "a phone sideways, 568 × 320", width: 568, height: 320, phone: true, smallestText: 14, keys: ThreeRows, help: Touch},
    {name: "a phone sideways, 667 × 375", width: 667, height: 375, phone: true, smallestText: 14, keys: ThreeRows,
        help: Touch, mouseHelp: Keyboard, everyEngine: true},
    {name: "a phone sideways, 915 × 412", width: 915, height: 412, phone: true, smallestText: 14, keys: ThreeRows, help: Touch},
    // Short windows with a mouse: the help steps aside.
    ...[[320, 300], [568, 320], [640, 300]].map(([width, height]) => ({
        name: `a short window, ${width} × ${height}`, width, height, smallestText: 14, keys: ThreeRows, mouseHelp: [],
        everyEngine: true,
    })),
    // Classic scrollbars, which take room from the screen's text.
    ...[320, 360, 390, 420].flatMap((width) => ["machine", "phone"].map((fonts) => ({
        name: `classic scrollbars, ${width} × 640, the ${fonts}'s fonts`, width, height: 640, fonts, classicScrollbars: true,
        smallestText: 14, keys: FourRows, mouseHelp: Keyboard, everyEngine: true,
    }))),
    // The phone's own keyboard, upright and sideways, in both kinds of browser.
    ...[[360, 640, 290], [375, 667, 260], [390, 844, 300], [740, 360, 190], [844, 390, 200]].map(([width, height, keyboard]) => ({
        name: `a phone ${width < height ? "upright" : "sideways"}, ${width} × ${height}, its keyboard making the window ` +
            `${keyboard} shorter`,
        width, height, phone: true, touchOnly: true, smallestText: 14, keyboard: {shrinks: "window", height: keyboard},
        keys: width < height ? FourRows : ThreeRows, help: Touch,
    })),
    ...[[375, 667, 260], [568, 320, 190], [667, 375, 200], [740, 360, 190]].map(([width, height, keyboard]) => ({
        name: `a phone ${width < height ? "upright" : "sideways"}, ${width} × ${height}, its keyboard making the part in ` +
            `view ${keyboard} shorter, panned to the field`,
        width, height, phone: true, touchOnly: true, smallestText: 14, keyboard: {shrinks: "view", height: keyboard},
        keys: width < height ? FourRows : ThreeRows, help: Touch,
    })),
];

// The browsers a case needs beyond the engine's own: a phone's fonts, and
// classic scrollbars. A fontconfig of the phone's fonts alone; Android has
// no Noto Sans Mono CJK, which Debian's fonts-noto-cjk has too.
function browserSetup(engine, {fonts = "machine", classicScrollbars = false}) {
    let env = process.env;
    if (fonts === "phone") {
        const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-fonts-"));
        const config = path.join(folder, "fonts.conf");
        writeFileSync(config, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/noto</dir>
  <dir>/usr/share/fonts/truetype/noto</dir>
  <cachedir>${folder}/cache</cachedir>
  <selectfont><rejectfont>
    <pattern><patelt name="family"><string>Noto Sans Mono CJK JP</string></patelt></pattern>
    <glob>/usr/share/fonts/truetype/noto/NotoSansMono-*</glob>
  </rejectfont></selectfont>
  <alias><family>monospace</family><prefer><family>Noto Mono</family><family>Noto Sans CJK JP</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>Noto Sans CJK JP</family></prefer></alias>
  <alias><family>serif</family><prefer><family>Noto Sans CJK JP</family></prefer></alias>
</fontconfig>
`);
        env = {...env, FONTCONFIG_FILE: config};
    }
    return {key: `${fonts}${classicScrollbars ? ", classic scrollbars" : ""}`, env, classicScrollbars};
}

// How the page is laid out now: the screen's text size; the lines that carry
// columns (the menu, the balance, the yes/no choices, the prizes) and the
// page's own note, any of which shows on more than one row; where the
// menu's full-width digits stand; whether the latest character written,
// the input field and Enter are inside what is in view (box: the window's
// part that a phone's keyboard leaves, the whole window if not given);
// whether the page scrolls either way; the keys' smallest height, the keys
// row by row, the page's parts that overlap and the controls that another
// part covers; which help shows, on how many rows; and the help's keys and
// addresses, and the field's label, that break across rows.
function layout(tab, box = null) {
    return tab.evaluate((box) => {
        const shown = document.getElementById("screen-text");
        const nodes = [];
        for (const walker = document.createTreeWalker(shown, NodeFilter.SHOW_TEXT); walker.nextNode();) {
            nodes.push(walker.currentNode);
        }
        // The text node and offset of a place in the screen's whole text.
        const place = (index, start) => {
            for (const node of nodes) {
                if (index < node.length || (!start && index === node.length)) {
                    return [node, index];
                }
                index -= node.length;
            }
            throw new Error(`no place ${index} on the screen`);
        };
        const rangeOf = (start, end) => {
            const range = document.createRange();
            range.setStart(...place(start, true));
            range.setEnd(...place(end, false));
            return range;
        };
        // The rows that rectangles of text stand on: those that reach over
        // each other share one (text in another font, English in its own,
        // stands higher or lower in its row).
        const rowsOf = (rects) => {
            let rows = 0;
            let rowBottom = -Infinity;
            for (const {top, bottom} of [...rects].filter(({width}) => width > 0).sort((a, b) => a.top - b.top)) {
                if (top >= rowBottom - 0.5) {
                    rows += 1;
                }
                rowBottom = top >= rowBottom - 0.5 ? bottom : Math.max(rowBottom, bottom);
            }
            return rows;
        };
        const text = shown.textContent;
        const wrapped = [];
        let start = 0;
        for (const line of text.split("\n")) {
            if (/[０-９]を入力|枚ゲット|コインの枚数|^\[/.test(line) && rowsOf(rangeOf(start, start + line.length).getClientRects()) > 1) {
                wrapped.push(line);
            }
            start += line.length + 1;
        }
        const lastMenu = text.lastIndexOf("どれにしますか？");
        const digitsLeft = ["１", "２", "３", "４", "５"].map((digit) => {
            const at = text.indexOf(digit + "を入力", lastMenu);
            return rangeOf(at, at + 1).getBoundingClientRect().left;
        });
        const view = box ?? {top: 0, left: 0, bottom: innerHeight, right: innerWidth};
        const within = (rect, box) => rect.top >= box.top - 0.5 && rect.bottom <= box.bottom + 0.5 &&
            rect.left >= box.left - 0.5 && rect.right <= box.right + 0.5;
        const end = text.trimEnd().length;
        const latest = rangeOf(end - 1, end).getBoundingClientRect();
        const visible = (element) => element.getClientRects().length > 0;
        const keys = [...document.querySelectorAll(".keypad button")].filter(visible);
        const keyRows = [];
        for (const key of [...keys].sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top ||
            a.getBoundingClientRect().left - b.getBoundingClientRect().left)) {
            const top = Math.round(key.getBoundingClientRect().top);
            if (keyRows.at(-1)?.top !== top) {
                keyRows.push({top, keys: []});
            }
            keyRows.at(-1).keys.push(key.dataset.key);
        }
        const enter = document.querySelector('[data-key="Enter"]');
        const field = document.getElementById("line");
        // The page's parts by name, those that show.
        const parts = [["heading", document.querySelector("h1")], ["screen", document.getElementById("screen")],
            ...[...document.querySelectorAll(".help")].map((help) => [help.classList[1], help]),
            ["label", document.querySelector(".line label")], ["field", field],
            ...keys.map((key) => [`key ${key.dataset.key}`, key])].filter(([, element]) => visible(element));
        const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
        const overlapping = parts.flatMap(([name, element], index) => parts.slice(index + 1)
            .filter(([, other]) => overlaps(element.getBoundingClientRect(), other.getBoundingClientRect()))
            .map(([otherName]) => `${name} and ${otherName}`));
        // A control that another part lies over at its centre.
        const covered = parts.filter(([name]) => name === "field" || name.startsWith("key ")).filter(([, element]) => {
            const {left, top, width, height} = element.getBoundingClientRect();
            const found = document.elementFromPoint(left + width / 2, top + height / 2);
            return !element.contains(found);
        }).map(([name]) => name);
        const helps = [...document.querySelectorAll(".help")].filter(visible);
        return {
            textSize: parseFloat(getComputedStyle(shown).fontSize),
            wrapped,
            columnsApart: Math.max(...digitsLeft) - Math.min(...digitsLeft),
            inView: {
                latest: within(latest, view) && within(latest, document.getElementById("screen").getBoundingClientRect()),
                field: within(field.getBoundingClientRect(), view),
                enter: visible(enter) ? within(enter.getBoundingClientRect(), view) : "set aside",
            },
            scrolls: {
                sideways: document.documentElement.scrollWidth > innerWidth,
                down: document.documentElement.scrollHeight > innerHeight,
            },
            smallestKey: Math.min(...keys.map((key) => key.getBoundingClientRect().height)),
            keyRows: keyRows.map(({keys}) => keys),
            overlapping,
            covered,
            help: helps.map((help) => help.classList[1]),
            helpRows: Math.max(0, ...helps.map((help) => {
                const range = document.createRange();
                range.selectNodeContents(help);
                return rowsOf(range.getClientRects());
            })),
            brokenTokens: [...document.querySelectorAll(".help kbd, .help code, .line label")]
                .filter((token) => visible(token) && token.getClientRects().length > 1)
                .map((token) => token.textContent),
        };
    }, box);
}

// What a case makes sure of before it measures: the window (and the part of
// it in view) of the size it names, classic scrollbars taking room beside
// the screen, a phone's fonts in place of the machine's.
function conditions(tab) {
    return tab.evaluate(() => {
        const shown = document.getElementById("screen");
        const border = parseFloat(getComputedStyle(shown).borderLeftWidth) + parseFloat(getComputedStyle(shown).borderRightWidth);
        // A family is there when text in it is drawn otherwise than in the fallback.
        const context = document.createElement("canvas").getContext("2d");
        const width = (family) => {
            context.font = `20px ${family}`;
            return context.measureText("数字をタップ abc 123").width;
        };
        const has = (family) => width(`"${family}", cursive`) !== width("cursive") ||
            width(`"${family}", monospace`) !== width("monospace");
        return {
            window: `${innerWidth} × ${innerHeight}`,
            view: `${visualViewport.width} × ${visualViewport.height}`,
            scrollbar: shown.offsetWidth - shown.clientWidth - border,
            fonts: has("IPAGothic") ? "machine" : has("Noto Sans CJK JP") && has("Noto Mono") ? "phone" : "other",
        };
    });
}

// The part of the window in view, as a browser has it whose keyboard covers
// the window's foot and pans what is in view to the field (Safari, Chrome by
// default): no engine here can make it shorter than the window, so the
// browser's own visualViewport is replaced, before the page's scripts run,
// with a stand-in that is the same but for the keyboard's height, which
// window.showPhoneKeyboard(height) sets. As in those browsers, the window
// then keeps its size and hears nothing: the part in view tells of its
// resize and its scroll.
function keyboardOverView() {
    const own = window.visualViewport;
    const view = new EventTarget();
    let keyboard = 0;
    const properties = {
        width: () => own.width, height: () => own.height - keyboard, offsetLeft: () => own.offsetLeft,
        offsetTop: () => own.offsetTop + keyboard, pageLeft: () => own.pageLeft, pageTop: () => own.pageTop + keyboard,
        scale: () => own.scale,
    };
    for (const [name, get] of Object.entries(properties)) {
        Object.defineProperty(view, name, {get});
    }
    for (const type of ["resize", "scroll"]) {
        own.addEventListener(type, () => view.dispatchEvent(new Event(type)));
    }
    window.showPhoneKeyboard = (height) => {
        keyboard = height;
        view.dispatchEvent(new Event("resize"));
        view.dispatchEvent(new Event("scroll"));
    };
    Object.defineProperty(window, "visualViewport", {value: view, configurable: true});
}

// The phone's own keyboard up or down: the window shorter by its height, or
// the part in view shorter and panned to its foot, where the field is (the
// tab opened with keyboardOverView before it loaded).
async function phoneKeyboard(tab, {width, height, keyboard}, up) {
    const shorter = up ? keyboard.height : 0;
    let box = null;
    if (keyboard.shrinks === "window") {
        await tab.page.setViewport({width, height: height - shorter, isMobile: true, hasTouch: true, deviceScaleFactor: 2});
    } else {
        box = await tab.evaluate((shorter) => {
            showPhoneKeyboard(shorter);
            const view = window.visualViewport;
            return {top: view.offsetTop, left: 0, bottom: view.offsetTop + view.height, right: view.width};
        }, shorter);
    }
    // The browser tells the page of a new size at its next frame, and the
    // screen, made smaller, scrolls to its latest line at the frame's layout.
    await tab.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    return box;
}

// The screen made smaller while it shows the game's latest line at its foot:
// by the phone's own keyboard (either kind; Chromium, with touch), by a phone
// turned, by a window made shorter. Each after a new answer: as the game
// left the screen, and after the player scrolled back and then to the end
// again, the latest line must still show; scrolled back, the screen must
// stay where the player left it. The keyboard comes up sideways: upright,
// the keys' room goes to it and the screen keeps its size.
const MadeSmaller = [
    {name: "the phone's keyboard sideways, the window 190 shorter", width: 740, height: 360, phone: true,
        keyboard: {shrinks: "window", height: 190}},
    {name: "the phone's keyboard sideways, the part in view 200 shorter and panned to the field", width: 667,
        height: 375, phone: true, keyboard: {shrinks: "view", height: 200}},
    {name: "a phone sideways turned upright", width: 568, height: 320, phone: true, to: [320, 568]},
    {name: "a window made shorter", width: 640, height: 800, to: [640, 560]},
];

// The screen scrolled as the player scrolls it, each scroll told to the page
// by the frame after it.
const Scrolls = {
    "as the game left it": [],
    "scrolled back, then to the end": ["start", "end"],
    "scrolled back": ["start"],
};

async function scrollScreen(tab, to) {
    await tab.evaluate((to) => new Promise((scrolled) => {
        const shown = document.getElementById("screen");
        shown.scrollTop = to === "start" ? 0 : shown.scrollHeight;
        requestAnimationFrame(() => requestAnimationFrame(scrolled));
    }), to);
}

// The screen's height, whether its text is longer than that, whether its
// latest character shows (on the screen and in box, the part in view, or
// else the window), and whether it is scrolled to its start.
function screenShows(tab, box = null) {
    return tab.evaluate((box) => {
        const shown = document.getElementById("screen");
        // The last text that shows something, in whichever element of the screen holds it.
        let node = null;
        for (const walker = document.createTreeWalker(document.getElementById("screen-text"), NodeFilter.SHOW_TEXT);
            walker.nextNode();) {
            node = walker.currentNode.data.trim() ? walker.currentNode : node;
        }
        const end = node.data.trimEnd().length;
        const range = document.createRange();
        range.setStart(node, end - 1);
        range.setEnd(node, end);
        const latest = range.getBoundingClientRect();
        // What the screen shows of its text: inside its border.
        const top = shown.getBoundingClientRect().top + shown.clientTop;
        const view = box ?? {top: 0, bottom: innerHeight};
        return {
            height: shown.clientHeight,
            overflows: shown.scrollHeight > shown.clientHeight,
            latest: latest.top >= Math.max(view.top, top) - 0.5 &&
                latest.bottom <= Math.min(view.bottom, top + shown.clientHeight) + 0.5,
            atStart: shown.scrollTop === 0,
        };
    }, box);
}

for (const engine of options.engines.split(",")) {
    describe(engine, {skip: Engines[engine].unsupported?.()}, () => {
        // The engine's browsers, by what they were launched with.
        const browsers = new Map();
        let address;
        const browserFor = async (needs = {}) => {
            const setup = browserSetup(engine, needs);
            if (!browsers.has(setup.key)) {
                browsers.set(setup.key, await Engines[engine].launch(setup));
            }
            return browsers.get(setup.key);
        };
        before(async () => {
            address = await serve(site);
        });
        after(async () => {
            for (const browser of browsers.values()) {
                await browser.close();
            }
            stopAll();
        });
        for (const [name, run] of Object.entries(Sessions)) {
            test(`${engine}: ${name}`, async () => {
                const browser = await browserFor();
                // A case that fails leaves its tabs open: they go here, so
                // that the next case gets a session of WebKit's driver,
                // which holds one at a time.
                const tabs = [];
                try {
                    await run(async (tabOptions = {}) => {
                        const tab = await Engines[engine].open(browser, {site: address, ...tabOptions});
                        tabs.push(tab);
                        return tab;
                    }, engine);
                } finally {
                    await Promise.allSettled(tabs.map((tab) => tab.discard()));
                }
            });
        }
        // Chromium emulates the phone's touch screen, the others only its size.
        const touch = engine === "chromium";
        for (const layoutCase of Layouts.filter(({everyEngine, touchOnly}) => touch || (everyEngine && !touchOnly))) {
            const {name, width, height, phone = false, fonts = "machine", classicScrollbars = false, keyboard = null,
                smallestText, keys} = layoutCase;
            const withTouch = touch && phone;
            const help = withTouch ? layoutCase.help : layoutCase.mouseHelp;
            test(`${engine}: ${name}: text of ${smallestText} px or more, columns on one row and lined up, the latest ` +
                 `line, the field and Enter in view, nothing scrolls the page, nothing over anything`, async () => {
                const browser = await browserFor({fonts, classicScrollbars});
                const tab = await Engines[engine].open(browser, {site: address, viewport: {width, height, touch: withTouch},
                    beforeLoad: keyboard?.shrinks === "view" ? keyboardOverView : null});
                try {
                    const made = await conditions(tab);
                    assert.equal(made.window, `${width} × ${height}`, "the window");
                    assert.equal(made.fonts, fonts, "the fonts");
                    assert.ok(classicScrollbars ? made.scrollbar > 0 : true, `a scrollbar ${made.scrollbar} px wide`);
                    const expected = (keyRows, help, enter = true) => ({
                        wrapped: [], inView: {latest: true, field: true, enter}, scrolls: {sideways: false, down: false},
                        keyRows, overlapping: [], covered: [], help, brokenTokens: [],
                    });
                    const check = async (what, box, shownKeys, shownHelp, enter) => {
                        const {textSize, columnsApart, smallestKey, helpRows, ...shown} = await layout(tab, box);
                        assert.deepEqual(shown, expected(shownKeys, shownHelp, enter), what);
                        assert.ok(textSize >= smallestText, `${what}: text of ${textSize} px`);
                        assert.ok(columnsApart <= 1, `${what}: the menu's columns ${columnsApart} px apart`);
                        assert.ok(shownKeys.length === 0 || smallestKey >= 44, `${what}: a key ${smallestKey} px tall`);
                        assert.ok(helpRows <= 2, `${what}: help on ${helpRows} rows`);
                    };
                    const rideQuestion = 10;
                    if (keyboard) {
                        await play(tab, sessions.tour.slice(0, 1));
                        await tab.page.tap("#line");
                        const box = await phoneKeyboard(tab, layoutCase, true);
                        const {window, view} = await conditions(tab);
                        assert.deepEqual({window, view}, keyboard.shrinks === "window" ?
                            {window: `${width} × ${height - keyboard.height}`, view: `${width} × ${height - keyboard.height}`} :
                            {window: `${width} × ${height}`, view: `${width} × ${height - keyboard.height}`}, "the keyboard up");
                        await check("the keyboard up at the menu", box, [], [], "set aside");
                        // Typed on the phone's keyboard, ended with its Enter.
                        for (let count = 1; count < rideQuestion; count++) {
                            await play(tab, sessions.tour.slice(0, count + 1), count);
                            await check(`the keyboard up, after ${count} answers`, box, [], [], "set aside");
                        }
                        const screenshot = keyboard.shrinks === "window" &&
                            options[{390: "keyboard-screenshot", 740: "keyboard-sideways-screenshot"}[width]];
                        if (screenshot) {
                            await tab.page.screenshot({path: screenshot});
                        }
                        await phoneKeyboard(tab, layoutCase, false);
                        await check("the keyboard down again", null, keys, help);
                    } else {
                        await tab.evaluate(() => document.getElementById("line").focus());
                        // At the ride question's choices, and after the farewell, with the page's note.
                        for (const [first, last] of [[0, rideQuestion], [rideQuestion, sessions.tour.length]]) {
                            await play(tab, sessions.tour.slice(0, last), first);
                            if (last === sessions.tour.length) {
                                await gameEnds(tab);
                                await waitForScreen(tab, lines(transcript(sessions.tour) + NewGameNote));
                            }
                            await check(`after ${last} steps`, null, keys, help);
                        }
                    }
                    if (engine === "chromium" && width === 667 && !keyboard && options["sideways-screenshot"]) {
                        await tab.page.screenshot({path: options["sideways-screenshot"]});
                    }
                } catch (error) {
                    await tab.discard();
                    throw error;
                }
                await tab.close();
            });
        }
        for (const madeSmaller of MadeSmaller.filter(({keyboard}) => touch || !keyboard)) {
            const {name, width, height, phone = false, keyboard = null, to = null} = madeSmaller;
            test(`${engine}: the screen made smaller by ${name}: its latest line stays in view, unless scrolled back`, async () => {
                const browser = await browserFor();
                const tab = await Engines[engine].open(browser, {site: address, viewport: {width, height, touch: touch && phone},
                    beforeLoad: keyboard?.shrinks === "view" ? keyboardOverView : null});
                // Made smaller or back to its size; the part in view, if the keyboard makes it smaller.
                const smaller = async (made) => {
                    if (keyboard) {
                        return phoneKeyboard(tab, madeSmaller, made);
                    }
                    const size = made ? to : [width, height];
                    await tab.resize(...size);
                    // A frame resized from within takes its new size a while later.
                    await waitFor(tab, (tab) => tab.evaluate(() => [innerWidth, innerHeight]), size, "the window's size");
                    await tab.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
                    return null;
                };
                try {
                    if (keyboard) {
                        await tab.page.tap("#line");
                    } else {
                        await tab.evaluate(() => document.getElementById("line").focus());
                    }
                    // Both rules screens and the menus fill the screen; each case follows a new answer.
                    const {tour} = sessions;
                    let step = 5;
                    await play(tab, tour.slice(0, step));
                    for (const [what, scrolls] of Object.entries(Scrolls)) {
                        await play(tab, tour.slice(0, step + 1), step);
                        step += 1;
                        const before = await screenShows(tab);
                        assert.deepEqual([before.overflows, before.latest], [true, true], `${what}: the screen full, at its end`);
                        for (const to of scrolls) {
                            await scrollScreen(tab, to);
                        }
                        const after = await screenShows(tab, await smaller(true));
                        assert.ok(after.height < before.height, `${what}: the screen ${before.height} px tall, then ${after.height}`);
                        assert.deepEqual({latest: after.latest, atStart: after.atStart},
                            scrolls.at(-1) === "start" ? {latest: false, atStart: true} : {latest: true, atStart: false}, what);
                        await smaller(false);
                    }
                } catch (error) {
                    await tab.discard();
                    throw error;
                }
                await tab.close();
            });
        }
    });
}

describe("chromium alone", {skip: !options.engines.split(",").includes("chromium")}, () => {
    let browser;
    let served;
    const open = (tabOptions = {}) => Engines.chromium.open(browser, {site: served, ...tabOptions});
    before(async () => {
        served = await serve(site);
        browser = await Engines.chromium.launch();
    });
    after(async () => {
        await browser?.close();
        stopAll();
    });

    // Where the menu's full-width digits stand, and the widths of a full-width
    // digit and of two half-width ones, in the first menu on the screen.
    function menuColumns(tab) {
        return tab.evaluate(() => {
            // The text node that holds the first of a text, and where.
            const find = (wanted) => {
                for (const walker = document.createTreeWalker(document.getElementById("screen-text"), NodeFilter.SHOW_TEXT);
                    walker.nextNode();) {
                    const at = walker.currentNode.data.indexOf(wanted);
                    if (at !== -1) {
                        return [walker.currentNode, at];
                    }
                }
                throw new Error(`no ${wanted} on the screen`);
            };
            const rectOf = ([text, start], length) => {
                const range = document.createRange();
                range.setStart(text, start);
                range.setEnd(text, start + length);
                return range.getBoundingClientRect();
            };
            const digits = ["１", "２", "３", "４", "５"].map((digit) => rectOf(find(digit + "を入力"), 1));
            const balance = rectOf(find("20"), 2);
            return {digitsLeft: digits.map((rect) => rect.left), fullWidth: digits[0].width, twoHalfWidths: balance.width};
        });
    }

    test("the menu's dotted leaders line up, as on a console; a screenshot mid-game", async () => {
        const tab = await open();
        await play(tab, sessions.tour.slice(0, 1));
        const {digitsLeft, fullWidth, twoHalfWidths} = await menuColumns(tab);
        assert.deepEqual(digitsLeft, Array(5).fill(digitsLeft[0]));
        assert.ok(Math.abs(fullWidth - twoHalfWidths) < 0.01, `full width ${fullWidth}, two half widths ${twoHalfWidths}`);
        await play(tab, sessions.tour.slice(0, 9));
        if (options.screenshot) {
            await tab.page.screenshot({path: options.screenshot});
        }
        await tab.close();
    });

    test("a page frozen in the background and resumed, as a phone does, plays on", async () => {
        const tab = await open();
        const {tour} = sessions;
        await play(tab, tour.slice(0, 7));
        const lifecycle = await tab.page.createCDPSession();
        await tab.evaluate(() => {
            window.freezes = 0;
            document.addEventListener("freeze", () => { window.freezes += 1; });
        });
        await lifecycle.send("Page.setWebLifecycleState", {state: "frozen"});
        await lifecycle.send("Page.setWebLifecycleState", {state: "active"});
        assert.equal(await tab.evaluate(() => window.freezes), 1, "the page was frozen");
        await play(tab, tour, 7);
        await gameEnds(tab);
        await waitForScreen(tab, lines(transcript(tour) + NewGameNote));
        await tab.close();
    });

    // Whether the last character written and the Enter key are inside the
    // window, and the page is no wider than the window.
    function inView(tab) {
        return tab.evaluate(() => {
            const shown = document.getElementById("screen");
            // The last text node with more than blanks in it.
            const walker = document.createTreeWalker(document.getElementById("screen-text"), NodeFilter.SHOW_TEXT);
            let text = null;
            while (walker.nextNode()) {
                text = walker.currentNode.data.trim() === "" ? text : walker.currentNode;
            }
            const range = document.createRange();
            const end = text.data.trimEnd().length;
            range.setStart(text, end - 1);
            range.setEnd(text, end);
            const within = (rect, box) => rect.top >= box.top && rect.bottom <= box.bottom && rect.left >= box.left &&
                rect.right <= box.right;
            const viewport = {top: 0, left: 0, bottom: innerHeight, right: innerWidth};
            const prompt = range.getBoundingClientRect();
            const enter = document.querySelector('[data-key="Enter"]').getBoundingClientRect();
            return {
                prompt: within(prompt, viewport) && within(prompt, shown.getBoundingClientRect()),
                enter: within(enter, viewport),
                sideways: document.documentElement.scrollWidth > innerWidth,
            };
        });
    }

    async function tapLine(tab, keys) {
        for (const key of [...keys, "Enter"]) {
            await (await tab.page.$(`[data-key="${key}"]`)).tap();
        }
    }

    for (const device of ["Pixel 5", "iPhone SE"]) {
        test(`${device}: a number-guessing game by taps alone, with a negative guess and a Backspace`, async () => {
            const tab = await open({device});
            const keys = await tab.page.$$eval(".keypad button", (buttons) => buttons.map((button) => {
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
                await waitForScreen(tab, screenAfter(steps.slice(0, count)));
                assert.deepEqual(await inView(tab), {prompt: true, enter: true, sideways: false}, `after step ${count}`);
                if (count === 4 && device === "Pixel 5" && options["phone-screenshot"]) {
                    await tab.page.screenshot({path: options["phone-screenshot"]});
                }
                if (count < steps.length) {
                    const typed = steps[count][0];
                    await tapLine(tab, taps[typed] ?? [...typed]);
                }
            }
            // Taps leave the focus where it was, and the phone's keyboard closed.
            assert.equal(await tab.evaluate(() => document.activeElement === document.body), true, "the focus after taps");
            await tab.close();
        });
    }

    test("a screen reader is told of each new line, finds the latest prompt in the log, and axe-core finds no violation", async () => {
        const tab = await open();
        await play(tab, sessions.number_guess_example.slice(0, 2));
        const client = await tab.page.createCDPSession();
        const {nodes} = await client.send("Accessibility.getFullAXTree");
        const log = nodes.find((node) => node.role?.value === "log");
        assert.ok(log, "no log in the accessibility tree");
        const live = Object.fromEntries((log.properties ?? []).map(({name, value}) => [name, value.value]));
        assert.equal(live.live, "polite", "how the log's new lines are announced");
        const snapshot = await tab.page.accessibility.snapshot({root: await tab.page.$("#screen"), interestingOnly: false});
        const names = [];
        const collect = (node) => {
            names.push(node.name ?? "");
            (node.children ?? []).forEach(collect);
        };
        collect(snapshot);
        assert.ok(names.join("").includes("いくつだと思いますか？"), names.join("|").slice(-200));
        const field = await tab.page.accessibility.snapshot({root: await tab.page.$("#line")});
        assert.equal(field.name, "入力");
        await tab.page.evaluate(readFileSync(require.resolve("axe-core/axe.min.js"), "utf8"));
        const {violations} = await tab.page.evaluate(() => axe.run());
        assert.deepEqual(violations.map(({id, nodes}) => `${id}: ${nodes.map((node) => node.target).join(", ")}`), []);
        await tab.close();
    });

    test("the accessibility tree after a game: the log's text, every line in order, without leaders, aligning blanks or echoed lines; the keys' names a Japanese voice says; a polite status that tells what a key did", async () => {
        const tab = await open();
        // The tour but its farewell: two games, the menu after each.
        const steps = sessions.tour.slice(0, -1);
        await play(tab, steps);
        const client = await tab.page.createCDPSession();
        const {nodes} = await client.send("Accessibility.getFullAXTree");
        const byId = new Map(nodes.map((node) => [node.nodeId, node]));
        // The text of the log's static text nodes that are not left out.
        const texts = [];
        const collect = (node) => {
            if (node.ignored) {
                return;
            }
            if (node.role?.value === "StaticText") {
                texts.push(node.name.value);
            }
            (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).forEach(collect);
        };
        collect(nodes.find((node) => node.role?.value === "log"));
        assert.equal(texts.join(""), steps.map(([, output]) => spoken(output)).join(""));
        const keys = nodes.filter((node) => node.role?.value === "button" && !node.ignored);
        assert.deepEqual(keys.map((node) => node.name.value),
            ["1", "2", "3", "1文字消す", "4", "5", "6", "マイナス", "7", "8", "9", "0", "エンター"]);
        const status = nodes.find((node) => node.role?.value === "status");
        assert.ok(status, "no status in the accessibility tree");
        const live = Object.fromEntries((status.properties ?? []).map(({name, value}) => [name, value.value]));
        assert.equal(live.live, "polite", "how the keys' status is told");
        await tab.close();
    });

    // The width and height a PNG's header gives.
    function pngSize(bytes) {
        assert.deepEqual([...bytes.subarray(1, 4)], [0x50, 0x4e, 0x47], "not a PNG");
        return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
    }

    test("the page links a manifest whose icons are PNGs of the sizes it names", async () => {
        const tab = await open();
        const href = await tab.page.$eval('link[rel="manifest"]', (link) => link.href);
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
        await tab.close();
    });

    function keptFiles(tab) {
        return tab.evaluate(() => caches.keys());
    }

    function cacheName(folder) {
        return readFileSync(path.join(folder, "sw.js"), "utf8").match(/const CacheName = "([^"]+)"/)[1];
    }

    // Served at the root and from a folder below it, as a host may serve the
    // unpacked zip.
    for (const below of ["", "/games/coin"]) {
        test(`served at ${below || "the root"}: with the network gone, a reload plays seed 1 from the kept files`, async () => {
            const own = await serve(site, {below});
            const tab = await open({site: own});
            await waitFor(tab, keptFiles, [cacheName(site)], "the caches");
            await waitFor(tab, (tab) => tab.evaluate(() => navigator.serviceWorker.controller !== null), true,
                "a service worker controls the page");
            stop(own.server);
            await tab.page.setOfflineMode(true);
            await tab.page.reload();
            await tab.started();
            await play(tab, sessions.guess_at_once);
            await tab.close();
        });
    }

    test("a visit with the files kept plays from them and asks the network for none but the service worker", async () => {
        const own = await serve(site);
        const tab = await open({site: own});
        await waitFor(tab, keptFiles, [cacheName(site)], "the caches");
        await waitFor(tab, (tab) => tab.evaluate(() => navigator.serviceWorker.controller !== null), true,
            "a service worker controls the page");
        own.requested.splice(0);
        await tab.page.reload();
        await tab.started();
        await play(tab, sessions.guess_at_once);
        assert.deepEqual(own.requested.filter((name) => name !== "/sw.js"), []);
        await tab.close();
        stop(own.server);
    });

    test("the offline list names every file of the site, the page too, but the service worker, the license and the compressed copies", async () => {
        const files = readFileSync(path.join(site, "sw.js"), "utf8").match(/const SiteFiles = \[(.*)\];/)[1]
            .split(", ").map((name) => JSON.parse(name));
        const expected = ["./", ...readdirSync(site)
            .filter((name) => !["sw.js", "LICENSE.txt"].includes(name) && !/\.(gz|br)$/.test(name))];
        assert.deepEqual(files.sort(), expected.sort());
    });

    // A host may let browsers keep its files for a while; the offline cache
    // of a new build must still hold the new files, the page's own among
    // them: what marks each file changed, and how the page shows the change.
    const Rebuilds = [
        {file: "scripts.js", mark: "\nwindow.rebuilt = true;\n", kept: ["scripts.js"],
            reloaded: () => window.rebuilt === true},
        {file: "index.html", mark: "\n<!-- rebuilt -->\n", kept: ["./", "index.html"],
            reloaded: () => new XMLSerializer().serializeToString(document).includes("<!-- rebuilt -->")},
    ];
    for (const headers of [{}, {"Cache-Control": "max-age=86400"}]) {
        const sent = headers["Cache-Control"] ? `Cache-Control: ${headers["Cache-Control"]}` : "no Cache-Control";
        for (const {file, mark, kept, reloaded} of Rebuilds) {
            test(`with ${sent}, a rebuild that changes ${file} alone gets a cache of the new files and drops the old one`, async () => {
                const folder = siteWithout();
                try {
                    const own = await serve(folder, {headers});
                    const tab = await open({site: own});
                    const oldCache = cacheName(folder);
                    await waitFor(tab, keptFiles, [oldCache], "the caches");
                    // The rebuild: a changed file and the service worker made anew.
                    appendFileSync(path.join(folder, file), mark);
                    const files = readFileSync(path.join(folder, "sw.js"), "utf8").match(/const SiteFiles = \[(.*)\];/)[1]
                        .split(", ").map((name) => JSON.parse(name)).filter((name) => name !== "./");
                    execFileSync("cmake", [`-DSITE=${folder}`, `-DFILES=${files.join(":")}`,
                        `-DTEMPLATE=${path.join(source, "web/sw.js.in")}`, `-DVERSION=${oldCache.split("-")[1]}`,
                        "-P", path.join(source, "web/service-worker.cmake")]);
                    const newCache = cacheName(folder);
                    assert.notEqual(newCache, oldCache);
                    // The browser looks for a new service worker, as it does when
                    // the player comes back.
                    await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
                    await waitFor(tab, keptFiles, [newCache], "the caches");
                    for (const name of kept) {
                        const text = await tab.evaluate(async (cache, name) =>
                            (await (await caches.open(cache)).match(name)).text(), newCache, name);
                        assert.ok(text.endsWith(mark), `the new cache keeps the old ${name}`);
                    }
                    if (!headers["Cache-Control"]) {
                        await tab.page.reload();
                        await tab.started();
                        assert.equal(await tab.evaluate(reloaded), true, `the reload did not serve the new ${file}`);
                    }
                    await tab.close();
                    stop(own.server);
                } finally {
                    rmSync(folder, {recursive: true});
                }
            });
        }
    }

    test("the zip, unpacked into an empty folder and served alone, plays", async () => {
        assert.ok(options.zip && existsSync(options.zip), `no zip at ${options.zip}`);
        const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-zip-"));
        try {
            execFileSync("python3", ["-m", "zipfile", "-e", options.zip, folder]);
            assert.equal(readFileSync(path.join(folder, "LICENSE.txt"), "utf8"),
                readFileSync(path.join(source, "LICENSE"), "utf8"), "the zip's license");
            const own = await serve(folder);
            const tab = await open({site: own});
            await play(tab, sessions.guess_at_once);
            await tab.close();
            stop(own.server);
        } finally {
            rmSync(folder, {recursive: true});
        }
    });

    // The time, taken in the page, from a paste of count lines that select
    // nothing to the farewell on the screen; the best of two games.
    async function pasteTime(count) {
        const times = [];
        for (let game = 0; game < 2; game++) {
            const tab = await open();
            await waitForScreen(tab, screenAfter([menu]));
            times.push(await pasteToFarewell(tab, count));
            const shownLines = await tab.evaluate(() => window.coingameForTests.screen.text().split("\n").length);
            assert.ok(shownLines <= 2001, `the screen keeps ${shownLines} lines`);
            await tab.close();
        }
        return Math.min(...times);
    }

    test("a paste of 100,000 lines costs at most 30 times one of 10,000 (linear: about 10), with the scrollback bounded", async () => {
        const small = await pasteTime(10000);
        const large = await pasteTime(100000);
        assert.ok(large <= 30 * small, `100,000 lines took ${large.toFixed(0)} ms, 10,000 took ${small.toFixed(0)} ms`);
    });

    // What the bytes loaded at start may add up to: 140 KB today, with room.
    const StartBytesBudget = 200 * 1024;

    // One mobile audit (a mid phone on a slow 4G link). Its performance score
    // moves with the machine's load and is measured by the benchmark; the
    // rest and the audits below are facts about the files.
    test("Lighthouse: accessibility, best practices and SEO 1.0; nothing blocks the first paint, the bytes at start stay within budget, every image is sized, no console error", async () => {
        // Both are ES modules, which Node.js 18 cannot require().
        const {default: lighthouse} = await import(require.resolve("lighthouse"));
        const chrome = await launchForLighthouse(["--headless=new", ...ChromiumFlags]);
        try {
            const {lhr} = await lighthouse(`${served.address}/`, {port: chrome.port, logLevel: "error"});
            for (const category of ["accessibility", "best-practices", "seo"]) {
                assert.equal(lhr.categories[category].score, 1, `${category}: ${JSON.stringify(
                    lhr.categories[category].auditRefs.filter(({id}) => lhr.audits[id].score !== null &&
                        lhr.audits[id].score < 1).map(({id}) => id))}`);
            }
            const audits = lhr.audits;
            assert.deepEqual(audits["render-blocking-resources"].details?.items ?? [], [], "render-blocking resources");
            assert.ok(audits["total-byte-weight"].numericValue <= StartBytesBudget,
                `${audits["total-byte-weight"].numericValue} bytes loaded at start`);
            assert.equal(audits["unsized-images"].score, 1, "images without a size");
            assert.equal(audits["errors-in-console"].score, 1, JSON.stringify(audits["errors-in-console"].details?.items));
            console.log(`# Lighthouse: ${audits["total-byte-weight"].numericValue} bytes at start`);
        } finally {
            await chrome.kill();
        }
    });
});

// What the site and its zip give a static host to send compressed: a gzip
// and a Brotli copy of each file a browser loads but the images, each the
// file beside it, so that no host sends an old copy of a new file.
describe("the compressed copies", () => {
    function checkCopies(folder, what) {
        const names = readdirSync(folder).sort();
        const compressible = names.filter((name) => !/\.(png|gz|br|txt)$/.test(name));
        assert.deepEqual(names.filter((name) => /\.(gz|br)$/.test(name)),
            compressible.flatMap((name) => [`${name}.br`, `${name}.gz`]).sort(), `${what}: the copies`);
        for (const name of compressible) {
            const file = readFileSync(path.join(folder, name));
            for (const [suffix, decompress] of [[".gz", gunzipSync], [".br", brotliDecompressSync]]) {
                assert.ok(decompress(readFileSync(path.join(folder, name + suffix))).equals(file),
                    `${what}: ${name}${suffix} is not ${name}`);
            }
        }
    }

    test("each copy, in the site and in the zip, decompresses to the file beside it", () => {
        checkCopies(site, "the site");
        assert.ok(options.zip && existsSync(options.zip), `no zip at ${options.zip}`);
        const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-zip-"));
        try {
            execFileSync("python3", ["-m", "zipfile", "-e", options.zip, folder]);
            checkCopies(folder, "the zip");
        } finally {
            rmSync(folder, {recursive: true});
        }
    });
});

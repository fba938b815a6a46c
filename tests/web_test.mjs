// Plays the web page in three browser engines from Debian: Chromium and
// Firefox driven by puppeteer-core, WebKit by its own WebDriver (run this
// under xvfb-run). Every page load must be free of errors and
// Content-Security-Policy violations.
//
// In each engine, the table of sessions below: the tour, the worked
// examples, a refusal with its bell and pause, lines typed ahead, game over
// and a new game, quit, Backspace, Ctrl+D and Ctrl+Z, the on-screen keys,
// paste; and the page's layout on phones held upright and sideways (in
// Chromium on five phones, with touch; in the others on one each way). A
// failure names its engine.
//
// In Chromium alone, what only its driver can do: the menu's columns and the
// screenshots, phones (puppeteer's KnownDevices, tapped), a screen reader's
// view (the accessibility tree over CDP), axe-core, the offline reload and
// the service worker (the network switched off), the app manifest, the zip,
// the shape of a huge paste's cost, and Lighthouse's accessibility, best
// practices and SEO with the audits that are facts about the files.
// Speed is measured by bench/web_bench.mjs, not here.
//
//   xvfb-run -a node tests/web_test.mjs --site build-web/web/site --zip build-web/coingame-1.0.0-web.zip
//                                       [--screenshot FILE] [--phone-screenshot FILE] [--sideways-screenshot FILE]
//                                       [--engines chromium,firefox]

import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync} from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import {parseArgs} from "node:util";

import {ChromiumFlags, Engines, NewGameNote, events, gameEnds, lines, paste, pasteToFarewell, play, require, screen,
    screenAfter, serve, sessions, stop, stopAll, transcript, typeLine, waitFor, waitForScreen} from "./web_page.mjs";

const {values: options} = parseArgs({
    options: {
        site: {type: "string"}, zip: {type: "string"}, screenshot: {type: "string"},
        "phone-screenshot": {type: "string"}, "sideways-screenshot": {type: "string"}, engines: {type: "string", default: Object.keys(Engines).join(",")},
    },
    // node --test options such as --test-name-pattern pass through.
    strict: false,
});
const site = path.resolve(options.site);
assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}`);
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

const [menu] = sessions.quit;
const [, numberGuessRules] = sessions.number_guess_rules;
const Farewell = "\n終了します。\n\n";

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
        assert.equal(await tab.evaluate(() => window.coingame.screen.bells), 1);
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

    "three files after the page: its code, started inline ahead of them, fetched once for every game of the visit": async (open) => {
        const tab = await open();
        await play(tab, sessions.quit);
        await gameEnds(tab);
        await typeLine(tab, "");
        await waitForScreen(tab, lines(transcript(sessions.quit) + NewGameNote + "\n" + menu[1]));
        const fetched = await tab.evaluate(() => performance.getEntriesByType("resource")
            .filter(({name}) => name.endsWith("/coingame.wasm")).map(({initiatorType}) => initiatorType));
        assert.deepEqual(fetched, ["fetch"]);
        // The style and the first script inline, let in by their hashes.
        assert.deepEqual(await tab.evaluate(() => ({
            scripts: [...document.scripts].map((script) => script.src ? script.src.split("/").pop() :
                script.text.includes("compileStreaming(fetch(\"coingame.wasm\"") ? "inline: compiles" : "inline"),
            stylesheets: document.querySelectorAll("link[rel=stylesheet]").length,
            styles: document.querySelectorAll("style").length,
        })), {scripts: ["inline: compiles", "coingame.js", "scripts.js"], stylesheets: 0, styles: 1});
        assert.match(tab.site.policy,
            /script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+\/]{43}='; style-src 'self' 'sha256-[A-Za-z0-9+\/]{43}=';/);
        await tab.close();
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

// Phones held upright and sideways: the smallest text each must show at
// least, and whether every engine plays it (one of each way) or Chromium
// alone, which emulates a touch screen too.
const Phones = [
    {name: "upright, 320 × 568", width: 320, height: 568, smallestText: 14},
    {name: "upright, 375 × 667", width: 375, height: 667, smallestText: 16, everyEngine: true},
    {name: "upright, 430 × 932", width: 430, height: 932, smallestText: 16},
    {name: "sideways, 568 × 320", width: 568, height: 320, smallestText: 14},
    {name: "sideways, 667 × 375", width: 667, height: 375, smallestText: 14, everyEngine: true},
    {name: "sideways, 915 × 412", width: 915, height: 412, smallestText: 14},
];

// How the page is laid out now: the screen's text size; the lines that carry
// columns (the menu, the balance, the yes/no choices, the prizes) and the
// page's own note, any of which shows on more than one row; where the
// menu's full-width digits stand; whether the latest character written,
// the input field and Enter are inside the window; whether the page scrolls
// either way; the keys' smallest height and how many overlap; which help
// shows; and the help's keys and addresses, and the field's label, that
// break across rows.
function layout(tab) {
    return tab.evaluate(() => {
        const shown = document.getElementById("screen");
        const nodes = [...shown.childNodes];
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
        const rows = (range) => new Set([...range.getClientRects()].filter(({width}) => width > 0)
            .map(({top}) => Math.round(top))).size;
        const text = shown.textContent;
        const wrapped = [];
        let start = 0;
        for (const line of text.split("\n")) {
            if (/[０-９]を入力|枚ゲット|コインの枚数|^\[/.test(line) && rows(rangeOf(start, start + line.length)) > 1) {
                wrapped.push(line);
            }
            start += line.length + 1;
        }
        const lastMenu = text.lastIndexOf("どれにしますか？");
        const digitsLeft = ["１", "２", "３", "４", "５"].map((digit) => {
            const at = text.indexOf(digit + "を入力", lastMenu);
            return rangeOf(at, at + 1).getBoundingClientRect().left;
        });
        const window = {top: 0, left: 0, bottom: innerHeight, right: innerWidth};
        const within = (rect, box) => rect.top >= box.top - 0.5 && rect.bottom <= box.bottom + 0.5 &&
            rect.left >= box.left - 0.5 && rect.right <= box.right + 0.5;
        const end = text.trimEnd().length;
        const latest = rangeOf(end - 1, end).getBoundingClientRect();
        const visible = (element) => getComputedStyle(element).display !== "none";
        const keys = [...document.querySelectorAll(".keypad button")].map((key) => key.getBoundingClientRect());
        return {
            textSize: parseFloat(getComputedStyle(shown).fontSize),
            wrapped,
            columnsApart: Math.max(...digitsLeft) - Math.min(...digitsLeft),
            inWindow: {
                latest: within(latest, window) && within(latest, shown.getBoundingClientRect()),
                field: within(document.getElementById("line").getBoundingClientRect(), window),
                enter: within(document.querySelector('[data-key="Enter"]').getBoundingClientRect(), window),
            },
            scrolls: {
                sideways: document.documentElement.scrollWidth > innerWidth,
                down: document.documentElement.scrollHeight > innerHeight,
            },
            smallestKey: Math.min(...keys.map(({height}) => height)),
            overlappingKeys: keys.flatMap((key, index) => keys.slice(index + 1).filter((other) =>
                key.left < other.right && other.left < key.right && key.top < other.bottom && other.top < key.bottom))
                .length,
            help: [...document.querySelectorAll(".help")].filter(visible).map((help) => help.classList[1]),
            brokenTokens: [...document.querySelectorAll(".help kbd, .help code, .line label")]
                .filter((token) => visible(token.parentElement) && token.getClientRects().length > 1)
                .map((token) => token.textContent),
        };
    });
}

for (const engine of options.engines.split(",")) {
    describe(engine, {skip: Engines[engine].unsupported?.()}, () => {
        let browser;
        let address;
        before(async () => {
            address = await serve(site);
            browser = await Engines[engine].launch();
        });
        after(async () => {
            await browser?.close();
            stopAll();
        });
        for (const [name, run] of Object.entries(Sessions)) {
            test(`${engine}: ${name}`, () => run((tabOptions = {}) => Engines[engine].open(browser, {site: address, ...tabOptions})));
        }
        // Chromium emulates the phone's touch screen, the others only its size.
        const touch = engine === "chromium";
        for (const phone of Phones.filter(({everyEngine}) => everyEngine || engine === "chromium")) {
            test(`${engine}: a phone ${phone.name}: text of ${phone.smallestText} px or more, columns on one row and ` +
                 `lined up, the latest line, the field and Enter in the window, nothing scrolls`, async () => {
                const {width, height, smallestText} = phone;
                const tab = await Engines[engine].open(browser, {site: address, viewport: {width, height, touch}});
                await tab.evaluate(() => document.getElementById("line").focus());
                const expected = {
                    wrapped: [], inWindow: {latest: true, field: true, enter: true},
                    scrolls: {sideways: false, down: false}, overlappingKeys: 0,
                    help: [touch ? "touch-help" : "keyboard-help"], brokenTokens: [],
                };
                // At the ride question's choices, and after the farewell, with the page's note.
                const rideQuestion = 10;
                for (const [first, last] of [[0, rideQuestion], [rideQuestion, sessions.tour.length]]) {
                    await play(tab, sessions.tour.slice(0, last), first);
                    if (last === sessions.tour.length) {
                        await gameEnds(tab);
                        await waitForScreen(tab, lines(transcript(sessions.tour) + NewGameNote));
                    }
                    const {textSize, columnsApart, smallestKey, ...shown} = await layout(tab);
                    assert.deepEqual(shown, expected, `after ${last} steps`);
                    assert.ok(textSize >= smallestText, `text of ${textSize} px`);
                    assert.ok(columnsApart <= 1, `the menu's columns ${columnsApart} px apart`);
                    assert.ok(smallestKey >= 44, `a key ${smallestKey} px tall`);
                }
                if (engine === "chromium" && width === 667 && options["sideways-screenshot"]) {
                    await tab.page.screenshot({path: options["sideways-screenshot"]});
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

    // Whether the last character written and the Enter key are inside the
    // window, and the page is no wider than the window.
    function inView(tab) {
        return tab.evaluate(() => {
            const shown = document.getElementById("screen");
            const text = shown.lastChild;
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

    // A host may let browsers keep its files for a while; the offline cache
    // of a new build must still hold the new files.
    for (const headers of [{}, {"Cache-Control": "max-age=86400"}]) {
        const sent = headers["Cache-Control"] ? `Cache-Control: ${headers["Cache-Control"]}` : "no Cache-Control";
        test(`with ${sent}, a rebuild that changes a file gets a cache of the new files and drops the old one`, async () => {
            const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-site-"));
            try {
                cpSync(site, folder, {recursive: true});
                const own = await serve(folder, {headers});
                const tab = await open({site: own});
                const oldCache = cacheName(folder);
                await waitFor(tab, keptFiles, [oldCache], "the caches");
                // The rebuild: a changed script and the service worker made anew.
                appendFileSync(path.join(folder, "scripts.js"), "\nwindow.rebuilt = true;\n");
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
                const kept = await tab.evaluate(async (name) =>
                    (await (await caches.open(name)).match("scripts.js")).text(), newCache);
                assert.ok(kept.includes("window.rebuilt"), "the new cache keeps the old script");
                if (!headers["Cache-Control"]) {
                    await tab.page.reload();
                    await tab.started();
                    assert.equal(await tab.evaluate(() => window.rebuilt), true, "the reload did not serve the new script");
                }
                await tab.close();
                stop(own.server);
            } finally {
                rmSync(folder, {recursive: true});
            }
        });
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
            const shownLines = await tab.evaluate(() => window.coingame.screen.text().split("\n").length);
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
        const chromeLauncher = await import(require.resolve("chrome-launcher"));
        const chrome = await chromeLauncher.launch({chromePath: "/usr/bin/chromium",
            chromeFlags: ["--headless=new", ...ChromiumFlags]});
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

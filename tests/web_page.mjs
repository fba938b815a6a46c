// The web page as a player meets it: served as a static host serves it, and
// opened in one of three browser engines behind one small interface, so
// that the same sessions play in each. tests/web_test.mjs and
// bench/web_bench.mjs build on it.
//
// A tab (what open() gives) has:
//   evaluate(fn, ...args)  runs fn in the page and gives back its result
//   type(text)             types text with the keyboard
//   press(key)             presses "Enter", "Backspace", "Tab", "Home", "End",
//                          "ArrowLeft" or "ArrowRight"
//   ctrl(letter)           presses Ctrl and a letter
//   click(key)             clicks the on-screen key with that data-key
//   visit(query)           goes to the page at another query, in this tab
//   resize(width, height)  makes the window (or the frame) that size, as a
//                          turned phone or a resized window does
//   close({allow})         fails on any error or policy violation (but those
//                          that the RegExp allow matches), and closes
//   discard()              closes, after a failure

import assert from "node:assert/strict";
import {execFileSync, spawn} from "node:child_process";
import {createReadStream, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import {isDeepStrictEqual} from "node:util";

export const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
export const {KnownDevices} = puppeteer;

export const sessions = JSON.parse(execFileSync("python3", [new URL("web_sessions.py", import.meta.url).pathname]));
export const NewGameNote = "[Enter で新しいゲームを始めます]\n[press Enter for a new game]\n";
export const ChromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"];

// How long a browser, or its driver, may take to start and answer a new
// session. One that does not is started again, once, and the run says so:
// WebKitWebDriver was seen to leave a new session unanswered for good, now
// and then, where a second one answered.
const SessionPatience = 60000;

// Gives what start(signal) gives, starting it again once, after again(),
// if it has not within SessionPatience; signal aborts the late one.
async function startAnswering(what, start, again = async () => {}) {
    for (let attempt = 1; ; attempt++) {
        const late = new AbortController();
        const timer = setTimeout(() => late.abort(), SessionPatience);
        try {
            return await start(late.signal);
        } catch (error) {
            if (!late.signal.aborted) {
                throw error;
            }
            if (attempt === 2) {
                throw new Error(`${what} did not answer a new session within ${SessionPatience / 1000} s, twice`);
            }
            console.log(`# ${what} did not answer a new session within ${SessionPatience / 1000} s: started again`);
            await again();
        } finally {
            clearTimeout(timer);
        }
    }
}

// A browser started through the script this gives is killed when this
// process ends, however it ends: also by SIGKILL, when nothing here can
// close it (its own processes then end with it).
let wrappers = null;
function killedWithThisProcess(executable) {
    if (wrappers === null) {
        wrappers = mkdtempSync(path.join(os.tmpdir(), "coingame-browsers-"));
        process.on("exit", () => rmSync(wrappers, {recursive: true, force: true}));
    }
    const wrapper = path.join(wrappers, path.basename(executable));
    if (!existsSync(wrapper)) {
        writeFileSync(wrapper, `#!/bin/sh\nexec setpriv --pdeathsig KILL ${executable} "$@"\n`, {mode: 0o755});
    }
    return wrapper;
}

const ContentTypes = {
    ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
    ".png": "image/png", ".webmanifest": "application/manifest+json", ".txt": "text/plain",
};

// The Content-Security-Policy that the page in root carries.
function pagePolicy(root) {
    return readFileSync(path.join(root, "index.html"), "utf8")
        .match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];
}

// A static server of one folder, as any web host would serve the site, at
// the root or in a folder below it (below = "/games/coin"), with any extra
// headers. The page's own security policy is sent again as a header that
// asks for a report of each violation, so that an engine whose driver shows
// no console still tells of them.
// A file named in delays is sent that many milliseconds late, as a slow
// network may deliver any one of the page's files last, or, if given a
// promise, once it settles (delays is read at each request, so a test may
// hold a file back from a later load on); types overrides the
// media type of a file ending ({".wasm": "application/octet-stream"}), as a
// host that does not know it sends; a file named in cut has its connection
// dropped, as when the network goes away mid-visit. A file that is not there,
// or is gone by the time it is sent, is a 404. requested lists the paths
// asked for, in order.
export async function serve(root, {below = "", headers = {}, delays = {}, types = {}, cut = []} = {}) {
    const policy = pagePolicy(root);
    const violations = [];
    const requested = [];
    const server = http.createServer((request, response) => {
        const {pathname} = new URL(request.url, "http://page");
        requested.push(pathname);
        if (request.method === "POST" && pathname === "/csp-report") {
            let body = "";
            request.on("data", (chunk) => { body += chunk; });
            request.on("end", () => {
                violations.push(body);
                response.writeHead(204).end();
            });
            return;
        }
        // The page in a frame of an exact size, for a browser whose window
        // cannot be made as small as a phone's.
        const frame = pathname.match(/^(.*)\/frame-(\d+)x(\d+)$/);
        if (frame && frame[1] === below) {
            const [, , width, height] = frame;
            response.writeHead(200, {"Content-Type": "text/html"});
            response.end(`<!DOCTYPE html>\n<title>frame</title><iframe src="./${new URL(request.url, "http://page").search}" ` +
                `width="${width}" height="${height}" frameborder="0"></iframe>`);
            return;
        }
        const file = path.join(root, pathname.slice(below.length).replace(/\/$/, "/index.html"));
        if (!pathname.startsWith(below + "/") || !file.startsWith(root + path.sep)) {
            response.writeHead(404).end();
            return;
        }
        if (cut.includes(path.basename(file))) {
            request.socket.destroy();
            return;
        }
        const delay = delays[path.basename(file)] ?? 0;
        const sent = typeof delay === "number" ? new Promise((later) => setTimeout(later, delay)) : delay;
        sent.then(() => {
            const extension = path.extname(file);
            const stream = createReadStream(file);
            stream.on("error", () => {
                if (response.headersSent) {
                    response.destroy();
                } else {
                    response.writeHead(404).end();
                }
            });
            stream.on("open", () => {
                response.writeHead(200, {
                    "Content-Type": types[extension] ?? ContentTypes[extension] ?? "application/octet-stream",
                    "Content-Security-Policy": `${policy}; report-uri /csp-report`,
                    ...headers,
                });
                stream.pipe(response);
            });
        });
    });
    await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
    servers.add(server);
    return {server, violations, requested, policy, address: `http://127.0.0.1:${server.address().port}${below}`};
}

const servers = new Set();

// The page's own server, web/serve-site, over root: each file's compressed
// copy goes to a browser that takes it, as from a host set up as
// docs/web.md says. Stopped as the others are.
export async function serveSite(root) {
    const child = spawn("python3", [new URL("../web/serve-site", import.meta.url).pathname, root, "--port", "0"],
        {stdio: ["ignore", "pipe", "ignore"]});
    const address = await new Promise((started, failed) => {
        let output = "";
        child.stdout.on("data", (chunk) => {
            output += chunk;
            if (output.includes("\n")) {
                started(output.split("\n")[0].replace(/\/$/, ""));
            }
        });
        child.on("exit", (status) => failed(new Error(`web/serve-site ended with ${status} before it served`)));
    });
    const server = {close: () => child.kill(), closeAllConnections: () => {}};
    servers.add(server);
    const policy = pagePolicy(root);
    return {server, violations: [], policy, address};
}

export function stop(server) {
    server.close();
    server.closeAllConnections();
    servers.delete(server);
}

// Every server still serving, also those of a test that failed half way.
export function stopAll() {
    servers.forEach(stop);
}

// The window a desktop player has; a tab may be opened at another size, and
// with touch (a phone, where the engine can emulate one).
const DesktopWindow = {width: 960, height: 720};

// Waits until the page's script has started, or the page has loaded
// without it, as seen from the driver: not every engine's driver has
// puppeteer's own waiting. A page that loads itself again meanwhile
// answers nothing until it has.
async function untilStarted(tab) {
    const started = () => tab.evaluate(() => window.coingameStart?.scriptsRan === true || document.readyState === "complete")
        .catch(() => false);
    for (const deadline = Date.now() + 30000; !(await started());) {
        assert.ok(Date.now() < deadline, "the page did not start");
        await new Promise((later) => setTimeout(later, 50));
    }
}

// A page opened through puppeteer (Chromium over CDP, Firefox over WebDriver
// BiDi), in a browser context of its own: no service worker or cache shared
// with other tests. Its errors and policy violations are recorded.
class PuppeteerTab {
    static async open(browser, {site, query = "?seed=1", device = null, viewport = DesktopWindow, beforeLoad = null}) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        if (device) {
            await page.emulate(KnownDevices[device]);
        } else {
            const {width, height, touch = false} = viewport;
            await page.setViewport({width, height, isMobile: touch, hasTouch: touch, deviceScaleFactor: touch ? 2 : 1});
        }
        const tab = new PuppeteerTab(page, site);
        page.on("pageerror", (error) => tab.problems.push(error.message));
        page.on("console", (message) => {
            if (message.type() === "error" || /Content.Security.Policy/i.test(message.text())) {
                tab.problems.push(message.text());
            }
        });
        await page.evaluateOnNewDocument(() => {
            document.addEventListener("securitypolicyviolation",
                (event) => console.error(`Content-Security-Policy violation: ${event.violatedDirective} ${event.blockedURI}`));
        });
        if (beforeLoad) {
            await page.evaluateOnNewDocument(beforeLoad);
        }
        await page.goto(`${site.address}/${query}`);
        await tab.started();
        return tab;
    }

    constructor(page, site) {
        this.page = page;
        this.site = site;
        this.problems = [];
    }

    started() {
        return untilStarted(this);
    }

    // As a phone reloads a tab it had discarded.
    async reload() {
        await this.page.reload();
        await this.started();
    }

    async visit(query) {
        await this.page.goto(`${this.site.address}/${query}`);
        await this.started();
    }

    async resize(width, height) {
        const {isMobile, hasTouch, deviceScaleFactor} = this.page.viewport();
        await this.page.setViewport({width, height, isMobile, hasTouch, deviceScaleFactor});
    }

    // Another tab of the same browser profile, at query.
    async openBeside(query) {
        const page = await this.page.browserContext().newPage();
        const tab = new PuppeteerTab(page, this.site);
        page.on("pageerror", (error) => tab.problems.push(error.message));
        // Closing it leaves the profile, and this tab, open.
        tab.discard = () => page.close();
        await page.goto(`${this.site.address}/${query}`);
        await tab.started();
        return tab;
    }

    evaluate(fn, ...args) {
        return this.page.evaluate(fn, ...args);
    }

    type(text) {
        return this.page.keyboard.type(text);
    }

    press(key) {
        return this.page.keyboard.press(key);
    }

    async ctrl(letter) {
        await this.page.keyboard.down("Control");
        await this.page.keyboard.press(`Key${letter.toUpperCase()}`);
        await this.page.keyboard.up("Control");
    }

    click(key) {
        return this.page.click(`[data-key="${key}"]`);
    }

    async close({allow = null} = {}) {
        assert.deepEqual([...this.problems, ...this.site.violations.splice(0)].filter((problem) => !allow?.test(problem)), [],
            "errors or policy violations on the page");
        await this.discard();
    }

    // Closes without a look at what happened, after a failure.
    discard() {
        return this.page.browserContext().close();
    }
}

// A port of 127.0.0.1 that nothing listens on, for a program that takes
// its port from the command line or its configuration.
export function freePort() {
    return new Promise((found) => {
        const probe = net.createServer().listen(0, "127.0.0.1", () => {
            const {port} = probe.address();
            probe.close(() => found(port));
        });
    });
}

// WebKit through its W3C WebDriver (WebKitGTK's WebKitWebDriver driving its
// MiniBrowser; it needs a display, such as xvfb-run's). Each tab is a
// browser of its own. This driver reports no console messages, so the
// page's policy violations come from the server's reports alone.
const WebDriverKeys = {Enter: "\uE007", Backspace: "\uE003", Control: "\uE009", Tab: "\uE004", End: "\uE010",
    Home: "\uE011", ArrowLeft: "\uE012", ArrowRight: "\uE014"};

class WebKitBrowser {
    static async launch({env = process.env} = {}) {
        const browser = new WebKitBrowser(env);
        await browser.startDriver();
        return browser;
    }

    constructor(env) {
        this.env = env;
        // Each driver started, by its address; new sessions go to the latest.
        this.drivers = new Map();
        this.address = null;
        this.killAll = () => this.drivers.forEach((driver) => killGroup(driver, "SIGKILL"));
        process.on("exit", this.killAll);
    }

    // A driver in a process group of its own, which the browsers it opens
    // join, so that closing it ends them too; killed when this process ends,
    // however it ends.
    async startDriver() {
        const port = await freePort();
        const driver = spawn("setpriv", ["--pdeathsig", "KILL", "WebKitWebDriver", `--port=${port}`],
            {stdio: "ignore", env: this.env, detached: true});
        const address = `http://127.0.0.1:${port}`;
        this.drivers.set(address, driver);
        for (let tries = 0; ; tries++) {
            try {
                await fetch(`${address}/status`);
                break;
            } catch (error) {
                if (tries === 100) {
                    throw new Error(`WebKitWebDriver did not answer at ${address}: ${error.message}`);
                }
                await new Promise((later) => setTimeout(later, 100));
            }
        }
        this.address = address;
    }

    // A new session, which stays with the driver that opened it; a driver
    // that does not answer is left to close().
    newSession(capabilities) {
        return startAnswering("WebKitWebDriver", async (signal) => {
            const {address} = this;
            const {sessionId} = await this.command("POST", "/session", {capabilities}, {address, signal});
            return {address, session: `/session/${sessionId}`};
        }, () => this.startDriver());
    }

    async command(method, route, body, {address = this.address, signal} = {}) {
        const response = await fetch(`${address}${route}`, {
            method, headers: {"Content-Type": "application/json"}, body: body && JSON.stringify(body), signal,
        });
        const {value} = await response.json();
        if (!response.ok) {
            throw new Error(`WebDriver ${method} ${route}: ${value.error}: ${value.message}`);
        }
        return value;
    }

    async close() {
        this.drivers.forEach((driver) => killGroup(driver, "SIGTERM"));
        process.off("exit", this.killAll);
    }
}

// Also what is left of a group whose driver has ended.
function killGroup(child, signal) {
    try {
        process.kill(-child.pid, signal);
    } catch (error) {
        if (error.code !== "ESRCH") {
            throw error;
        }
    }
}

// MiniBrowser's window is never narrower than about 450 pixels: a phone's
// size is a frame of that size in a larger window.
class WebKitTab {
    static async open(browser, {site, query = "?seed=1", viewport = DesktopWindow}) {
        const {address, session} = await browser.newSession({alwaysMatch: {
            "webkitgtk:browserOptions": {args: ["--automation"]},
        }});
        const tab = new WebKitTab(browser, address, session, site);
        if (viewport === DesktopWindow) {
            await tab.command("POST", "/window/rect", {width: viewport.width, height: viewport.height});
        } else {
            await tab.command("POST", "/window/rect", {width: Math.max(viewport.width + 100, 600), height: viewport.height + 200});
            tab.frame = viewport;
        }
        await tab.visit(query);
        return tab;
    }

    constructor(browser, driver, session, site) {
        this.browser = browser;
        this.driver = driver;
        this.session = session;
        this.site = site;
        // The frame of a phone's size that the page is in, if it is.
        this.frame = null;
    }

    async visit(query) {
        if (this.frame) {
            await this.command("POST", "/url", {url: `${this.site.address}/frame-${this.frame.width}x${this.frame.height}${query}`});
            await this.command("POST", "/frame", {id: 0});
        } else {
            await this.command("POST", "/url", {url: `${this.site.address}/${query}`});
        }
        await this.started();
    }

    // The window's size counts its toolbar: a size to the pixel needs the frame.
    async resize(width, height) {
        assert.ok(this.frame, "a WebKit tab resized must be opened at a phone's size, in a frame");
        await this.evaluate((width, height) => {
            frameElement.width = width;
            frameElement.height = height;
        }, width, height);
    }

    command(method, route, body) {
        return this.browser.command(method, this.session + route, body, {address: this.driver});
    }

    started() {
        return untilStarted(this);
    }

    async reload() {
        await this.command("POST", "/refresh", {});
        await this.started();
    }

    // Another window of the same browser, at query, made the one the
    // driver works in until it is closed (a tab behind another would not
    // start its game before it is shown).
    async openBeside(query) {
        const own = await this.command("GET", "/window");
        const {handle} = await this.command("POST", "/window/new", {type: "window"});
        await this.command("POST", "/window", {handle});
        await this.command("POST", "/url", {url: `${this.site.address}/${query}`});
        await this.started();
        const other = Object.create(this);
        other.close = async () => {
            await this.command("DELETE", "/window");
            await this.command("POST", "/window", {handle: own});
        };
        return other;
    }

    async evaluate(fn, ...args) {
        const script = `const done = arguments[arguments.length - 1];
            Promise.resolve().then(() => (${fn})(...Array.prototype.slice.call(arguments, 0, -1)))
                .then((value) => done({value: value === undefined ? null : value}), (error) => done({error: String(error)}));`;
        const {value, error} = await this.command("POST", "/execute/async", {script, args});
        if (error !== undefined) {
            throw new Error(error);
        }
        return value;
    }

    keys(actions) {
        return this.command("POST", "/actions", {actions: [{type: "key", id: "keyboard", actions}]});
    }

    type(text) {
        return this.keys([...text].flatMap((value) => [{type: "keyDown", value}, {type: "keyUp", value}]));
    }

    press(key) {
        const value = WebDriverKeys[key];
        return this.keys([{type: "keyDown", value}, {type: "keyUp", value}]);
    }

    ctrl(letter) {
        const control = WebDriverKeys.Control;
        return this.keys([{type: "keyDown", value: control}, {type: "keyDown", value: letter},
            {type: "keyUp", value: letter}, {type: "keyUp", value: control}]);
    }

    async click(key) {
        const element = await this.command("POST", "/element", {using: "css selector", value: `[data-key="${key}"]`});
        await this.command("POST", `/element/${Object.values(element)[0]}/click`, {});
    }

    async close({allow = null} = {}) {
        assert.deepEqual(this.site.violations.splice(0).filter((problem) => !allow?.test(problem)), [],
            "policy violations on the page");
        await this.discard();
    }

    discard() {
        return this.command("DELETE", "");
    }
}

// Chromium for Lighthouse, through Lighthouse's own launcher (its port and
// kill() as chrome-launcher's launch gives them), with flags: started again
// once, as the engines are, and killed with this process.
export async function launchForLighthouse(flags) {
    const {Launcher} = await import(require.resolve("chrome-launcher"));
    return startAnswering("Chromium for Lighthouse", async (signal) => {
        const chrome = new Launcher({chromePath: killedWithThisProcess("/usr/bin/chromium"), chromeFlags: flags,
            // Its own wait, at half a second a try, outlasts the one here.
            maxConnectionRetries: 2 * SessionPatience / 500});
        const late = new Promise((_, failed) => signal.addEventListener("abort", () => {
            chrome.kill();
            // Its wait then ends at its next try, not at its last.
            chrome.maxConnectionRetries = 0;
            failed(new Error("abandoned"));
        }));
        const launched = chrome.launch();
        launched.catch(() => {});
        await Promise.race([launched, late]);
        return chrome;
    });
}

// The three engines, each from Debian's packages.
// launch takes {env, classicScrollbars}: the browser's environment (its
// fonts, say) and scrollbars that take room beside what they scroll, as on a
// desktop, in place of the engine's default; Chromium's also a profile
// folder, kept from one launch to the next.
export const Engines = {
    chromium: {
        launch: ({env = process.env, classicScrollbars = false, profile} = {}) => startAnswering("Chromium",
            (signal) => puppeteer.launch({
                executablePath: killedWithThisProcess("/usr/bin/chromium"), headless: true, args: ChromiumFlags, env,
                userDataDir: profile,
                // Puppeteer hides them.
                ignoreDefaultArgs: classicScrollbars ? ["--hide-scrollbars"] : [],
                timeout: SessionPatience, signal,
            })),
        open: (browser, options) => PuppeteerTab.open(browser, options),
    },
    firefox: {
        // Firefox ESR 140, which Debian 12 has without its security updates,
        // cannot set a page's viewport over BiDi, and raises "Permission
        // denied to access property" errors of its own in pages that
        // puppeteer evaluates in: the sessions need the ESR of the updates.
        unsupported: () => {
            const version = execFileSync("/usr/bin/firefox-esr", ["--version"], {encoding: "utf8"}).trim();
            return Number(version.match(/ (\d+)\./)[1]) < 153 &&
                `${version} is older than Debian 12's security updates (153 ESR); install them to play the page in Firefox`;
        },
        launch: ({env = process.env, classicScrollbars = false} = {}) => startAnswering("Firefox",
            (signal) => puppeteer.launch({
                browser: "firefox", executablePath: killedWithThisProcess("/usr/bin/firefox-esr"), headless: true, env,
                extraPrefsFirefox: {
                    // Not the home folder's Downloads, which it would make at start.
                    "browser.download.folderList": 2, "browser.download.dir": path.join(os.tmpdir(), "downloads"),
                    ...(classicScrollbars ? {"widget.gtk.overlay-scrollbars.enabled": false} : {}),
                },
                timeout: SessionPatience, signal,
            })),
        open: (browser, options) => PuppeteerTab.open(browser, options),
    },
    webkit: {
        // GTK's own setting, which WebKitGTK follows.
        launch: ({env = process.env, classicScrollbars = false} = {}) => {
            if (!classicScrollbars) {
                return WebKitBrowser.launch({env});
            }
            const config = mkdtempSync(path.join(os.tmpdir(), "coingame-gtk-"));
            mkdirSync(path.join(config, "gtk-3.0"));
            writeFileSync(path.join(config, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-overlay-scrolling=false\n");
            return WebKitBrowser.launch({env: {...env, XDG_CONFIG_HOME: config}});
        },
        open: (browser, options) => WebKitTab.open(browser, options),
    },
};

// What the screen is sent in these steps: each typed line is echoed and
// ends with a line break, the game's own output follows it.
export function transcript(steps) {
    return steps.map(([typed, output]) => (typed === null ? "" : typed + "\n") + output).join("");
}

// What a screen shows of a transcript, lines trimmed. The bell shows nothing.
export function lines(text) {
    return text.replaceAll("\x07", "").replaceAll("\r", "").split("\n").map((line) => line.trimEnd()).join("\n")
        .trimEnd();
}

export function screenAfter(steps) {
    return lines(transcript(steps));
}

export async function screen(tab) {
    return lines(await tab.evaluate(() => window.coingameForTests.screen.text()));
}

// Waits, up to a bound that only a hang reaches, until fn(tab) gives what
// is expected; fails with what it gave last.
export async function waitFor(tab, fn, expected, what, timeout = 20000) {
    const deadline = Date.now() + timeout;
    let value = await fn(tab);
    while (!isDeepStrictEqual(value, expected) && Date.now() < deadline) {
        await new Promise((later) => setTimeout(later, 20));
        value = await fn(tab);
    }
    assert.deepEqual(value, expected, what);
}

export function waitForScreen(tab, expected) {
    return waitFor(tab, screen, expected, "the screen");
}

export async function typeLine(tab, line) {
    await tab.type(line);
    await tab.press("Enter");
}

// Types each step's line, from the given step on, once the screen shows
// everything before it.
export async function play(tab, steps, first = 0) {
    for (let count = first + 1; count <= steps.length; count++) {
        const [typed] = steps[count - 1];
        if (typed !== null) {
            await waitForScreen(tab, screenAfter(steps.slice(0, count - 1)));
            await typeLine(tab, typed);
        }
    }
    await waitForScreen(tab, screenAfter(steps));
}

export function gameEnds(tab, count = 1) {
    return waitFor(tab, (tab) => tab.evaluate(() => window.coingameForTests.gamesFinished), count, "games finished");
}

// A paste into the input field, as the browser delivers one.
export function paste(tab, text) {
    return tab.evaluate((text) => {
        const data = new DataTransfer();
        data.setData("text/plain", text);
        // Not every engine takes clipboardData from the constructor.
        const event = new ClipboardEvent("paste", {bubbles: true, cancelable: true});
        Object.defineProperty(event, "clipboardData", {value: data});
        document.getElementById("line").dispatchEvent(event);
    }, text);
}

// The game's latest writes, reads and end, timed by the page.
export function events(tab) {
    return tab.evaluate(() => window.coingameForTests.events);
}

// The time, taken in the page, from a paste of count lines that select
// nothing and a line that quits to the farewell on the screen.
export function pasteToFarewell(tab, count) {
    return tab.evaluate((count) => new Promise((done) => {
        const data = new DataTransfer();
        data.setData("text/plain", "0\n".repeat(count) + "5\n");
        const event = new ClipboardEvent("paste", {bubbles: true, cancelable: true});
        Object.defineProperty(event, "clipboardData", {value: data});
        const started = performance.now();
        document.getElementById("line").dispatchEvent(event);
        const check = () => {
            if (window.coingameForTests.screen.text().endsWith("\n終了します。\n\n")) {
                done(performance.now() - started);
            } else {
                setTimeout(check, 5);
            }
        };
        check();
    }), count);
}

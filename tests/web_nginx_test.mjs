// The site served by Debian's nginx, set up as docs/web.md tells a host:
// that page's nginx block, as it stands, in a configuration of the test's
// own (a free port of 127.0.0.1, a folder of its own under the build tree
// for the pid file and the temporary files, the Brotli module loaded as
// Debian's nginx.conf loads it), nginx started as the user running the
// test and stopped by its pid, never the machine's own nginx. Over plain
// HTTP, each file of the site comes in the encoding asked for, with its
// media type, Vary and caching headers; then Chromium plays a game from it,
// each file it loads arriving compressed.
//
//   node tests/web_nginx_test.mjs --site build-web/web/site

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync} from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";
import {parseArgs} from "node:util";

import {Engines, NewGameNote, freePort, gameEnds, lines, play, sessions, transcript, waitForScreen} from "./web_page.mjs";
import {ownTemporaryFolder} from "./web_run.mjs";

const {values: options} = parseArgs({options: {site: {type: "string"}}, strict: false});
const site = path.resolve(options.site ?? "");
assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}`);
// Beside the site, in the build tree, as web_test.mjs's.
ownTemporaryFolder(path.resolve(site, "..", "tmp"), "nginx");

// Debian's nginx, and the file through which Debian's package of the
// Brotli module has nginx load it.
const Nginx = "/usr/sbin/nginx";
const BrotliModule = "/etc/nginx/modules-enabled/50-mod-http-brotli-static.conf";
// Where docs/web.md puts the site, on the host and in its addresses.
const HostFolder = "alias /srv/coingame/;";
const Below = "/coingame";
// The longest wait for nginx to start, answer or stop: only a hang reaches it.
const Patience = 20000;

// What docs/web.md gives a host's server block: its one nginx block, with
// the site's folder in place of /srv/coingame/.
function hostSettings() {
    const page = readFileSync(new URL("../docs/web.md", import.meta.url), "utf8");
    const blocks = [...page.matchAll(/^```nginx\n(.*?)^```$/gms)].map(([, block]) => block);
    assert.equal(blocks.length, 1, "docs/web.md's nginx blocks");
    const [block] = blocks;
    assert.ok(block.includes(HostFolder) && block.includes(`location ${Below}/ {`),
        `docs/web.md's nginx block serves ${Below}/ with "${HostFolder}"`);
    return block.replace(HostFolder, `alias "${site}/";`);
}

function withLimit(promise, what) {
    let timer;
    const late = new Promise((_, failed) => {
        timer = setTimeout(() => failed(new Error(`${what}: no end after ${Patience} ms`)), Patience);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A GET of the site's file, with the request's headers as given (Node adds
// no Accept-Encoding of its own), and the answer's body as sent.
function get(address, name, headers = {}) {
    return withLimit(new Promise((answered, failed) => {
        http.get(`${address}/${name}`, {headers}, (response) => {
            const chunks = [];
            response.on("data", (chunk) => chunks.push(chunk));
            response.on("end", () => answered({status: response.statusCode, headers: response.headers,
                body: Buffer.concat(chunks)}));
            response.on("error", failed);
        }).on("error", failed);
    }), `GET ${name}`);
}

// Starts nginx over the site; gives its address and a stop().
async function startNginx() {
    for (const [file, what] of [[Nginx, "nginx"], [BrotliModule, "libnginx-mod-http-brotli-static"]]) {
        assert.ok(existsSync(file), `no ${file}: install Debian's ${what} (tests/run-all installs it)`);
    }
    const folder = mkdtempSync(path.join(os.tmpdir(), "coingame-nginx-"));
    const port = await freePort();
    // Beside the configuration, as in Debian's /etc/nginx, for an include
    // that names it alone.
    symlinkSync("/etc/nginx/mime.types", path.join(folder, "mime.types"));
    const temporary = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
        .map((kind) => `    ${kind}_temp_path "${path.join(folder, kind)}";`);
    writeFileSync(path.join(folder, "nginx.conf"), [
        // Root's workers would otherwise run as nobody.
        ...(process.getuid() === 0 ? ["user root;"] : []),
        "worker_processes 1;",
        `pid "${path.join(folder, "nginx.pid")}";`,
        "error_log stderr;",
        // As Debian's nginx.conf loads the modules of Debian's packages.
        "include /etc/nginx/modules-enabled/*.conf;",
        "events {",
        "    worker_connections 64;",
        "}",
        "http {",
        // As Debian's nginx.conf has them.
        "    include /etc/nginx/mime.types;",
        "    default_type application/octet-stream;",
        "    access_log off;",
        ...temporary,
        "    server {",
        `        listen 127.0.0.1:${port};`,
        hostSettings().trimEnd().replace(/^(?=.)/gm, "        "),
        "    }",
        "}",
        "",
    ].join("\n"));
    // What it says before it has read the configuration goes to the pipe too.
    const child = spawn(Nginx, ["-e", "stderr", "-c", path.join(folder, "nginx.conf"), "-g", "daemon off;"],
        {stdio: ["ignore", "ignore", "pipe"]});
    let log = "";
    child.stderr.on("data", (chunk) => { log += chunk; });
    const ended = new Promise((done) => {
        child.on("close", (status, signal) => done(signal ?? status));
        child.on("error", done);
    });
    const stop = async () => {
        if (child.exitCode === null && child.signalCode === null) {
            child.kill("SIGTERM");
        }
        await withLimit(ended, `nginx (pid ${child.pid}) stopping`);
        rmSync(folder, {recursive: true, force: true});
    };
    const address = `http://127.0.0.1:${port}${Below}`;
    let waiting = true;
    try {
        const startedOrEnded = new Promise((started, failed) => {
            child.on("error", failed);
            ended.then((status) => failed(new Error(`nginx ended (${status}) before it served:\n${log}`)));
            const ask = () => waiting && get(address, "").then(started, () => setTimeout(ask, 50));
            ask();
        });
        await withLimit(startedOrEnded, "nginx starting");
        // The nginx that answers is the one started here, with this configuration.
        assert.equal(readFileSync(path.join(folder, "nginx.pid"), "utf8"), `${child.pid}\n`, "nginx's pid file");
    } catch (error) {
        await stop();
        throw error;
    } finally {
        waiting = false;
    }
    return {address, stop};
}

let nginx;
before(async () => {
    nginx = await startNginx();
});
after(async () => {
    await nginx?.stop();
});

// The media types of the site's files; either of JavaScript's, which the
// HTML standard takes alike and nginx's versions name differently.
const MediaTypes = {
    ".html": ["text/html"], ".js": ["application/javascript", "text/javascript"], ".wasm": ["application/wasm"],
    ".webmanifest": ["application/manifest+json"], ".png": ["image/png"], ".txt": ["text/plain"],
};

// What a browser takes, and the copy that a file with copies is sent as.
const Encodings = [
    [undefined, null],
    ["identity", null],
    // Chromium's, then Firefox's.
    ["gzip, deflate, br, zstd", "br"],
    ["gzip, deflate, br", "br"],
    ["gzip, deflate", "gzip"],
    ["br;q=0, gzip", "gzip"],
    ["gzip;q=0, br;q=0", null],
];
const Suffixes = {br: ".br", gzip: ".gz"};

test("each file of the site comes in the encoding the browser takes, with its media type, varying with it", async () => {
    const files = readdirSync(site).filter((name) => !/\.(br|gz)$/.test(name));
    // The page is its folder's index.
    for (const [asked, name] of [["?seed=1", "index.html"], ...files.map((name) => [name, name])]) {
        const file = path.join(site, name);
        const copies = existsSync(`${file}.br`);
        assert.equal(existsSync(`${file}.gz`), copies, `${name}: both copies or none`);
        const types = MediaTypes[path.extname(name)];
        assert.ok(types, `${name}: no media type expected`);
        for (const [accept, coding] of Encodings) {
            const sent = copies ? coding : null;
            const what = `${asked} with Accept-Encoding ${accept}`;
            const {status, headers, body} = await get(nginx.address, asked,
                accept === undefined ? {} : {"Accept-Encoding": accept});
            assert.equal(status, 200, what);
            assert.ok(types.includes(headers["content-type"]), `${what}: Content-Type ${headers["content-type"]}`);
            assert.deepEqual([headers["content-encoding"], headers.vary, headers["cache-control"]],
                [sent ?? undefined, copies ? "Accept-Encoding" : undefined, "no-cache"], what);
            assert.ok(body.equals(readFileSync(file + (sent ? Suffixes[sent] : ""))), `${what}: the body`);
        }
    }
});

test("a browser asking whether the copy it has changed gets a 304 while it has not; the other copy is another", async () => {
    const name = "coingame.wasm";
    const first = await get(nginx.address, name, {"Accept-Encoding": "br"});
    assert.equal(first.headers["content-encoding"], "br");
    const {etag, "last-modified": modified} = first.headers;
    const cases = [
        [{"Accept-Encoding": "br", "If-None-Match": etag}, 304, ""],
        [{"Accept-Encoding": "br", "If-Modified-Since": modified}, 304, ""],
        [{"Accept-Encoding": "br", "If-None-Match": '"another"'}, 200, ".br"],
        [{"Accept-Encoding": "br", "If-Modified-Since": "Thu, 01 Jan 1998 00:00:00 GMT"}, 200, ".br"],
        [{"Accept-Encoding": "gzip", "If-None-Match": etag}, 200, ".gz"],
    ];
    for (const [asked, status, suffix] of cases) {
        const answer = await get(nginx.address, name, asked);
        assert.deepEqual([answer.status, answer.headers.vary, answer.headers["cache-control"]],
            [status, "Accept-Encoding", "no-cache"], JSON.stringify(asked));
        assert.ok(answer.body.equals(status === 304 ? Buffer.alloc(0) : readFileSync(path.join(site, name + suffix))),
            `${JSON.stringify(asked)}: the body`);
    }
});

test("Chromium plays a game from it, the page and each file it loads with copies arriving in Brotli", async () => {
    const browser = await Engines.chromium.launch();
    try {
        const tab = await Engines.chromium.open(browser, {site: {address: nginx.address, violations: []}});
        await play(tab, sessions.quit);
        await gameEnds(tab);
        await waitForScreen(tab, lines(transcript(sessions.quit) + NewGameNote));
        const encodings = await tab.evaluate(() => [...performance.getEntriesByType("navigation"),
            ...performance.getEntriesByType("resource")]
            .map(({name, contentEncoding}) => [new URL(name).pathname, contentEncoding]).sort());
        // The icon, which has no copies, as it is.
        const copies = ([name]) => existsSync(path.join(site, `${name.slice(Below.length + 1) || "index.html"}.br`));
        assert.deepEqual(encodings, encodings.map((entry) => [entry[0], copies(entry) ? "br" : ""]));
        assert.deepEqual(encodings.filter(copies).map(([name]) => name),
            ["/", "/coingame.js", "/coingame.wasm", "/scripts.js"].map((name) => Below + name));
        await tab.close();
    } finally {
        await browser.close();
    }
});

import {Engines, KnownDevices, serve, stopAll} from "../tests/web_page.mjs";
const served = await serve(process.argv[2]);
const browser = await Engines.chromium.launch();
try {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.emulate(KnownDevices["Moto G4"]);
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    await session.send("Network.emulateNetworkConditions", {offline: false, latency: 150,
        downloadThroughput: 1.6 * 1024 * 1024 / 8, uploadThroughput: 750 * 1024 / 8});
    await session.send("Emulation.setCPUThrottlingRate", {rate: 4});
    await page.evaluateOnNewDocument(() => {
        new MutationObserver((changes, watcher) => {
            if (document.getElementById("screen")?.textContent.includes("５を入力\n")) {
                performance.mark("menu-written");
                requestAnimationFrame(() => performance.mark("menu-shown"));
                watcher.disconnect();
            }
        }).observe(document, {childList: true, subtree: true, characterData: true});
    });
    if (process.argv[3]) await page.tracing.start({path: process.argv[3], categories: ["devtools.timeline", "v8", "blink", "loading", "disabled-by-default-devtools.timeline"]});
    await page.goto(`${served.address}/?seed=1`);
    await page.waitForFunction(() => performance.getEntriesByName("menu-shown").length > 0, {timeout: 60000});
    if (process.argv[3]) await page.tracing.stop();
    const r = await page.evaluate(() => ({
        nav: performance.getEntriesByType("navigation").map((e) => [e.name.split("/").pop(), e.startTime, e.requestStart, e.responseStart, e.responseEnd, e.domInteractive, e.domContentLoadedEventEnd]),
        res: performance.getEntriesByType("resource").map((e) => [e.name.split("/").pop(), Math.round(e.startTime), Math.round(e.connectEnd), Math.round(e.requestStart), Math.round(e.responseStart), Math.round(e.responseEnd)]),
        marks: [...performance.getEntriesByType("mark"), ...performance.getEntriesByType("paint")].map((e) => [e.name, Math.round(e.startTime)]),
    }));
    console.log(JSON.stringify(r.nav));
    for (const x of r.res) console.log(x.join("\t"));
    for (const x of r.marks) console.log(x.join("\t"));
} finally {
    await browser.close();
    stopAll();
}

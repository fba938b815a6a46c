"use strict";

// Starts the game's code downloading and compiling from the page's first
// script, while the page's other scripts are still arriving, not after them.
// Deferred like them, not async: an async script may run after page.js,
// which needs what it starts. Every game of the visit is an instance of this
// one compiled module, so the code is fetched once.
window.coingameCode = WebAssembly.compileStreaming(fetch("coingame.wasm", {credentials: "same-origin"}))
    // A host that serves .wasm with another media type defeats streaming.
    .catch(() => fetch("coingame.wasm", {credentials: "same-origin"})
        .then((response) => response.arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes)));

"use strict";

// Starts the game's code downloading and compiling as soon as this small
// script arrives, alongside the page's other files rather than after them.
// Every game of the visit is an instance of this one compiled module, so the
// code is fetched once.
window.coingameCode = WebAssembly.compileStreaming(fetch("coingame.wasm", {credentials: "same-origin"}))
    // A host that serves .wasm with another media type defeats streaming.
    .catch(() => fetch("coingame.wasm", {credentials: "same-origin"})
        .then((response) => response.arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes)));

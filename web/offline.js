"use strict";

// Keeps the page's files for playing without a network (sw.js), once the
// page itself has loaded.
if ("serviceWorker" in navigator) {
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js"));
}

"use strict";

// Set into the page just after the screen, so that it runs before the first
// paint: the screen holds the game's first screen, as the build had the game
// write it; a game kept for this tab (a reload) shows its own screen there
// instead, from what was kept. Lines entered before the page's other
// scripts run wait for the game (coingameEntered), in order.
window.coingameEntered = [];
(() => {
    const record = new KeptGame().load(new URLSearchParams(location.search).get("seed"));
    if (record) {
        document.getElementById("screen-text").innerHTML = record.screen;
    }
    document.addEventListener("submit", (event) => {
        if (window.coingame === undefined && event.target.id === "line-form") {
            event.preventDefault();
            const field = document.getElementById("line");
            window.coingameEntered.push(field.value);
            field.value = "";
        }
    });
})();

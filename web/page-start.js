// Set into the page just after the screen, so that it runs before the first
// paint: the screen holds the game's first screen, as the build had the game
// write it; a game kept for this tab (a reload) shows its own screen there
// instead, from what was kept, of which a screen reader is told the round
// under way alone (keptApart). From here on, the lines entered, in the
// field or with the on-screen keys, wait for the game in one queue; until
// the page's other scripts have run and taken it over (takeOver), the line
// typed is this script's to keep.
import {KeptGame} from "./kept-game.js";
import {editedLine} from "./line-input.js";
import {keptApart} from "./screen-log.js";
import {WaitingLines} from "./waiting-lines.js";

const shown = document.getElementById("screen-text");
const start = {
    lines: new WaitingLines(),
    // The first screen the build wrote into the page.
    builtScreen: shown.innerHTML,
    // Whether the page's other scripts have run.
    scriptsRan: false,
    // The queue, handed over once.
    takeOver() {
        start.scriptsRan = true;
        return start.lines;
    },
};
window.coingameStart = start;
const record = new KeptGame().load(new URLSearchParams(location.search).get("seed"));
if (record) {
    shown.innerHTML = record.screen;
    keptApart(shown);
}

// The field comes after this script in the page.
const field = () => document.getElementById("line");

function enter() {
    start.lines.add(field().value + "\n");
    field().value = "";
}

document.addEventListener("submit", (event) => {
    if (!start.scriptsRan && event.target.id === "line-form") {
        event.preventDefault();
        enter();
    }
});
document.addEventListener("click", (event) => {
    const button = event.target.closest?.(".keypad button[data-key]");
    if (start.scriptsRan || !button) {
        return;
    }
    const {key} = button.dataset;
    if (key === "Enter") {
        enter();
    } else {
        field().value = editedLine(field().value, key);
    }
});

// The page's scripts, run once the page is read: the screen, the line input
// and the on-screen keys, and the game of the moment (game-run.js), which
// takes over the lines that waited for it (page-start.js). The page's first
// paint shows the game's first screen, or the kept game's; the game then
// writes the same, which shows no second time. After a game has ended, the
// next line entered starts a new one.
import {GameRun, Phase} from "./game-run.js";
import {KeptGame} from "./kept-game.js";
import {Keypad, watchPhoneKeyboard} from "./keypad.js";
import {LineInput} from "./line-input.js";
import {keepOffline} from "./offline.js";
import {ScreenLog} from "./screen-log.js";

const screen = new ScreenLog(document.getElementById("screen"), document.getElementById("screen-text"));
// The screen shown as the page is read is hidden from screen readers until
// the game waits for a line, and then told once as new text of the live
// region: a screen reader speaks no text that a page is read with (Firefox
// and Orca), or may speak it as it is read and again later. Of a kept
// screen, the round under way alone is hidden, then told; the rest is there
// to read back, and the screen's live regions are off until then
// (index.html says why).
const shownText = document.getElementById("screen-text");
const field = document.getElementById("line");

// The game's latest writes and its end, timed, so that tests can measure
// its pauses in its own terms: a ring of the last few, cheap to keep.
const KeptEvents = 64;
const eventTimes = new Float64Array(KeptEvents);
const eventTexts = new Array(KeptEvents);
let eventCount = 0;

// What the page's tests read: the screen, the games finished, what the
// page's first game wrote before it first read, whether the game of the
// moment was brought back after a reload (once it is known to be the game
// kept), how many pauses it has waited, and the latest events, first to
// last ({kind, at, text}).
const forTests = {
    screen,
    gamesFinished: 0,
    firstWrites: null,
    restored: false,
    pausesWaited: 0,
    note(text) {
        eventTimes[eventCount % KeptEvents] = performance.now();
        eventTexts[eventCount % KeptEvents] = text;
        eventCount += 1;
    },
    get events() {
        const first = Math.max(0, eventCount - KeptEvents);
        return Array.from({length: eventCount - first}, (_, index) => {
            const text = eventTexts[(first + index) % KeptEvents];
            return {kind: text === null ? "exit" : "write", at: eventTimes[(first + index) % KeptEvents], text};
        });
    },
};
window.coingameForTests = forTests;

const start = window.coingameStart;
const kept = new KeptGame((count) => screen.markup(count));
// ?seed=N on the address does what --seed=N does on a command line.
const addressSeed = new URLSearchParams(location.search).get("seed");
// What the page lends every game.
const page = {
    screen,
    lines: start.takeOver(),
    kept,
    addressSeed,
    forTests,
    // Not before the page has loaded and a browser has told so, the frame
    // after: until then Orca (as of 48) may not know the page as the one
    // its window shows, and passes over what its live region tells.
    tell: () => whenLoaded(() => {
        for (const region of document.querySelectorAll("[data-live]")) {
            region.setAttribute("aria-live", region.dataset.live);
        }
        shownText.removeAttribute("aria-hidden");
        for (const untold of shownText.querySelectorAll(":scope > [data-untold]")) {
            untold.removeAttribute("aria-hidden");
            delete untold.dataset.untold;
        }
    }),
    // The game brought back was not the one kept: the build's first screen
    // takes the kept one's place, and a new game plays there.
    dropped: () => {
        shownText.setAttribute("aria-hidden", "true");
        screen.reset(start.builtScreen);
        run = new GameRun(page, {first: true});
        run.start();
    },
};
// The game kept for this tab, whose screen shows already.
const keptRecord = kept.load(addressSeed);
let run = new GameRun(page, {record: keptRecord, first: keptRecord === null});

// Does then at once where the page has loaded, otherwise in the second
// frame after it has (Firefox tells that a page has loaded in the frame
// after its load).
function whenLoaded(then) {
    if (document.readyState === "complete") {
        then();
    } else {
        window.addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(then)), {once: true});
    }
}

function entered(lines) {
    if (run.phase === Phase.Over) {
        screen.echo("\n");
        run = new GameRun(page);
        run.start();
        return;
    }
    run.enter(lines.join("\n") + "\n");
}

const lineInput = new LineInput(document.getElementById("line-form"), field, {
    onLines: entered,
    onEnd: () => {
        if (run.phase !== Phase.Over) {
            run.end();
        }
    },
});
new Keypad(document.querySelector(".keypad"), lineInput, document.querySelector("#key-said > div"));
watchPhoneKeyboard(field);
keepOffline();

// A keyboard types at once; a touch screen keeps its own keyboard closed
// until the field is tapped.
if (!matchMedia("(pointer: coarse)").matches) {
    field.focus();
}
// The page shows itself first; the game loads after that first paint.
requestAnimationFrame(() => setTimeout(() => run.start()));

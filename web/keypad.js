// On-screen keys for a touch screen, and a keypad for a screen reader's
// player: a toolbar (the ARIA pattern), one stop of Tab, whose keys the
// arrow keys, Home and End go between. A press goes to the line being typed
// as the key would, and the focus stays where it was: clicked or tapped, in
// the field or nowhere, so a phone's own keyboard stays closed; pressed from
// the keyboard (Space on the key that has the focus) or by a phone's screen
// reader, on the key, so that the next press is of the key next to it. The
// keyboard's own keys typed while a key has the focus (the digits, -,
// Backspace, and Enter, which enters the line rather than press the key) go
// to the line as in the field; a screen reader keeps to its focus mode in a
// toolbar and hands them on. A key pressed says what it did in the key's
// status, for a screen reader to speak; what is typed, the screen reader
// echoes itself.
export class Keypad {
    static Typed = /^([0-9-]|Backspace|Enter)$/;

    constructor(element, lineInput, status) {
        this.keys = [...element.querySelectorAll("button[data-key]")];
        // Whether the next status is set apart from the last, as the
        // screen's blocks are: the same key twice is told twice.
        this.apart = false;
        element.addEventListener("mousedown", (event) => {
            if (event.target.closest("button")) {
                event.preventDefault();
            }
        });
        element.addEventListener("focusin", (event) => this.toStop(event.target.closest("button[data-key]")));
        element.addEventListener("keydown", (event) => {
            const button = event.target.closest("button[data-key]");
            if (!button || event.ctrlKey || event.altKey || event.metaKey) {
                return;
            }
            const moved = this.moved(button, event.key);
            if (moved) {
                event.preventDefault();
                moved.focus();
            } else if (Keypad.Typed.test(event.key)) {
                event.preventDefault();
                lineInput.press(event.key);
            }
        });
        element.addEventListener("click", (event) => {
            const button = event.target.closest("button[data-key]");
            if (!button) {
                return;
            }
            const {key} = button.dataset;
            lineInput.press(key);
            const said = document.createElement("span");
            said.textContent = Keypad.said(key, lineInput.field.value);
            said.classList.toggle("apart", this.apart);
            this.apart = !this.apart;
            status.replaceChildren(said);
        });
    }

    // The key that an arrow key, Home or End goes to from button, or null.
    moved(button, key) {
        const at = this.keys.indexOf(button);
        const count = this.keys.length;
        const to = {ArrowRight: (at + 1) % count, ArrowLeft: (at + count - 1) % count, Home: 0, End: count - 1}[key];
        return to === undefined ? null : this.keys[to];
    }

    // The key with the focus is the one Tab comes back to.
    toStop(button) {
        if (button) {
            this.keys.forEach((key) => { key.tabIndex = key === button ? 0 : -1; });
        }
    }

    // What a key did, as a Japanese voice says it: the digit or the sign
    // typed, or after a Backspace what is left; nothing for Enter, whose
    // line the game answers.
    static said(key, value) {
        const spoken = (text) => text.replaceAll("-", "マイナス");
        if (key === "Enter") {
            return "";
        }
        if (key === "Backspace") {
            return value === "" ? "空" : spoken(value);
        }
        return spoken(key);
    }
}

// While a phone's own keyboard is up (the field has the focus on a touch
// screen, and the window, or the part of it in view, is well short of what
// it was), the page takes the class phone-keyboard and the place and height
// of what is in view, so the style sheet can fit the screen and the field
// there and set the keys aside. Some browsers make the window shorter for
// the keyboard; others keep it and pan what is in view to the field.
export function watchPhoneKeyboard(field) {
    const root = document.documentElement;
    const touch = matchMedia("(pointer: coarse)");
    // Shorter than the window was at this width by more than this, the
    // window has a keyboard over it.
    const KeyboardHeight = 120;
    let width = innerWidth;
    let fullHeight = innerHeight;
    const update = () => {
        if (innerWidth !== width) {
            width = innerWidth;
            fullHeight = innerHeight;
        }
        fullHeight = Math.max(fullHeight, innerHeight);
        const view = window.visualViewport ?? {offsetTop: 0, height: innerHeight, scale: 1};
        const up = touch.matches && document.activeElement === field && Math.abs(view.scale - 1) < 0.01 &&
            Math.min(innerHeight, view.height) < fullHeight - KeyboardHeight;
        root.classList.toggle("phone-keyboard", up);
        if (up) {
            root.style.setProperty("--view-top", `${view.offsetTop}px`);
            root.style.setProperty("--view-height", `${view.height}px`);
        }
    };
    field.addEventListener("focus", update);
    field.addEventListener("blur", update);
    addEventListener("resize", update);
    window.visualViewport?.addEventListener("resize", update);
    window.visualViewport?.addEventListener("scroll", update);
}

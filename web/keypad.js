// On-screen keys for a touch screen. A press goes to the line being typed as
// the key would. Clicked or tapped, the focus stays where it was, so a
// phone's own keyboard stays closed and a desktop player keeps typing in the
// field. Pressed from the keyboard (Space or Enter on a key that has the
// focus, as a screen reader's player does), the focus goes to the field, so
// that the keys typed next go to the game, not to the screen reader's own
// commands. Either way the key's status says what it did, for a screen
// reader to speak.
export class Keypad {
    constructor(element, lineInput, status) {
        element.addEventListener("mousedown", (event) => {
            if (event.target.closest("button")) {
                event.preventDefault();
            }
        });
        element.addEventListener("click", (event) => {
            const button = event.target.closest("button[data-key]");
            if (!button) {
                return;
            }
            const {key} = button.dataset;
            lineInput.press(key);
            // A new node each time, so that the same key twice is told twice.
            const said = document.createElement("span");
            said.textContent = Keypad.said(key, lineInput.field.value);
            status.replaceChildren(said);
            if (event.detail === 0 || document.activeElement === button) {
                lineInput.field.focus();
            }
        });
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

"use strict";

// On-screen keys for a touch screen. A press goes to the line being typed as
// the key would; the focus stays where it was, so a phone's own keyboard
// stays closed and a desktop player keeps typing in the field.
class Keypad {
    constructor(element, lineInput) {
        element.addEventListener("mousedown", (event) => {
            if (event.target.closest("button")) {
                event.preventDefault();
            }
        });
        element.addEventListener("click", (event) => {
            const button = event.target.closest("button[data-key]");
            if (button) {
                lineInput.press(button.dataset.key);
            }
        });
    }
}

// While a phone's own keyboard is up (the field has the focus on a touch
// screen, and the window, or the part of it in view, is well short of what
// it was), the page takes the class phone-keyboard and the place and height
// of what is in view, so the style sheet can fit the screen and the field
// there and set the keys aside. Some browsers make the window shorter for
// the keyboard; others keep it and pan what is in view to the field.
function watchPhoneKeyboard(field) {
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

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

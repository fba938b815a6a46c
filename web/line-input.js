// The line the player is typing, in a native text field, which does input
// methods, editing and selection right on every device. Enter hands the line
// over; lines pasted at once are handed over as if typed one by one; Ctrl+Z
// or Ctrl+D on an empty line ends the input, as on a console.
export class LineInput {
    constructor(form, field, {onLines, onEnd}) {
        this.field = field;
        this.onLines = onLines;
        this.onEnd = onEnd;
        form.addEventListener("submit", (event) => {
            event.preventDefault();
            this.enter();
        });
        field.addEventListener("keydown", (event) => this.endKey(event));
        field.addEventListener("paste", (event) => this.paste(event));
    }

    // A key of the on-screen keypad, pressed as on a keyboard.
    press(key) {
        if (key === "Enter") {
            this.enter();
        } else {
            this.field.value = editedLine(this.field.value, key);
        }
    }

    enter() {
        const line = this.field.value;
        this.field.value = "";
        this.onLines([line]);
    }

    endKey(event) {
        const key = event.key.toLowerCase();
        if (event.ctrlKey && (key === "d" || key === "z") && this.field.value === "") {
            event.preventDefault();
            this.onEnd();
        }
    }

    // A text field keeps one line, so the field itself takes only the last
    // pasted line; every line before it is entered.
    paste(event) {
        const pasted = event.clipboardData.getData("text");
        if (!/[\r\n]/.test(pasted)) {
            return;
        }
        event.preventDefault();
        const {value, selectionStart, selectionEnd} = this.field;
        const lines = (value.slice(0, selectionStart) + pasted + value.slice(selectionEnd)).split(/\r\n|\r|\n/);
        this.field.value = lines.pop();
        this.onLines(lines);
    }
}

// A line after a key other than Enter: Backspace takes its last character
// whole, any other key is typed at its end.
export function editedLine(value, key) {
    return key === "Backspace" ? [...value].slice(0, -1).join("") : value + key;
}

// Keeps the page's files for playing without a network (sw.js), once the
// game waits at its menu: fetching them earlier would slow a slow phone's
// start.
export function keepOffline() {
    if ("serviceWorker" in navigator) {
        document.addEventListener("coingame-waiting", () => navigator.serviceWorker.register("sw.js"), {once: true});
    }
}

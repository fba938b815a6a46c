// How the page's tests run. tests/web_test.mjs runs several engines side
// by side: each engine in a node process of its own, with its own browsers,
// servers, ports and temporary folder, as many at once as this process has
// cores (those its affinity mask allows, as taskset sets it, and no more than
// its cgroup's share of processor time). Each one's output is kept and
// printed whole when it ends, so that a failure reads as in a run of that
// engine alone. Each test process, web_nginx_test.mjs's too, keeps its
// temporary files, and its browsers', in a folder of its own.

import {fork} from "node:child_process";
import {mkdirSync, readdirSync, readFileSync, rmdirSync, rmSync} from "node:fs";
import os from "node:os";
import path from "node:path";

// Sends the temporary files of this process and of every program it starts
// (the browsers and drivers, their profiles) to a folder of its own in
// parent, under the build tree, named and numbered for it (NAME-PID), and
// the caches and settings the browsers would keep in the home folder
// (shaders, GStreamer's and dconf's) below it; removed at the end. Those a
// run that was killed left there, whose process is gone, go now. Nothing
// goes to /tmp or stays in the home folder.
export function ownTemporaryFolder(parent, name) {
    mkdirSync(parent, {recursive: true});
    for (const entry of readdirSync(parent)) {
        const pid = Number(entry.match(/-(\d+)$/)?.[1]);
        if (pid && !alive(pid)) {
            rmSync(path.join(parent, entry), {recursive: true, force: true});
        }
    }
    const folder = path.join(parent, `${name}-${process.pid}`);
    mkdirSync(folder);
    process.env.TMPDIR = folder;
    for (const [variable, subfolder] of [["XDG_CACHE_HOME", "cache"], ["XDG_CONFIG_HOME", "config"],
        ["XDG_DATA_HOME", "data"], ["XDG_STATE_HOME", "state"]]) {
        process.env[variable] = path.join(folder, subfolder);
    }
    process.on("exit", () => {
        rmSync(folder, {recursive: true, force: true});
        // The parent too, once the last is gone.
        try {
            rmdirSync(parent);
        } catch (error) {
            if (!["ENOTEMPTY", "ENOENT"].includes(error.code)) {
                throw error;
            }
        }
    });
}

// Whether a process of that id runs (EPERM: another user's does).
function alive(pid) {
    try {
        process.kill(pid, 0);
        return true;
    } catch (error) {
        return error.code === "EPERM";
    }
}

// The cores' worth of processor time that this process's cgroups allow, by
// the limits on the way up from its own: cgroup v2's cpu.max ("max 100000"
// or "QUOTA PERIOD"), v1's cpu.cfs_quota_us over cpu.cfs_period_us (a quota
// of -1 for none).
function cgroupCores() {
    const read = (file) => {
        try {
            return readFileSync(file, "utf8").trim();
        } catch {
            return null;
        }
    };
    let cores = Infinity;
    for (const line of (read("/proc/self/cgroup") ?? "").split("\n")) {
        const [, controllers, place] = line.match(/^\d+:([^:]*):(.*)$/) ?? [];
        const v2 = controllers === "";
        if (!v2 && !controllers?.split(",").includes("cpu")) {
            continue;
        }
        const root = v2 ? "/sys/fs/cgroup" : `/sys/fs/cgroup/${controllers}`;
        for (let folder = place; ; folder = folder.slice(0, folder.lastIndexOf("/"))) {
            const [quota, period] = v2 ? (read(`${root}${folder}/cpu.max`) ?? "max").split(" ") :
                [read(`${root}${folder}/cpu.cfs_quota_us`) ?? "-1", read(`${root}${folder}/cpu.cfs_period_us`)];
            if (quota !== "max" && Number(quota) > 0 && Number(period) > 0) {
                cores = Math.min(cores, Math.max(1, Math.floor(Number(quota) / Number(period))));
            }
            if (folder === "" || folder === "/") {
                break;
            }
        }
    }
    return cores;
}

export function coresAvailable() {
    return Math.min(os.availableParallelism(), cgroupCores());
}

// The command line given, without its engines.
function withoutEngines(args) {
    return args.filter((arg, index) => !(arg === "--engines" || arg.startsWith("--engines=") ||
        (index > 0 && args[index - 1] === "--engines")));
}

// Runs script once for each engine, as if for that engine alone (the few
// tests that need no browser run in each); gives the exit status: 0 if
// every engine passed.
export async function sideBySide(script, engines, args) {
    const cores = coresAvailable();
    const atOnce = Math.min(engines.length, cores);
    console.log(`# ${engines.join(", ")}: ${atOnce} at once, for ${cores} core${cores === 1 ? "" : "s"}`);
    // Node's readable reporter, the one it gives a terminal, kept when the output goes through a pipe.
    const execArgv = [...process.execArgv, ...(process.stdout.isTTY ? ["--test-reporter=spec"] : [])];
    const running = new Map();
    const outcomes = [];
    const print = (engine, output, outcome) => {
        process.stdout.write(`\n# ===== ${engine}\n`);
        process.stdout.write(Buffer.concat(output));
        process.stdout.write(`# ===== ${engine}: ${outcome}\n`);
    };
    // Stopped from outside: what each engine under way had written, and its
    // processes end with this one (see endWithParent).
    for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
        process.on(signal, () => {
            running.forEach((output, engine) => print(engine, output, `stopped by ${signal}`));
            process.exit(128 + os.constants.signals[signal]);
        });
    }
    const run = (engine) => new Promise((ended) => {
        const started = Date.now();
        const child = fork(script, [...withoutEngines(args), "--engines", engine],
            {execArgv, stdio: ["ignore", "pipe", "pipe", "ipc"]});
        const output = [];
        running.set(engine, output);
        child.stdout.on("data", (chunk) => output.push(chunk));
        child.stderr.on("data", (chunk) => output.push(chunk));
        child.on("close", (status, signal) => {
            running.delete(engine);
            const seconds = Math.round((Date.now() - started) / 1000);
            const passed = status === 0;
            const outcome = `${passed ? "passed" : `failed (${signal ?? `status ${status}`})`} in ${seconds} s`;
            print(engine, output, outcome);
            outcomes.push(`${engine} ${outcome}`);
            ended(passed);
        });
    });
    let next = 0;
    const passed = [];
    await Promise.all(Array.from({length: atOnce}, async () => {
        while (next < engines.length) {
            const index = next++;
            passed[index] = await run(engines[index]);
        }
    }));
    console.log(`\n# ${outcomes.join("; ")}`);
    return passed.every(Boolean) ? 0 : 1;
}

// In an engine's own process: ends, its browsers with it, when the process
// that started it is gone, however that ended (the pipe between them closes).
export function endWithParent() {
    if (!process.channel) {
        return;
    }
    process.channel.unref();
    process.on("disconnect", () => {
        console.log("# the run that started this engine's tests has ended: these end too");
        process.exit(1);
    });
}

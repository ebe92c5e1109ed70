// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser edition costs beside the native programs, in Debian's chromium:
// 1. a headless replay of a long race (no players, Speed 0: every car turns every pass) in the
//    page's game.run against the native program on the command line, wall time of the whole
//    run, best of a few, each program: the build with SIMD and bulk memory that chromium gets
//    (the target: at most 2 times the native time) and beside it the plain build a browser
//    without them gets;
// 2. a paced race shown in the page at 640 x 480 against the native window of the same size on
//    Xvfb: the share of a core of every chromium process together, and of the native program
//    (alone, the target's measure, and with its X server, which does what chromium's compositor
//    does for the page); beside them the floor of the page: the same 40 wake-ups a second of the
//    pace and the gamepads asked for, with nothing drawn, then with a 640 x 480 picture put into
//    the page's canvas each time and no game.
//
//   node bench/web_cost.mjs BUILD_DIR [SITE] [SECONDS] [ROUNDS]
// BUILD_DIR is a native build (programs and gamedata), SITE the built page (build-web/site).
// Uses tests/browser's playwright-core (npm ci --prefix tests/browser) and Xvfb.
import { spawn } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { serve, launch, openPage, runNative, xServer } from "../tests/browser/support.mjs";

const [buildArg, siteArg, secondsArg, roundsArg] = process.argv.slice(2);
if (!buildArg) {
  console.error("usage: node bench/web_cost.mjs BUILD_DIR [SITE] [SECONDS] [ROUNDS]");
  process.exit(2);
}
const build = resolve(buildArg);
const site = resolve(siteArg || join(new URL("..", import.meta.url).pathname, "build-web/site"));
const seconds = Number(secondsArg || 5);
const rounds = Number(roundsArg || 3);
const replayTarget = 2;
process.env.DUORACE_NATIVE = join(build, "programs");
process.env.DUORACE_GAMEDATA = join(build, "gamedata");
for (const f of [join(build, "programs/duorace"), join(build, "gamedata/zakl.ort"), join(site, "duorace.wasm"), join(site, "duorace-simd.wasm")]) {
  if (!existsSync(f)) {
    console.error(`web_cost.mjs: ${f} is not built`);
    process.exit(2);
  }
}

const demo = (lastPass) => Buffer.from(`demo 1\nseeds 1 2\nanswer 0\nanswer n\nanswer zakl\nanswer 0\nanswer s\nkeys ${lastPass} 27\n`);
const ticks = 100;  // clock ticks a second of /proc's times (getconf CLK_TCK on Linux)
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

// The processor time (user + system, in ticks) of a process and of every process below it.
function treeTime(root) {
  const parent = new Map();
  const time = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      time.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, t] of time) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += t;
        break;
      }
    }
  }
  return total;
}

// Every chromium process this script started (playwright starts the browser as our child).
function chromiumTime() {
  let total = 0;
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === process.pid && readFileSync(`/proc/${name}/cmdline`, "utf8").includes("chrom")) total += treeTime(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One program's replays, natively and in both builds of the page, taking turns.
async function replays(program, pages) {
  const passes = 100000;
  const files = { "race.demo": demo(passes) };
  const native = [];
  const web = { simd: [], plain: [] };
  for (let i = 0; i < rounds; i++) {
    const t = performance.now();
    const n = runNative(program, ["--headless", "--replay", "race.demo"], files);
    native.push(performance.now() - t);
    if (n.exitCode !== 0) throw new Error(n.stderr);
    for (const kind of ["simd", "plain"]) {
      const w = await pages[kind].evaluate(async (bytes) => {
        const start = performance.now();
        const r = await window.game.run(["--headless", "--replay", "race.demo"], { "race.demo": new Uint8Array(bytes) });
        return { code: r.exitCode, ms: performance.now() - start, err: r.stderr, out: r.stdout };
      }, Array.from(files["race.demo"]));
      if (w.code !== 0) throw new Error(w.err);
      if (w.out !== n.stdout) throw new Error(`${program}'s replay in the ${kind} page printed otherwise than natively`);
      web[kind].push(w.ms);
    }
  }
  const nb = Math.min(...native);
  const sb = Math.min(...web.simd);
  const pb = Math.min(...web.plain);
  const ratio = sb / nb;
  const met = ratio <= replayTarget;
  console.log(`${program}: headless replay of ${passes} passes (best of ${rounds}; the native time includes its process start)`);
  console.log(`  native                ${nb.toFixed(0).padStart(6)} ms`);
  console.log(`  page, plain build     ${pb.toFixed(0).padStart(6)} ms   ${(pb / nb).toFixed(2)}x native`);
  console.log(`  page, SIMD build      ${sb.toFixed(0).padStart(6)} ms   ${ratio.toFixed(2)}x native, ${(pb / sb).toFixed(2)}x faster than plain [<= ${replayTarget}x] ${met ? "met" : "MISSED"}`);
  return met;
}


// The native window at 640 x 480 (its size on a 1024 x 768 screen), racing paced.
async function nativeWindowCpu(x) {
  const display = x.display;
  const { mkdtempSync, cpSync, writeFileSync, rmSync } = await import("node:fs");
  const { tmpdir } = await import("node:os");
  const dir = mkdtempSync(join(tmpdir(), "duorace-bench-"));
  cpSync(join(build, "gamedata"), dir, { recursive: true });
  writeFileSync(join(dir, "race.demo"), demo(100000000));
  const p = spawn(join(build, "programs/duorace"), ["--replay", "race.demo"], { cwd: dir, env: { ...process.env, DISPLAY: display }, stdio: "ignore" });
  await sleep(1500);
  const before = treeTime(p.pid);
  const serverBefore = treeTime(x.pid);
  await sleep(seconds * 1000);
  const after = treeTime(p.pid);
  const serverAfter = treeTime(x.pid);
  p.kill();
  await new Promise((r) => p.on("exit", r));
  rmSync(dir, { recursive: true, force: true });
  const share = (t) => (100 * t) / ticks / seconds;
  return { alone: share(after - before), withServer: share(after - before + serverAfter - serverBefore) };
}

// Chromium's share of a core while the page runs, after it has settled; the page is closed.
async function measureAndClose(page) {
  await sleep(1500);
  const before = chromiumTime();
  await sleep(seconds * 1000);
  const after = chromiumTime();
  await page.close();
  return (100 * (after - before)) / ticks / seconds;
}

// The same race paced in the page, its canvas shown at 640 x 480.
async function pageCpu(browser, url) {
  const page = await openPage(browser, url, "duorace");
  await page.addStyleTag({ content: "#frame { width: 640px !important; }" });
  page.evaluate((bytes) => window.game.run(["--replay", "race.demo"], { "race.demo": new Uint8Array(bytes) }),
    Array.from(demo(100000000))).catch(() => {});
  return measureAndClose(page);
}

// The page without the game: the pace's wake-ups (one a pass of 25 ms, the four cars' turns)
// and the gamepads asked for each time; with draw, a changing 640 x 480 picture put into the
// canvas each time as the page's draw does.
async function floorCpu(browser, url, draw) {
  const page = await openPage(browser, url, "duorace");
  await page.addStyleTag({ content: "#frame { width: 640px !important; }" });
  await page.evaluate((draw) => {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
    const image = context.createImageData(640, 480);
    const pixels = new Uint32Array(image.data.buffer);
    let n = 0;
    setInterval(() => {
      navigator.getGamepads();
      if (!draw) return;
      n += 1;
      for (let i = 0; i < pixels.length; i++) pixels[i] = 0xff000000 | ((i + n) & 0xff);
      context.putImageData(image, 0, 0);
    }, 25);
  }, draw);
  return measureAndClose(page);
}

const server = await serve(site);
// The paced comparison needs a browser that draws: chromium's headless mode renders its
// pages as a shown window does, without a display.
const browser = await launch();
let ok = true;
try {
  for (const program of ["duorace", "solorace"]) {
    const pages = {
      simd: await openPage(browser, server.url, program),
      plain: await openPage(browser, server.url, program, { plain: true }),
    };
    for (const [kind, build] of [["simd", `${program}-simd`], ["plain", program]]) {
      const got = await pages[kind].evaluate(() => window.game.build);
      if (got !== build) throw new Error(`the ${kind} page runs ${got}`);
    }
    ok = (await replays(program, pages)) && ok;
    for (const page of Object.values(pages)) await page.close();
  }
  const x = await xServer(["-noreset"]);
  const native = [];
  const withServer = [];
  const web = [];
  const idle = [];
  const canvas = [];
  try {
    for (let i = 0; i < rounds; i++) {
      const n = await nativeWindowCpu(x);
      native.push(n.alone);
      withServer.push(n.withServer);
      web.push(await pageCpu(browser, server.url));
      idle.push(await floorCpu(browser, server.url, false));
      canvas.push(await floorCpu(browser, server.url, true));
    }
  } finally {
    x.stop();
  }
  const n = median(native);
  const w = median(web);
  const row = (name, v) => console.log(`  ${name.padEnd(34)} ${median(v).toFixed(1).padStart(5)}   (${v.map((f) => f.toFixed(1)).join(" ")})`);
  console.log(`paced race at 640 x 480, per cent of a core (median of ${rounds} rounds of ${seconds} s)`);
  row("native window", native);
  row("native window and its X server", withServer);
  row("page floor: wake-ups, gamepads", idle);
  row("page floor: and a canvas picture", canvas);
  const met = w <= n;
  row("page (every chromium process)", web);
  console.log(`  page / native window: ${(w / n).toFixed(2)}x [<= 1x] ${met ? "met" : "MISSED"}`);
  ok = met && ok;
} finally {
  await browser.close();
  await server.close();
}
process.exit(ok ? 0 : 1);

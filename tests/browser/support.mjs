// SPDX-License-Identifier: GPL-3.0-or-later
// What every browser test needs: the built page served on 127.0.0.1 (a free port), Debian's
// chromium driven by playwright-core, and the page's game.run called with files as bytes.
import { before, after } from "node:test";
import { createServer } from "node:http";
import { createServer as createSecureServer } from "node:https";
import { readFile } from "node:fs/promises";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { spawn, spawnSync } from "node:child_process";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png",
};

// Serves dir on 127.0.0.1 at a port the system picks, over https when tls gives {key, cert}.
// Resolves to {url, close}.
export async function serve(dir, tls = null) {
  const handle = async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    try {
      const body = await readFile(join(dir, path.endsWith("/") ? join(path, "index.html") : path));
      res.writeHead(200, { "content-type": types[extname(path) || ".html"] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  };
  const server = tls ? createSecureServer(tls, handle) : createServer(handle);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const scheme = tls ? "https" : "http";
  return { url: `${scheme}://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

export const chromiumPath = process.env.DUORACE_CHROMIUM || "/usr/bin/chromium";

// DUORACE_CHROMIUM_ARGS replaces the browser's flags (to compare how chromium draws).
export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: (process.env.DUORACE_CHROMIUM_ARGS ?? "--no-sandbox --disable-gpu --disable-dev-shm-usage").split(" ").filter(Boolean),
  });
}

// The chromium a test file drives and the built site it serves (unless serving is false), set
// before the file's first test and closed after its last by usingBrowser(), which the file
// calls once at its top. What the file's tests share of them (open pages) is made by ready,
// in the same hook: the hooks of a file's top level start at once, so another before() could
// not count on them.
export let browser;
export let server;
export function usingBrowser({ serving = true, ready } = {}) {
  before(async () => {
    if (serving) server = await serve(siteDir);
    browser = await launch();
    await ready?.();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}

// Opens the page for one program and waits until it is ready to run. With plain, the page
// sees a browser without WebAssembly's SIMD and bulk memory, whose modules it cannot validate.
export async function openPage(browser, url, program, { plain = false } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (plain) await page.addInitScript(() => { WebAssembly.validate = () => false; });
  await page.goto(program === "solorace" ? `${url}?solorace` : url);
  await page.evaluate(() => window.game.loaded);
  page.errors = errors;
  return page;
}

// game.run in the page: files and the written files cross as arrays of bytes.
export async function runInPage(page, args, files = {}) {
  const plain = Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Array.from(v)]));
  const r = await page.evaluate(async ([args, plain]) => {
    const files = Object.fromEntries(Object.entries(plain).map(([k, v]) => [k, new Uint8Array(v)]));
    const r = await window.game.run(args, files);
    const out = Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Array.from(v)]));
    return { ...r, files: out };
  }, [args, plain]);
  r.files = Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Buffer.from(v)]));
  return r;
}

const here = new URL(".", import.meta.url).pathname;
export const siteDir = process.env.DUORACE_WEB_SITE || join(here, "../../build-web/site");
export const goldenDir = process.env.DUORACE_GOLDEN || join(here, "../golden");
// The native programs and their data folder, to compare the page with.
export const nativeDir = () => process.env.DUORACE_NATIVE || join(here, "../../build/programs");
export const gamedataDir = () => process.env.DUORACE_GAMEDATA || join(here, "../../build/gamedata");

// Runs the native program in a copy of the data folder with these files beside the data, as
// runInPage does in the page. Returns {exitCode, stdout, stderr, files} (files: written ones).
export function runNative(program, args, files = {}, input = "") {
  const dir = mkdtempSync(join(tmpdir(), "duorace-native-"));
  try {
    cpSync(gamedataDir(), dir, { recursive: true });
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    const before = new Set(readdirSync(dir));
    const r = spawnSync(join(nativeDir(), program), args, { cwd: dir, input, timeout: 60000 });
    const written = {};
    for (const name of readdirSync(dir)) if (!before.has(name)) written[name] = readFileSync(join(dir, name));
    const result = { exitCode: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString() };
    Object.defineProperty(result, "files", { value: written, enumerable: false });
    return result;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A native program (a name in the native build, or a path) running in its folder: its output
// as it comes, its end as a promise; killed after 90 s so a test can never hang on it.
export function spawnNative(dir, program, args, env = {}) {
  const child = spawn(program.startsWith("/") ? program : join(nativeDir(), program), args, {
    cwd: dir,
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, ...env },
  });
  const p = { child, out: "", err: "" };
  child.stdout.on("data", (d) => (p.out += d));
  child.stderr.on("data", (d) => (p.err += d));
  p.ended = new Promise((resolve) => child.on("exit", (code, signal) => resolve(code ?? 128 + (signal ? 9 : 0))));
  const timer = setTimeout(() => child.kill("SIGKILL"), 90000);
  p.ended.then(() => clearTimeout(timer));
  return p;
}

// The demo of a network race's side: seeds, the answers (2 players, no arrow, the track, the
// speed, autumn) and its [pass, "codes"] key lines.
export function netDemo(seeds, track, speed, keys) {
  let d = `demo 1\nseeds ${seeds[0]} ${seeds[1]}\nanswer 2\nanswer n\nanswer ${track}\nanswer ${speed}\nanswer o\n`;
  for (const [pass, codes] of keys) d += `keys ${pass} ${codes}\n`;
  return Buffer.from(d);
}

// Empty folders, each removed after the file's tests.
export function tempFolders(prefix) {
  const folders = [];
  after(() => {
    for (const f of folders) rmSync(f, { recursive: true, force: true });
  });
  return () => {
    const dir = mkdtempSync(join(tmpdir(), prefix));
    folders.push(dir);
    return dir;
  };
}

// Folders with the game's data, as a native program runs in (without the files named).
export function gameFolders(prefix) {
  const folder = tempFolders(prefix);
  return (without = []) => {
    const dir = folder();
    cpSync(gamedataDir(), dir, { recursive: true });
    for (const f of without) rmSync(join(dir, f));
    return dir;
  };
}

// Waits until what read gives matches pattern; throws when seconds pass or ended() says so.
export async function waitForText(read, pattern, seconds = 20, ended = () => false) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const m = (await read()).match(pattern);
    if (m) return m;
    if (Date.now() > until || ended()) throw new Error(`no ${pattern} in:\n${await read()}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// An X server of the caller's own on a display it picks: {display, pid, stop}.
export async function xServer(extra = []) {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", ...extra],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    x.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    x.on("exit", () => reject(new Error("Xvfb did not start")));
  });
  return { display, pid: x.pid, stop: () => x.kill() };
}

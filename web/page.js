// SPDX-License-Identifier: GPL-3.0-or-later
// The page of the browser edition: runs duorace (index.html) or solorace (index.html?solorace)
// as the command line would, in a fresh instance of the program for every run, with the
// shipped data in its folder. window.game.run(args, files) is that command line for scripts
// and tests; the rest of the page is the set-up form, the race in the canvas, the laps, the
// console's text, and the files a player drops or chooses.
"use strict";

const program = new URLSearchParams(location.search).has("solorace") ? "solorace" : "duorace";
const folder = "/game";  // where the program runs: the shipped data, and the files given to a run

// A browser with WebAssembly's SIMD and bulk memory gets the program built with them, two to
// four times faster; any other the plain build. The check is a module that uses both (a
// memory.copy and a v128.const), which only such a browser accepts.
const fast = WebAssembly.validate(new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1, 10, 33, 1, 31, 0,
  65, 0, 65, 0, 65, 0, 252, 10, 0, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 26, 11,
]));
const build = fast ? `${program}-simd` : program;

// The compiled program and its data package (one for both builds), fetched once and shared by
// every run.
const loaded = (async () => {
  const script = document.createElement("script");
  script.src = `${build}.js`;
  const scriptLoaded = new Promise((resolve, reject) => {
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${script.src}`));
  });
  document.head.append(script);
  const [wasm, data] = await Promise.all([
    fetch(`${build}.wasm`).then((r) => {
      if (!r.ok) throw new Error(`cannot load ${build}.wasm: ${r.status}`);
      return WebAssembly.compileStreaming(r);
    }),
    fetch(`${program}.data`).then((r) => {
      if (!r.ok) throw new Error(`cannot load ${program}.data: ${r.status}`);
      return r.arrayBuffer();
    }),
    scriptLoaded,
  ]);
  return { create: window[`create_${program}`], wasm, data };
})();

// Every file under a folder, by its whole path, with its node and time. The system's own
// folders hold no file a run writes.
function listFiles(FS, dir, files = new Map()) {
  for (const name of FS.readdir(dir)) {
    if (name === "." || name === "..") continue;
    const path = `${dir === "/" ? "" : dir}/${name}`;
    if (path === "/dev" || path === "/proc") continue;
    const st = FS.stat(path);
    if (FS.isDir(st.mode)) listFiles(FS, path, files);
    else if (FS.isFile(st.mode)) files.set(path, { node: FS.lookupPath(path).node, time: st.mtime.getTime() });
  }
  return files;
}

// The name a written file comes back under: in the program's folder its name there
// (subfolders as "dir/name"), elsewhere (--trace /x.trace) its whole path, so no output is lost.
const returnedName = (path) => (path.startsWith(`${folder}/`) ? path.slice(folder.length + 1) : path);

let running = null;  // the run in progress: one at a time, as in one terminal

// The time trials' records: kept in the browser's local storage under their file names, put
// into every run's records folder ($XDG_DATA_HOME/duorace/records, the home of emscripten's
// user) and taken back from it when the run wrote one. The program checks each by its replay.
const recordPrefix = "duorace.record.";
const recordsDir = "/home/web_user/.local/share/duorace/records";
const isRecordName = (name) => /^(duorace|solorace)-[0-9a-f]{16}-[0-9]+-[swoc]-[0-9]+\.(total|lap)$/.test(name);

function storedRecords() {
  const records = {};
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key.startsWith(recordPrefix)) records[key.slice(recordPrefix.length)] = localStorage.getItem(key);
  }
  return records;
}

function makeDirs(FS, dir) {
  let at = "";
  for (const part of dir.split("/").filter(Boolean)) {
    at += `/${part}`;
    if (!FS.analyzePath(at).exists) FS.mkdir(at);
  }
}

function putRecords(FS) {
  makeDirs(FS, recordsDir);
  for (const [name, text] of Object.entries(storedRecords())) FS.writeFile(`${recordsDir}/${name}`, text);
}

function takeRecords(files) {
  for (const [path, bytes] of Object.entries(files)) {
    const name = path.slice(recordsDir.length + 1);
    if (path.startsWith(`${recordsDir}/`) && isRecordName(name))
      localStorage.setItem(recordPrefix + name, new TextDecoder().decode(bytes));
  }
  if (typeof showRecords === "function") showRecords();
}

// The answers the text screen's dialogue keeps ($XDG_STATE_HOME/duorace/PROGRAM.answers, Up
// recalls them): each run's file system is its own, so the file is kept in the browser's local
// storage between runs, as on a disk between programs.
const statePrefix = "duorace.state.";
const stateDir = "/home/web_user/.local/state/duorace";
const isStateName = (name) => /^(duorace|solorace)\.answers$/.test(name);

function putState(FS) {
  makeDirs(FS, stateDir);
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    const name = key.slice(statePrefix.length);
    if (key.startsWith(statePrefix) && isStateName(name)) FS.writeFile(`${stateDir}/${name}`, localStorage.getItem(key));
  }
}

function takeState(files) {
  for (const [path, bytes] of Object.entries(files)) {
    const name = path.slice(stateDir.length + 1);
    if (path.startsWith(`${stateDir}/`) && isStateName(name))
      localStorage.setItem(statePrefix + name, new TextDecoder().decode(bytes));
  }
}

// A child run of the program for a run in progress (platform/self_replay.cpp): a fresh
// instance, headless, with the files of the folders its arguments name and the page's tracks
// copied from the parent's FS, and what it writes in those folders copied back. Resolves to
// its exit code.
async function runChild(args, parentFS) {
  const { create, wasm, data } = await loaded;
  const dirs = new Set(args.filter((a) => a.startsWith("/")).map((a) => a.slice(0, a.lastIndexOf("/"))));
  const given = [];
  for (const dir of dirs) {
    if (!parentFS.analyzePath(dir).exists) continue;
    for (const [path] of listFiles(parentFS, dir)) given.push([path, parentFS.readFile(path)]);
  }
  for (const name of parentFS.readdir(folder))
    if (/\.ort$/.test(name)) given.push([`${folder}/${name}`, parentFS.readFile(`${folder}/${name}`)]);
  let finish;
  const ended = new Promise((resolve) => (finish = resolve));
  const module = {
    instantiateWasm(imports, success) {
      WebAssembly.instantiate(wasm, imports).then((instance) => success(instance, wasm));
      return {};
    },
    getPreloadedPackage: () => data.slice(0),
    stdin: () => null,
    stdout: () => {},
    stderr: () => {},
    onExit: (code) => finish(code),
    onAbort: () => finish(134),
  };
  const child = await create(module);
  const FS = child.FS;
  for (const [path, bytes] of given) {
    makeDirs(FS, path.slice(0, path.lastIndexOf("/")));
    FS.writeFile(path, bytes);
  }
  FS.chdir(folder);
  try {
    child.callMain(args.map(String));
  } catch (e) {
    if (!(e && e.name === "ExitStatus")) throw e;
  }
  const code = await ended;
  for (const dir of dirs) {
    if (!FS.analyzePath(dir).exists) continue;
    for (const [path] of listFiles(FS, dir)) parentFS.writeFile(path, FS.readFile(path));
  }
  return code;
}

// Runs the program with these command-line arguments (the attract mode ends first); files (name -> Uint8Array) are written
// into its folder first. Resolves when it ends to {exitCode, stdout, stderr, files}: stdout
// and stderr as text, files every file the run wrote or changed, wherever it is (named as
// returnedName names it). Options for the page's own
// runs: input (the console's input lines, fed one line a read), onOutput(text, stream),
// onInput(line), onStart(module).
function run(args = [], files = {}, options = {}) {
  const stopping = stopAttract();
  return stopping ? stopping.then(() => runProgram(args, files, options)) : runProgram(args, files, options);
}

async function runProgram(args = [], files = {}, options = {}) {
  if (running) throw new Error("a run is in progress");
  const { create, wasm, data } = await loaded;
  const stdout = [];
  const stderr = [];
  const decoder = { out: new TextDecoder(), err: new TextDecoder() };
  const emit = (stream, bytes, code) => {
    bytes.push(code);
    if (options.onOutput) options.onOutput(decoder[stream].decode(new Uint8Array([code]), { stream: true }), stream);
  };
  // Console input: each read takes one line, so the page can show the line when it is read.
  const input = (options.input || []).map((line) => new TextEncoder().encode(line + "\n"));
  let line = 0;
  let at = 0;
  const readChar = () => {
    if (line >= input.length) return null;
    if (at === input[line].length) {
      line += 1;
      at = 0;
      return null;  // this read ends with its line
    }
    if (at === 0 && options.onInput) options.onInput(new TextDecoder().decode(input[line]));
    return input[line][at++];
  };

  let finish;
  const ended = new Promise((resolve) => (finish = resolve));
  const module = {
    page: pageHooks,
    instantiateWasm(imports, success) {
      WebAssembly.instantiate(wasm, imports).then((instance) => success(instance, wasm));
      return {};
    },
    // A copy each run: the files of the package keep their bytes in it.
    getPreloadedPackage: () => data.slice(0),
    stdin: readChar,
    stdout: (c) => c !== null && emit("out", stdout, c),
    stderr: (c) => c !== null && emit("err", stderr, c),
    onExit: (code) => finish({ code }),
    onAbort: (what) => finish({ code: 134, abort: String(what) }),
  };
  running = module;
  try {
    const instance = await create(module);
    const FS = instance.FS;
    FS.chdir(folder);
    for (const [name, bytes] of Object.entries(files)) {
      const parts = name.split("/");
      for (let i = 1; i < parts.length; i++) {
        const dir = `${folder}/${parts.slice(0, i).join("/")}`;
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      FS.writeFile(`${folder}/${name}`, bytes);
    }
    module.endRace = () => instance._webEndRace();
    // The console's input is a terminal, as on a command line: the program asks on its standard
    // streams and reads the input lines. With --window-console it asks on the canvas instead.
    const stdin = FS.getStream(0);
    if (stdin && !stdin.tty) stdin.tty = { ops: {} };
    putRecords(FS);
    putState(FS);
    const before = listFiles(FS, "/");
    if (options.onStart) options.onStart(instance);
    try {
      instance.callMain(args.map(String));
    } catch (e) {
      if (!(e && e.name === "ExitStatus")) throw e;
    }
    const result = await ended;
    const written = {};
    for (const [path, f] of listFiles(FS, "/")) {
      const old = before.get(path);
      if (!old || old.node !== f.node || old.time !== f.time) written[returnedName(path)] = FS.readFile(path);
    }
    const text = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));
    takeRecords(written);
    takeState(written);
    const outcome = { exitCode: result.code, stdout: text(stdout), stderr: text(stderr), files: written };
    if (result.abort) outcome.stderr += `\n${program}: ${result.abort}\n`;
    return outcome;
  } finally {
    running = null;
    // A program that ended at a question (its window closed) did not close its canvas itself.
    pageHooks.open(false);
  }
}

// What the program's backend calls (platform_web/web_backend.cpp).
const screenCanvas = document.getElementById("screen");
const frame = document.getElementById("frame");
let colours = new Uint32Array(16);
let context = null;
let image = null;
let imagePixels = null;
// The colour numbers the canvas shows (null: not known, draw everything).
let shown = null;

// Rows of unchanged pixels between two changed places that still go into one box: a box costs
// more than a few rows more in it.
const boxGap = 16;

// The boxes [left, top, right, bottom) (right and bottom one past) that hold every pixel that
// differs from shown, none when nothing changed.
function changedBoxes(pixels, width, height) {
  if (!shown) return [[0, 0, width, height]];
  const boxes = [];
  let box = null;
  for (let y = 0; y < height; y++) {
    const row = y * width;
    let left = 0;
    while (left < width && pixels[row + left] === shown[row + left]) left++;
    if (left === width) continue;
    let right = width;
    while (pixels[row + right - 1] === shown[row + right - 1]) right--;
    if (box && y - box[3] <= boxGap) {
      box[0] = Math.min(box[0], left);
      box[2] = Math.max(box[2], right);
      box[3] = y + 1;
    } else {
      box = [left, y, right, y + 1];
      boxes.push(box);
    }
  }
  return boxes;
}

const pageHooks = {
  runChild,
  // The palette's 16 colours as the canvas's 32-bit pixels (RGBA in memory order).
  palette(rgb) {
    const bytes = new Uint8Array(64);
    for (let i = 0; i < 16; i++) bytes.set([rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255], i * 4);
    colours = new Uint32Array(bytes.buffer);
    shown = null;
  },
  // The surface's colour numbers, one byte a pixel, drawn through the palette: only the boxes
  // around what changed, and nothing when nothing did (a fifth of a race's pictures are the same as
  // the last, and a picture into the canvas is what costs in a browser drawing in software).
  draw(pixels, width, height) {
    if (screenCanvas.width !== width || screenCanvas.height !== height || !image) {
      screenCanvas.width = width;
      screenCanvas.height = height;
      // Opaque and off the page's compositing sync: the cheapest canvas to update often.
      context = screenCanvas.getContext("2d", { alpha: false, desynchronized: true });
      image = context.createImageData(width, height);
      imagePixels = new Uint32Array(image.data.buffer);
      shown = null;
    }
    const boxes = changedBoxes(pixels, width, height);
    if (!shown) shown = new Uint8Array(width * height);
    // Locals, not the module's variables: V8 then keeps the loop tight (a fifth of the main
    // thread's time in a paced race went to this loop when it read them).
    const out = imagePixels;
    const rgba = colours;
    const last = shown;
    for (const [left, top, right, bottom] of boxes) {
      for (let y = top; y < bottom; y++) {
        for (let i = y * width + left, end = y * width + right; i < end; i++) {
          last[i] = pixels[i];
          out[i] = rgba[pixels[i] & 15];
        }
      }
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    }
  },
  standing(text) {
    // The attract mode's laps are nobody's.
    if (attract) return;
    // "duorace — 1: 2 laps  2: 1  3: 3  4: 0": one line a car.
    const list = document.getElementById("standing");
    list.replaceChildren();
    // The player cars' times follow: "   1: last 00:08.412 best 00:08.106".
    const times = Object.fromEntries([...text.matchAll(/(\d+): last (\S+) best (\S+)/g)].map((m) => [m[1], m]));
    for (const m of text.matchAll(/(\d+): (\d+)/g)) {
      const item = document.createElement("li");
      item.value = Number(m[1]);
      item.textContent = `${m[2]} ${m[2] === "1" ? "lap" : "laps"}`;
      if (times[m[1]]) item.textContent += `, last ${times[m[1]][2]}, best ${times[m[1]][3]}`;
      list.append(item);
    }
  },
  title(name) {
    document.title = name;
  },
  open(isOpen) {
    shown = null;
    document.body.classList.toggle(attract ? "attract" : "racing", isOpen);
    document.getElementById("stop").disabled = !isOpen;
    if (isOpen) screenCanvas.focus();
  },
  fullscreen: toggleFullscreen,
  download,
};

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else frame.requestFullscreen().catch(() => {});
}

function download(name, bytes, type = "application/octet-stream") {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

window.game = { program, build, run, loaded: loaded.then(() => true) };

// ---- The page for a player ----

const consoleText = document.getElementById("console");
const form = document.getElementById("setup");
const trackSelect = document.getElementById("track");
const demoLink = document.getElementById("demo");
const startButtons = [document.getElementById("play-screen"), document.getElementById("start"),
  document.getElementById("join"), document.getElementById("watch"), document.getElementById("host")];
// The shipped tracks (tracks.js, written by the build from the game data), zakl first.
const shippedTrackNames = ["zakl", ...globalThis.shippedTracks.filter((t) => t !== "zakl")];
const storagePrefix = "duorace.track.";  // the player's tracks, shared by both programs

function say(text) {
  consoleText.textContent += text;
  consoleText.scrollTop = consoleText.scrollHeight;
}

// The player's tracks: name -> bytes, in the browser's local storage.
function storedTracks() {
  const tracks = {};
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (!key.startsWith(storagePrefix)) continue;
    const text = atob(localStorage.getItem(key));
    tracks[key.slice(storagePrefix.length)] = Uint8Array.from(text, (c) => c.charCodeAt(0));
  }
  return tracks;
}

function storeTrack(name, bytes) {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  localStorage.setItem(storagePrefix + name, btoa(text));
}

function trackFiles() {
  return Object.fromEntries(Object.entries(storedTracks()).map(([name, bytes]) => [`${name}.ort`, bytes]));
}

function showTracks(selected) {
  const mine = Object.keys(storedTracks()).sort();
  const keep = selected ?? trackSelect.value;
  trackSelect.replaceChildren();
  const add = (value, label) => {
    const o = document.createElement("option");
    o.value = value;
    o.textContent = label;
    trackSelect.append(o);
  };
  add("", "(the plain grid)");
  for (const t of shippedTrackNames) add(t, t);
  for (const t of mine) if (!shippedTrackNames.includes(t)) add(t, `${t} (yours)`);
  trackSelect.value = [...trackSelect.options].some((o) => o.value === keep) ? keep : "zakl";
  const list = document.getElementById("tracks");
  list.replaceChildren();
  for (const t of mine) {
    const item = document.createElement("li");
    item.textContent = t;
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "remove";
    remove.onclick = () => {
      localStorage.removeItem(storagePrefix + t);
      showTracks();
    };
    item.append(remove);
    list.append(item);
  }
  document.getElementById("mine").hidden = mine.length === 0;
}

// ---- The attract mode: before the first game the computer cars race in the canvas, a demo of
// theirs replayed with new seeds each time, under "press Enter"; Enter ends it and starts the
// questions on the canvas, and any run (a button, the form, game.run) ends it first.

let attract = null;  // {stop, ended}: while it runs

function attractDemo() {
  const seed = () => 1 + Math.floor(Math.random() * 2147483646);
  return new TextEncoder().encode(
    `demo 1\nseeds ${seed()} ${seed()}\nanswer 0\nanswer n\nanswer zakl\nanswer 100\nanswer s\nlaps 3\nkeys 1000000 27\n`);
}

function startAttract() {
  const overlay = document.getElementById("attract");
  const state = { stop: false };
  attract = state;
  overlay.hidden = false;
  state.ended = (async () => {
    try {
      await loaded;
      while (!state.stop) {
        const r = await runProgram(["--replay", "attract.demo"], { "attract.demo": attractDemo() });
        if (r.exitCode !== 0) break;
      }
    } catch {
      // The page says what went wrong with the program when the player starts it.
    } finally {
      overlay.hidden = true;
      attract = null;
    }
  })();
}

// Ends the attract mode: null when none runs, else a promise of its end.
function stopAttract() {
  const state = attract;
  if (!state) return null;
  state.stop = true;
  document.getElementById("attract").hidden = true;
  document.getElementById("standing").replaceChildren();
  // The race ends as the page's button ends one; until its run has the canvas, try again.
  const ending = setInterval(() => running && running.endRace && running.endRace(), 50);
  return state.ended.finally(() => clearInterval(ending));
}

// Enter during the attract mode is the page's, before the program's own key handler sees it.
window.addEventListener(
  "keydown",
  (e) => {
    if (!attract || attract.stop || e.key !== "Enter") return;
    e.preventDefault();
    e.stopImmediatePropagation();
    document.getElementById("play-screen").click();
  },
  true,
);

// A run started by the player: the console's text as a terminal would show it, the typed
// answers echoed after their prompts.
async function play(args, files, input = []) {
  await stopAttract();
  if (running) return null;
  for (const b of startButtons) b.disabled = true;
  consoleText.textContent = "";
  document.getElementById("standing").replaceChildren();
  try {
    const r = await run(args, { ...trackFiles(), ...files }, {
      input,
      onOutput: (text) => say(text),
      onInput: (line) => say(line),
    });
    if (r.exitCode !== 0) say(`\n(${program} ended with exit code ${r.exitCode})\n`);
    return r;
  } catch (e) {
    say(`\n${e}\n`);
    return null;
  } finally {
    for (const b of startButtons) b.disabled = false;
  }
}

// mm:ss.mmm, as the program writes race time.
function raceTime(ms) {
  const pad = (n, w) => String(n).padStart(w, "0");
  return `${pad(Math.floor(ms / 60000), 2)}:${pad(Math.floor(ms / 1000) % 60, 2)}.${pad(ms % 1000, 3)}`;
}

// After a race: its lap times (the --times file, CAR LAP PASS MS a line), a row a car.
function showLapTimes(r) {
  const table = document.getElementById("lap-times");
  table.replaceChildren();
  const text = r && r.files["race.times"] ? new TextDecoder().decode(r.files["race.times"]) : "";
  const laps = new Map();
  for (const line of text.split("\n")) {
    const [car, , , ms] = line.split(" ").map(Number);
    if (!car) continue;
    if (!laps.has(car)) laps.set(car, { from: 0, times: [] });
    const c = laps.get(car);
    c.times.push(ms - c.from);
    c.from = ms;
  }
  for (const [car, c] of [...laps].sort((a, b) => a[0] - b[0])) {
    const row = table.insertRow();
    row.insertCell().textContent = `Car ${car}`;
    row.insertCell().textContent = `best ${raceTime(Math.min(...c.times))}`;
    row.insertCell().textContent = c.times.map(raceTime).join(" ");
  }
  document.getElementById("times").hidden = laps.size === 0;
}

// The records kept in this browser, each to download (for ~/.local/share/duorace/records/ of
// the programs) or to remove.
function showRecords() {
  const list = document.getElementById("record-list");
  list.replaceChildren();
  const records = storedRecords();
  for (const name of Object.keys(records).sort()) {
    const item = document.createElement("li");
    const ms = /\nms (\d+)\n/.exec(records[name]);
    const link = document.createElement("a");
    link.textContent = `${name}${ms ? ` (${raceTime(Number(ms[1]))})` : ""}`;
    link.href = "#";
    link.className = "record";
    link.onclick = (e) => {
      e.preventDefault();
      download(name, new TextEncoder().encode(records[name]), "text/plain");
    };
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "remove";
    remove.onclick = () => {
      localStorage.removeItem(recordPrefix + name);
      showRecords();
    };
    item.append(link, " ", remove);
    list.append(item);
  }
  document.getElementById("records").hidden = Object.keys(records).length === 0;
}

// After a race: its recording, to download.
function offerDemo(r) {
  if (!r || !r.files["race.demo"]) return;
  URL.revokeObjectURL(demoLink.href);
  demoLink.href = URL.createObjectURL(new Blob([r.files["race.demo"]], { type: "text/plain" }));
  demoLink.download = `${program}-race.demo`;
  demoLink.hidden = false;
}

// The form's answers of the last race, kept in the browser and offered again.
const answersKey = `${program}.answers`;
const answerNames = ["players", "arrow", "track", "speed", "weather", "laps", "timetrial", "countdown"];

function rememberAnswers(f) {
  localStorage.setItem(answersKey, JSON.stringify(Object.fromEntries(answerNames.map((k) => [k, String(f.get(k) ?? "")]))));
}

function offerLastAnswers() {
  let last = null;
  try {
    last = JSON.parse(localStorage.getItem(answersKey) || "null");
  } catch {
    last = null;
  }
  if (!last) return;
  for (const k of answerNames) {
    const field = form.elements[k];
    // A box the answers kept before it was on the page keeps its own default.
    if (field && field.type === "checkbox") field.checked = last[k] === undefined ? field.checked : last[k] === "t";
    else if (field && last[k] !== undefined && (field.tagName !== "SELECT" || [...field.options].some((o) => o.value === last[k])))
      field.value = last[k];
  }
}

// The form's "3, 2, 1" box is the page's setting of the start for every race a player drives.
const countdownFlags = () => (form.elements.countdown.checked ? [] : ["--no-countdown"]);

form.addEventListener("submit", async (event) => {
  event.preventDefault();
  const f = new FormData(form);
  rememberAnswers(f);
  const answers = ["players", "arrow", "track", "speed", "weather"].map((k) => String(f.get(k)));
  const laps = Number(f.get("laps")) > 0 ? ["--laps", String(Number(f.get("laps")))] : [];
  const trial = f.get("timetrial") === "t" ? ["--time-trial"] : [];
  demoLink.hidden = true;
  const r = await play(["--record", "race.demo", "--times", "race.times", ...laps, ...trial, ...countdownFlags()], {}, answers);
  showLapTimes(r);
  offerDemo(r);
});
// The dialogue on the canvas's text screen, typed into directly; after the results Enter plays
// again, R races again with the same answers, Esc ends (and the recording is offered).
document.getElementById("play-screen").addEventListener("click", async () => {
  demoLink.hidden = true;
  const r = await play(["--window-console", "--record", "race.demo", "--times", "race.times", ...countdownFlags()], {});
  showLapTimes(r);
  offerDemo(r);
});

// A network race with the program on the canvas's text screen, over WebSocket to a duorace
// --host (the page cannot send UDP): the guest steers car 2 with its own arrows, R races
// again and Esc ends both; the recording is offered after, the same demo a native side records.
const network = document.getElementById("network");
const address = document.getElementById("address");
const relayField = document.getElementById("relay");
// A room's code, as the relay gives it (capitals and digits without look-alikes).
const roomCode = /^[2-9A-HJKMNP-Z]{3}-?[2-9A-HJKMNP-Z]{3}$/i;
// The relay as the page reaches it: a page over https needs TLS (wss://, a server before the
// relay that speaks it), one over http a plain WebSocket.
function relayAddress(relay) {
  const bare = relay.trim().replace(/\/$/, "");
  if (/^wss?:\/\//.test(bare)) return bare;
  return `${location.protocol === "https:" ? "wss" : "ws"}://${bare}`;
}
async function joinRace(flag, where, relay = "") {
  demoLink.hidden = true;
  const relayed = flag === "--host" || roomCode.test(where);
  if (relayed && !relay) {
    consoleText.textContent = "A room's code is joined through a relay: name the relay (HOST[:PORT]).\n";
    return;
  }
  if (!relayed && location.protocol === "https:") {
    consoleText.textContent = "This page came over https, and a browser lets such a page open no ws:// link: " +
      `open the host's own page, http://${where}/, instead.\n`;
    return;
  }
  const link = flag === "--host" ? ["--host"] : relayed ? [flag, where] : [flag, `ws://${where}`];
  const through = relayed ? ["--relay", relayAddress(relay)] : [];
  offerDemo(await play([...link, ...through, "--window-console", "--record", "race.demo"], {}));
}
network.addEventListener("submit", (event) => {
  event.preventDefault();
  const where = address.value.trim().replace(/^(ws|http):\/\//, "").replace(/\/$/, "");
  const button = event.submitter ? event.submitter.id : "join";
  const relay = relayField.value.trim();
  if (relay) localStorage.setItem("duorace.relay", relay);
  if (button === "host") joinRace("--host", "", relay);
  else if (where) joinRace(button === "watch" ? "--watch" : "--join", where, relay);
});

// A demo replays in the page; a track is kept in the browser and chosen for the next race.
async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = file.name.replace(/[^A-Za-z0-9._-]/g, "_");
  if (/\.ort$/i.test(name)) {
    const track = name.slice(0, -4);
    storeTrack(track, bytes);
    showTracks(track);
    consoleText.textContent = `The track ${track} is kept in this browser: choose it and race.\n`;
  } else if (isRecordName(name)) {
    localStorage.setItem(recordPrefix + name, new TextDecoder().decode(bytes));
    showRecords();
    consoleText.textContent = `The record ${name} is kept in this browser; a time trial checks it by its replay.\n`;
  } else if (/\.demo$/i.test(name)) {
    await play(["--replay", name], { [name]: bytes });
  } else {
    consoleText.textContent = `${file.name}: not a demo (.demo), a track (.ort) or a record (.total, .lap)\n`;
  }
}

document.getElementById("file").addEventListener("change", (e) => {
  for (const f of e.target.files) openFile(f);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  for (const f of e.dataTransfer.files) openFile(f);
});
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
// The race ends as when a window is closed (platform_web's webEndRace), a replay's too.
document.getElementById("stop").addEventListener("click", () => {
  if (attract) stopAttract();
  else if (running && running.endRace) running.endRace();
});
// F11 outside a race too (in a race the program's backend takes it).
window.addEventListener("keydown", (e) => {
  if (e.key === "F11" && !running) {
    e.preventDefault();
    toggleFullscreen();
  }
});

document.getElementById("name").textContent = program;
document.title = program;
const maxPlayers = program === "solorace" ? 1 : 2;
document.getElementById("track-prompt").textContent =
  program === "solorace" ? "load : (  Zadejte trat (e,b,beach,zakl,osm..)" : "load : (  Zadejte trat(e,b,beach,zakl,osm,..)";
document.getElementById("players-prompt").textContent = `Hrac : (${[...Array(maxPlayers + 1).keys()].join(",")})`;
document.getElementById("players-help").textContent =
  `Players: how many people drive, 0 to ${maxPlayers}; with 0 the computer drives every car`;
const players = document.getElementById("players");
for (let n = 0; n <= maxPlayers; n++) players.add(new Option(`${n}`, `${n}`, n === 1, n === 1));
// A first race as the README gives it: 1, a, zakl, 150, s; or the answers of the last race.
showTracks("zakl");
showRecords();
offerLastAnswers();
loaded.catch((e) => say(`${e}\n`));
// The host that served the page is the race to join, unless ?join= or ?watch= names another;
// either of those joins at once.
{
  const query = new URLSearchParams(location.search);
  const named = query.get("join") ?? query.get("watch");
  // ?relay=HOST: the relay for a code (?join=CODE joins at once), else the last one named here.
  const relay = query.get("relay") ?? localStorage.getItem("duorace.relay") ?? "";
  relayField.value = relay;
  if (location.protocol === "http:") address.value = location.host;
  if (named) address.value = named;
  if (program === "solorace") network.hidden = true;
  else if (named) loaded.then(() => joinRace(query.has("join") ? "--join" : "--watch", named, relay)).catch(() => {});
  // A page opened to join a race goes there at once; any other shows the attract mode first.
  if (!named || program === "solorace") startAttract();
}

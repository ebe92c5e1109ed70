// SPDX-License-Identifier: GPL-3.0-or-later
// The page of the browser edition: runs duorace (index.html) or solorace (index.html?solorace)
// as the command line would, in a fresh instance of the program for every run, with the
// shipped data in its folder. window.game.run(args, files) is that command line for scripts
// and tests; the rest of the page is the set-up form, the race in the canvas, the laps, the
// console's text, and the files a player drops or chooses.
"use strict";

const program = new URLSearchParams(location.search).has("solorace") ? "solorace" : "duorace";
const folder = "/game";  // where the program runs: the shipped data, and the files given to a run

// The compiled program and its data package, fetched once and shared by every run.
const loaded = (async () => {
  const script = document.createElement("script");
  script.src = `${program}.js`;
  const scriptLoaded = new Promise((resolve, reject) => {
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${script.src}`));
  });
  document.head.append(script);
  const [wasm, data] = await Promise.all([
    fetch(`${program}.wasm`).then((r) => {
      if (!r.ok) throw new Error(`cannot load ${program}.wasm: ${r.status}`);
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

// Every file of a folder, by name (subfolders as "dir/name"), with its contents and time.
function listFiles(FS, dir, prefix = "") {
  const files = new Map();
  for (const name of FS.readdir(dir)) {
    if (name === "." || name === "..") continue;
    const path = `${dir}/${name}`;
    const st = FS.stat(path);
    if (FS.isDir(st.mode)) {
      for (const [n, f] of listFiles(FS, path, `${prefix}${name}/`)) files.set(n, f);
    } else if (FS.isFile(st.mode)) {
      files.set(prefix + name, { node: FS.lookupPath(path).node, time: st.mtime.getTime() });
    }
  }
  return files;
}

let running = null;  // the run in progress: one at a time, as in one terminal

// Runs the program with these command-line arguments; files (name -> Uint8Array) are written
// into its folder first. Resolves when it ends to {exitCode, stdout, stderr, files}: stdout
// and stderr as text, files every file the run wrote or changed. Options for the page's own
// runs: input (the console's input lines, fed one line a read), onOutput(text, stream),
// onInput(line), onStart(module).
async function run(args = [], files = {}, options = {}) {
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
    canvas: document.getElementById("screen"),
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
    quit: (code, toThrow) => {
      finish({ code });
      throw toThrow;
    },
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
    const before = listFiles(FS, folder);
    if (options.onStart) options.onStart(instance);
    try {
      instance.callMain(args.map(String));
    } catch (e) {
      if (!(e && e.name === "ExitStatus")) throw e;
    }
    const result = await ended;
    const written = {};
    for (const [name, f] of listFiles(FS, folder)) {
      const old = before.get(name);
      if (!old || old.node !== f.node || old.time !== f.time) written[name] = FS.readFile(`${folder}/${name}`);
    }
    const text = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));
    const outcome = { exitCode: result.code, stdout: text(stdout), stderr: text(stderr), files: written };
    if (result.abort) outcome.stderr += `\n${program}: ${result.abort}\n`;
    return outcome;
  } finally {
    running = null;
  }
}

window.game = { program, run, loaded: loaded.then(() => true) };

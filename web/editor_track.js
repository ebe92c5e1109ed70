// SPDX-License-Identifier: GPL-3.0-or-later
// The track the editor holds, and its two files. The editor keeps a track as the fields of a
// track file (grid, start cells, checkpoints, waypoints, count) and turns it into the file's
// bytes and back here; the track source (text) comes from and goes to the tools' own code,
// compiled for the page (editor_rules.cpp), so what the page writes is what trackc reads and
// writes, the three lines a source may carry about its author, licence and what it is too.

export const gridSize = 99;
export const trackFileBytes = 19860;
export const metaKeys = ["author", "licence", "about"];

// The map's legend (trackc's), in the palette's order: code, character, name.
export const tileKinds = [
  { code: 0, char: ".", name: "road", picture: "road" },
  { code: 1, char: "g", name: "grass", picture: "grass" },
  { code: 2, char: "s", name: "sand", picture: "sand" },
  { code: 3, char: "m", name: "mud", picture: "hlina" },
  { code: 4, char: "w", name: "shallow water", picture: "water2" },
  { code: 5, char: "j", name: "jump", picture: "jump" },
  { code: 10, char: "T", name: "tree", picture: "tree" },
  { code: 13, char: "P", name: "conifer", picture: "tree2" },
  { code: 14, char: "B", name: "bush", picture: "tree3" },
  { code: 11, char: "~", name: "deep water", picture: "water1" },
  { code: 12, char: "O", name: "hole", picture: "whole" },
];

// A car can enter a cell whose code is below 10 (road to jump, and the codes without a picture).
export const passable = (code) => code < 10;
export const kindOf = (code) => tileKinds.find((k) => k.code === code);
export const index = (x, y) => x * 100 + y;
export const inside = (x, y) => x >= 1 && x <= gridSize && y >= 1 && y <= gridSize;

export function emptyTrack(name = "mytrack", fill = 1) {
  const grid = new Int16Array(100 * 100);
  for (let x = 1; x <= gridSize; x++) for (let y = 1; y <= gridSize; y++) grid[index(x, y)] = fill;
  return {
    name,
    grid,
    starts: Array.from({ length: 4 }, () => ({ x: 0, y: 0, heading: 0 })),
    checkpoints: Array.from({ length: 8 }, () => ({ x: 0, y: 0 })),
    waypoints: Array.from({ length: 50 }, () => ({ x: 0, y: 0 })),
    count: 0,
    meta: { author: "", licence: "", about: "" },
  };
}

export function copyTrack(t) {
  return {
    name: t.name,
    grid: t.grid.slice(),
    starts: t.starts.map((s) => ({ ...s })),
    checkpoints: t.checkpoints.map((c) => ({ ...c })),
    waypoints: t.waypoints.map((w) => ({ ...w })),
    count: t.count,
    meta: { ...t.meta },
  };
}

// How many waypoints the route shows and edits: the count, kept within 0..50.
export const routeCount = (t) => (t.count >= 0 && t.count <= 50 ? t.count : 50);

// The track file: 9,930 little-endian 16-bit words, the grid column by column (x outer), then
// the start cells (x, y, heading), checkpoints, waypoints and the waypoint count.
export function trackBytes(t) {
  const bytes = new Uint8Array(trackFileBytes);
  const view = new DataView(bytes.buffer);
  let at = 0;
  const put = (v) => {
    view.setInt16(at, v, true);
    at += 2;
  };
  for (let x = 1; x <= gridSize; x++) for (let y = 1; y <= gridSize; y++) put(t.grid[index(x, y)]);
  for (const s of t.starts) put(s.x), put(s.y), put(s.heading);
  for (const c of t.checkpoints) put(c.x), put(c.y);
  for (const w of t.waypoints) put(w.x), put(w.y);
  put(t.count);
  return bytes;
}

export function trackFromBytes(bytes, name, meta = {}) {
  if (bytes.length < trackFileBytes) throw new Error(`${bytes.length} bytes, a track file has ${trackFileBytes}`);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 0;
  const get = () => {
    const v = view.getInt16(at, true);
    at += 2;
    return v;
  };
  const t = emptyTrack(name);
  for (let x = 1; x <= gridSize; x++) for (let y = 1; y <= gridSize; y++) t.grid[index(x, y)] = get();
  for (const s of t.starts) (s.x = get()), (s.y = get()), (s.heading = get());
  for (const c of t.checkpoints) (c.x = get()), (c.y = get());
  for (const w of t.waypoints) (w.x = get()), (w.y = get());
  t.count = get();
  t.meta = { author: "", licence: "", about: "", ...meta };
  return t;
}

// A name the game's track question and a file name both take.
export const trackName = (name) => String(name).replace(/[^A-Za-z0-9_-]/g, "_").slice(0, 40) || "mytrack";

// ---- The tools' code in the page ----

let rules = null;
export const rulesReady = (async () => {
  const script = document.createElement("script");
  script.src = "editor_rules.js";
  await new Promise((resolve, reject) => {
    script.onload = resolve;
    script.onerror = () => reject(new Error("cannot load editor_rules.js"));
    document.head.append(script);
  });
  rules = await window.create_editor_rules();
  return true;
})();

function putText(text) {
  const bytes = new TextEncoder().encode(text);
  const at = rules._editorInput(bytes.length);
  rules.HEAPU8.set(bytes, at);
}
function putTrack(t) {
  rules.HEAPU8.set(trackBytes(t), rules._editorTrackBytes());
}
const said = (pointer) => rules.UTF8ToString(pointer);

// Compiles a source as trackc does: {track} (with the author's lines it holds, read as trackc
// reads them) or {error: "line L: ..."}.
export function parseSource(text) {
  const name = /^\s*track\s+(\S+)/m.exec(text)?.[1] ?? "mytrack";
  putText(text);
  const error = said(rules._editorCompile());
  if (error) return { error };
  const bytes = rules.HEAPU8.slice(rules._editorTrackBytes(), rules._editorTrackBytes() + trackFileBytes);
  const meta = Object.fromEntries(metaKeys.map((k, i) => [k, said(rules._editorInfo(i))]));
  return { track: trackFromBytes(bytes, name, meta) };
}

// The source of a track, as trackc --decompile writes it, with its author's lines (a line
// each: a line end typed into one is a blank).
export function sourceOf(t) {
  putTrack(t);
  const oneLine = (text) => (text ?? "").replace(/[\r\n]+/g, " ");
  putText([trackName(t.name), ...metaKeys.map((k) => oneLine(t.meta[k]))].join("\n"));
  return said(rules._editorSource());
}

// The track file as trackc compiles the track's source.
export function compiledBytes(t) {
  const parsed = parseSource(sourceOf(t));
  if (parsed.error) throw new Error(parsed.error);
  return trackBytes(parsed.track);
}

// trackcheck's value check: {ok, messages}, each message trackcheck's line.
export function checkValues(t) {
  putTrack(t);
  const lines = said(rules._editorCheck()).split("\n").filter(Boolean);
  return { ok: lines[0] === "1", messages: lines.slice(1) };
}

// What the computer cars' check needs from the tools: programs, demo, and how to read a race.
export const checkRules = {
  programs() {
    return said(rules._editorCheckPrograms()).split("\n").filter(Boolean).map((line) => {
      const [name, ...cars] = line.split(" ");
      return { name, racing: cars.map(Number) };
    });
  },
  passes: () => rules._editorCheckPasses(),
  maxStandStill: () => rules._editorMaxStandStill(),
  demo(name, passes) {
    putText(name);
    return said(rules._editorCheckDemo(passes));
  },
  refusal(program, log) {
    putText(log);
    return said(rules._editorRefusal(program));
  },
  // {error} or {cars: [{car, laps, longestStand, standFrom, ok, line}]}
  carRuns(program, trace, passes) {
    putText(trace);
    const lines = said(rules._editorCarRuns(program, passes)).split("\n").filter(Boolean);
    if (lines[0] === "!") return { error: lines[1] };
    return {
      cars: lines.map((l) => {
        const [car, laps, longestStand, standFrom, ok, line] = l.split("\t");
        return { car: +car, laps: +laps, longestStand: +longestStand, standFrom: +standFrom, ok: ok === "1", line };
      }),
    };
  },
};

// ---- Links and the browser's storage ----

const toBase64Url = (bytes) => {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
};
const fromBase64Url = (text) => Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));

async function pipe(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

// A source deflated into a link's fragment: editor.html#track=...
export async function linkFor(text, base) {
  const packed = await pipe(new TextEncoder().encode(text), new CompressionStream("deflate-raw"));
  return `${base}#track=${toBase64Url(packed)}`;
}
export async function sourceFromFragment(fragment) {
  const m = /(?:^#|&)track=([A-Za-z0-9_-]+)/.exec(fragment);
  if (!m) return null;
  return new TextDecoder().decode(await pipe(fromBase64Url(m[1]), new DecompressionStream("deflate-raw")));
}

// The game's page lists every track file kept under its prefix and offers it in its track
// question; the editor keeps each source beside it to open again with the author's lines.
const filePrefix = "duorace.track.";
const sourcePrefix = "duorace.track-source.";

export function keepTrack(name, text, bytes) {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  localStorage.setItem(filePrefix + name, btoa(s));
  localStorage.setItem(sourcePrefix + name, text);
}
export function keptTracks() {
  const names = new Set();
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key.startsWith(filePrefix)) names.add(key.slice(filePrefix.length));
    if (key.startsWith(sourcePrefix)) names.add(key.slice(sourcePrefix.length));
  }
  return [...names].sort();
}
// {text} or {bytes} of a kept track.
export function keptTrack(name) {
  const text = localStorage.getItem(sourcePrefix + name);
  if (text !== null) return { text };
  const file = localStorage.getItem(filePrefix + name);
  return file === null ? null : { bytes: Uint8Array.from(atob(file), (c) => c.charCodeAt(0)) };
}
export function forgetTrack(name) {
  localStorage.removeItem(filePrefix + name);
  localStorage.removeItem(sourcePrefix + name);
}

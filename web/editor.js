// SPDX-License-Identifier: GPL-3.0-or-later
// The track editor (editor.html): paint the 99 x 99 map with the game's tiles, place the start
// cells, checkpoints and the computer cars' route, check the track with the track checker's
// own rules, let the computer cars race it, test-drive it in the game's page, and open, save,
// keep and share it. For scripts and tests: window.editor.open(text), .text(), .check().
import {
  gridSize, index, inside, passable, kindOf, tileKinds, emptyTrack, copyTrack, routeCount, trackFromBytes, trackName, rulesReady, parseSource, sourceOf, compiledBytes, checkValues, linkFor,
  sourceFromFragment, keepTrack, keptTracks, keptTrack, forgetTrack,
} from "./editor_track.js";
import { createView, tilePictures, describeCell } from "./editor_view.js";
import { raceComputerCars, testDrive, hideGames } from "./editor_race.js";

const $ = (id) => document.getElementById(id);
const canvas = $("map");
const view = createView(canvas);
const draftKey = "duorace.editor-draft";
// The shipped tracks (tracks.js, written by the build from the game data), zakl first.
const shipped = ["zakl", ...globalThis.shippedTracks.filter((t) => t !== "zakl")];

const state = {
  track: emptyTrack(),
  tool: "pencil",
  code: 0,
  startK: 1,
  heading: 0,
  filled: true,
  weather: "s",
  undo: [],
  redo: [],
  checkResult: null,
  lastDrive: null,
};
view.track = state.track;

// ---- Undo and redo: a copy of the track before each change ----

let before = null;  // the track when the change in progress began
function begin() {
  before = copyTrack(state.track);
}
function same(a, b) {
  if (a.count !== b.count || JSON.stringify([a.starts, a.checkpoints, a.waypoints, a.meta, a.name]) !==
      JSON.stringify([b.starts, b.checkpoints, b.waypoints, b.meta, b.name])) return false;
  for (let i = 0; i < a.grid.length; i++) if (a.grid[i] !== b.grid[i]) return false;
  return true;
}
function commit() {
  if (before && !same(before, state.track)) {
    state.undo.push(before);
    if (state.undo.length > 300) state.undo.shift();
    state.redo = [];
    changed();
  }
  before = null;
}
function setTrack(t) {
  state.track = t;
  view.track = t;
  view.paths = null;
  view.invalidate();
}
function undo() {
  if (!state.undo.length) return;
  state.redo.push(copyTrack(state.track));
  setTrack(state.undo.pop());
  changed();
}
function redo() {
  if (!state.redo.length) return;
  state.undo.push(copyTrack(state.track));
  setTrack(state.redo.pop());
  changed();
}

// After every change: the warnings, the fields, the draft kept against a closed tab.
function changed() {
  $("undo").disabled = !state.undo.length;
  $("redo").disabled = !state.redo.length;
  showFields();
  showWarnings();
  view.redraw();
  try {
    localStorage.setItem(draftKey, sourceOf(state.track));
  } catch {
    // A full storage loses only the draft.
  }
}

// ---- Painting ----

function cellsOfLine(a, b) {
  const cells = [];
  let { x, y } = a;
  const dx = Math.abs(b.x - x), dy = -Math.abs(b.y - y), sx = x < b.x ? 1 : -1, sy = y < b.y ? 1 : -1;
  let err = dx + dy;
  for (;;) {
    cells.push([x, y]);
    if (x === b.x && y === b.y) break;
    const e2 = 2 * err;
    if (e2 >= dy) (err += dy), (x += sx);
    if (e2 <= dx) (err += dx), (y += sy);
  }
  return cells;
}
function cellsOfRect(a, b, filled) {
  const cells = [];
  const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)], [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
  for (let x = x0; x <= x1; x++)
    for (let y = y0; y <= y1; y++) if (filled || x === x0 || x === x1 || y === y0 || y === y1) cells.push([x, y]);
  return cells;
}
function paint(cells) {
  const done = [];
  for (const [x, y] of cells) {
    if (!inside(x, y) || state.track.grid[index(x, y)] === state.code) continue;
    state.track.grid[index(x, y)] = state.code;
    done.push([x, y]);
  }
  if (done.length) view.cellsChanged(done);
}
// Every cell of the same tile reached from this one through its four sides.
function fill(x, y) {
  const g = state.track.grid, from = g[index(x, y)];
  if (from === state.code) return;
  const stack = [[x, y]];
  while (stack.length) {
    const [cx, cy] = stack.pop();
    if (!inside(cx, cy) || g[index(cx, cy)] !== from) continue;
    g[index(cx, cy)] = state.code;
    stack.push([cx + 1, cy], [cx - 1, cy], [cx, cy + 1], [cx, cy - 1]);
  }
  view.invalidate();
}

// ---- Start cells, checkpoints, waypoints ----

const at = (p, x, y) => p.x === x && p.y === y;
function markerAt(kind, x, y) {
  const t = state.track;
  if (kind === "start") return t.starts.findIndex((s) => at(s, x, y));
  if (kind === "checkpoint") return t.checkpoints.findIndex((c) => at(c, x, y));
  for (let k = routeCount(t) - 1; k >= 0; k--) if (at(t.waypoints[k], x, y)) return k;
  return -1;
}
function markers(kind) {
  const t = state.track;
  return kind === "start" ? t.starts : kind === "checkpoint" ? t.checkpoints : t.waypoints;
}
// The route segment (from waypoint k to the next) that passes within half a cell of a point.
function segmentNear(px, py) {
  const t = state.track, n = routeCount(t);
  if (n < 2) return -1;
  let best = -1, bestD = Math.max(6, view.scale * 0.5);
  for (let k = 0; k < n; k++) {
    const a = t.waypoints[k], b = t.waypoints[(k + 1) % n];
    if (!inside(a.x, a.y) || !inside(b.x, b.y)) continue;
    const [ax, ay] = view.centreOf(a.x, a.y), [bx, by] = view.centreOf(b.x, b.y);
    const len = (bx - ax) ** 2 + (by - ay) ** 2;
    const u = len ? Math.max(0, Math.min(1, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len)) : 0;
    const d = Math.hypot(px - (ax + u * (bx - ax)), py - (ay + u * (by - ay)));
    if (d < bestD) (bestD = d), (best = k);
  }
  return best;
}
function insertWaypoint(after, x, y) {
  const t = state.track, n = routeCount(t);
  if (n >= 50) {
    say("The route has 50 waypoints, the most a track holds.");
    return -1;
  }
  const route = t.waypoints.slice(0, n);
  route.splice(after + 1, 0, { x, y });
  t.waypoints = [...route, ...t.waypoints.slice(n)].slice(0, 50);
  t.count = n + 1;
  return after + 1;
}
function deleteMarker(kind, k) {
  const t = state.track;
  if (kind === "waypoint") {
    const n = routeCount(t);
    const route = t.waypoints.slice(0, n);
    route.splice(k, 1);
    t.waypoints = [...route, { x: 0, y: 0 }, ...t.waypoints.slice(n)].slice(0, 50);
    t.count = n - 1;
  } else if (kind === "start") {
    Object.assign(t.starts[k], { x: 0, y: 0 });
  } else {
    t.checkpoints[k] = { x: 0, y: 0 };
  }
}
// The last waypoint a copy of the first: the computer driver aims at it for one pass only.
function closeRoute() {
  const t = state.track, n = routeCount(t);
  if (n < 2) return say("Place at least two waypoints first.");
  if (at(t.waypoints[n - 1], t.waypoints[0].x, t.waypoints[0].y)) return say("The route is closed already.");
  begin();
  insertWaypoint(n - 1, t.waypoints[0].x, t.waypoints[0].y);
  commit();
}

// ---- The pointer on the map ----

let drag = null;
let spaceHeld = false;
const point = (e) => {
  const box = canvas.getBoundingClientRect();
  return [e.clientX - box.left, e.clientY - box.top];
};

canvas.addEventListener("contextmenu", (e) => e.preventDefault());
canvas.addEventListener("pointerdown", (e) => {
  const [px, py] = point(e);
  const c = view.cellAt(px, py);
  canvas.setPointerCapture(e.pointerId);
  if (e.button === 1 || state.tool === "hand" || spaceHeld) {
    drag = { kind: "pan", px, py };
    return;
  }
  const tool = state.tool;
  const isMarker = ["start", "checkpoint", "waypoint"].includes(tool);
  if (!inside(c.x, c.y)) return;
  begin();
  if (isMarker && (e.button === 2 || e.altKey)) {
    const k = markerAt(tool, c.x, c.y);
    if (k >= 0) deleteMarker(tool, k);
    commit();
    return;
  }
  if (e.button !== 0) return;
  if (tool === "pencil") {
    paint([[c.x, c.y]]);
    drag = { kind: "pencil", last: c };
  } else if (tool === "line" || tool === "rect") {
    drag = { kind: tool, from: c, to: c };
    showPreview();
  } else if (tool === "fill") {
    fill(c.x, c.y);
    commit();
  } else if (isMarker) {
    let k = markerAt(tool, c.x, c.y);
    const t = state.track;
    if (k < 0 && tool === "start") {
      k = state.startK - 1;
      Object.assign(t.starts[k], { x: c.x, y: c.y, heading: state.heading });
      setStartK((state.startK % 4) + 1);
    } else if (k < 0 && tool === "checkpoint") {
      k = t.checkpoints.findIndex((p) => p.x === 0 && p.y === 0);
      if (k < 0) say("All eight checkpoints are placed: drag one, or delete one with the right button.");
      else t.checkpoints[k] = { x: c.x, y: c.y };
    } else if (k < 0) {
      const seg = segmentNear(px, py);
      k = insertWaypoint(seg >= 0 ? seg : routeCount(t) - 1, c.x, c.y);
    }
    if (k >= 0) drag = { kind: "marker", tool, k };
    else commit();
  }
  view.redraw();
});
canvas.addEventListener("pointermove", (e) => {
  const [px, py] = point(e);
  const c = view.cellAt(px, py);
  $("hover").textContent = describeCell(state.track, c.x, c.y);
  if (!view.hover || view.hover.x !== c.x || view.hover.y !== c.y) {
    view.hover = c;
    view.redraw();
  }
  if (!drag) return;
  if (drag.kind === "pan") {
    view.pan(px - drag.px, py - drag.py);
    drag.px = px;
    drag.py = py;
  } else if (!inside(c.x, c.y)) {
    return;
  } else if (drag.kind === "pencil") {
    paint(cellsOfLine(drag.last, c));
    drag.last = c;
  } else if (drag.kind === "line" || drag.kind === "rect") {
    drag.to = c;
    showPreview();
  } else if (drag.kind === "marker") {
    const m = markers(drag.tool)[drag.k];
    if (m.x !== c.x || m.y !== c.y) {
      m.x = c.x;
      m.y = c.y;
      showWarnings();
      view.redraw();
    }
  }
});
function endDrag() {
  if (!drag) return;
  if (drag.kind === "line") paint(cellsOfLine(drag.from, drag.to));
  if (drag.kind === "rect") paint(cellsOfRect(drag.from, drag.to, state.filled));
  view.overlay = null;
  const wasPan = drag.kind === "pan";
  drag = null;
  if (!wasPan) commit();
  view.redraw();
}
canvas.addEventListener("pointerup", endDrag);
canvas.addEventListener("pointercancel", endDrag);
canvas.addEventListener("wheel", (e) => {
  e.preventDefault();
  const [px, py] = point(e);
  view.zoom(e.deltaY < 0 ? 1 : -1, px, py);
}, { passive: false });

function showPreview() {
  const cells = drag.kind === "line" ? cellsOfLine(drag.from, drag.to) : cellsOfRect(drag.from, drag.to, state.filled);
  // The tile itself where it will go, inside a white frame round the whole shape.
  const picture = view.tiles?.[state.code];
  const xs = cells.map((c) => c[0]), ys = cells.map((c) => c[1]);
  view.overlay = (g) => {
    g.imageSmoothingEnabled = false;
    g.globalAlpha = 0.85;
    for (const [x, y] of cells) {
      if (picture) g.drawImage(picture, view.cellLeft(x), view.cellTop(y), view.scale, view.scale);
    }
    g.globalAlpha = 1;
    g.strokeStyle = "#fff";
    g.lineWidth = 2;
    const x0 = Math.min(...xs), y0 = Math.min(...ys);
    g.strokeRect(view.cellLeft(x0) - 1, view.cellTop(y0) - 1, (Math.max(...xs) - x0 + 1) * view.scale + 2,
      (Math.max(...ys) - y0 + 1) * view.scale + 2);
  };
  view.redraw();
}

// ---- Warnings as the author edits ----

function warnings() {
  const t = state.track, out = [];
  const tile = (x, y) => kindOf(t.grid[index(x, y)])?.name ?? `tile code ${t.grid[index(x, y)]}`;
  const check = (what, p) => {
    if (inside(p.x, p.y) && !passable(t.grid[index(p.x, p.y)]))
      out.push({ text: `${what} at ${p.x},${p.y} stands on ${tile(p.x, p.y)}: a car cannot enter it`, x: p.x, y: p.y });
  };
  t.starts.forEach((s, i) => check(`start cell ${i + 1}`, s));
  t.checkpoints.forEach((c, i) => check(`checkpoint ${i + 1}`, c));
  for (let k = 0; k < routeCount(t); k++) check(`waypoint ${k + 1}`, t.waypoints[k]);
  t.starts.forEach((s, i) => !inside(s.x, s.y) && out.push({ text: `start cell ${i + 1} is not placed yet` }));
  return out;
}
function messageList(list, items) {
  list.replaceChildren();
  for (const item of items) {
    const li = document.createElement("li");
    const text = typeof item === "string" ? item : item.text;
    const m = /(\d+),(\d+)/.exec(text);
    if (m) {
      const a = document.createElement("a");
      a.href = "#";
      a.textContent = text;
      a.onclick = (e) => {
        e.preventDefault();
        view.centreOn(+m[1], +m[2]);
      };
      li.append(a);
    } else li.textContent = text;
    list.append(li);
  }
}
function showWarnings() {
  const w = warnings();
  messageList($("warnings"), w);
  $("warnings-none").hidden = w.length > 0;
}

// ---- The side bars ----

function say(text) {
  $("message").textContent = text;
}
function showFields() {
  const t = state.track;
  $("name").value = t.name;
  for (const k of ["author", "licence", "about"]) $(k).value = t.meta[k];
  $("route-count").textContent = `${routeCount(t)} waypoints`;
}
for (const k of ["name", "author", "licence", "about"]) {
  $(k).addEventListener("focus", begin);
  $(k).addEventListener("change", () => {
    if (k === "name") state.track.name = trackName($(k).value);
    else state.track.meta[k] = $(k).value.replace(/[\r\n]+/g, " ");
    commit();
  });
}

function setTool(tool) {
  state.tool = tool;
  for (const b of document.querySelectorAll("[data-tool]")) b.setAttribute("aria-pressed", String(b.dataset.tool === tool));
  $("start-options").hidden = tool !== "start";
  canvas.dataset.tool = tool;
}
function setCode(code) {
  state.code = code;
  for (const b of document.querySelectorAll("[data-code]")) b.setAttribute("aria-pressed", String(+b.dataset.code === code));
  if (!["pencil", "line", "rect", "fill"].includes(state.tool)) setTool("pencil");
}
function setStartK(k) {
  state.startK = k;
  $("start-k").value = String(k);
}
for (const b of document.querySelectorAll("[data-tool]")) b.addEventListener("click", () => setTool(b.dataset.tool));
$("start-k").addEventListener("change", () => (state.startK = +$("start-k").value));
$("heading").addEventListener("change", () => (state.heading = +$("heading").value));
$("filled").addEventListener("change", () => (state.filled = $("filled").checked));

async function showPalette() {
  const tiles = await tilePictures(state.weather);
  const box = $("palette");
  if (!box.children.length) {
    tileKinds.forEach((k, i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.dataset.code = k.code;
      b.title = `${k.name} ('${k.char}')${i < 9 ? `, key ${i + 1}` : ""}`;
      const icon = document.createElement("canvas");
      icon.width = icon.height = 40;
      b.append(icon, document.createTextNode(k.name));
      b.addEventListener("click", () => setCode(k.code));
      box.append(b);
    });
  }
  for (const b of box.children) {
    const g = b.querySelector("canvas").getContext("2d");
    g.drawImage(tiles[+b.dataset.code], 0, 0);
  }
  setCode(state.code);
}
async function setWeather(w) {
  state.weather = w;
  $("weather").value = w;
  view.tiles = await tilePictures(w);
  view.invalidate();
  showPalette();
}
$("weather").addEventListener("change", () => setWeather($("weather").value));
$("zoom-in").onclick = () => view.zoom(1);
$("zoom-out").onclick = () => view.zoom(-1);
$("zoom-fit").onclick = () => view.fit();
$("undo").onclick = undo;
$("redo").onclick = redo;
$("close-route").onclick = closeRoute;

window.addEventListener("keydown", (e) => {
  if (e.target.closest("input, textarea, select") || $("drive").classList.contains("open")) return;
  const key = e.key.toLowerCase();
  if ((e.ctrlKey || e.metaKey) && key === "z") {
    e.preventDefault();
    if (e.shiftKey) redo();
    else undo();
  } else if ((e.ctrlKey || e.metaKey) && key === "y") {
    e.preventDefault();
    redo();
  } else if ((e.ctrlKey || e.metaKey) && key === "s") {
    e.preventDefault();
    keep();
  } else if (e.ctrlKey || e.metaKey || e.altKey) {
    return;
  } else if (key === " ") {
    spaceHeld = true;
    e.preventDefault();
  } else if ({ p: 1, l: 1, r: 1, f: 1, h: 1 }[key]) {
    setTool({ p: "pencil", l: "line", r: "rect", f: "fill", h: "hand" }[key]);
  } else if (key === "s") setTool("start");
  else if (key === "c") setTool("checkpoint");
  else if (key === "w") setTool("waypoint");
  else if (/^[1-9]$/.test(key)) setCode(tileKinds[+key - 1].code);
  else if (key === "q" || key === "e") {
    state.heading = (state.heading + (key === "e" ? 1 : 7)) % 8;
    $("heading").value = String(state.heading);
  } else if (key === "+" || key === "=") view.zoom(1);
  else if (key === "-") view.zoom(-1);
  else if (key.startsWith("arrow")) {
    const step = 4 * view.scale;
    view.pan({ arrowleft: step, arrowright: -step }[key] ?? 0, { arrowup: step, arrowdown: -step }[key] ?? 0);
  }
});
window.addEventListener("keyup", (e) => e.key === " " && (spaceHeld = false));

// ---- Open, save, keep, share ----

function download(name, bytes, type) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// Opens a source: {ok: true} or {ok: false, error}; the track open before stays on error.
function open(text) {
  const parsed = parseSource(String(text));
  if (parsed.error) {
    say(`Cannot open the track: ${parsed.error}`);
    return { ok: false, error: parsed.error };
  }
  replaceTrack(parsed.track);
  return { ok: true };
}
function replaceTrack(t) {
  begin();
  setTrack(t);
  commit();
  state.checkResult = null;
  messageList($("check-messages"), []);
  $("check-verdict").textContent = "";
  view.fit();
  say(`Opened ${t.name}.`);
}
async function openFile(file) {
  const name = trackName(file.name.replace(/\.[^.]*$/, ""));
  if (/\.ort$/i.test(file.name)) {
    try {
      replaceTrack(trackFromBytes(new Uint8Array(await file.arrayBuffer()), name));
    } catch (e) {
      say(`${file.name}: ${e.message}`);
    }
  } else open(await file.text());
}
$("file").addEventListener("change", (e) => {
  for (const f of e.target.files) openFile(f);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  e.preventDefault();
  for (const f of e.dataTransfer.files) openFile(f);
});
$("new").onclick = () => replaceTrack(emptyTrack("mytrack", +$("new-fill").value));
for (const n of shipped) $("shipped").add(new Option(n, n));
$("shipped").addEventListener("change", async () => {
  const n = $("shipped").value;
  $("shipped").value = "";
  if (!n) return;
  const r = await fetch(`tracks/${n}.ort`);
  replaceTrack(trackFromBytes(new Uint8Array(await r.arrayBuffer()), `my${n}`));
});
$("save-track").onclick = () => download(`${trackName(state.track.name)}.track`, sourceOf(state.track), "text/plain");
$("save-ort").onclick = () => download(`${trackName(state.track.name)}.ort`, compiledBytes(state.track), "application/octet-stream");

function keep() {
  const name = trackName(state.track.name);
  keepTrack(name, sourceOf(state.track), compiledBytes(state.track));
  showKept();
  say(`${name} is kept in this browser: the game's page offers it in its track question.`);
}
$("keep").onclick = keep;
function showKept() {
  const list = $("kept");
  list.replaceChildren();
  for (const name of keptTracks()) {
    const li = document.createElement("li");
    const openIt = document.createElement("button");
    openIt.type = "button";
    openIt.textContent = name;
    openIt.title = `Open ${name}`;
    openIt.onclick = () => {
      const k = keptTrack(name);
      if (k?.text) open(k.text);
      else if (k?.bytes) replaceTrack(trackFromBytes(k.bytes, name));
    };
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "×";
    remove.title = `Forget ${name}`;
    remove.onclick = () => {
      forgetTrack(name);
      showKept();
    };
    li.append(openIt, remove);
    list.append(li);
  }
  $("kept-none").hidden = list.children.length > 0;
}

const pageBase = () => location.href.replace(/#.*$/, "");
async function link() {
  return linkFor(sourceOf(state.track), pageBase());
}
$("share").onclick = async () => {
  const url = await link();
  $("link").value = url;
  $("link").hidden = false;
  $("link").select();
  navigator.clipboard?.writeText(url).then(() => say("The link is copied."), () => say("Copy the link below."));
};

// ---- Check, the computer cars, the test drive ----

function check() {
  const r = checkValues(state.track);
  state.checkResult = r;
  $("check-verdict").textContent = r.ok ? "The values pass." : "The track is refused:";
  $("check-verdict").className = r.ok ? "pass" : "fail";
  messageList($("check-messages"), r.messages);
  return r;
}
$("check").onclick = check;

let racing = false;
async function raceCars() {
  if (racing) return null;
  const values = check();
  if (!values.ok) {
    say("The computer cars race only a track whose values pass.");
    return { ok: false, lines: values.messages, programs: [] };
  }
  racing = true;
  $("race-cars").disabled = true;
  try {
    const r = await raceComputerCars(state.track, $("games"), (text) => ($("check-verdict").textContent = text));
    state.carsResult = r;
    showPaths(r, r.programs[0]?.name);
    $("check-verdict").textContent = r.ok ? "The computer cars race it: PASS" : "The computer cars fail on it: FAIL (a ring with its number marks where a failing car stood longest)";
    $("check-verdict").className = r.ok ? "pass" : "fail";
    messageList($("check-messages"), r.lines.slice(0, -1).map((line) => ({ text: line })));
    const programs = $("paths-of");
    programs.replaceChildren(new Option("no paths", ""));
    for (const p of r.programs) if (p.paths) programs.add(new Option(`${p.name}'s paths`, p.name));
    programs.value = r.programs[0]?.paths ? r.programs[0].name : "";
    programs.hidden = false;
    return r;
  } finally {
    racing = false;
    $("race-cars").disabled = false;
  }
}
// Each car's path of a check race over the map, and where a car stood longest when it failed.
function showPaths(r, program) {
  const p = r.programs.find((q) => q.name === program && q.paths);
  if (!p) {
    view.paths = null;
  } else {
    const stuck = [];
    for (const car of p.cars) {
      if (car.ok) continue;
      const path = p.paths[car.car];
      const i = Math.min(car.standFrom, path.length / 2 - 1);
      stuck.push({ car: car.car, x: path[2 * i], y: path[2 * i + 1], passes: car.longestStand });
    }
    view.paths = { cars: p.paths, stuck };
  }
  view.redraw();
}
$("race-cars").onclick = raceCars;
$("paths-of").addEventListener("change", () => state.carsResult && showPaths(state.carsResult, $("paths-of").value));

async function drive(options = {}) {
  if (racing) return null;
  const values = check();
  if (!values.ok) {
    say("The game refuses a track whose values do not pass: see the check.");
    return null;
  }
  racing = true;
  $("drive").classList.add("open");
  $("drive-title").textContent = `Test drive: ${trackName(state.track.name)}`;
  $("drive-demo").hidden = true;
  const program = options.program ?? $("drive-program").value;
  try {
    const r = await testDrive(state.track, $("games"), {
      program,
      // solorace has one player at most.
      players: String(Math.min(+(options.players ?? $("drive-players").value), program === "solorace" ? 1 : 2)),
      speed: options.speed ?? $("drive-speed").value,
      weather: options.weather ?? state.weather,
    });
    state.lastDrive = r;
    if (r.files["race.demo"]) {
      const a = $("drive-demo");
      URL.revokeObjectURL(a.href);
      a.href = URL.createObjectURL(new Blob([r.files["race.demo"]], { type: "text/plain" }));
      a.download = `${trackName(state.track.name)}-${program}.demo`;
      a.hidden = false;
    }
    return r;
  } finally {
    racing = false;
  }
}
$("drive-start").onclick = () => drive();
$("drive-again").onclick = () => drive();
$("drive-close").onclick = () => {
  $("drive").classList.remove("open");
  hideGames();
};

// ---- Start ----

new ResizeObserver(() => {
  const fresh = canvas.width === 300 && canvas.height === 150;  // the canvas's size before the first layout
  view.resize();
  if (fresh) view.fit();
}).observe($("board"));

async function openShared() {
  const text = await sourceFromFragment(location.hash).catch(() => null);
  if (text === null) return false;
  history.replaceState(null, "", pageBase());
  const parsed = parseSource(text);
  if (parsed.error) {
    say(`The link's track cannot be read: ${parsed.error}`);
    return false;
  }
  const dialog = $("shared");
  $("shared-name").textContent = parsed.track.name;
  $("shared-author").textContent = parsed.track.meta.author ? ` by ${parsed.track.meta.author}` : "";
  $("shared-about").textContent = parsed.track.meta.about;
  replaceTrack(parsed.track);
  state.undo = [];
  changed();
  dialog.showModal();
  dialog.addEventListener("close", () => dialog.returnValue === "race" && drive(), { once: true });
  return true;
}

const ready = (async () => {
  await rulesReady;
  await setWeather("s");
  showKept();
  setTool("pencil");
  if (!(await openShared())) {
    const draft = localStorage.getItem(draftKey);
    if (draft && !parseSource(draft).error) open(draft);
    else replaceTrack(emptyTrack());
    state.undo = [];
    changed();
    say("");
  }
  window.addEventListener("hashchange", openShared);
  return true;
})();
ready.catch((e) => say(String(e)));

window.editor = {
  ready,
  open,
  text: () => sourceOf(state.track),
  check: () => {
    const r = check();
    return { ok: r.ok, messages: r.messages };
  },
  ort: () => compiledBytes(state.track),
  link,
  raceComputerCars: raceCars,
  testDrive: drive,
  get lastDrive() {
    return state.lastDrive;
  },
  // Where the centre of a cell is on the screen, for a pointer to aim at.
  cellPoint(x, y) {
    const box = canvas.getBoundingClientRect();
    const [cx, cy] = view.centreOf(x, y);
    return { x: box.left + cx, y: box.top + cy };
  },
  centreOn: (x, y) => view.centreOn(x, y),
  undo,
  redo,
};

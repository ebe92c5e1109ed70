// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's map: the game's own tile pictures in the chosen weather, zoomed and panned, with
// the start cells, checkpoints, the computer cars' route and the paths of a check race over it.
import { gridSize, index, inside, kindOf, passable, routeCount } from "./editor_track.js";

// The default 16 colours (platform/palette.h).
export const palette = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
  [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
  [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];
const css = (c) => `rgb(${palette[c].join(",")})`;

// A tile picture (.ksp, 40 x 40, columns first, a colour number a byte) as a canvas.
function tileCanvas(bytes) {
  const c = document.createElement("canvas");
  c.width = c.height = 40;
  const g = c.getContext("2d");
  const image = g.createImageData(40, 40);
  for (let x = 0; x < 40; x++)
    for (let y = 0; y < 40; y++) {
      const [r, gr, b] = palette[bytes[x * 40 + y] & 15];
      image.data.set([r, gr, b, 255], (y * 40 + x) * 4);
    }
  g.putImageData(image, 0, 0);
  return c;
}

const pictures = {};  // weather -> Promise of {code: canvas}
export function tilePictures(weather) {
  pictures[weather] ??= (async () => {
    const { tileKinds } = await import("./editor_track.js");
    const out = {};
    await Promise.all(tileKinds.map(async (k) => {
      const r = await fetch(`tiles/${weather}${k.picture}.ksp`);
      if (!r.ok) throw new Error(`cannot load tiles/${weather}${k.picture}.ksp`);
      out[k.code] = tileCanvas(new Uint8Array(await r.arrayBuffer()));
    }));
    return out;
  })();
  return pictures[weather];
}

const scales = [2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 64];
const carColours = { 1: 12, 2: 9, 3: 14, 4: 10 };

export function createView(canvas) {
  const layer = document.createElement("canvas");
  const v = {
    canvas, layer, scale: 8, ox: 0, oy: 0, tiles: null, track: null,
    overlay: null,  // extra drawing: a preview of a line or a rectangle, the hovered cell
    hover: null,  // the cell under the pointer
    paths: null,  // {cars: {car: [x, y, ...]}, stuck: [{car, x, y, passes}]}
    layerValid: false, queued: false,
  };

  v.cellAt = (px, py) => ({ x: Math.floor((px - v.ox) / v.scale) + 1, y: Math.floor((py - v.oy) / v.scale) + 1 });
  v.cellLeft = (x) => v.ox + (x - 1) * v.scale;
  v.cellTop = (y) => v.oy + (y - 1) * v.scale;
  v.centreOf = (x, y) => [v.cellLeft(x) + v.scale / 2, v.cellTop(y) + v.scale / 2];

  v.resize = () => {
    const box = canvas.parentElement.getBoundingClientRect();
    canvas.width = Math.max(100, Math.floor(box.width));
    canvas.height = Math.max(100, Math.floor(box.height));
    layer.width = canvas.width;
    layer.height = canvas.height;
    v.invalidate();
  };
  v.fit = () => {
    const s = Math.floor(Math.min(canvas.width, canvas.height) / gridSize);
    v.scale = scales.filter((z) => z <= Math.max(2, s)).pop();
    v.ox = Math.floor((canvas.width - gridSize * v.scale) / 2);
    v.oy = Math.floor((canvas.height - gridSize * v.scale) / 2);
    v.invalidate();
  };
  v.zoom = (steps, px = canvas.width / 2, py = canvas.height / 2) => {
    const i = Math.max(0, Math.min(scales.length - 1, scales.indexOf(v.scale) + steps));
    const s = scales[i];
    // The point under the pointer stays where it is.
    v.ox = Math.round(px - ((px - v.ox) * s) / v.scale);
    v.oy = Math.round(py - ((py - v.oy) * s) / v.scale);
    v.scale = s;
    v.invalidate();
  };
  v.pan = (dx, dy) => {
    v.ox += dx;
    v.oy += dy;
    v.invalidate();
  };
  v.centreOn = (x, y) => {
    if (v.scale < 12) v.scale = 16;
    v.ox = Math.round(canvas.width / 2 - (x - 0.5) * v.scale);
    v.oy = Math.round(canvas.height / 2 - (y - 0.5) * v.scale);
    v.invalidate();
  };
  v.invalidate = () => {
    v.layerValid = false;
    v.redraw();
  };
  v.redraw = () => {
    if (v.queued) return;
    v.queued = true;
    requestAnimationFrame(() => {
      v.queued = false;
      draw(v);
    });
  };
  // Draws changed cells onto the map layer at once, without drawing the whole map again.
  v.cellsChanged = (cells) => {
    if (v.layerValid) {
      const g = layer.getContext("2d");
      g.imageSmoothingEnabled = false;
      for (const [x, y] of cells) drawCell(v, g, x, y);
    }
    v.redraw();
  };
  return v;
}

function drawCell(v, g, x, y) {
  const code = v.track.grid[index(x, y)];
  const left = v.cellLeft(x), top = v.cellTop(y);
  const picture = v.tiles && v.tiles[code];
  if (picture) g.drawImage(picture, left, top, v.scale, v.scale);
  else {
    // A code without a picture (a '?' cell of the source) shows magenta, as in the overview.
    g.fillStyle = css(13);
    g.fillRect(left, top, v.scale, v.scale);
  }
}

function drawLayer(v) {
  const g = v.layer.getContext("2d");
  g.imageSmoothingEnabled = false;
  g.fillStyle = "#1a1a1a";
  g.fillRect(0, 0, v.layer.width, v.layer.height);
  const first = v.cellAt(0, 0), last = v.cellAt(v.layer.width, v.layer.height);
  for (let x = Math.max(1, first.x); x <= Math.min(gridSize, last.x); x++)
    for (let y = Math.max(1, first.y); y <= Math.min(gridSize, last.y); y++) drawCell(v, g, x, y);
  g.strokeStyle = "#888";
  g.lineWidth = 1;
  g.strokeRect(v.ox - 0.5, v.oy - 0.5, gridSize * v.scale + 1, gridSize * v.scale + 1);
  v.layerValid = true;
}

function drawNumber(g, text, cx, cy, size, colour = "#fff") {
  g.font = `bold ${Math.max(9, Math.min(16, size))}px ui-monospace, monospace`;
  g.textAlign = "center";
  g.textBaseline = "middle";
  g.lineWidth = 3;
  g.strokeStyle = "#000";
  g.strokeText(text, cx, cy);
  g.fillStyle = colour;
  g.fillText(text, cx, cy);
}

function draw(v) {
  const g = v.canvas.getContext("2d");
  if (!v.track) return;
  if (!v.layerValid) drawLayer(v);
  g.drawImage(v.layer, 0, 0);
  const t = v.track, s = v.scale;
  const blocked = (x, y) => inside(x, y) && !passable(t.grid[index(x, y)]);
  if (s >= 14) {
    // A faint grid where cells are large enough to aim at.
    g.strokeStyle = "rgba(0,0,0,0.18)";
    g.lineWidth = 1;
    g.beginPath();
    for (let i = 0; i <= gridSize; i++) {
      g.moveTo(v.ox + i * s + 0.5, v.oy);
      g.lineTo(v.ox + i * s + 0.5, v.oy + gridSize * s);
      g.moveTo(v.ox, v.oy + i * s + 0.5);
      g.lineTo(v.ox + gridSize * s, v.oy + i * s + 0.5);
    }
    g.stroke();
  }
  // The paths of a check race: a line a car, a ring with its number where a failing car stood
  // longest.
  if (v.paths) {
    g.lineWidth = Math.max(1, s / 6);
    for (const [car, p] of Object.entries(v.paths.cars)) {
      g.strokeStyle = css(carColours[car]);
      g.globalAlpha = 0.7;
      g.beginPath();
      for (let i = 0; i < p.length; i += 2) {
        const [cx, cy] = v.centreOf(p[i], p[i + 1]);
        const off = (car - 2.5) * Math.min(2, s / 8);  // side by side where they share a road
        if (i === 0) g.moveTo(cx + off, cy + off);
        else g.lineTo(cx + off, cy + off);
      }
      g.stroke();
      g.globalAlpha = 1;
    }
    // Cars stuck on one cell share a ring and a label.
    const byCell = new Map();
    for (const st of v.paths.stuck) {
      const key = `${st.x},${st.y}`;
      if (!byCell.has(key)) byCell.set(key, { x: st.x, y: st.y, cars: [] });
      byCell.get(key).cars.push(st.car);
    }
    for (const { x, y, cars } of byCell.values()) {
      const [cx, cy] = v.centreOf(x, y);
      const radius = Math.max(8, s);
      g.strokeStyle = "#fff";
      g.lineWidth = 3;
      g.beginPath();
      g.arc(cx, cy, radius, 0, 2 * Math.PI);
      g.stroke();
      g.strokeStyle = css(carColours[cars[0]]);
      g.lineWidth = 2;
      g.stroke();
      drawNumber(g, cars.join(","), cx, cy - radius - 7, 12, css(carColours[cars[0]]));
    }
  }
  // Checkpoints: yellow squares.
  t.checkpoints.forEach((c, i) => {
    if (!inside(c.x, c.y)) return;
    const l = v.cellLeft(c.x), tp = v.cellTop(c.y);
    g.fillStyle = "rgba(255,255,85,0.55)";
    g.fillRect(l, tp, s, s);
    g.strokeStyle = blocked(c.x, c.y) ? "#f33" : "#000";
    g.lineWidth = blocked(c.x, c.y) ? 3 : 1;
    g.strokeRect(l + 0.5, tp + 0.5, s - 1, s - 1);
    if (s >= 10) drawNumber(g, `${i + 1}`, l + s / 2, tp + s / 2, s * 0.6, "#ff5");
  });
  // Start cells: chequered, with an arrow for the heading.
  t.starts.forEach((st, i) => {
    if (!inside(st.x, st.y)) return;
    const l = v.cellLeft(st.x), tp = v.cellTop(st.y);
    const q = Math.max(1, s / 4);
    for (let a = 0; a < 4; a++)
      for (let b = 0; b < 4; b++) {
        g.fillStyle = (a + b) % 2 ? "#000" : "#fff";
        g.fillRect(l + a * q, tp + b * q, q, q);
      }
    const [cx, cy] = v.centreOf(st.x, st.y);
    const h = st.heading >= 0 && st.heading <= 7 ? st.heading : 0;
    const angle = (h * Math.PI) / 4;
    const dx = Math.sin(angle), dy = -Math.cos(angle);
    g.strokeStyle = "#f0f";
    g.lineWidth = Math.max(2, s / 8);
    g.beginPath();
    g.moveTo(cx, cy);
    g.lineTo(cx + dx * s * 0.9, cy + dy * s * 0.9);
    g.stroke();
    if (blocked(st.x, st.y)) {
      g.strokeStyle = "#f33";
      g.lineWidth = 3;
      g.strokeRect(l - 1, tp - 1, s + 2, s + 2);
    }
    if (s >= 10) drawNumber(g, `${i + 1}`, cx - dx * s * 0.25, cy - dy * s * 0.25, s * 0.55, "#5ff");
  });
  // The route: a numbered light magenta line, back to the first waypoint.
  const n = routeCount(t);
  const pts = [];
  for (let k = 0; k < n; k++) pts.push(t.waypoints[k]);
  g.strokeStyle = css(13);
  g.lineWidth = Math.max(2, s / 6);
  g.beginPath();
  for (let k = 0; k < pts.length; k++) {
    const a = pts[k], b = pts[(k + 1) % pts.length];
    if (!inside(a.x, a.y) || !inside(b.x, b.y) || pts.length < 2) continue;
    g.moveTo(...v.centreOf(a.x, a.y));
    g.lineTo(...v.centreOf(b.x, b.y));
  }
  g.stroke();
  const r = Math.max(3, s * 0.3);
  pts.forEach((w, k) => {
    if (!inside(w.x, w.y)) return;
    const [cx, cy] = v.centreOf(w.x, w.y);
    g.fillStyle = blocked(w.x, w.y) ? "#f33" : css(12);
    g.strokeStyle = "#000";
    g.lineWidth = 1.5;
    g.beginPath();
    g.arc(cx, cy, r, 0, 2 * Math.PI);
    g.fill();
    g.stroke();
    if (s >= 6) drawNumber(g, `${k + 1}`, cx + r + 6, cy - r - 2, 11);
  });
  if (v.overlay) v.overlay(g);
  // The cell under the pointer.
  if (v.hover && inside(v.hover.x, v.hover.y) && s >= 4) {
    g.strokeStyle = "rgba(255,255,255,0.9)";
    g.lineWidth = 1;
    g.strokeRect(v.cellLeft(v.hover.x) + 0.5, v.cellTop(v.hover.y) + 0.5, s - 1, s - 1);
  }
}

// Names what stands on a cell: its tile and the markers there.
export function describeCell(t, x, y) {
  if (!inside(x, y)) return "";
  const code = t.grid[index(x, y)];
  const kind = kindOf(code);
  const parts = [`${x},${y}: ${kind ? kind.name : `tile code ${code}`}`];
  t.starts.forEach((s, i) => s.x === x && s.y === y && parts.push(`start cell ${i + 1} (heading ${s.heading})`));
  t.checkpoints.forEach((c, i) => c.x === x && c.y === y && parts.push(`checkpoint ${i + 1}`));
  for (let k = 0; k < routeCount(t); k++)
    if (t.waypoints[k].x === x && t.waypoints[k].y === y) parts.push(`waypoint ${k + 1}`);
  return parts.join(" · ");
}

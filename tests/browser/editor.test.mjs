// SPDX-License-Identifier: GPL-3.0-or-later
// The track editor (editor.html) as an author uses it: painted, filled, undone and redone with
// the mouse and keys, start cells and waypoints placed, the files it saves compiled natively,
// a track carried by a link, a track refused where a start stands in deep water, the computer
// cars' check against the native trackcheck, a test drive replayed natively.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { spawnSync } from "node:child_process";
import { usingBrowser, browser, server, runNative, nativeDir, gamedataDir } from "./support.mjs";

const here = new URL(".", import.meta.url).pathname;
const tools = () => process.env.DUORACE_TOOLS || join(nativeDir(), "../tools");
const shippedSource = (name) => readFileSync(join(here, "../../data/tracks", `${name}.track`), "utf8");

usingBrowser();
let work;
before(() => {
  work = mkdtempSync(join(tmpdir(), "duorace-editor-"));
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

// A fresh browser (its own storage) with the editor open and ready.
async function openEditor(url = `${server.url}editor.html`) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  await page.goto(url);
  await page.evaluate(() => window.editor.ready);
  return page;
}

// The map of a source as rows of characters, y = 1 first.
const mapOf = (text) => {
  const lines = text.split("\n");
  const at = lines.indexOf("map");
  return lines.slice(at + 1, at + 100);
};
const cellOf = (text, x, y) => mapOf(text)[y - 1][x - 1];
const linesOf = (text, word) => text.split("\n").filter((l) => l.startsWith(`${word} `));
// A source with a changed map row part and other lines replaced.
function edited(text, { name, row, from, cells, replace = [] }) {
  let lines = text.split("\n");
  if (name) lines = lines.map((l) => (/^track /.test(l) ? `track ${name}` : l));
  if (row) {
    const at = lines.indexOf("map") + row;
    lines[at] = lines[at].slice(0, from - 1) + cells + lines[at].slice(from - 1 + cells.length);
  }
  for (const [prefix, line] of replace) lines = lines.map((l) => (l.startsWith(prefix) ? line : l));
  return lines.join("\n");
}

async function cellPoint(page, x, y) {
  return page.evaluate(([x, y]) => window.editor.cellPoint(x, y), [x, y]);
}
async function clickCell(page, x, y, options = {}) {
  const p = await cellPoint(page, x, y);
  await page.mouse.click(p.x, p.y, options);
}
async function dragCells(page, a, b) {
  const p = await cellPoint(page, ...a), q = await cellPoint(page, ...b);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move((p.x + q.x) / 2, (p.y + q.y) / 2, { steps: 4 });
  await page.mouse.move(q.x, q.y, { steps: 4 });
  await page.mouse.up();
}
const text = (page) => page.evaluate(() => window.editor.text());
const tile = (page, name) => page.click(`#palette button:has-text("${name}")`);

async function downloaded(page, button) {
  const download = page.waitForEvent("download");
  await page.click(button);
  const d = await download;
  return { name: d.suggestedFilename(), bytes: readFileSync(await d.path()) };
}

function trackc(...args) {
  const r = spawnSync(join(tools(), "duorace-trackc"), args, { cwd: work });
  assert.equal(r.status, 0, r.stderr.toString());
}
// The native trackcheck's lines for a source: compiled with trackc, then checked.
function nativeCheck(name, source) {
  writeFileSync(join(work, `${name}.track`), source);
  trackc(`${name}.track`, `${name}.ort`);
  const r = spawnSync(join(tools(), "duorace-trackcheck"),
    [join(work, `${name}.ort`), "--programs", nativeDir(), "--pictures", gamedataDir()], { timeout: 120000 });
  return { exitCode: r.status, lines: r.stdout.toString().trim().split("\n") };
}

test("paint, fill, undo and redo, starts and waypoints; the saved .track compiles natively to the saved .ort", async () => {
  const page = await openEditor();
  await page.selectOption("#new-fill", "1");
  await page.click("#new");
  await page.fill("#name", "painted");
  await page.press("#name", "Enter");
  await page.evaluate(() => window.editor.centreOn(30, 30));

  // A filled rectangle of road, a pencil stroke of sand, a line of mud.
  await tile(page, "road");
  await page.click("[data-tool=rect]");
  await dragCells(page, [20, 20], [40, 23]);
  await tile(page, "sand");
  await page.click("[data-tool=pencil]");
  await dragCells(page, [22, 30], [27, 30]);
  await tile(page, "mud");
  await page.click("[data-tool=line]");
  await dragCells(page, [30, 30], [34, 34]);
  let t = await text(page);
  for (let y = 20; y <= 23; y++) assert.equal(mapOf(t)[y - 1].slice(19, 40), ".".repeat(21), `row ${y}`);
  assert.equal(mapOf(t)[29].slice(21, 27), "ssssss");
  for (let i = 0; i <= 4; i++) assert.equal(cellOf(t, 30 + i, 30 + i), "m");
  assert.equal(cellOf(t, 19, 20), "g");
  assert.equal(cellOf(t, 31, 30), "g");

  // Deep water floods the grass round everything painted; undo and redo it.
  await tile(page, "deep water");
  await page.click("[data-tool=fill]");
  await clickCell(page, 25, 35);
  const flooded = await text(page);
  assert.equal(cellOf(flooded, 1, 1), "~");
  assert.equal(cellOf(flooded, 99, 99), "~");
  assert.equal(cellOf(flooded, 25, 21), ".");
  assert.equal(cellOf(flooded, 24, 30), "s");
  await page.focus("#map");
  await page.keyboard.press("Control+z");
  assert.equal(await text(page), t);
  await page.keyboard.press("Control+y");
  assert.equal(await text(page), flooded);
  await page.click("#undo");
  assert.equal(await text(page), t);
  await page.click("#redo");
  await page.click("#undo");
  assert.equal(await text(page), t);
  assert.ok(await page.isDisabled("#undo") === false);

  // Four start cells heading east, placed one after the other.
  await page.click("[data-tool=start]");
  await page.selectOption("#heading", "2");
  for (let y = 20; y <= 23; y++) await clickCell(page, 24, y);
  // Waypoints: three appended, one inserted on the route between the first two, one dragged,
  // one deleted with the right button.
  await page.click("[data-tool=waypoint]");
  await clickCell(page, 26, 21);
  await clickCell(page, 38, 21);
  await clickCell(page, 38, 23);
  await clickCell(page, 32, 21);
  await dragCells(page, [38, 21], [39, 22]);
  await clickCell(page, 38, 23, { button: "right" });
  await page.click("[data-tool=checkpoint]");
  await clickCell(page, 36, 22);
  t = await text(page);
  assert.deepEqual(linesOf(t, "start"), ["start 1 24 20 2", "start 2 24 21 2", "start 3 24 22 2", "start 4 24 23 2"]);
  assert.deepEqual(linesOf(t, "waypoint"), ["waypoint 1 26 21", "waypoint 2 32 21", "waypoint 3 39 22"]);
  assert.deepEqual(linesOf(t, "waypoints"), ["waypoints 3"]);
  assert.deepEqual(linesOf(t, "checkpoint"), ["checkpoint 1 36 22"]);
  assert.equal(await page.locator("#warnings li").count(), 0);

  const source = await downloaded(page, "#save-track");
  const file = await downloaded(page, "#save-ort");
  assert.deepEqual([source.name, file.name], ["painted.track", "painted.ort"]);
  assert.equal(source.bytes.toString(), t);
  writeFileSync(join(work, "painted.track"), source.bytes);
  trackc("painted.track", "native.ort");
  assert.ok(readFileSync(join(work, "native.ort")).equals(file.bytes), "trackc compiles the saved source to another track file");
  // And the saved track file opens as the same source.
  trackc("--decompile", "native.ort", "again.track");
  assert.equal(readFileSync(join(work, "again.track"), "utf8").replace(/^track \S+/, "track painted"), t);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a link carries the track, its author's lines too; opening it offers to race or edit it", async () => {
  const page = await openEditor();
  const source = edited(shippedSource("osm"), {
    name: "eight",
    row: 5,
    from: 3,
    cells: "sss",
    replace: [
      ["author ", "author A. Driver"],
      ["licence ", "licence CC-BY-SA-4.0"],
      ["about ", "about a figure of eight"],
    ],
  });
  assert.deepEqual(await page.evaluate((s) => window.editor.open(s), source), { ok: true });
  const before = await text(page);
  assert.match(before, /^track eight\nauthor A\. Driver\nlicence CC-BY-SA-4\.0\nabout a figure of eight\n/);
  assert.equal(await page.inputValue("#author"), "A. Driver");
  await page.click("#share");
  await page.locator("#link").waitFor({ state: "visible" });
  const link = await page.inputValue("#link");
  assert.match(link, /editor\.html#track=[A-Za-z0-9_-]+$/);
  assert.ok(link.length < 8000, `a link of ${link.length} characters`);

  const other = await openEditor(link);
  await other.locator("#shared").waitFor({ state: "visible" });
  assert.equal(await other.textContent("#shared-name"), "eight");
  assert.match(await other.textContent("#shared"), /by A\. Driver/);
  await other.click("#shared button[value=edit]");
  assert.equal(await text(other), before);
  assert.ok(!(await other.evaluate(() => location.hash)), "the link's fragment stays in the address");
  // "Race it" races it in the game's page.
  const racer = await openEditor(link);
  await racer.click("#shared button[value=race]");
  await racer.frameLocator("iframe.game.shown").locator("#standing li").first().waitFor();
  await racer.keyboard.press("Escape");
  await racer.waitForFunction(() => window.editor.lastDrive);
  assert.match(await racer.evaluate(() => new TextDecoder().decode(window.editor.lastDrive.files["race.demo"])),
    /^answer eight$/m);
  await racer.context().close();
  // A source without the author's lines opens too, and writes none.
  const plain = shippedSource("b").replace(/^(author|licence|about) .*\n/gm, "");
  assert.deepEqual(await other.evaluate((s) => window.editor.open(s), plain), { ok: true });
  assert.doesNotMatch(await text(other), /^(author|licence|about) /m);
  // The author's lines are read as trackc reads them: the rest of the line as it stands, and
  // each once.
  const spaced = shippedSource("b").replace(/^about .*$/m, "about Two  blanks stay,  as typed");
  assert.deepEqual(await other.evaluate((s) => window.editor.open(s), spaced), { ok: true });
  assert.match(await text(other), /^about Two {2}blanks stay, {2}as typed$/m);
  const twice = shippedSource("b").replace(/^(author .*)$/m, "$1\n$1");
  const line = twice.split("\n").findIndex((l, i, all) => l.startsWith("author ") && all.indexOf(l) !== i) + 1;
  const refused = await other.evaluate((s) => window.editor.open(s), twice);
  assert.equal(refused.ok, false);
  assert.equal(refused.error, `line ${line}: author given twice`);
  assert.deepEqual([...page.errors, ...other.errors], []);
  await page.context().close();
  await other.context().close();
});

test("a track with a start in deep water is refused with the cell named, as trackcheck refuses it", async () => {
  const page = await openEditor();
  const source = edited(shippedSource("zakl"), { name: "wet", replace: [["start 1 ", "start 1 30 55 0"]] });
  assert.deepEqual(await page.evaluate((s) => window.editor.open(s), source), { ok: true });
  // The warning is there as soon as the track is open.
  assert.match(await page.textContent("#warnings"), /start cell 1 at 30,55 stands on deep water/);
  const r = await page.evaluate(() => window.editor.check());
  assert.equal(r.ok, false);
  assert.ok(r.messages.includes("start cell 1 at 30,55 is a blocking cell"), r.messages.join("\n"));
  const native = nativeCheck("wet", source);
  assert.equal(native.exitCode, 1);
  assert.deepEqual(r.messages, native.lines.slice(1, -1).map((l) => l.trim()));
  await page.click("#check");
  assert.match(await page.textContent("#check-messages"), /start cell 1 at 30,55 is a blocking cell/);
  // Nor does it race.
  assert.equal(await page.evaluate(() => window.editor.testDrive()), null);
  assert.equal(await page.evaluate(() => window.editor.raceComputerCars().then((r) => r.ok)), false);
  // A source trackc cannot read is refused with its line, and the open track stays.
  const bad = await page.evaluate(() => window.editor.open("track x\nmap\n....\n"));
  assert.deepEqual(bad, { ok: false, error: "line 3: map row 1 has 4 cells, not 99" });
  // A word that is no number is trackc's error in the page too (the page's build has no
  // exceptions: a number reader that throws would abort it).
  const word = await page.evaluate(() => window.editor.open("track x\nstart 1 ten 5 0\n"));
  assert.deepEqual(word, { ok: false, error: 'line 2: "ten" is not a whole number from -32768 to 32767' });
  assert.match(await text(page), /^track wet\n/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the computer cars' check in the page agrees with the native trackcheck", async () => {
  const page = await openEditor();
  // A wall of trees across the whole map ahead of the start: no car gets past it.
  const cases = [
    { name: "coast", source: edited(shippedSource("beach"), { name: "coast" }), ok: true },
    { name: "wall", source: edited(shippedSource("zakl"), { name: "wall", row: 48, from: 1, cells: "T".repeat(99) }), ok: false },
  ];
  for (const c of cases) {
    assert.deepEqual(await page.evaluate((s) => window.editor.open(s), c.source), { ok: true });
    const r = await page.evaluate(() => window.editor.raceComputerCars());
    const native = nativeCheck(c.name, c.source);
    assert.equal(native.exitCode, c.ok ? 0 : 1, native.lines.join("\n"));
    assert.equal(r.ok, c.ok, r.lines.join("\n"));
    // trackcheck's lines after its value check, one indent less.
    const cars = native.lines.slice(3).map((l) => l.replace(/^ {2}/, ""));
    assert.deepEqual(r.lines, cars, c.name);
    if (!c.ok) {
      assert.match(await page.textContent("#check-messages"), /STANDS TOO LONG|FEWER THAN 2 LAPS/);
      await page.screenshot({ path: join(work, "stuck.png") });
    }
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("a kept track is offered in the game's track question", async () => {
  const page = await openEditor();
  await page.evaluate((s) => window.editor.open(s), edited(shippedSource("e"), { name: "kept1" }));
  await page.click("#keep");
  assert.match(await page.textContent("#kept"), /kept1/);
  const game = await page.context().newPage();
  await game.goto(server.url);
  await game.evaluate(() => window.game.loaded);
  assert.ok(await game.locator("#track option[value=kept1]").count() === 1, "the game's page does not offer kept1");
  await page.context().close();
});

test("a test drive of an edited track replays natively to the same trace", async () => {
  const page = await openEditor();
  await page.evaluate((s) => window.editor.open(s), edited(shippedSource("b"), { name: "drive1" }));
  // An edit: a patch of sand far from the road.
  await page.evaluate(() => window.editor.centreOn(5, 5));
  await tile(page, "sand");
  await page.click("[data-tool=rect]");
  await dragCells(page, [2, 2], [4, 4]);
  assert.equal(cellOf(await text(page), 3, 3), "s");
  await page.selectOption("#drive-players", "1");
  await page.click("#drive-start");
  const frame = page.frameLocator("iframe.game.shown");
  await frame.locator("#standing li").first().waitFor();
  for (const key of ["ArrowLeft", "ArrowRight", "ArrowRight"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
  }
  await page.screenshot({ path: join(work, "drive.png") });
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => window.editor.lastDrive);
  const r = await page.evaluate(() => {
    const d = window.editor.lastDrive;
    return { exitCode: d.exitCode, stderr: d.stderr, demo: Array.from(d.files["race.demo"]),
      trace: Array.from(d.files["race.trace"]), ort: Array.from(window.editor.ort()) };
  });
  assert.equal(r.exitCode, 0, r.stderr);
  const demo = Buffer.from(r.demo);
  assert.match(demo.toString(), /^answer 1\nanswer n\nanswer drive1\nanswer 0\nanswer s\n/m);
  assert.match(demo.toString(), /^keys \d+ 0 75$/m, "the left arrow did not reach the race");
  const native = runNative("duorace", ["--headless", "--replay", "race.demo", "--trace", "native.trace"],
    { "race.demo": demo, "drive1.ort": Buffer.from(r.ort) });
  assert.equal(native.exitCode, 0, native.stderr);
  assert.doesNotMatch(native.stderr + native.stdout, /default track/);
  assert.ok(native.files["native.trace"].equals(Buffer.from(r.trace)), "the native replay's trace differs from the test drive's");
  await page.click("#drive-close");
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

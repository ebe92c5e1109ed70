// SPDX-License-Identifier: GPL-3.0-or-later
// Time trials in the page: the form's choice races the player cars alone and shows the lap
// times; the record is kept in the browser after its replay (a second instance of the program)
// agrees; the next time trial races against its ghost, drawn as the native program draws it;
// and a record downloaded from the page is taken by the native program from its records folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { usingBrowser, browser, server, openPage, runInPage, gamedataDir, nativeDir } from "./support.mjs";

usingBrowser();

// A time trial of one lap on zakl: the computer's car 1 alone, at Speed 2.
const trial = Buffer.from("demo 1\nseeds 5 9\nanswer 0\nanswer n\nanswer zakl\nanswer 2\nanswer s\nlaps 1\ntime-trial\nkeys 90000 27\n");

const storedRecords = (page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).filter((k) => k.startsWith("duorace.record."))
    .map((k) => [k.slice("duorace.record.".length), localStorage.getItem(k)])));

// The native duorace in a copy of the data folder, with its own records folder.
function native(args, files, records = {}) {
  const dir = mkdtempSync(join(tmpdir(), "duorace-records-"));
  try {
    cpSync(gamedataDir(), join(dir, "game"), { recursive: true });
    const folder = join(dir, "data/duorace/records");
    mkdirSync(folder, { recursive: true });
    for (const [name, text] of Object.entries(records)) writeFileSync(join(folder, name), text);
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, "game", name), bytes);
    const r = spawnSync(join(nativeDir(), "duorace"), args, {
      cwd: join(dir, "game"), timeout: 60000, env: { ...process.env, XDG_DATA_HOME: join(dir, "data") },
    });
    const shot = args.includes("--screenshot") ? readFileSync(join(dir, "game", args[args.indexOf("--screenshot") + 1])) : null;
    return { exitCode: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString(), shot };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("a time trial's record is kept in the browser, and the next races against its ghost", async () => {
  const page = await openPage(browser, server.url, "duorace");
  await page.evaluate(() => localStorage.clear());
  const first = await runInPage(page, ["--headless", "--replay", "tt.demo", "--screenshot", "a.png"], { "tt.demo": trial });
  assert.equal(first.exitCode, 0, first.stderr);
  assert.equal(first.stderr, "");
  assert.match(first.stdout, / A new record total: \d\d:\d\d\.\d{3} \(car 1\)/);
  const records = await storedRecords(page);
  assert.deepEqual(Object.keys(records).map((n) => n.replace(/-[0-9a-f]{16}-/, "-H-")).sort(),
    ["duorace-H-2-s-1.lap", "duorace-H-2-s-1.total"]);
  // The same race again: measured against the record, with the record's ghost on the screen.
  const again = await runInPage(page, ["--headless", "--replay", "tt.demo", "--screenshot", "b.png"], { "tt.demo": trial });
  assert.equal(again.exitCode, 0, again.stderr);
  assert.equal(again.stderr, "");
  assert.match(again.stdout, / record \d\d:\d\d\.\d{3} \+00:00\.000/);
  assert.ok(!again.files["a.png"]);
  assert.ok(!again.files["b.png"].equals(first.files["a.png"]), "no ghost on the screen");
  // The native program with the same record draws the same picture, ghost and all.
  const n = native(["--headless", "--replay", "tt.demo", "--screenshot", "n.png"], { "tt.demo": trial }, records);
  assert.equal(n.exitCode, 0, n.stderr);
  assert.equal(n.stderr, "");
  assert.ok(n.shot.equals(again.files["b.png"]), "the page's ghost is not the native one's");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the form's time trial shows the lap times; its record downloads and the native program takes it", async () => {
  const page = await openPage(browser, server.url, "duorace");
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.evaluate(() => window.game.loaded);
  await page.selectOption("select[name=players]", "0");
  await page.selectOption("select[name=track]", "zakl");
  // At Speed 2 the computer's car beats the shipped default time (its own drive at Speed 0).
  await page.fill("input[name=speed]", "2");
  await page.fill("input[name=laps]", "1");
  await page.check("#timetrial");
  await page.click("#start");
  // The race ends by itself after its lap.
  await page.locator("#demo").waitFor({ state: "visible", timeout: 60000 });
  assert.match(await page.textContent("#console"), / Time trial, 1 laps\n Car 1  lap 1  \d\d:\d\d\.\d{3}\n/);
  assert.match(await page.textContent("#lap-times"), /Car 1best \d\d:\d\d\.\d{3}/);
  await page.locator("#records a.record").first().waitFor({ state: "visible" });
  const links = await page.locator("#records a.record").allTextContents();
  const total = links.findIndex((t) => /\.total /.test(t));
  assert.ok(total >= 0, links.join(", "));
  const download = page.waitForEvent("download");
  await page.locator("#records a.record").nth(total).click();
  const file = await download;
  const name = file.suggestedFilename();
  const text = readFileSync(await file.path()).toString();
  assert.match(name, /^duorace-[0-9a-f]{16}-2-s-1\.total$/);
  // Natively, in the records folder: read, checked by its replay, and raced against.
  const demo = readFileSync(await (async () => {
    const d = page.waitForEvent("download");
    await page.click("#demo");
    return (await d).path();
  })());
  const n = native(["--headless", "--replay", "race.demo"], { "race.demo": demo }, { [name]: text });
  assert.equal(n.exitCode, 0, n.stderr);
  assert.equal(n.stderr, "", "the record was skipped");
  assert.match(n.stdout, / record \d\d:\d\d\.\d{3} \+00:00\.000/);
  // A damaged copy is skipped with a line, never trusted.
  const bad = native(["--headless", "--replay", "race.demo"], { "race.demo": demo }, { [name]: text.replace(/\nms \d+/, "\nms 5") });
  assert.match(bad.stderr, /skipped: its demo replays to/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

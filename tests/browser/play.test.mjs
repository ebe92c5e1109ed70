// SPDX-License-Identifier: GPL-3.0-or-later
// Races in the page as a player has them: keys typed through the browser's own input steer the
// cars and are recorded, the recording replays natively to the same race, the canvas and the
// F12 download show the race's picture, and the set-up form runs the dialogue.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { usingBrowser, browser, server, openPage, runNative, gamedataDir, goldenDir } from "./support.mjs";

usingBrowser();

// Starts a paced run in the page with these console answers; resolves to its result later.
function startRace(page, args, input) {
  return page.evaluate(async ([args, input]) => {
    const r = await window.game.run(args, {}, { input });
    return { ...r, files: Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Array.from(v)])) };
  }, [args, input]).then((r) => ({ ...r, files: Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Buffer.from(v)])) }));
}

test("keys typed into the page steer the cars; the recording replays natively to the same race", async () => {
  const page = await openPage(browser, server.url, "duorace");
  const race = startRace(page, ["--record", "race.demo", "--trace", "race.trace"], ["2", "n", "b", "0", "s"]);
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 4);
  for (const key of ["ArrowLeft", "a", "ArrowLeft", "d", "ArrowRight", "a"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(150);
  }
  await page.keyboard.press("Escape");
  const r = await race;
  assert.equal(r.exitCode, 0, r.stderr);
  const demo = r.files["race.demo"].toString();
  const keys = demo.split("\n").filter((l) => l.startsWith("keys ")).map((l) => l.split(" ").slice(2).join(" "));
  assert.deepEqual(keys, ["0 75", "97", "0 75", "100", "0 77", "97", "27"], demo);
  const trace = r.files["race.trace"];
  // Car 1 turned: its heading (third field of its block) is not the start's all along.
  const headings = new Set(trace.toString().trim().split("\n").map((l) => l.split(" ")[1].split(",")[2]));
  assert.ok(headings.size > 1, "car 1 never turned");
  const native = runNative("duorace", ["--headless", "--replay", "race.demo", "--trace", "native.trace"], { "race.demo": r.files["race.demo"] });
  assert.equal(native.exitCode, 0, native.stderr);
  assert.equal(native.stdout, r.stdout);
  assert.ok(native.files["native.trace"].equals(trace), "the native replay's trace differs from the page's race");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the canvas and the F12 download show the race's picture", async () => {
  for (const program of ["duorace", "solorace"]) {
    const page = await openPage(browser, server.url, program);
    // Cars this slow never move: the picture stays the first one while the test looks at it.
    const race = startRace(page, ["--record", "race.demo"], ["0", "a", "beach", "30000", "w"]);
    await page.waitForFunction(() => document.querySelectorAll("#standing li").length > 0);
    await page.waitForTimeout(200);
    const download = page.waitForEvent("download");
    await page.keyboard.press("F12");
    const shot = await download;
    assert.match(shot.suggestedFilename(), new RegExp(`^${program}-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.png$`));
    const f12 = readFileSync(await shot.path());
    await page.keyboard.press("Escape");
    const r = await race;
    assert.equal(r.exitCode, 0, r.stderr);
    const native = runNative(program, ["--headless", "--replay", "race.demo", "--screenshot", "end.png"], { "race.demo": r.files["race.demo"] });
    assert.equal(native.exitCode, 0, native.stderr);
    const png = native.files["end.png"];
    if (program === "duorace") assert.ok(f12.equals(png), "the F12 picture differs from the race's screenshot");
    // The canvas holds the surface pixel for pixel; solorace's 200 rows stretch to 4:3 in the page.
    const same = await page.evaluate(async ([bytes, program]) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      const screen = document.getElementById("screen");
      const c = new OffscreenCanvas(screen.width, screen.height).getContext("2d");
      c.drawImage(image, 0, 0);
      const want = c.getImageData(0, 0, screen.width, screen.height).data;
      const have = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
      const box = screen.getBoundingClientRect();
      let differ = 0;
      for (let i = 0; i < want.length; i++) if (want[i] !== have[i]) differ++;
      return { differ, size: [screen.width, screen.height], aspect: box.width / box.height };
    }, [Array.from(png), program]);
    assert.equal(same.differ, 0, `${program}: the canvas differs from the race's screenshot`);
    assert.deepEqual(same.size, program === "duorace" ? [640, 480] : [640, 200]);
    assert.ok(Math.abs(same.aspect - 4 / 3) < 0.01, `${program}: the picture is not 4:3 (${same.aspect})`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test("the set-up form answers the dialogue; the race downloads as a demo", async () => {
  const page = await openPage(browser, server.url, "solorace");
  await page.selectOption("select[name=players]", "1");
  await page.selectOption("select[name=arrow]", "n");
  await page.selectOption("select[name=track]", "e");
  await page.fill("input[name=speed]", "2");
  await page.selectOption("select[name=weather]", "c");
  await page.click("#start");
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 2);
  await page.keyboard.press("ArrowRight");
  await page.waitForTimeout(300);
  await page.click("#stop");
  await page.locator("#demo").waitFor({ state: "visible" });
  const text = await page.textContent("#console");
  assert.match(text, /^\nsolorace: .*\nHrac : \(0,1\)1\nZluta sipka \(a\/n\)n\nload : .*e\nSpeed : 2\nPocasi \(s,w,o,c\)c\n Prvni hrac : \d+\n/);
  const download = page.waitForEvent("download");
  await page.click("#demo");
  const demo = readFileSync(await (await download).path());
  assert.match(demo.toString(), /^answer 1\nanswer n\nanswer e\nanswer 2\nanswer c\n/m);
  const native = runNative("solorace", ["--headless", "--replay", "race.demo"], { "race.demo": demo });
  assert.equal(native.exitCode, 0, native.stderr);
  assert.ok(text.endsWith(native.stdout.slice(native.stdout.indexOf(" Prvni"))), "the page's results are not the replay's");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the form starts with a first race's answers, then offers the last ones", async () => {
  const page = await openPage(browser, server.url, "duorace");
  const form = () =>
    page.evaluate(() => ["players", "arrow", "track", "speed", "weather", "laps"].map((k) => document.forms.setup.elements[k].value));
  assert.deepEqual(await form(), ["1", "a", "zakl", "150", "s", "0"]);
  // Every answer says in English what it asks.
  assert.match(await page.textContent("#setup"), /Speed: the cars' delay, 100–200 for a first race; bigger is slower/);
  await page.selectOption("select[name=players]", "0");
  await page.selectOption("select[name=arrow]", "n");
  await page.selectOption("select[name=track]", "beach");
  await page.fill("input[name=speed]", "30000");
  await page.selectOption("select[name=weather]", "w");
  await page.fill("input[name=laps]", "3");
  await page.click("#start");
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 4);
  await page.click("#stop");
  await page.locator("#demo").waitFor({ state: "visible" });
  const download = page.waitForEvent("download");
  await page.click("#demo");
  const demo = readFileSync(await (await download).path()).toString();
  assert.match(demo, /^laps 3$/m);
  await page.reload();
  await page.evaluate(() => window.game.loaded);
  assert.deepEqual(await form(), ["0", "n", "beach", "30000", "w", "3"]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a track opened in the page is kept in the browser and raced on; a dropped demo replays", async () => {
  const page = await openPage(browser, server.url, "duorace");
  const track = readFileSync(join(gamedataDir(), "beach.ort"));
  await page.setInputFiles("#file", { name: "mine.ort", mimeType: "application/octet-stream", buffer: track });
  await page.locator("#track option[value=mine]").waitFor({ state: "attached" });
  await page.reload();
  await page.evaluate(() => window.game.loaded);
  assert.equal(await page.inputValue("#track"), "zakl");
  await page.selectOption("#track", "mine");
  await page.selectOption("select[name=players]", "0");
  await page.fill("input[name=speed]", "30000");
  await page.click("#start");
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 4);
  await page.click("#stop");
  await page.locator("#demo").waitFor({ state: "visible" });
  const raced = await page.textContent("#console");
  assert.match(raced, /trat\(e,b,beach,zakl,osm,\.\.\)mine\n/);
  assert.doesNotMatch(raced, /not found/);
  const download = page.waitForEvent("download");
  await page.click("#demo");
  const demo = readFileSync(await (await download).path());
  const native = runNative("duorace", ["--headless", "--replay", "race.demo"], { "race.demo": demo, "mine.ort": track });
  assert.equal(native.exitCode, 0, native.stderr);
  assert.equal(native.stderr, "");

  // The demo dropped onto the page replays there, on the track kept in the browser.
  await page.evaluate((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], "race.demo"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, Array.from(demo));
  await page.waitForFunction(() => /Pocitac {4}: \d+\n$/.test(document.getElementById("console").textContent));
  const replayed = await page.textContent("#console");
  assert.ok(replayed.endsWith(native.stdout.slice(native.stdout.indexOf(" Prvni"))), replayed);
  assert.ok(!/exit code/.test(replayed), replayed);

  // A long replay ends with the button, as closing the window ends it.
  await page.setInputFiles("#file", { name: "long.demo", mimeType: "text/plain", buffer: readFileSync(join(goldenDir, "duorace-b.demo")) });
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 4);
  await page.waitForTimeout(300);
  await page.click("#stop");
  await page.waitForFunction(() => /Pocitac {4}: \d+\n$/.test(document.getElementById("console").textContent), null, { timeout: 5000 });
  assert.ok(!/exit code/.test(await page.textContent("#console")));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("gamepads steer through the browser's Gamepad API as the native pads do; F11 and the button go full screen", async () => {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  // Two standard pads whose buttons and stick the test sets; the page reads them as it would
  // read real ones, through navigator.getGamepads.
  await page.addInitScript(() => {
    const pad = (index) => ({
      index, id: `test pad ${index}`, mapping: "standard", connected: true, timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    });
    window.testPads = [pad(0), pad(1)];
    Object.defineProperty(navigator, "getGamepads", { value: () => window.testPads });
  });
  await page.goto(server.url);
  await page.evaluate(() => window.game.loaded);
  const race = startRace(page, ["--record", "race.demo"], ["2", "n", "b", "0", "s"]);
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 4);
  const set = (pad, what, value) => page.evaluate(([pad, what, value]) => {
    const p = window.testPads[pad];
    if (what === "stick") p.axes[0] = value;
    else p.buttons[what] = { pressed: value, touched: value, value: value ? 1 : 0 };
  }, [pad, what, value]);
  const hold = async (pad, what, on, off) => {
    // Shorter than the half second after which a held direction repeats.
    await set(pad, what, on);
    await page.waitForTimeout(250);
    await set(pad, what, off);
    await page.waitForTimeout(250);
  };
  await hold(0, 14, true, false);  // pad 1's d-pad left: car 1 left
  await hold(1, "stick", 0.9, 0);  // pad 2's stick right: car 2 right
  await hold(1, "stick", -0.3, 0);  // not half way: nothing
  await hold(0, "stick", 0.6, 0);  // pad 1's stick right: car 1 right
  await hold(1, 14, true, false);  // pad 2's d-pad left: car 2 left
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById("frame"));
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await hold(0, 9, true, false);  // Start: Esc
  const r = await race;
  assert.equal(r.exitCode, 0, r.stderr);
  const keys = r.files["race.demo"].toString().split("\n").filter((l) => l.startsWith("keys ")).map((l) => l.split(" ").slice(2).join(" "));
  assert.deepEqual(keys, ["0 75", "100", "0 77", "97", "27"]);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById("frame"));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the dialogue typed on the canvas's text screen; the race replays natively the same", async () => {
  const page = await openPage(browser, server.url, "solorace");
  await page.click("#play-screen");
  await page.waitForFunction(() => document.body.classList.contains("racing"));
  for (const key of ["1", "Enter", "a", "Enter", "e", "Enter", "3", "Enter", "w", "Enter"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(60);
  }
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 2);
  await page.keyboard.press("ArrowLeft");
  await page.waitForTimeout(300);
  await page.keyboard.press("Escape");
  // The results' "Esc: end": keys typed before its line shows choose nothing, and on a busy
  // machine the line can come late after the results, so Esc is typed until the program ends.
  await page.waitForFunction(() => /Pocitac {4}: \d+\n$/.test(document.getElementById("console").textContent));
  const offered = page.locator("#demo");
  for (let i = 0; i < 50 && !(await offered.isVisible()); i++) {
    await page.keyboard.press("Escape");
    await offered.waitFor({ state: "visible", timeout: 300 }).catch(() => {});
  }
  await offered.waitFor({ state: "visible" });
  const text = await page.textContent("#console");
  const download = page.waitForEvent("download");
  await page.click("#demo");
  const demo = readFileSync(await (await download).path());
  assert.match(demo.toString(), /\nanswer 1\nanswer a\nanswer e\nanswer 3\nanswer w\nkeys \d+ 0 75\nkeys \d+ 27\n$/);
  const native = runNative("solorace", ["--headless", "--replay", "race.demo"], { "race.demo": demo });
  assert.equal(native.exitCode, 0, native.stderr);
  assert.equal(text, native.stdout);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the form's track question and the editor's start offer every track the game ships", async () => {
  const shipped = readdirSync(gamedataDir()).filter((f) => f.endsWith(".ort")).map((f) => f.slice(0, -4)).sort();
  assert.ok(shipped.length >= 15, shipped.join(" "));
  const page = await openPage(browser, server.url, "duorace");
  const offered = await page.$$eval("#track option", (os) => os.map((o) => o.value).filter((v) => v !== ""));
  assert.deepEqual([...offered].sort(), shipped);
  assert.equal(await page.inputValue("#track"), "zakl");
  await page.close();
  const editor = await browser.newPage();
  await editor.goto(`${server.url}editor.html`);
  await editor.waitForFunction(() => document.getElementById("shipped").options.length > 1);
  const starts = await editor.$$eval("#shipped option", (os) => os.map((o) => o.value).filter((v) => v !== ""));
  assert.deepEqual([...starts].sort(), shipped);
  await editor.close();
});

// A race played on the canvas's text screen with these keys, ended with Esc; its recording.
async function playOnScreen(page, keys) {
  await page.click("#play-screen");
  await page.waitForFunction(() => document.body.classList.contains("racing"));
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.waitForTimeout(60);
  }
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length > 0);
  await page.keyboard.press("Escape");
  const offered = page.locator("#demo");
  for (let i = 0; i < 50 && !(await offered.isVisible()); i++) {
    await page.keyboard.press("Escape");
    await offered.waitFor({ state: "visible", timeout: 300 }).catch(() => {});
  }
  await offered.waitFor({ state: "visible" });
  return page.evaluate(async () => (await fetch(document.getElementById("demo").href)).text());
}

test("the text screen offers the last race's answers after a reload: Up recalls each", async () => {
  const page = await openPage(browser, server.url, "solorace");
  const typed = ["1", "Enter", "n", "Enter", ..."beach", "Enter", ..."30000", "Enter", "c", "4", "Enter"];
  const first = await playOnScreen(page, typed);
  const answers = (demo) => demo.split("\n").filter((l) => /^(answer|laps) /.test(l));
  assert.deepEqual(answers(first), ["answer 1", "answer n", "answer beach", "answer 30000", "answer c", "laps 4"], first);
  await page.reload();
  await page.evaluate(() => window.game.loaded);
  const again = await playOnScreen(page, Array(6).fill(["ArrowUp", "Enter"]).flat());
  assert.deepEqual(answers(again), answers(first), again);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// SPDX-License-Identifier: GPL-3.0-or-later
// The page before its first game: the computer cars race in the canvas under "press Enter"
// (their laps are nobody's, so none are listed); Enter ends that race and starts the questions
// on the canvas's text screen, and the attract mode does not come back after the game. A race a
// player drives starts with the track and 3, 2, 1 in the canvas; a replay's never does.
import { test } from "node:test";
import assert from "node:assert/strict";
import { usingBrowser, browser, server, openPage } from "./support.mjs";

usingBrowser();

// A digest of the canvas's pixels, to see the picture change.
const canvasDigest = (page) =>
  page.evaluate(() => {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let h = 0;
    for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) >>> 0;
    return `${c.width}x${c.height}:${h}`;
  });

test("the computer cars race before the first game; Enter ends it and the questions begin", async () => {
  for (const program of ["duorace", "solorace"]) {
    const page = await openPage(browser, server.url, program);
    await page.waitForFunction(() => document.body.classList.contains("attract"));
    assert.ok(await page.isVisible("#attract"));
    assert.equal(await page.textContent("#attract"), "press Enter");
    // The race runs: once it is drawn, the picture changes, and no laps are listed for it.
    await page.waitForTimeout(1000);
    const first = await canvasDigest(page);
    await page.waitForFunction(
      (first) => {
        const c = document.getElementById("screen");
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let h = 0;
        for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + 7 * d[i + 1] + 13 * d[i + 2]) >>> 0;
        return `${c.width}x${c.height}:${h}` !== first;
      },
      first,
      { timeout: 20000 },
    );
    assert.equal(await page.locator("#standing li").count(), 0);
    assert.equal(await page.textContent("#console"), "");

    await page.keyboard.press("Enter");
    // The questions on the canvas: the program's title line and its first prompt.
    await page.waitForFunction(() => document.body.classList.contains("racing"));
    await page.waitForFunction(() => /Hrac : \(0,1/.test(document.getElementById("console").textContent));
    assert.ok(!(await page.isVisible("#attract")));
    assert.ok(!(await page.evaluate(() => document.body.classList.contains("attract"))));
    // The Enter that ended the attract mode answered nothing: the first question still waits.
    await page.waitForTimeout(300);
    assert.match(await page.textContent("#console"), /Hrac : \(0,1(,2)?\)$/);

    // The game ends (as a closed window does at a question); the attract mode stays away.
    await page.click("#stop");
    await page.waitForFunction(() => !document.body.classList.contains("racing"));
    await page.waitForTimeout(500);
    assert.ok(!(await page.isVisible("#attract")));
    assert.ok(!(await page.evaluate(() => document.body.classList.contains("attract"))));
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

// Yellow in the left bar's middle, where the start's 3, 2, 1 is drawn.
const startShown = (page) =>
  page.evaluate(() => {
    const c = document.getElementById("screen");
    if (c.width !== 640 || c.height !== 480) return false;
    const d = c.getContext("2d").getImageData(0, 160, 80, 160).data;
    let yellow = 0;
    for (let i = 0; i < d.length; i += 4) yellow += d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 85;
    return yellow > 400;
  });

test("a race a player drives starts with the track and 3, 2, 1 in the canvas; a replay does not", async () => {
  const page = await openPage(browser, server.url, "solorace");
  await page.click("#start");
  await page.waitForFunction(() => document.body.classList.contains("racing"));
  let seen = false;
  for (let i = 0; i < 100 && !seen; i++) {
    seen = await startShown(page);
    if (!seen) await page.waitForTimeout(30);
  }
  assert.ok(seen, "the start was not shown");
  assert.equal(await page.locator("#standing li").count(), 0, "the race began during the start");
  // Then the race, the canvas the game's screen (solorace's 640 x 200) again.
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 2, null, { timeout: 20000 });
  await page.waitForFunction(() => document.getElementById("screen").height === 200);
  await page.click("#stop");
  await page.waitForFunction(() => /Pocitac {4}: \d+\n$/.test(document.getElementById("console").textContent));
  // A replay's race begins at once: the start is never shown while it runs.
  let done = false;
  const replay = page
    .evaluate(() => {
      const demo = "demo 1\nseeds 3 4\nanswer 1\nanswer n\nanswer zakl\nanswer 100\nanswer s\nkeys 2000 27\n";
      return window.game.run(["--replay", "r.demo"], { "r.demo": new TextEncoder().encode(demo) }).then((r) => r.exitCode);
    })
    .finally(() => (done = true));
  let shownInReplay = false;
  while (!done) {
    shownInReplay = shownInReplay || (await startShown(page));
    await page.waitForTimeout(30);
  }
  assert.equal(await replay, 0);
  assert.ok(!shownInReplay, "a replay showed the start");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("with the form's 3, 2, 1 box cleared the race starts at once, and the page keeps the choice", async () => {
  const page = await openPage(browser, server.url, "solorace");
  assert.ok(await page.isChecked("#countdown"), "the start is shown unless the player says otherwise");
  await page.uncheck("#countdown");
  let started = false;
  const watch = (async () => {
    let shown = false;
    while (!started) {
      shown = shown || (await startShown(page));
      await page.waitForTimeout(30);
    }
    return shown;
  })();
  await page.click("#start");
  await page.waitForFunction(() => document.querySelectorAll("#standing li").length === 2, null, { timeout: 20000 });
  started = true;
  assert.ok(!(await watch), "the start was shown with the box cleared");
  await page.click("#stop");
  await page.waitForFunction(() => !document.body.classList.contains("racing"));
  await page.reload();
  await page.waitForSelector("#countdown");
  assert.ok(!(await page.isChecked("#countdown")), "the cleared box was not kept");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// SPDX-License-Identifier: GPL-3.0-or-later
// The page before its first game: the computer cars race in the canvas under "press Enter"
// (their laps are nobody's, so none are listed); Enter ends that race and starts the questions
// on the canvas's text screen, and the attract mode does not come back after the game.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, openPage, siteDir } from "./support.mjs";

let server;
let browser;
before(async () => {
  server = await serve(siteDir);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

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

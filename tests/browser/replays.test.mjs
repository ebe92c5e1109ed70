// SPDX-License-Identifier: GPL-3.0-or-later
// Every golden race replayed in the page, headless as on the command line: the trace, the
// screenshot and the output are byte for byte the native program's, in the build with SIMD and
// bulk memory that chromium gets and in the plain one a browser without them gets.
//   node --test replays.test.mjs  (DUORACE_WEB_SITE: the built site; DUORACE_GOLDEN: tests/golden)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { usingBrowser, browser, server, openPage, runInPage, runNative, goldenDir } from "./support.mjs";

const pages = {};
usingBrowser({
  ready: async () => {
    for (const program of ["duorace", "solorace"]) {
      pages[program] = await openPage(browser, server.url, program);
      pages[`${program}-plain`] = await openPage(browser, server.url, program, { plain: true });
    }
  },
});

const races = readdirSync(goldenDir).filter((f) => f.endsWith(".demo")).map((f) => f.slice(0, -5)).sort();

test("every program has golden races", () => {
  for (const program of ["duorace", "solorace"]) assert.ok(races.some((r) => r.startsWith(`${program}-`)), program);
});

for (const race of races) {
  test(`${race} replays in the page as natively`, async () => {
    const program = race.split("-")[0];
    const golden = (kind) => readFileSync(join(goldenDir, `${race}.${kind}`));
    for (const [page, build] of [[pages[program], `${program}-simd`], [pages[`${program}-plain`], program]]) {
      assert.equal(await page.evaluate(() => window.game.build), build);
      const r = await runInPage(page, ["--headless", "--replay", "race.demo", "--trace", "race.trace",
        "--screenshot", "race.png"], { "race.demo": golden("demo") });
      assert.equal(r.stderr, "", build);
      assert.equal(r.exitCode, 0, build);
      assert.equal(r.stdout, golden("stdout").toString(), build);
      assert.deepEqual(Object.keys(r.files).sort(), ["race.png", "race.trace"], build);
      assert.ok(r.files["race.trace"].equals(golden("trace")), `the trace differs in ${build}`);
      assert.ok(r.files["race.png"].equals(golden("png")), `the screenshot differs in ${build}`);
      assert.deepEqual(page.errors, [], build);
    }
  });
}

test("the page's exit codes and messages are the command line's", async () => {
  const cases = [["--bogus"], ["--headless"], ["--headless", "--replay", "missing.demo"], ["--version"], ["--help"],
    ["--trace"], ["--headless", "--replay", "bad.demo"], ["--join"], ["--join", "ws://"], ["--host", "--headless"]];
  const files = { "bad.demo": Buffer.from("not a demo\n") };
  for (const program of ["duorace", "solorace"]) {
    for (const args of cases) {
      const r = await runInPage(pages[program], args, files);
      const n = runNative(program, args, files);
      const what = `${program} ${args.join(" ")}`;
      assert.deepEqual({ exitCode: r.exitCode, stdout: r.stdout, stderr: r.stderr }, n, what);
    }
  }
});

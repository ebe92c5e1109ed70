// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs a run in the page writes come back from game.run wherever the flags name them:
// in the page's folder by their names there, anywhere else by their whole path, byte for byte
// what the native program writes.
//   node --test outputs.test.mjs  (DUORACE_WEB_SITE: the built site; DUORACE_GOLDEN: tests/golden)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { usingBrowser, browser, server, openPage, runInPage, goldenDir } from "./support.mjs";

let page;
usingBrowser({
  ready: async () => {
    page = await openPage(browser, server.url, "duorace");
  },
});

const golden = (kind) => readFileSync(join(goldenDir, `duorace-zakl.${kind}`));

test("an output named outside the page's folder is handed back by its path", async () => {
  const cases = [
    { what: "at the root", trace: "/x.trace", screenshot: "/x.png", name: { trace: "/x.trace", screenshot: "/x.png" } },
    { what: "above the folder", trace: "../up.trace", screenshot: "sub/../s.png",
      name: { trace: "/up.trace", screenshot: "s.png" } },
    { what: "in another folder", trace: "/tmp/t.trace", screenshot: "/home/web_user/s.png",
      name: { trace: "/tmp/t.trace", screenshot: "/home/web_user/s.png" } },
  ];
  for (const c of cases) {
    const r = await runInPage(page, ["--headless", "--replay", "race.demo", "--trace", c.trace, "--screenshot",
      c.screenshot], { "race.demo": golden("demo"), "sub/keep": Buffer.from("x") });
    assert.equal(r.stderr, "", c.what);
    assert.equal(r.exitCode, 0, c.what);
    assert.equal(r.stdout, golden("stdout").toString(), c.what);
    assert.deepEqual(Object.keys(r.files).sort(), [c.name.trace, c.name.screenshot].sort(), c.what);
    assert.ok(r.files[c.name.trace].equals(golden("trace")), `${c.what}: the trace differs`);
    assert.ok(r.files[c.name.screenshot].equals(golden("png")), `${c.what}: the screenshot differs`);
  }
  assert.deepEqual(page.errors, []);
});

test("a recording named outside the folder comes back and replays", async () => {
  const r = await runInPage(page, ["--headless", "--replay", "race.demo", "--record", "/r.demo"],
    { "race.demo": golden("demo") });
  assert.equal(r.exitCode, 0, r.stderr);
  assert.deepEqual(Object.keys(r.files), ["/r.demo"]);
  const again = await runInPage(page, ["--headless", "--replay", "r.demo", "--trace", "again.trace"],
    { "r.demo": r.files["/r.demo"] });
  assert.equal(again.exitCode, 0, again.stderr);
  assert.ok(again.files["again.trace"].equals(golden("trace")), "the recording replays to another race");
});

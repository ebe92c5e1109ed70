// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a network player beside native ones, on 127.0.0.1: the native host serves the
// page on its TCP port and takes the page's WebSocket there; the page joins or watches with
// the command line's flags through game.run, and both sides run one race.
//   node --test network.test.mjs  (DUORACE_WEB_SITE, DUORACE_NATIVE, DUORACE_GAMEDATA)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  usingBrowser, browser, openPage, runInPage, siteDir, spawnNative, netDemo as demo, gameFolders, waitForText, xServer,
} from "./support.mjs";

// The page comes from the native host here, not from a site of the test's.
usingBrowser({ serving: false });

const netDelay = "--net-delay=1000";

const hostDemo = (esc = 2000) =>
  demo([16838, 424304], "b", 10, [[40, "0 75"], [420, "0 77"], [777, "0 77"], [1200, "0 75"], [esc, "27"]]);
const guestDemo = (esc = 4000) =>
  demo([1, 2], "ignored", 0, [[10, "0 77"], [250, "0 77"], [251, "0 75"], [900, "0 75"], [1300, "0 77 0 77"], [esc, "27"]]);

// A folder with the game's data, as a native program runs in.
const gameFolder = gameFolders("duorace-net-");

// A native duorace in its folder: its stderr as it comes, its end as a promise.
function native(dir, args, env = {}) {
  return spawnNative(dir, "duorace", args, env);
}

const waitFor = (p, pattern, seconds = 20) =>
  waitForText(() => p.err, pattern, seconds, () => p.child.exitCode !== null);

// A native host that serves the built site; resolves to it and its port.
async function host(dir, args) {
  const h = native(dir, ["--host", "0", "--site", siteDir, ...args]);
  const port = Number((await waitFor(h, /port (\d+)/))[1]);
  await waitFor(h, /a browser joins at http:\/\/[^ ]+:(\d+)\//);
  return { h, port };
}

// game.run started in the page, its stderr readable while it runs (window.runErr).
function startInPage(page, args) {
  return page.evaluate((args) => {
    window.runErr = "";
    window.runDone = window.game.run(args, {}, { onOutput: (text, stream) => stream === "err" && (window.runErr += text) });
  }, args);
}
async function waitInPage(page, pattern, seconds = 20) {
  const until = Date.now() + seconds * 1000;
  while (!pattern.test(await page.evaluate(() => window.runErr))) {
    if (Date.now() > until) throw new Error(`no ${pattern} in the page's stderr: ${await page.evaluate(() => window.runErr)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
async function endInPage(page, started) {
  await started;
  const r = await page.evaluate(async () => {
    const r = await window.runDone;
    return { ...r, files: Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Array.from(v)])) };
  });
  r.files = Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Buffer.from(v)]));
  return r;
}

function replayTrace(dir, demoBytes) {
  writeFileSync(join(dir, "replayed.demo"), demoBytes);
  const r = native(dir, ["--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"]);
  return r.ended.then((code) => {
    assert.equal(code, 0, r.err);
    return readFileSync(join(dir, "replayed.trace"));
  });
}

test("a page guest races a native host: one race on both sides and in both demos", async () => {
  const hostDir = gameFolder();
  writeFileSync(join(hostDir, "h.demo"), hostDemo());
  const { h, port } = await host(hostDir, ["--headless", "--replay", "h.demo", "--trace", "t", "--record", "r", netDelay]);
  // The page comes from the host itself.
  const page = await openPage(browser, `http://127.0.0.1:${port}/`, "duorace");
  // What the browser gets there: the program as WebAssembly (compileStreaming takes nothing
  // but application/wasm: the same bytes under another type fail), nothing outside the site.
  const served = await page.evaluate(async () => {
    const wasm = await fetch("duorace.wasm");
    const bytes = await wasm.clone().arrayBuffer();
    const compiled = await WebAssembly.compileStreaming(wasm).then(() => "compiled", (e) => e.name);
    const otherType = await WebAssembly.compileStreaming(new Response(bytes,
      { headers: { "content-type": "application/octet-stream" } })).then(() => "compiled", (e) => e.name);
    const status = async (path) => (await fetch(path)).status;
    return { compiled, otherType, data: (await fetch("duorace.data")).headers.get("content-type"),
      up: await status("/%2e%2e/%2e%2e/etc/passwd"), dots: await status("/tiles/..%2f..%2f..%2fetc%2fpasswd"),
      listing: await status("/tiles/") };
  });
  assert.deepEqual(served, { compiled: "compiled", otherType: "TypeError", data: "application/octet-stream",
    up: 404, dots: 404, listing: 404 });
  const r = await runInPage(page, ["--join", `ws://127.0.0.1:${port}`, "--headless", "--replay", "g.demo", "--trace",
    "t", "--record", "r", netDelay], { "g.demo": guestDemo() });
  assert.equal(r.exitCode, 0, r.stderr);
  assert.equal(await h.ended, 0, h.err);
  assert.match(r.stderr, /joined ws:\/\/127\.0\.0\.1:\d+; waiting for the host's set-up/);
  assert.equal(r.stdout, h.out);
  const hostTrace = readFileSync(join(hostDir, "t"));
  assert.ok(hostTrace.toString().split("\n").length > 2000);
  assert.ok(r.files.t.equals(hostTrace), "the page's trace differs from the host's");
  assert.ok((await replayTrace(hostDir, readFileSync(join(hostDir, "r")))).equals(hostTrace), "the host's demo");
  assert.ok((await replayTrace(hostDir, r.files.r)).equals(hostTrace), "the page's demo");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a page watches a native race to its end with the players' trace", async () => {
  const hostDir = gameFolder();
  const guestDir = gameFolder(["b.ort"]);
  writeFileSync(join(hostDir, "h.demo"), hostDemo());
  writeFileSync(join(guestDir, "g.demo"), guestDemo());
  const { h, port } = await host(hostDir, ["--headless", "--replay", "h.demo", "--trace", "t", netDelay]);
  const page = await openPage(browser, `http://127.0.0.1:${port}/`, "duorace");
  const watching = startInPage(page, ["--watch", `ws://127.0.0.1:${port}`, "--headless", "--trace", "t", netDelay]);
  // A headless race is over in a moment: the guest joins once the page is in.
  await waitInPage(page, /watching ws:\/\/127\.0\.0\.1:\d+; waiting for the host's set-up/);
  const g = native(guestDir, ["--join", `127.0.0.1:${port}`, "--headless", "--replay", "g.demo", "--trace", "t", netDelay]);
  const v = await endInPage(page, watching);
  assert.equal(await g.ended, 0, g.err);
  assert.equal(await h.ended, 0, h.err);
  assert.equal(v.exitCode, 0, v.stderr);
  const hostTrace = readFileSync(join(hostDir, "t"));
  assert.ok(readFileSync(join(guestDir, "t")).equals(hostTrace));
  assert.ok(v.files.t.equals(hostTrace), "the page spectator's trace differs");
  await page.close();
});

// The page's own ways to a direct host, each to the end of one race: ?watch= in the link, and
// the Join button with the field as the host's page fills it (the host that served it). Its recording replays to the host's trace.
const directWays = [
  { way: "?watch=HOST:PORT", query: (port) => `?watch=127.0.0.1:${port}`, watching: true },
  { way: "the Join button", button: "#join", watching: false },
];
for (const { way, query, button, watching } of directWays) {
  test(`a page ${watching ? "watches" : "joins"} a native host through ${way}: the same race as the host's`, async () => {
    const hostDir = gameFolder();
    writeFileSync(join(hostDir, "h.demo"), hostDemo());
    const { h, port } = await host(hostDir, ["--headless", "--replay", "h.demo", "--trace", "t", netDelay]);
    const page = await openPage(browser, `http://127.0.0.1:${port}/${query ? query(port) : ""}`, "duorace");
    assert.equal(await page.inputValue("#address"), `127.0.0.1:${port}`);
    if (button) await page.click(button);
    const text = () => page.textContent("#console");
    await waitForText(text, watching ? /watching ws:\/\/127\.0\.0\.1:\d+; waiting for the host's set-up/
      : /joined ws:\/\/127\.0\.0\.1:\d+; waiting for the host's set-up/, 30);
    let g = null;
    if (watching) {
      const guestDir = gameFolder(["b.ort"]);
      writeFileSync(join(guestDir, "g.demo"), guestDemo());
      g = native(guestDir, ["--join", `127.0.0.1:${port}`, "--headless", "--replay", "g.demo", netDelay]);
    }
    assert.equal(await h.ended, 0, h.err);
    if (g) assert.equal(await g.ended, 0, g.err);
    // The results wait on the text screen for a key: Esc only once they are there (a
    // spectator follows a little behind, and Esc in its race ends its view there).
    await waitForText(text, / Pocitac {4}: \d+\n[^]* Pocitac {4}: \d+/, 60);
    const offered = page.locator("#demo");
    for (const until = Date.now() + 60000; !(await offered.isVisible()); ) {
      assert.ok(Date.now() < until, `the page's race never ended:\n${await text()}`);
      await page.keyboard.press("Escape");
      await offered.waitFor({ state: "visible", timeout: 500 }).catch(() => {});
    }
    assert.doesNotMatch(await text(), /exit code/);
    const recorded = Buffer.from(await page.evaluate(async () =>
      Array.from(new Uint8Array(await (await fetch(document.getElementById("demo").href)).arrayBuffer()))));
    const hostTrace = readFileSync(join(hostDir, "t"));
    assert.ok((await replayTrace(hostDir, recorded)).equals(hostTrace), "the page's demo differs from the host's race");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test("a friend opens the host's link: the page joins, its keys steer car 2, Esc there ends both", async () => {
  const hostDir = gameFolder();
  // The host's Esc is far off: the page's Esc ends the race.
  writeFileSync(join(hostDir, "h.demo"), demo([16838, 424304], "b", 10, [[40, "0 75"], [420, "0 77"], [900000, "27"]]));
  const { h, port } = await host(hostDir, ["--headless", "--replay", "h.demo", "--trace", "t", "--record", "r",
    "--net-delay=100"]);
  const page = await openPage(browser, `http://127.0.0.1:${port}/?join=127.0.0.1:${port}`, "duorace");
  assert.equal(await page.inputValue("#address"), `127.0.0.1:${port}`);
  await waitFor(h, /a player joined; the race begins/, 30);
  // Keys into the page: car 2 turns (the host's demo records them as a and d).
  for (const key of ["ArrowLeft", "ArrowLeft", "ArrowRight"]) {
    await page.keyboard.press(key);
    await new Promise((r) => setTimeout(r, 300));
  }
  await new Promise((r) => setTimeout(r, 500));
  await page.keyboard.press("Escape");
  assert.equal(await h.ended, 0, h.err);
  // The results wait on the page's text screen; the host has gone, so the page ends too.
  await page.waitForSelector("#demo:not([hidden])", { timeout: 20000 });
  const recorded = readFileSync(join(hostDir, "r")).toString();
  assert.match(recorded, /^keys \d+ 97$/m, "the page's left arrow did not steer car 2");
  assert.match(recorded, /^keys \d+ 100$/m, "the page's right arrow did not steer car 2");
  const downloaded = Buffer.from(await page.evaluate(async () =>
    Array.from(new Uint8Array(await (await fetch(document.getElementById("demo").href)).arrayBuffer()))));
  const hostTrace = readFileSync(join(hostDir, "t"));
  assert.ok((await replayTrace(hostDir, downloaded)).equals(hostTrace), "the page's downloaded demo");
  assert.ok((await replayTrace(hostDir, readFileSync(join(hostDir, "r")))).equals(hostTrace), "the host's demo");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a hidden page is told to the host, which waits for it, then ends as for a lost player", async () => {
  const hostDir = gameFolder();
  writeFileSync(join(hostDir, "h.demo"), demo([16838, 424304], "b", 10, [[40, "0 75"], [900000, "27"]]));
  const { h, port } = await host(hostDir, ["--headless", "--replay", "h.demo", "--trace", "t", "--net-delay=100"]);
  const page = await openPage(browser, `http://127.0.0.1:${port}/?join=127.0.0.1:${port}`, "duorace");
  await waitFor(h, /a player joined; the race begins/, 30);
  // The browser's word for another tab: document.hidden.
  const hide = (hidden) => page.evaluate((hidden) => Object.defineProperty(document, "hidden",
    { value: hidden, configurable: true }), hidden);
  await hide(true);
  await waitFor(h, /the other player's page is hidden; the race waits for it/, 20);
  await hide(false);
  await waitFor(h, /the other player's page shows again; the race goes on/, 20);
  // Hidden and stopped altogether, as a browser may freeze a background tab: the host ends
  // after its limit with the results so far, as for a lost player.
  await hide(true);
  await waitFor(h, /page is hidden; the race waits for it[^]*page is hidden; the race waits/, 20);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
  assert.equal(await h.ended, 5, h.err);
  assert.match(h.err, /the other player's page stayed hidden for 30 s; the race ends at pass \d+/);
  assert.doesNotMatch(h.err, /no word from/);
  assert.match(h.out, /Prvni hrac/);
  await cdp.send("Page.setWebLifecycleState", { state: "active" });
  await hide(false);
  // The results and the reason stay on the text screen until a key.
  const ended = () => page.evaluate(() => /ended with exit code 5/.test(document.getElementById("console").textContent));
  for (const until = Date.now() + 30000; !(await ended()); ) {
    assert.ok(Date.now() < until, "the page's game never ended");
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 500));
  }
  await page.close();
});


test("R on the page races again on both; Esc at the results ends both", async () => {
  const x = await xServer();
  try {
    const hostDir = gameFolder();
    writeFileSync(join(hostDir, "h.demo"), demo([16838, 424304], "b", 10, [[40, "0 75"], [900000, "27"]]));
    const h = native(hostDir, ["--host", "0", "--site", siteDir, "--window-console", "--replay", "h.demo",
      "--record", "r", "--net-delay=100"], { DISPLAY: x.display });
    const port = Number((await waitFor(h, /port (\d+)/))[1]);
    const page = await openPage(browser, `http://127.0.0.1:${port}/?join=127.0.0.1:${port}`, "duorace");
    const begun = (n) => (h.err.match(/a player joined; the race begins/g) || []).length >= n;
    const until = async (what, done, seconds = 30) => {
      const end = Date.now() + seconds * 1000;
      while (!done()) {
        if (Date.now() > end || h.child.exitCode !== null) throw new Error(`${what}:\n${h.err}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    const results = () => page.evaluate(() => (document.getElementById("console").textContent.match(/Prvni hrac/g) || []).length);
    await until("the first race did not begin", () => begun(1));
    await new Promise((r) => setTimeout(r, 500));
    await page.keyboard.press("Escape");
    // The results on the page's text screen: R there, until the host has agreed.
    for (const end = Date.now() + 30000; !begun(2) && Date.now() < end;) {
      if ((await results()) >= 1) await page.keyboard.press("r");
      await new Promise((r) => setTimeout(r, 300));
    }
    await until("R on the page did not race again", () => begun(2));
    await new Promise((r) => setTimeout(r, 500));
    await page.keyboard.press("Escape");
    for (const end = Date.now() + 30000; h.child.exitCode === null && Date.now() < end;) {
      if ((await results()) >= 2) await page.keyboard.press("Escape");
      await new Promise((r) => setTimeout(r, 300));
    }
    assert.equal(await h.ended, 0, h.err);
    assert.equal((h.out.match(/Prvni hrac/g) || []).length, 2, h.out);
    await page.waitForSelector("#demo:not([hidden])", { timeout: 20000 });
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    x.stop();
  }
});

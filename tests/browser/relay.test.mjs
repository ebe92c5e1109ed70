// SPDX-License-Identifier: GPL-3.0-or-later
// Pages racing through duorace-relay on 127.0.0.1: a page hosts a room and a page or a native
// program joins it by the code, with the command line's flags through game.run; a page over
// https joins through the shipped nginx site (TLS, wss://). Every side runs one race, and its
// recording replays to it.
//   node --test relay.test.mjs  (DUORACE_WEB_SITE, DUORACE_NATIVE, DUORACE_GAMEDATA)
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer, connect } from "node:net";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import {
  usingBrowser, browser, server, chromiumPath, openPage, siteDir, spawnNative, netDemo as demo, gameFolders, tempFolders, waitForText,
} from "./support.mjs";

const here = new URL(".", import.meta.url).pathname;

usingBrowser();

const netDelay = "--net-delay=1000";

const hostDemo = demo([16838, 424304], "b", 10, [[40, "0 75"], [420, "0 77"], [1200, "0 75"], [2000, "27"]]);
const guestDemo = demo([1, 2], "ignored", 0, [[10, "0 77"], [250, "0 77"], [900, "0 75"], [4000, "27"]]);

const gameFolder = gameFolders("duorace-relay-");
const nginxFolder = tempFolders("duorace-nginx-");

function native(dir, program, args) {
  return spawnNative(dir, program, args);
}

const waitFor = waitForText;

async function relay() {
  const r = native(gameFolder(), "duorace-relay", ["--port", "0"]);
  r.port = Number((await waitFor(() => r.err, /port (\d+)/))[1]);
  return r;
}

// game.run started in a page with its files; its stderr readable while it runs.
async function startInPage(page, args, files) {
  const plain = Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Array.from(v)]));
  await page.evaluate(([args, plain]) => {
    window.runErr = "";
    const files = Object.fromEntries(Object.entries(plain).map(([k, v]) => [k, new Uint8Array(v)]));
    window.runDone = window.game.run(args, files, { onOutput: (t, stream) => stream === "err" && (window.runErr += t) });
  }, [args, plain]);
  return { page, read: () => page.evaluate(() => window.runErr) };
}
async function endInPage(page) {
  const r = await page.evaluate(async () => {
    const r = await window.runDone;
    return { ...r, files: Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Array.from(v)])) };
  });
  r.files = Object.fromEntries(Object.entries(r.files).map(([k, v]) => [k, Buffer.from(v)]));
  return r;
}

function replayTrace(demoBytes) {
  const dir = gameFolder();
  writeFileSync(join(dir, "replayed.demo"), demoBytes);
  const r = native(dir, "duorace", ["--headless", "--replay", "replayed.demo", "--trace", "replayed.trace"]);
  return r.ended.then((code) => {
    assert.equal(code, 0, r.err);
    return readFileSync(join(dir, "replayed.trace"));
  });
}

const raceArgs = (demoName) => ["--headless", "--replay", demoName, "--trace", "t", "--record", "r", netDelay];

for (const guestKind of ["page", "native"]) {
  test(`a page hosts a room on the relay and a ${guestKind} guest joins it by the code`, async () => {
    const r = await relay();
    const hostPage = await openPage(browser, server.url, "duorace");
    const h = await startInPage(hostPage, ["--host", "--relay", `ws://127.0.0.1:${r.port}`, ...raceArgs("h.demo")],
      { "h.demo": hostDemo });
    const code = (await waitFor(h.read, /the room's code is ([2-9A-Z]{3}-[2-9A-Z]{3})/))[1];
    let guestTrace, guestDemoBytes;
    if (guestKind === "page") {
      const guestPage = await openPage(browser, server.url, "duorace");
      await startInPage(guestPage, ["--join", code, "--relay", `127.0.0.1:${r.port}`, ...raceArgs("g.demo")],
        { "g.demo": guestDemo });
      const g = await endInPage(guestPage);
      assert.equal(g.exitCode, 0, g.stderr);
      guestTrace = g.files.t;
      guestDemoBytes = g.files.r;
      await guestPage.close();
    } else {
      const dir = gameFolder(["b.ort"]);
      writeFileSync(join(dir, "g.demo"), guestDemo);
      const g = native(dir, "duorace", ["--join", code, "--relay", `127.0.0.1:${r.port}`, ...raceArgs("g.demo")]);
      assert.equal(await g.ended, 0, g.err);
      guestTrace = readFileSync(join(dir, "t"));
      guestDemoBytes = readFileSync(join(dir, "r"));
    }
    const hr = await endInPage(hostPage);
    assert.equal(hr.exitCode, 0, hr.stderr);
    assert.ok(hr.files.t.length > 0);
    assert.ok(guestTrace.equals(hr.files.t), "the guest's trace differs from the host's");
    assert.ok((await replayTrace(hr.files.r)).equals(hr.files.t), "the host's demo");
    assert.ok((await replayTrace(guestDemoBytes)).equals(hr.files.t), "the guest's demo");
    assert.deepEqual(hostPage.errors, []);
    await hostPage.close();
    r.child.kill("SIGTERM");
    assert.equal(await r.ended, 0, r.err);
  });
}

test("?relay= and ?join= with a code join at once; a code without a relay says one is needed", async () => {
  const r = await relay();
  const page = await openPage(browser, `${server.url}?relay=127.0.0.1:${r.port}&join=ABC-DEF`, "duorace");
  await waitFor(() => page.textContent("#console"), /no room has that code/);
  assert.equal(await page.inputValue("#relay"), `127.0.0.1:${r.port}`);
  await page.close();
  const bare = await openPage(browser, `${server.url}?join=ABC-DEF`, "duorace");
  await bare.evaluate(() => localStorage.removeItem("duorace.relay"));
  await bare.reload();
  await bare.evaluate(() => window.game.loaded);
  await waitFor(() => bare.textContent("#console"), /name the relay/);
  await bare.close();
  r.child.kill("SIGTERM");
  await r.ended;
});

// A free TCP port on 127.0.0.1 (nginx takes it a moment later).
function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// nginx from Debian on loopback with a self-signed certificate: the shipped relay site on one
// port, the page over https on another. Resolves to the ports and a stop.
async function nginx(relayPort) {
  const dir = nginxFolder();
  const made = spawnSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem")]);
  assert.equal(made.status, 0, String(made.stderr));
  const [relayTls, pageTls] = [await freePort(), await freePort()];
  const shipped = readFileSync(join(here, "../../packaging/relay/nginx-duorace-relay.conf"), "utf8");
  const site = shipped
    .replace("listen 443 ssl;", `listen 127.0.0.1:${relayTls} ssl;`)
    .replace(/^\s*listen \[::\]:443 ssl;\n/m, "")
    .replace("/etc/ssl/certs/ssl-cert-snakeoil.pem", join(dir, "cert.pem"))
    .replace("/etc/ssl/private/ssl-cert-snakeoil.key", join(dir, "key.pem"))
    .replace("127.0.0.1:47101", `127.0.0.1:${relayPort}`);
  assert.notEqual(site, shipped);
  writeFileSync(join(dir, "relay.conf"), site);
  writeFileSync(join(dir, "nginx.conf"), `user root;
daemon off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
events {}
http {
  include /etc/nginx/mime.types;
  types { application/wasm wasm; }
  access_log off;
  client_body_temp_path ${dir}/body; proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi; uwsgi_temp_path ${dir}/uwsgi; scgi_temp_path ${dir}/scgi;
  include ${dir}/relay.conf;
  server {
    listen 127.0.0.1:${pageTls} ssl;
    ssl_certificate ${dir}/cert.pem;
    ssl_certificate_key ${dir}/key.pem;
    root ${siteDir};
  }
}
`);
  const n = native(dir, "/usr/sbin/nginx", ["-p", dir, "-c", join(dir, "nginx.conf")]);
  // Up once the page's port answers.
  const until = Date.now() + 10000;
  for (;;) {
    const up = await new Promise((resolve) => {
      const c = connect(pageTls, "127.0.0.1", () => { c.end(); resolve(true); });
      c.on("error", () => resolve(false));
    });
    if (up) break;
    if (Date.now() > until || n.child.exitCode !== null) throw new Error(`nginx did not start: ${n.err}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return { relayTls, pageTls, stop: async () => { n.child.kill("SIGTERM"); await n.ended; } };
}

test("a page over https joins a native host's room through nginx's TLS (wss://)", { skip: !existsSync("/usr/sbin/nginx") }, async () => {
  const r = await relay();
  const tls = await nginx(r.port);
  const secure = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--ignore-certificate-errors"],
  });
  try {
    const context = await secure.newContext({ ignoreHTTPSErrors: true });
    const hostDir = gameFolder();
    writeFileSync(join(hostDir, "h.demo"), hostDemo);
    const h = native(hostDir, "duorace", ["--host", "--relay", `127.0.0.1:${r.port}`, ...raceArgs("h.demo")]);
    const code = (await waitFor(() => h.err, /the room's code is ([2-9A-Z]{3}-[2-9A-Z]{3})/))[1];
    const page = await openPage(context, `https://127.0.0.1:${tls.pageTls}/`, "duorace");
    assert.equal(await page.evaluate(() => location.protocol), "https:");
    await startInPage(page, ["--join", code, "--relay", `wss://127.0.0.1:${tls.relayTls}`, ...raceArgs("g.demo")],
      { "g.demo": guestDemo });
    const g = await endInPage(page);
    assert.equal(g.exitCode, 0, g.stderr);
    assert.equal(await h.ended, 0, h.err);
    const hostTrace = readFileSync(join(hostDir, "t"));
    assert.ok(g.files.t.equals(hostTrace), "the page's trace differs from the host's");
    assert.ok((await replayTrace(g.files.r)).equals(hostTrace), "the page's demo");
  } finally {
    await secure.close();
    await tls.stop();
    r.child.kill("SIGTERM");
    await r.ended;
  }
});

// SPDX-License-Identifier: GPL-3.0-or-later
// The page's WebSocket link where it must not go on: a page served over https is never let to
// open a ws:// link and says why before it tries, and a host that sends more than any of the
// game's messages, or floods the page, has its link ended with a word saying so. The hosts
// here are the test's own small servers on 127.0.0.1.
//   node --test links.test.mjs  (DUORACE_WEB_SITE)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer as createTcpServer } from "node:net";
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import {
  usingBrowser, browser, server, chromiumPath, openPage, runInPage, serve, siteDir, netDemo, tempFolders, waitForText,
} from "./support.mjs";

usingBrowser();

const folder = tempFolders("duorace-links-");

// The page over https on 127.0.0.1 with a certificate of its own, and a chromium that takes it.
let secure;
before(async () => {
  const dir = folder();
  const made = spawnSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem")]);
  assert.equal(made.status, 0, String(made.stderr));
  const site = await serve(siteDir, { key: readFileSync(join(dir, "key.pem")), cert: readFileSync(join(dir, "cert.pem")) });
  const chrome = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--ignore-certificate-errors"],
  });
  secure = { site, chrome, context: await chrome.newContext({ ignoreHTTPSErrors: true }) };
});
after(async () => {
  await secure?.chrome.close();
  await secure?.site.close();
});

// A TCP port on 127.0.0.1 that counts the connections made to it and answers none.
async function listener() {
  const l = { connections: 0 };
  l.server = createTcpServer((socket) => {
    l.connections += 1;
    socket.destroy();
  });
  await new Promise((resolve) => l.server.listen(0, "127.0.0.1", resolve));
  l.port = l.server.address().port;
  l.close = () => new Promise((r) => l.server.close(r));
  return l;
}

// The keys of a guest that has joined: Esc far off.
const guestDemo = netDemo([1, 2], "ignored", 0, [[4000, "27"]]);

// The page joins the host there as a guest replaying its keys would.
const joinIn = (page, port) => runInPage(page, ["--join", `ws://127.0.0.1:${port}`, "--headless", "--replay", "g.demo"],
  { "g.demo": guestDemo });

const consoleText = (page) => page.textContent("#console");

test("a page over https says why it cannot join or watch a ws:// host, and connects to nothing", async () => {
  const host = await listener();
  try {
    const where = `127.0.0.1:${host.port}`;
    const why = new RegExp(`^This page came over https, and a browser lets such a page open no ws:// link: ` +
      `open the host's own page, http://${where.replace(/\./g, "\\.")}/, instead\\.\n$`);
    // The link a host gives, ?join= and ?watch=, and the page's own buttons.
    for (const query of [`?join=${where}`, `?watch=${where}`]) {
      const page = await openPage(secure.context, `${secure.site.url}${query}`, "duorace");
      assert.equal(await page.evaluate(() => location.protocol), "https:");
      await waitForText(() => consoleText(page), why);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    const page = await openPage(secure.context, secure.site.url, "duorace");
    // Over https the page cannot be the host's own: the field has no host to offer.
    assert.equal(await page.inputValue("#address"), "");
    for (const button of ["#join", "#watch"]) {
      await page.evaluate(() => (document.getElementById("console").textContent = ""));
      await page.fill("#address", where);
      await page.click(button);
      await waitForText(() => consoleText(page), why);
    }
    // The program itself, as the command line would run it in this page.
    for (const flag of ["--join", "--watch"]) {
      const r = await runInPage(page, [flag, `ws://${where}`, "--headless", "--replay", "g.demo"], { "g.demo": guestDemo });
      assert.match(r.stderr, /^duorace: this page came over https, and a browser lets such a page open no ws:\/\/ link: open the page over http \(the host's own link is http:\/\/HOST:PORT\/\)\n/);
      assert.equal(r.exitCode, 5);
    }
    assert.equal(host.connections, 0, "the page tried to connect");
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await host.close();
  }
});

// One WebSocket frame from a server (unmasked), binary.
function frame(payload) {
  const n = payload.length;
  const head = n < 126 ? Buffer.from([0x82, n]) : n < 65536 ? Buffer.from([0x82, 126, n >> 8, n & 255]) : Buffer.alloc(10);
  if (n >= 65536) {
    head[0] = 0x82;
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(n), 2);
  }
  return Buffer.concat([head, payload]);
}

// A WebSocket host on 127.0.0.1 that takes the page's link and then sends it what send(socket)
// sends; resolves to {port, close}. Nothing it sends is one of the game's messages.
async function wsHost(send) {
  const sockets = new Set();
  const http = createServer((req, res) => res.writeHead(404).end());
  http.on("upgrade", (req, socket) => {
    sockets.add(socket);
    socket.on("error", () => {});
    socket.on("close", () => sockets.delete(socket));
    const accept = createHash("sha1").update(`${req.headers["sec-websocket-key"]}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Accept: ${accept}\r\nSec-WebSocket-Protocol: duorace\r\n\r\n`);
    send(socket);
  });
  await new Promise((resolve) => http.listen(0, "127.0.0.1", resolve));
  return {
    port: http.address().port,
    close: () => {
      for (const s of sockets) s.destroy();
      return new Promise((r) => http.close(r));
    },
  };
}

// The game's largest message (the set-up with a whole track, and room) and what the page may
// hold unread (what a host may queue for a peer and a reader may leave unread, together).
const maxMessageBytes = 19860 + 4096;
const maxWaitingBytes = 1024 * 1024 + 256 * 1024;


test("a host's message larger than any of the game's ends the page's link", async () => {
  const host = await wsHost((socket) => socket.write(frame(Buffer.alloc(maxMessageBytes + 1, 7))));
  try {
    const page = await openPage(browser, server.url, "duorace");
    const r = await joinIn(page, host.port);
    assert.match(r.stderr, new RegExp(`duorace: ws://127\\.0\\.0\\.1:${host.port}/ sent a message of ${maxMessageBytes + 1} bytes, ` +
      `larger than any of the game's \\(${maxMessageBytes}\\); the link ends\n`));
    assert.equal(r.exitCode, 5);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await host.close();
  }
});

// The host's keys of race 1000, 256 passes with four keys each: a message the game reads
// whole and a guest waiting for the set-up of race 1 passes over, so the flood goes on.
function strayKeys() {
  const b = Buffer.alloc(28 + 256 * 13 + 4);
  let at = b.writeUInt8(5, 0);  // keys
  at = b.writeUInt8(0, at);  // the host's
  at = b.writeBigInt64LE(0n, at);
  at = b.writeBigInt64LE(1n, at);
  at = b.writeBigInt64LE(256n, at);
  at = b.writeUInt16LE(256, at);
  for (let pass = 1; pass <= 256; pass++) {
    at = b.writeBigInt64LE(BigInt(pass), at);
    at = b.writeUInt8(4, at);
    for (let k = 0; k < 4; k++) at = b.writeUInt8(1 + (k % 2), at);
  }
  b.writeUInt32LE(1000, at);
  return b;
}

test("a host that floods a page in the background has its link ended, not held without bound", async () => {
  // As fast as the socket takes them, 64 MB at most: far past what the page may hold unread.
  const message = frame(strayKeys());
  let sent = 0;
  const host = await wsHost((socket) => {
    const more = () => {
      while (sent < 64 * 1024 * 1024 && !socket.destroyed) {
        sent += message.length;
        if (!socket.write(message)) return socket.once("drain", more);
      }
      socket.end();
    };
    more();
  });
  try {
    const page = await openPage(browser, server.url, "duorace");
    // A page in a background tab: the browser runs its short timers once a second, and the
    // program's waits sleep on them, while the socket's messages still come in. A page in
    // front takes each batch as it comes and never holds much.
    await page.evaluate(() => {
      const run = window.setTimeout;
      window.setTimeout = (f, ms, ...rest) => run(f, Math.max(ms ?? 0, 1000), ...rest);
    });
    const r = await joinIn(page, host.port);
    assert.match(r.stderr, new RegExp(`duorace: ws://127\\.0\\.0\\.1:${host.port}/ sent more than the page could take in time ` +
      `\\(over ${maxWaitingBytes} bytes waiting\\); the link ends\n`), r.stderr);
    assert.equal(r.exitCode, 5);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await host.close();
  }
});

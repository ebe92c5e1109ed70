// SPDX-License-Identifier: GPL-3.0-or-later
// The page's WebSocket link where it must not go on: a page served over https is never let to
// open a ws:// link and says why before it tries. The hosts here are the test's own small
// servers on 127.0.0.1.
//   node --test links.test.mjs  (DUORACE_WEB_SITE)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer as createTcpServer } from "node:net";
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

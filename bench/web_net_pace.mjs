// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of a network race with a page for the guest: a paced race of a native host (the
// window backend on SDL's dummy video driver, so nothing is shown but the pace rules) and a
// page guest in Debian's chromium, its WebSocket through the test's TCP relay at 80 ms round
// trip (40 ms each way), beside the same race run locally by the native program. The page is
// the one the host serves. Both race the same host demo; the page's demo has no Esc.
//
//   node bench/web_net_pace.mjs BUILD_DIR [SITE] [PASSES] [ROUNDS]
//
// Prints the passes a second of each run (min / median / max over the rounds) and the network
// race's median against the local one; the target is within 3 %. The local race is timed as a
// whole less a one-pass run of the same (start-up and exit); the network race from the host's
// "the race begins" to its results.
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launch, openPage } from "../tests/browser/support.mjs";

const [buildArg, siteArg, passesArg, roundsArg] = process.argv.slice(2);
if (!buildArg) {
  console.error("usage: node bench/web_net_pace.mjs BUILD_DIR [SITE] [PASSES] [ROUNDS]");
  process.exit(2);
}
const build = resolve(buildArg);
const site = resolve(siteArg || join(new URL("..", import.meta.url).pathname, "build-web/site"));
const passes = Number(passesArg || 3000);
const rounds = Number(roundsArg || 3);
const target = 3;
const duorace = join(build, "programs/duorace");
const relay = join(build, "tests/tcp_relay");
for (const f of [duorace, relay, join(build, "gamedata/b.ort"), join(site, "duorace.wasm")]) {
  if (!existsSync(f)) {
    console.error(`web_net_pace.mjs: ${f} is not built`);
    process.exit(2);
  }
}

const work = mkdtempSync(join(tmpdir(), "duorace-web-net-pace-"));
cpSync(join(build, "gamedata"), work, { recursive: true });
const answers = "demo 1\nseeds 16838 424304\nanswer 2\nanswer n\nanswer b\nanswer 10\nanswer o\n";
writeFileSync(join(work, "h.demo"), answers + "keys 40 0 75\nkeys 300 0 75 0 75\nkeys 420 0 77\nkeys 777 0 77\n" +
  `keys 1200 0 75\nkeys 1600 0 77\nkeys 2100 0 75\nkeys 2600 0 77\nkeys ${passes} 27\n`);
writeFileSync(join(work, "one.demo"), answers + "keys 1 27\n");
const guestDemo = Buffer.from("demo 1\nseeds 0 0\nkeys 10 0 77\nkeys 250 0 77\nkeys 900 0 75\nkeys 9999999 27\n");
const env = { ...process.env, SDL_VIDEODRIVER: "dummy" };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const lines = (path) => readFileSync(path, "utf8").split("\n").filter(Boolean).length;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

function localRace(demo) {
  const t0 = performance.now();
  const r = spawnSync(duorace, ["--replay", demo, "--trace", "t"], { cwd: work, env, timeout: 300000 });
  if (r.status !== 0) throw new Error(`the local race failed: ${r.stderr}`);
  return (performance.now() - t0) / 1000;
}

function started(args, cwd) {
  const child = spawn(args[0], args.slice(1), { cwd, env, stdio: ["ignore", "pipe", "pipe"] });
  const p = { child, out: "", err: "", times: {} };
  child.stdout.on("data", (d) => (p.out += d));
  child.stderr.on("data", (d) => (p.err += d));
  p.ended = new Promise((r) => child.on("exit", r));
  return p;
}
async function seen(p, stream, pattern) {
  while (!pattern.test(p[stream])) {
    if (p.child.exitCode !== null) throw new Error(`no ${pattern}: ${p.err}`);
    await new Promise((r) => setTimeout(r, 1));
  }
  return performance.now();
}

async function networkRace(browser) {
  const host = started([duorace, "--host", "0", "--site", site, "--replay", "h.demo", "--trace", "t"], work);
  await seen(host, "err", /a browser joins at/);
  const port = Number(host.err.match(/port (\d+)/)[1]);
  const link = started([relay, "--to", String(port), "--delay", "40", "--idle", "5"], work);
  await seen(link, "out", /port \d+/);
  const relayPort = Number(link.out.match(/port (\d+)/)[1]);
  const page = await openPage(browser, `http://127.0.0.1:${port}/`, "duorace");
  const running = page.evaluate(([args, bytes]) => window.game.run(args, { "g.demo": new Uint8Array(bytes) }).then(() => 0),
    [["--join", `ws://127.0.0.1:${relayPort}`, "--replay", "g.demo"], Array.from(guestDemo)]);
  const begin = await seen(host, "err", /the race begins/);
  const end = await seen(host, "out", /Prvni hrac/);
  await host.ended;
  await running.catch(() => 0);
  await page.close();
  link.child.kill();
  return lines(join(work, "t")) / ((end - begin) / 1000);
}

const browser = await launch();
const local = [];
const network = [];
try {
  for (let round = 0; round < rounds; round++) {
    const startup = localRace("one.demo");
    const whole = localRace("h.demo");
    local.push(lines(join(work, "t")) / (whole - startup));
    network.push(await networkRace(browser));
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
const row = (name, v) => {
  const s = [...v].sort((a, b) => a - b);
  console.log(`  ${name.padEnd(44)} ${s[0].toFixed(1).padStart(8)} ${median(s).toFixed(1).padStart(8)} ${s[s.length - 1].toFixed(1).padStart(8)} passes/s`);
};
console.log(`paced race of ${passes} passes, ${rounds} rounds (min / median / max):`);
row("local", local);
row("page guest, WebSocket, 80 ms round trip", network);
const d = ((median(network) - median(local)) / median(local)) * 100;
console.log(`  page guest through the relay against local: ${d >= 0 ? "+" : ""}${d.toFixed(1)} % ` +
  `(target within ${target} %) ${Math.abs(d) <= target ? "met" : "MISSED"}`);

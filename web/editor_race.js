// SPDX-License-Identifier: GPL-3.0-or-later
// Races on the edited track, in the game's own page (index.html) held in a frame: its
// game.run runs the program as the command line would, with the track given as a file. The
// computer cars' check replays trackcheck's demo headless in each program and reads the traces
// with trackcheck's own code; a test drive is a paced race in the frame, recorded.
import { checkRules, compiledBytes, trackName } from "./editor_track.js";

const frames = {};

// The game page for a program, loaded once into a frame inside holder.
export function gamePage(program, holder) {
  if (!frames[program]) {
    const frame = document.createElement("iframe");
    frame.className = "game";
    frame.title = `${program}: the game's page`;
    frame.src = program === "solorace" ? "index.html?solorace" : "index.html";
    holder.append(frame);
    frames[program] = {
      frame,
      ready: new Promise((resolve, reject) => {
        frame.onload = () => {
          // In a test drive the race stands alone: the page's own set-up and files step aside.
          const style = frame.contentDocument.createElement("style");
          style.textContent = "body.test-drive :is(header, #play-screen, #setup, #actions .file, #mine, #help) { display: none; }";
          frame.contentDocument.head.append(style);
          frame.contentWindow.game.loaded.then(() => resolve(frame.contentWindow), reject);
        };
      }),
    };
  }
  return frames[program];
}

// One car's cells pass by pass, read from a trace line's blocks ("pass x,y,...  x,y,...").
function paths(trace, cars) {
  const out = Object.fromEntries(cars.map((c) => [c, []]));
  for (const line of trace.split("\n")) {
    if (!line) continue;
    const fields = line.split(" ");
    for (const c of cars) {
      const [x, y] = fields[c].split(",");
      out[c].push(+x, +y);
    }
  }
  return out;
}

// Races the computer cars in every program the check names. Resolves to
// {ok, programs: [{name, error} or {name, cars, paths}], lines} where lines are trackcheck's.
export async function raceComputerCars(track, holder, onProgress = () => {}) {
  const name = trackName(track.name);
  const bytes = compiledBytes(track);
  const passes = checkRules.passes();
  const result = { ok: true, programs: [], lines: [] };
  for (const [number, program] of checkRules.programs().entries()) {
    onProgress(`${program.name}: the computer cars race…`);
    const game = await gamePage(program.name, holder).ready;
    const r = await game.game.run(["--headless", "--replay", "check.dem", "--trace", "check.trace"], {
      "check.dem": new TextEncoder().encode(checkRules.demo(name, passes)),
      [`${name}.ort`]: bytes,
    });
    const log = r.stdout + r.stderr;
    let error = r.exitCode !== 0 ? `${program.name} ended with status ${r.exitCode}: ${log}` : checkRules.refusal(number, log);
    const trace = r.files["check.trace"] ? new TextDecoder().decode(r.files["check.trace"]) : "";
    let runs = null;
    if (!error) {
      runs = checkRules.carRuns(number, trace, passes);
      error = runs.error || "";
    }
    if (error) {
      result.ok = false;
      result.programs.push({ name: program.name, error });
      result.lines.push(`${program.name}: ${error}`);
      break;  // trackcheck stops at a program that cannot race
    }
    result.programs.push({ name: program.name, cars: runs.cars, paths: paths(trace, program.racing) });
    result.lines.push(`${program.name}, ${passes} passes at Speed 0, no player:`);
    for (const car of runs.cars) {
      result.lines.push(`  ${car.line}`);
      result.ok &&= car.ok;
    }
  }
  result.lines.push(result.ok ? "PASS" : "FAIL");
  return result;
}

// A paced race on the track in the game's page, recorded (and traced): the players, arrows,
// Speed and weather as the game asks them. Resolves to the run's result when the race ends.
export async function testDrive(track, holder, { program = "duorace", players = "1", arrows = "n", speed = "0", weather = "s" } = {}) {
  const name = trackName(track.name);
  const { frame, ready } = gamePage(program, holder);
  const game = await ready;
  for (const f of Object.values(frames)) f.frame.classList.toggle("shown", f.frame === frame);
  const doc = frame.contentDocument;
  doc.body.classList.add("test-drive");
  const consoleText = doc.getElementById("console");
  consoleText.textContent = "";
  doc.getElementById("standing").replaceChildren();
  const answers = [players, arrows, name, speed, weather];
  frame.focus();
  return game.game.run(["--record", "race.demo", "--trace", "race.trace"], { [`${name}.ort`]: compiledBytes(track) }, {
    input: answers,
    onOutput: (text) => {
      consoleText.textContent += text;
      consoleText.scrollTop = consoleText.scrollHeight;
    },
    onInput: (line) => (consoleText.textContent += line),
  });
}

export function hideGames() {
  for (const f of Object.values(frames)) f.frame.classList.remove("shown");
}

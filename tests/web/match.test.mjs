// A whole match of four computers with the robot finger, headless inside the browser, against
// the native program with the same seed: the same game, event for event.
//   LUDO_NATIVE: the native program; LUDO_MUSL_MATH: musl's maths functions (tests/web/prepare)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startServer, launchBrowser, openGame, setBase, waitFor, traceEvents } from "./browser.mjs";

const native = process.env.LUDO_NATIVE;
const muslMath = process.env.LUDO_MUSL_MATH;
const seed = "11";
const options = { scene: "LudoGame", players: "cpu,cpu,cpu,cpu", seed, step: "0.025", "until-game-over": "", autoplay: "",
  "skip-instructions": "" };

let server, browser, scratch;
before(async () => {
  assert.ok(native && muslMath, "LUDO_NATIVE and LUDO_MUSL_MATH name the native program and musl's maths");
  server = await startServer();
  setBase(server.url);
  browser = await launchBrowser();
  scratch = mkdtempSync(path.join(tmpdir(), "ludo-web-"));
});
after(async () => {
  await browser?.close();
  server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

function runNative(env) {
  const trace = path.join(scratch, `native-${Object.keys(env).length}.jsonl`);
  const args = ["--headless", "--trace", trace];
  for (const [name, value] of Object.entries(options)) args.push("--" + name, ...(value ? [value] : []));
  const out = execFileSync(native, args, { env: { ...process.env, ...env }, encoding: "utf8", maxBuffer: 1 << 28 });
  return { lines: out.split("\n"), trace: readFileSync(trace, "utf8") };
}

function commonLines(a, b) {
  const x = a.split("\n"), y = b.split("\n");
  let n = 0;
  while (n < x.length && n < y.length && x[n] === y[n]) ++n;
  return n;
}

test("a four-computer match plays to Game Over in the browser, event for event as the native program", async () => {
  const { page, problems } = await openGame(browser, { ...options, headless: "", trace: "", echo: "0" });
  await waitFor(page, () => ludo.ended, null, 240000);
  const web = await page.evaluate(() => ({ status: ludo.status, log: ludo.log, trace: ludo.trace() }));
  assert.equal(web.status, 0, web.log.slice(-5).join("\n"));
  assert.deepEqual(problems(), []);
  const events = traceEvents(web.trace);
  assert.equal(events.at(-1).event, "game_over");
  assert.equal(events.filter((e) => e.event === "finish").length, 3, "three finishers");

  // The same C library maths as the browser's: the same match, line for line.
  const same = runNative({ LD_PRELOAD: muslMath });
  const over = same.lines.findIndex((l) => l.startsWith("Game Over after"));
  assert.ok(over >= 0, "the native match ends");
  assert.deepEqual(web.log.slice(web.log.indexOf(same.lines[over])), same.lines.slice(over, over + 4),
    "the finishing order");
  assert.equal(commonLines(web.trace, same.trace), same.trace.split("\n").length, "traces differ");

  // With glibc's maths the die's physics parts ways some throws in; said, not asserted.
  const glibc = runNative({});
  const total = glibc.trace.split("\n").length - 1;
  console.log(`# with glibc's maths, the native trace of seed ${seed} agrees with the browser's for ` +
    `${commonLines(web.trace, glibc.trace)} of its ${total} lines`);
  await page.close();
});

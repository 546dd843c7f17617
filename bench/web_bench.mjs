// The browser build against a bare SDL2 + WebGL 2 page built in the same tree (web_bare, on the
// game's own page), in Debian's headless Chromium at a phone's viewport, series alternating:
//   - from navigation to the first presented frame, each load in a fresh profile (nothing cached);
//   - what a phone downloads, as the server sends it (gzip), counted on the wire;
//   - a headless four-computer match at a fixed step inside the browser, against the native
//     program's wall time for the same seed (with musl's maths, the same match; with glibc's);
//   - the main thread's time per frame while a die rolls, median and p99.
// Run by bench/web_bench.sh, which builds what it needs:
//   node bench/web_bench.mjs SITE BARE_SITE NATIVE MUSL_MATH [series]
import { spawnSync } from "node:child_process";
import { startServer, launchBrowser, phone, waitFor } from "../tests/web/browser.mjs";

const [site, bareSite, native, muslMath, seriesArg] = process.argv.slice(2);
if (!site || !bareSite || !native || !muslMath) {
  console.error("usage: node bench/web_bench.mjs SITE BARE_SITE NATIVE MUSL_MATH [series]");
  process.exit(2);
}
const series = Number(seriesArg || 5);
const match = { scene: "LudoGame", players: "cpu,cpu,cpu,cpu", seed: "11", step: "0.025", "until-game-over": "",
  autoplay: "", "skip-instructions": "" };

const query = (p) => "?" + new URLSearchParams(p).toString().replace(/=(&|$)/g, "$1");
const range = (xs, digits = 2) => `${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}`;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

// One load in a fresh profile: when the first frame was presented (ms since navigation) and the
// bytes that came over the wire.
async function load(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(phone);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    const bytes = new Map();
    cdp.on("Network.loadingFinished", (e) => bytes.set(e.requestId, e.encodedDataLength));
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.Module && Module.firstPresentTime, null, 60000);
    // Where the time went: the program's start (downloaded and compiled), its first frame's end.
    const t = await page.evaluate(() => ({ presented: Module.firstPresentTime, started: ludo.started,
      ended: Module.firstFrameTime }));
    await new Promise((r) => setTimeout(r, 200));  // the last byte counts come in
    return { ...t, bytes: [...bytes.values()].reduce((a, b) => a + b, 0) };
  } finally {
    await context.close();
  }
}

// The headless match in the browser: the program's own run (main to its end), and from
// navigation to its end.
async function browserMatch(browser, base) {
  const page = await browser.newPage();
  try {
    await page.goto(base + query({ ...match, headless: "", echo: "0" }), { waitUntil: "load" });
    await waitFor(page, () => ludo.ended, null, 300000);
    return await page.evaluate(() => ({ status: ludo.status, run: ludo.endedAt - ludo.started, total: ludo.endedAt,
      frames: ludo.frames(), over: ludo.log.find((l) => l.startsWith("Game Over")) }));
  } finally {
    await page.close();
  }
}

function nativeMatch(env) {
  const args = ["--headless"];
  for (const [name, value] of Object.entries(match)) args.push("--" + name, ...(value ? [value] : []));
  const start = process.hrtime.bigint();
  const r = spawnSync(native, args, { env: { ...process.env, ...env }, encoding: "utf8", maxBuffer: 1 << 28 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (r.status !== 0) throw new Error(`native match: status ${r.status}: ${r.stderr}`);
  return { seconds, over: r.stdout.split("\n").find((l) => l.startsWith("Game Over")) };
}

// The main thread's time in each frame while a die rolls (frame statistics' first two columns),
// in a window at the phone's viewport, four computers throwing.
async function rollingFrames(browser, base) {
  const page = await browser.newPage();
  try {
    await page.setViewport(phone);
    await page.goto(base + query({ scene: "LudoGame", players: "cpu,cpu,cpu,cpu", seed: "5", "skip-instructions": "",
      seconds: "12", "frame-stats": "", echo: "0" }), { waitUntil: "load" });
    await waitFor(page, () => ludo.ended, null, 120000);
    const text = await page.evaluate(() => ludo.frameStats());
    const rows = text.split("\n").filter((l) => l.trim()).map((l) => l.split(" ").map(Number));
    return { rolling: rows.filter((r) => r[1] === 1).map((r) => r[0] / 1000) };
  } finally {
    await page.close();
  }
}

const game = await startServer(site);
const bare = await startServer(bareSite);
const browser = await launchBrowser();
try {
  const first = { game: [], bare: [], ratio: [], gameStart: [], bareStart: [] };
  const bytes = { game: [], bare: [] };
  const runs = { browser: [], total: [], musl: [], glibc: [], ratio: [] };
  const frames = { median: [], p99: [], count: [] };
  const overs = new Set();
  // One load of each page first, not counted: the browser's first page starts its graphics
  // process, which no later load waits for (it made the first series' first load twice as long).
  await load(browser, bare.url);
  await load(browser, game.url);
  for (let i = 0; i < series; ++i) {
    // Alternating: the bare page first in even series, the game first in odd ones.
    const order = i % 2 === 0 ? ["bare", "game"] : ["game", "bare"];
    const got = {};
    for (const which of order) got[which] = await load(browser, (which === "game" ? game : bare).url);
    first.game.push(got.game.presented);
    first.bare.push(got.bare.presented);
    first.ratio.push(got.game.presented / got.bare.presented);
    first.gameStart.push(got.game.started);
    first.bareStart.push(got.bare.started);
    bytes.game.push(got.game.bytes);
    bytes.bare.push(got.bare.bytes);

    const order2 = i % 2 === 0 ? ["native", "browser"] : ["browser", "native"];
    let b, m;
    for (const which of order2) {
      if (which === "browser") b = await browserMatch(browser, game.url);
      else m = nativeMatch({ LD_PRELOAD: muslMath });
    }
    if (b.status !== 0) throw new Error(`browser match: status ${b.status}`);
    const g = nativeMatch({});
    runs.browser.push(b.run / 1000);
    runs.total.push(b.total / 1000);
    runs.musl.push(m.seconds);
    runs.glibc.push(g.seconds);
    runs.ratio.push(b.run / 1000 / m.seconds);
    overs.add(`browser: ${b.over}; native with musl's maths: ${m.over}; with glibc's: ${g.over}`);

    const f = await rollingFrames(browser, game.url);
    frames.median.push(median(f.rolling));
    frames.p99.push(quantile(f.rolling, 0.99));
    frames.count.push(f.rolling.length);
    const times = (g) => `${g.presented.toFixed(0)} ms (program started ${g.started.toFixed(0)}, frame done ${g.ended.toFixed(0)})`;
    console.log(`series ${i + 1}: first frame ${times(got.game)}, bare ${times(got.bare)}, ` +
      `${(got.game.bytes / 1e6).toFixed(3)} MB; match ${(b.run / 1000).toFixed(2)} s in the browser, ` +
      `${m.seconds.toFixed(2)} s native (musl maths), ${g.seconds.toFixed(2)} s (glibc); rolling frames ` +
      `median ${median(f.rolling).toFixed(2)} ms, p99 ${quantile(f.rolling, 0.99).toFixed(2)} ms of ${f.rolling.length}`);
  }
  console.log(`\n${series} series, ranges (min-max):`);
  console.log(`navigation to the first presented frame: game ${range(first.game, 0)} ms, bare page ${range(first.bare, 0)} ms, ` +
    `ratio ${range(first.ratio)} (goal at most 2); the programs started at ${range(first.gameStart, 0)} ms and ` +
    `${range(first.bareStart, 0)} ms`);
  console.log(`downloaded, compressed as sent: game ${range(bytes.game.map((b) => b / 1e6), 3)} MB (goal at most 2 MB), ` +
    `bare page ${range(bytes.bare.map((b) => b / 1e6), 3)} MB`);
  console.log(`headless four-computer match (seed ${match.seed}, step ${match.step}): browser ${range(runs.browser)} s ` +
    `(from navigation ${range(runs.total)} s), native ${range(runs.musl)} s with musl's maths, ${range(runs.glibc)} s ` +
    `with glibc's; browser / native ${range(runs.ratio)} (goal at most 2)`);
  for (const o of overs) console.log(`  ${o}`);
  console.log(`main-thread time per frame while a die rolls: median ${range(frames.median)} ms, p99 ${range(frames.p99)} ms ` +
    `(${range(frames.count, 0)} rolling frames a series)`);
} finally {
  await browser.close();
  game.stop();
  bare.stop();
}

// The browser build against a bare SDL2 + WebGL 2 page built in the same tree (web_bare, on the
// game's own page), in Debian's headless Chromium at a phone's viewport, series alternating:
//   - from navigation to the first presented frame, each load in a fresh profile (nothing cached);
//   - what a phone downloads, as the server sends it (gzip), counted on the wire;
//   - a headless four-computer match at a fixed step inside the browser, against the native
//     program's wall time for the same seed (with musl's maths, the same match; with glibc's);
//   - the main thread's time per frame while a die rolls, median and p99.
// With LUDO_WEB_BEFORE=SITE, another build of the game (the one before a change) is measured in
// the same series, taking its turn with the others. LUDO_WEB_PARTS=first measures the first
// frame and the download alone.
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
const beforeSite = process.env.LUDO_WEB_BEFORE || "";
const firstOnly = process.env.LUDO_WEB_PARTS === "first";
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
    // A worker's downloads (the page's packs) are its own target's: puppeteer attaches to it
    // with the network events on before the worker runs.
    page.on("workercreated", (worker) =>
      worker.client.on("Network.loadingFinished", (e) => bytes.set("worker " + e.requestId, Math.max(0, e.encodedDataLength))));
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
const before = beforeSite ? await startServer(beforeSite) : null;
const browser = await launchBrowser();
// The builds of the game measured: this one, and the one before it if given.
const builds = before ? [["game", game], ["before", before]] : [["game", game]];
const rotate = (xs, i) => xs.map((_, k) => xs[(k + i) % xs.length]);
try {
  const first = { bare: [], bareStart: [] };
  const per = {};
  for (const [name] of builds)
    per[name] = { first: [], ratio: [], start: [], bytes: [], browser: [], total: [], matchRatio: [], median: [], p99: [],
      count: [] };
  const bareBytes = [];
  const runs = { musl: [], glibc: [] };
  const overs = new Set();
  // One load of each page first, not counted: the browser's first page starts its graphics
  // process, which no later load waits for (it made the first series' first load twice as long).
  await load(browser, bare.url);
  for (const [, server] of builds) await load(browser, server.url);
  const times = (g) => `${g.presented.toFixed(0)} ms (program started ${g.started.toFixed(0)}, frame done ${g.ended.toFixed(0)})`;
  for (let i = 0; i < series; ++i) {
    // Each series starts with the next page in turn.
    const order = rotate([["bare", bare], ...builds], i);
    const got = {};
    for (const [name, server] of order) got[name] = await load(browser, server.url);
    first.bare.push(got.bare.presented);
    first.bareStart.push(got.bare.started);
    bareBytes.push(got.bare.bytes);
    let line = `series ${i + 1}: bare ${times(got.bare)}`;
    for (const [name] of builds) {
      const p = per[name], g = got[name];
      p.first.push(g.presented);
      p.ratio.push(g.presented / got.bare.presented);
      p.start.push(g.started);
      p.bytes.push(g.bytes);
      line += `; ${name} ${times(g)}, ${(g.bytes / 1e6).toFixed(3)} MB`;
    }
    if (!firstOnly) {
      const order2 = rotate([["native", null], ...builds], i);
      const b = {};
      let m;
      for (const [name, server] of order2) {
        if (server) b[name] = await browserMatch(browser, server.url);
        else m = nativeMatch({ LD_PRELOAD: muslMath });
      }
      const g = nativeMatch({});
      runs.musl.push(m.seconds);
      runs.glibc.push(g.seconds);
      line += `; native match ${m.seconds.toFixed(2)} s (musl maths), ${g.seconds.toFixed(2)} s (glibc)`;
      for (const [name, server] of builds) {
        if (b[name].status !== 0) throw new Error(`${name}: browser match: status ${b[name].status}`);
        const p = per[name];
        p.browser.push(b[name].run / 1000);
        p.total.push(b[name].total / 1000);
        p.matchRatio.push(b[name].run / 1000 / m.seconds);
        overs.add(`${name} in the browser: ${b[name].over}; native with musl's maths: ${m.over}; with glibc's: ${g.over}`);
        const f = await rollingFrames(browser, server.url);
        p.median.push(median(f.rolling));
        p.p99.push(quantile(f.rolling, 0.99));
        p.count.push(f.rolling.length);
        line += `; ${name} match ${(b[name].run / 1000).toFixed(2)} s, rolling frames median ` +
          `${median(f.rolling).toFixed(2)} ms, p99 ${quantile(f.rolling, 0.99).toFixed(2)} ms of ${f.rolling.length}`;
      }
    }
    console.log(line);
  }
  console.log(`\n${series} series, ranges (min-max):`);
  console.log(`bare page: first presented frame ${range(first.bare, 0)} ms, program started ${range(first.bareStart, 0)} ms, ` +
    `${range(bareBytes.map((b) => b / 1e6), 3)} MB`);
  if (!firstOnly)
    console.log(`native match (seed ${match.seed}, step ${match.step}): ${range(runs.musl)} s with musl's maths, ` +
      `${range(runs.glibc)} s with glibc's`);
  for (const [name] of builds) {
    const p = per[name];
    console.log(`${name}: navigation to the first presented frame ${range(p.first, 0)} ms, ratio to the bare page ` +
      `${range(p.ratio)} (goal at most 2), program started ${range(p.start, 0)} ms; downloaded, compressed as sent, ` +
      `${range(p.bytes.map((b) => b / 1e6), 3)} MB (goal at most 2 MB)`);
    if (firstOnly) continue;
    console.log(`  headless four-computer match: browser ${range(p.browser)} s (from navigation ${range(p.total)} s), ` +
      `browser / native ${range(p.matchRatio)} (goal at most 2); main-thread time per frame while a die rolls: ` +
      `median ${range(p.median)} ms, p99 ${range(p.p99)} ms (${range(p.count, 0)} rolling frames a series)`);
  }
  for (const o of overs) console.log(`  ${o}`);
} finally {
  await browser.close();
  game.stop();
  bare.stop();
  if (before) before.stop();
}

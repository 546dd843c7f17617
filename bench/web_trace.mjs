// Where a load of the browser build spends its time before the first presented frame: one
// load in headless Chromium at a phone's viewport (after one not counted, which starts the
// graphics process), recorded as a Chromium performance trace, and printed as the page
// thread's tasks of at least MIN ms with their larger parts (depth DEPTH), the workers' and
// the graphics process's longer tasks, and the totals of the page thread's wasm compiling,
// waiting for the graphics process and garbage collecting while the program ran. Times are
// ms since navigation; tracing itself makes every event a little longer.
//   node bench/web_trace.mjs SITE [trace.json] [MIN=1] [DEPTH=3]
// (bench/web_bench.sh or tests/web/prepare installs what it needs.)
import fs from "node:fs";
import { startServer, launchBrowser, phone, waitFor } from "../tests/web/browser.mjs";

const [site, out = "", minArg = "1", depthArg = "3"] = process.argv.slice(2);
if (!site) {
  console.error("usage: node bench/web_trace.mjs SITE [trace.json] [MIN] [DEPTH]");
  process.exit(2);
}
const categories = ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8", "v8.wasm",
  "disabled-by-default-v8.wasm.detailed", "blink", "blink.user_timing", "gpu", "loading", "toplevel", "disabled-by-default-v8.compile"];

const server = await startServer(site);
const browser = await launchBrowser();
let path = out || `/tmp/web-trace-${process.pid}.json`;
let times;
try {
  for (let i = 0; i < 2; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    // As bench/web_bench.mjs loads a page.
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    if (i === 1) await page.tracing.start({ path, categories });
    await page.goto(server.url, { waitUntil: "load" });
    await waitFor(page, () => window.Module && Module.firstPresentTime, null, 60000);
    times = await page.evaluate(() => ({ presented: Module.firstPresentTime, started: ludo.started,
      frameDone: Module.firstFrameTime }));
    await new Promise((r) => setTimeout(r, 200));
    if (i === 1) await page.tracing.stop();
    await context.close();
  }
} finally {
  await browser.close();
  server.stop();
}

const events = JSON.parse(fs.readFileSync(path, "utf8")).traceEvents;
if (!out) fs.unlinkSync(path);
const nav = events.find((e) => e.name === "navigationStart" && e.args?.data?.isLoadingMainFrame &&
  e.args.data.documentLoaderURL?.startsWith("http"));
const threads = new Map();
for (const e of events) if (e.ph === "M" && e.name === "thread_name") threads.set(`${e.pid}:${e.tid}`, e.args.name);
const at = (ts) => ((ts - nav.ts) / 1000).toFixed(1);
const until = nav.ts + (times.presented + 20) * 1000;
const complete = (key) => events.filter((e) => e.ph === "X" && `${e.pid}:${e.tid}` === key && e.ts >= nav.ts && e.ts < until)
  .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
const label = (e) => e.name + (e.args?.data?.url ? " " + e.args.data.url.split("/").pop() : "");
const min = Number(minArg) * 1000, depth = Number(depthArg);

console.log(`first presented frame ${times.presented.toFixed(0)} ms, program started ${times.started.toFixed(0)} ms, ` +
  `first frame done ${times.frameDone.toFixed(0)} ms (traced)\n\nthe page's thread:`);
const page = `${nav.pid}:${nav.tid}`;
const stack = [];
const wrapper = /^(RunTask|ThreadControllerImpl::RunTask|ThreadPool_RunTask|AsyncTask Run|v8.callFunction)$/;
for (const e of complete(page)) {
  while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
  stack.push(e);
  // The scheduler's wrappers say nothing, and count for no depth.
  const level = stack.filter((s) => !wrapper.test(s.name)).length;
  if (e.dur >= min && level <= depth && !wrapper.test(e.name))
    console.log(`${"  ".repeat(level - 1)}${at(e.ts)} +${(e.dur / 1000).toFixed(1)} ${label(e)}`);
}
console.log("\nother threads of the page, and the graphics process's main thread:");
for (const [key, name] of threads) {
  const ofPage = key.startsWith(`${nav.pid}:`) && key !== page && /DedicatedWorker|ThreadPool/.test(name);
  if (!ofPage && name !== "CrGpuMain") continue;
  let end = 0;
  const all = complete(key);
  for (const e of all) {
    if (e.ts < end || e.dur < min * 2) continue;
    end = e.ts + e.dur;
    // What the task did: its longest part that is not a wrapper.
    const part = all.filter((p) => p !== e && p.ts >= e.ts && p.ts + p.dur <= end && !wrapper.test(p.name))
      .sort((a, b) => b.dur - a.dur)[0];
    console.log(`${name} ${at(e.ts)} +${(e.dur / 1000).toFixed(1)}${part ? " " + label(part) : ""}`);
  }
}
// While the program ran: from its start to its first frame's end.
const from = nav.ts + times.started * 1000, to = nav.ts + times.frameDone * 1000;
const sums = { "wasm.CompileLazy": 0, "CommandBufferHelper::Finish": 0, MajorGC: 0, MinorGC: 0, "V8.CompileCode": 0 };
const ends = {};
for (const e of complete(page))
  if (e.name in sums && e.ts >= from && e.ts < to && e.ts >= (ends[e.name] || 0)) {
    sums[e.name] += e.dur / 1000;
    ends[e.name] = e.ts + e.dur;
  }
console.log(`\nwhile the program ran (${((to - from) / 1000).toFixed(1)} ms): ` +
  `wasm compiled on first call ${sums["wasm.CompileLazy"].toFixed(1)} ms, waiting for the graphics process ` +
  `${sums["CommandBufferHelper::Finish"].toFixed(1)} ms, JavaScript compiled ${sums["V8.CompileCode"].toFixed(1)} ms, ` +
  `garbage collected ${(sums.MajorGC + sums.MinorGC).toFixed(1)} ms`);

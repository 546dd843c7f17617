// Shared by the browser tests: serves the browser build on a free loopback port, starts
// Debian's Chromium headless with software WebGL, and opens the game's page in it at a
// phone's viewport with touch, keeping every console message.
import { spawn, execFileSync } from "node:child_process";
import { createInterface } from "node:readline";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { before, after } from "node:test";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = process.env.LUDO_WEB_SITE || path.join(root, "build-web/site");

// A phone: 412 x 915 CSS pixels at 2.625 device pixels each, with touch.
export const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

// Chromium's own notices that are not the game's faults.
const knownNotices = [/ScriptProcessorNode is deprecated/];

export async function startServer(folder = site) {
  const server = spawn("python3", [path.join(root, "web/serve.py"), folder, "--bind", "127.0.0.1", "--port", "0", "--quiet"],
    { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: server.stdout });
  const port = await new Promise((resolve, reject) => {
    server.on("exit", (code) => reject(new Error(`the server stopped (${code})`)));
    lines.on("line", (line) => {
      const m = /on port (\d+)/.exec(line);
      if (m) resolve(Number(m[1]));
    });
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

export async function launchBrowser() {
  const args = [
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    // No traffic but to the test's own server.
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-quic", "--no-default-browser-check",
    // A link the game opens (a store's page) goes nowhere.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
  ];
  // Chromium does not start as root with its sandbox; a user keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Opens the page with these address parameters (in a browser or one of its contexts; setUp,
// if given, prepares the page before it loads). `messages` collects the console's messages
// and the page's uncaught errors; `problems()` is those that are faults (errors, warnings
// other than Chromium's known notices).
export async function openGame(browser, parameters, viewport = phone, setUp = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (setUp) await setUp(page);
  const messages = [];
  page.on("console", (m) => messages.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => messages.push({ type: "pageerror", text: e.message }));
  page.on("requestfailed", (r) => messages.push({ type: "requestfailed", text: r.url() }));
  const started = Date.now();
  await page.goto(url(parameters), { waitUntil: "load" });
  const problems = () => messages.filter((m) =>
    (m.type === "error" || m.type === "warn" || m.type === "warning" || m.type === "pageerror" ||
     m.type === "requestfailed") && !knownNotices.some((n) => n.test(m.text)));
  return { page, messages, problems, started };
}

// For a test file: the server and the browser, started before its tests and stopped after them.
export function withBrowser() {
  const env = { server: null, browser: null };
  before(async () => {
    env.server = await startServer();
    setBase(env.server.url);
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    env.server?.stop();
  });
  return env;
}

let base = null;
export function setBase(u) { base = u; }
function url(parameters) {
  const query = new URLSearchParams(parameters).toString().replace(/=(&|$)/g, "$1");
  return base + (query ? "?" + query : "");
}

// Waits until the page's function of the game is true (polled), or fails with what the game
// wrote last.
export async function waitFor(page, fn, arg, timeout = 60000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 100 }, arg);
  } catch (e) {
    const tail = await page.evaluate(() => window.ludo ? ludo.log.slice(-8).join("\n") : "(no ludo)");
    throw new Error(`${e.message}; the game's last lines:\n${tail}`);
  }
}

export function traceEvents(text) {
  return (text || "").split("\n").filter((l) => l.trim()).map((l) => JSON.parse(l));
}

// Waits until the game has run n more frames.
export async function afterFrames(page, n) {
  const now = await page.evaluate(() => ludo.frames());
  await waitFor(page, (until) => ludo.frames() >= until, now + n);
}

// A touch on the middle of a scene object (a control, or a 3D object as the main camera sees
// it), found by its path; fails when it is not on the screen.
export async function tapObject(page, path) {
  const o = await page.evaluate((p) => ludo.inspect(p), path);
  if (!o || !o.active || !o.center) throw new Error(`${path} is not on the screen: ${JSON.stringify(o)}`);
  await page.touchscreen.tap(o.center[0], o.center[1]);
}

// Waits until the object at the path is active (or, with `active` false, gone or inactive).
export async function waitActive(page, path, active = true, timeout = 20000) {
  await waitFor(page, ([p, want]) => {
    const o = ludo.inspect(p);
    return !!(o && o.active) === want;
  }, [path, active], timeout);
}


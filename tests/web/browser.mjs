// Shared by the browser tests: serves the browser build on a free loopback port, starts
// Debian's Chromium headless with software WebGL, and opens the game's page in it at a
// phone's viewport with touch, keeping every console message.
import { spawn, execFileSync } from "node:child_process";
import { createInterface } from "node:readline";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = process.env.LUDO_WEB_SITE || path.join(root, "build-web/site");

// A phone: 412 x 915 CSS pixels at 2.625 device pixels each, with touch.
export const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

// Chromium's own notices that are not the game's faults.
const knownNotices = [/ScriptProcessorNode is deprecated/];

export async function startServer() {
  const server = spawn("python3", [path.join(root, "web/serve.py"), site, "--bind", "127.0.0.1", "--port", "0", "--quiet"],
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
  ];
  // Chromium does not start as root with its sandbox; a user keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Opens the page with these address parameters. `messages` collects the console's messages
// and the page's uncaught errors; `problems()` is those that are faults (errors, warnings
// other than Chromium's known notices).
export async function openGame(browser, parameters, viewport = phone) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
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

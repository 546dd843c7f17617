// What the game hands to the browser: links in a new tab, the share sheet or else the
// clipboard, screenshots as downloads; what the browser will not do is said on screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { withBrowser, openGame, waitFor, afterFrames, tapObject, waitActive }
  from "./browser.mjs";

const env = withBrowser();
let downloads;
before(() => { downloads = mkdtempSync(path.join(tmpdir(), "ludo-downloads-")); });
after(() => { if (downloads) rmSync(downloads, { recursive: true, force: true }); });

const menu = { seed: "1", ads: "none" };
const main = "Canvas/Panel_MainMenu";

async function openMenu(setUp) {
  const { page, problems } = await openGame(env.browser, menu, undefined, setUp);
  await waitFor(page, () => ludo.frames() >= 5);
  return { page, problems };
}

async function message(page) {
  await waitFor(page, () => ludo.message() !== "", null, 10000);
  return page.evaluate(() => ludo.message());
}

test("a store link opens in a new tab; one the browser blocks is said on screen", async () => {
  const { page, problems } = await openMenu();
  await tapObject(page, `${main}/panel_moreGames/Show_Panel_moreGames_Menu`);
  await waitActive(page, "Canvas/Panel_moreGamesAndroid");
  await afterFrames(page, 10);
  const store = /^https:\/\/play\.google\.com\/store\/search\?q=chess/;
  const opened = env.browser.waitForTarget((t) => store.test(t.url()), { timeout: 10000 });
  await tapObject(page, "Canvas/Panel_moreGamesAndroid/Box/URLchess");
  const tab = await (await opened).page();
  assert.equal(await tab.evaluate(() => window.opener), null, "the store's page has no hold on the game's");
  await tab.close();
  await page.bringToFront();
  assert.equal(await page.evaluate(() => ludo.message()), "", "nothing to say");

  // A pop-up blocker that refuses the tab.
  await page.evaluate(() => { window.open = () => null; });
  await tapObject(page, "Canvas/Panel_moreGamesAndroid/Box/URLcheckers");
  assert.match(await message(page), /did not open the page/);
  assert.equal(await page.evaluate(() => ludo.ended), false);
  assert.deepEqual(problems(), []);
  await page.close();
});

test("share goes to the browser's share sheet where there is one", async () => {
  // A phone's browser has navigator.share; this one gets a sheet that keeps what it is given.
  const { page, problems } = await openMenu(async (p) => {
    await p.evaluateOnNewDocument(() => {
      window.shared = [];
      navigator.share = (data) => { window.shared.push(data); return Promise.resolve(); };
    });
  });
  await tapObject(page, `${main}/OnAndroidTextSharingClick`);
  await waitFor(page, () => window.shared.length > 0, null, 10000);
  const [data] = await page.evaluate(() => window.shared);
  assert.ok(data.title && data.text, JSON.stringify(data));
  await afterFrames(page, 5);
  assert.equal(await page.evaluate(() => ludo.message()), "", "the sheet itself is the answer");
  assert.deepEqual(problems(), []);
  await page.close();
});

test("without a share sheet the text goes to the clipboard, and where neither works that is said", async () => {
  const context = await env.browser.createBrowserContext();
  try {
    await context.overridePermissions(new URL(env.server.url).origin, ["clipboard-read", "clipboard-sanitized-write"]);
    const { page, problems } = await openGame(context, menu);
    await waitFor(page, () => ludo.frames() >= 5);
    assert.equal(await page.evaluate(() => "share" in navigator), false, "this browser has no share sheet");
    await tapObject(page, `${main}/OnAndroidTextSharingClick`);
    assert.match(await message(page), /^Copied to the clipboard/);
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(copied, /https:\/\//, "the text with the game's link");

    // No clipboard either (a page that is not a secure context), and copying refused.
    await page.evaluate(() => {
      Object.defineProperty(navigator, "clipboard", { value: undefined });
      document.execCommand = () => false;
    });
    await afterFrames(page, 200);  // the last message has gone
    await tapObject(page, `${main}/OnAndroidTextSharingClick`);
    assert.equal(await message(page), "Sharing is not available here");
    assert.deepEqual(problems(), []);
    await page.close();
  } finally {
    await context.close();
  }
});

test("the screenshot key saves a PNG of the screen as a download; Escape says how to leave", async () => {
  const { page, problems } = await openMenu();
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  const done = new Promise((resolve) => cdp.on("Browser.downloadProgress", (e) => e.state === "completed" && resolve(e)));
  await page.keyboard.press("k");
  await done;
  const files = readdirSync(downloads);
  assert.equal(files.length, 1, files.join(" "));
  assert.match(files[0], /^ss_\d{1,2}-\d{1,2}_\d{1,2}-\d{1,2}-\d{1,2}\.png$/);
  const png = readFileSync(path.join(downloads, files[0]));
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], canvas, "the size of the screen");

  await page.keyboard.press("Escape");
  assert.equal(await message(page), "To leave the game, close this page");
  await afterFrames(page, 10);
  assert.equal(await page.evaluate(() => ludo.ended), false, "the game goes on");
  assert.deepEqual(problems(), []);
  await page.close();
});

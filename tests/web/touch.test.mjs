// The whole game by touch on a phone's page in headless Chromium: from the menu to a game, a
// throw and a move, the settings with a dragged slider and back to the menu; a name typed
// through the screen keyboard's text box; every control big enough for a finger and clear of
// a notch and the browser's bars.
import { test } from "node:test";
import assert from "node:assert/strict";
import { withBrowser, openGame, waitFor, traceEvents, afterFrames, tapObject, waitActive }
  from "./browser.mjs";

const env = withBrowser();

// The frame step makes the die's throws the same from run to run: with seed 2 blue's first
// throw is a six. No adverts: an interstitial on the way back to the menu is the adverts' tests'.
const menu = { seed: "2", step: "0.025", ads: "none", trace: "" };
const main = "Canvas/Panel_MainMenu/MainMenuButtonPanel";

async function events(page) {
  return traceEvents(await page.evaluate(() => ludo.trace()));
}

// A drag by one finger from one point to another, in steps, as a person's.
async function drag(page, from, to, steps = 8) {
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= steps; ++i)
    await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps);
  await page.touchscreen.touchEnd();
}

test("by touch from the menu to a game: a throw, a move, the settings and back to the menu", async () => {
  const { page, problems } = await openGame(env.browser, menu);
  await waitFor(page, () => ludo.frames() >= 5);
  await tapObject(page, `${main}/Single_Player`);
  await waitActive(page, "Canvas/InstructionPanel");
  // The scene is there; its first frame, which begins the game, may still be to come.
  await waitFor(page, () => ludo.trace().includes('"start"'), null, 10000);
  const start = (await events(page)).find((e) => e.event === "start");
  assert.deepEqual(start.players, ["human", "none", "cpu", "none"], "Play vs Computer: you against the computer");
  await afterFrames(page, 10);  // the panel has settled
  await tapObject(page, "Canvas/InstructionPanel/Box/HideInstructions3D");
  await waitActive(page, "Canvas/InstructionPanel", false);
  await afterFrames(page, 50);  // the camera has come down over the board

  await tapObject(page, "BoardCentre");
  await waitFor(page, () => ludo.trace().includes('"rest"'), null, 30000);
  const thrown = await events(page);
  const firstThrow = thrown.find((e) => e.event === "throw");
  assert.equal(firstThrow.turn, 1, "blue throws");
  assert.equal(firstThrow.tap, true, "by the tap");
  assert.equal(thrown.find((e) => e.event === "rest").value, 6);

  // A six: every piece of blue's may leave the yard, and the one tapped does.
  await waitActive(page, "Player12/hand cursor", true, 10000);
  await tapObject(page, "Player12");
  await waitFor(page, () => ludo.trace().includes('"step"'), null, 10000);
  const moved = await events(page);
  const select = moved.find((e) => e.event === "select");
  assert.equal(select.piece, "Player12", "the piece tapped");
  assert.equal(select.entering, true);
  assert.equal(moved.filter((e) => e.event === "throw" && e.turn === 1).length, 1, "one throw for one tap");

  // The settings from the cog; the speed slider dragged to its left end.
  await tapObject(page, "Canvas/TopBar/SettingsButtonGame");
  const panel = "Canvas/SettingsPanel/Box";
  await waitActive(page, "Canvas/SettingsPanel");
  await afterFrames(page, 10);
  const slider = await page.evaluate((p) => ludo.inspect(p), `${panel}/SpeedRow/GameSpeedslider`);
  assert.equal(slider.value, 4, "the speed it opens with");
  const [x, y, w, h] = slider.rect;
  await drag(page, [x + w * 0.65, y + h / 2], [x - 10, y + h / 2]);
  await afterFrames(page, 3);
  assert.equal((await page.evaluate((p) => ludo.inspect(p), `${panel}/SpeedRow/GameSpeedslider`)).value, 1);
  assert.equal((await page.evaluate((p) => ludo.inspect(p), `${panel}/SpeedRow/gameSpeedIntText`)).text, "1");

  // Back to the menu, through the confirmation.
  await tapObject(page, `${panel}/ShowConfirmPanel2`);
  await waitActive(page, "Canvas/confirmPanel");
  await afterFrames(page, 10);
  await tapObject(page, "Canvas/confirmPanel/Box/Confirm_Yes");
  await waitActive(page, `${main}/Single_Player`);
  assert.equal(await page.evaluate(() => ludo.ended), false);
  assert.deepEqual(problems(), []);
  await page.close();
});

test("a name typed through the screen keyboard's text box, and only there", async () => {
  const { page, problems } = await openGame(env.browser, menu);
  await waitFor(page, () => ludo.frames() >= 5);
  await tapObject(page, `${main}/ShowMultiplayerPanel`);
  await waitActive(page, "Canvas/Panel_MainMenu/panel_multiplayer");
  await afterFrames(page, 5);
  await tapObject(page, "Canvas/Panel_MainMenu/panel_multiplayer/ShowPanel_PlayerNames");
  const names = "Canvas/Panel_PlayerNames/Rows";
  const field = `${names}/Ppanel0/inputName0`;
  await waitActive(page, field);
  await afterFrames(page, 5);
  const inspect = (p) => page.evaluate((p) => ludo.inspect(p), p);
  const focusedBox = () => page.evaluate(() => document.activeElement && document.activeElement.id === "keyboard");

  await tapObject(page, field);
  // The box has the focus before the game has seen the tap: in the touch's own event.
  assert.equal(await focusedBox(), true, "the text box takes the focus, so that a phone shows its keyboard");
  await afterFrames(page, 2);
  assert.equal((await inspect(field)).focused, true);
  await page.keyboard.type("Ann");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("é");
  await afterFrames(page, 2);
  assert.equal((await inspect(field)).text, "Ané", "each key once, none through the game's own keys");

  // The field keeps 16 characters; the box shows what the field kept.
  await page.keyboard.type(" Marie-Josephine");
  await afterFrames(page, 3);
  const kept = (await inspect(field)).text;
  assert.equal(kept, "Ané Marie-Joseph");
  assert.equal(await page.evaluate(() => document.getElementById("keyboard").value), kept);

  // Another field takes the box along; a tap on no field lets it go.
  const second = `${names}/Ppanel2/inputName2`;
  await tapObject(page, second);
  await afterFrames(page, 2);
  assert.equal((await inspect(second)).focused, true);
  assert.equal(await page.evaluate(() => document.getElementById("keyboard").value), "", "the second name's text");
  await page.keyboard.type("Bo");
  await tapObject(page, "Canvas/Panel_PlayerNames/Title");
  await afterFrames(page, 2);
  assert.equal((await inspect(second)).focused, false);
  assert.equal(await focusedBox(), false, "the keyboard goes with the focus");
  assert.equal((await inspect(second)).text, "Bo");

  // Return ends the edit too; then the game starts with the names typed.
  await tapObject(page, field);
  await afterFrames(page, 2);
  await page.keyboard.press("Enter");
  await afterFrames(page, 2);
  assert.equal((await inspect(field)).focused, false);
  assert.equal(await focusedBox(), false);
  await tapObject(page, "Canvas/Panel_PlayerNames/Start_Game");
  await waitActive(page, "Canvas/InstructionPanel");
  await afterFrames(page, 10);
  await tapObject(page, "Canvas/InstructionPanel/Box/HideInstructions3D");
  await waitActive(page, "Canvas/PanelPlayersName/Name1/Text");
  assert.equal((await inspect("Canvas/PanelPlayersName/Name1/Text")).text, kept);
  assert.equal((await inspect("Canvas/PanelPlayersName/Name3/Text")).text, "Bo");
  assert.deepEqual(problems(), []);
  await page.close();
});

// The panels of both scenes, opened by touch one after another; at each, every control a finger
// can use now. A path names a control to tap on the way.
const tour = [
  ["the main menu", null],
  ["the settings", `${main}/ShowSettings`],
  ["back", "Canvas/Panel_MainMenu/panel_settings/close_panel_settings"],
  ["pass and play", `${main}/ShowMultiplayerPanel`],
  ["back", "Canvas/Panel_MainMenu/panel_multiplayer/close_panel_Multiplayer"],
  ["the line-up", `${main}/Show_PlayerTypes_panel`],
  ["the choice of a type", "Canvas/Panel_PlayerTypes/ShowChoosePlayer1"],
  ["the line-up again", "Canvas/Panel_choose/Button_cpu"],
  ["the names", "Canvas/Panel_PlayerTypes/nextButton"],
  ["back", "Canvas/Panel_PlayerNames/HidePanel_PlayerNames"],
  ["the main menu again", "Canvas/Panel_PlayerTypes/Hide_PlayerTypes_panel"],
  ["more games", "Canvas/Panel_MainMenu/panel_moreGames/Show_Panel_moreGames_Menu"],
  ["the main menu", "Canvas/Panel_moreGamesAndroid/Box/Close_Panel_moreGames"],
  ["the game's instructions", `${main}/Single_Player`],
  ["the game", "Canvas/InstructionPanel/Box/HideInstructions3D"],
  ["the game's settings", "Canvas/TopBar/SettingsButtonGame"],
  ["the confirmation", "Canvas/SettingsPanel/Box/ShowConfirmPanel1"],
  ["the game", "Canvas/confirmPanel/Box/Confirm_No"],
  ["the game's settings", "Canvas/TopBar/SettingsButtonGame"],
  ["its more games", "Canvas/SettingsPanel/Box/Show_Panel_moreGames"],
];

async function controlsAt(page, where) {
  const c = await page.evaluate(() => ludo.controls());
  assert.ok(c && c.controls.length > 0, `${where}: no control`);
  return c;
}

test("every control takes a finger's 48 CSS pixels each way at 412 x 915, pixel ratio 2.625", async () => {
  const { page, problems } = await openGame(env.browser, { ...menu, ads: "house" });
  await waitFor(page, () => ludo.frames() >= 5);
  const drawnSmaller = new Map();
  let seen = 0;
  for (const [where, via] of tour) {
    if (via) {
      await tapObject(page, via);
      await afterFrames(page, 12);  // what it opens has come and settled
    }
    const c = await controlsAt(page, where);
    assert.ok(Math.abs(c.pixelsPerDp - 2.625) < 0.01, `pixels per CSS pixel: ${c.pixelsPerDp}`);
    for (const { path, rect, touch } of c.controls) {
      ++seen;
      // (The drawing buffer's height is rounded down: a hundredth of a pixel.)
      assert.ok(touch[2] >= 47.99 && touch[3] >= 47.99,
        `${where}: ${path} takes ${touch[2].toFixed(1)} x ${touch[3].toFixed(1)} CSS pixels`);
      // Its touch area is about what is drawn: centred on it, never smaller.
      assert.ok(touch[2] >= rect[2] && touch[3] >= rect[3], `${where}: ${path}`);
      assert.ok(rect[0] >= -0.5 && rect[1] >= -0.5 && rect[0] + rect[2] <= 412.5 && rect[1] + rect[3] <= 915.5,
        `${where}: ${path} is drawn off the page: ${rect.map((v) => v.toFixed(1))}`);
      if (rect[2] < 48 || rect[3] < 48) drawnSmaller.set(path.split("/").pop(), rect.slice(2).map((v) => v.toFixed(0)).join(" x "));
    }
  }
  // The tall screen (ratio below 0.51) gets the wider field of view of the game's camera.
  assert.equal((await page.evaluate(() => ludo.inspect("Main Camera"))).fieldOfView, 70);
  console.log(`# ${seen} controls seen on ${tour.length} screens; drawn smaller than 48 CSS pixels, taking ` +
    `48 x 48 about them: ${[...drawnSmaller].map(([n, s]) => `${n} ${s}`).join(", ")}`);
  assert.deepEqual(problems(), []);
  await page.close();
});

test("nothing is drawn under a notch or the browser's bars: the safe-area insets are left free", async () => {
  // A phone with a notch at the top and a bar at the bottom: the page's measure of env() says so.
  const insets = { top: 47, bottom: 34 };
  for (const parameters of [menu, { scene: "LudoGame", seed: "2", "skip-instructions": "" }]) {
    const { page, problems } = await openGame(env.browser, parameters);
    await waitFor(page, () => ludo.frames() >= 5);
    await page.addStyleTag({ content: `#safe-area { padding: ${insets.top}px 0 ${insets.bottom}px 0 !important; }` });
    await afterFrames(page, 5);
    const c = await controlsAt(page, parameters.scene || "the menu");
    assert.deepEqual(c.safe.map((v) => Math.round(v)), [0, insets.top, 412, 915 - insets.top - insets.bottom]);
    for (const { path, rect } of c.controls)
      assert.ok(rect[1] >= insets.top - 0.5 && rect[1] + rect[3] <= 915 - insets.bottom + 0.5,
        `${path} at ${rect.map((v) => v.toFixed(1))}`);
    // The board's middle, too, lies in the safe area.
    const board = await page.evaluate(() => ludo.inspect("Board") || ludo.inspect("BoardCentre"));
    assert.ok(board.center[1] > insets.top && board.center[1] < 915 - insets.bottom);
    assert.deepEqual(problems(), []);
    await page.close();
  }
});

// The game's page in headless Chromium at a phone's viewport, by touch: it loads with no
// error, its first frame shows the board, a tap throws the die and a tap is taken once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { withBrowser, openGame, waitFor, traceEvents, phone } from "./browser.mjs";

const env = withBrowser();

const game = { scene: "LudoGame", seed: "3", "skip-instructions": "", trace: "" };

// Where the saturated reds, yellows, greens and blues of a screenshot lie: each colour's share
// of the picture and its centroid in fractions of the picture's width and height.
async function colours(page) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const sums = { red: [0, 0, 0], yellow: [0, 0, 0], green: [0, 0, 0], blue: [0, 0, 0] };
    for (let y = 0; y < c.height; y += 2)
      for (let x = 0; x < c.width; x += 2) {
        const i = (y * c.width + x) * 4;
        const r = px[i] / 255, gr = px[i + 1] / 255, b = px[i + 2] / 255;
        const max = Math.max(r, gr, b), min = Math.min(r, gr, b);
        if (max < 0.5 || max - min < 0.45 * max) continue;
        let h;
        if (max === r) h = ((gr - b) / (max - min) + 6) % 6;
        else if (max === gr) h = (b - r) / (max - min) + 2;
        else h = (r - gr) / (max - min) + 4;
        h *= 60;
        const name = h >= 345 || h < 12 ? "red" : h >= 48 && h < 70 ? "yellow" :
          h >= 100 && h < 160 ? "green" : h >= 200 && h < 235 ? "blue" : null;
        if (!name) continue;
        sums[name][0] += x;
        sums[name][1] += y;
        sums[name][2] += 1;
      }
    const n = Math.ceil(c.height / 2) * Math.ceil(c.width / 2);
    const out = {};
    for (const [name, [sx, sy, count]] of Object.entries(sums))
      out[name] = { share: count / n, x: count ? sx / count / c.width : 0, y: count ? sy / count / c.height : 0 };
    return out;
  }, png);
}

test("the page loads and draws its first frame at the phone's pixel ratio, with no error", async () => {
  const { page, problems } = await openGame(env.browser, game);
  await waitFor(page, () => ludo.frames() >= 1);
  const canvas = await page.evaluate(() => ({ width: Module.canvas.width, height: Module.canvas.height }));
  // The drawing buffer is the viewport in device pixels (SDL rounds down).
  assert.ok(Math.abs(canvas.width - phone.width * phone.deviceScaleFactor) < 1.5, `canvas width ${canvas.width}`);
  assert.ok(Math.abs(canvas.height - phone.height * phone.deviceScaleFactor) < 1.5, `canvas height ${canvas.height}`);
  await waitFor(page, () => ludo.frames() >= 30);
  assert.equal(await page.evaluate(() => ludo.ended), false, "the program ended");
  assert.deepEqual(problems(), []);
  await page.close();
});

test("the first frame shows the board in its four colours, each yard in its corner", async () => {
  const { page, problems } = await openGame(env.browser, game);
  await waitFor(page, () => ludo.frames() >= 1);
  const c = await colours(page);
  for (const name of ["red", "yellow", "green", "blue"])
    assert.ok(c[name].share > 0.02, `${name} covers ${(100 * c[name].share).toFixed(2)} % of the picture`);
  // Blue's arm at the bottom left, red's top left, yellow's top right, green's bottom right.
  const cx = (c.red.x + c.yellow.x + c.green.x + c.blue.x) / 4;
  const cy = (c.red.y + c.yellow.y + c.green.y + c.blue.y) / 4;
  const at = (name) => `${c[name].x < cx ? "left" : "right"} ${c[name].y < cy ? "top" : "bottom"}`;
  assert.deepEqual(
    { red: at("red"), yellow: at("yellow"), green: at("green"), blue: at("blue") },
    { red: "left top", yellow: "right top", green: "right bottom", blue: "left bottom" });
  assert.deepEqual(problems(), []);
  await page.close();
});

// The program opens its window with the fonts alone and waits for the pictures for its first
// scene: whichever of the page's packs and its WebAssembly comes last, the first frame comes
// after all three and shows the board; with the pictures late the window was opened before
// they came, and with the WebAssembly late both packs were in before it.
test("the first frame waits for whichever of the page's downloads comes last", async () => {
  for (const late of ["fonts.pack", "pictures.pack", "ludoWasm"]) {
    const { page, problems } = await openGame(env.browser, game, undefined, (p) => p.evaluateOnNewDocument((late) => {
      const own = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        window.contextAt ??= performance.now();
        return own.apply(this, args);
      };
      // Each of the page's downloads as it makes them, noted when in, the late one held back
      // half a second more.
      window.arrived = {};
      const noted = (name, promise) => promise.then((value) => new Promise((resolve) => {
        const done = () => {
          arrived[name] = performance.now();
          resolve(value);
        };
        if (name === late) setTimeout(done, 500);
        else done();
      }));
      let packs, wasm;
      Object.defineProperty(window, "ludoPacks", {
        configurable: true,
        get: () => packs,
        set: (value) => {
          packs = new Proxy(value, {
            set(target, name, promise) {
              target[name] = noted(name, promise);
              return true;
            },
          });
        },
      });
      Object.defineProperty(window, "ludoWasm", {
        configurable: true,
        get: () => wasm,
        set: (promise) => { wasm = noted("ludoWasm", promise); },
      });
    }, late));
    await waitFor(page, () => ludo.frames() >= 1 || ludo.ended);
    assert.equal(await page.evaluate(() => ludo.ended), false, `${late} late: ${await page.evaluate(() => ludo.log.at(-1))}`);
    const t = await page.evaluate(() => ({ ...arrived, started: ludo.started, context: window.contextAt,
      first: ludo.firstFrameTime() }));
    for (const name of ["fonts.pack", "pictures.pack", "ludoWasm"])
      assert.ok(t[name] && t[name] < t.first, `${late} late: ${name} in at ${t[name]} ms, the first frame done at ${t.first} ms`);
    if (late === "pictures.pack")
      assert.ok(t.started < t[late] && t.context < t[late], `the program started at ${t.started} ms, its window at ${t.context} ms`);
    else assert.ok(t.started > t[late], `${late} late: the program started at ${t.started} ms`);
    if (late === "ludoWasm")
      assert.ok(t["pictures.pack"] < t.ludoWasm, `the pictures in at ${t["pictures.pack"]} ms, the WebAssembly at ${t.ludoWasm} ms`);
    const c = await colours(page);
    for (const name of ["red", "yellow", "green", "blue"])
      assert.ok(c[name].share > 0.02, `${late} late: ${name} covers ${(100 * c[name].share).toFixed(2)} % of the picture`);
    assert.deepEqual(problems(), []);
    await page.close();
  }
});

test("a browser on a graphics processor draws with smooth edges, resolved into the canvas with no error", async () => {
  // This Chromium draws in software, and says so (the renderer then takes one sample a pixel);
  // a page that does not say which driver it has is taken for a phone's graphics processor.
  const { page, problems } = await openGame(env.browser, game, undefined, (p) => p.evaluateOnNewDocument(() => {
    const own = WebGL2RenderingContext.prototype.getExtension;
    WebGL2RenderingContext.prototype.getExtension = function (name) {
      return name === "WEBGL_debug_renderer_info" ? null : own.call(this, name);
    };
  }));
  await waitFor(page, () => ludo.frames() >= 30);
  const c = await colours(page);
  for (const name of ["red", "yellow", "green", "blue"])
    assert.ok(c[name].share > 0.02, `${name} covers ${(100 * c[name].share).toFixed(2)} % of the picture`);
  assert.ok(!(await page.evaluate(() => ludo.log.some((l) => l.includes("smooth edges are off")))),
    "the samples were resolved into the canvas");
  assert.deepEqual(problems(), []);
  await page.close();
});

test("a touch on the board throws the die, once, and starts the held sound", async () => {
  const { page, problems } = await openGame(env.browser, game);
  await waitFor(page, () => ludo.frames() >= 30);
  const throws = (events) => events.filter((e) => e.event === "throw");
  assert.deepEqual(throws(traceEvents(await page.evaluate(() => ludo.trace()))), [], "no throw before the tap");
  // Headless Chromium lets sound start without a gesture, which a phone does not: the sound is
  // held as a phone holds it, and the tap must start it.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  const board = await page.evaluate(() => ludo.inspect("BoardCentre"));
  await page.touchscreen.tap(board.center[0], board.center[1]);
  await waitFor(page, () => ludo.trace().includes('"rest"'), null, 30000);
  const events = traceEvents(await page.evaluate(() => ludo.trace()));
  // Blue is the one person at the table: only a tap throws for blue (the computer's yellow
  // throws by itself once blue's throw is over).
  assert.equal(throws(events)[0].turn, 1, "the first throw is blue's");
  assert.equal(throws(events).filter((e) => e.turn === 1).length, 1, "blue's throws");
  await waitFor(page, () => Module.SDL2.audioContext.state === "running", null, 5000);
  assert.deepEqual(problems(), []);
  await page.close();
});

test("a tap on a toggle switches it once (the touch is not taken again as a mouse press)", async () => {
  const { page, problems } = await openGame(env.browser, game);
  await waitFor(page, () => ludo.frames() >= 30);
  const inspect = (p) => page.evaluate((p) => ludo.inspect(p), p);
  const tap = async (p) => {
    const o = await inspect(p);
    assert.ok(o && o.active, `${p} is on the screen`);
    await page.touchscreen.tap(o.center[0], o.center[1]);
  };
  let presses = 0;
  await page.exposeFunction("countMouse", () => ++presses);
  await page.evaluate(() => document.addEventListener("mousedown", () => countMouse(), true));

  await tap("Canvas/TopBar/SettingsButtonGame");
  await waitFor(page, () => ludo.inspect("Canvas/SettingsPanel").active, null, 5000);
  const off = "Canvas/SettingsPanel/Box/MusicRow/ToggleMusic/MImage_off";
  assert.equal((await inspect(off)).active, false, "music starts on");
  await tap("Canvas/SettingsPanel/Box/MusicRow/ToggleMusic");
  await waitFor(page, (p) => ludo.inspect(p).active, off, 5000);
  // Time for a second press to arrive, had the tap made one.
  const frames = await page.evaluate(() => ludo.frames());
  await waitFor(page, (n) => ludo.frames() >= n + 20, frames);
  assert.equal((await inspect(off)).active, true, "music is off after one tap");
  assert.equal(presses, 0, "the browser made mouse presses of the taps");
  assert.deepEqual(problems(), []);
  await page.close();
});

test("a bad address parameter stops the game with the reason on the page, never taken as another option", async () => {
  for (const [parameters, reason] of [
    [{ scene: "Nowhere" }, /--scene takes .*'Nowhere'/],
    // Were the value a separate argument, it would be read as the --headless option.
    [{ scene: "LudoGame", seed: "--headless" }, /--seed takes a whole number/],
  ]) {
    const { page } = await openGame(env.browser, parameters);
    await waitFor(page, () => ludo.ended, null, 30000);
    const shown = await page.evaluate(() => ({ status: ludo.status, text: document.getElementById("status").textContent }));
    assert.equal(shown.status, 2, JSON.stringify(parameters));
    assert.match(shown.text, reason);
    await page.close();
  }
});

// Standard output and error are cut into lines however the program's writes fall: a line in
// pieces, a character split between two writes, several lines in one write, and what is left
// without a line break when the stream is flushed.
test("the program's output reaches the page whole lines at a time", async () => {
  const { page } = await openGame(env.browser, { ...game, echo: "0" });
  await waitFor(page, () => ludo.frames() >= 1);
  const got = await page.evaluate(() => {
    const FS = Module.FS;
    const bytes = new TextEncoder().encode("one\ntw");
    const rest = new TextEncoder().encode("o \u00e9t\u00e9\nthree\nlast");
    const lines = [];
    for (const fd of [1, 2]) {
      const stream = FS.getStream(fd);
      const before = ludo.log.length;
      FS.write(stream, bytes, 0, bytes.length);
      // "é" is two bytes: the first ends this write.
      FS.write(stream, rest, 0, 5);
      FS.write(stream, rest, 5, rest.length - 5);
      const whole = ludo.log.slice(before);
      stream.stream_ops.flush(stream);
      lines.push({ whole, flushed: ludo.log.slice(before + whole.length) });
    }
    return lines;
  });
  for (const g of got) {
    assert.deepEqual(g.whole, ["one", "two \u00e9t\u00e9", "three"]);
    assert.deepEqual(g.flushed, ["last"]);
  }
});

// The page in Debian's Chromium, headless, against the site served on 127.0.0.1, beside
// the native build: the same settings must give the same pixels, messages and exit codes.
//
//   node browser.test.mjs SITE_DIR NATIVE_BIN_DIR DISK_DIR
//
// Ends with one line "N passed, N failed"; exits 1 if any failed.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { connect } from "node:net";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gunzipSync, inflateSync } from "node:zlib";
import { get as httpGet } from "node:http";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [site, nativeBin, disk] = process.argv.slice(2);
if (!site || !nativeBin || !disk) {
  console.error("usage: node browser.test.mjs SITE_DIR NATIVE_BIN_DIR DISK_DIR");
  process.exit(2);
}
const chromium = process.env.VGADEMO_CHROMIUM || "/usr/bin/chromium";
const work = mkdtempSync(join(tmpdir(), "vgademo-web-"));

// ---- the native side ------------------------------------------------------------------

// A PNG of 8-bit samples (indexed, RGB or RGBA) as RGB bytes; with its chunks but the
// image data's, and that data as it is before compression.
function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, type = 0, palette = null, phys = null;
  const idat = [], chunks = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const chunk = bytes.toString("latin1", pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (chunk === "IHDR") {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); type = data[9];
      if (data[8] !== 8 || ![2, 3, 6].includes(type) || data[12] !== 0)
        throw new Error("not a PNG of 8-bit samples");
    } else if (chunk === "PLTE") palette = data;
    else if (chunk === "IDAT") idat.push(data);
    else if (chunk === "pHYs") phys = [data.readUInt32BE(0), data.readUInt32BE(4), data[8]];
    if (chunk !== "IDAT") chunks.push(bytes.subarray(pos, pos + 12 + length));
    pos += 12 + length;
  }
  const bpp = { 2: 3, 3: 1, 6: 4 }[type], stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const rgb = Buffer.alloc(width * height * 3);
  const row = Buffer.alloc(stride), prior = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? row[x - bpp] : 0, b = prior[x], c = x >= bpp ? prior[x - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[x] = (line[x] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) {
      if (type === 3) palette.copy(rgb, (y * width + x) * 3, row[x] * 3, row[x] * 3 + 3);
      else row.copy(rgb, (y * width + x) * 3, x * bpp, x * bpp + 3);
    }
    row.copy(prior);
  }
  return { width, height, rgb, phys, chunks: Buffer.concat(chunks), raw };
}

// A headless native run on the virtual clock: its exit code, stderr and last screenshot.
function native(program, settings, drive = disk, { args = [], input = "" } = {}) {
  const shot = join(work, `${program}-${process.hrtime.bigint()}.png`);
  const env = { PATH: process.env.PATH, VGADEMO_DISPLAY: "headless", VGADEMO_CLOCK: "virtual",
    VGADEMO_SCREENSHOT: shot, VGADEMO_DRIVE_C: drive };
  for (const [name, value] of Object.entries(settings)) env["VGADEMO_" + name.toUpperCase()] = value;
  const r = spawnSync(join(nativeBin, program), args, { env, input, encoding: "utf8" });
  let picture = null;
  try { picture = decodePng(readFileSync(shot)); } catch { picture = null; }
  return { code: r.status, stdout: r.stdout, stderr: r.stderr, picture };
}

// A copy of the bundled drive with the picture replaced by `bmp`.
function driveWith(bmp) {
  const drive = mkdtempSync(join(work, "drive-"));
  cpSync(disk, drive, { recursive: true });
  writeFileSync(join(drive, "#mydemo", "yot.bmp"), bmp);
  return drive;
}

// ---- the page ---------------------------------------------------------------------------

const { server, url } = await serve(site);
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
  args: ["--no-sandbox"], defaultViewport: { width: 1024, height: 900 } });

async function open(settings, beforeRun) {
  const page = await newPage();
  if (beforeRun) await page.evaluateOnNewDocument(beforeRun);
  await page.goto(url + "?" + new URLSearchParams(settings));
  return page;
}
// A page that says its errors and counts the light pixels of what the module says over the
// picture (its text), in every frame.
async function newPage() {
  const page = await browser.newPage();
  page.on("pageerror", e => console.log("  page error:", e.message));
  await page.evaluateOnNewDocument(() => {
    window.hintLit = () => {
      const c = document.getElementById("hint");
      if (!c || !c.width || !c.height) return 0;
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) n += d[i] > 200 && d[i + 3] > 200;
      return n;
    };
  });
  return page;
}

async function waitEnd(page, timeout = 120000) {
  await page.waitForFunction(() => window.vgademoRun.code !== null, { timeout, polling: 50 });
  return page.evaluate(() => ({ code: vgademoRun.code, output: vgademoRun.output,
    status: document.getElementById("status").textContent,
    ended: document.getElementById("status").dataset.code,
    again: !document.getElementById("again").hidden }));
}

// The canvas as RGB bytes at its own size.
async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return { width: c.width, height: c.height, base64: btoa(s) };
  });
  return { width, height, rgb: Buffer.from(base64, "base64") };
}

// The picture shown at 4:3 by the scale's rule, in device pixels: with `auto` the largest
// whole factor of the mode's width when it fills 9/10 of the stage's limiting side, else
// (and with `sharp`) the largest 4:3 that fits, centred; whole factors never smoothed.
async function checkLayout(page, what, rule = "auto") {
  // A change of size is laid out before the next frame.
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
  const l = await page.evaluate(() => {
    const c = document.getElementById("screen"), look = document.getElementById("look");
    const s = document.getElementById("stage"), shown = look.hidden ? c : look;
    const r = shown.getBoundingClientRect(), t = s.getBoundingClientRect(), d = devicePixelRatio;
    // #look holds the picture at whole device pixels of the page, inside its own box
    // that ends on them too.
    const inner = !look.hidden && seat.drawn ? { x: (r.left - t.left) * d + seat.at.ox,
      y: (r.top - t.top) * d + seat.at.oy, w: seat.drawn[2], h: seat.drawn[3] } : null;
    return { width: c.width, w: inner ? inner.w : r.width * d, h: inner ? inner.h : r.height * d,
      x: inner ? inner.x : (r.left - t.left) * d, y: inner ? inner.y : (r.top - t.top) * d,
      roomW: s.clientWidth * d, roomH: s.clientHeight * d,
      smooth: seat.place.smooth, drawn: !look.hidden, lookW: look.width, lookH: look.height,
      lookShownW: look.hidden ? 0 : r.width * d, lookShownH: look.hidden ? 0 : r.height * d,
      height: c.height, rendering: getComputedStyle(shown).imageRendering };
  });
  const text = `${what}: ${JSON.stringify(l)}`, near = (a, b) => Math.abs(a - b) <= 1.5;
  expect(l.w <= l.roomW + 1 && l.h <= l.roomH + 1 && Math.abs(l.h - l.w * 3 / 4) <= 1.5,
    `not 4:3 within the stage, ${text}`);
  expect(near(l.x, (l.roomW - l.w) / 2) && near(l.y, (l.roomH - l.h) / 2), `not centred, ${text}`);
  const fillW = Math.min(l.roomW, l.roomH * 4 / 3), k = Math.floor(fillW / l.width + 1e-9);
  const wholeFills = k >= 1 && k * l.width * 10 >= Math.floor(fillW) * 9;
  // #look, where it shows, holds the picture with each of its pixels one device pixel.
  if (l.drawn) expect(l.lookW >= l.w && l.lookH >= l.h && Math.abs(l.lookShownW - l.lookW) < 0.1 &&
    Math.abs(l.lookShownH - l.lookH) < 0.1, `not one canvas pixel a device pixel, ${text}`);
  if (rule === "crt") {  // drawn at the auto size by the module, in #look
    expect(l.drawn, `not drawn by the module, ${text}`);
    expect(near(l.w, wholeFills ? k * l.width : fillW), `not the auto size, ${text}`);
  } else if (rule === "nearest" || (rule === "auto" && wholeFills)) {
    expect(!l.smooth && l.rendering === "pixelated", `smoothed, ${text}`);
    if (k >= 1) expect(near(l.w, k * l.width), `not ${k}x, ${text}`);
  } else {
    expect(l.smooth && l.drawn, `not smoothed, ${text}`);
    expect(near(l.w, fillW), `does not fill the stage, ${text}`);
  }
  return l;
}

// The hint is an overlay of its own over the picture: the picture's colours are measured
// without it, and its own pixels, where they are opaque, are on the screen as they are,
// each one device pixel.
async function checkHint(page, what) {
  const h = await page.$eval("#hint", c => {
    const r = c.getBoundingClientRect(), d = devicePixelRatio;
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data, opaque = [];
    for (let i = 0; i < data.length; i += 4)
      if (data[i + 3] === 255) opaque.push(i / 4 % c.width, Math.floor(i / 4 / c.width), data[i],
                                           data[i + 1], data[i + 2]);
    return { x: Math.round(r.left * d), y: Math.round(r.top * d), opaque };
  });
  expect(h.opaque.length > 0, `${what}: no hint`);
  const shot = decodePng(Buffer.from(await page.screenshot({ type: "png" })));
  const wrong = (dx, dy) => {
    let n = 0;
    for (let k = 0; k < h.opaque.length; k += 5) {
      const s = ((h.y + h.opaque[k + 1] + dy) * shot.width + h.x + h.opaque[k] + dx) * 3;
      n += shot.rgb[s] !== h.opaque[k + 2] || shot.rgb[s + 1] !== h.opaque[k + 3] ||
           shot.rgb[s + 2] !== h.opaque[k + 4];
    }
    return n;
  };
  // Where the browser put the box, to a device pixel.
  const least = Math.min(...[-1, 0, 1].flatMap(dy => [-1, 0, 1].map(dx => wrong(dx, dy))));
  expect(least === 0, `${what}: ${least} of ${h.opaque.length / 5} of the hint's pixels wrong`);
}

// The picture at its own size, the page as the screen shows it, and the stage's place and
// ratio there in device pixels (after the end, when no hint is over it).
async function shownPicture(page) {
  const picture = await canvasPixels(page);
  const shot = decodePng(Buffer.from(await page.screenshot({ type: "png" })));
  const stage = await page.$eval("#stage", e => {
    const r = e.getBoundingClientRect();
    return { x: r.left * devicePixelRatio, y: r.top * devicePixelRatio, ratio: devicePixelRatio };
  });
  return { picture, shot, stage };
}

// The page as the screen shows it, in device pixels: every device pixel that lies whole
// within one of the mode's pixels, with room to spare each side for the browser's own
// sampling (up to nearly half a device pixel where the mode's pixel is wide enough), is
// exactly that pixel's colour: no blend falls there.
async function checkShownColours(page, l, what) {
  const { picture, shot, stage } = await shownPicture(page);
  const w = Math.round(l.w), h = Math.round(l.h), W = picture.width, H = picture.height;
  // The mode's pixel that device pixel p (from the box's edge at `from`, the edge's pixels
  // shared with a stage that a fractional ratio leaves between device pixels) lies in
  // whole with `spare` each side, or -1. The browser's own sampling, where it scales the
  // canvas to a box between device pixels, may take nearly half a device pixel; #look is
  // never scaled.
  const between = !Number.isInteger(stage.ratio), spare = between && !l.drawn ? 0.2 : 0;
  const whole = (p, from, n, N) => {
    const a = p - from, i = Math.floor((a + 0.5) * N / n);
    if (between && (a < 1 || a > n - 2)) return -1;
    return (a - spare) * N >= i * n - 1e-6 && (a + 1 + spare) * N <= (i + 1) * n + 1e-6 ? i : -1;
  };
  // Where the browser put the box, to a device pixel (it may snap half a CSS pixel).
  const count = (dx, dy, stop) => {
    const fx = stage.x + l.x + dx, fy = stage.y + l.y + dy;
    const x0 = Math.floor(fx), y0 = Math.floor(fy);
    let checked = 0, wrong = 0, first = "";
    for (let py = y0; py < y0 + h + 1; ++py) {
      const y = whole(py, fy, h, H);
      if (y < 0 || y >= H) continue;
      for (let px = x0; px < x0 + w + 1; ++px) {
        const x = whole(px, fx, w, W);
        if (x < 0 || x >= W) continue;
        ++checked;
        const s = (py * shot.width + px) * 3, c = (y * W + x) * 3;
        if (shot.rgb[s] !== picture.rgb[c] || shot.rgb[s + 1] !== picture.rgb[c + 1] ||
            shot.rgb[s + 2] !== picture.rgb[c + 2]) {
          if (!wrong++) first = `device pixel ${px},${py} of mode pixel ${x},${y}: ` +
            `${[...shot.rgb.subarray(s, s + 3)]} for ${[...picture.rgb.subarray(c, c + 3)]}`;
          if (wrong > stop) return { checked, wrong, first };
        }
      }
    }
    return { checked, wrong, first };
  };
  let best = null;
  for (const dy of [0, -1, 1]) for (const dx of [0, -1, 1]) {
    const r = count(dx, dy, best ? best.wrong : Infinity);
    if (!best || r.wrong < best.wrong) best = { ...r, dx, dy };
  }
  const { checked, wrong, first } = count(best.dx, best.dy, Infinity);
  if (w >= W * 1.25) expect(checked >= W * H / 50, `${what}: only ${checked} device pixels lie whole in one, ${JSON.stringify(l)}`);
  expect(wrong === 0, `${what}: ${wrong} of ${checked} device pixels wrong, first ${first}`);
}

// What `action` makes the page download: its name and its picture.
async function download(action) {
  const downloads = mkdtempSync(join(work, "downloads-"));
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior",
    { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  let name = null;
  cdp.on("Browser.downloadWillBegin", e => { name = e.suggestedFilename; });
  const done = new Promise((resolve, reject) => cdp.on("Browser.downloadProgress", e => {
    if (e.state === "completed") resolve();
    if (e.state === "canceled") reject(new Error("the download was cancelled"));
  }));
  await action();
  await Promise.race([done, sleep(15000).then(() => { throw new Error("no download"); })]);
  await cdp.detach();
  return { name, picture: decodePng(readFileSync(join(downloads, name))) };
}

const presents = page => page.evaluate(() => vgademoRun.presents.slice());
const sleep = ms => new Promise(r => setTimeout(r, ms));

// ---- the cases --------------------------------------------------------------------------

let passed = 0, failed = 0;
// WEB_TEST_MATCH=words runs only the cases whose names hold them (while working on one).
async function check(name, body) {
  if (process.env.WEB_TEST_MATCH && !name.includes(process.env.WEB_TEST_MATCH)) return;
  try {
    await body();
    ++passed;
    console.log(`ok    ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${name}\n      ${String(e.stack || e).split("\n").slice(0, 3).join("\n      ")}`);
  }
}
function expect(cond, what) { if (!cond) throw new Error(what); }

function samePicture(web, want, what) {
  expect(want, `${what}: the native run left no screenshot`);
  expect(web.width === want.width && web.height === want.height,
    `${what}: canvas ${web.width}x${web.height}, native ${want.width}x${want.height}`);
  const i = web.rgb.findIndex((v, k) => v !== want.rgb[k]);
  expect(i < 0, `${what}: first differing byte at pixel (${Math.floor(i / 3) % want.width}, ` +
    `${Math.floor(i / 3 / want.width)})`);
}

// The programs of programs.txt, in its order; every one is on the page.
const programs = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "programs.txt"),
  "utf8").split("\n").filter(line => line !== "");

await check("the page has a tile for each program, in the table's order", async () => {
  const page = await open({});
  const tiles = await page.$$eval("#tiles a", as => as.map(a => [a.dataset.program,
    a.getAttribute("href"), a.querySelector("img").getAttribute("src"), a.firstChild.nextSibling.textContent]));
  expect(JSON.stringify(tiles) === JSON.stringify(programs.map(p => [p, `?program=${p}`, `${p}.png`, p])),
    `tiles ${JSON.stringify(tiles)}`);
  await page.close();
});

// Each program, several times of day (the random source is seeded from it), an adapter
// of 16 colours and a speed: the last picture of the run, byte for byte.
const pictureCases = [];
for (const time of ["00:00:00.00", "12:00:00.00", "23:59:59.99"])
  for (const program of programs)
    pictureCases.push([program, { time }]);
pictureCases.push(["triangles", { time: "07:30:15.50", adapter: "ega" }]);
pictureCases.push(["dots", { time: "18:00:00.00", speed: "max" }]);

for (const [program, settings] of pictureCases) {
  const what = `${program} ${new URLSearchParams(settings)}`;
  await check(`virtual clock, same pixels as native: ${what}`, async () => {
    const want = native(program, settings);
    const page = await open({ program, clock: "virtual", ...settings });
    const end = await waitEnd(page);
    expect(end.code === want.code, `exit ${end.code}, native ${want.code}`);
    samePicture(await canvasPixels(page), want.picture, what);
    await checkLayout(page, what);
    await page.close();
  });
}

// Save PNG: the native screenshot of the same capture, byte for byte but for the
// compressor's choices: every chunk but the image data's (size, palette, pHYs) and the
// image data itself before compression. Exact is the mode's size; shown is 4:3 in whole
// blocks where they fit 1600 across (320x200 at 5x6), else the 4:3 height at the mode's
// width (640x350 as 640x480, 720x348 as 720x540).
const saveCases = [
  ["triangles", { time: "07:30:15.50", adapter: "ega" }, "exact", "640x350"],
  ["picture", { time: "12:00:00.00" }, "exact", "320x200"],
  ["picture", { time: "12:00:00.00" }, "shown", "1600x1200"],
  ["scroller", { time: "00:00:00.00" }, "shown", "1600x1200"],
  ["dots", { time: "12:00:00.00" }, "shown", "640x480"],
  ["dots", { time: "12:00:00.00", adapter: "ega" }, "shown", "640x480"],
  ["dots", { time: "12:00:00.00", adapter: "herc" }, "shown", "720x540"],
];
for (const [program, settings, how, size] of saveCases) {
  await check(`Save PNG ${how}: ${program} ${new URLSearchParams(settings)}`, async () => {
    const want = native(program, { ...settings, capture: how });
    const page = await open({ program, clock: "virtual", capture: how, ...settings });
    await waitEnd(page);
    const saved = await download(() => page.click("#save"));
    expect(saved.name === `${program}-001.png`, `saved as ${saved.name}`);
    expect(want.picture && `${want.picture.width}x${want.picture.height}` === size,
      `native ${want.picture?.width}x${want.picture?.height}, not ${size}`);
    expect(JSON.stringify(saved.picture.phys) === JSON.stringify(want.picture.phys),
      `pHYs ${saved.picture.phys}, native ${want.picture.phys}`);
    samePicture(saved.picture, want.picture, `saved PNG ${how}`);
    expect(saved.picture.chunks.equals(want.picture.chunks),
      `chunks ${saved.picture.chunks.toString("hex").slice(0, 120)}..., ` +
      `native ${want.picture.chunks.toString("hex").slice(0, 120)}...`);
    expect(saved.picture.raw.equals(want.picture.raw), "the image data before compression");
    await page.close();
  });
}

await check("the stage narrower than the mode, and fullscreen: 4:3 as the window lays it", async () => {
  const page = await open({ program: "triangles", clock: "virtual", time: "07:30:15.50" });
  await waitEnd(page);
  await page.setViewport({ width: 600, height: 500 });
  await checkLayout(page, "a stage narrower than the mode");
  await page.setViewport({ width: 1024, height: 900 });
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement?.id === "player", { timeout: 5000 });
  await checkLayout(page, "fullscreen");
  await page.close();
});

// The picture's box against its stage at the sizes people have, counted in device pixels,
// and its colours exact wherever no blend falls; `scale` from the query as every setting.
// A fourth size is the one the page is given after the run has ended (the module draws
// no more then).
const seatCases = [
  ["scroller", {}, { width: 1024, height: 600, deviceScaleFactor: 1 }],
  ["dots", {}, { width: 1440, height: 900, deviceScaleFactor: 1 }],
  ["dots", {}, { width: 1024, height: 600, deviceScaleFactor: 2 }],
  ["dots", {}, { width: 1440, height: 900, deviceScaleFactor: 2 }],
  ["scroller", {}, { width: 1440, height: 900, deviceScaleFactor: 2 }],
  ["triangles", {}, { width: 860, height: 412, deviceScaleFactor: 2.625 }],
  ["picture", {}, { width: 412, height: 860, deviceScaleFactor: 2.625 }],
  ["picture", {}, { width: 412, height: 915, deviceScaleFactor: 2.625 }],
  ["dots", { scale: "nearest" }, { width: 1440, height: 900, deviceScaleFactor: 1 }],
  ["scroller", { scale: "sharp" }, { width: 1100, height: 900, deviceScaleFactor: 1 }],
  ["picture", { scale: "sharp" }, { width: 412, height: 860, deviceScaleFactor: 2.625 }],
  ["picture", { scale: "sharp" }, { width: 412, height: 860, deviceScaleFactor: 2.625 },
   { width: 412, height: 915, deviceScaleFactor: 2.625 }],
];
// The crt look: drawn at the auto size, its average brightness within a tenth of the
// picture's own.
async function checkBrightness(page, l, what) {
  const { picture, shot, stage } = await shownPicture(page);
  let flat = 0, shown = 0;
  for (const v of picture.rgb) flat += v;
  const x0 = Math.round(stage.x + l.x), y0 = Math.round(stage.y + l.y);
  for (let y = y0; y < y0 + Math.round(l.h); ++y)
    for (let x = x0; x < x0 + Math.round(l.w); ++x)
      for (let c = 0; c < 3; ++c) shown += shot.rgb[(y * shot.width + x) * 3 + c];
  const ratio = (shown / (l.w * l.h)) / (flat / (picture.width * picture.height));
  expect(Math.abs(ratio - 1) <= 0.1, `${what}: brightness ${ratio.toFixed(3)} of flat`);
}
seatCases.push(["scroller", { look: "crt" }, { width: 1440, height: 900, deviceScaleFactor: 1 }],
               ["picture", { look: "crt" }, { width: 1024, height: 600, deviceScaleFactor: 2 }]);
const sizeName = v => `${v.width}x${v.height} and ${v.deviceScaleFactor}x`;
for (const [program, settings, viewport, resized] of seatCases) {
  const what = `${program} ${new URLSearchParams(settings)} at ${sizeName(viewport)}` +
    (resized ? `, then ${sizeName(resized)}` : "");
  await check(`the seat: ${what}`, async () => {
    const page = await newPage();
    await page.setViewport(viewport);
    await page.goto(url + "?" + new URLSearchParams({ program, clock: "virtual",
      time: "12:00:00.00", ...settings }));
    await waitEnd(page);
    if (resized) await page.setViewport(resized);
    const l = await checkLayout(page, what, settings.look || settings.scale || "auto");
    expect(await page.evaluate(() => hintLit()) === 0, `${what}: a hint over the ended picture`);
    await (settings.look ? checkBrightness : checkShownColours)(page, l, what);
    await page.close();
  });
}

// The hint over a running picture, one canvas pixel a device pixel, at the fractional
// ratios and when the page is given another size: the run waits for a line there.
const hintCases = [
  [{ width: 412, height: 860, deviceScaleFactor: 2.625 }, { width: 412, height: 915, deviceScaleFactor: 2.625 }],
  [{ width: 860, height: 412, deviceScaleFactor: 2.625 }],
  [{ width: 1440, height: 900, deviceScaleFactor: 2 }],
];
for (const [viewport, resized] of hintCases) {
  const what = `the hint at ${sizeName(viewport)}` + (resized ? `, then ${sizeName(resized)}` : "");
  await check(what, async () => {
    const page = await newPage();
    await page.setViewport(viewport);
    await page.goto(url + "?" + new URLSearchParams({ program: "triangles", action: "1",
      clock: "virtual" }));
    await page.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000, polling: 20 });
    await checkHint(page, what);
    if (resized) {
      await page.setViewport(resized);
      await new Promise(r => setTimeout(r, 500));  // the new arrangement drawn
      await checkHint(page, what);
    }
    await page.close();
  });
}

// The Screen menu beside the player: each choice is its setting in the URL (left out at
// its default), and the run starts again with it.
await check("the Screen menu keeps scale, rate and look in the URL and runs with them", async () => {
  const page = await open({ program: "dots", clock: "virtual", time: "12:00:00.00" });
  await waitEnd(page);
  await page.click("#screenMenu summary");
  const navigated = page.waitForNavigation();
  await page.select('#screenMenu select[data-setting="look"]', "crt");
  await navigated;
  expect(new URL(page.url()).searchParams.get("look") === "crt", `url ${page.url()}`);
  await waitEnd(page);
  const l = await checkLayout(page, "look=crt from the menu", "crt");
  expect(l.drawn, "the crt look not drawn");
  expect(await page.$eval('#screenMenu select[data-setting="look"]', e => e.value) === "crt",
    "the menu does not show the choice");
  const back = page.waitForNavigation();
  await page.click("#screenMenu summary");
  await page.select('#screenMenu select[data-setting="look"]', "flat");
  await back;
  const q = new URL(page.url()).searchParams;
  expect(!q.has("look") && q.get("program") === "dots" && q.get("time") === "12:00:00.00",
    `url ${page.url()}`);
  await page.close();
});

// rate=display: each refresh held for the same whole number of the display's frames (one
// at headless Chromium's 60 Hz), every refresh seen once and in order, and the whole
// scroller run longer by the ratio the player names.
await check("rate=display: a whole scroller run at the display's rate, each refresh seen once", async () => {
  const page = await open({ program: "scroller", clock: "real", rate: "display" }, () => {
    // What each of the display's frames shows: the newest refresh put on the canvas.
    window.seen = [];
    const frame = () => {
      const p = window.vgademoRun?.presents;
      if (p?.length) window.seen.push(p.at(-1)[0]);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  // The player names the display's rate and the speed it gives, as the title does.
  await page.waitForFunction(() => /Hz: speed/.test(document.title), { timeout: 30000 });
  const { status, title } = await page.evaluate(() => ({ title: document.title,
    status: document.getElementById("status").textContent }));
  expect(/^scroller \([\d.]+ Hz: speed [\d.]+\)$/.test(title) &&
         status === "running, " + title.slice(10, -1), `title '${title}', player '${status}'`);
  const end = await waitEnd(page, 180000);
  expect(end.code === 0, `exit ${end.code}`);
  const { shown, seen } = await page.evaluate(() => ({
    shown: vgademoRun.presents.slice(1), seen: window.seen }));
  const hz = Number(/([\d.]+) Hz/.exec(title)[1]);  // the rate the run followed
  const steps = shown.slice(1).map((p, i) => p[0] - shown[i][0]);
  expect(steps.every(s => s === 1), `refreshes not presented: steps ${[...new Set(steps)]}`);
  const perRefresh = [1, 2, 3, 4].reduce((b, n) =>
    Math.abs(hz / n - 70.086) < Math.abs(hz / b - 70.086) ? n : b, 1);
  // The frames while it ran (past the first second): each refresh on perRefresh frames
  // one after the other, then the next.
  const first = seen.findIndex(i => i >= 70), last = seen.indexOf(shown.at(-1)[0]);
  const runs = [];
  for (let i = first; i < last; ++i) {
    if (i > first && seen[i] === seen[i - 1]) ++runs.at(-1).frames;
    else runs.push({ refresh: seen[i], frames: 1 });
  }
  // None left unseen or out of order; one shown a frame longer only where the busy host
  // made a present late for its frame.
  const skipped = runs.slice(1).filter((r, i) => r.refresh !== runs[i].refresh + 1);
  expect(!skipped.length, `refreshes never seen: ${JSON.stringify(skipped.slice(0, 5))}`);
  const uneven = runs.slice(1, -1).filter(r => r.frames !== perRefresh).length;
  expect(uneven <= runs.length / 10,
    `${uneven} of ${runs.length} refreshes not on ${perRefresh} frames: ` +
    JSON.stringify(runs.filter(r => r.frames !== perRefresh).slice(0, 5)));
  const speed = hz / perRefresh / 70.086;
  const wall = (shown.at(-1)[1] - shown[0][1]) / 1000;
  const virtual = (shown.at(-1)[0] - shown[0][0]) / 70.086;
  // Late frames only make it longer (the next is due after the frame it was shown at).
  expect(wall * speed / virtual > 0.98 && wall * speed / virtual < 1.08,
    `${wall.toFixed(2)} s for ${virtual.toFixed(2)} s at speed ${speed.toFixed(3)}`);
  console.log(`      ${hz.toFixed(2)} Hz, ${perRefresh} frames each: ${wall.toFixed(2)} s for ` +
              `${virtual.toFixed(2)} s of the run, ${uneven} of ${runs.length} refreshes uneven`);
  await page.close();
});

await check("real clock: 70.086 refreshes a second, none skipped; P holds; F12 saves; F 8x; " +
  "F11 fullscreen and back; Esc 130; Save PNG after it",
  async () => {
    const page = await open({ program: "scroller", clock: "real" });
    await page.waitForFunction(() => vgademoRun.presents.length > 0, { timeout: 30000 });
    await sleep(3500);
    const shown = (await presents(page)).slice(1);  // the first is the opening black screen
    const steps = shown.slice(1).map((p, i) => p[0] - shown[i][0]);
    expect(steps.every(s => s === 1), `refreshes skipped: steps ${[...new Set(steps)]}`);
    // The rate is the slope of the moments shown against the refresh numbers (least
    // squares), so that one late timer at either end does not decide it.
    const n = shown.length, mi = shown.reduce((a, p) => a + p[0], 0) / n;
    const mt = shown.reduce((a, p) => a + p[1], 0) / n;
    const slope = shown.reduce((a, p) => a + (p[0] - mi) * (p[1] - mt), 0) /
                  shown.reduce((a, p) => a + (p[0] - mi) ** 2, 0);
    const rate = 1000 / slope;
    expect(Math.abs(rate / 70.086 - 1) < 0.01, `${rate.toFixed(3)} refreshes a second`);
    console.log(`      ${rate.toFixed(3)} refreshes a second over ${shown.length} refreshes`);

    await page.keyboard.press("p");
    await sleep(300);
    const held = await canvasPixels(page);
    const heldCount = (await presents(page)).length;
    expect((await page.title()).includes("paused"), `title '${await page.title()}' while paused`);
    await sleep(1000);
    expect((await presents(page)).length === heldCount, "refreshes shown while paused");
    expect((await canvasPixels(page)).rgb.equals(held.rgb), "the picture moved while paused");
    const saved = await download(() => page.keyboard.press("F12"));
    expect(saved.name === "scroller-001.png", `F12 saved ${saved.name}`);
    samePicture(saved.picture, held, "F12 while paused");
    await page.keyboard.press("p");
    await sleep(300);
    expect((await presents(page)).length > heldCount, "no refresh after the pause was lifted");

    await page.keyboard.down("f");
    await sleep(200);
    const a = (await presents(page)).at(-1);
    await sleep(800);
    const b = (await presents(page)).at(-1);
    const title = await page.title();
    await page.keyboard.up("f");
    const fast = (b[0] - a[0]) / ((b[1] - a[1]) / 1000);
    console.log(`      ${(fast / 70.086).toFixed(2)}x with F held`);
    expect(fast > 70.086 * 6, `${fast.toFixed(1)} refreshes a second with F held`);
    expect(title.includes("8x"), `title '${title}' with F held`);

    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement?.id === "player", { timeout: 5000 });
    await page.keyboard.press("F11");
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });

    await page.keyboard.press("Escape");
    const end = await waitEnd(page, 10000);
    expect(end.code === 130 && end.ended === "130" && end.status === "stopped (130)" && end.again,
      `after Esc: ${JSON.stringify(end)}`);
    // What the run left: the picture the canvas still shows.
    const after = await download(() => page.click("#save"));
    expect(after.name === "scroller-002.png", `Save PNG after the end saved ${after.name}`);
    samePicture(after.picture, await canvasPixels(page), "Save PNG after Esc");
    await page.close();
  });

await check("a hidden tab holds the run and a shown one goes on without racing; the title " +
  "names the speed", async () => {
  const page = await open({ program: "scroller", clock: "real", speed: "2" });
  await page.waitForFunction(() => vgademoRun.presents.length > 10, { timeout: 30000 });
  expect(await page.title() === "scroller (speed 2)", `title '${await page.title()}'`);
  const setHidden = hidden => page.evaluate(h => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await sleep(300);
  const count = (await presents(page)).length;
  await sleep(1000);
  expect((await presents(page)).length === count, "refreshes shown while hidden");
  await setHidden(false);
  await sleep(1000);
  const after = (await presents(page)).slice(count);
  // No burst of refreshes to make up for the second held: at most a second's worth.
  expect(after.length > 50 && after.length < 80, `${after.length} refreshes in the second after`);
  await page.keyboard.press("Escape");
  await waitEnd(page, 10000);
  await page.close();
});

// Bad settings: the native message, word for word but for the setting's name, which is
// the address's (speed, not VGADEMO_SPEED), and 64.
const badCases = [
  [{ program: "scroller", speed: "fast" }, { VGADEMO_SPEED: "fast" }],
  [{ program: "dots", time: "25:00:00.00" }, { VGADEMO_TIME: "25:00:00.00" }],
  [{ program: "triangles", adapter: "svga" }, { VGADEMO_ADAPTER: "svga" }],
  // Each value's UTF-8 bytes, not each character's low byte (which would be "2" and "ega").
  [{ program: "scroller", speed: "\u0132" }, { VGADEMO_SPEED: "\u0132" }],
  [{ program: "triangles", adapter: "\u0165ga" }, { VGADEMO_ADAPTER: "\u0165ga" }],
];
for (const [query, env] of badCases) {
  await check(`bad setting in the URL: ${new URLSearchParams(query)}`, async () => {
    const r = spawnSync(join(nativeBin, query.program), [],
      { env: { PATH: process.env.PATH, VGADEMO_DISPLAY: "headless", ...env }, encoding: "utf8" });
    expect(r.status === 64, `native exit ${r.status}`);
    const end = await waitEnd(await open(query));
    expect(end.code === 64 && end.ended === "64", `exit ${end.code}`);
    const [variable] = Object.keys(env);
    const name = Object.keys(query).find((q) => q !== "program");
    const said = r.stderr.replace(`${variable} accepts`, `${name} accepts`);
    expect(said !== r.stderr, `native says ${JSON.stringify(r.stderr)}`);
    expect(end.status === said.trim() + " (64)", `status '${end.status}'`);
    expect(end.output === said, `page says ${JSON.stringify(end.output)}, ` +
      `native ${JSON.stringify(r.stderr)}`);
  });
}

// Query names that are no setting: the program's own warning, as for the same variable
// natively, for every name an object inherits too; another spelling of a setting's name is
// refused by the page and does not set it.
await check("query names that are no setting are warned, the object's own names included",
  async () => {
    const names = ["sped", "toString", "constructor", "__proto__", "valueOf", "hasOwnProperty",
                   "build_dir"];
    const r = native("dots", { time: "12:00:00.00", ...Object.fromEntries(names.map(n => [n, "1"])) });
    const warnings = r.stderr.split("\n").filter(l => l.includes("is no setting"));
    expect(warnings.length === names.length - 1, `native warns ${JSON.stringify(r.stderr)}`);
    const query = new URLSearchParams({ program: "dots", clock: "virtual", time: "12:00:00.00" });
    for (const name of [...names, "SPEED"]) query.append(name, name === "SPEED" ? "0.001" : "1");
    const page = await browser.newPage();
    await page.goto(url + "?" + query);
    const end = await waitEnd(page);
    expect(end.code === r.code, `exit ${end.code}, native ${r.code}`);
    const lines = end.output.split("\n");
    expect(lines.includes("vgademo: the page takes no SPEED; did you mean speed?"),
      `page says ${JSON.stringify(end.output)}`);
    // build_dir is a script's variable natively, and only a misspelling in the page.
    const pageWarnings = lines.filter(l => l.includes("is no setting"));
    expect(JSON.stringify(pageWarnings.filter(l => !l.includes("BUILD_DIR")).sort()) ===
           JSON.stringify(warnings.sort()) && pageWarnings.some(l => l.includes("VGADEMO_BUILD_DIR")),
      `page warns ${JSON.stringify(pageWarnings)}, native ${JSON.stringify(warnings)}`);
    // SPEED at 0.001 would leave another picture.
    samePicture(await canvasPixels(page), r.picture, "the last picture");
    await page.close();
  });

// The console adds what comes in a turn at once: a long refused value is written in as
// few changes to the page at twice the length. (The query is put in place before the page
// reads it: a server need not take a URL that long.)
await check("the console draws a long output in a few changes, however long", async () => {
  const changes = [];
  for (const size of [16384, 32768]) {
    const value = "x".repeat(size);
    const r = spawnSync(join(nativeBin, "scroller"), [], { env: { PATH: process.env.PATH,
      VGADEMO_DISPLAY: "headless", VGADEMO_SPEED: value }, encoding: "utf8" });
    const page = await browser.newPage();
    page.on("pageerror", e => console.log("  page error:", e.message));
    await page.evaluateOnNewDocument(search => {
      history.replaceState(null, "", search);
      window.consoleChanges = 0;
      document.addEventListener("DOMContentLoaded", () => new MutationObserver(records => {
        window.consoleChanges += records.length;
      }).observe(document.getElementById("console"),
        { childList: true, characterData: true, subtree: true }));
    }, "?" + new URLSearchParams({ program: "scroller", speed: value }));
    await page.goto(url);
    const end = await waitEnd(page);
    // The page names the setting as its address does.
    const said = r.stderr.replace("VGADEMO_SPEED accepts", "speed accepts");
    expect(end.code === 64 && end.output === said, `${size}: exit ${end.code}, ` +
      `${end.output.length} bytes said, native ${said.length}`);
    await page.evaluate(() => new Promise(r => setTimeout(r, 0)));
    const shown = await page.evaluate(() => document.getElementById("console").textContent);
    expect(shown === said, `${size}: the console shows ${shown.length} bytes`);
    changes.push(await page.evaluate(() => window.consoleChanges));
    await page.close();
  }
  expect(changes[1] <= changes[0] && changes[0] < 10, `changes to the console: ${changes}`);
});

await check("outputs to files are refused in the browser with a clear message and 64", async () => {
  for (const name of ["screenshot", "record"]) {
    const end = await waitEnd(await open({ program: "dots", [name]: "out.gif" }));
    expect(end.code === 64, `${name}: exit ${end.code}`);
    expect(end.output.includes(`${name} writes files`) && end.output.includes("browser"),
      `${name}: says ${JSON.stringify(end.output)}`);
  }
});

// What the programs write (run-time error reports, the BGI error line) shows under the
// canvas as natively, with the exit code.
const consoleCases = [
  ["a missing picture", "picture", {}, 2, "Runtime error 002",
    () => { window.beforeRun = fs => fs.unlink("/disk/#mydemo/yot.bmp"); }, drive => {
      rmSync(join(drive, "#mydemo", "yot.bmp"));
    }],
  ["no graphics adapter", "dots", { adapter: "none" }, 1, "BGI Error", null, null],
];
for (const [what, program, settings, code, start, beforeRun, prepare] of consoleCases) {
  await check(`${what}: the native output word for word, and ${code}`, async () => {
    const drive = driveWith(readFileSync(join(disk, "#mydemo", "yot.bmp")));
    if (prepare) prepare(drive);
    const want = native(program, settings, drive);
    const page = await open({ program, clock: "virtual", ...settings }, beforeRun);
    const end = await waitEnd(page);
    const output = want.stdout + want.stderr;
    expect(end.code === code && want.code === code, `exit ${end.code}, native ${want.code}`);
    expect(end.ended === String(code) && end.status === `${output.trim().split("\n").at(-1)} (${code})`,
      `status '${end.status}'`);
    expect(end.output.startsWith(start) && end.output === output,
      `page says ${JSON.stringify(end.output)}, native ${JSON.stringify(output)}`);
    await page.close();
  });
}

// A picture of our own: the bundled one upside down in its rows and with its palette
// turned, so neither a stale copy nor the bundled file can pass.
const bundled = readFileSync(join(disk, "#mydemo", "yot.bmp"));
const own = Buffer.from(bundled);
const pixelStart = own.readUInt32LE(10);
for (let i = 54; i + 3 < pixelStart; i += 4) [own[i], own[i + 2]] = [own[i + 2], own[i]];
own.subarray(pixelStart).reverse();

await check("a dropped BMP shows the same pixels as a native run on a drive holding it", async () => {
  const want = native("picture", {}, driveWith(own));
  const page = await open({ program: "picture", clock: "virtual" });
  await waitEnd(page);
  await page.evaluate(bytes => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(bytes), c => c.charCodeAt(0))], "mine.bmp"));
    const stage = document.getElementById("stage");
    stage.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, own.toString("base64"));
  await page.waitForFunction(() => vgademoRun.number === 2, { timeout: 10000 });
  const end = await waitEnd(page);
  expect(end.output.startsWith("vgademo: C:\\#mydemo\\yot.bmp is mine.bmp (65078 bytes)"),
    `page says ${JSON.stringify(end.output)}`);
  expect(end.code === want.code, `exit ${end.code}, native ${want.code}`);
  samePicture(await canvasPixels(page), want.picture, "dropped picture");
});

await check("a picked BMP that is too short: 100 as natively", async () => {
  const short = join(work, "short.bmp");
  writeFileSync(short, bundled.subarray(0, 2000));
  const want = native("picture", {}, driveWith(bundled.subarray(0, 2000)));
  const page = await open({ program: "picture", clock: "virtual" });
  await waitEnd(page);
  await (await page.$("#bmp")).uploadFile(short);
  await page.waitForFunction(() => vgademoRun.number === 2, { timeout: 10000 });
  const end = await waitEnd(page);
  expect(end.code === 100 && want.code === 100, `exit ${end.code}, native ${want.code}`);
  expect(end.output.endsWith(want.stderr), `page says ${JSON.stringify(end.output)}, ` +
    `native ${JSON.stringify(want.stderr)}`);
});

// ---- the player in every hand ----------------------------------------------------------

// Where the picture and each shown control are, against the viewport.
async function inView(page, what) {
  const r = await page.evaluate(() => {
    const box = e => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom, b.width, b.height]; };
    const shown = [...document.querySelectorAll("#bar > *")].filter(e => e.offsetParent !== null);
    return { w: innerWidth, h: innerHeight, scrollY, canvas: box(document.getElementById("screen")),
      status: box(document.getElementById("status")),
      controls: shown.map(e => [e.id, ...box(e)]) };
  });
  const inside = ([l, t, rr, b]) => l >= -0.5 && t >= -0.5 && rr <= r.w + 0.5 && b <= r.h + 0.5;
  expect(inside(r.canvas), `${what}: the picture ${r.canvas.slice(0, 4)} outside ${r.w}x${r.h}`);
  expect(inside(r.status), `${what}: the state ${r.status.slice(0, 4)} outside ${r.w}x${r.h}`);
  for (const [id, ...b] of r.controls) {
    expect(inside(b), `${what}: #${id} ${b.slice(0, 4)} outside ${r.w}x${r.h}`);
    expect(b[4] >= 44 && b[5] >= 44, `${what}: #${id} is ${b[4]}x${b[5]} CSS px`);
  }
  return r;
}
const stateOf = page => page.evaluate(() => document.getElementById("status").dataset.state);
async function waitState(page, name, timeout = 10000) {
  await page.waitForFunction(n => document.getElementById("status").dataset.state === n,
    { timeout, polling: 20 }, name);
}
async function touch(page, selector) {
  const b = await (await page.$(selector)).boundingBox();
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}

// The module names its state (page.state) at each change; without that no S reaches a
// live screen that has one, and the step cases could not be believed.
async function toldState(page) {
  expect(await page.evaluate(() => vgademoRun.toldState),
    "the module did not name its state (page.state)");
}
// The refresh shown last.
const lastShown = page => page.evaluate(() => vgademoRun.presents.at(-1)[0]);
// Paused: `act` steps, and exactly one refresh more is shown, and no other after it.
async function stepOne(page, act, what) {
  await toldState(page);
  const before = await lastShown(page);
  await act();
  await page.waitForFunction(b => vgademoRun.presents.at(-1)[0] !== b, { timeout: 5000, polling: 10 },
    before).catch(() => { throw new Error(`${what}: no refresh after the step from ${before}`); });
  await sleep(250);
  const after = await lastShown(page);
  expect(after === before + 1, `${what}: a step went from refresh ${before} to ${after}`);
  expect(await stateOf(page) === "paused", `${what}: a step left the pause`);
}

for (const [what, width, height] of [["phone portrait", 390, 844], ["phone landscape", 844, 390]]) {
  await check(`${what}, by touch: start, pause, step, hold fast-forward, stop, play again; all ` +
    "in view", async () => {
    const page = await browser.newPage();
    page.on("pageerror", e => console.log("  page error:", e.message));
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
    await page.goto(url);
    await touch(page, 'a[data-program="scroller"]');
    await page.waitForNavigation({ waitUntil: "load" }).catch(() => {});
    await waitState(page, "running", 30000);
    await page.waitForFunction(() => vgademoRun.presents.length > 5, { timeout: 10000 });
    await inView(page, `${what} running`);
    expect(await page.$eval("#help", e => e.hidden), "the key help shows on a touch screen alone");

    await touch(page, "#pause");
    await waitState(page, "paused");
    await inView(page, `${what} paused`);
    await sleep(200);
    await stepOne(page, () => touch(page, "#step"), `${what}, a tap on Step`);
    // The speed by touch, shown in the player and the title alike.
    await touch(page, "#faster");
    await page.waitForFunction(() => document.title === "scroller (speed 2, paused)", { timeout: 5000 });
    expect(await page.$eval("#status", e => e.textContent) === "paused, speed 2",
      `after Faster the player says '${await page.$eval("#status", e => e.textContent)}'`);
    await touch(page, "#slower");
    await page.waitForFunction(() => document.title === "scroller (paused)", { timeout: 5000 });
    expect(await page.$eval("#status", e => e.textContent) === "paused",
      `after Slower the player says '${await page.$eval("#status", e => e.textContent)}'`);
    await touch(page, "#pause");
    await waitState(page, "running");

    const fast = await (await page.$("#fast")).boundingBox();
    await page.touchscreen.touchStart(fast.x + fast.width / 2, fast.y + fast.height / 2);
    await waitState(page, "fast");
    const a = (await presents(page)).at(-1);
    await sleep(700);
    const b = (await presents(page)).at(-1);
    await inView(page, `${what} fast`);
    await page.touchscreen.touchEnd();
    await waitState(page, "running");
    const rate = (b[0] - a[0]) / ((b[1] - a[1]) / 1000);
    expect(rate > 70.086 * 6, `${rate.toFixed(1)} refreshes a second while held`);

    await touch(page, "#stop");
    await waitState(page, "ended");
    const r = await inView(page, `${what} ended`);
    expect(await page.$eval("#status", e => e.textContent) === "stopped (130)", "not stopped (130)");
    expect(r.controls.some(c => c[0] === "again") && r.controls.some(c => c[0] === "next"),
      "no Play again and Next at the end");
    await touch(page, "#again");
    await waitState(page, "running");
    await page.waitForFunction(() => vgademoRun.number === 2 && vgademoRun.presents.length > 2,
      { timeout: 10000 });
    await inView(page, `${what} again`);
    await page.close();
  });
}

// Slower and Faster by mouse, while paused: the player and the title name the speed, and
// each step draws that much: dots at 0.01 puts about 36 pixels a refresh, and the drawing
// per refresh follows the speed (well below one of its steps a refresh, where a dot moved
// twice would count once). F1 shows the module's key list in the player.
await check("Slower and Faster by mouse: the speed shown, and each step draws at that speed; " +
  "F1 shows the key list and hides it", async () => {
  const page = await open({ program: "dots", clock: "real", speed: "0.01" });
  await page.setViewport({ width: 1366, height: 768 });  // where the list once took the room
  await waitState(page, "running", 30000);
  // Past the box and the first dots (about a second at 0.01): the dots are moving.
  await page.waitForFunction(() => vgademoRun.presents.length > 120, { timeout: 20000 });
  // F1 shows the module's list over the picture, moving neither it nor the buttons; F1
  // again hides it.
  const boxes = () => page.evaluate(() => ["screen", "bar"].map(id =>
    JSON.stringify(document.getElementById(id).getBoundingClientRect())).join(" "));
  const before = await boxes();
  await page.keyboard.press("F1");
  await page.waitForFunction(() => vgademoRun.keysShown && hintLit() > 2000, { timeout: 5000 });
  await sleep(100);
  expect(await boxes() === before, `F1's list moved the picture or the buttons`);
  await page.keyboard.press("F1");
  await page.waitForFunction(() => !vgademoRun.keysShown && hintLit() === 0, { timeout: 5000 });
  await page.click("#pause");
  await waitState(page, "paused");
  const status = () => page.$eval("#status", e => e.textContent);
  // The pixels one step changes, over a few steps.
  const drawn = async what => {
    let changed = 0;
    for (let i = 0; i < 4; ++i) {
      await page.evaluate(() => {
        const c = document.getElementById("screen");
        window.heldPixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      });
      await stepOne(page, () => page.click("#step"), what);
      changed += await page.evaluate(() => {
        const c = document.getElementById("screen");
        const now = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let k = 0; k < now.length; k += 4)
          if (now[k] !== heldPixels[k] || now[k + 1] !== heldPixels[k + 1] ||
              now[k + 2] !== heldPixels[k + 2]) ++n;
        return n;
      });
    }
    return changed / 4;
  };
  const at = async (button, times, speed) => {
    for (let i = 0; i < times; ++i) await page.click(button);
    await page.waitForFunction(t => document.title === t, { timeout: 5000 },
      `dots (speed ${speed}, paused)`).catch(async () => {
      throw new Error(`after ${times} ${button}: title '${await page.title()}'`); });
    expect(await status() === `paused, speed ${speed}`, `the player says '${await status()}'`);
    return drawn(`speed ${speed}`);
  };
  expect(await status() === "paused, speed 0.01", `the player says '${await status()}'`);
  const slow = await drawn("speed 0.01");
  const faster = await at("#faster", 2, "0.04");
  const slower = await at("#slower", 3, "0.005");
  console.log(`      pixels a step: ${slow} at 0.01, ${faster} at 0.04, ${slower} at 0.005`);
  expect(slow > 20 && slow < 60, `${slow} pixels a step at 0.01`);
  expect(faster / slow > 3 && faster / slow < 5, `${faster} pixels a step at 0.04, ${slow} at 0.01`);
  expect(slow / slower > 1.5 && slow / slower < 2.7, `${slower} pixels a step at 0.005, ${slow} at 0.01`);
  await page.click("#pause");
  await waitState(page, "running");
  expect(await status() === "running, speed 0.005", `running, the player says '${await status()}'`);
  await page.click("#stop");
  const end = await waitEnd(page, 10000);
  expect(end.code === 130 && end.status === "stopped (130)", `ended ${JSON.stringify(end)}`);
  await page.close();
});

await check("laptop 1366x768: the whole picture and the ended state in view", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(url + "?program=picture&clock=virtual&time=12:00:00.00");
  await waitEnd(page);
  await inView(page, "laptop ended");
  expect(await page.$eval("#status", e => e.textContent) === "finished (0)", "not finished (0)");
  expect(!(await page.$eval("#help", e => e.hidden)), "no key help beside a keyboard");
  await page.close();
});

// The layout from the frame, at the sizes people have: the picture takes the share of the
// frame's width or height the table names (the README's iframe: all of its width), no
// control lies over it, all is in view and each control at least 44 px. F1's list fits
// whole over the picture (a band of text for each of its lines) and moves nothing.
const frameCases = [
  ["320x480 by touch", { width: 320, height: 480, hasTouch: true, isMobile: true }, { wide: 0.95 }],
  ["phone portrait", { width: 390, height: 844, hasTouch: true, isMobile: true }, { wide: 0.96 }],
  ["phone portrait at 2.625x", { width: 412, height: 860, hasTouch: true, isMobile: true,
    deviceScaleFactor: 2.625 }, { wide: 0.88 }],  // 3x, the whole factor within a tenth of the fill
  ["phone landscape", { width: 844, height: 390, hasTouch: true, isMobile: true }, { tall: 0.95 }],
  ["the README's iframe, 640x560", { width: 640, height: 560 }, { wide: 1 }, "iframe"],
  ["laptop", { width: 1366, height: 768 }, { tall: 0.9 }],
  ["laptop at 2x", { width: 1440, height: 900, deviceScaleFactor: 2 }, { tall: 0.88 }],
];
// The boxes of the picture, the stage, the controls and the frame, in CSS pixels.
const boxesOf = frame => frame.evaluate(() => {
  const box = e => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
  const look = document.getElementById("look"), shown = look.hidden ? document.getElementById("screen") : look;
  const d = devicePixelRatio, drawn = !look.hidden && seat.drawn;
  const s = document.getElementById("stage").getBoundingClientRect();
  const picture = drawn ? [s.left + drawn[0] / d, s.top + drawn[1] / d, s.left + (drawn[0] + drawn[2]) / d,
    s.top + (drawn[1] + drawn[3]) / d] : box(shown);
  const controls = [...document.querySelectorAll("#bar > *, #status, #side > form, #side > label")]
    .filter(e => e.offsetParent !== null).map(e => [e.id || e.tagName, ...box(e)]);
  return { w: innerWidth, h: innerHeight, picture, stage: box(document.getElementById("stage")),
           controls, arrangement: vgademoRun.arrangement };
});
// The rows of F1's list over the picture that hold text, as bands one after the other.
const hintBands = frame => frame.evaluate(() => {
  const c = document.getElementById("hint"), d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let bands = 0, inside = false;
  for (let y = 0; y < c.height; ++y) {
    let lit = false;
    for (let x = 0; x < c.width && !lit; ++x) lit = d[(y * c.width + x) * 4] > 200 && d[(y * c.width + x) * 4 + 3] > 200;
    if (lit && !inside) ++bands;
    inside = lit;
  }
  return bands;
});
for (const [what, viewport, share, how] of frameCases) {
  await check(`the layout from its frame: ${what}`, async () => {
    const page = await newPage();
    const run = "?program=scroller&clock=real" + (how === "iframe" ? "&embed=1" : "");
    let frame = page;
    if (how === "iframe") {
      await page.setViewport({ width: 900, height: 800 });
      await page.goto(url);
      await page.evaluate((src, w, h) => {
        document.body.innerHTML = `<iframe id="f" width="${w}" height="${h}" style="border: 0" ` +
          `src="${src}" allow="fullscreen"></iframe>`;
      }, run, viewport.width, viewport.height);
      await page.waitForFunction(() => document.getElementById("f").contentWindow.vgademoRun);
      frame = page.frames().find(f => f.url().includes("embed=1"));
      await frame.evaluate(() => window.focus());
    } else {
      await page.setViewport(viewport);
      await page.goto(url + run);
    }
    await waitState(frame, "running", 30000);
    await page.keyboard.press("p");
    await waitState(frame, "paused");
    await frame.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
    // The module draws a smooth picture for the stage it was told of, a refresh later.
    await frame.waitForFunction(() => document.getElementById("look").hidden || !seat.drawn ||
      JSON.stringify(seat.drawn) === JSON.stringify([seat.place.x, seat.place.y, seat.place.w, seat.place.h]),
      { timeout: 5000 });
    const b = await boxesOf(frame), text = `${what} (${b.arrangement}): ${JSON.stringify(b)}`;
    const [l, t, r, bottom] = b.picture;
    if (share.wide) expect((r - l) / b.w >= share.wide - 1e-6, `the picture takes ${((r - l) / b.w).toFixed(3)} ` +
      `of the width, not ${share.wide}, ${text}`);
    if (share.tall) expect((bottom - t) / b.h >= share.tall, `the picture takes ${((bottom - t) / b.h).toFixed(3)} ` +
      `of the height, not ${share.tall}, ${text}`);
    const [sl, st, sr, sb] = b.stage;
    for (const [id, cl, ct, cr, cb] of b.controls)
      expect(cr <= sl + 0.5 || cl >= sr - 0.5 || cb <= st + 0.5 || ct >= sb - 0.5, `#${id} over the picture, ${text}`);
    await inView(frame, what);

    // F1: the whole list, every line of it, and nothing moved.
    const before = JSON.stringify(await boxesOf(frame));
    await page.keyboard.press("F1");
    await frame.waitForFunction(() => vgademoRun.keysShown && hintLit() > 500, { timeout: 5000 });
    await sleep(150);
    const lines = (await frame.evaluate(() => vgademoRun.keysText)).split("\n").filter(Boolean).length;
    const bands = await hintBands(frame);
    expect(bands === lines, `F1's list shows ${bands} bands of text for its ${lines} lines, ${text}`);
    expect(JSON.stringify(await boxesOf(frame)) === before, `F1 moved the picture or the controls, ${text}`);
    await page.keyboard.press("F1");
    await frame.waitForFunction(() => !vgademoRun.keysShown && hintLit() === 0, { timeout: 5000 });
    expect(JSON.stringify(await boxesOf(frame)) === before, `F1 again moved them, ${text}`);

    await page.keyboard.press("Escape");
    await waitState(frame, "ended");
    await inView(frame, `${what}, ended`);
    await page.close();
  });
}

// The picture program's own controls: the picture input and the save choice each with a
// visible label, at least 44 px; a picture it refuses gets one line of what a picture
// must be beside the program's own.
await check("the picture input and the save choice are labelled and 44 px; a refused picture " +
  "says what a picture must be", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 320, height: 480, hasTouch: true, isMobile: true });
  await page.goto(url + "?program=picture&clock=virtual");
  await waitEnd(page);
  const labelled = selector => page.$eval(selector, e => {
    const label = e.closest("label"), b = (label || e).getBoundingClientRect(), i = e.getBoundingClientRect();
    return { text: label ? label.textContent.replace(/\s+/g, " ").trim() : "",
             w: b.width, h: b.height, iw: i.width, ih: i.height, shown: e.offsetParent !== null };
  });
  const pick = await labelled("#bmp");
  expect(pick.shown && /picture/i.test(pick.text) && pick.w >= 44 && pick.h >= 44 && pick.ih >= 44,
    `the picture input: ${JSON.stringify(pick)}`);
  await touch(page, "#screenMenu summary");
  await page.waitForFunction(() => document.querySelector("#screenMenu div").style.top !== "");
  const save = await labelled("#capture");
  expect(save.shown && /^Save PNG as/.test(save.text) && save.ih >= 44 && save.iw >= 44,
    `the save choice: ${JSON.stringify(save)}`);
  const menu = await page.$eval("#screenMenu div", e => { const b = e.getBoundingClientRect();
    return [b.left, b.top, b.right, b.bottom, innerWidth, innerHeight]; });
  expect(menu[0] >= 0 && menu[1] >= 0 && menu[2] <= menu[4] && menu[3] <= menu[5], `the menu at ${menu}`);
  await touch(page, "#screenMenu summary");

  const cases = [["short.bmp", bundled.subarray(0, 2000), 100, /^short\.bmp is 2000 bytes: a picture must be/],
    // Read as the program reads it, a picture all the same; the line says what it is not.
    ["wide.bmp", (() => { const b = Buffer.from(bundled); b.writeInt32LE(640, 18); return b; })(), 0,
     /^wide\.bmp is 640 x 200 in 8-bit colour: a picture must be a BMP of 320 x 200 in 256 colours/]];
  for (const [name, bytes, code, says] of cases) {
    const file = join(work, name);
    writeFileSync(file, bytes);
    const number = await page.evaluate(() => vgademoRun.number);
    await (await page.$("#bmp")).uploadFile(file);
    await page.waitForFunction(n => vgademoRun.number === n + 1, { timeout: 10000 }, number);
    const end = await waitEnd(page);
    const meaning = await page.$eval("#meaning", e => e.textContent);
    expect(end.code === code && says.test(meaning), `${name}: exit ${end.code}, beside it ${JSON.stringify(meaning)}`);
    await inView(page, `${name} refused`);
  }
  await page.close();
});

// The start page names how long each runs, as the runs take; Play all four runs them in
// the table's order, each after the other, as vgademo demo does.
await check("the start page: each program's length as its run takes it, and all four in order", async () => {
  const page = await open({});
  // What each shows, in its own line, as `vgademo list` names it.
  const summaries = await page.$$eval("#tiles .summary", ss => ss.map(e => e.textContent));
  expect(JSON.stringify(summaries) === JSON.stringify(programs.map(p =>
    readFileSync(join(nativeBin, `${p}.summary`), "utf8").trim())), `the tiles say ${summaries}`);
  const said = await page.evaluate(() => ({
    intro: document.getElementById("intro").textContent.replace(/\s+/g, " "),
    all: document.getElementById("all").getAttribute("href"),
    lengths: [...document.querySelectorAll("#tiles a")].map(a => a.querySelector(".length").textContent) }));
  let total = 0;
  for (const [i, program] of programs.entries()) {
    const run = await open({ program, clock: "virtual", time: "12:00:00.00" });
    await waitEnd(run);
    const length = await run.evaluate(() => vgademoRun.length);
    total += length;
    expect(Math.abs(Number.parseFloat(said.lengths[i]) - length) < 0.05, `${program}: the tile says ` +
      `${said.lengths[i]}, the run takes ${length} s`);
    await run.close();
  }
  expect(said.intro.includes(`${Math.round(total)} s in all`), `the page says ${JSON.stringify(said.intro)}, ` +
    `the runs take ${total} s`);
  expect(said.all === `?program=${programs[0]}&demo=1`, `Play all four is ${said.all}`);
  // Through all four, each on its own page.
  const seen = [];
  page.on("framenavigated", f => { if (f === page.mainFrame()) seen.push(new URL(f.url()).searchParams.get("program")); });
  await page.goto(url + `?program=${programs[0]}&demo=1&clock=virtual&time=12:00:00.00`);
  await page.waitForFunction(last => new URLSearchParams(location.search).get("program") === last &&
    window.vgademoRun?.code !== null, { timeout: 120000, polling: 100 }, programs.at(-1));
  const end = await waitEnd(page);
  expect(JSON.stringify(seen) === JSON.stringify(programs) && end.code === 0, `went through ${seen}, ` +
    `the last ended ${end.code}`);
  expect(await page.$eval("#next", a => a.getAttribute("href")).then(h => !h.includes("demo")),
    "after the last, Next plays on in the demo");
  await page.close();
});

await check("a slow link: the bytes loaded are shown before the first picture", async () => {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40,
    downloadThroughput: 250 * 1024, uploadThroughput: 64 * 1024 });
  await page.goto(url + "?program=dots&clock=virtual", { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => /module [1-9][\d,]* of [\d,]+ bytes, drive [\d,]+ of [\d,]+ bytes/
    .test(document.getElementById("status").textContent) && vgademoRun.presents.length === 0 &&
    document.getElementById("overlay").textContent !== "", { timeout: 20000, polling: 20 });
  const end = await waitEnd(page);
  expect(end.code === 0, `exit ${end.code}`);
  await page.close();
});

await check("opened from file://: one line saying to serve it, and no 70", async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(site, "index.html")).href + "?program=dots");
  await sleep(1500);
  const r = await page.evaluate(() => ({ code: vgademoRun.code, output: vgademoRun.output,
    line: document.getElementById("unserved").textContent.replace(/\s+/g, " ").trim(),
    shown: !document.getElementById("unserved").hidden,
    overlay: document.getElementById("overlay").textContent }));
  expect(r.shown && r.line.includes("served over http") && r.line.includes("scripts/web.sh --serve") &&
    r.line.includes("any static server"), `says ${JSON.stringify(r)}`);
  expect(r.code !== 70 && !/fetch/i.test(r.output + r.overlay), `ended ${JSON.stringify(r)}`);
  await page.close();
});

await check("in a host page's iframe: a message at each state, each command obeyed", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url);  // the host, on the same server
  await page.evaluate(() => {
    document.body.innerHTML = '<iframe id="f" width="480" height="420" src="?program=scroller&embed=1"></iframe>';
    window.got = [];
    addEventListener("message", e => { if (e.data?.type === "vgademo") got.push(e.data); });
    window.send = command => document.getElementById("f").contentWindow.postMessage(
      { type: "vgademo", command }, "*");
  });
  const saw = (state, code = null) => page.waitForFunction((s, c) => got.some(m => m.state === s &&
    m.code === c), { timeout: 30000, polling: 20 }, state, code);
  await saw("loading");
  await saw("running");
  const frame = page.frames().find(f => f.url().includes("embed=1"));
  const l = await frame.evaluate(() => ({ top: getComputedStyle(document.getElementById("top")).display,
    w: innerWidth, h: innerHeight, c: document.getElementById("screen").getBoundingClientRect().bottom,
    bar: document.getElementById("bar").getBoundingClientRect().bottom }));
  expect(l.top === "none" && l.c <= l.h && l.bar <= l.h, `the player alone in its frame: ${JSON.stringify(l)}`);
  await page.evaluate(() => send("pause"));
  await saw("paused");
  await sleep(200);
  await stepOne(frame, () => page.evaluate(() => send("step")), "the host's step");
  const shot = await download(() => page.evaluate(() => send("screenshot")));
  expect(shot.name === "scroller-001.png", `screenshot ${shot.name}`);
  await page.evaluate(() => { got.length = 0; send("resume"); });
  await saw("running");
  await page.evaluate(() => send("stop"));
  await saw("ended", 130);
  await page.close();
});

// The hand entry: the dialogue's prompts under the picture, a line at a time from the field,
// Keyboard alone, in each state: Tab and Shift+Tab reach every control shown (never
// losing focus to the page's body), the focus always shows, and each control works by
// its key; F held is fast-forward, so Tab stays the browser's.
async function tabWalk(page) {
  const seen = [];
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press("Tab");
    seen.push(await page.evaluate(() => {
      const e = document.activeElement, s = getComputedStyle(e);
      return { id: e.id || e.dataset.program || e.tagName,
               shows: s.outlineStyle !== "none" && parseFloat(s.outlineWidth) >= 2 };
    }));
  }
  return seen;
}
async function focusByTab(page, id) {
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press("Tab");
    if (await page.evaluate(() => document.activeElement.id) === id) return;
  }
  throw new Error(`Tab never reached #${id}`);
}
function walked(seen, want, what) {
  const ids = new Set(seen.map(s => s.id));
  for (const id of want) expect(ids.has(id), `${what}: Tab never reached #${id} (${[...ids]})`);
  for (const s of seen)
    expect(s.shows || s.id === "BODY", `${what}: focus on ${s.id} does not show`);
  // The body only where the walk wraps round (the browser's own stop), once a round.
  const rounds = Math.ceil(seen.length / Math.max(1, ids.size - 1));
  expect(seen.filter(s => s.id === "BODY").length <= rounds, `${what}: focus fell to the body ` +
    `${seen.filter(s => s.id === "BODY").length} times of ${seen.length}`);
}

await check("keyboard alone: every control in reach in each state, focus shown, F held 8x", async () => {
  const page = await open({ program: "dots", clock: "real", speed: "0.02" });
  await page.setViewport({ width: 1366, height: 768 });
  await waitState(page, "running", 30000);
  walked(await tabWalk(page), ["scroller", "pause", "fast", "slower", "faster", "stop",
    "fullscreen", "save", "screenOpen"], "running");
  expect(await stateOf(page) === "running", "Tab changed the run's state");
  await focusByTab(page, "pause");
  await page.keyboard.press("Space");
  await waitState(page, "paused");
  walked(await tabWalk(page), ["pause", "step", "stop", "save"], "paused");
  await focusByTab(page, "step");
  const held = (await presents(page)).length;
  await page.keyboard.press("Enter");
  await page.waitForFunction(n => vgademoRun.presents.length > n, { timeout: 5000 }, held);
  await focusByTab(page, "pause");
  await page.keyboard.press("Enter");
  await waitState(page, "running");
  await page.keyboard.down("f");
  await waitState(page, "fast");
  await page.keyboard.up("f");
  await waitState(page, "running");
  // On a focused control the program's keys still reach the run: Esc stops it.
  await focusByTab(page, "slower");
  await page.keyboard.press("Escape");
  await waitEnd(page, 10000);
  const seen = await tabWalk(page);
  walked(seen, ["again", "next", "fullscreen", "save", "screenOpen"], "ended");
  // The Screen menu opens by its key, the save choice and the settings in it.
  await focusByTab(page, "screenOpen");
  await page.keyboard.press("Enter");
  walked(await tabWalk(page), ["capture", "again"], "the Screen menu open");
  for (const gone of ["pause", "step", "fast", "slower", "faster", "stop"])
    expect(!seen.some(s => s.id === gone), `ended: #${gone} still in reach`);
  const hidden = await page.evaluate(() => ["pause", "step", "fast", "slower", "faster", "stop"]
    .filter(id => !document.getElementById(id).hidden));
  expect(hidden.length === 0, `ended: ${hidden} still shown`);
  await focusByTab(page, "again");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => vgademoRun.number === 2, { timeout: 10000 });
  await page.close();

  // The hand entry: the field and its button in reach, a line typed by keys alone.
  const entry = await open({ program: "triangles", action: "1", clock: "virtual" });
  await entry.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000, polling: 20 });
  walked(await tabWalk(entry), ["line", "stop"], "hand entry");
  await focusByTab(entry, "line");
  await entry.keyboard.type("10");
  await entry.keyboard.press("Enter");
  await entry.waitForFunction(() => vgademoRun.linesRead === 1, { timeout: 5000 });
  await entry.close();
});

// The first seconds name F1 over the picture (the page has no terminal), and only there:
// the canvas holds the screen alone, as natively.
await check("the first hint is over the picture, never in it; a wait says so", async () => {
  const page = await open({ program: "triangles", action: "1", clock: "virtual" });
  await page.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000, polling: 20 });
  const lit = await page.evaluate(() => hintLit());
  expect(lit > 50, `${lit} light pixels over the picture`);
  const said = await page.evaluate(() => ({ status: document.getElementById("status").textContent,
    title: document.title, meaning: document.getElementById("meaning").textContent }));
  expect(/type the number/.test(said.status), `the state says ${JSON.stringify(said.status)}`);
  expect(/type a number/.test(said.title), `the title says ${JSON.stringify(said.title)}`);
  expect(/^x\(1\)= asks for the X of corner 1/.test(said.meaning),
    `beside the prompt: ${JSON.stringify(said.meaning)}`);
  await page.close();
  const dots = await open({ program: "dots", clock: "virtual", time: "12:00:00.00" });
  await waitEnd(dots);
  const want = native("dots", { time: "12:00:00.00" });
  samePicture(await canvasPixels(dots), want.picture, "dots under the hint");
  await dots.close();
});

// the key read without echo from the player; the same console bytes and picture as natively.
const handCases = [
  ["1", ["10", "20", "700", "600", "30", "300", "400", "3"], "k"],
  ["2", ["0", "0", "639", "0", "320", "479", "2"], " "],
  ["3", ["100", "400", "500", "450", "300", "20", "0"], "x"],
  ["9", ["4", "x", "5", "14"], ""],
];
for (const [action, lines, key] of handCases) {
  await check(`hand entry, action ${action}: the native console bytes and picture`, async () => {
    const settings = { time: "09:15:00.00" };
    const want = native("triangles", settings, disk,
      { args: [`--front-end-action=${action}`], input: lines.join("\n") + "\n" + key });
    const page = await open({ program: "triangles", action, clock: "virtual", ...settings });
    for (const [i, line] of lines.entries()) {
      await page.waitForFunction(() => vgademoRun.waitingLine || vgademoRun.code !== null,
        { timeout: 20000, polling: 20 });
      await page.type("#line", line);
      await page.keyboard.press("Enter");
      await page.waitForFunction(n => vgademoRun.linesRead === n || vgademoRun.code !== null,
        { timeout: 5000, polling: 20 }, i + 1);
    }
    if (key) {
      await sleep(300);
      await page.keyboard.press(key === " " ? "Space" : key);
    }
    const end = await waitEnd(page);
    const stdout = Buffer.from(await page.evaluate(() => vgademoRun.stdout));
    expect(end.code === want.code, `exit ${end.code}, native ${want.code}`);
    expect(stdout.equals(Buffer.from(want.stdout)), `page wrote ${JSON.stringify(stdout.toString())}, ` +
      `native ${JSON.stringify(want.stdout)}`);
    expect(stdout.toString().includes("Az alaph\u00e1romsz\u00f6g") || action === "9",
      "the prompts are not CP437 shown as UTF-8");
    samePicture(await canvasPixels(page), want.picture, `action ${action}`);
    await page.close();
  });
}

// At 320 x 480 the field and its Enter button stay in view, line after line, however much
// the console holds above them, with the prompt's meaning.
await check("hand entry at 320x480: the field, its Enter and the meaning in view at every line", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 320, height: 480, hasTouch: true, isMobile: true });
  await page.goto(url + "?program=triangles&action=1&clock=virtual&time=09:15:00.00");
  for (const [i, line] of handCases[0][1].entries()) {
    await page.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000, polling: 20 });
    await sleep(100);
    const r = await page.evaluate(() => [document.getElementById("line"),
      document.querySelector("#entry button"), document.getElementById("meaning")].map(e => {
      const b = e.getBoundingClientRect();
      return [b.left, b.top, b.right, b.bottom, b.width, b.height];
    }).concat([[innerWidth, innerHeight]]));
    const [w, h] = r.at(-1);
    for (const [k, [l, t, rr, b, bw, bh]] of r.slice(0, 3).entries())
      expect(l >= 0 && t >= 0 && rr <= w + 0.5 && b <= h + 0.5 && (k === 2 || bh >= 44),
        `line ${i + 1}: ${["the field", "Enter", "the meaning"][k]} at ${[l, t, rr, b]} in ${w}x${h}`);
    await page.type("#line", line);
    await touch(page, "#entry button");
    await page.waitForFunction(n => vgademoRun.linesRead === n, { timeout: 5000, polling: 20 }, i + 1);
  }
  await page.close();
});

// Save PNG is taken at once, while the program waits for a line too: the screen is in text
// mode then, and the line says so as F12's does.
await check("hand entry: Save PNG during a line read says there is no picture; Stop ends " +
  "with 130; Save PNG then takes the picture shown", async () => {
  const page = await open({ program: "triangles", action: "1", clock: "virtual" });
  await page.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000 });
  await page.click("#save");
  await page.waitForFunction(() => vgademoRun.output.includes("screenshot: "), { timeout: 5000 });
  const said = await page.evaluate(() => vgademoRun.output);
  expect(said.includes("screenshot: the screen is in text mode, there is no picture to write\n"),
    `Save PNG during the read: ${JSON.stringify(said.slice(-200))}`);
  await page.click("#stop");
  const end = await waitEnd(page, 10000);
  expect(end.code === 130 && end.status === "stopped (130)", `ended ${JSON.stringify(end)}`);
  const saved = await download(() => page.click("#save"));
  samePicture(saved.picture, await canvasPixels(page), "Save PNG after the stop");
  await page.close();
});

await check("action refused as the front end refuses it: 64", async () => {
  for (const [q, says] of [[{ program: "triangles", action: "4" }, "action accepts 1, 2 or 3"],
                           [{ program: "dots", action: "1" }, "triangles"]]) {
    const page = await open(q);
    const end = await waitEnd(page);
    expect(end.code === 64 && end.output.startsWith("vgademo: ") && end.output.includes(says),
      `${new URLSearchParams(q)}: ${JSON.stringify(end)}`);
    // Nothing ran: no timeline to seek in, no picture to save.
    const shown = await page.$$eval("#bar > *", es => es.filter(e => e.offsetParent !== null).map(e => e.id));
    expect(JSON.stringify(shown) === JSON.stringify(["next", "fullscreen", "screenMenu"]),
      `${new URLSearchParams(q)}: the controls left are ${shown}`);
    await page.close();
  }
});

// ---- the server and the page's markup ---------------------------------------------------

function rawRequest(port, text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1", () => socket.write(text));
    let reply = "";
    socket.on("data", d => { reply += d; });
    socket.on("end", () => resolve(reply));
    socket.on("error", reject);
    socket.setTimeout(5000, () => { socket.destroy(); reject(new Error("no answer")); });
  });
}

await check("server: a bad request is 400 and the server goes on; a busy port is one line", async () => {
  const port = server.address().port;
  for (const bad of ["GET /% HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                     "GET /%zz/index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                     "NOT HTTP AT ALL\r\n\r\n"]) {
    const reply = await rawRequest(port, bad);
    expect(reply.startsWith("HTTP/1.1 400"), `${JSON.stringify(bad)}: ${JSON.stringify(reply.slice(0, 40))}`);
  }
  const ok = await rawRequest(port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  expect(ok.startsWith("HTTP/1.1 200") && ok.includes("image/vnd.microsoft.icon"), "no favicon after them");
  const r = spawnSync(process.execPath, [join(dirname(fileURLToPath(import.meta.url)), "serve.mjs"),
    site, String(port)], { encoding: "utf8", timeout: 10000 });
  expect(r.status !== 0 && r.status !== null, `busy port: exit ${r.status}`);
  const lines = r.stderr.trim().split("\n");
  expect(lines.length === 1 && lines[0].includes(String(port)) && lines[0].includes("VGADEMO_WEB_PORT"),
    `busy port says ${JSON.stringify(r.stderr)}`);
});

// ---- seeking --------------------------------------------------------------------------

// The native run's screen at the first refresh at or after `start`: the first frame of its
// recording from there (an mkv holds every refresh exactly).
function nativeFrame(program, settings, start, { args = [], input = "" } = {}) {
  const mkv = join(work, `${program}-${process.hrtime.bigint()}.mkv`);
  const r = native(program, { ...settings, start: String(start), record: mkv }, disk, { args, input });
  expect(r.code === 0, `native from ${start}: ${r.code} ${r.stderr}`);
  const size = spawnSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
    "stream=width,height", "-of", "csv=p=0", mkv], { encoding: "utf8" }).stdout.trim().split(",");
  const f = spawnSync("ffmpeg", ["-v", "error", "-i", mkv, "-frames:v", "1", "-f", "rawvideo",
    "-pix_fmt", "rgb24", "pipe:1"], { maxBuffer: 1 << 24 });
  return { width: Number(size[0]), height: Number(size[1]), rgb: f.stdout };
}
const haveFfmpeg = spawnSync("ffmpeg", ["-version"]).status === 0;

// A seek while paused: the new run stops at the first refresh at or after the moment.
async function seekPaused(page, act, what) {
  const n = await page.evaluate(() => vgademoRun.number);
  await act();
  await page.waitForFunction(k => vgademoRun.number > k &&
      document.getElementById("status").dataset.state === "paused" &&
      vgademoRun.presents.some(([i]) => i > 0), { timeout: 20000, polling: 20 }, n)
    .catch(() => { throw new Error(`${what}: no paused run at the new moment`); });
  await sleep(150);
  return page.evaluate(() => ({ position: vgademoRun.position, asked: vgademoRun.seekTo,
    text: document.getElementById("position").textContent, bar: Number(document.getElementById("seek").value) }));
}
const seekPrograms = [["scroller", 20.5, 30.25], ["triangles", 0.3, 2.5], ["picture", 0.27, 1.5],
                      ["dots", 0.3, 2.2]];
for (const [program, byBar, byMessage] of seekPrograms) {
  await check(`seek by bar, by key and by message: the native frame of that moment, ${program}`, async () => {
    if (!haveFfmpeg) return;
    const settings = { time: "12:00:00.00" };
    const host = await browser.newPage();
    await host.goto(url);
    await host.evaluate(q => {
      document.body.innerHTML = `<iframe id="f" width="640" height="640" src="?${q}&embed=1"></iframe>`;
      window.got = [];
      addEventListener("message", e => { if (e.data?.type === "vgademo") got.push(e.data); });
    }, new URLSearchParams({ program, ...settings }).toString());
    await host.waitForFunction(() => got.some(m => m.state === "running"), { timeout: 30000, polling: 20 });
    const page = host.frames().find(f => f.url().includes("embed=1"));
    await page.waitForFunction(() => vgademoRun.length !== null, { timeout: 20000, polling: 50 });
    await page.click("#pause");
    await waitState(page, "paused");

    const bar = await seekPaused(page, () => page.evaluate(t => {
      const b = document.getElementById("seek");
      b.value = String(t);
      b.dispatchEvent(new Event("input"));
      b.dispatchEvent(new Event("change"));
    }, byBar), "the bar");
    samePicture(await canvasPixels(page), nativeFrame(program, settings, byBar), `the bar at ${byBar}`);
    expect(Math.abs(bar.position - byBar) < 1 / 70 && Math.abs(bar.bar - bar.position) < 1e-6 &&
      bar.text.startsWith(byBar.toFixed(1)), `the bar at ${byBar} shows ${JSON.stringify(bar)}`);

    await seekPaused(page, () => host.evaluate(t => document.getElementById("f").contentWindow.postMessage(
      { type: "vgademo", command: "seek", seconds: t }, "*"), byMessage), "the message");
    samePicture(await canvasPixels(page), nativeFrame(program, settings, byMessage), `the message's ${byMessage}`);
    const told = await host.evaluate(() => got.at(-1));
    expect(Math.abs(told.position - byMessage) < 1 / 70 && told.length > byMessage,
      `the parent was told ${JSON.stringify(told)}`);

    // Left goes 5 s back, Right 5 s on (no further than the start and the end), Home the start.
    const keys = ["ArrowLeft", "ArrowRight", "Home"];
    for (const key of keys) {
      await host.focus("#f");
      await page.evaluate(() => document.activeElement?.blur());
      const { from, length } = await page.evaluate(() => ({ from: vgademoRun.position, length: vgademoRun.length }));
      const moment = key === "Home" ? 0 : Math.max(0, Math.min(length, from + (key === "ArrowLeft" ? -5 : 5)));
      const n = await page.evaluate(() => vgademoRun.number);
      await host.keyboard.press(key);
      await page.waitForFunction(k => vgademoRun.number > k && vgademoRun.presents.some(([i]) => i > 0),
        { timeout: 20000, polling: 20 }, n);
      await sleep(200);
      const at = await page.evaluate(() => ({ asked: vgademoRun.seekTo, position: vgademoRun.position,
        state: document.getElementById("status").dataset.state }));
      expect(Math.abs(at.asked - moment) < 1e-9, `${key} asked for ${at.asked}, not ${moment}`);
      if (at.state === "paused" && moment > 0)
        samePicture(await canvasPixels(page), nativeFrame(program, settings, moment), `${key} to ${moment}`);
    }
    await host.close();
  });
}

await check("the timeline moves while running, stays after the end for seeking back", async () => {
  const page = await open({ program: "picture" });
  await page.waitForFunction(() => vgademoRun.position > 0.5, { timeout: 20000, polling: 50 });
  const end = await waitEnd(page, 30000);
  expect(end.code === 0, `ended ${end.code}`);
  const after = await page.evaluate(() => ({ value: Number(document.getElementById("seek").value),
    max: Number(document.getElementById("seek").max), text: document.getElementById("position").textContent,
    length: vgademoRun.length }));
  expect(Math.abs(after.value - after.length) < 1e-6 && Math.abs(after.max - after.length) < 1e-6 &&
    after.text === `${after.length.toFixed(1)} / ${after.length.toFixed(1)} s`, `after the end ${JSON.stringify(after)}`);
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("Home");
  await page.waitForFunction(() => document.getElementById("status").dataset.state === "running",
    { timeout: 10000, polling: 20 });
  await page.close();
});

// A hand entry typed once is given again to each seek: the run from the moment sought has
// the native console bytes and the native frame of that moment for the same input.
await check("seek after a hand entry: the keys replayed, the native console bytes and frame", async () => {
  if (!haveFfmpeg) return;
  const lines = ["600", "10", "20", "470", "320", "200", "4"], key = "k";
  const settings = { time: "09:15:00.00" };
  const args = ["--front-end-action=2"], input = lines.join("\n") + "\n" + key;
  const want = native("triangles", settings, disk, { args, input });
  const page = await open({ program: "triangles", action: "2", ...settings });
  for (const [i, line] of lines.entries()) {
    await page.waitForFunction(() => vgademoRun.waitingLine, { timeout: 20000, polling: 20 });
    await page.type("#line", line);
    await page.keyboard.press("Enter");
    await page.waitForFunction(n => vgademoRun.linesRead === n, { timeout: 5000, polling: 20 }, i + 1);
  }
  await sleep(300);
  await page.keyboard.press(key);
  await page.waitForFunction(() => vgademoRun.position > 0.2, { timeout: 20000, polling: 20 });
  await page.click("#pause");
  await waitState(page, "paused");
  await page.evaluate(() => document.activeElement?.blur());
  const at = await page.evaluate(() => vgademoRun.position);
  await seekPaused(page, () => page.keyboard.press("ArrowLeft"), "back to the start");
  await seekPaused(page, () => page.evaluate(t => seekTo(t), at), "back to where it was");
  const stdout = Buffer.from(await page.evaluate(() => vgademoRun.stdout));
  expect(stdout.equals(Buffer.from(want.stdout)), `page wrote ${JSON.stringify(stdout.toString())}, ` +
    `native ${JSON.stringify(want.stdout)}`);
  samePicture(await canvasPixels(page), nativeFrame("triangles", settings, at, { args, input }), `back at ${at}`);
  await page.close();
});

// Each file goes as the build compressed it to a browser that takes gzip, the same bytes
// once unpacked, with validators; asked again with its tag, 304 and no body; a second
// visit of the page costs only those checks. What a program costs is the README's figure.
await check("server: compressed once at build time, validators, a second visit only checks; " +
  "the README's size", async () => {
  const port = server.address().port;
  const get = (path, headers = {}) => new Promise((done, fail) => {
    httpGet({ host: "127.0.0.1", port, path, headers }, res => {
      const parts = [];
      res.on("data", d => parts.push(d));
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on("error", fail);
  });
  const costs = {};
  for (const p of ["scroller", "triangles", "picture", "dots"]) {
    costs[p] = 0;
    for (const name of [`/${p}.js`, `/${p}.wasm`, `/${p}.data`]) {
      const plain = readFileSync(join(site, name));
      const r = await get(name, { "Accept-Encoding": "gzip, deflate, br" });
      const h = r.headers;
      expect(r.status === 200 && h["content-encoding"] === "gzip", `${name}: ${r.status} ${h["content-encoding"]}`);
      expect(gunzipSync(r.body).equals(plain), `${name}: not the file once unpacked`);
      expect(Number(h["content-length"]) === r.body.length && Number(h["x-decoded-length"]) === plain.length,
        `${name}: lengths ${h["content-length"]} ${h["x-decoded-length"]}`);
      expect(h.etag && h["last-modified"] && h["cache-control"] === "no-cache" && /accept-encoding/i.test(h.vary),
        `${name}: headers ${JSON.stringify(h)}`);
      const again = await get(name, { "Accept-Encoding": "gzip", "If-None-Match": h.etag });
      expect(again.status === 304 && again.body.length === 0, `${name} again: ${again.status}`);
      const plainly = await get(name);
      expect(plainly.status === 200 && !plainly.headers["content-encoding"] && plainly.body.equals(plain) &&
        plainly.headers.etag !== h.etag, `${name} without gzip: ${JSON.stringify(plainly.headers)}`);
      costs[p] += r.body.length;
    }
  }
  console.log(`      a program's module and drive: ${Object.entries(costs).map(([p, b]) =>
    `${p} ${(b / 1000).toFixed(0)} KB`).join(", ")}`);
  const readme = readFileSync(join(disk, "..", "README.md"), "utf8");
  const said = /loads its module and drive C: in\s+about (\d+) KB/.exec(readme);
  expect(said, "the README names no size");
  for (const [p, bytes] of Object.entries(costs))
    expect(Math.abs(bytes / 1000 - Number(said[1])) <= Number(said[1]) * 0.1,
      `${p}: ${(bytes / 1000).toFixed(0)} KB, the README says about ${said[1]} KB`);

  // The page twice: the second time, the module and drive are only checked.
  const page = await browser.newPage();
  const seen = [];
  page.on("response", r => { if (/\/dots\.(js|wasm|data)$/.test(r.url())) seen.push(r.status()); });
  for (let visit = 0; visit < 2; ++visit) {
    await page.goto(url + "?program=dots&clock=virtual");
    await waitEnd(page);
  }
  // (The browser may have them from a case before: the first visit checks then too.)
  expect(seen.length === 6 && seen.slice(0, 3).every(s => s === 200 || s === 304) &&
    seen.slice(3).every(s => s === 304), `the two visits got ${seen}`);
  await page.close();
});

await check("html-validate passes on the page", async () => {
  const here = dirname(fileURLToPath(import.meta.url));
  const r = spawnSync(process.execPath, [join(here, "node_modules", "html-validate", "bin", "html-validate.mjs"),
    resolve(site, "index.html")], { encoding: "utf8", cwd: here });
  expect(r.status === 0, `html-validate: ${r.status} ${r.stdout}${r.stderr}`);
});

await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

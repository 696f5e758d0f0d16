// The page in Debian's Chromium, headless, against the site served on 127.0.0.1, beside
// the native build: the same settings must give the same pixels, messages and exit codes.
//
//   node browser.test.mjs SITE_DIR NATIVE_BIN_DIR DISK_DIR
//
// Ends with one line "N passed, N failed"; exits 1 if any failed.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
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

// A PNG of 8-bit samples (the native screenshots are indexed, the page's saved ones RGB or
// RGBA) as RGB bytes.
function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, type = 0, palette = null;
  const idat = [];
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
  return { width, height, rgb };
}

// A headless native run on the virtual clock: its exit code, stderr and last screenshot.
function native(program, settings, drive = disk) {
  const shot = join(work, `${program}-${process.hrtime.bigint()}.png`);
  const env = { PATH: process.env.PATH, VGADEMO_DISPLAY: "headless", VGADEMO_CLOCK: "virtual",
    VGADEMO_SCREENSHOT: shot, VGADEMO_DRIVE_C: drive };
  for (const [name, value] of Object.entries(settings)) env["VGADEMO_" + name.toUpperCase()] = value;
  const r = spawnSync(join(nativeBin, program), [], { env, input: "", encoding: "utf8" });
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
  const page = await browser.newPage();
  page.on("pageerror", e => console.log("  page error:", e.message));
  if (beforeRun) await page.evaluateOnNewDocument(beforeRun);
  await page.goto(url + "?" + new URLSearchParams(settings));
  return page;
}

async function waitEnd(page, timeout = 120000) {
  await page.waitForFunction(() => window.vgademoRun.code !== null, { timeout, polling: 50 });
  return page.evaluate(() => ({ code: vgademoRun.code, output: vgademoRun.output,
    status: document.getElementById("status").textContent,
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

// The canvas shown at 4:3, at the largest whole factor of the mode's width that fits the
// stage, centred, its pixels not smoothed.
async function checkLayout(page, what) {
  // A change of size is laid out before the next frame.
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
  const l = await page.evaluate(() => {
    const c = document.getElementById("screen"), s = document.getElementById("stage");
    const r = c.getBoundingClientRect(), t = s.getBoundingClientRect();
    return { width: c.width, w: r.width, h: r.height, x: r.left - t.left, y: r.top - t.top,
      roomW: s.clientWidth, roomH: s.clientHeight, rendering: getComputedStyle(c).imageRendering };
  });
  const k = l.w / l.width, text = `${what}: ${JSON.stringify(l)}`;
  expect(l.w <= l.roomW && l.h <= l.roomH && Math.abs(l.h - l.w * 3 / 4) <= 1,
    `not 4:3 within the stage, ${text}`);
  if (l.width <= l.roomW && l.width * 3 / 4 <= l.roomH) {
    expect(Number.isInteger(k), `not a whole factor, ${text}`);
    expect((k + 1) * l.width > l.roomW || (k + 1) * l.width * 3 / 4 > l.roomH,
      `a larger factor fits, ${text}`);
  } else {  // a stage smaller than the mode: the largest 4:3 that fits
    expect(l.roomW - l.w < 2 || l.roomH - l.h < 2, `not the largest that fits, ${text}`);
  }
  expect(Math.abs(l.x - (l.roomW - l.w) / 2) <= 1 && Math.abs(l.y - (l.roomH - l.h) / 2) <= 1,
    `not centred, ${text}`);
  expect(l.rendering === "pixelated", `image-rendering ${l.rendering}`);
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
async function check(name, body) {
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

// Each program, several times of day (the random source is seeded from it), an adapter
// of 16 colours and a speed: the last picture of the run, byte for byte.
const pictureCases = [];
for (const time of ["00:00:00.00", "12:00:00.00", "23:59:59.99"])
  for (const program of ["scroller", "triangles", "picture", "dots"])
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

await check("Save gives a PNG of the mode's size in the exact colours; the button goes fullscreen",
  async () => {
    const settings = { time: "07:30:15.50", adapter: "ega" };
    const want = native("triangles", settings);
    const page = await open({ program: "triangles", clock: "virtual", ...settings });
    await waitEnd(page);
    const saved = await download(() => page.click("#save"));
    expect(saved.name === "triangles-001.png", `saved as ${saved.name}`);
    samePicture(saved.picture, want.picture, "saved PNG");
    await page.setViewport({ width: 600, height: 500 });
    await checkLayout(page, "a stage narrower than the mode");
    await page.setViewport({ width: 1024, height: 900 });
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement?.id === "stage", { timeout: 5000 });
    await checkLayout(page, "fullscreen");
    await page.close();
  });

await check("real clock: 70.086 refreshes a second, none skipped; P holds; F12 saves; Tab 8x; " +
  "F11 fullscreen and back; Esc 130",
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

    await page.keyboard.down("Tab");
    await sleep(200);
    const a = (await presents(page)).at(-1);
    await sleep(800);
    const b = (await presents(page)).at(-1);
    const title = await page.title();
    await page.keyboard.up("Tab");
    const fast = (b[0] - a[0]) / ((b[1] - a[1]) / 1000);
    console.log(`      ${(fast / 70.086).toFixed(2)}x with Tab held`);
    expect(fast > 70.086 * 6, `${fast.toFixed(1)} refreshes a second with Tab held`);
    expect(title.includes("8x"), `title '${title}' with Tab held`);

    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement?.id === "stage", { timeout: 5000 });
    await page.keyboard.press("F11");
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });

    await page.keyboard.press("Escape");
    const end = await waitEnd(page, 10000);
    expect(end.code === 130 && end.status === "ended (130)" && end.again,
      `after Esc: ${JSON.stringify(end)}`);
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

// Bad settings: the native message, word for word, and 64.
const badCases = [
  [{ program: "scroller", speed: "fast" }, { VGADEMO_SPEED: "fast" }],
  [{ program: "dots", time: "25:00:00.00" }, { VGADEMO_TIME: "25:00:00.00" }],
  [{ program: "triangles", adapter: "svga" }, { VGADEMO_ADAPTER: "svga" }],
];
for (const [query, env] of badCases) {
  await check(`bad setting in the URL: ${new URLSearchParams(query)}`, async () => {
    const r = spawnSync(join(nativeBin, query.program), [],
      { env: { PATH: process.env.PATH, VGADEMO_DISPLAY: "headless", ...env }, encoding: "utf8" });
    expect(r.status === 64, `native exit ${r.status}`);
    const end = await waitEnd(await open(query));
    expect(end.code === 64 && end.status === "ended (64)", `exit ${end.code}`);
    expect(end.output === r.stderr, `page says ${JSON.stringify(end.output)}, ` +
      `native ${JSON.stringify(r.stderr)}`);
  });
}

await check("outputs to files are refused in the browser with a clear message and 64", async () => {
  for (const name of ["screenshot", "record"]) {
    const end = await waitEnd(await open({ program: "dots", [name]: "out.gif" }));
    expect(end.code === 64, `${name}: exit ${end.code}`);
    expect(end.output.includes(`VGADEMO_${name.toUpperCase()}`) && end.output.includes("browser"),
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
    expect(end.status === `ended (${code})`, `status '${end.status}'`);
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

await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// The README's picture of the page: `node screenshot.mjs SITE_DIR OUT.png` opens the
// picture program in headless Chromium on the virtual clock and shoots the page at its end.
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [site, out] = process.argv.slice(2);
const { server, url } = await serve(site);
const browser = await puppeteer.launch({ executablePath: process.env.VGADEMO_CHROMIUM ||
  "/usr/bin/chromium", headless: true, args: ["--no-sandbox"],
  defaultViewport: { width: 1000, height: 760 } });
const page = await browser.newPage();
await page.goto(url + "?program=picture&clock=virtual&time=12:00:00.00");
await page.waitForFunction(() => window.vgademoRun.code !== null, { timeout: 60000 });
await page.screenshot({ path: out });
await browser.close();
server.close();
console.log(`page: ${out}`);

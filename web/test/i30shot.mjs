import puppeteer from "puppeteer-core";
import { writeFileSync } from "node:fs";
import { serve } from "./serve.mjs";
const { server, url } = await serve("/work/wt/i30/build-web/site");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
for (const [q, w, h, d, name] of [["program=scroller&look=crt", 1440, 900, 1, "page-crt-scroller-1440"], ["program=dots", 1024, 600, 1, "page-dots-1024"], ["program=picture", 1440, 900, 2, "page-picture-1440-2x"], ["program=picture&look=crt", 1024, 600, 1, "page-crt-picture-1024"]]) {
  const page = await browser.newPage();
  await page.setViewport({ width: w, height: h, deviceScaleFactor: d });
  await page.goto(url + "?" + q + "&clock=virtual&time=12:00:00.00");
  await page.waitForFunction(() => window.vgademoRun.code !== null, { timeout: 60000 });
  writeFileSync(`/tmp/i30shots/${name}.png`, await page.screenshot({ type: "png" }));
  await page.close();
}
await browser.close(); server.close();

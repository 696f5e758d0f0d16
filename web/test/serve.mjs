// A static server for the site on 127.0.0.1: `node serve.mjs DIR [PORT]` serves DIR and
// prints its URL; the browser tests import serve() to do the same on a free port. Each
// file goes compressed where the build left its gzip beside it, with validators, so a
// second visit costs only the checks (304).
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, sep } from "node:path";
import { pathToFileURL } from "node:url";

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".gif": "image/gif", ".ico": "image/vnd.microsoft.icon" };

export function serve(root, port = 0) {
  const base = normalize(root + sep);
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch {  // a bad escape such as /%: the request's fault, and the server goes on
      res.writeHead(400, { "Content-Type": "text/plain" }).end("bad request\n");
      return;
    }
    if (path.includes("\0")) { res.writeHead(400).end("bad request\n"); return; }
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(base, path));
    const stat = name => { try { const s = statSync(name); return s.isFile() ? s : null; } catch { return null; } };
    const found = file.startsWith(base) ? stat(file) : null;
    if (!found) { res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n"); return; }
    // The build's gzip beside the file, where the browser takes it and it is not stale.
    const gz = stat(file + ".gz");
    const gzip = gz && gz.mtimeMs >= found.mtimeMs &&
      /\bgzip\b/.test(String(req.headers["accept-encoding"] || ""));
    const sent = gzip ? gz : found;
    // Validators of what is sent; "no-cache" keeps it, to be checked at each visit.
    const tag = `"${found.size.toString(36)}-${Math.floor(found.mtimeMs).toString(36)}${gzip ? "-gz" : ""}"`;
    const headers = { "Content-Type": types[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache", "ETag": tag, "Last-Modified": found.mtime.toUTCString(),
      "Vary": "Accept-Encoding" };
    const none = req.headers["if-none-match"];
    if (none !== undefined ? none.split(/\s*,\s*/).includes(tag) || none.trim() === "*"
        : Date.parse(req.headers["if-modified-since"] || "") >= Math.floor(found.mtimeMs / 1000) * 1000) {
      res.writeHead(304, headers).end();
      return;
    }
    // The file's own length too, for the page's progress (a fetch sees the bytes decoded).
    if (gzip) Object.assign(headers, { "Content-Encoding": "gzip", "X-Decoded-Length": found.size });
    headers["Content-Length"] = sent.size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") { res.end(); return; }
    createReadStream(gzip ? file + ".gz" : file).on("error", () => res.destroy()).pipe(res);
  });
  // A request the parser cannot read at all: 400, and the server goes on.
  server.on("clientError", (e, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2] || ".", port = Number(process.argv[3] || 8019);
  try {
    const { url } = await serve(dir, port);
    console.log(`serving ${dir} at ${url}  (Ctrl+C stops)`);
  } catch (e) {
    const why = e.code === "EADDRINUSE" ? "is in use" : e.code === "EACCES" ? "is not ours to take"
      : `cannot be used (${e.message})`;
    console.error(`vgademo: port ${port} on 127.0.0.1 ${why}: set VGADEMO_WEB_PORT to a free one`);
    process.exit(1);
  }
}

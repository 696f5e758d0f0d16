// A static server for the site on 127.0.0.1: `node serve.mjs DIR [PORT]` serves DIR and
// prints its URL; the browser tests import serve() to do the same on a free port.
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
    let size = -1;
    try { if (file.startsWith(base) && statSync(file).isFile()) size = statSync(file).size; } catch { }
    if (size < 0) { res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n"); return; }
    res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": size, "Cache-Control": "no-cache" });
    createReadStream(file).on("error", () => res.destroy()).pipe(res);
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

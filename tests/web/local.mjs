// What the page's scripts under tests/web and bench share: the headers a
// deployment sends, a small server of a built page, and Debian's chromium
// started headless.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self' data: blob:; connect-src 'self'; object-src 'none'; base-uri 'none'; " +
  "form-action 'none'; frame-ancestors 'none'";
export const deployHeaders = {
  'Content-Security-Policy': policy, 'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Resource-Policy': 'same-origin', 'X-Content-Type-Options': 'nosniff',
  'X-Frame-Options': 'DENY', 'Referrer-Policy': 'no-referrer',
};
export const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                              '.txt': 'text/plain', '.css': 'text/css' };

// Serves the files of the directory web, and the texts of extra by name,
// with headers, on a port of its own; resolves to { server, origin }.
export async function serveFiles(web, extra = {}, headers = {}) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.slice(1) || 'index.html';
    const file = path.join(web, name);
    const body = extra[name] !== undefined ? extra[name]
      : (!name.includes('..') && fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : null);
    if (body === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': contentTypes[path.extname(name)] || 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// Debian's chromium (or ZUVROL_CHROMIUM), headless, in a fresh profile.
export function launchBrowser(chromium) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.ZUVROL_CHROMIUM || '/usr/bin/chromium', args, headless: true });
}

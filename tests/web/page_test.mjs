// The editor in a web page, in Debian's chromium, against the native
// headless program: the same scripts give the same frames (palette indices
// and DAC) in both; a cursor saved with F2 is still there after a reload;
// an uploaded .KUR loads; a .CUR export downloads and icotool reads it; the
// page's own mouse and keyboard events draw and save what the same script
// does natively. Prints the page's idle CPU and start and frame times.
// Usage: node page_test.mjs BUILD_WEB_DIR ZUVROL_EXECUTABLE DATA_DIR
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { contentTypes, deployHeaders, launchBrowser } from './local.mjs';

const [web, zuvrol, data] = process.argv.slice(2);
const require = createRequire(path.join(web, 'package.json'));
const { chromium } = require('playwright-core');

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : ': ' + detail));
  if (!ok) failures++;
  return ok;
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'zuvrol-web-'));
const home = path.join(tmp, 'home');
const config = path.join(tmp, 'config');
const shots = path.join(tmp, 'shots');
for (const dir of [home, config, shots]) fs.mkdirSync(dir);

// The scripts, each run natively and in the page. Screenshot names are the
// native files; in the page they are only the names the page keeps them by.
const shot = (name) => path.join(shots, name + '.png');
const scripts = {
  draw: [
    // A new name: the editor says the file is not there yet.
    'key Tab', 'type NEW.KUR', 'key Enter', 'key Enter',
    'click left 55 55', 'click left 65 55', 'click left 95 75', 'click right 55 55',
    // The hot spot inside the drawing, off its corner, so that the exports
    // must carry it.
    ...Array(7).fill('key Right'), ...Array(6).fill('key Down'),
    `shot ${shot('draw-painted')}`,
    'key b', `shot ${shot('draw-pen')}`, 'key Esc',
    'key F2', `shot ${shot('draw-saved')}`,
  ],
  reload: [
    `shot ${shot('reload-dialog')}`,
    'key Tab', 'type NEW.KUR', 'key Enter', 'key F3', `shot ${shot('reload-loaded')}`,
    'key Enter', 'key Tab', 'type UPLOAD.KUR', 'key Enter', 'key F3',
    `shot ${shot('reload-uploaded')}`,
  ],
  input: ['key Tab', 'type REAL.KUR', 'key Enter', 'key Enter', 'click left 55 55', 'key F2',
          'move 100 100'],
  captured: ['key Esc', 'motion 40 20'],
  // What a Czech keyboard types on its digit row.
  czech: ['key Tab', 'type ěščřž'],
};
const shotNames = (script) => scripts[script].filter((line) => line.startsWith('shot '))
  .map((line) => line.slice(5)).concat([shot(script + '-end')]);
for (const [name, lines] of Object.entries(scripts)) {
  fs.writeFileSync(path.join(tmp, name + '.txt'), lines.join('\n') + '\n');
}

function runNative(script) {
  const started = process.hrtime.bigint();
  const result = spawnSync(zuvrol, ['--headless', '--script', path.join(tmp, script + '.txt'),
                                    '--screenshot', shot(script + '-end')],
                           { cwd: home, env: { ...process.env, HOME: home, XDG_CONFIG_HOME: config },
                             encoding: 'utf8' });
  check(result.status === 0, `native run of ${script}`, result.stderr);
  return Number(process.hrtime.bigint() - started) / 1e6;
}

// Undoes a PNG's row filters: rows of stride bytes, bpp bytes a pixel.
function unfilter(raw, stride, height, bpp) {
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= bpp ? out[y * stride + i - bpp] : 0;
      const up = y > 0 ? out[(y - 1) * stride + i] : 0;
      const corner = i >= bpp && y > 0 ? out[(y - 1) * stride + i - bpp] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      out[y * stride + i] = (value + predicted) & 0xFF;
    }
  }
  return out;
}

// A PNG's chunks in order, each its type and body.
function pngChunks(bytes) {
  const chunks = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({ type: bytes.toString('latin1', at + 4, at + 8), body: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return chunks;
}

// An indexed PNG as the native host writes it: IHDR, PLTE, IDAT.
function readIndexedPng(file) {
  let width = 0, height = 0;
  let palette = Buffer.alloc(0);
  const idat = [];
  for (const { type, body } of pngChunks(fs.readFileSync(file))) {
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error(file + ': not 8-bit indexed');
    } else if (type === 'PLTE') {
      palette = Buffer.from(body);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
  }
  const indices = unfilter(zlib.inflateSync(Buffer.concat(idat)), width, height, 1);
  const full = Buffer.alloc(768);
  palette.copy(full);
  return { width, height, indices, palette: full };
}

// A screenshot of the browser: 8-bit RGB or RGBA, not interlaced.
function readColourPng(bytes) {
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (const { type, body } of pngChunks(bytes)) {
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('not an 8-bit RGB(A) PNG');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
  }
  const out = unfilter(zlib.inflateSync(Buffer.concat(idat)), width * channels, height, channels);
  return { width, height, channels, data: out };
}

// The page's picture beside the native one, NAME-ACTUAL.png, for a look
// at a mismatch.
function writeIndexedPng(file, picture) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(picture.width, 0);
  header.writeUInt32BE(picture.height, 4);
  header[8] = 8;
  header[9] = 3;
  const raw = Buffer.alloc((picture.width + 1) * picture.height);
  for (let y = 0; y < picture.height; y++) {
    picture.indices.copy(raw, y * (picture.width + 1) + 1, y * picture.width, (y + 1) * picture.width);
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 13, 10, 26, 10]),
    chunk('IHDR', header), chunk('PLTE', Buffer.from(picture.palette)),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

function samePicture(what, page, native, file) {
  if (!check(page !== null && page !== undefined, what + ': the page reported it')) return;
  if (!check(page.width === native.width && page.height === native.height, what + ': size',
             `${page.width}x${page.height} against ${native.width}x${native.height}`)) return;
  let first = -1, count = 0;
  for (let i = 0; i < native.indices.length; i++) {
    if (page.indices[i] !== native.indices[i]) {
      if (first < 0) first = i;
      count++;
    }
  }
  check(count === 0, what + ': palette indices', count === 0 ? '' :
        `${count} pixels differ, the first at (${first % native.width}, ${Math.floor(first / native.width)})`);
  if (count !== 0) writeIndexedPng(file.replace(/\.png$/, '-ACTUAL.png'), page);
  check(Buffer.compare(page.palette, native.palette) === 0, what + ': DAC');
}

// The headers a deployer sends with the page (README, "In a browser").
// A small server of the page and of the scripts (under /t/). /r/NAME
// redirects to the script NAME of another origin; /plain/ serves the page
// without the headers, as a careless server would, for the page's own
// refusal to run in a frame.
let otherOrigin = '';
const serve = (headers) => (request, response) => {
  const url = new URL(request.url, 'http://localhost');
  let pathname = url.pathname;
  let sent = headers;
  if (pathname.startsWith('/plain/')) {
    pathname = pathname.slice(6);
    sent = {};
  }
  if (pathname.startsWith('/r/')) {
    response.writeHead(302, { Location: otherOrigin + '/t/' + pathname.slice(3) });
    response.end();
    return;
  }
  const scriptFile = pathname.startsWith('/t/');
  const base = scriptFile ? tmp : web;
  const relative = decodeURIComponent(scriptFile ? pathname.slice(3) : pathname.slice(1));
  const file = path.join(base, relative || 'index.html');
  if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { ...sent, 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
};
const server = http.createServer(serve(deployHeaders));
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
// Another site: it offers the scripts to anyone (CORS) and frames the page.
const other = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  if (url.pathname === '/frame.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(`<iframe id="bare" width="1" height="1" src="${origin}/plain/?test=1&script=/t/attack.txt"></iframe>` +
                 `<iframe id="sent" width="1" height="1" src="${origin}/?test=1&script=/t/attack.txt"></iframe>`);
    return;
  }
  const file = path.join(tmp, path.basename(url.pathname));
  if (!url.pathname.startsWith('/t/') || !fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
otherOrigin = `http://127.0.0.1:${other.address().port}`;

// launch() gives the browser a fresh profile directory of its own.
const browser = await launchBrowser(chromium);
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1100 } });
const page = await context.newPage();
page.on('pageerror', (error) => console.log('page error: ' + error.message));
page.on('console', (message) => {
  // The policy's frame-ancestors is for the header; the meta tag carries
  // it for readers, and the browser says it ignores it there.
  if (message.type() === 'error' && !/frame-ancestors/.test(message.text())) {
    console.log('page console: ' + message.text());
  }
});

// The pictures the page kept, as transferable text.
async function pageShot(name) {
  const encoded = await page.evaluate((n) => {
    const s = window.zuvrol.shots[n];
    if (!s) return null;
    const text = (bytes) => {
      let out = '';
      for (let i = 0; i < bytes.length; i += 8192) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(out);
    };
    return { width: s.width, height: s.height, indices: text(s.indices), palette: text(s.palette) };
  }, name);
  if (encoded === null) return null;
  return { width: encoded.width, height: encoded.height,
           indices: Buffer.from(encoded.indices, 'base64'), palette: Buffer.from(encoded.palette, 'base64') };
}

async function runInPage(script) {
  await page.goto(`${origin}/?test=1&script=/t/${script}.txt&screenshot=${encodeURIComponent(shot(script + '-end'))}`);
  const code = await page.evaluate(() => window.zuvrol.ended);
  check(code === 0, `page run of ${script} ends with code 0`, String(code));
  for (const name of shotNames(script)) {
    samePicture(`${script}: ${path.basename(name)}`, await pageShot(name), readIndexedPng(name), name);
  }
}

const pageFile = async (name) => {
  const bytes = await page.evaluate(async (n) => window.zuvrol.files().includes(n)
    ? Array.from(await window.zuvrol.readFile(n)) : null, name);
  return bytes === null ? null : Buffer.from(bytes);
};
function sameFile(what, bytes, file) {
  if (!check(bytes !== null, what + ': the file is on drive D:')) return;
  check(Buffer.compare(bytes, fs.readFileSync(file)) === 0, what + ': the same bytes as natively');
}

try {
  // Natively first, in the order the page meets the same files.
  runNative('draw');
  fs.copyFileSync(path.join(data, 'stdsipka.kur'), path.join(home, 'UPLOAD.KUR'));
  runNative('reload');
  runNative('input');
  runNative('captured');
  runNative('czech');
  // The native start: a run whose script is empty ends when the editor
  // first waits.
  fs.writeFileSync(path.join(tmp, 'empty.txt'), '');
  // Seven of each, for a median and a range.
  const nativeStarts = Array.from({ length: 7 }, () => runNative('empty'));

  // Links that would play a script into the user's files. Each leaves
  // MINE.KUR as it was and says why; the same script from the page's own
  // server, in a test run, does overwrite it (so the attack is real).
  const attack = ['key Tab', 'type MINE.KUR', 'key Enter', 'click left 55 55', 'click left 75 75',
                  'key F2'];
  fs.writeFileSync(path.join(tmp, 'attack.txt'), attack.join('\n') + '\n');
  const mine = fs.readFileSync(path.join(data, 'stdsipka.kur'));
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.zuvrol.idle());
  await page.evaluate((bytes) => window.zuvrol.writeFile('MINE.KUR', new Uint8Array(bytes)), Array.from(mine));
  await page.evaluate(() => window.zuvrol.synced());
  const statusText = () => page.evaluate(() => document.getElementById('status').textContent);
  const mineKept = async (what) => {
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.zuvrol.idle());
    const bytes = await pageFile('MINE.KUR');
    check(bytes !== null && Buffer.compare(bytes, mine) === 0, what + ': MINE.KUR is as it was');
  };
  const attacks = [
    ['a script of another origin', `?test=1&script=${otherOrigin}/t/attack.txt`, otherOrigin],
    ['a protocol-relative address', `?test=1&script=//${otherOrigin.slice(7)}/t/attack.txt`, otherOrigin],
    ['a data: address', `?test=1&script=data:text/plain,${encodeURIComponent(attack.join('\n'))}`, 'from null'],
    ['a redirect to another origin', '?test=1&script=/r/attack.txt', 'redirected'],
    ['the page\'s own script without test=1', '?script=/t/attack.txt', 'test=1'],
  ];
  for (const [what, query, named] of attacks) {
    await page.goto(`${origin}/${query}`);
    // The editor starts normally, without the script.
    await page.waitForFunction(() => window.zuvrol.idle());
    const said = await statusText();
    check(/^Refused the script/.test(said) && said.includes(named), what + ': refused with a reason', said);
    await mineKept(what);
  }
  // In another site's hidden frame the page runs nothing: the browser
  // refuses the frame when the server sends the headers, the page itself
  // when it does not.
  await page.goto(`${otherOrigin}/frame.html`);
  const bare = page.frameLocator('#bare');
  await bare.locator('#status').filter({ hasText: 'Refused' }).waitFor();
  const framed = await bare.locator('#status').textContent();
  check(/inside a frame/.test(framed) && framed.includes(otherOrigin), 'a frame: the page refuses to run', framed);
  const sentFrame = page.frames().find((frame) => frame.name() === '' && frame.url().includes('/?test=1'));
  const ranInFrame = sentFrame ? await sentFrame.evaluate(() => !!window.zuvrol).catch(() => false) : false;
  check(!ranInFrame, 'a frame: with the headers the browser does not load the page in it');
  await mineKept('a frame');
  // The test switch with a script of the page's own server plays it.
  await page.goto(`${origin}/?test=1&script=/t/attack.txt`);
  check(await page.evaluate(() => window.zuvrol.ended) === 0, 'a test script ends with code 0');
  const played = await statusText();
  check(played.startsWith('Skript: /t/attack.txt'), 'a test script is named in the status line', played);
  const overwritten = await pageFile('MINE.KUR');
  check(overwritten !== null && Buffer.compare(overwritten, mine) !== 0, 'a test script plays: it overwrote MINE.KUR');
  // The native runs know no MINE.KUR.
  await page.evaluate(() => { window.zuvrol.removeFile('MINE.KUR'); return window.zuvrol.synced(); });

  await runInPage('draw');
  sameFile('F2 in the page', await pageFile('NEW.KUR'), path.join(home, 'NEW.KUR'));

  await page.setInputFiles('#upload', { name: 'UPLOAD.KUR', mimeType: 'application/octet-stream',
                                        buffer: fs.readFileSync(path.join(data, 'stdsipka.kur')) });
  await page.waitForFunction(() => window.zuvrol.files().includes('UPLOAD.KUR'));
  await page.evaluate(() => window.zuvrol.synced());

  // Uploads: a .CUR and PNG (one with a soft shadow, whose pixels are
  // partly transparent) become the .KUR `zuvrol --convert` makes of them;
  // a name already there asks; names that would hide the file are renamed
  // or refused; more than 16 MB is refused. Each says so in the status.
  const upload = async (files) => {
    await page.setInputFiles('#upload', files);
    await page.waitForFunction(() => !/^Storing/.test(document.getElementById('status').textContent) &&
                                     document.getElementById('status').textContent !== '');
    return statusText();
  };
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.zuvrol.idle());
  const made = {};
  for (const [name, args] of [['ARROW.CUR', []], ['ARROW.PNG', []], ['SHADOW.PNG', ['--shadow']]]) {
    const file = path.join(tmp, name);
    const made_ = spawnSync(zuvrol, ['--convert', ...args, path.join(data, 'stdsipka.kur'), file], { encoding: 'utf8' });
    const kur = path.join(tmp, name.replace(/\..*$/, '') + '-native.kur');
    const back = spawnSync(zuvrol, ['--convert', file, kur], { encoding: 'utf8' });
    check(made_.status === 0 && back.status === 0, `native ${name} and its .KUR`, made_.stderr + back.stderr);
    made[name] = kur;
  }
  const questions = [];
  let answer = true;
  page.on('dialog', (dialog) => {
    questions.push(dialog.message());
    if (answer) dialog.accept(); else dialog.dismiss();
  });
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  let said = await upload(['ARROW.CUR', 'ARROW.PNG', 'SHADOW.PNG'].map((name) => ({
    name, mimeType: 'application/octet-stream', buffer: fs.readFileSync(path.join(tmp, name)) })));
  check(/Stored on drive D: ARROW.CUR, ARROW.PNG, SHADOW.PNG/.test(said) && /ARROW.CUR opens in the editor as ARROW.KUR/.test(said),
        'uploads are stored and say how they open', said);
  // ARROW.PNG replaced ARROW.KUR after asking; the answer was yes.
  sameFile('an uploaded PNG', await pageFile('ARROW.KUR'), made['ARROW.PNG']);
  sameFile('an uploaded PNG with a soft shadow', await pageFile('SHADOW.KUR'), made['SHADOW.PNG']);
  check(await page.evaluate(async () => (await window.zuvrol.synced(), window.zuvrol.files().includes('SHADOW.KUR'))),
        'the imports are stored too');
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  said = await upload({ name: 'ARROW.CUR', mimeType: 'application/octet-stream', buffer: fs.readFileSync(path.join(tmp, 'ARROW.CUR')) });
  sameFile('an uploaded .CUR', await pageFile('ARROW.KUR'), made['ARROW.CUR']);
  questions.length = 0;
  answer = false;
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  said = await upload({ name: 'ARROW.CUR', mimeType: 'application/octet-stream', buffer: Buffer.from('not a cursor') });
  check(questions.length === 1 && /already holds ARROW.CUR/.test(questions[0]) && /kept as it was/.test(said),
        'an upload of a name already there asks, and no keeps the file', questions.join(' | ') + ' / ' + said);
  sameFile('the file kept', await pageFile('ARROW.CUR'), path.join(tmp, 'ARROW.CUR'));
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  said = await upload([{ name: '..', mimeType: 'text/plain', buffer: Buffer.from('x') },
                       { name: '.HIDDEN.KUR', mimeType: 'text/plain', buffer: fs.readFileSync(path.join(data, 'stdsipka.kur')) },
                       { name: 'BIG.KUR', mimeType: 'application/octet-stream', buffer: Buffer.alloc(16 * 1024 * 1024 + 1) }]);
  check(/"\.\." is no file name/.test(said) && /stored as HIDDEN.KUR/.test(said) && /BIG.KUR was not copied: it is larger than 16 MB/.test(said),
        'unsafe names and large files are refused or renamed with a line', said);
  const names = await page.evaluate(() => window.zuvrol.files());
  check(names.includes('HIDDEN.KUR') && !names.includes('BIG.KUR') && !names.some((n) => n.startsWith('.')),
        'only the renamed file was stored', names.join(' '));
  page.removeAllListeners('dialog');
  // The native runs know none of these.
  await page.evaluate(async () => {
    for (const name of window.zuvrol.files()) {
      if (name !== 'NEW.KUR' && name !== 'UPLOAD.KUR') window.zuvrol.removeFile(name);
    }
    await window.zuvrol.synced();
  });

  // A reload reads only the directory of D:: the stored files are listed
  // with their sizes, and their contents stay in the database until opened.
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.zuvrol.idle());
  const lazy = await page.evaluate(() => ({
    listed: window.zuvrol.files(),
    inMemory: ['NEW.KUR', 'UPLOAD.KUR'].filter((name) => window.zuvrol.inMemory(name)),
    bytesRead: window.zuvrol.bytesRead(),
  }));
  check(lazy.listed.includes('NEW.KUR') && lazy.listed.includes('UPLOAD.KUR') &&
          lazy.inMemory.length === 0 && lazy.bytesRead === 0,
        'after a reload no file of D: is read before it is opened', JSON.stringify(lazy));

  // After the reload the dialog lists, and F3 loads, the cursor F2 saved
  // and the uploaded one.
  await runInPage('reload');
  const opened = await page.evaluate(() => ({
    inMemory: ['NEW.KUR', 'UPLOAD.KUR'].filter((name) => window.zuvrol.inMemory(name)),
    bytesRead: window.zuvrol.bytesRead(),
  }));
  const openedSize = fs.statSync(path.join(home, 'NEW.KUR')).size + fs.statSync(path.join(home, 'UPLOAD.KUR')).size;
  check(opened.inMemory.length === 2 && opened.bytesRead === openedSize,
        'F3 reads the files it opens, whole', JSON.stringify(opened) + ' of ' + openedSize);

  // The settings the program wrote are in the browser's database as the
  // native runs left them on the disk.
  const storedSettings = await page.evaluate(() => new Promise((resolve) => {
    const opening = indexedDB.open('/zuvrol/config');
    opening.onerror = () => resolve(null);
    opening.onsuccess = () => {
      const db = opening.result;
      const get = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/zuvrol/config/zuvrol/ZUVROL.CFG');
      get.onerror = () => resolve(null);
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      };
    };
  }));
  const nativeSettings = fs.readFileSync(path.join(config, 'zuvrol', 'ZUVROL.CFG'));
  check(storedSettings !== null && Buffer.compare(Buffer.from(storedSettings), nativeSettings) === 0,
        'the settings are stored in the browser as the native program writes them',
        storedSettings === null ? 'none stored' : Buffer.from(storedSettings).toString('latin1'));

  // Settings that IDBFS stored itself (an earlier page), with no directory
  // record of the page's own, are read: the program keeps a section it does
  // not know, which a start without them would have lost.
  {
    const earlier = await browser.newContext();
    const seeding = await earlier.newPage();
    await seeding.goto(`${origin}/plain/page.css`);
    const settingsFile = '\r\n[VESA]\r\nfrekvence=0\r\n\r\n[ZKOUSKA]\r\nklic=1\r\n';
    await seeding.evaluate((text) => new Promise((resolve, reject) => {
      const opening = indexedDB.open('/zuvrol/config', 21);
      opening.onupgradeneeded = () => {
        opening.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      };
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const db = opening.result;
        const writing = db.transaction(['FILE_DATA'], 'readwrite');
        const store = writing.objectStore('FILE_DATA');
        store.put({ timestamp: new Date(), mode: 0o40777 }, '/zuvrol/config/zuvrol');
        store.put({ timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(text) },
                  '/zuvrol/config/zuvrol/ZUVROL.CFG');
        writing.oncomplete = () => { db.close(); resolve(); };
        writing.onerror = () => reject(writing.error);
      };
    }), settingsFile);
    await seeding.goto(`${origin}/`);
    await seeding.waitForFunction(() => window.zuvrol.idle());
    await seeding.evaluate(() => window.zuvrol.synced());
    const kept = await seeding.evaluate(() => new Promise((resolve) => {
      const opening = indexedDB.open('/zuvrol/config');
      opening.onsuccess = () => {
        const get = opening.result.transaction(['FILE_DATA']).objectStore('FILE_DATA')
          .get('/zuvrol/config/zuvrol/ZUVROL.CFG');
        get.onsuccess = () => resolve(get.result && get.result.contents
          ? new TextDecoder('latin1').decode(get.result.contents) : null);
      };
    }));
    check(kept !== null && kept.includes('[ZKOUSKA]\r\nklic=1'), 'settings IDBFS stored are read and kept',
          JSON.stringify(kept));
    await earlier.close();
  }
  sameFile('NEW.KUR after the reload', await pageFile('NEW.KUR'), path.join(home, 'NEW.KUR'));

  await page.selectOption('#files', 'NEW.KUR');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-cur')]);
  const exported = path.join(tmp, 'exported.cur');
  await download.saveAs(exported);
  check(download.suggestedFilename() === 'NEW.cur', 'the export is named after the file',
        download.suggestedFilename());
  const converted = path.join(tmp, 'converted.cur');
  const convert = spawnSync(zuvrol, ['--convert', path.join(home, 'NEW.KUR'), converted],
                            { encoding: 'utf8' });
  check(convert.status === 0, 'native --convert to .CUR', convert.stderr);
  check(Buffer.compare(fs.readFileSync(exported), fs.readFileSync(converted)) === 0,
        'the page exports the .CUR --convert writes');
  const listing = spawnSync('icotool', ['-l', exported], { encoding: 'utf8' });
  // The cursor on its square canvas at 1x, 2x and 3x.
  const sides = [...listing.stdout.matchAll(/--cursor --index=\d+ --width=(\d+) --height=(\d+)/g)]
    .map((m) => (m[1] === m[2] ? Number(m[1]) : -1));
  check(listing.status === 0 && sides.length === 3 && sides[0] > 0 &&
          sides[1] === 2 * sides[0] && sides[2] === 3 * sides[0],
        'icotool lists the three square entries of the export', listing.stdout + listing.stderr);
  const extract = spawnSync('icotool', ['-x', '-o', path.join(tmp, 'extracted.png'), exported], { encoding: 'utf8' });
  check(extract.status === 0, 'icotool extracts the export', extract.stderr);

  // PNG through the browser's encoder, read back by libpng in the native
  // --convert with the hot spot from the page's text chunks.
  const [pngDownload] = await Promise.all([page.waitForEvent('download'), page.click('#export-png')]);
  const exportedPng = path.join(tmp, 'exported.png');
  await pngDownload.saveAs(exportedPng);
  const fromPng = path.join(tmp, 'from-png.kur'), fromKur = path.join(tmp, 'from-kur.kur');
  const back = spawnSync(zuvrol, ['--convert', exportedPng, fromPng], { encoding: 'utf8' });
  check(back.status === 0, 'native --convert reads the page\'s PNG', back.stderr);
  spawnSync(zuvrol, ['--convert', path.join(home, 'NEW.KUR'), fromKur]);
  check(fs.existsSync(fromPng) && Buffer.compare(fs.readFileSync(fromPng), fs.readFileSync(fromKur)) === 0,
        'the page\'s PNG holds the cursor and its hot spot');

  // The download button hands over the stored bytes as they are.
  const [fileDownload] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const downloaded = path.join(tmp, 'downloaded.kur');
  await fileDownload.saveAs(downloaded);
  check(Buffer.compare(fs.readFileSync(downloaded), fs.readFileSync(path.join(home, 'NEW.KUR'))) === 0,
        'the download button gives the stored file as it is', fileDownload.suggestedFilename());

  // The page's own input: keys and a click as a person gives them.
  await page.goto(`${origin}/?scale=2`);
  await page.waitForFunction(() => window.zuvrol.idle());
  await page.focus('#canvas');
  const idle = () => page.waitForFunction(() => window.zuvrol.idle());
  // The browser may deliver a mouse move only at its next frame, after the
  // call that made it has returned: the page must have seen it first.
  const moveTo = async (x, y) => {
    const seen = await page.evaluate(() => window.zuvrol.inputEvents);
    await page.mouse.move(x, y);
    await page.waitForFunction((n) => window.zuvrol.inputEvents > n, seen);
  };
  await page.keyboard.press('Tab');
  await idle();
  await page.keyboard.type('REAL.KUR');
  await idle();
  await page.keyboard.press('Enter');
  await idle();
  await page.keyboard.press('Enter');
  await idle();
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width / 640;
  await page.mouse.click(box.x + (55 + 0.5) * scale, box.y + (55 + 0.5) * scale);
  await idle();
  // A key may reach the page a moment after press() returns; the saved
  // file tells that F2 was taken.
  await page.keyboard.press('F2');
  await page.waitForFunction(() => window.zuvrol.files().includes('REAL.KUR'));
  await idle();
  await moveTo(box.x + (100 + 0.5) * scale, box.y + (100 + 0.5) * scale);
  // The picture is taken in the same moment the program is seen waiting.
  await page.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
  await page.evaluate(() => window.zuvrol.synced());
  sameFile('F2 after the page\'s own input', await pageFile('REAL.KUR'), path.join(home, 'REAL.KUR'));
  samePicture('the page\'s own input', await pageShot('capture'), readIndexedPng(shot('input-end')),
              shot('input-end'));

  // With the capture option a click takes Pointer Lock (and reaches the
  // program not at all); motion then arrives as mickeys.
  await page.goto(`${origin}/?scale=2&mouse=capture`);
  await idle();
  await page.keyboard.press('Escape');
  await idle();
  await page.mouse.click(box.x + 200, box.y + 200);
  await page.waitForFunction(() => document.pointerLockElement === document.getElementById('canvas'));
  await moveTo(box.x + 240, box.y + 220);
  await page.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
  samePicture('captured motion', await pageShot('capture'), readIndexedPng(shot('captured-end')),
              shot('captured-end'));

  // A Czech layout: the keys' codes are the US digit row, their keys the
  // letters the layout puts there (events as a Czech keyboard sends them).
  await page.goto(`${origin}/?scale=2`);
  await idle();
  await page.focus('#canvas');
  await page.keyboard.press('Tab');
  await idle();
  await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    for (const [key, code] of [['ě', 'Digit2'], ['š', 'Digit3'], ['č', 'Digit4'], ['ř', 'Digit5'],
                               ['ž', 'Digit6']]) {
      for (const type of ['keydown', 'keyup']) {
        canvas.dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true }));
      }
    }
  });
  await page.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
  samePicture('Czech keys', await pageShot('capture'), readIndexedPng(shot('czech-end')),
              shot('czech-end'));

  const prevented = (key, code, modifiers = {}) => page.evaluate(([k, c, m]) => {
    const event = new KeyboardEvent('keydown', { key: k, code: c, bubbles: true, cancelable: true, ...m });
    document.getElementById('canvas').dispatchEvent(event);
    document.getElementById('canvas').dispatchEvent(new KeyboardEvent('keyup', { key: k, code: c, bubbles: true }));
    return event.defaultPrevented;
  }, [key, code, modifiers]);
  // Esc after a change asks first (the editor's own question, as
  // natively); after the end every key is the browser's, and "Spustit
  // znovu" starts the editor again without a reload.
  await page.goto(`${origin}/?scale=2`);
  await idle();
  await page.focus('#canvas');
  for (const key of ['Tab', 'E', 'S', 'C', '.', 'K', 'U', 'R', 'Enter', 'Enter']) {
    await page.keyboard.press(key);
    await idle();
  }
  const escBox = await page.locator('#canvas').boundingBox();
  const escScale = escBox.width / 640;
  await page.mouse.click(escBox.x + 55.5 * escScale, escBox.y + 55.5 * escScale);
  await idle();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
  const asked = await pageShot('capture');
  // The question's blue title bar over the grid, which never shows blue.
  let blue = 0;
  for (let y = 0; y < 480; y++) for (let x = 0; x < 480; x++) blue += asked.indices[y * 640 + x] === 1;
  check(blue > 200 && await page.evaluate(() => window.zuvrol.exitCode === null),
        'Esc after a change asks before the editor ends');
  await page.keyboard.press('n');
  check(await page.evaluate(() => window.zuvrol.ended) === 0, 'ending without saving ends the editor');
  check(await page.evaluate(() => !document.getElementById('restart').hidden), 'the restart button is shown');
  check(!(await prevented('Tab', 'Tab')), 'after the end Tab is the browser\'s');
  await page.click('#restart');
  await idle();
  check(await page.evaluate(() => window.zuvrol.exitCode === null && document.getElementById('restart').hidden),
        'the restart button starts the editor again');
  check(await prevented('Tab', 'Tab'), 'after the restart Tab is the editor\'s again');

  // The browser's own keys are never prevented; the editor's are, while
  // the canvas has the focus; F6 gives the focus back to the page.
  await page.goto(`${origin}/`);
  await idle();
  for (const [name, key, code, modifiers] of [
    ['F5', 'F5', 'F5', {}], ['Ctrl+R', 'r', 'KeyR', { ctrlKey: true }],
    ['Ctrl+0', '0', 'Digit0', { ctrlKey: true }], ['Ctrl+F', 'f', 'KeyF', { ctrlKey: true }],
    ['Ctrl+L', 'l', 'KeyL', { ctrlKey: true }], ['Ctrl+-', '-', 'Minus', { ctrlKey: true }],
    ['F11', 'F11', 'F11', {}], ['F12', 'F12', 'F12', {}],
    ['Ctrl+Shift+I', 'I', 'KeyI', { ctrlKey: true, shiftKey: true }],
    ['Alt+Left', 'ArrowLeft', 'ArrowLeft', { altKey: true }]]) {
    check(!(await prevented(key, code, modifiers)), `${name} is left to the browser`);
  }
  check(await prevented('Tab', 'Tab'), 'Tab goes to the editor');
  await idle();
  await page.focus('#canvas');
  await page.keyboard.press('F6');
  check(await page.evaluate(() => document.activeElement !== document.getElementById('canvas')),
        'F6 takes the keyboard from the canvas');
  await page.focus('#canvas');
  await page.click('#help');
  check(await page.evaluate(() => document.activeElement !== document.getElementById('canvas')),
        'a click outside the picture takes the keyboard from the canvas');
  check(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).cursor) === 'none',
        'the browser\'s pointer is hidden over the picture (the program draws its own)');

  // Sharp at any size: the largest whole number of device pixels per
  // program pixel, every program pixel exactly N x N of them, read back
  // from a screenshot at the device's resolution.
  for (const [ratio, viewport, expected] of [[1, { width: 1920, height: 1080 }, 2],
                                             [1.25, { width: 1280, height: 900 }, 2],
                                             [1.5, { width: 1280, height: 900 }, 2],
                                             [2, { width: 1000, height: 800 }, 3]]) {
    const sized = await browser.newContext({ viewport, deviceScaleFactor: ratio });
    const sizedPage = await sized.newPage();
    await sizedPage.goto(`${origin}/`);
    await sizedPage.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
    const n = Number(await sizedPage.evaluate(() => document.getElementById('canvas').dataset.scale));
    if (ratio === 1) {
      // ?scale= asks for less, never for more than fits.
      for (const [asked, given] of [[1, 1], [9, 2]]) {
        await sizedPage.goto(`${origin}/?scale=${asked}`);
        await sizedPage.waitForFunction(() => window.zuvrol.idle());
        const scale = await sizedPage.evaluate(() => document.getElementById('canvas').dataset.scale);
        check(scale === String(given), `?scale=${asked} at 1920 x 1080 shows ${given}`, scale);
      }
      await sizedPage.goto(`${origin}/`);
      await sizedPage.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
    }
    const what = `at ${viewport.width} x ${viewport.height}, ratio ${ratio}`;
    check(n === expected, `${what}: ${expected} device pixels per program pixel`, String(n));
    const shown = await sizedPage.evaluate(() => {
      const s = window.zuvrol.shots.capture;
      return { indices: Array.from(s.indices), palette: Array.from(s.palette) };
    });
    const picture = readColourPng(await sizedPage.screenshot());
    const place = await sizedPage.locator('#canvas').boundingBox();
    const left = Math.round(place.x * ratio), top = Math.round(place.y * ratio);
    let wrong = 0, firstWrong = '';
    for (let y = 0; y < 480 * n && top + y < picture.height; y++) {
      for (let x = 0; x < 640 * n; x++) {
        const index = shown.indices[Math.floor(y / n) * 640 + Math.floor(x / n)];
        const at = ((top + y) * picture.width + left + x) * picture.channels;
        for (let c = 0; c < 3; c++) {
          if (picture.data[at + c] !== shown.palette[index * 3 + c]) {
            if (!wrong) firstWrong = `device pixel (${left + x}, ${top + y})`;
            wrong++;
            break;
          }
        }
      }
    }
    check(wrong === 0 && Math.abs(place.width * ratio - 640 * n) < 0.01,
          `${what}: every program pixel is ${n} x ${n} device pixels`, `${wrong} wrong, the first ${firstWrong}`);
    await sized.close();
  }

  // A phone held upright: the picture fits the width, a drag paints, and
  // the F2 button saves.
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1,
                                           hasTouch: true, isMobile: true });
  const phonePage = await phone.newPage();
  await phonePage.goto(`${origin}/`);
  await phonePage.waitForFunction(() => window.zuvrol.idle());
  const phoneIdle = () => phonePage.waitForFunction(() => window.zuvrol.idle());
  await phonePage.focus('#canvas');
  for (const key of ['Tab', 'T', 'O', 'U', 'C', 'H', '.', 'K', 'U', 'R', 'Enter', 'Enter']) {
    await phonePage.keyboard.press(key);
    await phoneIdle();
  }
  const phoneBox = await phonePage.locator('#canvas').boundingBox();
  check(phoneBox.x >= 0 && phoneBox.x + phoneBox.width <= 390 &&
        await phonePage.evaluate(() => document.getElementById('status').textContent.includes('smaller')),
        'on a phone the picture fits the width, and the page says it is smaller');
  const phoneScale = phoneBox.width / 640;
  const touchAt = (x, y) => [{ x: phoneBox.x + (x + 0.5) * phoneScale, y: phoneBox.y + (y + 0.5) * phoneScale }];
  const phoneCdp = await phone.newCDPSession(phonePage);
  await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touchAt(55, 55) });
  for (const x of [65, 75, 85, 95]) {
    await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: touchAt(x, 55) });
    await phoneIdle();
  }
  await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await phoneIdle();
  check(await phonePage.isVisible('#touch-keys'), 'on a touch screen the key buttons are shown');
  await phonePage.tap('#touch-keys button[data-code="F2"]');
  await phonePage.waitForFunction(() => window.zuvrol.files().includes('TOUCH.KUR'));
  const touched = await phonePage.evaluate(async () => Array.from(await window.zuvrol.readFile('TOUCH.KUR')));
  // The drag from cell 5 to cell 9 of row 5: a stroke 5 cells wide, 1 high.
  check(touched[0] === 5 && touched[1] === 1 && touched.slice(4).every((value) => value !== 0),
        'a touch drag paints, and the F2 button saves it', JSON.stringify(touched.slice(0, 12)));
  // A tap with two fingers is the right button, which erases.
  await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touchAt(55, 55) });
  await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [...touchAt(55, 55), ...touchAt(300, 300)] });
  await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await phonePage.waitForFunction(() => window.zuvrol.idle() && !!window.zuvrol.capture());
  const tapped = await phonePage.evaluate(() => {
    const shot = window.zuvrol.shots.capture;
    return [shot.indices[55 * 640 + 55], shot.indices[55 * 640 + 65]];
  });
  check(tapped[0] !== tapped[1], 'a tap with two fingers erases a cell (the right button)', JSON.stringify(tapped));
  await phone.close();

  // Numbers, reported and not judged.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskSeconds();
  const idleStarted = Date.now();
  await page.waitForTimeout(10000);
  const cpu = (await taskSeconds() - before) / ((Date.now() - idleStarted) / 1000);
  const stats = await page.evaluate(() => window.zuvrol.stats);
  console.log(`number: idle page renderer CPU over 10 s: ${(cpu * 100).toFixed(2)} %`);
  // The page's start, seven times each: the same context, so a revisit
  // with the browser's caches; and the first visit of a fresh profile.
  // The first frame is waited for through the protocol itself: the
  // driver's own waiting scripts would run on the page's thread in the
  // middle of the start it measures.
  const firstFrame = async (target) => {
    const session = await target.context().newCDPSession(target);
    await target.goto(`${origin}/`);
    const { result } = await session.send('Runtime.evaluate', {
      expression: 'new Promise((resolve) => { const look = () => (window.zuvrol.firstFrameMs !== null ' +
                  '? resolve(window.zuvrol.firstFrameMs) : setTimeout(look, 20)); look(); })',
      awaitPromise: true, returnByValue: true });
    await session.detach();
    return result.value;
  };
  const pageStarts = [];
  for (let i = 0; i < 7; i++) pageStarts.push(await firstFrame(page));
  const freshStarts = [];
  for (let i = 0; i < 7; i++) {
    const fresh = await browser.newContext();
    freshStarts.push(await firstFrame(await fresh.newPage()));
    await fresh.close();
  }
  const spread = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return `median ${sorted[sorted.length >> 1].toFixed(1)} ms, ${sorted[0].toFixed(1)}-${sorted[sorted.length - 1].toFixed(1)}`;
  };
  const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
  console.log(`number: start to first frame: page ${spread(pageStarts)} (fresh profile ${spread(freshStarts)}); ` +
              `native headless start to the first wait and exit ${spread(nativeStarts)}; ` +
              `ratio ${(median(pageStarts) / median(nativeStarts)).toFixed(1)}x ` +
              `(fresh ${(median(freshStarts) / median(nativeStarts)).toFixed(1)}x)`);
  let transfer = 0;
  for (const file of ['index.html', 'page.css', 'layout.js', 'drive.js', 'page.js', 'zuvrol.js', 'zuvrol.wasm']) {
    transfer += zlib.gzipSync(fs.readFileSync(path.join(web, file)), { level: 9 }).length;
  }
  console.log(`number: the page's transfer, gzipped: ${(transfer / 1024).toFixed(1)} KiB`);
  if (stats.fullFrames > 0) {
    console.log(`number: page full frame of 640 x 480: conversion ` +
                `${(stats.fullConvertMs / stats.fullFrames).toFixed(3)} ms, putImageData ` +
                `${(stats.fullFrameMs / stats.fullFrames).toFixed(3)} ms, over ${stats.fullFrames} frames`);
  }
} finally {
  await browser.close();
  server.close();
  other.close();
  if (failures === 0) fs.rmSync(tmp, { recursive: true, force: true });
  else console.log('kept for a look: ' + tmp);
}
process.exit(failures === 0 ? 0 : 1);

// How soon the page shows a motion of the mouse, beside a minimal page that
// draws at each motion at once: Debian's chromium (headless) gets mouse
// motions through its input protocol at set times, and the page records
// when each motion's event arrived (its timeStamp), when the canvas was
// next drawn (putImageData, the host's present) and the browser's next
// animation frame after that (the frame that paints it). Patterns as
// bench/latency.sh's: two motions 150 ms apart then 300 ms still (20
// times), and streams of 60 and 120 motions a second. Each line gives the
// share presented within one frame period (16.7 ms), the share with a
// present of their own, and the latency's median, 95th percentile and worst,
// to the present and to the browser's frame.
// Usage: node page_latency.mjs BUILD_WEB_DIR   (bench/page_latency.sh)
import { createRequire } from 'node:module';
import path from 'node:path';

import { launchBrowser, serveFiles } from '../tests/web/local.mjs';

const [web] = process.argv.slice(2);
const require = createRequire(path.join(web, 'package.json'));
const { chromium } = require('playwright-core');

const minimal = `<!DOCTYPE html><html><body style="margin:0">
<canvas id="canvas" width="640" height="480"></canvas><script>
const context = document.getElementById('canvas').getContext('2d');
const spot = new ImageData(8, 8);
for (let i = 0; i < spot.data.length; i += 4) spot.data.set([255, 255, 255, 255], i);
context.fillRect(0, 0, 640, 480);
let last = null;
document.getElementById('canvas').addEventListener('mousemove', (event) => {
  if (last) context.fillRect(last[0], last[1], 8, 8);
  last = [event.offsetX, event.offsetY];
  context.putImageData(spot, last[0], last[1]);
});
window.ready = true;
</script></body></html>`;
// Served without the deployment's headers: the minimal page's script is
// inline.
const { server, origin } = await serveFiles(web, { 'minimal.html': minimal });
const browser = await launchBrowser(chromium);
const period = 1000 / 60;

// Records, in the page, every motion's arrival, every present and every
// animation frame, on the browser's one clock.
function instrument() {
  const lat = { arrived: [], handled: [], presents: [], frames: [] };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...rest) {
    put.apply(this, rest);
    lat.presents.push(performance.now());
  };
  window.addEventListener('mousemove', (event) => {
    lat.arrived.push(event.timeStamp);
    lat.handled.push(performance.now());
  }, true);
  const frame = () => {
    lat.frames.push(performance.now());
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  window.lat = lat;
}

const sleepUntil = async (when) => {
  for (;;) {
    const left = when - performance.now();
    if (left <= 0) return;
    if (left > 3) await new Promise((resolve) => setTimeout(resolve, left - 2));
    else await new Promise((resolve) => setImmediate(resolve));
  }
};

// The motions' times, in ms from the pattern's start.
function pattern(name) {
  if (name === 'pauses') {
    const times = [];
    for (let i = 0; i < 20; i++) times.push(i * 450, i * 450 + 150);
    return times;
  }
  const [, rate, count] = name.split(':').map(Number);
  return Array.from({ length: count }, (_, i) => (i * 1000) / rate);
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

async function measure(page, name) {
  const box = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return { x: rect.left, y: rect.top, scale: rect.width / 640 };
  });
  const cdp = await page.context().newCDPSession(page);
  await page.evaluate(() => {
    for (const list of ['arrived', 'handled', 'presents']) window.lat[list].length = 0;
  });
  const times = pattern(name);
  const start = performance.now() + 50;
  for (let i = 0; i < times.length; i++) {
    await sleepUntil(start + times[i]);
    // Round a circle over the grid, a few of the program's pixels a step.
    const angle = (i * 2 * Math.PI) / 90;
    const x = box.x + (200 + 100 * Math.cos(angle)) * box.scale;
    const y = box.y + (240 + 100 * Math.sin(angle)) * box.scale;
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  const { arrived, handled, presents, frames } = await page.evaluate(() => window.lat);
  await cdp.detach();
  const toPresent = [];
  const toFrame = [];
  const owners = new Map();
  let unattributed = 0;
  const toHandler = [];
  for (let i = 0; i < arrived.length; i++) {
    const when = arrived[i];
    toHandler.push(handled[i] - when);
    const present = presents.find((p) => p >= handled[i]);
    if (present === undefined) {
      unattributed++;
      continue;
    }
    owners.set(present, (owners.get(present) || 0) + 1);
    toPresent.push([present - when, present]);
    const frame = frames.find((f) => f >= present);
    if (frame !== undefined) toFrame.push(frame - when);
  }
  const own = toPresent.filter(([, present]) => owners.get(present) === 1).length;
  const late = toPresent.map(([ms]) => ms).sort((a, b) => a - b);
  const painted = toFrame.sort((a, b) => a - b);
  const share = (part) => ((100 * part) / Math.max(1, arrived.length)).toFixed(1);
  const spread = (sorted) => sorted.length === 0 ? 'none' :
    `median ${quantile(sorted, 0.5).toFixed(2)} ms  p95 ${quantile(sorted, 0.95).toFixed(2)} ms  ` +
    `worst ${sorted[sorted.length - 1].toFixed(2)} ms`;
  return `motions ${arrived.length} of ${times.length}  in one period ` +
         `${share(late.filter((ms) => ms <= period).length)} %  own frame ${share(own)} %  ` +
         `to the present: ${spread(late)};  to the browser's frame: ${spread(painted)};  ` +
         `to the page's handler: ${spread(toHandler.sort((a, b) => a - b))}` +
         (unattributed ? `  unattributed ${unattributed}` : '');
}

try {
  for (const [program, url, ready] of [
    ['editor', `${origin}/`, () => window.zuvrol && window.zuvrol.idle()],
    ['minimal', `${origin}/minimal.html`, () => window.ready === true],
  ]) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(ready);
    await page.evaluate(instrument);
    for (const name of ['pauses', 'stream:60:600', 'stream:120:1200']) {
      console.log(`  ${program.padEnd(8)} ${name.padEnd(16)} ${await measure(page, name)}`);
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

// Where the page's start goes, in Debian's chromium: RUNS first visits in
// fresh profiles of the page and of an empty page with one canvas that
// draws at its first animation frame (what the browser itself costs), side
// by side as medians and ranges; then one traced first visit split into
// its parts. The page's own marks (web/page.js) split the page's runs
// into phases, as medians of the time from the phase before. Not a test: numbers for whoever works on the start.
// Usage: node start_trace.mjs BUILD_WEB_DIR [RUNS]   (after tests/web/run.sh
// has built BUILD_WEB_DIR and installed playwright-core into it)
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { deployHeaders, launchBrowser, serveFiles } from './local.mjs';

const web = path.resolve(process.argv[2] || 'build-web');
const runs = parseInt(process.argv[3] || '7', 10);
const require = createRequire(path.join(web, 'package.json'));
const { chromium } = require('playwright-core');

// The yardstick: as little as a page can be that shows a canvas's frame.
const empty = {
  'empty.html': '<!DOCTYPE html><html><head><meta charset="utf-8"><script defer src="empty.js"></script>' +
                '</head><body><canvas id="canvas" width="640" height="480"></canvas></body></html>',
  'empty.js': 'window.zuvrol = { firstFrameMs: null }; requestAnimationFrame(() => { ' +
              "document.getElementById('canvas').getContext('2d').fillRect(0, 0, 8, 8); " +
              'window.zuvrol.firstFrameMs = performance.now(); });',
};
const { server, origin } = await serveFiles(web, empty, deployHeaders);

const browser = await launchBrowser(chromium);

// As the page test waits: through the protocol, without the driver's
// scripts on the page's thread.
async function firstFrame(page, url) {
  const session = await page.context().newCDPSession(page);
  await page.goto(origin + url);
  const { result } = await session.send('Runtime.evaluate', {
    expression: 'new Promise((resolve) => { const look = () => (window.zuvrol.firstFrameMs !== null ' +
                '? resolve({ frame: window.zuvrol.firstFrameMs, marks: performance.getEntriesByType(\'mark\')' +
                '.map((m) => [m.name, m.startTime]) }) : setTimeout(look, 20)); look(); })',
    awaitPromise: true, returnByValue: true });
  await session.detach();
  return result.value;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${median(values).toFixed(1)} ms, ${sorted[0].toFixed(1)}-${sorted[sorted.length - 1].toFixed(1)}`;
};
// The page's marks of every run in the order they came, each as the time
// from the one before (the first from the navigation).
function phases(runs) {
  const names = runs[0].map(([name]) => name).filter((name) => name.startsWith('zuvrol:'));
  const at = (run, name) => (run.find(([n]) => n === name) || [name, NaN])[1];
  return names.map((name, i) => {
    const steps = runs.map((run) => at(run, name) - (i > 0 ? at(run, names[i - 1]) : 0));
    return `${name.slice(7)} +${median(steps).toFixed(1)}`;
  }).join(', ');
}
try {
  const starts = { page: [], empty: [] };
  const marks = [];
  for (let i = 0; i < runs; i++) {
    for (const [kind, url] of [['page', '/'], ['empty', '/empty.html']]) {
      const context = await browser.newContext();
      const seen = await firstFrame(await context.newPage(), url);
      starts[kind].push(seen.frame);
      if (kind === 'page') marks.push(seen.marks.sort((a, b) => a[1] - b[1]));
      await context.close();
    }
  }
  console.log(`first visit to the first frame: page ${spread(starts.page)}; ` +
              `an empty page with one canvas ${spread(starts.empty)} (${runs} each)`);
  console.log(`the page's phases, median ms from the one before: ${phases(marks)}`);

  const context = await browser.newContext();
  const page = await context.newPage();
  const traceFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zuvrol-trace-')), 'trace.json');
  await browser.startTracing(page, { path: traceFile,
    categories: ['devtools.timeline', 'v8', 'v8.wasm', 'blink', 'blink.user_timing', 'loading', 'toplevel'] });
  const frameMs = (await firstFrame(page, '/')).frame;
  await browser.stopTracing();
  await context.close();
  const events = JSON.parse(fs.readFileSync(traceFile, 'utf8')).traceEvents;
  fs.rmSync(path.dirname(traceFile), { recursive: true, force: true });
  const threads = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') threads.set(`${e.pid}:${e.tid}`, e.args.name);
  }
  const start = Math.min(...events.filter((e) => e.name === 'navigationStart').map((e) => e.ts));
  const mainThread = [...threads].filter(([, name]) => name === 'CrRendererMain').map(([key]) => key)
    .sort((a, b) => events.filter((e) => `${e.pid}:${e.tid}` === b).length -
                    events.filter((e) => `${e.pid}:${e.tid}` === a).length)[0];
  const onMain = events.filter((e) => `${e.pid}:${e.tid}` === mainThread && e.ts >= start);
  const at = (e) => ((e.ts - start) / 1000).toFixed(1);
  const lines = [];
  for (const e of onMain) {
    const url = e.args && e.args.data && e.args.data.url ? path.basename(e.args.data.url) : '';
    if (e.name === 'EvaluateScript' && url) lines.push(`${at(e)} ms: ${url} runs for ${(e.dur / 1000).toFixed(1)} ms`);
    if (e.name === 'wasm.FinishStreaming') lines.push(`${at(e)} ms: zuvrol.wasm compiled`);
    if (e.name === 'wasm.SyncInstantiate') lines.push(`${at(e)} ms: the program instantiated`);
  }
  for (const e of events.filter((e) => e.name === 'ResourceFinish' && e.ts >= start)) {
    lines.push(`${at(e)} ms: a file loaded (${e.args.data.decodedBodyLength} bytes)`);
  }
  const lazy = onMain.filter((e) => e.name === 'wasm.CompileLazy');
  const lazyMs = lazy.reduce((sum, e) => sum + e.dur, 0) / 1000;
  lines.sort((a, b) => parseFloat(a) - parseFloat(b));
  console.log('one traced first visit (tracing slows it down):\n  ' + lines.join('\n  '));
  console.log(`  ${frameMs.toFixed(1)} ms: the first frame; before it the browser compiled ${lazy.length} of the ` +
              `program's functions at their first call, for ${lazyMs.toFixed(1)} ms of the page's thread`);
} finally {
  await browser.close();
  server.close();
}

// The page around the editor: the canvas, the files of drive D: kept in the
// browser's database (IDBFS), upload and download, and the hooks the web
// host calls (web/library.js). window.zuvrol is the page's interface for
// people who script it and for the tests:
//   zuvrol.ended        a promise of the program's exit code
//   zuvrol.shots        the screenshots of a script run, by name:
//                       {width, height, indices, palette}
//   zuvrol.synced()     a promise that the storage is in the database
//   zuvrol.files()      the names of the files on drive D:
//   zuvrol.readFile(n)  / zuvrol.writeFile(n, bytes)
//   zuvrol.idle()       whether the program waits with all input taken
//   zuvrol.capture()    the picture now, as a screenshot
//   zuvrol.inputEvents  how many key and mouse events the page has seen (the
//                       browser may hold a mouse move until its next frame)
// URL parameters: script=URL (a script in the headless format, played as
// the headless host plays it), screenshot=NAME (the final screenshot's
// name), scale=N (the picture's magnification), mouse=capture.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const home = '/home/web_user';
  // The settings are kept beside drive D:, not on it (host/WebMain.cpp).
  const config = '/zuvrol/config';
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const capture = document.getElementById('capture');
  let scale = parseInt(params.get('scale') || '0', 10);
  let endedResolve;
  let syncing = false, syncAgain = false, syncWaiters = [];
  let filesReady = false;

  const zuvrol = {
    shots: {},
    exitCode: null,
    ended: new Promise((resolve) => { endedResolve = resolve; }),
    firstFrameMs: null,
    // Full frames: the conversion from indices and DAC, and the drawing.
    stats: { presents: 0, fullFrames: 0, fullFrameMs: 0, fullConvertMs: 0 },
    synced: () => (syncing || syncAgain || !filesReady)
      ? new Promise((resolve) => syncWaiters.push(resolve)) : Promise.resolve(),
    files: () => FS.readdir(home).filter((name) => {
      if (name.startsWith('.')) return false;
      return FS.isFile(FS.stat(home + '/' + name).mode);
    }).sort(),
    readFile: (name) => FS.readFile(home + '/' + name),
    writeFile: (name, bytes) => {
      FS.writeFile(home + '/' + name, bytes);
      syncFiles();
    },
    idle: () => zuvrol.exitCode === null && !!Module._zuvrol_web_idle && Module._zuvrol_web_idle() === 1,
    capture: () => {
      Module._zuvrol_web_capture();
      return zuvrol.shots.capture;
    },
  };
  zuvrol.inputEvents = 0;
  for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove']) {
    window.addEventListener(type, () => { zuvrol.inputEvents++; }, true);
  }
  window.zuvrol = zuvrol;

  function say(text) { status.textContent = text; }

  function fitScale(width, height) {
    if (scale > 0) return scale;
    const room = Math.min((window.innerWidth - 40) / width, (window.innerHeight - 160) / height);
    return Math.max(1, Math.floor(room));
  }

  function showSize(width, height) {
    const s = fitScale(width, height);
    canvas.style.width = width * s + 'px';
    canvas.style.height = height * s + 'px';
  }
  showSize(640, 480);
  window.addEventListener('resize', () => showSize(canvas.width, canvas.height));

  function syncFiles() {
    if (!filesReady) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) say('The files could not be stored in the browser: ' + error);
      if (syncAgain) { syncAgain = false; syncFiles(); return; }
      listFiles();
      const waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach((resolve) => resolve());
    });
  }

  function listFiles() {
    const select = document.getElementById('files');
    const chosen = select.value;
    select.textContent = '';
    for (const name of zuvrol.files()) {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      select.appendChild(option);
    }
    if (chosen) select.value = chosen;
  }

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function chosenFile() {
    const name = document.getElementById('files').value;
    if (!name) say('Choose a file of drive D: first.');
    return name;
  }

  document.getElementById('open').addEventListener('click', () => {
    document.getElementById('upload').click();
  });
  document.getElementById('upload').addEventListener('change', async (event) => {
    const names = [];
    for (const file of event.target.files) {
      // The editor sees D: through 8.3 names; any other name gets an alias.
      const name = file.name.replace(/[\/\0]/g, '_');
      FS.writeFile(home + '/' + name, new Uint8Array(await file.arrayBuffer()));
      names.push(name);
    }
    event.target.value = '';
    syncFiles();
    listFiles();
    if (names.length) say('On drive D: now: ' + names.join(', '));
    canvas.focus();
  });
  document.getElementById('download').addEventListener('click', () => {
    const name = chosenFile();
    if (!name) return;
    // As the program's own reads: no cursor file comes near 16 MB.
    if (FS.stat(home + '/' + name).size > 16 << 20) {
      say('Cannot download: the file is larger than 16 MB, which no cursor file is.');
    } else {
      save(new Blob([zuvrol.readFile(name)]), name);
    }
  });

  // A string for the program's side, freed by the caller.
  function cString(text) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    return pointer;
  }

  let exportName = '';
  function exportChosen(kind) {
    const name = chosenFile();
    if (!name) return;
    exportName = name.replace(/\.[^.]*$/, '');
    const path = cString(home + '/' + name);
    Module._zuvrol_web_export(path, kind);
    Module._free(path);
  }
  document.getElementById('export-cur').addEventListener('click', () => exportChosen(0));
  document.getElementById('export-png').addEventListener('click', () => exportChosen(1));

  // CRC-32 of PNG chunks (ISO 3309), for the hot spot's text chunks.
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }
  function textChunk(key, value) {
    const data = new TextEncoder().encode('tEXt' + key + '\0' + value);
    const chunk = new Uint8Array(12 + data.length - 4);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length - 4);
    chunk.set(data, 4);
    view.setUint32(4 + data.length, crc32(data));
    return chunk;
  }
  // The browser's encoder writes no hot spot; the text chunks x_hot and
  // y_hot go right after the header chunk, where readers look for them.
  async function withHotSpot(blob, hotX, hotY) {
    const png = new Uint8Array(await blob.arrayBuffer());
    const afterHeader = 8 + 25;
    return new Blob([png.slice(0, afterHeader), textChunk('x_hot', String(hotX)),
                     textChunk('y_hot', String(hotY)), png.slice(afterHeader)],
                    { type: 'image/png' });
  }

  capture.checked = params.get('mouse') === 'capture';
  capture.addEventListener('change', () => {
    if (Module._zuvrol_web_set_capture) Module._zuvrol_web_set_capture(capture.checked ? 1 : 0);
    canvas.focus();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', () => canvas.focus());

  window.Module = {
    canvas: canvas,
    zuvrolCaptureMouse: capture.checked,
    zuvrolScreenshotName: params.get('screenshot') || 'screenshot',
    preRun: [function () {
      FS.mkdirTree(home);
      FS.mount(IDBFS, {}, home);
      FS.mkdirTree(config);
      FS.mount(IDBFS, {}, config);
      Module.addRunDependency('zuvrol-files');
      FS.syncfs(true, (error) => {
        if (error) say('The browser keeps no files for this page: ' + error);
        filesReady = true;
        listFiles();
        Module.removeRunDependency('zuvrol-files');
      });
      const script = params.get('script');
      if (script) {
        Module.addRunDependency('zuvrol-script');
        fetch(script).then((response) => {
          if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
          return response.text();
        }).then((text) => {
          Module.zuvrolScriptText = text;
        }).catch((error) => {
          say('The script ' + script + ' could not be read: ' + error.message);
          Module.zuvrolScriptText = '';
        }).finally(() => Module.removeRunDependency('zuvrol-script'));
      }
    }],
    zuvrolPresent: function (heap, pointer, width, height, first, last, convertMs) {
      const started = performance.now();
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        showSize(width, height);
      }
      const rows = last - first + 1;
      const pixels = new Uint8ClampedArray(heap.buffer, pointer + first * width * 4, rows * width * 4);
      context.putImageData(new ImageData(pixels, width, rows), 0, first);
      const now = performance.now();
      if (zuvrol.firstFrameMs === null) zuvrol.firstFrameMs = now;
      zuvrol.stats.presents++;
      if (rows === height) {
        zuvrol.stats.fullFrames++;
        zuvrol.stats.fullFrameMs += now - started;
        zuvrol.stats.fullConvertMs += convertMs;
      }
    },
    zuvrolShot: function (name, width, height, indices, palette) {
      zuvrol.shots[name] = { width, height, indices, palette };
    },
    zuvrolFilesChanged: syncFiles,
    zuvrolExported: function (format, bytes, width, height, hotX, hotY) {
      if (format === 0) {
        save(new Blob([bytes], { type: 'image/x-icon' }), exportName + '.cur');
        say('Exported ' + exportName + '.cur');
        return;
      }
      const image = document.createElement('canvas');
      image.width = width;
      image.height = height;
      image.getContext('2d').putImageData(
          new ImageData(new Uint8ClampedArray(bytes.buffer), width, height), 0, 0);
      image.toBlob(async (blob) => {
        save(await withHotSpot(blob, hotX, hotY), exportName + '.png');
        say('Exported ' + exportName + '.png');
      }, 'image/png');
    },
    zuvrolExportFailed: function (reason) {
      say('Cannot export: the file ' + reason + '.');
    },
    zuvrolEnded: function (code) {
      zuvrol.exitCode = code;
      say('The editor has ended (code ' + code + '). Reload the page to start it again.');
      syncFiles();
      zuvrol.synced().then(() => endedResolve(code));
    },
    zuvrolCaptured: function (captured) {
      canvas.classList.toggle('captured', captured);
      say(captured ? 'The mouse is captured: Esc releases it.' : '');
    },
    printErr: function (text) {
      console.error(text);
      say(text);
    },
  };
  canvas.focus();
})();

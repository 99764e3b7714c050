// The page around the editor: starting the program (again, after it ended,
// without a reload), the files of drive D: and the settings kept in the
// browser's database (web/drive.js), upload and download, and the hooks the
// web host calls
// (web/library.js). window.zuvrol is the page's interface for people who
// script it and for the tests:
//   zuvrol.ended        a promise of the program's exit code (this run's)
//   zuvrol.started      a promise that this run's program is running
//   zuvrol.shots        the screenshots of a script run, by name:
//                       {width, height, indices, palette}
//   zuvrol.synced()     a promise that the storage is in the database
//   zuvrol.files()      the names of the files on drive D:
//   zuvrol.readFile(n)  a promise of the file's bytes (read from the
//                       database the first time, web/drive.js)
//   zuvrol.writeFile(n, bytes) / zuvrol.removeFile(n)
//   zuvrol.inMemory(n)  whether the file's contents have been read
//   zuvrol.bytesRead()  how many bytes of D: came from the database
//   zuvrol.idle()       whether the program waits with all input taken;
//                       false until it has started, so a poll of it waits
//                       for the start
//   zuvrol.capture()    the picture now, as a screenshot
//   zuvrol.restart()    starts the editor again after it ended
//   zuvrol.inputEvents  how many key and mouse events the page has seen (the
//                       browser may hold a mouse move until its next frame)
// The start leaves user-timing marks (performance.mark) for whoever
// measures it (tests/web/start_trace.mjs): zuvrol:compiled,
// zuvrol:factory, zuvrol:instantiated, zuvrol:files and
// zuvrol:first-frame.
// URL parameters: scale=N (the picture's magnification, at most what fits),
// mouse=capture; for tests only, with test=1: script=PATH (a script in the
// headless format on this page's own server, played as the headless host
// plays it) and screenshot=NAME (the final screenshot's name).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const home = '/home/web_user';
  // The settings are kept beside drive D:, not on it (host/WebMain.cpp).
  const config = '/zuvrol/config';
  const maxUpload = 16 * 1024 * 1024;
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const capture = document.getElementById('capture');
  const restartButton = document.getElementById('restart');

  function say(text) { status.textContent = text; }

  // Inside another site's frame nothing runs: a hidden frame could
  // otherwise play keys and clicks into the user's files.
  if (window.top !== window.self) {
    const from = location.ancestorOrigins && location.ancestorOrigins.length
      ? location.ancestorOrigins[0] : 'another page';
    say(`Refused: the editor does not run inside a frame (this one is in a page of ${from}); ` +
        'open it in a tab of its own.');
    canvas.classList.add('ended');
    return;
  }

  // The program, compiled once: a restart makes a new instance of it.
  let compiled = null;
  function compileProgram() {
    if (!compiled) {
      compiled = WebAssembly.compileStreaming(fetch('zuvrol.wasm'))
        .catch(() => fetch('zuvrol.wasm').then((response) => {
          if (!response.ok) throw new Error('zuvrol.wasm: ' + response.status + ' ' + response.statusText);
          return response.arrayBuffer();
        }).then((bytes) => WebAssembly.compile(bytes)));
      compiled.catch(() => { compiled = null; });
    }
    return compiled;
  }
  // Fetched, compiled and the databases opened before anything else: the
  // compilation runs beside the page's own set-up and the layout.
  compileProgram().then(() => performance.mark('zuvrol:compiled'), () => {});
  window.ZuvrolDrive.openEarly([home, config]);

  let run = null;  // this run of the program: its Module
  let running = false;  // its main() has been called
  let syncing = false, syncAgain = false, syncWaiters = [], syncError = null;
  let filesReady = false;

  const zuvrol = {
    shots: {},
    exitCode: null,
    ended: null,
    started: null,
    firstFrameMs: null,
    // Full frames: the conversion from indices and DAC, and the drawing.
    stats: { presents: 0, fullFrames: 0, fullFrameMs: 0, fullConvertMs: 0 },
    synced: () => (syncing || syncAgain || !filesReady)
      ? new Promise((resolve) => syncWaiters.push(resolve)) : Promise.resolve(),
    files: () => {
      if (!run || !filesReady) return [];
      const fs = run.module.FS;
      return fs.readdir(home).filter((name) => name !== '.' && name !== '..' &&
                                               fs.isFile(fs.stat(home + '/' + name).mode)).sort();
    },
    readFile: async (name) => {
      await run.drive.fetch(home + '/' + name);
      return run.module.FS.readFile(home + '/' + name);
    },
    inMemory: (name) => !run.drive.pending(home + '/' + name),
    bytesRead: () => run.drive.bytesRead,
    writeFile: (name, bytes) => {
      run.module.FS.writeFile(home + '/' + name, bytes);
      syncFiles();
    },
    removeFile: (name) => {
      run.module.FS.unlink(home + '/' + name);
      syncFiles();
    },
    idle: () => running && zuvrol.exitCode === null && run.module._zuvrol_web_idle() === 1,
    capture: () => {
      run.module._zuvrol_web_capture();
      return zuvrol.shots.capture;
    },
    restart: () => startProgram(null, ''),
  };
  zuvrol.inputEvents = 0;
  for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove']) {
    window.addEventListener(type, () => { zuvrol.inputEvents++; }, true);
  }
  window.zuvrol = zuvrol;

  const scale = parseInt(params.get('scale') || '0', 10);
  let smallerNote = '';
  window.ZuvrolLayout.start(Number.isFinite(scale) ? scale : 0, (smaller) => {
    smallerNote = smaller
      ? 'The window is narrower than the picture: it is shown smaller than 1:1.' : '';
    if (smaller && !status.textContent) say(smallerNote);
  });

  // F6 gives the keyboard back to the page (as a click outside the picture
  // does); every other key the canvas has goes to the web host, which
  // leaves the browser's own shortcuts alone (host/WebInput.cpp).
  window.addEventListener('keydown', (event) => {
    if (event.target !== canvas || event.code !== 'F6' || event.ctrlKey || event.altKey) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    document.getElementById('open').focus();
  }, true);

  const stage = document.getElementById('stage');
  const focusNote = document.getElementById('focus-note');
  canvas.addEventListener('focus', () => {
    stage.classList.add('focused');
    focusNote.textContent = zuvrol.exitCode === null ? 'The editor has the keyboard (F6 gives it back).' : '';
  });
  canvas.addEventListener('blur', () => {
    stage.classList.remove('focused');
    focusNote.textContent = '';
  });

  function syncFiles() {
    if (!filesReady || !run) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Promise.all(run.drives.map((drive) => drive.store().then(() => null, (error) => error))).then((errors) => {
      const error = errors[0] || errors[1];
      syncing = false;
      syncError = error || null;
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

  // A name for drive D:, or a refusal. Leading dots would hide the file;
  // "." and ".." are no file at all.
  function uploadName(original) {
    let name = original.replace(/[\/\\\0]/g, '_').trim();
    if (name === '' || name === '.' || name === '..') {
      return { refused: `"${original}" is no file name; it was not copied.` };
    }
    const stripped = name.replace(/^\.+/, '');
    if (stripped === '') return { refused: `"${original}" is no file name; it was not copied.` };
    if (stripped !== name) {
      return { name: stripped, note: `"${original}" was stored as ${stripped} (no leading dot).` };
    }
    return { name };
  }

  // The hot spot of a PNG, from its x_hot and y_hot text chunks as the
  // native reader takes them (a missing one is 0); null when one is not a
  // whole number of at most six digits.
  function pngHotSpot(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const hot = { x: 0, y: 0 };
    const latin1 = (part) => String.fromCharCode(...part);
    for (let at = 8; at + 12 <= bytes.length;) {
      const length = view.getUint32(at);
      const type = latin1(bytes.subarray(at + 4, at + 8));
      if (type === 'IEND' || at + 12 + length > bytes.length) break;
      if (type === 'tEXt') {
        const body = bytes.subarray(at + 8, at + 8 + length);
        const zero = body.indexOf(0);
        const key = zero > 0 ? latin1(body.subarray(0, zero)) : '';
        if (key === 'x_hot' || key === 'y_hot') {
          const value = latin1(body.subarray(zero + 1));
          if (!/^[+-]?[0-9]{1,6}$/.test(value)) return null;
          hot[key[0]] = parseInt(value, 10);
        }
      }
      at += 12 + length;
    }
    return hot;
  }

  // An uploaded PNG: the browser decodes it (the page has no libpng) and
  // the program's formats library takes its pixels as --convert's would.
  // The size is read from the header first, so that no huge picture is
  // decoded.
  async function importPng(module, bytes, kurPath) {
    const signature = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
    if (bytes.length < 33 || signature.some((value, i) => bytes[i] !== value)) return 'it is not a PNG file';
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const width = view.getUint32(16), height = view.getUint32(20);
    if (width > 1024 || height > 1024) return 'the picture is larger than 1024 pixels each way';
    const hot = pngHotSpot(bytes);
    if (!hot) return 'x_hot or y_hot is not a whole number';
    let rgba;
    try {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                             { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const picture = document.createElement('canvas');
      picture.width = bitmap.width;
      picture.height = bitmap.height;
      const drawing = picture.getContext('2d', { willReadFrequently: true });
      drawing.drawImage(bitmap, 0, 0);
      rgba = drawing.getImageData(0, 0, bitmap.width, bitmap.height).data;
    } catch (error) {
      return 'the browser cannot read it as a picture';
    }
    return request(module, { kind: 1, kurPath, rgba, width, height, hotX: hot.x, hotY: hot.y });
  }

  // The program imports at its next poll, in its own flow of control (its
  // writes flush the file, which returns to the browser on the way).
  function request(module, fields) {
    if (zuvrol.exitCode !== null) return Promise.resolve('the editor has ended; start it again');
    return new Promise((resolve) => {
      module.zuvrolRequests.push({ ...fields, done: resolve });
      module.zuvrolWake();
    });
  }

  // A cursor of another format is imported as a .KUR of the same name,
  // which the editor opens; the upload itself stays on D: as it came.
  async function importUpload(module, name, bytes, lines) {
    const extension = (name.match(/\.[^.]*$/) || [''])[0].toLowerCase();
    if (!['.cur', '.ico', '.ani', '.png'].includes(extension)) return;
    const kur = name.slice(0, name.length - extension.length) + '.KUR';
    const kurPath = home + '/' + kur;
    if (module.FS.analyzePath(kurPath).exists &&
        !window.confirm(`Drive D: already holds ${kur}. Replace it with ${name} imported?`)) {
      lines.push(`${name} was not imported: ${kur} was kept as it was.`);
      return;
    }
    let reason;
    if (extension === '.png') {
      reason = await importPng(module, bytes, kurPath);
    } else {
      reason = await request(module, { kind: 0, path: home + '/' + name, kurPath });
    }
    lines.push(reason ? `${name} cannot be opened in the editor: ${reason}.`
                      : `${name} opens in the editor as ${kur}.`);
  }

  async function upload(files) {
    if (!run || !filesReady) {
      say('The editor is still starting; try again in a moment.');
      return;
    }
    const module = run.module;
    const fs = module.FS;
    const lines = [], stored = [];
    for (const file of files) {
      const chosen = uploadName(file.name);
      if (chosen.refused) { lines.push(chosen.refused); continue; }
      if (file.size > maxUpload) {
        lines.push(`${chosen.name} was not copied: it is larger than 16 MB.`);
        continue;
      }
      const path = home + '/' + chosen.name;
      const there = fs.analyzePath(path);
      if (there.exists && !fs.isFile(there.object.mode)) {
        lines.push(`${chosen.name} was not copied: drive D: has a directory of that name.`);
        continue;
      }
      if (there.exists && !window.confirm(`Drive D: already holds ${chosen.name}. Replace it?`)) {
        lines.push(`${chosen.name} was kept as it was.`);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      try {
        fs.writeFile(path, bytes);
      } catch (error) {
        lines.push(`${chosen.name} could not be copied (${error.message || error}).`);
        continue;
      }
      if (chosen.note) lines.push(chosen.note);
      stored.push(chosen.name);
      await importUpload(module, chosen.name, bytes, lines);
    }
    if (stored.length) {
      say('Storing ' + stored.join(', ') + ' …');
      syncFiles();
      await zuvrol.synced();
      if (syncError) return;
      lines.unshift('Stored on drive D: ' + stored.join(', ') + '.');
    }
    listFiles();
    say(lines.join(' '));
  }

  document.getElementById('open').addEventListener('click', () => {
    document.getElementById('upload').click();
  });
  document.getElementById('upload').addEventListener('change', async (event) => {
    const files = Array.from(event.target.files);
    event.target.value = '';
    await upload(files);
    canvas.focus();
  });
  document.getElementById('download').addEventListener('click', async () => {
    const name = chosenFile();
    if (!name || !run) return;
    // As the program's own reads: no cursor file comes near 16 MB.
    if (run.module.FS.stat(home + '/' + name).size > 16 << 20) {
      say('Cannot download: the file is larger than 16 MB, which no cursor file is.');
    } else {
      save(new Blob([await zuvrol.readFile(name)]), name);
    }
  });

  // A string for the program's side, freed by the caller.
  function cString(module, text) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  }

  let exportName = '', exportFile = '';
  async function exportChosen(kind) {
    const name = chosenFile();
    if (!name || !run) return;
    exportFile = name;
    exportName = name.replace(/\.[^.]*$/, '');
    const module = run.module;
    await run.drive.fetch(home + '/' + name);
    const path = cString(module, home + '/' + name);
    module._zuvrol_web_export(path, kind);
    module._free(path);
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
    if (run && zuvrol.exitCode === null) run.module._zuvrol_web_set_capture(capture.checked ? 1 : 0);
    canvas.focus();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', () => canvas.focus());
  restartButton.addEventListener('click', () => {
    startProgram(null, '');
    canvas.focus();
  });

  // This run's promises, made before it starts: a run waits for its
  // script to be fetched, and whoever asks for zuvrol.ended meanwhile waits
  // for this run, not for none.
  let preparedRun = null;
  function prepareRun() {
    const prepared = {};
    zuvrol.ended = new Promise((resolve) => { prepared.endedResolve = resolve; });
    zuvrol.started = new Promise((resolve) => { prepared.startedResolve = resolve; });
    return prepared;
  }

  // first: the factory sets up the program's runtime, a good part of the
  // start; on the first start it runs in a task of its own, so that the
  // browser first hands the compilation the program's bytes.
  function startProgram(scriptText, scriptName, first = false) {
    restartButton.hidden = true;
    running = false;
    canvas.classList.remove('ended');
    zuvrol.exitCode = null;
    filesReady = false;
    const { endedResolve, startedResolve } = preparedRun || prepareRun();
    preparedRun = null;
    if (scriptName) say('Skript: ' + scriptName);
    const module = {
      zuvrolCaptureMouse: capture.checked,
      zuvrolRequests: [],
      zuvrolScriptText: scriptText,
      zuvrolScreenshotName: params.get('screenshot') || 'screenshot',
      instantiateWasm: (imports, receive) => {
        compileProgram().then((compiledModule) => WebAssembly.instantiate(compiledModule, imports)
          .then((instance) => {
            performance.mark('zuvrol:instantiated');
            receive(instance, compiledModule);
          }))
          .catch((error) => say('The editor could not be loaded: ' + error.message));
        return {};
      },
      preRun: [function () {
        const fs = module.FS;
        fs.mkdirTree(home);
        fs.mkdirTree(config);
        // On a first visit the program starts without waiting for the
        // databases (web/drive.js); what it writes before they are open is
        // stored once they are.
        module.addRunDependency('zuvrol-files');
        let started = false;
        const start = () => {
          if (started) return;
          started = true;
          module.removeRunDependency('zuvrol-files');
        };
        window.ZuvrolDrive.takeFirstVisit().then((first) => { if (first && !filesReady) start(); });
        // The settings are kept as drive D: is, each in its database: a
        // file the program writes is stored after its files_changed, and
        // its flushes do not wait for the database (they wrote the whole
        // of the settings' database again, twice for every replacement).
        run.drive = window.ZuvrolDrive(module, home);
        run.drives = [run.drive, window.ZuvrolDrive(module, config)];
        const opened = window.ZuvrolDrive.handEarly(module, [home, config]);
        Promise.all(run.drives.map((drive) => opened.then(drive.open).then(() => null, (error) => error))).then((errors) => {
          const error = errors[0] || errors[1];
          if (error) say('The browser keeps no files for this page: ' + error);
          filesReady = true;
          listFiles();
          performance.mark('zuvrol:files');
          if (started) syncFiles();
          start();
        });
      }],
      zuvrolPresent: function (heap, pointer, width, height, first, last, convertMs) {
        const began = performance.now();
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          window.ZuvrolLayout.fit();
        }
        const rows = last - first + 1;
        const pixels = new Uint8ClampedArray(heap.buffer, pointer + first * width * 4, rows * width * 4);
        context.putImageData(new ImageData(pixels, width, rows), 0, first);
        const now = performance.now();
        if (zuvrol.firstFrameMs === null) {
          zuvrol.firstFrameMs = now;
          performance.mark('zuvrol:first-frame', { startTime: now });
        }
        zuvrol.stats.presents++;
        if (rows === height) {
          zuvrol.stats.fullFrames++;
          zuvrol.stats.fullFrameMs += now - began;
          zuvrol.stats.fullConvertMs += convertMs;
        }
      },
      zuvrolShot: function (name, width, height, indices, palette) {
        zuvrol.shots[name] = { width, height, indices, palette };
      },
      zuvrolFilesChanged: syncFiles,
      zuvrolFetch: (path) => {
        const drive = run.drives.find((d) => d.pending(path));
        return drive ? drive.fetch(path) : null;
      },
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
        say('Cannot export ' + exportFile + ': ' + reason + '.');
      },
      zuvrolEnded: function (code) {
        zuvrol.exitCode = code;
        canvas.classList.add('ended');
        focusNote.textContent = '';
        say((scriptName ? 'Skript: ' + scriptName + ': ' : '') +
            (code === 0 ? 'the editor has ended. ' : `the editor has ended with code ${code}. `) +
            '“Spustit znovu” starts it again.');
        syncFiles();
        zuvrol.synced().then(() => {
          restartButton.hidden = false;
          endedResolve(code);
        });
      },
      zuvrolCaptured: function (captured) {
        canvas.classList.toggle('captured', captured);
        say(captured ? 'The mouse is captured: Esc releases it.' : '');
      },
      print: function (text) { console.log(text); },
      printErr: function (text) {
        console.error(text);
        say(text);
      },
    };
    run = { module };
    const begin = () => {
      if (!window.ZuvrolProgram) {
        say('The editor could not be loaded: zuvrol.js is missing.');
        return;
      }
      performance.mark('zuvrol:factory');
      window.ZuvrolProgram(module).then(() => {
        running = true;
        startedResolve();
      })
        .catch((error) => say('The editor could not be started: ' + error.message));
    };
    if (first) {
      setTimeout(begin, 0);
    } else {
      begin();
    }
  }

  // Why a script named in the address must not be played, or null. A
  // script deletes and overwrites files like a user, so only the page's
  // own tests may give one: a relative path on the page's own server, and
  // only with the explicit test switch.
  function scriptRefusal(raw) {
    let url = null;
    try { url = new URL(raw, location.href); } catch (error) { /* no address at all */ }
    const from = url ? url.origin : 'an address that cannot be read';
    const why = (reason) => `Refused the script ${raw} from ${from}: ${reason}. ` +
      'The editor starts without it.';
    if (params.get('test') !== '1') {
      return why('scripts are played only in the page\'s tests (with test=1 in the address)');
    }
    if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(raw) || raw.startsWith('//') || raw.includes('\\') || !url) {
      return why('only a relative path on this page\'s own server is played');
    }
    if (location.origin === 'null' || url.origin !== location.origin) {
      return why(`only scripts of this page's own origin (${location.origin}) are played`);
    }
    return null;
  }

  async function fetchScript(raw) {
    const refusal = scriptRefusal(raw);
    if (refusal) return { refusal };
    const url = new URL(raw, location.href);
    let response;
    try {
      response = await fetch(url, { redirect: 'manual', credentials: 'same-origin', cache: 'no-store' });
    } catch (error) {
      return { refusal: `The script ${raw} could not be read (${error.message}). The editor starts without it.` };
    }
    if (response.type === 'opaqueredirect' || response.redirected ||
        new URL(response.url || url).origin !== location.origin) {
      return { refusal: `Refused the script ${raw} from ${url.origin}: the server sends it ` +
                        'elsewhere, and a redirected script is not played. The editor starts without it.' };
    }
    if (!response.ok) {
      return { refusal: `The script ${raw} could not be read (${response.status} ${response.statusText}). ` +
                        'The editor starts without it.' };
    }
    return { text: await response.text() };
  }

  const script = params.get('script');
  if (script === null) {
    startProgram(null, '', true);
  } else {
    preparedRun = prepareRun();
    fetchScript(script).then((result) => {
      if (result.refusal) {
        startProgram(null, '');
        say(result.refusal);
      } else {
        startProgram(result.text, script);
      }
    });
  }
  canvas.focus();
})();

// The page's side of the web host (host/WebInternal.h): returning to the
// browser, drawing into the canvas, and telling the page what happened.
// The page (page.js) gives the hooks on Module; everything here is small.
mergeInto(LibraryManager.library, {
  $ZuvrolWeb: {
    wake: null,
    channel: null,
    yielded: null,
    // A message through a channel comes back at once; a zero timeout would
    // be held back by the browser after a few in a row.
    yieldNow: function (done) {
      if (!ZuvrolWeb.channel) {
        ZuvrolWeb.channel = new MessageChannel();
        ZuvrolWeb.channel.port1.onmessage = function () {
          var callback = ZuvrolWeb.yielded;
          ZuvrolWeb.yielded = null;
          if (callback) callback();
        };
      }
      ZuvrolWeb.yielded = done;
      ZuvrolWeb.channel.port2.postMessage(0);
    },
    text: function (value) {
      if (value === undefined || value === null) return 0;
      var size = lengthBytesUTF8(value) + 1;
      var pointer = _malloc(size);
      stringToUTF8(value, pointer, size);
      return pointer;
    },
  },

  zuvrol_web_wait__deps: ['$ZuvrolWeb'],
  zuvrol_web_wait: function (timeout_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var finished = false;
      var timer = 0;
      function finish() {
        if (finished) return;
        finished = true;
        if (timer) clearTimeout(timer);
        ZuvrolWeb.wake = null;
        try {
          wakeUp();
        } catch (error) {
          // The program's end unwinds its stack as this exception; the page
          // hears of the end from the host (zuvrol_web_ended).
          if (!(error instanceof ExitStatus)) throw error;
        }
      }
      if (timeout_ms <= 0) {
        ZuvrolWeb.yieldNow(finish);
        return;
      }
      // An input handler runs inside the program's own code; the program
      // resumes only after that handler has returned.
      ZuvrolWeb.wake = function () { queueMicrotask(finish); };
      timer = setTimeout(finish, timeout_ms);
    });
  },

  // The page's imports wait for the program's next poll (WebImport.cpp);
  // a request wakes a sleeping program.
  $ZuvrolWeb__postset: "Module['zuvrolWake'] = function () { if (ZuvrolWeb.wake) ZuvrolWeb.wake(); };",

  zuvrol_web_next_request__deps: ['$ZuvrolWeb', 'malloc'],
  zuvrol_web_next_request: function (meta) {
    var requests = Module['zuvrolRequests'];
    var request = requests && requests[0];
    if (!request) return 0;
    var pixels = 0;
    if (request.rgba) {
      pixels = _malloc(request.rgba.length);
      HEAPU8.set(request.rgba, pixels);
    }
    var fields = [request.kind, ZuvrolWeb.text(request.path || ''), ZuvrolWeb.text(request.kurPath),
                  pixels, request.width || 0, request.height || 0, request.hotX || 0, request.hotY || 0];
    for (var i = 0; i < fields.length; i++) HEAP32[(meta >> 2) + i] = fields[i];
    return 1;
  },

  zuvrol_web_request_done: function (reason) {
    var request = Module['zuvrolRequests'].shift();
    request.done(reason ? UTF8ToString(reason) : null);
  },

  zuvrol_web_wake__deps: ['$ZuvrolWeb'],
  zuvrol_web_wake: function () {
    if (ZuvrolWeb.wake) ZuvrolWeb.wake();
  },

  zuvrol_web_present: function (pixels, width, height, first, last, convert_ms) {
    Module['zuvrolPresent'](HEAPU8, pixels, width, height, first, last, convert_ms);
  },

  zuvrol_web_shot: function (name, width, height, indices, palette) {
    Module['zuvrolShot'](UTF8ToString(name), width, height,
                         HEAPU8.slice(indices, indices + width * height),
                         HEAPU8.slice(palette, palette + 768));
  },

  // A file of drive D: that is still only listed is read from the browser's
  // database before the program opens it (web/drive.js).
  zuvrol_web_fetch: function (path) {
    // Coming back after the read, the call finishes the rewind.
    var rewinding = Asyncify.state !== Asyncify.State.Normal;
    var fetching = rewinding ? null : Module['zuvrolFetch'](UTF8ToString(path));
    if (!rewinding && !fetching) return;
    return Asyncify.handleSleep(function (wakeUp) {
      function resume() {
        try {
          wakeUp();
        } catch (error) {
          // As in zuvrol_web_wait: the program's end unwinds as this.
          if (!(error instanceof ExitStatus)) throw error;
        }
      }
      fetching.then(resume, resume);
    });
  },

  zuvrol_web_files_changed: function () {
    Module['zuvrolFilesChanged']();
  },

  zuvrol_web_ended: function (code) {
    Module['zuvrolEnded'](code);
  },

  zuvrol_web_exported: function (format, bytes, size, width, height, hot_x, hot_y) {
    Module['zuvrolExported'](format, HEAPU8.slice(bytes, bytes + size), width, height,
                             hot_x, hot_y);
  },

  zuvrol_web_export_failed: function (reason) {
    Module['zuvrolExportFailed'](UTF8ToString(reason));
  },

  zuvrol_web_captured: function (captured) {
    Module['zuvrolCaptured'](captured !== 0);
  },

  zuvrol_web_script__deps: ['$ZuvrolWeb', 'malloc'],
  zuvrol_web_script: function () {
    return ZuvrolWeb.text(Module['zuvrolScriptText']);
  },

  zuvrol_web_screenshot_name__deps: ['$ZuvrolWeb', 'malloc'],
  zuvrol_web_screenshot_name: function () {
    return ZuvrolWeb.text(Module['zuvrolScreenshotName'] || 'screenshot');
  },

  zuvrol_web_capture_mouse: function () {
    return Module['zuvrolCaptureMouse'] ? 1 : 0;
  },
});

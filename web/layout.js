// The canvas's size and place, and touch input, for web/page.js.
//
// Size: every program pixel is shown as N x N device pixels, N the largest
// whole number that fits the window (or ?scale=N, clamped to that), so the
// picture stays sharp at any device pixel ratio (125 %, 150 % ...). The
// canvas's CSS size is N x 640 / devicePixelRatio and its left edge lies on
// a device pixel. Where not even 1 x 1 fits (a phone held upright) the
// picture is scaled down to the width, still without smoothing; the page
// says so. The fit is made again on every resize and zoom.
//
// Touch: a drag is a drag with the left button, a tap a left click, a tap
// with two fingers a right click; each becomes the mouse events the web host
// listens to. The row of key buttons is shown on touch screens.
'use strict';

window.ZuvrolLayout = (function () {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  let asked = 0;  // ?scale=N, 0 for the largest
  let onSmaller = null;

  // The room the page leaves the picture, in CSS pixels: the whole width,
  // the height less the bars below it.
  function room() {
    let below = 0;
    for (const bar of document.querySelectorAll('.bar')) {
      if (bar.hidden) continue;
      const style = getComputedStyle(bar);
      below += bar.getBoundingClientRect().height + parseFloat(style.marginTop) +
               parseFloat(style.marginBottom);
    }
    return { width: document.documentElement.clientWidth, height: window.innerHeight - below };
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.width, height = canvas.height;
    const space = room();
    const deviceWidth = Math.floor(space.width * ratio);
    const deviceHeight = Math.floor(Math.max(space.height, 0) * ratio);
    let n = Math.floor(Math.min(deviceWidth / width, deviceHeight / height));
    let shownWidth, shownHeight, smaller = false;
    if (n >= 1) {
      if (asked > 0) n = Math.min(asked, n);
      shownWidth = n * width;
      shownHeight = n * height;
    } else {
      // The narrow side decides; a picture wider than the screen would be
      // cut off.
      const factor = Math.min(deviceWidth / width, deviceHeight > 0 ? deviceHeight / height : 1);
      n = 0;
      shownWidth = Math.max(1, Math.floor(width * factor));
      shownHeight = Math.max(1, Math.floor(height * factor));
      smaller = true;
    }
    const left = Math.floor((deviceWidth - shownWidth) / 2);
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    canvas.style.marginLeft = Math.max(0, left) / ratio + 'px';
    stage.style.height = shownHeight / ratio + 'px';
    canvas.dataset.scale = String(n);
    if (onSmaller) onSmaller(smaller);
  }

  // A zoom changes the ratio, which the browser does not always announce
  // as a resize.
  function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }

  function mouse(type, point, button) {
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: point.clientX, clientY: point.clientY, button, buttons: type === 'mouseup' ? 0 : 1 << button,
      bubbles: true, cancelable: true, view: window,
    }));
  }

  // The press waits for the first motion or the lift, so that a second
  // finger can still make the touch a right click.
  let touch = null;
  function point(t) { return { clientX: t.clientX, clientY: t.clientY }; }
  function onTouchStart(event) {
    event.preventDefault();
    canvas.focus();
    if (!touch) touch = { start: point(event.touches[0]), last: point(event.touches[0]), pressed: false, two: false };
    if (event.touches.length >= 2 && !touch.pressed) touch.two = true;
  }
  function onTouchMove(event) {
    event.preventDefault();
    if (!touch || touch.two) return;
    touch.last = point(event.touches[0]);
    if (!touch.pressed) {
      mouse('mousemove', touch.start, 0);
      mouse('mousedown', touch.start, 0);
      touch.pressed = true;
    }
    mouse('mousemove', touch.last, 0);
  }
  function onTouchEnd(event) {
    event.preventDefault();
    if (!touch || event.touches.length > 0) return;
    const done = touch;
    touch = null;
    if (event.type === 'touchcancel') {
      if (done.pressed) mouse('mouseup', done.last, 0);
      return;
    }
    const button = done.two ? 2 : 0;
    if (!done.pressed) {
      mouse('mousemove', done.start, button);
      mouse('mousedown', done.start, button);
    }
    mouse('mouseup', done.two ? done.start : done.last, button);
  }

  // The key buttons type into the canvas as the keyboard would.
  function pressKey(button) {
    const init = { key: button.dataset.key, code: button.dataset.code, bubbles: true, cancelable: true };
    canvas.dispatchEvent(new KeyboardEvent('keydown', { ...init, ctrlKey: button.dataset.ctrl === '1' }));
    canvas.dispatchEvent(new KeyboardEvent('keyup', init));
    canvas.focus();
  }

  function touchScreen() {
    return navigator.maxTouchPoints > 0 || 'ontouchstart' in window ||
           matchMedia('(pointer: coarse)').matches;
  }

  return {
    start(scale, smallerHook) {
      asked = scale > 0 ? scale : 0;
      onSmaller = smallerHook;
      const keys = document.getElementById('touch-keys');
      keys.hidden = !touchScreen();
      for (const button of keys.querySelectorAll('button')) {
        button.addEventListener('click', () => pressKey(button));
      }
      canvas.addEventListener('touchstart', onTouchStart, { passive: false });
      canvas.addEventListener('touchmove', onTouchMove, { passive: false });
      canvas.addEventListener('touchend', onTouchEnd, { passive: false });
      canvas.addEventListener('touchcancel', onTouchEnd, { passive: false });
      window.addEventListener('resize', fit);
      watchRatio();
      fit();
    },
    fit,
  };
})();

// Plays the browser build as a phone player would: headless Chromium at a phone's size
// (390 x 844 CSS pixels, touch, device scale 3). The first visit comes over a 10 Mbit/s line
// with a progress bar; sound starts on the first tap; the player taps through the menus into
// a level, drives with two thumbs, tilts the phone both ways in both landscapes; a reward is
// kept however soon after the result dialog the page reloads; the game then starts with the
// server stopped, and a new version of the site replaces the cached game without losing
// progress. A browser without WebGL 2 gets a message. Exit status 0 when every check holds.
//
//   node web/test.mjs build-web/site [screenshot-folder]
import { cpSync, mkdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { openSession, startDriver } from './driver.mjs';
import { serve } from './serve.mjs';

const site = process.argv[2] || 'build-web/site';
const shots = process.argv[3] || join(site, '..', 'test');
mkdirSync(shots, { recursive: true });
// A fresh browser profile each run: no cached game, no service worker, no saved progress.
for (const p of ['profile', 'profile-nogl']) rmSync(join(shots, p), { recursive: true, force: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

let server = await serve(site, 0);
const port = server.address().port;
const url = `http://127.0.0.1:${port}/`;
const { proc, base } = await startDriver(9600 + (process.pid % 300));
let session;
const consoleErrors = [];
const updated = join(shots, 'site-update');

async function probe(what = '') {
  return session.run(
    `return (window.Module && Module.calledRun) ? JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], [arguments[0]])) : null;`,
    what);
}
async function waitFor(what, pred, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await probe().catch(() => null);
    if (s && pred(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(s)}`);
    await sleep(200);
  }
}
async function until(what, script, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await session.runAsync(script).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}
const storeInt = (key) => session.run(`return Module.ccall('busgame_store_int', 'number', ['string'], [arguments[0]]);`, key);
const call = (target) => session.run(`return Module.ccall('busgame_call', 'number', ['string'], [arguments[0]]);`, target);
async function collectLogs() {
  for (const l of await session.logs()) {
    if (l.level === 'SEVERE') consoleErrors.push(l.message);
  }
}
// Where a control is, in CSS pixels of the page, wherever the layout put it.
async function spot(path) {
  const r = (await probe(`rect:${path}`)).rect;
  if (!r) throw new Error(`no control at ${path}`);
  const size = await session.run('return [window.innerWidth, window.innerHeight];');
  return [Math.round((r[0] + r[2] / 2) * size[0]), Math.round((r[1] + r[3] / 2) * size[1])];
}
async function tap(path) {
  const [x, y] = await spot(path);
  await session.actions([{
    type: 'pointer', id: 'finger1', parameters: { pointerType: 'touch' },
    actions: [{ type: 'pointerMove', x, y, duration: 0 }, { type: 'pointerDown', button: 0 },
      { type: 'pause', duration: 120 }, { type: 'pointerUp', button: 0 }],
  }]);
  await sleep(400);
}
// A loading screen ends with a Next button on some platforms and moves on by itself on others.
async function passLoading(nextScene) {
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    const s = await probe('rect:Canvas/Loading/Next');
    if (s.scene === nextScene) return;
    if (s.rect) await tap('Canvas/Loading/Next');
    await sleep(300);
  }
  throw new Error(`the loading screen never led to ${nextScene} (last: ${JSON.stringify(await probe().catch((e) => e.message))})`);
}
async function shot(name) {
  writeFileSync(join(shots, name), await session.screenshot());
}
const landscape = (type, angle) => session.cdp('Emulation.setDeviceMetricsOverride',
  { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type, angle } });
const audioState = () => session.run('var c = window.Module && Module.SDL2 && Module.SDL2.audioContext; return c ? c.state : "none";');
const pixelRatio = () => session.run('var c = document.getElementById("canvas"); return [c.width / innerWidth, c.height / innerHeight];');
async function startLevel() {
  await landscape('landscapePrimary', 90);
  await session.run(`return Module.ccall('busgame_load_scene', 'number', ['string'], ['GamePlay']);`);
  await waitFor('the level', (s) => s.scene === 'GamePlay' && s.bus);
  await sleep(800);
  await tap('Canvas/HUD/ObjectiveDialog/OK');
}

try {
  session = await openSession(base, { width: 390, height: 844, scale: 3, touch: true, userDataDir: join(shots, 'profile') });

  // The first visit, over a 10 Mbit/s line with 60 ms of latency, watching the bar.
  await session.cdp('Network.enable', {});
  await session.cdp('Network.emulateNetworkConditions',
    { offline: false, latency: 60, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
  await session.go(url);
  const seen = [];
  let firstMenu = null;
  for (const end = Date.now() + 60000; Date.now() < end && firstMenu === null;) {
    const s = await session.run(`
      var bar = document.getElementById('bar');
      var p = (window.Module && Module.calledRun) ? JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], [''])) : {};
      return { bar: bar && getComputedStyle(document.getElementById('status')).display !== 'none' ? Number(bar.getAttribute('aria-valuenow')) : null,
               scene: p.scene || null, t: performance.now() };`).catch(() => null);
    if (s && s.bar !== null) {
      if (!seen.some((v) => v > 0) && s.bar > 0) await shot('web-loading.png');
      seen.push(s.bar);
    }
    if (s && s.scene === 'MainMenu') firstMenu = s.t;
    await sleep(100);
  }
  await session.cdp('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  // The line's share is fixed; the rest is this machine's processor drawing with a software
  // renderer (the splash's hundred frames among it), which a phone's GPU does far faster.
  const filesIn = await session.run(`return Math.max(...performance.getEntriesByType('resource')
    .filter((e) => /busgame\.(wasm|data|js)$/.test(e.name)).map((e) => e.responseEnd));`);
  console.log(`at 10 Mbit/s: the game's files in after ${Math.round(filesIn)} ms, the first frame of the main menu after ${
    firstMenu === null ? 'never' : Math.round(firstMenu) + ' ms'} (goal 5000 ms)`);
  check(filesIn < 5000, 'what the first menu needs arrives within 5 s at 10 Mbit/s');
  check(firstMenu !== null && firstMenu < 10000, 'the main menu within 10 s at 10 Mbit/s in a headless software renderer');
  const between = [...new Set(seen.filter((v) => v > 0 && v < 100))];
  check(between.length >= 2 && between.every((v, i) => i === 0 || v >= between[i - 1]),
    `a progress bar that fills while the files come in (${between.join(', ')} %)`);
  await sleep(1500);
  await shot('web-main-menu-portrait.png');

  // Sideways, as a phone is held to drive.
  await landscape('landscapePrimary', 90);
  await sleep(800);
  await shot('web-main-menu.png');
  const ratio = await pixelRatio();
  check(ratio.every((r) => r > 1.9 && r <= 2.01), `the canvas at 2 device pixels per CSS pixel on a 3x screen (${ratio.map((r) => r.toFixed(2))})`);

  const silent = await audioState();
  await tap('Canvas/MainMenuButtons/Play');
  const sound = await audioState();
  check(sound === 'running', `sound runs after the first tap (${silent} before, ${sound} after)`);
  await waitFor('the mode screen', (s) => s.scene === 'ModeSelection');
  await tap('Canvas/FreeMode');
  await waitFor('the level screen', (s) => s.scene === 'LevelSelection');
  await tap('Canvas/ScrollViewFirst2modes/Levels/Level1');
  await passLoading('BusSelection');
  await sleep(500);
  await shot('web-garage.png');
  await tap('Canvas/Select');
  await passLoading('GamePlay');
  await waitFor('the level', (s) => s.scene === 'GamePlay' && s.bus);
  check(true, 'tapped through main menu, mode, level and garage into the level');
  await sleep(1000);
  await tap('Canvas/HUD/ObjectiveDialog/OK');
  await sleep(1500);

  // Two thumbs at once: the accelerator held by one, a steering button by the other.
  const before = (await probe()).bus;
  const pedal = await spot('Canvas/HUD/Racing Controls/Race');
  const steer = await spot('Canvas/HUD/Racing Controls/Right');
  await session.actions([
    { type: 'pointer', id: 'thumbR', parameters: { pointerType: 'touch' },
      actions: [{ type: 'pointerMove', x: pedal[0], y: pedal[1] }, { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 4000 },
        { type: 'pointerUp', button: 0 }] },
    { type: 'pointer', id: 'thumbL', parameters: { pointerType: 'touch' },
      actions: [{ type: 'pause', duration: 1500 }, { type: 'pointerMove', x: steer[0], y: steer[1] }, { type: 'pointerDown', button: 0 },
        { type: 'pause', duration: 1500 }, { type: 'pointerUp', button: 0 }] },
  ]);
  await shot('web-gameplay.png');
  const after = (await probe()).bus;
  const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
  check(moved > 3, `the bus moved ${moved.toFixed(1)} m under the accelerator`);
  check(Math.abs(after[0] - before[0]) > 0.2, `the steering thumb turned it (x ${before[0].toFixed(1)} -> ${after[0].toFixed(1)})`);

  // Tilt steering in both landscapes: the phone's sensor reports in its own upright axes
  // (W3C), so the same lowered edge reads differently at 90 and at 270 degrees.
  check(await call('*:VehicleStandardInput.SetTilt') === 1, 'tilt steering chosen');
  const g = 9.81, tip = Math.sin((25 * Math.PI) / 180) * g, up = Math.cos((25 * Math.PI) / 180) * g;
  for (const [type, angle] of [['landscapePrimary', 90], ['landscapeSecondary', 270]]) {
    await landscape(type, angle);
    await sleep(300);
    for (const [edge, sign] of [['right', 1], ['left', -1]]) {
      // Gravity's reaction in the screen's axes (x right, y up): lowering the right edge tips it left.
      const sx = -sign * tip;
      const d = angle === 90 ? { x: 0, y: -sx, z: up } : { x: 0, y: sx, z: up };
      const steerNow = await session.runAsync(`
        const done = arguments[arguments.length - 1], g = arguments[0];
        let n = 0;
        const t = setInterval(() => {
          window.dispatchEvent(new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: g, interval: 16 }));
          if (++n === 12) {
            clearInterval(t);
            done(JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], [''])).steer);
          }
        }, 50);`, d);
      check(Math.sign(steerNow) === sign && Math.abs(steerNow) > 0.2,
        `at ${angle} degrees, the ${edge} edge lowered 25 degrees steers ${sign > 0 ? 'right' : 'left'} (steer ${steerNow.toFixed(2)})`);
    }
  }
  await landscape('landscapePrimary', 90);

  // A reward is kept however soon after the result dialog the page goes: the reload comes
  // the given time after the frame that opened the dialog.
  check(await call('*:GameplayScript.ShowGameComplete') === 1, 'the level-complete sequence started');
  await until('the level-complete dialog', `
    const done = arguments[arguments.length - 1];
    done(!!JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], ['rect:Canvas/HUD/GameCompleteDialog/Next'])).rect);`, 15);
  await sleep(800);
  await shot('web-level-complete.png');
  for (const delay of [0, 10, 100, 250]) {
    await startLevel();
    const cashBefore = await storeInt('UserCash');
    check(await call('*:GameplayScript.ShowGameComplete') === 1, `the level-complete sequence started (reload after ${delay} ms)`);
    const atDialog = await session.runAsync(`
      const done = arguments[arguments.length - 1], delay = arguments[0];
      const t0 = performance.now();
      function look() {
        const p = JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], ['rect:Canvas/HUD/GameCompleteDialog/Next']));
        if (p.rect) {
          const cash = Module.ccall('busgame_store_int', 'number', ['string'], ['UserCash']);
          setTimeout(() => location.reload(), delay);
          done(cash);
        } else if (performance.now() - t0 > 15000) done(null);
        else requestAnimationFrame(look);
      }
      look();`, delay);
    await sleep(500);
    await waitFor('the main menu after the reload', (s) => s.scene === 'MainMenu', 60);
    await landscape('landscapePrimary', 90);
    const cashAfter = await storeInt('UserCash');
    check(atDialog !== null && atDialog > cashBefore && cashAfter === atDialog,
      `the reward survives a reload ${delay} ms after the result dialog opened (cash ${cashBefore} -> ${atDialog}, ${cashAfter} after the reload)`);
  }
  // And when the tab is closed just after the dialog opened: the next visit has the reward.
  {
    const spare = (await session.newTab()).handle;
    await startLevel();
    const cashBefore = await storeInt('UserCash');
    await call('*:GameplayScript.ShowGameComplete');
    const atDialog = await session.runAsync(`
      const done = arguments[arguments.length - 1], t0 = performance.now();
      (function look() {
        const p = JSON.parse(Module.ccall('busgame_probe', 'string', ['string'], ['rect:Canvas/HUD/GameCompleteDialog/Next']));
        if (p.rect) done(Module.ccall('busgame_store_int', 'number', ['string'], ['UserCash']));
        else if (performance.now() - t0 > 15000) done(null);
        else requestAnimationFrame(look);
      })();`);
    await session.closeWindow();
    await session.switchTo(spare);
    await session.go(url);
    await waitFor('the main menu in a new tab', (s) => s.scene === 'MainMenu', 60);
    await landscape('landscapePrimary', 90);
    const cashAfter = await storeInt('UserCash');
    check(atDialog !== null && atDialog > cashBefore && cashAfter === atDialog,
      `the reward survives closing the tab as the result dialog opens (cash ${cashBefore} -> ${atDialog}, ${cashAfter} in a new tab)`);
  }
  const unlocked = await storeInt('totalLevels1');
  check(unlocked >= 2, `level 2 stays unlocked (${unlocked} levels)`);
  await collectLogs();
  const fps = await session.runAsync(`
    const done = arguments[arguments.length - 1];
    let n = 0; const t0 = performance.now();
    function f() { if (++n < 120) requestAnimationFrame(f); else done(n * 1000 / (performance.now() - t0)); }
    requestAnimationFrame(f);`);
  console.log(`frames per second in the headless browser: ${fps.toFixed(1)}`);

  // Installable: the manifest as the browser reads it, and nothing that stops installing.
  await until('the service worker to keep the game', `
    const done = arguments[arguments.length - 1];
    navigator.serviceWorker.ready.then(() => caches.keys()).then((keys) => Promise.all(keys.map((k) => caches.open(k))))
      .then((cs) => Promise.all(cs.map((c) => c.match('busgame.wasm')))).then((hits) => done(!!navigator.serviceWorker.controller && hits.some(Boolean)))
      .catch(() => done(false));`, 60);
  const manifest = await session.cdp('Page.getAppManifest', {});
  const m = JSON.parse(manifest.data || '{}');
  check(manifest.errors.length === 0 && m.name === 'City Bus Driver' && m.display === 'fullscreen' &&
    m.orientation === 'landscape' && m.icons.some((i) => i.sizes === '512x512'),
  `the manifest is valid (${manifest.errors.map((e) => e.message).join('; ') || 'no errors'})`);
  const installable = await session.cdp('Page.getInstallabilityErrors', {}).catch((e) => ({ failed: e.message }));
  check(installable.installabilityErrors && installable.installabilityErrors.length === 0,
    `the page is installable (${JSON.stringify(installable.installabilityErrors || installable.failed)})`);

  check(consoleErrors.length === 0, `no error in the console${consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''}`);

  // Offline: the server stops, and the game still starts, with the player's progress.
  const cash = await storeInt('UserCash');
  await new Promise((ok) => { server.close(ok); server.closeAllConnections(); });
  await session.refresh().catch(() => {});
  const offline = await waitFor('the main menu with the server stopped', (s) => s.scene === 'MainMenu', 60).catch((e) => e);
  check(!(offline instanceof Error), `the game starts with the server stopped${offline instanceof Error ? ': ' + offline.message : ''}`);
  check(await storeInt('UserCash').catch(() => -1) === cash, 'and the progress is there');

  // A new version of the site: the next start still runs the cached game and fetches the
  // new one in the background; the start after that runs the new one, progress kept.
  rmSync(updated, { recursive: true, force: true });
  cpSync(site, updated, { recursive: true });
  for (const f of ['index.html', 'sw.js']) for (const s of ['.br', '.gz']) rmSync(join(updated, f + s), { force: true });
  writeFileSync(join(updated, 'index.html'),
    readFileSync(join(updated, 'index.html'), 'utf8').replace('<title>', '<meta name="busgame-build" content="update">\n<title>'));
  writeFileSync(join(updated, 'sw.js'), readFileSync(join(updated, 'sw.js'), 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'update'"));
  server = await serve(updated, port);
  await session.refresh().catch(() => {});
  await waitFor('the main menu after the update', (s) => s.scene === 'MainMenu', 60);
  await until('the new version to take over', `
    const done = arguments[arguments.length - 1];
    caches.keys().then((k) => done(k.length === 1 && k[0] === 'busgame-update')).catch(() => done(false));`, 60);
  await session.refresh().catch(() => {});
  await waitFor('the main menu of the new version', (s) => s.scene === 'MainMenu', 60);
  const build = await session.run('var m = document.querySelector("meta[name=busgame-build]"); return m ? m.content : "old";');
  check(build === 'update', `the new version of the site runs on the next start (${build})`);
  check(await storeInt('UserCash') === cash, `the progress survives the update (cash ${cash})`);
  await session.close().catch(() => {});

  // A browser without WebGL 2 says so in words.
  session = await openSession(base, { width: 844, height: 390, scale: 3, touch: true, userDataDir: join(shots, 'profile-nogl') });
  await session.cdp('Page.addScriptToEvaluateOnNewDocument', { source: `
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };` });
  await session.go(url);
  await sleep(1000);
  const message = await session.run('var p = document.getElementById("problem"); return getComputedStyle(p).display === "block" ? p.textContent : "";');
  await shot('web-no-webgl2.png');
  check(/cannot draw the game/.test(message) && /WebGL 2/.test(message), `without WebGL 2 the page says so ("${message.slice(0, 60)}…")`);
} catch (e) {
  check(false, e.message);
  if (session) await shot('web-failure.png').catch(() => {});
} finally {
  if (session) await session.close().catch(() => {});
  proc.kill();
  server.close();
  server.closeAllConnections?.();
  rmSync(updated, { recursive: true, force: true });
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);

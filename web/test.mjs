// Plays the browser build as a phone player would: headless Chromium at a phone's size
// (390 x 844 CSS pixels, touch, device scale 3), taps through the menus into a level, drives
// with one thumb on the accelerator and the other on a steering button, and checks that
// progress survives a reload. Exit status 0 when every check holds.
//
//   node web/test.mjs build-web/site [screenshot-folder]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { openSession, startDriver } from './driver.mjs';
import { serve } from './serve.mjs';

const site = process.argv[2] || 'build-web/site';
const shots = process.argv[3] || join(site, '..', 'test');
mkdirSync(shots, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const { proc, base } = await startDriver(9600 + (process.pid % 300));
let session;
const consoleErrors = [];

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

try {
  session = await openSession(base, { width: 390, height: 844, scale: 3, touch: true, userDataDir: join(shots, 'profile') });
  const started = Date.now();
  await session.go(url);
  await waitFor('the main menu', (s) => s.scene === 'MainMenu', 60);
  console.log(`first frame of the main menu after ${Date.now() - started} ms`);
  await sleep(1500);
  await shot('web-main-menu-portrait.png');

  // Sideways, as a phone is held to drive.
  await session.cdp('Emulation.setDeviceMetricsOverride',
    { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await sleep(800);
  await shot('web-main-menu.png');

  await tap('Canvas/MainMenuButtons/Play');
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

  // Progress lives in the browser: unlock level 2 through the game's own store, then reload.
  // Progress lives in the browser: finish level 1 (the level-complete sequence unlocks level 2),
  // then reload the page.
  const called = await session.run(`return Module.ccall('busgame_call', 'number', ['string'], ['*:GameplayScript.ShowGameComplete']);`);
  check(called === 1, 'the level-complete sequence started');
  await sleep(5500);
  await shot('web-level-complete.png');
  const unlockedBefore = await session.run(`return Module.ccall('busgame_store_int', 'number', ['string'], ['totalLevels1']);`);
  await session.refresh();
  await waitFor('the main menu after the reload', (s) => s.scene === 'MainMenu', 60);
  const unlockedAfter = await session.run(`return Module.ccall('busgame_store_int', 'number', ['string'], ['totalLevels1']);`);
  check(unlockedBefore >= 2 && unlockedAfter === unlockedBefore,
    `the unlocked levels survive a reload (${unlockedBefore} before, ${unlockedAfter} after)`);

  await collectLogs();
  check(consoleErrors.length === 0, `no error in the console${consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''}`);
  const fps = await session.runAsync(`
    const done = arguments[arguments.length - 1];
    let n = 0; const t0 = performance.now();
    function f() { if (++n < 120) requestAnimationFrame(f); else done(n * 1000 / (performance.now() - t0)); }
    requestAnimationFrame(f);`);
  console.log(`frames per second in the headless browser: ${fps.toFixed(1)}`);
} catch (e) {
  check(false, e.message);
  if (session) await shot('web-failure.png').catch(() => {});
} finally {
  if (session) await session.close().catch(() => {});
  proc.kill();
  server.close();
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);

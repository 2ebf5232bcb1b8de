// A small WebDriver client for ChromeDriver over plain HTTP (Node's own fetch): enough to
// open the game in a phone-sized headless Chromium, tap, read the console and take pictures.
import { spawn } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

export async function startDriver(port) {
  const proc = spawn(process.env.CHROMEDRIVER || 'chromedriver', [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok && (await r.json()).value.ready) return { proc, base };
    } catch (e) { /* not up yet */ }
    await sleep(100);
  }
  proc.kill();
  throw new Error('chromedriver did not start');
}

async function call(base, method, path, body) {
  const r = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const j = await r.json();
  if (!r.ok) throw new Error(`${method} ${path}: ${JSON.stringify(j.value).slice(0, 400)}`);
  return j.value;
}

export async function openSession(base, { width, height, scale, touch, userDataDir }) {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${userDataDir}`];
  // Chromium refuses to start as root with its sandbox on; the project's users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const caps = {
    capabilities: {
      alwaysMatch: {
        browserName: 'chrome',
        'goog:chromeOptions': {
          binary: process.env.CHROMIUM || '/usr/bin/chromium',
          args,
          mobileEmulation: {
            deviceMetrics: { width, height, pixelRatio: scale, touch },
            userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
          },
        },
        'goog:loggingPrefs': { browser: 'ALL' },
      },
    },
  };
  const v = await call(base, 'POST', '/session', caps);
  const id = v.sessionId;
  const s = (m, p, b) => call(base, m, `/session/${id}${p}`, b);
  return {
    id,
    go: (url) => s('POST', '/url', { url }),
    refresh: () => s('POST', '/refresh', {}),
    run: (script, ...a) => s('POST', '/execute/sync', { script, args: a }),
    runAsync: (script, ...a) => s('POST', '/execute/async', { script, args: a }),
    screenshot: async () => Buffer.from(await s('GET', '/screenshot'), 'base64'),
    logs: () => s('POST', '/se/log', { type: 'browser' }),
    actions: (actions) => s('POST', '/actions', { actions }),
    release: () => s('DELETE', '/actions'),
    window: () => s('GET', '/window'),
    newTab: () => s('POST', '/window/new', { type: 'tab' }),
    switchTo: (handle) => s('POST', '/window', { handle }),
    closeWindow: () => s('DELETE', '/window'),
    cdp: (cmd, params) => s('POST', '/goog/cdp/execute', { cmd, params }),
    close: () => s('DELETE', ''),
  };
}

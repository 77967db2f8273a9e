// Lumo's browser build in headless Chromium, served by lumo-server --web as players get it:
// the end-to-end driver scripts through window.lumo.driver, a level played by real clicks, the
// saved data across a reload, and an offline reload.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.LUMO_WEB_SITE || path.join(root, 'build-web/site');
const serverProgram = process.env.LUMO_SERVER || path.join(root, 'build/tools/lumo-server/lumo-server');
const fixtures = path.join(root, 'tests/fixtures');
const e2e = path.join(root, 'tests/e2e');
const viewport = { width: 540, height: 960 };

function findChromium() {
  if (process.env.LUMO_CHROMIUM) return process.env.LUMO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no Chromium on PATH (set LUMO_CHROMIUM)');
}

let browser;
const servers = [];

// A lumo-server of its own for each package folder, with the site and a fresh tracker.
async function startServer(packages) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumo-web-test-'));
  const dir = packages || fs.mkdtempSync(path.join(scratch, 'packages-'));
  const child = spawn(serverProgram, ['--dir', dir, '--port', '0', '--tracker-dir', path.join(scratch, 'tracker'),
                                      '--web', site], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('lumo-server did not start: ' + seen)), 10000);
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /serving the site .* at (http:\/\/127\.0\.0\.1:\d+)\//.exec(seen);
      if (m) { clearTimeout(timer); resolve(m[1] + '/'); }
    });
    child.on('exit', (code) => reject(new Error('lumo-server ended with ' + code + ': ' + seen)));
  });
  child.stdout.resume();
  servers.push({ child, scratch });
  return url;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'lumo.wasm')), `no browser build at ${site}: run scripts/build-web`);
  const isRoot = process.getuid?.() === 0;
  browser = await chromium.launch({
    executablePath: findChromium(),
    // Chromium's own sandbox stays on, except as root, where it cannot start.
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  for (const { child, scratch } of servers) {
    child.kill('SIGTERM');
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

async function openPage(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(url);
  await Promise.race([
    page.evaluate(() => window.lumo.ready),
    new Promise((_, reject) => setTimeout(() => reject(new Error('no first frame: ' + problems.join('; '))), 30000)),
  ]);
  return page;
}

function driverOf(page) {
  return async (line) => {
    const answer = await page.evaluate((l) => window.lumo.driver(l), line);
    if (answer.startsWith('error:')) throw new Error(`${line}: ${answer}`);
    return answer;
  };
}

// The page's address for a script's extra arguments (tests/e2e/NAME.args), or why the browser
// cannot take them.
function scriptSettings(name) {
  const argsFile = path.join(e2e, name + '.args');
  const sets = [];
  let packages = null, window = viewport, unsupported = null;
  if (fs.existsSync(argsFile)) {
    const args = fs.readFileSync(argsFile, 'utf8').replaceAll('@FIXTURES@', fixtures).trim().split(/\s+/);
    for (let i = 0; i < args.length; i += 2) {
      const [option, value] = [args[i], args[i + 1]];
      if (option === '--set' && value.startsWith('content.server=file://')) {
        packages = path.join(value.slice('content.server=file://'.length), 'lumo_es/assets_network');
      } else if (option === '--set') {
        sets.push(value);
      } else if (option === '--window') {
        const [w, h] = value.split('x').map(Number);
        window = { width: w, height: h };
      } else {
        unsupported = `${option} names a file of this machine, which a page cannot open`;
      }
    }
  }
  return { sets, packages, window, unsupported };
}

// The reference pictures a script compares with (relative to the script's folder, which is the
// program's root folder for a script from the page).
async function putReferences(page, lines) {
  for (const line of lines) {
    const m = /compare-screenshot\s+(\S+)/.exec(line);
    if (!m) continue;
    const bytes = Array.from(fs.readFileSync(path.resolve(e2e, m[1])));
    const file = path.isAbsolute(m[1]) ? m[1] : '/' + m[1];
    await page.evaluate(([f, b]) => window.lumo.files.write(f, b), [file, bytes]);
  }
}

const scripts = fs.readdirSync(e2e).filter((f) => f.endsWith('.lumo')).map((f) => f.slice(0, -5)).sort();

for (const name of scripts) {
  const lines = fs.readFileSync(path.join(e2e, name + '.lumo'), 'utf8').split('\n');
  const settings = scriptSettings(name);
  const skip = settings.unsupported || false;
  test(`e2e script ${name} in the browser`, { skip }, async () => {
    const context = await browser.newContext({ viewport: settings.window });
    try {
      const url = await startServer(settings.packages);
      const query = ['driver', ...settings.sets.map((s) => 'set=' + encodeURIComponent(s))].join('&');
      const page = await openPage(context, url + '?' + query);
      const driver = driverOf(page);
      await putReferences(page, lines);
      for (const [index, line] of lines.entries()) {
        const text = line.trim();
        if (!text || text.startsWith('#')) continue;
        await driver(line).catch((e) => { throw new Error(`${name}.lumo line ${index + 1}: ${e.message}`); });
      }
    } finally {
      await context.close();
    }
  });
}

test('level 1 played by clicks on the canvas', async () => {
  const context = await browser.newContext({ viewport });
  try {
    const page = await openPage(context, (await startServer()) + '?driver');
    const driver = driverOf(page);
    const click = async (nodePath) => {
      const [x, y] = (await driver(`where "${nodePath}"`)).split(' ').map(Number);
      await page.mouse.click(x, y);
      await driver('frames 3');
    };
    await driver('wait 2');
    await click('Canvas/home/pages/scroll/content/main/play btn');
    await driver('wait 3');
    assert.equal(await driver('active Canvas/board/tutor'), 'true');
    // The tutorial: the first tile up, and back down.
    await click(await driver('board tile-path 0'));
    await click(await driver('board slot-path 0'));
    for (const letter of 'GATO') {
      const index = (await driver('board pool')).indexOf(letter);
      assert.ok(index >= 0, `no tile ${letter} in the pool`);
      await click(await driver(`board tile-path ${index}`));
    }
    await driver('wait 1');
    assert.equal(await driver('board answer'), 'GATO');
    assert.equal(await driver('pref current_levelid'), '2');
  } finally {
    await context.close();
  }
});

// The same commands for both: a fixed clock and seed, home, then level 1 under its tutorial.
const toLevelOne = ['clock set 2026-12-23T10:00:00Z', 'seed 7', 'wait 2', 'screenshot /tmp/home.png',
                    'tap "Canvas/home/pages/scroll/content/main/play btn"', 'wait 3', 'screenshot /tmp/level1.png'];

test('home and level 1 look as in the native program', async () => {
  const lumoProgram = process.env.LUMO_EXE || path.join(root, 'build/lumo');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumo-web-native-'));
  const context = await browser.newContext({ viewport });
  try {
    const script = toLevelOne.map((l) => l.replace('/tmp/', scratch + '/native-')).join('\n') + '\n';
    execFileSync(lumoProgram, ['--headless', '--window', '540x960', '--data-dir', path.join(scratch, 'data'),
                               '--script', '-'], { input: script, stdio: ['pipe', 'ignore', 'ignore'],
                                                   timeout: 60000 });
    const page = await openPage(context, (await startServer()) + '?driver');
    const driver = driverOf(page);
    for (const name of ['home', 'level1']) {
      const bytes = Array.from(fs.readFileSync(path.join(scratch, `native-${name}.png`)));
      await page.evaluate(([f, b]) => window.lumo.files.write(f, b), [`/native/${name}.png`, bytes]);
    }
    for (const line of toLevelOne) {
      const shot = /^screenshot \/tmp\/(\w+)\.png$/.exec(line);
      if (!shot) {
        await driver(line);
        continue;
      }
      if (process.env.LUMO_WEB_SHOTS) {
        await driver(line);
        const bytes = await page.evaluate((f) => window.lumo.files.read(f), `/tmp/${shot[1]}.png`);
        fs.writeFileSync(path.join(process.env.LUMO_WEB_SHOTS, `web-${shot[1]}.png`), Buffer.from(bytes));
      }
      // The driver's comparison: channels within 16 of each other count as equal, and at most
      // 0.1% of the pixels may differ beyond that.
      assert.equal(await driver(`compare-screenshot /native/${shot[1]}.png`), 'same', `${shot[1]} differs`);
    }
  } finally {
    await context.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

test('a reload keeps every preference written a second before', async () => {
  const context = await browser.newContext({ viewport });
  try {
    const url = (await startServer()) + '?driver';
    let page = await openPage(context, url);
    let driver = driverOf(page);
    await driver('set-pref web_check_int int 41');
    await driver('set-pref web_check_text string hola');
    await driver('wait 0.1');
    await page.waitForTimeout(1000);
    await page.reload();
    await page.evaluate(() => window.lumo.ready);
    driver = driverOf(page);
    assert.equal(await driver('pref web_check_int'), '41');
    assert.equal(await driver('pref web_check_text'), 'hola');
  } finally {
    await context.close();
  }
});

test('offline, a reload opens the game and plays a level it has', async () => {
  const context = await browser.newContext({ viewport });
  try {
    const url = (await startServer()) + '?driver';
    let page = await openPage(context, url);
    // The service worker takes over and keeps the app and the level the game opens.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.evaluate(() => window.lumo.ready);
    let driver = driverOf(page);
    await driver('wait 2');
    await driver('tap "Canvas/home/pages/scroll/content/main/play btn"');
    await driver('wait 3');
    assert.equal(await driver('active Canvas/board/tutor'), 'true');

    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => window.lumo.ready);
    driver = driverOf(page);
    await driver('wait 2');
    await driver('tap "Canvas/home/pages/scroll/content/main/play btn"');
    await driver('wait 3');
    assert.equal(await driver('expect active Canvas/home false'), 'ok');
    assert.equal(await driver('active Canvas/board/tutor'), 'true');
  } finally {
    await context.close();
  }
});

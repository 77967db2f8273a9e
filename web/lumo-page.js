// The page around the game: the loading bar, the data folder kept in IndexedDB, the site's
// lock, the canvas fitted to the viewport, the back gesture, the service worker, and
// window.lumo for tests (ready, driver, and with ?driver the files of the program).
'use strict';

(function () {
  const dataDir = '/lumo/data';
  const canvas = document.getElementById('canvas');
  const bar = document.querySelector('#loading div');
  let resolveReady;
  let module = null;
  window.lumo = {
    ready: new Promise((resolve) => { resolveReady = resolve; }),
    // One driver command line; a Promise of its answer line.
    driver(line) {
      return window.lumo.ready.then(() => {
        const answer = module.ccall('lumo_driver', 'string', ['string'], [String(line)]);
        if (answer === null) throw new Error('lumo: the driver is not running');
        return answer;
      });
    },
  };

  function showProblem(text) {
    document.getElementById('loading').style.display = 'none';
    const problem = document.getElementById('problem');
    problem.textContent = text;
    problem.style.display = 'block';
  }

  // The whole viewport: a portrait phone's screen, and on a wide window the game's own wide
  // layouts (the home page's side by side), as a desktop window of that shape gets them.
  function screenSize() {
    return [window.innerWidth, window.innerHeight];
  }

  function fitCanvas() {
    const [w, h] = screenSize();
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }

  // Settings from the address (?set=key=value&set=...), then the defaults of one origin: the
  // site's own server holds the level packages and the tracker.
  function gameArguments() {
    const query = new URLSearchParams(location.search);
    const base = new URL('./', location.href).href;
    const settings = new Map([['content.server', base], ['tracker.server', base], ['progress.server', base],
                              ['network.probeUrl', base + 'tracker/ping']]);
    for (const item of query.getAll('set')) {
      const eq = item.indexOf('=');
      if (eq > 0) settings.set(item.slice(0, eq), item.slice(eq + 1));
    }
    const [w, h] = screenSize();
    const args = ['--data-dir', dataDir, '--window', Math.round(w) + 'x' + Math.round(h)];
    if (query.has('driver')) args.push('--script', '-');
    for (const [key, value] of settings) args.push('--set', key + '=' + value);
    return args;
  }

  // The data folder lives in memory and is copied to IndexedDB within half a second of any
  // change (and at once when the page is hidden), so that a reload keeps every saved change.
  function keepDataFolder(M) {
    let syncing = false, again = false, seen = '';
    function signature() {
      const parts = [];
      (function walk(dir) {
        for (const name of M.FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const path = dir + '/' + name;
          const stat = M.FS.stat(path);
          if (M.FS.isDir(stat.mode)) walk(path);
          else parts.push(path + ':' + stat.size + ':' + stat.mtime.getTime());
        }
      })(dataDir);
      return parts.join('|');
    }
    function sync() {
      if (syncing) { again = true; return; }
      const now = signature();
      if (now === seen) return;
      syncing = true;
      M.FS.syncfs(false, (error) => {
        syncing = false;
        if (error) console.error('lumo: the data folder cannot be saved to IndexedDB: ' + error);
        else seen = now;
        if (again) { again = false; sync(); }
      });
    }
    setInterval(sync, 250);
    document.addEventListener('visibilitychange', () => { if (document.hidden) sync(); });
    window.addEventListener('pagehide', sync);
  }

  // The back gesture or button closes the topmost pop-up as Escape does, where the browser lets
  // the page keep its entry in the history.
  function answerBack() {
    history.pushState({ lumo: true }, '');
    window.addEventListener('popstate', () => {
      for (const type of ['keydown', 'keyup']) {
        window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27,
                                                       bubbles: true }));
      }
      history.pushState({ lumo: true }, '');
    });
  }

  function takeLock() {
    if (!navigator.locks) return Promise.resolve(false);
    return new Promise((resolve) => {
      navigator.locks.request('lumo-data', { ifAvailable: true }, (lock) => {
        resolve(lock === null);
        // Held while the tab lives.
        return lock ? new Promise(() => {}) : undefined;
      });
    });
  }

  window.startLumo = async function () {
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    const heldElsewhere = await takeLock();
    let said = '';
    let started = false;
    const config = {
      canvas,
      arguments: gameArguments(),
      lumoLockHeldElsewhere: heldElsewhere,
      print: (text) => console.log(text),
      // What the game says before its first frame (another tab holds its data, say) shows on the
      // page when no frame follows.
      printErr: (text) => {
        console.warn(text);
        if (started || !text.startsWith('lumo: ')) return;
        said = text.slice(6);
        setTimeout(() => { if (!started) showProblem(said); }, 2000);
      },
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
      },
      onFirstFrame: () => {
        started = true;
        document.getElementById('loading').style.display = 'none';
        window.lumo.firstFrameMillis = performance.now();
        resolveReady();
      },
      preRun: [function () {
        const M = config;
        M.FS.mkdirTree(dataDir);
        M.FS.mount(M.IDBFS, {}, dataDir);
        M.addRunDependency('lumo-data');
        M.FS.syncfs(true, (error) => {
          if (error) console.error('lumo: the saved data cannot be read from IndexedDB: ' + error);
          M.removeRunDependency('lumo-data');
        });
      }],
      onAbort: (what) => showProblem('Lumo no puede arrancar en este navegador (' + what + ').'),
    };
    try {
      module = await createLumo(config);
    } catch (e) {
      showProblem('Lumo no puede arrancar en este navegador (' + e + ').');
      return;
    }
    keepDataFolder(module);
    answerBack();
    if (new URLSearchParams(location.search).has('driver')) {
      // A driver's files (screenshots, reference pictures) in the program's file system.
      window.lumo.files = {
        write(file, bytes) {
          module.FS.mkdirTree(file.slice(0, file.lastIndexOf('/')) || '/');
          module.FS.writeFile(file, Uint8Array.from(bytes));
        },
        read: (file) => Array.from(module.FS.readFile(file)),
      };
    }
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('lumo: no service worker: ' + e));
  }
})();

// The desktop program in a real window, driven through WebKitWebDriver, with a data folder of its own.
import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startSession, type Session } from './webdriver';

const root = resolve(import.meta.dirname, '../..');
const program = join(root, 'build/tessaline');
const automationProgram = join(root, 'build/tests/host/tessaline_automation');
const appId = 'com.tallowmere.writer';

// Resolves the page's call as "ok: <value>" or "error: <message>".
const invokeScript = `
  const [cmd, args, done] = arguments;
  window.__tessalineHost.invoke(cmd, args).then(
    (value) => done('ok: ' + JSON.stringify(value)),
    (error) => done('error: ' + (error instanceof Error ? error.message : String(error))),
  );`;

// What the running page was built with, found from the page itself (dist/ may have been rebuilt since).
interface PageAssets {
  script: string;
  style: string;
  woff2: string;
  woff: string;
  core: string;
  fileModule: string;
  dialogModule: string;
}

const pageAssetsScript = `
  const done = arguments[0];
  (async () => {
    const path = (url) => new URL(url, location.href).pathname;
    const script = path(document.querySelector('script[type=module]').src);
    const sheet = document.querySelector('link[rel=stylesheet]');
    const main = await (await fetch(script)).text();
    const chunks = [...new Set(main.match(/(?:core|dist-js)-[\\w-]{8}\\.js/g))].map((name) => '/assets/' + name);
    const holding = async (command) => {
      for (const chunk of chunks) if ((await (await fetch(chunk)).text()).includes(command)) return chunk;
    };
    const fonts = [...sheet.sheet.cssRules]
      .filter((rule) => rule instanceof CSSFontFaceRule)
      .flatMap((rule) => [...rule.style.getPropertyValue('src').matchAll(/url\\("?([^")]+)"?\\)/g)])
      .map((match) => path(match[1]))
      .filter((font) => font.startsWith('/assets/'));
    done({
      script,
      style: path(sheet.href),
      woff2: fonts.find((font) => font.endsWith('.woff2')),
      woff: fonts.find((font) => font.endsWith('.woff')),
      core: chunks.find((chunk) => chunk.startsWith('/assets/core-')),
      fileModule: await holding('fs|mkdir'),
      dialogModule: await holding('dialog|save'),
    });
  })();`;

async function waitFor(check: () => boolean, what: string): Promise<void> {
  for (let tries = 0; !check(); tries++) {
    if (tries > 200) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

describe('the desktop program', () => {
  let dataHome: string;
  let appData: string;
  let documents: string;
  let session: Session;
  let assets: PageAssets;
  const invoke = (cmd: string, args: Record<string, unknown>) =>
    session.runAsync<string>(invokeScript, cmd, args);

  beforeAll(async () => {
    if (!process.env.DISPLAY)
      throw new Error('needs an X display: run under xvfb-run -s "-screen 0 1920x1080x24"');
    dataHome = mkdtempSync(join(tmpdir(), 'tessaline-data-'));
    appData = join(dataHome, appId);
    // The desktop's Documents folder, as the user-dirs configuration names it.
    documents = join(dataHome, 'Documents');
    const config = join(dataHome, 'config');
    mkdirSync(documents);
    mkdirSync(config);
    writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
    session = await startSession(automationProgram, { XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: config });
    await waitFor(() => existsSync(join(appData, 'projects/main/snaps')), 'the project folders');
    assets = await session.runAsync<PageAssets>(pageAssetsScript);
  });

  afterAll(async () => {
    await session?.close();
    if (dataHome) rmSync(dataHome, { recursive: true, force: true });
  });

  it('opens a centred 1320 × 860 window titled Tessaline', async () => {
    const window = execFileSync('xwininfo', ['-name', 'Tessaline'], { encoding: 'utf8' });
    expect(window).toMatch(/Width: 1320\b/);
    expect(window).toMatch(/Height: 860\b/);
    const screen = execFileSync('xwininfo', ['-root'], { encoding: 'utf8' });
    const [width, height] = [/Width: (\d+)/, /Height: (\d+)/].map((re) => Number(screen.match(re)![1]));
    expect(window).toMatch(new RegExp(`Absolute upper-left X: +${(width - 1320) / 2}\\b`));
    expect(window).toMatch(new RegExp(`Absolute upper-left Y: +${(height - 860) / 2}\\b`));
    expect(await session.run('return [innerWidth, innerHeight, document.title]')).toEqual([
      1320,
      860,
      'Tessaline',
    ]);
  });

  it('loads the embedded page under its security policy, which blocks an inline script the page inserts', async () => {
    expect(await session.url()).toBe('tessaline://localhost/index.html');
    const page = await session.runAsync<Record<string, unknown>>(`
      const done = arguments[0];
      (async () => {
        const violations = [];
        document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
        const script = document.createElement('script');
        script.textContent = 'window.inlineRan = true';
        document.head.append(script);
        const response = await fetch(location.href);
        await new Promise((resolve) => setTimeout(resolve, 100));
        done({
          inlineRan: window.inlineRan === true,
          violations,
          policy: response.headers.get('content-security-policy'),
          type: response.headers.get('content-type'),
          styled: document.querySelector('link[rel=stylesheet]').sheet.cssRules.length > 0,
          mounted: document.getElementById('app').childElementCount > 0,
        });
      })();`);
    expect(page).toMatchObject({ inlineRan: false, type: 'text/html', styled: true, mounted: true });
    expect(page.violations).toContainEqual(expect.stringMatching(/^script-src/));
    const scriptSrc = String(page.policy)
      .split('; ')
      .find((directive) => directive.startsWith('script-src '));
    expect(scriptSrc?.match(/'sha256-[A-Za-z0-9+/]{43}='/g)).toHaveLength(4);
  });

  it('serves every kind of asset with its content type, and the page document for any other path', async () => {
    const { core } = assets;
    const requests: [string, string][] = [
      [assets.script, 'text/javascript'],
      [assets.style, 'text/css'],
      [assets.woff2, 'application/font-woff'],
      [assets.woff, 'application/font-woff'],
      [core + '/', 'text/javascript'],
      [core.replace(/\.js$/, '%2Ejs'), 'text/javascript'],
      ['/assets/missing.js', 'text/html'],
      ['/write?x=1#top', 'text/html'],
    ];
    const answers = await session.runAsync<string[][]>(
      `
      const [paths, done] = arguments;
      Promise.all(paths.map(async (path) => {
        const response = await fetch(path);
        return [response.status + ' ' + response.headers.get('content-type'),
                response.headers.get('access-control-allow-origin')];
      })).then(done, (error) => done(String(error)));`,
      requests.map(([path]) => path),
    );
    expect(answers).toEqual(requests.map(([, type]) => [`200 ${type}`, 'tessaline://localhost']));
  });

  it('made the project folders on first start, through the lazily loaded bridge modules', async () => {
    expect(readdirSync(join(appData, 'projects/main'))).toEqual(expect.arrayContaining(['docs', 'snaps']));
    const preloads = await session.run<string[][]>(`
      return [...document.head.querySelectorAll('link[rel=modulepreload]')].map((link) =>
        [new URL(link.href).pathname, link.getAttribute('as'), link.getAttribute('crossorigin')]);`);
    expect(preloads.map(([path]) => path.replace(/-[\w-]{8}\.js$/, '')).sort()).toEqual([
      '/assets/core',
      '/assets/dist-js',
    ]);
    for (const [, as, crossorigin] of preloads) expect([as, crossorigin]).toEqual(['script', '']);
  });

  it('runs the file operations inside the application-data folder, through the page’s file module', async () => {
    const steps = await session.runAsync<unknown[]>(
      `
      const [module, done] = arguments;
      (async () => {
        const loaded = await import(module);
        const files = Object.values(loaded).find((value) => typeof value?.mkdir === 'function');
        const at = { baseDir: 'appdata' };
        const both = { oldPathBaseDir: 'appdata', newPathBaseDir: 'appdata' };
        const text = 'Chapter “One” — café\\n\\u{1F58B}';
        const steps = [];
        await files.mkdir('probe/deep', { ...at, recursive: true });
        await files.writeTextFile('probe/deep/a.json', text, at);
        steps.push(await files.readTextFile('probe/deep/a.json', at) === text);
        await files.writeTextFile('probe/deep/b.json', 'old', at);
        await files.rename('probe/deep/a.json', 'probe/deep/b.json', both);
        steps.push(await files.exists('probe/deep/a.json', at), await files.readTextFile('probe/deep/b.json', at) === text);
        await files.remove('probe/deep/b.json', at);
        steps.push(await files.exists('probe/deep/b.json', at), await files.exists('probe/deep', at));
        await files.writeTextFiles([{ path: 'probe/deep/c.json', text }, { path: 'probe/d.json', text: 'd' }], at);
        await files.renameFiles([{ oldPath: 'probe/deep/c.json', newPath: 'probe/c.json' }, { oldPath: 'probe/d.json', newPath: 'probe/deep/d.json' }], at);
        steps.push(await files.readTextFile('probe/c.json', at) === text, await files.readTextFile('probe/deep/d.json', at));
        done(steps);
      })().catch((error) => done(String(error)));`,
      assets.fileModule,
    );
    expect(steps).toEqual([true, false, true, false, true, true, 'd']);
  });

  it('writes exactly the bytes the page sent', async () => {
    const text = 'naïve “quotes” 🖋';
    const data = Buffer.from(text, 'utf8').toString('base64');
    expect(await invoke('fs|write_text_file', { path: 'probe/bytes.txt', baseDir: 'appdata', data })).toBe(
      'ok: undefined',
    );
    expect(readFileSync(join(appData, 'probe/bytes.txt'), 'utf8')).toBe(text);
  });

  it('refuses paths outside the application-data folder, and any path with ..', async () => {
    const beside = join(dataHome, 'beside.txt');
    expect(await invoke('fs|write_text_file', { path: beside, data: '' })).toBe(
      `error: forbidden path: ${beside}`,
    );
    expect(await invoke('fs|exists', { path: beside })).toBe(`error: forbidden path: ${beside}`);
    // A call for several files is refused whole, before any of them is touched.
    const inside = { path: 'probe/inside.txt', data: '' };
    expect(
      await invoke('fs|write_text_files', {
        files: [inside, { path: beside, data: '' }],
        baseDir: 'appdata',
      }),
    ).toBe(`error: forbidden path: ${beside}`);
    expect(
      await invoke('fs|rename_files', {
        renames: [{ oldPath: join(appData, 'probe/bytes.txt'), newPath: beside }],
      }),
    ).toBe(`error: forbidden path: ${beside}`);
    expect(existsSync(beside)).toBe(false);
    expect(existsSync(join(appData, 'probe/inside.txt'))).toBe(false);
    expect(await invoke('fs|write_text_file', { path: 'probe/../x.txt', baseDir: 'appdata', data: '' })).toBe(
      'error: cannot traverse directory, rewrite the path without the use of `../`',
    );
  });

  it('refuses a posted message that is not a call, and goes on answering calls', async () => {
    const answers = await session.runAsync<string[]>(`
      const done = arguments[0];
      const channel = window.webkit.messageHandlers.tessaline;
      const answer = (posted) => channel.postMessage(posted).then((value) => 'ok: ' + value, (error) => error.message);
      Promise.all(['{"cmd":', '[]', JSON.stringify({ args: {} }), JSON.stringify({ cmd: 1 }), { cmd: 'fs|exists' }].map(answer))
        .then(async (refusals) => done([...refusals, await window.__tessalineHost.invoke('fs|exists', { path: '', baseDir: 'appdata' })]));`);
    expect(answers).toEqual([...Array(5).fill('a call must name its operation'), true]);
  });

  it('refuses every call but those of the page’s own document, with the grant’s message', async () => {
    // Posts a well-formed call straight to the channel, as any script of any frame can.
    const postScript = `
      const done = arguments[0];
      const call = { cmd: 'fs|exists', args: { path: '', baseDir: 'appdata' } };
      window.webkit.messageHandlers.tessaline.postMessage(JSON.stringify(call))
        .then((value) => done('ok: ' + value), (error) => done(error.message));`;
    const refusal = 'Command fs|exists not allowed by ACL';
    expect(await session.runAsync(postScript)).toBe(refusal);
    // The page itself loaded into a frame, an empty frame of the page's origin, a frame of an origin of its own.
    await session.runAsync(`
      const done = arguments[0];
      for (const [attribute, value] of [['src', '/index.html'], [], ['sandbox', 'allow-scripts']]) {
        const frame = document.createElement('iframe');
        frame.className = 'caller-probe';
        if (attribute) frame.setAttribute(attribute, value);
        document.body.append(frame);
      }
      setTimeout(done, 500);`);
    const frames: unknown[] = [];
    try {
      for (const id of [0, 1, 2]) {
        await session.command('POST', '/frame', { id });
        const where = await session.run<string>(`return window.origin + ' ' + location.href`);
        const bridge = await session.run<boolean>(`return window.__tessalineHost !== undefined`);
        frames.push([where, bridge, await session.runAsync(postScript)]);
        await session.command('POST', '/frame', { id: null });
      }
    } finally {
      await session.command('POST', '/frame', { id: null });
      await session.run(`document.querySelectorAll('.caller-probe').forEach((frame) => frame.remove())`);
    }
    expect(frames).toEqual([
      ['tessaline://localhost tessaline://localhost/index.html', false, refusal],
      ['tessaline://localhost about:blank', false, refusal],
      ['null about:blank', false, refusal],
    ]);
    expect(await invoke('fs|exists', { path: '', baseDir: 'appdata' })).toBe('ok: true');
  });

  it('answers every hostile call with an error and goes on answering', async () => {
    const outside = join(dataHome, 'outside');
    mkdirSync(outside);
    writeFileSync(join(outside, 'secret.txt'), 'secret');
    symlinkSync(outside, join(appData, 'escape'));
    const answers = await session.runAsync<string[]>(`
      const done = arguments[0];
      const channel = window.webkit.messageHandlers.tessaline;
      const answer = (posted) => channel.postMessage(posted).then((value) => 'ok: ' + value, (error) => error.message);
      const call = (cmd, args) =>
        window.__tessalineHost.invoke(cmd, args).then((value) => 'ok: ' + value, (error) => error.message);
      const exists = { path: '', baseDir: 'appdata' };
      (async () => done([
        await answer('['.repeat(1000000) + ']'.repeat(1000000)),
        await answer('{"cmd":"fs|exists","args":' + '['.repeat(200000) + ']'.repeat(200000) + '}'),
        await call('fs|exists\\u0000', exists),
        await call('fs|write_text_file', { path: 'probe/nul.txt\\u0000/../../x', baseDir: 'appdata', data: '' }),
        await call('fs|write_text_file', { path: 'probe/junk.txt', baseDir: 'appdata', data: 'not base64!' }),
        await call('fs|write_text_file', { path: 'escape/secret.txt', baseDir: 'appdata', data: btoa('overwritten') }),
        await call('fs|read_text_file', { path: 'escape/secret.txt', baseDir: 'appdata' }),
        await call('fs|mkdir', { path: 'escape/new', baseDir: 'appdata', recursive: true }),
        await call('fs|exists', exists),
      ]))();`);
    const escape = join(appData, 'escape');
    expect(answers).toEqual([
      'a call may nest at most 64 levels deep',
      'a call may nest at most 64 levels deep',
      'Command fs|exists\\0 not allowed by ACL',
      'forbidden path: probe/nul.txt\\0/../../x',
      `cannot write ${join(appData, 'probe/junk.txt')}: the data is not base64`,
      `forbidden path: ${escape}/secret.txt`,
      `forbidden path: ${escape}/secret.txt`,
      `forbidden path: ${escape}/new`,
      'ok: true',
    ]);
    expect(readFileSync(join(outside, 'secret.txt'), 'utf8')).toBe('secret');
    expect(readdirSync(outside)).toEqual(['secret.txt']);
    expect(existsSync(join(appData, 'probe/junk.txt'))).toBe(false);
  });

  it('refuses a message box and every operation outside the grant', async () => {
    expect(
      await session.runAsync(`
        const done = arguments[0];
        window.confirm('Replace?').then(String, (error) => error.message).then(done);`),
    ).toBe('Command dialog|message not allowed by ACL');
    for (const cmd of ['fs|copy_file', 'opener|open_url', 'window|set_size'])
      expect(await invoke(cmd, {})).toBe(`error: Command ${cmd} not allowed by ACL`);
  });

  describe('the save dialog', () => {
    // Opens the page's save dialog; with write set, writes to the chosen path and reports what followed.
    const saveFromPage = (write: boolean, name = 'Book.md') =>
      session.runAsync<unknown>(
        `
        const [dialogModule, fileModule, write, name, done] = arguments;
        (async () => {
          const pick = (module, name) => Object.values(module).find((value) => typeof value?.[name] === 'function');
          const dialog = pick(await import(dialogModule), 'save');
          const files = pick(await import(fileModule), 'writeTextFile');
          const path = await dialog.save({ defaultPath: name, filters: [{ name: 'MD', extensions: ['md'] }] });
          if (!write || !path) return done({ path });
          await files.writeTextFile(path, 'first', {});
          await files.writeTextFile(path, 'second', {});
          const back = await files.readTextFile(path, {});
          const beside = await files.writeTextFile(path + '.bak', 'x', {}).then(() => 'written', (error) => error.message);
          done({ path, back, beside });
        })().catch((error) => done(String(error)));`,
        assets.dialogModule,
        assets.fileModule,
        write,
        name,
      );
    const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
    async function dialogWindow(): Promise<string> {
      let found = '';
      await waitFor(() => {
        found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Save File$'], {
          encoding: 'utf8',
        }).stdout.trim();
        return found !== '';
      }, 'the save dialog');
      xdotool('windowfocus', '--sync', found);
      return found;
    }

    it('opens in the Documents folder before anything is saved', async () => {
      const answer = saveFromPage(false);
      await dialogWindow();
      xdotool('key', 'Return');
      expect(await answer).toEqual({ path: join(documents, 'Book.md') });
    });

    it('lets the page write, again and again, exactly the path the user chose, and nothing beside it', async () => {
      const chosen = join(dataHome, 'Book.md');
      const answer = saveFromPage(true);
      await dialogWindow();
      xdotool('key', '--clearmodifiers', 'ctrl+a');
      xdotool('type', '--delay', '5', chosen);
      xdotool('key', 'Return');
      expect(await answer).toEqual({ path: chosen, back: 'second', beside: `forbidden path: ${chosen}.bak` });
      expect(readFileSync(chosen, 'utf8')).toBe('second');
      // Each write replaced the file through a temporary one beside it, which is gone.
      expect(readdirSync(dataHome).filter((name) => name.startsWith('.'))).toEqual([]);
    });

    it('then opens in the folder of the last file saved', async () => {
      const answer = saveFromPage(false, 'Notes.md');
      await dialogWindow();
      xdotool('key', 'Return');
      expect(await answer).toEqual({ path: join(dataHome, 'Notes.md') });
    });

    it('answers nothing when the user cancels', async () => {
      const answer = saveFromPage(false);
      await dialogWindow();
      xdotool('key', 'Escape');
      expect(await answer).toEqual({ path: null });
    });
  });

  it('never leaves the page', async () => {
    await session.run(`location.href = 'https://example.com/'`);
    await sleep(300);
    expect(await session.url()).toBe('tessaline://localhost/index.html');
  });

  it('cannot be made smaller than 900 × 600', async () => {
    await session.setRect({ width: 500, height: 400 });
    expect(await session.run('return [innerWidth, innerHeight]')).toEqual([900, 600]);
  });
});

describe('closing a session', () => {
  // The processes that run on a data folder: the program and the web engine's, which inherit its environment.
  const runningOn = (dataHome: string) =>
    readdirSync('/proc').filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`XDG_DATA_HOME=${dataHome}`);
      } catch {
        return false;
      }
    });

  it.each([
    ['as the driver asks', false],
    ['when the driver is gone and cannot be asked', true],
  ])('ends the program and the web engine’s processes %s', async (_, driverGone) => {
    const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-close-'));
    try {
      const session = await startSession(automationProgram, { XDG_DATA_HOME: dataHome });
      await waitFor(() => runningOn(dataHome).length >= 3, 'the program and its web processes');
      const program = session.pid();
      expect(readlinkSync(`/proc/${program}/exe`)).toBe(automationProgram);
      if (driverGone) {
        const driver = Number(readFileSync(`/proc/${program}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
        process.kill(driver, 'SIGKILL');
      }
      await session.close();
      expect(runningOn(dataHome)).toEqual([]);
    } finally {
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
});

describe('launching the program a second time on the same data folder', () => {
  const homes: string[] = [];
  const children: ChildProcess[] = [];
  const launch = (dataHome: string, binary = program) => {
    const child = spawn(binary, [], {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    children.push(child);
    return child;
  };
  const ended = (child: ChildProcess) =>
    new Promise<number | null>((done) => {
      if (child.exitCode !== null || child.signalCode !== null) return done(child.exitCode);
      child.once('exit', (code) => done(code));
    });
  const dataHome = () => {
    const made = mkdtempSync(join(tmpdir(), 'tessaline-twice-'));
    homes.push(made);
    return made;
  };
  // The window of the process shown on the screen, as xdotool names it.
  const windowOf = (child: ChildProcess) =>
    spawnSync(
      'xdotool',
      ['search', '--all', '--onlyvisible', '--pid', String(child.pid), '--name', '^Tessaline$'],
      { encoding: 'utf8' },
    ).stdout.trim();
  // The uppermost main-window-sized window: xwininfo lists the root's children from the top down.
  const topWindow = () => {
    const listed = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
    const top = listed.match(/^\s+(0x[0-9a-f]+) "Tessaline": .* 1320x860\+/m);
    return top ? String(Number(top[1])) : '';
  };

  afterAll(async () => {
    // Wait for all to be gone: a program still starting up would write into the folder being removed.
    for (const child of children) {
      const gone = ended(child);
      child.kill();
      await gone;
    }
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  });

  it('brings the running program’s window to the front and ends, leaving the project to it', async () => {
    const shared = dataHome();
    const first = launch(shared);
    await waitFor(() => windowOf(first) !== '', 'the first window');
    await waitFor(() => existsSync(join(shared, appId, 'projects/main/snaps')), 'the project folders');
    const other = launch(dataHome());
    await waitFor(() => windowOf(other) !== '' && topWindow() === windowOf(other), 'another window on top');

    const second = launch(shared);
    expect(await ended(second)).toBe(0);
    await waitFor(() => topWindow() === windowOf(first), 'the first window on top');
    expect(execFileSync('xdotool', ['getwindowfocus', 'getwindowpid'], { encoding: 'utf8' }).trim()).toBe(
      String(first.pid),
    );
    expect(first.exitCode).toBe(null);
  });

  it('says that Tessaline is already running where it cannot reach the running one, and touches nothing', async () => {
    const appData = join(dataHome(), appId);
    mkdirSync(appData, { recursive: true });
    const lockFile = join(appData, 'instance.lock');
    // Another holder of the lock that answers no one.
    const holder = spawn('flock', [lockFile, 'sleep', '120'], { stdio: 'ignore' });
    children.push(holder);
    await waitFor(() => spawnSync('flock', ['-n', lockFile, 'true']).status !== 0, 'the lock to be held');

    const second = launch(dirname(appData));
    let stderr = '';
    second.stderr!.on('data', (chunk) => (stderr += chunk));
    let dialog = '';
    await waitFor(() => (dialog = windowOf(second)) !== '', 'the message');
    execFileSync('xdotool', ['windowfocus', '--sync', dialog]);
    execFileSync('xdotool', ['key', 'Return']);
    expect(await ended(second)).toBe(1);
    expect(stderr).toContain('Tessaline is already running.');
    expect(readdirSync(appData)).toEqual(['instance.lock']);
  });
});

describe('starting without a display', () => {
  it('reports the failure on standard error and aborts before any window', () => {
    const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-nodisplay-'));
    const env: NodeJS.ProcessEnv = { ...process.env, XDG_DATA_HOME: dataHome };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const result = spawnSync(program, [], { env, encoding: 'utf8', timeout: 20_000 });
    rmSync(dataHome, { recursive: true, force: true });
    expect(result.signal).toBe('SIGABRT');
    expect(result.stderr).toContain('error while running Tessaline: ');
  });
});

// A plain-HTTP client for WebKitWebDriver, driving the host's test executable.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Session {
  /** Run a function body in the page; `arguments[0]` resolves it with a value. */
  runAsync<T>(script: string, ...args: unknown[]): Promise<T>;
  run<T>(script: string, ...args: unknown[]): Promise<T>;
  url(): Promise<string>;
  rect(): Promise<Rect>;
  setRect(rect: Partial<Rect>): Promise<Rect>;
  /** Send any other command of the session: a method and a path below the session's own. */
  command<T>(method: string, path: string, body?: unknown): Promise<T>;
  close(): Promise<void>;
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

async function call<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) throw new Error(`${method} ${path}: ${reply.value.error} ${reply.value.message}`);
  return reply.value;
}

/** Start WebKitWebDriver and a session of the given program, with env added to the program's environment. */
export async function startSession(binary: string, env: Record<string, string>): Promise<Session> {
  const port = await freePort();
  const driver: ChildProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, ...env },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries++) {
    try {
      await call(base, 'GET', '/status');
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await sleep(50);
    }
  }
  const created = await call<{ sessionId: string }>(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
  });
  const at = `/session/${created.sessionId}`;
  return {
    runAsync: (script, ...args) => call(base, 'POST', `${at}/execute/async`, { script, args }),
    run: (script, ...args) => call(base, 'POST', `${at}/execute/sync`, { script, args }),
    url: () => call(base, 'GET', `${at}/url`),
    rect: () => call(base, 'GET', `${at}/window/rect`),
    setRect: (rect) => call(base, 'POST', `${at}/window/rect`, rect),
    command: (method, path, body) => call(base, method, at + path, body),
    async close() {
      await call(base, 'DELETE', at).catch(() => undefined);
      driver.kill();
    },
  };
}

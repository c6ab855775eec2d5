// A plain-HTTP client for WebKitWebDriver, driving the host's test executable.
import { spawn, type ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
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
  /** Give the process id of the program this session's driver started. */
  pid(): number;
  /** End the session, then every process it started (the driver, the program, the web engine's), and wait for them. */
  close(): Promise<void>;
}

// The fields of /proc/PID/stat from the state on (the command name before it may hold spaces).
function stat(pid: string): string[] | null {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

// The live processes of a process group; an exited one that waits to be reaped counts as gone.
function groupMembers(group: number): string[] {
  return readdirSync('/proc').filter((pid) => {
    const fields = /^\d+$/.test(pid) ? stat(pid) : null;
    return fields !== null && fields[0] !== 'Z' && Number(fields[2]) === group;
  });
}

// Whether the group is down to the given members within the time.
async function groupDownTo(group: number, left: string[], timeout: number): Promise<boolean> {
  const until = Date.now() + timeout;
  while (groupMembers(group).some((pid) => !left.includes(pid))) {
    if (Date.now() > until) return false;
    await sleep(50);
  }
  return true;
}

// Process groups of sessions still open; if the test run itself ends early, they end with it.
const openGroups = new Set<number>();
process.once('exit', () => {
  for (const group of openGroups) killGroup(group, 'SIGKILL');
});

function killGroup(group: number, signal: NodeJS.Signals): void {
  try {
    process.kill(-group, signal);
  } catch {
    // Already gone.
  }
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
  // A process group of its own holds the driver and all it starts, even those whose parent has died.
  const driver: ChildProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, ...env },
    stdio: 'ignore',
    detached: true,
  });
  const group = driver.pid!;
  openGroups.add(group);
  const base = `http://127.0.0.1:${port}`;
  const end = async (at?: string) => {
    const deleted =
      at !== undefined &&
      (await call(base, 'DELETE', at).then(
        () => true,
        () => false,
      ));
    // A deleted session closes the program, and the web engine's processes follow it; the driver goes last.
    if (deleted) await groupDownTo(group, [String(group)], 10_000);
    killGroup(group, 'SIGTERM');
    if (!(await groupDownTo(group, [], 5_000))) killGroup(group, 'SIGKILL');
    if (!(await groupDownTo(group, [], 5_000)))
      throw new Error(`processes of group ${group} outlived SIGKILL`);
    openGroups.delete(group);
  };
  let created: { sessionId: string };
  try {
    for (let tries = 0; ; tries++) {
      try {
        await call(base, 'GET', '/status');
        break;
      } catch (error) {
        if (tries > 100) throw error;
        await sleep(50);
      }
    }
    created = await call<{ sessionId: string }>(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
    });
  } catch (error) {
    await end();
    throw error;
  }
  const at = `/session/${created.sessionId}`;
  return {
    runAsync: (script, ...args) => call(base, 'POST', `${at}/execute/async`, { script, args }),
    run: (script, ...args) => call(base, 'POST', `${at}/execute/sync`, { script, args }),
    url: () => call(base, 'GET', `${at}/url`),
    rect: () => call(base, 'GET', `${at}/window/rect`),
    setRect: (rect) => call(base, 'POST', `${at}/window/rect`, rect),
    command: (method, path, body) => call(base, method, at + path, body),
    pid() {
      for (const pid of groupMembers(group)) {
        try {
          if (Number(stat(pid)![1]) === group && readlinkSync(`/proc/${pid}/exe`) === binary)
            return Number(pid);
        } catch {
          // Ended meanwhile.
        }
      }
      throw new Error(`the program ${binary} of this session is not running`);
    },
    close: () => end(at),
  };
}

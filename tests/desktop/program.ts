// The desktop program as the whole-program tests drive it: started through WebKitWebDriver on a data
// folder of its own, with elements found, clicked and typed into the way a writer would.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startSession, type Session } from '../host/webdriver';

export const root = resolve(import.meta.dirname, '../..');
export const automationProgram = join(root, 'build/tests/host/tessaline_automation');
export const appId = 'com.tallowmere.writer';

/** The W3C key codes the tests press. */
export const keys = {
  enter: '\uE007',
  alt: '\uE00A',
  up: '\uE013',
  down: '\uE015',
  control: '\uE009',
  end: '\uE010',
};

/** Keys that put the caret at the end of an editor's text, whatever was focused before. */
export const toEnd = keys.control + keys.end + keys.control;

const elementKey = 'element-6066-11e4-a52e-4f735466cecf';
type ElementRef = { [elementKey]: string };

/** Poll until the check gives a truthy value, and give that value. */
export async function waitFor<T>(
  check: () => T | Promise<T>,
  what: string,
  timeout = 15_000,
): Promise<NonNullable<T>> {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value as NonNullable<T>;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

export class Program {
  readonly appData: string;

  private constructor(
    readonly session: Session,
    readonly dataHome: string,
  ) {
    this.appData = join(dataHome, appId);
  }

  /** Start the program (the build's test program unless told) on the data folder and wait until its workspace shows. */
  static async start(dataHome: string, executable = automationProgram): Promise<Program> {
    const program = new Program(await startSession(executable, { XDG_DATA_HOME: dataHome }), dataHome);
    try {
      await waitFor(() => program.run<boolean>('return !!document.querySelector(".shell")'), 'the workspace');
    } catch (error) {
      await program.close();
      throw error;
    }
    return program;
  }

  /** The process id of the program's own process (the web engine's processes run beside it). */
  pid(): number {
    return this.session.pid();
  }

  run<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.session.run<T>(script, ...args);
  }

  /** Find the first element the selector names, waiting for it to appear. */
  async find(selector: string): Promise<ElementRef> {
    return waitFor(
      () =>
        this.session
          .command<ElementRef>('POST', '/element', { using: 'css selector', value: selector })
          .catch(() => null),
      selector,
    );
  }

  /** The first shown element whose text is exactly this, among those the selector names. */
  async findByText(selector: string, text: string): Promise<ElementRef> {
    return waitFor(
      () =>
        this.run<ElementRef | null>(
          `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1] && e.checkVisibility()) ?? null`,
          selector,
          text,
        ),
      `${selector} “${text}”`,
    );
  }

  async click(element: ElementRef | string): Promise<void> {
    const ref = typeof element === 'string' ? await this.find(element) : element;
    // The driver scrolls only the page itself, not the panes that scroll inside it.
    await this.run('arguments[0].scrollIntoView({ block: "center" })', ref);
    await this.session.command('POST', `/element/${ref[elementKey]}/click`, {}).catch(async (error) => {
      const html = await this.run<string>('return arguments[0].outerHTML.slice(0, 200)', ref);
      throw new Error(`${String(error)} on ${html}`);
    });
  }

  /** Type into an element through the engine's own keyboard; key codes in `keys` press special keys. */
  async type(element: ElementRef | string, text: string): Promise<void> {
    const ref = typeof element === 'string' ? await this.find(element) : element;
    await this.session.command('POST', `/element/${ref[elementKey]}/value`, { text });
  }

  /** Give the text of the first element the selector names, or null when there is none. */
  text(selector: string): Promise<string | null> {
    return this.run<string | null>(
      `return document.querySelector(arguments[0])?.textContent ?? null`,
      selector,
    );
  }

  /** The header's save state as it reads: "Saved", "Saving", "Not saved" or "Not saving". */
  async saveState(): Promise<string> {
    return ((await this.text('.save')) ?? '').trim();
  }

  /** Type into an editor and wait until what was typed is written: "Saving", then "Saved". */
  async write(element: ElementRef | string, text: string): Promise<void> {
    await this.type(element, text);
    await waitFor(async () => (await this.saveState()) === 'Saving', '"Saving"');
    await this.saved();
  }

  /** Make a new project from the Novel template in the welcome dialog, and wait until it is saved. */
  async createNovel(name: string): Promise<void> {
    await this.click(await this.findByText('label.tpl .tt', 'Novel'));
    await this.type('#wl-name', name);
    await this.click(await this.findByText('button', 'Create project'));
    await this.saved();
  }

  /** Wait until the header says "Saved". */
  async saved(): Promise<void> {
    await waitFor(async () => (await this.saveState()) === 'Saved', '"Saved"');
  }

  /**
   * The title of the Binder row with this title, waiting for it to appear. The Binder builds only its
   * rows near the screen, so until then it is scrolled on a screen at a time, as a writer looks for it.
   */
  findRow(title: string): Promise<ElementRef> {
    return waitFor(
      () =>
        this.run<ElementRef | null>(
          `const found = [...document.querySelectorAll('[data-binder-row] > .title')]
            .find((e) => e.textContent.trim() === arguments[0] && e.checkVisibility());
          const tree = document.querySelector('[role="tree"]');
          if (!found && tree)
            tree.scrollTop = tree.scrollTop + tree.clientHeight >= tree.scrollHeight - 1 ? 0 : tree.scrollTop + tree.clientHeight;
          return found ?? null;`,
          title,
        ),
      `the Binder row “${title}”`,
    );
  }

  /** Click the Binder row with this title. */
  async clickRow(title: string): Promise<void> {
    await this.click(await this.findRow(title));
  }

  /** The id of the node whose Binder row has this title. */
  rowId(title: string): Promise<string> {
    return this.run<string>(
      `return [...document.querySelectorAll('[data-binder-row]')]
        .find((row) => row.querySelector(':scope > .title')?.textContent === arguments[0])?.dataset.binderRow`,
      title,
    );
  }

  /**
   * Answer the native save dialog as a writer would: type the whole path into its name field and
   * press Enter. The dialog is the windowing toolkit's own, so it is driven through the X server.
   */
  answerSaveDialog(path: string): void {
    const dialog = execFileSync(
      'xdotool',
      ['search', '--sync', '--all', '--onlyvisible', '--pid', String(this.pid()), '--name', '^Save File$'],
      { encoding: 'utf8', timeout: 15_000 },
    ).trim();
    execFileSync('xdotool', ['windowfocus', '--sync', dialog]);
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    execFileSync('xdotool', ['type', '--delay', '2', path]);
    execFileSync('xdotool', ['key', 'Return']);
  }

  /** Read a file of the project folder as JSON. */
  stored<T>(path: string): T {
    return JSON.parse(readFileSync(join(this.appData, 'projects/main', path), 'utf8')) as T;
  }

  async close(): Promise<void> {
    await this.session.close();
  }
}

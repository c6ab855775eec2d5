// Checks the built page against the asset table the desktop host embeds: the page document, one
// script, one style sheet, and the font files its faces name, with the smallest sources inline.
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const dist = resolve(import.meta.dirname, '../../dist');
const assets = readdirSync(join(dist, 'assets'));
const token = '[A-Za-z0-9_-]{8}';

const ranges: Record<string, string> = {
  latin:
    'U+??,U+131,U+152-153,U+2BB-2BC,U+2C6,U+2DA,U+2DC,U+304,U+308,U+329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD',
  'latin-ext':
    'U+100-2BA,U+2BD-2C5,U+2C7-2CC,U+2CE-2D7,U+2DD-2FF,U+304,U+308,U+329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF',
  vietnamese:
    'U+102-103,U+110-111,U+128-129,U+168-169,U+1A0-1A1,U+1AF-1B0,U+300-301,U+303-304,U+308-309,U+323,U+329,U+1EA0-1EF9,U+20AB',
  'cyrillic-ext': 'U+460-52F,U+1C80-1C8A,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F',
  cyrillic: 'U+301,U+400-45F,U+490-491,U+4B0-4B1,U+2116',
  greek: 'U+370-377,U+37A-37F,U+384-38A,U+38C,U+38E-3A1,U+3A3-3FF',
};

const families = [
  {
    family: 'Hanken Grotesk',
    faces: ['400', '500', '600', '700'],
    subsets: ['cyrillic-ext', 'vietnamese', 'latin-ext', 'latin'],
  },
  {
    family: 'Newsreader',
    faces: ['400', '500', '400-italic'],
    subsets: ['vietnamese', 'latin-ext', 'latin'],
  },
  {
    family: 'JetBrains Mono',
    faces: ['400', '600'],
    subsets: ['cyrillic-ext', 'cyrillic', 'greek', 'vietnamese', 'latin-ext', 'latin'],
  },
  { family: 'Courier Prime', faces: ['400'], subsets: ['latin-ext', 'latin'] },
];

/** The sources the style sheet carries itself rather than naming a file. */
function inline(file: string): boolean {
  return /^(hanken-grotesk|jetbrains-mono)-cyrillic-ext-|^jetbrains-mono-vietnamese-.*\.woff2$/.test(file);
}

/** Every font-face rule the style sheet should hold, in order, with its two sources' base names. */
const expectedFaces = families.flatMap(({ family, faces, subsets }) =>
  faces.flatMap((face) => {
    const [weight, style = 'normal'] = face.split('-');
    return subsets.map((subset) => {
      const base = `${family.toLowerCase().replace(' ', '-')}-${subset}-${weight}-${style}`;
      return { family, weight, style, range: ranges[subset], sources: [`${base}.woff2`, `${base}.woff`] };
    });
  }),
);
const expectedFiles = expectedFaces.flatMap((face) => face.sources).filter((file) => !inline(file));

const cssFiles = assets.filter((file) => file.endsWith('.css'));
const css = readFileSync(join(dist, 'assets', cssFiles[0] ?? 'missing.css'), 'utf8');
const fontFiles = assets.filter((file) => /\.woff2?$/.test(file));

describe('the built page', () => {
  it('is the page document with the main script before the style sheet and an empty app element', () => {
    const html = readFileSync(join(dist, 'index.html'), 'utf8').replace(/>\s+</g, '><').trim();
    const script = `index-${token}\\.js`;
    const sheet = `index-${token}\\.css`;
    expect(html).toMatch(
      new RegExp(
        '^<!doctype html><html lang="en"><head><meta charset="utf-8" />' +
          '<meta name="viewport" content="width=device-width,initial-scale=1,viewport-fit=cover" />' +
          '<title>Tessaline</title><meta name="claude:viewport-fit-sides" content="cover" />' +
          `<script type="module" crossorigin src="/assets/${script}"></script>` +
          `<link rel="stylesheet" crossorigin href="/assets/${sheet}"></head>` +
          '<body><div id="app"></div></body></html>$',
      ),
    );
  });

  it('has one style sheet, one main script and nothing in assets but scripts, the sheet and fonts', () => {
    expect(cssFiles).toEqual([expect.stringMatching(new RegExp(`^index-${token}\\.css$`))]);
    expect(assets.filter((file) => /^index-/.test(file) && file.endsWith('.js'))).toHaveLength(1);
    expect(assets.filter((file) => !/\.(js|css|woff2?)$/.test(file))).toEqual([]);
  });

  it('emits exactly the 64 font files of the table, each named after its face with a token', () => {
    expect(expectedFiles).toHaveLength(64);
    const names = fontFiles.map((file) => file.replace(new RegExp(`-${token}(\\.woff2?)$`), '$1'));
    expect(names.sort()).toEqual([...expectedFiles].sort());
    expect(fontFiles).toHaveLength(64);
  });

  it('holds the 39 font faces in order, with the 14 inline sources as data URLs', () => {
    const faces = [...css.matchAll(/@font-face\{(.*?)\}/g)].map(([, body]) => ({
      family: /font-family:"?([^;"]+)"?;/.exec(body)?.[1],
      weight: /font-weight:(\d+)/.exec(body)?.[1],
      style: /font-style:(\w+)/.exec(body)?.[1],
      range: /unicode-range:([^;]+)/.exec(body)?.[1],
      display: /font-display:(\w+)/.exec(body)?.[1],
      sources: [...body.matchAll(/url\(([^)]+)\)\s*format\("?(\w+)"?\)/g)].map(([, url, format]) => ({
        url,
        format,
      })),
    }));
    expect(faces).toHaveLength(39);
    expect(faces.map(({ family, weight, style, range }) => ({ family, weight, style, range }))).toEqual(
      expectedFaces.map(({ family, weight, style, range }) => ({ family, weight, style, range })),
    );
    expect(faces.every((face) => face.display === 'swap')).toBe(true);

    faces.forEach((face, index) => {
      const [woff2, woff] = expectedFaces[index].sources;
      expect(face.sources.map((source) => source.format)).toEqual(['woff2', 'woff']);
      face.sources.forEach(({ url }, which) => {
        const file = which === 0 ? woff2 : woff;
        const kind = file.endsWith('.woff2') ? 'woff2' : 'woff';
        if (inline(file)) expect(url, file).toMatch(new RegExp(`^data:font/${kind};base64,[A-Za-z0-9+/=]+$`));
        else
          expect(url, file).toMatch(new RegExp(`^/assets/${file.replace(/\.(woff2?)$/, `-${token}\\.$1`)}$`));
      });
    });
    expect(css.match(/url\(data:/g)).toHaveLength(14);
  });

  it('names only font files that exist', () => {
    const named = [...css.matchAll(/url\(\/assets\/([^)]+)\)/g)].map(([, file]) => file);
    expect(named).toHaveLength(64);
    expect(named.filter((file) => !assets.includes(file))).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import {
  approxWordCount,
  compileFormats,
  compileManuscript,
  flattenManuscript,
  manuscriptCss,
  readingCopyCss,
} from '../../../frontend/core/compile';
import type { CompileFormatId, CompileSettings } from '../../../frontend/core/types';
import { buildProject, folder, text, type NodeSpec } from '../fixtures';

const p = (words: string) => ({ html: `<p>${words}</p>` });

function compile(
  manuscript: NodeSpec[],
  settings: Partial<CompileSettings> = {},
  book: { title?: string; author?: string; words?: number } = {},
) {
  const { meta, contents } = buildProject({ manuscript }, book.title ?? 'The Book');
  meta.author = book.author ?? '';
  Object.assign(meta.compile, { titlePage: false, ...settings });
  return compileManuscript(meta, contents, book.words ?? 0);
}

// The sequence of chapters, separators and scenes in a compiled file, the same for every format.
function sequence(
  format: CompileFormatId,
  manuscript: NodeSpec[],
  settings: Partial<CompileSettings>,
): string[] {
  const result = compile(manuscript, { format, sceneSep: '~', ...settings });
  if (format === 'plain') return result.text.trim().split('\n\n').filter(Boolean);
  const pattern =
    /<h2 class="cp-ch">(.*?)<\/h2>|<p class="cp-sep">(.*?)<\/p>|<div class="cp-scene"><p>(.*?)<\/p><\/div>/g;
  return [...result.html.matchAll(pattern)].map((m) => (m[1] ?? m[2] ?? m[3]).toUpperCase());
}

describe('the style sheets', () => {
  it('have their exact line counts and lengths', () => {
    expect([manuscriptCss.split('\n').length, manuscriptCss.length]).toEqual([6, 820]);
    expect([readingCopyCss.split('\n').length, readingCopyCss.length]).toEqual([5, 692]);
    for (const line of [...manuscriptCss.split('\n'), ...readingCopyCss.split('\n')]) {
      expect(line).toMatch(/^([^{}]+\{[^{}; ]([^{};]|;(?!\}))*[^;]\})+$/);
    }
  });
});

describe('compileFormats', () => {
  it('lists the four formats in order with their extensions', () => {
    expect(compileFormats.map((f) => [f.id, f.ext])).toEqual([
      ['manuscript', 'html'],
      ['reader', 'html'],
      ['markdown', 'md'],
      ['plain', 'txt'],
    ]);
  });
});

describe('flattenManuscript', () => {
  it('lists included items parent first, with their depth, skipping excluded subtrees', () => {
    const { meta, contents, id } = buildProject({
      manuscript: [
        folder('One', {}, [text('A', p('a'), [text('A1', {}), folder('Deep', {}, [text('D', p('d'))])])]),
        folder('Hidden', { include: false }, [text('H', p('h'))]),
        text('Skipped', { include: false }, [text('Under skipped', p('u'))]),
        text('B', p('b')),
      ],
    });
    delete (meta.nodes[id('B')] as { include?: boolean }).include;
    meta.nodes[id('One')].children.push('missing');
    expect(flattenManuscript(meta, contents)).toEqual([
      { kind: 'chapter', id: id('One'), title: 'One', depth: 0 },
      { kind: 'scene', id: id('A'), title: 'A', html: '<p>a</p>', depth: 1 },
      { kind: 'scene', id: id('A1'), title: 'A1', html: '', depth: 2 },
      { kind: 'chapter', id: id('Deep'), title: 'Deep', depth: 2 },
      { kind: 'scene', id: id('D'), title: 'D', html: '<p>d</p>', depth: 3 },
    ]);
  });

  it('compiles each node once, even when a damaged outline lists it twice or in a loop', () => {
    const { meta, contents, id } = buildProject({ manuscript: [folder('Ch', {}, [text('A', p('a'))])] });
    meta.nodes[id('A')].children.push(id('Ch'), meta.draftId);
    meta.nodes[meta.draftId].children.push(id('A'));
    expect(flattenManuscript(meta, contents).map((entry) => entry.title)).toEqual(['Ch', 'A']);
  });
});

describe('scene separators', () => {
  const cases: [string, NodeSpec[], Partial<CompileSettings>, string[]][] = [
    ['go between two sibling scenes', [text('a', p('A')), text('b', p('B'))], {}, ['A', '~', 'B']],
    [
      'go before a shallower scene after a folder’s last scene',
      [folder('Ch', {}, [text('a', p('A'))]), text('b', p('B'))],
      {},
      ['CH', 'A', '~', 'B'],
    ],
    [
      'are suppressed by an included folder, even with chapter titles off',
      [text('a', p('A')), folder('Ch', {}, [text('b', p('B'))])],
      { chapterTitles: false },
      ['A', 'B'],
    ],
    [
      'are not suppressed by an excluded folder',
      [text('a', p('A')), folder('Ch', { include: false }, [text('x', p('X'))]), text('b', p('B'))],
      {},
      ['A', '~', 'B'],
    ],
    [
      'appear once around a blank scene',
      [text('a', p('A')), text('blank', { html: '<p></p>' }), text('none', {}), text('b', p('B'))],
      {},
      ['A', '~', 'B'],
    ],
    [
      'go between a document and its child documents',
      [text('a', p('A'), [text('b', p('B')), text('c', p('C'))])],
      {},
      ['A', '~', 'B', '~', 'C'],
    ],
    [
      'are cleared by a folder below a document',
      [text('a', p('A'), [folder('Ch', {}, [text('b', p('B'))])])],
      {},
      ['A', 'CH', 'B'],
    ],
    ['are not written before the first scene', [text('a', p('A'))], { titlePage: false }, ['A']],
  ];

  describe.each(['manuscript', 'reader', 'plain'] as CompileFormatId[])('in %s', (format) => {
    it.each(cases)('%s', (_name, manuscript, settings, expected) => {
      expect(sequence(format, manuscript, settings)).toEqual(expected);
    });
  });

  it.each([
    ['* * *', '* * *'],
    ['⁂', '⁂'],
    ['—', '—'],
    ['', '#'],
  ])('write the stored separator %j as %j', (sceneSep, written) => {
    const scenes = [text('a', p('A')), text('b', p('B'))];
    expect(compile(scenes, { format: 'markdown', sceneSep }).text).toBe(`A\n\n${written}\n\nB\n`);
    expect(compile(scenes, { format: 'manuscript', sceneSep }).html).toContain(
      `<p class="cp-sep">${written}</p>`,
    );
  });
});

describe('title pages', () => {
  const scenes = [text('a', p('Once.'))];
  const book = { title: 'The Salt Road', words: 173 };

  it.each([
    [
      'manuscript',
      'Ana Reyes',
      '<section class="cp-title"><div class="cp-tl">Ana Reyes</div><div class="cp-tr">about 200 words</div><div class="cp-tc"><h1>The Salt Road</h1><p>by Ana Reyes</p></div></section>',
    ],
    [
      'manuscript',
      '',
      '<section class="cp-title"><div class="cp-tl"></div><div class="cp-tr">about 200 words</div><div class="cp-tc"><h1>The Salt Road</h1><p>by Author</p></div></section>',
    ],
    ['reader', 'Ana Reyes', '<section class="cp-title"><h1>The Salt Road</h1><p>Ana Reyes</p></section>'],
    ['reader', '', '<section class="cp-title"><h1>The Salt Road</h1></section>'],
  ] as const)('%s with author %j', (format, author, page) => {
    const result = compile(scenes, { format, titlePage: true }, { ...book, author });
    const wrapper = format === 'manuscript' ? 'cp-ms' : 'cp-rd';
    expect(result.html).toBe(
      `<div class="cp ${wrapper}">${page}<div class="cp-scene"><p>Once.</p></div></div>`,
    );
  });

  it.each([
    ['markdown', 'Ana Reyes', '# The Salt Road\n\n*by Ana Reyes*\n\nOnce.\n'],
    ['markdown', '', '# The Salt Road\n\nOnce.\n'],
    ['plain', 'Ana Reyes', 'THE SALT ROAD\nby Ana Reyes\n\nOnce.\n'],
    ['plain', '', 'THE SALT ROAD\n\nOnce.\n'],
  ] as const)('%s with author %j', (format, author, file) => {
    expect(compile(scenes, { format, titlePage: true }, { ...book, author }).text).toBe(file);
  });

  it('names an untitled book "Untitled"', () => {
    expect(compile([], { format: 'plain', titlePage: true }, { title: '' }).text).toBe('UNTITLED\n');
  });
});

describe('compileManuscript', () => {
  it('writes a whole HTML page around the fragment with the format’s style sheet', () => {
    const result = compile([text('a', p('A'))], { format: 'reader' }, { title: 'Tom & "Jerry"' });
    expect(result).toEqual({
      text:
        '<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">' +
        `<title>Tom &amp; &quot;Jerry&quot;</title><style>${readingCopyCss}</style></head><body>` +
        '<div class="cp cp-rd"><div class="cp-scene"><p>A</p></div></div></body></html>',
      html: '<div class="cp cp-rd"><div class="cp-scene"><p>A</p></div></div>',
      css: readingCopyCss,
      ext: 'html',
      mime: 'text/html',
    });
  });

  it.each([
    ['markdown', 'md', 'text/markdown'],
    ['plain', 'txt', 'text/plain'],
  ] as const)('gives an empty %s file as a single line feed', (format, ext, mime) => {
    expect(compile([folder('Ch', { include: false })], { format })).toEqual({
      text: '\n',
      html: '<pre class="cp-pre">\n</pre>',
      ext,
      mime,
    });
  });

  it.each([
    ['manuscript', 'cp-ms'],
    ['reader', 'cp-rd'],
    ['novel', 'cp-rd'],
  ])('gives an empty %s wrapper for an empty manuscript', (format, wrapper) => {
    const result = compile([], { format: format as CompileFormatId });
    expect(result.html).toBe(`<div class="cp ${wrapper}"></div>`);
    expect(result.text).toContain(`<body>${result.html}</body></html>`);
  });

  it('writes chapter headings by depth: ## to #### in Markdown, h2 in HTML, upper case in plain text', () => {
    const tree = [folder('Straße', {}, [folder('Two', {}, [folder('Three', {}, [folder('Four', {})])])])];
    expect(compile(tree, { format: 'markdown' }).text).toBe(
      '## Straße\n\n### Two\n\n#### Three\n\n#### Four\n',
    );
    expect(compile(tree, { format: 'plain' }).text).toBe('STRASSE\n\nTWO\n\nTHREE\n\nFOUR\n');
    expect(compile(tree, { format: 'manuscript' }).html).toBe(
      '<div class="cp cp-ms"><h2 class="cp-ch">Straße</h2><h2 class="cp-ch">Two</h2><h2 class="cp-ch">Three</h2><h2 class="cp-ch">Four</h2></div>',
    );
    expect(compile(tree, { format: 'markdown', chapterTitles: false }).text).toBe('\n');
  });

  it('treats a scene break alone as blank in HTML but writes it in the text formats', () => {
    const tree = [text('a', p('A')), text('break', { html: '<hr>' }), text('b', p('B'))];
    expect(compile(tree, { format: 'plain' }).text).toBe('A\n\n#\n\n#\n\n#\n\nB\n');
    expect(compile(tree, { format: 'markdown' }).text).toBe('A\n\n#\n\n* * *\n\n#\n\nB\n');
    expect(sequence('manuscript', tree, {})).toEqual(['A', '~', 'B']);
  });

  it('writes a no-break space alone in HTML but skips it in the text formats', () => {
    const tree = [text('a', p('A')), text('space', { html: '<p>&nbsp;</p>' }), text('b', p('B'))];
    expect(compile(tree, { format: 'reader' }).html).toBe(
      '<div class="cp cp-rd"><div class="cp-scene"><p>A</p></div><p class="cp-sep">#</p>' +
        '<div class="cp-scene"><p>&nbsp;</p></div><p class="cp-sep">#</p><div class="cp-scene"><p>B</p></div></div>',
    );
    expect(compile(tree, { format: 'plain' }).text).toBe('A\n\n#\n\nB\n');
  });

  it('escapes titles, author, chapters and separator in HTML but writes them as typed in text', () => {
    const tree = [folder('<Fish> & "Chips"’s', {}, [text('a', p('1 &lt; 2')), text('b', p('B'))])];
    const book = { title: 'A & B', author: "O'Neil <x>" };
    const settings = { titlePage: true, sceneSep: '"&"' };
    const html = compile(tree, { format: 'manuscript', ...settings }, book).html;
    expect(html).toContain('<div class="cp-tl">O\'Neil &lt;x&gt;</div>');
    expect(html).toContain('<h1>A &amp; B</h1>');
    expect(html).toContain('<h2 class="cp-ch">&lt;Fish&gt; &amp; &quot;Chips&quot;’s</h2>');
    expect(html).toContain(
      '<div class="cp-scene"><p>1 &lt; 2</p></div><p class="cp-sep">&quot;&amp;&quot;</p>',
    );
    const md = compile(tree, { format: 'markdown', ...settings }, book);
    expect(md.text).toBe('# A & B\n\n*by O\'Neil <x>*\n\n## <Fish> & "Chips"’s\n\n1 < 2\n\n"&"\n\nB\n');
    expect(md.html).toBe(
      '<pre class="cp-pre"># A &amp; B\n\n*by O\'Neil &lt;x&gt;*\n\n## &lt;Fish&gt; &amp; &quot;Chips&quot;’s\n\n1 &lt; 2\n\n&quot;&amp;&quot;\n\nB\n</pre>',
    );
  });

  it('writes a scene’s new text when it changed since the last compile', () => {
    const { meta, contents, id } = buildProject({
      manuscript: [text('a', p('Before')), text('b', p('Same'))],
    });
    meta.compile.titlePage = false;
    compileManuscript(meta, contents, 0);
    contents[id('a')] = '<p>After</p>';
    expect(compileManuscript(meta, contents, 0).html).toBe(
      '<div class="cp cp-ms"><div class="cp-scene"><p>After</p></div><p class="cp-sep">#</p><div class="cp-scene"><p>Same</p></div></div>',
    );
  });

  it('keeps scripts and event handlers in a stored text out of the HTML formats', () => {
    const tree = [
      text('a', { html: '<p onclick="steal()">Hi<img src=x onerror="steal()"></p><script>steal()</script>' }),
      text('b', { html: '<script>steal()</script>' }),
      text('c', p('C')),
    ];
    for (const format of ['manuscript', 'reader'] as const) {
      const result = compile(tree, { format });
      expect(result.text).not.toMatch(/script|steal|onclick|onerror|<img/);
      expect(sequence(format, tree, {})).toEqual(['HI', '~', 'C']);
    }
  });
});

describe('a mixed manuscript', () => {
  // Every kind of block the editor writes, blank and break-only scenes, a document with a child,
  // nested folders, an excluded document and a text from outside the editor.
  function mixed() {
    const { meta, contents } = buildProject(
      {
        manuscript: [
          text('Opening', {
            html:
              '<h1>Arrival &amp; “rain”</h1><p>First <strong>bold</strong> and <em>soft</em>, <u>under</u> <s>gone</s>.<br>Next line</p>' +
              '<blockquote><p>Quoted</p><p>twice</p></blockquote>',
          }),
          folder('Part <One>', {}, [
            folder('Chapter "1"', {}, [
              text('Lists', {
                html:
                  '<ul><li><p>one</p></li><li><p>two</p><ul><li><p>inner</p></li></ul></li></ul>' +
                  '<ol start="3"><li><p>third</p></li></ol><hr><p>after\u00a0break</p>',
              }),
              text('Blank', { html: '<p></p>' }),
              text('Break only', { html: '<hr>' }),
              text('Space only', { html: '<p>&nbsp;</p>' }),
              text('Parent', { html: '<h2>Sub</h2><h3>Subsub</h3><p>parent text</p>' }, [
                text('Child', { html: '<p>child &lt;text&gt;</p>' }),
              ]),
            ]),
            text('Foreign', {
              html:
                '<p onclick="steal()">Hi<img src=x onerror="steal()"> <a href="https://x.test">link</a></p>' +
                '<script>steal()</script><div><span>kept</span></div><p>a &amp b &quot;q&quot;</p>',
            }),
            text('Excluded', { include: false, html: '<p>never</p>' }),
          ]),
          text('Last', p('The end.')),
        ],
      },
      'The <Book> & "Co"',
    );
    meta.author = "Ana O'Reyes";
    Object.assign(meta.compile, { titlePage: true, chapterTitles: true, sceneSep: '⁂' });
    return { meta, contents };
  }

  const expected = {
    manuscript:
      '<div class="cp cp-ms"><section class="cp-title"><div class="cp-tl">Ana O\'Reyes</div><div class="cp-tr">about 81,000 words</div><div class="cp-tc"><h1>The &lt;Book&gt; &amp; &quot;Co&quot;</h1><p>by Ana O\'Reyes</p></div></section>' +
      '<div class="cp-scene"><h1>Arrival &amp; “rain”</h1><p>First <strong>bold</strong> and <em>soft</em>, <u>under</u> <s>gone</s>.<br>Next line</p><blockquote><p>Quoted</p><p>twice</p></blockquote></div>' +
      '<h2 class="cp-ch">Part &lt;One&gt;</h2>' +
      '<h2 class="cp-ch">Chapter &quot;1&quot;</h2>' +
      '<div class="cp-scene"><ul><li><p>one</p></li><li><p>two</p><ul><li><p>inner</p></li></ul></li></ul><ol start="3"><li><p>third</p></li></ol><hr><p>after&nbsp;break</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>&nbsp;</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><h2>Sub</h2><h3>Subsub</h3><p>parent text</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>child &lt;text&gt;</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>Hi link</p>kept<p>a &amp; b "q"</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>The end.</p></div></div>',
    reader:
      '<div class="cp cp-rd"><section class="cp-title"><h1>The &lt;Book&gt; &amp; &quot;Co&quot;</h1><p>Ana O\'Reyes</p></section>' +
      '<div class="cp-scene"><h1>Arrival &amp; “rain”</h1><p>First <strong>bold</strong> and <em>soft</em>, <u>under</u> <s>gone</s>.<br>Next line</p><blockquote><p>Quoted</p><p>twice</p></blockquote></div>' +
      '<h2 class="cp-ch">Part &lt;One&gt;</h2>' +
      '<h2 class="cp-ch">Chapter &quot;1&quot;</h2>' +
      '<div class="cp-scene"><ul><li><p>one</p></li><li><p>two</p><ul><li><p>inner</p></li></ul></li></ul><ol start="3"><li><p>third</p></li></ol><hr><p>after&nbsp;break</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>&nbsp;</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><h2>Sub</h2><h3>Subsub</h3><p>parent text</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>child &lt;text&gt;</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>Hi link</p>kept<p>a &amp; b "q"</p></div>' +
      '<p class="cp-sep">⁂</p>' +
      '<div class="cp-scene"><p>The end.</p></div></div>',
    markdown:
      '# The <Book> & "Co"\n' +
      '\n' +
      "*by Ana O'Reyes*\n" +
      '\n' +
      '# Arrival & “rain”\n' +
      '\n' +
      'First **bold** and *soft*, under ~~gone~~.  \n' +
      'Next line\n' +
      '\n' +
      '> Quotedtwice\n' +
      '\n' +
      '## Part <One>\n' +
      '\n' +
      '### Chapter "1"\n' +
      '\n' +
      '- one\n' +
      '- twoinner\n' +
      '\n' +
      '1. third\n' +
      '\n' +
      '* * *\n' +
      '\n' +
      'after break\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      '* * *\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      '## Sub\n' +
      '\n' +
      '### Subsub\n' +
      '\n' +
      'parent text\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'child <text>\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'Hi link\n' +
      '\n' +
      'kept\n' +
      '\n' +
      'a & b "q"\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'The end.\n',
    plain:
      'THE <BOOK> & "CO"\n' +
      "by Ana O'Reyes\n" +
      '\n' +
      'Arrival & “rain”\n' +
      '\n' +
      'First bold and soft, under gone.Next line\n' +
      '\n' +
      'Quotedtwice\n' +
      '\n' +
      'PART <ONE>\n' +
      '\n' +
      'CHAPTER "1"\n' +
      '\n' +
      '• one\n' +
      '\n' +
      '• twoinner\n' +
      '\n' +
      '• third\n' +
      '\n' +
      '#\n' +
      '\n' +
      'after break\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      '#\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'Sub\n' +
      '\n' +
      'Subsub\n' +
      '\n' +
      'parent text\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'child <text>\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'Hi link\n' +
      '\n' +
      'kept\n' +
      '\n' +
      'a & b "q"\n' +
      '\n' +
      '⁂\n' +
      '\n' +
      'The end.\n',
  };

  it('compiles to the same file in each format, whichever formats were compiled before', () => {
    const { meta, contents } = mixed();
    const formats = ['manuscript', 'markdown', 'reader', 'plain', 'markdown', 'manuscript', 'plain'] as const;
    for (const format of formats) {
      meta.compile.format = format;
      const result = compileManuscript(meta, contents, 80500);
      if (format === 'markdown' || format === 'plain') expect(result.text).toBe(expected[format]);
      else expect(result.html).toBe(expected[format]);
    }
  });
});

describe('approxWordCount', () => {
  it.each([
    [0, 100],
    [149, 100],
    [150, 200],
    [949, 900],
    [950, 1000],
    [999, 1000],
    [1000, 1000],
    [1499, 1000],
    [1500, 2000],
    [80500, 81000],
  ])('rounds %i words to %i, grouped as the user’s locale writes it', (words, rounded) => {
    expect(approxWordCount(words)).toBe(rounded.toLocaleString());
  });
});

import { describe, expect, it } from 'vitest';
import { outsideLinkOf, sanitizeNews } from './sanitizeNews';

function cleaned(html: string): HTMLElement {
  const box = document.createElement('div');
  box.innerHTML = sanitizeNews(html);
  return box;
}

describe('sanitizeNews keeps the content', () => {
  const kept: Array<[string, string, string]> = [
    ['text and formatting', '<p>Hello <strong>makers</strong> <em>and</em> <u>friends</u><br></p>', 'p strong em u br'],
    ['lists', '<ul><li>One</li></ul><ol><li>Two</li></ol>', 'ul li ol'],
    ['headings', '<h2>News</h2><h3>More</h3>', 'h2 h3'],
    ['links', '<a href="https://dorvikmaker.example/a">read</a>', 'a[href="https://dorvikmaker.example/a"]'],
    [
      'pictures',
      '<img src="https://dorvikmaker.example/p.png" alt="new">',
      'img[src="https://dorvikmaker.example/p.png"][alt="new"]',
    ],
  ];
  it.each(kept)('%s', (_name, html, selectors) => {
    const box = cleaned(html);
    for (const selector of selectors.split(' ')) expect(box.querySelector(selector), selector).not.toBeNull();
  });
});

describe('sanitizeNews drops what could run or take over the page', () => {
  const dropped: Array<[string, string, string]> = [
    ['script elements', '<p>a</p><script>window.ran = 1</script>', 'script'],
    ['style elements', '<style>body { display: none }</style><p>a</p>', 'style'],
    ['frames', '<iframe src="https://evil.example"></iframe>', 'iframe'],
    ['objects and embeds', '<object data="x.swf"></object><embed src="x.swf">', 'object, embed'],
    [
      'forms and controls',
      '<form action="https://evil.example"><input name="p"><button>Go</button><select><option>1</option></select><textarea></textarea></form>',
      'form, input, button, select, option, textarea',
    ],
    [
      'event handlers',
      '<img src="x.png" onerror="window.ran = 1"><p onclick="window.ran = 1">a</p>',
      '[onerror], [onclick]',
    ],
    ['javascript: links', '<a href="javascript:alert(1)">x</a><a href=" JaVaScRiPt:alert(1)">y</a>', 'a[href]'],
    [
      'meta refresh and base',
      '<meta http-equiv="refresh" content="0;url=https://evil.example"><base href="https://evil.example/">',
      'meta, base',
    ],
  ];
  it.each(dropped)('%s', (_name, html, selector) => {
    expect(cleaned(html).querySelector(selector)).toBeNull();
  });

  it('keeps the text around a removed script, but not the script text', () => {
    const box = cleaned('<p>before</p><script>secret()</script><p>after</p>');
    expect(box.textContent).toBe('beforeafter');
  });

  it('gives an empty box for an empty fragment', () => {
    expect(sanitizeNews('')).toBe('');
  });
});

describe('outsideLinkOf', () => {
  function target(html: string): Element {
    const box = document.createElement('div');
    box.innerHTML = html;
    return box.querySelector('[data-t]') ?? box;
  }
  const cases: Array<[string, string, string | null]> = [
    ['an https link', '<a data-t href="https://a.example/x">x</a>', 'https://a.example/x'],
    ['an http link', '<a data-t href="http://a.example/">x</a>', 'http://a.example/'],
    ['any letter case', '<a data-t href="HTTPS://A.example/">x</a>', 'HTTPS://A.example/'],
    ['inside a link', '<a href="https://a.example/"><strong><em data-t>x</em></strong></a>', 'https://a.example/'],
    ['blanks around the address', '<a data-t href="  https://a.example/ ">x</a>', 'https://a.example/'],
    ['a mail link', '<a data-t href="mailto:a@b.example">x</a>', null],
    ['a relative link', '<a data-t href="/models">x</a>', null],
    ['a link without address', '<a data-t>x</a>', null],
    ['outside links', '<p data-t>x</p><a href="https://a.example/">y</a>', null],
  ];
  it.each(cases)('%s', (_name, html, want) => {
    expect(outsideLinkOf(target(html))).toBe(want);
  });

  it('reads a text node through its parent, and nothing from no target', () => {
    const box = document.createElement('div');
    box.innerHTML = '<a href="https://a.example/">x</a>';
    expect(outsideLinkOf(box.querySelector('a')!.firstChild)).toBe('https://a.example/');
    expect(outsideLinkOf(null)).toBeNull();
  });
});

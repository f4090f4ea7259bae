import { afterEach, describe, expect, it } from 'vitest';
import { PUBLISHER_ORIGIN, TEST_PUBLISHER_KEY, outsideAddresses, withoutScheme } from './addresses';

function setWebdriver(value: boolean | undefined) {
  Object.defineProperty(navigator, 'webdriver', { value, configurable: true });
}

describe('outsideAddresses', () => {
  afterEach(() => setWebdriver(false));

  it('places the manifest, news, privacy and terms pages on the publisher site', () => {
    const a = outsideAddresses();
    expect(a.manifestUrl).toBe(`${a.productPage}releases/latest.json`);
    expect(a.newsUrl).toBe(`${PUBLISHER_ORIGIN}/api/announcements/news.html`);
    expect(a.privacyPage).toBe(`${a.productPage}privacy.html`);
    expect(a.termsPage).toBe(`${a.productPage}terms.html`);
    expect(a.productPage.startsWith(PUBLISHER_ORIGIN + '/')).toBe(true);
    for (const address of Object.values(a)) expect(address).toMatch(/^https:\/\//);
  });

  // webdriver flag, stored stand-in, expected publisher origin
  const cases: Array<[boolean, string | null, string]> = [
    [false, 'http://127.0.0.1:5000', PUBLISHER_ORIGIN],
    [true, null, PUBLISHER_ORIGIN],
    [true, 'http://127.0.0.1:5000', 'http://127.0.0.1:5000'],
    [true, 'javascript:alert(1)', PUBLISHER_ORIGIN],
    [true, 'http://127.0.0.1:5000/path', PUBLISHER_ORIGIN],
  ];
  it.each(cases)('webdriver %s with %j stored uses %s', (webdriver, stored, origin) => {
    setWebdriver(webdriver);
    if (stored !== null) localStorage.setItem(TEST_PUBLISHER_KEY, stored);
    expect(outsideAddresses().newsUrl).toBe(`${origin}/api/announcements/news.html`);
  });

  it('labels addresses without their scheme', () => {
    expect(withoutScheme('https://dorvikworks.example/')).toBe('dorvikworks.example');
    expect(withoutScheme('https://dorvikmaker.example/kelvane/')).toBe('dorvikmaker.example/kelvane');
  });
});

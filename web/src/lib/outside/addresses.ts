// Every outside address the page knows, in one place: the publisher's site
// (release manifest, news fragment, product, privacy and terms pages), the
// company's site, its network page and the donation page.
//
// A window driven by WebDriver (only the automation build allows that) may
// point the publisher's site at a local test server: the origin stored under
// `kelvane_test_publisher` in local storage then stands in for the publisher.
// Outside automation the stored value is never read.

export const PUBLISHER_ORIGIN = 'https://dorvikmaker.example';
export const COMPANY_SITE = 'https://dorvikworks.example';
export const NETWORK_PAGE = 'https://www.linkedin.com/company/dorvik-works';
export const DONATION_PAGE = 'https://buymeacoffee.com/dorvikworks';

/** The local-storage key a test session uses to stand in for the publisher. */
export const TEST_PUBLISHER_KEY = 'kelvane_test_publisher';

export interface OutsideAddresses {
  publisherHome: string;
  productPage: string;
  manifestUrl: string;
  newsUrl: string;
  privacyPage: string;
  termsPage: string;
  companySite: string;
  networkPage: string;
  donationPage: string;
}

function testPublisherOrigin(): string | null {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return null;
  try {
    const stored = window.localStorage.getItem(TEST_PUBLISHER_KEY);
    return stored && /^https?:\/\/[^/]+$/i.test(stored) ? stored : null;
  } catch {
    return null;
  }
}

/** The addresses built on a given publisher origin (no trailing slash). */
export function addressesFor(publisher: string): OutsideAddresses {
  const product = `${publisher}/kelvane/`;
  return {
    publisherHome: `${publisher}/`,
    productPage: product,
    manifestUrl: `${product}releases/latest.json`,
    newsUrl: `${publisher}/api/announcements/news.html`,
    privacyPage: `${product}privacy.html`,
    termsPage: `${product}terms.html`,
    companySite: `${COMPANY_SITE}/`,
    networkPage: NETWORK_PAGE,
    donationPage: DONATION_PAGE,
  };
}

/** The addresses in force: the publisher's, or a test session's stand-in. */
export function outsideAddresses(): OutsideAddresses {
  return addressesFor(testPublisherOrigin() ?? PUBLISHER_ORIGIN);
}

/** An address without its scheme and without a trailing slash, for labels. */
export function withoutScheme(address: string): string {
  return address.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').replace(/\/$/, '');
}

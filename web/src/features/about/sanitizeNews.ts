// Cleans the publisher's news fragment before the page shows it: text,
// formatting, lists, headings, pictures and links stay; scripts, style
// elements, frames, embedded objects, form controls, event-handler
// attributes and addresses that would run script go.

import DOMPurify from 'dompurify';

const FORBIDDEN_TAGS = [
  'script',
  'style',
  'link',
  'meta',
  'base',
  'iframe',
  'frame',
  'frameset',
  'object',
  'embed',
  'applet',
  'portal',
  'form',
  'input',
  'button',
  'select',
  'option',
  'optgroup',
  'textarea',
  'datalist',
  'output',
  'fieldset',
  'legend',
];

const FORBIDDEN_ATTRIBUTES = ['action', 'formaction', 'srcdoc'];

/** The fragment as safe markup for the news box. */
export function sanitizeNews(html: string): string {
  return DOMPurify.sanitize(html, {
    FORBID_TAGS: FORBIDDEN_TAGS,
    FORBID_ATTR: FORBIDDEN_ATTRIBUTES,
  });
}

/**
 * The address a click in the news box should open outside, or null when the
 * page leaves the click alone: the clicked element must be, or lie inside, a
 * link whose address begins with "http://" or "https://" in any letter case.
 */
export function outsideLinkOf(target: EventTarget | null): string | null {
  const start = target instanceof Node ? (target instanceof Element ? target : target.parentElement) : null;
  const link = start?.closest('a');
  // The web view ignores blanks around an address, so the rule does too.
  const href = link?.getAttribute('href')?.trim();
  return href && /^https?:\/\//i.test(href) ? href : null;
}

// The mark the shell puts on the page's address when it loads the page again
// after its web process died: a query parameter, taken off at start so that
// the router sees the route as it was and the notice shows only once.

export const RELOADED_MARKER = 'kelvane-reloaded';

function isMarker(parameter: string): boolean {
  return parameter === RELOADED_MARKER || parameter.startsWith(`${RELOADED_MARKER}=`);
}

/**
 * The address `href` without the reload marker, its other query parameters
 * kept as written; null when `href` carries no marker. A "?" inside the
 * fragment is not a query.
 */
export function withoutReloadedMarker(href: string): string | null {
  const hashAt = href.indexOf('#');
  const fragment = hashAt < 0 ? '' : href.slice(hashAt);
  const beforeFragment = hashAt < 0 ? href : href.slice(0, hashAt);
  const queryAt = beforeFragment.indexOf('?');
  if (queryAt < 0) return null;
  const parameters = beforeFragment.slice(queryAt + 1).split('&');
  const kept = parameters.filter((p) => p !== '' && !isMarker(p));
  if (!parameters.some(isMarker)) return null;
  const query = kept.length > 0 ? `?${kept.join('&')}` : '';
  return beforeFragment.slice(0, queryAt) + query + fragment;
}

/**
 * Takes the marker off the current address (the history entry is replaced,
 * nothing is loaded). True when it was there: the page was reloaded after a
 * failure.
 */
export function takeReloadedMarker(location: Location, history: History): boolean {
  const clean = withoutReloadedMarker(location.href);
  if (clean === null) return false;
  history.replaceState(history.state, '', clean);
  return true;
}

// Where a card's menu opens: below its button when it fits there, else on
// the side with more room, so every entry stays inside the visible part of
// the scrolling content (a menu cut off by the bottom edge can't be used).

export interface Span {
  top: number;
  bottom: number;
}

// Whether a menu `menuHeight` high, `gap` away from a button spanning
// `button`, opens upwards inside `bounds` (all in the same coordinates).
export function menuOpensUpward(button: Span, menuHeight: number, bounds: Span, gap = 4): boolean {
  const below = bounds.bottom - button.bottom - gap;
  if (menuHeight <= below) return false;
  const above = button.top - bounds.top - gap;
  return above > below;
}

// The part of the window in which `el` can be seen: the window cut down by
// every ancestor that clips or scrolls its content vertically.
export function visibleSpan(el: Element): Span {
  let top = 0;
  let bottom = window.innerHeight;
  for (let p = el.parentElement; p; p = p.parentElement) {
    const overflow = getComputedStyle(p).overflowY;
    if (overflow === 'visible' || overflow === '') continue;
    const r = p.getBoundingClientRect();
    top = Math.max(top, r.top);
    bottom = Math.min(bottom, r.bottom);
  }
  return { top, bottom };
}

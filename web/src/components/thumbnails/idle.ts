// When the thumbnail queue may start its next piece of work: after the page
// has drawn a frame and handled the input that came meanwhile, and not while
// the user is typing or scrolling. A capture shares the machine's cores with
// the page (Mesa's software rasterizer draws on as many threads as there are
// cores), so the queue holds back until the user has paused.

/** How long an idle moment may be waited for before the work runs anyway. */
const IDLE_TIMEOUT_MS = 250;
/** How long after the last key, text input, wheel turn, scroll or press the queue waits. */
export const INPUT_QUIET_MS = 500;

let lastInput = -Infinity;
const noteInput = () => {
  lastInput = performance.now();
};
if (typeof window !== 'undefined') {
  for (const type of ['keydown', 'input', 'wheel', 'pointerdown', 'scroll', 'touchmove']) {
    window.addEventListener(type, noteInput, { capture: true, passive: true });
  }
}

/** Calls `run` at the first idle moment after the next frame once input has paused; answers a cancel function. */
export function afterIdleFrame(run: () => void): () => void {
  let idle: number | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let frame: number | undefined;
  const afterFrame = () => {
    frame = undefined;
    const wait = lastInput + INPUT_QUIET_MS - performance.now();
    if (wait > 0) timer = setTimeout(waitFrame, wait);
    else if (typeof requestIdleCallback === 'function') idle = requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    else timer = setTimeout(run, 0);
  };
  const waitFrame = () => {
    timer = undefined;
    frame = requestAnimationFrame(afterFrame);
  };
  waitFrame();
  return () => {
    if (frame !== undefined) cancelAnimationFrame(frame);
    if (idle !== undefined) cancelIdleCallback(idle);
    if (timer !== undefined) clearTimeout(timer);
  };
}

// When the thumbnail queue may start its next piece of work: after the page
// has drawn a frame and handled the input that came meanwhile.

/** How long an idle moment may be waited for before the work runs anyway. */
const IDLE_TIMEOUT_MS = 250;

/** Calls `run` at the first idle moment after the next frame; answers a cancel function. */
export function afterIdleFrame(run: () => void): () => void {
  let idle: number | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    if (typeof requestIdleCallback === 'function') idle = requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    else timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (idle !== undefined) cancelIdleCallback(idle);
    if (timer !== undefined) clearTimeout(timer);
  };
}

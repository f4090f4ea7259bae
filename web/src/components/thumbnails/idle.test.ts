import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterIdleFrame, INPUT_QUIET_MS } from './idle';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const press = (type: string) => window.dispatchEvent(new Event(type));

describe('afterIdleFrame', () => {
  it('runs after the next frame when the user is not busy', () => {
    const run = vi.fn();
    afterIdleFrame(run);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(50);
    expect(run).toHaveBeenCalledTimes(1);
  });

  it.each(['keydown', 'wheel', 'scroll', 'pointerdown'])(
    'holds back while %s events come, until they pause',
    (type) => {
      const run = vi.fn();
      press(type);
      afterIdleFrame(run);
      // Keys every 120 ms for a second: nothing runs meanwhile.
      for (let t = 0; t < 1_000; t += 120) {
        vi.advanceTimersByTime(120);
        press(type);
        expect(run).not.toHaveBeenCalled();
      }
      vi.advanceTimersByTime(INPUT_QUIET_MS - 100);
      expect(run).not.toHaveBeenCalled();
      vi.advanceTimersByTime(200);
      expect(run).toHaveBeenCalledTimes(1);
    },
  );

  it('runs nothing once cancelled, waiting or not', () => {
    const run = vi.fn();
    afterIdleFrame(run)();
    press('keydown');
    const cancel = afterIdleFrame(run);
    vi.advanceTimersByTime(100);
    cancel();
    vi.advanceTimersByTime(5_000);
    expect(run).not.toHaveBeenCalled();
  });
});

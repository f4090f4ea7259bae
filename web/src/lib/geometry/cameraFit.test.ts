import { describe, expect, it } from 'vitest';
import { cameraFit } from './cameraFit';

describe('cameraFit', () => {
  it('frames a 2-unit cube for the thumbnail at about 1.931 times its side', () => {
    const f = cameraFit([-1, -1, -1], [1, 1, 1], 45, 1.6, [0.85, 0.6, 1]);
    expect(f.distance / 2).toBeCloseTo(1.9314, 3);
    const u = f.position.map((p) => p / f.distance);
    expect(u[0]).toBeCloseTo(0.589, 3);
    expect(u[1]).toBeCloseTo(0.416, 3);
    expect(u[2]).toBeCloseTo(0.693, 3);
    expect(f.near).toBeCloseTo(f.distance / 100, 12);
    expect(f.far).toBeCloseTo(f.distance * 100, 9);
  });

  it('frames the preview along (0.8, 0.55, 1) with factor 1.7 around the centre', () => {
    const f = cameraFit([10, 0, 0], [14, 2, 1], 45, 1.7, [0.8, 0.55, 1]);
    expect(f.target).toEqual([12, 1, 0.5]);
    const d = (4 / 2 / Math.tan(Math.PI / 8)) * 1.7;
    expect(f.distance).toBeCloseTo(d, 12);
    expect(f.position[0] - 12).toBeCloseTo(0.574 * d, 2);
  });

  it('frames a single point as if its largest side were 1', () => {
    const f = cameraFit([3, 3, 3], [3, 3, 3], 45, 1.6, [0.85, 0.6, 1]);
    expect(f.distance).toBeCloseTo((0.5 / Math.tan(Math.PI / 8)) * 1.6, 12);
    expect(f.target).toEqual([3, 3, 3]);
  });

  it('keeps the near plane at 0.01 or more for tiny models', () => {
    const f = cameraFit([0, 0, 0], [0.1, 0.1, 0.1], 45, 1.6, [0.85, 0.6, 1]);
    expect(f.distance / 100).toBeLessThan(0.01);
    expect(f.near).toBe(0.01);
  });
});

import { describe, expect, it } from 'vitest';
import { estimatePrint, formatPrintTime, round1 } from './estimate';

describe('estimatePrint', () => {
  const cases = [
    {
      name: '100 mm cube at the defaults',
      volume: 1_000_000,
      speed: 60,
      infill: 20,
      want: { volumeCm3: 1000, filamentLengthM: 143, weightG: 426.6, printTimeMin: 1553 },
    },
    {
      name: '100 mm cube at speed 20, infill 100',
      volume: 1_000_000,
      speed: 20,
      infill: 100,
      want: { volumeCm3: 1000, filamentLengthM: 415.8, weightG: 1240, printTimeMin: 13_542 },
    },
    {
      name: '100 mm cube at speed 120',
      volume: 1_000_000,
      speed: 120,
      infill: 20,
      want: { volumeCm3: 1000, filamentLengthM: 143, weightG: 426.6, printTimeMin: 776 },
    },
    {
      name: '20 mm cube at the defaults',
      volume: 8000,
      speed: 60,
      infill: 20,
      want: { volumeCm3: 8, filamentLengthM: 1.1, weightG: 3.4, printTimeMin: 12 },
    },
    {
      name: 'nothing measured',
      volume: 0,
      speed: 60,
      infill: 20,
      want: { volumeCm3: 0, filamentLengthM: 0, weightG: 0, printTimeMin: 0 },
    },
  ];
  it.each(cases)('$name', ({ volume, speed, infill, want }) => {
    expect(estimatePrint(volume, { printSpeed: speed, infill })).toEqual(want);
  });

  it('shows the numbers in their shortest form', () => {
    const e = estimatePrint(1_000_000, { printSpeed: 60, infill: 20 });
    expect(`${e.filamentLengthM}m ${e.weightG}g ${formatPrintTime(e.printTimeMin)}`).toBe('143m 426.6g 25h 53min');
  });
});

describe('round1 and formatPrintTime', () => {
  it.each([
    [0.25, 0.3],
    [1.05 * 10, 10.5],
    [-0.25, -0.2],
    [426.56, 426.6],
  ])('round1(%s) = %s', (x, want) => {
    expect(round1(x)).toBe(want);
  });

  it.each([
    [0, '0 min'],
    [52, '52 min'],
    [59, '59 min'],
    [60, '1h 0min'],
    [450, '7h 30min'],
    [1501, '25h 1min'],
    [1553, '25h 53min'],
  ])('%s minutes read "%s"', (m, want) => {
    expect(formatPrintTime(m)).toBe(want);
  });
});

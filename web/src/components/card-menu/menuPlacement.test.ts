import { menuOpensUpward } from './menuPlacement';

describe('menuOpensUpward', () => {
  const bounds = { top: 100, bottom: 700 };
  it.each([
    ['room below', { top: 120, bottom: 140 }, 150, false],
    ['exactly fits below', { top: 500, bottom: 546 }, 150, false],
    ['too little below, more above', { top: 600, bottom: 620 }, 150, true],
    ['too little either way, more below', { top: 300, bottom: 320 }, 500, false],
    ['too little either way, more above', { top: 500, bottom: 520 }, 500, true],
    ['button above the visible part', { top: 60, bottom: 80 }, 150, false],
  ])('%s', (_, button, height, upward) => {
    expect(menuOpensUpward(button, height, bounds)).toBe(upward);
  });
});

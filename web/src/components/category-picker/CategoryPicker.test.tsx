import { fireEvent, render, screen } from '@testing-library/react';
import { makerCategories } from '@/components/model-card/makerCategories';
import { CategoryPicker } from './CategoryPicker';

describe('CategoryPicker', () => {
  it.each([
    [false, makerCategories.map((c) => c.label)],
    [true, makerCategories.map((c) => `${c.emoji} ${c.label}`)],
  ])('with showEmoji %s labels the ten buttons in order; only the chosen one is pressed', (showEmoji, labels) => {
    const onChange = vi.fn();
    render(<CategoryPicker value="tool" onChange={onChange} showEmoji={showEmoji} />);
    const buttons = screen.getAllByRole('button');
    expect(buttons.map((b) => b.textContent)).toEqual(labels);
    expect(buttons.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent)).toEqual([
      labels[makerCategories.findIndex((c) => c.value === 'tool')],
    ]);
    fireEvent.click(buttons[0]!);
    expect(onChange).toHaveBeenCalledWith('functional');
  });
});

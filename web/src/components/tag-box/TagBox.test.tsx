import { useState } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import type { Tag } from '@/lib/native/types';
import { TagBox, type TagBoxProps } from './TagBox';

type Extra = Partial<Pick<TagBoxProps, 'knownTags' | 'maxChips' | 'keepBlankText' | 'chipPrefix'>>;

function Harness({ start = [], ...extra }: Extra & { start?: Tag[] }) {
  const [chips, setChips] = useState<readonly Tag[]>(start);
  const [text, setText] = useState('');
  return (
    <>
      <TagBox
        testIdPrefix="t"
        inputId="tag-field"
        placeholder="Add"
        chips={chips}
        text={text}
        onTextChange={setText}
        onChipsChange={setChips}
        {...extra}
      />
      <button type="button">elsewhere</button>
    </>
  );
}

const field = () => document.getElementById('tag-field') as HTMLInputElement;
const chipTexts = () => screen.queryAllByTestId('t-tag-chip').map((c) => c.textContent);
const type = (text: string, key?: string) => {
  fireEvent.change(field(), { target: { value: text } });
  if (key) fireEvent.keyDown(field(), { key });
};

describe('TagBox', () => {
  it('Enter, comma and leaving the field commit; Backspace only in the empty field removes the last chip', () => {
    render(<Harness />);
    expect(field().placeholder).toBe('Add');
    type(' One ', 'Enter');
    type('Two  Words', ',');
    type('three');
    fireEvent.blur(field());
    expect(chipTexts()).toEqual(['one', 'two-words', 'three']);
    expect(field().value).toBe('');
    expect(field().placeholder).toBe('');
    type('x', 'Backspace');
    expect(chipTexts()).toHaveLength(3);
    type('', 'Backspace');
    expect(chipTexts()).toEqual(['one', 'two-words']);
  });

  it('a chip is removed by its button, and a click in the box focuses the field', () => {
    render(
      <Harness
        start={[
          { id: 'a', name: 'alpha' },
          { id: 'b', name: 'beta' },
        ]}
        chipPrefix="#"
      />,
    );
    expect(chipTexts()).toEqual(['#alpha', '#beta']);
    fireEvent.click(screen.getByRole('button', { name: 'Remove alpha' }));
    expect(chipTexts()).toEqual(['#beta']);
    fireEvent.click(screen.getByTestId('t-tag-box'));
    expect(document.activeElement).toBe(field());
  });

  it.each([
    ['clears blank text by default', false, ''],
    ['keeps blank text when asked', true, '   '],
  ])('%s', (_label, keepBlankText, left) => {
    render(<Harness keepBlankText={keepBlankText} />);
    type('   ', 'Enter');
    expect(field().value).toBe(left);
    expect(chipTexts()).toEqual([]);
  });

  it('takes no chip beyond maxChips', () => {
    render(<Harness start={[{ id: 'a', name: 'a' }]} maxChips={1} />);
    type('b', 'Enter');
    expect(chipTexts()).toEqual(['a']);
    expect(field().value).toBe('');
  });

  it('offers only known tags that are not chosen, and a typed known name takes that tag', () => {
    const known: Tag[] = [
      { id: 'k1', name: 'gear' },
      { id: 'k2', name: 'pla' },
    ];
    render(<Harness knownTags={known} chipPrefix="#" />);
    const offered = () => screen.queryAllByTestId('t-tag-suggestion').map((s) => s.textContent);
    expect(offered()).toEqual(['+#gear', '+#pla']);
    type('GEAR', 'Enter');
    expect(offered()).toEqual(['+#pla']);
    fireEvent.click(screen.getByRole('button', { name: '+#pla' }));
    expect(chipTexts()).toEqual(['#gear', '#pla']);
    expect(offered()).toEqual([]);
  });

  it('shows no suggestions without known tags', () => {
    render(<Harness />);
    expect(screen.queryAllByTestId('t-tag-suggestion')).toHaveLength(0);
  });
});

// The notices themselves: how they are announced, how long they stay, and
// how repeated failures stack.

import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useReportFailure } from './failureReport';
import { FailureNoticeProvider, NOTICE_LINGER_MS } from './FailureNoticeProvider';

// A button per failure to raise, each with its own words and text.
function Raiser({ failures }: { failures: Array<[string, unknown]> }) {
  const report = useReportFailure();
  return (
    <>
      {failures.map(([subject, error], i) => (
        <button key={i} type="button" onClick={() => report(subject, error)}>
          raise {i}
        </button>
      ))}
    </>
  );
}

function mount(failures: Array<[string, unknown]>) {
  render(
    <FailureNoticeProvider>
      <Raiser failures={failures} />
    </FailureNoticeProvider>,
  );
  return (i: number) => act(() => fireEvent.click(screen.getByRole('button', { name: `raise ${i}` })));
}

const subjects = () => screen.queryAllByTestId('failure-notice-subject').map((n) => n.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('failure notices', () => {
  it('announce the words and the error text; an Error shows its message', () => {
    const raise = mount([
      ['Couldn\'t delete "Shelf Bracket"', 'attempt to write a readonly database'],
      ["Couldn't open the folder", new Error('No application is set to open folders')],
    ]);
    raise(0);
    raise(1);
    const [first, second] = screen.getAllByRole('alert');
    expect(within(first!).getByTestId('failure-notice-detail')).toHaveTextContent(
      'attempt to write a readonly database',
    );
    expect(within(second!).getByTestId('failure-notice-detail')).toHaveTextContent(
      'No application is set to open folders',
    );
    expect(console.error).toHaveBeenCalledWith('attempt to write a readonly database');
  });

  it('stay until dismissed or their time is up, and wait while the pointer is over them', () => {
    const raise = mount([
      ['one', 'a'],
      ['two', 'b'],
    ]);
    raise(0);
    raise(1);
    act(() => fireEvent.click(within(screen.getAllByRole('alert')[0]!).getByRole('button', { name: 'Dismiss' })));
    expect(subjects()).toEqual(['two']);

    act(() => fireEvent.mouseEnter(screen.getByRole('alert')));
    act(() => vi.advanceTimersByTime(NOTICE_LINGER_MS * 3));
    expect(subjects()).toEqual(['two']);
    act(() => fireEvent.mouseLeave(screen.getByRole('alert')));
    act(() => vi.advanceTimersByTime(NOTICE_LINGER_MS - 100));
    expect(subjects()).toEqual(['two']);
    act(() => vi.advanceTimersByTime(200));
    expect(subjects()).toEqual([]);
  });

  it('a later notice does not restart the time of those already shown', () => {
    const raise = mount([
      ['one', 'a'],
      ['two', 'b'],
    ]);
    raise(0);
    act(() => vi.advanceTimersByTime(NOTICE_LINGER_MS - 1000));
    raise(1);
    act(() => vi.advanceTimersByTime(1500));
    expect(subjects()).toEqual(['two']);
  });

  it('the same failure again replaces its notice; at most three show, the newest last', () => {
    const raise = mount([
      ['one', 'a'],
      ['two', 'b'],
      ['three', 'c'],
      ['four', 'd'],
    ]);
    raise(0);
    raise(1);
    raise(0);
    expect(subjects()).toEqual(['two', 'one']);
    raise(2);
    raise(3);
    expect(subjects()).toEqual(['one', 'three', 'four']);
  });
});

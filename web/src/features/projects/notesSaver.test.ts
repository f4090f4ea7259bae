import { NOTES_SAVE_DELAY_MS, NotesSaver, type NotesSaverHandlers } from './notesSaver';

interface Deferred {
  resolve: () => void;
  reject: (error: unknown) => void;
}

// A saver whose saves stay outstanding until the test settles them.
function makeSaver() {
  const sent: { projectId: string; text: string; settle: Deferred }[] = [];
  const events: string[] = [];
  const handlers: NotesSaverHandlers = {
    save: (projectId, text) =>
      new Promise<void>((resolve, reject) => {
        sent.push({ projectId, text, settle: { resolve, reject } });
      }),
    onSavingChange: (saving) => events.push(saving ? 'saving' : 'idle'),
    onSaved: (projectId, text) => events.push(`saved ${projectId}:${text}`),
    onError: (error) => events.push(`error ${String(error)}`),
  };
  return { saver: new NotesSaver(handlers), sent, events };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('NotesSaver timing', () => {
  it('sends nothing before a second has passed since the change', () => {
    const { saver, sent } = makeSaver();
    saver.change('p', 'a');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS - 1);
    expect(sent).toHaveLength(0);
    expect(saver.pending()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => s.text)).toEqual(['a']);
    expect(saver.pending()).toBe(false);
  });

  it('a burst of changes within a second sends one save, a second after the last, with the last text', () => {
    const { saver, sent } = makeSaver();
    for (const text of ['h', 'he', 'hel', 'hell', 'hello']) {
      saver.change('p', text);
      vi.advanceTimersByTime(400);
    }
    expect(sent).toHaveLength(0);
    vi.advanceTimersByTime(599);
    expect(sent).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => [s.projectId, s.text])).toEqual([['p', 'hello']]);
    vi.advanceTimersByTime(10 * NOTES_SAVE_DELAY_MS);
    expect(sent).toHaveLength(1);
  });

  it('changes a second apart send one save each, the empty text included', () => {
    const { saver, sent } = makeSaver();
    saver.change('p', 'first');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p', '');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(sent.map((s) => s.text)).toEqual(['first', '']);
  });

  it('a save goes to the project of the change that scheduled it', () => {
    const { saver, sent } = makeSaver();
    saver.change('p1', 'one');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p2', 'two');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(sent.map((s) => [s.projectId, s.text])).toEqual([
      ['p1', 'one'],
      ['p2', 'two'],
    ]);
  });
});

describe('NotesSaver outcomes', () => {
  it('reports saving, then saved with what was sent, then idle', async () => {
    const { saver, sent, events } = makeSaver();
    saver.change('p', 'text');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(events).toEqual(['saving']);
    sent[0].settle.resolve();
    await vi.runAllTimersAsync();
    expect(events).toEqual(['saving', 'saved p:text', 'idle']);
  });

  it('a failed save reports the error and no saved text, then idle', async () => {
    const { saver, sent, events } = makeSaver();
    saver.change('p', 'text');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    sent[0].settle.reject('database is locked');
    await vi.runAllTimersAsync();
    expect(events).toEqual(['saving', 'error database is locked', 'idle']);
  });

  it('a handler that throws instead of rejecting is reported as a failure', async () => {
    const events: string[] = [];
    const saver = new NotesSaver({
      save: () => {
        throw new Error('bridge gone');
      },
      onSavingChange: (s) => events.push(s ? 'saving' : 'idle'),
      onSaved: () => events.push('saved'),
      onError: (e) => events.push(`error ${(e as Error).message}`),
    });
    saver.change('p', 'x');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    expect(events).toEqual(['saving', 'error bridge gone', 'idle']);
  });

  it('overlapping saves: the first to finish clears saving while the later is still out', async () => {
    const { saver, sent, events } = makeSaver();
    saver.change('p', 'one');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p', 'two');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(sent.map((s) => s.text)).toEqual(['one', 'two']);
    sent[0].settle.resolve();
    await vi.runAllTimersAsync();
    expect(events).toEqual(['saving', 'saving', 'saved p:one', 'idle']);
    sent[1].settle.resolve();
    await vi.runAllTimersAsync();
    expect(events.slice(4)).toEqual(['saved p:two', 'idle']);
  });
});

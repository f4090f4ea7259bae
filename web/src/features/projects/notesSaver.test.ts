import { NOTES_SAVE_DELAY_MS, NotesSaver, storageJournal, type NotesJournal } from './notesSaver';

interface Sent {
  projectId: string;
  text: string;
  resolve: () => void;
  reject: (error: unknown) => void;
}

// A saver whose saves stay outstanding until the test settles them.
function makeSaver(journal?: NotesJournal) {
  const sent: Sent[] = [];
  const errors: unknown[] = [];
  const saver = new NotesSaver({
    save: (projectId, text) =>
      new Promise<void>((resolve, reject) => {
        sent.push({ projectId, text, resolve, reject });
      }),
    onError: (error) => errors.push(error),
    journal,
  });
  const texts = () => sent.map((s) => `${s.projectId}:${s.text}`);
  return { saver, sent, errors, texts };
}

// A journal held in memory, as local storage would hold it.
function memoryJournal(start: Record<string, string> = {}) {
  let held = { ...start };
  const journal: NotesJournal = {
    read: () => ({ ...held }),
    write: (unsaved) => {
      held = { ...unsaved };
    },
  };
  return { journal, held: () => held };
}

const kind = (saver: NotesSaver, id: string) => saver.status(id).kind;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('NotesSaver timing', () => {
  it('sends nothing before a second has passed since the change', () => {
    const { saver, texts } = makeSaver();
    saver.change('p', 'a');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS - 1);
    expect(texts()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(texts()).toEqual(['p:a']);
  });

  it('a burst of changes within a second sends one save, a second after the last, with the last text', () => {
    const { saver, texts } = makeSaver();
    for (const text of ['h', 'he', 'hel', 'hell', 'hello']) {
      saver.change('p', text);
      vi.advanceTimersByTime(400);
    }
    expect(texts()).toEqual([]);
    vi.advanceTimersByTime(599);
    expect(texts()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(texts()).toEqual(['p:hello']);
    vi.advanceTimersByTime(10 * NOTES_SAVE_DELAY_MS);
    expect(texts()).toHaveLength(1);
  });

  it('changes a second apart send one save each, the empty text included', () => {
    const { saver, texts } = makeSaver();
    saver.change('p', 'first');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p', '');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(texts()).toEqual(['p:first', 'p:']);
  });

  it('two projects typed in turn within a second each keep their own text and save', () => {
    const { saver, texts } = makeSaver();
    saver.change('p1', 'one');
    vi.advanceTimersByTime(300);
    saver.change('p2', 'two');
    expect(saver.unsaved('p1')).toBe('one');
    expect(saver.unsaved('p2')).toBe('two');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(texts()).toEqual(['p1:one', 'p2:two']);
  });
});

describe('NotesSaver status', () => {
  it('says saving from the first change until the last save sent has succeeded, then forgets the text', async () => {
    const { saver, sent } = makeSaver();
    expect(kind(saver, 'p')).toBe('stored');
    const seen: string[] = [];
    saver.subscribe(() => seen.push(kind(saver, 'p')));
    saver.change('p', 'a');
    expect(kind(saver, 'p')).toBe('saving');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    expect(kind(saver, 'p')).toBe('saving');
    expect(saver.unsaved('p')).toBe('a');
    sent[0].resolve();
    await vi.runAllTimersAsync();
    expect(kind(saver, 'p')).toBe('stored');
    expect(saver.unsaved('p')).toBeUndefined();
    expect(seen.at(-1)).toBe('stored');
  });

  it('an earlier save that ends while a later one is out, or a change waits, leaves saving', async () => {
    const { saver, sent } = makeSaver();
    saver.change('p', 'one');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p', 'two');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    saver.change('p', 'three');
    sent[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(kind(saver, 'p')).toBe('saving');
    sent[1].reject('database is locked');
    await vi.advanceTimersByTimeAsync(0);
    expect(kind(saver, 'p')).toBe('saving');
    expect(saver.unsaved('p')).toBe('three');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[2].resolve();
    await vi.runAllTimersAsync();
    expect(kind(saver, 'p')).toBe('stored');
  });

  it.each([
    [
      'a rejected text',
      () => Promise.reject('attempt to write a readonly database'),
      'attempt to write a readonly database',
    ],
    [
      'a thrown error',
      () => {
        throw new Error('bridge gone');
      },
      'bridge gone',
    ],
  ])('a failed save (%s) shows its text, keeps the unsaved text and reports the error', async (_, save, text) => {
    const errors: unknown[] = [];
    const saver = new NotesSaver({ save, onError: (e) => errors.push(e) });
    saver.change('p', 'kept');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    expect(saver.status('p')).toEqual({ kind: 'failed', error: text });
    expect(saver.unsaved('p')).toBe('kept');
    expect(errors).toHaveLength(1);
  });

  it('the next change after a failure tries again', async () => {
    const { saver, sent, texts } = makeSaver();
    saver.change('p', 'a');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[0].reject('disk full');
    await vi.advanceTimersByTimeAsync(0);
    expect(kind(saver, 'p')).toBe('failed');
    saver.change('p', 'ab');
    expect(kind(saver, 'p')).toBe('saving');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[1].resolve();
    await vi.runAllTimersAsync();
    expect(texts()).toEqual(['p:a', 'p:ab']);
    expect(kind(saver, 'p')).toBe('stored');
  });
});

describe('NotesSaver flush', () => {
  it('sends a scheduled save at once and resolves when it has succeeded', async () => {
    const { saver, sent, texts } = makeSaver();
    saver.change('p', 'typed');
    const flushed = saver.flush('p');
    expect(texts()).toEqual(['p:typed']);
    let done: string[] | null = null;
    void flushed.then((failures) => (done = failures));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBeNull();
    sent[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toEqual([]);
    await vi.advanceTimersByTimeAsync(10 * NOTES_SAVE_DELAY_MS);
    expect(texts()).toHaveLength(1);
  });

  it('waits for a save under way without sending it again', async () => {
    const { saver, sent, texts } = makeSaver();
    saver.change('p', 'out');
    vi.advanceTimersByTime(NOTES_SAVE_DELAY_MS);
    const flushed = saver.flush();
    sent[0].resolve();
    expect(await flushed).toEqual([]);
    expect(texts()).toEqual(['p:out']);
  });

  it('tries a failed save once more and names what is still not stored', async () => {
    const { saver, sent, texts } = makeSaver();
    saver.change('p', 'lost?');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[0].reject('attempt to write a readonly database');
    await vi.advanceTimersByTimeAsync(0);
    const flushed = saver.flush();
    expect(texts()).toEqual(['p:lost?', 'p:lost?']);
    sent[1].reject('attempt to write a readonly database');
    expect(await flushed).toEqual(['notes of project p not saved: attempt to write a readonly database']);
    expect(saver.unsaved('p')).toBe('lost?');
  });

  it('flushing one project leaves another project’s schedule alone', async () => {
    const { saver, texts } = makeSaver();
    saver.change('p1', 'one');
    saver.change('p2', 'two');
    void saver.flush('p1');
    expect(texts()).toEqual(['p1:one']);
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    expect(texts()).toEqual(['p1:one', 'p2:two']);
  });

  it('with nothing unsaved resolves at once with no failures', async () => {
    const { saver, texts } = makeSaver();
    expect(await saver.flush()).toEqual([]);
    expect(await saver.flush('p')).toEqual([]);
    expect(texts()).toEqual([]);
  });
});

describe('NotesSaver journal', () => {
  it('holds every unsaved text until its save succeeds', async () => {
    const { journal, held } = memoryJournal();
    const { saver, sent } = makeSaver(journal);
    saver.change('p1', 'one');
    saver.change('p2', 'two');
    expect(held()).toEqual({ p1: 'one', p2: 'two' });
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[0].resolve();
    sent[1].reject('disk full');
    await vi.runAllTimersAsync();
    expect(held()).toEqual({ p2: 'two' });
  });

  it('replay sends what an earlier page left, at once, and shows it as unsaved until stored', async () => {
    const { journal, held } = memoryJournal({ p1: 'left behind', p2: '' });
    const { saver, sent, texts } = makeSaver(journal);
    saver.replay();
    expect(texts()).toEqual(['p1:left behind', 'p2:']);
    expect(saver.unsaved('p1')).toBe('left behind');
    expect(kind(saver, 'p1')).toBe('saving');
    sent.forEach((s) => s.resolve());
    await vi.runAllTimersAsync();
    expect(held()).toEqual({});
    expect(saver.unsaved('p1')).toBeUndefined();
  });

  it.each([
    ['not JSON', '{oops'],
    ['an array', '["a"]'],
    ['null', 'null'],
  ])('replay of a stored value that is %s sends nothing', (_, raw) => {
    window.localStorage.setItem('notes-test', raw);
    const { saver, texts } = makeSaver(storageJournal('notes-test'));
    saver.replay();
    expect(texts()).toEqual([]);
  });

  it('the storage journal writes an object of texts and removes the key when nothing is unsaved', async () => {
    const { saver, sent } = makeSaver(storageJournal('notes-test'));
    saver.change('p', 'a "quoted" text');
    expect(JSON.parse(window.localStorage.getItem('notes-test') ?? '')).toEqual({ p: 'a "quoted" text' });
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    sent[0].resolve();
    await vi.runAllTimersAsync();
    expect(window.localStorage.getItem('notes-test')).toBeNull();
  });

  it('a journal that cannot be written does not stop the save', async () => {
    const journal: NotesJournal = {
      read: () => ({}),
      write: () => {
        throw new Error('QuotaExceededError');
      },
    };
    const { saver, texts } = makeSaver(journal);
    saver.change('p', 'x');
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    expect(texts()).toEqual(['p:x']);
  });
});

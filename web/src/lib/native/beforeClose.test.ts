import { beforeClose, runBeforeClose, type BeforeCloseTask } from './beforeClose';

describe('beforeClose', () => {
  const taken: (() => void)[] = [];
  afterEach(() => taken.splice(0).forEach((takeBack) => takeBack()));

  it.each<[string, BeforeCloseTask[], string[]]>([
    ['no task', [], []],
    ['tasks that finish', [async () => [], async () => []], []],
    [
      'a task with failures',
      [async () => ['notes of project p not saved: disk full'], async () => []],
      ['notes of project p not saved: disk full'],
    ],
    [
      'a task that rejects or throws',
      [
        () => Promise.reject('gone'),
        () => {
          throw new Error('broken');
        },
      ],
      ['gone', 'broken'],
    ],
  ])('with %s, the page answers the shell with every failure line', async (_, tasks, lines) => {
    for (const task of tasks) taken.push(beforeClose(task));
    expect(await runBeforeClose()).toEqual(lines);
  });

  it('registers the page function the shell calls, and waits for a task still under way', async () => {
    let finish: (lines: string[]) => void = () => {};
    taken.push(beforeClose(() => new Promise((resolve) => (finish = resolve))));
    let answer: string[] | null = null;
    void window.__KELVANE_BEFORE_CLOSE__?.().then((lines) => (answer = lines));
    await Promise.resolve();
    expect(answer).toBeNull();
    finish(['late']);
    await vi.waitFor(() => expect(answer).toEqual(['late']));
  });

  it('a task taken back no longer runs', async () => {
    const task = vi.fn(async () => ['ran']);
    beforeClose(task)();
    expect(await runBeforeClose()).toEqual([]);
    expect(task).not.toHaveBeenCalled();
  });
});

// A worker that does one job: the page hands it its input, the worker answers
// once (the value, or the failure's text) and is ended either way. The page
// makes the worker itself, as the bundler must see each `new Worker(new
// URL(...))` where it stands.

/** What a one-shot worker answers. */
export interface OneShotAnswer<T> {
  value?: T;
  error?: string;
}

/**
 * Sends `input` to `worker` (handing over `transfer`) and answers its value;
 * fails with its error text, or with `failure` when it gave none. The worker
 * is ended once it has answered or failed.
 */
export function askOnce<T>(worker: Worker, input: unknown, transfer: Transferable[], failure: string): Promise<T> {
  return new Promise((resolve, reject) => {
    worker.onmessage = (e: MessageEvent<OneShotAnswer<T>>) => {
      worker.terminate();
      if (e.data.value !== undefined) resolve(e.data.value);
      else reject(new Error(e.data.error ?? failure));
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || failure));
    };
    worker.postMessage(input, transfer);
  });
}

/**
 * In the worker: answers each input with `work(input)`, handing over what
 * `transfers` names of it, or with the text of what it threw.
 */
export function answerEach<I, T>(work: (input: I) => T, transfers: (value: T) => Transferable[]): void {
  self.onmessage = (e: MessageEvent<I>) => {
    try {
      const value = work(e.data);
      self.postMessage({ value } satisfies OneShotAnswer<T>, { transfer: transfers(value) });
    } catch (error) {
      self.postMessage({ error: error instanceof Error ? error.message : String(error) } satisfies OneShotAnswer<T>);
    }
  };
}

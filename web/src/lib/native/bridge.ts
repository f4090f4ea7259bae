// The one module that touches the shell's bridge script. Everything else in the
// page reaches the native side through the functions of lib/native.
//
// The bridge, injected into the page by the shell, is the global
// `window.__KELVANE__`: `invoke(cmd, args)` resolves with the answer's JSON
// value or rejects with the rejection value (the error text); `listen(event,
// handler)` subscribes to a window event and resolves with a listener id that
// `unlisten(event, id)` removes. In the window, `readFile(path)` resolves with
// a whole file's bytes, read in the web process, and `releaseMemory()` hands
// the web process's freed memory back to the system; both are absent elsewhere.

export type Unlisten = () => void;

/** One window event as the bridge delivers it. */
export interface BridgeEvent<P> {
  event: string;
  id: number;
  payload: P;
}

export interface KelvaneBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: BridgeEvent<unknown>) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  readFile?(path: string): Promise<ArrayBuffer>;
  releaseMemory?(): void;
}

declare global {
  interface Window {
    __KELVANE__?: KelvaneBridge;
  }
}

function bridge(): KelvaneBridge {
  const b = window.__KELVANE__;
  if (!b) throw new Error('The application bridge is not available');
  return b;
}

/**
 * Sends one request through the bridge. Resolves with the answer as the
 * native side gave it; rejects with the rejection value unchanged (for the
 * program's commands, the error text).
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await bridge().invoke(cmd, args)) as T;
}

/**
 * Subscribes `handler` to the payloads of a window event. Resolves with the
 * operation that unsubscribes (calling it twice does nothing more).
 */
export async function listen<P>(event: string, handler: (payload: P) => void): Promise<Unlisten> {
  const b = bridge();
  const id = await b.listen(event, (e) => handler(e.payload as P));
  let done = false;
  return () => {
    if (done) return;
    done = true;
    b.unlisten(event, id).catch(() => {
      // The listener is gone with the page or was never known: nothing to undo.
    });
  };
}

/**
 * The shell's direct whole-file read: resolves with the bytes of the file at
 * an absolute path, or rejects with an Error carrying asset://'s text. Null
 * where the bridge has none (outside the window, in unit tests).
 */
export function directFileRead(): ((path: string) => Promise<ArrayBuffer>) | null {
  const b = window.__KELVANE__;
  if (!b?.readFile) return null;
  return (path) => b.readFile!(path);
}

/**
 * Hands the memory the web process has freed back to the system, where the
 * bridge can (a no-op elsewhere). Some milliseconds on this thread: for the
 * end of a burst of work, not for every frame.
 */
export function releaseFreedMemory(): void {
  window.__KELVANE__?.releaseMemory?.();
}

// The page bridge. The shell injects this script at document start into the
// main frame of its own page (kelvane://localhost/) only, after a line that
// defines the launch's invoke key. It is the page's one way to the native side.
//
// Page API (window.__KELVANE__, frozen):
//
//   invoke(cmd: string, args?: object) => Promise<any>
//     Runs a program command ("get_models", ...) or a plugin operation
//     ("plugin:dialog|open", ...). `args` is one JSON object (camelCase keys,
//     absent optional values as null; default {}). Resolves with the answer's
//     JSON value; rejects with the rejection value, which for program commands
//     and refused operations is the error text (a string).
//
//   listen(event: string, handler: (e: {event: string, id: number, payload: any}) => void)
//       => Promise<number>
//     Subscribes to a window event; resolves with the listener id.
//
//   unlisten(event: string, id: number) => Promise<void>
//     Removes that listener (an unknown id is a no-op).
//
//   readFile(path: string) => Promise<ArrayBuffer>     (only when present)
//     The whole file at the absolute `path`, read in the web process by the
//     shell's extension, within the asset scope. Rejects with an Error whose
//     message is asset://'s text ("Error opening file <path>: No such file or
//     directory", "... Is a directory", "... Not a regular file", "path not
//     allowed: <path>") or "File too large to read whole: ..." above 2 GiB.
//     It reads synchronously before it answers: the page waits for the read,
//     about as long as the engine takes to fill a new buffer of that size
//     (0.4 to 0.6 s for 100 MB measured on a busy machine). The buffer can be
//     transferred to a worker.
//     Absent where the extension is not loaded.
//
//   releaseMemory() => undefined                        (only when present)
//     Hands the memory that the web process has freed back to the system. It
//     takes some milliseconds on the page's thread: call it once a burst of
//     work is over (the thumbnail worker's run), not routinely.
//     Absent where the extension is not loaded.
//
// Plugin operations the page uses, with their arguments and answers:
//
//   "plugin:dialog|open"   { options: { multiple?: boolean, directory?: boolean,
//                            title?: string, defaultPath?: string,
//                            filters?: [{ name: string, extensions: string[] }] } }
//                          => null (cancelled) | string (one path) | string[] (multiple)
//                          Extensions are given without the dot ("stl").
//   "plugin:shell|open"    { path: string }  => null; only addresses matching
//                          ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ are opened
//                          (with the system's default application), others reject.
//   "plugin:event|listen"  { event: string, handler: number } => number
//   "plugin:event|unlisten" { event: string, eventId: number } => null
//                          (both used by listen/unlisten above; call those instead)
//   "plugin:app|name"      => "Kelvane";  "plugin:app|version" => "0.1.2";
//   "plugin:app|identifier" => the application identifier.
//   Every other granted operation rejects with "Command <name> not available";
//   an operation outside the grant rejects with "Command <name> not allowed by ACL".
//
// Window events (payloads), all from files dragged over the window:
//
//   "drag-enter"  { paths: string[], position: { x: number, y: number } }
//   "drag-over"   { position: { x: number, y: number } }
//   "drag-drop"   { paths: string[], position: { x: number, y: number } }  absolute paths
//   "drag-leave"  null
//
// Transport: a POST to ipc://localhost/<percent-encoded command> with the JSON
// arguments as the body and the invoke key in the Kelvane-Invoke-Key header;
// status 200 carries the JSON value, any other status the JSON rejection. An
// answer of 128 KiB or more is gzipped and marked "Kelvane-Encoding: gzip".
// The native side delivers events by calling __dispatch(id, event, payload),
// which is not part of the page API.
(() => {
  'use strict';
  const key = __KELVANE_INVOKE_KEY__;
  // The web-process extension leaves its direct read and its memory release
  // on the window, before any script runs; they move into this closure.
  const readPart = window.__KELVANE_DIRECT_READ__;
  delete window.__KELVANE_DIRECT_READ__;
  const releaseFreed = window.__KELVANE_RELEASE_MEMORY__;
  delete window.__KELVANE_RELEASE_MEMORY__;
  const handlers = new Map();
  let nextHandler = 1;

  async function invoke(cmd, args = {}) {
    let response;
    try {
      response = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
        method: 'POST',
        body: JSON.stringify(args === undefined ? {} : args),
        headers: { 'Content-Type': 'application/json', 'Kelvane-Invoke-Key': key },
      });
    } catch (e) {
      throw String(e && e.message ? e.message : e);
    }
    // A large answer comes gzipped, which crosses into the page in a tenth of
    // the pieces.
    const text =
      response.headers.get('Kelvane-Encoding') === 'gzip'
        ? await new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).text()
        : await response.text();
    let value = null;
    if (text.length > 0) {
      try {
        value = JSON.parse(text);
      } catch (e) {
        value = text;
      }
    }
    if (response.status !== 200) throw value;
    return value;
  }

  async function listen(event, handler) {
    const handlerId = nextHandler++;
    handlers.set(handlerId, { event, handler });
    try {
      const id = await invoke('plugin:event|listen', { event, handler: handlerId });
      return id;
    } catch (e) {
      handlers.delete(handlerId);
      throw e;
    }
  }

  async function unlisten(event, id) {
    handlers.delete(id);
    await invoke('plugin:event|unlisten', { event, eventId: id });
  }

  function dispatch(id, event, payload) {
    const entry = handlers.get(id);
    if (!entry || entry.event !== event) return;
    try {
      entry.handler({ event, id, payload });
    } catch (e) {
      console.error(e);
    }
  }

  // readPart(path, offset, scratch) => [file size, bytes read] fills the
  // scratch array from `offset`. The engine pins an array that the extension
  // has written to, and a pinned buffer cannot be transferred to a worker, so
  // the file goes through one reused scratch array into a buffer of the
  // page's own.
  let scratch = null;
  function readWhole(path) {
    scratch ??= new Uint8Array(4 * 1024 * 1024);
    const part = (n) => (n === scratch.length ? scratch : scratch.subarray(0, n));
    const [size, first] = readPart(path, 0, scratch);
    const out = new Uint8Array(size);
    out.set(part(first));
    for (let at = first; at < size; ) {
      const [now, n] = readPart(path, at, scratch);
      if (now !== size || n === 0) {
        throw new Error('Error reading file ' + path + ': the file changed while it was read');
      }
      out.set(part(n), at);
      at += n;
    }
    return out.buffer;
  }

  const api = { invoke, listen, unlisten, __dispatch: dispatch };
  if (typeof readPart === 'function') api.readFile = async (path) => readWhole(path);
  if (typeof releaseFreed === 'function') api.releaseMemory = () => void releaseFreed();
  Object.defineProperty(window, '__KELVANE__', {
    value: Object.freeze(api),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();

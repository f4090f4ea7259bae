// A stand-in for the shell's bridge in unit tests: records every request,
// answers from per-command handlers, and can deliver window events.
//
//   const bridge = installFakeBridge({ get_projects: () => [] });
//   ... bridge.calls ... bridge.emit('drag-drop', { paths: ['/a.stl'] });
//
// A command without a handler resolves with null. A handler that throws (or
// returns a rejected promise) makes the request reject with that value, as the
// real bridge rejects with the error text. The test set-up removes it after
// each test.

import type { BridgeEvent, KelvaneBridge } from '@/lib/native/bridge';

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export interface FakeBridge {
  calls: FakeCall[];
  handlers: Record<string, FakeHandler>;
  /** Delivers a window event to its current listeners. */
  emit(event: string, payload: unknown): void;
  /** The events that currently have listeners, one entry per listener. */
  listening(): string[];
}

export function installFakeBridge(handlers: Record<string, FakeHandler> = {}): FakeBridge {
  const calls: FakeCall[] = [];
  const listeners = new Map<number, { event: string; handler: (e: BridgeEvent<unknown>) => void }>();
  let nextId = 1;
  const bridge: KelvaneBridge = {
    async invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const handler = fake.handlers[cmd];
      return handler ? await handler(args) : null;
    },
    async listen(event, handler) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    async unlisten(_event, id) {
      listeners.delete(id);
    },
  };
  const fake: FakeBridge = {
    calls,
    handlers,
    emit(event, payload) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload });
    },
    listening: () => [...listeners.values()].map((l) => l.event),
  };
  window.__KELVANE__ = bridge;
  return fake;
}

// The one stand-in for the shell's bridge in unit tests: records every
// request, answers from per-command handlers (or one answer function), and can
// deliver window events.
//
//   const bridge = installFakeBridge({ get_projects: () => [] });
//   ... bridge.calls ... bridge.emit('drag-drop', { paths: ['/a.stl'] });
//   const { invoke } = installFakeBridge(async (cmd, args) => ...);
//   ... expect(invoke).toHaveBeenCalledWith('save_thumbnail', { ... });
//
// A command without a handler resolves with null, or, with `strict`, rejects
// with "no handler for <cmd>". A handler that throws (or returns a rejected
// promise) makes the request reject with that value, as the real bridge
// rejects with the error text. The test set-up removes it after each test.

import { vi, type Mock } from 'vitest';
import type { BridgeEvent, KelvaneBridge } from '@/lib/native/bridge';

export type FakeHandler = (args: Record<string, unknown>) => unknown;
/** Answers every command; the form for tests that only care about the calls. */
export type FakeAnswer = (cmd: string, args: Record<string, unknown>) => unknown;

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export interface FakeBridgeOptions {
  /** Reject a command that has no handler instead of answering null. */
  strict?: boolean;
}

export interface FakeBridge {
  calls: FakeCall[];
  handlers: Record<string, FakeHandler>;
  /** The bridge's invoke, as a mock that saw the arguments exactly as passed. */
  invoke: Mock<KelvaneBridge['invoke']>;
  /** Delivers a window event to its current listeners. */
  emit(event: string, payload: unknown): void;
  /** The events that currently have listeners, one entry per listener. */
  listening(): string[];
}

export function installFakeBridge(
  handlers: Record<string, FakeHandler> | FakeAnswer = {},
  { strict = false }: FakeBridgeOptions = {},
): FakeBridge {
  const calls: FakeCall[] = [];
  const answer = typeof handlers === 'function' ? handlers : null;
  const listeners = new Map<number, { event: string; handler: (e: BridgeEvent<unknown>) => void }>();
  let nextId = 1;
  const invoke = vi.fn<KelvaneBridge['invoke']>(async (cmd, args = {}) => {
    calls.push({ cmd, args });
    if (answer) return await answer(cmd, args);
    const handler = fake.handlers[cmd];
    if (handler) return await handler(args);
    if (strict) throw `no handler for ${cmd}`;
    return null;
  });
  const bridge: KelvaneBridge = {
    invoke,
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
    handlers: answer ? {} : (handlers as Record<string, FakeHandler>),
    invoke,
    emit(event, payload) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload });
    },
    listening: () => [...listeners.values()].map((l) => l.event),
  };
  window.__KELVANE__ = bridge;
  return fake;
}

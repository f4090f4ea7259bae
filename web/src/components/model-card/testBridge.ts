// A fake shell bridge for component tests: answers each command through its
// handler (a missing handler rejects with a text) and records every call.

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

export function installFakeBridge(handlers: Record<string, CommandHandler>): RecordedCall[] {
  const calls: RecordedCall[] = [];
  window.__KELVANE__ = {
    invoke: async (cmd, args = {}) => {
      calls.push({ cmd, args });
      const handler = handlers[cmd];
      if (!handler) throw `no handler for ${cmd}`;
      return handler(args);
    },
    listen: async () => 0,
    unlisten: async () => {},
  };
  return calls;
}

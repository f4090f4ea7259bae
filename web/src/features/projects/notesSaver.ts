// Automatic saving of projects' notes, and the one place that knows a
// project's notes while they are not stored yet.
//
// Every change of a project's notes cancels that project's scheduled save and
// schedules a new one a second later, so a burst of typing sends one save, a
// second after the last keystroke. Each project has its own schedule: typing
// in one project never cancels another's save.
//
// Until its latest text is stored, a project has an entry here holding that
// text; the page shows it instead of what it reads from the database, so
// coming back while a save is scheduled, under way or failed shows the text
// that will be stored. The entry goes once the latest text is stored.
//
// `flush` sends scheduled saves at once, tries failed ones once more, and
// waits for every save under way; the page calls it when it is left and the
// shell (through the page) when the window closes.
//
// A journal (optional) keeps every unsaved text outside the page until its
// save succeeds; `replay` sends what a previous page left unsaved (the page
// died or was closed before its save could finish).
//
// Saves may overlap; they reach the native side in the order sent, so the
// last one sent carries the text stored. The status follows the last save
// sent: an earlier one ending says nothing about the latest text.

import { failureText } from '@/lib/format/failureText';

export const NOTES_SAVE_DELAY_MS = 1000;

export type NotesStatus =
  // Nothing unsaved: the notes as last read or saved are stored.
  | { readonly kind: 'stored' }
  // A save is scheduled or under way for the latest text.
  | { readonly kind: 'saving' }
  // The last save sent failed; `error` is its text. The next change, or a
  // flush, tries again.
  | { readonly kind: 'failed'; readonly error: string };

const STORED: NotesStatus = { kind: 'stored' };
const SAVING: NotesStatus = { kind: 'saving' };

/** Unsaved texts by project id, kept outside the page. */
export interface NotesJournal {
  read(): Record<string, string>;
  write(unsaved: Record<string, string>): void;
}

export interface NotesSaverOptions {
  // Sends `text` as the whole notes of `projectId`.
  save(projectId: string, text: string): Promise<unknown>;
  // After each failed save, with the rejection.
  onError?(error: unknown): void;
  journal?: NotesJournal;
  delayMs?: number;
}

interface Entry {
  text: string; // the latest text, not stored yet
  timer: ReturnType<typeof setTimeout> | null;
  sent: number; // the number of the last save sent
  underWay: Set<Promise<void>>;
  status: NotesStatus;
}

export class NotesSaver {
  private readonly entries = new Map<string, Entry>();
  private readonly listeners = new Set<() => void>();
  private readonly delayMs: number;

  constructor(private readonly options: NotesSaverOptions) {
    this.delayMs = options.delayMs ?? NOTES_SAVE_DELAY_MS;
  }

  /** Takes `text` as the notes of `projectId` and schedules their save. */
  change(projectId: string, text: string): void {
    const entry = this.entry(projectId);
    entry.text = text;
    if (entry.timer !== null) clearTimeout(entry.timer);
    entry.timer = setTimeout(() => {
      entry.timer = null;
      this.send(projectId, entry);
    }, this.delayMs);
    entry.status = SAVING;
    this.writeJournal();
    this.notify();
  }

  /** The text of `projectId` that is not stored yet, or undefined. */
  unsaved(projectId: string): string | undefined {
    return this.entries.get(projectId)?.text;
  }

  /** Where the notes of `projectId` stand (the same object until it changes). */
  status(projectId: string): NotesStatus {
    return this.entries.get(projectId)?.status ?? STORED;
  }

  /** Calls `listener` after every change of a status; answers the unsubscribe. */
  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /**
   * Sends the scheduled save of `projectId` (of every project when absent)
   * at once, sends a failed one once more, and waits until every save of
   * those projects has ended. Resolves with one line per project whose notes
   * are still not stored; never rejects.
   */
  async flush(projectId?: string): Promise<string[]> {
    const ids = projectId === undefined ? [...this.entries.keys()] : [projectId];
    for (const id of ids) {
      const entry = this.entries.get(id);
      if (!entry) continue;
      if (entry.timer !== null) {
        clearTimeout(entry.timer);
        entry.timer = null;
        this.send(id, entry);
      } else if (entry.status.kind === 'failed') {
        this.send(id, entry);
      }
    }
    const failures: string[] = [];
    for (const id of ids) {
      const entry = this.entries.get(id);
      if (!entry) continue;
      while (entry.underWay.size > 0) await Promise.all([...entry.underWay]);
      if (this.entries.get(id) === entry && entry.status.kind === 'failed') {
        failures.push(`notes of project ${id} not saved: ${entry.status.error}`);
      }
    }
    return failures;
  }

  /** Sends, at once, every text the journal holds from an earlier page. */
  replay(): void {
    let unsaved: Record<string, string>;
    try {
      unsaved = this.options.journal?.read() ?? {};
    } catch {
      return;
    }
    for (const [id, text] of Object.entries(unsaved)) {
      if (typeof text !== 'string' || this.entries.has(id)) continue;
      const entry = this.entry(id);
      entry.text = text;
      this.send(id, entry);
    }
  }

  private entry(projectId: string): Entry {
    let entry = this.entries.get(projectId);
    if (!entry) {
      entry = { text: '', timer: null, sent: 0, underWay: new Set(), status: SAVING };
      this.entries.set(projectId, entry);
    }
    return entry;
  }

  private send(projectId: string, entry: Entry): void {
    const number = ++entry.sent;
    const text = entry.text;
    if (entry.status !== SAVING) {
      entry.status = SAVING;
      this.notify();
    }
    const run = (async () => {
      let failure: NotesStatus | null = null;
      try {
        await this.options.save(projectId, text);
      } catch (error) {
        this.options.onError?.(error);
        failure = { kind: 'failed', error: failureText(error) };
      }
      // Only the last save sent, with no newer change waiting, decides.
      if (number !== entry.sent || entry.timer !== null) return;
      if (failure) {
        entry.status = failure;
      } else if (this.entries.get(projectId) === entry) {
        this.entries.delete(projectId);
        this.writeJournal();
      }
      this.notify();
    })();
    entry.underWay.add(run);
    void run.finally(() => entry.underWay.delete(run));
  }

  private writeJournal(): void {
    const journal = this.options.journal;
    if (!journal) return;
    const unsaved: Record<string, string> = {};
    for (const [id, entry] of this.entries) unsaved[id] = entry.text;
    try {
      journal.write(unsaved);
    } catch {
      // A full or unavailable storage: saving goes on without the journal.
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

/** A journal in the page's local storage under `key` (an object of texts). */
export function storageJournal(key: string, storage: () => Storage = () => window.localStorage): NotesJournal {
  return {
    read() {
      const raw = storage().getItem(key);
      if (raw === null) return {};
      const parsed: unknown = JSON.parse(raw);
      return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)
        ? (parsed as Record<string, string>)
        : {};
    },
    write(unsaved) {
      if (Object.keys(unsaved).length === 0) storage().removeItem(key);
      else storage().setItem(key, JSON.stringify(unsaved));
    },
  };
}

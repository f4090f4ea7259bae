// Automatic saving of a project's notes: every change cancels the pending
// save and schedules a new one a second later, so a burst of typing sends
// one save, a second after the last keystroke. A scheduled save is never
// cancelled by anything but the next change (leaving the page keeps it).
//
// Saves may overlap: a save can still be outstanding when the next fires.
// `onSavingChange(false)` follows the end of each save, so the first one to
// finish clears the flag even while a later one is outstanding.

export const NOTES_SAVE_DELAY_MS = 1000;

export interface NotesSaverHandlers {
  // Sends `text` as the whole notes of `projectId`.
  save(projectId: string, text: string): Promise<unknown>;
  // True when a save is sent, false when it has ended either way.
  onSavingChange(saving: boolean): void;
  // After a successful save, with what was sent.
  onSaved(projectId: string, text: string): void;
  // After a failed save, with the rejection.
  onError(error: unknown): void;
}

export class NotesSaver {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly handlers: NotesSaverHandlers,
    private readonly delayMs: number = NOTES_SAVE_DELAY_MS,
  ) {}

  // Schedules a save of `text` for `projectId`, replacing any pending one.
  change(projectId: string, text: string): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.send(projectId, text);
    }, this.delayMs);
  }

  // Whether a save is scheduled and not yet sent.
  pending(): boolean {
    return this.timer !== null;
  }

  private async send(projectId: string, text: string): Promise<void> {
    const { save, onSavingChange, onSaved, onError } = this.handlers;
    onSavingChange(true);
    try {
      await save(projectId, text);
      onSaved(projectId, text);
    } catch (error) {
      onError(error);
    } finally {
      onSavingChange(false);
    }
  }
}

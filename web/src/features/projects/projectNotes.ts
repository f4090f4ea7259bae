// The page's one notes saver: every project page reads unsaved notes from it
// and saves through it, so the text of a project survives leaving its page
// and coming back. It is started once the vault is ready: it then sends what
// an earlier page left unsaved (kept in local storage until stored) and has
// its saves finished before the window closes.

import { setProjectNotes } from '@/lib/native/commands';
import { beforeClose } from '@/lib/native/beforeClose';
import { NotesSaver, storageJournal } from './notesSaver';

// Local storage key of the notes whose save has not succeeded yet.
export const UNSAVED_NOTES_KEY = 'unsavedProjectNotes';

let saver: NotesSaver | null = null;

function makeSaver(): NotesSaver {
  return new NotesSaver({
    save: setProjectNotes,
    onError: (error) => console.error(error),
    journal: storageJournal(UNSAVED_NOTES_KEY),
  });
}

/** The page's notes saver. */
export function projectNotes(): NotesSaver {
  saver ??= makeSaver();
  return saver;
}

let started = false;

/** Sends the notes an earlier page left unsaved, and flushes at close. Once. */
export function startProjectNotes(): void {
  if (started) return;
  started = true;
  projectNotes().replay();
  beforeClose(() => projectNotes().flush());
}

/** Tests: a fresh saver for the next page. */
export function resetProjectNotes(): void {
  saver = null;
  started = false;
}

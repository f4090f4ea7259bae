// The folding card of a project's notes: its head shows whether a save is
// outstanding ("Saving…") or the stored notes are non-empty ("Saved"); the
// text area reports every change to the page, which saves automatically.

import { ChevronDown, ChevronUp } from 'lucide-react';

export interface NotesCardProps {
  text: string;
  storedNotes: string;
  saving: boolean;
  open: boolean;
  onToggle: () => void;
  onChange: (text: string) => void;
}

export function NotesCard({ text, storedNotes, saving, open, onToggle, onChange }: NotesCardProps) {
  return (
    <div
      data-testid="notes-card"
      className="overflow-hidden rounded-panel border border-panel-line bg-panel"
    >
      <button
        type="button"
        data-testid="notes-toggle"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center justify-between px-4 py-3 text-sm font-medium text-title hover:bg-panel-tint"
      >
        <span className="flex items-center gap-2">
          📝 Project Notes
          {saving ? (
            <span data-testid="notes-status" className="text-xs font-normal text-caption">
              Saving…
            </span>
          ) : storedNotes !== '' ? (
            <span data-testid="notes-status" className="text-xs font-normal text-sage-500">
              Saved
            </span>
          ) : null}
        </span>
        {open ? (
          <ChevronUp size={16} className="text-caption" />
        ) : (
          <ChevronDown size={16} className="text-caption" />
        )}
      </button>
      {open && (
        <div className="px-4 pb-4">
          <textarea
            data-testid="notes-text"
            rows={5}
            value={text}
            onChange={(e) => onChange(e.target.value)}
            placeholder="Add notes, links, print settings, material info…"
            className="w-full resize-y rounded-2xl border border-panel-line bg-panel-inset px-3 py-2.5 text-sm text-title outline-none placeholder:text-caption focus:border-focus-ring"
          />
        </div>
      )}
    </div>
  );
}

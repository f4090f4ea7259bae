// The folding card of a project's notes: its head shows where the notes
// stand: "Saving…" from the first change until the save has succeeded, "Not
// saved" with the command's text after a failed save, and "Saved" when the
// text shown is stored and non-empty. The text area reports every change to
// the page, which saves automatically.

import { ChevronDown, ChevronUp } from 'lucide-react';
import type { NotesStatus } from './notesSaver';

export interface NotesCardProps {
  text: string;
  status: NotesStatus;
  open: boolean;
  onToggle: () => void;
  onChange: (text: string) => void;
}

function StatusLabel({ status, text }: { status: NotesStatus; text: string }) {
  if (status.kind === 'saving') {
    return (
      <span data-testid="notes-status" className="text-xs font-normal text-caption">
        Saving…
      </span>
    );
  }
  if (status.kind === 'failed') {
    return (
      <span data-testid="notes-status" role="alert" className="min-w-0 text-xs font-normal text-danger-notice-ink">
        Not saved: <span data-testid="notes-error">{status.error}</span>
      </span>
    );
  }
  if (text === '') return null;
  return (
    <span data-testid="notes-status" className="text-xs font-normal text-success">
      Saved
    </span>
  );
}

export function NotesCard({ text, status, open, onToggle, onChange }: NotesCardProps) {
  return (
    <div data-testid="notes-card" className="overflow-hidden rounded-panel border border-panel-line bg-panel">
      <button
        type="button"
        data-testid="notes-toggle"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center justify-between px-4 py-3 text-sm font-medium text-title hover:bg-panel-tint"
      >
        <span className="flex items-center gap-2">
          📝 Project Notes
          <StatusLabel status={status} text={text} />
        </span>
        {open ? <ChevronUp size={16} className="text-caption" /> : <ChevronDown size={16} className="text-caption" />}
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

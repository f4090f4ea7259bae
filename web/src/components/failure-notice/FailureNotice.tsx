// One failed action's notice: what failed in words, the command's text
// beneath, and a close button. Announced when it appears (role "alert"). It
// closes itself after `lingerMs`, a count that waits while the pointer is
// over it or the focus is inside it, so it can be read.

import { useEffect, useState } from 'react';
import { CircleAlert, X } from 'lucide-react';

export interface FailureNoticeProps {
  id: number;
  subject: string;
  detail: string;
  /** Called with `id` by the close button and when the time is up. */
  onDismiss: (id: number) => void;
  lingerMs: number;
}

export function FailureNotice({ id, subject, detail, onDismiss, lingerMs }: FailureNoticeProps) {
  const [held, setHeld] = useState(false);

  useEffect(() => {
    if (held) return;
    const timer = window.setTimeout(() => onDismiss(id), lingerMs);
    return () => window.clearTimeout(timer);
  }, [held, id, lingerMs, onDismiss]);

  return (
    <div
      role="alert"
      data-testid="failure-notice"
      onMouseEnter={() => setHeld(true)}
      onMouseLeave={() => setHeld(false)}
      onFocus={() => setHeld(true)}
      onBlur={() => setHeld(false)}
      className="pointer-events-auto flex w-full items-start gap-3 rounded-2xl border border-danger-notice-line bg-danger-notice px-4 py-3 shadow-lg animate-fade-in"
    >
      <CircleAlert size={18} aria-hidden="true" className="mt-0.5 shrink-0 text-danger-notice-ink" />
      <div className="min-w-0 flex-1 select-text">
        <p
          data-testid="failure-notice-subject"
          className="m-0 text-sm font-semibold break-words text-danger-notice-ink"
        >
          {subject}
        </p>
        {detail !== '' && (
          <p data-testid="failure-notice-detail" className="m-0 mt-0.5 text-xs break-words text-danger-notice-detail">
            {detail}
          </p>
        )}
      </div>
      <button
        type="button"
        aria-label="Dismiss"
        onClick={() => onDismiss(id)}
        className="-mr-1 shrink-0 rounded-lg p-1 text-danger-notice-ink hover:bg-danger-notice-line"
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

// The small notice that the page was loaded again after it stopped working
// (the shell reloads it when its web process dies). Shown once, for the load
// that carried the shell's marker; it goes when dismissed or after a while.

import { useEffect, useState } from 'react';
import { RotateCcw, X } from 'lucide-react';

/** How long the notice stays unless dismissed. */
export const RELOADED_NOTICE_MS = 20_000;

export function ReloadedNotice({ show }: { show: boolean }) {
  const [visible, setVisible] = useState(show);

  useEffect(() => {
    if (!visible) return;
    const timer = window.setTimeout(() => setVisible(false), RELOADED_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [visible]);

  if (!visible) return null;
  return (
    <div
      role="status"
      data-testid="reloaded-notice"
      className="fixed bottom-4 right-4 z-(--layer-overlay) flex flex-row items-center gap-2 max-w-sm px-3 py-2 rounded-lg border border-line bg-card text-ink text-sm shadow-card animate-fade-in"
    >
      <RotateCcw size={15} aria-hidden="true" className="shrink-0 text-ink-faint" />
      <p className="flex-1 min-w-0 m-0">The page was reloaded after a failure.</p>
      <button
        type="button"
        aria-label="Dismiss"
        className="p-1 rounded-lg text-ink-faint hover:bg-elevated hover:text-ink"
        onClick={() => setVisible(false)}
      >
        <X size={15} aria-hidden="true" />
      </button>
    </div>
  );
}

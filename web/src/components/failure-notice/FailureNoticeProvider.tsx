// Holds the failure notices of the page and shows them in the window's
// bottom right corner, over every page and dialog. Provided once by the
// frame; pages raise a notice through useReportFailure. A failure of the same
// action again replaces its notice; at most three are shown, the newest last.

import { useCallback, useRef, useState, type ReactNode } from 'react';
import { failureText } from '@/lib/format/failureText';
import { FailureReportContext, logFailure, type ReportFailure } from './failureReport';
import { FailureNotice } from './FailureNotice';

/** How long a notice stays when it is left alone. */
export const NOTICE_LINGER_MS = 8000;
const MAX_NOTICES = 3;

interface Notice {
  id: number;
  subject: string;
  detail: string;
}

export function FailureNoticeProvider({ children }: { children: ReactNode }) {
  const [notices, setNotices] = useState<Notice[]>([]);
  const nextId = useRef(1);

  const report = useCallback<ReportFailure>((subject, error, consoleLabel) => {
    logFailure(error, consoleLabel);
    const notice = { id: nextId.current++, subject, detail: failureText(error) };
    setNotices((list) => [...list.filter((n) => n.subject !== subject), notice].slice(-MAX_NOTICES));
  }, []);

  const dismiss = useCallback((id: number) => setNotices((list) => list.filter((n) => n.id !== id)), []);

  return (
    <FailureReportContext.Provider value={report}>
      {children}
      <div
        data-testid="failure-notices"
        className="pointer-events-none fixed right-4 bottom-4 z-(--layer-notice) flex w-96 max-w-[calc(100vw-2rem)] flex-col gap-2"
      >
        {notices.map((n) => (
          <FailureNotice
            key={n.id}
            id={n.id}
            subject={n.subject}
            detail={n.detail}
            lingerMs={NOTICE_LINGER_MS}
            onDismiss={dismiss}
          />
        ))}
      </div>
    </FailureReportContext.Provider>
  );
}

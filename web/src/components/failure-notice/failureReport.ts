// The one way a page reports a failed user action: the error goes to the
// console as before, and the frame shows a notice saying what failed with
// the command's text beneath (FailureNoticeProvider). Background work the
// user did not start keeps its console line only and does not use this.

import { createContext, useContext } from 'react';

/**
 * Reports that `subject` failed ("Couldn't delete "Shelf Bracket""), with
 * `error` (the command's rejection) as the detail. The console line is
 * `consoleLabel` followed by the error when a label is given, else the bare
 * error.
 */
export type ReportFailure = (subject: string, error: unknown, consoleLabel?: string) => void;

export function logFailure(error: unknown, consoleLabel?: string): void {
  if (consoleLabel === undefined) console.error(error);
  else console.error(consoleLabel, error);
}

// Outside the frame (a component rendered on its own) only the console line is written.
export const FailureReportContext = createContext<ReportFailure>((_subject, error, consoleLabel) =>
  logFailure(error, consoleLabel),
);

export function useReportFailure(): ReportFailure {
  return useContext(FailureReportContext);
}

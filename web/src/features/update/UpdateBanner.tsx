// The strip above every page that tells of a newer release. It checks once
// per run, when the frame first shows it, and takes no space while it has
// nothing to say.

import { useEffect, useRef, useState } from 'react';
import { Download, X } from 'lucide-react';
import { openExternal } from '@/lib/native/shell';
import { appVersion } from '@/lib/outside/appVersion';
import { checkForUpdate, downloadAddress, manifestVersion, type UpdateCheckResult } from '@/lib/update/checkForUpdate';
import { readDismissed, shouldShowBanner, storeDismissed } from './bannerRule';

export function UpdateBanner() {
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void checkForUpdate().then((r) => {
      if (shouldShowBanner(r, readDismissed())) setResult(r);
    });
  }, []);

  if (!result) return null;
  const version = manifestVersion(result.latest);
  const download = downloadAddress(result.latest);

  const dismiss = () => {
    storeDismissed(version);
    setResult(null);
  };

  return (
    <div
      role="status"
      data-testid="update-banner"
      className="flex flex-row shrink-0 items-center gap-3 px-4 py-2 bg-accent text-on-accent text-sm"
    >
      <Download size={15} aria-hidden="true" className="shrink-0" />
      <p className="flex-1 min-w-0 m-0">
        <span className="font-semibold">Update available</span>
        {' — '}
        {'Version '}
        {version}
        {' is ready to download (you have '}
        {appVersion}
        {').'}
      </p>
      {download && (
        <button
          type="button"
          className="px-3 py-1 rounded-lg font-semibold bg-overlay/15 hover:bg-overlay/25"
          onClick={() => {
            openExternal(download).catch(() => {
              // A refused or failed opening shows nothing here.
            });
          }}
        >
          Download
        </button>
      )}
      <button type="button" aria-label="Dismiss" className="p-1 rounded-lg hover:bg-overlay/15" onClick={dismiss}>
        <X size={15} aria-hidden="true" />
      </button>
    </div>
  );
}

// The frame around every page: the sidebar at the left, then a column with
// the update banner above the routed page. The frame stays mounted while the
// routes change, and holds the notices of failed actions, which therefore
// outlive the page that raised them.

import { Suspense } from 'react';
import { Outlet } from 'react-router';
import { Sidebar } from './Sidebar';
import { UpdateBanner } from '@/features/update/UpdateBanner';
import { FailureNoticeProvider } from '@/components/failure-notice/FailureNoticeProvider';

export function AppLayout() {
  return (
    <FailureNoticeProvider>
      <div className="flex flex-row w-screen h-screen overflow-hidden bg-surface">
        <Sidebar />
        <main className="flex-1 min-w-0 flex flex-col overflow-hidden bg-surface">
          <UpdateBanner />
          <div className="flex-1 min-h-0 flex flex-col" data-testid="page-area">
            {/* A page loaded on first entry leaves the area empty until it arrives. */}
            <Suspense fallback={null}>
              <Outlet />
            </Suspense>
          </div>
        </main>
      </div>
    </FailureNoticeProvider>
  );
}

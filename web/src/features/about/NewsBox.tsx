// "Latest News": the publisher's news fragment, fetched once per visit and
// shown after sanitising. Clicks on web links open the system's browser; a
// link that can't be opened is reported with a notice.

import { useState, type MouseEvent } from 'react';
import { useLatestLoad } from '@/hooks/useLatestLoad';
import { fetchText } from '@/lib/native/commands';
import { openExternal } from '@/lib/native/shell';
import { outsideAddresses } from '@/lib/outside/addresses';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { outsideLinkOf, sanitizeNews } from './sanitizeNews';

type News = { state: 'loading' } | { state: 'failed' } | { state: 'shown'; html: string };

const loadNews = () => fetchText(outsideAddresses().newsUrl);

const NOTICE = 'p-4 text-sm text-caption animate-pulse';

export function NewsBox() {
  const [news, setNews] = useState<News>({ state: 'loading' });
  const reportFailure = useReportFailure();

  useLatestLoad(loadNews, {
    onAnswer: (text) => setNews({ state: 'shown', html: sanitizeNews(text) }),
    onFailure: () => setNews({ state: 'failed' }),
  });

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const address = outsideLinkOf(event.target);
    if (address === null) return;
    event.preventDefault();
    openExternal(address).catch((error: unknown) => reportFailure("Couldn't open the link", error));
  };

  if (news.state === 'loading') return <p className={`m-0 ${NOTICE}`}>Loading announcements…</p>;
  if (news.state === 'failed') return <p className={`m-0 ${NOTICE}`}>Couldn't load announcements right now.</p>;
  return (
    <div
      data-testid="news-box"
      onClick={onClick}
      className={[
        'p-4 text-sm text-body max-h-72 overflow-y-auto',
        '[&_a]:text-terracotta-500 [&_a]:underline',
        // The style sheet's reset leaves headings, lists and paragraphs bare.
        '[&_h1]:text-base [&_h2]:text-base [&_h3]:text-sm [&_h1]:font-semibold [&_h2]:font-semibold [&_h3]:font-semibold',
        '[&_p]:my-1 [&_ul]:list-disc [&_ol]:list-decimal [&_ul]:pl-5 [&_ol]:pl-5 [&_img]:max-w-full',
      ].join(' ')}
      dangerouslySetInnerHTML={{ __html: news.html }}
    />
  );
}

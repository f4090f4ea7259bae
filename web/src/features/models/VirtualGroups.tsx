// The grid or list of the library, virtualised: only the rows near the
// visible part of the scrolling content are in the document, so a library
// of thousands of entries renders and filters without stalls.

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { ModelGroup } from './groupByProject';
import { fittingColumns, toRows } from './gridColumns';
import { CardPictureWidth } from '@/components/model-card/pictureWidth';

export interface VirtualGroupsProps {
  groups: readonly ModelGroup[];
  view: 'grid' | 'list';
  /** The scrolling element that holds the list. */
  scrollRef: RefObject<HTMLDivElement | null>;
  /** Renders one entry; `key` is stable for the group. */
  renderEntry: (group: ModelGroup) => ReactNode;
}

const gridGap = 16;
const listGap = 8;

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

export function groupKey(group: ModelGroup): string {
  return group.projectId ?? `solo:${group.model.id}`;
}

export function VirtualGroups({ groups, view, scrollRef, renderEntry }: VirtualGroupsProps) {
  const listRef = useRef<HTMLDivElement>(null);
  const windowWidth = useWindowWidth();
  const [listWidth, setListWidth] = useState(0);
  const [scrollMargin, setScrollMargin] = useState(0);
  const columns = view === 'grid' ? fittingColumns(windowWidth, listWidth, gridGap) : 1;
  const rows = toRows(groups, columns);
  const gap = view === 'grid' ? gridGap : listGap;

  useLayoutEffect(() => {
    const el = listRef.current;
    if (!el) return;
    setScrollMargin(el.offsetTop);
    const observer = new ResizeObserver(() => {
      setListWidth(el.clientWidth);
      setScrollMargin(el.offsetTop);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // A first guess of a row's height; rows are measured once drawn.
  const estimate = () => {
    if (view === 'list') return 66 + gap;
    const tile = Math.max(0, (listWidth - gap * (columns - 1)) / columns);
    return tile * 0.75 + 62 + gap;
  };

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: estimate,
    overscan: 4,
    scrollMargin,
    getItemKey: (index) => `${view}:${columns}:${groupKey(rows[index][0])}`,
  });

  useEffect(() => {
    virtualizer.measure();
  }, [virtualizer, view, columns, listWidth]);

  // The cards' picture areas, inside their 1 px borders, so that the cards
  // need not measure themselves.
  const tileWidth = (listWidth - gap * (columns - 1)) / columns;
  const pictureWidth = view === 'grid' && listWidth > 0 ? Math.max(0, tileWidth - 2) : null;

  return (
    <div
      ref={listRef}
      data-testid={view === 'grid' ? 'model-grid' : 'model-list'}
      data-entry-count={groups.length}
      style={{ position: 'relative', height: virtualizer.getTotalSize() }}
    >
      {virtualizer.getVirtualItems().map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          // A row whose card has its menu open stands over the rows after it.
          className="has-[[role=menu]]:z-(--layer-raised)"
          style={{
            position: 'absolute',
            top: 0,
            left: 0,
            width: '100%',
            // No layer of its own: the rows are painted into the scrolling
            // content's tiles, which scrolling moves. A layer per grid row
            // held about as much memory again as all the pictures in view
            // (the engine may paint layers in the web process's memory).
            transform: `translateY(${item.start - virtualizer.options.scrollMargin}px)`,
            paddingBottom: gap,
            display: 'grid',
            gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
            gap,
          }}
        >
          {rows[item.index].map((group) => (
            <div key={groupKey(group)} className="min-w-0">
              <CardPictureWidth.Provider value={pictureWidth}>{renderEntry(group)}</CardPictureWidth.Provider>
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

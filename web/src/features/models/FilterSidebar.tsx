// The library's filter column: the maker-category entries of the current
// model type and the format buttons. Each section opens and closes on its
// header; that state lives as long as the sidebar.

import { useState, type ReactNode } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { joinClasses } from '@/lib/format/joinClasses';
import type { ModelType } from './libraryModels';
import {
  categoryEntries,
  chooseCategory,
  formatEntries,
  isCurrentCategory,
  isCurrentFormat,
  toggleFormat,
  type LibraryFilter,
} from './filterActions';

export interface FilterSidebarProps {
  filter: LibraryFilter;
  onChange: (filter: LibraryFilter) => void;
  modelType: ModelType;
}

function Section({ title, initiallyOpen, children }: { title: string; initiallyOpen: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(initiallyOpen);
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div className="mb-3 border-b border-line pb-3">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center justify-between py-1 text-sm font-semibold text-ink-muted"
      >
        {title}
        <Chevron size={14} />
      </button>
      {open && <div className="mt-2">{children}</div>}
    </div>
  );
}

export function FilterSidebar({ filter, onChange, modelType }: FilterSidebarProps) {
  return (
    <div data-testid="filter-sidebar" className="flex flex-col text-ink-muted">
      <Section title="Categories" initiallyOpen>
        <div className="flex flex-col gap-0.5">
          {categoryEntries(modelType).map((entry) => {
            const current = isCurrentCategory(entry, filter);
            return (
              <button
                key={entry.label}
                type="button"
                aria-pressed={current}
                onClick={() => onChange(chooseCategory(filter, entry))}
                className={joinClasses(
                  'flex w-full items-center justify-between rounded-lg px-2 py-1.5 text-left text-sm',
                  current ? 'bg-accent/10 font-medium text-accent' : 'text-ink-faint hover:bg-elevated',
                )}
              >
                {entry.label}
                {current && <span className="h-1.5 w-1.5 rounded-full bg-accent" />}
              </button>
            );
          })}
        </div>
      </Section>
      <Section title="Format" initiallyOpen={false}>
        <div className="flex flex-wrap gap-1.5">
          {formatEntries(modelType).map((format) => {
            const current = isCurrentFormat(format, filter);
            return (
              <button
                key={format}
                type="button"
                aria-pressed={current}
                onClick={() => onChange(toggleFormat(filter, format))}
                className={joinClasses(
                  'rounded-md border px-2 py-0.5 font-mono text-xs',
                  current
                    ? 'border-accent bg-accent/10 text-accent'
                    : 'border-line-strong text-ink-faint hover:border-accent',
                )}
              >
                .{format}
              </button>
            );
          })}
        </div>
      </Section>
    </div>
  );
}

// The toolbar of the 2D previews: "−", the zoom percentage, "+" and a reset.

import { zoomLabel } from './zoom';

export interface ZoomBarProps {
  zoom: number;
  onOut: () => void;
  onIn: () => void;
  onReset: () => void;
  resetLabel: string;
}

const BTN = 'px-2 py-0.5 rounded-md text-xs text-ink-muted hover:bg-elevated';

export function ZoomBar({ zoom, onOut, onIn, onReset, resetLabel }: ZoomBarProps) {
  return (
    <div className="flex items-center gap-1 border-b border-line px-2 py-1">
      <button type="button" className={BTN} onClick={onOut} aria-label="Zoom out">
        −
      </button>
      <span className="min-w-10 text-center text-xs text-ink-faint" data-testid="zoom-label">
        {zoomLabel(zoom)}
      </span>
      <button type="button" className={BTN} onClick={onIn} aria-label="Zoom in">
        +
      </button>
      <button type="button" className={BTN} onClick={onReset}>
        {resetLabel}
      </button>
    </div>
  );
}

// A dialog over the whole window: backdrop, panel with title bar and close
// button, content and optional footer. Backdrop clicks, the close button and
// Escape (anywhere, while open) call onClose; clicks inside the panel don't.

import { useEffect, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { joinClasses } from '@/lib/format/joinClasses';

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title: string;
  children?: ReactNode;
  /** Added to the panel's classes. */
  className?: string;
  footer?: ReactNode;
}

export function Modal({ open, onClose, title, children, className, footer }: ModalProps) {
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;
  return (
    <div className="fixed inset-0 z-(--layer-overlay) flex items-center justify-center">
      <div
        data-testid="modal-backdrop"
        className="absolute inset-0 bg-overlay/30 backdrop-blur-[4px]"
        onClick={onClose}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={joinClasses(
          // Light in both themes: the tokens inside take their light values.
          'surface-light relative bg-panel rounded-panel shadow-xl border border-panel-line w-full max-w-md mx-4 animate-fade-in',
          className,
        )}
      >
        <div className="flex items-center justify-between p-5 border-b border-panel-rule">
          <h2 className="font-display font-bold text-lg text-heading">{title}</h2>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="p-1 rounded-lg text-caption hover:text-body hover:bg-panel-hover transition-colors"
          >
            <X size={18} />
          </button>
        </div>
        <div className="p-5">{children}</div>
        {footer && <div className="flex justify-end gap-2 px-5 pb-5 pt-1">{footer}</div>}
      </div>
    </div>
  );
}

// The page's button: four variants, three sizes, and a loading state that
// disables it and shows a spinner before the content.

import { forwardRef, type ButtonHTMLAttributes } from 'react';
import { joinClasses } from '@/lib/format/joinClasses';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Disables the button and shows a spinner before the content. */
  loading?: boolean;
}

const VARIANTS: Record<ButtonVariant, string> = {
  primary: 'bg-terracotta-500 hover:bg-terracotta-600 text-on-fill shadow-xs rounded-2xl',
  secondary: 'bg-cream-100 hover:bg-cream-200 text-terracotta-700 border border-cream-300 rounded-2xl',
  ghost: 'bg-transparent hover:bg-panel-hover text-body rounded-2xl',
  danger: 'bg-danger-soft hover:bg-danger-soft-hover text-danger-action border border-danger-soft-line rounded-2xl',
};

const SIZES: Record<ButtonSize, string> = {
  sm: 'px-3 py-1.5 text-xs',
  md: 'px-4 py-2 text-sm',
  lg: 'px-5 py-2.5 text-base',
};

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  {
    variant = 'primary',
    size = 'md',
    loading = false,
    disabled = false,
    className,
    children,
    type = 'button',
    ...rest
  },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      className={joinClasses(
        'inline-flex items-center justify-center gap-2 font-medium transition-all duration-150 active:scale-95',
        'disabled:opacity-50 disabled:cursor-not-allowed disabled:active:scale-100',
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      {...rest}
    >
      {loading && (
        <span
          data-testid="button-spinner"
          aria-hidden="true"
          className="inline-block h-3.5 w-3.5 animate-spin rounded-full border-2 border-current border-t-transparent"
        />
      )}
      {children}
    </button>
  );
});
Button.displayName = 'Button';

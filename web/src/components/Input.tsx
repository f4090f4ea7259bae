// A text field with an optional label above and error text below.

import { forwardRef, useId, type InputHTMLAttributes } from 'react';
import { joinClasses } from '@/lib/format/joinClasses';

export interface InputProps extends InputHTMLAttributes<HTMLInputElement> {
  label?: string;
  /** While set, the field is outlined in red and the text shown below it. */
  error?: string;
}

export const Input = forwardRef<HTMLInputElement, InputProps>(function Input(
  { label, error, className, id, ...rest },
  ref,
) {
  const generatedId = useId();
  const inputId = id ?? generatedId;
  return (
    <div className="flex flex-col gap-1">
      {label && (
        <label htmlFor={inputId} className="text-sm font-medium text-body">
          {label}
        </label>
      )}
      <input
        ref={ref}
        id={inputId}
        aria-invalid={error ? true : undefined}
        className={joinClasses(
          'input-field',
          error &&
            'border-field-error-line focus:border-field-error-focus focus:shadow-[0_0_0_2px_var(--mw-field-error-line)]',
          className,
        )}
        {...rest}
      />
      {error && <p className="text-xs text-danger-item">{error}</p>}
    </div>
  );
});
Input.displayName = 'Input';

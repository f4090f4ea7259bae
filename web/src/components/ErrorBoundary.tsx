// Catches a failure of its children (a file that cannot be loaded or parsed,
// a decoder or panorama that cannot be read) and shows a fallback instead.

import { Component, type ErrorInfo, type ReactNode } from 'react';

export interface ErrorBoundaryProps {
  /** What to show once a child has failed. */
  fallback: (error: unknown) => ReactNode;
  /** Called once with the failure. */
  onError?: (error: unknown) => void;
  children: ReactNode;
}

interface State {
  failed: boolean;
  error: unknown;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  override state: State = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failed: true, error };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    this.props.onError?.(error);
  }

  override render(): ReactNode {
    return this.state.failed ? this.props.fallback(this.state.error) : this.props.children;
  }
}

/** The text of a failure: an Error's message, or the value as text. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error instanceof Event) return `Failed to load ${(error.target as { src?: string } | null)?.src ?? 'resource'}`;
  return String(error);
}

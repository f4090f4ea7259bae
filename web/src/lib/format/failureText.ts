// The text a page shows for a failure: a command rejects with its error text,
// anything else by its message.
export function failureText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

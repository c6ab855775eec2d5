// What a failure has to say to the user: thrown values need not be errors, nor carry a message.

/** Give the failure's message, or the empty string when it carries none. */
export function messageOf(failure: unknown): string {
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : '';
}

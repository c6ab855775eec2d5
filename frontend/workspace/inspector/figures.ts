// The Inspector's figures: time stamps, entered word targets, target progress and deadline pace.

const dayMs = 86_400_000;

/** Write a time as a short local date and time: abbreviated month, day, hour and two-digit minute. */
export function formatStamp(at: number): string {
  return new Date(at).toLocaleString(undefined, {
    month: 'short',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  });
}

/** Read an entered word target: the number, or 0 when it is empty, not a number or below 0. */
export function enteredTarget(entered: string): number {
  const value = Number(entered);
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/** Give how far the words have come towards a non-zero target, as a whole percentage of at most 100. */
export function targetPercent(words: number, target: number): number {
  return Math.min(100, Math.round((words / target) * 100));
}

export interface DeadlinePace {
  /** Words still to write to reach the manuscript target, never below 0. */
  left: number;
  /** Days until the start (00:00 UTC) of the deadline date, rounded up, at least 1. */
  days: number;
  /** Words a day that reach the target in time, rounded up. */
  perDay: number;
}

/** Work out the daily pace that reaches the manuscript target by a year-month-day deadline. */
export function deadlinePace(target: number, written: number, deadline: string, now: number): DeadlinePace {
  const left = Math.max(0, target - written);
  const [year, month, day] = deadline.split('-').map(Number);
  const until = Math.ceil((Date.UTC(year, month - 1, day) - now) / dayMs);
  // A deadline that is today, past or unreadable leaves one day.
  const days = until > 1 ? until : 1;
  return { left, days, perDay: Math.ceil(left / days) };
}

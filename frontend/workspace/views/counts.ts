// Number.toLocaleString builds a formatter on every call, which hundreds of rows and cards feel.
const grouping = new Intl.NumberFormat();

/** Write a count in the user's locale digit grouping. */
export function groupDigits(count: number): string {
  return grouping.format(count);
}

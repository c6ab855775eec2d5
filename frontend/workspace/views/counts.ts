// Number.toLocaleString builds a formatter on every call, which hundreds of rows and cards feel.
// The shared one is built on first use: building it loads locale data, which would otherwise
// hold up the page's first frame.
let grouping: Intl.NumberFormat | undefined;

/** Write a count in the user's locale digit grouping. */
export function groupDigits(count: number): string {
  grouping ??= new Intl.NumberFormat();
  return grouping.format(count);
}

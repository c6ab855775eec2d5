// A label's colour is used as a style value, and a stored one may come from any backup: only the form the
// program itself stores may reach a style, so that no stored value can make the page fetch anything.
const storedForm = /^#[0-9a-f]{6}$/i;

/** Give the label colour to use as a style value: the colour when it is # and six hex digits, else none. */
export function labelColor(color: unknown): string | undefined {
  return typeof color === 'string' && storedForm.test(color) ? color : undefined;
}

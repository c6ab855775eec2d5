// A project title made into a file name that the save dialog will take on every system.
const refused = /[\\/:*?"<>|]/g;

/** Take out of a title every character that file systems refuse in a file name. */
export function fileSafeTitle(title: string): string {
  return title.replace(refused, '');
}

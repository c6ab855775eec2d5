// Reading a running program's processes from /proc.
import { readdirSync, readFileSync } from 'node:fs';

/** When the process started, in ms since the epoch (from the kernel's record, 10 ms steps). */
export function processStart(pid: number): number {
  const ticks = Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]!.split(' ')[19]);
  const bootTime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))![1]) * 1000;
  return bootTime + ticks * 10;
}

/** The proportional set size of a process, in MiB. */
export function pss(pid: number): number {
  return Number(/Pss:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))![1]) / 1024;
}

/** The processes that this one started, with their names. */
export function childrenOf(pid: number): { pid: number; name: string }[] {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .flatMap((entry) => {
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid
          ? [{ pid: Number(entry), name }]
          : [];
      } catch {
        return [];
      }
    });
}

// The program's memory per process: the native main process (which also runs the web engine's
// browser side and its GPU thread), each page's renderer and the engine's helper processes.
// Figures come from /proc/<pid>/smaps: proportional set size (shared pages split among all the
// processes that map them, other programs' included, so it moves as they come and go) and, per process, where
// its resident memory lies: the C heap and anonymous mappings (allocator arenas, JS heap, codec
// buffers), shared memory (frames and buffers passed between processes), mapped files.
import { readFileSync, readdirSync } from 'node:fs';

export interface ProcessMemory {
  pid: number;
  role: string;
  rss: number; // KiB
  pss: number;
  heap: number; // [heap] (brk) resident
  anon: number; // other anonymous mappings resident
  shared: number; // memfd, /dev/shm, SysV shared memory resident
  file: number; // file-backed mappings resident
}

function children(): Map<number, number[]> {
  const kids = new Map<number, number[]>();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      kids.set(ppid, [...(kids.get(ppid) ?? []), Number(d)]);
    } catch {
      /* gone */
    }
  }
  return kids;
}

/** What a process of the tree is, from its switches (renderers are forked by a zygote and keep its command line). */
function roleOf(pid: number, root: number, parentRole: string): string {
  if (pid === root) return 'main';
  const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
  const type = args.find((a) => a.startsWith('--type='))?.slice(7) ?? '?';
  if (type === 'zygote') return parentRole.startsWith('zygote') ? 'renderer' : 'zygote';
  if (type === 'utility') {
    const sub = args.find((a) => a.startsWith('--utility-sub-type='))?.slice(19) ?? '';
    return sub.split('.')[0] || 'utility';
  }
  return type;
}

function readSmaps(pid: number): Omit<ProcessMemory, 'pid' | 'role'> {
  const m = { rss: 0, pss: 0, heap: 0, anon: 0, shared: 0, file: 0 };
  let kind: 'heap' | 'anon' | 'shared' | 'file' = 'anon';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const field = /^(\w+):\s+(\d+) kB/.exec(line);
    if (!field) {
      if (!/^[0-9a-f]+-[0-9a-f]+ /.test(line)) continue;
      const path = line.split(/\s+/).slice(5).join(' ');
      kind =
        path === '[heap]'
          ? 'heap'
          : /^\/memfd:|^\/dev\/shm|SYSV|^\/dev\/dri|^\/dev\/zero/.test(path)
            ? 'shared'
            : path.startsWith('/')
              ? 'file'
              : 'anon';
      continue;
    }
    const kib = Number(field[2]);
    if (field[1] === 'Rss') {
      m.rss += kib;
      m[kind] += kib;
    } else if (field[1] === 'Pss') m.pss += kib;
  }
  return m;
}

/** Every process of the program's tree with its memory. */
export function programMemory(root: number): ProcessMemory[] {
  const kids = children();
  const out: ProcessMemory[] = [];
  const todo: [number, string][] = [[root, '']];
  while (todo.length) {
    const [pid, parentRole] = todo.pop()!;
    try {
      const role = roleOf(pid, root, parentRole);
      out.push({ pid, role, ...readSmaps(pid) });
      for (const k of kids.get(pid) ?? []) todo.push([k, role]);
    } catch {
      /* gone */
    }
  }
  return out;
}

export const mib = (kib: number) => kib / 1024;
export const totalPss = (ps: ProcessMemory[]) => mib(ps.reduce((s, p) => s + p.pss, 0));
export const totalRss = (ps: ProcessMemory[]) => mib(ps.reduce((s, p) => s + p.rss, 0));
/**
 * What the program itself holds: resident pages that are not mapped files (C heap, anonymous,
 * shared memory), summed. Unlike the proportional figure it does not move when another program on
 * the machine maps the same libraries or exits.
 */
export const own = (p: ProcessMemory) => p.heap + p.anon + p.shared;
export const totalOwn = (ps: ProcessMemory[]) => mib(ps.reduce((s, p) => s + own(p), 0));
/** A stable name per process: its role, with the pid where a role has several. */
export const label = (p: ProcessMemory, all: ProcessMemory[]) =>
  all.filter((q) => q.role === p.role).length > 1 ? `${p.role}:${p.pid}` : p.role;

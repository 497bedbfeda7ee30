// CPU time of a process tree from /proc, in seconds. For figures only.
import fs from 'node:fs';

const kTicksPerSecond = 100;

function processes() {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  return table;
}

// Everything this node process started (the browser and all of its helpers,
// the sound server), or everything a given process started.
export function descendantsCpuSeconds(root = process.pid) {
  return descendantTicks(processes(), root) / kTicksPerSecond;
}

// A process and everything it started.
export function treeCpuSeconds(root) {
  const table = processes();
  return ((table.get(root)?.ticks ?? 0) + descendantTicks(table, root)) / kTicksPerSecond;
}

function descendantTicks(table, root) {
  let ticks = 0;
  for (const [pid, p] of table) {
    for (let up = p.parent, hops = 0; up > 1 && hops < 64; up = table.get(up)?.parent ?? 0, ++hops) {
      if (up === root) { ticks += p.ticks; break; }
    }
    void pid;
  }
  return ticks;
}

// CPU time of everything this node process started (the browser and all of
// its helpers), from /proc, in seconds. For figures only.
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

export function descendantsCpuSeconds(root = process.pid) {
  const table = processes();
  let ticks = 0;
  for (const [pid, p] of table) {
    for (let up = p.parent, hops = 0; up > 1 && hops < 64; up = table.get(up)?.parent ?? 0, ++hops) {
      if (up === root) { ticks += p.ticks; break; }
    }
    void pid;
  }
  return ticks / kTicksPerSecond;
}

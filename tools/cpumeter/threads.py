#!/usr/bin/env python3
"""One process's threads over a span of time, from /proc: CPU time (from
schedstat, in nanoseconds) and context switches, voluntary (the thread went to
sleep: one wake each) and involuntary (it was preempted).

  threads.py PID SECONDS [LABEL]

Prints one line per thread and three totals: the demo's own threads (the main
thread and the threads it names "demo ..."), the others (Wine's and the sound
system's) and the whole process. CPU in % of one core, switches per second.
"""
import os
import sys
import time


def read_threads(pid):
    """The process's threads now, or None once the process has ended."""
    threads = {}
    try:
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rpartition(")")[2].split()[0] in ("Z", "X"):
                return None  # ended, not yet collected by its parent
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/comm") as f:
                name = f.read().strip()
            with open(f"{base}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
            switches = {}
            with open(f"{base}/status") as f:
                for line in f:
                    key, _, value = line.partition(":")
                    if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                        switches[key] = int(value)
        except OSError:
            continue  # the thread ended meanwhile
        threads[int(tid)] = (name, cpu_ns, switches["voluntary_ctxt_switches"],
                             switches["nonvoluntary_ctxt_switches"])
    return threads


def is_ours(pid, tid, name):
    return tid == pid or name.startswith("demo ")


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    label = sys.argv[3] if len(sys.argv) > 3 else ""
    before, start = read_threads(pid), time.monotonic()
    if before is None:
        print(f"{label}: process {pid} had ended before the measurement began")
        return 1
    # Read five times a second, so that a process that ends inside the span is
    # measured up to its last reading.
    after, span = before, 0.0
    while span < seconds:
        time.sleep(min(0.2, seconds - span))
        now = read_threads(pid)
        if now is None:
            break
        after, span = now, time.monotonic() - start
    if span < seconds:
        print(f"{label}: the process ended after {span:.1f} s; the figures cover that much")
    if span <= 0:
        return 1
    totals = {"ours": [0.0, 0.0, 0.0], "others": [0.0, 0.0, 0.0], "process": [0.0, 0.0, 0.0]}
    print(f"{label}: {span:.1f} s, CPU % of one core, switches per second (voluntary = wakes)")
    print(f"  {'thread':<24} {'cpu %':>7} {'wakes/s':>8} {'preempt/s':>10}")
    for tid in sorted(after):
        if tid not in before:
            continue
        name = after[tid][0]
        cpu = (after[tid][1] - before[tid][1]) / 1e9 / span * 100
        vol = (after[tid][2] - before[tid][2]) / span
        inv = (after[tid][3] - before[tid][3]) / span
        who = "main thread" if tid == pid else name
        print(f"  {who + ' (' + str(tid) + ')':<24} {cpu:7.2f} {vol:8.0f} {inv:10.0f}")
        for group in ("ours" if is_ours(pid, tid, name) else "others", "process"):
            totals[group] = [a + b for a, b in zip(totals[group], (cpu, vol, inv))]
    for group in ("ours", "others", "process"):
        cpu, vol, inv = totals[group]
        print(f"  = {group:<22} {cpu:7.2f} {vol:8.0f} {inv:10.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

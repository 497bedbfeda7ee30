#!/usr/bin/env python3
"""How many picture cues land on the strongest accent of the music.

  cue_accents.py WAV TIMELINE_TABLES.cpp [--rows-per-second R] [--detail]

The song plays a fixed 4 ticks at tempo 139 per row with no jumps, so row n
of the whole song starts at n rows of 4 ticks; the players (ours and both
peers) count a tick in whole samples, 793 at 44.1 kHz, so a row is 3172
samples, not quite 2.5 / 139 s x 4: over the song the difference grows to
a third of a row. The WAV must be at 44.1 kHz. For every row the script
measures an onset strength: the rise in level from the 25 ms before the row
start to the 25 ms after it, in three bands (below 150 Hz, 150 Hz to 2 kHz,
above 2 kHz), each level in dB with a floor at -45 dBFS, the positive rises
summed. A cue "sits on the strongest accent" when its row's strength is the
largest among the rows up to 2 before and 2 after it; a second count allows
a tie within 10 % (two hits of the same weight two rows apart both count).

The cue positions (order, row) are read from the timeline's cue tables.
"""
import array
import re
import subprocess
import sys

RATE = 44100
ROW_SECONDS = 4 * int(RATE * 2.5 / 139) / RATE
ROWS_PER_ORDER = 64
WINDOW_S = 0.025
FLOOR_DB = -45.0
TIE = 0.9
# Causal two-pole filters: a steep linear-phase filter would ring before an
# onset and smear it into the window ahead of the row.
BANDS = (("low", ["lowpass", "150"]), ("mid", ["highpass", "150", "lowpass", "2000"]),
         ("high", ["highpass", "2000"]))


def read_cues(tables_path):
    text = open(tables_path, encoding="utf-8").read()

    def column(name):
        m = re.search(name + r"\[kCueCount\]\s*=\s*\{(.*?)\};", text, re.S)
        if not m:
            raise SystemExit("no %s table in %s" % (name, tables_path))
        body = re.sub(r"//[^\n]*", "", m.group(1))
        return [int(v) for v in re.findall(r"\d+", body)]

    orders, rows = column("cueOrder"), column("cueRow")
    if len(orders) != len(rows):
        raise SystemExit("cue tables differ in length")
    return list(zip(orders, rows))


def band_samples(wav, sox_filter):
    raw = subprocess.run(["sox", wav, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r", "22050",
                          "-"] + sox_filter, check=True, capture_output=True).stdout
    return array.array("h", raw), 22050


def level_db(samples, start, count):
    import math
    if start < 0 or start + count > len(samples):
        return FLOOR_DB
    energy = 0.0
    for v in samples[start:start + count]:
        energy += v * v
    rms = math.sqrt(energy / count) / 32768.0
    return max(FLOOR_DB, 20 * math.log10(rms) if rms > 0 else FLOOR_DB)


def check_rate(wav):
    rate = subprocess.run(["soxi", "-r", wav], check=True, capture_output=True, text=True).stdout
    if int(rate) != RATE:
        raise SystemExit("%s is not at %d Hz" % (wav, RATE))


def row_strengths(wav, total_rows):
    check_rate(wav)
    strengths = [0.0] * total_rows
    for _, sox_filter in BANDS:
        samples, rate = band_samples(wav, sox_filter)
        window = int(WINDOW_S * rate)
        for n in range(total_rows):
            at = int(round(n * ROW_SECONDS * rate))
            rise = level_db(samples, at, window) - level_db(samples, at - window, window)
            strengths[n] += max(0.0, rise)
    return strengths


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    detail = "--detail" in sys.argv
    if len(args) != 2:
        raise SystemExit(__doc__)
    wav, tables = args
    cues = read_cues(tables)
    total_rows = 22 * ROWS_PER_ORDER
    strengths = row_strengths(wav, total_rows)
    strict = tied = 0
    per_order = {}
    for order, row in cues:
        n = order * ROWS_PER_ORDER + row
        around = [strengths[k] for k in range(max(0, n - 2), min(total_rows, n + 3)) if k != n]
        best = max(around) if around else 0.0
        is_strict = strengths[n] > best
        is_tied = strengths[n] >= TIE * best
        strict += is_strict
        tied += is_tied
        hit = per_order.setdefault(order, [0, 0, 0])
        hit[0] += is_strict
        hit[1] += is_tied
        hit[2] += 1
        if detail:
            print("cue %2d:%02d  strength %5.1f  best neighbour %5.1f  %s" %
                  (order, row, strengths[n], best, "top" if is_strict else ("tie" if is_tied else "-")))
    print("cues on the strongest accent within +-2 rows: %d/%d (%.1f %%) strict, %d/%d (%.1f %%) with ties"
          % (strict, len(cues), 100.0 * strict / len(cues), tied, len(cues), 100.0 * tied / len(cues)))
    print("per order (strict/with ties/cues): " +
          " ".join("%d:%d/%d/%d" % (o, h[0], h[1], h[2]) for o, h in sorted(per_order.items())))


if __name__ == "__main__":
    main()

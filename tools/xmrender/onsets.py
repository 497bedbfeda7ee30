#!/usr/bin/env python3
"""Prints the times (ms) at which sound starts after silence in a WAV file:
the row starts of a probe module, whose every row begins with a short click."""
import struct
import sys
import wave


def onsets(path, threshold=300, gap_ms=3.0):
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(w.getnframes())
    if width == 2:
        values = struct.unpack("<%dh" % (len(data) // 2), data)
    elif width == 4:  # 32-bit float
        values = [int(v * 32767) for v in struct.unpack("<%df" % (len(data) // 4), data)]
    else:
        raise SystemExit("unsupported sample width %d" % width)
    gap = int(rate * gap_ms / 1000)
    quiet = gap
    result = []
    for i in range(0, len(values), channels):
        level = max(abs(v) for v in values[i:i + channels])
        if level >= threshold:
            if quiet >= gap:
                result.append(1000.0 * (i // channels) / rate)
            quiet = 0
        else:
            quiet += 1
    return result


if __name__ == "__main__":
    for t in onsets(sys.argv[1]):
        print("%.3f" % t)

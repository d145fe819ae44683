#!/usr/bin/env python3
"""Writes COUNT tiny WAV files (a few hundred bytes each) into FOLDER, spread
over twenty subfolders: mono and stereo 16-bit files at 44.1 kHz, some of them
dual mono, silent, clipped or byte-identical copies of an earlier file. The
same COUNT always gives the same files.

usage: make-small-library.py FOLDER COUNT
"""

import math
import os
import random
import struct
import sys
import wave


def samples_for(index, rng):
    frames = 50 + rng.randrange(100)
    kind = index % 11
    freq = 200.0 + 37.0 * (index % 50)
    tone = [int(8000 * math.sin(2 * math.pi * freq * n / 44100.0)) for n in range(frames)]

    if kind == 3:                       # silent mono
        return 1, [0] * frames
    if kind == 7:                       # clipped mono
        return 1, [32767 if v >= 0 else -32768 for v in tone]
    if kind in (1, 5, 9):               # dual mono
        return 2, [v for v in tone for _ in (0, 1)]
    if kind in (2, 6):                  # genuine stereo
        return 2, [v for n in range(frames) for v in (tone[n], rng.randrange(-8000, 8000))]
    return 1, tone                      # mono


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)

    folder, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    written = []

    for i in range(count):
        sub = os.path.join(folder, "folder %d" % (i % 20))
        os.makedirs(sub, exist_ok=True)
        path = os.path.join(sub, "sound %06d.wav" % i)

        if i % 50 == 49 and written:    # a byte-identical copy of an earlier file
            with open(written[rng.randrange(len(written))], "rb") as source, open(path, "wb") as copy:
                copy.write(source.read())
            continue

        channels, values = samples_for(i, rng)

        with wave.open(path, "wb") as out:
            out.setnchannels(channels)
            out.setsampwidth(2)
            out.setframerate(44100)
            out.writeframes(struct.pack("<%dh" % len(values), *values))

        written.append(path)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes muzyka/start.wav: a short two-note chime played when the configurator starts."""
import math
import struct
import sys
import wave

CZESTOTLIWOSC = 22050


def ton(hz, sekundy, glosnosc):
    n = int(CZESTOTLIWOSC * sekundy)
    for i in range(n):
        t = i / CZESTOTLIWOSC
        obwiednia = min(1.0, t / 0.01) * math.exp(-4.0 * t)
        yield glosnosc * obwiednia * (math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(4 * math.pi * hz * t))


def main(sciezka):
    probki = list(ton(880.0, 0.25, 0.35)) + list(ton(1318.5, 0.45, 0.35))
    with wave.open(sciezka, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(CZESTOTLIWOSC)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in probki))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "muzyka/start.wav")

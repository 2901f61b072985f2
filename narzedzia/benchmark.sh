#!/usr/bin/env bash
# Measures the link on a line paced at 2400 baud: a full configuration download, a full
# read-back and a stretch of idle polling, against the central's emulator on a pseudo-terminal.
# For each it prints the wall time against the time the bytes need on the wire (11 bits a byte),
# and the processor time and peak memory of the configurator's side.
#   narzedzia/benchmark.sh [seconds-of-polling]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
sekundy=${1:-60}
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target emulator_centrali bench_lacze > /dev/null

wyjscie=$(mktemp)
build/tests/emulator_centrali --pobieranie --tempo 2400 --cicho > "$wyjscie" &
emulator=$!
trap 'kill $emulator 2>/dev/null; rm -f "$wyjscie"' EXIT
for _ in $(seq 50); do
    [ -s "$wyjscie" ] && break
    sleep 0.1
done
urzadzenie=$(head -n 1 "$wyjscie")
echo "central emulated on $urzadzenie at 2400 baud"
/usr/bin/time -v build/tests/bench_lacze "$urzadzenie" "$sekundy" 2> >(grep -E 'Maximum resident|Elapsed|Percent of CPU' >&2)

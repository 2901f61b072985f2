#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets of tests/fuzz (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs every target for the given number of
# seconds on a copy of its seed corpus, with the tokens of its format (tests/fuzz/<target>.dict),
# as many at a time as there are cores. Prints, for each target, the executions, the rate
# (inputs a second, as libFuzzer measured it) and the crashes. A target stops at its first crash
# and leaves the input in build-fuzz/wyniki/<target>/, to be replayed with
# build-fuzz/tests/fuzz/fuzz_<target> <file>; its log is beside it. Exits with 1 when any target
# crashed.
#
#   scripts/fuzz.sh [SECONDS]        60 seconds when not given
#
# DIZ_FUZZ_ROWNOLEGLE=n runs n targets at a time instead (1: each has the processors it shares
# with nothing else of the script, so that the rates compare).
set -euo pipefail
cd "$(dirname "$0")/.."
sekundy=${1:-60}
[[ "$sekundy" =~ ^[0-9]+$ ]] || { echo "użycie: scripts/fuzz.sh [SEKUNDY]" >&2; exit 2; }
rownolegle=${DIZ_FUZZ_ROWNOLEGLE:-$(nproc)}
[[ "$rownolegle" =~ ^[1-9][0-9]*$ ]] ||
    { echo "DIZ_FUZZ_ROWNOLEGLE: liczba celów naraz, od 1" >&2; exit 2; }

bash scripts/pakiety.sh fuzz
# The compiler is chosen when the folder is first configured; naming it again would start over.
kompilator=()
[ -f build-fuzz/CMakeCache.txt ] || kompilator=(-DCMAKE_CXX_COMPILER=clang++-14)
cmake -S . -B build-fuzz -G Ninja "${kompilator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIZ_TESTY=ON -DDIZ_FUZZ=ON > /dev/null
cmake --build build-fuzz --target diz_fuzz

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
wyniki=build-fuzz/wyniki
cele=()
for program in build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$program" ] && [ -x "$program" ] && cele+=("${program##*/fuzz_}")
done

uruchom() {
    local cel=$1 katalog="$wyniki/$1"
    rm -rf "$katalog"
    mkdir -p "$katalog/korpus"
    cp tests/fuzz/korpus/"$cel"/* "$katalog/korpus/"
    local slownik=()
    [ -f tests/fuzz/"$cel".dict ] && slownik=(-dict=tests/fuzz/"$cel".dict)
    build-fuzz/tests/fuzz/fuzz_"$cel" -max_total_time="$sekundy" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 "${slownik[@]}" -artifact_prefix="$katalog/" "$katalog/korpus" \
        > "$katalog/log" 2>&1 || true
}

# Inputs a second: libFuzzer's average from its final statistics, else (a run cut short by a
# crash) the rate of its last status line.
tempo() {
    local log=$1 wynik
    wynik=$(grep -ho 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' ||
        true)
    [ -n "$wynik" ] || wynik=$(grep -ho 'exec/s: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' ||
        true)
    echo "${wynik:-?}"
}

echo "Fuzzing ${#cele[@]} targets for $sekundy s each, $rownolegle at a time: ${cele[*]}"
for cel in "${cele[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$rownolegle" ]; do
        wait -n || true
    done
    uruchom "$cel" &
done
wait

bledy=0
printf '%-12s %14s %10s %8s  %s\n' target executions "inputs/s" crashes "corpus"
for cel in "${cele[@]}"; do
    katalog="$wyniki/$cel"
    wykonan=$(grep -ho 'stat::number_of_executed_units: [0-9]*' "$katalog/log" | tail -1 |
        grep -o '[0-9]*$' || true)
    awarie=$(find "$katalog" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    korpus=$(find "$katalog/korpus" -type f | wc -l)
    printf '%-12s %14s %10s %8s  %s\n' "$cel" "${wykonan:-?}" "$(tempo "$katalog/log")" "$awarie" \
        "$korpus inputs"
    if [ "$awarie" -gt 0 ]; then
        bledy=1
        find "$katalog" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o \
            -name 'timeout-*' -o -name 'oom-*' \) -printf '             %p\n'
        grep -m3 -E 'ERROR|invariant broken|runtime error' "$katalog/log" | sed 's/^/             /'
    fi
done
exit "$bledy"

#!/usr/bin/env bash
# Installs what is missing, builds the configurator with its tests and runs every test headless,
# three times over: the normal build (build/); the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); and a few seconds of each fuzz target over its seed
# corpus (build-fuzz/, clang with libFuzzer, also with both sanitizers). The tests of each build
# run in parallel, one per processor. Stops at the first stage that fails.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/pakiety.sh fuzz
export QT_QPA_PLATFORM=offscreen
# Leaks that Qt's own libraries keep until exit; never one of ours (see the file).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZ_TESTY=ON
cmake --build build
ctest --test-dir build --output-on-failure --timeout 300 -j"$(nproc)"

echo "=== Testy z AddressSanitizer i UndefinedBehaviorSanitizer (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZ_TESTY=ON \
    -DDIZ_SANITYZERY=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --timeout 600 -j"$(nproc)"

echo "=== Fuzzing, kilka sekund na cel (build-fuzz)"
# The compiler is chosen when the folder is first configured; naming it again would start over.
kompilator=()
[ -f build-fuzz/CMakeCache.txt ] || kompilator=(-DCMAKE_CXX_COMPILER=clang++-14)
cmake -S . -B build-fuzz -G Ninja "${kompilator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIZ_TESTY=ON -DDIZ_FUZZ=ON
cmake --build build-fuzz --target diz_fuzz
ctest --test-dir build-fuzz -L fuzz --output-on-failure

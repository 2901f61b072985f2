#!/usr/bin/env bash
# Installs what is missing, builds the configurator with its tests and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
bash narzedzia/pakiety.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZ_TESTY=ON
cmake --build build
ctest --test-dir build --output-on-failure --timeout 300

#!/usr/bin/env bash
# Installs what is missing, builds the configurator and starts it.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Konfigurator DIZ-256 potrzebuje ekranu graficznego, a żaden nie jest dostępny"
    echo "(brak zmiennych DISPLAY i WAYLAND_DISPLAY)."
    echo "Uruchom to polecenie z pulpitu (X11 lub Wayland) albo, bez monitora, przez"
    echo "serwer wirtualny:  apt-get install xvfb && xvfb-run -a ./uruchom.sh"
    exit 2
fi
bash scripts/pakiety.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
exec build/diz256 "$@"

#!/usr/bin/env bash
# Installs the Debian packages the configurator and its tests need, those that are missing only.
set -euo pipefail
pakiety=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
    qt6-qpa-plugins libqt6printsupport6 libqt6multimedia6
    googletest libgtest-dev
)
brakujace=()
for p in "${pakiety[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || brakujace+=("$p")
done
[ ${#brakujace[@]} -eq 0 ] && exit 0
echo "Instaluję brakujące pakiety: ${brakujace[*]}"
jako_root=()
[ "$(id -u)" -ne 0 ] && jako_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${jako_root[@]}" apt-get update -q
"${jako_root[@]}" apt-get install -y -q --no-install-recommends "${brakujace[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the configurator and its tests need, those that are missing only.
#   scripts/pakiety.sh          building, running and the unit tests (g++, Qt, GoogleTest)
#   scripts/pakiety.sh fuzz     every test: also PostgreSQL 15 and ser2net, and for the fuzz
#                                 targets clang with libFuzzer and the sanitizer runtimes, and
#                                 llvm-symbolizer for readable reports
# Among the tests' tools: `file`, which cpack runs to find the programs whose libraries become the
# Debian package's dependencies, lintian, which checks that package as Debian does, and a CUPS
# server and its lpadmin, with which a start-up test gives the program a printer of its own (the
# machine's own printers play no part in the tests), and poppler-utils, whose pdftotext and pdfinfo
# read back the PDF files the program writes. Qt's SQL drivers for SQLite and PostgreSQL (the
# register of sites) and libpq's headers (the program bounds a statement on a server's socket and
# reads whether it is encrypted), with a PostgreSQL 15 server that its tests start on their own,
# openssl, which makes the certificates of the register's TLS tests, and ser2net, which the
# network link's tests put in front of the central emulator.
set -euo pipefail
pakiety=(
    cmake ninja-build g++ pkg-config libpq-dev
    qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev
    qt6-qpa-plugins libqt6printsupport6 libqt6multimedia6 fonts-liberation
    googletest libgtest-dev
    xvfb openbox xdotool x11-utils qt6-translations-l10n
    desktop-file-utils appstream dpkg-dev util-linux
    file lintian cups-daemon cups-client poppler-utils
    libqt6sql6-sqlite libqt6sql6-psql
)
if [ "${1:-}" = fuzz ]; then
    # The whole test run: servers the tests start on their own (a program that is only started
    # needs neither, and a PostgreSQL server installed would run as a service of the machine).
    pakiety+=(postgresql-15 ser2net openssl clang-14 libclang-rt-14-dev llvm-14)
fi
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

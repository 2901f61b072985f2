#!/usr/bin/env bash
# Long run of the command line against the demo central: downloads, read-backs and names runs
# one after another without pause, for the given number of hours (a fraction is fine: 0.1 is six
# minutes). The program runs from a copy of its own in a temporary folder, so its journal,
# history and the demo central's memory are the soak's alone. Every run is watched while it lasts
# (its resident memory and open descriptors, sampled every 50 ms); at the end of each hour, and
# at the end, one line: runs, failures, the largest resident memory and descriptor count of the
# hour, the journal's size, the history's files, and pseudo-terminal folders it left behind.
#   scripts/soak.sh HOURS          (build folder: BUDOWA, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
godziny=${1:?"Użycie: scripts/soak.sh GODZINY"}
budowa=${BUDOWA:-build}
cmake --build "$budowa" --target diz256 dane_programu > /dev/null

robocze=$(mktemp -d)
trap 'rm -rf "$robocze"' EXIT
cp "$budowa/diz256" "$robocze/"
mkdir -p "$robocze/konfiguracja"
cp konfiguracja/KonFabr.txt konfiguracja/diz-256.naz konfiguracja/diz-256.kwr "$robocze/konfiguracja/"
program=$robocze/diz256
linia=(--centrala-pokazowa --bez-opoznien --tryb-downloadingu)
# What goes out: the factory settings and the shipped names.
cp konfiguracja/KonFabr.txt "$robocze/wysylane.kwr"
cp konfiguracja/diz-256.naz "$robocze/wysylane.naz"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# Pseudo-terminal folders already there (other programs' demo centrals) are not the soak's.
ptyPrzed=$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'diz-pty-*' 2> /dev/null | wc -l)

koniec=$(awk -v h="$godziny" 'BEGIN { printf "%d", systime() + h * 3600 }')
nastepnyRaport=$(( $(date +%s) + 3600 ))
godzina=0
przebiegow=0
nieudanych=0
rssMax=0
fdMax=0

# Runs one command and samples it while it lasts.
przebieg() {
    "$program" "$@" "${linia[@]}" > /dev/null 2> "$robocze/ostatnie_bledy" &
    local pid=$!
    while kill -0 "$pid" 2> /dev/null; do
        if [ -r "/proc/$pid/status" ]; then
            local rss
            # The process may end between two reads: what could not be read counts as nothing.
            rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)
            if [ -n "$rss" ] && [ "$rss" -gt "$rssMax" ]; then rssMax=$rss; fi
            local fd
            fd=$( (ls "/proc/$pid/fd" 2> /dev/null || true) | wc -l)
            if [ "$fd" -gt "$fdMax" ]; then fdMax=$fd; fi
        fi
        sleep 0.05
    done
    local kod=0
    wait "$pid" || kod=$?
    przebiegow=$((przebiegow + 1))
    if [ "$kod" -ne 0 ]; then
        nieudanych=$((nieudanych + 1))
        echo "przebieg $przebiegow ($1) zakończony kodem $kod: $(head -c 300 "$robocze/ostatnie_bledy")" >&2
    fi
}

raport() {
    local dziennik=0 historia=0 pty
    [ -f "$robocze/dziennik.txt" ] && dziennik=$(stat -c %s "$robocze/dziennik.txt")
    [ -d "$robocze/historia" ] && historia=$(find "$robocze/historia" -type f | wc -l)
    pty=$(( $(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'diz-pty-*' 2> /dev/null | wc -l) - ptyPrzed ))
    printf '%s  godzina %s: przebiegów %d, nieudanych %d, pamięć najwyżej %d kB, deskryptorów najwyżej %d, dziennik %d B, plików historii %d, folderów pty pozostawionych %d\n' \
        "$(date '+%F %T')" "$1" "$przebiegow" "$nieudanych" "$rssMax" "$fdMax" "$dziennik" \
        "$historia" "$pty"
    rssMax=0
    fdMax=0
}

while [ "$(date +%s)" -lt "$koniec" ]; do
    przebieg nadaj "$robocze/wysylane.kwr"
    przebieg odczyt "$robocze/odczytane.kwr"
    przebieg nazwy "$robocze/wysylane.naz"
    if [ "$(date +%s)" -ge "$nastepnyRaport" ]; then
        godzina=$((godzina + 1))
        raport "$godzina"
        nastepnyRaport=$((nastepnyRaport + 3600))
    fi
done
raport "koniec"

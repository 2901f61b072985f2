#!/usr/bin/env bash
# The installed program started by an ordinary user: cmake --install into a fresh prefix that
# stays root's, then the first start as the user "nobody" with a home folder of its own, on a real
# X display (Xvfb and openbox). The program must come up, read the installed defaults through
# its copies in the user's data folder, and write its port file there and nowhere else.
#   test_instalacja_x11.sh <cmake> <build folder> <the built diz256>
# The program sees no printer (no print server at all), whatever this machine has.
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or setpriv is missing (in CI, where every
# tool is installed, a missing one is a fault), or when the test does not run as root (it has to
# become another user).
set -euo pipefail
cmake="$1"
budowa="$2"
program="$3"
for narzedzie in Xvfb openbox xdotool xprop setpriv; do
    if ! command -v "$narzedzie" >/dev/null; then
        if [ "${CI:-}" = true ]; then
            echo "BŁĄD: brak programu $narzedzie, a scripts/pakiety.sh go instaluje"
            exit 1
        fi
        echo "brak programu $narzedzie: test pominięty"
        exit 77
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    echo "test musi działać jako root, żeby uruchomić program jako inny użytkownik: pominięty"
    exit 77
fi
[ -x "$program" ] || { echo "BŁĄD: brak zbudowanego programu $program"; exit 1; }
nikt=65534 # the user and group "nobody"

praca="$(mktemp -d)"
pidy=()
sprzatnij() {
    zakoncz_procesy
    rm -rf "$praca"
}
trap sprzatnij EXIT
# shellcheck source=wspolne/ekran_x11.sh
source "$(dirname "$0")/wspolne/ekran_x11.sh"
# shellcheck source=wspolne/drukarki.sh
source "$(dirname "$0")/wspolne/drukarki.sh"
# Installed files readable by everyone, as a package would leave them.
umask 022
chmod 755 "$praca"
prefiks="$praca/prefiks"
"$cmake" --install "$budowa" --prefix "$prefiks" >"$praca/instalacja.log" 2>&1 ||
    { cat "$praca/instalacja.log"; echo "BŁĄD: instalacja nie powiodła się"; exit 1; }
dom="$praca/dom"
mkdir -m 700 "$dom" "$dom/run"
chown -R "$nikt:$nikt" "$dom"
uzytkownik="$dom/.local/share/DIZ-256"

stan_prefiksu() { # every file and folder of the prefix: type, mode, owner, size, time, contents
    (cd "$prefiks" && find . -printf '%y %m %u %s %T@ %p\n' | sort &&
        find . -type f -exec sha256sum {} + | sort -k2)
}
przed="$(stan_prefiksu)"

wstan_ekran || exit 1
bez_drukarki

# The user's own environment: nothing of root's (its data and runtime folders) leaks in; the
# sanitizer build's settings (suppressions, stack traces) do.
zmienne=()
for zmienna in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!zmienna:-}" ] || zmienne+=("$zmienna=${!zmienna}")
done
setpriv --reuid="$nikt" --regid="$nikt" --clear-groups \
    env -i HOME="$dom" XDG_RUNTIME_DIR="$dom/run" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb CUPS_SERVER="$CUPS_SERVER" "${zmienne[@]}" \
    "$prefiks/bin/diz256" >"$praca/program.log" 2>&1 &
program_pid=$!
pidy+=($program_pid)

odpowiedz() { # odpowiedz <window> <keys...>: the keys go to that window, as a user's would
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    shift
    xdotool key "$@" || true
}

bledy=0
blad() { echo "BŁĄD: $*"; bledy=$((bledy + 1)); }

# Without a printer start-up says so, then asks for the port number; other messages may follow
# (a port that cannot be opened). Start-up is over when the splash has gone and the main window
# stands alone.
pytania=0
koniec=$((SECONDS + 180))
while [ "$SECONDS" -lt "$koniec" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        blad "program zakończył się w czasie startu"
        break
    fi
    if [ -n "$(okno 'Numer portu szeregowego')" ]; then
        odpowiedz "$(okno 'Numer portu szeregowego')" ctrl+a 1 Return
        pytania=$((pytania + 1))
    elif [ -n "$(okno DIZ-256)" ]; then
        odpowiedz "$(okno DIZ-256)" Return
    elif [ -n "$(okno 'Brak operatora')" ] && [ -z "$(okno 'Konfigurator DIZ-256')" ]; then
        break
    fi
    sleep 0.5
done
glowne="$(okno 'Brak operatora')"
if [ -z "$glowne" ] || [ -n "$(okno 'Konfigurator DIZ-256')" ]; then
    blad "okno główne nie pojawiło się albo splash nie zniknął"
fi
[ "$pytania" -ge 1 ] || blad "program nie zapytał o numer portu"
# The icon came from the installed data. (Read whole first: grep -q would end the pipe early.)
if [ -n "$glowne" ]; then
    ikona="$(xprop -id "$glowne" _NET_WM_ICON 2>&1 || true)"
    grep -qE 'Icon \(64 x 64\)|= 64, 64,' <<<"$ikona" ||
        blad "okno główne nie ma ikony 64×64: ${ikona:0:80}"
fi
kill "$program_pid" 2>/dev/null || true
czekaj 30 sh -c "! kill -0 $program_pid" || kill -KILL "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true

# The installed defaults were copied into the user's data folder, byte for byte.
for plik in diz-256.kwr diz-256.naz KonFabr.txt; do
    if ! cmp -s "$prefiks/share/diz256/konfiguracja/$plik" "$uzytkownik/konfiguracja/$plik"; then
        blad "$uzytkownik/konfiguracja/$plik nie jest kopią zainstalowanego pliku"
    fi
done
# The port file is in the user's folder, belongs to the user, and is the only one anywhere.
plik_portu="$uzytkownik/konfiguracja/PortCOM.cfg"
if [ ! -f "$plik_portu" ]; then
    blad "plik portu nie powstał w $uzytkownik/konfiguracja"
else
    [ "$(od -An -c "$plik_portu" | tr -d ' ')" = '"1"\r\n' ] ||
        blad "plik portu: $(od -An -c "$plik_portu")"
    [ "$(stat -c %u "$plik_portu")" = "$nikt" ] || blad "plik portu nie należy do użytkownika"
fi
inne="$(find "$praca" -name PortCOM.cfg ! -path "$plik_portu")"
[ -z "$inne" ] || blad "plik portu także poza folderem użytkownika: $inne"
# Nothing in the prefix is new, gone or changed.
po="$(stan_prefiksu)"
if [ "$przed" != "$po" ]; then
    blad "program zmienił instalację:"
    diff <(echo "$przed") <(echo "$po") || true
fi

if [ "$bledy" -ne 0 ]; then
    echo "--- instalacja"; cat "$praca/instalacja.log"
    echo "--- folder użytkownika"; find "$dom" -printf '%u %m %p\n' || true
    echo "--- program"; cat "$praca/program.log"
    exit 1
fi
echo "Zainstalowany program wystartował u zwykłego użytkownika i pisał tylko do jego folderu."

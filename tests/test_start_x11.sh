#!/usr/bin/env bash
# The first start on a real X display with a real window manager (Xvfb and openbox): no printer,
# no port file. Every dialog of start-up must stand above the splash in the window manager's
# stacking order and hold the keyboard focus, so the user sees what is asked and can answer it.
#   test_start_x11.sh <the built diz256>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
program="$1"
for narzedzie in Xvfb openbox xdotool xprop; do
    if ! command -v "$narzedzie" >/dev/null; then
        echo "brak programu $narzedzie: test pominięty"
        exit 77
    fi
done

praca="$(mktemp -d)"
pidy=()
sprzatnij() {
    for p in "${pidy[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$praca"
}
trap sprzatnij EXIT
# shellcheck source=wspolne/ekran_x11.sh
source "$(dirname "$0")/wspolne/ekran_x11.sh"

# A program folder of its own: the program, its data, no port file and no device map.
cp "$program" "$praca/"
for dane in konfiguracja muzyka rysunki; do
    cp -r "$(dirname "$program")/$dane" "$praca/"
done
rm -f "$praca/konfiguracja/PortCOM.cfg" "$praca/konfiguracja/UrzadzeniaCOM.cfg"

wstan_ekran 101 || exit 1

QT_QPA_PLATFORM=xcb "$praca/diz256" >"$praca/program.log" 2>&1 &
pidy+=($!)

# The windows in the window manager's stacking order, bottom to top, as decimal ids.
stos() {
    xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
        while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done
}
miejsce() { # position of a window in the stack
    stos | grep -nx "$1" | cut -d: -f1
}

bledy=0
sprawdz_dialog() { # sprawdz_dialog <title> <what it asks>
    local tytul="$1" opis="$2" dialog splash
    if ! czekaj 30 jest_okno "$tytul"; then
        echo "BŁĄD: nie pojawiło się okno \"$tytul\" ($opis)"
        bledy=$((bledy + 1))
        return 1
    fi
    dialog="$(okno "$tytul")"
    splash="$(okno 'Konfigurator DIZ-256')"
    if [ -z "$splash" ]; then
        echo "BŁĄD: splash nie jest widoczny, gdy pyta \"$tytul\""
        bledy=$((bledy + 1))
        return 0
    fi
    # The window manager settles its stacking after mapping; give it a moment.
    czekaj 5 sh -c "[ \"\$(xdotool getactivewindow)\" = \"$dialog\" ]" || true
    local d s
    d="$(miejsce "$dialog")"
    s="$(miejsce "$splash")"
    if [ -z "$d" ] || [ -z "$s" ] || [ "$d" -le "$s" ]; then
        echo "BŁĄD: okno \"$tytul\" ($opis) leży pod splashem (stos: okno $d, splash $s)"
        bledy=$((bledy + 1))
    fi
    if [ "$(xdotool getactivewindow)" != "$dialog" ]; then
        echo "BŁĄD: okno \"$tytul\" ($opis) nie ma fokusu klawiatury"
        bledy=$((bledy + 1))
    fi
}

# Without a printer the first question is about it; then the port number is asked.
# The keys go where the focus is, as a user's would.
sprawdz_dialog "DIZ-256" "Program wymaga drukarki." && xdotool key Return
czekaj 10 sh -c "! xdotool search --onlyvisible --name '^DIZ-256\$' >/dev/null" || true
sprawdz_dialog "Numer portu szeregowego" "Proszę podać numer portu." &&
    xdotool key ctrl+a 1 Return
# The answer reached the program: it wrote the port file and goes on to its main window.
czekaj 30 test -s "$praca/konfiguracja/PortCOM.cfg" ||
    { echo "BŁĄD: plik portu nie powstał"; bledy=$((bledy + 1)); }
if [ -s "$praca/konfiguracja/PortCOM.cfg" ] &&
    [ "$(od -An -c "$praca/konfiguracja/PortCOM.cfg" | tr -d ' ')" != '"1"\r\n' ]; then
    echo "BŁĄD: plik portu: $(od -An -c "$praca/konfiguracja/PortCOM.cfg")"
    bledy=$((bledy + 1))
fi
# Whatever else start-up may tell (a port that cannot be opened), the main window comes.
koniec=$((SECONDS + 40))
while [ -z "$(okno 'Brak operatora')" ] && [ "$SECONDS" -lt "$koniec" ]; do
    if jest_okno DIZ-256; then
        xdotool key Return || true
    fi
    sleep 0.5
done
[ -n "$(okno 'Brak operatora')" ] || { echo "BŁĄD: okno główne nie pojawiło się"; bledy=$((bledy + 1)); }

if [ "$bledy" -ne 0 ]; then
    echo "--- program"; cat "$praca/program.log"
    exit 1
fi
echo "Każde okno startu stało nad splashem i miało fokus."

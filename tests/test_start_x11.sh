#!/usr/bin/env bash
# The first start on a real X display with a real window manager (Xvfb and openbox), no port
# file, twice: with no printer, and with a default printer. Every dialog of start-up must stand
# above the splash in the window manager's stacking order and hold the keyboard focus, so the
# user sees what is asked and can answer it; only the start with no printer says it needs one
# (and, on a line of the same message, that the report can still be saved as PDF).
# The printers are the test's own, never this machine's: no print server at all, then a CUPS
# server of the test's own with one default queue.
#   test_start_x11.sh <the built diz256>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop is missing, and after the start with
# no printer when cupsd, lpadmin or lpstat is; in CI, where every tool is installed, a missing
# one is a fault.
set -euo pipefail
program="$1"
PATH="$PATH:/usr/sbin"
brakuje() { # brakuje <program>: true, with a message, when it is not installed
    command -v "$1" >/dev/null && return 1
    if [ "${CI:-}" = true ]; then
        echo "BŁĄD: brak programu $1, a scripts/pakiety.sh go instaluje"
        exit 1
    fi
    echo "brak programu $1"
}
for narzedzie in Xvfb openbox xdotool xprop; do
    if brakuje "$narzedzie"; then
        echo "test pominięty"
        exit 77
    fi
done
serwer_wydruku=tak
for narzedzie in cupsd lpadmin lpstat; do
    brakuje "$narzedzie" && serwer_wydruku=nie
done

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

wstan_ekran || exit 1

# The windows in the window manager's stacking order, bottom to top, as decimal ids.
stos() {
    xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
        while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done
}
miejsce() { # position of a window in the stack
    stos | grep -nx "$1" | cut -d: -f1
}

bledy=0
blad() { echo "BŁĄD: $*"; bledy=$((bledy + 1)); }
sprawdz_dialog() { # sprawdz_dialog <title> <what it asks>: the window is there, above the splash
    local tytul="$1" opis="$2" dialog splash
    dialog="$(okno "$tytul")"
    splash="$(okno 'Konfigurator DIZ-256')"
    if [ -z "$splash" ]; then
        blad "splash nie jest widoczny, gdy pyta \"$tytul\""
        return 0
    fi
    # The window manager focuses and raises a window after mapping it; wait for that.
    czekaj 30 sh -c "[ \"\$(xdotool getactivewindow)\" = \"$dialog\" ]" || true
    local d s
    d="$(miejsce "$dialog")"
    s="$(miejsce "$splash")"
    if [ -z "$d" ] || [ -z "$s" ] || [ "$d" -le "$s" ]; then
        blad "okno \"$tytul\" ($opis) leży pod splashem (stos: okno $d, splash $s)"
    fi
    if [ "$(xdotool getactivewindow)" != "$dialog" ]; then
        blad "okno \"$tytul\" ($opis) nie ma fokusu klawiatury"
    fi
}

# pierwsze_okno: the title of the first dialog of start-up, the printer message ("DIZ-256") or
# the port prompt; nothing when neither comes or the program ends first. Both are waited for
# together: the message comes before the prompt, and the prompt waits until it is answered.
pierwsze_okno() {
    local do_kiedy=$((SECONDS + 120)) tytul
    while [ "$SECONDS" -lt "$do_kiedy" ] && kill -0 "$program_pid" 2>/dev/null; do
        for tytul in "DIZ-256" "Numer portu szeregowego"; do
            if jest_okno "$tytul"; then
                echo "$tytul"
                return 0
            fi
        done
        sleep 0.2
    done
}

# start <variant> <printer: tak|nie>: the program, copied into a folder of its own with its data,
# no port file and no device map, is started by a user of its own environment (a home of its
# own; the display, the printers and the language the test's) and answered through start-up.
start() {
    local wariant="$1" drukarka="$2" folder="$praca/$1" pierwsze
    mkdir -p "$folder"
    # The program and the module of its windows beside it, as the build lays them out.
    cp "$program" "$(dirname "$program")/diz256-okna.so" "$folder/"
    for dane in konfiguracja muzyka rysunki; do
        cp -r "$(dirname "$program")/$dane" "$folder/"
    done
    rm -f "$folder/konfiguracja/PortCOM.cfg" "$folder/konfiguracja/UrzadzeniaCOM.cfg"
    mkdir -m 700 -p "$folder/dom" "$folder/dom/run"
    local zmienne=() zmienna
    # The sanitizer build's settings (suppressions, stack traces) reach the program.
    for zmienna in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!zmienna:-}" ] || zmienne+=("$zmienna=${!zmienna}")
    done
    env -i PATH=/usr/bin:/bin HOME="$folder/dom" XDG_RUNTIME_DIR="$folder/dom/run" \
        DISPLAY="$DISPLAY" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb CUPS_SERVER="$CUPS_SERVER" \
        "${zmienne[@]}" "$folder/diz256" >"$folder/program.log" 2>&1 &
    program_pid=$!
    pidy+=("$program_pid")
    local bledy_przed=$bledy

    pierwsze="$(pierwsze_okno)"
    if [ "$drukarka" = nie ]; then
        # Without a printer the first question is about it; then the port number is asked.
        # The keys go where the focus is, as a user's would.
        if [ "$pierwsze" != "DIZ-256" ]; then
            blad "$wariant: nie pojawiło się okno \"DIZ-256\" (Program wymaga drukarki.)," \
                "pierwsze okno: \"$pierwsze\""
        else
            sprawdz_dialog "DIZ-256" "Program wymaga drukarki. / Raport … do pliku PDF"
            xdotool key Return
        fi
        czekaj 60 sh -c "! xdotool search --onlyvisible --name '^DIZ-256\$' >/dev/null" || true
        czekaj 120 jest_okno "Numer portu szeregowego" || true
    elif [ "$pierwsze" != "Numer portu szeregowego" ]; then
        # With a printer nothing comes before the port prompt.
        blad "$wariant: przed pytaniem o port pojawiło się okno \"$pierwsze\"" \
            "(Program wymaga drukarki.?)"
    fi
    if jest_okno "Numer portu szeregowego"; then
        sprawdz_dialog "Numer portu szeregowego" "Proszę podać numer portu."
        xdotool key ctrl+a 1 Return
    else
        blad "$wariant: nie pojawiło się okno \"Numer portu szeregowego\"" \
            "(Proszę podać numer portu.)"
    fi
    # The answer reached the program: it wrote the port file and goes on to its main window.
    local plik_portu="$folder/konfiguracja/PortCOM.cfg"
    czekaj 60 test -s "$plik_portu" || blad "$wariant: plik portu nie powstał"
    if [ -s "$plik_portu" ] && [ "$(od -An -c "$plik_portu" | tr -d ' ')" != '"1"\r\n' ]; then
        blad "$wariant: plik portu: $(od -An -c "$plik_portu")"
    fi
    # Whatever else start-up may tell (a port that cannot be opened), the main window comes.
    local koniec=$((SECONDS + 120))
    while [ -z "$(okno 'Brak operatora')" ] && [ "$SECONDS" -lt "$koniec" ] &&
        kill -0 "$program_pid" 2>/dev/null; do
        if jest_okno DIZ-256; then
            xdotool key Return || true
        fi
        sleep 0.5
    done
    [ -n "$(okno 'Brak operatora')" ] || blad "$wariant: okno główne nie pojawiło się"

    kill "$program_pid" 2>/dev/null || true
    czekaj 30 sh -c "! kill -0 $program_pid" || kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    if [ "$bledy" -ne "$bledy_przed" ]; then
        echo "--- program ($wariant)"
        cat "$folder/program.log"
    fi
}

bez_drukarki
start bez-drukarki nie
if [ "$serwer_wydruku" = nie ]; then
    [ "$bledy" -eq 0 ] || exit 1
    echo "Start bez drukarki poprawny; start z drukarką pominięty (brak serwera CUPS)."
    exit 77
fi
wstan_drukarke || exit 1
start z-drukarka tak

[ "$bledy" -eq 0 ] || exit 1
echo "Każde okno startu stało nad splashem i miało fokus; o drukarkę pytał tylko start bez niej."

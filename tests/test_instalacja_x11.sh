#!/usr/bin/env bash
# The installed program on a real X display (Xvfb and openbox), as users run it:
#   1. cmake --install into a fresh prefix that stays root's, under a 077 umask: every folder and
#      file it makes is readable by everyone all the same;
#   2. root starts it (sudo diz256): it comes up and writes into root's own data folder, not into
#      the prefix;
#   3. an ordinary user ("nobody", a home of its own) starts it: it reads the installed defaults
#      through its copies in the user's data folder, asks for the port (root's answer did not
#      reach it) and writes its port file there and nowhere else;
#   4. the same user installs it into ~/.local (a prefix the user owns) and starts it: it works in
#      its data folder all the same, and a re-install keeps the user's changed settings.
# Each run checks that the main window stands alone once start-up is over, has its icon, and
# carries the window class the desktop entry names (StartupWMClass), so a desktop ties it to its
# launcher.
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
chmod 755 "$praca"

bledy=0
blad() { echo "BŁĄD: $*"; bledy=$((bledy + 1)); }

zainstaluj() { # zainstaluj <prefix>: cmake --install, with a umask that lets no one else in
    (umask 077 && "$cmake" --install "$budowa" --prefix "$1" >>"$praca/instalacja.log" 2>&1) || {
        cat "$praca/instalacja.log"
        echo "BŁĄD: instalacja do $1 nie powiodła się"
        exit 1
    }
}

stan() { # every file and folder under a folder: type, mode, owner, size, time, contents
    (cd "$1" && find . -printf '%y %m %u %s %T@ %p\n' | sort &&
        find . -type f -exec sha256sum {} + | sort -k2)
}

prefiks="$praca/prefiks"
zainstaluj "$prefiks"
# The umask of the install is not the installed files' mode.
zle_prawa="$(cd "$prefiks" && find . \( \( -type d ! -perm 755 \) -o \
    \( -type f ! -perm 644 ! -perm 755 \) \) -printf '%m %p\n')"
[ -z "$zle_prawa" ] || blad "instalacja z umask 077 zostawiła prawa:"$'\n'"$zle_prawa"
wpis="$prefiks/share/applications/pl.diz256.konfigurator.desktop"
klasa_wpisu="$(sed -n 's/^StartupWMClass=//p' "$wpis")"
[ -n "$klasa_wpisu" ] || blad "wpis pulpitu $wpis nie ma StartupWMClass"

wstan_ekran || exit 1
bez_drukarki

odpowiedz() { # odpowiedz <window> <keys...>: the keys go to that window, as a user's would
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    shift
    xdotool key "$@" || true
}

# uruchom <uid> <home> <installed diz256> <port answer> <log>: the program as that user, in the
# user's own environment: nothing of this process's (its data and runtime folders) leaks in; the
# sanitizer build's settings (suppressions, stack traces) do. Answers every question of start-up,
# checks the main window, then ends the program. pytania: how often it asked for the port.
uruchom() {
    local uid="$1" dom="$2" plik="$3" port="$4" log="$5" zmienne=() zmienna program_pid glowne
    local ikona klasa koniec
    for zmienna in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!zmienna:-}" ] || zmienne+=("$zmienna=${!zmienna}")
    done
    mkdir -p "$dom/run"
    chmod 700 "$dom/run"
    chown "$uid:$uid" "$dom/run"
    setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env -i HOME="$dom" XDG_RUNTIME_DIR="$dom/run" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
        LANG=C.UTF-8 QT_QPA_PLATFORM=xcb CUPS_SERVER="$CUPS_SERVER" "${zmienne[@]}" \
        "$plik" >"$log" 2>&1 &
    program_pid=$!
    pidy+=("$program_pid")

    # Without a printer start-up says so, then asks for the port number (unless the user's port
    # file gives it); other messages may follow (a port that cannot be opened). Start-up is over
    # when the splash has gone and the main window stands alone.
    pytania=0
    koniec=$((SECONDS + 180))
    while [ "$SECONDS" -lt "$koniec" ]; do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            blad "$log: program zakończył się w czasie startu"
            break
        fi
        if [ -n "$(okno 'Numer portu szeregowego')" ]; then
            odpowiedz "$(okno 'Numer portu szeregowego')" ctrl+a "$port" Return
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
        blad "$log: okno główne nie pojawiło się albo splash nie zniknął"
    fi
    if [ -n "$glowne" ]; then
        # The icon came from the installed data. (Read whole first: grep -q would end the pipe
        # early.)
        ikona="$(xprop -id "$glowne" _NET_WM_ICON 2>&1 || true)"
        grep -qE 'Icon \(64 x 64\)|= 64, 64,' <<<"$ikona" ||
            blad "$log: okno główne nie ma ikony 64×64: ${ikona:0:80}"
        # WM_CLASS is "instance", "class"; a desktop matches StartupWMClass against the class.
        klasa="$(xprop -id "$glowne" WM_CLASS 2>&1 || true)"
        grep -q ", \"$klasa_wpisu\"\$" <<<"$klasa" ||
            blad "$log: klasa okna ($klasa) nie jest StartupWMClass wpisu pulpitu ($klasa_wpisu)"
    fi
    kill "$program_pid" 2>/dev/null || true
    czekaj 30 sh -c "! kill -0 $program_pid" || kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

plik_portu_ok() { # plik_portu_ok <port file> <uid> <answer>: there, the user's, with that answer
    if [ ! -f "$1" ]; then
        blad "plik portu $1 nie powstał"
    else
        [ "$(od -An -c "$1" | tr -d ' ')" = "\"$3\"\\r\\n" ] ||
            blad "plik portu $1: $(od -An -c "$1")"
        [ "$(stat -c %u "$1")" = "$2" ] || blad "plik portu $1 nie należy do użytkownika $2"
    fi
}

zmiany_prefiksu() { # zmiany_prefiksu <state before> <prefix> <what ran>
    local po
    po="$(stan "$2")"
    if [ "$1" != "$po" ]; then
        blad "$3 zmienił instalację $2:"
        diff <(echo "$1") <(echo "$po") || true
    fi
}

# 2. Root, with a home of its own: the port answer is root's, and stays in root's folder.
przed="$(stan "$prefiks")"
dom_roota="$praca/dom-roota"
mkdir -m 700 "$dom_roota"
uruchom 0 "$dom_roota" "$prefiks/bin/diz256" 2 "$praca/program-root.log"
[ "$pytania" -ge 1 ] || blad "program roota nie zapytał o numer portu"
plik_portu_ok "$dom_roota/.local/share/DIZ-256/konfiguracja/PortCOM.cfg" 0 2
zmiany_prefiksu "$przed" "$prefiks" "program uruchomiony przez roota"

# 3. The ordinary user: root's run left nothing the user gets.
dom="$praca/dom"
mkdir -m 700 "$dom"
chown "$nikt:$nikt" "$dom"
uzytkownik="$dom/.local/share/DIZ-256"
uruchom "$nikt" "$dom" "$prefiks/bin/diz256" 1 "$praca/program.log"
[ "$pytania" -ge 1 ] || blad "program nie zapytał o numer portu"
# The installed defaults were copied into the user's data folder, byte for byte, and nothing else.
for plik in diz-256.kwr diz-256.naz KonFabr.txt; do
    if ! cmp -s "$prefiks/share/diz256/konfiguracja/$plik" "$uzytkownik/konfiguracja/$plik"; then
        blad "$uzytkownik/konfiguracja/$plik nie jest kopią zainstalowanego pliku"
    fi
done
plik_portu="$uzytkownik/konfiguracja/PortCOM.cfg"
plik_portu_ok "$plik_portu" "$nikt" 1
inne="$(find "$praca" -name PortCOM.cfg ! -path "$plik_portu" ! -path "$dom_roota/*")"
[ -z "$inne" ] || blad "plik portu także poza folderem użytkownika: $inne"
zmiany_prefiksu "$przed" "$prefiks" "program zwykłego użytkownika"

# 4. The user's own install in ~/.local (installed for the user and handed over, as if the user
# had run cmake --install): writable, yet the program keeps its files in the user's data folder,
# so that a re-install replaces nothing of the user's.
dom_local="$praca/dom-local"
mkdir -m 700 "$dom_local"
lokalny="$dom_local/.local"
zainstaluj "$lokalny"
chown -R "$nikt:$nikt" "$dom_local"
przed_lokalnym="$(stan "$lokalny/share/diz256")"
uruchom "$nikt" "$dom_local" "$lokalny/bin/diz256" 3 "$praca/program-local.log"
uzytkownik_local="$lokalny/share/DIZ-256"
plik_portu_ok "$uzytkownik_local/konfiguracja/PortCOM.cfg" "$nikt" 3
zmiany_prefiksu "$przed_lokalnym" "$lokalny/share/diz256" "program z ~/.local"
# The user changes the settings the program starts with; a re-install keeps them.
zmienione="$uzytkownik_local/konfiguracja/diz-256.kwr"
if [ -f "$zmienione" ]; then
    printf '"ustawienia uzytkownika"\r\n' >"$zmienione"
    zainstaluj "$lokalny"
    chown -R "$nikt:$nikt" "$dom_local"
    [ "$(cat "$zmienione")" = $'"ustawienia uzytkownika"\r' ] ||
        blad "ponowna instalacja zmieniła $zmienione"
    cmp -s "$prefiks/share/diz256/konfiguracja/diz-256.kwr" \
        "$lokalny/share/diz256/konfiguracja/diz-256.kwr" ||
        blad "ponowna instalacja nie odnowiła domyślnego pliku ustawień"
else
    blad "program z ~/.local nie skopiował ustawień do $uzytkownik_local/konfiguracja"
fi

if [ "$bledy" -ne 0 ]; then
    echo "--- instalacja"; cat "$praca/instalacja.log"
    echo "--- foldery użytkowników"
    find "$dom_roota" "$dom" "$dom_local" -printf '%u %m %p\n' || true
    for log in program-root program program-local; do
        echo "--- $log"; cat "$praca/$log.log"
    done
    exit 1
fi
echo "Zainstalowany program wystartował u roota i u zwykłego użytkownika (też z ~/.local)" \
    "i pisał tylko do ich folderów; ponowna instalacja zachowała ustawienia użytkownika."

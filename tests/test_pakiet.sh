#!/usr/bin/env bash
# The Debian package as cpack -G DEB builds it: its control fields (the name, the section, the
# maintainer, a Polish description, every library and data package the program needs at run time,
# the Wayland plugin recommended), its files (the program, its data, the desktop entry, the icon,
# the AppStream description, the manual page, the copyright and the changelog, and nothing the
# program writes), each readable by everyone even when cpack runs with a 077 umask, and lintian's
# verdict: no errors.
#   test_pakiet.sh <cpack> <the build's CPackConfig.cmake> [utwardzony|bez-utwardzenia]
# The hardening is checked only for a build made with it (the normal one, which is released; the
# sanitizers' builds bring instrumentation of their own instead).
# Exits 77 (skipped) when dpkg-deb, dpkg-shlibdeps, lintian or a program cpack runs to find the
# package's libraries (file, readelf, objcopy) is missing; in CI, where every tool is installed, a
# missing one is a fault.
set -euo pipefail
cpack="$1"
konfiguracja="$2"
utwardzenie="${3:-utwardzony}"
case "$utwardzenie" in utwardzony | bez-utwardzenia) ;; *)
    echo "BŁĄD: nieznany trzeci argument: $utwardzenie"
    exit 2 ;;
esac
for narzedzie in dpkg-deb dpkg-shlibdeps lintian file readelf objcopy; do
    if ! command -v "$narzedzie" >/dev/null; then
        if [ "${CI:-}" = true ]; then
            echo "BŁĄD: brak programu $narzedzie, a scripts/pakiety.sh go instaluje"
            exit 1
        fi
        echo "brak programu $narzedzie: test pominięty"
        exit 77
    fi
done
praca="$(mktemp -d)"
trap 'rm -rf "$praca"' EXIT

# A umask that lets no one else in: the package's modes must not come from it.
(umask 077 && "$cpack" -G DEB --config "$konfiguracja" -B "$praca" >"$praca/cpack.log" 2>&1) ||
    { cat "$praca/cpack.log"; echo "BŁĄD: cpack nie zbudował pakietu"; exit 1; }
pakiety=("$praca"/diz256_*.deb)
[ -f "${pakiety[0]}" ] || { ls -l "$praca"; echo "BŁĄD: brak pliku diz256_*.deb"; exit 1; }
pakiet="${pakiety[0]}"
echo "--- $(basename "$pakiet")"
dpkg-deb -I "$pakiet"

bledy=0
blad() { echo "BŁĄD: $*"; bledy=$((bledy + 1)); }
pole() { dpkg-deb -f "$pakiet" "$1"; }

[ "$(pole Package)" = diz256 ] || blad "Package: $(pole Package)"
case "$(pole Section)" in electronics | utils) ;; *) blad "Section: $(pole Section)" ;; esac
[ -n "$(pole Maintainer)" ] || blad "brak pola Maintainer"
[ "$(pole Architecture)" = "$(dpkg --print-architecture)" ] ||
    blad "Architecture: $(pole Architecture)"
grep -q 'centrali alarmowej DIZ-256' <<<"$(pole Description)" || blad "opis nie po polsku"
# The package names, each on its own, among the dependencies (alternatives and versions aside).
zalezne="$(pole Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//')"
for potrzebny in libqt6widgets6 libqt6gui6 libqt6core6 libqt6serialport6 libqt6printsupport6 \
    libqt6multimedia6 libqt6sql6 libqt6sql6-sqlite qt6-qpa-plugins fonts-liberation \
    qt6-translations-l10n; do
    grep -qx "$potrzebny" <<<"$zalezne" || blad "Depends nie ma $potrzebny: $(pole Depends)"
done
for polecany in qt6-wayland libqt6sql6-psql; do
    grep -qx "$polecany" <<<"$(pole Recommends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//')" ||
        blad "Recommends nie ma $polecany: $(pole Recommends)"
done

pliki="$(dpkg-deb -c "$pakiet" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)"
oczekiwane="$(sort <<'KONIEC'
usr/bin/diz256
usr/lib/diz256/diz256-okna.so
usr/share/applications/pl.diz256.konfigurator.desktop
usr/share/diz256/konfiguracja/KonFabr.txt
usr/share/diz256/konfiguracja/diz-256.kwr
usr/share/diz256/konfiguracja/diz-256.naz
usr/share/diz256/muzyka/start.wav
usr/share/diz256/rysunki/ikona.png
usr/share/diz256/rysunki/rysunek2.png
usr/share/doc/diz256/changelog.gz
usr/share/doc/diz256/copyright
usr/share/icons/hicolor/64x64/apps/diz256.png
usr/share/lintian/overrides/diz256
usr/share/man/man1/diz256.1.gz
usr/share/metainfo/pl.diz256.konfigurator.metainfo.xml
KONIEC
)"
if [ "$pliki" != "$oczekiwane" ]; then
    blad "pliki pakietu różnią się od oczekiwanych:"
    diff <(echo "$oczekiwane") <(echo "$pliki") || true
fi
# Everyone may read and run what the package puts in place; only root may change it.
if dpkg-deb -c "$pakiet" | awk '$2 != "root/root" {exit 1}'; then :; else
    blad "pliki nie należą do root/root"
fi
if dpkg-deb -c "$pakiet" | awk '$1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/ {exit 1}'; then :; else
    blad "nietypowe prawa plików:"
    dpkg-deb -c "$pakiet"
fi

# The program itself loads no widgets (its command line runs without them); its windows' module
# does, and it is where the program looks for it.
dpkg-deb -x "$pakiet" "$praca/rozpakowany"
if readelf -d "$praca/rozpakowany/usr/bin/diz256" | grep -q 'libQt6Widgets'; then
    blad "usr/bin/diz256 wczytuje bibliotekę widżetów"
fi
readelf -d "$praca/rozpakowany/usr/lib/diz256/diz256-okna.so" | grep -q 'libQt6Widgets' ||
    blad "moduł okien nie korzysta z biblioteki widżetów"

# The manual page is in Polish and says what the program keeps where.
strona="$(dpkg-deb --fsys-tarfile "$pakiet" |
    tar -xOf - ./usr/share/man/man1/diz256.1.gz 2>/dev/null | zcat 2>/dev/null)" || strona=""
for tekst in '^\.SH NAZWA' '^\.SH SKŁADNIA' '^\.SH OPIS' '^\.SH OPCJE' '^\.SH PLIKI' \
    '^\.SH ZOBACZ TEŻ' 'PortCOM\.cfg' 'UrzadzeniaCOM\.cfg' 'diz\\-256\.kwr' 'KonFabr\.txt' \
    'nazwystref_32\.naz' 'dziennik\.txt' 'historia/' '\.local/share/DIZ\\-256'; do
    grep -q "$tekst" <<<"$strona" || blad "strona podręcznika nie ma: $tekst"
done

# The program and its module are built with the distribution's hardening: immediate binding with
# full RELRO, position-independent, fortified library calls.
if [ "$utwardzenie" = utwardzony ]; then
    for plik in usr/bin/diz256 usr/lib/diz256/diz256-okna.so; do
        dynamiczne="$(readelf -d "$praca/rozpakowany/$plik")"
        grep -Eq 'FLAGS.*\bNOW\b' <<<"$dynamiczne" || blad "$plik: bez natychmiastowego wiązania (BIND_NOW)"
        naglowki="$(readelf -lW "$praca/rozpakowany/$plik")"
        grep -q GNU_RELRO <<<"$naglowki" || blad "$plik: bez RELRO"
    done
    # (The module calls nothing whose size the compiler knows: the package's lintian overrides say
    # so.)
    symbole="$(readelf -sW --dyn-syms "$praca/rozpakowany/usr/bin/diz256")"
    grep -q '__[a-z]*_chk' <<<"$symbole" ||
        blad "usr/bin/diz256: bez funkcji chronionych (_FORTIFY_SOURCE)"
    naglowek="$(readelf -h "$praca/rozpakowany/usr/bin/diz256")"
    grep -q 'DYN (' <<<"$naglowek" ||
        blad "usr/bin/diz256 nie jest plikiem wykonywalnym niezależnym od położenia (PIE)"
else
        echo "--- budowa bez utwardzenia (sanityzery): utwardzenie nie jest sprawdzane"
fi

# What Debian checks, to the level of information: an error (E:) is a fault, and so is a missing
# hardening; the rest is shown.
lintian -I --fail-on none "$pakiet" >"$praca/lintian.log" 2>&1 ||
    blad "lintian nie zadziałał"
echo "--- lintian"
cat "$praca/lintian.log"
if grep -q '^E: ' "$praca/lintian.log"; then
    blad "lintian zgłasza błędy"
fi
if [ "$utwardzenie" = utwardzony ] && grep -q 'hardening-' "$praca/lintian.log"; then
    blad "lintian zgłasza braki utwardzenia"
fi

[ "$bledy" -eq 0 ] || exit 1
echo "Pakiet $(basename "$pakiet") jest kompletny."

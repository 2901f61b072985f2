#!/usr/bin/env bash
# The desktop entry and the AppStream description pass the checks desktops and software centres
# apply to them.
#   test_pulpit.sh <desktop entry> <metainfo file>
# Exits 77 (skipped) when desktop-file-validate or appstreamcli is missing.
set -euo pipefail
wpis="$1"
opis="$2"
for narzedzie in desktop-file-validate appstreamcli; do
    if ! command -v "$narzedzie" >/dev/null; then
        echo "brak programu $narzedzie: test pominięty"
        exit 77
    fi
done
bledy=0
# desktop-file-validate exits 0 on hints and warnings too: anything it prints is a fault.
wynik="$(desktop-file-validate "$wpis" 2>&1)" || bledy=$((bledy + 1))
if [ -n "$wynik" ]; then
    echo "BŁĄD: desktop-file-validate $wpis:"
    echo "$wynik"
    bledy=$((bledy + 1))
fi
if ! appstreamcli validate --no-net "$opis"; then
    echo "BŁĄD: appstreamcli validate $opis"
    bledy=$((bledy + 1))
fi
# The description launches this very entry.
if ! grep -q "<launchable type=\"desktop-id\">$(basename "$wpis")</launchable>" "$opis"; then
    echo "BŁĄD: $opis nie wskazuje wpisu $(basename "$wpis")"
    bledy=$((bledy + 1))
fi
[ "$bledy" -eq 0 ] || exit 1
echo "Wpis pulpitu i opis AppStream są poprawne."

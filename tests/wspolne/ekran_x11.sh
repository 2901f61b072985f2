# Shared by the tests that run the program on a real X display (sourced, not run): a display of
# the test's own with a real window manager, and the windows on it.
# The sourcing script keeps its temporary folder in $praca and the processes to stop at its end
# in the array pidy.

czekaj() { # czekaj <seconds> <command...>: until the command succeeds; false when it never does
    local do_kiedy=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$do_kiedy" ] || return 1
        sleep 0.2
    done
}

okno() { # the id of the visible window with exactly this title; nothing when there is none
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true
}

jest_okno() { [ -n "$(okno "$1")" ]; }

# wstan_ekran <first display number to try>: Xvfb on a display number nobody uses (tests may run
# side by side), then openbox on it; DISPLAY names it. Without -auth the server takes every local
# client, another user's too.
wstan_ekran() {
    local ekran="" n
    for n in $(seq "$1" $(($1 + 98))); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            ekran="$n"
            break
        fi
    done
    [ -n "$ekran" ] || { echo "brak wolnego numeru ekranu"; return 1; }
    Xvfb ":$ekran" -screen 0 1024x768x24 -nolisten tcp >"$praca/xvfb.log" 2>&1 &
    pidy+=($!)
    export DISPLAY=":$ekran"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    czekaj 20 xprop -root -notype _NET_SUPPORTED || { echo "Xvfb nie wstał"; return 1; }
    openbox >"$praca/openbox.log" 2>&1 &
    pidy+=($!)
    czekaj 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { echo "openbox nie wstał"; return 1; }
}

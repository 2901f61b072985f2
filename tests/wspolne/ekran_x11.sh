# Shared by the tests that run the program on a real X display (sourced, not run): a display of
# the test's own with a real window manager, the windows on it, and the end of every process the
# test started, however the test ends.
# The sourcing script keeps its temporary folder in $praca (made before sourcing) and the
# processes to stop at its end in the array pidy; it calls zakoncz_procesy from its clean-up.
# Every wait is for a condition, with a deadline generous enough for a busy machine (a sanitizer
# build, other tests beside it); none assumes the machine is fast.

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

# zakoncz_procesy: every process in pidy is asked to end, and killed when it has not ended within
# 10 s, so that no display, window manager or program outlives the test, nor holds it up.
zakoncz_procesy() {
    local p do_kiedy
    for p in "${pidy[@]}"; do kill "$p" 2>/dev/null || true; done
    do_kiedy=$((SECONDS + 10))
    for p in "${pidy[@]}"; do
        while kill -0 "$p" 2>/dev/null && [ "$SECONDS" -lt "$do_kiedy" ]; do sleep 0.1; done
        kill -KILL "$p" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}

# A signal (ctest's time-out, ^C) ends the test through its EXIT trap, which cleans up.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

pokaz_logi_ekranu() {
    local log
    for log in xvfb openbox; do
        [ -f "$praca/$log.log" ] && { echo "--- $log"; cat "$praca/$log.log"; }
    done
    return 0
}

# wstan_ekran: Xvfb on a display number of its own, then openbox on it; DISPLAY names it.
# The number is not guessed from the lock files in /tmp: a test in a chroot or another mount
# namespace cannot see those of the machine's other displays, yet shares their abstract sockets,
# so a display it thought free would be another's (its Xvfb fails, and every client reaches the
# other server). With -displayfd Xvfb itself takes the first number whose sockets it can bind,
# and writes it when it accepts clients. Without -auth the server takes every local client,
# another user's too.
# The window manager gets a home of its own (no user's openbox configuration, no session
# manager), and is ready when it has run its start-up command, which it does once it manages the
# screen: from then on every window is mapped, stacked and focused by it.
wstan_ekran() {
    local ekran="" xvfb openbox
    mkfifo "$praca/ekran.fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
        3>"$praca/ekran.fifo" >"$praca/xvfb.log" 2>&1 &
    xvfb=$!
    pidy+=("$xvfb")
    # Xvfb's end closes the pipe: read returns at once, and a server that never comes is waited
    # for no longer than the deadline.
    read -r -t 120 ekran <"$praca/ekran.fifo" || true
    if ! [[ "$ekran" =~ ^[0-9]+$ ]]; then
        echo "BŁĄD: Xvfb nie wstał (nie podał numeru ekranu w 120 s)"
        pokaz_logi_ekranu
        return 1
    fi
    export DISPLAY=":$ekran"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    if ! czekaj 60 xprop -root -notype _NET_SUPPORTED; then
        echo "BŁĄD: Xvfb na ekranie $DISPLAY nie przyjmuje klientów"
        pokaz_logi_ekranu
        return 1
    fi

    local dom_wm="$praca/openbox"
    mkdir -p "$dom_wm"
    env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$dom_wm" LANG=C.UTF-8 \
        XDG_CONFIG_HOME="$dom_wm/config" XDG_DATA_HOME="$dom_wm/data" \
        XDG_CACHE_HOME="$dom_wm/cache" XDG_CONFIG_DIRS=/etc/xdg \
        XDG_DATA_DIRS=/usr/local/share:/usr/share \
        openbox --sm-disable --startup "touch $praca/openbox.gotowy" >"$praca/openbox.log" 2>&1 &
    openbox=$!
    pidy+=("$openbox")
    local do_kiedy=$((SECONDS + 120))
    until [ -e "$praca/openbox.gotowy" ]; do
        if ! kill -0 "$openbox" 2>/dev/null; then
            echo "BŁĄD: openbox zakończył się zamiast wstać na ekranie $DISPLAY"
            pokaz_logi_ekranu
            return 1
        fi
        if ! kill -0 "$xvfb" 2>/dev/null; then
            echo "BŁĄD: Xvfb zakończył się, zanim openbox wstał"
            pokaz_logi_ekranu
            return 1
        fi
        if [ "$SECONDS" -ge "$do_kiedy" ]; then
            echo "BŁĄD: openbox nie wstał w 120 s na ekranie $DISPLAY"
            pokaz_logi_ekranu
            return 1
        fi
        sleep 0.1
    done
    # The screen is this openbox's: the root names its check window, and that window is Openbox.
    local sprawdzenie
    sprawdzenie="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')"
    if [ -z "$sprawdzenie" ] ||
        ! xprop -id "$sprawdzenie" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; then
        echo "BŁĄD: ekranem $DISPLAY nie zarządza openbox tego testu"
        pokaz_logi_ekranu
        return 1
    fi
}

#!/usr/bin/env bash
# Measures every transfer on real lines: a full configuration download (and the same download
# with the line monitor open: its tap and its window's model), a full read-back, a
# comparison with the central (the read-back's exchange into a copy of the model, then the
# differences), the names and substitute numbers to the central ("&KWR", modes 1, 2 and 4) on a
# line paced at 2400 baud 8E1, every name to the REZO-16 terminal on a line paced at 57600 baud
# 8N1 (a terminal that answers at once), and a stretch of idle polling. The emulators run on
# pseudo-terminals behind linia_z_tempem, which paces the bytes and measures the emulators'
# turnaround.
# For each transfer it prints the wall time against the time the bytes need on the wire plus the
# protocol's own waits plus the turnaround, and the processor time and peak memory of the
# configurator's side; then the verdict on the goals (the comparison's wall time also against the
# read-back's), and /usr/bin/time's view of the whole run. The central's emulator keeps what the
# download brings and sends it back, so the comparison after the read-back finds nothing.
# Then the whole program with its windows on a display under a window manager: a download and a
# read-back started from the editor, the whole program's processor time and the windows' thread's
# share of a core (under 1 %).
# Then the journal window, headless, on a journal of 100,000 entries: the time from the click to
# the window painted and the memory it adds, on opening and on opening again after one more entry.
# Then the longest report as a document, headless: its print preview opened, its PDF written and
# the file's size. Then the register of sites on a PostgreSQL server of the benchmark's own: a
# search as typed and a site's card at 0 and at 30 ms of round trip (through a relay that holds
# every packet), a search at 100,000 sites on the server and in an SQLite file, and the bytes a
# version takes.
#   scripts/benchmark.sh [seconds-of-polling]   (default 60)
#   BUDOWA=folder scripts/benchmark.sh          (build folder; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
sekundy=${1:-60}
budowa=${BUDOWA:-build}
export QT_QPA_PLATFORM=offscreen

# /usr/bin/time reports the peak memory of the whole run.
if [ ! -x /usr/bin/time ]; then
    echo "installing the time package for /usr/bin/time" >&2
    if [ "$(id -u)" -eq 0 ]; then
        apt-get install -y time > /dev/null
    else
        sudo apt-get install -y time > /dev/null
    fi
fi

cmake -S . -B "$budowa" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$budowa" --target emulator_centrali emulator_terminala linia_z_tempem bench_lacze bench_program \
    bench_dziennik bench_dokument bench_rejestr > /dev/null
testy="$budowa/tests"

robocze=$(mktemp -d)
procesy=()
sprzataj() {
    for p in "${procesy[@]}"; do
        kill "$p" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    rm -rf "$robocze"
}
trap sprzataj EXIT

# The emulators and the lines stand for hardware that answers at once: where the system allows,
# they run under a real-time policy, so that other work on the machine does not delay them (what
# delay remains is counted as turnaround). The configurator's side runs as a user would run it.
szybko=()
if chrt -f 10 true 2> /dev/null; then
    szybko=(chrt -f 10)
fi

# Starts a program that prints its device first; the device is left in $urzadzenie.
uruchom() {
    local wyjscie=$1
    shift
    "${szybko[@]}" "$@" > "$wyjscie" &
    procesy+=($!)
    for _ in $(seq 50); do
        [ -s "$wyjscie" ] && break
        sleep 0.1
    done
    urzadzenie=$(head -n 1 "$wyjscie")
}

uruchom "$robocze/centrala" "$testy/emulator_centrali" --pobieranie --cicho
centrala=$urzadzenie
uruchom "$robocze/linia_c" "$testy/linia_z_tempem" "$centrala" 2400 11 "$robocze/liczniki_c"
liniaCentrali=$urzadzenie
uruchom "$robocze/terminal" "$testy/emulator_terminala" --cicho
terminal=$urzadzenie
uruchom "$robocze/linia_t" "$testy/linia_z_tempem" "$terminal" 57600 10 "$robocze/liczniki_t"
liniaTerminala=$urzadzenie
echo "central emulated on $centrala behind a 2400 baud 8E1 line at $liniaCentrali"
echo "terminal emulated on $terminal behind a 57600 baud 8N1 line at $liniaTerminala"
[ ${#szybko[@]} -gt 0 ] && echo "emulators and lines under the real-time policy (${szybko[*]})"
echo "wire: bytes x bits a byte / baud; wait: the protocol's own waits; turn: the emulators'"
echo "turnaround and the lines' lateness; side: from an answer's last byte to this side's next"
echo "frame, in all (s) and per exchange (us), the pseudo-terminal's handing over included (all"
echo "three as linia_z_tempem counted them); wall/ref: wall against wire + wait + turn; cpu and"
echo "MB: this side, which runs the configurator's core code"
/usr/bin/time -v "$testy/bench_lacze" "$liniaCentrali" "$robocze/liczniki_c" "$liniaTerminala" \
    "$robocze/liczniki_t" "$sekundy" \
    2> >(grep -E 'Maximum resident|Elapsed|Percent of CPU|User time|System time' >&2)

# The whole program as an installer runs it, on the same paced central: its windows on a display
# of its own under a window manager (Xvfb and openbox; offscreen when they are missing), the line
# monitor closed, a download and a read-back started from the editor's buttons. Its rows give the
# whole program's processor time beside the engine's rows above, and the windows' thread's share.
echo
if command -v Xvfb > /dev/null && command -v openbox > /dev/null; then
    (
        praca=$robocze/ekran
        mkdir -p "$praca"
        pidy=()
        # shellcheck source=../tests/wspolne/ekran_x11.sh
        . tests/wspolne/ekran_x11.sh
        trap 'zakoncz_procesy' EXIT
        wstan_ekran > /dev/null
        QT_QPA_PLATFORM=xcb "$testy/bench_program" "$liniaCentrali" "$robocze/liczniki_c" 2
    )
else
    "$testy/bench_program" "$liniaCentrali" "$robocze/liczniki_c" 2
fi
# The same central reached over the network: ser2net in raw mode on 127.0.0.1 in front of the
# paced line, a download and a read-back through it. ser2net is set up as the README tells the
# installer, answers handed on at once (chardelay off).
if command -v ser2net > /dev/null || [ -x /usr/sbin/ser2net ]; then
    ser2net=$(command -v ser2net || echo /usr/sbin/ser2net)
    portSieci=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat > "$robocze/ser2net.yaml" << KONIEC
connection: &centrala
    accepter: tcp,127.0.0.1,$portSieci
    connector: serialdev,$liniaCentrali,2400e81,local
    options:
      max-connections: 1
      chardelay: false
KONIEC
    # ser2net stands for the converter beside the central: hardware, like the emulators.
    "${szybko[@]}" "$ser2net" -n -d -c "$robocze/ser2net.yaml" > "$robocze/ser2net.log" 2>&1 &
    procesy+=($!)
    for _ in $(seq 50); do
        (echo > "/dev/tcp/127.0.0.1/$portSieci") 2> /dev/null && break
        sleep 0.1
    done
    # That probe took the one client slot for a moment; ser2net frees it as the probe goes.
    sleep 0.5
    echo
    echo "central behind ser2net (raw TCP) on 127.0.0.1:$portSieci in front of $liniaCentrali"
    "$testy/bench_lacze" "tcp://127.0.0.1:$portSieci" "$robocze/liczniki_c" "$liniaTerminala" \
        "$robocze/liczniki_t"
else
    echo "ser2net is not installed: the network rows are left out"
fi
echo
"$testy/bench_dziennik" 100000 2> /dev/null
echo
"$testy/bench_dokument" 2> /dev/null
echo
"$testy/bench_rejestr" 2> /dev/null

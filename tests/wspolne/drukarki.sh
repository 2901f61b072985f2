# Shared by the tests that start the program (sourced, not run): the printers the program sees,
# fixed by the test, never this machine's. Qt asks CUPS for the default printer, and CUPS asks
# the server CUPS_SERVER names (a path is a local socket), so a test gives the program a server
# of its own, or none at all.
# The sourcing script keeps its temporary folder in $praca and the processes to stop at its end
# in the array pidy.

# bez_drukarki: CUPS_SERVER names a socket nobody listens on: no printer, at once. The user's and
# the environment's own choices of printer (PRINTER, LPDEST) go too.
bez_drukarki() {
    export CUPS_SERVER="$praca/brak-serwera-wydruku.sock"
    unset PRINTER LPDEST
}

# wstan_drukarke: a CUPS server of the test's own on a local socket in $praca, with one queue,
# "DIZ-Testowa", whose device is a file, as the server's default; CUPS_SERVER names the server.
# Runs as root (the server then works as "lp") or as an ordinary user (as that user).
wstan_drukarke() {
    local cups="$praca/cups" uzytkownik grupa
    mkdir -p "$cups/etc" "$cups/spool" "$cups/tmp" "$cups/cache" "$cups/stan" "$cups/log"
    chmod 755 "$praca" "$cups" "$cups/etc" "$cups/log"
    chmod 1777 "$cups/tmp"
    if [ "$(id -u)" -eq 0 ]; then
        uzytkownik=lp
        grupa=lp
    else
        uzytkownik="$(id -un)"
        grupa="$(id -gn)"
    fi
    cat >"$cups/etc/cups-files.conf" <<KONIEC
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/stan
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice Yes
User $uzytkownik
Group $grupa
SystemGroup $(id -gn)
KONIEC
    # Only this socket, no network, no browsing for other printers; everyone on this machine
    # may do anything, since nobody else knows the socket.
    cat >"$cups/etc/cupsd.conf" <<KONIEC
Listen $cups/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
KONIEC
    cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
    local cupsd=$!
    pidy+=("$cupsd")
    export CUPS_SERVER="$cups/cups.sock"
    unset PRINTER LPDEST
    # The server is ready when it answers on its socket. (lpstat -r exits with 0 either way: its
    # words tell.)
    local do_kiedy=$((SECONDS + 60))
    until [ -S "$cups/cups.sock" ] && [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
        if ! kill -0 "$cupsd" 2>/dev/null || [ "$SECONDS" -ge "$do_kiedy" ]; then
            echo "BŁĄD: serwer wydruku testu nie wstał"
            cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
    # A raw queue (no driver to install) on a file; CUPS warns that raw queues are old. A server
    # that has only just started may still turn a request away on a busy machine: asked again
    # until it has the queue as its default, or until the deadline.
    : >"$cups/log/lpadmin.out"
    until lpadmin -p DIZ-Testowa -E -v "file://$cups/wydruk" -m raw >>"$cups/log/lpadmin.out" 2>&1 &&
        lpadmin -d DIZ-Testowa >>"$cups/log/lpadmin.out" 2>&1 &&
        [ "$(lpstat -d 2>/dev/null)" = "system default destination: DIZ-Testowa" ]; do
        if ! kill -0 "$cupsd" 2>/dev/null || [ "$SECONDS" -ge "$do_kiedy" ]; then
            break
        fi
        sleep 0.2
    done
    if [ "$(lpstat -d 2>/dev/null)" != "system default destination: DIZ-Testowa" ]; then
        echo "BŁĄD: serwer wydruku testu nie ma domyślnej drukarki"
        cat "$cups/log/lpadmin.out" "$cups/log/error_log" 2>/dev/null
        lpstat -d -p 2>&1 || true
        return 1
    fi
}

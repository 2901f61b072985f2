// A serial line of a given speed in front of an emulator that answers at once, for the benchmark:
//   linia_z_tempem DEVICE BAUD BITS-PER-BYTE COUNTERS-FILE
// DEVICE is the emulator's pseudo-terminal. The line opens a pseudo-terminal of its own, prints
// the device the configurator is to open, and passes the bytes both ways, each taking its time on
// the wire (BITS-PER-BYTE bits at BAUD: 11 for 8E1, 10 for 8N1), one after another as a UART
// sends them. It counts in COUNTERS-FILE (LicznikiLinii.h) what it carried, how long the emulator
// took to answer and how long the configurator took to send again, and runs until stopped or
// until the emulator goes away.
//
// The waits are timed to the nanosecond (ppoll), not to the millisecond of an event loop's
// timer, so the line itself adds little; what it does add is counted as well.
#include "wspolne/LicznikiLinii.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <poll.h>
#include <termios.h>
#include <utility>
#include <vector>

namespace {

volatile std::sig_atomic_t zatrzymaj = 0;
void naSygnal(int) {
    zatrzymaj = 1;
}

std::int64_t terazNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Bytes pass unchanged: no echo, no line editing, no character of the protocol taken as a signal
// (ETX is Ctrl+C).
bool surowa(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool zapiszCale(int fd, const char* dane, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, dane, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        dane += w;
        n -= std::size_t(w);
    }
    return true;
}

// One direction of the line: the bytes on their way, each with the moment it has crossed.
struct Kierunek {
    Kierunek(int cel_, std::int64_t nsNaBajt_, std::atomic<std::int64_t>* bajty_)
        : cel(cel_), nsNaBajt(nsNaBajt_), bajty(bajty_) {}

    int cel;
    std::int64_t nsNaBajt;
    std::atomic<std::int64_t>* bajty;
    std::int64_t wolny = 0; // when the wire is free for the next byte
    std::deque<std::pair<std::int64_t, char>> wDrodze;
    std::vector<char> gotowe;

    void nadaj(const char* dane, ssize_t n, std::int64_t teraz) {
        for (ssize_t i = 0; i < n; ++i) {
            wolny = std::max(teraz, wolny) + nsNaBajt;
            wDrodze.emplace_back(wolny, dane[i]);
        }
    }

    // Hands over every byte that has crossed. True when that emptied the line, the end of a
    // burst; spoznienie then says how late its last byte came out.
    bool dostarcz(std::int64_t teraz, std::int64_t& spoznienie, bool& blad) {
        gotowe.clear();
        std::int64_t ostatni = 0;
        while (!wDrodze.empty() && wDrodze.front().first <= teraz) {
            gotowe.push_back(wDrodze.front().second);
            ostatni = wDrodze.front().first;
            wDrodze.pop_front();
        }
        if (gotowe.empty())
            return false;
        blad = !zapiszCale(cel, gotowe.data(), gotowe.size());
        *bajty += std::int64_t(gotowe.size());
        if (!wDrodze.empty())
            return false;
        spoznienie = teraz - ostatni;
        return true;
    }

    std::int64_t nastepny() const { return wDrodze.empty() ? -1 : wDrodze.front().first; }
};

int uzycie() {
    std::fprintf(stderr, "linia_z_tempem DEVICE BAUD BITS-PER-BYTE COUNTERS-FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return uzycie();
    const long predkosc = std::atol(argv[2]);
    const int bity = std::atoi(argv[3]);
    if (predkosc <= 0 || bity <= 0)
        return uzycie();
    LicznikiLinii* liczniki = MapujLicznikiLinii(argv[4], true);
    if (!liczniki) {
        std::perror(argv[4]);
        return 1;
    }
    const int emulator = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (emulator < 0 || !surowa(emulator)) {
        std::perror(argv[1]);
        return 1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    const char* urzadzenie = ptsname(master);
    // Held open, so that the line stays up while the configurator closes and reopens its port.
    const int trzymany = ::open(urzadzenie, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (trzymany < 0 || !surowa(trzymany)) {
        std::perror(urzadzenie);
        return 1;
    }
    std::printf("%s\n", urzadzenie);
    std::fflush(stdout);

    struct sigaction akcja {};
    akcja.sa_handler = naSygnal; // no SA_RESTART: the wait ends at once
    sigaction(SIGTERM, &akcja, nullptr);
    sigaction(SIGINT, &akcja, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const std::int64_t nsNaBajt = bity * 1'000'000'000LL / predkosc;
    Kierunek doEmulatora(emulator, nsNaBajt, &liczniki->bajtyDoEmulatora);
    Kierunek doKonfiguratora(master, nsNaBajt, &liczniki->bajtyDoKonfiguratora);
    // A frame has reached the emulator and nothing has come back yet; an answer has reached the
    // configurator and nothing has come from it yet.
    bool czekaNaOdpowiedz = false, czekaNaKonfigurator = false;
    std::int64_t ramkaDoszla = 0, odpowiedzDoszla = 0;
    char bufor[4096];
    bool blad = false;
    while (!zatrzymaj && !blad) {
        std::int64_t spoznienie = 0;
        if (doEmulatora.dostarcz(terazNs(), spoznienie, blad)) {
            liczniki->spoznienieNs += spoznienie;
            czekaNaOdpowiedz = true;
            ramkaDoszla = terazNs();
        }
        if (doKonfiguratora.dostarcz(terazNs(), spoznienie, blad)) {
            liczniki->spoznienieNs += spoznienie;
            czekaNaKonfigurator = true;
            odpowiedzDoszla = terazNs();
        }

        // Asleep until the next byte has crossed or either side sends.
        std::int64_t nastepny = doEmulatora.nastepny();
        const std::int64_t drugi = doKonfiguratora.nastepny();
        if (nastepny < 0 || (drugi >= 0 && drugi < nastepny))
            nastepny = drugi;
        timespec limit{};
        if (nastepny >= 0) {
            const std::int64_t ns = std::max<std::int64_t>(0, nastepny - terazNs());
            limit.tv_sec = ns / 1'000'000'000;
            limit.tv_nsec = ns % 1'000'000'000;
        }
        pollfd czekaj[] = {{master, POLLIN, 0}, {emulator, POLLIN, 0}};
        if (ppoll(czekaj, 2, nastepny >= 0 ? &limit : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const std::int64_t teraz = terazNs();
        if (czekaj[0].revents & POLLIN) {
            const ssize_t n = ::read(master, bufor, sizeof bufor);
            if (n > 0) {
                // The configurator spoke first: its last frame was one that gets no answer.
                czekaNaOdpowiedz = false;
                if (czekaNaKonfigurator) {
                    liczniki->reakcjaNs += teraz - odpowiedzDoszla;
                    ++liczniki->reakcje;
                    czekaNaKonfigurator = false;
                }
                doEmulatora.nadaj(bufor, n, teraz);
            }
        }
        if (czekaj[1].revents & POLLIN) {
            const ssize_t n = ::read(emulator, bufor, sizeof bufor);
            if (n <= 0 && errno != EINTR && errno != EAGAIN)
                break;
            if (n > 0) {
                if (czekaNaOdpowiedz) {
                    liczniki->odpowiedzNs += teraz - ramkaDoszla;
                    ++liczniki->odpowiedzi;
                    czekaNaOdpowiedz = false;
                }
                czekaNaKonfigurator = false;
                doKonfiguratora.nadaj(bufor, n, teraz);
            }
        } else if (czekaj[1].revents & (POLLHUP | POLLERR)) {
            break; // the emulator has gone
        }
    }
    ::close(trzymany);
    ::close(master);
    ::close(emulator);
    return 0;
}

#include "network/PortSieciowy.h"

#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

qint64 terazMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int pozostalo(qint64 termin) {
    return int(std::max<qint64>(0, termin - terazMs()));
}

// The host's addresses, looked up on a thread of its own: the resolver has no deadline, and a
// lookup that outlives the open is left to end by itself.
struct Wyszukanie {
    std::mutex m;
    std::condition_variable cv;
    bool gotowe = false;
    int wynik = 0;
    addrinfo* adresy = nullptr;
    ~Wyszukanie() {
        if (adresy)
            freeaddrinfo(adresy);
    }
};

std::shared_ptr<Wyszukanie> wyszukaj(const QByteArray& host, const QByteArray& port) {
    auto w = std::make_shared<Wyszukanie>();
    std::thread([w, host, port] {
        addrinfo wskazowki{};
        wskazowki.ai_family = AF_UNSPEC;
        wskazowki.ai_socktype = SOCK_STREAM;
        wskazowki.ai_flags = AI_ADDRCONFIG;
        addrinfo* adresy = nullptr;
        const int wynik = getaddrinfo(host.constData(), port.constData(), &wskazowki, &adresy);
        std::lock_guard<std::mutex> blokada(w->m);
        w->wynik = wynik;
        w->adresy = adresy;
        w->gotowe = true;
        w->cv.notify_all();
    }).detach();
    return w;
}

void ustawOpcje(int g) {
    const int tak = 1;
    setsockopt(g, IPPROTO_TCP, TCP_NODELAY, &tak, sizeof tak);
    setsockopt(g, SOL_SOCKET, SO_KEEPALIVE, &tak, sizeof tak);
    // Probes after 3 s of quiet, every 2 s, three unanswered: a dead far end is found in about
    // nine seconds; data left unacknowledged ends the connection after the same time.
    const int bezczynnosc = 3, odstep = 2, proby = 3;
    setsockopt(g, IPPROTO_TCP, TCP_KEEPIDLE, &bezczynnosc, sizeof bezczynnosc);
    setsockopt(g, IPPROTO_TCP, TCP_KEEPINTVL, &odstep, sizeof odstep);
    setsockopt(g, IPPROTO_TCP, TCP_KEEPCNT, &proby, sizeof proby);
    const unsigned int potwierdzenie = PortSieciowy::CzasMartwegoPolaczeniaMs;
    setsockopt(g, IPPROTO_TCP, TCP_USER_TIMEOUT, &potwierdzenie, sizeof potwierdzenie);
}

QString opisBleduPolaczenia(int blad) {
    switch (blad) {
    case ECONNREFUSED:
        return QStringLiteral("połączenie odrzucone (pod tym portem nic nie nasłuchuje)");
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return QStringLiteral("brak drogi do tego komputera (sieć nieosiągalna)");
    case ETIMEDOUT:
        return QStringLiteral("komputer nie odpowiada");
    }
    return QString::fromLocal8Bit(std::strerror(blad));
}

} // namespace

PortSieciowy::PortSieciowy(QObject* rodzic) : PortSzeregowy(rodzic) {}

PortSieciowy::~PortSieciowy() {
    zamknijGniazdo();
}

bool PortSieciowy::otworz(const QString& urzadzenie, const UstawieniaPortu& u) {
    zamknij();
    blad_.clear();
    const std::optional<AdresSieciowy> adres = CzytajAdresSieciowy(urzadzenie, &blad_);
    if (!adres)
        return false;
    adres_ = *adres;
    tekstAdresu_ = urzadzenie;
    const qint64 termin = terazMs() + czasLaczeniaMs_;
    const qint64 koniecPonawiania = terazMs() + CzasPonawianiaZajetegoMs;
    for (;;) {
        Polaczenie p = polacz(termin);
        if (p == Polaczenie::Jest)
            p = adres_.rodzaj == RodzajLaczaSieciowego::Rfc2217 ? uzgodnijTelnet(u, termin)
                                                                : sprawdzCzyPrzyjal(termin);
        if (p == Polaczenie::Jest)
            break;
        zamknij();
        if (p == Polaczenie::Blad)
            return false;
        // Held by another client: tried again for a moment, then told.
        if (terazMs() + 100 >= std::min(koniecPonawiania, termin)) {
            blad_ = QStringLiteral("Urządzenie sieciowe jest zajęte: %1 obsługuje już innego "
                                   "klienta.")
                        .arg(tekstAdresu_);
            return false;
        }
        ::poll(nullptr, 0, 100);
    }
    odczyt_ = std::make_unique<QSocketNotifier>(gniazdo_, QSocketNotifier::Read);
    connect(odczyt_.get(), &QSocketNotifier::activated, this, [this] { gotowyDoOdczytu(); });
    zapis_ = std::make_unique<QSocketNotifier>(gniazdo_, QSocketNotifier::Write);
    zapis_->setEnabled(false);
    connect(zapis_.get(), &QSocketNotifier::activated, this, [this] {
        if (!wypchnij())
            zerwij();
    });
    blad_.clear();
    zapamietajOtwarte(urzadzenie);
    return true;
}

PortSieciowy::Polaczenie PortSieciowy::polacz(qint64 termin) {
    const QString przed = QStringLiteral("Nie można połączyć się z %1: ").arg(tekstAdresu_);
    auto w = wyszukaj(adres_.host.toUtf8(), QByteArray::number(adres_.port));
    {
        std::unique_lock<std::mutex> blokada(w->m);
        if (!w->cv.wait_for(blokada, std::chrono::milliseconds(pozostalo(termin)),
                            [&] { return w->gotowe; })) {
            blad_ = przed + QStringLiteral("nazwa %1 nie została odnaleziona w ciągu %2 s.")
                                .arg(adres_.host)
                                .arg(czasLaczeniaMs_ / 1000.0);
            return Polaczenie::Blad;
        }
    }
    if (w->wynik != 0) {
        const bool brakNazwy = w->wynik == EAI_NONAME || w->wynik == EAI_NODATA ||
                               w->wynik == EAI_FAIL || w->wynik == EAI_AGAIN;
        blad_ =
            przed + (brakNazwy
                         ? QStringLiteral("nie znaleziono komputera o nazwie %1.").arg(adres_.host)
                         : QString::fromLocal8Bit(gai_strerror(w->wynik)) + QLatin1Char('.'));
        return Polaczenie::Blad;
    }
    int ostatniBlad = ETIMEDOUT;
    for (addrinfo* a = w->adresy; a; a = a->ai_next) {
        const int g =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (g < 0) {
            ostatniBlad = errno;
            continue;
        }
        ustawOpcje(g);
        int wynik = ::connect(g, a->ai_addr, a->ai_addrlen);
        if (wynik != 0 && errno == EINPROGRESS) {
            pollfd p{g, POLLOUT, 0};
            int n;
            while ((n = ::poll(&p, 1, pozostalo(termin))) < 0 && errno == EINTR) {
            }
            if (n == 0) {
                ::close(g);
                ostatniBlad = ETIMEDOUT;
                break; // the time is up for every address
            }
            int blad = 0;
            socklen_t dlugosc = sizeof blad;
            getsockopt(g, SOL_SOCKET, SO_ERROR, &blad, &dlugosc);
            wynik = blad == 0 ? 0 : -1;
            errno = blad;
        }
        if (wynik == 0) {
            gniazdo_ = g;
            return Polaczenie::Jest;
        }
        ostatniBlad = errno;
        ::close(g);
    }
    blad_ =
        przed + (ostatniBlad == ETIMEDOUT && pozostalo(termin) == 0
                     ? QStringLiteral("brak odpowiedzi w ciągu %1 s.").arg(czasLaczeniaMs_ / 1000.0)
                     : opisBleduPolaczenia(ostatniBlad) + QLatin1Char('.'));
    return Polaczenie::Blad;
}

PortSieciowy::Polaczenie PortSieciowy::sprawdzCzyPrzyjal(qint64 termin) {
    // A single-client converter held by another accepts and closes at once (ser2net says "Port
    // already in use" first). A short look tells that from a line that is simply quiet.
    constexpr int CzasNaOdmoweMs = 100;
    const qint64 koniec = std::min(termin, terazMs() + CzasNaOdmoweMs);
    for (;;) {
        pollfd p{gniazdo_, POLLIN, 0};
        const int n = ::poll(&p, 1, pozostalo(koniec));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Polaczenie::Jest;
        // Bytes may come first ("Port already in use") and the close after them: only the
        // close tells.
        if (!pobierz())
            return Polaczenie::Zajete;
    }
}

PortSieciowy::Polaczenie PortSieciowy::uzgodnijTelnet(const UstawieniaPortu& u, qint64 termin) {
    kodek_.reset();
    doWyslania_ = KodekTelnetu::powitanie();
    bool ustawieniaWyslane = false;
    const QString przed = QStringLiteral("Serwer nie przyjął ustawień łącza: ");
    for (;;) {
        if (!wypchnij()) {
            // Reset before it said a word: a single-client server held by another, which took
            // the connection and dropped it at once (our greeting may meet the reset).
            if (errno == ECONNRESET || errno == EPIPE)
                return Polaczenie::Zajete;
            blad_ = QStringLiteral("Nie można połączyć się z %1: %2.")
                        .arg(tekstAdresu_, opisBleduPolaczenia(errno));
            return Polaczenie::Blad;
        }
        if (!pobierz())
            return Polaczenie::Zajete;
        if (kodek_.comPort() == KodekTelnetu::Zgoda::Odrzucona) {
            blad_ =
                przed +
                QStringLiteral("%1 nie steruje portem szeregowym (RFC 2217).").arg(tekstAdresu_);
            return Polaczenie::Blad;
        }
        if (kodek_.comPort() == KodekTelnetu::Zgoda::Przyjeta && !ustawieniaWyslane) {
            doWyslania_ += KodekTelnetu::ustawienia(u);
            ustawieniaWyslane = true;
            continue;
        }
        bool wszystkie = ustawieniaWyslane;
        for (quint8 p = Telnet::UstawPredkosc; p <= Telnet::UstawSterowanie; ++p)
            wszystkie = wszystkie && kodek_.zgloszone(p).has_value();
        if (wszystkie) {
            if (const std::optional<QString> nie = NieprzyjeteUstawienia(kodek_, u)) {
                blad_ = przed + *nie + QLatin1Char('.');
                return Polaczenie::Blad;
            }
            return Polaczenie::Jest;
        }
        pollfd p{gniazdo_, short(POLLIN | (doWyslania_.isEmpty() ? 0 : POLLOUT)), 0};
        const int n = ::poll(&p, 1, pozostalo(termin));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            blad_ = przed + (ustawieniaWyslane
                                 ? QStringLiteral("brak odpowiedzi na ustawienia w ciągu %1 s.")
                                 : QStringLiteral("%2 nie odpowiada na uzgadnianie RFC 2217 "
                                                  "w ciągu %1 s (może to port surowy: tcp://?)."))
                                .arg(czasLaczeniaMs_ / 1000.0)
                                .arg(tekstAdresu_);
            return Polaczenie::Blad;
        }
    }
}

bool PortSieciowy::pobierz() {
    if (gniazdo_ < 0)
        return false;
    char bufor[4096];
    for (;;) {
        const ssize_t n = ::recv(gniazdo_, bufor, sizeof bufor, MSG_DONTWAIT);
        if (n > 0) {
            // Acknowledged at once rather than by the delayed acknowledgement's timer: a far end
            // that holds its next small packet until the last one is acknowledged (Nagle's rule,
            // ser2net's default) would otherwise hold each answer of the central 40 ms. The
            // system forgets the setting after a while, so it is set again with every read.
            const int tak = 1;
            setsockopt(gniazdo_, IPPROTO_TCP, TCP_QUICKACK, &tak, sizeof tak);
            const QByteArray surowe(bufor, int(n));
            if (adres_.rodzaj == RodzajLaczaSieciowego::Rfc2217) {
                QByteArray odpowiedz;
                kodek_.przyjmij(surowe, przychodzace_, odpowiedz);
                if (!odpowiedz.isEmpty()) {
                    doWyslania_ += odpowiedz;
                    wypchnij();
                }
            } else {
                przychodzace_ += surowe;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        blad_ = n == 0 ? QStringLiteral("Połączenie z %1 zostało zamknięte przez drugą stronę.")
                             .arg(tekstAdresu_)
                       : QStringLiteral("Połączenie z %1 zostało zerwane: %2.")
                             .arg(tekstAdresu_, opisBleduPolaczenia(errno));
        return false;
    }
}

bool PortSieciowy::wypchnij() {
    while (gniazdo_ >= 0 && !doWyslania_.isEmpty()) {
        const ssize_t n = ::send(gniazdo_, doWyslania_.constData(), size_t(doWyslania_.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            doWyslania_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        const int blad = errno;
        blad_ = QStringLiteral("Połączenie z %1 zostało zerwane: %2.")
                    .arg(tekstAdresu_, opisBleduPolaczenia(blad));
        errno = blad; // for the caller, who tells a reset from other faults
        return false;
    }
    if (zapis_)
        zapis_->setEnabled(!doWyslania_.isEmpty());
    return gniazdo_ >= 0;
}

void PortSieciowy::gotowyDoOdczytu() {
    const qsizetype bylo = przychodzace_.size();
    if (!pobierz()) {
        zerwij();
        return;
    }
    if (przychodzace_.size() > bylo) {
        // Told once; what comes after waits in the socket until the bytes told of are taken, so
        // that a reader that lets a stream gather is not woken for every packet of it.
        odczyt_->setEnabled(false);
        emit daneNadeszly();
    }
}

void PortSieciowy::zerwij() {
    if (gniazdo_ < 0)
        return;
    zamknijGniazdo();
    emit zerwany();
}

void PortSieciowy::zamknijGniazdo() {
    odczyt_.reset();
    zapis_.reset();
    if (gniazdo_ >= 0)
        ::close(gniazdo_);
    gniazdo_ = -1;
    doWyslania_.clear();
}

void PortSieciowy::zamknij() {
    zamknijGniazdo();
    przychodzace_.clear();
    kodek_.reset();
}

bool PortSieciowy::oproznijBufory() {
    if (gniazdo_ < 0)
        return false;
    // What has come so far is dropped; what is on its way still comes (the far end's buffers
    // are not this side's to empty).
    if (!pobierz()) {
        przychodzace_.clear();
        zerwij();
        return false;
    }
    przychodzace_.clear();
    if (odczyt_)
        odczyt_->setEnabled(true);
    return true;
}

bool PortSieciowy::czekajNaWyslanie() {
    if (gniazdo_ < 0)
        return false;
    if (doWyslania_.isEmpty())
        return true;
    QElapsedTimer czas;
    czas.start();
    while (!doWyslania_.isEmpty() && czas.elapsed() < 1000) {
        pollfd p{gniazdo_, POLLOUT, 0};
        ::poll(&p, 1, int(1000 - czas.elapsed()));
        if (!wypchnij()) {
            zerwij();
            return false;
        }
    }
    return doWyslania_.isEmpty();
}

bool PortSieciowy::zapisz(const QByteArray& dane) {
    if (gniazdo_ < 0)
        return false;
    doWyslania_ +=
        adres_.rodzaj == RodzajLaczaSieciowego::Rfc2217 ? KodekTelnetu::koduj(dane) : dane;
    if (!wypchnij()) {
        zerwij();
        return false;
    }
    return true;
}

bool PortSieciowy::czytaj(QByteArray& dane) {
    if (gniazdo_ < 0)
        return false;
    const bool jest = pobierz();
    if (odczyt_)
        odczyt_->setEnabled(true);
    const bool cos = !przychodzace_.isEmpty();
    dane += przychodzace_;
    przychodzace_.clear();
    if (!jest) {
        zerwij();
        return cos;
    }
    return true;
}

#include "network/PortSieciowy.h"

#include "link/StopLinii.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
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

std::atomic<PortSieciowy::Wyszukiwanie> wyszukiwanie{&::getaddrinfo};

std::shared_ptr<Wyszukanie> wyszukaj(const QByteArray& host, const QByteArray& port) {
    auto w = std::make_shared<Wyszukanie>();
    const PortSieciowy::Wyszukiwanie funkcja = wyszukiwanie.load();
    std::thread([w, host, port, funkcja] {
        addrinfo wskazowki{};
        wskazowki.ai_family = AF_UNSPEC;
        wskazowki.ai_socktype = SOCK_STREAM;
        wskazowki.ai_flags = AI_ADDRCONFIG;
        addrinfo* adresy = nullptr;
        const int wynik = funkcja(host.constData(), port.constData(), &wskazowki, &adresy);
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

// What a server said before it closed the connection, as one line of text for the user (ser2net:
// "Device open failure: Value or file not found"); empty when it said nothing readable.
QString slowaSerwera(const QByteArray& dane) {
    constexpr int NajwiecejZnakow = 200;
    QString tekst = QString::fromUtf8(dane.left(4 * NajwiecejZnakow));
    for (QChar& z : tekst)
        if (!z.isPrint())
            z = QLatin1Char(' ');
    tekst = tekst.simplified();
    if (tekst.size() > NajwiecejZnakow)
        tekst = tekst.left(NajwiecejZnakow) + QStringLiteral("…");
    return tekst;
}

} // namespace

void PortSieciowy::ustawWyszukiwanie(Wyszukiwanie w) {
    wyszukiwanie.store(w ? w : &::getaddrinfo);
}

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
        if (czekaj(-1, 0, terazMs() + 100) == Czekanie::Zatrzymane) {
            przerwane();
            return false;
        }
    }
    return otwarte(urzadzenie);
}

bool PortSieciowy::otworzPolaczone(int gniazdo, const QString& urzadzenie,
                                   const UstawieniaPortu& u) {
    zamknij();
    blad_.clear();
    const std::optional<AdresSieciowy> adres = CzytajAdresSieciowy(urzadzenie, &blad_);
    if (!adres) {
        ::close(gniazdo);
        return false;
    }
    adres_ = *adres;
    tekstAdresu_ = urzadzenie;
    gniazdo_ = gniazdo;
    ::fcntl(gniazdo_, F_SETFL, ::fcntl(gniazdo_, F_GETFL) | O_NONBLOCK);
    ::fcntl(gniazdo_, F_SETFD, FD_CLOEXEC);
    if (adres_.rodzaj == RodzajLaczaSieciowego::Rfc2217) {
        const Polaczenie p = uzgodnijTelnet(u, terazMs() + czasLaczeniaMs_);
        if (p != Polaczenie::Jest) {
            if (p == Polaczenie::Zajete)
                blad_ = QStringLiteral("Urządzenie sieciowe jest zajęte: %1 obsługuje już "
                                       "innego klienta.")
                            .arg(tekstAdresu_);
            zamknij();
            return false;
        }
    }
    return otwarte(urzadzenie);
}

bool PortSieciowy::otwarte(const QString& urzadzenie) {
    odczyt_ = std::make_unique<QSocketNotifier>(gniazdo_, QSocketNotifier::Read);
    connect(odczyt_.get(), &QSocketNotifier::activated, this, [this] { gotowyDoOdczytu(); });
    zapis_ = std::make_unique<QSocketNotifier>(gniazdo_, QSocketNotifier::Write);
    zapis_->setEnabled(!doWyslania_.isEmpty());
    connect(zapis_.get(), &QSocketNotifier::activated, this, [this] {
        if (!wypchnij())
            zerwij();
    });
    blad_.clear();
    zapamietajOtwarte(urzadzenie);
    return true;
}

PortSieciowy::Polaczenie PortSieciowy::przerwane() {
    blad_ = QStringLiteral("Łączenie z %1 przerwane.").arg(tekstAdresu_);
    return Polaczenie::Blad;
}

PortSieciowy::Czekanie PortSieciowy::czekaj(int fd, short zdarzenia, qint64 termin) {
    const StopLinii* s = stop();
    for (;;) {
        if (Podniesiony(s))
            return Czekanie::Zatrzymane;
        pollfd p[2];
        nfds_t ile = 0;
        if (fd >= 0)
            p[ile++] = {fd, zdarzenia, 0};
        const int fdStopu = s ? s->deskryptor() : -1;
        if (fdStopu >= 0)
            p[ile++] = {fdStopu, POLLIN, 0};
        int ms = pozostalo(termin);
        // A stop with no descriptor of its own is looked at now and then.
        if (s && fdStopu < 0)
            ms = std::min(ms, 50);
        const int n = ::poll(p, ile, ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (Podniesiony(s))
            return Czekanie::Zatrzymane;
        // A poll() that failed is left to the socket's own call to tell why.
        if (n < 0 || (fd >= 0 && p[0].revents != 0))
            return Czekanie::Gotowe;
        if (terazMs() >= termin)
            return Czekanie::CzasMinal;
    }
}

PortSieciowy::Polaczenie PortSieciowy::polacz(qint64 termin) {
    const QString przed = QStringLiteral("Nie można połączyć się z %1: ").arg(tekstAdresu_);
    auto w = wyszukaj(adres_.host.toUtf8(), QByteArray::number(adres_.port));
    {
        // In slices: the resolver has no descriptor to poll beside the stop's.
        constexpr int PlasterMs = 50;
        std::unique_lock<std::mutex> blokada(w->m);
        while (!w->gotowe) {
            if (Podniesiony(stop()))
                return przerwane();
            const int ms = std::min(pozostalo(termin), PlasterMs);
            if (ms == 0) {
                blad_ = przed + QStringLiteral("nazwa %1 nie została odnaleziona w ciągu %2 s.")
                                    .arg(adres_.host)
                                    .arg(czasLaczeniaMs_ / 1000.0);
                return Polaczenie::Blad;
            }
            w->cv.wait_for(blokada, std::chrono::milliseconds(ms));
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
            const Czekanie c = czekaj(g, POLLOUT, termin);
            if (c != Czekanie::Gotowe) {
                ::close(g);
                if (c == Czekanie::Zatrzymane)
                    return przerwane();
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
    // already in use" first). A short look tells that from a line that is simply quiet, and from
    // one that streams: what came meanwhile stays for the first read.
    const qint64 koniec = std::min(termin, terazMs() + czasNaOdmoweMs_);
    for (;;) {
        switch (czekaj(gniazdo_, POLLIN, koniec)) {
        case Czekanie::Zatrzymane:
            return przerwane();
        case Czekanie::CzasMinal:
            return Polaczenie::Jest;
        case Czekanie::Gotowe:
            break;
        }
        // Bytes may come first ("Port already in use") and the close after them: only the
        // close tells.
        if (const std::optional<Polaczenie> wynik = pobierzPrzyOtwarciu())
            return *wynik;
        if (terazMs() >= koniec)
            return Polaczenie::Jest;
    }
}

std::optional<PortSieciowy::Polaczenie> PortSieciowy::pobierzPrzyOtwarciu() {
    switch (pobierz()) {
    case Pobranie::Zamkniete:
        return zamknietePrzyOtwarciu();
    case Pobranie::Blad:
        return Polaczenie::Blad;
    case Pobranie::Jest:
        break;
    }
    return std::nullopt;
}

PortSieciowy::Polaczenie PortSieciowy::zamknietePrzyOtwarciu() {
    // What was on its way before the close or the reset is still there to read.
    pobierz();
    const QString slowa = slowaSerwera(przychodzace_);
    przychodzace_.clear();
    // A server held by another client says so (ser2net: the port's one connection is taken, or
    // another of its ports has the device), or says nothing; anything else is its own reason (a
    // device it cannot open), which no waiting mends.
    if (slowa.isEmpty() || slowa.startsWith(QLatin1String("Port already in use")) ||
        slowa.startsWith(QLatin1String("Port's device already in use")))
        return Polaczenie::Zajete;
    blad_ = QStringLiteral("Nie można połączyć się z %1: serwer zamknął połączenie ze słowami "
                           "„%2”.")
                .arg(tekstAdresu_, slowa);
    return Polaczenie::Blad;
}

PortSieciowy::Polaczenie PortSieciowy::uzgodnijTelnet(const UstawieniaPortu& u, qint64 termin) {
    kodek_.reset();
    doWyslania_ = KodekTelnetu::powitanie();
    bool ustawieniaWyslane = false;
    const QString przed = QStringLiteral("Serwer nie przyjął ustawień łącza: ");
    const auto brakOdpowiedzi = [&] {
        const double sekund = czasLaczeniaMs_ / 1000.0;
        blad_ =
            przed + (ustawieniaWyslane
                         ? QStringLiteral("brak odpowiedzi na ustawienia w ciągu %1 s.").arg(sekund)
                         : QStringLiteral("%1 nie odpowiada na uzgadnianie RFC 2217 w ciągu "
                                          "%2 s (może to port surowy: tcp://?).")
                               .arg(tekstAdresu_)
                               .arg(sekund));
        return Polaczenie::Blad;
    };
    for (;;) {
        // Every turn looks at the stop and the deadline: a server that keeps talking (a flood,
        // options without end) must not hold the open past its limit.
        if (Podniesiony(stop()))
            return przerwane();
        if (terazMs() >= termin)
            return brakOdpowiedzi();
        if (!wypchnij()) {
            // Reset before it said a word: a single-client server held by another, which took
            // the connection and dropped it at once (our greeting may meet the reset).
            if (errno == ECONNRESET || errno == EPIPE)
                return zamknietePrzyOtwarciu();
            blad_ = QStringLiteral("Nie można połączyć się z %1: %2.")
                        .arg(tekstAdresu_, opisBleduPolaczenia(errno));
            return Polaczenie::Blad;
        }
        if (const std::optional<Polaczenie> wynik = pobierzPrzyOtwarciu())
            return *wynik;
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
        switch (czekaj(gniazdo_, short(POLLIN | (doWyslania_.isEmpty() ? 0 : POLLOUT)), termin)) {
        case Czekanie::Zatrzymane:
            return przerwane();
        case Czekanie::CzasMinal:
            return brakOdpowiedzi();
        case Czekanie::Gotowe:
            break;
        }
    }
}

PortSieciowy::Pobranie PortSieciowy::pobierz() {
    if (gniazdo_ < 0)
        return Pobranie::Blad;
    const auto zaDuzo = [this] {
        przychodzace_.clear();
        blad_ = QStringLiteral("Centrala pod adresem %1 przysyła więcej danych, niż mieści bufor "
                               "(%2 KiB); połączenie zostało zamknięte.")
                    .arg(tekstAdresu_)
                    .arg(najwiecejWBuforze_ / 1024);
        return Pobranie::Blad;
    };
    char bufor[4096];
    for (qsizetype pobrane = 0; pobrane < NajwiecejNaRaz;) {
        // Never more than a byte past the bound: that byte tells the far end sends too much. A
        // telnet byte gives at most one byte of the line.
        const qsizetype miejsce =
            std::max<qsizetype>(0, najwiecejWBuforze_ - przychodzace_.size() + 1);
        const ssize_t n = ::recv(gniazdo_, bufor,
                                 size_t(std::min<qsizetype>(sizeof bufor, miejsce)), MSG_DONTWAIT);
        if (n > 0) {
            pobrane += n;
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
                    // Answers the far end does not take count against the same bound.
                    if (doWyslania_.size() > najwiecejWBuforze_)
                        return zaDuzo();
                }
            } else {
                przychodzace_ += surowe;
            }
            if (przychodzace_.size() > najwiecejWBuforze_)
                return zaDuzo();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Pobranie::Jest;
        const int blad = n < 0 ? errno : 0;
        blad_ = n == 0 ? QStringLiteral("Połączenie z %1 zostało zamknięte przez drugą stronę.")
                             .arg(tekstAdresu_)
                       : QStringLiteral("Połączenie z %1 zostało zerwane: %2.")
                             .arg(tekstAdresu_, opisBleduPolaczenia(blad));
        return n == 0 || blad == ECONNRESET ? Pobranie::Zamkniete : Pobranie::Blad;
    }
    // More may wait: the next wake takes it.
    return Pobranie::Jest;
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
    if (pobierz() != Pobranie::Jest) {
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
    if (pobierz() != Pobranie::Jest) {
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
    const qint64 termin = terazMs() + 1000;
    while (!doWyslania_.isEmpty()) {
        if (czekaj(gniazdo_, POLLOUT, termin) != Czekanie::Gotowe)
            return false; // the time is up, or the stop raised: not everything went
        if (!wypchnij()) {
            zerwij();
            return false;
        }
    }
    return true;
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
    const bool jest = pobierz() == Pobranie::Jest;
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

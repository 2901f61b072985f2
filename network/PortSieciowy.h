#pragma once
// The line to a central behind a serial-to-network converter or ser2net: a TCP connection, raw
// or telnet with COM-PORT-CONTROL (RFC 2217), under the same interface as the serial port. The
// central gets the same bytes; only the way they travel differs.
//
// The port lives on the thread of whoever owns the line (the engine's): opening connects there,
// within CzasLaczeniaMs, and reading is woken by the socket's notifier. A connection the far end
// closes, or that goes quiet under the keepalive, is reported as a pulled cable (zerwany()).

#include "link/Port.h"
#include "network/AdresSieciowy.h"
#include "network/Telnet.h"

#include <QSocketNotifier>
#include <memory>
#include <optional>

struct addrinfo;

class PortSieciowy : public PortSzeregowy {
    Q_OBJECT
public:
    explicit PortSieciowy(QObject* rodzic = nullptr);
    ~PortSieciowy() override;

    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override;
    void zamknij() override;
    bool otwarty() const override { return gniazdo_ >= 0; }
    bool oproznijBufory() override;
    bool czekajNaWyslanie() override;
    bool zapisz(const QByteArray& dane) override;
    bool czytaj(QByteArray& dane) override;
    qint64 dostepne() const override { return przychodzace_.size(); }
    int zapasCzasuMs() const override { return adres_.zapasMs; }
    QString opisBledu() const override { return blad_; }
    // The address last opened, as it was given (kept after the line is closed or lost): the
    // messages of a line that failed name it.
    QString adres() const { return tekstAdresu_; }

    // The open's steps after the connection, on a socket already connected to the far end (one
    // end of a socket pair, an accepted connection): the telnet negotiation, or for a raw line
    // nothing more (whoever hands the socket over knows it is served). The port owns the socket
    // from then on, whatever the outcome.
    bool otworzPolaczone(int gniazdo, const QString& urzadzenie, const UstawieniaPortu& ustawienia);

    // How long an open may take in all: the name, the connection, the telnet negotiation.
    static constexpr int CzasLaczeniaMs = 5000;
    // A converter that serves one client at a time and is held by another accepts and closes
    // at once; the open tries again for this long (a connection just closed by this program
    // may still hold it for a moment) before it says the device is busy.
    static constexpr int CzasPonawianiaZajetegoMs = 1000;
    // The far end's silence that counts as a lost connection: keepalive probes unanswered and
    // data left unacknowledged for about this long.
    static constexpr int CzasMartwegoPolaczeniaMs = 10000;

    // The most the port holds of what came and was not yet taken, and of what waits to go out:
    // a read-back's dump and a names run's answers are a few kilobytes. A far end that sends
    // more than that (a flood, a loop of options to answer) ends the connection.
    static constexpr qsizetype NajwiecejWBuforze = 1024 * 1024;
    // The most taken from the socket at one wake: the thread goes back to its events and its
    // deadlines between two pieces of a stream.
    static constexpr qsizetype NajwiecejNaRaz = 64 * 1024;

    // The open's limit (tests shorten it).
    void ustawCzasLaczenia(int ms) { czasLaczeniaMs_ = ms; }
    // How long a raw connection is watched, once accepted, for a converter that closes it
    // because another client holds the device. Short, since every open of a quiet line waits it
    // whole; tests that must see the refusal on a loaded machine lengthen it.
    static constexpr int CzasNaOdmoweMs = 100;
    void ustawCzasNaOdmowe(int ms) { czasNaOdmoweMs_ = ms; }
    // The buffers' bound (the fuzz target lowers it to reach it with short inputs).
    void ustawNajwiecejWBuforze(qsizetype bajtow) { najwiecejWBuforze_ = bajtow; }

    // How the name is looked up: getaddrinfo(), or for a test a resolver of its own (one that
    // never answers). Called on a thread of its own; the pointer is taken when a lookup starts.
    using Wyszukiwanie = int (*)(const char* host, const char* port, const addrinfo* wskazowki,
                                 addrinfo** wynik);
    static void ustawWyszukiwanie(Wyszukiwanie w);

private:
    enum class Polaczenie { Jest, Zajete, Blad };
    Polaczenie polacz(qint64 termin);
    Polaczenie uzgodnijTelnet(const UstawieniaPortu& u, qint64 termin);
    Polaczenie sprawdzCzyPrzyjal(qint64 termin);
    // The far end closed the connection while it was being opened: busy, or its own reason.
    Polaczenie zamknietePrzyOtwarciu();
    // A read during the open: nothing when it goes on, or how the open ends (the far end closed,
    // or the socket failed).
    std::optional<Polaczenie> pobierzPrzyOtwarciu();
    Polaczenie przerwane();
    bool otwarte(const QString& urzadzenie);

    // Jest: what the socket had is taken (or a wake's worth of it). Zamkniete: the far end
    // closed or reset the connection. Blad: any other fault, or more than the buffer holds.
    // Unless Jest, blad_ says what happened.
    enum class Pobranie { Jest, Zamkniete, Blad };
    Pobranie pobierz();
    // A wait in poll() for events of a socket (none, fd < 0: only the time), until termin; the
    // stop ends it.
    enum class Czekanie { Gotowe, CzasMinal, Zatrzymane };
    Czekanie czekaj(int fd, short zdarzenia, qint64 termin);
    bool wypchnij();
    void zerwij();
    void zamknijGniazdo();
    void gotowyDoOdczytu();

    AdresSieciowy adres_;
    QString tekstAdresu_;
    int gniazdo_ = -1;
    int czasLaczeniaMs_ = CzasLaczeniaMs;
    int czasNaOdmoweMs_ = CzasNaOdmoweMs;
    qsizetype najwiecejWBuforze_ = NajwiecejWBuforze;
    KodekTelnetu kodek_;
    QByteArray przychodzace_;
    QByteArray doWyslania_;
    QString blad_;
    std::unique_ptr<QSocketNotifier> odczyt_;
    std::unique_ptr<QSocketNotifier> zapis_;
};

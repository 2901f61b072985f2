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

    // How long an open may take in all: the name, the connection, the telnet negotiation.
    static constexpr int CzasLaczeniaMs = 5000;
    // A converter that serves one client at a time and is held by another accepts and closes
    // at once; the open tries again for this long (a connection just closed by this program
    // may still hold it for a moment) before it says the device is busy.
    static constexpr int CzasPonawianiaZajetegoMs = 1000;
    // The far end's silence that counts as a lost connection: keepalive probes unanswered and
    // data left unacknowledged for about this long.
    static constexpr int CzasMartwegoPolaczeniaMs = 10000;

    // The open's limit (tests shorten it).
    void ustawCzasLaczenia(int ms) { czasLaczeniaMs_ = ms; }

private:
    enum class Polaczenie { Jest, Zajete, Blad };
    Polaczenie polacz(qint64 termin);
    Polaczenie uzgodnijTelnet(const UstawieniaPortu& u, qint64 termin);
    Polaczenie sprawdzCzyPrzyjal(qint64 termin);
    // Takes what the socket has; false when the connection has ended (blad_ says how).
    bool pobierz();
    bool wypchnij();
    void zerwij();
    void zamknijGniazdo();
    void gotowyDoOdczytu();

    AdresSieciowy adres_;
    QString tekstAdresu_;
    int gniazdo_ = -1;
    int czasLaczeniaMs_ = CzasLaczeniaMs;
    KodekTelnetu kodek_;
    QByteArray przychodzace_;
    QByteArray doWyslania_;
    QString blad_;
    std::unique_ptr<QSocketNotifier> odczyt_;
    std::unique_ptr<QSocketNotifier> zapis_;
};

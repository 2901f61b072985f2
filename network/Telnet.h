#pragma once
// Telnet as a serial-over-network server speaks it with the COM-PORT-CONTROL option: the line's
// bytes with every 0xFF doubled, option negotiation, and the subnegotiations that set the far
// end's serial port and report what it was set to.
//
// The client asks for COM-PORT-CONTROL and nothing else: every other option the server offers
// or asks for is refused. The decoder keeps its state between reads, so a sequence split across
// two reads (IAC at the end of one, its second byte at the start of the next) is taken whole.

#include "link/Port.h"

#include <QByteArray>
#include <array>
#include <optional>

namespace Telnet {
constexpr quint8 IAC = 255;
constexpr quint8 DONT = 254;
constexpr quint8 DO = 253;
constexpr quint8 WONT = 252;
constexpr quint8 WILL = 251;
constexpr quint8 SB = 250;
constexpr quint8 SE = 240;
constexpr quint8 ComPortOption = 44;

// COM-PORT-CONTROL commands of the client; the server answers each with its code + 100.
constexpr quint8 UstawPredkosc = 1;
constexpr quint8 UstawBityDanych = 2;
constexpr quint8 UstawParzystosc = 3;
constexpr quint8 UstawBityStopu = 4;
constexpr quint8 UstawSterowanie = 5;
constexpr quint8 OdpowiedzSerwera = 100;

// The longest subnegotiation kept; a longer one is some other option's or garbage, dropped.
constexpr int NajdluzszaPodnegocjacja = 32;
} // namespace Telnet

class KodekTelnetu {
public:
    enum class Zgoda { Nieznana, Przyjeta, Odrzucona };

    // The line's bytes as they go on the wire: 0xFF doubled.
    static QByteArray koduj(const QByteArray& dane);
    // What the client says when it connects: it will control the far end's serial port.
    static QByteArray powitanie();
    // The line settings as COM-PORT-CONTROL commands: speed, data bits, parity, stop bits, no
    // flow control.
    static QByteArray ustawienia(const UstawieniaPortu& u);
    // The value a command carries for these settings, as the server is to report it back.
    static QByteArray wartoscUstawienia(quint8 polecenie, const UstawieniaPortu& u);

    // Takes bytes from the wire: the line's bytes are appended to dane, and what the client must
    // answer (refusals of options) to odpowiedz.
    void przyjmij(const QByteArray& surowe, QByteArray& dane, QByteArray& odpowiedz);

    // What the server said of COM-PORT-CONTROL.
    Zgoda comPort() const { return comPort_; }
    // The value the server last reported for a setting command (1..5); nothing until it has.
    std::optional<QByteArray> zgloszone(quint8 polecenie) const;
    // Forgets the reported values (before settings are sent anew).
    void zapomnijZgloszone();
    void reset() { *this = KodekTelnetu(); }

private:
    enum class Stan { Dane, Iac, Opcja, Podnegocjacja, PodnegocjacjaIac };
    void opcja(quint8 czasownik, quint8 opcja, QByteArray& odpowiedz);
    void podnegocjacja();

    Stan stan_ = Stan::Dane;
    quint8 czasownik_ = 0;
    QByteArray sb_;
    bool sbZaDluga_ = false;
    Zgoda comPort_ = Zgoda::Nieznana;
    std::array<std::optional<QByteArray>, 6> zgloszone_{};
};

// The settings the server reported back, compared with those asked for: nothing when it took
// them all, else the user's words for what it did not take ("prędkość 2400 b/s (serwer: 9600)").
std::optional<QString> NieprzyjeteUstawienia(const KodekTelnetu& kodek, const UstawieniaPortu& u);

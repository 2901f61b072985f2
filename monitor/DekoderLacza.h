#pragma once
// What went over the serial line, grouped into frames and read: the program's frames to the
// central (255, command, address, bytes, additive checksum) and to the REZO-16 terminal (STX ...
// ETX), and the answers to each (the poll's state, the number, the acknowledgements, the records
// of the configuration dump, the terminal's "+"). The byte stream comes in pieces as the port
// delivers it; the decoder keeps a frame open until the protocol says it is whole, the other
// direction starts, or a wait ends without an answer. A frame that carries a name has no fixed
// length (a long name is sent whole), so it ends where the program stops sending and waits.

#include <QByteArray>
#include <QString>
#include <functional>

enum class KierunekRamki : quint8 {
    Wyslana,  // the program to the central or the terminal
    Odebrana, // from the line
    Zdarzenie, // no bytes: a wait that ended without an answer
    Odrzucona  // bytes the link threw away unread before its next frame
};

struct RamkaLacza {
    qint64 ms = 0; // since the first byte the monitor saw
    KierunekRamki kierunek = KierunekRamki::Wyslana;
    QByteArray bajty;
    QString znaczenie;
    int rozkaz = -1; // the command, or the command answered; -1 when none
    int numer = -1;  // block, record or name index; -1 when none
    int suma = -1;   // the checksum carried; -1 when the frame has none
    bool sumaDobra = true;
    bool blad = false;    // a fault: wrong checksum, refusal, time-out, gap, bytes out of frame
    bool pytanie = false; // part of the one-second poll
};

// Bytes in hex, two upper-case digits each, separated by spaces.
QString BajtySzesnastkowo(const QByteArray& bajty);

class DekoderLacza {
public:
    // The two lengths of a whole dump, as the read-back accepts it; after its closing record a
    // dump is padded with zeros up to one of them.
    static constexpr qint64 DlugoscZrzutuKrotkiego = 6761;
    static constexpr qint64 DlugoscZrzutuDlugiego = 6901;
    // How long the program waits for an answer from the central and from the terminal; a longer
    // pause before an answer or inside a frame is a gap.
    static constexpr qint64 CzasOdpowiedziCentraliMs = 1000;
    static constexpr qint64 CzasOdpowiedziTerminalaMs = 500;
    // The longest frame kept whole: a line that streams (noise, a flood over the network) is
    // cut into frames of this size, so that no row of the monitor grows without end.
    static constexpr qsizetype NajwiecejBajtowRamki = 4096;

    explicit DekoderLacza(std::function<void(RamkaLacza&&)> gotowa) : gotowa_(std::move(gotowa)) {}

    void wyslano(qint64 ms, const QByteArray& bajty);
    void odebrano(qint64 ms, const QByteArray& bajty);
    void czasMinal(qint64 ms);
    void odrzucono(qint64 ms, const QByteArray& bajty);
    // Closes whatever frame is still open, as far as it came.
    void domknij();
    // Forgets everything, the time base included.
    void wyczysc();

private:
    enum class Kontekst {
        Brak,          // nothing asked: whatever comes is unasked for
        Pytanie,       // poll (34)
        Numer,         // identification (36)
        Potwierdzenie, // a frame 48..57, answered by two bytes
        Zrzut,         // command 64: the dump's records
        PoZrzucie,     // the dump's closing record came
        Terminal,      // a terminal frame: any characters up to ETX
    };
    struct Otwarta {
        QByteArray bajty;
        qint64 poczatek = 0;
        qint64 ostatni = 0;
        qint64 przerwa = 0; // the longest pause inside it, or before it (an answer)
        // How far a poll's answer has been read without deciding: each new byte goes on from
        // there instead of reading the whole answer again.
        qsizetype przeczytane = 0;
        bool otwarta() const { return !bajty.isEmpty(); }
    };

    qint64 wzgledny(qint64 ms);
    void bajtWyslany(qint64 ms, quint8 b);
    void bajtOdebrany(qint64 ms, quint8 b);
    void zamknijWyslana(bool cala);
    // Closes the open frame to the central where the program stopped sending: a name frame is
    // whole when its last byte is the checksum of those before it.
    void zamknijWyslanaNaKoncu();
    void zamknijOdebrana(bool cala);
    bool wyslanaCala() const;
    bool odebranaCala();
    void wyslij(RamkaLacza&& r, const Otwarta& o, KierunekRamki k);
    qint64 limit() const;

    std::function<void(RamkaLacza&&)> gotowa_;
    qint64 poczatek_ = -1;
    Otwarta wyj_, wej_;
    bool wejPoza_ = false; // the open incoming bytes came before the answer's start
    qint64 ostatnioWyslano_ = -1;
    qint64 ostatnioOdebrano_ = -1;
    bool oczekiwanaOdpowiedz_ = false; // a frame went out and nothing has come since
    Kontekst kontekst_ = Kontekst::Brak;
    int rozkaz_ = -1; // the command being answered
    qint64 zrzutBajtow_ = 0; // bytes received since the last request for the dump
};

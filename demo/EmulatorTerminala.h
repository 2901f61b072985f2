#pragma once
// The REZO-16 text terminal on its own pseudo-terminal, as the names transfer sees it: it takes
// the frames STX .. ETX, checks their checksums, records them and answers each with a text and
// an ETX ("+" takes the frame, "-" refuses it). The answers can be scripted frame by frame: a
// refusal three times and then "+", silence from some frame on, an answer that comes late, with
// garbage before it or surplus bytes after it, or in single bytes; and the cable can be pulled.

#include "demo/Pty.h"
#include "demo/TempoLinii.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <functional>
#include <memory>
#include <optional>

class EmulatorTerminala : public QObject {
    Q_OBJECT
public:
    struct Odpowiedz {
        QByteArray tresc = "+"; // sent before the ETX
        bool milczy = false;    // nothing at all
        int opoznienieMs = 0;   // the answer goes out this late

        static Odpowiedz przyjmij() { return {}; }
        static Odpowiedz odrzuc() { return {"-", false, 0}; }
        static Odpowiedz milcz() { return {{}, true, 0}; }
        static Odpowiedz pozno(int ms, QByteArray tresc = "+") { return {tresc, false, ms}; }
    };

    // On a pseudo-terminal of its own.
    explicit EmulatorTerminala(QObject* rodzic = nullptr);
    // On a line another owns (shared with the central): bytes come in through przyjmij().
    EmulatorTerminala(Pty* linia, QObject* rodzic);
    void podlacz(Pty* linia) {
        pty_ = linia;
        bufor_.clear();
        tempo_.wyczysc();
    }
    void przyjmij(const QByteArray& dane) { tempo_.przychodzi(dane); }
    // Bytes take their time on the line, both ways, as at this speed with 10 bits a byte (start,
    // 8 data, stop); 0 for an instant line.
    void ustawTempo(int predkosc) { tempo_.ustaw(TempoLinii::NaBajt(predkosc, 10)); }

    QString sciezkaUrzadzenia() const { return pty_ ? pty_->sciezkaUrzadzenia() : QString(); }
    bool dziala() const { return pty_ && pty_->dziala(); }

    // How it answers: a scripted answer first, then the queue (one answer a frame, in turn),
    // then the default; and nothing at all from frame milczPoRamce on (0-based).
    std::function<std::optional<Odpowiedz>(int numer, const QByteArray& ramka)> skrypt;
    QQueue<Odpowiedz> kolejka;
    Odpowiedz domyslna;
    int milczPoRamce = -1;
    // What every answer carries besides: line noise before it (no ETX in it), bytes after its
    // ETX; and it goes out one byte a write, this many milliseconds apart (0: each byte on a
    // later pass of the event loop; -1: whole).
    QByteArray smieciPrzedOdpowiedzia;
    QByteArray nadmiarPoOdpowiedzi;
    int poJednymBajcieMs = -1;
    // The cable is pulled when the frame with this number (0-based) comes, instead of an answer.
    int zerwijPrzyRamce = -1;

    // What it got.
    QList<QByteArray> ramki; // every frame, STX to ETX
    int bledneSumy = 0;
    QByteArray smieci; // bytes outside any frame

    void zerwijPolaczenie() {
        if (pty_)
            pty_->zamknij();
    }
    bool ustawieniaLinii(termios& ustawienia) const {
        return pty_ && pty_->ustawieniaLinii(ustawienia);
    }

signals:
    void ramkaOdebrana(const QByteArray& ramka);

private:
    void dane(const QByteArray& dane);
    void odpowiedz(int numer, const QByteArray& ramka);
    void wyslij(const QByteArray& odp, int poJednymBajcieMs);
    std::unique_ptr<Pty> wlasna_;
    Pty* pty_ = nullptr;
    QByteArray bufor_;
    TempoLinii tempo_;
};

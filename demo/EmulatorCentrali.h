#pragma once
// The DIZ-256 central as the configurator sees it over the serial line, on a pseudo-terminal.
// It takes the configurator's frames, checks their checksums, records them and answers as a
// central would: the poll, the identification, the acknowledgements of the configuration and
// name frames, and the dump of the configuration it keeps, into which it has stored what the
// download and the names run brought. Named failure modes let a test make it silent, refuse a
// frame, answer late, send garbage first or surplus bytes after, split an answer into single
// bytes, or pull the cable when a frame comes or part-way through an answer.

#include "demo/Pty.h"
#include "demo/TempoLinii.h"
#include "demo/Zrzut.h"
#include "model/Model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class EmulatorCentrali : public QObject {
    Q_OBJECT
public:
    // On a pseudo-terminal of its own.
    explicit EmulatorCentrali(QObject* rodzic = nullptr);
    // On a line another owns (shared with the terminal): its bytes come in through przyjmij()
    // and the answers go out on it. podlacz() moves it onto another line (nullptr: none), and
    // whatever was on its way on the old one is dropped.
    EmulatorCentrali(Pty* linia, QObject* rodzic);
    void podlacz(Pty* linia);
    void przyjmij(const QByteArray& dane) { odebrane(dane); }

    QString sciezkaUrzadzenia() const { return pty_ ? pty_->sciezkaUrzadzenia() : QString(); }
    bool dziala() const { return pty_ && pty_->dziala(); }

    // How it answers.
    bool trybPobierania = false; // the central is in download mode
    bool milczy = false;         // answers nothing at all
    QByteArray numer = "0127";   // four characters of the identification answer
    int milczPoRamce = -1;       // answers nothing from the frame with this number on (0-based)
    int odrzucRamke = -1;        // acknowledges the frame with this number with a wrong code
    QByteArray smieciPrzedOdpowiedzia; // bytes sent before every answer
    int opoznienieMs = 0;              // every answer goes out this many milliseconds late
    // The configuration dump sent for command 64: these very bytes when set, else the dump of
    // konfiguracja in the form opcjeZrzutu names.
    std::optional<QByteArray> zrzut;
    OpcjeZrzutu opcjeZrzutu;

    // What the central keeps: a blank central (empty module lists) unless a test sets another.
    // A configuration, name or numbers frame goes into it when its checksum is right, its index
    // names a record and the central acknowledges it with its own code (the answer may still be
    // late, garbled or cut short on the way); a frame refused, left unanswered or met by a pulled
    // cable is not kept. The executive-module list never comes over the line: it stays as set.
    Konfiguracja konfiguracja = centralaFabryczna();
    int zapisaneRamki = 0; // frames stored into konfiguracja

    // More faults. Surplus bytes after every answer, sent with it.
    QByteArray nadmiarPoOdpowiedzi;
    // The answer goes out one byte a write, this many milliseconds apart (0: each byte on a
    // later pass of the event loop); -1 sends it whole.
    int poJednymBajcieMs = -1;
    // Which answers the garbage, the surplus, the delay and the single bytes touch (by frame
    // number and command); every answer when not set.
    std::function<bool(int numer, quint8 rozkaz)> zaklocaj;
    // The cable is pulled when the frame with this number comes, instead of its answer.
    int zerwijPrzyRamce = -1;
    // Frames refused besides odrzucRamke: acknowledged with a wrong code and not kept.
    std::function<bool(int numer, const QByteArray& ramka)> odrzucaj;
    // Answers that go out with their last byte damaged (the checksum of the identification, the
    // repeated command of an acknowledgement); what the frame brought is kept all the same.
    // Not the dump: see uszkodzonyRekordZrzutu.
    std::function<bool(int numer, const QByteArray& ramka)> psujOdpowiedz;
    // The dump's record with this number (from 1) goes out with its code damaged; 0: none.
    std::function<int()> uszkodzonyRekordZrzutu;
    // Only this many bytes of the next answer go out, then the cable is pulled.
    int zerwijPoBajtach = -1;

    // Bytes take their time on the line, both ways, as at this speed with 11 bits a byte
    // (start, 8 data, parity, stop); 0 for an instant line.
    void ustawTempo(int predkosc);

    // What it got.
    QList<QByteArray> ramki; // every complete frame, in order (the last najwiecejRamek of them)
    int najwiecejRamek = -1; // -1: every frame is kept
    int bledneSumy = 0;      // frames whose checksum was wrong

    void wyslij(const QByteArray& dane) {
        if (pty_)
            pty_->wyslij(dane);
    }
    void zerwijPolaczenie() {
        if (pty_)
            pty_->zamknij();
    }
    // How the configurator has set the line up (only while it holds the port open).
    bool ustawieniaLinii(termios& ustawienia) const {
        return pty_ && pty_->ustawieniaLinii(ustawienia);
    }

    // The length of a frame that starts with 255, this command; 0 for an unknown command.
    static int dlugoscRamki(quint8 rozkaz);
    // The additive checksum of a whole frame is right.
    static bool sumaPrawidlowa(const QByteArray& ramka);
    // A central as it comes: nothing configured, both module lists empty.
    static Konfiguracja centralaFabryczna();

signals:
    void ramkaOdebrana(const QByteArray& ramka);

private:
    void odebrane(const QByteArray& dane);
    void dane(const QByteArray& dane);
    void odpowiedz(const QByteArray& ramka);
    void zapamietaj(const QByteArray& ramka);
    void wyslijOdpowiedz(const QByteArray& odp, bool zaklocona);
    void nadaj(const QByteArray& dane);
    void poBajcie(QByteArray reszta, int odstepMs);
    std::unique_ptr<Pty> wlasna_;
    Pty* pty_ = nullptr;
    QByteArray bufor_;
    // Frames dropped from the front of ramki by its bound: the numbering goes on past them.
    qint64 ramekUsunietych_ = 0;
    qint64 numerOstatniejRamki() const { return ramekUsunietych_ + ramki.size() - 1; }

    // The paced line.
    TempoLinii tempo_;
};

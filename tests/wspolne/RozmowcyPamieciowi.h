#pragma once
// The far ends of an in-memory line: the central and the REZO-16 terminal, each gathering its
// frames from what the configurator writes and answering at once, or late by the test clock.
// One line can carry both: whichever device the port was last opened on is the one that hears.

#include "link/PortPamieciowy.h"
#include "link/Zegar.h"
#include "transfer/WidokNazw.h"
#include "wspolne/Emulator.h"
#include "wspolne/EmulatorTerminala.h"

#include <QByteArray>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

class CentralaPamieciowa {
public:
    explicit CentralaPamieciowa(PortPamieciowy& port) : port_(port) {}

    bool trybPobierania = true;
    bool milczy = false;
    int milczPoRamceNazw = -1;   // silent from this frame of commands 48..57 on (0-based)
    QList<QByteArray> ramki;     // every frame
    QList<QByteArray> ramkiNazw; // frames of commands 48..57
    QByteArray zrzut;            // what command 64 gets back (nothing when empty)
    std::function<void(const QByteArray&)> poRamce; // told of every frame before it is answered
    // The answer to a frame of commands 48..57, when set: else 255 and the command.
    std::function<QByteArray(const QByteArray&)> odpowiedzNazwy;

    void dane(const QByteArray& dane) {
        strumien_ += dane;
        while (strumien_.size() >= 2) {
            const qsizetype start = strumien_.indexOf(char(255));
            if (start < 0) {
                strumien_.clear();
                return;
            }
            strumien_.remove(0, start);
            if (strumien_.size() < 2)
                return;
            const int dl = EmulatorCentrali::dlugoscRamki(quint8(strumien_[1]));
            if (dl == 0) {
                strumien_.remove(0, 1);
                continue;
            }
            if (strumien_.size() < dl)
                return;
            const QByteArray ramka = strumien_.left(dl);
            strumien_.remove(0, dl);
            ramki << ramka;
            if (poRamce)
                poRamce(ramka);
            odpowiedz(ramka);
        }
    }

private:
    void odpowiedz(const QByteArray& ramka) {
        const quint8 kod = quint8(ramka[1]);
        int numerNazwy = -1;
        if (kod >= 48 && kod <= 57) {
            numerNazwy = int(ramkiNazw.size());
            ramkiNazw << ramka;
        }
        if (milczy || (numerNazwy >= 0 && milczPoRamceNazw >= 0 && numerNazwy >= milczPoRamceNazw))
            return;
        if (kod == 34) {
            const char stan = trybPobierania ? char(64) : char(32);
            port_.nadaj(QByteArray() + char(255) + char(34) + char(255) + stan);
        } else if (kod == 36) {
            port_.nadaj(QByteArray("\xff"
                                   "0127"
                                   "\x24\x00",
                                   7));
        } else if (numerNazwy >= 0) {
            port_.nadaj(odpowiedzNazwy ? odpowiedzNazwy(ramka) : QByteArray() + char(255) + char(kod));
        } else if (kod == 64 && !zrzut.isEmpty()) {
            port_.nadaj(zrzut);
        }
    }

    PortPamieciowy& port_;
    QByteArray strumien_;
};

class TerminalPamieciowy {
public:
    using Odpowiedz = EmulatorTerminala::Odpowiedz;
    TerminalPamieciowy(PortPamieciowy& port, ZegarTestowy& zegar) : port_(port), zegar_(zegar) {}

    std::function<std::optional<Odpowiedz>(int numer, const QByteArray& ramka)> skrypt;
    QQueue<Odpowiedz> kolejka;
    Odpowiedz domyslna;
    QList<QByteArray> ramki;
    std::function<void(const QByteArray&)> poRamce;

    void dane(const QByteArray& dane) {
        strumien_ += dane;
        for (;;) {
            const qsizetype start = strumien_.indexOf(char(2));
            if (start < 0) {
                strumien_.clear();
                return;
            }
            strumien_.remove(0, start);
            const qsizetype koniec = strumien_.indexOf(char(3));
            if (koniec < 0)
                return;
            const QByteArray ramka = strumien_.left(koniec + 1);
            strumien_.remove(0, koniec + 1);
            ramki << ramka;
            if (poRamce)
                poRamce(ramka);
            const int numer = int(ramki.size()) - 1;
            std::optional<Odpowiedz> o = skrypt ? skrypt(numer, ramka) : std::nullopt;
            if (!o)
                o = kolejka.isEmpty() ? domyslna : kolejka.dequeue();
            if (o->milczy)
                continue;
            const QByteArray odp = o->tresc + char(3);
            if (o->opoznienieMs <= 0)
                port_.nadaj(odp);
            else
                zegar_.zaplanuj(zegar_.teraz() + o->opoznienieMs,
                                [this, odp] { port_.nadaj(odp); });
        }
    }

private:
    PortPamieciowy& port_;
    ZegarTestowy& zegar_;
    QByteArray strumien_;
};

// The line's far end: the terminal while the port is open on its device, else the central.
inline void PolaczRozmowcow(PortPamieciowy& port, CentralaPamieciowa& centrala,
                            TerminalPamieciowy& terminal, QStringList urzadzeniaTerminala) {
    port.naZapis = [&port, &centrala, &terminal, urzadzeniaTerminala](const QByteArray& dane) {
        if (urzadzeniaTerminala.contains(port.ostatnieUrzadzenie))
            terminal.dane(dane);
        else
            centrala.dane(dane);
    };
}

// The names window as a transfer sees it, recorded.
class WidokTestowy : public WidokNazw {
public:
    void podpis(const QString& tekst) override {
        podpisy << tekst;
        dziennik << QStringLiteral("podpis:") + tekst;
    }
    void maksimumPaska(int maksimum) override { this->maksimum = maksimum; }
    void pasek(int wartosc) override { paski << wartosc; }
    void pokazPasek(bool widoczny) override { this->widoczny = widoczny; }
    void odswiezSiatki() override {
        ++odswiezen;
        dziennik << QStringLiteral("odswiez");
    }

    QStringList podpisy, dziennik;
    int maksimum = -1;
    QList<int> paski;
    bool widoczny = true;
    int odswiezen = 0;
};

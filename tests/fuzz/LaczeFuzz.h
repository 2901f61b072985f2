#pragma once
// The link on an in-memory line with a clock that only moves when the code waits, and the far
// end scripted by the fuzz input. After the input's first byte (each target reads its own
// settings there) come arrivals, each opened by a byte h: its kind is h & 3 and its step
// (h >> 2) * krokMs of fake time:
//   0  a count byte and that many bytes, arriving one step after the arrival before;
//   1  a count byte and that many bytes, sent back as the answer to the next write;
//   2  the line is cut one step after the arrival before;
//   3  a byte value and a count byte: count * 8 copies of the value, one every step (a steady
//      stream from the far end, such as a noisy line).

#include "Niezmienniki.h"

#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Zegar.h"
#include "wspolne/DialogiTestowe.h"

#include <QList>
#include <algorithm>
#include <memory>

// The test clock, with a hard stop: a wait that never lets the clock move would spin forever.
class ZegarFuzz : public ZegarTestowy {
public:
    void uspij(qint64 termin, PortSzeregowy* port) override {
        WYMAGAJ(liczbaUspien < 1000000, QStringLiteral("a million waits: the link is spinning"));
        ZegarTestowy::uspij(termin, port);
    }
};

struct LaczeFuzz {
    LaczeFuzz()
        : porty(std::make_unique<PortPamieciowy>()),
          port(static_cast<PortPamieciowy&>(porty.Comm2())),
          lacze(porty, zegar, dialogi, QString()) {
        port.naZapis = [this](const QByteArray&) {
            if (odpowiedzi.isEmpty())
                return;
            ostatniePrzybycie = zegar.teraz();
            port.nadaj(odpowiedzi.takeFirst());
        };
    }

    ~LaczeFuzz() { lacze.CzasPytania().stop(); }

    void otworz() { port.otworz(QStringLiteral("/dev/ttyS0"), UstawieniaCentrali()); }

    void zaplanuj(Skrypt& s, int krokMs) {
        qint64 czas = 0;
        while (!s.koniec()) {
            const quint8 h = s.bajt();
            const int krok = (h >> 2) * krokMs;
            switch (h & 3) {
            case 0: {
                czas += krok;
                const QByteArray bajty = s.bajty(s.bajt());
                zegar.zaplanuj(czas, [this, bajty] { przybycie(bajty); });
                break;
            }
            case 1:
                odpowiedzi.append(s.bajty(s.bajt()));
                break;
            case 2:
                czas += krok;
                zegar.zaplanuj(czas, [this] {
                    ++zdarzen;
                    ostatniePrzybycie = zegar.teraz();
                    port.zerwij();
                });
                break;
            default: {
                const QByteArray bajt(1, static_cast<char>(s.bajt()));
                const int ile = s.bajt() * 8;
                for (int i = 0; i < ile; ++i) {
                    czas += std::max(krok, 1);
                    zegar.zaplanuj(czas, [this, bajt] { przybycie(bajt); });
                }
                break;
            }
            }
        }
    }

    void przybycie(const QByteArray& bajty) {
        ++zdarzen;
        ostatniePrzybycie = zegar.teraz();
        port.nadaj(bajty);
    }

    ZegarFuzz zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    PortPamieciowy& port;
    Lacze lacze;
    QList<QByteArray> odpowiedzi; // answers to the next writes, in turn
    qint64 ostatniePrzybycie = 0; // fake time of the last thing the far end did
    int zdarzen = 0;              // planned arrivals and cuts that have happened
};

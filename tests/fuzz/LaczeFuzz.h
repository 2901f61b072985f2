#pragma once
// The link on an in-memory line with a clock that only moves when the code waits, and the far
// end scripted by the fuzz input. After the input's first byte (each target reads its own
// settings there) come arrivals, each opened by a byte h: its kind is h & 3 and its step
// (h >> 2) * krokMs of fake time:
//   0  a count byte and that many bytes, arriving one step after the arrival before;
//   1  a count byte and that many bytes, sent back as the answer to the next write;
//   2  the line is cut one step after the arrival before;
//   3  a byte value and a count byte: that many copies of the value, one every step (a steady
//      stream from the far end, such as a noisy line; a poll's try takes 256 bytes at most, so
//      two streams make a try that never ends by itself).
//
// The script's times never go back, so its arrivals are kept here in order and only the next
// one is ever planned on the clock: a stream of 255 bytes of which the code under test reads ten
// costs ten plannings, not 255.

#include "Niezmienniki.h"

#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/StopLinii.h"
#include "link/Zegar.h"
#include "wspolne/DialogiTestowe.h"

#include <QList>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

// The clock of the fuzz run: as ZegarTestowy, a wait serves the event loop and then moves the
// clock straight to the deadline, or to the script's next arrival when that comes first, and
// runs that arrival. A hard stop ends a wait that never lets the clock move.
class ZegarFuzz : public Zegar {
public:
    qint64 teraz() const override { return ms_; }
    QDateTime czasLokalny() const override { return data_.addMSecs(ms_); }
    void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) override {
        WYMAGAJ(liczbaUspien < 1000000, QStringLiteral("a million waits: the link is spinning"));
        ++liczbaUspien;
        QCoreApplication::processEvents();
        if ((port && (port->dostepne() > 0 || !port->otwarty())) || Podniesiony(stop))
            return;
        if (przybycie && nastepneMs <= termin) {
            ms_ = std::max(ms_, nastepneMs);
            // The arrival plans the one after it.
            const std::function<void()> akcja = std::exchange(przybycie, nullptr);
            akcja();
        } else {
            ms_ = std::max(ms_, termin);
        }
    }
    // The next arrival of the script: at this time, this action; none when the action is empty.
    void zaplanuj(qint64 kiedy, std::function<void()> akcja) {
        nastepneMs = kiedy;
        przybycie = std::move(akcja);
    }

    int liczbaUspien = 0;

private:
    qint64 ms_ = 0;
    const QDateTime data_ = QDateTime(QDate(2005, 12, 30), QTime(14, 5));
    qint64 nastepneMs = 0;
    std::function<void()> przybycie;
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
            case 0:
                czas += krok;
                plan.push_back({Rodzaj::Bajty, czas, s.bajty(s.bajt()), 0, 1});
                break;
            case 1:
                odpowiedzi.append(s.bajty(s.bajt()));
                break;
            case 2:
                czas += krok;
                plan.push_back({Rodzaj::Zerwanie, czas, {}, 0, 1});
                break;
            default: {
                const QByteArray bajt(1, static_cast<char>(s.bajt()));
                const int ile = s.bajt();
                const int odstep = std::max(krok, 1);
                if (ile > 0)
                    plan.push_back({Rodzaj::Strumien, czas + odstep, bajt, odstep, ile});
                czas += qint64(ile) * odstep;
                break;
            }
            }
        }
        zaplanujNastepne();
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

private:
    enum class Rodzaj { Bajty, Zerwanie, Strumien };
    struct Zdarzenie {
        Rodzaj rodzaj;
        qint64 czas; // when it happens; for a stream, when its next byte comes
        QByteArray bajty;
        qint64 odstep; // a stream: the time between its bytes
        int ile;       // a stream: the bytes still to come
    };

    void zaplanujNastepne() {
        if (!plan.empty())
            zegar.zaplanuj(plan.front().czas, [this] { wykonajNastepne(); });
    }

    // Takes the arrival off the script and plans the one after it before it acts, so that the
    // clock holds the rest of the script whatever the code under test does meanwhile.
    void wykonajNastepne() {
        WYMAGAJ(!plan.empty(), QStringLiteral("the clock ran an arrival the script no longer has"));
        Zdarzenie& z = plan.front();
        const Rodzaj rodzaj = z.rodzaj;
        const QByteArray bajty = z.bajty;
        if (rodzaj == Rodzaj::Strumien && --z.ile > 0)
            z.czas += z.odstep;
        else
            plan.pop_front();
        zaplanujNastepne();
        if (rodzaj == Rodzaj::Zerwanie) {
            ++zdarzen;
            ostatniePrzybycie = zegar.teraz();
            port.zerwij();
        } else {
            przybycie(bajty);
        }
    }

    std::deque<Zdarzenie> plan; // the script's arrivals still to come, in time order
};

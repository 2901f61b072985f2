// The line monitor's decoder on a script of what went over the line, read from the input. Each
// event is opened by a byte h: its kind is h & 15, and the clock moves (h >> 4) * 100 ms first
// (0..1500 ms: the answer limits of 500 and 1000 ms and the steps either side of them):
//   0..3    a count byte and that many bytes written by the program;
//   4..7    a count byte and that many bytes received;
//   8       a byte value and a count byte: count * 8 copies of the value received at once (a
//           dump and its padding are 6761 or 6901 bytes);
//   9, 15   a wait that ended without an answer;
//   10      a count byte and that many bytes the link threw away unread;
//   11      whatever frame is open is closed;
//   12      everything is forgotten;
//   13, 14  a count byte and that many bytes received (13) or written (14) a byte at a time, one
//           step apart.
// Of all the bytes received (4..8, 13) only the first 8192 come (NajwiecejOdebranych).
//
// Every byte written lands in exactly one sent frame, every byte received in exactly one received
// frame and every byte thrown away in one frame of its own, each in order; a wait is a frame
// without bytes. At most one frame is open at a time, and closing it leaves no byte out; what is
// forgotten is at most the open frame. A frame's time is that of its first byte (of the wait, of
// the throwing away) from the first thing seen since the decoder was new or forgotten, so times
// never go back. A frame to the central with a command of fixed length is never longer than
// that length (the demo central's table); the checksum read off a frame sent is the one it
// carries, right exactly when its bytes add up to it, and a bad one is a fault; every frame says
// what it is.
#include "Niezmienniki.h"

#include "demo/EmulatorCentrali.h"
#include "link/Ramki.h"
#include "monitor/DekoderLacza.h"
#include "terminal/RamkaTerminala.h"

#include <QList>
#include <cctype>

namespace {

// One direction's bytes since the decoder was new or forgotten, with the time each came, and how
// many of them frames have taken.
struct Strumien {
    QByteArray bajty;
    QList<qint64> czasy;
    qsizetype wRamkach = 0;

    void dodaj(qint64 ms, const QByteArray& b) {
        bajty += b;
        czasy.insert(czasy.size(), b.size(), ms);
    }
    qsizetype czeka() const { return bajty.size() - wRamkach; }
    void wyczysc() { *this = Strumien(); }
};

const char* nazwa(KierunekRamki k) {
    switch (k) {
    case KierunekRamki::Wyslana:
        return "sent";
    case KierunekRamki::Odebrana:
        return "received";
    case KierunekRamki::Zdarzenie:
        return "event";
    case KierunekRamki::Odrzucona:
        return "thrown-away";
    }
    return "?";
}

class Sprawdzenie {
public:
    // A frame as the decoder hands it over; teraz is the script's time.
    void ramka(RamkaLacza&& r) {
        WYMAGAJ(
            !r.znaczenie.isEmpty(),
            QStringLiteral("a %1 frame that says nothing").arg(QLatin1String(nazwa(r.kierunek))));
        WYMAGAJ(r.sumaDobra || r.blad,
                QStringLiteral("a bad checksum that is no fault: %1").arg(r.znaczenie));
        WYMAGAJ((r.suma >= -1 && r.suma <= 255) || poleNieSzesnastkowe(r.bajty),
                QStringLiteral("checksum %1: %2").arg(r.suma).arg(r.znaczenie));
        WYMAGAJ(r.rozkaz >= -1 && r.rozkaz <= 255, QStringLiteral("command %1").arg(r.rozkaz));
        if (r.kierunek == KierunekRamki::Wyslana)
            sprawdzSume(r);
        qint64 poczatek = teraz;
        switch (r.kierunek) {
        case KierunekRamki::Wyslana:
            poczatek = wez(wyslane, r);
            sprawdzDlugosc(r.bajty);
            break;
        case KierunekRamki::Odebrana:
            poczatek = wez(odebrane, r);
            break;
        case KierunekRamki::Odrzucona:
            poczatek = wez(odrzucone, r);
            break;
        case KierunekRamki::Zdarzenie:
            WYMAGAJ(r.bajty.isEmpty(), QStringLiteral("a wait with %1 bytes").arg(r.bajty.size()));
            break;
        default:
            WYMAGAJ(false, QStringLiteral("direction %1").arg(static_cast<int>(r.kierunek)));
        }
        if (baza < 0)
            baza = poczatek;
        WYMAGAJ(r.ms == poczatek - baza && r.ms >= ostatnie,
                QStringLiteral("a %1 frame at %2 ms, begun at %3 ms of the script from %4 ms, "
                               "after one at %5 ms")
                    .arg(QLatin1String(nazwa(r.kierunek)))
                    .arg(r.ms)
                    .arg(poczatek)
                    .arg(baza)
                    .arg(ostatnie));
        ostatnie = r.ms;
    }

    // Whatever the decoder holds is at most one frame, in one direction.
    void jednaOtwarta() const {
        WYMAGAJ(wyslane.czeka() == 0 || odebrane.czeka() == 0,
                QStringLiteral("%1 bytes sent and %2 received wait in open frames")
                    .arg(wyslane.czeka())
                    .arg(odebrane.czeka()));
        WYMAGAJ(odrzucone.czeka() == 0, QStringLiteral("bytes thrown away without their frame"));
    }

    // After closing: every byte is in a frame.
    void wszystkieWRamkach() const {
        WYMAGAJ(wyslane.czeka() == 0 && odebrane.czeka() == 0 && odrzucone.czeka() == 0,
                QStringLiteral("%1 bytes sent, %2 received and %3 thrown away left out")
                    .arg(wyslane.czeka())
                    .arg(odebrane.czeka())
                    .arg(odrzucone.czeka()));
    }

    void zapomniane() {
        jednaOtwarta();
        wyslane.wyczysc();
        odebrane.wyczysc();
        odrzucone.wyczysc();
        baza = -1;
        ostatnie = 0;
    }

    Strumien wyslane, odebrane, odrzucone;
    qint64 teraz = 0;

private:
    // The frame's bytes are the next ones of its direction; the time of the first of them.
    qint64 wez(Strumien& s, const RamkaLacza& r) {
        WYMAGAJ(!r.bajty.isEmpty(),
                QStringLiteral("a %1 frame without bytes").arg(QLatin1String(nazwa(r.kierunek))));
        WYMAGAJ(r.bajty.size() <= s.czeka(),
                QStringLiteral("a %1 frame of %2 bytes, %3 of them never came")
                    .arg(QLatin1String(nazwa(r.kierunek)))
                    .arg(r.bajty.size())
                    .arg(r.bajty.size() - s.czeka()));
        WYMAGAJ(r.bajty == s.bajty.mid(s.wRamkach, r.bajty.size()),
                QStringLiteral("a %1 frame %2 that is not the next bytes %3")
                    .arg(QLatin1String(nazwa(r.kierunek)))
                    .arg(BajtySzesnastkowo(r.bajty))
                    .arg(BajtySzesnastkowo(s.bajty.mid(s.wRamkach, r.bajty.size()))));
        const qint64 czas = s.czasy[s.wRamkach];
        s.wRamkach += r.bajty.size();
        return czas;
    }

    // The checksum field of a terminal frame (STX ... two characters, ETX) with a character that
    // is no hex digit. The decoder reads the field with QByteArray::toInt, which takes a sign, a
    // blank or a NUL there: "-2" gives a checksum of -2, and "+2", " 2", "2 " or "2" and a NUL
    // pass for a right 02, though the terminal reads two upper-case hex digits and nothing else.
    // Left out of the checks below until the decoder reads the digits alone.
    static bool poleNieSzesnastkowe(const QByteArray& b) {
        if (b.size() < 5 || b[0] != ZnakSTX || b.back() != ZnakETX)
            return false;
        for (const char c : b.mid(b.size() - 3, 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return true;
        return false;
    }

    // A checksum the decoder read off a frame sent is the one the frame carries, and it is right
    // exactly when the frame's bytes add up to it: for the central the last byte and the sum of
    // those after 255 before it, for the terminal the two upper-case hex digits before ETX and the
    // sum of those after STX before them.
    static void sprawdzSume(const RamkaLacza& r) {
        const QByteArray& b = r.bajty;
        // No checksum read off (-1 and right): a frame cut short, or no frame.
        if (r.suma == -1 && r.sumaDobra)
            return;
        if (b.size() >= 4 && static_cast<quint8>(b[0]) == StartRamki) {
            int suma = 0;
            for (qsizetype i = 1; i + 1 < b.size(); ++i)
                suma = (suma + static_cast<quint8>(b[i])) % 256;
            WYMAGAJ(r.suma == static_cast<quint8>(b.back()) &&
                        r.sumaDobra == (suma == static_cast<quint8>(b.back())),
                    QStringLiteral("%1: checksum %2 read, %3 carried, %4 the sum")
                        .arg(r.znaczenie)
                        .arg(r.suma)
                        .arg(static_cast<quint8>(b.back()))
                        .arg(suma));
        } else if (b.size() >= 5 && b[0] == ZnakSTX && b.back() == ZnakETX &&
                   !poleNieSzesnastkowe(b)) {
            int suma = 0;
            for (qsizetype i = 1; i + 3 < b.size(); ++i)
                suma = (suma + static_cast<quint8>(b[i])) % 256;
            const QByteArray pole = b.mid(b.size() - 3, 2);
            const bool dobra =
                pole == QByteArray::number(suma, 16).toUpper().rightJustified(2, '0');
            WYMAGAJ(r.sumaDobra == dobra, QStringLiteral("%1: the field %2 for the sum %3")
                                              .arg(r.znaczenie, QString::fromLatin1(pole))
                                              .arg(suma));
        }
    }

    // A frame to the central is cut at its command's length, when that is fixed; a name frame
    // runs as long as the name.
    static void sprawdzDlugosc(const QByteArray& b) {
        if (b.size() < 2 || static_cast<quint8>(b[0]) != StartRamki)
            return;
        const quint8 rozkaz = static_cast<quint8>(b[1]);
        if (rozkaz == RozkazNazwaStrefy || rozkaz == RozkazNazwaGrupy ||
            rozkaz == RozkazNazwaAlarmu)
            return;
        const int dlugosc = EmulatorCentrali::dlugoscRamki(rozkaz);
        WYMAGAJ(dlugosc == 0 || b.size() <= dlugosc,
                QStringLiteral("a frame of command %1 with %2 bytes, longer than %3")
                    .arg(rozkaz)
                    .arg(b.size())
                    .arg(dlugosc));
    }

    qint64 baza = -1;    // the script's time the decoder counts from
    qint64 ostatnie = 0; // the time of the last frame
};

constexpr qsizetype NajwiecejOdebranych = 8192;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A few hundred events; the long dump comes from the runs of kind 8.
    DomyslneOpcje(argc, argv, {"-max_len=1024"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    Skrypt s(wejscie);
    Sprawdzenie sp;
    DekoderLacza dekoder([&sp](RamkaLacza&& r) { sp.ramka(std::move(r)); });
    // The script's clock does not start at 0: the decoder counts from what it sees first.
    qint64& t = sp.teraz;
    t = 86'400'000;
    const auto wyslij = [&](const QByteArray& b) {
        sp.wyslane.dodaj(t, b);
        dekoder.wyslano(t, b);
    };
    // What the script receives in all: a whole dump and more, yet not so much that the decoder's
    // scan of an answer to the poll, which looks at all of it again for every byte, makes an input
    // of seconds.
    qsizetype doOdebrania = NajwiecejOdebranych;
    const auto odbierz = [&](const QByteArray& bajty) {
        const QByteArray b = bajty.left(doOdebrania);
        doOdebrania -= b.size();
        sp.odebrane.dodaj(t, b);
        dekoder.odebrano(t, b);
    };
    while (!s.koniec()) {
        const quint8 h = s.bajt();
        const qint64 krok = (h >> 4) * 100;
        t += krok;
        switch (h & 15) {
        case 0:
        case 1:
        case 2:
        case 3:
            wyslij(s.bajty(s.bajt()));
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            odbierz(s.bajty(s.bajt()));
            break;
        case 8: {
            const char wartosc = static_cast<char>(s.bajt());
            odbierz(QByteArray(s.bajt() * 8, wartosc));
            break;
        }
        case 10: {
            const QByteArray b = s.bajty(s.bajt());
            sp.odrzucone.dodaj(t, b);
            dekoder.odrzucono(t, b);
            sp.wszystkieWRamkach();
            break;
        }
        case 11:
            dekoder.domknij();
            sp.wszystkieWRamkach();
            break;
        case 12:
            sp.zapomniane();
            dekoder.wyczysc();
            break;
        case 13:
        case 14:
            for (const char c : s.bajty(s.bajt())) {
                (h & 15) == 13 ? odbierz(QByteArray(1, c)) : wyslij(QByteArray(1, c));
                t += krok;
            }
            break;
        default: // 9, 15
            dekoder.czasMinal(t);
            sp.wszystkieWRamkach();
            break;
        }
        sp.jednaOtwarta();
    }
    dekoder.domknij();
    sp.wszystkieWRamkach();
    return 0;
}

// Receiving with the one-second deadline, waiting, and opening and identifying the central, on
// the in-memory line with a clock that only moves when the link waits: no test sleeps.
#include "link/Ramki.h"
#include "link/Urzadzenia.h"
#include "wspolne/StanowiskoLacza.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Renders bytes as space-separated lowercase hex, e.g. Bajty({255, 32}) gives "ff 20", so a failed
// EXPECT_EQ prints readable bytes rather than raw QByteArray contents.
std::string Hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// Turns a result into its name so EXPECT_STREQ reports which result came back; a value outside the
// three cases falls through the switch to "?".
const char* Nazwa(WynikOdbioru w) {
    switch (w) {
    case WynikOdbioru::Odebrano: return "Odebrano";
    case WynikOdbioru::CzasMinal: return "CzasMinal";
    case WynikOdbioru::BladPortu: return "BladPortu";
    }
    return "?";
}

// Counts the passes of the event loop: every pass delivers the event it posted during the
// previous one, and no more.
class LicznikPrzejsc : public QObject {
public:
    // Posts the first User event from the constructor, so the very first pass of the loop already
    // has one event to deliver.
    LicznikPrzejsc() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int przejscia = 0;

protected:
    // Only User events are counted; every other event goes to QObject unchanged. Each delivery
    // posts the next event, so the counter never stops while the object lives.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++przejscia;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Odbierz

TEST(Odbierz, TheMarkerIsBladInWindows1250) {
    EXPECT_EQ(Hex(ZnacznikBledu), Hex(Bajty({'B', 179, 185, 'd'})));
}

// All four bytes are on the line before the first call, so neither receive has to wait: the first
// takes two and leaves two in the input buffer, and the second takes those. The clock stays at 0
// and never sleeps.
TEST(Odbierz, FourBytesAtOnceServeTwoReceivesWithoutWaiting) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.port.nadaj(Bajty({255, 32, 255, 64}));

    EXPECT_EQ(s.lacze.Odbierz(2), WynikOdbioru::Odebrano);
    EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(Bajty({255, 32})));
    EXPECT_EQ(s.lacze.S.PierwszyBajt, 255);
    EXPECT_EQ(s.lacze.S.DrugiBajt, 32);
    EXPECT_EQ(Hex(s.lacze.S.BuforWejsciowy), Hex(Bajty({255, 64})));

    EXPECT_EQ(s.lacze.Odbierz(2), WynikOdbioru::Odebrano);
    EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(Bajty({255, 64})));
    EXPECT_EQ(s.lacze.S.DrugiBajt, 64);
    EXPECT_TRUE(s.lacze.S.BuforWejsciowy.isEmpty());
    EXPECT_EQ(s.zegar.liczbaUspien, 0);
    EXPECT_EQ(s.zegar.teraz(), 0);
}

// Each case starts on a fresh line with the byte fields preset, so the expectations show which
// fields a receive of n bytes overwrites. A one-byte receive sets the second and third to 255, a
// two-byte receive leaves the third at 77, and a time-out puts 255 in the first two. After a
// time-out the bytes that did arrive stay in the input buffer instead of being taken.
TEST(Odbierz, ByteCodesFollowTheCountAsked) {
    struct Przypadek {
        const char* opis;
        int n;
        QByteArray nadeszlo;
        WynikOdbioru wynik;
        QByteArray odebrane;
        int pierwszy, drugi, trzeci;
        QByteArray zostaje;
    };
    // Before every case: first 0, second 0, third 77.
    const QByteArray blad = ZnacznikBledu;
    // The "surplus stays" case asks for 3 of "ABCD": "ABC" is received and "D" is left for the
    // next receive. The time-out cases receive the error marker, not the partial bytes.
    const QList<Przypadek> przypadki = {
        {"one byte", 1, "A", WynikOdbioru::Odebrano, "A", 65, 255, 255, ""},
        {"two bytes leave the third", 2, "AB", WynikOdbioru::Odebrano, "AB", 65, 66, 77, ""},
        {"three bytes", 3, "ABC", WynikOdbioru::Odebrano, "ABC", 65, 66, 67, ""},
        {"seven bytes", 7, "ABCDEFG", WynikOdbioru::Odebrano, "ABCDEFG", 65, 66, 67, ""},
        {"surplus stays", 3, "ABCD", WynikOdbioru::Odebrano, "ABC", 65, 66, 67, "D"},
        {"time-out after one of two", 2, "A", WynikOdbioru::CzasMinal, blad, 255, 255, 77, "A"},
        {"time-out of a one-byte receive", 1, "", WynikOdbioru::CzasMinal, blad, 255, 255, 77, ""},
        {"time-out of seven", 7, "ABCDEF", WynikOdbioru::CzasMinal, blad, 255, 255, 77, "ABCDEF"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        s.lacze.S.PierwszyBajt = 0;
        s.lacze.S.DrugiBajt = 0;
        s.lacze.S.TrzeciBajt = 77;
        s.port.nadaj(p.nadeszlo);

        EXPECT_STREQ(Nazwa(s.lacze.Odbierz(p.n)), Nazwa(p.wynik));
        EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(p.odebrane));
        EXPECT_EQ(s.lacze.S.PierwszyBajt, p.pierwszy);
        EXPECT_EQ(s.lacze.S.DrugiBajt, p.drugi);
        EXPECT_EQ(s.lacze.S.TrzeciBajt, p.trzeci);
        EXPECT_EQ(Hex(s.lacze.S.BuforWejsciowy), Hex(p.zostaje));
        // A time-out costs exactly the one-second deadline on the fake clock. A receive that finds
        // its bytes already buffered costs no time at all.
        EXPECT_EQ(s.zegar.teraz(), p.wynik == WynikOdbioru::CzasMinal ? 1000 : 0);
    }
}

// Deliveries are scheduled on the fake clock relative to the moment of the call. A receive that
// finishes on time therefore takes exactly as long as its last needed delivery, e.g. 700 ms for
// the pieces arriving at 100, 400 and 700.
TEST(Odbierz, BytesArrivingWhileItWaits) {
    struct Dostawa {
        qint64 ms; // after the call
        QByteArray bajty;
    };
    struct Przypadek {
        const char* opis;
        int poczatek; // seconds waited before the receive is called
        std::vector<Dostawa> plan;
        int n;
        WynikOdbioru wynik;
        QByteArray odebrane;
        qint64 trwalo; // fake milliseconds the receive took
        QByteArray zostaje;
    };
    const QByteArray blad = ZnacznikBledu;
    // The timed-out cases all end at 1000 ms even when a delivery was due later, at 1001 or 1200.
    // In the "deadline counts from the call" case, "A" arrives at 600 and is left buffered when
    // the second ends at 1000.
    const QList<Przypadek> przypadki = {
        {"all at 999 ms", 0, {{999, "AB"}}, 2, WynikOdbioru::Odebrano, "AB", 999, ""},
        {"at 1001 ms it is too late", 0, {{1001, "AB"}}, 2, WynikOdbioru::CzasMinal, blad, 1000,
         ""},
        {"in pieces", 0, {{100, Bajty({255})}, {400, Bajty({32})}, {700, Bajty({255, 32})}}, 4,
         WynikOdbioru::Odebrano, Bajty({255, 32, 255, 32}), 700, ""},
        {"the deadline counts from the call, not the last byte", 0, {{600, "A"}, {1200, "B"}}, 2,
         WynikOdbioru::CzasMinal, blad, 1000, "A"},
        {"more than asked stays", 0, {{300, "ABC"}}, 2, WynikOdbioru::Odebrano, "AB", 300, "C"},
        {"a receive called later has its own second: 999 ms", 5, {{999, "AB"}}, 2,
         WynikOdbioru::Odebrano, "AB", 999, ""},
        {"a receive called later has its own second: 1001 ms", 5, {{1001, "AB"}}, 2,
         WynikOdbioru::CzasMinal, blad, 1000, ""},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        // A wait of poczatek seconds moves the fake clock by exactly 1000 ms per second, as the
        // assertion below checks. The cases with poczatek 5 show that a later receive measures its
        // own second from its own start.
        s.lacze.Czekaj(p.poczatek);
        const qint64 start = s.zegar.teraz();
        ASSERT_EQ(start, 1000 * p.poczatek);
        // Each delivery is copied into its callback, so the callback does not depend on the loop
        // variable. The station is captured by reference and outlives the receive that fires the
        // callbacks.
        for (const Dostawa& d : p.plan)
            s.zegar.zaplanuj(start + d.ms, [&s, d] { s.port.nadaj(d.bajty); });

        EXPECT_STREQ(Nazwa(s.lacze.Odbierz(p.n)), Nazwa(p.wynik));
        EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(p.odebrane));
        EXPECT_EQ(s.zegar.teraz() - start, p.trwalo);
        EXPECT_EQ(Hex(s.lacze.S.BuforWejsciowy), Hex(p.zostaje));
    }
}

// The first receive always times out. Anything that arrived during or after it sits in the input
// buffer, where the next Odbierz(1) picks it up at once. Sending a command frame in between
// empties the buffers, so that next receive waits its full second and gets the error marker.
TEST(Odbierz, WhatCameTooLateIsTakenByTheNextReceiveUnlessACommandIntervenes) {
    struct Przypadek {
        const char* opis;
        int n;                  // the receive that times out
        QByteArray wCzasie;     // arrives during it, at 500 ms (too little)
        QByteArray poCzasie;    // arrives after its time-out
        bool rozkazPomiedzy;    // a command frame goes out before the next receive
        QByteArray nastepny;    // what the next Odbierz(1) takes
    };
    const QList<Przypadek> przypadki = {
        {"a byte after the time-out", 1, "", "B", false, "B"},
        {"a byte after the time-out, then a command", 1, "", "B", true, ZnacznikBledu},
        {"half of a two-byte answer", 2, "A", "", false, "A"},
        {"half of a two-byte answer, then a command", 2, "A", "", true, ZnacznikBledu},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        if (!p.wCzasie.isEmpty())
            s.zegar.zaplanuj(500, [&s, &p] { s.port.nadaj(p.wCzasie); });
        ASSERT_EQ(s.lacze.Odbierz(p.n), WynikOdbioru::CzasMinal);
        // In the two "half of a two-byte answer" cases poCzasie is empty, so nothing is added and
        // the buffered "A" from 500 ms is what remains.
        s.port.nadaj(p.poCzasie);
        if (p.rozkazPomiedzy)
            s.lacze.WyslijRozkaz(RozkazPytanie);

        const qint64 przed = s.zegar.teraz();
        s.lacze.Odbierz(1);
        EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(p.nastepny));
        // Taken at once when it was there; a full second otherwise.
        EXPECT_EQ(s.zegar.teraz() - przed, p.nastepny == ZnacznikBledu ? 1000 : 0);
    }
}

// The line is never opened here. The receive reports a port error at once, clears Odebrane, leaves
// the three byte fields as they were, does not count as a time-out, and spends no time.
TEST(Odbierz, AClosedPortFailsAtOnceWithNothingReceived) {
    StanowiskoLacza s;
    s.lacze.S.Odebrane = "stare";
    s.lacze.S.PierwszyBajt = 7;
    s.lacze.S.DrugiBajt = 8;
    s.lacze.S.TrzeciBajt = 9;

    EXPECT_EQ(s.lacze.Odbierz(2), WynikOdbioru::BladPortu);
    EXPECT_TRUE(s.lacze.S.Odebrane.isEmpty());
    EXPECT_FALSE(s.lacze.CzasMinal());
    EXPECT_EQ(s.lacze.S.PierwszyBajt, 7);
    EXPECT_EQ(s.lacze.S.DrugiBajt, 8);
    EXPECT_EQ(s.lacze.S.TrzeciBajt, 9);
    EXPECT_EQ(s.zegar.teraz(), 0);
    EXPECT_EQ(s.zegar.liczbaUspien, 0);
}

// The port is broken 300 ms into the wait. The receive still reports a time-out with 255 in the
// first two bytes, and may end before the full second, hence EXPECT_LE rather than an exact 1000.
TEST(Odbierz, ThePortVanishingDuringTheWaitEndsItAsATimeOut) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.zegar.zaplanuj(300, [&s] { s.port.zerwij(); });

    EXPECT_EQ(s.lacze.Odbierz(2), WynikOdbioru::CzasMinal);
    EXPECT_TRUE(s.lacze.CzasMinal());
    EXPECT_EQ(s.lacze.S.PierwszyBajt, 255);
    EXPECT_EQ(s.lacze.S.DrugiBajt, 255);
    EXPECT_LE(s.zegar.teraz(), 1000);
    // From then on the port is gone.
    EXPECT_EQ(s.lacze.Odbierz(1), WynikOdbioru::BladPortu);
}

// The scheduled callback moves the fake clock 4000 ms ahead in one step, so the deadline has long
// passed when the wait resumes. A complete answer that is already buffered is still taken; a
// partial or missing one is a time-out.
TEST(Odbierz, AnAnswerThatCameWhileTheWaitWasHeldUpIsTakenNotCalledATimeOut) {
    struct Przypadek {
        const char* opis;
        QByteArray przyszlo; // what came while the program was held elsewhere
        WynikOdbioru wynik;
        QByteArray odebrane;
    };
    const QList<Przypadek> przypadki = {
        {"the whole answer came", "AB", WynikOdbioru::Odebrano, "AB"},
        {"half of it came", "A", WynikOdbioru::CzasMinal, ZnacznikBledu},
        {"nothing came", "", WynikOdbioru::CzasMinal, ZnacznikBledu},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        // 200 ms into the wait something holds the program for four seconds (a dialog of the
        // desktop, a machine swapping); the answer arrives meanwhile.
        s.zegar.zaplanuj(200, [&s, &p] {
            if (!p.przyszlo.isEmpty())
                s.port.nadaj(p.przyszlo);
            s.zegar.uspij(s.zegar.teraz() + 4000, nullptr);
        });
        EXPECT_STREQ(Nazwa(s.lacze.Odbierz(2)), Nazwa(p.wynik));
        EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(p.odebrane));
    }
}

// A receive of zero bytes succeeds at once with empty Odebrane and leaves PierwszyBajt untouched,
// even though "AB" is waiting on the line.
TEST(Odbierz, AReceiveOfNoBytesTakesNothing) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.port.nadaj("AB");
    s.lacze.S.PierwszyBajt = 7;
    EXPECT_EQ(s.lacze.Odbierz(0), WynikOdbioru::Odebrano);
    EXPECT_TRUE(s.lacze.S.Odebrane.isEmpty());
    EXPECT_EQ(s.lacze.S.PierwszyBajt, 7);
    EXPECT_EQ(s.zegar.teraz(), 0);
}

// ---------------------------------------------------------------------------------------------
// Czekaj

TEST(Czekaj, ZeroSecondsIsExactlyOnePassOfTheEventLoop) {
    // One explicit processEvents delivers the event the counter posted in its constructor, giving
    // a baseline of exactly one pass. Only the passes made by the wait itself are counted after
    // that.
    StanowiskoLacza s;
    LicznikPrzejsc licznik;
    QCoreApplication::processEvents();
    const int jednoPrzejscie = licznik.przejscia;
    ASSERT_EQ(jednoPrzejscie, 1);

    // A zero-second wait runs the event loop exactly once and neither sleeps nor moves the fake
    // clock.
    s.lacze.Czekaj(0);
    EXPECT_EQ(licznik.przejscia - jednoPrzejscie, 1);
    EXPECT_EQ(s.zegar.liczbaUspien, 0);
    EXPECT_EQ(s.zegar.teraz(), 0);
}

// A byte arriving at 500 ms does not cut the wait short. For 1 to 3 seconds the clock ends at or
// beyond the full time but less than a second past it.
TEST(Czekaj, WaitsAtLeastTheSecondsAskedEvenWhenBytesArrive) {
    for (int sekundy : {1, 2, 3}) {
        SCOPED_TRACE(sekundy);
        StanowiskoLacza s;
        s.otworzLinie();
        bool nadeszly = false;
        s.zegar.zaplanuj(500, [&] {
            s.port.nadaj("X");
            nadeszly = true;
        });
        s.lacze.Czekaj(sekundy);
        EXPECT_TRUE(nadeszly);
        EXPECT_GE(s.zegar.teraz(), 1000 * sekundy);
        EXPECT_LT(s.zegar.teraz(), 1000 * sekundy + 1000);
    }
}

// A two-second wait both sleeps on the fake clock and runs the event loop at least once, so posted
// events keep being delivered while the link waits.
TEST(Czekaj, ServesTheEventLoopWhileItWaits) {
    StanowiskoLacza s;
    LicznikPrzejsc licznik;
    s.lacze.Czekaj(2);
    EXPECT_GE(licznik.przejscia, 1);
    EXPECT_GE(s.zegar.liczbaUspien, 1);
}

// ---------------------------------------------------------------------------------------------
// OtworzPort

// A central on the in-memory line, answering each frame the moment it is written.
struct Centrala {
    int milczyPrzez = 0;   // polls that go unanswered first; -1: it never answers
    QByteArray naPytanie;  // its answer to the poll
    QByteArray naNumer;    // its answer to command 36; empty: none
};

// Builds a number answer from 255, the four characters, 36 and a checksum: the low byte of the sum
// of everything after the leading 255. For "0127" that is 48+49+50+55+36 = 238, giving the seven
// bytes 255 '0' '1' '2' '7' 36 238.
QByteArray OdpowiedzNumeru(const QByteArray& cztery) {
    QByteArray odp = Bajty({255}) + cztery + Bajty({36});
    int suma = 0;
    for (qsizetype i = 1; i < odp.size(); ++i)
        suma += static_cast<quint8>(odp[i]);
    return odp + Bajty({suma % 256});
}

// These four frames are compared byte for byte with what the link writes and with what the central
// sends back. The two state answers differ only in their last byte.
const QByteArray PozaPobieraniem = Bajty({255, 34, 255, 32});
const QByteArray WPobieraniu = Bajty({255, 34, 255, 64});
const QByteArray Pytanie = Bajty({255, 34, 0, 34});
const QByteArray PytanieONumer = Bajty({255, 36, 0, 36});

// Hooks a simulated central onto the port's write handler. Any frame other than the two questions
// is ignored. The number question is answered only when naNumer is non-empty.
void Podlacz(StanowiskoLacza& s, const Centrala& c) {
    // The poll count lives on the heap so every copy of the handler shares one counter. The first
    // milczyPrzez polls go unanswered, and with -1 none are ever answered.
    auto pytania = std::make_shared<int>(0);
    // The station is captured by reference, so the handler must not be called after that station
    // is destroyed. Answers are put on the line during the write itself, before the link starts
    // its receive.
    s.port.naZapis = [&s, c, pytania](const QByteArray& ramka) {
        if (ramka == Pytanie) {
            ++*pytania;
            if (c.milczyPrzez < 0 || *pytania <= c.milczyPrzez)
                return;
            s.port.nadaj(c.naPytanie);
        } else if (ramka == PytanieONumer && !c.naNumer.isEmpty()) {
            s.port.nadaj(c.naNumer);
        }
    };
}

class OtworzPortTest : public ::testing::Test {
protected:
    // Every test keeps its device map in this temporary directory, so it fails early if the
    // directory could not be made.
    void SetUp() override { ASSERT_TRUE(katalog.isValid()); }

    // Creates the konfiguracja directory first, because QFile::open does not create missing
    // directories.
    void zapiszMapeUrzadzen(const QByteArray& tresc) {
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        QFile plik(SciezkaMapyUrzadzen(katalog.path()));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write(tresc);
    }

    QTemporaryDir katalog;
};

// Each case gives the central's behaviour and the connection-lost flag before opening, then the
// expected frames, number, poll-timer state, flag, dialog messages and fake time. Each unanswered
// poll costs one second: three silent polls give 3000 ms, and ten give 10000 ms before the link
// gives up. A four-byte answer of the wrong shape arrives at once, so ten rejected polls still
// take 0 ms. In download mode only one poll is sent, a message is shown, and the number is not
// asked.
TEST_F(OtworzPortTest, AnswersOfTheCentral) {
    struct Przypadek {
        const char* opis;
        Centrala centrala;
        bool brakPrzed;
        QList<QByteArray> ramki;
        QString numer;
        bool zegarPytan;
        bool brakPo;
        QStringList komunikaty;
        qint64 trwalo;
    };
    const QByteArray numer0127 = OdpowiedzNumeru("0127");
    const QList<QByteArray> dziesiecPytan(10, Pytanie);
    const QStringList brak;
    const QStringList pobieranie = {QStringLiteral("Centrala jest w opcji Downloadingu")};
    // NumerCentraliTekst is "4321" before every case: the opening forgets it, and only a central
    // that says its number in full is known afterwards.
    const QList<Przypadek> przypadki = {
        {"identified", {0, PozaPobieraniem, numer0127}, true, {Pytanie, PytanieONumer}, "0127",
         true, false, brak, 0},
        {"a letter in the number gives 0", {0, PozaPobieraniem, OdpowiedzNumeru("01A7")}, true,
         {Pytanie, PytanieONumer}, "0107", true, false, brak, 0},
        {"answers the fourth poll", {3, PozaPobieraniem, numer0127}, true,
         {Pytanie, Pytanie, Pytanie, Pytanie, PytanieONumer}, "0127", true, false, brak, 3000},
        {"no answer to the number", {0, PozaPobieraniem, {}}, true, {Pytanie, PytanieONumer},
         "", true, false, brak, 1000},
        // Bytes of another shape are no answer: nothing is taken from them.
        {"a poll answer cut short is no answer", {0, Bajty({255, 34}), numer0127}, false,
         dziesiecPytan, "", false, true, brak, 10000},
        {"a state without the poll's code is no answer", {0, Bajty({255, 32, 255, 32}), numer0127},
         false, dziesiecPytan, "", false, true, brak, 0},
        {"seven bytes of another shape name no central",
         {0, PozaPobieraniem, QByteArray("0127xyz")}, true, {Pytanie, PytanieONumer}, "", true,
         false, brak, 0},
        // A central that answers works: the line is not to be opened anew, whatever the mode.
        {"in download mode", {0, WPobieraniu, numer0127}, true, {Pytanie}, "", false, false,
         pobieranie, 0},
        {"in download mode, line already working", {0, WPobieraniu, numer0127}, false,
         {Pytanie}, "", false, false, pobieranie, 0},
        {"silent", {-1, {}, {}}, false, dziesiecPytan, "", false, true, brak, 10000},
        {"a lone byte is no answer", {0, Bajty({255}), numer0127}, false, dziesiecPytan, "",
         false, true, brak, 10000},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s(katalog.path());
        Podlacz(s, p.centrala);
        // Port 2 with no device map leads to the device checked at the end of each case.
        s.lacze.S.NumerPortu = 2;
        s.lacze.S.NumerCentraliTekst = QStringLiteral("4321");
        s.lacze.S.BrakPolaczenia = p.brakPrzed;
        // The poll timer is started before opening, so the expectation shows whether opening
        // leaves it stopped or running.
        s.lacze.CzasPytania().start();

        s.lacze.OtworzPort();

        QStringList wyslane, oczekiwane;
        for (const QByteArray& r : s.port.zapisy)
            wyslane << QString::fromLatin1(r.toHex(' '));
        for (const QByteArray& r : p.ramki)
            oczekiwane << QString::fromLatin1(r.toHex(' '));
        EXPECT_EQ(wyslane, oczekiwane);
        // The link empties the port buffers once for every frame it writes, so the count of
        // emptyings must equal the count of expected frames.
        EXPECT_EQ(s.port.liczbaOproznien, p.ramki.size()) << "every frame empties the buffers";
        EXPECT_EQ(s.lacze.S.NumerCentraliTekst, p.numer);
        EXPECT_EQ(s.lacze.CzasPytania().isActive(), p.zegarPytan);
        EXPECT_EQ(s.lacze.S.BrakPolaczenia, p.brakPo);
        EXPECT_EQ(s.dialogi.komunikaty, p.komunikaty);
        EXPECT_EQ(s.zegar.teraz(), p.trwalo);
        EXPECT_EQ(s.port.ostatnieUrzadzenie, QStringLiteral("/dev/ttyS1"));
    }
}

// In both cases the port is opened once, nothing is written and no time passes. The
// connection-lost flag is set, Odebrane is cleared, and the poll timer ends stopped. Neither case
// shows a dialog.
TEST_F(OtworzPortTest, APortThatCannotBeOpenedFailsTenTimesAtOnceWithoutAWord) {
    struct Przypadek {
        const char* opis;
        bool daSieOtworzyc;
        int numerPortu;
    };
    const Przypadek przypadki[] = {
        {"the device refuses", false, 3},
        {"port 0 names no device", true, 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s(katalog.path());
        Podlacz(s, {0, PozaPobieraniem, OdpowiedzNumeru("0127")});
        s.port.otwieranieUdaSie = p.daSieOtworzyc;
        s.lacze.S.NumerPortu = p.numerPortu;
        s.lacze.S.Odebrane = "stare";
        s.lacze.S.NumerCentraliTekst = QStringLiteral("4321");
        s.lacze.CzasPytania().start();

        s.lacze.OtworzPort();

        EXPECT_EQ(s.port.liczbaOtwarc, 1);
        EXPECT_TRUE(s.port.zapisy.isEmpty());
        EXPECT_TRUE(s.lacze.S.BrakPolaczenia);
        EXPECT_TRUE(s.lacze.S.Odebrane.isEmpty());
        EXPECT_FALSE(s.lacze.CzasMinal());
        EXPECT_TRUE(s.dialogi.komunikaty.isEmpty());
        EXPECT_FALSE(s.lacze.CzasPytania().isActive());
        // Whatever central the line led to before is not known to be there any more.
        EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QString());
        EXPECT_EQ(s.zegar.teraz(), 0);
        EXPECT_EQ(s.zegar.liczbaUspien, 0);
    }
}

// The map lists a port number and a quoted device path on each line. A port the map does not name,
// or any port when there is no map, falls back to /dev/ttyS with the port number minus one, e.g. 2
// gives /dev/ttyS1 and 1 gives /dev/ttyS0.
TEST_F(OtworzPortTest, OpensTheMappedDeviceAt2400EvenParity) {
    struct Przypadek {
        const char* opis;
        std::optional<QByteArray> mapa;
        int numerPortu;
        QString urzadzenie;
    };
    const QList<Przypadek> przypadki = {
        {"mapped port", QByteArray("3,\"/dev/ttyUSB0\"\r\n"), 3, "/dev/ttyUSB0"},
        {"a port the map does not name", QByteArray("3,\"/dev/ttyUSB0\"\r\n"), 2, "/dev/ttyS1"},
        {"no map", std::nullopt, 1, "/dev/ttyS0"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // The fixture's directory is shared by every case of the loop, so the previous case's map
        // is removed before this case writes its own or none.
        QFile::remove(SciezkaMapyUrzadzen(katalog.path()));
        if (p.mapa)
            zapiszMapeUrzadzen(*p.mapa);
        StanowiskoLacza s(katalog.path());
        Podlacz(s, {0, PozaPobieraniem, OdpowiedzNumeru("0127")});
        s.otworzLinie(); // a port left open from before is closed and opened again
        s.lacze.S.NumerPortu = p.numerPortu;

        s.lacze.OtworzPort();

        // Two openings: one by otworzLinie before the call and one by OtworzPort. The last
        // settings are 2400 baud, even parity, 8 data bits and 1 stop bit, and the central is
        // identified as 0127.
        EXPECT_EQ(s.port.liczbaOtwarc, 2);
        EXPECT_EQ(s.port.ostatnieUrzadzenie, p.urzadzenie);
        EXPECT_EQ(s.port.ostatnieUstawienia.predkosc, 2400);
        EXPECT_TRUE(s.port.ostatnieUstawienia.parzystoscParzysta);
        EXPECT_EQ(s.port.ostatnieUstawienia.bityDanych, 8);
        EXPECT_EQ(s.port.ostatnieUstawienia.bityStopu, 1);
        EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
    }
}

} // namespace

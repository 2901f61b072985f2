// The link over a real pseudo-terminal: QSerialPort on the slave side, the central's emulator on
// the master side, the system clock. These tests take real time; only the silent central takes
// its full ten seconds.
#include "link/Lacze.h"
#include "link/PortQt.h"
#include "link/Ramki.h"
#include "link/Urzadzenia.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/Pty.h"
#include "wspolne/StanowiskoPty.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

namespace {

std::string Hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

QByteArray Bajty(std::initializer_list<int> kody) {
    QByteArray wynik;
    for (int k : kody)
        wynik.append(static_cast<char>(k));
    return wynik;
}

double CzasProcesora() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec +
           r.ru_stime.tv_usec / 1e6;
}

// Wall time and processor time of one step, in milliseconds.
struct Pomiar {
    qint64 sciana;
    double procesor;
};

// The most processor time a step that sleeps may use: a fifth of its wall time and a little.
double Spoczynek(const Pomiar& p) { return 0.2 * static_cast<double>(p.sciana) + 20; }

template <typename Krok> Pomiar Zmierz(Krok krok) {
    QElapsedTimer zegar;
    const double przed = CzasProcesora();
    zegar.start();
    krok();
    return {zegar.elapsed(), (CzasProcesora() - przed) * 1000};
}

const QByteArray Pytanie = Bajty({255, 34, 0, 34});
const QByteArray PytanieONumer = Bajty({255, 36, 0, 36});

TEST(PortPty, TheLineIsEightBitCleanBothWays) {
    // Even parity is asked for; on a pty the kernel refuses it and the port must open anyway.
    Pty pty;
    ASSERT_TRUE(pty.dziala());
    QByteArray uCentrali;
    QObject::connect(&pty, &Pty::odebrano, [&](const QByteArray& d) { uCentrali += d; });
    PortQt port;
    ASSERT_TRUE(port.otworz(pty.sciezkaUrzadzenia(), UstawieniaCentrali()));
    ASSERT_TRUE(port.otwarty());

    // Every code, 255 (a parity-error mark), 17 and 19 (XON, XOFF), 13 and 10 included.
    QByteArray wszystkie;
    for (int c = 0; c < 256; ++c)
        wszystkie.append(static_cast<char>(c));
    ASSERT_TRUE(port.zapisz(wszystkie));
    EXPECT_TRUE(QTest::qWaitFor([&] { return uCentrali.size() >= 256; }, 5000));
    EXPECT_EQ(Hex(uCentrali), Hex(wszystkie));

    pty.wyslij(wszystkie);
    QByteArray odebrane;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            port.czytaj(odebrane);
            return odebrane.size() >= 256;
        },
        5000));
    EXPECT_EQ(Hex(odebrane), Hex(wszystkie));
}

TEST(PortPty, TheFarEndNeverBlocksOnAFullLine) {
    // Far more than a pty queues: the emulator keeps the rest until the line drains.
    Pty pty;
    PortQt port;
    ASSERT_TRUE(port.otworz(pty.sciezkaUrzadzenia(), UstawieniaCentrali()));
    QByteArray duzo;
    for (int i = 0; i < 100000; ++i)
        duzo.append(static_cast<char>(i * 7 % 251));

    const Pomiar wysylanie = Zmierz([&] { pty.wyslij(duzo); });
    EXPECT_LT(wysylanie.sciana, 500);

    QByteArray odebrane;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            port.czytaj(odebrane);
            return odebrane.size() >= duzo.size();
        },
        10000));
    EXPECT_TRUE(odebrane == duzo);
}

TEST(PortPty, WritesBeyondWhatTheDriverHoldsGoOutWholeAndInOrder) {
    // The far end reads only when the event loop runs, so the driver's buffer fills during the
    // first write; the rest and the whole second write must queue behind it, not overtake it.
    Pty pty;
    QByteArray uCentrali;
    QObject::connect(&pty, &Pty::odebrano, [&](const QByteArray& d) { uCentrali += d; });
    PortQt port;
    ASSERT_TRUE(port.otworz(pty.sciezkaUrzadzenia(), UstawieniaCentrali()));
    QByteArray duzo;
    for (int i = 0; i < 1000000; ++i)
        duzo.append(static_cast<char>(i * 13 % 253));
    const QByteArray koniec = Bajty({2, 0, 255, 3});

    ASSERT_TRUE(port.zapisz(duzo));
    ASSERT_TRUE(port.zapisz(koniec));
    EXPECT_TRUE(QTest::qWaitFor([&] { return uCentrali.size() >= duzo.size() + 4; }, 10000));
    EXPECT_TRUE(uCentrali == duzo + koniec);
    EXPECT_TRUE(port.otwarty());
}

TEST(PortPty, AWriteToALineWhoseFarEndIsGoneFailsAndClosesThePort) {
    Pty pty;
    PortQt port;
    ASSERT_TRUE(port.otworz(pty.sciezkaUrzadzenia(), UstawieniaCentrali()));
    int zerwan = 0;
    QObject::connect(&port, &PortSzeregowy::zerwany, [&] { ++zerwan; });
    ASSERT_TRUE(port.zapisz(Pytanie));
    pty.zamknij();

    EXPECT_FALSE(port.zapisz(Pytanie));
    EXPECT_FALSE(port.otwarty());
    EXPECT_EQ(zerwan, 1);
    EXPECT_FALSE(port.zapisz(Pytanie));
    EXPECT_EQ(zerwan, 1);
}

TEST(PortPty, IdentifiesTheCentral) {
    StanowiskoPty s;
    ASSERT_TRUE(s.centrala.dziala());
    s.lacze.S.BrakPolaczenia = true;
    s.lacze.OtworzPort();

    EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
    EXPECT_TRUE(s.lacze.CzasPytania().isActive());
    EXPECT_FALSE(s.lacze.S.BrakPolaczenia);
    EXPECT_TRUE(s.dialogi.komunikaty.isEmpty());
    ASSERT_EQ(s.centrala.ramki.size(), 2);
    EXPECT_EQ(Hex(s.centrala.ramki[0]), Hex(Pytanie));
    EXPECT_EQ(Hex(s.centrala.ramki[1]), Hex(PytanieONumer));
    EXPECT_EQ(s.centrala.bledneSumy, 0);

    // The line as the configurator left it: 2400 baud, 8 data bits, 1 stop bit, no flow control,
    // raw. A pty carries no parity bit (Linux clears PARENB on it), so even parity shows only on
    // a real port.
    ASSERT_TRUE(s.lacze.port().otwarty());
    termios t{};
    ASSERT_TRUE(s.centrala.ustawieniaLinii(t));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ISTRIP | ICRNL | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    s.lacze.CzasPytania().stop();
}

TEST(PortPty, ALateCentralIsWaitedForAndTheWaitEndsWithItsAnswer) {
    StanowiskoPty s;
    s.centrala.opoznienieMs = 300;
    const Pomiar p = Zmierz([&] { s.lacze.OtworzPort(); });

    EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
    EXPECT_FALSE(s.lacze.S.BrakPolaczenia);
    // Two answers, 300 ms each: the waits end with the bytes, not at their deadlines.
    EXPECT_GE(p.sciana, 550);
    EXPECT_LT(p.sciana, 1900);
    s.lacze.CzasPytania().stop();
}

TEST(PortPty, ASilentCentralCostsTenSecondsOfSleep) {
    StanowiskoPty s;
    s.centrala.milczy = true;
    s.lacze.CzasPytania().start();
    const Pomiar p = Zmierz([&] { s.lacze.OtworzPort(); });

    EXPECT_TRUE(s.lacze.S.BrakPolaczenia);
    EXPECT_TRUE(s.lacze.CzasMinal());
    EXPECT_FALSE(s.lacze.CzasPytania().isActive());
    EXPECT_TRUE(s.dialogi.komunikaty.isEmpty());
    // No central answered: none is known.
    EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QString());
    ASSERT_EQ(s.centrala.ramki.size(), 10);
    for (const QByteArray& r : s.centrala.ramki)
        EXPECT_EQ(Hex(r), Hex(Pytanie));
    EXPECT_GE(p.sciana, 9900);
    EXPECT_LT(p.sciana, 14000);
    EXPECT_LT(p.procesor, Spoczynek(p)) << "the waits must sleep";
}

TEST(PortPty, ACentralInDownloadModeIsReported) {
    StanowiskoPty s;
    s.centrala.trybPobierania = true;
    s.lacze.S.BrakPolaczenia = true;
    s.lacze.OtworzPort();

    EXPECT_EQ(s.dialogi.komunikaty,
              QStringList{QStringLiteral("Centrala jest w opcji Downloadingu")});
    EXPECT_FALSE(s.lacze.CzasPytania().isActive());
    // In download mode it cannot be asked who it is: the first poll outside that mode will.
    EXPECT_EQ(s.lacze.S.NumerCentraliTekst, QString());
    EXPECT_TRUE(s.lacze.S.PytacONumer);
    // It answered: the line works, and the next names run does not open it anew.
    EXPECT_FALSE(s.lacze.S.BrakPolaczenia);
    ASSERT_EQ(s.centrala.ramki.size(), 1);
    EXPECT_EQ(Hex(s.centrala.ramki[0]), Hex(Pytanie));
}

TEST(PortPty, ADeviceThatDoesNotExistFailsAtOnceWithoutAWord) {
    StanowiskoPty s;
    s.mapuj(s.katalog.path() + QStringLiteral("/brak/ttyX"));
    s.lacze.S.Odebrane = "stare";
    const Pomiar p = Zmierz([&] { s.lacze.OtworzPort(); });

    EXPECT_LT(p.sciana, 500);
    EXPECT_FALSE(s.lacze.port().otwarty());
    EXPECT_TRUE(s.lacze.S.BrakPolaczenia);
    EXPECT_TRUE(s.lacze.S.Odebrane.isEmpty());
    EXPECT_TRUE(s.dialogi.komunikaty.isEmpty());
    EXPECT_FALSE(s.lacze.CzasPytania().isActive());
    EXPECT_TRUE(s.centrala.ramki.isEmpty());
}

TEST(PortPty, PullingTheCableEndsTheReceiveAndNothingSpins) {
    // A hung-up pty reads as end of file with errno left as it was; Qt calls that a resource
    // error when errno happens to say EAGAIN and a read error otherwise. Both must close the port.
    struct Przypadek {
        const char* opis;
        int errnoPozostawione;
    };
    const Przypadek przypadki[] = {
        {"Qt sees a read error", 0},
        {"Qt sees a resource error", EAGAIN},
    };
    for (const Przypadek& pr : przypadki) {
        SCOPED_TRACE(pr.opis);
        StanowiskoPty s;
        s.lacze.OtworzPort();
        ASSERT_EQ(s.lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
        s.lacze.CzasPytania().stop();

        s.lacze.WyslijRozkaz(RozkazPytanie);
        ASSERT_EQ(s.lacze.Odbierz(4), WynikOdbioru::Odebrano);
        s.centrala.milczy = true;
        s.lacze.WyslijRozkaz(RozkazPytanie);
        QTimer::singleShot(200, &s.centrala, [&] {
            s.centrala.zerwijPolaczenie();
            errno = pr.errnoPozostawione;
        });
        WynikOdbioru wynik = WynikOdbioru::Odebrano;
        const Pomiar odbior = Zmierz([&] { wynik = s.lacze.Odbierz(2); });

        EXPECT_TRUE(wynik == WynikOdbioru::CzasMinal);
        EXPECT_TRUE(s.lacze.CzasMinal());
        EXPECT_EQ(s.lacze.S.PierwszyBajt, 255);
        EXPECT_GE(odbior.sciana, 150);
        EXPECT_LT(odbior.sciana, 1500);
        EXPECT_LT(odbior.procesor, Spoczynek(odbior)) << "the receive spun";
        EXPECT_FALSE(s.lacze.port().otwarty());

        // A second of waiting afterwards sleeps through it.
        const Pomiar czekanie = Zmierz([&] { s.lacze.Czekaj(1); });
        EXPECT_GE(czekanie.sciana, 990);
        EXPECT_LT(czekanie.procesor, Spoczynek(czekanie)) << "the dead line wakes the process";

        // The line is gone: every step fails at once.
        EXPECT_TRUE(s.lacze.Odbierz(1) == WynikOdbioru::BladPortu);
        const Pomiar ponownie = Zmierz([&] { s.lacze.OtworzPort(); });
        EXPECT_TRUE(s.lacze.S.BrakPolaczenia);
        EXPECT_LT(ponownie.sciana, 500);
    }
}

TEST(PortPty, GarbageBeforeEveryAnswerNamesNoCentral) {
    StanowiskoPty s;
    // 17 and 19 are XON and XOFF: a line with flow control would swallow them.
    s.centrala.smieciPrzedOdpowiedzia = Bajty({17, 19});
    s.lacze.OtworzPort();

    // Every answer to the opening's polls begins with the garbage: none has the poll's shape, so
    // the line counts as silent and no number is made up of what stands where the digits were.
    EXPECT_TRUE(s.lacze.S.NumerCentraliTekst.isEmpty());
    EXPECT_TRUE(s.lacze.S.BrakPolaczenia);
    s.lacze.CzasPytania().stop();

    // The bytes are still just bytes: the garbage, then the answer itself.
    s.lacze.WyslijRozkaz(RozkazPytanie);
    const QList<QByteArray> oczekiwane = {Bajty({17, 19}), Bajty({255, 34}), Bajty({255, 32})};
    for (const QByteArray& para : oczekiwane) {
        ASSERT_EQ(s.lacze.Odbierz(2), WynikOdbioru::Odebrano);
        EXPECT_EQ(Hex(s.lacze.S.Odebrane), Hex(para));
    }
}

} // namespace

// Names to the REZO-16 terminal over real pseudo-terminals: the configurator's serial port
// (QSerialPort) switches from the central's emulator to the terminal's and back, at the speeds
// and ports of the options panel.
#include "link/Lacze.h"
#include "link/PortQt.h"
#include "link/Urzadzenia.h"
#include "model/Teksty.h"
#include "terminal/NadajDoTerminala.h"
#include "terminal/RamkaTerminala.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/EmulatorTerminala.h"
#include "wspolne/PortZapisujacy.h"
#include "wspolne/FlagiNazw.h"
#include "wspolne/RozmowcyPamieciowi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using OdpowiedzT = EmulatorTerminala::Odpowiedz;

constexpr int PortCentrali = 7;
const QString BrakUrzadzenia = QStringLiteral("/dev/nie-ma-takiego-portu");

// A view that can hold the transfer up after a zone, as a busy window would, and that looks at
// the lines while the transfer has them.
class WidokZPrzerwa : public WidokTestowy {
public:
    void podpis(const QString& tekst) override {
        WidokTestowy::podpis(tekst);
        if (przyPodpisie)
            przyPodpisie();
    }
    std::function<void()> przyPodpisie;
    void pasek(int wartosc) override {
        WidokTestowy::pasek(wartosc);
        if (wartosc == przerwaPoStrefie)
            QTest::qWait(przerwaMs);
    }
    // Set to -1 so the pause is off until a test picks a bar value.
    int przerwaPoStrefie = -1;
    int przerwaMs = 0;
};

// The central on port 7, the terminal on COM1; COM2 names a device that does not exist.
struct StanowiskoTerminala {
    // Members are initialised in declaration order, so the emulators and the temporary folder
    // exist before `lacze` is built on `katalog.path()`. The cast assumes `Comm2()` returns the
    // `PortZapisujacy` passed to `porty`.
    StanowiskoTerminala()
        : porty(std::make_unique<PortZapisujacy>(std::make_unique<PortQt>())),
          port(static_cast<PortZapisujacy&>(porty.Comm2())),
          lacze(porty, zegar, dialogi, katalog.path()) {
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        // Writes the device map, one line per port in the form number,"path" ending in CRLF: port
        // 7 is the central's emulator, 1 the terminal's emulator, 2 the missing device.
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        if (mapa.open(QIODevice::WriteOnly)) {
            const auto linia = [&](int n, const QString& u) {
                mapa.write(QByteArray::number(n) + ",\"" + u.toLocal8Bit() + "\"\r\n");
            };
            linia(PortCentrali, centrala.sciezkaUrzadzenia());
            linia(1, terminal.sciezkaUrzadzenia());
            linia(2, BrakUrzadzenia);
        }
        // Points the link at the central's port, so the central's line is the one the transfer has
        // to restore.
        lacze.S.NumerPortu = PortCentrali;
    }

    EmulatorCentrali centrala;
    EmulatorTerminala terminal;
    QTemporaryDir katalog;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    PortZapisujacy& port;
    Lacze lacze;
};

// Returns B0 when the line's settings could not be read, so a failed read never matches a real
// speed.
speed_t predkoscLinii(bool ok, const termios& t) {
    return ok ? cfgetospeed(&t) : B0;
}

class TerminalPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.centrala.dziala());
        ASSERT_TRUE(s.terminal.dziala());
        // The fixture's own opening of the central's line is wiped from the record, so `otwarcia`
        // holds only the opens made by the transfer under test.
        ASSERT_TRUE(s.port.otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
        s.port.otwarcia.clear();
        // All 256 zone entries get names, but the transfers send only from index 1 up: entry z is
        // named "Strefa z-1", so frame number n carries entry n+1 (ramki[5] is "Strefa 5", entry
        // 6).
        for (int z = 1; z <= 256; ++z) {
            k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
            for (int l = 1; l <= 8; ++l)
                k.NazwyStref[z].NazwyLinii[l] = UstawDlugosc(QStringLiteral("L%1").arg(l), 40);
        }
        for (int g = 1; g <= 16; ++g)
            k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa ż%1").arg(g), 16);
        // Only alarm entries 3 to 7 are named, which gives the five alarm frames counted in the
        // full transfer.
        for (int t = 3; t <= 7; ++t)
            k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1").arg(t);
        wybor.strefy = wybor.linie = wybor.grupy = wybor.alarmy = true;
        // Arms the view's caption hook; any test that replaces `widok` has to call this again,
        // because the new view has no hook.
        patrzNaLinieTerminala();
    }

    void ustawFlagi(bool f) { UstawFlagiNazw(k, f); }

    WynikTerminala nadaj() { return NadajDoTerminala(s.lacze, k, wybor, s.dialogi, widok); }

    // The terminal's line was opened at the chosen speed without parity, and the central's line
    // is open again on its own device at 2400, even parity, and nobody polled it.
    // The terminal's line as the transfer has set it up (QSerialPort puts a line back as it found
    // it when it closes, so it is looked at while the transfer runs).
    void patrzNaLinieTerminala() {
        // Samples the terminal's line on each caption, while the transfer still holds it open; a
        // failed read leaves B0 and no parity.
        widok.przyPodpisie = [this] {
            termios t{};
            const bool jest = s.terminal.ustawieniaLinii(t);
            liniaTerminala = predkoscLinii(jest, t);
            parzystoscTerminala = jest && (t.c_cflag & PARENB);
        };
    }

    void liniaCentraliWrocila(qint32 predkoscTerminala, speed_t liniaTerminala) {
        // Exactly two opens are expected, in order: the terminal's device without parity at the
        // chosen speed, then the central's device at 2400 with even parity.
        ASSERT_EQ(s.port.otwarcia.size(), 2);
        EXPECT_EQ(s.port.otwarcia[0].urzadzenie, s.terminal.sciezkaUrzadzenia());
        EXPECT_EQ(s.port.otwarcia[0].ustawienia.predkosc, predkoscTerminala);
        EXPECT_FALSE(s.port.otwarcia[0].ustawienia.parzystoscParzysta);
        EXPECT_TRUE(s.port.otwarcia[0].udane);
        EXPECT_EQ(s.port.otwarcia[1].urzadzenie, s.centrala.sciezkaUrzadzenia());
        EXPECT_EQ(s.port.otwarcia[1].ustawienia.predkosc, 2400);
        EXPECT_TRUE(s.port.otwarcia[1].ustawienia.parzystoscParzysta);
        EXPECT_TRUE(s.port.otwarcia[1].udane);
        EXPECT_TRUE(s.port.otwarty());
        termios t{};
        EXPECT_EQ(predkoscLinii(s.centrala.ustawieniaLinii(t), t), speed_t(B2400));
        EXPECT_EQ(this->liniaTerminala, liniaTerminala);
        EXPECT_FALSE(parzystoscTerminala);
        // Gives a stray poll time to reach the central before checking that it received no frame.
        QTest::qWait(20);
        EXPECT_TRUE(s.centrala.ramki.isEmpty());
        EXPECT_EQ(widok.odswiezen, 1);
        EXPECT_TRUE(s.lacze.CzasPytania().isActive());
    }

    StanowiskoTerminala s;
    WidokZPrzerwa widok;
    Konfiguracja k;
    WyborTerminala wybor;
    speed_t liniaTerminala = B0;
    bool parzystoscTerminala = false;
};

// With every category chosen but no change flag set, the terminal's line is still opened and
// closed, at 9600 when no speed is chosen.
TEST_F(TerminalPty, ChangesOnlyWithNoFlagSendsNothing) {
    ustawFlagi(false);
    const WynikTerminala w = nadaj();
    QTest::qWait(20);
    EXPECT_TRUE(w.portOtwarty);
    EXPECT_TRUE(s.terminal.ramki.isEmpty());
    EXPECT_TRUE(s.terminal.smieci.isEmpty());
    liniaCentraliWrocila(9600, B9600);
}

TEST_F(TerminalPty, EverythingTakenClearsEverySentFlag) {
    ustawFlagi(true);
    wybor.wszystko = true;
    wybor.predkosc = 57600;
    const WynikTerminala w = nadaj();
    // 2281 = 252 zone names + 251×8 = 2008 line names + 16 groups + 5 alarms; the indices below
    // use the same layout (lines start at 252, groups at 252 + 2008).
    EXPECT_EQ(w.nazw, 2281);
    EXPECT_EQ(w.nieprzyjetych, 0);
    EXPECT_EQ(s.terminal.bledneSumy, 0);
    // Every name once, in order. A machine too busy to read an answer within half a second
    // sends that frame again, as the terminal would then want: repeats of a frame are allowed.
    QList<QByteArray> ramki;
    for (const QByteArray& r : s.terminal.ramki)
        if (ramki.isEmpty() || ramki.last() != r)
            ramki << r;
    ASSERT_EQ(ramki.size(), 2281);
    EXPECT_EQ(ramki[5], RamkaNazwyStrefy(5, QStringLiteral("Strefa 5")));
    EXPECT_EQ(ramki[252 + 250 * 8 + 7], RamkaNazwyLinii(250, 8, QStringLiteral("L8")));
    EXPECT_EQ(ramki[252 + 2008 + 9], RamkaNazwyGrupy(10, QStringLiteral("Grupa ż10")));
    EXPECT_EQ(ramki.last(), RamkaNazwyAlarmu(7, QStringLiteral("Alarm 7")));
    // Zone names go out for entries 1 to 252 and line names for entries 1 to 251, so the line flag
    // of entry 252 stays set.
    for (int z = 1; z <= 252; ++z)
        ASSERT_FALSE(k.NazwyStref[z].ZmianaStrefy) << z;
    for (int z = 1; z <= 251; ++z)
        for (int l = 1; l <= 8; ++l)
            ASSERT_FALSE(k.NazwyStref[z].ZmianaLinii[l]) << z << " " << l;
    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy);
    for (int t = 3; t <= 7; ++t)
        EXPECT_FALSE(k.NazwyAlarmow[t].ZmianaAlarmu);
    EXPECT_TRUE(k.NazwyStref[252].ZmianaLinii[8]);
    liniaCentraliWrocila(57600, B57600);
}

TEST_F(TerminalPty, AnswersDecideTheSendsAndTheFlagAsTable) {
    struct Przypadek {
        const char* opis;
        QList<OdpowiedzT> odpowiedzi;
        int wyslan;
        bool flaga;
        int najmniejMs, najwiecejMs;
    };
    // Each case gives the terminal's scripted answers, the number of sends expected, whether alarm
    // 4 keeps its change flag, and a time window in ms: four silent sends of half a second each
    // need at least 2000 ms.
    const QList<Przypadek> przypadki = {
        {"refused three times, then taken",
         {OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::przyjmij()},
         4,
         false,
         0,
         1500},
        {"ETX alone is a refusal", QList<OdpowiedzT>(4, OdpowiedzT{"", false, 0}), 4, true, 0,
         1500},
        {"silent: four sends of half a second", QList<OdpowiedzT>(4, OdpowiedzT::milcz()), 4, true,
         2000, 3500},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Each pass resets flags, the answer queue, the recorded frames and opens, and the view,
        // so no case sees what the previous one left behind.
        ustawFlagi(false);
        k.NazwyAlarmow[4].ZmianaAlarmu = true;
        s.terminal.ramki.clear();
        s.terminal.kolejka.clear();
        for (const OdpowiedzT& o : p.odpowiedzi)
            s.terminal.kolejka.enqueue(o);
        s.port.otwarcia.clear();
        widok = WidokZPrzerwa();
        patrzNaLinieTerminala();
        wybor.predkosc = 19200;
        QElapsedTimer czas;
        czas.start();
        const WynikTerminala w = nadaj();
        const qint64 ms = czas.elapsed();
        EXPECT_EQ(w.nazw, 1);
        EXPECT_EQ(s.terminal.ramki,
                  QList<QByteArray>(p.wyslan, RamkaNazwyAlarmu(4, QStringLiteral("Alarm 4"))));
        EXPECT_EQ(k.NazwyAlarmow[4].ZmianaAlarmu, p.flaga);
        EXPECT_GE(ms, p.najmniejMs);
        EXPECT_LE(ms, p.najwiecejMs);
        liniaCentraliWrocila(19200, B19200);
    }
}

TEST_F(TerminalPty, StopDuringTheZoneNamesSkipsTheRest) {
    ustawFlagi(true);
    wybor.wszystko = true;
    // Sets the stop flag from inside the terminal's receive signal, so the stop arrives while the
    // transfer is waiting for that frame's answer; the checks below expect that frame to be the
    // 21st, zone 20's name.
    QObject::connect(&s.terminal, &EmulatorTerminala::ramkaOdebrana, [this](const QByteArray& r) {
        if (r.mid(1, 5) == "10020")
            s.lacze.S.Przerwij = true;
    });
    const WynikTerminala w = nadaj();
    QTest::qWait(20);
    EXPECT_TRUE(w.przerwano);
    // 21 frames means zone names 0 to 20 went out; later zones, every line, group and alarm keep
    // their change flags.
    ASSERT_EQ(s.terminal.ramki.size(), 21);
    EXPECT_EQ(s.terminal.ramki.last(), RamkaNazwyStrefy(20, QStringLiteral("Strefa 20")));
    // The name in flight when the stop came keeps its flag: the stop ended the wait for its
    // answer.
    EXPECT_FALSE(k.NazwyStref[20].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[21].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[22].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[1].ZmianaLinii[1]);
    EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
    EXPECT_TRUE(k.NazwyAlarmow[3].ZmianaAlarmu);
    liniaCentraliWrocila(9600, B9600);
}

TEST_F(TerminalPty, LatePlusForOneFrameIsNotTakenForTheNext) {
    // Zone 0 is refused three times and its fourth send is taken too late: the "+" comes while
    // the window is busy after the zone. Zone 1 is refused every time.
    ustawFlagi(false);
    // Flags entries 1 and 2, which are the frames for zones 0 and 1.
    k.NazwyStref[1].ZmianaStrefy = true;
    k.NazwyStref[2].ZmianaStrefy = true;
    wybor.linie = wybor.grupy = wybor.alarmy = false;
    // The first four answers belong to zone 0, with the "+" of its fourth send 700 ms late; the
    // last four are refusals for zone 1, so 8 frames in all.
    for (const OdpowiedzT& o :
         {OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::pozno(700),
          OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc()})
        s.terminal.kolejka.enqueue(o);
    // The view sleeps 1000 ms when the bar reaches 0, after zone 0, which is longer than the 700
    // ms delay, so the late "+" arrives while zone 1 has not yet been sent.
    widok.przerwaPoStrefie = 0;
    widok.przerwaMs = 1000;
    const WynikTerminala w = nadaj();
    EXPECT_EQ(s.terminal.ramki.size(), 8);
    // Both names count as not taken: the late "+" is credited neither to zone 0 nor to zone 1.
    EXPECT_EQ(w.nieprzyjetych, 2);
    EXPECT_TRUE(k.NazwyStref[1].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[2].ZmianaStrefy);
    EXPECT_EQ(s.lacze.S.Odebrane, QByteArray()); // cleared once the central's line is back
    liniaCentraliWrocila(9600, B9600);
}

TEST_F(TerminalPty, TerminalPortThatCannotBeOpenedIsNamed) {
    ustawFlagi(true);
    // Port 2 is mapped to a path with no device behind it, so the terminal's open fails.
    wybor.numerPortu = 2;
    const WynikTerminala w = nadaj();
    QTest::qWait(20);
    EXPECT_FALSE(w.portOtwarty);
    EXPECT_EQ(s.dialogi.komunikaty,
              QStringList{QStringLiteral("Nie można otworzyć portu COM2 (") + BrakUrzadzenia +
                          QStringLiteral(").\nNic nie zostało wysłane.")});
    EXPECT_TRUE(s.terminal.ramki.isEmpty());
    EXPECT_TRUE(k.NazwyStref[1].ZmianaStrefy);
    // After the failed open the central's line is still reopened at 2400 with even parity, so the
    // central is left usable even though nothing was sent.
    ASSERT_EQ(s.port.otwarcia.size(), 2);
    EXPECT_EQ(s.port.otwarcia[0].urzadzenie, BrakUrzadzenia);
    EXPECT_FALSE(s.port.otwarcia[0].udane);
    EXPECT_EQ(s.port.otwarcia[1].urzadzenie, s.centrala.sciezkaUrzadzenia());
    EXPECT_EQ(s.port.otwarcia[1].ustawienia.predkosc, 2400);
    EXPECT_TRUE(s.port.otwarcia[1].ustawienia.parzystoscParzysta);
    EXPECT_TRUE(s.port.otwarty());
    EXPECT_TRUE(s.centrala.ramki.isEmpty());
}

TEST_F(TerminalPty, EveryOfferedSpeedOpensTheTerminalsLine) {
    ustawFlagi(false);
    k.Grupy[1].ZmianaGrupy = true;
    // 9600, 19200, 28800 and 57600 are the speeds tried; each one must open the terminal's line
    // and deliver group 1's name.
    for (qint32 predkosc : {9600, 19200, 28800, 57600}) {
        SCOPED_TRACE(predkosc);
        // Set again on every pass because a delivered name clears its flag, and without it the
        // next speed would send nothing.
        k.Grupy[1].ZmianaGrupy = true;
        s.terminal.ramki.clear();
        s.port.otwarcia.clear();
        widok = WidokZPrzerwa();
        wybor.predkosc = predkosc;
        nadaj();
        ASSERT_FALSE(s.terminal.ramki.isEmpty());
        EXPECT_EQ(s.terminal.ramki.last(), RamkaNazwyGrupy(1, QStringLiteral("Grupa ż1")));
        EXPECT_FALSE(k.Grupy[1].ZmianaGrupy);
        ASSERT_EQ(s.port.otwarcia.size(), 2);
        EXPECT_EQ(s.port.otwarcia[0].ustawienia.predkosc, predkosc);
        EXPECT_TRUE(s.port.otwarcia[0].udane);
    }
}

} // namespace

// Names to the REZO-16 terminal on an in-memory line with a clock that never really waits: the
// frames byte by byte, the answers, the four sends, the flags, the stop, and the central's line
// restored after every path.
#include "link/Lacze.h"
#include "link/Ramki.h"
#include "model/Teksty.h"
#include "terminal/NadajDoTerminala.h"
#include "terminal/RamkaTerminala.h"
#include "wspolne/FlagiNazw.h"
#include "wspolne/PortTestowy.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/StanowiskoLacza.h"

#include <gtest/gtest.h>

namespace {

using OdpowiedzT = EmulatorTerminala::Odpowiedz;

// Lets the two byte-exact cases below be written as hex digits; the adjacent string literals join
// into one before decoding.
QByteArray zHex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The frame as the terminal must see it, its checksum worked out here.
QByteArray ramka(const QByteArray& naglowek, const QByteArray& pole) {
    // Builds the expected frame: STX (2), the header and the name field, the checksum, then ETX
    // (3). The checksum is the byte sum of header plus field modulo 256, in upper-case hex padded
    // to two digits, so a sum of 15 gives "0F".
    const QByteArray tresc = naglowek + pole;
    int suma = 0;
    for (char c : tresc)
        suma = (suma + quint8(c)) % 256;
    return char(2) + tresc + QByteArray::number(suma, 16).toUpper().rightJustified(2, '0') +
           char(3);
}

// The first two cases pin every byte in hex; the rest trust the helper above. The hex rows show
// the field layouts: a zone name is filled with 0xFF up to 16 bytes and an alarm name up to 10.
TEST(RamkaTerminala, FramesAsTable) {
    struct Przypadek {
        const char* opis;
        QByteArray ramka, oczekiwana;
    };
    // Sixteen characters fill a zone field exactly, so no filler follows; twenty show that a
    // longer name is sent whole rather than cut.
    const QString szesnascie = QStringLiteral("ABCDEFGHIJKLMNOP");
    const QString dwadziescia = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const QList<Przypadek> przypadki = {
        {"zone 5 abc", RamkaNazwyStrefy(5, QStringLiteral("abc")),
         zHex("023130303035616263"
              "FFFFFFFFFFFFFFFFFFFFFFFFFF"
              "304603")},
        {"alarm type 3 abc", RamkaNazwyAlarmu(3, QStringLiteral("abc")),
         zHex("02343032616263"
              "FFFFFFFFFFFFFF"
              "423503")},
        {"group 9 is 009", RamkaNazwyGrupy(9, QStringLiteral("abc")),
         ramka("30009", "abc" + Powtorz(255, 13))},
        {"group 10 is 10", RamkaNazwyGrupy(10, QStringLiteral("abc")),
         ramka("3010", "abc" + Powtorz(255, 13))},
        {"group 16", RamkaNazwyGrupy(16, QString()), ramka("3016", Powtorz(255, 16))},
        {"line 8 of zone 250", RamkaNazwyLinii(250, 8, QStringLiteral("x")),
         ramka("202507", "x" + Powtorz(255, 15))},
        {"line 1 of zone 0", RamkaNazwyLinii(0, 1, QStringLiteral("x")),
         ramka("200000", "x" + Powtorz(255, 15))},
        {"zone 251", RamkaNazwyStrefy(251, QStringLiteral("x")),
         ramka("10251", "x" + Powtorz(255, 15))},
        {"empty zone name", RamkaNazwyStrefy(0, QString()), ramka("10000", Powtorz(255, 16))},
        {"empty alarm name", RamkaNazwyAlarmu(7, QString()), ramka("406", Powtorz(255, 10))},
        {"16 characters, no filler", RamkaNazwyStrefy(1, szesnascie),
         ramka("10001", szesnascie.toLatin1())},
        {"20 characters sent whole", RamkaNazwyStrefy(1, dwadziescia),
         ramka("10001", dwadziescia.toLatin1())},
        {"alarm name of 12 characters", RamkaNazwyAlarmu(4, QStringLiteral("ABCDEFGHIJKL")),
         ramka("403", "ABCDEFGHIJKL")},
        {"Polish letters through the map", RamkaNazwyStrefy(2, QStringLiteral("Łódź")),
         ramka("10002", Bajty({156, 162, 100, 166}) + Powtorz(255, 12))},
        {"Ć and ż", RamkaNazwyGrupy(1, QStringLiteral("Ćż")),
         ramka("30001", Bajty({149, 167}) + Powtorz(255, 14))},
    };
    // Comparing spaced hex makes a failure show which byte differs, not just that the frames
    // differ.
    for (const Przypadek& p : przypadki)
        EXPECT_EQ(p.ramka.toHex(' '), p.oczekiwana.toHex(' ')) << p.opis;
}

// The sum wraps at 256: 200 + 120 = 320, 320 - 256 = 64, written "40"; 255 + 1 wraps to "00", as
// does the empty input.
TEST(RamkaTerminala, ChecksumAsTable) {
    const struct {
        QByteArray bajty;
        const char* suma;
    } przypadki[] = {
        {{}, "00"},
        {Bajty({15}), "0F"},
        {Bajty({255, 1}), "00"},
        {Bajty({0xB5}), "B5"},
        {Bajty({200, 120}), "40"},
    };
    // The bytes go into the failure message as hex because several cases hold bytes that do not
    // print.
    for (const auto& p : przypadki)
        EXPECT_EQ(SumaTerminala(p.bajty), QByteArray(p.suma)) << p.bajty.toHex().constData();
}

// An answer exists only once an ETX has arrived; it is the byte just before the first ETX, empty
// when the ETX comes first, and anything after that first ETX is ignored.
TEST(RamkaTerminala, AnswerAsTable) {
    const struct {
        QByteArray odebrane;
        std::optional<QByteArray> odpowiedz;
    } przypadki[] = {
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+\x03", QByteArray("+")},
        {"-\x03", QByteArray("-")},
        {"\x03", QByteArray()},
        {"OK+\x03", QByteArray("+")},
        {"+\x03-\x03", QByteArray("+")},
        {"-\x03+\x03", QByteArray("-")},
        {"\x03+\x03", QByteArray()},
    };
    // optional compares both presence and content, so an empty answer and no answer at all are
    // told apart.
    for (const auto& p : przypadki)
        EXPECT_EQ(OdpowiedzTerminala(p.odebrane), p.odpowiedz) << p.odebrane.toHex().constData();
}

// SetUp sets port number 7 and opens this device; every path must end with the line reopened here.
const QString UrzadzenieCentrali = QStringLiteral("/dev/ttyS6"); // port 7
const QString Com1 = QStringLiteral("/dev/ttyS0");
const QString Com2 = QStringLiteral("/dev/ttyS1");

// One Lacze over a single in-memory port that carries both the central and the terminal, so each
// test can see which device the line was opened on and what each far end heard.
class NazwyDoTerminala : public ::testing::Test {
protected:
    // Members are built in declaration order, so the clock and dialogs exist before the Lacze
    // takes them, and the port reference is taken from the PortyZegary that owns it before the far
    // ends attach to it.
    NazwyDoTerminala()
        : porty(std::make_unique<PortTestowy>()), port(static_cast<PortTestowy&>(porty.Comm2())),
          lacze(porty, zegar, dialogi, QString()), centrala(port), terminal(port, zegar) {}

    // The central's line is opened first so that the transfer has a line to leave and to come back
    // to; the list of openings is then cleared so that it holds only the transfer's own openings.
    void SetUp() override {
        lacze.S.NumerPortu = 7;
        ASSERT_TRUE(port.otworz(UrzadzenieCentrali, UstawieniaCentrali()));
        port.otwarcia.clear();
        PolaczRozmowcow(port, centrala, terminal, {Com1, Com2});
        // The earlier write handler is kept by value and chained, so that bytes still reach the
        // far ends connected just above; this therefore has to come after PolaczRozmowcow.
        const auto przekaz = port.naZapis;
        // Counts writes made while the poll timer runs: the transfer must stop polling before it
        // writes and restart it afterwards, and the check below expects zero.
        port.naZapis = [this, przekaz](const QByteArray& dane) {
            if (lacze.CzasPytania().isActive())
                ++zapisowPrzyCzasie;
            przekaz(dane);
        };
        // Started so that the poll is running when a transfer begins, as it would be in the
        // program.
        lacze.CzasPytania().start();
        // Zone record z holds zone index z - 1, so record 1 is "S0" and its lines are "S0L1" to
        // "S0L8".
        for (int z = 1; z <= 256; ++z) {
            k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("S%1").arg(z - 1), 40);
            for (int l = 1; l <= 8; ++l)
                k.NazwyStref[z].NazwyLinii[l] =
                    UstawDlugosc(QStringLiteral("S%1L%2").arg(z - 1).arg(l), 40);
        }
        for (int g = 1; g <= 16; ++g)
            k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("G%1").arg(g), 16);
        for (int t = 1; t <= 7; ++t)
            k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("A%1").arg(t);
        // All four kinds are chosen; cases that need fewer frames narrow the choice through the
        // flags or the choice's other fields.
        wybor.strefy = wybor.linie = wybor.grupy = wybor.alarmy = true;
    }

    void ustawFlagi(bool f) { UstawFlagiNazw(k, f); }

    // One whole transfer against the fixture's line, model, choice, dialogs and view.
    WynikTerminala nadaj() { return NadajDoTerminala(lacze, k, wybor, dialogi, widok); }

    // After every path: the line is the central's again, at 2400 with even parity.
    void liniaCentraliWrocila() {
        ASSERT_FALSE(port.otwarcia.isEmpty());
        EXPECT_EQ(port.otwarcia.last().first, UrzadzenieCentrali);
        EXPECT_EQ(port.otwarcia.last().second.predkosc, 2400);
        EXPECT_TRUE(port.otwarcia.last().second.parzystoscParzysta);
        EXPECT_EQ(port.otwarcia.last().second.bityDanych, 8);
        EXPECT_EQ(port.otwarcia.last().second.bityStopu, 1);
        EXPECT_TRUE(port.otwarty());
        // One refresh of the view per transfer; cases that loop reset the view so that this still
        // holds.
        EXPECT_EQ(widok.odswiezen, 1);
        EXPECT_TRUE(lacze.CzasPytania().isActive());
        EXPECT_EQ(zapisowPrzyCzasie, 0);
        // The central is not polled or identified again here.
        EXPECT_TRUE(centrala.ramki.isEmpty());
    }

    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    PortTestowy& port;
    Lacze lacze;
    CentralaPamieciowa centrala;
    TerminalPamieciowy terminal;
    WidokTestowy widok;
    Konfiguracja k;
    WyborTerminala wybor;
    // Raised by the write handler from SetUp; it must stay at zero.
    int zapisowPrzyCzasie = 0;
};

// ---- One frame -------------------------------------------------------------------------------

TEST_F(NazwyDoTerminala, OneFrameUpToFourSendsAsTable) {
    // wyslan is how many times the one frame went out, at most four; odebrane is what the Lacze
    // kept as the last answer.
    struct Przypadek {
        const char* opis;
        QList<OdpowiedzT> odpowiedzi;
        WynikRamki wynik;
        int wyslan;
        QByteArray odebrane;
        qint64 czas; // on the test clock
    };
    // The silent case takes 2000 ms on the test clock, four waits of 500 ms each; a lone ETX is an
    // empty answer and counts as a refusal; an answer arriving at 500 ms, exactly as the time runs
    // out, is still taken.
    const QList<Przypadek> przypadki = {
        {"taken at once", {OdpowiedzT::przyjmij()}, WynikRamki::Przyjeta, 1, "+", 0},
        {"refused three times, then taken",
         {OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::przyjmij()},
         WynikRamki::Przyjeta,
         4,
         "+",
         0},
        {"refused four times", QList<OdpowiedzT>(4, OdpowiedzT::odrzuc()), WynikRamki::Odrzucona, 4,
         "-", 0},
        {"silent", QList<OdpowiedzT>(4, OdpowiedzT::milcz()), WynikRamki::BrakOdpowiedzi, 4,
         ZnacznikBledu, 2000},
        {"ETX alone is a refusal", QList<OdpowiedzT>(4, OdpowiedzT{"", false, 0}),
         WynikRamki::Odrzucona, 4, "", 0},
        {"characters before the +", {OdpowiedzT{"OK+", false, 0}}, WynikRamki::Przyjeta, 1, "+", 0},
        {"just in time", {OdpowiedzT::pozno(499)}, WynikRamki::Przyjeta, 1, "+", 499},
        // What is there when the time is up is taken, whenever it came.
        {"as the time is up", {OdpowiedzT::pozno(500)}, WynikRamki::Przyjeta, 1, "+", 500},
    };
    // Each case reopens the terminal's port at 9600, no parity, 8 data bits and 1 stop bit, and
    // empties the terminal's record and its queue of scripted answers so that cases do not leak
    // into one another.
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ASSERT_TRUE(port.otworz(Com1, UstawieniaPortu{9600, false, 8, 1}));
        terminal.ramki.clear();
        terminal.kolejka.clear();
        for (const OdpowiedzT& o : p.odpowiedzi)
            terminal.kolejka.enqueue(o);
        // The time is measured from here, so only this case's waiting is counted.
        const qint64 od = zegar.teraz();
        const QByteArray r = RamkaNazwyStrefy(7, QStringLiteral("abc"));
        int wyslan = 0;
        EXPECT_EQ(NadajRamkeTerminala(lacze, r, &wyslan), p.wynik);
        EXPECT_EQ(wyslan, p.wyslan);
        EXPECT_EQ(terminal.ramki, QList<QByteArray>(p.wyslan, r));
        EXPECT_EQ(lacze.S.Odebrane, p.odebrane);
        EXPECT_EQ(zegar.teraz() - od, p.czas);
    }
}

// Frame A's fourth send is answered at 501 ms, just past its wait, so A ends with no answer; the
// test then checks that frame B does not take that stray "+" as its own answer.
TEST_F(NazwyDoTerminala, LateAnswerToOneFrameIsNotTakenForTheNext) {
    ASSERT_TRUE(port.otworz(Com1, UstawieniaPortu{9600, false, 8, 1}));
    // Frame A: refused three times, and the "+" to its fourth send comes just after its time is up.
    // Frame B: refused every time.
    for (const OdpowiedzT& o :
         {OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(),
          OdpowiedzT::pozno(CzasOdpowiedziTerminalaMs + 1), OdpowiedzT::odrzuc(),
          OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc()})
        terminal.kolejka.enqueue(o);
    const QByteArray a = RamkaNazwyStrefy(1, QStringLiteral("A"));
    const QByteArray b = RamkaNazwyStrefy(2, QStringLiteral("B"));
    EXPECT_EQ(NadajRamkeTerminala(lacze, a), WynikRamki::BrakOdpowiedzi);
    // The "+" comes a moment later and waits in the port.
    zegar.uspij(zegar.teraz() + 10, nullptr);
    // Two bytes, the "+" and its ETX, are waiting unread.
    EXPECT_EQ(port.dostepne(), 2);
    int wyslanB = 0;
    // Four refusals for B show that the waiting "+" was dropped; otherwise B would have counted as
    // taken on its first send.
    EXPECT_EQ(NadajRamkeTerminala(lacze, b, &wyslanB), WynikRamki::Odrzucona);
    EXPECT_EQ(wyslanB, 4);
    EXPECT_EQ(lacze.S.Odebrane, QByteArray("-"));
}

// The wait is held up far past its 500 ms, but the answer that arrived meanwhile is in the port
// when the wait looks again, so the frame counts as taken on its first send.
TEST_F(NazwyDoTerminala, AnAnswerThatCameWhileTheWaitWasHeldUpIsTaken) {
    ASSERT_TRUE(port.otworz(Com1, UstawieniaPortu{9600, false, 8, 1}));
    terminal.kolejka.enqueue(OdpowiedzT::pozno(200));
    // 100 ms into the wait the program is held elsewhere for four seconds; the "+" comes then.
    const qint64 od = zegar.teraz();
    // Runs 100 ms into the wait and sleeps until 4100 ms; the answer due at 200 ms arrives during
    // this hold.
    zegar.zaplanuj(od + 100, [this, od] {
        // Repeated until the clock has really reached the target, so the hold lasts the full four
        // seconds.
        while (zegar.teraz() < od + 4100)
            zegar.uspij(od + 4100, nullptr);
    });
    int wyslan = 0;
    EXPECT_EQ(NadajRamkeTerminala(lacze, RamkaNazwyStrefy(7, QStringLiteral("abc")), &wyslan),
              WynikRamki::Przyjeta);
    EXPECT_EQ(wyslan, 1);
    EXPECT_EQ(lacze.S.Odebrane, QByteArray("+"));
}

// With the port closed the first send fails and no wait follows: the count is one and the fresh
// clock is still at 0.
TEST_F(NazwyDoTerminala, FrameOnAClosedPortFailsAtOnce) {
    port.zamknij();
    int wyslan = 0;
    EXPECT_EQ(NadajRamkeTerminala(lacze, RamkaNazwyStrefy(0, QString()), &wyslan),
              WynikRamki::BladPortu);
    EXPECT_EQ(wyslan, 1);
    EXPECT_EQ(zegar.teraz(), 0);
}

// ---- The transfer ----------------------------------------------------------------------------

TEST_F(NazwyDoTerminala, ChangesOnlyWithNoFlagSendsNothing) {
    // With no flag set and "changes only", the terminal's port is still opened and each of the
    // four captions is shown, but nothing is written; the two openings are the terminal's and the
    // central's.
    ustawFlagi(false);
    const WynikTerminala w = nadaj();
    EXPECT_TRUE(w.portOtwarty);
    EXPECT_EQ(w.nazw, 0);
    EXPECT_TRUE(terminal.ramki.isEmpty());
    EXPECT_TRUE(port.zapisane.isEmpty());
    EXPECT_FALSE(k.NazwyStref[1].ZmianaStrefy);
    EXPECT_FALSE(k.NazwyStref[1].ZmianaLinii[1]);
    EXPECT_FALSE(k.Grupy[1].ZmianaGrupy);
    EXPECT_FALSE(k.NazwyAlarmow[3].ZmianaAlarmu);
    EXPECT_EQ(
        widok.podpisy,
        (QStringList{"NADAWANIE NAZW STREF DO TERMINALA", "NADAWANIE NAZW LINII DO TERMINALA",
                     "NADAWANIE NAZW GRUP DO TERMINALA", "NADAWANIE NAZW ALARMÓW DO TERMINALA"}));
    ASSERT_EQ(port.otwarcia.size(), 2);
    EXPECT_EQ(port.otwarcia[0].first, Com1);
    EXPECT_EQ(port.otwarcia[0].second.predkosc, 9600);
    EXPECT_FALSE(port.otwarcia[0].second.parzystoscParzysta);
    EXPECT_EQ(port.otwarcia[0].second.bityDanych, 8);
    EXPECT_EQ(port.otwarcia[0].second.bityStopu, 1);
    liniaCentraliWrocila();
}

// 252 zone names (zones 0..251), 251 zones of 8 lines (2008), 16 groups and alarm types 3..7 make
// 2281 frames.
TEST_F(NazwyDoTerminala, EverythingTakenClearsEverySentFlag) {
    ustawFlagi(true);
    wybor.wszystko = true;
    const WynikTerminala w = nadaj();
    // 252 zone names, 251 zones of 8 lines, 16 groups, alarm types 3..7.
    ASSERT_EQ(terminal.ramki.size(), 252 + 251 * 8 + 16 + 5);
    EXPECT_EQ(w.nazw, 2281);
    EXPECT_EQ(w.nieprzyjetych, 0);
    QList<QByteArray> oczekiwane;
    for (int z = 0; z <= 251; ++z)
        oczekiwane << RamkaNazwyStrefy(z, QStringLiteral("S%1").arg(z));
    for (int z = 0; z <= 250; ++z)
        for (int l = 1; l <= 8; ++l)
            oczekiwane << RamkaNazwyLinii(z, l, QStringLiteral("S%1L%2").arg(z).arg(l));
    for (int g = 1; g <= 16; ++g)
        oczekiwane << RamkaNazwyGrupy(g, QStringLiteral("G%1").arg(g));
    for (int t = 3; t <= 7; ++t)
        oczekiwane << RamkaNazwyAlarmu(t, QStringLiteral("A%1").arg(t));
    EXPECT_EQ(terminal.ramki, oczekiwane);
    // Index 252 + 250 * 8 + 7 is the eighth line of zone 250, the last line frame; the next two
    // checks land on groups 9 and 10, where the group header changes width.
    EXPECT_EQ(terminal.ramki[252 + 250 * 8 + 7].mid(1, 6), QByteArray("202507"));
    EXPECT_EQ(terminal.ramki[252 + 251 * 8 + 8].mid(1, 5), QByteArray("30009"));
    EXPECT_EQ(terminal.ramki[252 + 251 * 8 + 9].mid(1, 4), QByteArray("3010"));
    EXPECT_EQ(terminal.ramki.last().mid(1, 3), QByteArray("406"));
    for (int z = 1; z <= 252; ++z)
        EXPECT_FALSE(k.NazwyStref[z].ZmianaStrefy) << z;
    for (int z = 1; z <= 251; ++z)
        for (int l = 1; l <= 8; ++l)
            EXPECT_FALSE(k.NazwyStref[z].ZmianaLinii[l]) << z << " " << l;
    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy) << g;
    for (int t = 3; t <= 7; ++t)
        EXPECT_FALSE(k.NazwyAlarmow[t].ZmianaAlarmu) << t;
    // Never sent: zone 251's lines, zone records 253.., alarm types 1 and 2.
    EXPECT_TRUE(k.NazwyStref[252].ZmianaLinii[1]);
    EXPECT_TRUE(k.NazwyStref[253].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyAlarmow[2].ZmianaAlarmu);
    // The progress bar runs over zone indexes 0..251 and starts at 0.
    EXPECT_EQ(widok.maksimum, 251);
    EXPECT_EQ(widok.paski.first(), 0);
    EXPECT_EQ(widok.paski.at(251), 251);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(lacze.S.Odebrane.isEmpty());
    liniaCentraliWrocila();
}

// Only group 10 is flagged. Its flag is cleared only when the last answer takes the frame; silence
// or four refusals keep it so it goes again, and group 9, never flagged, is never sent.
TEST_F(NazwyDoTerminala, FlagFollowsTheLastAnswerAsTable) {
    struct Przypadek {
        const char* opis;
        QList<OdpowiedzT> odpowiedzi;
        bool flagaPrzed;
        int wyslan;
        bool flagaPo;
    };
    const QList<Przypadek> przypadki = {
        {"refused three times, then taken",
         {OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::odrzuc(), OdpowiedzT::przyjmij()},
         true,
         4,
         false},
        {"silent", QList<OdpowiedzT>(4, OdpowiedzT::milcz()), true, 4, true},
        {"refused", QList<OdpowiedzT>(4, OdpowiedzT::odrzuc()), true, 4, true},
        {"not changed: not sent", {}, false, 0, false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ustawFlagi(false);
        k.Grupy[10].ZmianaGrupy = p.flagaPrzed;
        terminal.ramki.clear();
        terminal.kolejka.clear();
        for (const OdpowiedzT& o : p.odpowiedzi)
            terminal.kolejka.enqueue(o);
        nadaj();
        EXPECT_EQ(terminal.ramki.size(), p.wyslan);
        EXPECT_EQ(k.Grupy[10].ZmianaGrupy, p.flagaPo);
        EXPECT_FALSE(k.Grupy[9].ZmianaGrupy);
    }
}

TEST_F(NazwyDoTerminala, StopEndsTheTransferAfterTheCurrentZoneOrLine) {
    struct Przypadek {
        const char* opis;
        QByteArray naglowek; // of the frame during which the stop button is pressed
        int ramek;
    };
    const QList<Przypadek> przypadki = {
        {"during the zone names", "10010", 11},
        {"during the line names",
         "20005"
         "2",
         252 + 5 * 8 + 3},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ustawFlagi(true);
        wybor.wszystko = true;
        terminal.ramki.clear();
        // A fresh view, so that the check of one refresh per transfer holds for each case.
        widok = WidokTestowy();
        port.otwarcia.clear();
        terminal.poRamce = [&](const QByteArray& r) {
            if (r.mid(1, p.naglowek.size()) == p.naglowek)
                lacze.S.Przerwij = true;
        };
        const WynikTerminala w = nadaj();
        terminal.poRamce = nullptr;
        EXPECT_TRUE(w.przerwano);
        EXPECT_EQ(terminal.ramki.size(), p.ramek);
        EXPECT_EQ(terminal.ramki.last().mid(1, p.naglowek.size()), p.naglowek);
        // Groups and alarm types are skipped with the rest.
        EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
        EXPECT_TRUE(k.NazwyAlarmow[3].ZmianaAlarmu);
        liniaCentraliWrocila();
        // Cleared so that the next case does not stop at its first frame.
        lacze.S.Przerwij = false;
    }
    EXPECT_FALSE(k.NazwyStref[11].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[6].ZmianaLinii[4]);
    // The stop ended the wait for the answer to the line in flight: it keeps its flag and goes
    // again next time.
    EXPECT_TRUE(k.NazwyStref[6].ZmianaLinii[3]);
}

// Port number 1 opens COM1 and 2 opens COM2; the chosen speed is used as it is, always without
// parity. Only alarm type 5 is flagged, so each case sends one frame.
TEST_F(NazwyDoTerminala, SpeedAndPortFromTheChoiceAsTable) {
    const struct {
        qint32 predkosc;
        int numer;
        QString urzadzenie;
    } przypadki[] = {
        {9600, 1, Com1},
        {19200, 2, Com2},
        {28800, 1, Com1},
        {57600, 2, Com2},
    };
    ustawFlagi(false);
    k.NazwyAlarmow[5].ZmianaAlarmu = true;
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.predkosc);
        port.otwarcia.clear();
        widok = WidokTestowy();
        wybor.predkosc = p.predkosc;
        wybor.numerPortu = p.numer;
        // Changes only, so that the single flag limits the run to that one frame.
        wybor.wszystko = false;
        k.NazwyAlarmow[5].ZmianaAlarmu = true;
        terminal.ramki.clear();
        nadaj();
        ASSERT_EQ(terminal.ramki.size(), 1);
        ASSERT_EQ(port.otwarcia.size(), 2);
        EXPECT_EQ(port.otwarcia[0].first, p.urzadzenie);
        EXPECT_EQ(port.otwarcia[0].second.predkosc, p.predkosc);
        EXPECT_FALSE(port.otwarcia[0].second.parzystoscParzysta);
        liniaCentraliWrocila();
    }
}

// When the terminal's port cannot be opened, nothing is sent, no caption is shown, every flag
// stays set, and the message names both the COM number and the device; the central's line still
// comes back.
TEST_F(NazwyDoTerminala, TerminalPortThatCannotBeOpenedIsNamedAndNothingChanges) {
    port.niedostepne = {Com2};
    wybor.numerPortu = 2;
    ustawFlagi(true);
    const WynikTerminala w = nadaj();
    EXPECT_FALSE(w.portOtwarty);
    EXPECT_TRUE(terminal.ramki.isEmpty());
    EXPECT_TRUE(port.zapisane.isEmpty());
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nie można otworzyć portu COM2 (/dev/ttyS1).\n"
                                         "Nic nie zostało wysłane.")});
    EXPECT_TRUE(k.NazwyStref[1].ZmianaStrefy);
    EXPECT_TRUE(k.Grupy[16].ZmianaGrupy);
    EXPECT_TRUE(widok.podpisy.isEmpty());
    liniaCentraliWrocila();
}

// The port breaks during the frame for zone 3 (record 4). That frame went out once and is not
// repeated, and it keeps its flag; zone 2's frame was taken before the break, so its flag is
// cleared.
TEST_F(NazwyDoTerminala, PortThatFailsDuringTheTransferEndsItAndTheCentralsLineComesBack) {
    ustawFlagi(true);
    terminal.poRamce = [&](const QByteArray& r) {
        if (r.mid(1, 5) == "10003")
            port.zerwij();
    };
    const WynikTerminala w = nadaj();
    EXPECT_TRUE(w.bladPortu);
    EXPECT_EQ(terminal.ramki.size(), 4);
    EXPECT_FALSE(k.NazwyStref[3].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[4].ZmianaStrefy);
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nadawanie przerwane - port szeregowy nie działa.")});
    liniaCentraliWrocila();
}

// When the central's device refuses to reopen, the transfer leaves the port closed and marks the
// link as having no connection, and the last attempt recorded was at the central's device.
TEST_F(NazwyDoTerminala, CentralsLineThatCannotBeOpenedAgainIsOpenedByTheNextRun) {
    port.niedostepne = {UrzadzenieCentrali};
    ustawFlagi(false);
    nadaj();
    EXPECT_FALSE(port.otwarty());
    EXPECT_TRUE(lacze.S.BrakPolaczenia);
    EXPECT_EQ(port.otwarcia.last().first, UrzadzenieCentrali);
}

} // namespace

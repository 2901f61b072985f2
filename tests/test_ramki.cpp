// Frames to the central byte for byte, the checksum, and the two character maps, as tables of
// worked examples.
#include "link/Ramki.h"
#include "model/Kodowanie.h"
#include "wspolne/StanowiskoLacza.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// The checksum as the central computes it over a frame without its last byte: the plain sum of
// every byte after the frame start, modulo 256.
int SumaCentrali(const QByteArray& ramkaBezSumy) {
    int suma = 0;
    // Starting at 1 skips the 255 that opens every frame. For the poll frame 255 34 0 this gives
    // 34 + 0 = 34, the last byte in the command table below.
    for (qsizetype i = 1; i < ramkaBezSumy.size(); ++i)
        suma += static_cast<quint8>(ramkaBezSumy[i]);
    return suma % 256;
}

// Comparing hex strings instead of byte arrays makes a failed EXPECT print readable,
// space-separated bytes.
std::string Hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// ---------------------------------------------------------------------------------------------
// Checksum

struct PrzypadekSumy {
    const char* opis;
    // The sum before the call.
    int poczatek;
    // The value handed to DodajDoSumy, which may be larger than a byte.
    int wartosc;
    // The sum expected afterwards, always within 0..255.
    int wynik;
};

// Worked rows: 200 + 120 = 320, and 320 - 256 = 64. For 300, 10 + 300 = 310 and 310 - 256 = 54,
// the same as adding 44. For 511, 250 + 511 = 761 and 761 mod 256 = 249.
const PrzypadekSumy PrzypadkiSumy[] = {
    {"a cleared sum takes the value", 0, 200, 200},
    {"200 and 120 wrap to 64", 200, 120, 64},
    {"exactly 256 in all wraps to 0", 100, 156, 0},
    {"255 and 255 wrap once", 255, 255, 254},
    {"a value of 256 counts as 0", 17, 256, 17},
    {"a value of 300 counts as 44", 10, 300, 54},
    {"511 counts as 255 and then wraps", 250, 511, 249},
    {"address and command added as one", 0, 0 + 49, 49},
    {"adding 0 changes nothing", 77, 0, 77},
};

// Each row is checked twice: once against the free function on a plain int, and once against the
// link's member working on S.SumaKontrolna.
TEST(Suma, DodajDoSumyFollowsTheTable) {
    for (const PrzypadekSumy& p : PrzypadkiSumy) {
        SCOPED_TRACE(p.opis);
        int suma = p.poczatek;
        DodajDoSumy(suma, p.wartosc);
        EXPECT_EQ(suma, p.wynik);

        // A fresh station for each row, so no sum carries over from the row before.
        StanowiskoLacza s;
        s.lacze.S.SumaKontrolna = p.poczatek;
        s.lacze.DodajDoSumy(p.wartosc);
        EXPECT_EQ(s.lacze.S.SumaKontrolna, p.wynik);
    }
}

TEST(Suma, StepwiseSumEqualsTheSumModulo256ForAnyByteSequence) {
    // Bytes only (0..255): each step's single wrap is then the same as the central's modulo.
    QByteArray bajty;
    // 97 is odd, so any 256 consecutive i give every byte value once. 600 bytes thus cover all
    // values and wrap the sum many times.
    for (int i = 0; i < 600; ++i)
        bajty.append(static_cast<char>((i * 97 + 13) % 256));
    int suma = 0;
    int oczekiwana = 0;
    for (char c : bajty) {
        DodajDoSumy(suma, static_cast<quint8>(c));
        oczekiwana = (oczekiwana + static_cast<quint8>(c)) % 256;
        ASSERT_EQ(suma, oczekiwana);
        // Checked after every step, not only at the end, so one wrong intermediate wrap cannot
        // cancel out later.
        ASSERT_GE(suma, 0);
        ASSERT_LE(suma, 255);
    }
}

// ---------------------------------------------------------------------------------------------
// Bare command frames

struct PrzypadekRozkazu {
    const char* opis;
    quint8 rozkaz;
    quint8 nrCentrali;
    QByteArray ramka;
};

// A bare frame is 255, command, address, then command + address mod 256. For the last row, 250 +
// 10 = 260, and 260 - 256 = 4.
const QList<PrzypadekRozkazu> PrzypadkiRozkazow = {
    {"poll", RozkazPytanie, 0, Bajty({255, 34, 0, 34})},
    {"send the configuration back", RozkazOdczytKonfiguracji, 0, Bajty({255, 64, 0, 64})},
    {"the central's number", RozkazNumerCentrali, 0, Bajty({255, 36, 0, 36})},
    {"another address", RozkazPytanie, 5, Bajty({255, 34, 5, 39})},
    {"checksum wraps", 250, 10, Bajty({255, 250, 10, 4})},
};

TEST(RamkaRozkazu, BareCommandFramesAreFourBytes) {
    for (const PrzypadekRozkazu& p : PrzypadkiRozkazow) {
        SCOPED_TRACE(p.opis);
        EXPECT_EQ(Hex(RamkaRozkazu(p.rozkaz, p.nrCentrali)), Hex(p.ramka));
    }
}

// The same table, sent through the link: the address comes from S.NrCentrali and not from an
// argument.
TEST(WyslijRozkaz, WritesTheFrameInOneWriteWithTheCentralsAddress) {
    for (const PrzypadekRozkazu& p : PrzypadkiRozkazow) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        // Set before sending, because WyslijRozkaz reads the address from the link's state.
        s.lacze.S.NrCentrali = p.nrCentrali;
        ASSERT_TRUE(s.lacze.WyslijRozkaz(p.rozkaz));
        ASSERT_EQ(s.port.zapisy.size(), 1);
        EXPECT_EQ(Hex(s.port.zapisy.first()), Hex(p.ramka));
    }
}

// The old bytes in the port and in the link's buffer, and the stale sum of 99, must all be gone
// after the send. Only one emptying of the port is allowed.
TEST(WyslijRozkaz, EmptiesEveryBufferBeforeWritingAndLeavesTheSumCleared) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.port.nadaj("stare");                // the port holds an old answer
    s.lacze.S.BuforWejsciowy = "resztka"; // and so does the link
    s.lacze.S.SumaKontrolna = 99;
    // The central answers the moment the frame is out: that answer must survive.
    s.port.naZapis = [&](const QByteArray&) { s.port.nadaj(Bajty({255, 32})); };

    ASSERT_TRUE(s.lacze.WyslijRozkaz(RozkazPytanie));

    EXPECT_EQ(s.port.liczbaOproznien, 1);
    EXPECT_TRUE(s.lacze.S.BuforWejsciowy.isEmpty());
    EXPECT_EQ(s.lacze.S.SumaKontrolna, 0);
    QByteArray zostalo;
    // Whatever is still readable must be exactly the answer queued during the write.
    s.port.czytaj(zostalo);
    EXPECT_EQ(Hex(zostalo), Hex(Bajty({255, 32})));
}

// The line is never opened here, so the port is closed.
TEST(WyslijRozkaz, AClosedPortSendsNothingButStillForgetsTheOldBytes) {
    StanowiskoLacza s;
    s.lacze.S.BuforWejsciowy = "resztka";
    // False, yet the buffer and the sum below are reset all the same.
    EXPECT_FALSE(s.lacze.WyslijRozkaz(RozkazPytanie));
    EXPECT_TRUE(s.port.zapisy.isEmpty());
    EXPECT_TRUE(s.lacze.S.BuforWejsciowy.isEmpty());
    EXPECT_EQ(s.lacze.S.SumaKontrolna, 0);
}

// ---------------------------------------------------------------------------------------------
// Blocks of configuration bytes

struct PrzypadekBloku {
    const char* opis;
    quint8 rozkaz;
    quint8 nrCentrali;
    QByteArray bajty;
    // The sum is command + address + payload, mod 256. Sixteen bytes of 255 add 4080, which is 240
    // mod 256. The address-5 row is the first row plus 5.
    int suma; // worked out by hand
};

const QList<PrzypadekBloku> PrzypadkiBlokow = {
    {"output definitions", RozkazWyjscia, 0, Bajty({1, 2, 3, 4}), 61},
    {"alarm-repeating modules, all slots empty", RozkazModulyAlarmowe, 0, Powtorz(255, 16), 36},
    {"general parameters", RozkazParametry, 0, Powtorz(200, 13), 90},
    {"line definitions with their index", RozkazDefinicjeLinii, 0,
     Bajty({15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 53 + 15 + 120},
    {"another address counts in the sum", RozkazWyjscia, 5, Bajty({1, 2, 3, 4}), 66},
};

TEST(WyslijBlok, WritesHeaderBytesOneByOneAndTheChecksum) {
    for (const PrzypadekBloku& p : PrzypadkiBlokow) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        s.lacze.S.NrCentrali = p.nrCentrali;
        // WyslijBlok takes raw unsigned bytes, so the QByteArray's data is viewed as quint8.
        const auto* dane = reinterpret_cast<const quint8*>(p.bajty.constData());
        ASSERT_TRUE(s.lacze.WyslijBlok(p.rozkaz, dane, static_cast<int>(p.bajty.size())));

        const QByteArray naglowek = Bajty({255, p.rozkaz, p.nrCentrali});
        // This first confirms the hand-worked sum against the central's own formula, then uses
        // that sum in the expected frame.
        EXPECT_EQ(SumaCentrali(naglowek + p.bajty), p.suma);
        const QByteArray ramka = naglowek + p.bajty + Bajty({p.suma});
        EXPECT_EQ(Hex(s.port.zapisane), Hex(ramka));
        // The header in one write, then each byte on its own, then the checksum.
        ASSERT_EQ(s.port.zapisy.size(), p.bajty.size() + 2);
        EXPECT_EQ(Hex(s.port.zapisy.first()), Hex(naglowek));
        for (qsizetype k = 0; k < p.bajty.size(); ++k)
            EXPECT_EQ(s.port.zapisy[k + 1].size(), 1) << "byte " << k;
        EXPECT_EQ(Hex(s.port.zapisy.last()), Hex(Bajty({p.suma})));
    }
}

TEST(WyslijBlok, OneProgressStepPerPayloadByteAndTheDisplayToldWhenItChanges) {
    StanowiskoLacza s;
    s.otworzLinie();
    QStringList procenty;
    QObject::connect(&s.lacze, &Lacze::procent, [&](const QString& t) { procenty << t; });
    // Starting from 0 lets the count of steps be read straight off the counter.
    s.lacze.S.LicznikPostepu = 0;
    const QByteArray bajty = Powtorz(7, 13);
    s.lacze.WyslijBlok(RozkazParametry, reinterpret_cast<const quint8*>(bajty.constData()), 13);

    // One step per payload byte: 13 bytes move the counter from 0 to 13.
    EXPECT_EQ(s.lacze.S.LicznikPostepu, 13);
    // Counter 1..7 over 8 is 0 per cent, 8..13 is 1 per cent: the display hears each text once.
    EXPECT_EQ(procenty, (QStringList{QStringLiteral(" 0%"), QStringLiteral(" 1%")}));
    // Emptied, it hears the same text again.
    s.lacze.WyczyscProcent();
    s.lacze.S.LicznikPostepu = 0;
    s.lacze.WyslijBlok(RozkazParametry, reinterpret_cast<const quint8*>(bajty.constData()), 1);
    EXPECT_EQ(procenty.last(), QStringLiteral(" 0%"));
}

// Unlike WyslijRozkaz, a block goes out in the middle of a transfer and must not drop bytes
// already waiting.
TEST(WyslijBlok, DoesNotEmptyTheBuffers) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.port.nadaj(Bajty({255}));
    s.lacze.S.BuforWejsciowy = Bajty({255, 50});
    const quint8 bajty[4] = {1, 2, 3, 4};
    s.lacze.WyslijBlok(RozkazWyjscia, bajty, 4);
    EXPECT_EQ(s.port.liczbaOproznien, 0);
    // The single 255 queued in the port is still there to read.
    EXPECT_EQ(s.port.dostepne(), 1);
    EXPECT_EQ(Hex(s.lacze.S.BuforWejsciowy), Hex(Bajty({255, 50})));
}

TEST(PokazProcent, TheLastOf801BytesShowsOneHundredPerCent) {
    struct Przypadek {
        int licznik;
        double dzielnik;
        QString tekst;
        int potem;
    };
    // The shown value is the counter divided by the divisor, cut toward zero, before the counter
    // steps on. 800 / 8 = 100. 6764 / 67.6 is about 100.06, giving 100. 6757 / 67.6 is about
    // 99.96, giving 99 and not 100.
    const Przypadek przypadki[] = {
        {800, 8, QStringLiteral(" 100%"), 801}, // configuration send
        {0, 8, QStringLiteral(" 0%"), 1},
        {6764, 67.6, QStringLiteral(" 100%"), 6765}, // configuration read
        {6757, 67.6, QStringLiteral(" 99%"), 6758},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.licznik);
        StanowiskoLacza s;
        QString pokazany;
        QObject::connect(&s.lacze, &Lacze::procent, [&](const QString& t) { pokazany = t; });
        s.lacze.S.LicznikPostepu = p.licznik;
        s.lacze.PokazProcent(p.dzielnik);
        EXPECT_EQ(pokazany, p.tekst);
        EXPECT_EQ(s.lacze.S.LicznikPostepu, p.potem);
    }
}

// ---------------------------------------------------------------------------------------------
// Name frames

struct PrzypadekNazwy {
    const char* opis;
    int tryb;
    quint8 rozkaz;
    quint8 indeks;
    QString nazwa;
    // For the group and alarm modes, the name is padded with 255 to 16 bytes.
    QByteArray pole; // the name field as the central must see it
    // Needed where the field runs past 16 bytes and no sum was worked out by hand.
    int suma;        // -1: the central's plain sum decides
};

// For Biuro: 66+105+117+114+111 = 513, the eleven fill bytes add 2805, and the header adds 49 + 0
// + 5. The total is 3372, and 3372 mod 256 = 44. Łódź goes out as 156 162 100 166 through the
// character map below.
const QList<PrzypadekNazwy> PrzypadkiNazw = {
    {"group 5 Biuro", TrybNazwyGrupIAlarmow, RozkazNazwaGrupy, 5, QStringLiteral("Biuro"),
     Bajty({66, 105, 117, 114, 111}) + Powtorz(255, 11), 44},
    {"an empty name is all fill", TrybNazwyGrupIAlarmow, RozkazNazwaGrupy, 5, QString(),
     Powtorz(255, 16), 38},
    {"sixteen characters leave no fill", TrybNazwyGrupIAlarmow, RozkazNazwaGrupy, 5,
     QStringLiteral("ABCDEFGHIJKLMNOP"),
     Bajty({65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80}), 190},
    {"twenty characters go whole, translated", TrybNazwyStref, RozkazNazwaStrefy, 17,
     QStringLiteral("Zażółć gęślą jaźń 12"),
     Bajty({90, 97, 167, 162, 146, 141, 32, 103, 145, 158, 108, 134, 32, 106, 97, 166, 164, 32,
            49, 50}),
     -1},
    {"Łódź as an alarm-type name", TrybNazwyGrupIAlarmow, RozkazNazwaAlarmu, 3,
     QStringLiteral("Łódź"), Bajty({156, 162, 100, 166}) + Powtorz(255, 12), 120},
};

// A name frame built the way the transfers build it: the caller clears the sum and adds the
// header bytes itself, then hands the header to WyslijTekst.
void WyslijNazwe(StanowiskoLacza& s, int tryb, quint8 rozkaz, quint8 indeks, const QString& nazwa) {
    // WyslijTekst reads both the mode and the name from the link's state, so they are set before
    // the call.
    s.lacze.S.TrybNadawania = tryb;
    s.lacze.S.TekstNazwy = nazwa;
    // The address and the command go into the sum as one value, as in the checksum table. The
    // index goes in after them.
    s.lacze.S.SumaKontrolna = 0;
    s.lacze.DodajDoSumy(s.lacze.S.NrCentrali + rozkaz);
    s.lacze.DodajDoSumy(indeks);
    s.lacze.WyslijTekst(Bajty({255, rozkaz, s.lacze.S.NrCentrali, indeks}));
}

TEST(WyslijTekst, NameFramesByteForByte) {
    for (const PrzypadekNazwy& p : PrzypadkiNazw) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        WyslijNazwe(s, p.tryb, p.rozkaz, p.indeks, p.nazwa);

        const QByteArray naglowek = Bajty({255, p.rozkaz, 0, p.indeks});
        const int suma = SumaCentrali(naglowek + p.pole);
        // Rows with -1 check only the frame against the computed sum.
        if (p.suma >= 0) {
            EXPECT_EQ(suma, p.suma);
        }
        EXPECT_EQ(Hex(s.port.zapisane), Hex(naglowek + p.pole + Bajty({suma})));

        // The header in one write, every name byte on its own, the checksum last.
        ASSERT_EQ(s.port.zapisy.size(), p.pole.size() + 2);
        EXPECT_EQ(Hex(s.port.zapisy.first()), Hex(naglowek));
        // The first name byte is a write of its own, separate from the header.
        EXPECT_EQ(s.port.zapisy[1].size(), 1);
        const QByteArray pole = s.port.zapisane.mid(naglowek.size(), p.pole.size());
        const qsizetype wypelnienie = pole.count(static_cast<char>(255));
        // The name bytes contain no 255, so the fill count is 16 minus the name's length, never
        // below 0. Biuro gives 11. The twenty-character zone name gives 0, since it goes out
        // whole.
        EXPECT_EQ(wypelnienie, std::max<qsizetype>(0, 16 - p.nazwa.size()));
    }
}

TEST(WyslijTekst, OnlyTheNameModesAddTheNameField) {
    struct Przypadek {
        int tryb;
        bool zPolem;
    };
    const Przypadek przypadki[] = {
        {TrybBezczynny, false},    {TrybNazwyGrupIAlarmow, true}, {TrybNazwyStref, true},
        {TrybKonfiguracja, false}, {TrybNumeryZastepcze, false},
    };
    // 49 here is the command RozkazNazwaGrupy that each row passes, with address 0 and index 5.
    const QByteArray naglowek = Bajty({255, 49, 0, 5});
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.tryb);
        StanowiskoLacza s;
        s.otworzLinie();
        WyslijNazwe(s, p.tryb, RozkazNazwaGrupy, 5, QStringLiteral("Biuro"));
        if (p.zPolem) {
            // Header 4 + field 16 + checksum 1 = 21 bytes.
            EXPECT_EQ(s.port.zapisane.size(), 4 + 16 + 1);
            EXPECT_TRUE(s.port.zapisane.startsWith(naglowek));
        } else {
            // Outside the name modes, only the header goes out, with no field and no checksum.
            EXPECT_EQ(Hex(s.port.zapisane), Hex(naglowek));
        }
    }
}

TEST(WyslijTekst, AnEmptyTextOutsideTheNameModesWritesNothing) {
    StanowiskoLacza s;
    s.otworzLinie();
    s.lacze.S.TrybNadawania = TrybBezczynny;
    // True even though nothing was written.
    EXPECT_TRUE(s.lacze.WyslijTekst(QByteArray()));
    EXPECT_TRUE(s.port.zapisy.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Character maps

struct Litera {
    QString litera;
    quint8 cp1250;
    quint8 centrala;
};

// The eighteen Polish letters. Each has its Windows-1250 code and the code the central uses for
// the same letter.
const QList<Litera> Litery = {
    {QStringLiteral("ą"), 185, 134}, {QStringLiteral("ć"), 230, 141},
    {QStringLiteral("ę"), 234, 145}, {QStringLiteral("ł"), 179, 146},
    {QStringLiteral("ń"), 241, 164}, {QStringLiteral("ó"), 243, 162},
    {QStringLiteral("ś"), 156, 158}, {QStringLiteral("ź"), 159, 166},
    {QStringLiteral("ż"), 191, 167}, {QStringLiteral("Ą"), 165, 143},
    {QStringLiteral("Ć"), 198, 149}, {QStringLiteral("Ę"), 202, 144},
    {QStringLiteral("Ł"), 163, 156}, {QStringLiteral("Ń"), 209, 165},
    {QStringLiteral("Ó"), 211, 163}, {QStringLiteral("Ś"), 140, 152},
    {QStringLiteral("Ź"), 143, 160}, {QStringLiteral("Ż"), 175, 161},
};

TEST(MapyZnakow, EveryPolishLetterGoesOutAndComesBack) {
    for (const Litera& l : Litery) {
        SCOPED_TRACE(l.litera.toStdString());
        // The row's Windows-1250 code really is that letter.
        EXPECT_EQ(Hex(DoCp1250(l.litera)), Hex(Bajty({l.cp1250})));
        EXPECT_EQ(ZnakDoCentrali(l.cp1250), l.centrala);
        EXPECT_EQ(ZnakZCentrali(l.centrala), l.cp1250);
        EXPECT_EQ(ZnakZCentrali(ZnakDoCentrali(l.cp1250)), l.cp1250);
        // A full round trip through the name field and back must give the letter alone, with no
        // fill left over.
        EXPECT_EQ(NazwaZCentrali(PoleNazwy(l.litera)), l.litera);
    }
}

TEST(MapyZnakow, NoOtherCodeChangesInEitherDirection) {
    QSet<int> wychodzace, przychodzace;
    for (const Litera& l : Litery) {
        wychodzace.insert(l.cp1250);
        przychodzace.insert(l.centrala);
    }
    // Eighteen distinct codes on each side, so no two letters share a code in either direction.
    ASSERT_EQ(wychodzace.size(), 18);
    ASSERT_EQ(przychodzace.size(), 18);
    QSet<int> obrazy;
    for (int c = 0; c <= 255; ++c) {
        const auto z = static_cast<quint8>(c);
        // Code 156 is in both sets (ś going out, Ł coming in). Each direction is therefore checked
        // only against its own set.
        if (wychodzace.contains(c)) {
            obrazy.insert(ZnakDoCentrali(z));
        } else {
            EXPECT_EQ(ZnakDoCentrali(z), z) << "out " << c;
        }
        if (!przychodzace.contains(c)) {
            EXPECT_EQ(ZnakZCentrali(z), z) << "in " << c;
        }
    }
    // The outgoing map sends the eighteen letters onto exactly the eighteen central codes.
    EXPECT_EQ(obrazy, przychodzace);
}

TEST(MapyZnakow, WordsThroughBothMaps) {
    struct Przypadek {
        QString slowo;
        QByteArray cp1250;
        QByteArray centrala;
    };
    const Przypadek przypadki[] = {
        {QStringLiteral("Łódź"), Bajty({163, 243, 100, 159}), Bajty({156, 162, 100, 166})},
        {QStringLiteral("Ć"), Bajty({198}), Bajty({149})},
        // 156 is ś going out and Ł coming in: each map is applied once, in its direction.
        {QStringLiteral("śŁ"), Bajty({156, 163}), Bajty({158, 156})},
        {QStringLiteral("Strefa 1"), QByteArray("Strefa 1"), QByteArray("Strefa 1")},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.slowo.toStdString());
        ASSERT_EQ(Hex(DoCp1250(p.slowo)), Hex(p.cp1250));
        QByteArray wyjscie, powrot;
        for (char c : p.cp1250)
            wyjscie.append(static_cast<char>(ZnakDoCentrali(static_cast<quint8>(c))));
        for (char c : wyjscie)
            powrot.append(static_cast<char>(ZnakZCentrali(static_cast<quint8>(c))));
        EXPECT_EQ(Hex(wyjscie), Hex(p.centrala));
        EXPECT_EQ(Hex(powrot), Hex(p.cp1250));
        // With 0 as the second argument, the field holds just the translated bytes, with no 255
        // fill.
        EXPECT_EQ(Hex(PoleNazwy(p.slowo, 0)), Hex(p.centrala));
        // The three trailing 255 bytes are dropped when the name is read back.
        EXPECT_EQ(NazwaZCentrali(p.centrala + Powtorz(255, 3)), p.slowo);
    }
}

} // namespace

// The configuration report built from the model and the editor's field texts: the whole file
// against a fixture typed from the report's layout, then each computed section on its own.
#include "model/Ustawienia.h"
#include "report/Raport.h"
#include "wspolne/RaportWzorcowy.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The separator the report puts between sections: a line feed followed by a space. sekcja stops
// collecting at a line equal to it, and TekstRaportu keeps its inner line feed bare instead of
// turning it into CR LF.
const QString B = QStringLiteral("\n ");
// Section headings and fixed lines as the report prints them. sekcja matches headings with
// startsWith, so text after a heading, such as the column titles of the line table, does not stop
// the match.
const QString NaglowekGrup = QStringLiteral(" Definicje grup ");
const QString NaglowekLinii = QStringLiteral(" Definicje lini w strefach ");
const QString NaglowekNumerow =
    QStringLiteral("Numery zastępcze (przypisania numerów stref do adresów)");
// Printed alone when no address below N has a substitute number other than itself.
const QString NumeryJakAdresy = QStringLiteral("Numery stref są takie same jak adresy.");
// Closes the numbers section when at least one address has a number of its own listed above it.
const QString PozostaleJakAdresy =
    QStringLiteral("W pozostałych strefach numer strefy jest taki sam jak adres.");
// The majority row of the line table. The seven columns from kolumny follow it on the same line.
const QString InneStrefy = QStringLiteral(" Inne strefy                \t\t");

// Converts to std::string so a QString can be streamed into gtest's failure messages.
std::string s(const QString& t) {
    return t.toStdString();
}

// The columns KOD..BLK of a line-definition byte: bits 1..7, "Tak " or " -  " each.
QString kolumny(quint8 bajt) {
    QString w;
    // Bit 0 is never read, so a byte of 0x01 prints seven dashes. For example, 0x0C sets bits 2
    // and 3 and gives dashes except in the second and third columns; LineDefinitionTable checks
    // exactly that string.
    for (int b = 1; b <= 7; ++b)
        w += ((bajt >> b) & 1) ? QStringLiteral("Tak ") : QStringLiteral(" -  ");
    return w;
}

// One row for a zone whose byte differs from the majority: its address, three tabs, then the seven
// columns that kolumny builds from its byte.
QString strefa(int adres, quint8 bajt) {
    return QStringLiteral(" Strefa Nr  %1\t\t\t").arg(adres) + kolumny(bajt);
}

// Holds one Konfiguracja on the heap. Cases that need a model without the constructor's settings
// replace k with a fresh one, so nothing set here reaches them.
class RaportTest : public ::testing::Test {
protected:
    // Index z of NumeryZastepcze belongs to address z − 1. Storing z − 1 therefore makes each
    // number equal its address, and the numbers section prints only NumeryJakAdresy.
    RaportTest() : k(std::make_unique<Konfiguracja>()) {
        // A plain central: every substitute number its own address, no special modules.
        for (int z = 1; z <= LiczbaStref; ++z)
            k->NumeryZastepcze[z] = static_cast<qint16>(z - 1);
        // Every slot of both module lists holds PustyModul, so both list lines print nothing after
        // their dash.
        for (int m = 1; m <= LiczbaModulow; ++m)
            k->ModulyAlarmowe[m] = k->ModulyWykonawcze[m] = PustyModul;
        // General parameter 6 is the loud-alarm time byte. In PolaZModelu's table a value of 1
        // reads as 0 min 0 s.
        k->ParametryOgolne[6] = 1;
        // Parameter 8 is N, which the report shows as the zone count. With 5, addresses 0..5 are
        // in play and address 5 is treated as N by the sections below.
        k->ParametryOgolne[8] = 5;
    }

    // Builds the report from the current model. The editor's fields are derived from that same
    // model, and the central number, date and time are fixed, so every line is reproducible.
    QStringList linie() const {
        return LinieRaportu(
            *k, PolaZModelu(*k),
            {QStringLiteral("0017"), QStringLiteral("30.12.2005"), QStringLiteral("14:05:00")});
    }

    // The lines after a section's heading, up to the blank line that ends the section.
    QStringList sekcja(const QString& naglowek) const {
        // Rebuilt on each call, so a section reflects k as it stands at the moment sekcja is
        // called.
        const QStringList l = linie();
        QStringList wynik;
        qsizetype i = 0;
        // Only the first line that starts with the heading counts; a later repeat is ignored.
        while (i < l.size() && !l[i].startsWith(naglowek))
            ++i;
        // A missing heading is reported but does not end the case. i then equals the size, and the
        // loop below yields an empty list, which fails the comparison after it.
        EXPECT_LT(i, l.size()) << s(naglowek);
        // Stops at the separator B or at the closing Koniec, so the last section ends at the end
        // of the report.
        for (++i; i < l.size() && l[i] != B && l[i] != QStringLiteral("Koniec"); ++i)
            wynik << l[i];
        return wynik;
    }

    std::unique_ptr<Konfiguracja> k;
};

// Compares raw bytes, so encoding, line ends and tab layout must all match the fixture, not just
// the visible text.
TEST_F(RaportTest, TheWholeFileMatchesTheFixture) {
    // Replaces the constructor's plain central with the model the expected file was typed from.
    UstawKonfiguracjeWzorcowa(*k);
    const QByteArray oczekiwany = RaportWzorcowy();
    // Guards against an unreadable fixture, which would otherwise show up only as one long byte
    // mismatch.
    ASSERT_FALSE(oczekiwany.isEmpty());
    const QByteArray tekst = TekstRaportu(linie());
    // On failure the produced text is streamed out so the differing bytes can be seen.
    EXPECT_EQ(tekst, oczekiwany) << tekst.toStdString();
}

// OpisTakNie gives TAK for any non-zero value, negatives included. OpisTak gives Tak only for
// exactly 2, and a dash for every other value.
TEST(Opisy, SwitchAndBitTexts) {
    const struct {
        int wartosc;
        const char *takNie, *tak;
    } przypadki[] = {
        {0, "NIE", " - "}, {1, "TAK", " - "},  {2, "TAK", "Tak"},
        {3, "TAK", " - "}, {-1, "TAK", " - "},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(OpisTakNie(p.wartosc), QString::fromUtf8(p.takNie)) << p.wartosc;
        EXPECT_EQ(OpisTak(p.wartosc), QString::fromUtf8(p.tak)) << p.wartosc;
    }
}

// Event e reads bit e of the loud byte (parameter 10) and bit e of the discreet byte (parameter
// 9). When both bits are set, the two texts are joined with " i ".
TEST(Opisy, ReactionFromTheLoudAndDiscreetBits) {
    const struct {
        quint8 glosny, dyskretny;
        int zdarzenie;
        const char* opis;
    } przypadki[] = {
        {0x01, 0x00, 0, "alarm głośny"},
        {0x00, 0x40, 6, "alarm dyskretny"},
        {0x08, 0x08, 3, "alarm głośny i alarm dyskretny"},
        {0xF7, 0xF7, 3, ""},  // only the event's own bits count
        {0x80, 0x80, 7, ""},  // bit 7 is no event
        {0xFF, 0xFF, -1, ""}, // nor is anything outside 0..6
        {0xFF, 0xFF, 40, ""},
    };
    for (const auto& p : przypadki) {
        // A fresh model per case, so only the two bytes set here reach OpisReakcji.
        Konfiguracja k;
        k.ParametryOgolne[10] = p.glosny;
        k.ParametryOgolne[9] = p.dyskretny;
        EXPECT_EQ(OpisReakcji(k, p.zdarzenie), QString::fromUtf8(p.opis)) << p.zdarzenie;
    }
}

TEST_F(RaportTest, AnEventWithNeitherBitPrintsItsLabelAlone) {
    // 0x7F with bit 4 cleared is 0x6F. Every event whose loud bit is still set prints "alarm
    // głośny", while the event on bit 4 prints its dashed label with nothing after it.
    k->ParametryOgolne[10] = 0x7F & ~0x10;
    const QStringList l = linie();
    EXPECT_TRUE(l.contains(QStringLiteral("Awaria zasilania--------")));
    EXPECT_TRUE(l.contains(QStringLiteral("Sabotaż-----------------alarm głośny")));
}

// The expected texts fit loud = (byte − 1) × 2 s and discreet = byte × 2 s, split into minutes and
// seconds. For example, a loud 240 gives 478 s, which is 7 min 58 s, and a discreet 30 gives 60 s,
// which is 1 min 0 s.
TEST(PolaZModelu, FieldsShowTheStoredTimes) {
    const struct {
        quint8 glosny, dyskretny;
        const char *glMin, *glSek, *dyMin, *dySek;
    } przypadki[] = {
        {1, 0, "0", "0", "0", "0"},     {31, 30, "1", "0", "1", "0"},
        {30, 29, "0", "58", "0", "58"}, {240, 239, "7", "58", "7", "58"},
        {0, 1, "0", "0", "0", "2"}, // a loud byte of 0 reads as no time at all
    };
    for (const auto& p : przypadki) {
        Konfiguracja k;
        k.ParametryOgolne[6] = p.glosny;
        k.ParametryOgolne[7] = p.dyskretny;
        const PolaEdytora pola = PolaZModelu(k);
        EXPECT_EQ(pola.CzasALGMin, QLatin1String(p.glMin)) << int(p.glosny);
        EXPECT_EQ(pola.CzasALGSek, QLatin1String(p.glSek)) << int(p.glosny);
        EXPECT_EQ(pola.CzasALDMin, QLatin1String(p.dyMin)) << int(p.dyskretny);
        EXPECT_EQ(pola.CzasALDSek, QLatin1String(p.dySek)) << int(p.dyskretny);
    }
    // Parameters 2 and 3 give the guard time's minutes and hours, 8 the zone count, and 11 and 13
    // two further counts. Each is shown as its plain decimal value, 0 included.
    Konfiguracja k;
    k.ParametryOgolne[2] = 7;
    k.ParametryOgolne[3] = 24;
    k.ParametryOgolne[8] = 254;
    k.ParametryOgolne[11] = 0;
    k.ParametryOgolne[13] = 12;
    const PolaEdytora pola = PolaZModelu(k);
    EXPECT_EQ(pola.CzasStrGodz, QStringLiteral("24"));
    EXPECT_EQ(pola.CzasStrMin, QStringLiteral("7"));
    EXPECT_EQ(pola.LiczStref, QStringLiteral("254"));
    EXPECT_EQ(pola.LiczAL, QStringLiteral("0"));
    EXPECT_EQ(pola.LiczModInf, QStringLiteral("12"));
}

// The editor's texts are quoted as they stand, not recomputed from the model.
TEST_F(RaportTest, TimesAreQuotedAsTheEditorShowsThem) {
    // Starts from the model's own fields and then overrides some of them. Any line that then
    // differs from the model's values shows that the report quotes the field texts.
    PolaEdytora pola = PolaZModelu(*k);
    pola.CzasStrGodz = QStringLiteral("3");
    pola.CzasStrMin = QStringLiteral("59");
    pola.CzasALGMin = QStringLiteral("7");
    pola.CzasALGSek = QStringLiteral("59");
    // CzasALDMin is left as the model gives it, hence "0 min.1 sek." below.
    pola.CzasALDSek = QStringLiteral("1");
    // The zone-count text 9 is printed even though parameter 8 holds 5.
    pola.LiczStref = QStringLiteral("9");
    const QStringList l = LinieRaportu(*k, pola, {});
    EXPECT_EQ(l.value(5),
              QStringLiteral("Czas kontroli strażnika                     - \t3 godz.59 min."));
    EXPECT_EQ(l.value(6),
              QStringLiteral("Czas alarmu głośnego                        - \t7 min.59 sek."));
    EXPECT_EQ(l.value(7),
              QStringLiteral("Czas alarmu dyskretnego                     - \t0 min.1 sek."));
    EXPECT_EQ(l.value(8), QStringLiteral("Liczba modułów strefowych                   - \t9"));
    EXPECT_EQ(l.value(0), QStringLiteral("DIZ-256 konfiguracja Centrali nr \t\t\t\n "));
}

// When bit 4 of parameter 1 is set, the second line turns to NIE. The other three lines need bits
// among 0, 5 and 7: 0xEF turns them all to TAK, while 0x4E, which has none of those bits, leaves
// them NIE.
TEST_F(RaportTest, OtherSettingsFromGeneralParameterOne) {
    const struct {
        quint8 bajt;
        const char *rezo, *akustyka, *szyfrowe, *blokady;
    } przypadki[] = {
        {0x00, "NIE", "TAK", "NIE", "NIE"},
        {0x10, "NIE", "NIE", "NIE", "NIE"},
        {0xEF, "TAK", "TAK", "TAK", "TAK"},
        {0x4E, "NIE", "TAK", "NIE", "NIE"}, // bits 1, 2, 3 and 6 are not reported
    };
    for (const auto& p : przypadki) {
        // The fixture's model is reused across cases; only parameter 1 changes from one case to
        // the next.
        k->ParametryOgolne[1] = p.bajt;
        const QStringList l = linie();
        EXPECT_TRUE(l.value(1).endsWith(QStringLiteral("- \t") + QLatin1String(p.rezo)))
            << int(p.bajt);
        EXPECT_TRUE(l.value(2).endsWith(QStringLiteral("- \t") + QLatin1String(p.akustyka)))
            << int(p.bajt);
        EXPECT_TRUE(l.value(3).endsWith(QStringLiteral("- \t") + QLatin1String(p.szyfrowe)))
            << int(p.bajt);
        EXPECT_TRUE(l.value(4).endsWith(QStringLiteral("- \t") + QLatin1String(p.blokady)))
            << int(p.bajt);
    }
}

// Both lists skip addresses 0 and 255. Each printed entry is a space, the address and a comma, and
// the trailing comma is kept.
TEST_F(RaportTest, ModuleListsSkipEmptySlotsAndAddressZero) {
    const struct {
        std::vector<int> sloty; // slots 1.. in order, the rest empty
        const char* lista;
    } przypadki[] = {
        {{}, ""},
        {{0}, ""},
        {{0, 3, 255, 7, 0}, " 3, 7,"},
        {{254, 1}, " 254, 1,"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,"},
    };
    for (const auto& p : przypadki) {
        // Slots beyond the case's list are set to PustyModul. Every slot is rewritten, so no case
        // inherits the previous case's addresses.
        for (int m = 1; m <= LiczbaModulow; ++m) {
            const int i = m - 1;
            const quint8 adres = i < int(p.sloty.size()) ? quint8(p.sloty[i]) : PustyModul;
            k->ModulyAlarmowe[m] = adres;
            // Because the executive list is written back to front, its printed order should be the
            // case's list reversed, which wstecz builds.
            k->ModulyWykonawcze[LiczbaModulow + 1 - m] = adres; // the same, back to front
        }
        const QStringList l = linie();
        EXPECT_EQ(l.value(11),
                  QStringLiteral("Moduły powielajce alarm centrali  -  ") + QLatin1String(p.lista));
        // The expected executive line: the slots in reverse order, skipping 0 and 255 just as the
        // alarm list does.
        const QString wstecz = [&] {
            QString w;
            for (auto a = p.sloty.rbegin(); a != p.sloty.rend(); ++a)
                if (*a != 0 && *a != 255)
                    w += QStringLiteral(" %1,").arg(*a);
            return w;
        }();
        EXPECT_EQ(l.value(12), QStringLiteral("Moduły wykonawcze                 -  ") + wstecz);
    }
}

TEST_F(RaportTest, CodeAndOutputRowsFollowTheirBits) {
    // Each code row prints bit 0 first and bit 7 last. 0x81 therefore gives Tak in the first and
    // the eighth column.
    k->ParametryOgolne[4] = 0x81;
    k->ParametryOgolne[5] = 0x02;
    k->ParametryOgolne[12] = 0xFF;
    // Entry 0 is not printed; outputs 1..4 take entries 1..4. The 1 Hz, discreet and timed rows
    // read bits 0, 1 and 2. The constant row shows the opposite of bit 2, so output 3 has a dash
    // there and output 4 has Tak.
    k->DefinicjeWyjsc = {0, 0x01, 0x02, 0x04, 0xF8}; // output 4: only meaningless bits
    const QStringList l = linie();
    EXPECT_EQ(
        l.value(16),
        QStringLiteral(" Kody aktywne------------\tTak   -    -    -    -    -    -   Tak  "));
    EXPECT_EQ(
        l.value(17),
        QStringLiteral(" Kody blokujące----------\t -   Tak   -    -    -    -    -    -   "));
    EXPECT_EQ(
        l.value(18),
        QStringLiteral(" Kody blokady awaryjnej--\tTak  Tak  Tak  Tak  Tak  Tak  Tak  Tak  "));
    EXPECT_EQ(l.value(22),
              QStringLiteral(" Wyjście modulowane 1Hz-----------\tTak    -     -     -    "));
    EXPECT_EQ(l.value(23),
              QStringLiteral(" Aktywne przy alarmie dyskretnym--\t -    Tak    -     -    "));
    EXPECT_EQ(l.value(24),
              QStringLiteral(" Aktywne przy alarmie czasowym----\t -     -    Tak    -    "));
    EXPECT_EQ(l.value(25),
              QStringLiteral(" Aktywne przy alarmie stałym------\tTak   Tak    -    Tak   "));
}

// Membership is read from GrupyStref[address + 1].WGrupie[group]. It counts only with the value 1
// and only for addresses 0..N, N included. The first printed line holds 15 addresses; each later
// line holds 16 and is preceded by B and two tabs.
TEST_F(RaportTest, GroupLines) {
    const struct {
        const char* nazwa;
        int n;
        int grupa;
        std::vector<int> adresy; // members of the group
        int wartosc;             // the membership value they hold
        QStringList oczekiwane;
    } przypadki[] = {
        {"six zones in group 1",
         5,
         1,
         {0, 1, 2, 3, 4, 5},
         1,
         {QStringLiteral("Grupa Nr  1 - \t 0 1 2 3 4 5")}},
        {"twenty members",
         30,
         16,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         1,
         {QStringLiteral("Grupa Nr  16 - \t 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14") + B +
          QStringLiteral("\t\t 15 16 17 18 19")}},
        {"thirty-two members", 40, 2, {}, 1, {}}, // filled below
        {"no members", 5, 1, {}, 1, {QStringLiteral("Brak definicji grup")}},
        {"only beyond N", 5, 4, {6, 7, 254}, 1, {QStringLiteral("Brak definicji grup")}},
        {"a value other than 1", 5, 4, {1, 2}, 2, {QStringLiteral("Brak definicji grup")}},
        {"the address N and one beyond", 3, 9, {3, 4}, 1, {QStringLiteral("Grupa Nr  9 - \t 3")}},
        {"N of 254", 254, 5, {100, 200, 254}, 1, {QStringLiteral("Grupa Nr  5 - \t 100 200 254")}},
    };
    for (const auto& przypadek : przypadki) {
        // A copy, so the thirty-two case can fill in its members and expected text without
        // touching the const table.
        auto p = przypadek;
        if (QLatin1String(p.nazwa) == QLatin1String("thirty-two members")) {
            QString w = QStringLiteral("Grupa Nr  2 - \t");
            // Breaks come before 15 and before 31. That puts 15 addresses on the first line, 16 on
            // the second and one on the third.
            for (int a = 0; a < 32; ++a) {
                p.adresy.push_back(a);
                if (a == 15 || a == 31)
                    w += B + QStringLiteral("\t\t");
                w += QStringLiteral(" %1").arg(a);
            }
            p.oczekiwane = {w};
        }
        // A fresh model without the fixture's settings, so only N and the memberships below shape
        // the section.
        k = std::make_unique<Konfiguracja>();
        k->ParametryOgolne[8] = static_cast<quint8>(p.n);
        for (int a : p.adresy)
            k->GrupyStref[a + 1].WGrupie[p.grupa] = static_cast<quint8>(p.wartosc);
        EXPECT_EQ(sekcja(NaglowekGrup), p.oczekiwane) << p.nazwa;
    }
}

// Groups print in ascending group number, whatever order they were set in. Slots 2 and 6 are
// addresses 1 and 5.
TEST_F(RaportTest, SeveralGroupsInTheirOrder) {
    k->GrupyStref[1].WGrupie[12] = 1;
    k->GrupyStref[2].WGrupie[3] = 1;
    k->GrupyStref[6].WGrupie[3] = 1;
    const QStringList oczekiwane = {QStringLiteral("Grupa Nr  3 - \t 1 5"),
                                    QStringLiteral("Grupa Nr  12 - \t 0")};
    EXPECT_EQ(sekcja(NaglowekGrup), oczekiwane);
}

// Only zones 0..N−1 are tabulated; the byte at address N is left out. A byte held by more than
// half of those zones becomes the Inne strefy row, printed last, and every other zone gets a row
// of its own in address order. With no majority, every zone is listed. Whole bytes are compared,
// so 0x01 differs from 0 even though bit 0 prints no column.
TEST_F(RaportTest, LineDefinitionTable) {
    const struct {
        const char* nazwa;
        std::vector<int> bajty; // zones 0.. in order; the last one is the address N
        QStringList oczekiwane;
    } przypadki[] = {
        {"all alike", {0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, {InneStrefy + kolumny(0x10)}},
        {"only the address N differs", {0, 0, 0, 0, 0, 0xFF}, {InneStrefy + kolumny(0)}},
        {"three of five",
         {0x02, 0x02, 0x04, 0x02, 0x08, 0x02},
         {strefa(2, 0x04), strefa(4, 0x08), InneStrefy + kolumny(0x02)}},
        {"the majority after the first zone",
         {0x80, 0x40, 0x40, 0x40, 0x80},
         {strefa(0, 0x80), InneStrefy + kolumny(0x40)}},
        {"two of four is no majority",
         {0x02, 0x04, 0x02, 0x08, 0x02},
         {strefa(0, 0x02), strefa(1, 0x04), strefa(2, 0x02), strefa(3, 0x08)}},
        {"four different",
         {1, 2, 3, 4, 1},
         {strefa(0, 1), strefa(1, 2), strefa(2, 3), strefa(3, 4)}},
        {"line 1 is no column",
         {0x01, 0x00, 0x00, 0x00},
         {strefa(0, 0x01), InneStrefy + kolumny(0)}},
        {"a single zone in use", {0xAA, 0x55}, {InneStrefy + kolumny(0xAA)}},
    };
    for (const auto& p : przypadki) {
        k = std::make_unique<Konfiguracja>();
        // The last byte of each case sits at address N, so n is one less than the count of bytes.
        const int n = int(p.bajty.size()) - 1;
        k->ParametryOgolne[8] = static_cast<quint8>(n);
        for (int a = 0; a <= n; ++a)
            k->Strefy[a + 1].DefinicjaLinii = static_cast<quint8>(p.bajty[a]);
        // A different byte just past N, which must appear in no row.
        k->Strefy[n + 2].DefinicjaLinii = 0x33; // beyond the address N
        EXPECT_EQ(sekcja(NaglowekLinii), p.oczekiwane) << p.nazwa;
    }
    EXPECT_EQ(kolumny(0x0C), QStringLiteral(" -  Tak Tak  -   -   -   -  "));
}

// With N = 254, slot z holds address z − 1. Slot 254 is address 253 and is tabulated; slot 255 is
// address N and is left out, so its 0x08 appears nowhere.
TEST_F(RaportTest, LineDefinitionTableWithEveryZoneInUse) {
    k->ParametryOgolne[8] = 254;
    for (int z = 1; z <= LiczbaStref; ++z)
        k->Strefy[z].DefinicjaLinii = 0x20;
    k->Strefy[254].DefinicjaLinii = 0x04; // address 253
    k->Strefy[255].DefinicjaLinii = 0x08; // address 254 = N
    const QStringList oczekiwane = {strefa(253, 0x04), InneStrefy + kolumny(0x20)};
    EXPECT_EQ(sekcja(NaglowekLinii), oczekiwane);
}

// Each address 0..N−1 whose number differs from it gets a line, in address order, followed by
// PozostaleJakAdresy. Address N and any address beyond it are not looked at; the fixture's N is 5.
TEST_F(RaportTest, SubstituteNumbers) {
    const struct {
        const char* nazwa;
        std::vector<std::pair<int, int>> numery; // address, number
        QStringList oczekiwane;
    } przypadki[] = {
        {"none differ", {}, {NumeryJakAdresy}},
        {"only the address N", {{5, 1}}, {NumeryJakAdresy}},
        {"beyond N", {{6, 1}, {200, 3}}, {NumeryJakAdresy}},
        {"two of them",
         {{0, 7}, {2, 300}},
         {QStringLiteral("Adres modułu strefowego - 0\tNumer strefy - 7"),
          QStringLiteral("Adres modułu strefowego - 2\tNumer strefy - 300"), PozostaleJakAdresy}},
        {"swapped",
         {{4, 3}, {3, 4}},
         {QStringLiteral("Adres modułu strefowego - 3\tNumer strefy - 4"),
          QStringLiteral("Adres modułu strefowego - 4\tNumer strefy - 3"), PozostaleJakAdresy}},
    };
    for (const auto& p : przypadki) {
        // Reset to numbers equal to addresses before each case, because the fixture's model
        // carries over from one case to the next.
        for (int z = 1; z <= LiczbaStref; ++z)
            k->NumeryZastepcze[z] = static_cast<qint16>(z - 1);
        for (const auto& [adres, numer] : p.numery)
            k->NumeryZastepcze[adres + 1] = static_cast<qint16>(numer);
        EXPECT_EQ(sekcja(NaglowekNumerow), p.oczekiwane) << p.nazwa;
    }
}

// The fixture's model gives 45 lines: one line in the group section, the majority row alone in the
// line table, and NumeryJakAdresy alone in the numbers section.
TEST_F(RaportTest, SectionsInTheirOrderAndTheEnd) {
    const QStringList l = linie();
    ASSERT_EQ(l.size(), 45); // no groups: one line for them; no zone differs; no number differs
    EXPECT_EQ(l.value(13), B);
    EXPECT_EQ(l.value(14), QStringLiteral(" Ustawienia kodów"));
    EXPECT_EQ(l.value(36), NaglowekGrup);
    EXPECT_EQ(l.value(37), QStringLiteral("Brak definicji grup"));
    // The line-table heading carries the column titles after two tabs, in the order of bits 1..7.
    EXPECT_EQ(l.value(39), NaglowekLinii + QStringLiteral("\t\tKOD LEK POŻ ZAS NAP SAB BLK "));
    EXPECT_EQ(l.value(40), InneStrefy + kolumny(0));
    EXPECT_EQ(l.value(42), NaglowekNumerow);
    EXPECT_EQ(l.value(43), NumeryJakAdresy);
    EXPECT_EQ(l.last(), QStringLiteral("Koniec"));
}

// The date and time are formatted the same way whatever the system locale; the hour, minutes and
// seconds are zero-padded to two digits.
TEST(NaglowekRaportu, DateAndTimeInPolishWhateverTheSystemsLocale) {
    // A machine's locale is often C or English; the report is Polish all the same.
    const QDateTime chwila(QDate(2005, 12, 30), QTime(9, 5, 7));
    const NaglowekRaportu n = NaglowekNa(QStringLiteral("0042"), chwila);
    EXPECT_EQ(n.numerCentrali, QStringLiteral("0042"));
    EXPECT_EQ(n.data, QStringLiteral("30.12.2005"));
    EXPECT_EQ(n.czas, QStringLiteral("09:05:07"));
    const StopkaUstawien s = StopkaTeraz(QStringLiteral("/tmp/a.kwr"));
    // The footer takes the current moment. Only the date's form and the eight-character length of
    // its time are checked.
    EXPECT_EQ(s.data, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(s.czas.size(), 8);
}

// Each line is encoded as Windows-1250 and followed by CR LF. A line feed inside a line (as in B)
// stays a bare LF, an empty line gives CR LF alone, and an empty list gives an empty array.
TEST(TekstRaportu, Windows1250WithCrLfAndInnerLineFeedsKept) {
    const QStringList linie = {QStringLiteral("ąęśćżźńółĄĘŚĆŻŹŃÓŁ"), B, QString(),
                               QStringLiteral("a\tb")};
    const QByteArray oczekiwany(
        "\xB9\xEA\x9C\xE6\xBF\x9F\xF1\xF3\xB3\xA5\xCA\x8C\xC6\xAF\x8F\xD1\xD3\xA3"
        "\r\n\n \r\n\r\na\tb\r\n");
    EXPECT_EQ(TekstRaportu(linie), oczekiwany);
    EXPECT_TRUE(TekstRaportu({}).isEmpty());
}

// Each tab moves to the next multiple of 8, adding at least one space. "1234567" reaches column 8
// with one space, while "12345678" jumps to 16. A line feed starts a new paper line with the
// column back at 0, so the group continuation's two tabs give 16 spaces.
TEST(WierszeNaPapierze, TabsToEveryEighthColumnAndLineFeedsToNewLines) {
    const struct {
        QString wiersz;
        QStringList papier;
    } przypadki[] = {
        {QString(), {QString()}},
        {B, {QString(), QStringLiteral(" ")}},
        {QStringLiteral("\t"), {QString(8, QLatin1Char(' '))}},
        {QStringLiteral("a\tb"), {QStringLiteral("a       b")}},
        {QStringLiteral("1234567\tx"), {QStringLiteral("1234567 x")}},
        {QStringLiteral("12345678\tx"), {QStringLiteral("12345678        x")}},
        {QStringLiteral("Grupa Nr  1 - \t 0 1"), {QStringLiteral("Grupa Nr  1 -    0 1")}},
        {QStringLiteral("x 1") + B + QStringLiteral("\t\t 15"),
         {QStringLiteral("x 1"), QString(16, QLatin1Char(' ')) + QStringLiteral(" 15")}},
        {QStringLiteral("Koniec"), {QStringLiteral("Koniec")}},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(WierszeNaPapierze(p.wiersz), p.papier) << s(p.wiersz);
}

// The dialog message is empty only when both printing and saving succeeded; otherwise it is the
// case's text followed by the path. The status-bar text always names the path and ends with the
// finish time. Failure is flagged in every case except when there was no printer and the file was
// saved.
TEST(KomunikatWydruku, WhatFailedAndWhereTheFileIs) {
    const QString plik = QStringLiteral("/k/konfiguracja_.txt");
    const QDateTime koniec(QDate(2026, 3, 4), QTime(9, 8, 7));
    const struct {
        bool drukarka, wydrukowany, zapisany;
        const char* komunikat; // before the path; empty: no message
        const char* stan;
        const char* pasek; // the outcome in view, before the path
        bool niepowodzenie;
    } przypadki[] = {
        {true, true, true, "", "Wydruk zakończony", "wydrukowano, raport zapisano w pliku ", false},
        {true, true, false, "Nie udało się zapisać wydruku konfiguracji.\r\n", "Wydruk zakończony",
         "wydrukowano, nie udało się zapisać pliku ", true},
        {true, false, true,
         "Nie udało się wydrukować konfiguracji.\r\nRaport zapisano w pliku:\r\n",
         "Wydruk nieudany", "nie udało się wydrukować, raport zapisano w pliku ", true},
        // No printer: the file is the report, and nothing failed.
        {false, false, true,
         "Brak drukarki: konfiguracja nie została wydrukowana.\r\nRaport zapisano w pliku:\r\n",
         "Wydruk nieudany", "brak drukarki, nie wydrukowano, raport zapisano w pliku ", false},
        {true, false, false,
         "Nie udało się wydrukować konfiguracji.\r\n"
         "Nie udało się też zapisać wydruku konfiguracji:\r\n",
         "Wydruk nieudany", "nie udało się wydrukować, nie udało się zapisać pliku ", true},
        {false, false, false,
         "Brak drukarki: konfiguracja nie została wydrukowana.\r\n"
         "Nie udało się też zapisać wydruku konfiguracji:\r\n",
         "Wydruk nieudany", "brak drukarki, nie wydrukowano, nie udało się zapisać pliku ", true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.pasek);
        const WynikWydruku wynik{p.drukarka, p.wydrukowany, p.zapisany};
        const QString oczekiwany = QString::fromUtf8(p.komunikat);
        // An expected empty message means a null QString, not the path alone.
        EXPECT_EQ(KomunikatWydruku(wynik, plik),
                  oczekiwany.isEmpty() ? QString() : oczekiwany + plik);
        EXPECT_EQ(StanPoWydruku(wynik), QString::fromUtf8(p.stan));
        const OpisWydruku opis = WynikWydrukuDoPaska(wynik, plik, koniec);
        // The finish time comes after the path, as hh:mm:ss following an en dash.
        EXPECT_EQ(opis.tekst, QStringLiteral("Wydruk konfiguracji: ") + QString::fromUtf8(p.pasek) +
                                  plik + QStringLiteral(" – 09:08:07"));
        EXPECT_EQ(opis.niepowodzenie, p.niepowodzenie);
    }
}

} // namespace

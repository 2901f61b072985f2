// Differences between two configurations in the installer's words: one difference of each kind,
// things that must not count, the grouped text and its file, and the model read from a settings
// file with its names file.
#include "model/Kodowanie.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "names/PlikNazw.h"
#include "compare/Porownanie.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Texts in the failure messages as text, not as arrays of UTF-16 units.
void PrintTo(const QString& tekst, std::ostream* os) {
    *os << '"' << tekst.toStdString() << '"';
}

namespace {

using Zmiana = std::function<void(Konfiguracja& edytor, Konfiguracja& centrala)>;

// A plain central: 16 zone modules, every substitute number its own address, no special
// modules, no time set.
std::unique_ptr<Konfiguracja> zwyklaCentrala() {
    auto k = std::make_unique<Konfiguracja>();
    // Record z holds the number z-1, so each zone stands in for itself. Record 6 holds 5, which is
    // where "Numer zastępczy strefy 5: edytor 5" in the cases below comes from.
    for (int z = 1; z <= LiczbaStref; ++z)
        k->NumeryZastepcze[z] = static_cast<qint16>(z - 1);
    // Every slot of both lists starts as PustyModul, so no zone has a module until a case writes a
    // zone number into a slot.
    for (int m = 1; m <= LiczbaModulow; ++m)
        k->ModulyAlarmowe[m] = k->ModulyWykonawcze[m] = PustyModul;
    // The loud alarm time is set to the code for 0 min 0 s, which the expected lines show as
    // "edytor 0 min 0 s" wherever only the other side changes it.
    k->ParametryOgolne[6] = KodCzasuAlarmuGlosnego(0, 0);
    // Index 8 is N, the count of zone modules; the expected lines name it "Liczba modułów
    // strefowych". Group membership is compared only for records 1..N+1, so 16 here means records
    // 1..17.
    k->ParametryOgolne[8] = 16;
    return k;
}

// Builds a name of the field length the model uses; group names pass DlugoscNazwyGrupy instead of
// the zone-name default.
QString nazwa(const char* tekst, int dlugosc = DlugoscNazwyStrefy) {
    return UstawDlugosc(QString::fromUtf8(tekst), dlugosc);
}

// Keeps only the opis text of each difference, in the order returned, so a test checks both the
// wording and the order at once.
QStringList opisy(const QList<Roznica>& roznice) {
    QStringList l;
    for (const Roznica& r : roznice)
        l << r.opis;
    return l;
}

// The literals hold Polish letters as UTF-8 source bytes; fromUtf8 turns them into QStrings that
// compare equal to the code's output.
QStringList zUtf8(const std::vector<const char*>& teksty) {
    QStringList l;
    for (const char* t : teksty)
        l << QString::fromUtf8(t);
    return l;
}

// Two separately built plain configurations; a test changes one or both and then compares them.
class PorownanieTest : public ::testing::Test {
protected:
    // Each side gets its own object, so a change written to one never shows on the other.
    PorownanieTest() : edytor(zwyklaCentrala()), centrala(zwyklaCentrala()) {}

    // The labels "edytor" and "centrala" become the names of side A and side B in every
    // description, as in "edytor 2 min 0 s, centrala 3 min 0 s".
    QList<Roznica> porownaj() const {
        return PorownajKonfiguracje(*edytor, *centrala, QStringLiteral("edytor"),
                                    QStringLiteral("centrala"));
    }

    // Held by unique_ptr so the loops can swap in fresh configurations between cases.
    std::unique_ptr<Konfiguracja> edytor;
    std::unique_ptr<Konfiguracja> centrala;
};

// ---- One difference of each kind ---------------------------------------------------------------

struct Przypadek {
    const char* opis;
    Zmiana zmiana;
    // The group expected of the first difference only; a case whose lines span two groups states
    // the group of its first line.
    GrupaRoznic grupa;
    // Expected descriptions in the order the comparison returns them, which is not always the
    // order of the changes.
    std::vector<const char*> linie;
};

TEST_F(PorownanieTest, KazdyRodzajRoznicy) {
    // Gives a reference to the general parameters array, so a case can write P(e)[6] for either
    // side.
    const auto& P = [](Konfiguracja & k) -> auto& {
        return k.ParametryOgolne;
    };
    const std::vector<Przypadek> przypadki = {
        {"czas alarmu glosnego",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Index 6 holds the loud alarm time as a code; 2 min against 3 min gives one line in
             // minutes and seconds.
             P(e)[6] = KodCzasuAlarmuGlosnego(2, 0);
             P(c)[6] = KodCzasuAlarmuGlosnego(3, 0);
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 0 s"}},
        {"czas alarmu dyskretnego, bez przesuniecia o jeden krok",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Index 7 is the discrete alarm time; 1 min 30 s must come back as 1 min 30 s, not
             // one step off.
             P(e)[7] = KodCzasuAlarmuDyskretnego(1, 30);
             P(c)[7] = KodCzasuAlarmuDyskretnego(0, 0);
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu dyskretnego: edytor 1 min 30 s, centrala 0 min 0 s"}},
        {"dwa bajty czasu glosnego o tym samym czasie",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Raw bytes 0 and 1 both read as 0 min 0 s, so the line adds each byte in parentheses
             // to show why the two sides differ.
             P(e)[6] = 0;
             P(c)[6] = 1;
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu głośnego: edytor 0 min 0 s (bajt 0), centrala 0 min 0 s (bajt 1)"}},
        {"czas kontroli straznika",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // The guard control time is split over two bytes, index 3 hours and index 2 minutes:
             // 1 and 30 read "1 godz 30 min", and 2 and 0 read "2 godz 0 min".
             P(e)[3] = 1;
             P(e)[2] = 30;
             P(c)[3] = 2;
             P(c)[2] = 0;
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas kontroli strażnika: edytor 1 godz 30 min, centrala 2 godz 0 min"}},
        {"liczniki",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Index 8 is N, index 11 the alarms accepted from a zone, and index 13 the
             // information modules. The expected lines put index 11 first, so the order comes from
             // the editor's layout, not the byte index.
             P(c)[8] = 20;
             P(e)[11] = 3;
             P(c)[13] = 7;
         },
         GrupaRoznic::ParametryOgolne,
         {"Ilość alarmów przyjmowanych ze strefy: edytor 3, centrala 0",
          "Liczba modułów strefowych: edytor 16, centrala 20",
          "Ilość modułów informacyjnych: edytor 0, centrala 7"}},
        {"sygnalizacja akustyczna zapisana odwrotnie",
         [&](Konfiguracja&, Konfiguracja& c) {
             // Bit 4 of index 1 is stored inverted: the editor's clear bit reads TAK and the
             // central's set bit reads NIE.
             P(c)[1] = 1 << 4;
         },
         GrupaRoznic::ParametryOgolne,
         {"Sygnalizacja akustyczna w centrali KWR: edytor TAK, centrala NIE"}},
        {"ustawienia inne z podpisem i bez",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // The remaining bits of index 1 differ on both sides. Bits with a caption take it,
             // while bits 1 and 3 have none and are named by number after the captioned ones.
             P(e)[1] = (1 << 0) | (1 << 1) | (1 << 6);
             P(c)[1] = (1 << 5) | (1 << 7) | (1 << 3);
         },
         GrupaRoznic::ParametryOgolne,
         {"Wyświetlanie stanu linii w REZO-16: edytor TAK, centrala NIE",
          "Wersja z modułami szyfrowymi: edytor NIE, centrala TAK",
          "Linie (L8) nie blokują grup stref: edytor NIE, centrala TAK",
          "Ustawienia mają dotyczyć wszystkich stref: edytor TAK, centrala NIE",
          "Ustawienie inne, bit 1: edytor TAK, centrala NIE",
          "Ustawienie inne, bit 3: edytor NIE, centrala TAK"}},
        {"kody",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Index 4 holds active codes, 5 blocking codes and 12 fault codes. Bit b is code b+1,
             // so bit 2 is code 3, bit 0 is code 1 and bit 7 is code 8.
             P(e)[4] = 1 << 2;
             P(c)[5] = 1 << 0;
             P(e)[12] = 1 << 7;
         },
         GrupaRoznic::Kody,
         {"Kod aktywny 3: edytor TAK, centrala NIE", "Kod blokady 1: edytor NIE, centrala TAK",
          "Kod awarii 8: edytor TAK, centrala NIE"}},
        {"wyjscia po bitach, bity bez znaczenia i wyjscie 4",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // For outputs 1..3, bits 0..2 are flags with their own captions, and bits 3..7 are
             // compared as one block shown as the whole byte. Output 1 is 9 against 24: bit 0
             // differs, and bit 3 agrees while bit 4 does not, so the block line shows bytes 9 and
             // 24. Output 4 has no flag captions, so its whole byte is compared.
             e.DefinicjeWyjsc[1] = 1 | 8;
             c.DefinicjeWyjsc[1] = 8 | 16;
             e.DefinicjeWyjsc[2] = 4;
             c.DefinicjeWyjsc[3] = 2;
             e.DefinicjeWyjsc[4] = 5;
         },
         GrupaRoznic::Wyjscia,
         {"Wy1, Wyjście modulowane 1Hz: edytor TAK, centrala NIE",
          "Wy1, bity 3..7: edytor bajt 9, centrala bajt 24",
          "Wy2, Aktywne w czasie alarmu czasowego: edytor TAK, centrala NIE",
          "Wy3, Aktywne w czasie alarmu dyskretnego: edytor NIE, centrala TAK",
          "Wy4: edytor bajt 5, centrala bajt 0"}},
        {"typy zdarzen",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Index 10 holds loud event types and index 9 discrete ones. Bit 1 of the loud byte
             // is WŁ, bit 6 of the discrete byte is SAB, and bit 7 has no caption.
             P(e)[10] = 1 << 1;
             P(c)[9] = (1 << 6) | (1 << 7);
         },
         GrupaRoznic::TypyZdarzen,
         {"Alarm głośny, WŁ (włamanie): edytor TAK, centrala NIE",
          "Alarm dyskretny, SAB (sabotaż): edytor NIE, centrala TAK",
          "Alarm dyskretny, bit 7: edytor NIE, centrala TAK"}},
        {"moduly jako zbiory adresow",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Modules are compared as sets of zones, not slot by slot. The editor has {5, 9} and
             // the central has {9} in another slot, so only zone 5 is reported. Writing 0 puts
             // zone 0 into the central's executive set, since every other slot holds PustyModul.
             e.ModulyAlarmowe[1] = 5;
             e.ModulyAlarmowe[2] = 9;
             c.ModulyAlarmowe[7] = 9; // another slot, the same zone
             c.ModulyWykonawcze[1] = 0;
         },
         GrupaRoznic::ModulySpecjalne,
         {"Moduł alarmowy w strefie 5: edytor jest, centrala brak",
          "Moduł wykonawczy w strefie 0: edytor brak, centrala jest"}},
        {"bity linii z podpisami edytora",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Record 4 is zone 3 and record 255 is zone 254. Bit b is line b+1: bit 0 has no
             // caption and reads "linia 1", while bits 1, 2 and 7 use the editor's captions.
             e.Strefy[4].DefinicjaLinii = (1 << 0) | (1 << 2);
             c.Strefy[4].DefinicjaLinii = 1 << 1;
             c.Strefy[255].DefinicjaLinii = 1 << 7;
         },
         GrupaRoznic::DefinicjeLinii,
         {"Strefa 3, linia 1: edytor TAK, centrala NIE",
          "Strefa 3, Kody współzależne: edytor NIE, centrala TAK",
          "Strefa 3, 3-Pomoc lekarska: edytor TAK, centrala NIE",
          "Strefa 254, 8-Lina blikady: edytor NIE, centrala TAK"}},
        {"przynaleznosc do grup, strefa N+1 jeszcze sie liczy",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // Record 8 is zone 7. Record 17 is zone 16, which is N+1 for N = 16, so it is still
             // inside the compared window.
             e.GrupyStref[8].WGrupie[3] = 1;
             c.GrupyStref[17].WGrupie[12] = 1;
         },
         GrupaRoznic::Grupy,
         {"Grupa 3, strefa 7: edytor należy, centrala nie należy",
          "Grupa 12, strefa 16: edytor nie należy, centrala należy"}},
        {"kazda strona ze swoim N",
         [&](Konfiguracja& e, Konfiguracja& c) {
             // The central's N is 20, so its window reaches record 21 and takes record 19 (zone
             // 18). The editor's N is 16, so its own set bit there is out of range and reads "nie
             // należy". The first line is the N difference, which is why this case's group is
             // ParametryOgolne.
             P(c)[8] = 20;
             e.GrupyStref[19].WGrupie[1] = 1;
             c.GrupyStref[19].WGrupie[1] = 1;
         },
         GrupaRoznic::ParametryOgolne,
         {"Liczba modułów strefowych: edytor 16, centrala 20",
          "Grupa 1, strefa 18: edytor nie należy, centrala należy"}},
        {"numer zastepczy",
         [&](Konfiguracja&, Konfiguracja& c) { c.NumeryZastepcze[6] = 105; },
         GrupaRoznic::NumeryZastepcze,
         {"Numer zastępczy strefy 5: edytor 5, centrala 105"}},
        {"numer zastepczy adresu 255",
         [&](Konfiguracja& e, Konfiguracja&) { e.NumeryZastepcze[256] = -1; },
         GrupaRoznic::NumeryZastepcze,
         {"Numer zastępczy strefy 255: edytor -1, centrala 255"}},
        {"nazwy z polskimi literami",
         [&](Konfiguracja& e, Konfiguracja& c) {
             e.NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
             c.NazwyStref[255].NazwyLinii[8] = nazwa("  Żaluzja ");
             e.Grupy[16].NazwaGrupy = nazwa("Piętro", DlugoscNazwyGrupy);
             c.NazwyAlarmow[7].NazwaAlarmu = QStringLiteral("SABOTAŻ");
         },
         GrupaRoznic::Nazwy,
         {"Nazwa strefy 5: edytor \"Łódź – wejście\", centrala \"\"",
          "Nazwa linii 8 strefy 254: edytor \"\", centrala \"Żaluzja\"",
          "Nazwa grupy 16: edytor \"Piętro\", centrala \"\"",
          "Nazwa typu alarmu 7: edytor \"\", centrala \"SABOTAŻ\""}},
    };
    // Every case starts from two fresh plain configurations, so changes made by one case cannot
    // leak into the next.
    for (const Przypadek& p : przypadki) {
        // A failure message names the case that produced it.
        SCOPED_TRACE(p.opis);
        edytor = zwyklaCentrala();
        centrala = zwyklaCentrala();
        // The change is applied before the comparison, so the lines reflect exactly this case's
        // edits.
        p.zmiana(*edytor, *centrala);
        const QList<Roznica> roznice = porownaj();
        EXPECT_EQ(opisy(roznice), zUtf8(p.linie));
        // The first line decides the group; a case that spans two names both.
        ASSERT_FALSE(roznice.isEmpty());
        // Only the first difference is checked against the expected group.
        EXPECT_EQ(roznice.first().grupa, p.grupa);
    }
}

// A Roznica carries the feature, both values, the zone and the assembled text. The text is the
// feature, then a colon, then each side's label with its value.
TEST_F(PorownanieTest, RoznicaNazywaCecheIObieWartosci) {
    edytor->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
    // Side B is labelled "plik" here, showing that both labels come from the arguments and not
    // from the code.
    const QList<Roznica> roznice =
        PorownajKonfiguracje(*edytor, *centrala, QStringLiteral("edytor"), QStringLiteral("plik"));
    // The zone is filled in as 5 for record 6, matching the number in the feature text.
    ASSERT_EQ(roznice.size(), 1);
    const Roznica& r = roznice.first();
    EXPECT_EQ(r.grupa, GrupaRoznic::Nazwy);
    EXPECT_EQ(r.cecha, QStringLiteral("Nazwa strefy 5"));
    EXPECT_EQ(r.wartoscA, QStringLiteral("\"Łódź – wejście\""));
    EXPECT_EQ(r.wartoscB, QStringLiteral("\"\""));
    EXPECT_EQ(r.strefa, 5);
    EXPECT_EQ(r.opis, QStringLiteral("Nazwa strefy 5: edytor \"Łódź – wejście\", plik \"\""));
}

// ---- What must not count -----------------------------------------------------------------------

TEST_F(PorownanieTest, BezRoznic) {
    // Each case must give an empty list and the single "same" sentence.
    const std::vector<std::pair<const char*, Zmiana>> przypadki = {
        {"nic nie zmienione", [](Konfiguracja&, Konfiguracja&) {}},
        {"przynaleznosc powyzej N+1",
         [](Konfiguracja& e, Konfiguracja& c) {
             e.GrupyStref[18].WGrupie[2] = 1; // N = 16: records 1..17 are the zones in use
             // Record 200 lies far beyond N+1 on the central's side, so it is ignored as well.
             c.GrupyStref[200].WGrupie[16] = 1;
         }},
        {"te same moduly w innych miejscach listy",
         [](Konfiguracja& e, Konfiguracja& c) {
             // Both sides hold the zone set {3, 8}, in different slots and with a duplicate, so
             // the sets match.
             e.ModulyAlarmowe[1] = 3;
             e.ModulyAlarmowe[2] = 8;
             c.ModulyAlarmowe[1] = 8;
             c.ModulyAlarmowe[16] = 3;
             c.ModulyAlarmowe[9] = 3; // twice in the list is still the one zone
         }},
        {"nazwy rozne tylko spacjami na koncach",
         [](Konfiguracja& e, Konfiguracja& c) {
             // Names that differ only by spaces at either end compare equal.
             e.NazwyStref[2].NazwaStrefy = nazwa(" Brama");
             c.NazwyStref[2].NazwaStrefy = QStringLiteral("Brama");
             // A name made only of spaces compares equal to the central's empty name.
             c.NazwyAlarmow[3].NazwaAlarmu = QStringLiteral("   ");
         }},
        {"znaczniki zmian, flagi rol i grup uzywanych",
         [](Konfiguracja& e, Konfiguracja& c) {
             // Change markers, module role flags, used-group flags and ZnacznikiZmian are not part
             // of the comparison.
             e.NazwyStref[1].ZmianaStrefy = true;
             e.NazwyStref[1].ZmianaLinii[4] = true;
             c.Grupy[2].ZmianaGrupy = true;
             c.NazwyAlarmow[5].ZmianaAlarmu = true;
             e.Strefy[3].ModulAlarmowy = true;
             c.Grupy[7].GrupaUzywana = true;
             e.ZnacznikiZmian = QStringLiteral("AAA");
         }},
        {"rekord 256 bez nazw i definicji linii",
         [](Konfiguracja& e, Konfiguracja&) {
             // Record 256 is out of range for both zone names and line definitions, so even a name
             // and 0xFF there are ignored.
             e.NazwyStref[256].NazwaStrefy = nazwa("Poza plikiem");
             e.Strefy[256].DefinicjaLinii = 0xFF;
         }},
        {"nazwy typow alarmow 1 i 2",
         [](Konfiguracja& e, Konfiguracja&) {
             // Alarm type names 1 and 2 are not compared; the name cases use type 7.
             e.NazwyAlarmow[1].NazwaAlarmu = QStringLiteral("x");
         }},
    };
    for (const auto& [opis, zmiana] : przypadki) {
        SCOPED_TRACE(opis);
        edytor = zwyklaCentrala();
        centrala = zwyklaCentrala();
        zmiana(*edytor, *centrala);
        const QList<Roznica> roznice = porownaj();
        // Nothing is reported for the case.
        EXPECT_EQ(opisy(roznice), QStringList());
        // With no differences, the grouped text is exactly one sentence and has no group titles.
        EXPECT_EQ(LinieRoznic(roznice), QStringList{QStringLiteral("Konfiguracje są takie same.")});
    }
}

// ---- The text and its file ---------------------------------------------------------------------

TEST(TytulGrupyRoznic, KazdaGrupa) {
    // Each GrupaRoznic value must map to the title used as its heading in the grouped text.
    const std::pair<GrupaRoznic, const char*> tytuly[] = {
        {GrupaRoznic::ParametryOgolne, "Parametry ogólne"},
        {GrupaRoznic::Kody, "Kody"},
        {GrupaRoznic::Wyjscia, "Wyjścia"},
        {GrupaRoznic::TypyZdarzen, "Typy zdarzeń"},
        {GrupaRoznic::ModulySpecjalne, "Moduły specjalne"},
        {GrupaRoznic::DefinicjeLinii, "Definicje linii"},
        {GrupaRoznic::Grupy, "Grupy"},
        {GrupaRoznic::NumeryZastepcze, "Numery zastępcze"},
        {GrupaRoznic::Nazwy, "Nazwy"},
    };
    for (const auto& [grupa, tytul] : tytuly)
        EXPECT_EQ(TytulGrupyRoznic(grupa), QString::fromUtf8(tytul));
}

// Differences across all nine groups must come out in the editor's order of groups, whatever order
// the changes were made in.
TEST_F(PorownanieTest, LinieGrupamiWKolejnosciEdytora) {
    // Set up from the last group to the first: the order is the editor's, not the order of
    // the changes.
    edytor->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
    // Record 3 is zone 2, whose own number is 2, against 40 on the central.
    centrala->NumeryZastepcze[3] = 40;
    edytor->GrupyStref[2].WGrupie[1] = 1;
    edytor->Strefy[1].DefinicjaLinii = 1 << 3;
    // The central's executive set gains zone 2, which the editor's set lacks.
    centrala->ModulyWykonawcze[4] = 2;
    // Bit 0 of the loud event byte is STR.
    edytor->ParametryOgolne[10] = 1;
    centrala->DefinicjeWyjsc[1] = 1;
    // Bit 1 of the blocking byte is code 2.
    edytor->ParametryOgolne[5] = 2;
    // The editor's N is 12 against the central's 16.
    edytor->ParametryOgolne[8] = 12;
    // Bit 4 is inverted, so setting it in the editor reads NIE.
    edytor->ParametryOgolne[1] = 1 << 4;

    // Group titles stand alone, and each difference follows its title indented by two spaces.
    const QStringList oczekiwane = zUtf8({
        "Parametry ogólne",
        "  Sygnalizacja akustyczna w centrali KWR: edytor NIE, centrala TAK",
        "  Liczba modułów strefowych: edytor 12, centrala 16",
        "Kody",
        "  Kod blokady 2: edytor TAK, centrala NIE",
        "Wyjścia",
        "  Wy1, Wyjście modulowane 1Hz: edytor NIE, centrala TAK",
        "Typy zdarzeń",
        "  Alarm głośny, STR (kontrola strażnika): edytor TAK, centrala NIE",
        "Moduły specjalne",
        "  Moduł wykonawczy w strefie 2: edytor brak, centrala jest",
        "Definicje linii",
        "  Strefa 0, 4-Linia pożarowa: edytor TAK, centrala NIE",
        "Grupy",
        "  Grupa 1, strefa 1: edytor należy, centrala nie należy",
        "Numery zastępcze",
        "  Numer zastępczy strefy 2: edytor 2, centrala 40",
        "Nazwy",
        "  Nazwa strefy 5: edytor \"Łódź – wejście\", centrala \"\"",
    });
    const QList<Roznica> roznice = porownaj();
    EXPECT_EQ(LinieRoznic(roznice), oczekiwane);
    // The returned list follows the same order as the text: two general-parameter differences
    // first, then one for each later group.
    const std::vector<GrupaRoznic> grupy = {
        GrupaRoznic::ParametryOgolne, GrupaRoznic::ParametryOgolne, GrupaRoznic::Kody,
        GrupaRoznic::Wyjscia,         GrupaRoznic::TypyZdarzen,     GrupaRoznic::ModulySpecjalne,
        GrupaRoznic::DefinicjeLinii,  GrupaRoznic::Grupy,           GrupaRoznic::NumeryZastepcze,
        GrupaRoznic::Nazwy,
    };
    std::vector<GrupaRoznic> otrzymane;
    for (const Roznica& r : roznice)
        otrzymane.push_back(r.grupa);
    EXPECT_EQ(otrzymane, grupy);
}

// TekstRoznic turns the lines into UTF-8 bytes, each line ending in a lone LF with no CR,
// including the last.
TEST(TekstRoznic, Utf8ZKoncemLiniiLf) {
    const QStringList linie = {QStringLiteral("Nazwy"),
                               QStringLiteral("  Nazwa strefy 5: edytor \"Łódź – wejście\", plik "
                                              "\"\"")};
    EXPECT_EQ(TekstRoznic(linie), QByteArray("Nazwy\n  Nazwa strefy 5: edytor \"\xC5\x81\xC3\xB3"
                                             "d\xC5\xBA \xE2\x80\x93 wej\xC5\x9B"
                                             "cie\", plik \"\"\n"));
    // The "same" sentence alone also gets its trailing LF.
    EXPECT_EQ(TekstRoznic({TakieSameKonfiguracje()}),
              QByteArray("Konfiguracje s\xC4\x85 takie same.\n"));
}

// ---- Against a settings file --------------------------------------------------------------------

TEST(SciezkaNazwDoUstawien, ObokPlikuUstawien) {
    // A .kwr extension in any letter case is replaced by .naz, and any other path gets .naz
    // appended. A dot in a directory name or earlier in the file name does not count, so
    // "wersja.2.kwr" becomes "wersja.2.naz".
    const std::pair<const char*, const char*> przypadki[] = {
        {"/dane/foo.kwr", "/dane/foo.naz"},     {"/dane/foo.KWR", "/dane/foo.naz"},
        {"/dane/foo", "/dane/foo.naz"},         {"/dane/foo.txt", "/dane/foo.txt.naz"},
        {"/dane.kwr/foo", "/dane.kwr/foo.naz"}, {"/dane/wersja.2.kwr", "/dane/wersja.2.naz"},
    };
    for (const auto& [ustawienia, nazwy] : przypadki)
        EXPECT_EQ(SciezkaNazwDoUstawien(QString::fromUtf8(ustawienia)), QString::fromUtf8(nazwy));
}

// Writes the configuration plik to a temporary directory as a settings file and a names file, then
// compares the editor with the model read back from them.
class PorownanieZPlikiem : public PorownanieTest {
protected:
    PorownanieZPlikiem() : plik(zwyklaCentrala()) {
        // The editor holds what no file carries: membership past N+1, role flags, change flags.
        edytor->GrupyStref[100].WGrupie[4] = 1;
        // A module role flag and a change marker that no file carries, so they must not turn into
        // differences.
        edytor->Strefy[5].ModulWykonawczy = true;
        edytor->NazwyStref[9].ZmianaStrefy = true;
        // The same zone name on both sides, so reading names back adds no difference for zone 2.
        edytor->NazwyStref[3].NazwaStrefy = nazwa("Wspólna");
        plik->NazwyStref[3].NazwaStrefy = nazwa("Wspólna");

        // The differences the files carry: the loud time, group 9 for zone 3 (record 4), zone 5's
        // name and zone 5's number 77.
        plik->ParametryOgolne[6] = KodCzasuAlarmuGlosnego(3, 0);
        plik->GrupyStref[4].WGrupie[9] = 1;
        plik->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
        plik->NumeryZastepcze[6] = 77;
    }

    // The footer is built for this path. A failed write fails the test but still returns the path,
    // which ModelDoPorownaniaZPlikiem is given.
    QString zapiszUstawienia(const QString& nazwaPliku) const {
        const QString sciezka = katalog.filePath(nazwaPliku);
        EXPECT_TRUE(ZapiszPlik(sciezka, ZawartoscPlikuUstawien(*plik, StopkaTeraz(sciezka))));
        return sciezka;
    }
    // The caller's file name decides whether the names file sits beside the settings file under
    // the expected name.
    void zapiszNazwy(const QString& nazwaPliku) const {
        EXPECT_TRUE(ZapiszPlik(katalog.filePath(nazwaPliku), ZawartoscPlikuNazw(*plik)));
    }
    // Compares the editor with the configuration the model built from the files, with side B
    // labelled "plik".
    QStringList roznice(const ModelZPliku& m) const {
        return opisy(PorownajKonfiguracje(*edytor, m.konfiguracja, QStringLiteral("edytor"),
                                          QStringLiteral("plik")));
    }

    // A fresh directory for each test, so no file from one test is seen by another.
    QTemporaryDir katalog;
    std::unique_ptr<Konfiguracja> plik;
};

TEST_F(PorownanieZPlikiem, UstawieniaINazwyObok) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    zapiszNazwy(QStringLiteral("centrala.naz"));

    // Only the settings path is given; the names file is found beside it.
    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    EXPECT_TRUE(m->ustawienia.pelny());
    EXPECT_EQ(m->sciezkaNazw, katalog.filePath(QStringLiteral("centrala.naz")));
    ASSERT_TRUE(m->nazwy.has_value());
    // The whole names file was read, so names and substitute numbers take part in the comparison.
    EXPECT_TRUE(m->nazwy->rekordyKompletne);
    EXPECT_EQ(roznice(*m), zUtf8({
                               "Czas alarmu głośnego: edytor 0 min 0 s, plik 3 min 0 s",
                               "Grupa 9, strefa 3: edytor nie należy, plik należy",
                               "Numer zastępczy strefy 5: edytor 5, plik 77",
                               "Nazwa strefy 5: edytor \"\", plik \"Łódź – wejście\"",
                           }));
}

// Without a names file, the names and substitute numbers are taken from the editor. Zone 5's 77
// and its name therefore drop out, and only the settings differences remain.
TEST_F(PorownanieZPlikiem, BezPlikuNazwNazwyJakWEdytorze) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));

    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    EXPECT_TRUE(m->ustawienia.pelny());
    EXPECT_FALSE(m->nazwy.has_value());
    EXPECT_EQ(roznice(*m), zUtf8({
                               "Czas alarmu głośnego: edytor 0 min 0 s, plik 3 min 0 s",
                               "Grupa 9, strefa 3: edytor nie należy, plik należy",
                           }));
}

TEST_F(PorownanieZPlikiem, BrakPlikuUstawien) {
    const auto m = std::make_unique<ModelZPliku>(
        ModelDoPorownaniaZPlikiem(*edytor, katalog.filePath(QStringLiteral("brak.kwr"))));
    EXPECT_FALSE(m->ustawienia.plikOtwarty);
    EXPECT_FALSE(m->nazwy.has_value());
    EXPECT_EQ(roznice(*m), QStringList());
}

// Cutting the names file at 300 bytes leaves it inside the zone records.
TEST_F(PorownanieZPlikiem, UrwanyPlikNazw) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    // Cut inside the zone records: the read tells how far it got.
    ASSERT_TRUE(ZapiszPlik(katalog.filePath(QStringLiteral("centrala.naz")),
                           ZawartoscPlikuNazw(*plik).left(300)));

    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    ASSERT_TRUE(m->nazwy.has_value());
    EXPECT_FALSE(m->nazwy->rekordyKompletne);
    // strefy counts the zone records read, fewer than the file holds when complete.
    EXPECT_LT(m->nazwy->strefy, StrefyWPlikuNazw);
}

// ---- What was not compared, and what is never sent ----------------------------------------------

TEST_F(PorownanieZPlikiem, BezPlikuNazwNazwyINumeryNiePorownane) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    // Changing plik after the read leaves the model as read: the 3 min difference still appears
    // below.
    plik->ParametryOgolne[6] = edytor->ParametryOgolne[6];
    const WynikPorownania w = PorownajZModelemZPliku(*edytor, *m, QStringLiteral("plik"));
    // The path in the sentence uses the platform's native separators.
    const QString sciezkaNazw = QDir::toNativeSeparators(katalog.filePath("centrala.naz"));
    EXPECT_EQ(w.niePorownane,
              QStringList{QStringLiteral("Nie porównano numerów zastępczych, nazw stref, nazw "
                                         "linii, nazw grup i nazw typów alarmów: obok pliku "
                                         "ustawień nie ma pliku nazw %1.")
                              .arg(sciezkaNazw)});
    // The differences of the settings file stay; the names do not pass for agreement.
    EXPECT_EQ(opisy(w.roznice), zUtf8({
                                    "Czas alarmu głośnego: edytor 0 min 0 s, plik 3 min 0 s",
                                    "Grupa 9, strefa 3: edytor nie należy, plik należy",
                                }));
    // Unread names must not be reported as agreement, even though no name difference is listed.
    EXPECT_FALSE(LiniePorownania(w).contains(TakieSameKonfiguracje()));
    // The log line starts with the count of differences and then the not-compared sentence; on
    // failure it is printed whole.
    EXPECT_TRUE(WynikDoDziennika(w).startsWith(QStringLiteral("Różnic: 2. Nie porównano numerów")))
        << WynikDoDziennika(w).toStdString();
}

TEST_F(PorownanieZPlikiem, UrwanePlikiNazywajaTegoCzegoNiePorownano) {
    struct Przypadek {
        const char* opis;
        // Negative means the file is written whole; otherwise only its first bytes are kept.
        int ustawien;                          // bytes of the settings file kept; -1 whole
        int nazw;                              // the same for the names file
        // Each sentence is checked only by its start, since the rest names the file and its path.
        std::vector<const char*> niePorownane; // the beginning of each sentence
    };
    const std::vector<Przypadek> przypadki = {
        {"ustawienia urwane w definicjach linii",
         300,
         -1,
         {"Nie porównano definicji linii stref "}},
        {"ustawienia urwane w przynaleznosci",
         2200,
         -1,
         {"Nie porównano przynależności do grup stref "}},
        {"pusty plik ustawien",
         0,
         -1,
         {"Nie porównano parametrów ogólnych, kodów i typów zdarzeń, wyjść, modułów alarmowych, "
          "modułów wykonawczych, definicji linii i przynależności do grup: plik ustawień "}},
        {"nazwy urwane w strefach", -1, 300, {"Nie porównano numerów zastępczych stref "}},
    };
    // Written once to learn the path; the bytes are then built once and reused, so every case cuts
    // the same content.
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    const QByteArray caleUstawienia = ZawartoscPlikuUstawien(*plik, StopkaTeraz(ustawienia));
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Every case rewrites both files, so a cut from an earlier case never carries over.
        ASSERT_TRUE(ZapiszPlik(ustawienia,
                               p.ustawien < 0 ? caleUstawienia : caleUstawienia.left(p.ustawien)));
        const QByteArray nazwy = ZawartoscPlikuNazw(*plik);
        ASSERT_TRUE(ZapiszPlik(katalog.filePath(QStringLiteral("centrala.naz")),
                               p.nazw < 0 ? nazwy : nazwy.left(p.nazw)));
        const auto m =
            std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
        // The number of not-compared sentences must match; on failure all of them are printed, one
        // per line.
        ASSERT_EQ(m->niePorownane.size(), qsizetype(p.niePorownane.size()))
            << m->niePorownane.join('\n').toStdString();
        for (size_t i = 0; i < p.niePorownane.size(); ++i)
            EXPECT_TRUE(m->niePorownane[i].startsWith(QString::fromUtf8(p.niePorownane[i])))
                << m->niePorownane[i].toStdString();
        const WynikPorownania w = PorownajZModelemZPliku(*edytor, *m, QStringLiteral("plik"));
        // Whatever part was not read, the result must not claim the configurations are the same.
        EXPECT_FALSE(LiniePorownania(w).contains(TakieSameKonfiguracje()));
    }
}

TEST_F(PorownanieZPlikiem, PlikNazwWUtf8NazwanyTakJakJest) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    // The same names file, written in UTF-8: its numbers still read, its names would be garbled.
    const QByteArray cp1250 = ZawartoscPlikuNazw(*plik);
    ASSERT_FALSE(PlikWUtf8(cp1250));
    ASSERT_TRUE(
        ZapiszPlik(katalog.filePath(QStringLiteral("centrala.naz")), ZCp1250(cp1250).toUtf8()));
    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    // The model marks that the names file it read is in UTF-8.
    EXPECT_TRUE(m->nazwyWUtf8);
    const WynikPorownania w = PorownajZModelemZPliku(*edytor, *m, QStringLiteral("plik"));
    // Only the names are left out; the substitute numbers are still compared, so zone 5's 77 still
    // appears below.
    EXPECT_EQ(w.niePorownane,
              QStringList{QStringLiteral("Nie porównano nazw stref, nazw linii, nazw grup i nazw "
                                         "typów alarmów: plik nazw %1 jest zapisany w UTF-8, a "
                                         "nie w Windows-1250.")
                              .arg(QDir::toNativeSeparators(katalog.filePath("centrala.naz")))});
    EXPECT_EQ(opisy(w.roznice), zUtf8({
                                    "Czas alarmu głośnego: edytor 0 min 0 s, plik 3 min 0 s",
                                    "Grupa 9, strefa 3: edytor nie należy, plik należy",
                                    "Numer zastępczy strefy 5: edytor 5, plik 77",
                                }));
}

TEST(PlikWUtf8, Tabela) {
    // Each entry pairs bytes with whether they count as UTF-8. Empty input and plain ASCII count
    // as not UTF-8, as does any invalid sequence.
    const std::pair<QByteArray, bool> przypadki[] = {
        {QByteArray(), false},
        {QByteArray("1,1,\"Brama\"\r\n"), false},    // ASCII is both
        {QByteArray("\"\xa3\xf3\x9f\"\r\n"), false}, // "Łóź" in Windows-1250
        {QByteArray("\"\xc5\x81\xc3\xb3"
                    "d\xc5\xba\"\r\n"),
         true},                                         // "Łódź" in UTF-8
        {QByteArray("\xef\xbb\xbf\"\xc4\x85\""), true}, // with a BOM
        {QByteArray("\"\xc5\x81\xb3\""), false},        // UTF-8 and a stray byte
        {QByteArray("\xc0\xaf"), false},                // an overlong form
        {QByteArray("\xed\xa0\x80"), false},            // a surrogate
        {QByteArray("\xc5"), false},                    // cut short
    };
    // On failure the bytes are printed in hex.
    for (const auto& [bajty, utf8] : przypadki)
        EXPECT_EQ(PlikWUtf8(bajty), utf8) << bajty.toHex().toStdString();
}

TEST(NazwaWCentrali, SzesnascieZnakowPoPrzejsciuPrzezCentrale) {
    // Names are trimmed at both ends and kept to 16 characters, counted as letters rather than
    // bytes, so "Dwadzieścia znak" with its ś is exactly 16.
    const std::pair<const char*, const char*> przypadki[] = {
        {"", ""},
        {"  Brama  ", "Brama"},
        {"Dwadzieścia znaków!!", "Dwadzieścia znak"},
        {"Łódź – wejście główne", "Łódź – wejście g"},
        {"Szesnascie znak.", "Szesnascie znak."},
    };
    for (const auto& [nazwa, wCentrali] : przypadki)
        EXPECT_EQ(NazwaWCentrali(QString::fromUtf8(nazwa)), QString::fromUtf8(wCentrali)) << nazwa;
}

TEST_F(PorownanieTest, ZCentralaTylkoToCoCentralaPrzechowuje) {
    // Cut to 16 characters, the editor's name equals the central's, so it is no difference.
    edytor->NazwyStref[9].NazwaStrefy = nazwa("Dwadzieścia znaków!!");
    centrala->NazwyStref[9].NazwaStrefy = nazwa("Dwadzieścia znak");
    // The central holds no line names, so this name is not compared.
    edytor->NazwyStref[9].NazwyLinii[2] = nazwa("Tylko dla terminala");
    // Record 255 is zone 254; its name shows under "not sent" instead of as a difference.
    edytor->NazwyStref[255].NazwaStrefy = nazwa("Strefa 254");
    // Record 256 of the substitute numbers, and of the memberships below, appears nowhere in the
    // result.
    edytor->NumeryZastepcze[256] = 9;
    centrala->GrupyStref[256].WGrupie[1] = 1;
    // The central's executive module for zone 4 is listed under "not sent".
    centrala->ModulyWykonawcze[1] = 4;
    centrala->Grupy[1].NazwaGrupy = nazwa("Inna", DlugoscNazwyGrupy);
    // With DrugaStrona::Centrala the result separates real differences from those in data never
    // sent to the central.
    const WynikPorownania w = PorownajKonfiguracje(
        *edytor, *centrala, QStringLiteral("edytor"), QStringLiteral("centrala"),
        ZakresPorownania::Pelny(), DrugaStrona::Centrala);
    EXPECT_EQ(LiniePorownania(w),
              zUtf8({"Nazwy", "  Nazwa grupy 1: edytor \"\", centrala \"Inna\"",
                     "Nie wysyłane do centrali",
                     "  Tego program nigdy nie wysyła do centrali: nadawanie tego nie zmienia, "
                     "więc te różnice nie świadczą o błędzie nadawania.",
                     "  Moduł wykonawczy w strefie 4: edytor brak, centrala jest",
                     "  Nazwa strefy 254: edytor \"Strefa 254\", centrala \"\""}));
    // The log counts the two kinds separately: 1 real difference and 2 in data never sent.
    EXPECT_EQ(WynikDoDziennika(w),
              QStringLiteral("Różnic: 1. Różnic w tym, czego program nie wysyła do centrali: 2."));
}

TEST(NiePorownano, ZakresyStrefGrupITypow) {
    // A full scope has nothing left out, so the sentence is empty.
    ZakresPorownania z = ZakresPorownania::Pelny();
    EXPECT_EQ(NiePorownano(z, DrugaStrona::Plik, QStringLiteral("bo tak")), QString());
    // Leaving out record 256 does not count, since address 255 is not a zone.
    z.numeryZastepcze[256] = false; // address 255 is no zone
    EXPECT_EQ(NiePorownano(z, DrugaStrona::Plik, QStringLiteral("bo tak")), QString());
    // Record r is zone r-1, and consecutive zones merge into ranges with an en dash. Records 1,
    // 4..6 and 250..255 read "0, 3–5, 249–254".
    for (int r : {1, 4, 5, 6, 250, 251, 252, 253, 254, 255})
        z.nazwyStref[r] = false;
    z.nazwyGrup[16] = false;
    // With every line name left out, "nazw linii" stands without numbers.
    z.nazwyLinii.fill(false);
    z.wyjscia = false;
    // The items are joined by commas with "i" before the last one, and the reason closes the
    // sentence after a colon.
    EXPECT_EQ(NiePorownano(z, DrugaStrona::Plik, QStringLiteral("bo tak")),
              QString::fromUtf8("Nie porównano wyjść, nazw stref 0, 3–5, 249–254, nazw linii i "
                                "nazw grup 16: bo tak."));
    // The central never holds line names: they are not missing from its side.
    EXPECT_EQ(NiePorownano(z, DrugaStrona::Centrala, QStringLiteral("bo tak")),
              QString::fromUtf8("Nie porównano wyjść, nazw stref 0, 3–5, 249–254 i nazw grup 16: "
                                "bo tak."));
}

} // namespace

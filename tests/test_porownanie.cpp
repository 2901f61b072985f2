// Differences between two configurations in the installer's words: one difference of each kind,
// things that must not count, the grouped text and its file, and the model read from a settings
// file with its names file.
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "names/PlikNazw.h"
#include "porownanie/Porownanie.h"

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
    for (int z = 1; z <= LiczbaStref; ++z)
        k->NumeryZastepcze[z] = static_cast<qint16>(z - 1);
    for (int m = 1; m <= LiczbaModulow; ++m)
        k->ModulyAlarmowe[m] = k->ModulyWykonawcze[m] = PustyModul;
    k->ParametryOgolne[6] = KodCzasuAlarmuGlosnego(0, 0);
    k->ParametryOgolne[8] = 16;
    return k;
}

QString nazwa(const char* tekst, int dlugosc = DlugoscNazwyStrefy) {
    return UstawDlugosc(QString::fromUtf8(tekst), dlugosc);
}

QStringList opisy(const QList<Roznica>& roznice) {
    QStringList l;
    for (const Roznica& r : roznice)
        l << r.opis;
    return l;
}

QStringList zUtf8(const std::vector<const char*>& teksty) {
    QStringList l;
    for (const char* t : teksty)
        l << QString::fromUtf8(t);
    return l;
}

class PorownanieTest : public ::testing::Test {
protected:
    PorownanieTest() : edytor(zwyklaCentrala()), centrala(zwyklaCentrala()) {}

    QList<Roznica> porownaj() const {
        return PorownajKonfiguracje(*edytor, *centrala, QStringLiteral("edytor"),
                                    QStringLiteral("centrala"));
    }

    std::unique_ptr<Konfiguracja> edytor;
    std::unique_ptr<Konfiguracja> centrala;
};

// ---- One difference of each kind ---------------------------------------------------------------

struct Przypadek {
    const char* opis;
    Zmiana zmiana;
    GrupaRoznic grupa;
    std::vector<const char*> linie;
};

TEST_F(PorownanieTest, KazdyRodzajRoznicy) {
    const auto& P = [](Konfiguracja & k) -> auto& {
        return k.ParametryOgolne;
    };
    const std::vector<Przypadek> przypadki = {
        {"czas alarmu glosnego",
         [&](Konfiguracja& e, Konfiguracja& c) {
             P(e)[6] = KodCzasuAlarmuGlosnego(2, 0);
             P(c)[6] = KodCzasuAlarmuGlosnego(3, 0);
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 0 s"}},
        {"czas alarmu dyskretnego, bez przesuniecia o jeden krok",
         [&](Konfiguracja& e, Konfiguracja& c) {
             P(e)[7] = KodCzasuAlarmuDyskretnego(1, 30);
             P(c)[7] = KodCzasuAlarmuDyskretnego(0, 0);
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu dyskretnego: edytor 1 min 30 s, centrala 0 min 0 s"}},
        {"dwa bajty czasu glosnego o tym samym czasie",
         [&](Konfiguracja& e, Konfiguracja& c) {
             P(e)[6] = 0;
             P(c)[6] = 1;
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas alarmu głośnego: edytor 0 min 0 s (bajt 0), centrala 0 min 0 s (bajt 1)"}},
        {"czas kontroli straznika",
         [&](Konfiguracja& e, Konfiguracja& c) {
             P(e)[3] = 1;
             P(e)[2] = 30;
             P(c)[3] = 2;
             P(c)[2] = 0;
         },
         GrupaRoznic::ParametryOgolne,
         {"Czas kontroli strażnika: edytor 1 godz 30 min, centrala 2 godz 0 min"}},
        {"liczniki",
         [&](Konfiguracja& e, Konfiguracja& c) {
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
             P(c)[1] = 1 << 4;
         },
         GrupaRoznic::ParametryOgolne,
         {"Sygnalizacja akustyczna w centrali KWR: edytor TAK, centrala NIE"}},
        {"ustawienia inne z podpisem i bez",
         [&](Konfiguracja& e, Konfiguracja& c) {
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
             P(e)[4] = 1 << 2;
             P(c)[5] = 1 << 0;
             P(e)[12] = 1 << 7;
         },
         GrupaRoznic::Kody,
         {"Kod aktywny 3: edytor TAK, centrala NIE", "Kod blokady 1: edytor NIE, centrala TAK",
          "Kod awarii 8: edytor TAK, centrala NIE"}},
        {"wyjscia po bitach, bity bez znaczenia i wyjscie 4",
         [&](Konfiguracja& e, Konfiguracja& c) {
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
             P(e)[10] = 1 << 1;
             P(c)[9] = (1 << 6) | (1 << 7);
         },
         GrupaRoznic::TypyZdarzen,
         {"Alarm głośny, WŁ (włamanie): edytor TAK, centrala NIE",
          "Alarm dyskretny, SAB (sabotaż): edytor NIE, centrala TAK",
          "Alarm dyskretny, bit 7: edytor NIE, centrala TAK"}},
        {"moduly jako zbiory adresow",
         [&](Konfiguracja& e, Konfiguracja& c) {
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
             e.GrupyStref[8].WGrupie[3] = 1;
             c.GrupyStref[17].WGrupie[12] = 1;
         },
         GrupaRoznic::Grupy,
         {"Grupa 3, strefa 7: edytor należy, centrala nie należy",
          "Grupa 12, strefa 16: edytor nie należy, centrala należy"}},
        {"kazda strona ze swoim N",
         [&](Konfiguracja& e, Konfiguracja& c) {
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
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        edytor = zwyklaCentrala();
        centrala = zwyklaCentrala();
        p.zmiana(*edytor, *centrala);
        const QList<Roznica> roznice = porownaj();
        EXPECT_EQ(opisy(roznice), zUtf8(p.linie));
        // The first line decides the group; a case that spans two names both.
        ASSERT_FALSE(roznice.isEmpty());
        EXPECT_EQ(roznice.first().grupa, p.grupa);
    }
}

TEST_F(PorownanieTest, RoznicaNazywaCecheIObieWartosci) {
    edytor->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
    const QList<Roznica> roznice =
        PorownajKonfiguracje(*edytor, *centrala, QStringLiteral("edytor"), QStringLiteral("plik"));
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
    const std::vector<std::pair<const char*, Zmiana>> przypadki = {
        {"nic nie zmienione", [](Konfiguracja&, Konfiguracja&) {}},
        {"przynaleznosc powyzej N+1",
         [](Konfiguracja& e, Konfiguracja& c) {
             e.GrupyStref[18].WGrupie[2] = 1; // N = 16: records 1..17 are the zones in use
             c.GrupyStref[200].WGrupie[16] = 1;
         }},
        {"te same moduly w innych miejscach listy",
         [](Konfiguracja& e, Konfiguracja& c) {
             e.ModulyAlarmowe[1] = 3;
             e.ModulyAlarmowe[2] = 8;
             c.ModulyAlarmowe[1] = 8;
             c.ModulyAlarmowe[16] = 3;
             c.ModulyAlarmowe[9] = 3; // twice in the list is still the one zone
         }},
        {"nazwy rozne tylko spacjami na koncach",
         [](Konfiguracja& e, Konfiguracja& c) {
             e.NazwyStref[2].NazwaStrefy = nazwa(" Brama");
             c.NazwyStref[2].NazwaStrefy = QStringLiteral("Brama");
             c.NazwyAlarmow[3].NazwaAlarmu = QStringLiteral("   ");
         }},
        {"znaczniki zmian, flagi rol i grup uzywanych",
         [](Konfiguracja& e, Konfiguracja& c) {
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
             e.NazwyStref[256].NazwaStrefy = nazwa("Poza plikiem");
             e.Strefy[256].DefinicjaLinii = 0xFF;
         }},
        {"nazwy typow alarmow 1 i 2",
         [](Konfiguracja& e, Konfiguracja&) {
             e.NazwyAlarmow[1].NazwaAlarmu = QStringLiteral("x");
         }},
    };
    for (const auto& [opis, zmiana] : przypadki) {
        SCOPED_TRACE(opis);
        edytor = zwyklaCentrala();
        centrala = zwyklaCentrala();
        zmiana(*edytor, *centrala);
        const QList<Roznica> roznice = porownaj();
        EXPECT_EQ(opisy(roznice), QStringList());
        EXPECT_EQ(LinieRoznic(roznice), QStringList{QStringLiteral("Konfiguracje są takie same.")});
    }
}

// ---- The text and its file ---------------------------------------------------------------------

TEST(TytulGrupyRoznic, KazdaGrupa) {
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

TEST_F(PorownanieTest, LinieGrupamiWKolejnosciEdytora) {
    // Set up from the last group to the first: the order is the editor's, not the order of
    // the changes.
    edytor->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
    centrala->NumeryZastepcze[3] = 40;
    edytor->GrupyStref[2].WGrupie[1] = 1;
    edytor->Strefy[1].DefinicjaLinii = 1 << 3;
    centrala->ModulyWykonawcze[4] = 2;
    edytor->ParametryOgolne[10] = 1;
    centrala->DefinicjeWyjsc[1] = 1;
    edytor->ParametryOgolne[5] = 2;
    edytor->ParametryOgolne[8] = 12;
    edytor->ParametryOgolne[1] = 1 << 4;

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

TEST(TekstRoznic, Utf8ZKoncemLiniiLf) {
    const QStringList linie = {QStringLiteral("Nazwy"),
                               QStringLiteral("  Nazwa strefy 5: edytor \"Łódź – wejście\", plik "
                                              "\"\"")};
    EXPECT_EQ(TekstRoznic(linie), QByteArray("Nazwy\n  Nazwa strefy 5: edytor \"\xC5\x81\xC3\xB3"
                                             "d\xC5\xBA \xE2\x80\x93 wej\xC5\x9B"
                                             "cie\", plik \"\"\n"));
    EXPECT_EQ(TekstRoznic({TakieSameKonfiguracje()}),
              QByteArray("Konfiguracje s\xC4\x85 takie same.\n"));
}

// ---- Against a settings file --------------------------------------------------------------------

TEST(SciezkaNazwDoUstawien, ObokPlikuUstawien) {
    const std::pair<const char*, const char*> przypadki[] = {
        {"/dane/foo.kwr", "/dane/foo.naz"},     {"/dane/foo.KWR", "/dane/foo.naz"},
        {"/dane/foo", "/dane/foo.naz"},         {"/dane/foo.txt", "/dane/foo.txt.naz"},
        {"/dane.kwr/foo", "/dane.kwr/foo.naz"}, {"/dane/wersja.2.kwr", "/dane/wersja.2.naz"},
    };
    for (const auto& [ustawienia, nazwy] : przypadki)
        EXPECT_EQ(SciezkaNazwDoUstawien(QString::fromUtf8(ustawienia)), QString::fromUtf8(nazwy));
}

class PorownanieZPlikiem : public PorownanieTest {
protected:
    PorownanieZPlikiem() : plik(zwyklaCentrala()) {
        // The editor holds what no file carries: membership past N+1, role flags, change flags.
        edytor->GrupyStref[100].WGrupie[4] = 1;
        edytor->Strefy[5].ModulWykonawczy = true;
        edytor->NazwyStref[9].ZmianaStrefy = true;
        edytor->NazwyStref[3].NazwaStrefy = nazwa("Wspólna");
        plik->NazwyStref[3].NazwaStrefy = nazwa("Wspólna");

        plik->ParametryOgolne[6] = KodCzasuAlarmuGlosnego(3, 0);
        plik->GrupyStref[4].WGrupie[9] = 1;
        plik->NazwyStref[6].NazwaStrefy = nazwa("Łódź – wejście");
        plik->NumeryZastepcze[6] = 77;
    }

    QString zapiszUstawienia(const QString& nazwaPliku) const {
        const QString sciezka = katalog.filePath(nazwaPliku);
        EXPECT_TRUE(ZapiszPlik(sciezka, ZawartoscPlikuUstawien(*plik, StopkaTeraz(sciezka))));
        return sciezka;
    }
    void zapiszNazwy(const QString& nazwaPliku) const {
        EXPECT_TRUE(ZapiszPlik(katalog.filePath(nazwaPliku), ZawartoscPlikuNazw(*plik)));
    }
    QStringList roznice(const ModelZPliku& m) const {
        return opisy(PorownajKonfiguracje(*edytor, m.konfiguracja, QStringLiteral("edytor"),
                                          QStringLiteral("plik")));
    }

    QTemporaryDir katalog;
    std::unique_ptr<Konfiguracja> plik;
};

TEST_F(PorownanieZPlikiem, UstawieniaINazwyObok) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    zapiszNazwy(QStringLiteral("centrala.naz"));

    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    EXPECT_TRUE(m->ustawienia.pelny());
    EXPECT_EQ(m->sciezkaNazw, katalog.filePath(QStringLiteral("centrala.naz")));
    ASSERT_TRUE(m->nazwy.has_value());
    EXPECT_TRUE(m->nazwy->rekordyKompletne);
    EXPECT_EQ(roznice(*m), zUtf8({
                               "Czas alarmu głośnego: edytor 0 min 0 s, plik 3 min 0 s",
                               "Grupa 9, strefa 3: edytor nie należy, plik należy",
                               "Numer zastępczy strefy 5: edytor 5, plik 77",
                               "Nazwa strefy 5: edytor \"\", plik \"Łódź – wejście\"",
                           }));
}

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

TEST_F(PorownanieZPlikiem, UrwanyPlikNazw) {
    const QString ustawienia = zapiszUstawienia(QStringLiteral("centrala.kwr"));
    // Cut inside the zone records: the read tells how far it got.
    ASSERT_TRUE(ZapiszPlik(katalog.filePath(QStringLiteral("centrala.naz")),
                           ZawartoscPlikuNazw(*plik).left(300)));

    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(*edytor, ustawienia));
    ASSERT_TRUE(m->nazwy.has_value());
    EXPECT_FALSE(m->nazwy->rekordyKompletne);
    EXPECT_LT(m->nazwy->strefy, StrefyWPlikuNazw);
}

} // namespace

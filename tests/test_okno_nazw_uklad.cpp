// Where the names records stand in the names grids, where the editor may go, and what a
// confirmed name does to the records.
#include "model/Teksty.h"
#include "names/EdycjaNazw.h"
#include "names/UkladSiatki.h"

#include <gtest/gtest.h>

namespace {

TEST(UkladSiatki, OpisKomorekStref) {
    using R = RodzajKomorki;
    // One expected cell per entry. linia is 0 on a block's first row, and rekord and linia only
    // matter when rodzaj is not Poza.
    const struct {
        int wiersz, kolumna;
        R rodzaj;
        int rekord, linia;
    } przypadki[] = {
        {1, 0, R::Adres, 1, 0},
        {1, 1, R::NumerZastepczy, 1, 0},
        {1, 2, R::NazwaStrefy, 1, 0},
        {1, 3, R::Adres, 2, 0},
        {1, 4, R::NumerZastepczy, 2, 0},
        {1, 5, R::NazwaStrefy, 2, 0},
        {2, 1, R::EtykietaLinii, 1, 1},
        {2, 0, R::PustaLinii, 1, 1},
        {9, 2, R::NazwaLinii, 1, 8},
        {10, 0, R::Adres, 3, 0},
        {18, 5, R::NazwaLinii, 4, 8},
        {18, 4, R::EtykietaLinii, 4, 8},
        {1144, 2, R::NazwaStrefy, 255, 0},
        {1144, 4, R::NumerZastepczy, 256, 0},
        {1150, 5, R::NazwaLinii, 256, 6},
        {1152, 2, R::NazwaLinii, 255, 8},
        {0, 2, R::Poza, 0, 0},
        {1153, 2, R::Poza, 0, 0},
        {1154, 5, R::Poza, 0, 0},
        {-1, 1, R::Poza, 0, 0},
        {1, 6, R::Poza, 0, 0},
        {1, -1, R::Poza, 0, 0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(testing::Message() << p.wiersz << "," << p.kolumna);
        const KomorkaStref opis = OpisKomorkiStref(p.wiersz, p.kolumna);
        EXPECT_EQ(opis.rodzaj, p.rodzaj);
        // A cell outside the grid has no record or line worth comparing, so only its kind is
        // checked.
        if (p.rodzaj == R::Poza) continue;
        EXPECT_EQ(opis.rekord, p.rekord);
        EXPECT_EQ(opis.linia, p.linia);
    }
}

// Round trip for all 256 records: the name cell on a record's own row, at KolumnaRekordu plus two,
// must describe that same record. Numbers outside 1 to 256 give -1 for both row and column.
TEST(UkladSiatki, RekordWracaNaSwojeMiejsce) {
    for (int z = 1; z <= 256; ++z) {
        const KomorkaStref opis = OpisKomorkiStref(WierszRekordu(z), KolumnaRekordu(z) + 2);
        ASSERT_EQ(opis.rekord, z);
        ASSERT_EQ(opis.rodzaj, RodzajKomorki::NazwaStrefy);
    }
    EXPECT_EQ(WierszRekordu(0), -1);
    EXPECT_EQ(WierszRekordu(257), -1);
    EXPECT_EQ(KolumnaRekordu(257), -1);
    // 255 is odd, so it takes the left half of block 127, which starts at row 1 + 9 * 127 = 1144.
    EXPECT_EQ(WierszRekordu(255), 1144);
    // Record 4 is even, so its cells start at column 3.
    EXPECT_EQ(KolumnaRekordu(4), 3);
}

// For each grid, checks where a click opens the editor (KomorkaEdytora) and which record field
// that cell edits (CelKomorki). A click on a left-hand address moves the editor one column right,
// onto the substitute number. Labels, empty line cells, the right-hand address column and every
// cell of record 256 open nothing. Group rows 1 to 16 edit groups 1 to 16, and alarm rows 1 to 5
// edit alarms 3 to 7, that is row plus two.
TEST(UkladSiatki, CelKlikniecia) {
    const struct {
        Siatka s;
        int wiersz, kolumna;
        bool otwiera;
        // doKolumny is the column the editor lands in, which may differ from the clicked column.
        int doKolumny;
        RodzajPolaNazwy pole;
        int indeks, linia;
    } przypadki[] = {
        {Siatka::Strefy, 10, 4, true, 4, RodzajPolaNazwy::NumerZastepczy, 4, 0},
        {Siatka::Strefy, 10, 0, true, 1, RodzajPolaNazwy::NumerZastepczy, 3, 0},
        {Siatka::Strefy, 11, 4, false, 0, {}, 0, 0},
        {Siatka::Strefy, 11, 0, false, 0, {}, 0, 0},
        {Siatka::Strefy, 10, 3, false, 0, {}, 0, 0},
        {Siatka::Strefy, 1150, 2, true, 2, RodzajPolaNazwy::NazwaLinii, 255, 6},
        {Siatka::Strefy, 1144, 1, true, 1, RodzajPolaNazwy::NumerZastepczy, 255, 0},
        // The right half of the last block stands for record 256, which nothing carries.
        {Siatka::Strefy, 1150, 5, false, 0, {}, 0, 0},
        {Siatka::Strefy, 1144, 4, false, 0, {}, 0, 0},
        {Siatka::Strefy, 1144, 5, false, 0, {}, 0, 0},
        {Siatka::Strefy, 1152, 5, false, 0, {}, 0, 0},
        {Siatka::Strefy, 1, 2, true, 2, RodzajPolaNazwy::NazwaStrefy, 1, 0},
        {Siatka::Strefy, 1153, 2, false, 0, {}, 0, 0},
        {Siatka::Strefy, 0, 2, false, 0, {}, 0, 0},
        {Siatka::Grupy, 1, 0, true, 1, RodzajPolaNazwy::NazwaGrupy, 1, 0},
        {Siatka::Grupy, 16, 1, true, 1, RodzajPolaNazwy::NazwaGrupy, 16, 0},
        {Siatka::Grupy, 17, 1, false, 0, {}, 0, 0},
        {Siatka::Grupy, 0, 1, false, 0, {}, 0, 0},
        {Siatka::Alarmy, 1, 1, true, 1, RodzajPolaNazwy::NazwaAlarmu, 3, 0},
        {Siatka::Alarmy, 5, 0, true, 1, RodzajPolaNazwy::NazwaAlarmu, 7, 0},
        {Siatka::Alarmy, 6, 1, false, 0, {}, 0, 0},
        {Siatka::Alarmy, 0, 1, false, 0, {}, 0, 0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(p.s) << ": " << p.wiersz << "," << p.kolumna);
        const std::optional<PolozenieKomorki> komorka = KomorkaEdytora(p.s, p.wiersz, p.kolumna);
        ASSERT_EQ(komorka.has_value(), p.otwiera);
        // A refused click gives no cell, so no target is looked up.
        if (!p.otwiera) continue;
        // Opening the editor may change the column but never the row.
        EXPECT_EQ(komorka->wiersz, p.wiersz);
        EXPECT_EQ(komorka->kolumna, p.doKolumny);
        const std::optional<CelEdycji> cel = CelKomorki(p.s, komorka->wiersz, komorka->kolumna);
        ASSERT_TRUE(cel);
        EXPECT_EQ(cel->pole, p.pole);
        EXPECT_EQ(cel->indeks, p.indeks);
        EXPECT_EQ(cel->linia, p.linia);
    }
}

// Ruch moves the editor by one key and leaves the position unchanged when the target is not a cell
// it may stand on. In the number column, Dol and Gora jump a whole block (row 1 to row 10); in the
// name column they step one line at a time. Lewo and Prawo skip labels and the right-hand address
// column, so on row 5 the editor goes from column 2 to 5, and on row 1 from column 4 to 2.
TEST(UkladSiatki, RuchZostajeWGranicach) {
    const struct {
        Siatka s;
        PolozenieKomorki z;
        Kierunek k;
        // When dokad equals z, the key must leave the editor where it is.
        PolozenieKomorki dokad;
    } przypadki[] = {
        {Siatka::Strefy, {1, 2}, Kierunek::Dol, {2, 2}},
        {Siatka::Strefy, {1, 1}, Kierunek::Dol, {10, 1}},
        {Siatka::Strefy, {1126, 4}, Kierunek::Dol, {1135, 4}},
        {Siatka::Strefy, {1135, 1}, Kierunek::Dol, {1144, 1}},
        // Moves that would end on record 256 leave the editor where it is.
        {Siatka::Strefy, {1135, 4}, Kierunek::Dol, {1135, 4}},
        {Siatka::Strefy, {1135, 5}, Kierunek::Dol, {1136, 5}},
        {Siatka::Strefy, {1143, 5}, Kierunek::Dol, {1143, 5}},
        {Siatka::Strefy, {1144, 2}, Kierunek::Prawo, {1144, 2}},
        {Siatka::Strefy, {1144, 1}, Kierunek::Prawo, {1144, 2}},
        {Siatka::Strefy, {1148, 2}, Kierunek::Prawo, {1148, 2}},
        {Siatka::Strefy, {1144, 5}, Kierunek::Lewo, {1144, 5}}, // not editable: no move
        {Siatka::Strefy, {1150, 5}, Kierunek::Gora, {1150, 5}},
        {Siatka::Strefy, {1144, 1}, Kierunek::Dol, {1144, 1}},
        {Siatka::Strefy, {1144, 2}, Kierunek::Dol, {1145, 2}},
        {Siatka::Strefy, {1152, 2}, Kierunek::Dol, {1152, 2}},
        {Siatka::Strefy, {1151, 2}, Kierunek::Dol, {1152, 2}},
        {Siatka::Strefy, {10, 2}, Kierunek::Gora, {9, 2}},
        {Siatka::Strefy, {1, 5}, Kierunek::Gora, {1, 5}},
        {Siatka::Strefy, {10, 1}, Kierunek::Gora, {1, 1}},
        {Siatka::Strefy, {1, 4}, Kierunek::Gora, {1, 4}},
        {Siatka::Strefy, {1, 5}, Kierunek::Lewo, {1, 4}},
        {Siatka::Strefy, {1, 4}, Kierunek::Lewo, {1, 2}},
        {Siatka::Strefy, {1, 2}, Kierunek::Lewo, {1, 1}},
        {Siatka::Strefy, {1, 1}, Kierunek::Lewo, {1, 1}},
        {Siatka::Strefy, {1, 1}, Kierunek::Prawo, {1, 2}},
        {Siatka::Strefy, {1, 5}, Kierunek::Prawo, {1, 5}},
        {Siatka::Strefy, {5, 2}, Kierunek::Prawo, {5, 5}},
        {Siatka::Strefy, {5, 5}, Kierunek::Lewo, {5, 2}},
        {Siatka::Strefy, {5, 2}, Kierunek::Lewo, {5, 2}},
        {Siatka::Strefy, {5, 1}, Kierunek::Dol, {5, 1}}, // not an editable cell: no move
        {Siatka::Strefy, {1153, 2}, Kierunek::Gora, {1153, 2}},
        {Siatka::Grupy, {16, 1}, Kierunek::Dol, {16, 1}},
        {Siatka::Grupy, {1, 1}, Kierunek::Gora, {1, 1}},
        {Siatka::Grupy, {3, 1}, Kierunek::Lewo, {3, 1}},
        {Siatka::Alarmy, {4, 1}, Kierunek::Dol, {5, 1}},
        {Siatka::Alarmy, {5, 1}, Kierunek::Dol, {5, 1}},
        {Siatka::Alarmy, {6, 1}, Kierunek::Gora, {6, 1}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(p.s) << ": " << p.z.wiersz << ","
                                        << p.z.kolumna << " kierunek " << static_cast<int>(p.k));
        const PolozenieKomorki wynik = Ruch(p.s, p.z, p.k);
        EXPECT_EQ(wynik.wiersz, p.dokad.wiersz);
        EXPECT_EQ(wynik.kolumna, p.dokad.kolumna);
    }
}

// The rows of record 255's block also carry record 256 in columns 3 to 5. None of those cells is
// editable, opens the editor or has a target, while column 2 stays editable for record 255.
TEST(UkladSiatki, PrawaPolowaOstatniegoBlokuNieJestEdytowalna) {
    for (int w = OstatniWierszStrefy; w <= OstatniWierszBlokow; ++w) {
        for (int k = 3; k <= 5; ++k) {
            SCOPED_TRACE(testing::Message() << w << "," << k);
            EXPECT_EQ(OpisKomorkiStref(w, k).rekord, 256);
            EXPECT_FALSE(OpisKomorkiStref(w, k).edytowalna());
            EXPECT_EQ(KomorkaEdytora(Siatka::Strefy, w, k), std::nullopt);
            EXPECT_EQ(CelKomorki(Siatka::Strefy, w, k), std::nullopt);
        }
        // The left half is record 255's, as everywhere else.
        EXPECT_TRUE(OpisKomorkiStref(w, 2).edytowalna()) << w;
    }
}

// From every cell the editor can stand on, every key takes it to a cell it can stand on.
TEST(UkladSiatki, KazdyRuchKonczySieNaKomorceEdytowalnej) {
    // Walks every editable cell of the zones grid and presses each of the four keys. Any move rule
    // that lands on a label, an empty cell or record 256 fails here.
    for (int w = 1; w <= OstatniWierszBlokow; ++w) {
        for (int k = 0; k < KolumnySiatkiStref; ++k) {
            if (!OpisKomorkiStref(w, k).edytowalna())
                continue;
            for (Kierunek kierunek :
                 {Kierunek::Gora, Kierunek::Dol, Kierunek::Lewo, Kierunek::Prawo}) {
                const PolozenieKomorki p = Ruch(Siatka::Strefy, {w, k}, kierunek);
                ASSERT_TRUE(OpisKomorkiStref(p.wiersz, p.kolumna).edytowalna())
                    << w << "," << k << " kierunek " << static_cast<int>(kierunek);
                // Record 256 is ruled out a second time by its number, not only by editability.
                ASSERT_LE(OpisKomorkiStref(p.wiersz, p.kolumna).rekord, 255);
            }
        }
    }
}

TEST(UkladSiatki, TekstyIKoloryZModelu) {
    Konfiguracja k;
    // Names are stored padded to a fixed length, and TekstKomorki trims them, so " Okno " padded
    // to 40 shows as "Okno".
    k.NazwyStref[4].NazwyLinii[8] = UstawDlugosc(QStringLiteral(" Okno "), 40);
    k.NazwyStref[4].ZmianaLinii[8] = true;
    // Substitute numbers are indexed by record number, so record 255's value shows at row 1144,
    // column 1.
    k.NumeryZastepcze[255] = -3;
    k.Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral("Biuro"), 16);
    k.NazwyAlarmow[7].ZmianaAlarmu = true;
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 18, 5), QStringLiteral("Okno"));
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 18, 4), QStringLiteral("L8"));
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 18, 3), std::nullopt);
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 1144, 1), QStringLiteral("-3"));
    // The address column shows the record number minus one: record 255 shows 254.
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 1144, 0), QStringLiteral("254"));
    EXPECT_EQ(TekstKomorki(k, Siatka::Strefy, 1144, 3), std::nullopt);
    EXPECT_EQ(TekstKomorki(k, Siatka::Grupy, 2, 1), QStringLiteral("Biuro"));
    // Alarm row 1 is alarm 3, so its number column shows "3".
    EXPECT_EQ(TekstKomorki(k, Siatka::Alarmy, 1, 0), QStringLiteral("3"));
    EXPECT_EQ(TekstKomorki(k, Siatka::Alarmy, 6, 1), std::nullopt);
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 18, 5), KolorZmiany);
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 17, 5), KolorNazwy);
    // Labels get no colour, while the empty cell in column 3 of a line row takes KolorStalych.
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 18, 4), std::nullopt);
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 18, 3), KolorStalych);
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 10, 2), KolorNazwyStrefy);
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 10, 1), KolorNumeru);
    // Record 256's cells get no colour.
    EXPECT_EQ(KolorKomorki(k, Siatka::Strefy, 1144, 5), std::nullopt);
    EXPECT_EQ(KolorKomorki(k, Siatka::Alarmy, 5, 1), KolorZmiany);
    EXPECT_EQ(KolorKomorki(k, Siatka::Alarmy, 5, 0), std::nullopt);
    EXPECT_EQ(KolorKomorki(k, Siatka::Grupy, 1, 1), KolorNazwy);
}

// NumerZastepczyZTekstu accepts only digits, with spaces around them and any number of leading
// zeros, for values 0 to 255. Signs, inner spaces, fractions, letters, empty text and values
// beyond the range, including ones too long for a 32-bit integer, give nullopt.
TEST(EdycjaNazw, NumeryZastepcze) {
    const struct {
        const char* tekst;
        std::optional<qint16> numer;
    } przypadki[] = {
        {"0", 0},
        {"17", 17},
        {"255", 255},
        {" 42 ", 42},
        {"007", 7},
        {"256", std::nullopt},
        {"300", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1 7", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"0255", 255},
        {"00000000000000017", 17},
        {"99999999999", std::nullopt},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(NumerZastepczyZTekstu(QString::fromUtf8(p.tekst)), p.numer) << p.tekst;
}

// ZnakDozwolonyWNazwie admits Polish letters, the apostrophe, comma, space and euro sign. It
// refuses the double quote, tab, newline, Cyrillic letters and æ.
TEST(EdycjaNazw, ZnakiNazw) {
    for (const QString& dobry :
         {QStringLiteral("a"), QStringLiteral("Ż"), QStringLiteral("ń"), QStringLiteral("'"),
          QStringLiteral(","), QStringLiteral(" "), QStringLiteral("€")})
        EXPECT_TRUE(ZnakDozwolonyWNazwie(dobry[0])) << dobry.toStdString();
    for (const QString& zly : {QStringLiteral("\""), QStringLiteral("\t"), QStringLiteral("\n"),
                               QStringLiteral("ж"), QStringLiteral("\u00e6")})
        EXPECT_FALSE(ZnakDozwolonyWNazwie(zly[0])) << zly.toStdString();
    // LiczbaNiedozwolonychZnakow counts every refused character, repeats included: two quotes and
    // one Cyrillic letter make 3.
    EXPECT_EQ(LiczbaNiedozwolonychZnakow(QStringLiteral("a\"b\"ж")), 3);
}

// ZapamietajNazwe trims the text, writes it to the field its target names and sets that field's
// change flag. Zone and line names are cut to 40 characters and group names to 16, while alarm
// names keep their full trimmed length.
TEST(EdycjaNazw, ZapamietanieTrafiaWSwojePoleIUstawiaFlage) {
    const QString tekst =
        QStringLiteral("  Nazwa bardzo długa ponad czterdzieści znaków, naprawdę  ");
    const QString obciety = ObetnijSpacje(tekst);
    {
        Konfiguracja k;
        // Record 256 accepts a zone name, although the grid gives it no editable cell.
        ASSERT_TRUE(ZapamietajNazwe(k, {RodzajPolaNazwy::NazwaStrefy, 256, 0}, tekst));
        EXPECT_EQ(k.NazwyStref[256].NazwaStrefy, obciety.left(40));
        EXPECT_TRUE(k.NazwyStref[256].ZmianaStrefy);
    }
    {
        Konfiguracja k;
        ASSERT_TRUE(ZapamietajNazwe(k, {RodzajPolaNazwy::NazwaLinii, 4, 8}, QStringLiteral(" Okno ")));
        // Line names are stored padded to 40, so the expected value goes through UstawDlugosc
        // rather than being the bare trimmed text.
        EXPECT_EQ(k.NazwyStref[4].NazwyLinii[8], UstawDlugosc(QStringLiteral("Okno"), 40));
        EXPECT_TRUE(k.NazwyStref[4].ZmianaLinii[8]);
        EXPECT_FALSE(k.NazwyStref[4].ZmianaStrefy);
        EXPECT_FALSE(k.NazwyStref[4].ZmianaLinii[7]);
    }
    {
        Konfiguracja k;
        ASSERT_TRUE(ZapamietajNazwe(k, {RodzajPolaNazwy::NazwaGrupy, 16, 0}, tekst));
        EXPECT_EQ(k.Grupy[16].NazwaGrupy, obciety.left(16));
        EXPECT_TRUE(k.Grupy[16].ZmianaGrupy);
    }
    {
        Konfiguracja k;
        ASSERT_TRUE(ZapamietajNazwe(k, {RodzajPolaNazwy::NazwaAlarmu, 3, 0}, tekst));
        EXPECT_EQ(k.NazwyAlarmow[3].NazwaAlarmu, obciety);
        EXPECT_TRUE(k.NazwyAlarmow[3].ZmianaAlarmu);
    }
    {
        Konfiguracja k;
        // A substitute number is stored as a number. It sets no zone flag and leaves the zone name
        // blank.
        ASSERT_TRUE(ZapamietajNazwe(k, {RodzajPolaNazwy::NumerZastepczy, 4, 0}, QStringLiteral("17")));
        EXPECT_EQ(k.NumeryZastepcze[4], 17);
        EXPECT_FALSE(k.NazwyStref[4].ZmianaStrefy);
        EXPECT_EQ(ObetnijSpacje(k.NazwyStref[4].NazwaStrefy), QString());
    }
}

TEST(EdycjaNazw, OdmowaNicNieZmienia) {
    const struct {
        const char* opis;
        CelEdycji cel;
        const char* tekst;
    } przypadki[] = {
        {"numer 300", {RodzajPolaNazwy::NumerZastepczy, 4, 0}, "300"},
        {"numer abc", {RodzajPolaNazwy::NumerZastepczy, 4, 0}, "abc"},
        {"rekord 0", {RodzajPolaNazwy::NazwaStrefy, 0, 0}, "x"},
        {"rekord 257", {RodzajPolaNazwy::NazwaStrefy, 257, 0}, "x"},
        {"numer rekordu 257", {RodzajPolaNazwy::NumerZastepczy, 257, 0}, "5"},
        {"linia 0", {RodzajPolaNazwy::NazwaLinii, 4, 0}, "x"},
        {"linia 9", {RodzajPolaNazwy::NazwaLinii, 4, 9}, "x"},
        {"grupa 17", {RodzajPolaNazwy::NazwaGrupy, 17, 0}, "x"},
        {"grupa 0", {RodzajPolaNazwy::NazwaGrupy, 0, 0}, "x"},
        {"alarm 2", {RodzajPolaNazwy::NazwaAlarmu, 2, 0}, "x"},
        {"alarm 8", {RodzajPolaNazwy::NazwaAlarmu, 8, 0}, "x"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Konfiguracja k;
        // A preset value on record 4, so any write by a refused call to that record shows up in
        // the checks below.
        k.NumeryZastepcze[4] = 9;
        EXPECT_FALSE(ZapamietajNazwe(k, p.cel, QString::fromUtf8(p.tekst)));
        EXPECT_EQ(k.NumeryZastepcze[4], 9);
        EXPECT_FALSE(k.NazwyStref[4].ZmianaStrefy);
        EXPECT_FALSE(k.NazwyStref[4].ZmianaLinii[8]);
    }
}

} // namespace

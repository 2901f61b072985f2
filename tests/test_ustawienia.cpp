/*
 * Tests the model's byte conversions and its settings file: bit pictures of bytes, the packing of
 * group membership into two bytes per zone, the alarm-time codes, and the text file of 817
 * numbered items followed by a trailer. The reading tests take the writer's output for a known
 * model, change one line or cut the file short, and then check how many items the reader reports
 * and which fields of a model it has changed. wartoscPozycji maps a file item to the model field
 * it comes from, so the lines of a file and a model can be compared item by item. The saving tests
 * write into temporary folders, and one of them runs the write as an ordinary user so that folder
 * permissions apply.
 */
#include "model/Przeliczenia.h"
#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "names/PlikNazw.h"
#include "wspolne/JakoNikt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives an empty array when the file can't be opened, which is why the golden-file test asserts
// the data isn't empty before comparing.
QByteArray czytajPlik(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

QString plikDanych(const char* nazwa) {
    return QStringLiteral(DIZ_KATALOG_TESTOW) + QStringLiteral("/dane/") +
           QLatin1String(nazwa);
}

// Splits on LF, drops the empty piece after a final line end, and strips one trailing CR from each
// line: "a\r\nb\r\n" gives "a" and "b", the same as "a\nb\n". A file with CR alone stays one line.
QList<QByteArray> linie(const QByteArray& plik) {
    QList<QByteArray> wynik = plik.split('\n');
    if (!wynik.isEmpty() && wynik.last().isEmpty()) wynik.removeLast();
    for (QByteArray& linia : wynik)
        linia.chop(linia.endsWith('\r') ? 1 : 0);
    return wynik;
}

// Every line gets a line end, the last one included, as the writer produces them.
QByteArray zLinii(const QList<QByteArray>& linie, const QByteArray& koniecLinii = "\r\n") {
    QByteArray plik;
    for (const QByteArray& linia : linie)
        plik += linia + koniecLinii;
    return plik;
}

// Elements 1.. of a model array: element 0 is never used.
template <typename T, std::size_t N> std::vector<T> odJedynki(const std::array<T, N>& tablica) {
    // Element 0 is left out of the vector, so whatever it holds can't make a comparison fail.
    return std::vector<T>(tablica.begin() + 1, tablica.end());
}

// Only the listed groups are set to 1; any membership the zone already has stays as it is.
void ustawGrupy(Konfiguracja& k, int z, std::initializer_list<int> grupy) {
    for (int g : grupy)
        k.GrupyStref[z].WGrupie[g] = 1;
}

// ---- Bit pictures, membership bytes, alarm times ----------------------------------------------

TEST(BityBajtu, NajmlodszyBitPierwszy) {
    // Character i of the picture is bit i of the value: 6 has bits 1 and 2 set and gives
    // "01100000".
    const struct {
        quint8 wartosc;
        const char* obraz;
    } przypadki[] = {
        {0, "00000000"}, {1, "10000000"}, {6, "01100000"}, {128, "00000001"}, {255, "11111111"}};
    for (const auto& p : przypadki)
        EXPECT_EQ(BityBajtu(p.wartosc), QLatin1String(p.obraz)) << int(p.wartosc);
}

// Group g of 1..8 goes to bit g-1 of byte A and 9..16 to bit g-9 of byte B: groups 1 and 3 give 1
// + 4 = 5, and group 16 gives bit 7 of B, 128. Parameter 8 is set to 10 so that zone 4 is within N
// + 1.
TEST(BajtyGrup, GrupyJedenTrzySzesnascieDajaPiecI128) {
    Konfiguracja k;
    k.ParametryOgolne[8] = 10;
    ustawGrupy(k, 4, {1, 3, 16});
    EXPECT_EQ(BajtGrupA(k, 4), 5);
    EXPECT_EQ(BajtGrupB(k, 4), 128);
}

// With N = 10 only zones 1..11 give bytes: groups 2 and 9 give A = 2 and B = 1. Zones 12 and 256,
// and zones 0 and 257 outside the range, give 0.
TEST(BajtyGrup, TylkoStrefyDoNPlusJedenNiosaPrzynaleznosc) {
    Konfiguracja k;
    k.ParametryOgolne[8] = 10;
    for (int z = 1; z <= LiczbaStref; ++z)
        ustawGrupy(k, z, {2, 9});
    const struct {
        int z;
        quint8 a, b;
    } przypadki[] = {{1, 2, 1}, {11, 2, 1}, {12, 0, 0}, {256, 0, 0}, {0, 0, 0}, {257, 0, 0}};
    for (const auto& p : przypadki) {
        EXPECT_EQ(BajtGrupA(k, p.z), p.a) << p.z;
        EXPECT_EQ(BajtGrupB(k, p.z), p.b) << p.z;
    }
}

// Unpacking overwrites all 16 memberships of the zone, so of the 16 that were set only 1, 3 and 16
// remain; each member group is marked in use. Zones 0 and 257 leave every group flag as it was.
TEST(BajtyGrup, RozpakowanieUstawiaCzlonkowIGrupyUzywane) {
    Konfiguracja k;
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.GrupyStref[3].WGrupie[g] = 1;
    k.Grupy[2].GrupaUzywana = true;
    UstawGrupyA(k, 3, 5);
    UstawGrupyB(k, 3, 128);
    for (int g = 1; g <= LiczbaGrup; ++g) {
        const bool czlonek = g == 1 || g == 3 || g == 16;
        EXPECT_EQ(k.GrupyStref[3].WGrupie[g], czlonek ? 1 : 0) << g;
        // A group is only ever marked in use here, never cleared.
        EXPECT_EQ(k.Grupy[g].GrupaUzywana, czlonek || g == 2) << g;
    }
    const Konfiguracja przed = k;
    UstawGrupyA(k, 0, 255);
    UstawGrupyB(k, 257, 255);
    for (int g = 1; g <= LiczbaGrup; ++g)
        EXPECT_EQ(k.Grupy[g].GrupaUzywana, przed.Grupy[g].GrupaUzywana);
}

// By the table the loud code is the time in seconds halved, plus 1, and the discreet code one
// less, capped at 255: 1:30 is 90 s, which gives 46 and 45. An odd second rounds down, so 7:59
// gives 240 like 7:58, and 8:28 is 508 s, giving 255 and 254.
TEST(CzasyAlarmow, Kodowanie) {
    const struct {
        int minuty, sekundy;
        quint8 glosny, dyskretny;
    } przypadki[] = {{0, 0, 1, 0},
                     {0, 1, 1, 0},
                     {0, 2, 2, 1},
                     {1, 30, 46, 45},
                     {7, 58, 240, 239},
                     {7, 59, 240, 239},
                     {2, 0, 61, 60},
                     // A time loaded past 7 minutes keeps its minutes; a byte holds no more than
                     // 255.
                     {8, 0, 241, 240},
                     {8, 22, 252, 251},
                     {8, 28, 255, 254},
                     {8, 30, 255, 255},
                     {8, 59, 255, 255}};
    for (const auto& p : przypadki) {
        EXPECT_EQ(KodCzasuAlarmuGlosnego(p.minuty, p.sekundy), p.glosny)
            << p.minuty << ":" << p.sekundy;
        EXPECT_EQ(KodCzasuAlarmuDyskretnego(p.minuty, p.sekundy), p.dyskretny)
            << p.minuty << ":" << p.sekundy;
    }
}

// Decoding goes the other way: a loud value v gives (v - 1) * 2 seconds, with 0 also giving 0:00,
// and a discreet value gives v * 2 seconds. 240 gives 7:58 loud but 8:00 discreet.
TEST(CzasyAlarmow, Odczyt) {
    const struct {
        quint8 wartosc;
        CzasAlarmu glosny, dyskretny;
    } przypadki[] = {{0, {0, 0}, {0, 0}},    {1, {0, 0}, {0, 2}},  {29, {0, 56}, {0, 58}},
                     {30, {0, 58}, {1, 0}},  {31, {1, 0}, {1, 2}}, {240, {7, 58}, {8, 0}},
                     {239, {7, 56}, {7, 58}}};
    for (const auto& p : przypadki) {
        EXPECT_TRUE(CzasAlarmuGlosnego(p.wartosc) == p.glosny) << int(p.wartosc);
        EXPECT_TRUE(CzasAlarmuDyskretnego(p.wartosc) == p.dyskretny) << int(p.wartosc);
    }
}

// The codes step by two seconds, so only even times can come back unchanged; every one of them
// from 0:00 to 7:58 does, in both codes.
TEST(CzasyAlarmow, KazdyParzystyCzasWracaBezZmian) {
    for (int minuty = 0; minuty <= 7; ++minuty)
        for (int sekundy = 0; sekundy < 60; sekundy += 2) {
            const CzasAlarmu czas{minuty, sekundy};
            EXPECT_TRUE(CzasAlarmuGlosnego(KodCzasuAlarmuGlosnego(minuty, sekundy)) == czas);
            EXPECT_TRUE(CzasAlarmuDyskretnego(KodCzasuAlarmuDyskretnego(minuty, sekundy)) == czas);
        }
}

// ---- The settings file ------------------------------------------------------------------------

// The value of item i (1..817) of a settings file as the model holds it, membership packed
// without regard to N.
int wartoscPozycji(const Konfiguracja& k, int i) {
    // Items 1..13 are the parameters and 14..17 the outputs. 18..49 are alarm and executive
    // modules in turns, two per module: item 19 gives (19 - 18) / 2 + 1 = 1, odd, so the executive
    // module 1. 50..305 are the line definitions of zones 1..256.
    if (i <= 13) return k.ParametryOgolne[i];
    if (i <= 17) return k.DefinicjeWyjsc[i - 13];
    if (i <= 49) {
        const int m = (i - 18) / 2 + 1;
        return (i - 18) % 2 == 0 ? k.ModulyAlarmowe[m] : k.ModulyWykonawcze[m];
    }
    if (i <= 305) return k.Strefy[i - 49].DefinicjaLinii;
    // Items 306..817 are bytes A and B for each zone in turn: item 399 is (399 - 306) / 2 + 1 =
    // zone 47, an even offset, so byte A, and 817 is byte B of zone 256.
    const int z = (i - 306) / 2 + 1;
    const int pierwsza = (i - 306) % 2 == 0 ? 1 : 9;
    int bajt = 0;
    for (int bit = 0; bit < 8; ++bit)
        bajt |= k.GrupyStref[z].WGrupie[pierwsza + bit] ? 1 << bit : 0;
    return bajt;
}

class PlikUstawien : public ::testing::Test {
  protected:
    // The model of the golden file tests/dane/ustawienia_wzor.kwr.
    static Konfiguracja znanyModel() {
        Konfiguracja k;
        // Parameter 8 here is 10, the N whose N + 1 bounds the membership that gets written.
        const int parametry[] = {81, 30, 2, 3, 2, 61, 15, 10, 32, 74, 3, 128, 2};
        for (int i = 1; i <= 13; ++i)
            k.ParametryOgolne[i] = parametry[i - 1];
        const int wyjscia[] = {4, 2, 5, 7};
        for (int o = 1; o <= 4; ++o)
            k.DefinicjeWyjsc[o] = wyjscia[o - 1];
        // All modules start empty, so only the three set below appear in the lists.
        k.ModulyAlarmowe.fill(PustyModul);
        k.ModulyWykonawcze.fill(PustyModul);
        k.ModulyAlarmowe[1] = 0;
        k.ModulyAlarmowe[2] = 7;
        k.ModulyWykonawcze[1] = 3;
        k.Strefy[1].DefinicjaLinii = 1;
        k.Strefy[2].DefinicjaLinii = 6;
        k.Strefy[11].DefinicjaLinii = 128;
        k.Strefy[256].DefinicjaLinii = 255;
        ustawGrupy(k, 1, {1, 3, 16});
        ustawGrupy(k, 11, {8, 9}); // N + 1 with N = 10: still written
        ustawGrupy(k, 12, {1});    // beyond N + 1: written as 0, 0
        // Zone 256 is in every group, but it lies beyond N + 1, so both of its bytes are written
        // as 0.
        for (int g = 1; g <= LiczbaGrup; ++g)
            ustawGrupy(k, 256, {g});
        return k;
    }

    // Every value of a settings file different from those of znanyModel().
    static Konfiguracja innyModel() {
        Konfiguracja k;
        // Even groups set bits 1, 3, 5 and 7 of each membership byte, 2 + 8 + 32 + 128 = 170, so
        // every item of this model holds 170.
        k.ParametryOgolne.fill(170);
        k.DefinicjeWyjsc.fill(170);
        k.ModulyAlarmowe.fill(170);
        k.ModulyWykonawcze.fill(170);
        for (int z = 1; z <= LiczbaStref; ++z) {
            k.Strefy[z].DefinicjaLinii = 170;
            for (int g = 1; g <= LiczbaGrup; ++g)
                k.GrupyStref[z].WGrupie[g] = g % 2 == 0 ? 1 : 0;
        }
        return k;
    }

    // A fixed date, time and path keep the writer's output byte-stable for the golden file; the
    // path has non-ASCII letters in it.
    static StopkaUstawien stopkaWzoru() {
        return {QStringLiteral("24.12.2024"), QStringLiteral("07:05:09"),
                QStringLiteral("C:\\DIZ-256\\konfiguracja\\Łódź.kwr")};
    }

    static QList<QByteArray> linieZnanego() {
        return linie(ZawartoscPlikuUstawien(znanyModel(), stopkaWzoru()));
    }

    // Items od..do_ of the model hold the numbers of those lines of the file.
    static void jakWPliku(const Konfiguracja& k, const QList<QByteArray>& plik, int od, int do_) {
        // Line i of the file holds item i, and the first differing item ends the helper through
        // ASSERT.
        for (int i = od; i <= do_; ++i)
            ASSERT_EQ(wartoscPozycji(k, i), plik[i - 1].toInt()) << "pozycja " << i;
    }
    // Items od..do_ of the model equal those of wzor.
    static void jakWModelu(const Konfiguracja& k, const Konfiguracja& wzor, int od, int do_) {
        for (int i = od; i <= do_; ++i)
            ASSERT_EQ(wartoscPozycji(k, i), wartoscPozycji(wzor, i)) << "pozycja " << i;
    }
};

TEST_F(PlikUstawien, ZapisanyPlikZgadzaSieZeWzoremBajtPoBajcie) {
    // The golden file holds the writer's exact bytes for znanyModel(), so any change to the format
    // has to come with a new golden file.
    const QByteArray wzor = czytajPlik(plikDanych("ustawienia_wzor.kwr"));
    ASSERT_FALSE(wzor.isEmpty());
    EXPECT_EQ(ZawartoscPlikuUstawien(znanyModel(), stopkaWzoru()), wzor);
}

TEST_F(PlikUstawien, ZapisIOdczytDajaTenSamModel) {
    // N = 254 is the largest that leaves zone 256 beyond N + 1; the reading starts from
    // innyModel(), so every item has to be overwritten for the test to pass.
    for (int n : {1, 10, 254}) {
        SCOPED_TRACE(n);
        Konfiguracja zrodlo = znanyModel();
        zrodlo.ParametryOgolne[8] = n;
        for (int z = 1; z <= LiczbaStref; ++z) {
            // Multiplying by 37 modulo 256 spreads the line definitions over the whole byte range.
            zrodlo.Strefy[z].DefinicjaLinii = (z * 37) % 256;
            for (int g = 1; g <= LiczbaGrup; ++g)
                zrodlo.GrupyStref[z].WGrupie[g] = (z + g) % 3 == 0 ? 1 : 0;
        }
        const QByteArray plik = ZawartoscPlikuUstawien(zrodlo, stopkaWzoru());
        // 817 items followed by four trailer lines.
        ASSERT_EQ(linie(plik).size(), 821);

        Konfiguracja k = innyModel();
        EXPECT_TRUE(WczytajUstawienia(k, plik).pelny());
        EXPECT_EQ(odJedynki(k.ParametryOgolne), odJedynki(zrodlo.ParametryOgolne));
        EXPECT_EQ(odJedynki(k.DefinicjeWyjsc), odJedynki(zrodlo.DefinicjeWyjsc));
        EXPECT_EQ(odJedynki(k.ModulyAlarmowe), odJedynki(zrodlo.ModulyAlarmowe));
        EXPECT_EQ(odJedynki(k.ModulyWykonawcze), odJedynki(zrodlo.ModulyWykonawcze));
        for (int z = 1; z <= LiczbaStref; ++z) {
            EXPECT_EQ(k.Strefy[z].DefinicjaLinii, zrodlo.Strefy[z].DefinicjaLinii) << z;
            const auto oczekiwane =
                z <= n + 1 ? zrodlo.GrupyStref[z].WGrupie : RekordGrupyStref().WGrupie;
            EXPECT_EQ(odJedynki(k.GrupyStref[z].WGrupie), odJedynki(oczekiwane)) << z;
        }
        // Writing the read model again gives the same bytes, so nothing is lost between the two.
        EXPECT_EQ(ZawartoscPlikuUstawien(k, stopkaWzoru()), plik);
    }
}

TEST_F(PlikUstawien, PlikBezStopkiWczytujeSieCaly) {
    // Only the 817 items are kept: without the trailer the file still counts as fully read.
    QList<QByteArray> bezStopki = linieZnanego().mid(0, PozycjeUstawien);
    Konfiguracja k = innyModel();
    const WynikWczytaniaUstawien wynik = WczytajUstawienia(k, zLinii(bezStopki));
    EXPECT_TRUE(wynik.pelny());
    EXPECT_EQ(wynik.wczytanePozycje, PozycjeUstawien);
    jakWPliku(k, bezStopki, 1, PozycjeUstawien);
}

TEST_F(PlikUstawien, KoniecDanychZatrzymujeOdczyt) {
    // Cut after 0, 16, 400 and 816 items, the reader reports that count, takes those items from
    // the file and leaves every later item at 170.
    for (int ile : {0, 16, 400, 816}) {
        SCOPED_TRACE(ile);
        Konfiguracja k = innyModel();
        const WynikWczytaniaUstawien wynik =
            WczytajUstawienia(k, zLinii(linieZnanego().mid(0, ile)));
        EXPECT_FALSE(wynik.pelny());
        EXPECT_EQ(wynik.wczytanePozycje, ile);
        jakWPliku(k, linieZnanego(), 1, ile);
        jakWModelu(k, innyModel(), ile + 1, PozycjeUstawien);
    }
}

// Values out of a byte's range, negative values and numbers too long for any integer stop the
// reading at that item; the items before it are kept, and it and all later items keep their
// earlier values.
TEST_F(PlikUstawien, ZlaPozycjaZatrzymujeOdczytWTymMiejscu) {
    const struct {
        int pozycja;
        const char* tekst;
    } przypadki[] = {
        {1, "256"},
        {5, "-1"},
        {14, "300"},
        {18, "256"},
        {100, "999"},
        {305, "1000"},
        {7, "1000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
        // Membership lines must hold a number and nothing else.
        {306, "abc"},
        {307, "1x"},
        {400, ""},
        {500, "256"},
        {817, "-3"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.pozycja);
        QList<QByteArray> plik = linieZnanego();
        // Item p is line p - 1 of the list.
        plik[p.pozycja - 1] = p.tekst;
        Konfiguracja k = innyModel();
        const WynikWczytaniaUstawien wynik = WczytajUstawienia(k, zLinii(plik));
        EXPECT_FALSE(wynik.pelny());
        EXPECT_EQ(wynik.wczytanePozycje, p.pozycja - 1);
        jakWPliku(k, plik, 1, p.pozycja - 1);
        jakWModelu(k, innyModel(), p.pozycja, PozycjeUstawien);
    }
}

TEST_F(PlikUstawien, LiniaDo305BierzeLiczbeZPoczatkuTekstu) {
    const struct {
        int pozycja;
        const char* tekst;
        int wartosc;
    } przypadki[] = {
        {200, "7 stref", 7}, {3, "abc", 0},   {50, "", 0},    {8, " 1 2", 12},
        {5, "\"9\"", 9},     {6, "61.7", 62}, {12, "+4", 4},  {400, " 12 ", 12},
        {401, "\"3\"", 3},   {402, "2.0", 2}, {300, "-0", 0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.pozycja);
        QList<QByteArray> plik = linieZnanego();
        plik[p.pozycja - 1] = p.tekst;
        Konfiguracja k = innyModel();
        EXPECT_TRUE(WczytajUstawienia(k, zLinii(plik)).pelny());
        EXPECT_EQ(wartoscPozycji(k, p.pozycja), p.wartosc);
    }
}

TEST_F(PlikUstawien, KazdyKoniecLiniiCzytaSieTakSamo) {
    const QList<QByteArray> wzor = linieZnanego().mid(0, PozycjeUstawien);
    QByteArray bezOstatniegoKonca = zLinii(wzor);
    // This takes off the final CR LF, leaving the last line with no end.
    bezOstatniegoKonca.chop(2);
    const struct {
        const char* nazwa;
        QByteArray plik;
    } przypadki[] = {{"CR LF", zLinii(wzor)},
                     {"LF", zLinii(wzor, "\n")},
                     {"CR", zLinii(wzor, "\r")},
                     {"bez konca ostatniej linii", bezOstatniegoKonca},
                     {"pozycje po przecinku", wzor.join(',')}};
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        Konfiguracja k = innyModel();
        EXPECT_TRUE(WczytajUstawienia(k, p.plik).pelny());
        jakWPliku(k, wzor, 1, PozycjeUstawien);
    }
}

// Codes Windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98), and the byte-order mark an
// editor may put first, are no digits: on lines 1..305 the number before them counts, 0 when
// there is none; a membership line holding them is no number and stops the reading; in the
// trailer nobody reads them.
TEST_F(PlikUstawien, BajtySpozaCp1250) {
    const struct {
        int pozycja;
        QByteArray tekst;
        bool pelny;
        int wartosc; // on a line the reader takes
    } przypadki[] = {
        {3, "7\x81", true, 7},
        {100, "\x98", true, 0},
        {20, QByteArray(1, '\x90') + '5', true, 0},
        {1, QByteArray("\xEF\xBB\xBF") + "81", true, 0},
        {305, "12\x83\x88", true, 12},
        {400, "\x88", false, 0},
        {401, "1\x83", false, 0},
        {821, "\"C:\\\x81\x83.kwr\"", true, 0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.pozycja);
        QList<QByteArray> plik = linieZnanego();
        plik[p.pozycja - 1] = p.tekst;
        Konfiguracja k = innyModel();
        const WynikWczytaniaUstawien wynik = WczytajUstawienia(k, zLinii(plik));
        EXPECT_EQ(wynik.pelny(), p.pelny);
        // Item 821 is a trailer line, so the check of unchanged items stops at item 817.
        jakWPliku(k, plik, 1, std::min(p.pozycja - 1, PozycjeUstawien));
        if (!p.pelny) {
            EXPECT_EQ(wynik.wczytanePozycje, p.pozycja - 1);
            jakWModelu(k, innyModel(), p.pozycja, PozycjeUstawien);
        } else if (p.pozycja <= PozycjeUstawien) {
            EXPECT_EQ(wartoscPozycji(k, p.pozycja), p.wartosc);
            jakWPliku(k, plik, p.pozycja + 1, PozycjeUstawien);
        }
    }
}

// A module value v marks zone v + 1: alarm values 0 and 12 mark zones 1 and 13, and executive
// values 5, 0 and 254 mark zones 6, 1 and 255. The flags already set on zones 100 and 256 are
// cleared.
TEST_F(PlikUstawien, ListyModulowUstawiajaFlagiStref) {
    Konfiguracja zrodlo = znanyModel();
    zrodlo.ModulyAlarmowe.fill(PustyModul);
    zrodlo.ModulyWykonawcze.fill(PustyModul);
    zrodlo.ModulyAlarmowe[1] = 0;
    zrodlo.ModulyAlarmowe[3] = 12;
    zrodlo.ModulyWykonawcze[2] = 5;
    zrodlo.ModulyWykonawcze[16] = 0;
    zrodlo.ModulyWykonawcze[9] = 254;
    Konfiguracja k;
    for (int z : {1, 100, 255, 256}) {
        k.Strefy[z].ModulAlarmowy = true;
        k.Strefy[z].ModulWykonawczy = true;
    }
    WczytajUstawienia(k, ZawartoscPlikuUstawien(zrodlo, stopkaWzoru()));
    for (int z = 1; z <= LiczbaStref; ++z) {
        EXPECT_EQ(k.Strefy[z].ModulAlarmowy, z == 1 || z == 13) << z;
        EXPECT_EQ(k.Strefy[z].ModulWykonawczy, z == 1 || z == 6 || z == 255) << z;
    }
}

TEST_F(PlikUstawien, FlagiModulowCzyszczoneDopieroPrzedListami) {
    // The flags go as soon as the parameters and outputs are read, even when no list follows.
    for (const auto& [ile, flagiZostaja] : {std::pair{16, true}, std::pair{17, false}}) {
        SCOPED_TRACE(ile);
        Konfiguracja k;
        k.Strefy[100].ModulAlarmowy = true;
        k.Strefy[100].ModulWykonawczy = true;
        WczytajUstawienia(k, zLinii(linieZnanego().mid(0, ile)));
        EXPECT_EQ(k.Strefy[100].ModulAlarmowy, flagiZostaja);
        EXPECT_EQ(k.Strefy[100].ModulWykonawczy, flagiZostaja);
    }
}

// Reading clears the change flag of every group and sets the in-use flag again from the membership
// read, while names, zone and line change flags, replacement numbers and alarm names stay as they
// were.
TEST_F(PlikUstawien, OdczytCzysciTylkoFlagiZmianGrup) {
    Konfiguracja k;
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].ZmianaGrupy = true;
        k.Grupy[g].GrupaUzywana = true;
        k.Grupy[g].NazwaGrupy = QStringLiteral("Grupa %1").arg(g).leftJustified(16);
    }
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.NazwyStref[z].ZmianaStrefy = true;
        k.NazwyStref[z].ZmianaLinii.fill(true);
        k.NazwyStref[z].NazwaStrefy = QStringLiteral("Strefa %1").arg(z).leftJustified(40);
        k.NumeryZastepcze[z] = static_cast<qint16>(1000 + z);
    }
    for (int t = 1; t <= LiczbaAlarmow; ++t)
        k.NazwyAlarmow[t] = {QStringLiteral("Alarm %1").arg(t), true};
    const Konfiguracja przed = k;

    ASSERT_TRUE(WczytajUstawienia(k, ZawartoscPlikuUstawien(znanyModel(), stopkaWzoru())).pelny());
    for (int g = 1; g <= LiczbaGrup; ++g) {
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy) << g;
        EXPECT_EQ(k.Grupy[g].NazwaGrupy, przed.Grupy[g].NazwaGrupy);
        // Written members: zone 1 in 1, 3, 16; zone 11 in 8, 9. Zones above N + 1 carry none.
        EXPECT_EQ(k.Grupy[g].GrupaUzywana, g == 1 || g == 3 || g == 8 || g == 9 || g == 16) << g;
    }
    for (int z = 1; z <= LiczbaStref; ++z) {
        EXPECT_TRUE(k.NazwyStref[z].ZmianaStrefy);
        EXPECT_EQ(k.NazwyStref[z].ZmianaLinii, przed.NazwyStref[z].ZmianaLinii);
        EXPECT_EQ(k.NazwyStref[z].NazwaStrefy, przed.NazwyStref[z].NazwaStrefy);
    }
    EXPECT_EQ(k.NumeryZastepcze, przed.NumeryZastepcze);
    for (int t = 1; t <= LiczbaAlarmow; ++t) {
        EXPECT_TRUE(k.NazwyAlarmow[t].ZmianaAlarmu);
        EXPECT_EQ(k.NazwyAlarmow[t].NazwaAlarmu, przed.NazwyAlarmow[t].NazwaAlarmu);
    }
}

TEST_F(PlikUstawien, FlagiGrupCzyszczoneDopieroPoDefinicjachLinii) {
    // The flags go as soon as the line definitions are read, even when no membership follows.
    for (const auto& [ile, flagiZostaja] : {std::pair{304, true}, std::pair{305, false}}) {
        SCOPED_TRACE(ile);
        Konfiguracja k;
        k.Grupy[5].ZmianaGrupy = true;
        k.Grupy[5].GrupaUzywana = true;
        WczytajUstawienia(k, zLinii(linieZnanego().mid(0, ile)));
        EXPECT_EQ(k.Grupy[5].ZmianaGrupy, flagiZostaja);
        EXPECT_EQ(k.Grupy[5].GrupaUzywana, flagiZostaja);
    }
}

// CiagBitow ends as the picture of the last membership byte read; with only 305 items none is
// read, and it keeps what it held.
TEST_F(PlikUstawien, CiagBitowToObrazOstatniegoBajtuPrzynaleznosci) {
    QList<QByteArray> plik = linieZnanego();
    plik[398] = "6"; // item 399, membership byte A of zone 47
    // Item 817, byte B of zone 256.
    plik[816] = "128";
    const struct {
        int ile;
        const char* obraz;
    } przypadki[] = {{305, "11111111"}, {399, "01100000"}, {PozycjeUstawien, "00000001"}};
    for (const auto& p : przypadki) {
        Konfiguracja k;
        k.CiagBitow = QStringLiteral("11111111");
        WczytajUstawienia(k, zLinii(plik.mid(0, p.ile)));
        EXPECT_EQ(k.CiagBitow, QLatin1String(p.obraz)) << p.ile;
    }
}

// The files shipped in the konfiguracja folder must each read fully, with N in 1..254, zone N + 1
// in group 1 alone among groups 1..8, zone N + 2 not in group 1, a loud alarm time of at least a
// minute, and no alarm modules.
TEST(DaneProgramu, DostarczoneUstawieniaWczytujaSieCale) {
    const QString katalog =
        QStringLiteral(DIZ_KATALOG_TESTOW) + QStringLiteral("/../konfiguracja/");
    for (const char* nazwa : {"diz-256.kwr", "KonFabr.txt"}) {
        SCOPED_TRACE(nazwa);
        const QByteArray plik = czytajPlik(katalog + QLatin1String(nazwa));
        ASSERT_TRUE(plik.endsWith("\r\n"));
        EXPECT_EQ(plik.count("\r\n"), 821);
        Konfiguracja k;
        ASSERT_TRUE(WczytajUstawienia(k, plik).pelny());
        const int n = k.liczbaStref();
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 254);
        EXPECT_EQ(BajtGrupA(k, n + 1), 1) << "every zone in use is in group 1";
        EXPECT_EQ(k.GrupyStref[n + 2].WGrupie[1], 0);
        EXPECT_GE(CzasAlarmuGlosnego(k.ParametryOgolne[6]).minuty, 1);
        EXPECT_TRUE(k.Grupy[1].GrupaUzywana);
        for (int m = 1; m <= LiczbaModulow; ++m)
            EXPECT_EQ(k.ModulyAlarmowe[m], PustyModul);
        // Writing it again gives the same lines: the file is exactly what the writer makes.
        const QList<QByteArray> linieWPliku = linie(plik);
        const QList<QByteArray> zapisane =
            linie(ZawartoscPlikuUstawien(k, {QString(), QString(), QString()}));
        EXPECT_EQ(linieWPliku.mid(0, 818), zapisane.mid(0, 818));
    }
}

// ---- Saving ----------------------------------------------------------------------------------

class ZapisUstawien : public PlikUstawien {
  protected:
    void SetUp() override {
        ASSERT_TRUE(katalog_.isValid());
        ASSERT_TRUE(QDir(katalog_.path()).mkpath(QStringLiteral("konfiguracja")));
    }
    QString sciezka(const QString& nazwa) const { return katalog_.filePath(nazwa); }
    QString katalogProgramu() const { return katalog_.path(); }

    QTemporaryDir katalog_;
};

// The saved file holds the known items, and its last line is the target's native path in quotes.
TEST_F(ZapisUstawien, ZapisujeUstawieniaZeStopkaTejChwili) {
    const QString plik = sciezka(QStringLiteral("diz-256_0.kwr"));
    ASSERT_TRUE(ZapiszUstawienia(znanyModel(), plik));
    const QList<QByteArray> zapisane = linie(czytajPlik(plik));
    ASSERT_EQ(zapisane.size(), 821);
    EXPECT_EQ(zapisane.mid(0, 818), linieZnanego().mid(0, 818));
    EXPECT_EQ(zapisane[820], '"' + QDir::toNativeSeparators(plik).toUtf8() + '"');
    Konfiguracja k;
    EXPECT_TRUE(WczytajUstawieniaZPliku(k, plik).pelny());
}

// A target whose folders don't exist, or a target that is a folder, makes the save fail; the
// folder and its contents stay, and no missing folder gets made.
TEST_F(ZapisUstawien, NieudanyZapisZwracaFalszINieRuszaIstniejacego) {
    const QString podkatalog = sciezka(QStringLiteral("istniejacy"));
    ASSERT_TRUE(QDir().mkpath(podkatalog + QStringLiteral("/w_srodku")));
    for (const QString& cel : {sciezka(QStringLiteral("brak/katalogu/diz.kwr")), podkatalog}) {
        SCOPED_TRACE(cel.toStdString());
        EXPECT_FALSE(ZapiszUstawienia(znanyModel(), cel));
    }
    EXPECT_TRUE(QFileInfo(podkatalog + QStringLiteral("/w_srodku")).isDir());
    EXPECT_FALSE(QFileInfo::exists(sciezka(QStringLiteral("brak"))));
}

// Saves that fail in other ways (locked files and folders, a full disk): test_pliki.

// ZapiszPlik as an ordinary user: only such a user meets the folder's permissions.
std::optional<bool> zapiszJakoZwyklyUzytkownik(const QString& cel, const QByteArray& dane) {
    // The caller asserts that a result came back before reading it.
    return UdaneJakoNikt([&] { return ZapiszPlik(cel, dane); });
}

// With the folder read-only, a writable existing file is rewritten in place; a read-only file
// keeps its old content and a missing file is not created. No other entry is left in the folder.
TEST(ZapiszPlik, FolderBezPrawaZapisu) {
    const QByteArray poprzedni("poprzednia zawartosc\r\n");
    const QByteArray nowy("nowa zawartosc\r\n");
    const struct {
        const char* opis;
        bool plikIstnieje;
        mode_t uprawnieniaPliku;
        bool udany;
    } przypadki[] = {
        // No temporary file can go beside it: the file is written where it stands.
        {"plik do zapisu", true, 0644, true},
        {"plik tylko do odczytu", true, 0444, false},
        {"brak pliku", false, 0, false},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QTemporaryDir katalog;
        ASSERT_TRUE(katalog.isValid());
        // The ordinary user has to reach the folder inside.
        ASSERT_EQ(chmod(QFile::encodeName(katalog.path()).constData(), 0755), 0);
        const QString folder = katalog.filePath(QStringLiteral("zapisy"));
        const QString cel = folder + QStringLiteral("/plik.kwr");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray folderL = QFile::encodeName(folder);
        const QByteArray celL = QFile::encodeName(cel);
        if (p.plikIstnieje) {
            QFile f(cel);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(poprzedni), poprzedni.size());
            f.close();
            ASSERT_EQ(chmod(celL.constData(), p.uprawnieniaPliku), 0);
        }
        if (geteuid() == 0) {
            // When run as root, the folder and the file are handed to that ordinary user, so the
            // modes set here decide what the write may do.
            ASSERT_EQ(chown(folderL.constData(), Nikt, Nikt), 0);
            if (p.plikIstnieje) {
                ASSERT_EQ(chown(celL.constData(), Nikt, Nikt), 0);
            }
        }
        ASSERT_EQ(chmod(folderL.constData(), 0555), 0);
        const std::optional<bool> wynik = zapiszJakoZwyklyUzytkownik(cel, nowy);
        chmod(folderL.constData(), 0755); // so that the temporary folder can go

        ASSERT_TRUE(wynik.has_value());
        EXPECT_EQ(*wynik, p.udany);
        if (p.plikIstnieje) {
            EXPECT_EQ(czytajPlik(cel), p.udany ? nowy : poprzedni);
        } else {
            EXPECT_FALSE(QFileInfo::exists(cel));
        }
        // Nothing else was left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  p.plikIstnieje ? QStringList{QStringLiteral("plik.kwr")} : QStringList());
    }
}

// The names file goes to a fixed path in the program's konfiguracja folder. Saving twice gives the
// same content, and the model's change markers become those of the model as it was before, while
// its flags and names stay unchanged.
TEST_F(ZapisUstawien, ZapisujePlikNazwObokUstawien) {
    Konfiguracja k = znanyModel();
    k.NazwyStref[1].NazwaStrefy = QStringLiteral(" Brama ").leftJustified(40);
    k.NazwyStref[1].ZmianaLinii[2] = true;
    k.Grupy[3].ZmianaGrupy = true;
    const Konfiguracja przed = k;

    const QString nazwy = SciezkaNazwPrzyUstawieniach(katalogProgramu());
    EXPECT_EQ(nazwy, katalogProgramu() + QStringLiteral("/konfiguracja/nazwystref_32.naz"));
    for (int raz = 1; raz <= 2; ++raz) {
        const WynikZapisuUstawien wynik =
            ZapiszUstawieniaZNazwami(k, sciezka(QStringLiteral("a.kwr")), katalogProgramu());
        EXPECT_TRUE(wynik.ustawienia);
        EXPECT_TRUE(wynik.nazwy);
        EXPECT_EQ(czytajPlik(nazwy), ZawartoscPlikuNazw(przed)) << raz;
    }
    EXPECT_EQ(k.ZnacznikiZmian, ZnacznikiZmianModelu(przed));
    EXPECT_TRUE(k.NazwyStref[1].ZmianaLinii[2]);
    EXPECT_TRUE(k.Grupy[3].ZmianaGrupy);
    EXPECT_EQ(k.NazwyStref[1].NazwaStrefy, przed.NazwyStref[1].NazwaStrefy);
}

TEST_F(ZapisUstawien, MowiKtoryPlikSieNieZapisal) {
    Konfiguracja k = znanyModel();
    QTemporaryDir bezKonfiguracji;
    // The second folder has no konfiguracja subfolder: the settings are saved but the names file
    // is not.
    WynikZapisuUstawien wynik =
        ZapiszUstawieniaZNazwami(k, sciezka(QStringLiteral("b.kwr")), bezKonfiguracji.path());
    EXPECT_TRUE(wynik.ustawienia);
    EXPECT_FALSE(wynik.nazwy);

    // When the settings can't be saved, no names file is written either.
    wynik = ZapiszUstawieniaZNazwami(k, sciezka(QStringLiteral("brak/b.kwr")), katalogProgramu());
    EXPECT_FALSE(wynik.ustawienia);
    EXPECT_FALSE(wynik.nazwy);
    EXPECT_FALSE(QFileInfo::exists(SciezkaNazwPrzyUstawieniach(katalogProgramu())));
}

// A missing file leaves the model untouched: every item still holds 170.
TEST_F(ZapisUstawien, BrakPlikuNieZmieniaModelu) {
    Konfiguracja k = innyModel();
    const WynikWczytaniaUstawien wynik =
        WczytajUstawieniaZPliku(k, sciezka(QStringLiteral("nie_ma.kwr")));
    EXPECT_FALSE(wynik.plikOtwarty);
    EXPECT_FALSE(wynik.pelny());
    jakWModelu(k, innyModel(), 1, PozycjeUstawien);
}

// All 817 items give no message; a partial read gives the count, and 0 items gives the can't-read
// message whether the file opened or not. The path follows the message.
TEST(KomunikatWczytaniaUstawien, MowiJakDalekoSieUdalo) {
    const QString sciezka = QStringLiteral("/k/inne.kwr");
    const struct {
        bool otwarty;
        int pozycje;
        const char* komunikat; // before the path; empty: no message
    } przypadki[] = {
        {true, 817, ""},
        {true, 300,
         "Plik ustawień został odczytany tylko częściowo: wczytano 300 z 817 pozycji.\r\n"},
        {true, 1, "Plik ustawień został odczytany tylko częściowo: wczytano 1 z 817 pozycji.\r\n"},
        {true, 0, "Nie można odczytać pliku ustawień.\r\n"},
        {false, 0, "Nie można odczytać pliku ustawień.\r\n"},
    };
    for (const auto& p : przypadki) {
        WynikWczytaniaUstawien wynik;
        wynik.plikOtwarty = p.otwarty;
        wynik.wczytanePozycje = p.pozycje;
        const QString oczekiwany = QString::fromUtf8(p.komunikat);
        EXPECT_EQ(KomunikatWczytaniaUstawien(wynik, sciezka),
                  oczekiwany.isEmpty() ? QString() : oczekiwany + sciezka)
            << p.pozycje;
    }
}

} // namespace

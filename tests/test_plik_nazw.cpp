/*
 * Tests reading and writing a Windows-1250 names file. The file holds 255 zone records, each with
 * eight line names, then 16 group names, alarm names for types 3 to 7, and a final line of change
 * flags. The fixture builds a reference file in memory line by line. Small helpers map a record to
 * its line index, so a test can overwrite one line and see where the reading puts it or where it
 * stops. ZawartoscPlikuNazw and ZapiszPlikNazw write. WczytajNazwy and WczytajNazwyZPliku read and
 * return a flags text, which the caller then applies with ZastosujZnacznikiZmian. Most reading
 * tests start from poprzedni(), so any value a reading leaves alone shows up as an old one.
 */
#include "model/Kodowanie.h"
#include "model/Teksty.h"
#include "names/PlikNazw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a caller that needs the file has to
// check for emptiness before comparing.
QByteArray czytajPlik(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

// Builds the path of a file in the "dane" folder under the directory given by DIZ_KATALOG_TESTOW.
QString plikDanych(const char* nazwa) {
    return QStringLiteral(DIZ_KATALOG_TESTOW) + QStringLiteral("/dane/") +
           QLatin1String(nazwa);
}

// Line numbers (from 0) of the records in a names file.
int liniaStrefy(int z) {
    // Each zone record takes nine lines: its own line and eight line names. So record z starts at
    // 9*(z-1); for z = 12 that is index 99, and its line names follow at 100 to 107.
    return 9 * (z - 1);
}
int liniaGrupy(int g) {
    // Group lines follow the 255 zone blocks, which end at index 2294, so group 1 is at 2295 and
    // group 16 at 2310.
    return 2295 + g - 1;
}
int liniaAlarmu(int t) {
    // Alarm names start with type 3 right after the last group, so type 3 is at 2311 and type 7 at
    // 2315.
    return 2311 + t - 3;
}
// The flags line comes after the five alarm lines, which makes 2317 lines in all.
constexpr int LiniaZnacznikow = 2316;

class PlikNazw : public ::testing::Test {
  protected:
    // A names file as the configurator writes it: record z with address z - 1, substitute
    // number 0, zone name "S<z>", line names "S<z>L<k>", group names "G<g>", alarm names "A<t>",
    // every flag "Z".
    static QList<QByteArray> linieWzoru() {
        // A record line holds the address, the substitute number and the quoted zone name,
        // separated by commas. Line and alarm names are quoted alone, and a group line puts the
        // group number before its name.
        QList<QByteArray> linie;
        for (int z = 1; z <= 255; ++z) {
            linie << QByteArray::number(z - 1) + ",0,\"S" + QByteArray::number(z) + '"';
            for (int l = 1; l <= 8; ++l)
                linie << "\"S" + QByteArray::number(z) + 'L' + QByteArray::number(l) + '"';
        }
        for (int g = 1; g <= 16; ++g)
            linie << QByteArray::number(g) + ",\"G" + QByteArray::number(g) + '"';
        for (int t = 3; t <= 7; ++t)
            linie << "\"A" + QByteArray::number(t) + '"';
        // DlugoscZnacznikowZmian letters 'Z', which the other tests treat as every flag clear.
        linie << '"' + QByteArray(DlugoscZnacznikowZmian, 'Z') + '"';
        return linie;
    }

    // Every line gets a CR LF, the last one included, matching what the writer produces, so the
    // result can be compared with ZawartoscPlikuNazw output.
    static QByteArray zLinii(const QList<QByteArray>& linie) {
        QByteArray plik;
        for (const QByteArray& linia : linie)
            plik += linia + "\r\n";
        return plik;
    }

    // A model whose every name, number and flag differs from what linieWzoru() holds.
    static Konfiguracja poprzedni() {
        // Record 256 and alarm types 1 and 2 are filled too, although the file has no lines for
        // them, so tests can check that reading leaves them alone.
        Konfiguracja k;
        for (int z = 1; z <= LiczbaStref; ++z) {
            k.NumeryZastepcze[z] = -7;
            k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("stara"), 40);
            for (int l = 1; l <= 8; ++l)
                k.NazwyStref[z].NazwyLinii[l] = UstawDlugosc(QStringLiteral("stara linia"), 40);
        }
        for (int g = 1; g <= LiczbaGrup; ++g)
            k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("stara grupa"), 16);
        for (int t = 1; t <= LiczbaAlarmow; ++t)
            k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("stary alarm");
        k.ZnacznikiZmian = QStringLiteral("poprzednie");
        return k;
    }

    // Trimmed, so a name can be compared without its padding.
    static QString strefa(const Konfiguracja& k, int z) {
        return ObetnijSpacje(k.NazwyStref[z].NazwaStrefy);
    }
};

// ---- Writing ---------------------------------------------------------------------------------

TEST_F(PlikNazw, PustyModelDajeWzorcowyPlik) {
    // The reference file must exist, or czytajPlik's empty result would make the comparisons below
    // meaningless.
    const QByteArray wzor = czytajPlik(plikDanych("nazwy_puste.naz"));
    ASSERT_FALSE(wzor.isEmpty());
    EXPECT_EQ(ZawartoscPlikuNazw(Konfiguracja()), wzor);

    QTemporaryDir katalog;
    Konfiguracja k;
    const QString sciezka = katalog.filePath(QStringLiteral("nazwystref.naz"));
    // Besides writing, the save stores the written flags text in the model's ZnacznikiZmian; for
    // an empty model every flag is clear, so that text is all 'Z'.
    ASSERT_TRUE(ZapiszPlikNazw(k, sciezka));
    EXPECT_EQ(czytajPlik(sciezka), wzor);
    EXPECT_EQ(k.ZnacznikiZmian, QString(DlugoscZnacznikowZmian, QLatin1Char('Z')));
}

TEST_F(PlikNazw, NazwyZapisywaneBezSpacjiNaKoncach) {
    Konfiguracja k;
    // Writing must drop both the leading spaces and the padding up to 40; a comma inside a quoted
    // name stays part of the name.
    k.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("  Brama wjazdowa "), 40);
    k.NazwyStref[1].NazwyLinii[3] = UstawDlugosc(QStringLiteral(" Okno, parter"), 40);
    k.NumeryZastepcze[1] = -5;
    k.Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral(" Biuro"), 16);
    k.NazwyAlarmow[4].NazwaAlarmu = QStringLiteral("  Pożar  ");
    // Kept to show that building the content trims only the written text, not the model.
    const Konfiguracja przed = k;
    const QList<QByteArray> linie = ZawartoscPlikuNazw(k).split('\n');
    EXPECT_EQ(linie[liniaStrefy(1)], "0,-5,\"Brama wjazdowa\"\r");
    EXPECT_EQ(linie[liniaStrefy(1) + 3], "\"Okno, parter\"\r");
    EXPECT_EQ(linie[liniaGrupy(2)], "2,\"Biuro\"\r");
    // The alarm name is written trimmed and converted to Windows-1250 bytes; the literal is split
    // so the hex escape does not swallow the hex-digit letters after it.
    EXPECT_EQ(linie[liniaAlarmu(4)], "\"Po\xbf"
                                     "ar\"\r");
    EXPECT_EQ(k.NazwyStref[1].NazwaStrefy, przed.NazwyStref[1].NazwaStrefy);
}

TEST_F(PlikNazw, CudzyslowWNazwieZapisywanyJakoApostrof) {
    Konfiguracja k;
    k.NazwyStref[7].NazwaStrefy = UstawDlugosc(QStringLiteral("Sala \"B\""), 40);
    const QList<QByteArray> linie = ZawartoscPlikuNazw(k).split('\n');
    // A double quote would end the quoted item early, so the writer turns it into an apostrophe;
    // record 7 is written with address 6.
    EXPECT_EQ(linie[liniaStrefy(7)], "6,0,\"Sala 'B'\"\r");
    Konfiguracja odczytany;
    ASSERT_TRUE(WczytajNazwy(odczytany, ZawartoscPlikuNazw(k)).rekordyKompletne);
    EXPECT_EQ(strefa(odczytany, 7), QStringLiteral("Sala 'B'"));
    // Record 8 still reads empty, which shows the name did not spill into the following lines.
    EXPECT_EQ(strefa(odczytany, 8), QString());
}

TEST_F(PlikNazw, ZnacznikiZmianNaSwoichMiejscach) {
    const struct {
        const char* opis;
        std::function<void(Konfiguracja&)> ustaw;
        int miejsce; // counted from 1
    } przypadki[] = {
        {"strefa 1", [](Konfiguracja& k) { k.NazwyStref[1].ZmianaStrefy = true; }, 1},
        {"strefa 1 linia 2", [](Konfiguracja& k) { k.NazwyStref[1].ZmianaLinii[2] = true; }, 3},
        {"strefa 2", [](Konfiguracja& k) { k.NazwyStref[2].ZmianaStrefy = true; }, 10},
        {"strefa 255 linia 8", [](Konfiguracja& k) { k.NazwyStref[255].ZmianaLinii[8] = true; },
         2295},
        {"grupa 1", [](Konfiguracja& k) { k.Grupy[1].ZmianaGrupy = true; }, 2296},
        {"grupa 16", [](Konfiguracja& k) { k.Grupy[16].ZmianaGrupy = true; }, 2311},
        {"alarm 3", [](Konfiguracja& k) { k.NazwyAlarmow[3].ZmianaAlarmu = true; }, 2312},
        {"alarm 7", [](Konfiguracja& k) { k.NazwyAlarmow[7].ZmianaAlarmu = true; }, 2316},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Konfiguracja k;
        p.ustaw(k);
        QString oczekiwany(DlugoscZnacznikowZmian, QLatin1Char('Z'));
        // A set flag is an 'A'; every other place stays 'Z'.
        oczekiwany[p.miejsce - 1] = QLatin1Char('A');
        EXPECT_EQ(ZnacznikiZmianModelu(k), oczekiwany);
        // The file's last line holds the same text in quotes; the CR is left over because the
        // content is split on LF.
        EXPECT_EQ(ZawartoscPlikuNazw(k).split('\n')[LiniaZnacznikow],
                  '"' + oczekiwany.toLatin1() + "\"\r");

        Konfiguracja odczytany;
        // Applying the text to a fresh model and encoding it again must give the same text, so the
        // place mapping agrees in both directions.
        ZastosujZnacznikiZmian(odczytany, oczekiwany);
        EXPECT_EQ(ZnacznikiZmianModelu(odczytany), oczekiwany);
    }
}

TEST_F(PlikNazw, TylkoWielkieACzytaneJakoZmiana) {
    Konfiguracja k;
    k.NazwyStref[1].ZmianaStrefy = true;
    k.NazwyStref[1].ZmianaLinii[1] = true;
    k.NazwyStref[1].ZmianaLinii[2] = true;
    k.NazwyAlarmow[7].ZmianaAlarmu = true;
    // Record 256 and alarm type 1 have no place in the flags text, so they show which flags
    // applying must not touch.
    k.NazwyStref[256].ZmianaStrefy = true;
    k.NazwyAlarmow[1].ZmianaAlarmu = true;
    // "a" and "x" clear; the text ends long before the alarm types, which clears them too.
    ZastosujZnacznikiZmian(k, QStringLiteral("aAx"));
    EXPECT_FALSE(k.NazwyStref[1].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[1].ZmianaLinii[1]);
    EXPECT_FALSE(k.NazwyStref[1].ZmianaLinii[2]);
    EXPECT_FALSE(k.NazwyAlarmow[7].ZmianaAlarmu);
    // Places the text has none for.
    EXPECT_TRUE(k.NazwyStref[256].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyAlarmow[1].ZmianaAlarmu);

    // An all-'A' text sets every flag that has a place: zones 1 to 255 with their lines, all
    // groups, and alarm types 3 to 7.
    ZastosujZnacznikiZmian(k, QString(DlugoscZnacznikowZmian, QLatin1Char('A')));
    for (int z = 1; z <= 255; ++z) {
        EXPECT_TRUE(k.NazwyStref[z].ZmianaStrefy);
        for (int l = 1; l <= 8; ++l)
            EXPECT_TRUE(k.NazwyStref[z].ZmianaLinii[l]);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        EXPECT_TRUE(k.Grupy[g].ZmianaGrupy);
    for (int t = 3; t <= 7; ++t)
        EXPECT_TRUE(k.NazwyAlarmow[t].ZmianaAlarmu);
}

// ---- Reading ---------------------------------------------------------------------------------

TEST_F(PlikNazw, OdczytWzoruWypelniaWszystkieRekordy) {
    // Starts from the old model with one flag set, to show what a reading overwrites and what it
    // keeps.
    Konfiguracja k = poprzedni();
    k.NazwyStref[1].ZmianaStrefy = true;
    const WynikWczytaniaNazw wynik = WczytajNazwy(k, zLinii(linieWzoru()));
    EXPECT_TRUE(wynik.rekordyKompletne);
    // The flags text read from the last line is both returned and copied into ZnacznikiZmian.
    EXPECT_EQ(wynik.znacznikiZmian, QString(DlugoscZnacznikowZmian, QLatin1Char('Z')));
    EXPECT_EQ(k.ZnacznikiZmian, wynik.znacznikiZmian);
    EXPECT_TRUE(k.NazwyStref[1].ZmianaStrefy) << "the flags are applied by the caller";
    for (int z = 1; z <= 255; ++z) {
        EXPECT_EQ(k.NumeryZastepcze[z], 0);
        EXPECT_EQ(k.NazwyStref[z].NazwaStrefy, UstawDlugosc(QStringLiteral("S%1").arg(z), 40));
        // Line names come back padded to 40 characters, like zone names.
        EXPECT_EQ(k.NazwyStref[z].NazwyLinii[8].size(), 40);
        EXPECT_EQ(ObetnijSpacje(k.NazwyStref[z].NazwyLinii[8]), QStringLiteral("S%1L8").arg(z));
    }
    // Record 256 has no lines in the file, so its old number and name stay.
    EXPECT_EQ(k.NumeryZastepcze[256], -7);
    EXPECT_EQ(strefa(k, 256), QStringLiteral("stara"));
    EXPECT_EQ(k.Grupy[16].NazwaGrupy, UstawDlugosc(QStringLiteral("G16"), 16));
    for (int t = 3; t <= 7; ++t)
        EXPECT_EQ(k.NazwyAlarmow[t].NazwaAlarmu, QStringLiteral("A%1").arg(t));
    // Alarm names are stored at their read length, without padding; type 2 comes before the file's
    // first alarm type and keeps its old name.
    EXPECT_EQ(k.NazwyAlarmow[2].NazwaAlarmu, QStringLiteral("stary alarm"));
}

TEST_F(PlikNazw, RekordTrafiaPodSwojAdres) {
    QList<QByteArray> linie = linieWzoru();
    // The first record line carries address 9 and the tenth carries address 0, so the two records
    // swap places.
    linie[liniaStrefy(1)] = "9,77,\"Pierwsza w pliku\"";
    linie[liniaStrefy(10)] = "0,78,\"Dziesiata w pliku\"";
    Konfiguracja k = poprzedni();
    ASSERT_TRUE(WczytajNazwy(k, zLinii(linie)).rekordyKompletne);
    EXPECT_EQ(strefa(k, 10), QStringLiteral("Pierwsza w pliku"));
    EXPECT_EQ(k.NumeryZastepcze[10], 77);
    // The line names after a record line go to the record that line addressed, not to the one its
    // position suggests.
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[10].NazwyLinii[1]), QStringLiteral("S1L1"));
    EXPECT_EQ(strefa(k, 1), QStringLiteral("Dziesiata w pliku"));
    EXPECT_EQ(k.NumeryZastepcze[1], 78);
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[1].NazwyLinii[1]), QStringLiteral("S10L1"));
}

TEST_F(PlikNazw, PowtorzonyAdresPozniejszyWygrywa) {
    QList<QByteArray> linie = linieWzoru();
    // Both record lines carry address 9, which is record 10.
    linie[liniaStrefy(1)] = "9,77,\"Wczesniejsza\"";
    linie[liniaStrefy(10)] = "9,78,\"Pozniejsza\"";
    Konfiguracja k = poprzedni();
    ASSERT_TRUE(WczytajNazwy(k, zLinii(linie)).rekordyKompletne);
    EXPECT_EQ(strefa(k, 10), QStringLiteral("Pozniejsza"));
    EXPECT_EQ(k.NumeryZastepcze[10], 78);
    // No line names address 0: record 1 keeps everything it had.
    EXPECT_EQ(strefa(k, 1), QStringLiteral("stara"));
    EXPECT_EQ(k.NumeryZastepcze[1], -7);
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[1].NazwyLinii[1]), QStringLiteral("stara linia"));
}

TEST_F(PlikNazw, NazwyDopasowaneDoDlugosciPol) {
    QList<QByteArray> linie = linieWzoru();
    // Fifty characters exceed the 40-character zone and line fields; twenty exceed the
    // 16-character group field.
    const QByteArray piecdziesiat = QByteArray("0123456789").repeated(5);
    const QByteArray dwadziescia = "ABCDEFGHIJKLMNOPQRST";
    linie[liniaStrefy(3)] = "2,0,\"" + piecdziesiat + '"';
    linie[liniaStrefy(3) + 4] = '"' + piecdziesiat + '"';
    linie[liniaGrupy(5)] = "5,\"" + dwadziescia + '"';
    linie[liniaAlarmu(6)] = '"' + piecdziesiat + '"';
    Konfiguracja k;
    ASSERT_TRUE(WczytajNazwy(k, zLinii(linie)).rekordyKompletne);
    EXPECT_EQ(k.NazwyStref[3].NazwaStrefy, QString::fromLatin1(piecdziesiat.left(40)));
    EXPECT_EQ(k.NazwyStref[3].NazwyLinii[4], QString::fromLatin1(piecdziesiat.left(40)));
    // Group names are cut to 16 characters and zone and line names to 40, while the alarm name
    // keeps all 50.
    EXPECT_EQ(k.Grupy[5].NazwaGrupy, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(k.NazwyAlarmow[6].NazwaAlarmu, QString::fromLatin1(piecdziesiat));
    // A short group name is padded with spaces to the full 16.
    EXPECT_EQ(k.Grupy[6].NazwaGrupy, QStringLiteral("G6              "));
}

TEST_F(PlikNazw, PlikKonczacySiePoGrupach) {
    Konfiguracja k = poprzedni();
    // The first 2311 lines hold every zone and group but no alarm lines and no flags line.
    const WynikWczytaniaNazw wynik = WczytajNazwy(k, zLinii(linieWzoru().mid(0, 2311)));
    EXPECT_TRUE(wynik.rekordyKompletne);
    // A file without a flags line still counts as complete; the returned flags text and
    // ZnacznikiZmian both become empty.
    EXPECT_TRUE(wynik.znacznikiZmian.isEmpty());
    EXPECT_TRUE(k.ZnacznikiZmian.isEmpty());
    // Missing alarm lines leave their names empty rather than old.
    for (int t = 3; t <= 7; ++t)
        EXPECT_TRUE(k.NazwyAlarmow[t].NazwaAlarmu.isEmpty()) << t;
    EXPECT_EQ(k.Grupy[16].NazwaGrupy, UstawDlugosc(QStringLiteral("G16"), 16));

    k.NazwyStref[5].ZmianaLinii[3] = true;
    k.Grupy[2].ZmianaGrupy = true;
    // An empty flags text clears every flag that has a place.
    ZastosujZnacznikiZmian(k, wynik.znacznikiZmian);
    EXPECT_FALSE(k.NazwyStref[5].ZmianaLinii[3]);
    EXPECT_FALSE(k.Grupy[2].ZmianaGrupy);
}

TEST_F(PlikNazw, PlikKonczacySieWsrodAlarmow) {
    Konfiguracja k = poprzedni();
    // 2313 lines keep the lines for alarm types 3 and 4; the other alarm names become empty.
    const WynikWczytaniaNazw wynik = WczytajNazwy(k, zLinii(linieWzoru().mid(0, 2313)));
    EXPECT_TRUE(wynik.rekordyKompletne);
    EXPECT_EQ(k.NazwyAlarmow[3].NazwaAlarmu, QStringLiteral("A3"));
    EXPECT_EQ(k.NazwyAlarmow[4].NazwaAlarmu, QStringLiteral("A4"));
    for (int t = 5; t <= 7; ++t)
        EXPECT_TRUE(k.NazwyAlarmow[t].NazwaAlarmu.isEmpty()) << t;
}

TEST_F(PlikNazw, PrzerwanyOdczytZostawiaToCoPrzeczytane) {
    // Each case cuts the reference file after a given number of lines. It states how many zone and
    // group records were read whole before the reading failed.
    const struct {
        const char* opis;
        int linii;              // lines kept from the file
        int ostatniaCalaStrefa; // the records before the failing item are complete
        int caleGrupy;
    } przypadki[] = {
        {"brak pliku", 0, 0, 0},
        {"koniec po strefie 11", liniaStrefy(12), 11, 0},
        {"koniec po 3 liniach strefy 12", liniaStrefy(12) + 4, 11, 0},
        {"koniec wsrod grup", liniaGrupy(8), 255, 7},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Konfiguracja k = poprzedni();
        // "koniec po strefie 11" keeps liniaStrefy(12) = 99 lines, so zones 1 to 11 are whole and
        // reading fails in record 12. "koniec wsrod grup" keeps 2302 lines: all 255 zones and
        // groups 1 to 7.
        const WynikWczytaniaNazw wynik = WczytajNazwy(k, zLinii(linieWzoru().mid(0, p.linii)));
        EXPECT_FALSE(wynik.rekordyKompletne);
        // Data passed in directly counts as an opened file, even when it is empty.
        EXPECT_TRUE(wynik.plikOtwarty);
        EXPECT_EQ(wynik.strefy, p.ostatniaCalaStrefa);
        EXPECT_EQ(wynik.grupy, p.caleGrupy);
        // The message gives both counts; the path sits on its own line between CR LF pairs.
        EXPECT_EQ(KomunikatOdczytuNazw(wynik, QStringLiteral("/k/n.naz")),
                  QStringLiteral("Nie można odczytać pliku nazw.\r\n/k/n.naz\r\nPlik urywa się "
                                 "lub jest błędny po %1 z 255 rekordów stref i %2 z 16 rekordów "
                                 "grup.\r\nNazwy pozostały bez zmian.")
                      .arg(p.ostatniaCalaStrefa)
                      .arg(p.caleGrupy));
        EXPECT_TRUE(wynik.znacznikiZmian.isEmpty());
        // A failed reading leaves the flags text and ZnacznikiZmian as they were.
        EXPECT_EQ(k.ZnacznikiZmian, QStringLiteral("poprzednie"));
        for (int z = 1; z <= p.ostatniaCalaStrefa; ++z)
            EXPECT_EQ(strefa(k, z), QStringLiteral("S%1").arg(z));
        // The record where the reading stopped is skipped here, because it may be partly
        // overwritten; every zone after it keeps its old name.
        for (int z = p.ostatniaCalaStrefa + 2; z <= 255; ++z)
            ASSERT_EQ(strefa(k, z), QStringLiteral("stara")) << z;
        EXPECT_EQ(k.NazwyAlarmow[3].NazwaAlarmu, QStringLiteral("stary alarm"));
        EXPECT_EQ(k.Grupy[16].NazwaGrupy, UstawDlugosc(QStringLiteral("stara grupa"), 16));
    }
    Konfiguracja k = poprzedni();
    WczytajNazwy(k, zLinii(linieWzoru().mid(0, liniaStrefy(12) + 4)));
    EXPECT_EQ(strefa(k, 12), QStringLiteral("S12"));
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[12].NazwyLinii[3]), QStringLiteral("S12L3"));
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[12].NazwyLinii[4]), QStringLiteral("stara linia"));
    EXPECT_EQ(k.Grupy[7].NazwaGrupy, UstawDlugosc(QStringLiteral("stara grupa"), 16));
}

TEST_F(PlikNazw, ZlyAdresLubNumerZatrzymujeOdczyt) {
    // Each case replaces the record line of zone 20 and says whether reading stops there. If it
    // does not, it gives the record (address + 1) that takes the name and the substitute number
    // that results.
    const struct {
        const char* linia;
        bool zatrzymuje;
        int rekord;   // where the record went when read
        qint16 numer; // its substitute number
    } przypadki[] = {
        {"256,1,\"X\"", true, 0, 0},        {"-1,1,\"X\"", true, 0, 0},
        {"300,1,\"X\"", true, 0, 0},        {"5,40000,\"X\"", true, 0, 0},
        {"5,-32769,\"X\"", true, 0, 0},     {"5,99999999999999999999999,\"X\"", true, 0, 0},
        {"255,1,\"X\"", false, 256, 1},     {"5,-32768,\"X\"", false, 6, -32768},
        {"5,32767,\"X\"", false, 6, 32767}, {"5,12abc,\"X\"", false, 6, 12},
        {"5,abc,\"X\"", false, 6, 0},       {"5,,\"X\"", false, 6, 0},
        {"abc,3,\"X\"", false, 1, 3},       {" 7 ,3,\"X\"", false, 8, 3},
        {"5,7.5,\"X\"", false, 6, 8},
    };
    // An address outside 0 to 255, or a substitute number outside the qint16 range, stops the
    // reading; so does a number too long for any integer. A number item is read from its leading
    // digits: "12abc" gives 12, "abc" or an empty item gives 0, spaces around an address are
    // allowed, and "7.5" gives 8.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.linia);
        QList<QByteArray> linie = linieWzoru();
        // The eight line names after index 171 stay in place, so they go to whichever record the
        // replacement line addresses.
        linie[liniaStrefy(20)] = p.linia;
        Konfiguracja k = poprzedni();
        const WynikWczytaniaNazw wynik = WczytajNazwy(k, zLinii(linie));
        EXPECT_EQ(wynik.rekordyKompletne, !p.zatrzymuje);
        // Record 19 lies wholly before the replaced line, so it is read in every case.
        EXPECT_EQ(strefa(k, 19), QStringLiteral("S19"));
        if (p.zatrzymuje) {
            // On a stop the addressed record is not written, and record 21 after it is never
            // reached.
            EXPECT_EQ(strefa(k, 20), QStringLiteral("stara"));
            EXPECT_EQ(strefa(k, 21), QStringLiteral("stara"));
            EXPECT_EQ(k.NumeryZastepcze[20], -7);
        } else {
            EXPECT_EQ(strefa(k, p.rekord), QStringLiteral("X"));
            EXPECT_EQ(k.NumeryZastepcze[p.rekord], p.numer);
            EXPECT_EQ(strefa(k, 21), QStringLiteral("S21"));
        }
    }
}

TEST_F(PlikNazw, PolskieLiteryWCp1250) {
    Konfiguracja k;
    k.NazwyStref[2].NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź żółć"), 40);
    const QByteArray plik = ZawartoscPlikuNazw(k);
    // The expected bytes are split so a hex escape does not run into a following hex-digit letter.
    EXPECT_EQ(plik.split('\n')[liniaStrefy(2)], "1,0,\"\xa3\xf3"
                                                "d\x9f \xbf\xf3\xb3\xe6\"\r");
    Konfiguracja odczytany;
    ASSERT_TRUE(WczytajNazwy(odczytany, plik).rekordyKompletne);
    // Reading the written bytes back gives exactly the padded name.
    EXPECT_EQ(odczytany.NazwyStref[2].NazwaStrefy, k.NazwyStref[2].NazwaStrefy);
}

TEST_F(PlikNazw, ModelPrzechodziPrzezPlikBezZmian) {
    Konfiguracja k;
    for (int z = 1; z <= 255; ++z) {
        // Records 1 and 2 take the two qint16 extremes; the others run from 291 down to -465.
        k.NumeryZastepcze[z] = static_cast<qint16>(z == 1 ? -32768 : z == 2 ? 32767 : 300 - 3 * z);
        // Zone 3 fills its 40-character field exactly; every other zone name starts with two
        // spaces that the writer trims.
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(
            z == 3 ? QString(40, QLatin1Char('x')) : QStringLiteral("  Strefa %1, ąę").arg(z), 40);
        k.NazwyStref[z].ZmianaStrefy = z % 3 == 0;
        for (int l = 1; l <= 8; ++l) {
            k.NazwyStref[z].NazwyLinii[l] =
                UstawDlugosc(l == 5 ? QString() : QStringLiteral("L%1/%2 Śą").arg(z).arg(l), 40);
            k.NazwyStref[z].ZmianaLinii[l] = (z + l) % 4 == 0;
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1 żółw").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = g % 2 == 1;
    }
    for (int t = 3; t <= 7; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm typu %1").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = t == 5;
    }
    const QByteArray plik = ZawartoscPlikuNazw(k);

    Konfiguracja odczytany;
    const WynikWczytaniaNazw wynik = WczytajNazwy(odczytany, plik);
    ASSERT_TRUE(wynik.rekordyKompletne);
    // Applying the returned flags gives the read model the same change flags as the source.
    ZastosujZnacznikiZmian(odczytany, wynik.znacznikiZmian);
    for (int z = 1; z <= 255; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(odczytany.NumeryZastepcze[z], k.NumeryZastepcze[z]);
        // Leading spaces are lost: names are written trimmed and padded again on reading.
        EXPECT_EQ(odczytany.NazwyStref[z].NazwaStrefy,
                  UstawDlugosc(ObetnijSpacje(k.NazwyStref[z].NazwaStrefy), 40));
        // Line names have no leading spaces, so they come back exactly.
        EXPECT_EQ(odczytany.NazwyStref[z].NazwyLinii, k.NazwyStref[z].NazwyLinii);
        EXPECT_EQ(odczytany.NazwyStref[z].ZmianaStrefy, k.NazwyStref[z].ZmianaStrefy);
        EXPECT_EQ(odczytany.NazwyStref[z].ZmianaLinii, k.NazwyStref[z].ZmianaLinii);
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        EXPECT_EQ(odczytany.Grupy[g].NazwaGrupy, k.Grupy[g].NazwaGrupy);
        EXPECT_EQ(odczytany.Grupy[g].ZmianaGrupy, k.Grupy[g].ZmianaGrupy);
    }
    for (int t = 3; t <= 7; ++t) {
        EXPECT_EQ(odczytany.NazwyAlarmow[t].NazwaAlarmu, k.NazwyAlarmow[t].NazwaAlarmu);
        EXPECT_EQ(odczytany.NazwyAlarmow[t].ZmianaAlarmu, k.NazwyAlarmow[t].ZmianaAlarmu);
    }
    // Writing the read model again gives the same bytes, so reading and writing undo each other
    // for everything the file holds.
    EXPECT_EQ(ZawartoscPlikuNazw(odczytany), plik);
}

TEST_F(PlikNazw, DostarczonyPlikNazwWczytujeSieCaly) {
    // The configuration file that ships with the program, one folder above the test directory.
    const QByteArray plik = czytajPlik(QStringLiteral(DIZ_KATALOG_TESTOW) +
                                       QStringLiteral("/../konfiguracja/diz-256.naz"));
    // 2317 CR LF pairs match the full layout: 255 nine-line zone blocks, 16 groups, 5 alarm types
    // and the flags line.
    EXPECT_EQ(plik.count("\r\n"), 2317);
    Konfiguracja k = poprzedni();
    const WynikWczytaniaNazw wynik = WczytajNazwy(k, plik);
    ASSERT_TRUE(wynik.rekordyKompletne);
    EXPECT_EQ(wynik.znacznikiZmian, QString(DlugoscZnacznikowZmian, QLatin1Char('Z')));
    // In this file each record's substitute number equals its address.
    for (int z = 1; z <= 255; ++z)
        EXPECT_EQ(k.NumeryZastepcze[z], z - 1);
    EXPECT_EQ(ObetnijSpacje(k.Grupy[1].NazwaGrupy), QStringLiteral("Grupa 1"));
    // Writing the shipped file's contents back reproduces it byte for byte.
    EXPECT_EQ(ZawartoscPlikuNazw(k), plik);
}

// ---- Line ends and bytes outside Windows-1250 ------------------------------------------------

// A names file that an editor on another system has been through: CR LF, LF or CR after each
// line, a mixture of them, no line end after the last line. Every form reads to the same model.
TEST_F(PlikNazw, KazdyKoniecLiniiCzytaSieTakSamo) {
    Konfiguracja zrodlo;
    for (int z = 1; z <= 255; ++z) {
        zrodlo.NumeryZastepcze[z] = static_cast<qint16>(3 * z - 200);
        zrodlo.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1 ąę").arg(z), 40);
        zrodlo.NazwyStref[z].ZmianaStrefy = z % 4 == 0;
        for (int l = 1; l <= 8; ++l) {
            zrodlo.NazwyStref[z].NazwyLinii[l] =
                UstawDlugosc(QStringLiteral("L%1.%2").arg(z).arg(l), 40);
            zrodlo.NazwyStref[z].ZmianaLinii[l] = (z + l) % 5 == 0;
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        zrodlo.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1").arg(g), 16);
        zrodlo.Grupy[g].ZmianaGrupy = g % 3 == 0;
    }
    for (int t = 3; t <= 7; ++t) {
        zrodlo.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1").arg(t);
        zrodlo.NazwyAlarmow[t].ZmianaAlarmu = t == 4;
    }
    const QByteArray crlf = ZawartoscPlikuNazw(zrodlo);
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    const QList<QByteArray> linie = lf.split('\n');
    QByteArray mieszane;
    const char* konce[] = {"\r\n", "\n", "\r"};
    // The LF text ends with a line end, so splitting leaves an empty last item that the loop
    // skips. Line i gets CR LF, LF or CR by i mod 3.
    for (int i = 0; i < linie.size() - 1; ++i)
        mieszane += linie[i] + konce[i % 3];
    const struct {
        const char* opis;
        QByteArray plik;
    } przypadki[] = {
        {"CR LF", crlf},
        {"LF", lf},
        {"CR", cr},
        {"mieszane", mieszane},
        {"CR LF bez konca ostatniej linii", crlf.chopped(2)},
        {"LF bez konca ostatniej linii", lf.chopped(1)},
    };
    // One temporary folder holds the same file name, which each case writes again.
    QTemporaryDir katalog;
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QString sciezka = katalog.filePath(QStringLiteral("nazwy.naz"));
        {
            QFile plik(sciezka);
            ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
            // Every byte must be written, or the reading would see a cut-off file.
            ASSERT_EQ(plik.write(p.plik), p.plik.size());
        }
        Konfiguracja k = poprzedni();
        // This reads from disk, so every line-end form goes through the file path.
        const WynikWczytaniaNazw wynik = WczytajNazwyZPliku(k, sciezka);
        ASSERT_TRUE(wynik.rekordyKompletne);
        EXPECT_EQ(wynik.znacznikiZmian, ZnacznikiZmianModelu(zrodlo));
        ZastosujZnacznikiZmian(k, wynik.znacznikiZmian);
        // Everything a names file carries is as in the source: it writes the same bytes.
        EXPECT_EQ(ZawartoscPlikuNazw(k), crlf);
        EXPECT_EQ(k.ZnacznikiZmian, ZnacznikiZmianModelu(zrodlo));
        // What no names file carries stays.
        EXPECT_EQ(strefa(k, 256), QStringLiteral("stara"));
        EXPECT_EQ(k.NazwyAlarmow[2].NazwaAlarmu, QStringLiteral("stary alarm"));
    }
}

// The codes Windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) come in as the control
// characters U+0081.. of the same numbers, as Windows itself reads them, and a names file holding
// them is written back byte for byte. In a number item they are no digits: the item counts as
// one without a number, and the reading goes on.
TEST_F(PlikNazw, BajtySpozaCp1250) {
    // Each case puts bytes that Windows-1250 leaves undefined into one line and checks the
    // resulting model. Only the name cases expect writing to give back the same bytes.
    const struct {
        const char* opis;
        int linia;
        QByteArray tekst;
        bool zapisWracaBezZmian;
        std::function<void(const Konfiguracja&, const WynikWczytaniaNazw&)> sprawdz;
    } przypadki[] = {
        {"nazwa strefy", liniaStrefy(5), "4,0,\"Hala\x81\x83\"", true,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             EXPECT_EQ(strefa(k, 5), QStringLiteral("Hala\u0081\u0083"));
         }},
        {"nazwa linii", liniaStrefy(5) + 2, "\"\x88Okno\"", true,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             EXPECT_EQ(k.NazwyStref[5].NazwyLinii[2],
                       UstawDlugosc(QStringLiteral("\u0088Okno"), 40));
         }},
        {"nazwa grupy", liniaGrupy(3), "3,\"\x90\"", true,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             EXPECT_EQ(k.Grupy[3].NazwaGrupy, UstawDlugosc(QStringLiteral("\u0090"), 16));
         }},
        {"nazwa alarmu", liniaAlarmu(7), "\"\x98\x98\"", true,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             EXPECT_EQ(k.NazwyAlarmow[7].NazwaAlarmu, QStringLiteral("\u0098\u0098"));
         }},
        {"znaczniki zmian", LiniaZnacznikow,
         QByteArray("\"") + '\x81' + 'A' + QByteArray(DlugoscZnacznikowZmian - 2, 'Z') + '"', false,
         [](const Konfiguracja& k, const WynikWczytaniaNazw& w) {
             // The flags text keeps its full length even though its first character is not a
             // letter.
             EXPECT_EQ(w.znacznikiZmian.size(), DlugoscZnacznikowZmian);
             EXPECT_FALSE(k.NazwyStref[1].ZmianaStrefy);
             EXPECT_TRUE(k.NazwyStref[1].ZmianaLinii[1]);
             // Written again from the flags: a clear flag is a "Z".
             EXPECT_TRUE(ZnacznikiZmianModelu(k).startsWith(QStringLiteral("ZA")));
         }},
        {"numer zastepczy", liniaStrefy(6), QByteArray("5,") + '\x81' + "12,\"S6\"", false,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             // The byte before the digits leaves the item with no leading number, so the
             // substitute number is 0 and the record still counts.
             EXPECT_EQ(k.NumeryZastepcze[6], 0);
             EXPECT_EQ(strefa(k, 6), QStringLiteral("S6"));
         }},
        {"adres", liniaStrefy(6), QByteArray(1, '\x90') + "5,3,\"X\"", false,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             // No number at its start: address 0, record 1.
             EXPECT_EQ(strefa(k, 1), QStringLiteral("X"));
             EXPECT_EQ(k.NumeryZastepcze[1], 3);
             EXPECT_EQ(strefa(k, 6), QStringLiteral("stara"));
         }},
        {"za cudzyslowem", liniaStrefy(5), "4,0,\"S5\"\x81\x83", false,
         [](const Konfiguracja& k, const WynikWczytaniaNazw&) {
             // Bytes after the closing quote are ignored, and the line names after the record
             // still go to zone 5.
             EXPECT_EQ(strefa(k, 5), QStringLiteral("S5"));
             EXPECT_EQ(ObetnijSpacje(k.NazwyStref[5].NazwyLinii[1]), QStringLiteral("S5L1"));
         }},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QList<QByteArray> linie = linieWzoru();
        // Every case reads a whole file with one changed line, so it must be complete, and the
        // checks on zone 255 and alarm type 3 apply to each.
        linie[p.linia] = p.tekst;
        const QByteArray plik = zLinii(linie);
        Konfiguracja k = poprzedni();
        const WynikWczytaniaNazw wynik = WczytajNazwy(k, plik);
        ASSERT_TRUE(wynik.rekordyKompletne);
        ZastosujZnacznikiZmian(k, wynik.znacznikiZmian);
        p.sprawdz(k, wynik);
        // The last zone and the first alarm still read correctly, so the odd bytes did not throw
        // off the rest of the reading.
        EXPECT_EQ(strefa(k, 255), QStringLiteral("S255"));
        EXPECT_EQ(k.NazwyAlarmow[3].NazwaAlarmu, QStringLiteral("A3"));
        // In the flags, number and address cases the odd bytes are lost when writing from the
        // model, so only the name cases are compared.
        if (p.zapisWracaBezZmian) {
            EXPECT_EQ(ZawartoscPlikuNazw(k), plik);
        }
    }
}

// ---- Files on disk ---------------------------------------------------------------------------

TEST_F(PlikNazw, NieudanyZapisZwracaFalsz) {
    // The save must fail both for a path through a missing folder and for a path that is itself a
    // folder.
    QTemporaryDir katalog;
    const QString istniejacy = katalog.filePath(QStringLiteral("katalog.naz"));
    ASSERT_TRUE(QDir().mkpath(istniejacy));
    Konfiguracja k;
    k.ZnacznikiZmian = QStringLiteral("poprzednie");
    for (const QString& cel : {katalog.filePath(QStringLiteral("brak/nazwy.naz")), istniejacy}) {
        SCOPED_TRACE(cel.toStdString());
        EXPECT_FALSE(ZapiszPlikNazw(k, cel));
    }
    // The failed save neither removes nor replaces the folder.
    EXPECT_TRUE(QFileInfo(istniejacy).isDir());
    // A failed save leaves the model's flags text as it was.
    EXPECT_EQ(k.ZnacznikiZmian, QStringLiteral("poprzednie"));
}

TEST_F(PlikNazw, ZapisanyPlikCzytaSieZDysku) {
    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("nazwy.naz"));
    Konfiguracja k;
    k.Grupy[1].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa 1"), 16);
    k.Grupy[1].ZmianaGrupy = true;
    ASSERT_TRUE(ZapiszPlikNazw(k, sciezka));
    Konfiguracja odczytany;
    // The flags text read back equals the one that ZapiszPlikNazw stored in the model.
    const WynikWczytaniaNazw wynik = WczytajNazwyZPliku(odczytany, sciezka);
    EXPECT_TRUE(wynik.rekordyKompletne);
    EXPECT_EQ(odczytany.Grupy[1].NazwaGrupy, k.Grupy[1].NazwaGrupy);
    EXPECT_EQ(wynik.znacznikiZmian, k.ZnacznikiZmian);

    EXPECT_TRUE(wynik.plikOtwarty);
    // A complete reading reports all 255 zone records and all 16 group records.
    EXPECT_EQ(wynik.strefy, 255);
    EXPECT_EQ(wynik.grupy, 16);

    // No file at all, and a file that cannot be opened (a folder): nothing read either way, and
    // only the first is missing.
    for (const char* nazwa : {"brak.naz", "folder.naz"}) {
        SCOPED_TRACE(nazwa);
        // The folder is created before both cases, so only "brak.naz" is absent.
        ASSERT_TRUE(QDir(katalog.path()).mkpath(QStringLiteral("folder.naz")));
        const QString sciezkaBledna = katalog.filePath(QLatin1String(nazwa));
        Konfiguracja bezPliku = poprzedni();
        const WynikWczytaniaNazw brak = WczytajNazwyZPliku(bezPliku, sciezkaBledna);
        EXPECT_FALSE(brak.rekordyKompletne);
        EXPECT_FALSE(brak.plikOtwarty);
        // brakPliku is set only when the path does not exist, not when the path exists but cannot
        // be opened.
        EXPECT_EQ(brak.brakPliku, QByteArray(nazwa) == "brak.naz");
        EXPECT_EQ(strefa(bezPliku, 1), QStringLiteral("stara"));
        // When no file was opened, the message leaves out the record counts.
        EXPECT_EQ(KomunikatOdczytuNazw(brak, sciezkaBledna),
                  QStringLiteral("Nie można odczytać pliku nazw.\r\n") + sciezkaBledna +
                      QStringLiteral("\r\nNazwy pozostały bez zmian."));
    }
}

} // namespace

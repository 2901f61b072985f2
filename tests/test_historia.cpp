// The history of snapshots: a snapshot reads back as the model it was made from, only the newest
// 200 of a central stay, snapshots of one second keep their order, and any central number makes a
// folder of its own inside the history.
#include "history/Historia.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "compare/Porownanie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Texts in the failure messages as text, not as arrays of UTF-16 units.
void PrintTo(const QString& tekst, std::ostream* os) {
    *os << '"' << tekst.toStdString() << '"';
}

namespace {

std::unique_ptr<Konfiguracja> znanaKonfiguracja() {
    auto k = std::make_unique<Konfiguracja>();
    auto& p = k->ParametryOgolne;
    p[1] = 0x81;
    p[2] = 30;
    p[3] = 1;
    p[4] = 5;
    p[6] = KodCzasuAlarmuGlosnego(2, 0);
    p[7] = KodCzasuAlarmuDyskretnego(1, 30);
    p[8] = 20;
    p[10] = 0x42;
    k->DefinicjeWyjsc = {0, 1, 6, 4, 9};
    for (int m = 1; m <= LiczbaModulow; ++m)
        k->ModulyAlarmowe[m] = k->ModulyWykonawcze[m] = PustyModul;
    k->ModulyAlarmowe[1] = 5;
    k->ModulyWykonawcze[1] = 7;
    k->Strefy[6].ModulAlarmowy = true;
    k->Strefy[8].ModulWykonawczy = true;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k->NumeryZastepcze[z] = static_cast<qint16>(z - 1);
        k->Strefy[z].DefinicjaLinii = static_cast<quint8>(z * 7);
    }
    k->NumeryZastepcze[4] = 300;
    // Record 256 has no place in a names file: its number comes back as a fresh model's.
    k->NumeryZastepcze[256] = 0;
    k->GrupyStref[3].WGrupie[2] = 1;
    k->GrupyStref[21].WGrupie[16] = 1;
    k->Grupy[2].GrupaUzywana = k->Grupy[16].GrupaUzywana = true;
    k->NazwyStref[6].NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź – wejście"), 40);
    k->NazwyStref[6].NazwyLinii[3] = UstawDlugosc(QStringLiteral("Czujka ruchu"), 40);
    k->NazwyStref[6].ZmianaLinii[3] = true;
    k->Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral("Parter"), 16);
    k->NazwyAlarmow[5].NazwaAlarmu = QStringLiteral("Zasilanie");
    return k;
}

QStringList roznice(const Konfiguracja& a, const Konfiguracja& b) {
    QStringList l;
    for (const Roznica& r : PorownajKonfiguracje(a, b, QStringLiteral("a"), QStringLiteral("b")))
        l << r.opis;
    return l;
}

QDateTime chwila(int sekundy) {
    return QDateTime(QDate(2026, 12, 13), QTime(14, 0, 0)).addSecs(sekundy);
}

TEST(Historia, MigawkaWracaJakoTaSamaKonfiguracja) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const auto k = znanaKonfiguracja();
    const std::optional<QString> sciezka = ZapiszMigawke(katalog.path(), QStringLiteral("0127"),
                                                         RodzajMigawki::Nadawanie, *k, chwila(307));
    ASSERT_TRUE(sciezka.has_value());
    EXPECT_EQ(*sciezka, katalog.filePath(QStringLiteral("0127/2026-12-13_14-05-07_nadawanie.kwr")));

    const QList<Migawka> migawki = MigawkiCentrali(katalog.path(), QStringLiteral("0127"));
    ASSERT_EQ(migawki.size(), 1);
    const Migawka& m = migawki.first();
    EXPECT_EQ(m.czas, chwila(307));
    EXPECT_EQ(m.rodzaj, RodzajMigawki::Nadawanie);
    EXPECT_EQ(m.sciezkaUstawien, *sciezka);
    EXPECT_EQ(m.sciezkaNazw,
              katalog.filePath(QStringLiteral("0127/2026-12-13_14-05-07_nadawanie.naz")));

    const auto odczytana = std::make_unique<Konfiguracja>();
    EXPECT_TRUE(WczytajUstawieniaZPliku(*odczytana, m.sciezkaUstawien).pelny());
    const WynikWczytaniaNazw nazwy = WczytajNazwyZPliku(*odczytana, m.sciezkaNazw);
    EXPECT_TRUE(nazwy.rekordyKompletne);
    ZastosujZnacznikiZmian(*odczytana, nazwy.znacznikiZmian);

    EXPECT_EQ(roznice(*k, *odczytana), QStringList());
    // What the comparison leaves aside comes back too.
    EXPECT_TRUE(odczytana->Strefy[6].ModulAlarmowy);
    EXPECT_TRUE(odczytana->Strefy[8].ModulWykonawczy);
    EXPECT_TRUE(odczytana->NazwyStref[6].ZmianaLinii[3]);
    EXPECT_EQ(odczytana->NazwyStref[6].NazwaStrefy, k->NazwyStref[6].NazwaStrefy);
}

TEST(Historia, RodzajeMigawek) {
    const struct {
        RodzajMigawki rodzaj;
        const char* slowo;
        const char* opis;
    } rodzaje[] = {
        {RodzajMigawki::Nadawanie, "nadawanie", "Nadawanie konfiguracji"},
        {RodzajMigawki::Odczyt, "odczyt", "Odczyt konfiguracji"},
        {RodzajMigawki::Nazwy, "nazwy", "Nadawanie nazw"},
    };
    QTemporaryDir katalog;
    const auto k = znanaKonfiguracja();
    for (const auto& r : rodzaje) {
        EXPECT_EQ(SlowoMigawki(r.rodzaj), QLatin1String(r.slowo));
        EXPECT_EQ(OpisMigawki(r.rodzaj), QString::fromUtf8(r.opis));
        const std::optional<QString> sciezka =
            ZapiszMigawke(katalog.path(), QStringLiteral("1"), r.rodzaj, *k, chwila(0));
        ASSERT_TRUE(sciezka.has_value());
        EXPECT_TRUE(QFileInfo(*sciezka).fileName().contains(QLatin1String(r.slowo)));
    }
    const QList<Migawka> migawki = MigawkiCentrali(katalog.path(), QStringLiteral("1"));
    ASSERT_EQ(migawki.size(), 3);
    EXPECT_EQ(migawki[0].rodzaj, RodzajMigawki::Nazwy);
    EXPECT_EQ(migawki[1].rodzaj, RodzajMigawki::Odczyt);
    EXPECT_EQ(migawki[2].rodzaj, RodzajMigawki::Nadawanie);
}

// Snapshots in the same second: none overwrites another, and the later one lists first.
TEST(Historia, TaSamaSekundaNieNadpisuje) {
    QTemporaryDir katalog;
    auto k = znanaKonfiguracja();
    QStringList sciezki;
    for (int i = 0; i < 3; ++i) {
        k->NumeryZastepcze[1] = static_cast<qint16>(i);
        const std::optional<QString> s = ZapiszMigawke(katalog.path(), QStringLiteral("0127"),
                                                       RodzajMigawki::Odczyt, *k, chwila(307));
        ASSERT_TRUE(s.has_value());
        sciezki << QFileInfo(*s).fileName();
    }
    EXPECT_EQ(sciezki, (QStringList{QStringLiteral("2026-12-13_14-05-07_odczyt.kwr"),
                                    QStringLiteral("2026-12-13_14-05-07_odczyt_2.kwr"),
                                    QStringLiteral("2026-12-13_14-05-07_odczyt_3.kwr")}));
    // Another kind in the same second goes after them too.
    ASSERT_TRUE(
        ZapiszMigawke(katalog.path(), QStringLiteral("0127"), RodzajMigawki::Nazwy, *k, chwila(307))
            .has_value());

    const QList<Migawka> migawki = MigawkiCentrali(katalog.path(), QStringLiteral("0127"));
    ASSERT_EQ(migawki.size(), 4);
    EXPECT_EQ(QFileInfo(migawki[0].sciezkaUstawien).fileName(),
              QStringLiteral("2026-12-13_14-05-07_nazwy_4.kwr"));
    EXPECT_EQ(migawki[0].kolejna, 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(migawki[i].kolejna, 4 - i);
        const auto odczytana = std::make_unique<Konfiguracja>();
        WczytajNazwyZPliku(*odczytana, migawki[i].sciezkaNazw);
        EXPECT_EQ(odczytana->NumeryZastepcze[1], 3 - i); // each its own model
    }
}

TEST(Historia, ZostajeOstatnich200) {
    QTemporaryDir katalog;
    const auto k = znanaKonfiguracja();
    const int ile = MigawekNaCentrale + 5;
    QStringList wszystkie;
    for (int i = 0; i < ile; ++i) {
        // Minutes apart, and past midnight too: the order is the moments' order.
        const std::optional<QString> s = ZapiszMigawke(
            katalog.path(), QStringLiteral("0127"), RodzajMigawki::Nadawanie, *k, chwila(i * 600));
        ASSERT_TRUE(s.has_value());
        wszystkie << *s;
    }
    const QList<Migawka> migawki = MigawkiCentrali(katalog.path(), QStringLiteral("0127"));
    ASSERT_EQ(migawki.size(), MigawekNaCentrale);
    for (int i = 0; i < MigawekNaCentrale; ++i) {
        EXPECT_EQ(migawki[i].sciezkaUstawien, wszystkie[ile - 1 - i]);
        EXPECT_EQ(migawki[i].czas, chwila((ile - 1 - i) * 600));
        EXPECT_FALSE(migawki[i].sciezkaNazw.isEmpty());
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(wszystkie[i].toStdString());
        EXPECT_FALSE(QFileInfo::exists(wszystkie[i]));
        EXPECT_FALSE(QFileInfo::exists(wszystkie[i].chopped(4) + QStringLiteral(".naz")));
    }
    // Nothing else is left in the folder: two files a snapshot.
    EXPECT_EQ(QDir(katalog.filePath(QStringLiteral("0127")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              2 * MigawekNaCentrale);
}

TEST(Historia, FolderDlaNietypowychNumerow) {
    const struct {
        const char* numer;
        const char* folder;
    } przypadki[] = {
        {"0127", "0127"},
        {"", "nieznana"},
        {"   ", "nieznana"},
        {" 0127 ", "0127"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"../../etc", "%2E%2E%2F%2E%2E%2Fetc"},
        {"12/34", "12%2F34"},
        {"a b", "a%20b"},
        {"50%", "50%25"},
        {"C:\\x", "C%3A%5Cx"},
        {"Łódź-1_a", "Łódź-1_a"},
        {"nieznana", "%6Eieznana"},
        {"bez-numeru", "bez-numeru"},
        {"\t\n", "nieznana"},
        {"a\nb", "a%0Ab"},
    };
    QTemporaryDir katalog;
    const auto k = znanaKonfiguracja();
    QMap<QString, int> migawkiNumeru;
    for (const auto& p : przypadki) {
        const QString numer = QString::fromUtf8(p.numer);
        SCOPED_TRACE(p.numer);
        const QString folder = FolderCentrali(numer);
        EXPECT_EQ(folder, QString::fromUtf8(p.folder));
        EXPECT_EQ(NumerZFolderu(folder), numer.trimmed());
        // The snapshot lands in that folder, right inside the history.
        const std::optional<QString> s =
            ZapiszMigawke(katalog.path(), numer, RodzajMigawki::Odczyt, *k, chwila(0));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(QFileInfo(*s).absolutePath(), QDir(katalog.filePath(folder)).absolutePath());
        // Numbers that differ only in the spaces at their ends share a folder.
        EXPECT_EQ(MigawkiCentrali(katalog.path(), numer).size(), ++migawkiNumeru[numer.trimmed()]);
    }
    // Every central with history, by its number.
    QStringList centrale = CentraleZHistoria(katalog.path());
    std::sort(centrale.begin(), centrale.end());
    EXPECT_EQ(centrale, migawkiNumeru.keys());
    // Nothing went outside the history.
    EXPECT_FALSE(QFileInfo::exists(katalog.filePath(QStringLiteral("../etc"))));
}

TEST(Historia, DlugiNumerUciety) {
    const QString dlugi(500, QLatin1Char('7'));
    const QString folder = FolderCentrali(dlugi);
    EXPECT_LE(folder.toUtf8().size(), 100);
    EXPECT_TRUE(dlugi.startsWith(folder));
    const QString polski(300, QChar(0x0141)); // Ł, two bytes each
    EXPECT_LE(FolderCentrali(polski).toUtf8().size(), 100);
    const QString znaki(300, QLatin1Char('/'));
    EXPECT_LE(FolderCentrali(znaki).size(), 100);
    EXPECT_TRUE(FolderCentrali(znaki).startsWith(QLatin1String("%2F%2F")));
}

TEST(Historia, PustaHistoria) {
    QTemporaryDir katalog;
    EXPECT_TRUE(CentraleZHistoria(katalog.filePath(QStringLiteral("brak"))).isEmpty());
    EXPECT_TRUE(MigawkiCentrali(katalog.path(), QStringLiteral("0127")).isEmpty());
    // A folder of another name, or one without snapshots, is no central's history.
    ASSERT_TRUE(QDir().mkpath(katalog.filePath(QStringLiteral("inny.folder"))));
    ASSERT_TRUE(QDir().mkpath(katalog.filePath(QStringLiteral("0128"))));
    EXPECT_TRUE(CentraleZHistoria(katalog.path()).isEmpty());
}

TEST(Historia, HistoriaNieDoZapisu) {
    QTemporaryDir katalog;
    // A file where the history folder should be.
    const QString plik = katalog.filePath(QStringLiteral("historia"));
    QFile f(plik);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto k = znanaKonfiguracja();
    EXPECT_FALSE(
        ZapiszMigawke(plik, QStringLiteral("0127"), RodzajMigawki::Nadawanie, *k, chwila(0))
            .has_value());
}

// The PC clock set back: a snapshot's moment says nothing of its order. The one written last is
// the newest, lists first and stays; the ones written first go.
TEST(Historia, KolejnoscZapisuNieData) {
    QTemporaryDir katalog;
    const auto k = znanaKonfiguracja();
    const QString numer = QStringLiteral("0127");
    QStringList sciezki;
    for (const int sekundy : {3600, 7200, 0, 0}) {
        const std::optional<QString> s =
            ZapiszMigawke(katalog.path(), numer, RodzajMigawki::Nadawanie, *k, chwila(sekundy));
        ASSERT_TRUE(s.has_value());
        sciezki.prepend(*s);
    }
    EXPECT_EQ(QFileInfo(sciezki.first()).fileName(),
              QStringLiteral("2026-12-13_14-00-00_nadawanie_4.kwr"));
    QStringList kolejnosc;
    for (const Migawka& m : MigawkiCentrali(katalog.path(), numer))
        kolejnosc << m.sciezkaUstawien;
    EXPECT_EQ(kolejnosc, sciezki);

    // A snapshot's own file tells what it is.
    const std::optional<Migawka> m = MigawkaZPliku(sciezki.first());
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->rodzaj, RodzajMigawki::Nadawanie);
    EXPECT_EQ(m->kolejna, 4);
    EXPECT_EQ(m->czas, chwila(0));
    EXPECT_EQ(m->sciezkaNazw, sciezki.first().chopped(4) + QStringLiteral(".naz"));
    EXPECT_EQ(SciezkaNazwMigawki(sciezki.first()), m->sciezkaNazw);
    EXPECT_FALSE(MigawkaZPliku(katalog.filePath(QStringLiteral("0127/obiekt.kwr"))).has_value());
}

// A full history of an earlier version, written while the PC clock was a year ahead: its files
// are named by their moments, numbered only within a second. The snapshot made once the clock is
// right again is numbered after them all and stays; the oldest of them goes.
TEST(Historia, PoOkresieZegaraDoPrzoduNowaMigawkaZostaje) {
    QTemporaryDir katalog;
    const auto k = znanaKonfiguracja();
    const QString numer = QStringLiteral("0127");
    const std::optional<QString> wzor =
        ZapiszMigawke(katalog.path(), numer, RodzajMigawki::Nadawanie, *k, chwila(0));
    ASSERT_TRUE(wzor.has_value());
    const QDir folder = QFileInfo(*wzor).dir();
    QStringList dawne; // oldest first
    for (int i = 0; i < MigawekNaCentrale; ++i) {
        // The last two in one second: the second of them was numbered 2.
        const QDateTime kiedy = chwila(365 * 24 * 3600 + std::min(i, MigawekNaCentrale - 2) * 60);
        const QString nazwa =
            kiedy.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
            (i == MigawekNaCentrale - 1 ? QStringLiteral("_odczyt_2") : QStringLiteral("_odczyt"));
        ASSERT_TRUE(QFile::copy(*wzor, folder.filePath(nazwa + QStringLiteral(".kwr"))));
        ASSERT_TRUE(QFile::copy(wzor->chopped(4) + QStringLiteral(".naz"),
                                folder.filePath(nazwa + QStringLiteral(".naz"))));
        dawne << folder.filePath(nazwa + QStringLiteral(".kwr"));
    }
    ASSERT_TRUE(QFile::remove(*wzor));
    ASSERT_TRUE(QFile::remove(wzor->chopped(4) + QStringLiteral(".naz")));

    const std::optional<QString> nowa =
        ZapiszMigawke(katalog.path(), numer, RodzajMigawki::Nazwy, *k, chwila(60));
    ASSERT_TRUE(nowa.has_value());
    EXPECT_TRUE(QFileInfo::exists(*nowa));
    EXPECT_EQ(QFileInfo(*nowa).fileName(), QStringLiteral("2026-12-13_14-01-00_nazwy_3.kwr"));
    const QList<Migawka> migawki = MigawkiCentrali(katalog.path(), numer);
    ASSERT_EQ(migawki.size(), MigawekNaCentrale);
    EXPECT_EQ(migawki.first().sciezkaUstawien, *nowa);
    EXPECT_FALSE(migawki.first().sciezkaNazw.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dawne.first()));
    EXPECT_FALSE(QFileInfo::exists(dawne.first().chopped(4) + QStringLiteral(".naz")));
    for (qsizetype i = 1; i < dawne.size(); ++i)
        EXPECT_TRUE(QFileInfo::exists(dawne[i])) << i;
}

} // namespace

#include "install/Katalogi.h"
#include "wspolne/JakoNikt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the program ships in konfiguracja/, each file with contents of its own.
const std::map<QString, QByteArray> Domyslne = {
    {QStringLiteral("diz-256.kwr"), QByteArray("\"ustawienia domyslne\"\r\n")},
    {QStringLiteral("diz-256.naz"), QByteArray("\"nazwy domyslne\"\r\n")},
    {QStringLiteral("KonFabr.txt"), QByteArray("\"ustawienia fabryczne\"\r\n")},
};
const QByteArray ZmienioneUstawienia("\"ustawienia uzytkownika\"\r\n");
// What a program run in place (as root, or from a prefix the user owned) may have left in the
// data folder: one machine's port, device map and names, its journal and history.
const QStringList ObceWKonfiguracji = {QStringLiteral("PortCOM.cfg"),
                                       QStringLiteral("UrzadzeniaCOM.cfg"),
                                       QStringLiteral("nazwystref_32.naz")};
const QStringList ObceWDanych = {QStringLiteral("dziennik.txt"), QStringLiteral("historia")};

QByteArray czytajPlik(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

bool zapiszPlik(const QString& sciezka, const QByteArray& dane) {
    QFile plik(sciezka);
    return plik.open(QIODevice::WriteOnly | QIODevice::Truncate) && plik.write(dane) == dane.size();
}

// The data folders as the build or the package lays them out.
void utworzDane(const QString& katalog) {
    ASSERT_TRUE(QDir().mkpath(katalog + QStringLiteral("/konfiguracja")));
    ASSERT_TRUE(QDir().mkpath(katalog + QStringLiteral("/muzyka")));
    ASSERT_TRUE(QDir().mkpath(katalog + QStringLiteral("/rysunki")));
    for (const auto& [nazwa, dane] : Domyslne)
        ASSERT_TRUE(zapiszPlik(katalog + QStringLiteral("/konfiguracja/") + nazwa, dane));
    ASSERT_TRUE(zapiszPlik(katalog + QStringLiteral("/muzyka/start.wav"), "RIFF"));
    ASSERT_TRUE(zapiszPlik(katalog + QStringLiteral("/rysunki/ikona.png"), "PNG"));
}

void zmienWlasciciela(const QString& sciezka) {
    ASSERT_EQ(chown(QFile::encodeName(sciezka).constData(), Nikt, Nikt), 0) << qPrintable(sciezka);
}

void ustawPrawa(const QString& sciezka, mode_t prawa) {
    ASSERT_EQ(chmod(QFile::encodeName(sciezka).constData(), prawa), 0) << qPrintable(sciezka);
}

// UstalKatalogi in a child process that runs as an ordinary user (nobody) when this one is root:
// root passes every permission bit, so only such a user meets a folder it may not write. Empty
// when the child could not become that user or did not answer.
std::optional<Katalogi> ustalJakoZwyklyUzytkownik(const QString& katalogPliku,
                                                  const QString& katalogUzytkownika) {
    const std::optional<QByteArray> odpowiedz = JakoNikt([&] {
        const Katalogi k = UstalKatalogi(katalogPliku, katalogUzytkownika);
        return (k.dane + QLatin1Char('\n') + k.praca + QLatin1Char('\n') +
                QLatin1Char(k.tymczasowa ? '1' : '0'))
            .toUtf8();
    });
    if (!odpowiedz)
        return std::nullopt;
    const QStringList czesci = QString::fromUtf8(*odpowiedz).split(QLatin1Char('\n'));
    if (czesci.size() != 3)
        return std::nullopt;
    return Katalogi{czesci[0], czesci[1], czesci[2] == QStringLiteral("1")};
}

QStringList zawartosc(const QString& katalog) {
    return QDir(katalog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

enum class Uklad { Budowa, Instalacja, BezDanych };
// The user's home: free to use; not writable (the data folder cannot be made); holding a
// konfiguracja/ of the program the user may not write; or none at all (HOME not set).
enum class Dom { DoZapisu, BezPrawa, KonfiguracjaBezPrawa, Brak };
// Where the program works: beside its data, in the user's folder, or in a temporary folder.
enum class Praca { PrzyDanych, UUzytkownika, Tymczasowa };

} // namespace

TEST(UstalKatalogi, DaneIMiejscePracy) {
    const struct {
        const char* opis;
        Uklad uklad;
        bool daneDoZapisu; // the user may write into the data folder and its konfiguracja/
        Dom dom;
        bool drugiStart; // the program starts again after the user changed the settings
        bool obce;       // the data folder holds what a program run in place left there
        Praca praca;
    } przypadki[] = {
        {"folder budowy do zapisu", Uklad::Budowa, true, Dom::DoZapisu, false, false,
         Praca::PrzyDanych},
        {"folder budowy tylko do odczytu", Uklad::Budowa, false, Dom::DoZapisu, false, false,
         Praca::UUzytkownika},
        {"program bez danych", Uklad::BezDanych, true, Dom::DoZapisu, false, false,
         Praca::PrzyDanych},
        {"instalacja tylko do odczytu: folder użytkownika powstaje z kopiami", Uklad::Instalacja,
         false, Dom::DoZapisu, false, false, Praca::UUzytkownika},
        {"instalacja tylko do odczytu, drugi start: zmieniony plik zostaje", Uklad::Instalacja,
         false, Dom::DoZapisu, true, false, Praca::UUzytkownika},
        {"instalacja do zapisu (prefiks w domu użytkownika): praca u użytkownika",
         Uklad::Instalacja, true, Dom::DoZapisu, false, false, Praca::UUzytkownika},
        {"instalacja do zapisu, drugi start: zmieniony plik zostaje u użytkownika",
         Uklad::Instalacja, true, Dom::DoZapisu, true, false, Praca::UUzytkownika},
        {"instalacja z plikami programu uruchomionego w niej: kopiowane są tylko domyślne",
         Uklad::Instalacja, false, Dom::DoZapisu, false, true, Praca::UUzytkownika},
        {"instalacja tylko do odczytu, folder użytkownika nie do utworzenia", Uklad::Instalacja,
         false, Dom::BezPrawa, false, false, Praca::PrzyDanych},
        {"instalacja tylko do odczytu, folder użytkownika bez prawa zapisu", Uklad::Instalacja,
         false, Dom::KonfiguracjaBezPrawa, false, false, Praca::PrzyDanych},
        {"instalacja tylko do odczytu, bez HOME", Uklad::Instalacja, false, Dom::Brak, false, false,
         Praca::PrzyDanych},
        {"instalacja do zapisu (root), folder użytkownika nie do utworzenia: folder tymczasowy",
         Uklad::Instalacja, true, Dom::BezPrawa, false, true, Praca::Tymczasowa},
        {"instalacja do zapisu (root), bez HOME: folder tymczasowy", Uklad::Instalacja, true,
         Dom::Brak, false, false, Praca::Tymczasowa},
    };
    const bool root = geteuid() == 0;
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        // The ordinary user has to reach every folder inside.
        ustawPrawa(tmp.path(), 0755);
        const QString korzen = QDir(tmp.path()).canonicalPath();
        const QString plik = p.uklad == Uklad::Instalacja ? korzen + QStringLiteral("/usr/bin")
                                                          : korzen + QStringLiteral("/program");
        const QString dane =
            p.uklad == Uklad::Instalacja ? korzen + QStringLiteral("/usr/share/diz256") : plik;
        const QString dom = korzen + QStringLiteral("/dom");
        // Not there yet: the first start makes it, parents and all.
        const QString uzytkownik = dom + QStringLiteral("/.local/share/DIZ-256");
        const QString konfiguracjaUzytkownika = uzytkownik + QStringLiteral("/konfiguracja");

        ASSERT_TRUE(QDir().mkpath(plik));
        ASSERT_TRUE(QDir().mkpath(dom));
        if (p.uklad != Uklad::BezDanych)
            utworzDane(dane);
        if (p.obce) {
            for (const QString& nazwa : ObceWKonfiguracji)
                ASSERT_TRUE(
                    zapiszPlik(dane + QStringLiteral("/konfiguracja/") + nazwa, "\"1\"\r\n"));
            ASSERT_TRUE(zapiszPlik(dane + QStringLiteral("/dziennik.txt"), "wpis\r\n"));
            ASSERT_TRUE(QDir().mkpath(dane + QStringLiteral("/historia")));
        }
        if (p.dom == Dom::KonfiguracjaBezPrawa) {
            ASSERT_TRUE(QDir().mkpath(konfiguracjaUzytkownika));
        }
        if (root) {
            if (p.daneDoZapisu) {
                zmienWlasciciela(dane);
                if (p.uklad != Uklad::BezDanych)
                    zmienWlasciciela(dane + QStringLiteral("/konfiguracja"));
            }
            if (p.dom != Dom::BezPrawa)
                zmienWlasciciela(dom);
        }
        // Read-only for everyone but root, and root's folders are not nobody's.
        const QStringList bezZapisu = [&] {
            QStringList k;
            if (!p.daneDoZapisu) {
                k << dane;
                // A package may ship its files read-only: the user's copies must not be.
                if (p.uklad != Uklad::BezDanych) {
                    for (const auto& domyslny : Domyslne)
                        k << dane + QStringLiteral("/konfiguracja/") + domyslny.first;
                    k << dane + QStringLiteral("/konfiguracja");
                }
            }
            if (p.dom == Dom::BezPrawa)
                k << dom;
            if (p.dom == Dom::KonfiguracjaBezPrawa)
                k << konfiguracjaUzytkownika;
            return k;
        }();
        for (const QString& k : bezZapisu)
            ustawPrawa(k, QFileInfo(k).isDir() ? 0555 : 0444);

        const QString podany = p.dom == Dom::Brak ? QString() : uzytkownik;
        // The temporary folder the program may fall back on is this case's own, open to all.
        const QString tymczasowy = korzen + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(tymczasowy));
        ustawPrawa(tymczasowy, 01777);
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tymczasowy));
        std::optional<Katalogi> wynik = ustalJakoZwyklyUzytkownik(plik, podany);
        if (p.drugiStart && wynik) {
            ASSERT_TRUE(zapiszPlik(konfiguracjaUzytkownika + QStringLiteral("/diz-256.kwr"),
                                   ZmienioneUstawienia));
            ASSERT_TRUE(QFile::remove(konfiguracjaUzytkownika + QStringLiteral("/KonFabr.txt")));
            wynik = ustalJakoZwyklyUzytkownik(plik, podany);
        }
        if (tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
        // So that the temporary folder can go.
        for (const QString& k : bezZapisu)
            ustawPrawa(k, QFileInfo(k).isDir() ? 0755 : 0644);

        ASSERT_TRUE(wynik.has_value());
        EXPECT_EQ(wynik->dane, dane);
        EXPECT_EQ(wynik->tymczasowa, p.praca == Praca::Tymczasowa);
        if (p.praca == Praca::Tymczasowa) {
            // A folder of this run's own, with copies of the defaults only; the user's folder is
            // not there, and the installation is as it was.
            EXPECT_TRUE(wynik->praca.startsWith(tymczasowy + QStringLiteral("/diz256-")))
                << qPrintable(wynik->praca);
            QStringList oczekiwane;
            for (const auto& domyslny : Domyslne)
                oczekiwane << domyslny.first;
            oczekiwane.sort();
            EXPECT_EQ(zawartosc(wynik->praca + QStringLiteral("/konfiguracja")), oczekiwane);
            EXPECT_FALSE(QFileInfo::exists(dom + QStringLiteral("/.local")));
        } else if (p.praca == Praca::PrzyDanych) {
            EXPECT_EQ(wynik->praca, dane);
            if (p.dom == Dom::KonfiguracjaBezPrawa) {
                EXPECT_EQ(zawartosc(konfiguracjaUzytkownika), QStringList());
            } else {
                EXPECT_FALSE(QFileInfo::exists(dom + QStringLiteral("/.local")));
            }
        } else {
            EXPECT_EQ(wynik->praca, uzytkownik);
            QStringList oczekiwane;
            for (const auto& [nazwa, zawartoscDomyslna] : Domyslne) {
                oczekiwane << nazwa;
                const QString kopia = konfiguracjaUzytkownika + QLatin1Char('/') + nazwa;
                const bool zmieniony = p.drugiStart && nazwa == QStringLiteral("diz-256.kwr");
                EXPECT_EQ(czytajPlik(kopia), zmieniony ? ZmienioneUstawienia : zawartoscDomyslna)
                    << qPrintable(nazwa);
                // The copies are the user's to save over.
                EXPECT_TRUE(QFileInfo(kopia).permissions() & QFile::WriteOwner)
                    << qPrintable(nazwa);
            }
            oczekiwane.sort();
            EXPECT_EQ(zawartosc(konfiguracjaUzytkownika), oczekiwane);
            // Only konfiguracja/ is the user's: the sound and the pictures stay where they are.
            EXPECT_EQ(zawartosc(uzytkownik), QStringList{QStringLiteral("konfiguracja")});
        }
        // The shipped data is never touched, and no trial file is left behind.
        if (p.uklad != Uklad::BezDanych) {
            QStringList wKonfiguracji{QStringLiteral("KonFabr.txt"), QStringLiteral("diz-256.kwr"),
                                      QStringLiteral("diz-256.naz")};
            if (p.obce)
                wKonfiguracji << ObceWKonfiguracji;
            wKonfiguracji.sort();
            EXPECT_EQ(zawartosc(dane + QStringLiteral("/konfiguracja")), wKonfiguracji);
            for (const auto& [nazwa, zawartoscDomyslna] : Domyslne)
                EXPECT_EQ(czytajPlik(dane + QStringLiteral("/konfiguracja/") + nazwa),
                          zawartoscDomyslna);
        } else {
            EXPECT_EQ(zawartosc(dane), QStringList());
        }
    }
}

// The user's folder where the XDG rules put it; a relative XDG_DATA_HOME counts for nothing, and a
// user without a home of their own has no folder.
TEST(KatalogUzytkownika, WedlugZasadXdg) {
    const struct {
        const char* xdgDataHome;
        const char* dom;
        const char* katalog;
    } przypadki[] = {
        {"", "/home/jan", "/home/jan/.local/share/DIZ-256"},
        {"/srv/dane", "/home/jan", "/srv/dane/DIZ-256"},
        {"/srv/dane/", "/home/jan", "/srv/dane/DIZ-256"},
        {"dane", "/home/jan", "/home/jan/.local/share/DIZ-256"},
        {"./dane", "/home/jan", "/home/jan/.local/share/DIZ-256"},
        {"~/dane", "/home/jan", "/home/jan/.local/share/DIZ-256"},
        {"/srv/dane", "", "/srv/dane/DIZ-256"},
        {"", "/", "/.local/share/DIZ-256"},
        {"", "", ""},
        {"", "jan", ""},
        {"dane", "", ""},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + p.xdgDataHome + " HOME=" + p.dom);
        EXPECT_EQ(KatalogUzytkownika(QString::fromUtf8(p.xdgDataHome), QString::fromUtf8(p.dom)),
                  QString::fromUtf8(p.katalog));
    }
}

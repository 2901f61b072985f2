// "Za&pisz" in the editor: the save dialog, the settings file and the names file beside it.
// Saves that fail: test_pliki. And " Ustawienia &Inne" with a settings file that is not whole.
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PoleLiczbowe.h"
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/StanowiskoEdytora.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

QByteArray tresc(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

class ZapisUstawienTest : public ::testing::Test, protected StanowiskoEdytora {
protected:
    ZapisUstawienTest() {
        model.ParametryOgolne[8] = 4;
        model.ParametryOgolne[6] = 31;
        for (int i = 1; i <= 16; ++i)
            model.ModulyAlarmowe[i] = model.ModulyWykonawcze[i] = PustyModul;
        model.GrupyStref[2].WGrupie[5] = 1;
        model.Grupy[5].NazwaGrupy = QStringLiteral("Magazyn         ");
        model.NazwyStref[3].ZmianaStrefy = true;
        pokaz({utworzEdytor()});
        edytor->UstawieniaDoEdytora();
    }
};

TEST_F(ZapisUstawienTest, SavesTheSettingsAndTheNamesFileBesideThem) {
    const QString cel = katalog.path() + QStringLiteral("/moje.kwr");
    dialogi.plikiDoZapisu.enqueue(cel);
    QTest::mouseClick(edytor->ZapisUstawien, Qt::LeftButton);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    const OpisDialoguPliku& opis = dialogi.dialogiPlikow[0];
    EXPECT_EQ(opis.katalog, katalog.path() + QStringLiteral("/konfiguracja"));
    EXPECT_EQ(opis.filtr, QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"));
    EXPECT_EQ(opis.nazwa, QStringLiteral("diz-256_0"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());

    Konfiguracja odczytany;
    EXPECT_TRUE(WczytajUstawieniaZPliku(odczytany, cel).pelny());
    EXPECT_EQ(odczytany.ParametryOgolne, model.ParametryOgolne);
    EXPECT_EQ(odczytany.GrupyStref[2].WGrupie[5], 1);
    EXPECT_EQ(tresc(cel).count("\r\n"), 821);

    const QString nazwy = SciezkaNazwPrzyUstawieniach(katalog.path());
    EXPECT_EQ(nazwy, katalog.path() + QStringLiteral("/konfiguracja/nazwystref_32.naz"));
    const QByteArray pierwszeNazwy = tresc(nazwy);
    EXPECT_EQ(pierwszeNazwy.count("\r\n"), 2317);
    EXPECT_TRUE(pierwszeNazwy.contains("5,\"Magazyn\"\r\n"));
    EXPECT_TRUE(model.NazwyStref[3].ZmianaStrefy); // saving changes no flag

    // A second save writes the same names file.
    dialogi.plikiDoZapisu.enqueue(katalog.path() + QStringLiteral("/drugi.kwr"));
    QTest::mouseClick(edytor->ZapisUstawien, Qt::LeftButton);
    EXPECT_EQ(tresc(nazwy), pierwszeNazwy);
}

TEST_F(ZapisUstawienTest, CancelWritesNothing) {
    QTest::mouseClick(edytor->ZapisUstawien, Qt::LeftButton); // no file queued: cancelled
    EXPECT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_FALSE(QFile::exists(SciezkaNazwPrzyUstawieniach(katalog.path())));
}

// ---- " Ustawienia &Inne" ---------------------------------------------------------------------

// The settings of another central: every value differs from the fixture's.
Konfiguracja innaKonfiguracja() {
    Konfiguracja k;
    for (int i = 1; i <= 13; ++i)
        k.ParametryOgolne[i] = static_cast<quint8>(100 + i);
    k.ParametryOgolne[8] = 20;
    for (int i = 1; i <= 16; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    for (int z = 1; z <= LiczbaStref; ++z)
        k.Strefy[z].DefinicjaLinii = static_cast<quint8>(z % 200 + 1);
    for (int z = 1; z <= 21; ++z)
        k.GrupyStref[z].WGrupie[2] = 1;
    return k;
}

// A file that is not whole is loaded as far as it goes, and the user is told how far; one from
// which nothing could be taken changes nothing and is reported as unreadable.
TEST_F(ZapisUstawienTest, OtherSettingsNotReadWholeAreReported) {
    const QList<QByteArray> linie =
        ZawartoscPlikuUstawien(innaKonfiguracja(), {}).split('\n').mid(0, 821);
    const auto zLinii = [](QList<QByteArray> wybrane) { return wybrane.join('\n') + '\n'; };
    QList<QByteArray> zlaLiczba = linie;
    zlaLiczba[399] = "abc"; // line 400, a membership line: not a number
    QList<QByteArray> zaDuzo = linie;
    zaDuzo[9] = "256"; // line 10

    const QString czesciowo =
        QStringLiteral("Plik ustawień został odczytany tylko częściowo: wczytano %1 z 817 "
                       "pozycji.\r\n");
    const QString nieczytelny = QStringLiteral("Nie można odczytać pliku ustawień.\r\n");
    const struct {
        const char* opis;
        std::optional<QByteArray> zawartosc; // none: no file at all
        int wczytane;                        // items that took the file's values
        QString komunikat;                   // without the path
    } przypadki[] = {
        {"caly plik", zLinii(linie), 817, QString()},
        {"300 linii", zLinii(linie.mid(0, 300)), 300, czesciowo.arg(300)},
        {"zla liczba w linii 400", zLinii(zlaLiczba), 399, czesciowo.arg(399)},
        {"256 w linii 10", zLinii(zaDuzo), 9, czesciowo.arg(9)},
        {"pusty plik", QByteArray(), 0, nieczytelny},
        {"brak pliku", std::nullopt, 0, nieczytelny},
    };
    const Konfiguracja przed = model;
    const Konfiguracja inna = innaKonfiguracja();
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        model = przed;
        edytor->UstawieniaDoEdytora();
        dialogi.komunikaty.clear();
        const QString sciezka = katalog.path() + QStringLiteral("/inne.kwr");
        QFile::remove(sciezka);
        if (p.zawartosc) {
            QFile f(sciezka);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*p.zawartosc);
        }
        dialogi.plikiDoOdczytu.enqueue(sciezka);
        QTest::mouseClick(edytor->ComUstInne, Qt::LeftButton);

        EXPECT_EQ(dialogi.komunikaty,
                  p.komunikat.isNull() ? QStringList() : QStringList{p.komunikat + sciezka});
        // What was read stays; the rest keeps its previous value.
        for (int i = 1; i <= 13; ++i)
            EXPECT_EQ(model.ParametryOgolne[i], (i <= p.wczytane ? inna : przed).ParametryOgolne[i])
                << i;
        for (int z = 1; z <= LiczbaStref; ++z)
            ASSERT_EQ(model.Strefy[z].DefinicjaLinii,
                      (49 + z <= p.wczytane ? inna : przed).Strefy[z].DefinicjaLinii)
                << z;
        // The editor shows the model as it now stands.
        EXPECT_EQ(edytor->Ogolne->TLiczStref->text(), QString::number(model.ParametryOgolne[8]));
    }
}

} // namespace

// "Za&pisz" in the editor: the save dialog, the settings file and the names file beside it.
// Saves that fail: test_pliki.
#include "editor/FKonfiguracja.h"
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
        lacze.CzasPytania().start();
    }
};

TEST_F(ZapisUstawienTest, SavesTheSettingsAndTheNamesFileBesideThem) {
    const QString cel = katalog.path() + QStringLiteral("/moje.kwr");
    bool zegarStal = false;
    dialogi.naDialogPliku = [&](const OpisDialoguPliku&) {
        zegarStal = !lacze.CzasPytania().isActive();
    };
    dialogi.plikiDoZapisu.enqueue(cel);
    QTest::mouseClick(edytor->ZapisUstawien, Qt::LeftButton);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    const OpisDialoguPliku& opis = dialogi.dialogiPlikow[0];
    EXPECT_EQ(opis.katalog, katalog.path() + QStringLiteral("/konfiguracja"));
    EXPECT_EQ(opis.filtr, QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"));
    EXPECT_EQ(opis.nazwa, QStringLiteral("diz-256_0"));
    EXPECT_TRUE(zegarStal);
    EXPECT_TRUE(lacze.CzasPytania().isActive());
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
    EXPECT_TRUE(lacze.CzasPytania().isActive());
}

} // namespace

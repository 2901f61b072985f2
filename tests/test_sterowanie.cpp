// The whole configurator on an in-memory line: the poll timer drives the editor's buttons, and
// "&Nadaj" and "&Odczyt" clicked in the editor run their transfers, one conversation at a time.
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PoleLiczbowe.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "model/Teksty.h"
#include "names/KwrNazwy.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/Zrzut.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SterowanieTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        QFile plik(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write("\"1\"\r\n");
        plik.close();
        Srodowisko s;
        s.KatalogProgramu = katalog.path();
        s.dialogi = &dialogi;
        s.zegar = &zegar;
        s.nowyPort = [this] {
            auto p = std::make_unique<PortPamieciowy>();
            port = p.get();
            p->naZapis = [this](const QByteArray& d) { centrala(d); };
            return p;
        };
        s.przygotujDrukarke = [] { return true; };
        s.grajDzwiek = [](const QString&) {};
        s.zakonczProces = [] {};
        a = std::make_unique<Aplikacja>(s);
        a->Main();
        e = a->fKonfiguracja();
    }

    // The central: frames gathered from the byte stream and answered as its mode says.
    void centrala(const QByteArray& dane) {
        strumien += dane;
        while (strumien.size() >= 2) {
            if (quint8(strumien[0]) != 255) {
                strumien.remove(0, 1);
                continue;
            }
            const int dl = EmulatorCentrali::dlugoscRamki(quint8(strumien[1]));
            if (dl == 0 || strumien.size() < dl)
                return;
            const QByteArray ramka = strumien.left(dl);
            strumien.remove(0, dl);
            const quint8 kod = quint8(ramka[1]);
            kody << kod;
            if (naRamke)
                naRamke(kod);
            if (milczy)
                continue;
            if (kod == RozkazPytanie) {
                const char stan = pobieranie ? char(64) : char(32);
                port->nadaj(QByteArray() + char(255) + char(34) + char(255) + stan);
            } else if (kod == RozkazNumerCentrali) {
                port->nadaj(QByteArray("\xff" "0042" "\x24\x00", 7));
            } else if (kod == RozkazOdczytKonfiguracji) {
                port->nadaj(zrzut);
            } else if (kod >= 48 && kod <= 57) {
                port->nadaj(QByteArray() + char(255) + char(kod));
            }
        }
    }

    void tyknij() {
        ASSERT_TRUE(a->portyZegary()->CzasPytania.isActive());
        // What the timer does each second.
        QMetaObject::invokeMethod(&a->portyZegary()->CzasPytania, "timeout", Qt::DirectConnection);
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    PortPamieciowy* port = nullptr;
    std::unique_ptr<Aplikacja> a;
    FKonfiguracja* e = nullptr;
    QByteArray strumien, zrzut;
    QList<quint8> kody;
    bool pobieranie = false, milczy = false;
    std::function<void(quint8)> naRamke;
};

TEST_F(SterowanieTest, PollTicksDecideTheTransferButtons) {
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    pobieranie = true;
    tyknij();
    EXPECT_TRUE(e->ComOdczKonfig->isEnabled());
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Centrala nr 0042 jest gotowa do zmian konfiguracji"));
    // No answer at all: the buttons keep their state.
    milczy = true;
    tyknij();
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Brak łączności z centralą"));
    milczy = false;
    pobieranie = false;
    tyknij();
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
}

TEST_F(SterowanieTest, NadajDownloadsWithItsButtonsHeld) {
    pobieranie = true;
    tyknij();
    kody.clear();
    QMap<QString, bool> wTrakcie;
    naRamke = [&](quint8 kod) {
        if (kod != RozkazParametry)
            return;
        wTrakcie[QStringLiteral("odczyt")] = e->ComOdczKonfig->isEnabled();
        wTrakcie[QStringLiteral("fabryczne")] = e->ComUstFabryczne->isEnabled();
        wTrakcie[QStringLiteral("nadaj")] = e->ComWysKonfig->isEnabled();
        wTrakcie[QStringLiteral("zapisz")] = e->ZapisUstawien->isEnabled();
        wTrakcie[QStringLiteral("inne")] = e->ComUstInne->isEnabled();
        wTrakcie[QStringLiteral("zegar")] = a->portyZegary()->CzasPytania.isActive();
        wTrakcie[QStringLiteral("tryb3")] = a->lacze()->S.TrybNadawania == 3;
    };
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    EXPECT_EQ(kody.size(), 51);
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("odczyt")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("fabryczne")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("nadaj")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("zapisz")));
    EXPECT_TRUE(wTrakcie.value(QStringLiteral("inne")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("zegar")));
    EXPECT_TRUE(wTrakcie.value(QStringLiteral("tryb3")));
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(e->LProc->text(), QStringLiteral(" 100%"));
    for (QPushButton* p : {e->ComOdczKonfig, e->ComUstFabryczne, e->ComWysKonfig, e->ZapisUstawien})
        EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(a->portyZegary()->CzasPytania.isActive());
    EXPECT_EQ(a->lacze()->S.TrybNadawania, 0);
}

TEST_F(SterowanieTest, OdczytShowsTheCentralsConfigurationEverywhere) {
    Konfiguracja wzor;
    wzor.ParametryOgolne[8] = 33;
    for (int i = 1; i <= 16; ++i)
        wzor.ModulyAlarmowe[i] = wzor.ModulyWykonawcze[i] = PustyModul;
    wzor.ModulyAlarmowe[1] = 7;
    wzor.NazwyStref[2].NazwaStrefy = UstawDlugosc(QStringLiteral("Biuro zarządu"), 40);
    wzor.Grupy[1].NazwaGrupy = UstawDlugosc(QStringLiteral("Parter"), 16);
    zrzut = ZrzutZModelu(wzor);
    a->model.NazwyStref[2].ZmianaStrefy = true; // change flags stay as they were
    pobieranie = true;
    tyknij();
    QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
    EXPECT_TRUE(e->LTyt->text().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")));
    EXPECT_EQ(a->model.liczbaStref(), 33);
    EXPECT_EQ(e->Ogolne->TLiczStref->text(), QStringLiteral("33"));
    EXPECT_TRUE(a->model.Strefy[8].ModulAlarmowy);
    EXPECT_EQ(ObetnijSpacje(a->model.NazwyStref[2].NazwaStrefy), QStringLiteral("Biuro zarządu"));
    EXPECT_EQ(a->kwrNazwy()->GridNazwyStref->item(0, 5)->text(), QStringLiteral("Biuro zarządu"));
    // (the grid's first row under its header holds zone records 1 and 2)
    EXPECT_EQ(a->kwrNazwy()->GridNazwGrup->item(0, 1)->text(), QStringLiteral("Parter"));
    EXPECT_TRUE(a->model.NazwyStref[2].ZmianaStrefy);
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    for (QPushButton* p : {e->ComUstFabryczne, e->ComWydruk, e->ComUstInne, e->ZapisUstawien})
        EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(a->portyZegary()->CzasPytania.isActive());
}

TEST_F(SterowanieTest, AClickDuringAPollWaitsForThePollToEnd) {
    pobieranie = true;
    tyknij();
    kody.clear();
    // The central falls silent: the poll waits three seconds, and the click comes in the middle.
    milczy = true;
    zegar.zaplanuj(zegar.teraz() + 1500, [this] {
        milczy = false;
        e->ComWysKonfig->click();
    });
    tyknij();
    ASSERT_GE(kody.size(), 2);
    // The poll's own frames first, then the download's 51, never mixed.
    int pytan = 0;
    while (pytan < kody.size() && kody[pytan] == RozkazPytanie)
        ++pytan;
    EXPECT_GE(pytan, 2);
    EXPECT_EQ(kody.size() - pytan, 51);
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
}

} // namespace

// The whole configurator on an in-memory line: the poll timer drives the editor's buttons, and
// "&Nadaj" and "&Odczyt" clicked in the editor run their transfers, one conversation at a time.
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PanelePrzelacznikow.h"
#include "editor/PoleLiczbowe.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "model/Teksty.h"
#include "names/KwrNazwy.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "terminal/OpcjeTerminala.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/Zrzut.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SterowanieTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_unique<Aplikacja>(
            SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar, [this] {
                auto p = std::make_unique<PortPamieciowy>();
                port = p.get();
                p->naZapis = [this](const QByteArray& d) { centrala(d); };
                return p;
            }));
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
    // A screen reader reads the status line as the poll wrote it.
    QAccessibleInterface* stan = QAccessible::queryAccessibleInterface(e->LTyt);
    ASSERT_NE(stan, nullptr);
    EXPECT_EQ(stan->text(QAccessible::Name), e->LTyt->text());
    EXPECT_EQ(stan->text(QAccessible::Description), QStringLiteral("Stan łącza"));
    // No answer at all: the buttons keep their state.
    milczy = true;
    tyknij();
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_EQ(stan->text(QAccessible::Name), QStringLiteral("Brak łączności z centralą"));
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
        wTrakcie[QStringLiteral("wydruk")] = e->ComWydruk->isEnabled();
        // The panels' controls are off; the panels and their captions stay as they are.
        wTrakcie[QStringLiteral("panele")] =
            e->Ogolne->TLiczStref->isEnabled() || e->Kody->KodA[3]->isEnabled();
        wTrakcie[QStringLiteral("kwr")] = a->kwrNazwy()->NadajStrefy->isEnabled();
        wTrakcie[QStringLiteral("zegar")] = a->portyZegary()->CzasPytania.isActive();
        wTrakcie[QStringLiteral("tryb3")] = a->lacze()->S.TrybNadawania == 3;
    };
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    EXPECT_EQ(kody.size(), 51);
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("odczyt")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("fabryczne")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("nadaj")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("zapisz")));
    // Nothing may change the model whose frames are going out, nor start another conversation.
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("inne")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("wydruk")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("panele")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("kwr")));
    EXPECT_FALSE(wTrakcie.value(QStringLiteral("zegar")));
    EXPECT_TRUE(wTrakcie.value(QStringLiteral("tryb3")));
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(e->LProc->text(), QStringLiteral(" 100%"));
    for (QPushButton* p : {e->ComOdczKonfig, e->ComUstFabryczne, e->ComWysKonfig, e->ZapisUstawien,
                           e->ComUstInne, e->ComWydruk, a->kwrNazwy()->NadajStrefy})
        EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(e->Ogolne->isEnabled());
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

// A click during the poll's wait is seen to be taken (the buttons go off), runs after the poll
// only when the poll found the download mode, and a second click does not replace it.
TEST_F(SterowanieTest, AClickDuringAPollRunsOnlyIfThePollStillAllowsIt) {
    struct Przypadek {
        const char* opis;
        bool porownanie;         // the click is "Porównaj z centralą", not "&Nadaj"
        bool gotowaPoKliknieciu; // the poll's answer once the click is in
        int ramekNadawania;      // download frames sent after the poll
        int odczytow;            // read requests sent after the poll
    };
    const Przypadek przypadki[] = {
        {"still in download mode", false, true, 51, 0},
        {"left download mode", false, false, 0, 0},
        {"a comparison, still in download mode", true, true, 0, 1},
        {"a comparison, left download mode", true, false, 0, 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        pobieranie = true;
        milczy = false;
        tyknij();
        ASSERT_TRUE(e->ComWysKonfig->isEnabled());
        kody.clear();
        QMap<QString, bool> wTrakcie;
        // The central goes silent for the first try; the clicks come inside the poll's wait.
        milczy = true;
        zegar.zaplanuj(zegar.teraz() + 500, [&] {
            if (p.porownanie)
                a->kwr()->MenuPorownajZCentrala->trigger();
            else
                e->ComWysKonfig->click();
            wTrakcie[QStringLiteral("czeka")] = a->sterowanie()->czekaNaPytanie();
            wTrakcie[QStringLiteral("nadaj")] = e->ComWysKonfig->isEnabled();
            wTrakcie[QStringLiteral("odczyt")] = e->ComOdczKonfig->isEnabled();
            wTrakcie[QStringLiteral("kwr")] = a->kwrNazwy()->NadajStrefy->isEnabled();
            // A second click finds the buttons off; a call that comes anyway is not kept.
            QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
            a->sterowanie()->OdczytajKonfiguracje();
            milczy = false;
            pobieranie = p.gotowaPoKliknieciu;
        });
        tyknij();
        EXPECT_TRUE(wTrakcie.value(QStringLiteral("czeka")));
        EXPECT_FALSE(wTrakcie.value(QStringLiteral("nadaj")));
        EXPECT_FALSE(wTrakcie.value(QStringLiteral("odczyt")));
        EXPECT_FALSE(wTrakcie.value(QStringLiteral("kwr")));
        EXPECT_FALSE(a->sterowanie()->czekaNaPytanie());
        EXPECT_EQ(kody.count(RozkazParametry), p.ramekNadawania ? 1 : 0);
        EXPECT_EQ(kody.count(RozkazOdczytKonfiguracji), p.odczytow);
        int nadawania = 0;
        for (quint8 k : kody)
            nadawania += k >= RozkazParametry && k <= RozkazGrupy;
        EXPECT_EQ(nadawania, p.ramekNadawania);
        // A "Porównaj z centralą" that is off says why.
        if (!a->kwr()->MenuPorownajZCentrala->isEnabled())
            EXPECT_EQ(a->kwr()->MenuPorownajZCentrala->toolTip(),
                      PodpowiedzPorownaniaBezGotowosci);
        // The buttons show the poll's answer (after a read they wait for the next poll); the
        // status line says why nothing was sent.
        EXPECT_EQ(e->ComWysKonfig->isEnabled(), p.gotowaPoKliknieciu && p.odczytow == 0);
        EXPECT_TRUE(a->kwrNazwy()->NadajStrefy->isEnabled());
        if (!p.gotowaPoKliknieciu)
            EXPECT_EQ(e->LTyt->text(),
                      QStringLiteral("Centrala nr 0042 nie jest w opcji Downloadingu"));
        dialogi.komunikaty.clear();
    }
}

// During a names run and a terminal run no other conversation can be started: the buttons are
// off, and nothing clicked meanwhile runs after the run.
TEST_F(SterowanieTest, NothingElseStartsWhileNamesGoOut) {
    pobieranie = true;
    tyknij();
    ASSERT_TRUE(e->ComWysKonfig->isEnabled());
    kody.clear();
    QMap<QString, bool> wTrakcie;
    bool kliknieto = false;
    QString podpisDostepny;
    naRamke = [&](quint8 kod) {
        if (kod != RozkazNazwaStrefy || kliknieto)
            return;
        kliknieto = true;
        // A screen reader hears the window's caption as the run rewrites it.
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(a->kwrNazwy()))
            podpisDostepny = i->text(QAccessible::Name);
        wTrakcie[QStringLiteral("nadaj")] = e->ComWysKonfig->isEnabled();
        wTrakcie[QStringLiteral("odczyt")] = e->ComOdczKonfig->isEnabled();
        wTrakcie[QStringLiteral("kwr")] = a->kwrNazwy()->NadajStrefy->isEnabled();
        wTrakcie[QStringLiteral("trm")] = a->kwrNazwy()->NadajDoTerminala->isEnabled();
        wTrakcie[QStringLiteral("start")] =
            a->kwrNazwy()->OpcjeTerminala->StartNadawania->isEnabled();
        QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
        QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
        a->sterowanie()->NadajKonfiguracje();
        a->sterowanie()->NadajDoTerminala();
    };
    a->kwr()->MenuNazwy->trigger();
    QTest::mouseClick(a->kwrNazwy()->NadajStrefy, Qt::LeftButton);
    ASSERT_TRUE(kliknieto);
    EXPECT_EQ(podpisDostepny, QStringLiteral("Trwa nadawanie. Proszę czekać."));
    for (const char* przycisk : {"nadaj", "odczyt", "kwr", "trm", "start"})
        EXPECT_FALSE(wTrakcie.value(QLatin1String(przycisk))) << przycisk;
    EXPECT_EQ(kody.count(RozkazNazwaStrefy), 254);
    EXPECT_EQ(kody.count(RozkazParametry), 0);
    EXPECT_EQ(kody.count(RozkazOdczytKonfiguracji), 0);
    // Back as they were; the next poll decides again.
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    EXPECT_TRUE(a->kwrNazwy()->NadajStrefy->isEnabled());
    EXPECT_TRUE(a->kwrNazwy()->NadajDoTerminala->isEnabled());
    naRamke = nullptr;
    kody.clear();
    tyknij();
    EXPECT_EQ(kody, QList<quint8>{RozkazPytanie});
}

// Nothing replaces or edits the model while its frames go out: a load, a switch, a field step,
// a module click and the names files are all off, and the central gets the configuration of the
// click whole.
TEST_F(SterowanieTest, NothingChangesTheModelDuringADownload) {
    QFile inny(katalog.path() + QStringLiteral("/inne.kwr"));
    ASSERT_TRUE(inny.open(QIODevice::WriteOnly));
    for (int i = 0; i < 817; ++i)
        inny.write(i == 3 ? "255\r\n" : "7\r\n");
    inny.close();
    a->model.ParametryOgolne[8] = 10;
    a->model.ParametryOgolne[4] = 0;
    e->UstawieniaDoEdytora();
    pobieranie = true;
    tyknij();
    QByteArray parametry;
    int linii = 0;
    bool proba = false;
    port->naZapis = [&](const QByteArray& d) {
        centrala(d);
        // Halfway through the line definitions the user tries everything that would change the
        // model.
        if (kody.count(RozkazDefinicjeLinii) == 8 && !proba) {
            proba = true;
            dialogi.plikiDoOdczytu.enqueue(inny.fileName());
            QTest::mouseClick(e->ComUstInne, Qt::LeftButton);
            QTest::mouseClick(e->ComUstFabryczne, Qt::LeftButton);
            QTest::mouseClick(e->ComWydruk, Qt::LeftButton);
            QTest::mouseClick(e->Kody->KodA[0], Qt::LeftButton);
            QTest::mouseClick(e->Ogolne->TLiczStref, Qt::LeftButton);
            QTest::keyClick(e->Ogolne->TLiczStref, Qt::Key_Up);
            QTest::mouseClick(a->kwrNazwy()->Odczyt, Qt::LeftButton);
            linii = kody.count(RozkazDefinicjeLinii);
        }
    };
    const Konfiguracja przed = a->model;
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    ASSERT_TRUE(proba);
    EXPECT_EQ(linii, 8);
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_TRUE(dialogi.dialogiPlikow.isEmpty()) << "a file dialog opened during the download";
    EXPECT_EQ(a->model.ParametryOgolne, przed.ParametryOgolne);
    for (int z = 1; z <= LiczbaStref; ++z)
        ASSERT_EQ(a->model.Strefy[z].DefinicjaLinii, przed.Strefy[z].DefinicjaLinii) << z;
    // Afterwards every control is back and works.
    for (QWidget* w : std::initializer_list<QWidget*>{e->ComUstInne, e->ComUstFabryczne,
                                                      e->ComWydruk, e->ZapisUstawien, e->Ogolne,
                                                      e->Kody, a->kwrNazwy()->Odczyt})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(e->Kody->KodA[0], Qt::LeftButton);
    EXPECT_EQ(a->model.ParametryOgolne[4], 1);
}

// The read-back replaces the configuration and the names: nothing edits them meanwhile, and a
// name being typed is not left open to be confirmed into the replaced records.
TEST_F(SterowanieTest, NothingChangesTheModelDuringARead) {
    Konfiguracja wzor;
    wzor.ParametryOgolne[8] = 12;
    wzor.ParametryOgolne[4] = 0x40;
    for (int i = 1; i <= 16; ++i)
        wzor.ModulyAlarmowe[i] = wzor.ModulyWykonawcze[i] = PustyModul;
    wzor.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("Wejście"), 40);
    zrzut = ZrzutZModelu(wzor);
    pobieranie = true;
    tyknij();
    KwrNazwy* n = a->kwrNazwy();
    a->kwr()->MenuNazwy->trigger();
    n->GridNazwyStref->setCurrentCell(0, 2);
    emit n->GridNazwyStref->cellClicked(0, 2);
    ASSERT_TRUE(n->Nazwa->isVisible());
    QMap<QString, bool> wTrakcie;
    port->naZapis = [&](const QByteArray& d) {
        centrala(d);
        if (kody.value(kody.size() - 1) != RozkazOdczytKonfiguracji)
            return;
        // The dump is on its way: the user tries to edit.
        QTimer::singleShot(0, [&] {
            wTrakcie[QStringLiteral("nazwa")] = n->Nazwa->isVisible();
            wTrakcie[QStringLiteral("siatka")] = n->GridNazwyStref->isEnabled();
            wTrakcie[QStringLiteral("grupy")] = n->GridNazwGrup->isEnabled();
            wTrakcie[QStringLiteral("panele")] = e->Kody->KodA[3]->isEnabled();
            wTrakcie[QStringLiteral("kwr")] = n->NadajStrefy->isEnabled();
            QTest::mouseClick(e->Kody->KodA[3], Qt::LeftButton);
        });
    };
    a->kwr()->MenuKonfiguracja->trigger();
    QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
    ASSERT_FALSE(wTrakcie.isEmpty());
    for (const char* co : {"nazwa", "siatka", "grupy", "panele", "kwr"})
        EXPECT_FALSE(wTrakcie.value(QLatin1String(co))) << co;
    EXPECT_TRUE(
        e->LTyt->text().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")));
    EXPECT_EQ(a->model.ParametryOgolne[4], 0x40);
    EXPECT_EQ(ObetnijSpacje(a->model.NazwyStref[1].NazwaStrefy), QStringLiteral("Wejście"));
    EXPECT_TRUE(n->GridNazwyStref->isEnabled());
    EXPECT_TRUE(e->Kody->isEnabled());
    EXPECT_TRUE(n->NadajStrefy->isEnabled());
}

} // namespace

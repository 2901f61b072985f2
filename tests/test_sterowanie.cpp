// The whole configurator on an in-memory line: the engine's polls drive the editor's buttons,
// "&Nadaj" and "&Odczyt" clicked in the editor run their transfers on the engine's thread, one
// conversation at a time, and the windows stay live meanwhile: a conversation stopped at a gate
// lets the test look at them and click.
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
#include "wspolne/Bramka.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/Zrzut.h"

#include <QAbstractButton>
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
        petlePrzed = PetleWWatkuGlownym();
        Srodowisko s =
            SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar, [this] {
                auto p = std::make_unique<PortPamieciowy>();
                port = p.get();
                p->otwieranieUdaSie = otwieranieUdaSie;
                // On the engine's thread: the central answers each write at once.
                p->naZapis = [this](const QByteArray& d) {
                    if (naZapis)
                        naZapis(d);
                    else
                        centrala(d);
                };
                return p;
            });
        // The test polls when it chooses, and reconnects when it chooses (wznowTeraz).
        s.pytanieCoSekunde = false;
        s.urzadzenieIstnieje = [](const QString&) { return true; };
        s.zakonczProces = [this] { ++zakonczen; };
        s.KatalogDanych = katalogDanych;
        a = std::make_unique<Aplikacja>(std::move(s));
        a->Main();
        ASSERT_TRUE(CzekajNaSilnik(*a->silnik()));
        ASSERT_TRUE(a->uruchomiona());
        e = a->fKonfiguracja();
    }
    void TearDown() override {
        // Nothing of a conversation may have waited on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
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

    // What the poll timer does each second.
    void tyknij() {
        a->silnik()->pytajTeraz();
        czekaj();
    }
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(*a->silnik())); }
    // The conversation stops at the n-th frame of this command (counted from now), once.
    void stojPrzy(Bramka& bramka, quint8 rozkaz, int ktora = 1) {
        auto licznik = std::make_shared<int>(0);
        naRamke = [&bramka, rozkaz, ktora, licznik](quint8 kod) {
            if (kod == rozkaz && ++*licznik == ktora)
                bramka.stoj();
        };
    }
    // The cable pulled: on the engine's thread, which owns the port.
    void zerwij() {
        a->silnik()->zlec(Rozmowa::Brak, [this](KontekstRozmowy&) { port->zerwij(); });
        czekaj();
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    PortPamieciowy* port = nullptr;
    std::unique_ptr<Aplikacja> a;
    FKonfiguracja* e = nullptr;
    QByteArray strumien, zrzut;
    QList<quint8> kody;
    std::atomic<bool> pobieranie{false}, milczy{false};
    std::function<void(quint8)> naRamke; // on the engine's thread
    std::function<void(const QByteArray&)> naZapis; // instead of the central
    bool otwieranieUdaSie = true;
    QString katalogDanych; // what the program ships; empty: beside its files, as in the build
    int zakonczen = 0;
    int petlePrzed = 0;
};


TEST_F(SterowanieTest, PollsDecideTheTransferButtons) {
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
    // No answer at all: nothing can go to the central, and its buttons say so.
    milczy = true;
    tyknij();
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(a->kwr()->MenuPorownajZCentrala->isEnabled());
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_EQ(stan->text(QAccessible::Name), QStringLiteral("Brak łączności z centralą"));
    milczy = false;
    tyknij();
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    pobieranie = false;
    tyknij();
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
}

TEST_F(SterowanieTest, NadajDownloadsWhatTheClickSawWithItsButtonsHeld) {
    pobieranie = true;
    tyknij();
    kody.clear();
    Bramka bramka;
    stojPrzy(bramka, RozkazParametry);
    a->model.ParametryOgolne[1] = 17;
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    // The click is seen to be taken at once.
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    ASSERT_TRUE(bramka.czekajNaPostoj());
    // The first frame is on the line; the windows are live and say what runs.
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Trwa nadawanie konfiguracji do centrali KWR "));
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    EXPECT_FALSE(e->ComUstFabryczne->isEnabled());
    EXPECT_FALSE(e->ComUstInne->isEnabled());
    EXPECT_FALSE(e->Ogolne->TLiczStref->isEnabled());
    EXPECT_FALSE(e->Kody->KodA[3]->isEnabled());
    EXPECT_FALSE(a->kwrNazwy()->NadajStrefy->isEnabled());
    // Saving and printing only read the model: they stay on, and the download does not care.
    EXPECT_TRUE(e->ZapisUstawien->isEnabled());
    EXPECT_TRUE(e->ComWydruk->isEnabled());
    // What goes out was fixed by the click.
    a->model.ParametryOgolne[1] = 99;
    bramka.pusc();
    czekaj();
    EXPECT_EQ(kody.size(), 51);
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(e->LProc->text(), QStringLiteral(" 100%"));
    const QByteArray parametry = port->zapisane.mid(port->zapisane.indexOf("\xff\x32"), 16);
    EXPECT_EQ(quint8(parametry[3]), 17);
    for (QPushButton* p : {e->ComOdczKonfig, e->ComUstFabryczne, e->ComWysKonfig, e->ZapisUstawien,
                           e->ComUstInne, e->ComWydruk, a->kwrNazwy()->NadajStrefy})
        EXPECT_TRUE(p->isEnabled()) << p->objectName().toStdString();
    EXPECT_TRUE(e->Ogolne->TLiczStref->isEnabled());
    // Journalled, with the snapshot of what was sent.
    const QList<WpisDziennika> wpisy = CzytajDziennik(a->sciezkaDziennika());
    ASSERT_EQ(wpisy.size(), 1);
    EXPECT_EQ(wpisy[0].numerCentrali, QStringLiteral("0042"));
    EXPECT_FALSE(wpisy[0].migawka.isEmpty());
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
    czekaj();
    EXPECT_TRUE(e->LTyt->text().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")));
    EXPECT_EQ(a->model.liczbaStref(), 33);
    EXPECT_EQ(e->Ogolne->TLiczStref->text(), QStringLiteral("33"));
    EXPECT_TRUE(a->model.Strefy[8].ModulAlarmowy);
    EXPECT_EQ(ObetnijSpacje(a->model.NazwyStref[2].NazwaStrefy), QStringLiteral("Biuro zarządu"));
    EXPECT_EQ(a->kwrNazwy()->GridNazwyStref->item(0, 5)->text(), QStringLiteral("Biuro zarządu"));
    // (the grid's first row under its header holds zone records 1 and 2)
    EXPECT_EQ(a->kwrNazwy()->GridNazwGrup->item(0, 1)->text(), QStringLiteral("Parter"));
    EXPECT_TRUE(a->model.NazwyStref[2].ZmianaStrefy);
    // After a read the buttons wait for the next poll to find the download mode again.
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    for (QPushButton* p : {e->ComUstFabryczne, e->ComWydruk, e->ComUstInne, e->ZapisUstawien})
        EXPECT_TRUE(p->isEnabled());
    tyknij();
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
}

// A click while a poll waits for its answer is kept behind the poll, and the controls show at
// once that it was taken. It runs when the poll ends; when the poll no longer finds the download
// mode it does not run, and the user is told so: a click never vanishes.
TEST_F(SterowanieTest, AClickDuringAPollRunsAfterItOrIsToldWhyNot) {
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
    zrzut = ZrzutZModelu(a->model);
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        pobieranie = true;
        tyknij();
        ASSERT_TRUE(e->ComWysKonfig->isEnabled());
        kody.clear();
        dialogi.komunikaty.clear();
        Bramka bramka;
        stojPrzy(bramka, RozkazPytanie);
        a->silnik()->pytajTeraz();
        ASSERT_TRUE(bramka.czekajNaPostoj());
        // The poll is waiting for its answer: the buttons are on, the click is taken.
        ASSERT_TRUE(e->ComWysKonfig->isEnabled());
        if (p.porownanie)
            a->kwr()->MenuPorownajZCentrala->trigger();
        else
            e->ComWysKonfig->click();
        EXPECT_FALSE(e->ComWysKonfig->isEnabled());
        EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
        EXPECT_FALSE(a->kwrNazwy()->NadajStrefy->isEnabled());
        // A second click finds the buttons off.
        QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
        pobieranie = p.gotowaPoKliknieciu;
        bramka.pusc();
        czekaj();
        naRamke = nullptr;
        EXPECT_EQ(kody.count(RozkazOdczytKonfiguracji), p.odczytow);
        int nadawania = 0;
        for (quint8 k : kody)
            nadawania += k >= RozkazParametry && k <= RozkazGrupy;
        EXPECT_EQ(nadawania, p.ramekNadawania);
        // The poll's own frames first, never mixed with the transfer's.
        EXPECT_EQ(kody.value(0), RozkazPytanie);
        if (!p.gotowaPoKliknieciu) {
            ASSERT_EQ(dialogi.komunikaty.size(), 1);
            EXPECT_TRUE(dialogi.komunikaty[0].contains(
                QStringLiteral("centrala nie jest w opcji Downloadingu")));
            EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("Nic nie zostało wysłane")));
            EXPECT_EQ(a->kwr()->MenuPorownajZCentrala->toolTip(),
                      PodpowiedzPorownaniaBezGotowosci);
        } else {
            EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        }
        EXPECT_TRUE(a->kwrNazwy()->NadajStrefy->isEnabled());
    }
}

// During a names run no other conversation can be started: the buttons are off, and nothing
// clicked meanwhile runs after the run.
TEST_F(SterowanieTest, NothingElseStartsWhileNamesGoOut) {
    pobieranie = true;
    tyknij();
    ASSERT_TRUE(e->ComWysKonfig->isEnabled());
    kody.clear();
    Bramka bramka;
    stojPrzy(bramka, RozkazNazwaStrefy);
    a->kwr()->MenuNazwy->trigger();
    QTest::mouseClick(a->kwrNazwy()->NadajStrefy, Qt::LeftButton);
    ASSERT_TRUE(bramka.czekajNaPostoj());
    // A screen reader hears the window's caption as the run rewrites it.
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(a->kwrNazwy());
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Trwa nadawanie. Proszę czekać."));
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(a->kwrNazwy()->NadajStrefy->isEnabled());
    EXPECT_FALSE(a->kwrNazwy()->NadajDoTerminala->isEnabled());
    EXPECT_FALSE(a->kwrNazwy()->OpcjeTerminala->StartNadawania->isEnabled());
    EXPECT_FALSE(a->kwrNazwy()->GridNazwyStref->isEnabled());
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
    bramka.pusc();
    czekaj();
    EXPECT_EQ(kody.count(RozkazNazwaStrefy), 254);
    EXPECT_EQ(kody.count(RozkazParametry), 0);
    EXPECT_EQ(kody.count(RozkazOdczytKonfiguracji), 0);
    // Back as they were.
    EXPECT_TRUE(e->ComWysKonfig->isEnabled());
    EXPECT_TRUE(a->kwrNazwy()->NadajStrefy->isEnabled());
    EXPECT_TRUE(a->kwrNazwy()->NadajDoTerminala->isEnabled());
    EXPECT_TRUE(a->kwrNazwy()->GridNazwyStref->isEnabled());
    EXPECT_EQ(a->kwrNazwy()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
    naRamke = nullptr;
    kody.clear();
    tyknij();
    EXPECT_EQ(kody, QList<quint8>{RozkazPytanie});
}

// Nothing replaces or edits the model while a download stands half-way, and the central gets
// the configuration of the click whole.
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
    Bramka bramka;
    stojPrzy(bramka, RozkazDefinicjeLinii, 8);
    const Konfiguracja przed = a->model;
    QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton);
    ASSERT_TRUE(bramka.czekajNaPostoj());
    dialogi.plikiDoOdczytu.enqueue(inny.fileName());
    QTest::mouseClick(e->ComUstInne, Qt::LeftButton);
    QTest::mouseClick(e->ComUstFabryczne, Qt::LeftButton);
    QTest::mouseClick(e->Kody->KodA[0], Qt::LeftButton);
    QTest::mouseClick(e->Ogolne->TLiczStref, Qt::LeftButton);
    QTest::keyClick(e->Ogolne->TLiczStref, Qt::Key_Up);
    QTest::mouseClick(a->kwrNazwy()->Odczyt, Qt::LeftButton);
    bramka.pusc();
    czekaj();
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
    Bramka bramka;
    stojPrzy(bramka, RozkazOdczytKonfiguracji);
    a->kwr()->MenuKonfiguracja->trigger();
    QTest::mouseClick(e->ComOdczKonfig, Qt::LeftButton);
    ASSERT_TRUE(bramka.czekajNaPostoj());
    EXPECT_FALSE(n->Nazwa->isVisible());
    EXPECT_FALSE(n->GridNazwyStref->isEnabled());
    EXPECT_FALSE(n->GridNazwGrup->isEnabled());
    EXPECT_FALSE(e->Kody->KodA[3]->isEnabled());
    EXPECT_FALSE(n->NadajStrefy->isEnabled());
    QTest::mouseClick(e->Kody->KodA[3], Qt::LeftButton);
    bramka.pusc();
    czekaj();
    EXPECT_TRUE(
        e->LTyt->text().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")));
    EXPECT_EQ(a->model.ParametryOgolne[4], 0x40);
    EXPECT_EQ(ObetnijSpacje(a->model.NazwyStref[1].NazwaStrefy), QStringLiteral("Wejście"));
    EXPECT_TRUE(n->GridNazwyStref->isEnabled());
    EXPECT_TRUE(e->Kody->isEnabled());
    EXPECT_TRUE(n->NadajStrefy->isEnabled());
}

// A modal dialog opened while a poll waits for its answer neither holds the poll up nor changes
// what a "Nadaj" clicked just before it sends: the dialog runs on the windows' thread, the
// conversation on the engine's.
TEST_F(SterowanieTest, ADialogOpenedDuringAPollChangesNothingOfAQueuedDownload) {
    QFile inny(katalog.path() + QStringLiteral("/inne.kwr"));
    ASSERT_TRUE(inny.open(QIODevice::WriteOnly));
    for (int i = 0; i < 817; ++i)
        inny.write(i == 0 ? "99\r\n" : "7\r\n");
    inny.close();
    a->model.ParametryOgolne[1] = 5;
    pobieranie = true;
    tyknij();
    kody.clear();
    Bramka bramka;
    stojPrzy(bramka, RozkazPytanie);
    a->silnik()->pytajTeraz();
    ASSERT_TRUE(bramka.czekajNaPostoj());
    e->ComWysKonfig->click();
    // "Ustawienia Inne" loads another file into the editor: a change of the model the click did
    // not see. It is off while the download waits; called anyway, it is not part of it.
    bool wDialogu = false;
    dialogi.naDialogPliku = [&](const OpisDialoguPliku&) {
        wDialogu = true;
        // The engine is not held up by a dialog: the poll ends and the download runs meanwhile.
        bramka.pusc();
        ASSERT_TRUE(CzekajNaSilnik(*a->silnik()));
    };
    dialogi.plikiDoOdczytu.enqueue(inny.fileName());
    e->UstawieniaInne();
    EXPECT_TRUE(wDialogu);
    czekaj();
    EXPECT_EQ(a->model.ParametryOgolne[1], 99);
    // The central got the model of the click.
    const int start = int(port->zapisane.indexOf(QByteArray("\xff\x32\x00", 3)));
    ASSERT_GE(start, 0);
    EXPECT_EQ(quint8(port->zapisane[start + 3]), 5);
    EXPECT_EQ(kody.count(RozkazParametry), 1);
}

// A download that failed before the central acknowledged anything does not say the central took
// part of it.
TEST_F(SterowanieTest, AFailureBeforeAnyAcknowledgementSaysNothingWasTaken) {
    pobieranie = true;
    tyknij();
    dialogi.komunikaty.clear();
    // The central goes silent right after the poll.
    milczy = true;
    e->ComWysKonfig->click();
    czekaj();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_FALSE(dialogi.komunikaty[0].contains(QStringLiteral("przyjęła tylko część")));
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("nie potwierdziła żadnej ramki")));
    milczy = false;
    tyknij();
    // One acknowledged frame and then silence: part of it is in the central.
    dialogi.komunikaty.clear();
    int ramek = 0;
    naRamke = [&](quint8 kod) {
        if (kod >= RozkazParametry && kod <= RozkazGrupy && ++ramek == 2)
            milczy = true;
    };
    e->ComWysKonfig->click();
    czekaj();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("przyjęła tylko część")));
}

// The quit question asked during a transfer is about that transfer: answered after it ended,
// its "Tak" asks again as things stand (here: an unsaved change); and once the transfer ends a
// new request to quit is not swallowed.
TEST_F(SterowanieTest, TheQuitQuestionDoesNotOutliveItsTransfer) {
    pobieranie = true;
    tyknij();
    a->ustawieniaWPliku();
    a->nazwyWPliku();
    Bramka bramka;
    stojPrzy(bramka, RozkazParametry);
    dialogi.wstrzymajOdpowiedzi = true;
    e->ComWysKonfig->click();
    ASSERT_TRUE(bramka.czekajNaPostoj());
    a->Zakoncz();
    ASSERT_EQ(dialogi.pytaniaBezCzekania.size(), 1);
    bramka.pusc();
    czekaj();
    // The user changes the model after the download, then says "Tak" to the old question.
    a->model.ParametryOgolne[2] = a->model.ParametryOgolne[2] ^ 1;
    ASSERT_TRUE(a->NiezapisaneZmiany());
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    ASSERT_EQ(dialogi.wstrzymane.size(), 1);
    dialogi.wstrzymane.takeFirst()(Odpowiedz::Ok);
    EXPECT_EQ(zakonczen, 0);
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("nie są zapisane")));
    // A later request is asked, not swallowed.
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok);
    a->Zakoncz();
    EXPECT_EQ(zakonczen, 1);
}

// The quiet reconnection of a port that will not open runs beside a name being typed and leaves
// it as it is.
TEST_F(SterowanieTest, AReconnectionLeavesANameBeingTypedAlone) {
    a.reset();
    otwieranieUdaSie = false;
    SetUp();
    KwrNazwy* n = a->kwrNazwy();
    a->kwr()->MenuNazwy->trigger();
    n->GridNazwyStref->setCurrentCell(0, 2);
    emit n->GridNazwyStref->cellClicked(0, 2);
    ASSERT_TRUE(n->Nazwa->isVisible());
    n->Nazwa->setText(QStringLiteral("Garaż"));
    const int otwarc = port->liczbaOtwarc;
    a->silnik()->wznowTeraz();
    czekaj();
    EXPECT_GT(port->liczbaOtwarc, otwarc) << "the reconnection did not try";
    EXPECT_TRUE(n->Nazwa->isVisible());
    EXPECT_EQ(n->Nazwa->text(), QStringLiteral("Garaż"));
    EXPECT_TRUE(n->GridNazwyStref->isEnabled());
}

// After a quiet reconnection to a central in its download mode the line works: a names run
// neither says the central is in that mode nor opens the port again.
TEST_F(SterowanieTest, ANamesRunAfterAQuietReconnectionInDownloadModeUsesTheLine) {
    pobieranie = true;
    zerwij();
    tyknij();
    ASSERT_TRUE(a->silnik()->stan().urzadzenie.isEmpty());
    a->silnik()->wznowTeraz();
    czekaj();
    ASSERT_FALSE(a->silnik()->stan().urzadzenie.isEmpty());
    const int otwarc = port->liczbaOtwarc;
    dialogi.komunikaty.clear();
    a->kwr()->MenuNazwy->trigger();
    QTest::mouseClick(a->kwrNazwy()->NadajStrefy, Qt::LeftButton);
    czekaj();
    EXPECT_EQ(port->liczbaOtwarc, otwarc);
    EXPECT_FALSE(dialogi.komunikaty.contains(QStringLiteral("Centrala jest w opcji Downloadingu")));
    EXPECT_EQ(a->kwrNazwy()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
}

// The line monitor's "Zapisz…" starts where the program's other files go, not in the folder of
// what the program ships (the installation, once installed).
TEST_F(SterowanieTest, TheLineMonitorSavesWhereTheProgramsFilesGo) {
    QTemporaryDir dane;
    a.reset();
    katalogDanych = dane.path();
    SetUp();
    a->PokazPodgladLacza();
    QWidget* okno = a->kwr()->findChild<QWidget*>(QStringLiteral("OknoMonitora"));
    ASSERT_NE(okno, nullptr);
    auto* zapisz = okno->findChild<QAbstractButton*>(QStringLiteral("Zapisz"));
    ASSERT_NE(zapisz, nullptr);
    dialogi.dialogiPlikow.clear();
    zapisz->click();
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_EQ(dialogi.dialogiPlikow[0].katalog, katalog.path());
}

// A pulled cable switches "Nadaj" off: the status line and the button agree.
TEST_F(SterowanieTest, APulledCableSwitchesTheTransfersOff) {
    pobieranie = true;
    tyknij();
    ASSERT_TRUE(e->ComWysKonfig->isEnabled());
    zerwij();
    tyknij();
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_FALSE(e->ComWysKonfig->isEnabled());
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
}

} // namespace

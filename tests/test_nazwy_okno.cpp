// The names transfers driven as the user drives them, in the whole configurator: "&KWR" and its
// stop button, the terminal options panel with "&START", the button colours, the captions, and
// the poll kept away while names go out. An in-memory line carries the central and the terminal,
// the clock never really waits, the dialogs answer from a script; headless. The transfers run on
// the engine's thread: a gate stops one at a chosen frame while the test looks at the window.
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "model/Teksty.h"
#include "names/KwrNazwy.h"
#include "names/SiatkiNazw.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "shell/Twipy.h"
#include "terminal/OpcjeTerminala.h"
#include "wspolne/Bramka.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/PortTestowy.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/Zrzut.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

namespace {

const QString Centrala = QStringLiteral("/dev/ttyS2"); // port 3
const QString Com1 = QStringLiteral("/dev/ttyS0");
const QString Com2 = QStringLiteral("/dev/ttyS1");


QColor kolorPrzycisku(const QPushButton* p) {
    return p->palette().color(QPalette::Button);
}

// The gate at which a transfer stands while the test looks at the window, opened for good when the
// test ends: a check that failed while a transfer stood there does not keep the engine from ending.
class BramaTestu {
public:
    void stoj() {
        if (!otwarta_)
            bramka_.stoj();
    }
    bool czekajNaPostoj() { return bramka_.czekajNaPostoj(); }
    void pusc() { bramka_.pusc(); }
    void otworz() {
        otwarta_ = true;
        bramka_.pusc();
    }

private:
    Bramka bramka_;
    std::atomic<bool> otwarta_{false};
};

class NazwyWOknie : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        petlePrzed = PetleWWatkuGlownym();
        Srodowisko s = SrodowiskoTestowe(katalog.path(), "\"3\"\r\n", dialogi, zegar, [this] {
            // On the engine's thread, which owns the port and hears the far ends' answers.
            auto p = std::make_unique<PortTestowy>();
            port = p.get();
            centrala = std::make_unique<CentralaPamieciowa>(*p);
            terminal = std::make_unique<TerminalPamieciowy>(*p, zegar);
            // Out of download mode at start-up, so that the central is identified.
            centrala->trybPobierania = false;
            PolaczRozmowcow(*p, *centrala, *terminal, {Com1, Com2});
            return p;
        });
        s.zakonczProces = [this] { ++zakonczenia; };
        // No real second may bring a poll into a count: the test polls when it chooses.
        s.pytanieCoSekunde = false;
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        ASSERT_TRUE(CzekajNaSilnik(*aplikacja->silnik()));
        ASSERT_TRUE(aplikacja->uruchomiona());
        centrala->trybPobierania = true;
        centrala->ramki.clear();
        centrala->ramkiNazw.clear();
        dialogi.komunikaty.clear();
        dialogi.przyciski.clear();

        Konfiguracja& k = aplikacja->model;
        for (int z = 1; z <= 256; ++z) {
            k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("S%1").arg(z - 1), 40);
            k.NazwyStref[z].ZmianaStrefy = true;
            k.NumeryZastepcze[z] = qint16(z - 1);
        }
        for (int g = 1; g <= 16; ++g) {
            k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("G%1").arg(g), 16);
            k.Grupy[g].ZmianaGrupy = true;
        }
        for (int t = 3; t <= 7; ++t) {
            k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("A%1").arg(t);
            k.NazwyAlarmow[t].ZmianaAlarmu = true;
        }
        okno()->WypelnijSiatkiZModelu();
        aplikacja->kwr()->MenuNazwy->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(okno()->isVisible());
    }

    void TearDown() override {
        // A check that failed at the gate leaves no conversation standing there.
        brama.otworz();
        // Nothing of a conversation waited on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    KwrNazwy* okno() const { return aplikacja->kwrNazwy(); }
    PanelOpcjiTerminala* panel() const { return okno()->OpcjeTerminala; }
    Silnik& silnik() const { return *aplikacja->silnik(); }
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(silnik())); }
    // What the poll timer does each second.
    void tyknij() {
        silnik().pytajTeraz();
        czekaj();
    }
    Konfiguracja& model() const { return aplikacja->model; }
    quint32 kolorKomorki(Siatka s, int w, int k) const {
        return okno()->siatki().komorka(s, w, k)->background().color().rgb() & 0xFFFFFF;
    }
    QList<QByteArray> ramkiRozkazu(int kod) const {
        QList<QByteArray> wynik;
        for (const QByteArray& r : centrala->ramki)
            if (quint8(r[1]) == kod)
                wynik << r;
        return wynik;
    }
    void klik(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A click that starts a transfer queues it; the test looks once it has run.
    void klikICzekaj(QAbstractButton* b) {
        klik(b);
        czekaj();
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    PortTestowy* port = nullptr;
    std::unique_ptr<CentralaPamieciowa> centrala;
    std::unique_ptr<TerminalPamieciowy> terminal;
    // Outlives the program: a conversation still standing at it goes on when the test ends.
    BramaTestu brama;
    int kodPoprzedniejRamki = -1; // on the engine's thread
    std::unique_ptr<Aplikacja> aplikacja;
    int zakonczenia = 0;
    int petlePrzed = 0;
};

// ---- The options panel -----------------------------------------------------------------------

TEST_F(NazwyWOknie, OptionsPanelHasItsControlsInTheirPlaces) {
    PanelOpcjiTerminala* p = panel();
    EXPECT_EQ(p->parentWidget(), okno()->tlo());
    EXPECT_EQ(p->geometry(), TwProstokat(6480, 3510, 3165, 2805));
    EXPECT_FALSE(p->isVisible());
    struct Przypadek {
        QAbstractButton* kontrolka;
        int x, y; // twips, within the panel
        const char* napis;
        const char* opis;
        const char* podpowiedz;
        bool zaznaczona;
    };
    const QList<Przypadek> przypadki = {
        {p->CoWyslac[1], 240, 180, "Nazwy stref", "Nazwy stref", "", false},
        {p->CoWyslac[2], 240, 480, "Nazwy linii", "Nazwy linii", "", false},
        {p->CoWyslac[3], 240, 780, "Nazwy grup", "Nazwy grup", "", false},
        {p->CoWyslac[4], 240, 1080, "Nazwy alarmów", "Nazwy alarmów", "", false},
        {p->Zmiany, 240, 1740, "Zmiany", "Zmiany", "Nadaj tylko zmiany", true},
        {p->Wszystko, 240, 2010, "Wszystko", "Wszystko", "Nadaj wszystko", false},
        {p->OptionBaud[0], 1830, 180, "9600", "9600", "", true},
        {p->OptionBaud[1], 1830, 450, "19200", "19200", "", false},
        {p->OptionBaud[2], 1830, 720, "28800", "28800", "", false},
        {p->OptionBaud[3], 1830, 990, "57600", "57600", "", false},
        {p->OptionCOM[1], 1830, 1410, "COM1", "COM1", "", true},
        {p->OptionCOM[2], 1830, 1680, "COM2", "COM2", "", false},
        {p->StartNadawania, 420, 2310, "&START", "START", "", false},
        {p->ZamknijOpcjeTerminala, 1830, 2310, "&Zamknij", "Zamknij", "", false},
    };
    for (const Przypadek& c : przypadki) {
        SCOPED_TRACE(c.opis);
        ASSERT_NE(c.kontrolka, nullptr);
        EXPECT_EQ(c.kontrolka->mapTo(p, QPoint(0, 0)), QPoint(Tw(c.x), Tw(c.y)));
        EXPECT_EQ(c.kontrolka->text(), QString::fromUtf8(c.napis));
        EXPECT_EQ(c.kontrolka->accessibleName(), QString::fromUtf8(c.opis));
        EXPECT_EQ(c.kontrolka->toolTip(), QString::fromUtf8(c.podpowiedz));
        EXPECT_EQ(c.kontrolka->isChecked(), c.zaznaczona);
        EXPECT_TRUE(
            p->rect().contains(QRect(c.kontrolka->mapTo(p, QPoint(0, 0)), c.kontrolka->size())));
    }
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(qobject_cast<QCheckBox*>(p->CoWyslac[i]), nullptr);
    // Option buttons choose one of their group.
    EXPECT_EQ(p->Zmiany->group(), p->Wszystko->group());
    EXPECT_TRUE(p->zakres->exclusive());
    EXPECT_EQ(p->predkosci->buttons().size(), 4);
    EXPECT_EQ(p->porty->buttons().size(), 2);
    EXPECT_EQ(p->accessibleName(), QStringLiteral("Opcje terminala"));
    EXPECT_EQ(okno()->NadajDoTerminala->toolTip(), QStringLiteral("Nadawanie do terminala "));
    EXPECT_EQ(kolorPrzycisku(okno()->NadajDoTerminala), QColor(Qt::white));
}

TEST_F(NazwyWOknie, TrmShowsThePanelOverTheGridsAndZamknijHidesIt) {
    PanelOpcjiTerminala* p = panel();
    klik(okno()->NadajDoTerminala);
    ASSERT_TRUE(p->isVisible());
    // Over the alarm grid and the zone grid's right edge.
    for (const QPoint& punkt :
         {TwProstokat(6900, 4600, 10, 10).center(), TwProstokat(6600, 3600, 10, 10).center()}) {
        QWidget* w = okno()->tlo()->childAt(punkt);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w == p || p->isAncestorOf(w)) << w->objectName().toStdString();
    }
    // #9BAAA3 inside, a green line 3 pixels wide round it.
    const QImage obraz = p->grab().toImage();
    EXPECT_EQ(obraz.pixelColor(1, p->height() / 2), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(obraz.pixelColor(2, 2), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(obraz.pixelColor(p->width() - 3, p->height() - 3), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(obraz.pixelColor(3, 3), QColor(0x9B, 0xAA, 0xA3));
    EXPECT_EQ(obraz.pixelColor(p->width() / 2, Tw(1300)), QColor(0x9B, 0xAA, 0xA3));
    klik(p->ZamknijOpcjeTerminala);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(terminal->ramki.isEmpty());
    EXPECT_EQ(port->otwarcia.last().first, Centrala);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
}

// ---- "&KWR" ----------------------------------------------------------------------------------

// The run stands at the first frame of each kind (group, alarm-type and zone names, substitute
// numbers) and at its last frame: each time the button is red, the files' buttons are off and the
// caption and the bar are the run's. A poll asked for meanwhile waits until the run is over.
TEST_F(NazwyWOknie, KwrSendsEverythingWithItsButtonRedAndThePollOff) {
    struct Postoj {
        int kod;
        bool czerwony;
        bool plikiWlaczone;
        QString podpis;
        int maksimum;
    };
    // On the engine's thread.
    centrala->poRamce = [this](const QByteArray& r) {
        const int kod = quint8(r[1]);
        if (kod == RozkazPytanie)
            return;
        const bool pierwszaTegoRodzaju = kod != kodPoprzedniejRamki;
        kodPoprzedniejRamki = kod;
        if (pierwszaTegoRodzaju || centrala->ramkiNazw.size() == 290)
            brama.stoj();
    };
    klik(okno()->NadajStrefy);
    QList<Postoj> postoje;
    while (postoje.size() < 5 && brama.czekajNaPostoj()) {
        postoje << Postoj{quint8(centrala->ramki.last()[1]),
                          kolorPrzycisku(okno()->NadajStrefy) == QColor(Qt::red),
                          okno()->Odczyt->isEnabled() || okno()->Zapisz->isEnabled(),
                          okno()->windowTitle(), okno()->G1->maximum()};
        if (postoje.size() == 1)
            silnik().pytajTeraz();
        brama.pusc();
    }
    czekaj();
    ASSERT_EQ(postoje.size(), 5);
    const QList<int> kody = {RozkazNazwaGrupy, RozkazNazwaAlarmu, RozkazNazwaStrefy,
                             RozkazNumeryZastepcze, RozkazNumeryZastepcze};
    for (int i = 0; i < postoje.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(postoje[i].kod, kody[i]);
        EXPECT_TRUE(postoje[i].czerwony);
        EXPECT_FALSE(postoje[i].plikiWlaczone);
        EXPECT_EQ(postoje[i].podpis, QStringLiteral("Trwa nadawanie. Proszę czekać."));
        EXPECT_EQ(postoje[i].maksimum, 275);
    }
    EXPECT_EQ(centrala->ramkiNazw.size(), 291);
    // The run's own poll first, the one asked for meanwhile only after its last frame.
    const QList<QByteArray> pytania = ramkiRozkazu(RozkazPytanie);
    ASSERT_EQ(pytania.size(), 2);
    EXPECT_EQ(quint8(centrala->ramki.first()[1]), RozkazPytanie);
    EXPECT_EQ(quint8(centrala->ramki.last()[1]), RozkazPytanie);
    EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
    EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::white));
    EXPECT_TRUE(okno()->Odczyt->isEnabled());
    EXPECT_TRUE(okno()->Zapisz->isEnabled());
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    // The grids show what was sent.
    EXPECT_FALSE(model().NazwyStref[1].ZmianaStrefy);
    EXPECT_EQ(kolorKomorki(Siatka::Strefy, 1, 2), 0xFFFFFFu);
    EXPECT_EQ(kolorKomorki(Siatka::Grupy, 1, 1), 0xC0C0C0u);
    EXPECT_EQ(kolorKomorki(Siatka::Alarmy, 1, 1), 0xC0C0C0u);
    // Records 255 and 256 do not go to the central.
    EXPECT_EQ(kolorKomorki(Siatka::Strefy, 1144, 2), 0x00FF00u);
    // The next poll runs as before.
    centrala->ramki.clear();
    tyknij();
    EXPECT_EQ(ramkiRozkazu(RozkazPytanie).size(), 1);
}

TEST_F(NazwyWOknie, SecondClickIsRefusedAndTheStopButtonEndsTheNames) {
    klik(okno()->NadajDoTerminala); // the options are open: "&START" can be clicked too
    centrala->poRamce = [this](const QByteArray& r) {
        if (quint8(r[1]) == RozkazNazwaStrefy && (quint8(r[3]) == 10 || quint8(r[3]) == 20))
            brama.stoj();
    };
    klik(okno()->NadajStrefy);
    // At zone index 10 a second "&KWR" and "&START" are off: their clicks start nothing.
    ASSERT_TRUE(brama.czekajNaPostoj());
    EXPECT_FALSE(okno()->NadajStrefy->isEnabled());
    EXPECT_FALSE(panel()->StartNadawania->isEnabled());
    klik(okno()->NadajStrefy);
    klik(panel()->StartNadawania);
    brama.pusc();
    // At zone index 20 the stop button.
    ASSERT_TRUE(brama.czekajNaPostoj());
    QTest::mouseClick(okno()->Zatrrzymaj, Qt::LeftButton);
    brama.pusc();
    czekaj();
    // One run only: the names up to zone index 20, then the numbers.
    EXPECT_EQ(ramkiRozkazu(49).size(), 16);
    EXPECT_EQ(ramkiRozkazu(57).size(), 5);
    EXPECT_EQ(ramkiRozkazu(48).size(), 21);
    EXPECT_EQ(ramkiRozkazu(55).size(), 16);
    EXPECT_EQ(centrala->ramkiNazw.size(), 16 + 5 + 21 + 16);
    EXPECT_TRUE(terminal->ramki.isEmpty());
    for (const auto& otwarcie : port->otwarcia)
        EXPECT_EQ(otwarcie.first, Centrala);
    EXPECT_FALSE(model().NazwyStref[21].ZmianaStrefy);
    EXPECT_TRUE(model().NazwyStref[22].ZmianaStrefy);
    EXPECT_EQ(kolorKomorki(Siatka::Strefy, 91, 2), 0xFFFFFFu); // record 21 (address 20)
    EXPECT_EQ(kolorKomorki(Siatka::Strefy, 91, 5), 0x00FF00u); // record 22
    EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało przerwane"));
    EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::white));
    // A later click starts a new run.
    centrala->ramkiNazw.clear();
    centrala->poRamce = nullptr;
    klikICzekaj(okno()->NadajStrefy);
    EXPECT_EQ(centrala->ramkiNazw.size(), 291);
}

TEST_F(NazwyWOknie, CentralOutOfDownloadModeGetsTheMessageBoxAsTable) {
    for (Odpowiedz odpowiedz : {Odpowiedz::Ok, Odpowiedz::Anuluj}) {
        SCOPED_TRACE(static_cast<int>(odpowiedz));
        centrala->trybPobierania = false;
        centrala->ramkiNazw.clear();
        dialogi.komunikaty.clear();
        dialogi.przyciski.clear();
        dialogi.odpowiedziKomunikatow.enqueue(odpowiedz);
        okno()->setWindowTitle(QStringLiteral(" "));
        klikICzekaj(okno()->NadajStrefy);
        EXPECT_EQ(dialogi.komunikaty,
                  QStringList{QStringLiteral("Centrala nie jest w opcji Downloadigu\r\n"
                                             "               lub jest jej brak")});
        EXPECT_EQ(dialogi.przyciski, QList<bool>{true});
        EXPECT_TRUE(centrala->ramkiNazw.isEmpty());
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral(" "));
        EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::white));
        EXPECT_TRUE(model().Grupy[1].ZmianaGrupy);
        EXPECT_TRUE(okno()->NadajStrefy->isEnabled());
    }
}

TEST_F(NazwyWOknie, KwrRightAfterAReadSendsTheNames) {
    // "&Odczyt" ends on the dump's closing silent second; the click that follows, before any
    // poll, must still send.
    centrala->zrzut = ZrzutZModelu(model());
    tyknij(); // the engine has seen the download mode
    aplikacja->sterowanie()->OdczytajKonfiguracje();
    czekaj();
    ASSERT_EQ(ramkiRozkazu(RozkazOdczytKonfiguracji).size(), 1);
    klikICzekaj(okno()->NadajStrefy);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(centrala->ramkiNazw.size(), 291);
    EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
    EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::white));
}

TEST_F(NazwyWOknie, SilentLineBeforeTheClickLeavesTheButtonRed) {
    // The last receive, a poll's, found the line silent.
    centrala->milczy = true;
    tyknij();
    centrala->milczy = false;
    dialogi.komunikaty.clear();
    const int zapisow = int(port->zapisy.size());
    klikICzekaj(okno()->NadajStrefy);
    EXPECT_EQ(port->zapisy.size(), zapisow);
    EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::red));
    // The user is told why nothing happened.
    EXPECT_EQ(dialogi.komunikaty, QStringList{QStringLiteral("Brak łączności z centralą.\r\n"
                                                             "Nazwy nie zostały wysłane.")});
    // The next poll finds the central; the next click starts over.
    tyknij();
    klikICzekaj(okno()->NadajStrefy);
    EXPECT_EQ(centrala->ramkiNazw.size(), 291);
    EXPECT_EQ(kolorPrzycisku(okno()->NadajStrefy), QColor(Qt::white));
}

// ---- "&START" --------------------------------------------------------------------------------

// The run stands at every frame to the terminal: each time the button is red, the options are put
// away and the caption names what goes out. A poll asked for meanwhile reaches the central only
// once the line is back on it.
TEST_F(NazwyWOknie, StartSendsToTheTerminalAndGivesTheLineBack) {
    struct Postoj {
        bool czerwony;
        bool panelWidoczny;
        QString podpis;
    };
    terminal->poRamce = [this](const QByteArray&) { brama.stoj(); };
    klik(okno()->NadajDoTerminala);
    klik(panel()->CoWyslac[3]);
    klik(panel()->CoWyslac[4]);
    klik(panel()->Wszystko);
    klik(panel()->OptionBaud[1]);
    klik(panel()->OptionCOM[2]);
    model().Grupy[3].ZmianaGrupy = false;
    const int otwarc = int(port->otwarcia.size());
    klik(panel()->StartNadawania);
    QList<Postoj> postoje;
    while (postoje.size() < 16 + 5 && brama.czekajNaPostoj()) {
        postoje << Postoj{kolorPrzycisku(okno()->NadajDoTerminala) == QColor(Qt::red),
                          panel()->isVisible(), okno()->windowTitle()};
        if (postoje.size() == 1)
            silnik().pytajTeraz();
        brama.pusc();
    }
    czekaj();
    terminal->poRamce = nullptr;

    ASSERT_EQ(terminal->ramki.size(), 16 + 5);
    ASSERT_EQ(postoje.size(), 16 + 5);
    EXPECT_EQ(terminal->ramki[2].mid(1, 5), QByteArray("30003"));
    QStringList podpisy;
    for (const Postoj& p : postoje) {
        EXPECT_TRUE(p.czerwony);
        EXPECT_FALSE(p.panelWidoczny);
        if (!podpisy.contains(p.podpis))
            podpisy << p.podpis;
    }
    EXPECT_EQ(podpisy, (QStringList{QStringLiteral("NADAWANIE NAZW GRUP DO TERMINALA"),
                                    QStringLiteral("NADAWANIE NAZW ALARMÓW DO TERMINALA")}));
    ASSERT_EQ(port->otwarcia.size(), otwarc + 2);
    EXPECT_EQ(port->otwarcia[otwarc].first, Com2);
    EXPECT_EQ(port->otwarcia[otwarc].second.predkosc, 19200);
    EXPECT_FALSE(port->otwarcia[otwarc].second.parzystoscParzysta);
    EXPECT_EQ(port->otwarcia.last().first, Centrala);
    EXPECT_EQ(port->otwarcia.last().second.predkosc, 2400);
    EXPECT_TRUE(port->otwarcia.last().second.parzystoscParzysta);
    EXPECT_EQ(silnik().stan().urzadzenie, Centrala);
    // The central heard nothing but the poll, after the run.
    ASSERT_EQ(centrala->ramki.size(), 1);
    EXPECT_EQ(quint8(centrala->ramki[0][1]), RozkazPytanie);
    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(model().Grupy[g].ZmianaGrupy) << g;
    EXPECT_EQ(kolorKomorki(Siatka::Grupy, 5, 1), 0xC0C0C0u);
    EXPECT_TRUE(model().NazwyStref[1].ZmianaStrefy); // zones were not ticked
    EXPECT_EQ(kolorKomorki(Siatka::Strefy, 1, 2), 0x00FF00u);
    EXPECT_EQ(kolorPrzycisku(okno()->NadajDoTerminala), QColor(Qt::white));
    EXPECT_FALSE(panel()->isVisible());
    // The choices stay for the next transfer.
    klik(okno()->NadajDoTerminala);
    EXPECT_TRUE(panel()->CoWyslac[3]->isChecked());
    EXPECT_TRUE(panel()->Wszystko->isChecked());
    EXPECT_TRUE(panel()->OptionBaud[1]->isChecked());
    EXPECT_TRUE(panel()->OptionCOM[2]->isChecked());
    EXPECT_FALSE(panel()->CoWyslac[1]->isChecked());
}

TEST_F(NazwyWOknie, TerminalPortThatCannotBeOpenedDoesNotEndTheConfigurator) {
    port->niedostepne = {Com1};
    klik(okno()->NadajDoTerminala);
    klik(panel()->CoWyslac[1]);
    klikICzekaj(panel()->StartNadawania);
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nie można otworzyć portu COM1 (/dev/ttyS0).\n"
                                         "Nic nie zostało wysłane.")});
    EXPECT_TRUE(terminal->ramki.isEmpty());
    EXPECT_EQ(zakonczenia, 0);
    EXPECT_TRUE(okno()->isVisible());
    EXPECT_EQ(port->otwarcia.last().first, Centrala);
    EXPECT_EQ(silnik().stan().urzadzenie, Centrala);
    EXPECT_TRUE(model().NazwyStref[1].ZmianaStrefy);
    EXPECT_EQ(kolorPrzycisku(okno()->NadajDoTerminala), QColor(Qt::white));
    // The central's line works: a names run goes through.
    klikICzekaj(okno()->NadajStrefy);
    EXPECT_EQ(centrala->ramkiNazw.size(), 291);
}

} // namespace

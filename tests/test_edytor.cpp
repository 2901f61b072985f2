// The configuration editor driven through its real widgets: mouse clicks and keys on the fields,
// the spinners, the switches, the zone map and the buttons, checked against the model they write.
#include "editor/FKonfiguracja.h"
#include "editor/PanelModulow.h"
#include "editor/PanelOgolny.h"
#include "editor/PanelStref.h"
#include "editor/PanelePrzelacznikow.h"
#include "editor/Przelacznik.h"
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Silnik.h"
#include "model/Model.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "report/Raport.h"
#include "shell/Twipy.h"
#include "wspolne/DialogiTestowe.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QSize EkranTestowy(1280, 1024); // a height the activation rule leaves alone

// Fixture that puts the editor in a real MDI window next to a second subwindow. Tests drive its
// widgets, then read `model`, which the tests also write behind the editor's back, to see what the
// editor stored. The engine gets the test clock, the recording dialogs and in-memory ports, so no
// dialog or serial device is ever opened.
class EdytorTest : public ::testing::Test {
protected:
    // Order matters here: the `konfiguracja` folder must exist before the factory-settings tests
    // write into it, and the engine must exist before the editor is built on `*silnik`.
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalog.path();
        z.zegar = &zegar;
        z.dialogi = &dialogi;
        // Each port the engine asks for is a fresh in-memory one.
        z.nowyPort = [] { return std::make_unique<PortPamieciowy>(); };
        silnik = std::make_unique<Silnik>(std::move(z));
        glowne = std::make_unique<QMainWindow>();
        obszar = new QMdiArea;
        glowne->setCentralWidget(obszar);
        glowne->resize(1100, 800);
        // `fk` and `inne` are raw pointers. The MDI area owns them once added, so they are
        // destroyed with `glowne`.
        fk = new FKonfiguracja(model, *silnik, dialogi, katalog.path());
        // The lambda reads `ekran` each time it is called. A test that changes `ekran` and then
        // reactivates the window makes the editor see the new screen size.
        fk->ustawRozmiarEkranu([this] { return ekran; });
        obszar->addSubWindow(fk);
        // Placed at its designed rectangle in twips. The last check of
        // ActivationFollowsTheScreenHeight shows the scale: 15 twips to a pixel, rounded, e.g.
        // 10300 → 687.
        fk->setGeometry(TwProstokat(1050, 1620, 10110, 7785));
        // The second subwindow exists only so that `aktywujPonownie` has somewhere to move the
        // activation to and back from.
        inne = new QMdiSubWindow;
        inne->setWidget(new QLabel(QStringLiteral("inne okno")));
        obszar->addSubWindow(inne);
        inne->setGeometry(0, 0, 100, 60);
        glowne->show();
        inne->show();
        fk->show();
        // Activating `fk` last leaves it as the active subwindow when every test starts.
        obszar->setActiveSubWindow(fk);
    }

    // Destroys the main window, and with it the MDI area, the editor and the other subwindow. This
    // happens before the engine, dialogs and model the editor was given are destroyed.
    void TearDown() override { glowne.reset(); }

    // A small configuration with every kind of value set.
    void wypelnijModel(int n = 10) {
        // Index 8 is the zone count N. Index 1, 0x21, shows as other-settings switches 0, 4 and 5
        // on: bit 4 is stored inverted, so a clear bit 4 shows its switch on. Indexes 2 and 3 make
        // the guard time 10 h 30 min. Loud 46 and discreet 45 both show 1:30.
        auto& p = model.ParametryOgolne;
        p[1] = 0x21;
        p[2] = 30;
        p[3] = 10;
        p[4] = 0x05;
        p[5] = 0x10;
        p[6] = 46;
        p[7] = 45;
        p[8] = static_cast<quint8>(n);
        p[9] = 0x03;
        p[10] = 0x41;
        p[11] = 3;
        p[12] = 0x80;
        p[13] = 2;
        // Index 0 is not an output; outputs 1 to 3 get one bit each (bits 0, 1 and 2). Output 4's
        // 7 never reaches a control.
        model.DefinicjeWyjsc = {0, 1, 2, 4, 7};
        // Zone address a lives at index a + 1, so zone a gets line byte a + 1. At index 256 the
        // cast wraps, giving 0.
        for (int z = 1; z <= LiczbaStref; ++z)
            model.Strefy[z].DefinicjaLinii = static_cast<quint8>(z);
        model.Strefy[3].ModulAlarmowy = true;   // zone 2
        model.Strefy[6].ModulWykonawczy = true; // zone 5
        // Group 1 holds zones 0 and n; group 2 holds zone 3.
        model.GrupyStref[1].WGrupie[1] = 1;
        model.GrupyStref[n + 1].WGrupie[1] = 1;
        model.GrupyStref[4].WGrupie[2] = 1;
    }

    void zaladuj(int n = 10) {
        // The model must be filled before `UstawieniaDoEdytora`, which copies it into every
        // control. Changes made to the model afterwards are not shown until the next load or
        // selection.
        wypelnijModel(n);
        fk->UstawieniaDoEdytora();
    }

    void klik(QWidget* w) {
        // The visibility check catches clicks on hidden controls, such as a detached spinner,
        // which would otherwise do nothing silently. On failure it ends only this helper, not the
        // calling test.
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

    // Attaches the spinner to the field and steps it (up for n > 0, down for n < 0).
    void krok(PoleLiczbowe* pole, int n) {
        // The click attaches the shared spinner to this field; the arrows step whichever field is
        // attached. With n = 0 the field is still clicked, and so still attached.
        klik(pole);
        UpDown* s = fk->Ogolne->UpDownPola;
        for (int i = 0; i < std::abs(n); ++i)
            klik(n > 0 ? s->wGore : s->wDol);
    }

    // Selects a zone with the spinner of TNumStref.
    void wybierzStrefe(int adres) {
        PoleLiczbowe* pole = fk->Ogolne->TNumStref;
        // Steps by the difference from the current value. The assertion fails when the spinner
        // stopped earlier, e.g. at the zone count, because addresses past N cannot be selected.
        krok(pole, adres - pole->liczba());
        ASSERT_EQ(pole->liczba(), adres);
    }

    void aktywujPonownie() {
        // Moving activation to the other subwindow and back runs the editor's activation handling.
        // Tests rely on it for the screen placement, the module kind reset and the module list
        // rebuild.
        obszar->setActiveSubWindow(inne);
        obszar->setActiveSubWindow(fk);
    }

    QStringList etykietyModulow() const {
        // Only visible labels count, in ModDod order; the tests expect addresses in ascending
        // order with a leading space.
        QStringList teksty;
        for (QPushButton* e : fk->Moduly->ModDod)
            if (e->isVisible())
                teksty << e->text();
        return teksty;
    }

    QList<int> lista(const std::array<quint8, LiczbaModulow + 1>& l) const {
        // Index 0 of a module list is skipped; positions 1..LiczbaModulow are compared, with 255
        // in the empty places.
        QList<int> wynik;
        for (int k = 1; k <= LiczbaModulow; ++k)
            wynik << l[k];
        return wynik;
    }

    // Counts every cell the map has, hidden or not, so cells left above a lowered zone count are
    // included.
    int komorek() const { return fk->MapaStref->findChildren<Przelacznik*>().size(); }

    // Everything the editor shows, by control name.
    QMap<QString, QString> stanEdytora() const {
        // A snapshot keyed by object name, used to compare the editor before and after an action.
        // Hidden module labels get a trailing "-", so a label that only changes visibility still
        // shows up as a difference.
        QMap<QString, QString> stan;
        for (Przelacznik* s : fk->findChildren<Przelacznik*>())
            stan[s->objectName()] = s->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        for (PoleLiczbowe* p : fk->findChildren<PoleLiczbowe*>())
            stan[p->objectName()] = p->text();
        for (QPushButton* e : fk->Moduly->ModDod)
            stan[e->objectName()] = e->text() + (e->isVisible() ? QString() : QStringLiteral("-"));
        stan[QStringLiteral("Label2(9)")] = fk->Ogolne->Label2_9->text();
        stan[QStringLiteral("ModSpec")] = fk->Moduly->ModSpec->text();
        stan[QStringLiteral("TNrGr")] = fk->MapaStref->TNrGr->text();
        return stan;
    }

    QString sciezkaFabryczna() const {
        // The file read by the factory-settings button, inside the folder SetUp creates.
        return katalog.path() + QStringLiteral("/konfiguracja/KonFabr.txt");
    }

    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    Konfiguracja model;
    std::unique_ptr<Silnik> silnik;
    std::unique_ptr<QMainWindow> glowne;
    QMdiArea* obszar = nullptr;
    QMdiSubWindow* inne = nullptr;
    FKonfiguracja* fk = nullptr;
    QSize ekran = EkranTestowy;
};

// --- Window ----------------------------------------------------------------------------------

TEST_F(EdytorTest, ActivationFollowsTheScreenHeight) {
    // Each case sets the screen size, resets the window to its designed place and reactivates it.
    // It then checks whether the window was maximised or where it was put. Example for 800 wide:
    // (800 × 15 − 10300) / 2 = 850 twips from the left, which is 57 pixels.
    struct Przypadek {
        QSize ekran;
        bool zmaksymalizowane;
        QRect miejsce; // empty: as it was
    };
    const QRect projekt = TwProstokat(1050, 1620, 10110, 7785);
    // 480 lines maximise. Other heights get a centred 10300 × 7250 twip rectangle, except 540,
    // which keeps the designed place.
    const Przypadek przypadki[] = {
        {{640, 480}, true, {}},
        {{800, 600}, false, TwProstokat((800 * 15 - 10300) / 2, 500, 10300, 7250)},
        {{1024, 768}, false, TwProstokat((1024 * 15 - 10300) / 2, 500, 10300, 7250)},
        // Taller screens are served as a 768-line one (1080 lines at 100 %, 720 at 150 %); a
        // height between the designed ones keeps the designed place.
        {{1280, 1024}, false, TwProstokat((1280 * 15 - 10300) / 2, 500, 10300, 7250)},
        {{1280, 720}, false, TwProstokat((1280 * 15 - 10300) / 2, 500, 10300, 7250)},
        {{1920, 1080}, false, TwProstokat((1920 * 15 - 10300) / 2, 500, 10300, 7250)},
        {{960, 540}, false, projekt},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.ekran.height());
        // Restoring the normal state and the designed geometry first stops a previous case's
        // maximised or moved window from deciding this one.
        fk->showNormal();
        fk->setGeometry(projekt);
        ekran = p.ekran;
        aktywujPonownie();
        EXPECT_EQ(fk->isMaximized(), p.zmaksymalizowane);
        if (!p.zmaksymalizowane) {
            // Placed and as wide as designed; as high as the design, or higher where this frame's
            // title bar and borders would leave the content cut off at the bottom.
            EXPECT_EQ(fk->pos(), p.miejsce.topLeft());
            EXPECT_EQ(fk->width(), p.miejsce.width());
            // The height may exceed the design, so only a lower bound is checked. The two checks
            // below make sure no child of the client area sticks out past the frame.
            EXPECT_GE(fk->height(), p.miejsce.height());
            QWidget* klient = fk->widget();
            EXPECT_TRUE(fk->rect().contains(klient->geometry()));
            for (QWidget* w : klient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(klient->rect().contains(w->geometry()))
                    << w->objectName().toStdString();
        }
    }
    // 768: 10300 x 7250 twips, centred, 500 twips from the top.
    EXPECT_EQ(TwProstokat((1024 * 15 - 10300) / 2, 500, 10300, 7250), QRect(169, 33, 687, 483));
}

// Closing both hides the window and detaches the shared spinner. Up-arrow on a field that has not
// been clicked since changes neither its text nor byte 11. Only a fresh click makes the key step
// it, from 3 to 4.
TEST_F(EdytorTest, CloseDetachesTheSpinnerAndHides) {
    zaladuj();
    klik(fk->Ogolne->TLiczAL);
    ASSERT_TRUE(fk->Ogolne->UpDownPola->isVisible());
    // The arrow's accessible name is the field's own name with "w górę" after it.
    EXPECT_EQ(fk->Ogolne->UpDownPola->wGore->accessibleName(),
              QStringLiteral("Ilość alarmów przyjmowanych ze strefy w górę"));
    klik(fk->ComZamknij);
    EXPECT_FALSE(fk->isVisible());
    fk->show();
    obszar->setActiveSubWindow(fk);
    EXPECT_FALSE(fk->Ogolne->UpDownPola->isVisible());
    // No key reaches the field until it is clicked again.
    fk->Ogolne->TLiczAL->setFocus();
    QTest::keyClick(fk->Ogolne->TLiczAL, Qt::Key_Up);
    EXPECT_EQ(fk->Ogolne->TLiczAL->text(), QStringLiteral("3"));
    EXPECT_EQ(model.ParametryOgolne[11], 3);
    klik(fk->Ogolne->TLiczAL);
    QTest::keyClick(fk->Ogolne->TLiczAL, Qt::Key_Up);
    EXPECT_EQ(model.ParametryOgolne[11], 4);
}

// Screen readers hear a rewritten label by its text; what the label is stands in its
// description.
TEST_F(EdytorTest, RewrittenLabelsAreReadOutByTheirText) {
    // Each case changes a label's text through the editor and checks that the accessible name
    // follows the new text. Where a description is given it must stay fixed. A null `opisDostepny`
    // (not merely empty) skips the description check.
    zaladuj();
    struct Przypadek {
        const char* opis;
        QWidget* etykieta;
        std::function<void()> zmiana;
        QString tekst, opisDostepny;
    };
    const Przypadek przypadki[] = {
        {"status line", fk->LTyt,
         [this] { fk->PokazStan(QStringLiteral("Nadawanie zostało pomyślnie zakończone")); },
         QStringLiteral("Nadawanie zostało pomyślnie zakończone"), QStringLiteral("Stan łącza")},
        {"percentage", fk->LProc, [this] { fk->PokazProcent(QStringLiteral(" 42%")); },
         QStringLiteral(" 42%"), QStringLiteral("Postęp")},
        {"numeric field", fk->Ogolne->TLiczAL, [this] { krok(fk->Ogolne->TLiczAL, 2); },
         QStringLiteral("5"), QStringLiteral("Ilość alarmów przyjmowanych ze strefy")},
        {"module kind", fk->Moduly->ModSpec, [this] { klik(fk->Moduly->ZmienTypModulow); },
         QStringLiteral("Moduły wykonawcze"), QString()},
        {"codes caption", fk->Ogolne->Label2_9, [this] { fk->Ogolne->WybierzStrefeModulu(7); },
         QStringLiteral("Strefa Nr7 z kodami współzależnymi"), QString()},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        p.zmiana();
        QAccessibleInterface* dostepny = QAccessible::queryAccessibleInterface(p.etykieta);
        ASSERT_NE(dostepny, nullptr);
        EXPECT_EQ(dostepny->text(QAccessible::Name), p.tekst);
        if (!p.opisDostepny.isNull())
            EXPECT_EQ(dostepny->text(QAccessible::Description), p.opisDostepny);
    }
}

// A download rewrites the percent twenty times a second: the display shows a new text at once,
// then at most one an interval, and never loses the last; the status labels keep their size, so
// a new text repaints the label and asks nothing of the window's geometry.
TEST_F(EdytorTest, ThePercentDisplayKeepsUpWithoutARepaintForEveryText) {
    zaladuj();
    for (QLabel* l : {fk->LTyt, fk->LProc}) {
        SCOPED_TRACE(l->objectName().toStdString());
        const QSize przed = l->size();
        l->setText(QStringLiteral("Odczyt konfiguracji z centrali KWR – tekst dłuższy niż pole"));
        // Longer text must not resize the label; min == max size pins it.
        EXPECT_EQ(l->size(), przed);
        EXPECT_EQ(l->minimumSize(), l->maximumSize());
    }
    // Showing an empty text and flushing it at once starts the interval afresh, so the next text
    // is the "first" and appears immediately.
    fk->PokazProcent(QString());
    fk->PokazProcentTeraz();
    QElapsedTimer czas;
    czas.start();
    fk->PokazProcent(QStringLiteral(" 0%"));
    EXPECT_EQ(fk->LProc->text(), QStringLiteral(" 0%")); // the first at once
    QStringList pokazane{fk->LProc->text()};
    // 99 quick updates. `pokazane` records each distinct text that actually reached the label.
    for (int i = 1; i < 100; ++i) {
        fk->PokazProcent(QStringLiteral(" %1%").arg(i));
        if (fk->LProc->text() != pokazane.last())
            pokazane << fk->LProc->text();
    }
    // However slow the machine, no more than one text an interval went on screen.
    EXPECT_LE(pokazane.size(), 1 + czas.elapsed() / FKonfiguracja::OdstepProcentuMs + 1)
        << pokazane.join(QLatin1Char(',')).toStdString();
    // The last comes at the end of the interval...
    EXPECT_TRUE(QTest::qWaitFor([this] { return fk->LProc->text() == QStringLiteral(" 99%"); },
                                5000));
    // ... or at once when asked for, as a transfer's end does.
    fk->PokazProcent(QStringLiteral(" 100%"));
    // " 7%" replaces the pending " 100%", and the flush shows the newest pending text at once.
    fk->PokazProcent(QStringLiteral(" 7%"));
    fk->PokazProcentTeraz();
    EXPECT_EQ(fk->LProc->text(), QStringLiteral(" 7%"));
}

TEST_F(EdytorTest, CaptionsAndAccessibleNamesAreTheSystemsOwn) {
    // With 20 zones, so zone cell 17 exists. `napis` yields "<brak>" for an absent label, so a
    // failure names it rather than crashing.
    zaladuj(20);
    auto napis = [this](const char* nazwa) {
        auto* l = fk->findChild<QLabel*>(QLatin1String(nazwa));
        return l ? l->text() : QStringLiteral("<brak>");
    };
    EXPECT_EQ(napis("NaglowekKodow"), QStringLiteral("Numer kodu  1   2   3   4   5   6   7   8 "));
    EXPECT_EQ(napis("NaglowekZdarzen"),
              QStringLiteral(" Typy zdarzeń  STR WŁ  LEK POŻ ZAS NAP SAB"));
    EXPECT_EQ(napis("NaglowekWyjsc"), QStringLiteral(" Numer wyjścia               Wy1 Wy2 Wy3"));
    EXPECT_EQ(napis("PodpisCzasuStrazy"),
              QStringLiteral(" Czas kontroli strażnika                   godz              min"));
    EXPECT_EQ(napis("PodpisDefLinii(7)"), QStringLiteral("8-Lina blikady"));
    // The codes header uses a fixed-pitch bold font, so its numbers line up over the switch
    // columns.
    EXPECT_TRUE(fk->Kody->Naglowek->font().fixedPitch());
    EXPECT_TRUE(fk->Kody->Naglowek->font().bold());
    EXPECT_DOUBLE_EQ(fk->Kody->Naglowek->font().pointSizeF(), 9.75);
    EXPECT_EQ(fk->Kody->KodA[0]->accessibleName(), QStringLiteral("Kod aktywny 1"));
    EXPECT_EQ(fk->Zdarzenia->ALG[1]->accessibleName(), QStringLiteral("Alarm głośny WŁ"));
    EXPECT_EQ(fk->Wyjscia->WySt[2]->accessibleName(),
              QStringLiteral("Aktywne w czasie alarmu stałego Wy3"));
    EXPECT_EQ(fk->Ogolne->UstInne[6]->accessibleName(),
              QStringLiteral("Ustawienia mają dotyczyć wszystkich stref"));
    ASSERT_NE(fk->MapaStref->NrSt[17], nullptr);
    EXPECT_EQ(fk->MapaStref->NrSt[17]->toolTip(), QStringLiteral("Strefa nr 17"));
    EXPECT_EQ(fk->MapaStref->NrSt[17]->accessibleName(), QStringLiteral("Strefa nr 17"));
    EXPECT_EQ(fk->Moduly->ZmienTypModulow->text(), QStringLiteral("Zmień typ modułów"));
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody normalne"));
    EXPECT_TRUE(fk->Kody->KodA[0]->isCheckable());
    // The hidden switches are there, hidden.
    for (int k : {1, 2, 3})
        EXPECT_FALSE(fk->Ogolne->UstInne[k]->isVisible());
    EXPECT_FALSE(fk->Ogolne->DefLinii[0]->isVisible());
}

// On, a switch is filled with its colour; off, the panel shows through.
TEST_F(EdytorTest, SwitchesAreOpaqueWhenOnAndTransparentWhenOff) {
    // Group 1 with N = 10 holds zones 0 and 10, so cell 10 is on and cell 9 is off. Byte 4 = 0x05
    // makes code 1 on and code 2 off.
    zaladuj(10); // codes 1 and 3 active; group 1: zones 0 and 10
    // Samples the centre pixel of the widget's own rendering.
    auto kolor = [](QWidget* w) {
        const QImage obraz = w->grab().toImage();
        return QColor(obraz.pixel(obraz.width() / 2, obraz.height() / 2));
    };
    struct Przypadek {
        const char* opis;
        QWidget* w;
        QColor oczekiwany;
    };
    const Przypadek przypadki[] = {
        {"code switch on", fk->Kody->KodA[0], QColor(0x00, 0xFF, 0x00)},
        {"code switch off", fk->Kody->KodA[1], QColor(0xC0, 0xC0, 0xC0)},
        {"output switch off", fk->Wyjscia->WyDCHz[1], QColor(0xC0, 0xFF, 0xFF)},
        {"zone cell on", fk->MapaStref->NrSt[10], QColor(0xFF, 0xFF, 0xFF)},
        {"zone cell off", fk->MapaStref->NrSt[9], QColor(0x80, 0x80, 0x80)},
        {"module label", fk->Moduly->ModDod[0], QColor(0xFF, 0xC0, 0x80)},
        {"zone field", fk->Ogolne->TNumStref, QColor(0xFF, 0x80, 0x00)},
        {"group field", fk->MapaStref->TNrGr, QColor(0xC0, 0xFF, 0xC0)},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // The number in a field would cover its centre: look beside it.
        QColor c = kolor(p.w);
        // These three controls draw text over their centre, so the pixel 3 columns in from the
        // left edge is used instead.
        if (p.w == fk->Ogolne->TNumStref || p.w == fk->MapaStref->TNrGr ||
            p.w == fk->Moduly->ModDod[0]) {
            const QImage obraz = p.w->grab().toImage();
            c = QColor(obraz.pixel(3, obraz.height() / 2));
        }
        EXPECT_EQ(c.name(), p.oczekiwany.name());
    }
    // The accessible interface reports a checkable switch, checked because code 1 is active.
    QAccessibleInterface* dostepny = QAccessible::queryAccessibleInterface(fk->Kody->KodA[0]);
    ASSERT_NE(dostepny, nullptr);
    EXPECT_EQ(dostepny->text(QAccessible::Name), QStringLiteral("Kod aktywny 1"));
    EXPECT_TRUE(dostepny->state().checkable);
    EXPECT_TRUE(dostepny->state().checked);
}

// The vertical middle of the dark (text) pixels drawn inside a part of the panel's picture, in
// the panel's coordinates; -1 when nothing is drawn there.
double srodekTekstu(const QImage& obraz, const QRect& obszar) {
    // Scans rows top to bottom and stops at the first dark pixel in each row (lightness < 90 of
    // 255). Only whether a row holds text matters. The result is the midpoint between the first
    // and last such rows.
    int gora = -1, dol = -1;
    // Clipping to the image keeps `pixel()` inside bounds when a rectangle was extended past the
    // panel.
    const QRect r = obszar.intersected(obraz.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(obraz.pixel(x, y)).lightness() < 90) {
                if (gora < 0)
                    gora = y;
                dol = y;
                break;
            }
    return gora < 0 ? -1 : (gora + dol) / 2.0;
}

// Each line-definition caption is read on the line of its switch, the codes caption too, in both
// of its texts.
TEST_F(EdytorTest, CodesCaptionSitsOnItsSwitchsRow) {
    // Runs twice: with the default caption and with the zone caption set by
    // `WybierzStrefeModulu(12)`. The second pass keeps that caption.
    zaladuj(254);
    PanelOgolny* o = fk->Ogolne;
    auto* wzor = o->findChild<QLabel*>(QStringLiteral("PodpisDefLinii(2)"));
    ASSERT_NE(wzor, nullptr);
    for (const bool zStrefa : {false, true}) {
        SCOPED_TRACE(zStrefa ? "one line" : "two lines");
        if (zStrefa)
            o->WybierzStrefeModulu(12);
        const QImage obraz = o->grab().toImage();
        // Reference offset: how far an ordinary line caption's text centre sits from the centre of
        // its switch.
        const double wzorowy =
            srodekTekstu(obraz, wzor->geometry()) - o->DefLinii[2]->geometry().center().y();
        ASSERT_GE(srodekTekstu(obraz, wzor->geometry()), 0);
        // The codes caption's last line against its switch, as every other caption is.
        QRect wiersz = o->Label2_9->geometry();
        // Only the part of the codes caption from just above switch 1 downward is measured. This
        // is its last line, which must keep the same offset within 2 px.
        wiersz.setTop(o->DefLinii[1]->geometry().top() - 4);
        const double podpis = srodekTekstu(obraz, wiersz);
        ASSERT_GE(podpis, 0) << "no caption on the switch's line";
        EXPECT_NEAR(podpis - o->DefLinii[1]->geometry().center().y(), wzorowy, 2.0);
        // Nothing of it stands a line higher, where the one-line text used to sit.
        if (!zStrefa) {
            // Everything above switch 1's top, less 5 px, must be blank: the default text may not
            // spill onto the line above.
            QRect wyzej = o->Label2_9->geometry();
            wyzej.setBottom(o->DefLinii[1]->geometry().top() - 5);
            EXPECT_LT(srodekTekstu(obraz, wyzej), 0);
        }
    }
}

// --- Special modules -------------------------------------------------------------------------

TEST_F(EdytorTest, ModuleListsAndLabelsFollowTheZoneFlags) {
    // Each case starts from a fresh model, sets the zone flags and loads. It checks the labels,
    // the one message about zones that have no place, the rebuilt lists padded with 255, and that
    // flags left out of the lists stay set.
    struct Przypadek {
        const char* opis;
        int n;
        QList<int> alarmowe, wykonawcze; // flagged zone addresses
        QStringList etykiety;
        QList<int> listaA, listaW; // the lists' first entries; the rest must be 255
    };
    QList<int> od1do10, od11do20, od1do16;
    for (int a = 1; a <= 10; ++a)
        od1do10 << a;
    for (int a = 11; a <= 20; ++a)
        od11do20 << a;
    QStringList etykiety1do16;
    for (int a = 1; a <= 16; ++a)
        etykiety1do16 << QStringLiteral(" %1").arg(a);
    // 16 labels at most: with 10 alarm and 10 executive zones, the executive list stops at 16.
    // Zone 7 flagged both ways gets one label. Zones above N are dropped without a message. Zone 0
    // may be listed.
    const Przypadek przypadki[] = {
        {"none flagged", 10, {}, {}, {}, {}, {}},
        {"alarm 5, executive 3",
         10,
         {5},
         {3},
         {QStringLiteral(" 3"), QStringLiteral(" 5")},
         {5},
         {3}},
        {"16-label stop", 30, od1do10, od11do20, etykiety1do16, od1do10, {11, 12, 13, 14, 15, 16}},
        {"both kinds once", 10, {7}, {7}, {QStringLiteral(" 7")}, {7}, {7}},
        {"above N ignored", 10, {4, 12}, {11}, {QStringLiteral(" 4")}, {4}, {}},
        {"zone 0 listed", 10, {0}, {}, {QStringLiteral(" 0")}, {0}, {}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        model = Konfiguracja();
        model.ParametryOgolne[8] = static_cast<quint8>(p.n);
        // Zeroed lists prove the load rebuilds them from the flags rather than keeping old
        // contents.
        model.ModulyAlarmowe.fill(0);
        for (int a : p.alarmowe)
            model.Strefy[a + 1].ModulAlarmowy = true;
        for (int a : p.wykonawcze)
            model.Strefy[a + 1].ModulWykonawczy = true;
        dialogi.komunikaty.clear();
        fk->UstawieniaDoEdytora();
        EXPECT_EQ(etykietyModulow(), p.etykiety);
        // Zones the lists leave out are named to the user.
        EXPECT_EQ(dialogi.komunikaty.size(), p.etykiety.size() == 16 ? 1 : 0);
        QList<int> a = p.listaA, w = p.listaW;
        while (a.size() < LiczbaModulow)
            a << 255;
        while (w.size() < LiczbaModulow)
            w << 255;
        EXPECT_EQ(lista(model.ModulyAlarmowe), a);
        EXPECT_EQ(lista(model.ModulyWykonawcze), w);
        // Flags left out of the lists stay in the zone records.
        for (int z : p.alarmowe)
            EXPECT_TRUE(model.Strefy[z + 1].ModulAlarmowy);
        for (int z : p.wykonawcze)
            EXPECT_TRUE(model.Strefy[z + 1].ModulWykonawczy);
    }
}

TEST_F(EdytorTest, AddAndRemoveActOnTheSelectedZoneAndTheCurrentKind) {
    // The kind starts as alarm. Adding zone 5 and then executive zone 3 gives labels 3, 5 and one
    // entry in each list, with 255 after it.
    model.ParametryOgolne[8] = 10;
    fk->UstawieniaDoEdytora();
    wybierzStrefe(5);
    klik(fk->Moduly->DodajModul);
    wybierzStrefe(3);
    klik(fk->Moduly->ZmienTypModulow);
    EXPECT_EQ(fk->Moduly->ModSpec->text(), QStringLiteral("Moduły wykonawcze"));
    klik(fk->Moduly->DodajModul);
    EXPECT_EQ(etykietyModulow(), (QStringList{QStringLiteral(" 3"), QStringLiteral(" 5")}));
    EXPECT_EQ(model.ModulyAlarmowe[1], 5);
    EXPECT_EQ(model.ModulyAlarmowe[2], 255);
    EXPECT_EQ(model.ModulyWykonawcze[1], 3);
    EXPECT_EQ(model.ModulyWykonawcze[2], 255);
    EXPECT_TRUE(model.Strefy[4].ModulWykonawczy);
    EXPECT_FALSE(model.Strefy[4].ModulAlarmowy);

    // Zone 3 becomes an alarm module too; removing the executive role leaves its label.
    klik(fk->Moduly->ZmienTypModulow);
    klik(fk->Moduly->DodajModul);
    klik(fk->Moduly->ZmienTypModulow);
    klik(fk->Moduly->UsunModul);
    EXPECT_EQ(etykietyModulow(), (QStringList{QStringLiteral(" 3"), QStringLiteral(" 5")}));
    EXPECT_FALSE(model.Strefy[4].ModulWykonawczy);
    EXPECT_EQ(model.ModulyAlarmowe[1], 3);
    EXPECT_EQ(model.ModulyAlarmowe[2], 5);
    EXPECT_EQ(model.ModulyWykonawcze[1], 255);
}

// The lists hold 16 zones in all: "DODAJ" refuses a 17th with the limit named, and nothing that
// was listed drops out, whatever the addresses.
TEST_F(EdytorTest, AddingASeventeenthModuleZoneIsRefusedWithTheLimit) {
    // With N = 40 and 16 zones flagged, the lists are full. The executive list holds 18..25 in
    // order, so 25 sits at position 8.
    model.ParametryOgolne[8] = 40;
    for (int a = 10; a <= 25; ++a) // 16 zones: alarm modules 10..17, executive 18..25
        (a <= 17 ? model.Strefy[a + 1].ModulAlarmowy : model.Strefy[a + 1].ModulWykonawczy) = true;
    fk->UstawieniaDoEdytora();
    ASSERT_TRUE(dialogi.komunikaty.isEmpty());
    const QStringList przed = etykietyModulow();
    ASSERT_EQ(przed.size(), 16);

    // A low address would push zone 25 out of the lists: refused.
    wybierzStrefe(3);
    // Zone 3 would take a place before zone 25 and push it out, so the add is refused. The message
    // names the zone and the limit, and nothing in the lists moves.
    klik(fk->Moduly->DodajModul);
    EXPECT_FALSE(model.Strefy[4].ModulAlarmowy);
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("strefie 3")));
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("najwyżej w 16 strefach")));
    EXPECT_EQ(etykietyModulow(), przed);
    EXPECT_EQ(model.ModulyWykonawcze[8], 25);

    // A zone listed already may take the other kind: it needs no new place.
    wybierzStrefe(12);
    // Zone 12 already holds a place as an alarm module. Adding the executive role needs no new
    // place, so it is accepted without a message.
    klik(fk->Moduly->ZmienTypModulow);
    klik(fk->Moduly->DodajModul);
    EXPECT_TRUE(model.Strefy[13].ModulWykonawczy);
    EXPECT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_EQ(etykietyModulow(), przed);

    // Once a place is free the zone goes in.
    wybierzStrefe(25);
    // Removing 25 frees a place. The kind is still executive from the earlier switch, so zone 3
    // goes in as an executive module.
    klik(fk->Moduly->UsunModul);
    wybierzStrefe(3);
    klik(fk->Moduly->DodajModul);
    EXPECT_TRUE(model.Strefy[4].ModulWykonawczy);
    EXPECT_EQ(etykietyModulow().first(), QStringLiteral(" 3"));
    EXPECT_EQ(dialogi.komunikaty.size(), 1);

    // A zone past the zone count would be listed nowhere.
    model.ParametryOgolne[8] = 2; // the zone count stepped down below the selected zone
    klik(fk->Moduly->DodajModul);
    ASSERT_EQ(dialogi.komunikaty.size(), 2);
    EXPECT_TRUE(dialogi.komunikaty[1].contains(QStringLiteral("poza liczbą modułów strefowych")));
}

// A file or a central may bring more than 16 zones with modules: the user hears which ones the
// lists leave out.
TEST_F(EdytorTest, ALoadWithMoreModuleZonesThanTheListsHoldIsTold) {
    // 18 alarm zones plus executive zone 20 make 19 zones. The first 16 are listed, and one
    // message names the three left out: 17, 18 and 20.
    model.ParametryOgolne[8] = 30;
    for (int a = 1; a <= 18; ++a)
        model.Strefy[a + 1].ModulAlarmowy = true;
    model.Strefy[21].ModulWykonawczy = true; // zone 20
    fk->UstawieniaDoEdytora();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("strefach 17, 18, 20")))
        << dialogi.komunikaty[0].toStdString();
    EXPECT_EQ(etykietyModulow().size(), 16);
}

TEST_F(EdytorTest, ZoneZeroCanBeNeitherAddedNorRemoved) {
    model.ParametryOgolne[8] = 10;
    model.Strefy[1].ModulWykonawczy = true;
    fk->UstawieniaDoEdytora();
    // Loading always selects zone 0. Adding refuses zone 0 and leaves no alarm flag; removing
    // refuses too and keeps its executive flag and list entry.
    ASSERT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("0"));
    klik(fk->Moduly->DodajModul);
    EXPECT_FALSE(model.Strefy[1].ModulAlarmowy);
    klik(fk->Moduly->ZmienTypModulow);
    klik(fk->Moduly->UsunModul);
    EXPECT_TRUE(model.Strefy[1].ModulWykonawczy);
    EXPECT_EQ(etykietyModulow(), QStringList{QStringLiteral(" 0")});
    EXPECT_EQ(model.ModulyWykonawcze[1], 0);
}

TEST_F(EdytorTest, ReactivationBringsBackAlarmModules) {
    model.ParametryOgolne[8] = 10;
    fk->UstawieniaDoEdytora();
    wybierzStrefe(4);
    // Activation resets the kind heading to alarm modules, so the next add sets the alarm flag and
    // not the executive one.
    klik(fk->Moduly->ZmienTypModulow);
    ASSERT_EQ(fk->Moduly->ModSpec->text(), QStringLiteral("Moduły wykonawcze"));
    aktywujPonownie();
    EXPECT_EQ(fk->Moduly->ModSpec->text(), QStringLiteral("Moduły alarmowe"));
    klik(fk->Moduly->DodajModul);
    EXPECT_TRUE(model.Strefy[5].ModulAlarmowy);
    EXPECT_FALSE(model.Strefy[5].ModulWykonawczy);
    // Activation also rebuilds: a flag set behind the editor's back shows up.
    model.Strefy[8].ModulWykonawczy = true;
    aktywujPonownie();
    EXPECT_EQ(etykietyModulow(), (QStringList{QStringLiteral(" 4"), QStringLiteral(" 7")}));
}

TEST_F(EdytorTest, RegainedFocusIsNoActivationButShowingAgainIs) {
    zaladuj();
    klik(fk->Moduly->ZmienTypModulow);
    // Another top-level window takes the focus and gives it back: no activation.
    QWidget drugie;
    drugie.show();
    QApplication::setActiveWindow(&drugie);
    QApplication::setActiveWindow(glowne.get());
    ASSERT_TRUE(fk->windowState() & Qt::WindowActive);
    EXPECT_EQ(fk->Moduly->ModSpec->text(), QStringLiteral("Moduły wykonawcze"));
    klik(fk->ComZamknij);
    fk->show();
    obszar->setActiveSubWindow(fk);
    EXPECT_EQ(fk->Moduly->ModSpec->text(), QStringLiteral("Moduły alarmowe"));
}

TEST_F(EdytorTest, ModuleLabelSelectsItsZone) {
    // Zone 12 becomes an alarm module with line byte 0x06 (bits 1 and 2). Switching the kind
    // rebuilds the labels and also leaves the kind set to executive.
    zaladuj(20);
    model.Strefy[13].ModulAlarmowy = true;
    model.Strefy[13].DefinicjaLinii = 0x06; // lines 2 and 3
    klik(fk->Moduly->ZmienTypModulow);      // rebuilds: labels 2, 5, 12
    ASSERT_EQ(etykietyModulow(),
              (QStringList{QStringLiteral(" 2"), QStringLiteral(" 5"), QStringLiteral(" 12")}));
    // The spinner is attached to another field first, to show that a label click selects its zone
    // without taking the spinner away.
    klik(fk->Ogolne->TLiczAL);
    klik(fk->Moduly->ModDod[2]);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("12"));
    // Line bit 1 chooses the caption's wording: 0x06 has it set, so zone 12 shows the
    // interdependent-codes text.
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Strefa Nr12 z kodami współzależnymi"));
    EXPECT_TRUE(fk->Ogolne->DefLinii[1]->isChecked());
    EXPECT_TRUE(fk->Ogolne->DefLinii[2]->isChecked());
    EXPECT_FALSE(fk->Ogolne->DefLinii[3]->isChecked());
    // The spinner stays with its field.
    EXPECT_EQ(fk->Ogolne->przylaczone(), fk->Ogolne->TLiczAL);
    // "DODAJ" now acts on zone 12: with the kind as the heading says (executive).
    klik(fk->Moduly->DodajModul);
    EXPECT_TRUE(model.Strefy[13].ModulWykonawczy);
}

// --- Numeric fields and the shared spinner ------------------------------------------------------

TEST_F(EdytorTest, LoadedTimesAreShownAsMinutesAndSeconds) {
    struct Przypadek {
        int parametr;
        quint8 wartosc;
        int min, sek;
    };
    // Loud times count two seconds per step above 1, so byte v shows (v − 1) × 2 s: 31 → 1:00, 240
    // → 7:58, and 0 and 1 both show 0:00. Discreet times show v × 2 s: 30 → 1:00, 239 → 7:58.
    const Przypadek przypadki[] = {
        {6, 1, 0, 0}, {6, 31, 1, 0},  {6, 30, 0, 58}, {6, 240, 7, 58},
        {6, 0, 0, 0}, // never written by the editor: shown as no time at all
        {7, 0, 0, 0}, {7, 29, 0, 58}, {7, 30, 1, 0},  {7, 239, 7, 58},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(testing::Message() << p.parametr << " = " << int(p.wartosc));
        model.ParametryOgolne[p.parametr] = p.wartosc;
        fk->UstawieniaDoEdytora();
        PoleLiczbowe* min = p.parametr == 6 ? fk->Ogolne->TCzasALGMin : fk->Ogolne->TCzasALDMin;
        PoleLiczbowe* sek = p.parametr == 6 ? fk->Ogolne->TCzasALGSek : fk->Ogolne->TCzasALDSek;
        EXPECT_EQ(min->text(), QString::number(p.min));
        EXPECT_EQ(sek->text(), QString::number(p.sek));
        // Showing writes nothing back, so a loud 0 stays 0 although it looks the same as a stored
        // 1.
        EXPECT_EQ(model.ParametryOgolne[p.parametr], p.wartosc); // showing changes nothing
    }
}

TEST_F(EdytorTest, SteppedTimesAreStoredInTwoSecondUnits) {
    struct Przypadek {
        const char* opis;
        bool glosny;
        quint8 wczytany;
        int krokiMin, krokiSek;
        quint8 zapisany;
        // minutes:seconds in the fields afterwards, where the case is about them; the report
        // quotes the fields
        const char* pokazany = nullptr;
    };
    // Stepping rounds odd seconds down. A loud 1:01 is 61 s → 30 + 1 = 31, unchanged; 1:02 gives
    // 32. Minutes stop at 7 unless more were loaded. The byte tops out at 255: discreet 8:30 (510
    // s) and loud 8:28 (508 s). Past that the fields return to the stored time, except that an odd
    // extra second is kept on screen.
    const Przypadek przypadki[] = {
        {"loud 1:00 to 0:00", true, 31, -1, 0, 1},
        {"discreet 1:00 to 0:00", false, 30, -1, 0, 0},
        {"loud 7:58 to 7:59", true, 240, 0, 1, 240},
        {"discreet 7:58 to 7:59", false, 239, 0, 1, 239},
        {"loud 0:30 to 1:30", true, 16, 1, 0, 46},
        {"discreet 0:30 to 1:30", false, 15, 1, 0, 45},
        {"loud 1:00 to 1:01 keeps the byte", true, 31, 0, 1, 31, "1:1"},
        {"loud 1:00 to 1:02 adds one", true, 31, 0, 2, 32},
        {"loud minutes stop at 7", true, 211, 3, 0, 211},
        // Loaded past 7 minutes: stepping the seconds keeps the minutes.
        {"discreet 8:20 to 8:22", false, 250, 0, 2, 251, "8:22"},
        {"loud 8:18 to 8:20", true, 250, 0, 2, 251, "8:20"},
        {"discreet 8:20, minutes down to 7:20", false, 250, -1, 0, 220, "7:20"},
        // Past 8 min 30 s (discreet) or 8 min 28 s (loud) a byte cannot go: the fields come back
        // to what was stored.
        {"discreet 8:30 to 8:31 keeps the odd second", false, 255, 0, 1, 255, "8:31"},
        {"discreet 8:30 to 8:32", false, 255, 0, 2, 255, "8:30"},
        {"discreet 8:20 to 8:58", false, 250, 0, 38, 255, "8:30"},
        {"loud 8:28 to 8:30", true, 255, 0, 2, 255, "8:28"},
        {"loud 8:18 to 8:40", true, 250, 0, 22, 255, "8:28"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Loud times live in byte 6 and discreet ones in byte 7; the report numbers its lines the
        // same way.
        const int indeks = p.glosny ? 6 : 7;
        model.ParametryOgolne[indeks] = p.wczytany;
        fk->UstawieniaDoEdytora();
        PoleLiczbowe* min = p.glosny ? fk->Ogolne->TCzasALGMin : fk->Ogolne->TCzasALDMin;
        PoleLiczbowe* sek = p.glosny ? fk->Ogolne->TCzasALGSek : fk->Ogolne->TCzasALDSek;
        if (p.krokiMin)
            krok(min, p.krokiMin);
        if (p.krokiSek)
            krok(sek, p.krokiSek);
        EXPECT_EQ(model.ParametryOgolne[indeks], p.zapisany);
        if (!p.pokazany)
            continue;
        const QString czas = QString::fromLatin1(p.pokazany);
        EXPECT_EQ(min->text() + QLatin1Char(':') + sek->text(), czas);
        // The report takes the minutes and seconds from the fields, not the byte, so it must end
        // with the same minutes and seconds as those shown.
        const QString linia =
            LinieRaportu(model, fk->polaEdytora(), NaglowekRaportu()).value(p.glosny ? 6 : 7);
        EXPECT_TRUE(linia.endsWith(czas.section(QLatin1Char(':'), 0, 0) + QStringLiteral(" min.") +
                                   czas.section(QLatin1Char(':'), 1, 1) + QStringLiteral(" sek.")))
            << linia.toStdString();
    }
}

TEST_F(EdytorTest, SpinnerStopsAtTheFieldsEnds) {
    struct Przypadek {
        const char* pole;
        int parametr;
        quint8 wczytany;
        int kroki;
        int pokazany;
    };
    // Each field stops at its own limits. Guard minutes run to 59, guard hours to 24, the zone
    // count from 1 to 254, alarm count up to 254, modules down to 0, and discreet seconds up to
    // 59.
    const Przypadek przypadki[] = {
        {"TCzasStrMin", 2, 59, 1, 59},  {"TCzasStrMin", 2, 1, -3, 0},
        {"TCzasStrGodz", 3, 23, 3, 24}, {"TLiczStref", 8, 2, -3, 1},
        {"TLiczStref", 8, 253, 3, 254}, {"TLiczAL", 11, 253, 2, 254},
        {"TLiczModInf", 13, 1, -2, 0},  {"TCzasALDSek", 7, 29, 3, 59},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(testing::Message() << p.pole << " from " << int(p.wczytany));
        model = Konfiguracja();
        model.ParametryOgolne[8] = 10;
        model.ParametryOgolne[p.parametr] = p.wczytany;
        fk->UstawieniaDoEdytora();
        auto* pole = fk->findChild<PoleLiczbowe*>(QLatin1String(p.pole));
        ASSERT_NE(pole, nullptr);
        krok(pole, p.kroki);
        EXPECT_EQ(pole->text(), QString::number(p.pokazany));
    }
    // The zone count is stored as stepped.
    EXPECT_EQ(model.ParametryOgolne[8], 10);
    model.ParametryOgolne[8] = 5;
    fk->UstawieniaDoEdytora();
    krok(fk->Ogolne->TLiczStref, -10);
    EXPECT_EQ(model.ParametryOgolne[8], 1);
}

TEST_F(EdytorTest, GuardTimeHoursAndMinutesAreWrittenTogether) {
    zaladuj(); // 10 h 30 min
    // The minutes byte is cleared behind the editor. Stepping the hours writes both bytes from the
    // fields, so the minutes come back as the 30 shown.
    model.ParametryOgolne[2] = 0;
    krok(fk->Ogolne->TCzasStrGodz, 1);
    EXPECT_EQ(model.ParametryOgolne[3], 11);
    EXPECT_EQ(model.ParametryOgolne[2], 30);
    model.ParametryOgolne[3] = 0;
    krok(fk->Ogolne->TCzasStrMin, -1);
    EXPECT_EQ(model.ParametryOgolne[2], 29);
    EXPECT_EQ(model.ParametryOgolne[3], 11);
}

TEST_F(EdytorTest, ZoneFieldStepsWithinTheZoneCountAndShowsTheZone) {
    zaladuj(10);
    // Set after loading: selecting a zone reads its byte at that moment. 0x0A has bits 1 and 3;
    // 0x08 only bit 3, so the caption changes from interdependent to normal codes.
    model.Strefy[6].DefinicjaLinii = 0x0A; // zone 5: lines 2 and 4
    model.Strefy[7].DefinicjaLinii = 0x08; // zone 6: line 4 only
    // Zone 0 is the bottom; stepping down leaves it there.
    krok(fk->Ogolne->TNumStref, -1);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("0"));
    krok(fk->Ogolne->TNumStref, 5);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("5"));
    EXPECT_TRUE(fk->Ogolne->DefLinii[1]->isChecked());
    EXPECT_TRUE(fk->Ogolne->DefLinii[3]->isChecked());
    EXPECT_FALSE(fk->Ogolne->DefLinii[2]->isChecked());
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody współzależne"));
    klik(fk->Ogolne->UpDownPola->wGore);
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody normalne"));
    // From zone 6, ten steps up stop at N = 10.
    krok(fk->Ogolne->TNumStref, 10);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("10"));
    // The keyboard steps the attached field too.
    QTest::keyClick(fk->Ogolne->TNumStref, Qt::Key_Down);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("9"));
}

TEST_F(EdytorTest, ZoneFieldKeepsItsMaximumUntilClickedAgain) {
    zaladuj(10);
    // The maximum is fixed when the field is clicked. After a reload with N = 3, still-attached
    // arrows go from 0 to 10. A new click takes the new maximum, and the next step puts 10 back to
    // 3.
    klik(fk->Ogolne->TNumStref);
    model.ParametryOgolne[8] = 3;
    fk->UstawieniaDoEdytora();
    // Still attached, still with the maximum of the moment it was clicked.
    for (int i = 0; i < 12; ++i)
        klik(fk->Ogolne->UpDownPola->wGore);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("10"));
    klik(fk->Ogolne->TNumStref);
    klik(fk->Ogolne->UpDownPola->wGore);
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("3"));
}

// --- Bit switches ---------------------------------------------------------------------------

TEST_F(EdytorTest, SwitchRowsWriteTheirWholeByte) {
    struct Przypadek {
        const char* opis;
        int parametr;
        quint8 wczytany;
        std::function<Przelacznik*(int)> przelacznik;
        QList<int> klikniete;
        quint8 zapisany;
    };
    auto kodA = [this](int k) { return fk->Kody->KodA[k]; };
    auto kodB = [this](int k) { return fk->Kody->KodB[k]; };
    auto kodBa = [this](int k) { return fk->Kody->KodBa[k]; };
    auto alg = [this](int k) { return fk->Zdarzenia->ALG[k]; };
    auto alDys = [this](int k) { return fk->Zdarzenia->ALDys[k]; };
    // Each click writes the whole byte as the row shows it, so only the clicked bit changes. Bit 7
    // has no switch in the seven-wide alarm rows, so any click drops it: 0x81 with switch 1
    // clicked becomes 0x03.
    const Przypadek przypadki[] = {
        {"codes 1 and 8 active", 4, 0, kodA, {0, 7}, 129},
        {"blocking code off", 5, 0xFF, kodB, {3}, 0xF7},
        {"emergency-blocking", 12, 0x01, kodBa, {0, 2}, 0x04},
        {"loud alarm for types 0 and 2", 10, 0, alg, {0, 2}, 5},
        {"loud alarm: only the clicked bit moves", 10, 0x24, alg, {1}, 0x26},
        {"discreet alarm loses bit 7", 9, 0x81, alDys, {1}, 0x03},
        {"loud alarm loses bit 7", 10, 0x80, alg, {6}, 0x40},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        model.ParametryOgolne[p.parametr] = p.wczytany;
        fk->UstawieniaDoEdytora();
        for (int k : p.klikniete)
            klik(p.przelacznik(k));
        EXPECT_EQ(model.ParametryOgolne[p.parametr], p.zapisany);
    }
}

TEST_F(EdytorTest, SwitchTogglesFromTheKeyboard) {
    zaladuj();
    Przelacznik* s = fk->Kody->KodB[0];
    s->setFocus();
    // Space toggles the focused switch like a click: byte 5 goes from 0x10 to 0x10 | 0x01 = 0x11.
    QTest::keyClick(s, Qt::Key_Space);
    EXPECT_TRUE(s->isChecked());
    EXPECT_EQ(model.ParametryOgolne[5], 0x11);
}

// The control that has the keyboard focus shows it with a solid ring two pixels wide, whether it
// is on or off; one without the focus shows none of it.
TEST_F(EdytorTest, TheFocusIsPlainlyMarked) {
    // Covers cells on and off, switches on and off, and both kinds of numeric field, each counted
    // in pixels of exactly the focus colour.
    zaladuj(10); // group 1: zones 0 and 10; code 1 active
    glowne->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(glowne.get()));
    const auto pikseleZnacznika = [](QWidget* w) {
        const QImage obraz = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < obraz.height(); ++y)
            for (int x = 0; x < obraz.width(); ++x)
                n += QColor(obraz.pixel(x, y)) == KolorZnacznikaFokusu;
        return n;
    };
    QWidget* const kontrolki[] = {
        fk->MapaStref->NrSt[10], fk->MapaStref->NrSt[9], fk->Kody->KodA[0],
        fk->Kody->KodA[1],       fk->Ogolne->TNumStref,  fk->Ogolne->TLiczStref,
    };
    for (QWidget* w : kontrolki) {
        SCOPED_TRACE(w->objectName().toStdString());
        // Giving the focus to the print button first means the control starts unmarked; zero
        // marker pixels are required.
        fk->ComWydruk->setFocus();
        EXPECT_EQ(pikseleZnacznika(w), 0);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        // A ring two pixels wide inside a one-pixel border: 2 x 2 x (width + height - 6) pixels.
        const QSize r = w->size() - QSize(2, 2);
        EXPECT_GE(pikseleZnacznika(w), 4 * (r.width() + r.height()) - 16);
    }
    // On a nine-pixel zone cell the ring is no pale dot: it takes most of the cell.
    const QSize komorka = fk->MapaStref->NrSt[10]->size();
    fk->MapaStref->NrSt[10]->setFocus();
    EXPECT_GE(pikseleZnacznika(fk->MapaStref->NrSt[10]), komorka.width() * komorka.height() / 2);
}

TEST_F(EdytorTest, OutputsTieTimedAndSteadyAndDropTheUnusedBits) {
    // Output 2 = 0x03 sets modulated and discreet and leaves timed clear, so steady shows on.
    // Steady has no bit of its own: it is shown as the opposite of the timed bit 2.
    model.DefinicjeWyjsc = {0, 0xF8, 0x03, 0x00, 0xAB};
    fk->UstawieniaDoEdytora();
    PanelWyjsc* w = fk->Wyjscia;
    // Output 2 = 3: modulated, discreet, not timed, steady.
    EXPECT_TRUE(w->WyDCHz[1]->isChecked());
    EXPECT_TRUE(w->WyDys[1]->isChecked());
    EXPECT_FALSE(w->WyCzas[1]->isChecked());
    EXPECT_TRUE(w->WySt[1]->isChecked());

    // Clicking timed sets bit 2 (0x07) and turns steady off. The click writes outputs 1 to 3 from
    // their switches, so output 1 loses bits 3..7. Output 4 is never written.
    klik(w->WyCzas[1]);
    EXPECT_FALSE(w->WySt[1]->isChecked());
    EXPECT_EQ(model.DefinicjeWyjsc[2], 0x07);
    EXPECT_EQ(model.DefinicjeWyjsc[1], 0x00); // bits 3..7 gone at the first click
    EXPECT_EQ(model.DefinicjeWyjsc[4], 0xAB); // never edited
    klik(w->WySt[1]);
    EXPECT_FALSE(w->WyCzas[1]->isChecked());
    EXPECT_EQ(model.DefinicjeWyjsc[2], 0x03);
    klik(w->WyDCHz[2]);
    EXPECT_EQ(model.DefinicjeWyjsc[3], 0x01);
    EXPECT_TRUE(w->WySt[2]->isChecked());
    EXPECT_EQ(model.DefinicjeWyjsc[4], 0xAB);
}

TEST_F(EdytorTest, OtherSettingsKeepAcousticSignallingInverted) {
    struct Przypadek {
        quint8 wczytany;
        QList<int> klikniete;
        QList<int> wlaczone; // switches on afterwards
        quint8 zapisany;
    };
    // Bit 4 is stored inverted: 0 shows switch 4 on, 16 shows it off. Hidden bits 1..3 show as
    // loaded and are written back unchanged. 0xB0 has bits 4, 5 and 7, so switches 5 and 7 are on;
    // clicking 5 gives 0x90.
    const Przypadek przypadki[] = {
        {0, {}, {4}, 0},
        {16, {}, {}, 16},
        {0, {4}, {}, 16},
        {16, {4}, {4}, 0},
        {0x0E, {0}, {0, 1, 2, 3, 4}, 0x0F}, // hidden bits 1..3 go back as loaded
        {0xB0, {5}, {7}, 0x90},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(testing::Message() << "byte " << int(p.wczytany));
        model.ParametryOgolne[1] = p.wczytany;
        fk->UstawieniaDoEdytora();
        for (int k : p.klikniete)
            klik(fk->Ogolne->UstInne[k]);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(fk->Ogolne->UstInne[k]->isChecked(), p.wlaczone.contains(k)) << k;
        EXPECT_EQ(model.ParametryOgolne[1], p.zapisany);
    }
}

TEST_F(EdytorTest, AllZonesSwitchCopiesToZonesZeroToN) {
    // Zone 2 has byte 3. Switching "all zones" on copies it to zones 0..N. Zone 6 keeps 7, and
    // index 256, which wrapped to 0 when filled, stays 0. Byte 1 is not rewritten by this switch.
    zaladuj(5); // zone a has line byte a + 1; other settings 0x21
    wybierzStrefe(2);
    klik(fk->Ogolne->UstInne[6]);
    for (int a = 0; a <= 5; ++a)
        EXPECT_EQ(model.Strefy[a + 1].DefinicjaLinii, 3) << a;
    EXPECT_EQ(model.Strefy[7].DefinicjaLinii, 7); // zone 6, above N
    EXPECT_EQ(model.Strefy[256].DefinicjaLinii, 0);
    EXPECT_EQ(model.ParametryOgolne[1], 0x21); // bit 6 not yet stored

    // With the switch on, a line click sets bit 3 and writes 0x03 | 0x08 = 0x0B to every zone
    // 0..5.
    klik(fk->Ogolne->DefLinii[3]);
    for (int a = 0; a <= 5; ++a)
        EXPECT_EQ(model.Strefy[a + 1].DefinicjaLinii, 0x0B) << a;
    // Another switch of the row stores bit 6 and copies again.
    model.Strefy[1].DefinicjaLinii = 0;
    // Zone 0's byte is cleared behind the editor. Another switch of the row stores byte 1 with
    // bits 6 and 7 added and copies zone 2's byte again, putting 0x0B back in zone 0.
    klik(fk->Ogolne->UstInne[7]);
    EXPECT_EQ(model.ParametryOgolne[1], 0x21 | 0x40 | 0x80);
    EXPECT_EQ(model.Strefy[1].DefinicjaLinii, 0x0B);
    EXPECT_EQ(model.Strefy[7].DefinicjaLinii, 7);

    // Off again: a line click writes only the selected zone.
    klik(fk->Ogolne->UstInne[6]);
    klik(fk->Ogolne->DefLinii[7]);
    EXPECT_EQ(model.Strefy[3].DefinicjaLinii, 0x8B);
    EXPECT_EQ(model.Strefy[2].DefinicjaLinii, 0x0B);
}

TEST_F(EdytorTest, LineDefinitionsOfTheSelectedZone) {
    zaladuj(10);
    // Bit 0 has a hidden switch and is kept through every click. Bit 1 decides the caption: 0x03
    // and 0x07 are interdependent, 0x05 is normal.
    model.Strefy[4].DefinicjaLinii = 0x01; // zone 3: hidden line 1 only
    wybierzStrefe(3);
    ASSERT_FALSE(fk->Ogolne->DefLinii[1]->isChecked());
    klik(fk->Ogolne->DefLinii[1]);
    EXPECT_EQ(model.Strefy[4].DefinicjaLinii, 0x03);
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody współzależne"));
    klik(fk->Ogolne->DefLinii[2]);
    EXPECT_EQ(model.Strefy[4].DefinicjaLinii, 0x07);
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody współzależne"));
    klik(fk->Ogolne->DefLinii[1]);
    EXPECT_EQ(model.Strefy[4].DefinicjaLinii, 0x05);
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody normalne"));
    EXPECT_EQ(model.Strefy[5].DefinicjaLinii, 5); // the neighbour untouched
}

// --- Zone map and groups ----------------------------------------------------------------------

TEST_F(EdytorTest, ZoneMapHasOneCellPerZoneThirtyTwoARow) {
    struct Przypadek {
        int n;
        int komorek;
    };
    // N zones give N + 1 cells, because zone 0 has one too. They are laid out 32 to a row in
    // 150-twip steps with 135-twip squares. The last cell of 254, index 254, sits in column 30 of
    // row 7, at 250 + 4500 twips across.
    for (const Przypadek& p : {Przypadek{1, 2}, Przypadek{10, 11}, Przypadek{254, 255}}) {
        SCOPED_TRACE(p.n);
        model.ParametryOgolne[8] = static_cast<quint8>(p.n);
        fk->UstawieniaDoEdytora();
        EXPECT_EQ(komorek(), p.komorek);
        Przelacznik* ostatnia = fk->MapaStref->NrSt[p.komorek - 1];
        ASSERT_NE(ostatnia, nullptr);
        const int i = p.komorek - 1;
        EXPECT_EQ(ostatnia->geometry(),
                  TwProstokat(250 + 150 * (i % 32), 350 + 150 * (i / 32), 135, 135));
        EXPECT_TRUE(ostatnia->isVisible());
        EXPECT_EQ(ostatnia->toolTip(), QStringLiteral("Strefa nr %1").arg(i));
    }
    // 254: the eighth row holds 31 cells.
    int wOstatnimRzedzie = 0;
    // Cells in row 7 are found by their pixel top. 255 cells fill seven rows of 32 (224) and leave
    // 31 for the eighth.
    for (Przelacznik* c : fk->MapaStref->findChildren<Przelacznik*>())
        if (c->y() == Tw(350 + 150 * 7))
            ++wOstatnimRzedzie;
    EXPECT_EQ(wOstatnimRzedzie, 31);
}

TEST_F(EdytorTest, GroupNumberIsPutInRange) {
    zaladuj(10);
    // Zone 5 joins group 16, so the clamped 17 case shows a member.
    model.GrupyStref[6].WGrupie[16] = 1;
    struct Przypadek {
        QString wpisany;
        QString pokazany;
    };
    // The group number is clamped to 1..16: cleared or 0 gives 1, and typing "17" gives 16. After
    // each entry, cells 0..10 show membership in the resulting group.
    const Przypadek przypadki[] = {
        {QStringLiteral(""), QStringLiteral("1")},
        {QStringLiteral("0"), QStringLiteral("1")},
        {QStringLiteral("17"), QStringLiteral("16")},
        {QStringLiteral("2"), QStringLiteral("2")},
    };
    QLineEdit* tNrGr = fk->MapaStref->TNrGr;
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.wpisany.toStdString());
        tNrGr->setFocus();
        tNrGr->selectAll();
        if (p.wpisany.isEmpty())
            QTest::keyClick(tNrGr, Qt::Key_Backspace);
        else
            QTest::keyClicks(tNrGr, p.wpisany);
        EXPECT_EQ(tNrGr->text(), p.pokazany);
        const int g = p.pokazany.toInt();
        for (int i = 0; i <= 10; ++i)
            EXPECT_EQ(fk->MapaStref->NrSt[i]->isChecked(), model.GrupyStref[i + 1].WGrupie[g] == 1)
                << i;
    }
    // The last case leaves group 2, whose member is zone 3.
    EXPECT_TRUE(fk->MapaStref->NrSt[3]->isChecked()); // group 2: zone 3
}

TEST_F(EdytorTest, GroupSpinnerShowsOtherGroupsWithoutTouchingTheModel) {
    zaladuj(10); // group 1: zones 0 and 10; group 2: zone 3
    const Konfiguracja przed = model;
    EXPECT_TRUE(fk->MapaStref->NrSt[0]->isChecked());
    EXPECT_TRUE(fk->MapaStref->NrSt[10]->isChecked());
    // The group spinner only changes which group the cells show. It stops at 1 and 16, and every
    // membership byte in the model stays as it was.
    klik(fk->MapaStref->UpDownGrup->wGore);
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("2"));
    EXPECT_FALSE(fk->MapaStref->NrSt[0]->isChecked());
    EXPECT_TRUE(fk->MapaStref->NrSt[3]->isChecked());
    klik(fk->MapaStref->UpDownGrup->wDol);
    klik(fk->MapaStref->UpDownGrup->wDol);
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("1"));
    for (int i = 0; i < 20; ++i)
        klik(fk->MapaStref->UpDownGrup->wGore);
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("16"));
    for (int z = 1; z <= LiczbaStref; ++z)
        EXPECT_EQ(model.GrupyStref[z].WGrupie, przed.GrupyStref[z].WGrupie);
}

TEST_F(EdytorTest, CellClicksWriteMembershipAndTheInUseFlag) {
    zaladuj(10);
    // Setting the text directly selects group 5 without the spinner.
    fk->MapaStref->TNrGr->setText(QStringLiteral("5"));
    ASSERT_FALSE(model.Grupy[5].GrupaUzywana);
    struct Krok {
        int komorka;
        bool czlonek;
        bool uzywana;
    };
    // The in-use flag follows the cells: it is set while any shown cell is a member and cleared
    // when the last one leaves, as after cell 4 is removed.
    const Krok kroki[] = {
        {0, true, true}, {0, false, false}, {10, true, true},
        {4, true, true}, {10, false, true}, {4, false, false},
    };
    for (const Krok& k : kroki) {
        SCOPED_TRACE(k.komorka);
        klik(fk->MapaStref->NrSt[k.komorka]);
        EXPECT_EQ(model.GrupyStref[k.komorka + 1].WGrupie[5], k.czlonek ? 1 : 0);
        EXPECT_EQ(model.Grupy[5].GrupaUzywana, k.uzywana);
    }
}

TEST_F(EdytorTest, OddMembershipByteShowsOffAndAClickWritesOne) {
    wypelnijModel(10);
    // A byte of 2 is no membership: only 1 shows a cell on, and a click writes 1.
    model.GrupyStref[8].WGrupie[1] = 2;
    fk->UstawieniaDoEdytora();
    EXPECT_FALSE(fk->MapaStref->NrSt[7]->isChecked());
    klik(fk->MapaStref->NrSt[7]);
    EXPECT_EQ(model.GrupyStref[8].WGrupie[1], 1);
}

TEST_F(EdytorTest, ZoneCountChangedWithTheSpinnerDoesNotReachMissingCells) {
    zaladuj(3);
    // Zone 5 is a member before any cell exists for it.
    model.GrupyStref[6].WGrupie[1] = 1; // zone 5: no cell yet
    // Stepping N to 6 stores the count but adds no cells. Refreshing the group keeps to the 4
    // cells there are.
    krok(fk->Ogolne->TLiczStref, 3);
    EXPECT_EQ(model.ParametryOgolne[8], 6);
    EXPECT_EQ(komorek(), 4);
    klik(fk->MapaStref->UpDownGrup->wGore);
    klik(fk->MapaStref->UpDownGrup->wDol);
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("1"));
    EXPECT_EQ(komorek(), 4);
    // The in-use flag counts the cells there are.
    klik(fk->MapaStref->NrSt[0]);
    klik(fk->MapaStref->NrSt[3]);
    EXPECT_FALSE(model.Grupy[1].GrupaUzywana);
    EXPECT_EQ(model.GrupyStref[6].WGrupie[1], 1);
    // The next load lays the map out for the new count.
    fk->UstawieniaDoEdytora();
    EXPECT_EQ(komorek(), 7);
    EXPECT_TRUE(fk->MapaStref->NrSt[5]->isChecked());
}

TEST_F(EdytorTest, CellsAboveALoweredZoneCountStayButDoNotCount) {
    zaladuj(5);
    fk->MapaStref->TNrGr->setText(QStringLiteral("7")); // no members
    // Lowering N to 3 keeps all 6 cells. A click on cell 5 still writes its membership, but a zone
    // above N does not set the in-use flag.
    krok(fk->Ogolne->TLiczStref, -2);                   // N = 3
    EXPECT_EQ(komorek(), 6);
    klik(fk->MapaStref->NrSt[5]);
    EXPECT_EQ(model.GrupyStref[6].WGrupie[7], 1);
    EXPECT_FALSE(model.Grupy[7].GrupaUzywana);
    // A group change no longer refreshes the cells above N.
    fk->MapaStref->TNrGr->setText(QStringLiteral("8"));
    EXPECT_TRUE(fk->MapaStref->NrSt[5]->isChecked());
}

// --- Model to editor ---------------------------------------------------------------------------

TEST_F(EdytorTest, ModelIsShownOnEveryControl) {
    zaladuj(10);
    PanelOgolny* o = fk->Ogolne;
    EXPECT_EQ(o->TCzasStrMin->text(), QStringLiteral("30"));
    EXPECT_EQ(o->TCzasStrGodz->text(), QStringLiteral("10"));
    EXPECT_EQ(o->TCzasALGMin->text(), QStringLiteral("1"));
    EXPECT_EQ(o->TCzasALGSek->text(), QStringLiteral("30"));
    EXPECT_EQ(o->TCzasALDMin->text(), QStringLiteral("1"));
    EXPECT_EQ(o->TCzasALDSek->text(), QStringLiteral("30"));
    EXPECT_EQ(o->TLiczStref->text(), QStringLiteral("10"));
    EXPECT_EQ(o->TLiczAL->text(), QStringLiteral("3"));
    EXPECT_EQ(o->TLiczModInf->text(), QStringLiteral("2"));
    const QMap<QString, QString> stan = stanEdytora();
    auto rzad = [&stan](const QString& nazwa, int n) {
        QString bity;
        for (int k = 0; k < n; ++k)
            bity += stan.value(QStringLiteral("%1(%2)").arg(nazwa).arg(k));
        return bity;
    };
    // Each row string lists switches 0 upward, so 0x21 reads bit 0 first. Switch 4 is on because
    // bit 4 is stored inverted and clear here.
    EXPECT_EQ(rzad(QStringLiteral("UstInne"), 8), QStringLiteral("10001100")); // 0x21
    EXPECT_EQ(rzad(QStringLiteral("KodA"), 8), QStringLiteral("10100000"));
    EXPECT_EQ(rzad(QStringLiteral("KodB"), 8), QStringLiteral("00001000"));
    EXPECT_EQ(rzad(QStringLiteral("KodBa"), 8), QStringLiteral("00000001"));
    EXPECT_EQ(rzad(QStringLiteral("ALDys"), 7), QStringLiteral("1100000"));
    EXPECT_EQ(rzad(QStringLiteral("ALG"), 7), QStringLiteral("1000001"));
    EXPECT_EQ(rzad(QStringLiteral("WyDCHz"), 3), QStringLiteral("100"));
    EXPECT_EQ(rzad(QStringLiteral("WyDys"), 3), QStringLiteral("010"));
    EXPECT_EQ(rzad(QStringLiteral("WyCzas"), 3), QStringLiteral("001"));
    EXPECT_EQ(rzad(QStringLiteral("WySt"), 3), QStringLiteral("110"));
    EXPECT_EQ(rzad(QStringLiteral("DefLinii"), 8), QStringLiteral("10000000")); // zone 0: 1
    // The bit picture left in the model is the last output shown, output 3 = 4, bit 2, written bit
    // 0 first.
    EXPECT_EQ(model.CiagBitow, QStringLiteral("00100000")); // output 3, the last bit picture
    EXPECT_EQ(etykietyModulow(), (QStringList{QStringLiteral(" 2"), QStringLiteral(" 5")}));
    // Output 4 changes no control.
    const QMap<QString, QString> przed = stanEdytora();
    model.DefinicjeWyjsc[4] = 0xFF;
    fk->UstawieniaDoEdytora();
    const QMap<QString, QString> po = stanEdytora();
    for (auto it = przed.begin(); it != przed.end(); ++it)
        EXPECT_EQ(po.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(po.keys(), przed.keys());
}

TEST_F(EdytorTest, LoadingPutsGroupAndZoneBack) {
    zaladuj(10);
    // A zone, a group and a module zone are chosen first. Loading must reset the zone to 0 and the
    // group field and spinner to 1, and restore group 1's cells and the normal caption.
    wybierzStrefe(7);
    fk->MapaStref->TNrGr->setText(QStringLiteral("2"));
    fk->Ogolne->WybierzStrefeModulu(5);
    fk->UstawieniaDoEdytora();
    EXPECT_EQ(fk->Ogolne->TNumStref->text(), QStringLiteral("0"));
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("1"));
    EXPECT_EQ(fk->MapaStref->UpDownGrup->wartosc(), 1);
    EXPECT_TRUE(fk->MapaStref->NrSt[0]->isChecked());
    EXPECT_TRUE(fk->MapaStref->NrSt[10]->isChecked());
    EXPECT_FALSE(fk->MapaStref->NrSt[3]->isChecked());
    EXPECT_EQ(fk->Ogolne->Label2_9->text(), QStringLiteral("Kody normalne"));
    // The line switches show zone 0, so a click writes zone 0's byte, not the old zone's.
    klik(fk->Ogolne->DefLinii[2]);
    EXPECT_EQ(model.Strefy[1].DefinicjaLinii, 0x05);
    EXPECT_EQ(model.Strefy[6].DefinicjaLinii, 6);
}

// --- Factory and other settings --------------------------------------------------------------

class UstawieniaZPlikuTest : public EdytorTest {
protected:
    // A factory pattern that differs from `wypelnijModel`. It has 20 zones, all of zones 0..20 in
    // group 1, one alarm module (zone 4), one executive module (zone 9), and line byte 0x0C for
    // every zone.
    Konfiguracja wzorFabryczny() {
        Konfiguracja k;
        auto& p = k.ParametryOgolne;
        p = {0, 0x01, 0, 1, 0x03, 0x00, 31, 15, 20, 0x02, 0x7F, 3, 0x00, 0};
        k.DefinicjeWyjsc = {0, 1, 2, 4, 0};
        k.ModulyAlarmowe.fill(PustyModul);
        k.ModulyWykonawcze.fill(PustyModul);
        k.ModulyAlarmowe[1] = 4;
        k.ModulyWykonawcze[1] = 9;
        for (int z = 1; z <= LiczbaStref; ++z)
            k.Strefy[z].DefinicjaLinii = 0x0C;
        for (int z = 1; z <= 21; ++z)
            k.GrupyStref[z].WGrupie[1] = 1;
        return k;
    }
};

TEST_F(UstawieniaZPlikuTest, FactorySettingsTwiceAreLikeOnce) {
    // The pattern is saved where the factory button reads. Zone names and substitute numbers are
    // then set so that the load can be shown to leave them alone.
    ASSERT_TRUE(ZapiszUstawienia(wzorFabryczny(), sciezkaFabryczna()));
    zaladuj(10);
    model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Brama"), DlugoscNazwyStrefy);
    model.NumeryZastepcze[3] = 77;
    // The spinner is attached first, to show that loading factory settings detaches it.
    klik(fk->Ogolne->TLiczAL);
    klik(fk->ComUstFabryczne);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_FALSE(fk->Ogolne->UpDownPola->isVisible());
    EXPECT_EQ(model.ParametryOgolne[8], 20);
    EXPECT_EQ(komorek(), 21);
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("1"));
    EXPECT_TRUE(fk->MapaStref->NrSt[20]->isChecked());
    EXPECT_EQ(etykietyModulow(), (QStringList{QStringLiteral(" 4"), QStringLiteral(" 9")}));
    const QMap<QString, QString> razem = stanEdytora();
    // A second load must leave exactly the same editor state and the same parameters as the first.
    klik(fk->ComUstFabryczne);
    EXPECT_EQ(stanEdytora(), razem);
    EXPECT_EQ(model.ParametryOgolne, wzorFabryczny().ParametryOgolne);
    // Names and substitute numbers are not settings.
    EXPECT_EQ(model.NazwyStref[3].NazwaStrefy.trimmed(), QStringLiteral("Brama"));
    EXPECT_EQ(model.NumeryZastepcze[3], 77);
}

TEST_F(UstawieniaZPlikuTest, ShippedFactoryFileLoadsWhole) {
    // The factory file shipped with the sources is copied in, and the expected values come from
    // reading it directly. The zone cell count is capped at 254 + 1.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../konfiguracja/KonFabr.txt"),
                            sciezkaFabryczna()));
    Konfiguracja oczekiwana;
    ASSERT_TRUE(WczytajUstawieniaZPliku(oczekiwana, sciezkaFabryczna()).pelny());
    klik(fk->ComUstFabryczne);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_EQ(model.ParametryOgolne, oczekiwana.ParametryOgolne);
    EXPECT_EQ(model.DefinicjeWyjsc, oczekiwana.DefinicjeWyjsc);
    EXPECT_EQ(komorek(), std::min(int(oczekiwana.ParametryOgolne[8]), 254) + 1);
    EXPECT_EQ(fk->Ogolne->TLiczStref->text(), QString::number(oczekiwana.ParametryOgolne[8]));
}

TEST_F(UstawieniaZPlikuTest, MissingOrDamagedFactoryFileIsReportedAndChangesNothing) {
    // Two runs: the file absent, then the file replaced by three short lines. Both must bring the
    // one fixed message and leave the model and editor as they were.
    for (const bool uszkodzony : {false, true}) {
        SCOPED_TRACE(uszkodzony ? "damaged" : "missing");
        QFile::remove(sciezkaFabryczna());
        if (uszkodzony) {
            QFile plik(sciezkaFabryczna());
            ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
            plik.write("1\r\n2\r\n3\r\n");
        }
        dialogi.komunikaty.clear();
        zaladuj(10);
        const QMap<QString, QString> przed = stanEdytora();
        const auto parametry = model.ParametryOgolne;
        klik(fk->ComUstFabryczne);
        EXPECT_EQ(dialogi.komunikaty,
                  QStringList{QStringLiteral("Nie można odczytać ustawień fabrycznych.")});
        EXPECT_EQ(model.ParametryOgolne, parametry);
        EXPECT_EQ(stanEdytora(), przed);
    }
}

TEST_F(UstawieniaZPlikuTest, OtherSettingsFileWithAnotherZoneCount) {
    const QString sciezka = katalog.path() + QStringLiteral("/inne.kwr");
    // The other-settings file carries 20 zones while the editor holds 40. Loading it relays the
    // map to 21 cells, resets the group to 1 and shows zones 0..20 as members.
    ASSERT_TRUE(ZapiszUstawienia(wzorFabryczny(), sciezka));
    zaladuj(40);
    fk->MapaStref->TNrGr->setText(QStringLiteral("3"));
    dialogi.plikiDoOdczytu.enqueue(sciezka);
    klik(fk->ComUstInne);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_EQ(dialogi.dialogiPlikow[0].katalog, katalog.path());
    // The dialog opens in the program folder with the settings filter and no preset name.
    EXPECT_EQ(dialogi.dialogiPlikow[0].filtr, QStringLiteral("Ustawienia inne (*.kwr)|*.kwr"));
    EXPECT_TRUE(dialogi.dialogiPlikow[0].nazwa.isEmpty());
    EXPECT_EQ(komorek(), 21);
    EXPECT_EQ(fk->Ogolne->TLiczStref->text(), QStringLiteral("20"));
    EXPECT_EQ(fk->MapaStref->TNrGr->text(), QStringLiteral("1"));
    for (int i = 0; i <= 20; ++i)
        EXPECT_TRUE(fk->MapaStref->NrSt[i]->isChecked()) << i;
}

TEST_F(UstawieniaZPlikuTest, CancelledOpenDialogChangesNothing) {
    zaladuj(10);
    klik(fk->Ogolne->TCzasStrMin);
    const QMap<QString, QString> przed = stanEdytora();
    const auto parametry = model.ParametryOgolne;
    // With no path queued the recording dialog returns nothing, which counts as a cancel. The
    // model and controls stay as they were, and the spinner still ends up detached.
    klik(fk->ComUstInne); // no path queued: cancelled
    EXPECT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_EQ(stanEdytora(), przed);
    EXPECT_EQ(model.ParametryOgolne, parametry);
    EXPECT_FALSE(fk->Ogolne->UpDownPola->isVisible());
}

} // namespace

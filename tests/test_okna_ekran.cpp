// Every window of the running configurator on the screens it must serve: a 1366 x 768 screen, and
// 1920 x 1080 at a scale of 150 %. Each window lies wholly on the screen (a child window wholly in
// the main window's area), its client area holds all its content, and at the fractional scale the
// editor keeps its place and every switch all four sides of its border.
// The screen is the one ctest gives the test (the offscreen platform with a screen of its own,
// QT_SCALE_FACTOR from the argument --skala); each test first checks that it is the screen it was
// written for.
#include "compare/OknoPorownania.h"
#include "editor/FKonfiguracja.h"
#include "editor/Przelacznik.h"
#include "journal/OknoDziennika.h"
#include "link/PortPamieciowy.h"
#include "names/KwrNazwy.h"
#include "ports/OknoPortow.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Twipy.h"
#include "wspolne/BezDrukarki.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/SrodowiskoTestowe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QString opis(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The shown controls of a window that reach past its client area, with where they are. Controls
// inside a scrolled view are the view's to clip.
QStringList pozaOknem(QWidget* klient) {
    QStringList poza;
    for (QWidget* w : klient->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(klient))
            continue;
        bool przewijany = false;
        for (QWidget* r = w->parentWidget(); r && r != klient; r = r->parentWidget())
            przewijany = przewijany || qobject_cast<QAbstractScrollArea*>(r);
        if (przewijany)
            continue;
        const QRect miejsce(w->mapTo(klient, QPoint(0, 0)), w->size());
        if (!klient->rect().contains(miejsce))
            poza << w->objectName() + QLatin1Char(' ') + opis(miejsce) + QStringLiteral(" / ") +
                        opis(klient->rect());
    }
    return poza;
}

// The editor's window ends with its content: below the content no more room than above it.
void sprawdzKoniecRamki(FKonfiguracja* e) {
    QWidget* klient = e->widget();
    ASSERT_NE(klient, nullptr);
    QRect zajete;
    for (QWidget* w : klient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(klient))
            zajete |= w->geometry();
    ASSERT_FALSE(zajete.isEmpty());
    EXPECT_LE(klient->height() - 1 - zajete.bottom(), std::max(0, zajete.top()) + 1)
        << opis(zajete).toStdString() << " / " << opis(klient->rect()).toStdString();
}

class OknaNaEkranieTest : public ::testing::Test, protected ProgramWPamieci {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        uruchom();
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != a->kwr())
                w->hide();
        a.reset();
    }

    // A child window: wholly in the main window's area, its content wholly in its client area.
    void sprawdzOknoPotomne(QMdiSubWindow* okno) {
        SCOPED_TRACE(okno->objectName().toStdString());
        ASSERT_TRUE(okno->isVisible());
        ASSERT_FALSE(okno->isMaximized());
        const QRect obszar = a->kwr()->obszar()->viewport()->rect();
        EXPECT_TRUE(obszar.contains(okno->geometry()))
            << opis(okno->geometry()).toStdString() << " / " << opis(obszar).toStdString();
        QWidget* klient = okno->widget();
        EXPECT_TRUE(okno->rect().contains(klient->geometry()));
        EXPECT_EQ(pozaOknem(klient).join(QStringLiteral("; ")).toStdString(), "");
    }

    // A window of its own: wholly on the screen, frame and all, and no smaller than its content
    // needs.
    void sprawdzOknoWlasne(QWidget* okno) {
        SCOPED_TRACE(okno->objectName().toStdString());
        ASSERT_TRUE(okno->isVisible());
        const QRect ekran = okno->screen()->availableGeometry();
        EXPECT_TRUE(ekran.contains(okno->frameGeometry()))
            << opis(okno->frameGeometry()).toStdString() << " / " << opis(ekran).toStdString();
        EXPECT_GE(okno->width(), okno->minimumSizeHint().width());
        EXPECT_GE(okno->height(), okno->minimumSizeHint().height());
        EXPECT_EQ(pozaOknem(okno).join(QStringLiteral("; ")).toStdString(), "");
    }

    void sprawdzWszystkieOkna() {
        KWR* kwr = a->kwr();
        sprawdzOknoWlasne(kwr);
        kwr->MenuKonfiguracja->trigger();
        sprawdzOknoPotomne(a->fKonfiguracja());
        kwr->MenuNazwy->trigger();
        sprawdzOknoPotomne(a->kwrNazwy());
        a->kwrNazwy()->NadajDoTerminala->click(); // the terminal's options over the names
        sprawdzOknoPotomne(a->kwrNazwy());
        kwr->MenuKonfiguracja->trigger();
        sprawdzOknoPotomne(a->fKonfiguracja());

        otworzOknaNarzedzi();
        for (const char* nazwa : {"OknoPortow", "OknoDziennika", "OknoPorownania", "OknoMonitora",
                                  "OknoCentraliPokazowej", "OknoObiektow", "KartaObiektu"}) {
            QWidget* okno = kwr->findChild<QWidget*>(QLatin1String(nazwa));
            ASSERT_NE(okno, nullptr) << nazwa;
            sprawdzOknoWlasne(okno);
        }
    }
};

using Ekran1366x768Test = OknaNaEkranieTest;
using Ekran1920x1080Skala150Test = OknaNaEkranieTest;

TEST_F(Ekran1366x768Test, EveryWindowLiesOnTheScreenAndHoldsItsContent) {
    QScreen* ekran = QGuiApplication::primaryScreen();
    ASSERT_EQ(ekran->size(), QSize(1366, 768));
    ASSERT_EQ(ekran->devicePixelRatio(), 1.0);
    // A 768-pixel screen: the editor is 10300 twips wide, centred, 500 twips from the top, and
    // as high as its content needs.
    FKonfiguracja* e = a->fKonfiguracja();
    const QRect projekt = TwProstokat((1366 * 15 - 10300) / 2, 500, 10300, 7250);
    EXPECT_EQ(e->pos(), projekt.topLeft());
    EXPECT_EQ(e->width(), projekt.width());
    EXPECT_GE(e->height(), projekt.height());
    sprawdzKoniecRamki(e);
    sprawdzWszystkieOkna();
}

// The border of a switch is there on every side in the picture of the window: along the middle of
// each side, a line of device pixels within the side's logical pixel is dark.
bool bokJest(const QImage& obraz, const QRectF& pas) {
    const bool poziomy = pas.width() > pas.height();
    const int od = int(std::floor(poziomy ? pas.top() : pas.left()));
    const int doo = int(std::ceil(poziomy ? pas.bottom() : pas.right()));
    const double dlugosc = poziomy ? pas.width() : pas.height();
    const double poczatek = (poziomy ? pas.left() : pas.top()) + dlugosc / 4;
    for (int linia = od; linia < doo; ++linia) {
        int ciemnych = 0, wszystkich = 0;
        for (int i = int(poczatek); i < int(poczatek + dlugosc / 2); ++i) {
            const QPoint p = poziomy ? QPoint(i, linia) : QPoint(linia, i);
            if (!obraz.rect().contains(p))
                continue;
            ++wszystkich;
            ciemnych += QColor(obraz.pixel(p)).lightness() < 50;
        }
        if (wszystkich > 0 && ciemnych == wszystkich)
            return true;
    }
    return false;
}

TEST_F(Ekran1920x1080Skala150Test, TheEditorKeepsItsPlaceAndTheSwitchesTheirBorders) {
    QScreen* ekran = QGuiApplication::primaryScreen();
    ASSERT_EQ(ekran->devicePixelRatio(), 1.5);
    ASSERT_EQ(ekran->size(), QSize(1280, 720));
    // A screen taller than the editor was designed for is served as a 768-line one: the editor
    // centred, 500 twips from the top, and its window ends with its frame.
    FKonfiguracja* e = a->fKonfiguracja();
    const QRect projekt = TwProstokat((1280 * 15 - 10300) / 2, 500, 10300, 7250);
    EXPECT_EQ(e->pos(), projekt.topLeft());
    EXPECT_EQ(e->width(), projekt.width());
    sprawdzKoniecRamki(e);

    QWidget* klient = e->tlo();
    const QImage obraz = klient->grab().toImage();
    ASSERT_EQ(obraz.width(), qRound(klient->width() * 1.5));
    const QList<Przelacznik*> przelaczniki = klient->findChildren<Przelacznik*>();
    ASSERT_GT(przelaczniki.size(), 60);
    QStringList bezBoku;
    for (Przelacznik* p : przelaczniki) {
        if (!p->isVisibleTo(klient))
            continue;
        const QRectF r(QPointF(p->mapTo(klient, QPoint(0, 0))) * 1.5, QSizeF(p->size()) * 1.5);
        const QRectF boki[] = {
            {r.left(), r.top(), r.width(), 1.5},
            {r.left(), r.bottom() - 1.5, r.width(), 1.5},
            {r.left(), r.top(), 1.5, r.height()},
            {r.right() - 1.5, r.top(), 1.5, r.height()},
        };
        const char* nazwy[] = {"top", "bottom", "left", "right"};
        for (int b = 0; b < 4; ++b)
            if (!bokJest(obraz, boki[b]))
                bezBoku << p->objectName() + QLatin1Char(' ') + QLatin1String(nazwy[b]);
    }
    EXPECT_EQ(bezBoku.join(QStringLiteral("; ")).toStdString(), "");
    sprawdzWszystkieOkna();
}

} // namespace

int main(int argc, char** argv) {
    // As for every window test: no printer of this machine's, the offscreen platform unless the
    // test names one (here with its screen).
    QTemporaryDir bezSerweraWydruku;
    BezDrukarekIEkranuTegoKomputera(bezSerweraWydruku);
    // The scale is the test's: none unless --skala gives one.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--skala=", 8) == 0)
            qputenv("QT_SCALE_FACTOR", argv[i] + 8);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication aplikacja(argc, argv);
    return RUN_ALL_TESTS();
}

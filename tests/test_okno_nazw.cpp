// The names window driven as the user drives it: clicks on the grids, keys in the edit box, the
// file buttons answered by scripted dialogs, headless.
#include "link/PortPamieciowy.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "model/Teksty.h"
#include "names/EdytorNazw.h"
#include "names/KwrNazwy.h"
#include "names/PlikNazw.h"
#include "names/SiatkiNazw.h"
#include "shell/Twipy.h"
#include "terminal/OpcjeTerminala.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

namespace {

// Background colours the tests read back from cells, as 24-bit values: a changed name or number,
// an unchanged cell of a zone row, an unchanged cell of a line row, group or alarm (and every
// unused cell), and the fixed column. The fixed colour is also the one the header row must be
// drawn in.
constexpr quint32 Zielony = 0x00FF00;
constexpr quint32 Bialy = 0xFFFFFF;
constexpr quint32 Szary = 0xC0C0C0;
constexpr quint32 Staly = 0x9BAAA3;

// The stored name without the spaces around it. Model names are padded to a fixed length by
// UstawDlugosc, so the tests compare names in this form.
QString nazwa(const QString& pole) {
    return ObetnijSpacje(pole);
}

// A cell as the tests name it. wiersz counts from 1 because the header row is the grid's own
// header: wiersz 1 is table row 0, which is what komorka() takes and what podEdytorem() gives
// back. kolumna counts from 0.
struct Miejsce {
    Siatka siatka;
    int wiersz;
    int kolumna;
    // Needed so EXPECT_EQ can compare an std::optional<Miejsce> from podEdytorem() with an
    // expected place.
    bool operator==(const Miejsce& m) const {
        return siatka == m.siatka && wiersz == m.wiersz && kolumna == m.kolumna;
    }
};

// Lets gtest print a place in a failure message; the grid is shown by its enum value.
std::ostream& operator<<(std::ostream& o, const Miejsce& m) {
    return o << "siatka " << static_cast<int>(m.siatka) << " (" << m.wiersz << ", " << m.kolumna
             << ")";
}

// Every name, number and flag distinct: record z is "S<z>" with lines "S<z>L<k>" and substitute
// number 300 - z, group g "G<g>", alarm type t "A<t>".
Konfiguracja wzorzec() {
    // A default-constructed configuration, then every zone index up to LiczbaStref is filled.
    // Record 1 gets substitute number 299 and record 255 gets 45, so a number shown in the wrong
    // row is caught.
    Konfiguracja k;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.NumeryZastepcze[z] = static_cast<qint16>(300 - z);
        // Zone and line names are padded to 40 characters and group names to 16, as the model
        // stores them. A test that writes a name into the model directly pads it the same way.
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("S%1").arg(z), 40);
        for (int l = 1; l <= 8; ++l)
            k.NazwyStref[z].NazwyLinii[l] =
                UstawDlugosc(QStringLiteral("S%1L%2").arg(z).arg(l), 40);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("G%1").arg(g), 16);
    // Only alarm types 3 to 7 are named, and without padding. The alarm grid shows exactly these
    // five types in its rows 1 to 5.
    for (int t = 3; t <= 7; ++t)
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("A%1").arg(t);
    return k;
}

// The names window in a real QMainWindow with an MDI area, shown and filled from the pattern
// model. Behind it is an engine whose line is an in-memory port and whose dialogs are scripted, so
// every click and key goes through the window's own handlers without a screen or a device.
class OknoNazw : public ::testing::Test {
  protected:
    // The engine is built in the initialiser list from zaleznosci(), which reads katalog, zegar,
    // dialogi and port. These members are declared before silnik, so they already exist when the
    // engine is constructed. Reordering the members would hand the engine uninitialised objects.
    OknoNazw() : silnik(zaleznosci()) {}

    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        // The count of event loops run on the main thread is kept here and compared in TearDown. A
        // window that waited for the line by spinning a nested loop would leave a different count.
        petlePrzed = PetleWWatkuGlownym();
        // The file dialogs are expected to open in this subdirectory of the program directory, so
        // it must exist before any test clicks Zapisz or Odczyt.
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        model = wzorzec();
        obszar = new QMdiArea;
        glowne.setCentralWidget(obszar);
        // The main window must be large enough to show the names sub-window at its designed twip
        // geometry. Otherwise clicks at cell centres could land outside the visible area.
        glowne.resize(1024, 700);
        okno = new KwrNazwy(model, silnik, dialogi, katalog.path());
        obszar->addSubWindow(okno);
        okno->setGeometry(TwProstokat(0, 100, 10000, 8000));
        glowne.show();
        okno->show();
        glowne.activateWindow();
        // The grids start filled from the pattern. Tests that change the model afterwards call
        // this again to make the cells show the change.
        okno->WypelnijSiatkiZModelu();
    }
    void TearDown() override {
        // The window never waits for the line on its own thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    // The engine's line: an in-memory port nobody answers, made on the engine's thread.
    Silnik::Zaleznosci zaleznosci() {
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalog.path();
        z.zegar = &zegar;
        z.dialogi = &dialogi;
        // The engine calls this factory on its own thread to make its port. The raw pointer kept
        // in port stays the engine's to own, and it is read only on that thread by
        // zapisaneNaLinii().
        z.nowyPort = [this] {
            auto p = std::make_unique<PortPamieciowy>();
            port = p.get();
            return p;
        };
        return z;
    }
    // What the window has written to the line so far, read on the engine's thread.
    QByteArray zapisaneNaLinii() {
        // The copy is made on the engine's thread, where the port lives, so the port is never
        // touched from the test thread. The buffer is shared because the job runs on another
        // thread and must not depend on this stack frame. CzekajNaSilnik waits until it has run.
        auto zapisane = std::make_shared<QByteArray>();
        silnik.zlec(Rozmowa::Brak,
                    [this, zapisane](KontekstRozmowy&) { *zapisane = port->zapisane; });
        // EXPECT rather than ASSERT, since this helper returns a value. An engine that does not
        // finish leaves an empty array and a reported failure.
        EXPECT_TRUE(CzekajNaSilnik(silnik));
        return *zapisane;
    }

    QTableWidget* siatka(Siatka s) const { return okno->siatki().siatka(s); }
    QTableWidgetItem* komorka(Siatka s, int w, int k) const {
        return okno->siatki().komorka(s, w, k);
    }
    QString tekst(Siatka s, int w, int k) const { return komorka(s, w, k)->text(); }
    quint32 kolor(Siatka s, int w, int k) const {
        // The alpha byte is masked off so a cell's colour compares directly with the 24-bit
        // constants above.
        return komorka(s, w, k)->background().color().rgb() & 0xFFFFFF;
    }

    void klik(Siatka s, int w, int k) {
        QTableWidget* g = siatka(s);
        QTableWidgetItem* c = komorka(s, w, k);
        ASSERT_NE(c, nullptr);
        // The zone grid has 1154 rows. A cell far down, such as record 255 in row 1144, lies
        // outside the viewport until it is scrolled to, and a click at its rectangle's centre
        // would otherwise hit nothing.
        g->scrollToItem(c);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(c).center());
    }
    void klikNaglowka(Siatka s, int k) {
        QTableWidget* g = siatka(s);
        // Five pixels into section k and five down from the header's top, so the click lands on
        // that column's header and not on a section edge.
        QTest::mouseClick(g->horizontalHeader(), Qt::LeftButton, {},
                          QPoint(g->columnViewportPosition(k) + 5, 5));
    }
    // Keys go to the edit box Nazwa, which holds the focus while a cell is edited. The window's
    // key handling is tested through it.
    void klawisz(int k) { QTest::keyClick(okno->Nazwa, static_cast<Qt::Key>(k)); }
    // Typed one character at a time, Polish letters too.
    void pisz(const QString& t) {
        // Each character is sent with its own text, so Polish letters arrive as typed. The key
        // code is the upper-case character's code point, which for Latin letters matches Qt's key
        // code.
        for (QChar z : t)
            QTest::sendKeyEvent(QTest::Click, okno->Nazwa,
                                static_cast<Qt::Key>(z.toUpper().unicode()), QString(z),
                                Qt::NoModifier);
    }
    // Select all, then Backspace, then type: the box's old text is replaced the way a user would
    // do it, going through the same length and character filtering as typing.
    void zastap(const QString& t) {
        okno->Nazwa->selectAll();
        klawisz(Qt::Key_Backspace);
        pisz(t);
    }

    // The cell the edit box lies over, found from where it is on the screen.
    std::optional<Miejsce> podEdytorem() const {
        // A hidden edit box counts as no editor at all, whatever cell it last covered.
        if (!okno->Nazwa->isVisible()) return std::nullopt;
        const QPoint srodek = okno->Nazwa->geometry().center();
        for (Siatka s : {Siatka::Strefy, Siatka::Grupy, Siatka::Alarmy}) {
            QTableWidget* g = siatka(s);
            // The box's centre is mapped into each grid's viewport in turn. The first visible grid
            // whose viewport contains it is the one edited.
            const QPoint p = g->viewport()->mapFrom(okno->tlo(), srodek);
            if (!g->isVisible() || !g->viewport()->rect().contains(p)) continue;
            const QModelIndex i = g->indexAt(p);
            // The centre lies over a grid but on no row, so the box covers no cell.
            if (!i.isValid()) return std::nullopt;
            // The edit box covers exactly that cell.
            const QRect r = g->visualRect(i);
            // The box must match the cell's rectangle exactly. A box left where a cell has
            // scrolled away, or sized for another cell, does not count as open on it.
            if (QRect(g->viewport()->mapTo(okno->tlo(), r.topLeft()), r.size()) !=
                okno->Nazwa->geometry())
                return std::nullopt;
            // The model index row is 0-based; the tests' rows start at 1 below the header.
            return Miejsce{s, i.row() + 1, i.column()};
        }
        return std::nullopt;
    }

    // Every file the tests write goes into the temporary program directory, which is removed with
    // the fixture.
    QString plik(const QString& nazwaPliku) const { return katalog.filePath(nazwaPliku); }

    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    Konfiguracja model;
    // Set by the factory in zaleznosci() once the engine makes its line. It is null until then.
    PortPamieciowy* port = nullptr; // the engine's
    // Must stay declared after everything zaleznosci() uses.
    Silnik silnik;
    int petlePrzed = 0;
    QMainWindow glowne;
    QMdiArea* obszar = nullptr;
    // Owned by the MDI area once added as a sub-window, which glowne owns in turn.
    KwrNazwy* okno = nullptr;
};

// ---- Controls --------------------------------------------------------------------------------

TEST_F(OknoNazw, KontrolkiStojaNaSwoichMiejscachZPodpisami) {
    // Designed geometry in twips, with tooltips and accessible names. The texts are kept exactly
    // as the window sets them, including the quotes around the open button's text and the trailing
    // space of the terminal button's tooltip.
    const struct {
        QWidget* kontrolka;
        int x, y, szer, wys;
        const char* podpowiedz;
        const char* opis; // accessible name
    } przypadki[] = {
        {okno->GridNazwyStref, 120, 240, 6645, 7200, "", "Nazwy stref i linii"},
        {okno->Odczyt, 7050, 6900, 525, 510, "\"Otwórz plik nazw\"", "\"Otwórz plik nazw\""},
        {okno->Zapisz, 7620, 6900, 525, 510, "Zapisz plik nazw", "Zapisz plik nazw"},
        {okno->Zatrrzymaj, 8190, 6900, 525, 525, "Przerwij nadawanie", "Przerwij nadawanie"},
        {okno->Wyjdz, 8760, 6900, 555, 555, "Zamknij okno", "Zamknij okno"},
        {okno->NadajStrefy, 7020, 6330, 1125, 510, "Nadawanie do centrali KWR", "KWR"},
        {okno->NadajDoTerminala, 8190, 6360, 1095, 495, "Nadawanie do terminala ", "TRM"},
    };
    // Each control is compared in pixels through TwProstokat, so the twip-to-pixel conversion is
    // tested with it. SCOPED_TRACE names the failing control by its accessible name.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        EXPECT_EQ(p.kontrolka->geometry(), TwProstokat(p.x, p.y, p.szer, p.wys));
        EXPECT_EQ(p.kontrolka->toolTip(), QString::fromUtf8(p.podpowiedz));
        EXPECT_EQ(p.kontrolka->accessibleName(), QString::fromUtf8(p.opis));
    }
    // The ampersands give the two send buttons Alt+K and Alt+T as mnemonics.
    EXPECT_EQ(okno->NadajStrefy->text(), QStringLiteral("&KWR"));
    EXPECT_EQ(okno->NadajDoTerminala->text(), QStringLiteral("&TRM"));
    EXPECT_EQ(okno->NadajStrefy->palette().color(QPalette::Button), QColor(Qt::white));
    EXPECT_EQ(okno->windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(okno->tlo()->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    // The sub-window has neither a close button nor min/max buttons, so Wyjdz is the window's only
    // way out.
    EXPECT_FALSE(okno->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(okno->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(okno->G1->geometry().topLeft(), QPoint(Tw(135), Tw(45)));
    EXPECT_EQ(okno->Nazwa->accessibleName(), QStringLiteral("Nazwa"));
    // The label keeps its centre and shows its whole text.
    EXPECT_EQ(okno->Label1->text(), QStringLiteral("Proszę czekać"));
    EXPECT_EQ(okno->Label1->accessibleName(), QStringLiteral("Proszę czekać"));
    // The label may be widened to fit "Proszę czekać" in its 24-point bold font. Its centre must
    // stay within one pixel, by Manhattan distance, of the designed rectangle's centre, and it is
    // never narrower than designed.
    EXPECT_LE((okno->Label1->geometry().center() - TwProstokat(870, 3210, 3645, 555).center())
                  .manhattanLength(),
              1);
    EXPECT_GE(okno->Label1->width(),
              okno->Label1->fontMetrics().horizontalAdvance(okno->Label1->text()));
    EXPECT_GE(okno->Label1->width(), Tw(3645));
    EXPECT_EQ(okno->Label1->alignment(), Qt::AlignCenter);
    // The label draws no background of its own, so where it shows it sits on the window's dark
    // background in yellow.
    EXPECT_FALSE(okno->Label1->autoFillBackground());
    EXPECT_EQ(okno->Label1->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_TRUE(okno->Label1->font().bold());
    EXPECT_EQ(okno->Label1->font().pointSizeF(), 24.0);
    for (QToolButton* b : {okno->Odczyt, okno->Zapisz, okno->Zatrrzymaj, okno->Wyjdz})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
}

TEST_F(OknoNazw, SiatkiMajaSwojeNaglowkiISzerokosci) {
    // Expected row counts include the header row. The zone grid has 128 blocks of nine rows plus
    // two more rows: 1152 + 2 = 1154 table rows, and 1155 with the header.
    const struct {
        Siatka s;
        int wierszy;
        QStringList naglowki;
    } przypadki[] = {
        {Siatka::Strefy,
         1155,
         {" Adres ", "Numer ", "     Nazwa      ", " Adres ", "Numer ", "     Nazwa       "}},
        {Siatka::Grupy, 17, {"Numer", "Nazwa grupy"}},
        {Siatka::Alarmy, 7, {"Linia", "Nazwa typu alarmu"}},
    };
    for (const auto& p : przypadki) {
        QTableWidget* g = siatka(p.s);
        SCOPED_TRACE(g->objectName().toStdString());
        // The header row is the grid's header; the other rows are the table's.
        EXPECT_EQ(g->rowCount() + 1, p.wierszy);
        ASSERT_EQ(g->columnCount(), p.naglowki.size());
        for (int k = 0; k < p.naglowki.size(); ++k) {
            EXPECT_EQ(g->horizontalHeaderItem(k)->text(), p.naglowki[k]);
            // Column widths are checked against header text only for number and address columns.
            // In the zone grid that is columns 0, 1, 3 and 4, with the name columns 2 and 5
            // skipped. In the group and alarm grids only column 0 is checked. The name columns
            // have their fixed 2000-twip width tested below instead.
            if (k != 0 && (p.s == Siatka::Strefy ? k % 3 == 2 : true)) continue;
            EXPECT_GE(g->columnWidth(k), g->fontMetrics().horizontalAdvance(p.naglowki[k]));
        }
        // Fixed column.
        for (int w = 1; w <= g->rowCount(); ++w)
            ASSERT_EQ(kolor(p.s, w, 0), Staly) << w;
    }
    EXPECT_EQ(siatka(Siatka::Strefy)->columnWidth(2), Tw(2000));
    EXPECT_EQ(siatka(Siatka::Strefy)->columnWidth(5), Tw(2000));
    QTableWidget* grupy = siatka(Siatka::Grupy);
    QTableWidget* alarmy = siatka(Siatka::Alarmy);
    EXPECT_EQ(grupy->columnWidth(1), Tw(2000));
    // The group grid's width is exactly its two columns plus the frame on both sides, with no
    // spare width. The alarm grid matches it in width and left edge, so the two stand as one
    // column.
    EXPECT_EQ(grupy->width(),
              grupy->columnWidth(0) + grupy->columnWidth(1) + 2 * grupy->frameWidth());
    EXPECT_EQ(alarmy->width(), grupy->width());
    EXPECT_EQ(alarmy->x(), grupy->x());
    EXPECT_EQ(alarmy->columnWidth(0) + alarmy->columnWidth(1) + 2 * alarmy->frameWidth(),
              alarmy->width());
    EXPECT_EQ(grupy->geometry().topLeft(), QPoint(Tw(6900), Tw(270)));
    EXPECT_EQ(grupy->height(), Tw(4095));
    EXPECT_EQ(alarmy->y(), Tw(4470));
    EXPECT_EQ(alarmy->height(), Tw(1725));
    // Every row of the group and alarm grids is in view, and every column of the zone grid.
    EXPECT_GE(grupy->viewport()->height(), grupy->rowViewportPosition(15) + grupy->rowHeight(15));
    EXPECT_GE(alarmy->viewport()->height(), alarmy->rowViewportPosition(5) + alarmy->rowHeight(5));
    QTableWidget* strefy = siatka(Siatka::Strefy);
    // Index 5 is the last column of the zone grid: all six columns fit across, so only vertical
    // scrolling is ever needed there.
    EXPECT_GE(strefy->viewport()->width(),
              strefy->columnViewportPosition(5) + strefy->columnWidth(5));
}

// ---- Grid filling ----------------------------------------------------------------------------

TEST_F(OknoNazw, RekordyStojaWSwoichBlokach) {
    const struct {
        const char* opis;
        int wiersz, kolumna;
        QStringList teksty; // the three cells from the column on
    } przypadki[] = {
        {"rekord 1", 1, 0, {"0", "299", "S1"}},
        {"rekord 2", 1, 3, {"1", "298", "S2"}},
        {"rekord 3", 10, 0, {"2", "297", "S3"}},
        {"rekord 255", 1144, 0, {"254", "45", "S255"}},
        {"prawa polowa ostatniego bloku", 1144, 3, {"", "", ""}},
        {"linia 8 rekordu 4", 18, 3, {"", "L8", "S4L8"}},
        {"linia 1 rekordu 1", 2, 0, {"", "L1", "S1L1"}},
        {"linia 8 rekordu 255", 1152, 0, {"", "L8", "S255L8"}},
        {"linia 3 rekordu 256 pusta", 1147, 3, {"", "", ""}},
        {"wiersz za blokami", 1153, 0, {"", "", ""}},
    };
    // Each case lists three cells from its column on. Line rows show no address, "L<k>" in the
    // number column and the line name in the name column.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tekst(Siatka::Strefy, p.wiersz, p.kolumna + i), p.teksty[i]) << i;
    }
    // Group rows show the group number and its name, one group per row.
    for (int g = 1; g <= 16; ++g) {
        EXPECT_EQ(tekst(Siatka::Grupy, g, 0), QString::number(g));
        EXPECT_EQ(tekst(Siatka::Grupy, g, 1), QStringLiteral("G%1").arg(g));
    }
    // Alarm row r holds alarm type r + 2, so the grid's five named rows are types 3 to 7.
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(tekst(Siatka::Alarmy, r, 0), QString::number(r + 2));
        EXPECT_EQ(tekst(Siatka::Alarmy, r, 1), QStringLiteral("A%1").arg(r + 2));
    }
    // The sixth alarm row stays empty.
    EXPECT_EQ(tekst(Siatka::Alarmy, 6, 1), QString());
}

// Record 7 is odd, so it stands in block 4, left half: row 9 * 3 + 1 = 28. Spaces at both ends of
// the name are dropped for display but the inner double space stays. A negative number is shown
// with its sign.
TEST_F(OknoNazw, NazwyPokazywaneBezSpacjiNaKoncachALiczbyZeZnakiem) {
    model.NazwyStref[7].NazwaStrefy = UstawDlugosc(QStringLiteral("  Brama  wjazdowa"), 40);
    model.NumeryZastepcze[7] = -12;
    model.Grupy[3].NazwaGrupy = UstawDlugosc(QStringLiteral(" Biuro"), 16);
    okno->WypelnijSiatkiZModelu();
    EXPECT_EQ(tekst(Siatka::Strefy, 28, 2), QStringLiteral("Brama  wjazdowa"));
    EXPECT_EQ(tekst(Siatka::Strefy, 28, 1), QStringLiteral("-12"));
    EXPECT_EQ(tekst(Siatka::Grupy, 3, 1), QStringLiteral("Biuro"));
}

// The change-marker text has one character per name, numbered from 1. Only an upper-case 'A' marks
// a change: an empty text marks nothing, and lower-case 'a' marks nothing either.
TEST_F(OknoNazw, KoloryIZnacznikiZmianZTekstu) {
    const struct {
        const char* opis;
        QString znaczniki;
        std::function<bool(int miejsce)> zmiana; // place in the text, from 1
    } przypadki[] = {
        {"A tylko na miejscu 10", QString(9, 'Z') + 'A', [](int m) { return m == 10; }},
        {"same A", QString(2316, 'A'), [](int) { return true; }},
        {"pusty", QString(), [](int) { return false; }},
        {"male a nie liczy sie", QString(2316, 'a'), [](int) { return false; }},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Each case fills the grids from its marker text alone, then checks both the model's flags
        // and the cell colours against the same place numbers.
        okno->WypelnijSiatkiNazw(p.znaczniki);
        for (int z = 1; z <= 255; ++z) {
            // Record z's zone row and left column, as in the grid layout. For z = 4: row 9 * 1 + 1
            // = 10 and column 3, with its zone marker at place 9 * 3 + 1 = 28 and line l at 28 +
            // l.
            const int w = 9 * ((z - 1) / 2) + 1;
            const int k = (z - 1) % 2 * 3;
            // The 255 records take nine places each, 2295 in all. Groups follow at places 2296 to
            // 2311 and alarm types 3 to 7 at 2312 to 2316, which is why the "all A" text is 2316
            // characters long. In the first case place 10 falls on record 2's zone marker.
            const bool strefa = p.zmiana(9 * (z - 1) + 1);
            ASSERT_EQ(model.NazwyStref[z].ZmianaStrefy, strefa) << z;
            // A zone row's name cell is green when changed and white otherwise. Its address keeps
            // the fixed colour and its number stays white whatever the marker says.
            ASSERT_EQ(kolor(Siatka::Strefy, w, k + 2), strefa ? Zielony : Bialy) << z;
            ASSERT_EQ(kolor(Siatka::Strefy, w, k), Staly) << z;
            ASSERT_EQ(kolor(Siatka::Strefy, w, k + 1), Bialy) << z;
            for (int l = 1; l <= 8; ++l) {
                const bool linia = p.zmiana(9 * (z - 1) + 1 + l);
                ASSERT_EQ(model.NazwyStref[z].ZmianaLinii[l], linia) << z << " L" << l;
                // Line rows use grey for unchanged names and for the label column, not white.
                ASSERT_EQ(kolor(Siatka::Strefy, w + l, k + 2), linia ? Zielony : Szary) << z;
                ASSERT_EQ(kolor(Siatka::Strefy, w + l, k), Staly) << z;
                ASSERT_EQ(kolor(Siatka::Strefy, w + l, k + 1), Szary) << z;
            }
        }
        for (int g = 1; g <= 16; ++g) {
            EXPECT_EQ(model.Grupy[g].ZmianaGrupy, p.zmiana(2295 + g)) << g;
            EXPECT_EQ(kolor(Siatka::Grupy, g, 1), p.zmiana(2295 + g) ? Zielony : Szary) << g;
        }
        for (int r = 1; r <= 5; ++r) {
            EXPECT_EQ(model.NazwyAlarmow[r + 2].ZmianaAlarmu, p.zmiana(2311 + r)) << r;
            EXPECT_EQ(kolor(Siatka::Alarmy, r, 1), p.zmiana(2311 + r) ? Zielony : Szary) << r;
        }
        // The right half of the last block and the rows after the blocks are never painted.
        for (int w = 1144; w <= 1154; ++w)
            for (int k = 3; k <= 5; ++k)
                ASSERT_EQ(kolor(Siatka::Strefy, w, k), Szary) << w << "," << k;
    }
}

// OdswiezSiatkiNazw only recolours from the model's flags. Record 3's name cell (row 10, column 2)
// keeps showing "S3" although the model now holds another name.
TEST_F(OknoNazw, OdswiezenieTylkoKolorujeZFlag) {
    // A text changed behind the grids' back stays as shown; colours follow the flags.
    model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("inna"), 40);
    model.NazwyStref[3].ZmianaStrefy = true;
    model.NazwyStref[4].ZmianaLinii[2] = true;
    model.Grupy[16].ZmianaGrupy = true;
    model.NazwyAlarmow[7].ZmianaAlarmu = true;
    okno->OdswiezSiatkiNazw();
    EXPECT_EQ(tekst(Siatka::Strefy, 10, 2), QStringLiteral("S3"));
    EXPECT_EQ(kolor(Siatka::Strefy, 10, 2), Zielony);
    EXPECT_EQ(kolor(Siatka::Strefy, 12, 5), Zielony);
    EXPECT_EQ(kolor(Siatka::Strefy, 11, 5), Szary);
    EXPECT_EQ(kolor(Siatka::Grupy, 16, 1), Zielony);
    // Alarm type 7 is in row 7 - 2 = 5.
    EXPECT_EQ(kolor(Siatka::Alarmy, 5, 1), Zielony);
    EXPECT_EQ(kolor(Siatka::Alarmy, 4, 1), Szary);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral(" "));
}

// A zero-interval timer fires on any pass through the event loop. A count of zero after the call
// shows the grids were drawn without serving events.
TEST_F(OknoNazw, WypelnianieIOdswiezanieNiePrzepuszczajaZdarzen) {
    // They also run at the end of a transfer, before its journal entry: nothing the user can do
    // may come in between, so the event loop is not served while the grids are drawn.
    for (bool wypelnianie : {true, false}) {
        SCOPED_TRACE(wypelnianie ? "wypelnianie" : "odswiezanie");
        int przebiegow = 0;
        QTimer podglad;
        podglad.setInterval(0);
        QObject::connect(&podglad, &QTimer::timeout, [&] { ++przebiegow; });
        podglad.start();
        if (wypelnianie)
            okno->WypelnijSiatkiNazw(QString());
        else
            okno->OdswiezSiatkiNazw();
        podglad.stop();
        EXPECT_EQ(przebiegow, 0);
        // The window's title and the zone grid's enabled state are the same after the call as
        // before it, so nothing is left changed for the user to see.
        EXPECT_EQ(okno->windowTitle(), QStringLiteral(" "));
        EXPECT_TRUE(okno->GridNazwyStref->isEnabled());
    }
}

// The whole worst case, every one of the 2316 markers set, must be drawn in under a second.
TEST_F(OknoNazw, WypelnienieJestSzybkie) {
    QElapsedTimer czas;
    czas.start();
    okno->WypelnijSiatkiNazw(QString(2316, 'A'));
    EXPECT_LT(czas.elapsed(), 1000);
}

// ---- Opening the editor by clicks ------------------------------------------------------------

TEST_F(OknoNazw, KlikniecieOtwieraEdytorNaKomorceKtoraTrzymaNazwe) {
    // Rules the cases trace. A click on a number or name cell opens the editor there. A click on a
    // line's label, a line's empty address, an address, the empty right half of block 128, or the
    // rows after the blocks leaves the editor where it was. A click on the fixed column of a zone
    // row, group or alarm opens the cell to its right, while on a line row it does nothing.
    const struct {
        const char* opis;
        Miejsce start; // the editor is open here first
        Miejsce klik;
        Miejsce edytor;
    } przypadki[] = {
        {"numer rekordu 4",
         {Siatka::Strefy, 1, 2},
         {Siatka::Strefy, 10, 4},
         {Siatka::Strefy, 10, 4}},
        {"etykieta L1", {Siatka::Strefy, 10, 4}, {Siatka::Strefy, 11, 4}, {Siatka::Strefy, 10, 4}},
        {"pusta komorka linii",
         {Siatka::Strefy, 10, 4},
         {Siatka::Strefy, 11, 3},
         {Siatka::Strefy, 10, 4}},
        {"adres prawej polowy",
         {Siatka::Strefy, 10, 4},
         {Siatka::Strefy, 10, 3},
         {Siatka::Strefy, 10, 4}},
        {"kolumna stala wiersza strefy",
         {Siatka::Strefy, 1, 2},
         {Siatka::Strefy, 19, 0},
         {Siatka::Strefy, 19, 1}},
        {"kolumna stala wiersza linii",
         {Siatka::Strefy, 19, 1},
         {Siatka::Strefy, 20, 0},
         {Siatka::Strefy, 19, 1}},
        {"linia 6 rekordu 255",
         {Siatka::Strefy, 1148, 2},
         {Siatka::Strefy, 1150, 2},
         {Siatka::Strefy, 1150, 2}},
        // The right half of the last block holds no record the grid shows.
        {"linia 6 prawej polowy ostatniego bloku",
         {Siatka::Strefy, 1148, 2},
         {Siatka::Strefy, 1150, 5},
         {Siatka::Strefy, 1148, 2}},
        {"numer prawej polowy ostatniego bloku",
         {Siatka::Strefy, 1148, 2},
         {Siatka::Strefy, 1144, 4},
         {Siatka::Strefy, 1148, 2}},
        {"nazwa prawej polowy ostatniego bloku",
         {Siatka::Strefy, 1144, 1},
         {Siatka::Strefy, 1144, 5},
         {Siatka::Strefy, 1144, 1}},
        {"wiersz 1153",
         {Siatka::Strefy, 1152, 2},
         {Siatka::Strefy, 1153, 2},
         {Siatka::Strefy, 1152, 2}},
        {"wiersz 1154",
         {Siatka::Strefy, 1152, 2},
         {Siatka::Strefy, 1154, 5},
         {Siatka::Strefy, 1152, 2}},
        {"grupa, kolumna numeru",
         {Siatka::Strefy, 1, 2},
         {Siatka::Grupy, 4, 0},
         {Siatka::Grupy, 4, 1}},
        {"grupa 16", {Siatka::Alarmy, 1, 1}, {Siatka::Grupy, 16, 1}, {Siatka::Grupy, 16, 1}},
        {"alarm w wierszu 5",
         {Siatka::Grupy, 1, 1},
         {Siatka::Alarmy, 5, 0},
         {Siatka::Alarmy, 5, 1}},
        {"pusty wiersz 6 alarmow",
         {Siatka::Alarmy, 5, 1},
         {Siatka::Alarmy, 6, 1},
         {Siatka::Alarmy, 5, 1}},
    };
    // The sub-window is made active so the edit box can take the keyboard focus the last check
    // asks for.
    okno->activateWindow();
    QCoreApplication::processEvents();
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // The first click both opens the editor on the start cell and proves it, so the second
        // click is judged against a known place.
        klik(p.start.siatka, p.start.wiersz, p.start.kolumna);
        ASSERT_EQ(podEdytorem(), p.start);
        klik(p.klik.siatka, p.klik.wiersz, p.klik.kolumna);
        EXPECT_EQ(podEdytorem(), p.edytor);
        // The box takes the text of the cell it opens on, and StaryTekst remembers it so Enter can
        // tell whether anything changed.
        EXPECT_EQ(okno->Nazwa->text(), tekst(p.edytor.siatka, p.edytor.wiersz, p.edytor.kolumna));
        EXPECT_EQ(okno->edytor().StaryTekst, okno->Nazwa->text());
        EXPECT_EQ(okno->edytor().EdytowanaSiatka, static_cast<int>(p.edytor.siatka));
        EXPECT_TRUE(okno->Nazwa->hasFocus());
    }
}

// With no editor opened before, empty rows of the zone grid and the empty sixth alarm row open
// nothing, in any column.
TEST_F(OknoNazw, KlikNaPustyWierszNicNieOtwiera) {
    for (Miejsce m : {Miejsce{Siatka::Strefy, 1153, 2}, Miejsce{Siatka::Strefy, 1154, 4},
                      Miejsce{Siatka::Alarmy, 6, 1}, Miejsce{Siatka::Alarmy, 6, 0}}) {
        klik(m.siatka, m.wiersz, m.kolumna);
        EXPECT_EQ(podEdytorem(), std::nullopt) << m;
    }
}

// Record 3's name is open with "abc" typed at the end. One scroll step keeps the cell in view, and
// the box follows it up with its text. Scrolled to the bottom, the cell leaves the view, the
// editor closes, and the typed text is never stored.
TEST_F(OknoNazw, PrzewinietaKomorkaZabieraEdytor) {
    klik(Siatka::Strefy, 10, 2);
    pisz(QStringLiteral("abc"));
    QScrollBar* pasek = okno->GridNazwyStref->verticalScrollBar();
    ASSERT_EQ(pasek->value(), 0);
    const QRect przed = okno->Nazwa->geometry();
    pasek->setValue(1);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 10, 2})); // still in view, moved with it
    EXPECT_LT(okno->Nazwa->y(), przed.y());
    EXPECT_TRUE(okno->Nazwa->text().endsWith(QStringLiteral("abc")));
    pasek->setValue(pasek->maximum());
    EXPECT_EQ(podEdytorem(), std::nullopt);
    EXPECT_EQ(nazwa(model.NazwyStref[3].NazwaStrefy), QStringLiteral("S3"));
    EXPECT_FALSE(model.NazwyStref[3].ZmianaStrefy);
}

// Column 1 of each grid's header; a header click must not open the column's first cell.
TEST_F(OknoNazw, KlikniecieNaglowkaNieOtwieraNiczego) {
    for (Siatka s : {Siatka::Strefy, Siatka::Grupy, Siatka::Alarmy}) {
        klikNaglowka(s, 1);
        EXPECT_EQ(podEdytorem(), std::nullopt);
    }
}

TEST_F(OknoNazw, KlikniecieTrafiaWPoleSwojegoRekordu) {
    // What the click opened is where a confirmed text goes.
    klik(Siatka::Strefy, 10, 4);
    zastap(QStringLiteral("17"));
    klawisz(Qt::Key_Return);
    EXPECT_EQ(model.NumeryZastepcze[4], 17);
    EXPECT_EQ(nazwa(model.NazwyStref[4].NazwaStrefy), QStringLiteral("S4"));
    EXPECT_FALSE(model.NazwyStref[4].ZmianaStrefy);

    klik(Siatka::Strefy, 1150, 2);
    zastap(QStringLiteral("Ostatnia"));
    klawisz(Qt::Key_Return);
    EXPECT_EQ(nazwa(model.NazwyStref[255].NazwyLinii[6]), QStringLiteral("Ostatnia"));
    EXPECT_TRUE(model.NazwyStref[255].ZmianaLinii[6]);

    klik(Siatka::Alarmy, 1, 1);
    zastap(QStringLiteral("Pożar"));
    klawisz(Qt::Key_Return);
    EXPECT_EQ(model.NazwyAlarmow[3].NazwaAlarmu, QStringLiteral("Pożar"));
    EXPECT_TRUE(model.NazwyAlarmow[3].ZmianaAlarmu);
}

TEST_F(OknoNazw, NieedytowalnaKomorkaNieZmieniaCeluEdytora) {
    klik(Siatka::Strefy, 10, 4);
    zastap(QStringLiteral("42"));
    klik(Siatka::Strefy, 11, 4); // the label L1 under it
    klawisz(Qt::Key_Return);
    EXPECT_EQ(model.NumeryZastepcze[4], 42);
    EXPECT_EQ(nazwa(model.NazwyStref[4].NazwyLinii[1]), QStringLiteral("S4L1"));
    EXPECT_FALSE(model.NazwyStref[4].ZmianaLinii[1]);
}

// The right half of the last block stands for record 256, which no names file and no transfer
// carries: a name typed there would be lost, so the editor never goes there.
TEST_F(OknoNazw, PustaPolowaOstatniegoBlokuNiczegoNieEdytuje) {
    // Record 256 is copied before anything is typed, so the checks at the end can show that
    // nothing reached it.
    const RekordNazwStrefy rekord256 = model.NazwyStref[256];
    const qint16 numer256 = model.NumeryZastepcze[256];
    // A click there leaves the editor over its own cell with what was typed in it.
    klik(Siatka::Strefy, 1143, 5);
    zastap(QStringLiteral("Korytarz"));
    klik(Siatka::Strefy, 1150, 5);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 1143, 5}));
    EXPECT_EQ(okno->Nazwa->text(), QStringLiteral("Korytarz"));
    // Enter stores the name in its own record; the move down that follows goes nowhere.
    klawisz(Qt::Key_Return);
    EXPECT_EQ(nazwa(model.NazwyStref[254].NazwyLinii[8]), QStringLiteral("Korytarz"));
    EXPECT_TRUE(model.NazwyStref[254].ZmianaLinii[8]);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 1143, 5}));
    // Nor do the moves across from record 255.
    klik(Siatka::Strefy, 1144, 2);
    klawisz(Qt::Key_Right);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 1144, 2}));
    klik(Siatka::Strefy, 1149, 2);
    klawisz(Qt::Key_Right);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 1149, 2}));

    // Every cell of the right half keeps no text and the grey colour, whatever was clicked or
    // typed near it.
    for (int w = 1144; w <= 1152; ++w)
        for (int k = 3; k <= 5; ++k) {
            EXPECT_EQ(tekst(Siatka::Strefy, w, k), QString()) << w << "," << k;
            EXPECT_EQ(kolor(Siatka::Strefy, w, k), Szary) << w << "," << k;
        }
    EXPECT_EQ(model.NazwyStref[256].NazwaStrefy, rekord256.NazwaStrefy);
    EXPECT_EQ(model.NazwyStref[256].NazwyLinii, rekord256.NazwyLinii);
    EXPECT_EQ(model.NazwyStref[256].ZmianaLinii, rekord256.ZmianaLinii);
    EXPECT_EQ(model.NazwyStref[256].ZmianaStrefy, rekord256.ZmianaStrefy);
    EXPECT_EQ(model.NumeryZastepcze[256], numer256);
}

TEST_F(OknoNazw, WylaczonaSiatkaStrefNieOtwieraEdytora) {
    okno->GridNazwyStref->setEnabled(false);
    klik(Siatka::Strefy, 1, 2);
    EXPECT_EQ(podEdytorem(), std::nullopt);
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(OknoNazw, StrzalkiWSiatceStref) {
    const struct {
        const char* opis;
        int wiersz, kolumna;
        Qt::Key klawisz;
        int doWiersza, doKolumny;
    } przypadki[] = {
        {"nazwa strefy w dol do linii 1", 1, 2, Qt::Key_Down, 2, 2},
        {"numer w dol do nastepnej strefy", 1, 1, Qt::Key_Down, 10, 1},
        {"numer prawej polowy w dol", 1, 4, Qt::Key_Down, 10, 4},
        {"numer w wierszu 1144 zostaje", 1144, 1, Qt::Key_Down, 1144, 1},
        {"numer nad pusta polowa zostaje", 1135, 4, Qt::Key_Down, 1135, 4},
        {"linia 8 nad pusta polowa zostaje", 1143, 5, Qt::Key_Down, 1143, 5},
        {"rekord 255: 2 w prawo zostaje", 1144, 2, Qt::Key_Right, 1144, 2},
        {"linia rekordu 255: 2 w prawo zostaje", 1147, 2, Qt::Key_Right, 1147, 2},
        {"linia 7 ostatniego bloku w dol", 1151, 2, Qt::Key_Down, 1152, 2},
        {"linia 8 ostatniego bloku zostaje", 1152, 2, Qt::Key_Down, 1152, 2},
        {"nazwa w wierszu 10 w gore do linii 8", 10, 2, Qt::Key_Up, 9, 2},
        {"nazwa w wierszu 1 zostaje", 1, 2, Qt::Key_Up, 1, 2},
        {"numer w wierszu 1 zostaje", 1, 1, Qt::Key_Up, 1, 1},
        {"numer w gore do poprzedniej strefy", 19, 4, Qt::Key_Up, 10, 4},
        {"wiersz strefy: 5 w lewo do 4", 1, 5, Qt::Key_Left, 1, 4},
        {"wiersz strefy: 4 w lewo do 2", 1, 4, Qt::Key_Left, 1, 2},
        {"wiersz strefy: 2 w lewo do 1", 1, 2, Qt::Key_Left, 1, 1},
        {"wiersz strefy: 1 w lewo zostaje", 1, 1, Qt::Key_Left, 1, 1},
        {"wiersz strefy: 1 w prawo do 2", 10, 1, Qt::Key_Right, 10, 2},
        {"wiersz strefy: 2 w prawo do 4", 10, 2, Qt::Key_Right, 10, 4},
        {"wiersz strefy: 4 w prawo do 5", 10, 4, Qt::Key_Right, 10, 5},
        {"wiersz strefy: 5 w prawo zostaje", 10, 5, Qt::Key_Right, 10, 5},
        {"wiersz linii: 2 w prawo do 5", 2, 2, Qt::Key_Right, 2, 5},
        {"wiersz linii: 5 w lewo do 2", 2, 5, Qt::Key_Left, 2, 2},
        {"wiersz linii: 2 w lewo zostaje", 2, 2, Qt::Key_Left, 2, 2},
        {"wiersz linii: 5 w prawo zostaje", 2, 5, Qt::Key_Right, 2, 5},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        klik(Siatka::Strefy, p.wiersz, p.kolumna);
        ASSERT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, p.wiersz, p.kolumna}));
        // Text typed before an arrow is thrown away: arrows move the editor without storing.
        pisz(QStringLiteral("xx")); // lost: the arrows store nothing
        klawisz(p.klawisz);
        EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, p.doWiersza, p.doKolumny}));
        // The editor opens again even where it stays: its text is the cell's.
        EXPECT_EQ(okno->Nazwa->text(), tekst(Siatka::Strefy, p.doWiersza, p.doKolumny));
        EXPECT_FALSE(okno->Nazwa->text().endsWith(QStringLiteral("xx")));
    }
    // Record 1 was passed over many times with "xx" typed, yet its name and flag are untouched.
    EXPECT_EQ(model.NazwyStref[1].NazwaStrefy, wzorzec().NazwyStref[1].NazwaStrefy);
    EXPECT_FALSE(model.NazwyStref[1].ZmianaStrefy);
}

// Four presses of Left from column 5 on a zone row: 4, 2, 1, then 1 again. value_or(-1) would show
// a closed editor as column -1.
TEST_F(OknoNazw, LewoPrzezWierszStrefyAzDoKolumny1) {
    klik(Siatka::Strefy, 1, 5);
    QList<int> kolumny;
    for (int i = 0; i < 4; ++i) {
        klawisz(Qt::Key_Left);
        kolumny << podEdytorem().value_or(Miejsce{Siatka::Strefy, 0, -1}).kolumna;
    }
    EXPECT_EQ(kolumny, (QList<int>{4, 2, 1, 1}));
}

// Up and Down move one row in the group and alarm grids and stop at the first and last rows. Enter
// on the last row stays there, whether Return or the keypad's Enter is pressed.
TEST_F(OknoNazw, StrzalkiWSiatkachGrupIAlarmow) {
    const struct {
        const char* opis;
        Siatka s;
        int wiersz;
        Qt::Key klawisz;
        int doWiersza;
    } przypadki[] = {
        {"grupa 1 w dol", Siatka::Grupy, 1, Qt::Key_Down, 2},
        {"grupa 16 w dol zostaje", Siatka::Grupy, 16, Qt::Key_Down, 16},
        {"grupa 1 w gore zostaje", Siatka::Grupy, 1, Qt::Key_Up, 1},
        {"grupa 9 w gore", Siatka::Grupy, 9, Qt::Key_Up, 8},
        {"alarm 4 w dol", Siatka::Alarmy, 4, Qt::Key_Down, 5},
        {"alarm 5 w dol zostaje", Siatka::Alarmy, 5, Qt::Key_Down, 5},
        {"alarm 1 w gore zostaje", Siatka::Alarmy, 1, Qt::Key_Up, 1},
        {"grupa: Enter na 16 zostaje", Siatka::Grupy, 16, Qt::Key_Return, 16},
        {"alarm: Enter na 5 zostaje", Siatka::Alarmy, 5, Qt::Key_Enter, 5},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        klik(p.s, p.wiersz, 1);
        klawisz(p.klawisz);
        EXPECT_EQ(podEdytorem(), (Miejsce{p.s, p.doWiersza, 1}));
    }
}

// Grids with a single editable column leave Left and Right to the edit box: the cursor moves from
// 1 to 2, and after two presses of Left to 0, while the editor stays on its cell.
TEST_F(OknoNazw, StrzalkiWPoprzekGrupPrzesuwajaKursor) {
    for (Siatka s : {Siatka::Grupy, Siatka::Alarmy}) {
        klik(s, 2, 1);
        okno->Nazwa->setCursorPosition(1);
        klawisz(Qt::Key_Right);
        EXPECT_EQ(okno->Nazwa->cursorPosition(), 2);
        klawisz(Qt::Key_Left);
        klawisz(Qt::Key_Left);
        EXPECT_EQ(okno->Nazwa->cursorPosition(), 0);
        EXPECT_EQ(podEdytorem(), (Miejsce{s, 2, 1}));
    }
}

// Enter on group 16 stores the name padded to 16, sets the flag and turns the cell green. With no
// row below, the editor stays on the cell and keeps the stored text.
TEST_F(OknoNazw, EnterNaGrupie16ZapisujeIZostaje) {
    klik(Siatka::Grupy, 16, 1);
    zastap(QStringLiteral("Magazyn"));
    klawisz(Qt::Key_Return);
    EXPECT_EQ(model.Grupy[16].NazwaGrupy, UstawDlugosc(QStringLiteral("Magazyn"), 16));
    EXPECT_TRUE(model.Grupy[16].ZmianaGrupy);
    EXPECT_EQ(tekst(Siatka::Grupy, 16, 1), QStringLiteral("Magazyn"));
    EXPECT_EQ(kolor(Siatka::Grupy, 16, 1), Zielony);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Grupy, 16, 1}));
    EXPECT_EQ(okno->Nazwa->text(), QStringLiteral("Magazyn"));
}

TEST_F(OknoNazw, EnterPoZmianieZapisujeMalujeIIdzieNizej) {
    klik(Siatka::Strefy, 1, 5);
    zastap(QStringLiteral("Brama"));
    klawisz(Qt::Key_Return);
    EXPECT_EQ(model.NazwyStref[2].NazwaStrefy, UstawDlugosc(QStringLiteral("Brama"), 40));
    EXPECT_TRUE(model.NazwyStref[2].ZmianaStrefy);
    EXPECT_EQ(tekst(Siatka::Strefy, 1, 5), QStringLiteral("Brama"));
    EXPECT_EQ(kolor(Siatka::Strefy, 1, 5), Zielony);
    EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, 2, 5}));
    // Only that name.
    EXPECT_FALSE(model.NazwyStref[1].ZmianaStrefy);
    EXPECT_FALSE(model.NazwyStref[2].ZmianaLinii[1]);
}

TEST_F(OknoNazw, EnterBezZmianyNicNieZapisujeIIdzieNizej) {
    const struct {
        int wiersz, kolumna, doWiersza;
    } przypadki[] = {{1, 2, 2}, {1, 1, 10}, {2, 5, 3}};
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.wiersz * 10 + p.kolumna);
        klik(Siatka::Strefy, p.wiersz, p.kolumna);
        const quint32 przed = kolor(Siatka::Strefy, p.wiersz, p.kolumna);
        klawisz(Qt::Key_Return);
        EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, p.doWiersza, p.kolumna}));
        EXPECT_EQ(kolor(Siatka::Strefy, p.wiersz, p.kolumna), przed);
    }
    for (int z = 1; z <= 2; ++z) {
        EXPECT_FALSE(model.NazwyStref[z].ZmianaStrefy);
        EXPECT_FALSE(model.NazwyStref[z].ZmianaLinii[1]);
        EXPECT_EQ(model.NumeryZastepcze[z], 300 - z);
    }
}

// The box takes at most 16 characters. A change of letter case alone counts as a change. Spaces
// around a name stay in the cell but not in the model. A flag once set stays set even after the
// old text is typed back. A double quote cannot be typed, and a character outside Windows-1250 is
// dropped, while Polish letters are kept.
TEST_F(OknoNazw, EdycjaNazw) {
    const struct {
        const char* opis;
        QStringList wpisy; // each typed over the whole text and confirmed on the same cell
        QString wKomorce;
        QString wModelu;
        bool flaga;
    } przypadki[] = {
        {"20 znakow zostawia 16",
         {"abcdefghijklmnopqrst"},
         "abcdefghijklmnop",
         "abcdefghijklmnop",
         true},
        {"zmiana tylko wielkosci liter", {"s1"}, "s1", "s1", true},
        {"spacje wokol nazwy", {"  Brama  "}, "  Brama  ", "Brama", true},
        {"stary tekst wpisany z powrotem", {"Inna", "S1"}, "S1", "S1", true},
        {"cudzyslow nie da sie wpisac", {"Sala \"B\""}, "Sala B", "Sala B", true},
        {"znak spoza Windows-1250", {"Za\u0436bka"}, "Zabka", "Zabka", true},
        {"polskie litery", {"Łódź żółć"}, "Łódź żółć", "Łódź żółć", true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Each case starts from record 1 as in the pattern, with its flag clear and the grid
        // filled again.
        model.NazwyStref[1] = wzorzec().NazwyStref[1];
        okno->WypelnijSiatkiZModelu();
        for (const QString& wpis : p.wpisy) {
            klik(Siatka::Strefy, 1, 2);
            zastap(wpis);
            EXPECT_LE(okno->Nazwa->text().size(), 16);
            klawisz(Qt::Key_Return);
        }
        EXPECT_EQ(tekst(Siatka::Strefy, 1, 2), p.wKomorce);
        EXPECT_EQ(model.NazwyStref[1].NazwaStrefy, UstawDlugosc(p.wModelu, 40));
        EXPECT_EQ(model.NazwyStref[1].ZmianaStrefy, p.flaga);
        EXPECT_EQ(kolor(Siatka::Strefy, 1, 2), p.flaga ? Zielony : Bialy);
    }
    // After the next filling the cell shows the stored name.
    model.NazwyStref[1] = wzorzec().NazwyStref[1];
    // After a refill the cell shows the stored name without its spaces and stays green from the
    // flag.
    okno->WypelnijSiatkiZModelu();
    klik(Siatka::Strefy, 1, 2);
    zastap(QStringLiteral("  Brama  "));
    klawisz(Qt::Key_Return);
    okno->WypelnijSiatkiZModelu();
    EXPECT_EQ(tekst(Siatka::Strefy, 1, 2), QStringLiteral("Brama"));
    EXPECT_EQ(kolor(Siatka::Strefy, 1, 2), Zielony);
}

// A name from a file may be longer than the 16 characters the box allows. An unchanged Enter
// leaves it whole. Any edit, here one Backspace at the end, cuts it to its first 16 characters,
// and that is what is stored.
TEST_F(OknoNazw, DlugaNazwaZPlikuZostajeCalaDopokiJejNieEdytowac) {
    const QString dluga = QStringLiteral("Bardzo dluga nazwa strefy z pliku");
    model.NazwyStref[3].NazwaStrefy = UstawDlugosc(dluga, 40);
    okno->WypelnijSiatkiZModelu();
    klik(Siatka::Strefy, 10, 2);
    EXPECT_EQ(okno->Nazwa->text(), dluga);
    klawisz(Qt::Key_Return); // unchanged: nothing stored, nothing cut
    EXPECT_EQ(nazwa(model.NazwyStref[3].NazwaStrefy), dluga);
    EXPECT_FALSE(model.NazwyStref[3].ZmianaStrefy);
    klik(Siatka::Strefy, 10, 2);
    klawisz(Qt::Key_End);
    klawisz(Qt::Key_Backspace);
    EXPECT_EQ(okno->Nazwa->text(), dluga.left(16));
    EXPECT_EQ(okno->Nazwa->cursorPosition(), 16);
    klawisz(Qt::Key_Return);
    EXPECT_EQ(nazwa(model.NazwyStref[3].NazwaStrefy), dluga.left(16).trimmed());
    EXPECT_TRUE(model.NazwyStref[3].ZmianaStrefy);
}

// Escape closes the editor and empties its box. The line name, the cell and its grey colour are
// left as before.
TEST_F(OknoNazw, EscapePorzucaNazwe) {
    klik(Siatka::Strefy, 2, 2);
    zastap(QStringLiteral("Nowa"));
    klawisz(Qt::Key_Escape);
    EXPECT_EQ(podEdytorem(), std::nullopt);
    EXPECT_TRUE(okno->Nazwa->text().isEmpty());
    EXPECT_EQ(tekst(Siatka::Strefy, 2, 2), QStringLiteral("S1L1"));
    EXPECT_EQ(nazwa(model.NazwyStref[1].NazwyLinii[1]), QStringLiteral("S1L1"));
    EXPECT_FALSE(model.NazwyStref[1].ZmianaLinii[1]);
    EXPECT_EQ(kolor(Siatka::Strefy, 2, 2), Szary);
}

// Among the cases 0, 17 and 255 are stored, and "007" is stored as 7. Refused are 300, -1,
// letters, an empty text and digits split by a space. A refused number leaves the model at 297,
// the cell white, and the editor on the same row with 297 back in it. A stored number turns the
// cell green and moves the editor to the next record's number, nine rows down.
TEST_F(OknoNazw, NumerZastepczy) {
    const struct {
        const char* wpis;
        int wModelu;
        const char* wKomorce;
        int edytorWWierszu; // Enter moves on only from a stored number
    } przypadki[] = {
        {"17", 17, "17", 19},   {"0", 0, "0", 19},       {"255", 255, "255", 19},
        {"007", 7, "7", 19},    {"300", 297, "297", 10}, {"abc", 297, "297", 10},
        {"-1", 297, "297", 10}, {"", 297, "297", 10},    {"1 7", 297, "297", 10},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.wpis);
        // 297 is record 3's pattern value, 300 - 3, so a refused entry leaves the model exactly as
        // the pattern made it.
        model.NumeryZastepcze[3] = 297;
        okno->WypelnijSiatkiZModelu();
        klik(Siatka::Strefy, 10, 1);
        zastap(QString::fromUtf8(p.wpis));
        klawisz(Qt::Key_Return);
        EXPECT_EQ(model.NumeryZastepcze[3], p.wModelu);
        EXPECT_EQ(tekst(Siatka::Strefy, 10, 1), QString::fromUtf8(p.wKomorce));
        EXPECT_EQ(kolor(Siatka::Strefy, 10, 1), p.wModelu != 297 ? Zielony : Bialy);
        EXPECT_EQ(podEdytorem(), (Miejsce{Siatka::Strefy, p.edytorWWierszu, 1}));
        // A refused number comes back into the editor.
        if (p.edytorWWierszu == 10) {
            EXPECT_EQ(okno->Nazwa->text(), QStringLiteral("297"));
        }
        EXPECT_EQ(nazwa(model.NazwyStref[3].NazwaStrefy), QStringLiteral("S3"));
        EXPECT_FALSE(model.NazwyStref[3].ZmianaStrefy);
    }
}

// ---- Window buttons --------------------------------------------------------------------------

TEST_F(OknoNazw, WyjdzChowaOknoAleNieGlowne) {
    // Wyjdz hides only the names sub-window, even with an editor open. The main window stays
    // visible and enabled. Shown again, the window still has its grids filled.
    klik(Siatka::Strefy, 1, 2);
    QTest::mouseClick(okno->Wyjdz, Qt::LeftButton);
    EXPECT_FALSE(okno->isVisible());
    EXPECT_TRUE(glowne.isEnabled());
    EXPECT_TRUE(glowne.isVisible());
    // Shown again: the grids as they were.
    okno->show();
    EXPECT_EQ(tekst(Siatka::Strefy, 1144, 2), QStringLiteral("S255"));
    EXPECT_TRUE(okno->GridNazwyStref->isVisible());
}

// The first job signals trzyma once the engine is running it, then blocks on puszczona, so the
// second job waits in the queue while the button is pressed. A job queued after the press must see
// przerwane() false. The 20-second timeout only guards against a hung engine.
TEST_F(OknoNazw, ZatrzymajStopsTheRunItWasPressedForQueuedOrRunning) {
    // A conversation holds the engine; a names run waits behind it when the button is pressed.
    auto trzyma = std::make_shared<QSemaphore>();
    auto puszczona = std::make_shared<QSemaphore>();
    silnik.zlec(Rozmowa::Nazwy, [trzyma, puszczona](KontekstRozmowy&) {
        trzyma->release();
        puszczona->acquire();
    });
    ASSERT_TRUE(trzyma->tryAcquire(1, 20000));
    auto czekajaca = std::make_shared<std::atomic<int>>(-1);
    silnik.zlec(Rozmowa::Nazwy,
                [czekajaca](KontekstRozmowy& k) { *czekajaca = k.lacze.przerwane(); });
    QTest::mouseClick(okno->Zatrrzymaj, Qt::LeftButton);
    puszczona->release();
    // One asked for after the press is not stopped by it.
    auto pozniejsza = std::make_shared<std::atomic<int>>(-1);
    silnik.zlec(Rozmowa::Nazwy,
                [pozniejsza](KontekstRozmowy& k) { *pozniejsza = k.lacze.przerwane(); });
    ASSERT_TRUE(CzekajNaSilnik(silnik));
    EXPECT_EQ(*czekajaca, 1);
    EXPECT_EQ(*pozniejsza, 0);
}

// TRM only shows the terminal options. The line's written bytes are the same before and after, and
// no dialog or message appears.
TEST_F(OknoNazw, TrmTylkoPokazujeOpcjeTerminala) {
    // The transfers themselves are wired by the configurator's shell (test_nazwy_okno).
    const QByteArray przed = zapisaneNaLinii();
    EXPECT_FALSE(okno->OpcjeTerminala->isVisible());
    QTest::mouseClick(okno->NadajDoTerminala, Qt::LeftButton);
    EXPECT_TRUE(okno->OpcjeTerminala->isVisible());
    EXPECT_EQ(zapisaneNaLinii(), przed);
    EXPECT_TRUE(dialogi.zdarzenia.isEmpty());
}

// ---- Names files -----------------------------------------------------------------------------

class PlikiNazw : public OknoNazw {
  protected:
    // Every name, number and flag of the records a names file carries.
    static void porownaj(const Konfiguracja& a, const Konfiguracja& b) {
        // Only records 1 to 255 are compared, since record 256 is never in a names file. ASSERT in
        // the zone loop stops at the first difference rather than repeating one fault thousands of
        // times.
        for (int z = 1; z <= 255; ++z) {
            ASSERT_EQ(a.NazwyStref[z].NazwaStrefy, b.NazwyStref[z].NazwaStrefy) << z;
            ASSERT_EQ(a.NumeryZastepcze[z], b.NumeryZastepcze[z]) << z;
            ASSERT_EQ(a.NazwyStref[z].ZmianaStrefy, b.NazwyStref[z].ZmianaStrefy) << z;
            for (int l = 1; l <= 8; ++l) {
                ASSERT_EQ(a.NazwyStref[z].NazwyLinii[l], b.NazwyStref[z].NazwyLinii[l]) << z;
                ASSERT_EQ(a.NazwyStref[z].ZmianaLinii[l], b.NazwyStref[z].ZmianaLinii[l]) << z;
            }
        }
        for (int g = 1; g <= 16; ++g) {
            EXPECT_EQ(a.Grupy[g].NazwaGrupy, b.Grupy[g].NazwaGrupy) << g;
            EXPECT_EQ(a.Grupy[g].ZmianaGrupy, b.Grupy[g].ZmianaGrupy) << g;
        }
        for (int t = 3; t <= 7; ++t) {
            EXPECT_EQ(a.NazwyAlarmow[t].NazwaAlarmu, b.NazwyAlarmow[t].NazwaAlarmu) << t;
            EXPECT_EQ(a.NazwyAlarmow[t].ZmianaAlarmu, b.NazwyAlarmow[t].ZmianaAlarmu) << t;
        }
    }

    // The scripted dialog answers the next file dialog with the queued path. The click on the
    // window's own button then does the save or read.
    void zapisz(const QString& sciezka) {
        dialogi.plikiDoZapisu.enqueue(sciezka);
        QTest::mouseClick(okno->Zapisz, Qt::LeftButton);
    }
    void odczytaj(const QString& sciezka) {
        dialogi.plikiDoOdczytu.enqueue(sciezka);
        QTest::mouseClick(okno->Odczyt, Qt::LeftButton);
    }

    // Seen: the zone grid, or the label under it.
    bool widacProszeCzekac() const {
        // The label counts as seen only when nothing covers its centre, so a visible zone grid
        // over it makes this false.
        QWidget* w = okno->tlo()->childAt(okno->Label1->geometry().center());
        return w == okno->Label1;
    }
};

TEST_F(PlikiNazw, ZapisanyPlikWracaPrzezOkno) {
    // Edited through the window: a zone name, a line name, a number, a group and an alarm type.
    klik(Siatka::Strefy, 10, 5);
    zastap(QStringLiteral("Hala"));
    klawisz(Qt::Key_Return);
    zastap(QStringLiteral("Brama"));
    klawisz(Qt::Key_Return);
    klik(Siatka::Strefy, 1144, 1);
    zastap(QStringLiteral("5"));
    klawisz(Qt::Key_Return);
    klik(Siatka::Grupy, 7, 1);
    zastap(QStringLiteral("Biuro"));
    klawisz(Qt::Key_Return);
    klik(Siatka::Alarmy, 5, 1);
    zastap(QStringLiteral("Sabotaż"));
    klawisz(Qt::Key_Return);
    // Record 9's number is set in the model directly, to -300, a value the box would refuse, so
    // the file must carry signed numbers as stored.
    model.NumeryZastepcze[9] = -300;
    const Konfiguracja zapisany = model;

    // An edit left unconfirmed in record 1's name: the save puts the box away and stores nothing
    // of it.
    klik(Siatka::Strefy, 1, 2);
    zastap(QStringLiteral("niedokonczona"));
    const QString sciezka = plik(QStringLiteral("nazwy.naz"));
    zapisz(sciezka);
    EXPECT_FALSE(okno->Nazwa->isVisible());
    EXPECT_EQ(nazwa(model.NazwyStref[1].NazwaStrefy), QStringLiteral("S1"));
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    const OpisDialoguPliku opis = dialogi.dialogiPlikow.last();
    EXPECT_EQ(opis.katalog, katalog.path() + QStringLiteral("/konfiguracja"));
    EXPECT_EQ(opis.filtr, QStringLiteral("Zmiana nazw stref i grup (*.naz)|*.naz"));
    EXPECT_EQ(opis.nazwa, QStringLiteral("nazwystref.naz"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    // After a good save, the model's change-marker text is the one derived from the saved model,
    // and the names file path is the one saved to.
    EXPECT_EQ(model.ZnacznikiZmian, ZnacznikiZmianModelu(zapisany));
    EXPECT_EQ(model.PlikNazw, sciezka);

    model = wzorzec();
    for (int z = 1; z <= 255; ++z)
        model.NazwyStref[z].ZmianaLinii[3] = true;
    okno->WypelnijSiatkiZModelu();
    odczytaj(sciezka);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 2);
    EXPECT_EQ(dialogi.dialogiPlikow.last().katalog,
              katalog.path() + QStringLiteral("/konfiguracja"));
    EXPECT_EQ(dialogi.dialogiPlikow.last().filtr,
              QStringLiteral("Odczyt nazw stref i grup (*.naz)|*.naz"));
    // The open dialog proposes no file name, while the save dialog proposed "nazwystref.naz".
    EXPECT_TRUE(dialogi.dialogiPlikow.last().nazwa.isEmpty());
    porownaj(model, zapisany);
    EXPECT_EQ(model.PlikNazw, sciezka);

    // The grids show what came back.
    EXPECT_TRUE(okno->GridNazwyStref->isVisible());
    // After the read the grid is back over the "Proszę czekać" label, and the cells show the read
    // names with their flags' colours, including record 9's -300 in row 37.
    EXPECT_FALSE(widacProszeCzekac());
    EXPECT_EQ(tekst(Siatka::Strefy, 10, 5), QStringLiteral("Hala"));
    EXPECT_EQ(kolor(Siatka::Strefy, 10, 5), Zielony);
    EXPECT_EQ(tekst(Siatka::Strefy, 11, 5), QStringLiteral("Brama"));
    EXPECT_EQ(kolor(Siatka::Strefy, 11, 5), Zielony);
    EXPECT_EQ(kolor(Siatka::Strefy, 12, 5), Szary);
    EXPECT_EQ(tekst(Siatka::Strefy, 1144, 1), QStringLiteral("5"));
    EXPECT_EQ(tekst(Siatka::Strefy, 37, 1), QStringLiteral("-300"));
    EXPECT_EQ(tekst(Siatka::Grupy, 7, 1), QStringLiteral("Biuro"));
    EXPECT_EQ(kolor(Siatka::Grupy, 7, 1), Zielony);
    EXPECT_EQ(tekst(Siatka::Alarmy, 5, 1), QStringLiteral("Sabotaż"));
    EXPECT_EQ(kolor(Siatka::Alarmy, 5, 1), Zielony);
}

// Nothing is queued for the scripted dialogs, so both clicks end without a file. The configuration
// directory stays empty and the model equals the pattern.
TEST_F(PlikiNazw, AnulowaneDialogiNicNieRobia) {
    QTest::mouseClick(okno->Zapisz, Qt::LeftButton);
    EXPECT_EQ(dialogi.dialogiPlikow.size(), 1);
    // The button drops an unfinished name even when the dialog is cancelled.
    klik(Siatka::Grupy, 3, 1);
    zastap(QStringLiteral("niedokonczona"));
    QTest::mouseClick(okno->Odczyt, Qt::LeftButton);
    EXPECT_FALSE(okno->Nazwa->isVisible());
    EXPECT_EQ(dialogi.dialogiPlikow.size(), 2);
    EXPECT_TRUE(QDir(katalog.path() + QStringLiteral("/konfiguracja")).isEmpty());
    EXPECT_TRUE(okno->GridNazwyStref->isVisible());
    porownaj(model, wzorzec());
}

// A names file that cannot be read whole changes nothing at all: the names, numbers and flags,
// the names file's path and its change-flag text stay, the grids show them again, and the user
// is told which file failed and how far it was read. The next save writes what the grids show.
TEST_F(PlikiNazw, NieudanyOdczytNiczegoNieZmieniaIMowiOTym) {
    // A source whose names differ from the pattern, N<z> and NG<g>, with record 7 flagged. A read
    // that kept any part of it would show in the grids or the model.
    Konfiguracja zrodlo;
    for (int z = 1; z <= 255; ++z)
        zrodlo.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("N%1").arg(z), 40);
    for (int g = 1; g <= 16; ++g)
        zrodlo.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("NG%1").arg(g), 16);
    zrodlo.NazwyStref[7].ZmianaStrefy = true;
    const QByteArray caly = ZawartoscPlikuNazw(zrodlo);
    // Each zone record takes nine lines of the file, so line index 9 * n is the first line of
    // record n + 1.
    const QList<QByteArray> linie = caly.split('\n');
    const auto zLinii = [](const QList<QByteArray>& l) { return l.join('\n') + '\n'; };
    QList<QByteArray> zlyAdres = linie;
    // Index 360 is the first line of record 41, given address 300. Record 3's number becomes
    // 40000, past what a qint16 number holds.
    zlyAdres[9 * 40] = "300,1,\"X\""; // zone record 41
    QList<QByteArray> zlyNumer = linie;
    zlyNumer[9 * 2] = "2,40000,\"X\""; // zone record 3

    const QString nieMoznaOdczytac = QStringLiteral("Nie można odczytać pliku nazw.\r\n");
    const QString bezZmian = QStringLiteral("\r\nNazwy pozostały bez zmian.");
    // The message reports how many zone and group records were read whole before the file broke
    // off or went wrong.
    const auto poRekordach = [&](int strefy, int grupy) {
        return QStringLiteral("\r\nPlik urywa się lub jest błędny po %1 z 255 rekordów stref i "
                              "%2 z 16 rekordów grup.")
                   .arg(strefy)
                   .arg(grupy) +
               bezZmian;
    };
    // Expected counts: 11 full records plus three lines of the 12th give 11. All zone lines plus
    // five group lines give 255 and 5. A bad line in record 41 gives 40, and in record 3 gives 2.
    // An empty file gives 0 and 0. A missing file gets only the closing sentence after the path.
    const struct {
        const char* opis;
        std::optional<QByteArray> zawartosc; // none: no file at all
        QString poSciezce;                   // the message after the path
    } przypadki[] = {
        {"koniec w rekordzie strefy 12", zLinii(linie.mid(0, 9 * 11 + 3)), poRekordach(11, 0)},
        {"koniec wsrod grup", zLinii(linie.mid(0, 9 * 255 + 5)), poRekordach(255, 5)},
        {"adres 300 w rekordzie 41", zLinii(zlyAdres), poRekordach(40, 0)},
        {"numer 40000 w rekordzie 3", zLinii(zlyNumer), poRekordach(2, 0)},
        {"pusty plik", QByteArray(), poRekordach(0, 0)},
        {"brak pliku", std::nullopt, bezZmian},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // Before each case, record 5 and group 2 are flagged and the path and marker text are set,
        // so a read that changed anything at all would show.
        model = wzorzec();
        model.NazwyStref[5].ZmianaStrefy = true;
        model.Grupy[2].ZmianaGrupy = true;
        model.PlikNazw = QStringLiteral("poprzedni.naz");
        model.ZnacznikiZmian = QStringLiteral("poprzednie");
        okno->WypelnijSiatkiZModelu();
        const Konfiguracja przed = model;
        dialogi.komunikaty.clear();

        const QString sciezka = plik(QStringLiteral("zly.naz"));
        // Removed so the "no file" case has none, whatever an earlier case wrote under the same
        // name.
        QFile::remove(sciezka);
        if (p.zawartosc) {
            QFile f(sciezka);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*p.zawartosc);
        }
        // An editor is open on record 3's name before the read, which must put it away.
        klik(Siatka::Strefy, 10, 2);
        odczytaj(sciezka);

        EXPECT_EQ(dialogi.komunikaty, QStringList{nieMoznaOdczytac + sciezka + p.poSciezce});
        porownaj(model, przed);
        EXPECT_EQ(model.NumeryZastepcze, przed.NumeryZastepcze);
        EXPECT_EQ(model.PlikNazw, QStringLiteral("poprzedni.naz"));
        EXPECT_EQ(model.ZnacznikiZmian, QStringLiteral("poprzednie"));
        // The window as it was: the grids in view with the names of the model, the bar back at
        // its start, the edit box put away by the read.
        EXPECT_TRUE(okno->GridNazwyStref->isVisible());
        EXPECT_FALSE(widacProszeCzekac());
        EXPECT_EQ(okno->G1->value(), 0);
        EXPECT_TRUE(okno->GridNazwyStref->isEnabled());
        EXPECT_FALSE(okno->Nazwa->isVisible());
        EXPECT_EQ(tekst(Siatka::Strefy, 1, 2), QStringLiteral("S1"));
        // Record 5 is in row 9 * 2 + 1 = 19. Its name and green flag colour are shown again from
        // the model.
        EXPECT_EQ(tekst(Siatka::Strefy, 19, 2), QStringLiteral("S5"));
        EXPECT_EQ(kolor(Siatka::Strefy, 19, 2), Zielony);
        EXPECT_EQ(tekst(Siatka::Strefy, 1144, 2), QStringLiteral("S255"));
        EXPECT_EQ(tekst(Siatka::Grupy, 2, 1), QStringLiteral("G2"));
        EXPECT_EQ(kolor(Siatka::Grupy, 2, 1), Zielony);
        // The names still work as before: a click opens the editor.
        klik(Siatka::Strefy, 10, 2);
        EXPECT_EQ(okno->Nazwa->text(), QStringLiteral("S3"));
        // And the next save writes the names the user sees.
        const QString zapis = plik(QStringLiteral("po_bledzie.naz"));
        zapisz(zapis);
        QFile zapisany(zapis);
        ASSERT_TRUE(zapisany.open(QIODevice::ReadOnly));
        // A save after the failed read writes exactly the file the pre-read model would give.
        EXPECT_EQ(zapisany.readAll(), ZawartoscPlikuNazw(przed));
    }

    // The next good file is read as usual.
    const QString dobry = plik(QStringLiteral("dobry.naz"));
    QFile d(dobry);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(caly);
    d.close();
    dialogi.komunikaty.clear();
    odczytaj(dobry);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(okno->GridNazwyStref->isVisible());
    EXPECT_EQ(tekst(Siatka::Strefy, 1144, 2), QStringLiteral("N255"));
    // The flags are the file's: record 7's set, record 5's cleared.
    EXPECT_EQ(kolor(Siatka::Strefy, 28, 2), Zielony);
    EXPECT_EQ(kolor(Siatka::Strefy, 19, 2), Bialy);
    EXPECT_EQ(model.PlikNazw, dobry);
}

// The default names file read at start-up may be missing: nothing is said, and the window shows
// the names the model holds. Any other failure of the same read is reported.
TEST_F(PlikiNazw, BrakDomyslnegoPlikuNicNieMowi) {
    model = wzorzec();
    const Konfiguracja przed = model;
    // The grid is hidden as it is while a file is read. The failed read must show it again.
    okno->GridNazwyStref->hide();
    EXPECT_FALSE(okno->WczytajPlikNazw(plik(QStringLiteral("brak.naz"))));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(okno->GridNazwyStref->isVisible());
    EXPECT_FALSE(widacProszeCzekac());
    EXPECT_EQ(okno->G1->value(), 0);
    EXPECT_EQ(tekst(Siatka::Strefy, 1144, 2), QStringLiteral("S255"));
    porownaj(model, przed);

    // A file that is there but breaks off is reported even so.
    const QString uciety = plik(QStringLiteral("uciety.naz"));
    QFile f(uciety);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first 100 bytes of a complete file: it exists but breaks off, so this read is reported.
    f.write(ZawartoscPlikuNazw(Konfiguracja()).left(100));
    f.close();
    EXPECT_FALSE(okno->WczytajPlikNazw(uciety));
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(
        QStringLiteral("Nie można odczytać pliku nazw.\r\n") + uciety));
    porownaj(model, przed);
}

// A grid window that had never been filled (start-up with no default names file) shows the
// model's names after the failed read, not empty cells.
TEST_F(PlikiNazw, NiewypelnioneSiatkiPokazujaModelPoNieudanymOdczycie) {
    // A second window that has never been filled; its failed read must fill it from the model. It
    // is removed and deleted at the end so the fixture's area is left as before.
    auto* nowe = new KwrNazwy(model, silnik, dialogi, katalog.path());
    obszar->addSubWindow(nowe);
    nowe->show();
    EXPECT_FALSE(nowe->WczytajPlikNazw(plik(QStringLiteral("brak.naz"))));
    EXPECT_TRUE(nowe->GridNazwyStref->isVisible());
    EXPECT_EQ(nowe->siatki().komorka(Siatka::Strefy, 1, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(nowe->siatki().komorka(Siatka::Strefy, 1144, 2)->text(), QStringLiteral("S255"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    obszar->removeSubWindow(nowe);
    delete nowe;
}

// An old file sits at the save path. The model's first name and marker text are changed, so a save
// that got partly through or updated the model would show.
TEST_F(PlikiNazw, NieudanyZapisMowiOTymIZostawiaStaryPlik) {
    const QString sciezka = plik(QStringLiteral("stary.naz"));
    const QByteArray stary = ZawartoscPlikuNazw(wzorzec());
    {
        QFile f(sciezka);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stary);
    }
    model.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("Nowa"), 40);
    model.ZnacznikiZmian = QStringLiteral("poprzednie");

    // Files may not grow past a few bytes: the new file cannot be written, whoever runs the test.
    rlimit przed{};
    // RLIMIT_FSIZE's soft limit is set to 100 bytes, so writing a file past that fails even when
    // run as root. SIGXFSZ, whose default action ends the process, is ignored meanwhile. Both are
    // restored right after the save.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &przed), 0);
    const auto staryUchwyt = signal(SIGXFSZ, SIG_IGN);
    rlimit male = przed;
    male.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &male), 0);
    zapisz(sciezka);
    setrlimit(RLIMIT_FSIZE, &przed);
    signal(SIGXFSZ, staryUchwyt);

    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(
        dialogi.komunikaty[0].startsWith(QStringLiteral("Nie udało się zapisać pliku nazw.")));
    EXPECT_TRUE(dialogi.komunikaty[0].contains(sciezka));
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old file is unchanged byte for byte, and nothing else was left in the directory. The
    // marker text is the same as before, and the names file path stays empty.
    EXPECT_EQ(f.readAll(), stary);
    EXPECT_EQ(QDir(katalog.path()).entryList(QDir::Files), QStringList{"stary.naz"});
    EXPECT_EQ(model.ZnacznikiZmian, QStringLiteral("poprzednie"));
    EXPECT_TRUE(model.PlikNazw.isEmpty());
}

// ---- A look at the window --------------------------------------------------------------------

TEST_F(PlikiNazw, ZrzutOknaZPlikiemNazw) {
    // A file with two real names, one with Polish letters, and flags on a zone, a line, a group
    // and an alarm type. It is read through the window so the picture shows its colours.
    Konfiguracja zrodlo = wzorzec();
    zrodlo.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("Brama wjazdowa"), 40);
    zrodlo.NazwyStref[2].NazwaStrefy = UstawDlugosc(QStringLiteral("Magazyn główny"), 40);
    zrodlo.NazwyStref[1].ZmianaStrefy = true;
    zrodlo.NazwyStref[2].ZmianaLinii[3] = true;
    zrodlo.Grupy[2].ZmianaGrupy = true;
    zrodlo.NazwyAlarmow[4].ZmianaAlarmu = true;
    const QString sciezka = plik(QStringLiteral("zrzut.naz"));
    ASSERT_TRUE(ZapiszPlikNazw(zrodlo, sciezka));
    ASSERT_TRUE(okno->WczytajPlikNazw(sciezka));
    klik(Siatka::Strefy, 2, 5);
    // The header row is drawn in the fixed cells' colour.
    QHeaderView* naglowek = okno->GridNazwyStref->horizontalHeader();
    const QImage obraz = naglowek->grab().toImage();
    // A pixel three in from the left of section 2 and three down must have the fixed column's
    // colour.
    EXPECT_EQ(obraz.pixelColor(naglowek->sectionViewportPosition(2) + 3, 3),
              QColor(0x9B, 0xAA, 0xA3));
    // The pictures are saved to the temporary directory for a person to look at. The test checks
    // only that they could be saved.
    const QString cel = QDir::tempPath() + QStringLiteral("/okno_nazw.png");
    EXPECT_TRUE(okno->grab().save(cel));
    // While a file is read the grid gives way to "Proszę czekać".
    okno->GridNazwyStref->hide();
    EXPECT_TRUE(okno->grab().save(QDir::tempPath() + QStringLiteral("/okno_nazw_czekaj.png")));
    okno->GridNazwyStref->show();
}

} // namespace

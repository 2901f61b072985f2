#include "editor/FKonfiguracja.h"

#include "shell/Twipy.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
QLabel* etykietaStanu(QWidget* rodzic, const char* nazwa, int x, int y, int szer, int wys) {
    auto* l = new QLabel(rodzic);
    l->setObjectName(QLatin1String(nazwa));
    l->setFrameShape(QFrame::Box);
    l->setFont(Czcionka(13.5, true));
    UstawTw(l, x, y, szer, wys);
    return l;
}
} // namespace

FKonfiguracja::FKonfiguracja(Konfiguracja& model, Lacze& lacze, Dialogi& dialogi,
                             QString katalogProgramu, QWidget* rodzic)
    : QMdiSubWindow(rodzic), model_(model), lacze_(lacze), dialogi_(dialogi),
      katalog_(std::move(katalogProgramu)) {
    setObjectName(QStringLiteral("FKonfiguracja"));
    setWindowTitle(QStringLiteral("Konfiguracja centrali DIZ-256"));
    // No control box: the window is closed with its own "Za&mknij".
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tlo_ = new QWidget;
    tlo_->setObjectName(QStringLiteral("tloKonfiguracji"));
    UstawTlo(tlo_, QColor(0xE0, 0xE0, 0xE0));
    setWidget(tlo_);
    setGeometry(TwProstokat(1050, 1620, 10110, 7785));

    auto* ramka = new QFrame(tlo_);
    ramka->setObjectName(QStringLiteral("ramka"));
    ramka->setFrameShape(QFrame::Box);
    ramka->setLineWidth(3);
    UstawTw(ramka, 225, 90, 9690, 6855);

    LTyt = etykietaStanu(tlo_, "LTyt", 360, 180, 8445, 465);
    LProc = etykietaStanu(tlo_, "LProc", 8820, 180, 975, 465);
    LTyt->setAccessibleName(QStringLiteral("Stan łącza"));
    LProc->setAccessibleName(QStringLiteral("Postęp"));

    struct OpisPanelu {
        int x, y, szer, wys;
        QColor kolor;
    };
    const OpisPanelu panele[6] = {
        {405, 720, 4020, 5010, QColor(0xC0, 0xC0, 0xC0)},
        {405, 5805, 4020, 1050, QColor(0xFF, 0xE0, 0xC0)},
        {4500, 720, 5280, 1185, QColor(0xC0, 0xC0, 0xC0)},
        {4500, 1980, 5280, 1365, QColor(0xC0, 0xFF, 0xFF)},
        {4500, 3420, 5280, 825, QColor(0xC0, 0xC0, 0xC0)},
        {4500, 4320, 5280, 1635, QColor(0x80, 0x80, 0x80)},
    };
    for (int i = 0; i < 6; ++i) {
        SSPanel[i] = new QFrame(tlo_);
        SSPanel[i]->setObjectName(QStringLiteral("SSPanel%1").arg(i));
        UstawTlo(SSPanel[i], panele[i].kolor);
        UstawTw(SSPanel[i], panele[i].x, panele[i].y, panele[i].szer, panele[i].wys);
    }

    ComOdczKonfig = przycisk("ComOdczKonfig", QStringLiteral("&Odczyt"), 4560, 6120, 900, 330);
    ComWysKonfig = przycisk("ComWysKonfig", QStringLiteral("&Nadaj"), 4560, 6510, 900, 330);
    ComWydruk = przycisk("ComWydruk", QStringLiteral("Wy&druk"), 5580, 6120, 885, 330);
    ZapisUstawien = przycisk("ZapisUstawien", QStringLiteral("Za&pisz"), 5580, 6510, 885, 315);
    ComUstInne = przycisk("ComUstInne", QStringLiteral(" Ustawienia &Inne"), 6570, 6120, 2205, 330);
    ComUstFabryczne =
        przycisk("ComUstFabryczne", QStringLiteral(" Ustawienia &Fabryczne"), 6570, 6510, 2205, 330);
    ComZamknij = przycisk("ComZamknij", QStringLiteral("Za&mknij"), 8880, 6120, 855, 705);
    // Enabled by the poll once the central is in download mode.
    ComOdczKonfig->setEnabled(false);
    ComWysKonfig->setEnabled(false);
    connect(ComZamknij, &QPushButton::clicked, this, &QWidget::hide);
}

QPushButton* FKonfiguracja::przycisk(const char* nazwa, const QString& napis, int x, int y, int szer,
                                     int wys) {
    auto* p = new QPushButton(napis, tlo_);
    p->setObjectName(QLatin1String(nazwa));
    p->setFont(Czcionka(8.25, true));
    p->setAccessibleName(QString(napis).remove(QLatin1Char('&')).trimmed());
    UstawTw(p, x, y, szer, wys);
    return p;
}

void FKonfiguracja::PokazStan(const QString& tekst) { LTyt->setText(tekst); }

void FKonfiguracja::PokazProcent(const QString& tekst) { LProc->setText(tekst); }

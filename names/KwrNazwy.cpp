#include "names/KwrNazwy.h"

#include "shell/Twipy.h"

#include <QMdiArea>
#include <QProgressBar>

KwrNazwy::KwrNazwy(Konfiguracja& model, Lacze& lacze, Dialogi& dialogi, QString katalogProgramu,
                   QWidget* rodzic)
    : QMdiSubWindow(rodzic), model_(model), lacze_(lacze), dialogi_(dialogi),
      katalog_(std::move(katalogProgramu)) {
    setObjectName(QStringLiteral("KwrNazwy"));
    setWindowTitle(QStringLiteral(" "));
    // No title-bar buttons: the window is left with its own exit button.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tlo_ = new QWidget;
    tlo_->setObjectName(QStringLiteral("tloNazw"));
    UstawTlo(tlo_, QColor(0x40, 0x40, 0x40));
    setWidget(tlo_);
    setGeometry(TwProstokat(0, 100, 10000, 8000));

    G1 = new QProgressBar(tlo_);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setAccessibleName(QStringLiteral("Postęp"));
    G1->setTextVisible(false);
    UstawTw(G1, 135, 45, 8790, 150);
}

void KwrNazwy::wysrodkuj() {
    const QWidget* obszar = mdiArea() ? mdiArea()->viewport() : parentWidget();
    if (!obszar)
        return;
    move(qMax(0, (obszar->width() - width()) / 2), y());
}

#include "shell/FStart.h"

#include <QPainter>

FStart::FStart(const QString& katalog)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FStart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("DIZ-256"));
    // Never drawn (no title bar), but it names the window to the window manager and task lists.
    setWindowTitle(QStringLiteral("Konfigurator DIZ-256"));
    // The picture was a Windows metafile, which Qt cannot draw: a PNG of the same name beside it
    // serves in its place. Without either the splash stays plain black.
    for (const char* plik : {"/rysunki/rysunek2.wmf", "/rysunki/rysunek2.png"}) {
        if (obraz_.load(katalog + QLatin1String(plik)))
            break;
    }
}

void FStart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (obraz_.isNull())
        return;
    QPixmap obraz = obraz_;
    if (obraz.width() > width() || obraz.height() > height())
        obraz = obraz.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap((width() - obraz.width()) / 2, (height() - obraz.height()) / 2, obraz);
}

#include "shell/Twipy.h"

#include <QPalette>

void UstawTlo(QWidget* w, const QColor& kolor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kolor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QFont Czcionka(double punkty, bool pogrubiona) {
    // The windows were laid out for the widths of Arial: ask for it, or a face with its metrics.
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punkty);
    f.setBold(pogrubiona);
    return f;
}

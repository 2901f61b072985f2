#include "shell/Twipy.h"

#include <QPalette>

void UstawTlo(QWidget* w, const QColor& kolor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kolor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QFont Czcionka(double punkty, bool pogrubiona) {
    QFont f;
    f.setPointSizeF(punkty);
    f.setBold(pogrubiona);
    return f;
}

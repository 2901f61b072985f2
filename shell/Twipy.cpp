#include "shell/Twipy.h"

#include <QMdiSubWindow>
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

QSize RozmiarMieszczacyTresc(const QMdiSubWindow* okno, QSize rozmiar) {
    const QWidget* tresc = okno->widget();
    if (!tresc)
        return rozmiar;
    QRect zajete;
    for (const QWidget* w : tresc->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            zajete |= w->geometry();
    if (zajete.isEmpty())
        return rozmiar;
    // Where the design's client area holds the content it stays as it is; where it cuts the
    // content off, it grows to keep on that side the margin the content keeps on the other.
    const QMargins ramka = okno->contentsMargins();
    const QSize klient = rozmiar.shrunkBy(ramka);
    QSize potrzebny = klient;
    if (klient.width() <= zajete.right())
        potrzebny.setWidth(zajete.right() + 1 + qMax(0, zajete.left()));
    if (klient.height() <= zajete.bottom())
        potrzebny.setHeight(zajete.bottom() + 1 + qMax(0, zajete.top()));
    return potrzebny.grownBy(ramka);
}

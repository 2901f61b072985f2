#include "editor/Przelacznik.h"

#include "shell/Twipy.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

const QColor Przelacznik::Zielony(0x00, 0xFF, 0x00);
const QColor Przelacznik::Bialy(0xFF, 0xFF, 0xFF);

Przelacznik::Przelacznik(const QColor& kolorWlaczony, QWidget* rodzic)
    : QAbstractButton(rodzic), kolor_(kolorWlaczony) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize Przelacznik::sizeHint() const {
    return QSize(Tw(375), Tw(195));
}

void Przelacznik::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (isChecked()) p.fillRect(r, kolor_);
    p.setPen(Qt::black);
    p.drawRect(r);
    if (hasFocus()) {
        QStyleOptionFocusRect opcja;
        opcja.initFrom(this);
        opcja.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opcja, &p, this);
    }
}

Przelacznik* NowyPrzelacznik(QWidget* panel, const QString& nazwa, const QString& opis, int x,
                             int y) {
    auto* s = new Przelacznik(Przelacznik::Zielony, panel);
    s->setObjectName(nazwa);
    s->setAccessibleName(opis);
    UstawTw(s, x, y, 375, 195);
    return s;
}

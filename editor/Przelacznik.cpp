#include "editor/Przelacznik.h"

#include "shell/Twipy.h"

#include <QPainter>

const QColor Przelacznik::Zielony(0x00, 0xFF, 0x00);
const QColor Przelacznik::Bialy(0xFF, 0xFF, 0xFF);
const QColor KolorZnacznikaFokusu(0x00, 0x00, 0xA0);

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
    const QRect r = rect();
    if (isChecked())
        p.fillRect(r, kolor_);
    RysujObwodke(p, r, 1, Qt::black);
    if (hasFocus())
        RysujObwodke(p, r.adjusted(1, 1, -1, -1), SzerokoscZnacznikaFokusu, KolorZnacznikaFokusu);
}

void RysujObwodke(QPainter& p, const QRect& r, int grubosc, const QColor& kolor) {
    // Bands filled inside the rectangle, not a line drawn along its edge: a line straddles the
    // edge, and at a fractional scale the rounding of the widget's place can take a whole side
    // of it away. A band a logical pixel wide always keeps at least one device pixel.
    p.fillRect(QRect(r.left(), r.top(), r.width(), grubosc), kolor);
    p.fillRect(QRect(r.left(), r.bottom() - grubosc + 1, r.width(), grubosc), kolor);
    p.fillRect(QRect(r.left(), r.top(), grubosc, r.height()), kolor);
    p.fillRect(QRect(r.right() - grubosc + 1, r.top(), grubosc, r.height()), kolor);
}

Przelacznik* NowyPrzelacznik(QWidget* panel, const QString& nazwa, const QString& opis, int x,
                             int y) {
    auto* s = new Przelacznik(Przelacznik::Zielony, panel);
    s->setObjectName(nazwa);
    s->setAccessibleName(opis);
    UstawTw(s, x, y, 375, 195);
    return s;
}

/*
 * Draws the names window's button icons at run time with QPainter on a 32-pixel square, so no
 * image files are needed. Each public function hands a drawing lambda to narysuj. narysuj prepares
 * a transparent, antialiased pixmap, runs the lambda and wraps the result in a QIcon. Within a
 * lambda, shapes drawn later paint over earlier ones.
 */
#include "names/IkonyNazw.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {
constexpr int Rozmiar = 32;

QIcon narysuj(const std::function<void(QPainter&)>& rysunek) {
    QPixmap obraz(Rozmiar, Rozmiar);
    obraz.fill(Qt::transparent);
    QPainter p(&obraz);
    p.setRenderHint(QPainter::Antialiasing);
    rysunek(p);
    // Ending the painter first means the drawing is finished before QIcon takes the pixmap.
    p.end();
    return QIcon(obraz);
}
} // namespace

QIcon IkonaOdczytu() {
    return narysuj([](QPainter& p) {
        p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5));
        p.setBrush(QColor(0xE8, 0xB8, 0x30));
        QPainterPath tyl;
        // The back of the folder: its top edge steps up between x 12 and 15 to form the tab.
        tyl.moveTo(3, 8);
        tyl.lineTo(12, 8);
        tyl.lineTo(15, 11);
        tyl.lineTo(26, 11);
        tyl.lineTo(26, 27);
        tyl.lineTo(3, 27);
        tyl.closeSubpath();
        p.drawPath(tyl);
        p.setBrush(QColor(0xFF, 0xD8, 0x60));
        // The front flap is drawn after the back and covers its lower part; it leans right so the
        // folder looks open.
        p.drawPolygon(
            QPolygonF({QPointF(3, 27), QPointF(8, 15), QPointF(30, 15), QPointF(26, 27)}));
    });
}

QIcon IkonaZapisu() {
    return narysuj([](QPainter& p) {
        p.setPen(QPen(QColor(0x10, 0x20, 0x60), 1.5));
        p.setBrush(QColor(0x30, 0x50, 0xB0));
        // The body's top-right corner is cut between (25,4) and (28,7).
        p.drawPolygon(QPolygonF(
            {QPointF(4, 4), QPointF(25, 4), QPointF(28, 7), QPointF(28, 28), QPointF(4, 28)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD8, 0xD8, 0xD8));
        // The shutter at the top has a blue slot drawn into it; the white label below gets two
        // grey lines.
        p.drawRect(QRectF(9, 5, 13, 9));
        p.setBrush(QColor(0x30, 0x50, 0xB0));
        p.drawRect(QRectF(17, 6.5, 3, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 18, 16, 9));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.drawLine(QPointF(10, 21), QPointF(22, 21));
        p.drawLine(QPointF(10, 24), QPointF(22, 24));
    });
}

QIcon IkonaZatrzymania() {
    return narysuj([](QPainter& p) {
        QPolygonF osmiokat;
        for (QPointF punkt : {QPointF(11, 3), QPointF(21, 3), QPointF(29, 11), QPointF(29, 21),
                              QPointF(21, 29), QPointF(11, 29), QPointF(3, 21), QPointF(3, 11)})
            osmiokat << punkt;
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        p.drawPolygon(osmiokat);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Drawn with no pen, so only the white fill shows across the octagon.
        p.drawRect(QRectF(8, 14, 16, 4));
    });
}

QIcon IkonaWyjscia() {
    return narysuj([](QPainter& p) {
        p.setPen(QPen(QColor(0x40, 0x28, 0x10), 1.5));
        p.setBrush(QColor(0x9A, 0x60, 0x30));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(0xF0, 0xD0, 0x40));
        p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
        p.setPen(QPen(QColor(0x10, 0x80, 0x10), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Round caps and joins make the shaft and the two head strokes meet at (29,16) as one
        // arrow.
        p.drawLine(QPointF(16, 16), QPointF(29, 16));
        p.drawLine(QPointF(24, 11), QPointF(29, 16));
        p.drawLine(QPointF(24, 21), QPointF(29, 16));
    });
}

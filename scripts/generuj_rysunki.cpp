/*
 * Draws two images offscreen and saves them: an 800×480 splash with a teal glow, a shield, the
 * letter K and three centred texts, written to the first argument; and a 64×64 icon with the same
 * shield and letter on a transparent background, written to the second. tarcza draws the shield in
 * both.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
// The outline starts at the top centre and curves into the right shoulder at 18% of the height.
// The side runs straight down to half the height, then curves to the bottom point, and the left
// side mirrors it. The fill is a diagonal gradient from a to b, with a light grey edge 3% of the
// width thick.
static void tarcza(QPainter& p, QRectF r, QColor a, QColor b) {
    QPainterPath s;
    s.moveTo(r.center().x(), r.top());
    s.cubicTo(r.right() - r.width()*0.15, r.top() + r.height()*0.08, r.right(), r.top()+r.height()*0.1, r.right(), r.top()+r.height()*0.18);
    s.lineTo(r.right(), r.top()+r.height()*0.5);
    s.cubicTo(r.right(), r.top()+r.height()*0.78, r.center().x()+r.width()*0.2, r.bottom()-r.height()*0.08, r.center().x(), r.bottom());
    s.cubicTo(r.center().x()-r.width()*0.2, r.bottom()-r.height()*0.08, r.left(), r.top()+r.height()*0.78, r.left(), r.top()+r.height()*0.5);
    s.lineTo(r.left(), r.top()+r.height()*0.18);
    s.cubicTo(r.left(), r.top()+r.height()*0.1, r.left()+r.width()*0.15, r.top()+r.height()*0.08, r.center().x(), r.top());
    QLinearGradient g(r.topLeft(), r.bottomRight()); g.setColorAt(0, a); g.setColorAt(1, b);
    p.setPen(QPen(QColor(230,230,230), r.width()*0.03)); p.setBrush(g); p.drawPath(s);
}
int main(int c, char** v) {
    // The platform must be set before QGuiApplication is built, so the images are drawn without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(c, v);
    {
        // RGB32 keeps no alpha, so the splash is opaque; the radial gradient fades from dark teal
        // at (400, 200) to black 420 pixels away.
        QImage im(800, 480, QImage::Format_RGB32); im.fill(Qt::black);
        QPainter p(&im); p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient bg(400, 200, 420); bg.setColorAt(0, QColor(0, 70, 70)); bg.setColorAt(1, Qt::black);
        p.fillRect(im.rect(), bg);
        tarcza(p, QRectF(330, 40, 140, 170), QColor(0, 160, 160), QColor(0, 70, 90));
        QFont f("DejaVu Sans", 40, QFont::Bold); p.setFont(f); p.setPen(QColor(255,255,255));
        p.drawText(QRectF(352, 70, 96, 110), Qt::AlignCenter, "K");
        p.setFont(QFont("DejaVu Sans", 54, QFont::Bold)); p.setPen(QColor(240, 240, 240));
        p.drawText(QRectF(0, 230, 800, 90), Qt::AlignCenter, "DIZ-256");
        p.setFont(QFont("DejaVu Sans", 20)); p.setPen(QColor(0, 200, 200));
        p.drawText(QRectF(0, 320, 800, 40), Qt::AlignCenter, QString::fromUtf8("Konfigurator centrali alarmowej"));
        p.setFont(QFont("DejaVu Sans", 12)); p.setPen(QColor(150,150,150));
        p.drawText(QRectF(0, 420, 800, 30), Qt::AlignCenter, QString::fromUtf8("Proszę czekać…"));
        // The painter is ended before saving, so every stroke is in the image.
        p.end(); im.save(v[1]);
    }
    {
        // ARGB32 filled transparent leaves the icon's corners outside the shield see-through.
        QImage im(64, 64, QImage::Format_ARGB32); im.fill(Qt::transparent);
        QPainter p(&im); p.setRenderHint(QPainter::Antialiasing);
        tarcza(p, QRectF(6, 3, 52, 58), QColor(0, 170, 170), QColor(0, 80, 100));
        p.setFont(QFont("DejaVu Sans", 22, QFont::Bold)); p.setPen(Qt::white);
        p.drawText(QRectF(6, 6, 52, 46), Qt::AlignCenter, "K");
        p.end(); im.save(v[2]);
    }
}

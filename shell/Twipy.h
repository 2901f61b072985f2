#pragma once
// Window places and sizes are kept in twips as the windows were designed; on screen a logical
// pixel is 15 twips.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

constexpr int TwipowNaPiksel = 15;

constexpr int Tw(int twipy) {
    return (twipy + TwipowNaPiksel / 2) / TwipowNaPiksel;
}
inline QRect TwProstokat(int x, int y, int szerokosc, int wysokosc) {
    return QRect(Tw(x), Tw(y), Tw(szerokosc), Tw(wysokosc));
}
inline void UstawTw(QWidget* w, int x, int y, int szerokosc, int wysokosc) {
    w->setGeometry(TwProstokat(x, y, szerokosc, wysokosc));
}

class QMdiSubWindow;

// The size a child window needs for its client area to hold everything on it. The designed sizes
// are outer sizes for a frame of its own title bar and borders; where this frame leaves the
// content less room than that, so that the client area would cut it off, the window grows to hold
// it, keeping on the right or at the bottom the margin the content keeps on the left or at the
// top. Where the content fits, the design's size stays. A window not yet in an area has no frame
// to count.
QSize RozmiarMieszczacyTresc(const QMdiSubWindow* okno, QSize rozmiar);

// Background colour of a widget, painted whatever the style.
void UstawTlo(QWidget* w, const QColor& kolor);
// A font of the given size in points, bold or not, with the widths of Arial where the system has
// such a face.
QFont Czcionka(double punkty, bool pogrubiona);

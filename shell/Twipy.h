#pragma once
// Window places and sizes are kept in twips as the windows were designed; on screen a logical
// pixel is 15 twips.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

constexpr int TwipowNaPiksel = 15;

constexpr int Tw(int twipy) { return (twipy + TwipowNaPiksel / 2) / TwipowNaPiksel; }
inline QRect TwProstokat(int x, int y, int szerokosc, int wysokosc) {
    return QRect(Tw(x), Tw(y), Tw(szerokosc), Tw(wysokosc));
}
inline void UstawTw(QWidget* w, int x, int y, int szerokosc, int wysokosc) {
    w->setGeometry(TwProstokat(x, y, szerokosc, wysokosc));
}

// Background colour of a widget, painted whatever the style.
void UstawTlo(QWidget* w, const QColor& kolor);
// A font of the given size in points, bold or not, with the widths of Arial where the system has
// such a face.
QFont Czcionka(double punkty, bool pogrubiona);

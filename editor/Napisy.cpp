/*
 * Builds the editor's fonts and its captions. CzcionkaEdytora hands its size and weight on to
 * Czcionka, and the heading font is a bold 9.75 pt fixed-pitch face. NowyNapis creates a label
 * placed in twips through UstawTw, and NowyNaglowek is that label at a fixed size with the heading
 * font.
 */
#include "editor/Napisy.h"

#include "shell/Twipy.h"

QFont CzcionkaEdytora(double punkty, bool pogrubiona) { return Czcionka(punkty, pogrubiona); }

QFont CzcionkaNaglowka() {
    QFont f;
    // The first family installed is used; the monospace style hint covers a system with none of
    // them.
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

QLabel* NowyNapis(QWidget* rodzic, const QString& nazwa, const QString& tekst, int x, int y,
                  int szer, int wys) {
    auto* l = new QLabel(tekst, rodzic);
    l->setObjectName(nazwa);
    l->setFont(CzcionkaEdytora(8.25, false));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    UstawTw(l, x, y, szer, wys);
    return l;
}

QLabel* NowyNaglowek(QWidget* rodzic, const QString& nazwa, const QString& tekst, int x, int y) {
    constexpr int SzerokoscNaglowka = 5130;
    constexpr int WysokoscNaglowka = 255;
    QLabel* l = NowyNapis(rodzic, nazwa, tekst, x, y, SzerokoscNaglowka, WysokoscNaglowka);
    // This is set after NowyNapis so that it replaces the 8.25 pt caption font.
    l->setFont(CzcionkaNaglowka());
    return l;
}

void CzytelnyGdyWylaczony(QWidget* w) {
    QPalette paleta = w->palette();
    // Each text role's Disabled colour is copied from its Active colour, so nothing is drawn
    // greyed.
    for (QPalette::ColorRole rola : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        paleta.setColor(QPalette::Disabled, rola, paleta.color(QPalette::Active, rola));
    w->setPalette(paleta);
}

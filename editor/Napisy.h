#pragma once
// Texts of the editor's panels: captions at their designed places and the fixed-pitch headings
// whose columns line up with the switches below them.

#include <QFont>
#include <QLabel>

// The editor's captions were laid out for a narrow sans-serif face: the blanks inside the time
// captions put "godz", "min" and "sek" just beside the fields lying on them. Arial's metrics (or a
// face metric-compatible with it) keep them there; a wider face pushes them under the fields.
QFont CzcionkaEdytora(double punkty, bool pogrubiona);

// Headings: bold 9.75 pt fixed-pitch, so that each column of four characters sits over its
// switch.
QFont CzcionkaNaglowka();

// A caption at its place (twips), 8.25 pt unless another font is given.
QLabel* NowyNapis(QWidget* rodzic, const QString& nazwa, const QString& tekst, int x, int y,
                  int szer, int wys);
// A control switched off while the line talks keeps the colours of its text: what it shows stays
// as readable as when it takes input.
void CzytelnyGdyWylaczony(QWidget* w);

QLabel* NowyNaglowek(QWidget* rodzic, const QString& nazwa, const QString& tekst, int x, int y);

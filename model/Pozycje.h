#pragma once
// The free format of every text file of the configurator: items separated by commas or line
// ends, texts between double quotes. Writers put one item on a line (settings, port file) or a
// few comma-separated ones (names file); the reader does not look at line boundaries.

#include <QByteArray>

class CzytnikPozycji {
public:
    explicit CzytnikPozycji(QByteArray dane) : dane_(std::move(dane)) {}

    // Takes the next item: leading spaces skipped; a quoted item is the text up to the next
    // quote (the rest up to the comma or line end is skipped); any other item runs up to the next
    // comma or line end. CR LF, LF and CR all end a line. False when the data has no more items.
    bool nastepna(QByteArray& pozycja);
    bool koniec() const { return poz_ >= dane_.size(); }

private:
    void pominSeparator();
    QByteArray dane_;
    qsizetype poz_ = 0;
};

// The decimal number at the start of an item, spaces ignored (an optional sign, digits, an
// optional fraction). False, with 0 in wynik, when the item does not begin with a number.
bool LiczbaWiodaca(const QByteArray& pozycja, double& wynik);

// The item as written: a quoted text, or a number bare.
QByteArray PozycjaTekstowa(const QByteArray& tekst);

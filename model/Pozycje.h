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
// optional fraction). False, with 0 in wynik, when the item does not begin with a number. A
// number too long for a double gives the largest double of its sign, so that range checks reject
// it like any other number that is too large.
bool LiczbaWiodaca(const QByteArray& pozycja, double& wynik);

// True when the item, spaces around it ignored, is a number and nothing else (an optional sign,
// digits, an optional fraction); its value goes to wynik.
bool LiczbaCala(const QByteArray& pozycja, double& wynik);

// The whole number nearest to liczba (halves to even) when it lies within [od, do_]; false,
// leaving wynik alone, otherwise. Files hold whole numbers; a fraction typed by hand rounds.
bool CalkowitaWZakresie(double liczba, int od, int do_, int& wynik);

// The item as written: a quoted text. A double quote inside the text would end the item early
// when read back, so it is written as an apostrophe.
QByteArray PozycjaTekstowa(const QByteArray& tekst);

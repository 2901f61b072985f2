#pragma once
// Names in the model are fixed-length fields; files, grids and frames carry them trimmed.

#include <QString>

// The text padded with spaces on the right or cut, to exactly dlugosc characters.
inline QString UstawDlugosc(const QString& tekst, int dlugosc) {
    return tekst.left(dlugosc).leftJustified(dlugosc, QLatin1Char(' '));
}

// The text without the spaces at its ends. Only spaces go: a tab is part of the name.
inline QString ObetnijSpacje(const QString& tekst) {
    qsizetype poczatek = 0;
    qsizetype koniec = tekst.size();
    while (poczatek < koniec && tekst[poczatek] == QLatin1Char(' '))
        ++poczatek;
    while (koniec > poczatek && tekst[koniec - 1] == QLatin1Char(' '))
        --koniec;
    return tekst.mid(poczatek, koniec - poczatek);
}

#pragma once
// What the names transfers show in the names window while they run: its caption, the progress
// bar G1 along its top, and the grids' colours at the end. The window supplies it; the
// transfers know nothing of widgets.

#include <QString>

class WidokNazw {
public:
    virtual ~WidokNazw() = default;
    virtual void podpis(const QString& tekst) = 0; // the window's caption
    virtual void maksimumPaska(int maksimum) = 0;
    virtual void pasek(int wartosc) = 0;
    virtual void pokazPasek(bool widoczny) = 0;
    // Recolours the name cells from the change flags (OdswiezSiatkiNazw).
    virtual void odswiezSiatki() = 0;
};

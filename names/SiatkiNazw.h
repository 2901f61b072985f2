#pragma once
// The three grids of the names window: zone and line names, group names, alarm-type names.
// Rows and columns are counted as the grids count them (row 0 is the header row, see
// names/UkladSiatki.h); the header row itself is drawn by the grid's header.

#include "names/UkladSiatki.h"

#include <QRect>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

class SiatkiNazw {
  public:
    // Creates the grids on the window's background, in their places.
    explicit SiatkiNazw(QWidget* tlo);

    QTableWidget* GridNazwyStref;
    QTableWidget* GridNazwGrup;
    QTableWidget* GridAlarmow;

    QTableWidget* siatka(Siatka s) const;
    // nullptr for the header row and outside the grid.
    QTableWidgetItem* komorka(Siatka s, int wiersz, int kolumna) const;
    // Makes the cell the grid's current cell and scrolls it into view.
    void ustawBiezaca(Siatka s, PolozenieKomorki p);
    // The cell's rectangle in the coordinates of the given widget; empty when the cell lies
    // outside the grid's visible part.
    QRect prostokat(Siatka s, PolozenieKomorki p, const QWidget* wzgledem) const;

    // One block of nine rows of the zone grid (0..127): texts and colours, or colours alone.
    void wypelnijBlok(const Konfiguracja& k, int blok);
    void pokolorujBlok(const Konfiguracja& k, int blok);
    void wypelnijGrupyIAlarmy(const Konfiguracja& k);
    void pokolorujGrupyIAlarmy(const Konfiguracja& k);

  private:
    void wypelnijWiersze(const Konfiguracja& k, Siatka s, int od, int do_, bool teksty);
};

#pragma once
// The name editor: the edit box `Nazwa` laid over the grid cell being edited. Enter confirms
// the name and moves on, Escape abandons it, the arrow keys move the editor to a neighbouring
// cell; a click on an editable cell opens it there.

#include "model/Model.h"
#include "names/UkladSiatki.h"

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;
class SiatkiNazw;
class WalidatorNazwy;

class EdytorNazw : public QObject {
    Q_OBJECT
  public:
    EdytorNazw(Konfiguracja& model, SiatkiNazw& siatki, QWidget* tlo);

    QLineEdit* Nazwa;

    // The cell last made current by a click on any of the grids.
    int WybranaKolumna = 0;
    int WybranyWiersz = 0;
    // The grid the editor serves, 0 before it was first opened; the cell it stands over and the
    // cell's text when it was opened there.
    int EdytowanaSiatka = 0;
    PolozenieKomorki polozenie() const { return polozenie_; }
    QString StaryTekst;

    // A click on a cell of a grid (row 0 is the header row).
    void kliknieto(Siatka s, int wiersz, int kolumna);
    // Hides the editor; whatever was typed and not confirmed is lost.
    void ukryj();

  protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;

  private:
    void otworz(Siatka s, PolozenieKomorki p);
    void zatwierdz();
    void przesun(Kierunek k);
    void umiesc();
    void przytnij();
    Siatka siatka() const { return static_cast<Siatka>(EdytowanaSiatka); }

    Konfiguracja& model_;
    SiatkiNazw& siatki_;
    QWidget* tlo_;
    WalidatorNazwy* walidator_;
    PolozenieKomorki polozenie_;
    CelEdycji cel_;
};

#pragma once
// The zone map: the selected group and one cell per zone, on when the zone belongs to the group.

#include <QFrame>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class Przelacznik;
class UpDown;
struct Konfiguracja;

class PanelStref : public QFrame {
    Q_OBJECT
  public:
    static constexpr int NajwiecejKomorek = 255; // zones 0..254
    static constexpr int KomorekWRzedzie = 32;

    // liczbaStrefPola gives the number the zone-count field shows.
    PanelStref(Konfiguracja& model, std::function<int()> liczbaStrefPola, QWidget* rodzic);

    // Lays the map out anew for the zones 0..liczba (at most 0..254); the new cells are off.
    void KontrolkiStref(int liczba);
    // Puts the group number in range, then shows the membership of that group.
    void TNrGr_Change();

    int grupa() const;
    // The last zone that has a cell, -1 before the first layout.
    int ostatniaKomorka() const { return ostatniaKomorka_; }

    QLabel* Grupa = nullptr;
    QLineEdit* TNrGr = nullptr;
    UpDown* UpDownGrup = nullptr;
    std::array<Przelacznik*, NajwiecejKomorek> NrSt{};

  private:
    void kliknietoKomorke(int strefa);

    Konfiguracja& model_;
    std::function<int()> liczbaStrefPola_;
    int ostatniaKomorka_ = -1;
};

#pragma once
// The three right-hand panels of bit switches: codes, alarm outputs and reactions to event
// types. Each click writes its byte at once.

#include "editor/Przelacznik.h"

#include <QFrame>
#include <array>

class QLabel;
struct Konfiguracja;

// Codes 1..8: active (general parameter 4), blocking (5) and emergency-blocking (12).
class PanelKodow : public QFrame {
    Q_OBJECT
  public:
    PanelKodow(Konfiguracja& model, QWidget* rodzic);

    QLabel* Naglowek = nullptr;
    std::array<Przelacznik*, 8> KodA{};
    std::array<Przelacznik*, 8> KodB{};
    std::array<Przelacznik*, 8> KodBa{};

  private:
    Konfiguracja& model_;
};

// Alarm outputs 1..3 (output 4 is carried as loaded). The steady-alarm switch is not stored: it
// is always the opposite of the timed-alarm switch of the same output.
class PanelWyjsc : public QFrame {
    Q_OBJECT
  public:
    PanelWyjsc(Konfiguracja& model, QWidget* rodzic);

    // Shows an output byte (1..3) on its column.
    void PokazWyjscie(int wyjscie, quint8 wartosc);

    QLabel* Naglowek = nullptr;
    std::array<Przelacznik*, 3> WyDCHz{};
    std::array<Przelacznik*, 3> WyDys{};
    std::array<Przelacznik*, 3> WyCzas{};
    std::array<Przelacznik*, 3> WySt{};

  private:
    void zapiszWyjscia();
    Konfiguracja& model_;
};

// Event types STR, WŁ, LEK, POŻ, ZAS, NAP, SAB: loud alarm (general parameter 10) and discreet
// alarm (9).
class PanelZdarzen : public QFrame {
    Q_OBJECT
  public:
    PanelZdarzen(Konfiguracja& model, QWidget* rodzic);

    QLabel* Naglowek = nullptr;
    std::array<Przelacznik*, 7> ALG{};
    std::array<Przelacznik*, 7> ALDys{};

  private:
    Konfiguracja& model_;
};

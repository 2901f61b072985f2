#pragma once
// The special-modules panel: the zones that hold an alarm-repeating or an executive module, on 16
// labels, and the buttons that change the kind shown, add the selected zone and remove it.

#include "model/Edycja.h"

#include <QFrame>
#include <array>
#include <functional>

class QLabel;
class QPushButton;

class PanelModulow : public QFrame {
    Q_OBJECT
  public:
    // wybranaStrefa gives the zone "DODAJ" and "USUŃ" act on.
    PanelModulow(Konfiguracja& model, std::function<int()> wybranaStrefa, QWidget* rodzic);

    // Rebuilds the module lists and the labels; in modes 0 and 1 first unmarks or marks the
    // selected zone as a module of the current kind.
    void ModulySpecjalne(int tryb);
    // The kind "DODAJ" and "USUŃ" act on; the heading shows it.
    void UstawRodzaj(RodzajModulow rodzaj);
    RodzajModulow rodzaj() const { return rodzaj_; }

    QLabel* ModSpec = nullptr;
    std::array<QPushButton*, LiczbaEtykietModulow> ModDod{};
    QPushButton* ZmienTypModulow = nullptr;
    QPushButton* DodajModul = nullptr;
    QPushButton* UsunModul = nullptr;

  signals:
    // A module label was clicked: its zone becomes the selected one.
    void wybranoStrefe(int adres);
    // "DODAJ" was refused; the text says why.
    void odmowa(const QString& tekst);

private:
    Konfiguracja& model_;
    std::function<int()> wybranaStrefa_;
    RodzajModulow rodzaj_ = RodzajModulow::Alarmowe;
};

#pragma once
// The terminal options panel of the names window: which kinds of names go to the REZO-16
// terminal, only the changed ones or all, the line speed and the port. Hidden until "&TRM".

#include "terminal/NadajDoTerminala.h"

#include <QFrame>
#include <array>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;

class PanelOpcjiTerminala : public QFrame {
    Q_OBJECT
public:
    explicit PanelOpcjiTerminala(QWidget* rodzic = nullptr);

    std::array<QCheckBox*, 5> CoWyslac{}; // 1 zones, 2 lines, 3 groups, 4 alarm types
    QRadioButton* Zmiany = nullptr;
    QRadioButton* Wszystko = nullptr;
    std::array<QRadioButton*, 4> OptionBaud{}; // 9600, 19200, 28800, 57600
    std::array<QRadioButton*, 3> OptionCOM{};  // 1 COM1, 2 COM2
    QButtonGroup* zakres = nullptr;
    QButtonGroup* predkosci = nullptr;
    QButtonGroup* porty = nullptr;
    QPushButton* StartNadawania = nullptr;
    QPushButton* ZamknijOpcjeTerminala = nullptr;

    // What the controls say now.
    WyborTerminala wybor() const;

private:
    QWidget* grupa(const char* nazwa, const QString& opis, int x, int y, int szer, int wys);
};

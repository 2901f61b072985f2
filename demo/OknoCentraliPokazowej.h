#pragma once
// "Centrala pokazowa": the demo central's state (in use or not, its mode, its number, what it
// holds, the last conversations), its switches (the download mode as at the keypad, the pace of
// the line, the faults to practise with) and the commands that move the program onto it and back.

#include <QDialog>
#include <functional>

class CentralaPokazowa;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

struct ZaleznosciOknaCentraliPokazowej {
    // The program talks to the demo central now.
    std::function<bool()> wUzyciu;
    // Move the line onto the demo central, back to the configured port, reset its memory: each
    // goes through the one conversation at a time and may refuse.
    std::function<void()> uzyj;
    std::function<void()> zakoncz;
    std::function<void()> przywroc;
};

class OknoCentraliPokazowej : public QDialog {
    Q_OBJECT
public:
    OknoCentraliPokazowej(CentralaPokazowa& centrala, ZaleznosciOknaCentraliPokazowej z,
                          QWidget* rodzic = nullptr);

    // Shows the state as it is now.
    void odswiez();
    // Opens it beside the window obok (global coordinates) on the screen ekran: to its right,
    // else to its left, else at the screen's bottom right (the editor's status line is at its
    // top); never past the screen's edges.
    void pokazObok(const QRect& obok, const QRect& ekran);
    // Where a window of this size (its frame included) goes by that rule.
    static QPoint MiejsceObok(const QSize& rozmiar, const QRect& obok, const QRect& ekran);

    QLabel* Stan = nullptr;
    QLabel* Tryb = nullptr;
    QLabel* Pamiec = nullptr;
    QListWidget* Rozmowy = nullptr;
    QCheckBox* TrybDownloadingu = nullptr;
    QCheckBox* BezOpoznien = nullptr;
    QCheckBox* Milczy = nullptr;
    QCheckBox* Rozlacz = nullptr;
    QCheckBox* Odrzucaj = nullptr;
    QSpinBox* RamkaOdrzucana = nullptr;
    QCheckBox* UszkodzonaOdpowiedz = nullptr;
    QSpinBox* RamkaZBledem = nullptr;
    QPushButton* Uzyj = nullptr;
    QPushButton* Przywroc = nullptr;
    QPushButton* Zakoncz = nullptr;
    QPushButton* Zamknij = nullptr;

private:
    CentralaPokazowa& centrala_;
    ZaleznosciOknaCentraliPokazowej z_;
};

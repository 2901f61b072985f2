#pragma once
#include <QMdiSubWindow>

class QProgressBar;
class Dialogi;
class Lacze;
struct Konfiguracja;

// The names window: zone, line, group and alarm-type names with their substitute numbers, the
// names files and the transfers of names to the central and to the terminal.
class KwrNazwy : public QMdiSubWindow {
    Q_OBJECT
public:
    KwrNazwy(Konfiguracja& model, Lacze& lacze, Dialogi& dialogi, QString katalogProgramu,
             QWidget* rodzic = nullptr);

    QWidget* tlo() const { return tlo_; }
    QProgressBar* G1 = nullptr;

    // Centred across the main window's working area, 100 twips from the top.
    void wysrodkuj();

private:
    QWidget* tlo_;
    Konfiguracja& model_;
    Lacze& lacze_;
    Dialogi& dialogi_;
    QString katalog_;
};

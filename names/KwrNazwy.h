#pragma once
#include <QMdiSubWindow>

class QProgressBar;

// The names window: zone, line, group and alarm-type names with their substitute numbers, the
// names files and the transfers of names to the central and to the terminal.
class KwrNazwy : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit KwrNazwy(QWidget* rodzic = nullptr);

    QWidget* tlo() const { return tlo_; }
    QProgressBar* G1 = nullptr;

    // Centred across the main window's working area, 100 twips from the top.
    void wysrodkuj();

private:
    QWidget* tlo_;
};

#pragma once
// "Dziennik": every download, read-back, comparison, names run and terminal run, newest first,
// with how each ended. A snapshot of the history that an entry made can be opened into the editor
// or compared with it.

#include "dziennik/Dziennik.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

struct ZaleznosciOknaDziennika {
    QString sciezkaDziennika;
    // A snapshot's settings file into the editor, as " Ustawienia &Inne" loads a file.
    std::function<void(const QString&)> otworz;
    // A snapshot set against the editor.
    std::function<void(const QString&)> porownaj;
};

class OknoDziennika : public QDialog {
    Q_OBJECT
public:
    explicit OknoDziennika(ZaleznosciOknaDziennika z, QWidget* rodzic = nullptr);

    // Reads the journal again; the newest entry comes first and stays selected.
    void odswiez();
    const QList<WpisDziennika>& wpisy() const { return wpisy_; }

    QLabel* Ostatni = nullptr; // how the last conversation ended
    QTableWidget* Lista = nullptr;
    QPushButton* Otworz = nullptr;
    QPushButton* Porownaj = nullptr;
    QPushButton* Odswiez = nullptr;
    QPushButton* Zamknij = nullptr;

protected:
    void showEvent(QShowEvent* zdarzenie) override;

private:
    QString wybranaMigawka() const;
    void wybrano();

    ZaleznosciOknaDziennika z_;
    QList<WpisDziennika> wpisy_;
};

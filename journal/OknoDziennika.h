#pragma once
// "Dziennik": every download, read-back, comparison, names run and terminal run, newest first,
// with how each ended. A snapshot of the history that an entry made can be opened into the editor
// or compared with it.

#include "journal/Dziennik.h"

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
    // The entries the window lists, newest first, into a PDF file.
    std::function<void(const QList<WpisDziennika>&)> zapiszPdf;
};

// A journal of years is long: the window reads it from its end, a page of entries at a time, the
// next older page when the list is scrolled near its bottom, and after that only the entries
// appended since.
class OknoDziennika : public QDialog {
    Q_OBJECT
public:
    // Entries read at a time: more than any screen shows.
    static constexpr int Strona = 200;

    // The journal is first read when the window is first shown.
    explicit OknoDziennika(ZaleznosciOknaDziennika z, QWidget* rodzic = nullptr);

    // Reads the journal again from its end; the newest entry comes first and is selected.
    void odswiez();
    // Adds the entries appended since the last read, at the top; the whole journal is read again
    // only when it was replaced meanwhile.
    void dopisane();
    // The next page of older entries, at the bottom; nothing when all are shown.
    void starsze();
    // The entries shown, newest first, a row each.
    const QList<WpisDziennika>& wpisy() const { return wpisy_; }
    const CzytnikDziennika& czytnik() const { return czytnik_; }

    QLabel* Ostatni = nullptr; // how the last conversation ended
    QTableWidget* Lista = nullptr;
    QPushButton* Otworz = nullptr;
    QPushButton* Porownaj = nullptr;
    QPushButton* Odswiez = nullptr;
    QPushButton* ZapiszPdf = nullptr;
    QPushButton* Zamknij = nullptr;

protected:
    void showEvent(QShowEvent* zdarzenie) override;

private:
    QString wybranaMigawka() const;
    void wybrano();
    void wstaw(int wiersz, const WpisDziennika& wpis);
    void pokazOstatni();

    ZaleznosciOknaDziennika z_;
    CzytnikDziennika czytnik_;
    QList<WpisDziennika> wpisy_;
    bool przeczytany_ = false;
    bool wczytuje_ = false;
};

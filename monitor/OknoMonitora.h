#pragma once
// "Podgląd łącza": every frame on the serial line as the monitor reads it, newest at the bottom,
// faults in colour. While the window is open its tap is on the link (unless paused); closed, it
// is off and the line costs what it cost before. The list follows the ring a few times a second,
// never per byte.

#include "monitor/MonitorLacza.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <functional>

class Dialogi;
class Silnik;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// The ring as rows, oldest first. The rows follow the ring only in odswiez().
class ModelRamek : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kolumna { KCzas, KKierunek, KBajty, KZnaczenie, Kolumn };
    static constexpr int RolaPytania = Qt::UserRole; // the row is part of the poll
    static constexpr int RolaBledu = Qt::UserRole + 1;
    // The bytes column shows this many bytes of a longer frame, then their count: a row is
    // painted in its time whatever the frame carried. The saved text has every byte.
    static constexpr int PokazanychBajtow = 96;

    explicit ModelRamek(const MonitorLacza& monitor, QObject* rodzic = nullptr)
        : QAbstractTableModel(rodzic), monitor_(monitor) {}

    int rowCount(const QModelIndex& rodzic = {}) const override;
    int columnCount(const QModelIndex& rodzic = {}) const override;
    QVariant data(const QModelIndex& indeks, int rola) const override;
    QVariant headerData(int sekcja, Qt::Orientation o, int rola) const override;

    // Takes in what the ring gained and lost since the last call; true when anything changed.
    bool odswiez();
    // The ring was cleared.
    void odNowa();
    const RamkaLacza& ramka(int wiersz) const { return monitor_.ramki()[wiersz]; }

private:
    const MonitorLacza& monitor_;
    int wierszy_ = 0;
    qint64 widziane_ = 0;
};

// Hides the one-second poll and its answer when asked.
class FiltrRamek : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void ukryjPytania(bool ukryj);

protected:
    bool filterAcceptsRow(int wiersz, const QModelIndex& rodzic) const override;

private:
    bool ukryj_ = false;
};

struct ZaleznosciOknaMonitora {
    Silnik* silnik = nullptr;
    Dialogi* dialogi = nullptr;
    QString katalog; // where the save dialog starts
};

class OknoMonitora : public QDialog {
    Q_OBJECT
public:
    static constexpr int OdstepOdswiezaniaMs = 250;

    explicit OknoMonitora(ZaleznosciOknaMonitora z, QWidget* rodzic = nullptr);
    ~OknoMonitora() override;

    MonitorLacza& monitor() { return monitor_; }
    ModelRamek& model() { return model_; }
    // What the list shows (the filter applied), a line per frame, as the file gets it.
    QStringList wiersze() const;
    // Brings the list up to the ring now, as the timer does.
    void odswiez();
    // The save dialog, then the file.
    void zapiszDoPliku();

    QTableView* Ramki = nullptr;
    QCheckBox* UkryjPytania = nullptr;
    QPushButton* Wstrzymaj = nullptr;
    QPushButton* Wyczysc = nullptr;
    QPushButton* Zapisz = nullptr;
    QPushButton* Zamknij = nullptr;
    QLabel* Licznik = nullptr;

protected:
    void showEvent(QShowEvent* zdarzenie) override;
    void hideEvent(QHideEvent* zdarzenie) override;

private:
    void podlacz();
    void pokazLicznik();

    ZaleznosciOknaMonitora z_;
    MonitorLacza monitor_;
    ModelRamek model_;
    FiltrRamek filtr_;
    QTimer czas_;
};

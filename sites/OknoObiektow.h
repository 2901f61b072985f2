#pragma once
// "Obiekty": every site, found as the user types, a page at a time as the list is scrolled, with
// how many match; the register's state (where it is, whether the connection is encrypted, who
// the register takes the user for, what waits to be stored) in its bottom line.

#include "sites/OknaWspolne.h"
#include "sites/WatekRejestru.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>

class KartaObiektu;
class OknoPolaczeniaRejestru;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class OknoObiektow : public QDialog {
    Q_OBJECT
public:
    // Rows asked for at a time.
    static constexpr int Strona = 200;

    explicit OknoObiektow(ZaleznosciObiektow z, QWidget* rodzic = nullptr);

    // Searches again with the text in the field, from the first page.
    void szukaj();
    // The central of the last transfer is not in the register: the window offers to add it to
    // the site chosen in the list, with the version that transfer made.
    void zaproponujCentrale(const QString& numer, std::shared_ptr<PozycjaKolejki> pozycja);
    // Opens a site's card (a new site's when id is 0).
    KartaObiektu* otworzKarte(qint64 id);
    // New settings of the register: kept in its settings file and used from the next request.
    void zastosujPolaczenie(const UstawieniaRejestru& u);
    // The connection window while it is open.
    OknoPolaczeniaRejestru* oknoPolaczenia() const { return oknoPolaczenia_; }
    // The register's state as its thread last told it.
    void stanRejestru(const StanRejestru& s);
    // Requests of this window not answered yet.
    int oczekujacych() const { return oczekujacych_; }
    // The sites' cards it opened and that are still there.
    QList<KartaObiektu*> karty() const;
    const QList<WierszObiektu>& wiersze() const { return wiersze_; }
    // Every site that matched the last search, or -1 while it is not known.
    qint64 pasujacych() const { return pasujacych_; }
    bool szukanieTrwa() const { return szukanieTrwa_; }

    QLineEdit* Szukaj = nullptr;
    QCheckBox* Archiwum = nullptr;
    QTableWidget* Lista = nullptr;
    QLabel* Liczba = nullptr; // how many match, or that a search runs or failed
    QLabel* Stan = nullptr;   // the register's state
    QPushButton* Nowy = nullptr;
    QPushButton* Otworz = nullptr;
    QPushButton* DodajCentrale = nullptr; // only while a central is offered
    QPushButton* EksportCsv = nullptr;
    QPushButton* ImportHistorii = nullptr;
    QPushButton* Polaczenie = nullptr;
    QPushButton* Zamknij = nullptr;

signals:
    void wyszukano();

protected:
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;
    void showEvent(QShowEvent* zdarzenie) override;

private:
    void dalej(); // the next page, when there is one and none is being read
    void otworzWybrany();
    void dodajProponowana();
    void eksportuj();
    void importuj();
    void ustawPolaczenie();
    void dopiszWiersze(const QList<WierszObiektu>& w, bool odNowa);
    void pokazLiczbe();
    qint64 wybranyId() const;

    ZaleznosciObiektow z_;
    QList<WierszObiektu> wiersze_;
    qint64 pasujacych_ = -1;
    bool ponad_ = false; // more than pasujacych_ match
    bool wiecej_ = false;
    bool szukanieTrwa_ = false;
    bool stronaTrwa_ = false;
    quint64 zapytanie_ = 0; // the newest search asked for; older answers are dropped
    // The same, for the register's thread: a search typed over is not run at all.
    std::shared_ptr<std::atomic<quint64>> najnowsze_ = std::make_shared<std::atomic<quint64>>(0);
    int oczekujacych_ = 0;
    StanRejestru stan_;
    QString proponowanaCentrala_;
    std::shared_ptr<PozycjaKolejki> proponowanaPozycja_;
    QList<QPointer<KartaObiektu>> karty_;
    QPointer<OknoPolaczeniaRejestru> oknoPolaczenia_;
};

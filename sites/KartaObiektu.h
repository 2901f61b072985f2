#pragma once
// A site's card: its data, its centrals (each moved, renumbered, retired, or made the line's),
// and each central's versions, journal and changes. What the user types stays until it is saved
// or the user lets it go: the card refreshes its lists after a transfer or an edit of a central,
// never its fields, and asks before it is closed with unsaved edits.

#include "sites/OknaWspolne.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

class KartaObiektu : public QDialog {
    Q_OBJECT
public:
    KartaObiektu(ZaleznosciObiektow z, qint64 id, QWidget* rodzic = nullptr);

    qint64 id() const { return obiekt_.id; }
    const Obiekt& obiekt() const { return obiekt_; }
    const QList<Centrala>& centrale() const { return centrale_; }
    const QList<Wersja>& wersje() const { return wersje_; }
    // The fields hold what the register does not (typed and not saved).
    bool edytowana() const;
    // Reads the site again from the register, its fields too (what was typed is lost).
    void wczytaj();
    // Reads the centrals and their history again; the fields only when nothing was typed in them.
    void odswiez();
    void tylkoDoOdczytu(bool tak);
    int oczekujacych() const { return oczekujacych_; }

    QLineEdit* Kod = nullptr;
    QLineEdit* Nazwa = nullptr;
    QLineEdit* Adres = nullptr;
    QLineEdit* Telefon = nullptr;
    QLineEdit* Osoba = nullptr;
    QPlainTextEdit* Uwagi = nullptr;
    QLabel* Zmiany = nullptr; // created and changed, by whom
    QLabel* Stan = nullptr;   // what the last request ended with
    QPushButton* Zapisz = nullptr;
    QPushButton* WczytajPonownie = nullptr;
    QPushButton* Archiwizuj = nullptr;
    QTableWidget* Centrale = nullptr;
    QPushButton* DodajCentrale = nullptr;
    QPushButton* EdytujCentrale = nullptr;
    QPushButton* PolaczZCentrala = nullptr;
    QToolButton* InneZmiany = nullptr;
    QAction* Przenies = nullptr;
    QAction* ZmienNumer = nullptr;
    QAction* Wycofaj = nullptr;
    QTabWidget* Zakladki = nullptr;
    QTableWidget* Wersje = nullptr;
    QTableWidget* Dziennik = nullptr;
    QTableWidget* ZmianyCentrali = nullptr;
    QPushButton* OtworzWEdytorze = nullptr;
    QPushButton* PorownajZEdytorem = nullptr;
    QPushButton* PorownajDwie = nullptr;
    QPushButton* Eksportuj = nullptr;
    QPushButton* ZapiszZEdytora = nullptr;
    QPushButton* Zamknij = nullptr;

signals:
    // Saved or read: the list shows it anew.
    void zmieniony();
    // A request of this card ended (read, saved, a version written out).
    void gotowe();

protected:
    void closeEvent(QCloseEvent* zdarzenie) override;

private:
    void wczytajDane(bool zPolami);
    void zapisz();
    void archiwizuj();
    void dodajCentrale();
    void edytujCentrale();
    void przeniesCentrale();
    void zmienNumer();
    void wycofajCentrale();
    // Saves a changed copy of the chosen central (checked against the row it was read as).
    void zapiszCentrale(Centrala c, const QString& coZrobiono, const QString& kodObiektu = QString());
    void wczytajHistorie();
    void pokazHistorie(const HistoriaCentrali& h);
    void zWersja(int ile, std::function<void(const QList<Wersja>&)> co);
    void otworzWersje();
    void porownajZEdytorem();
    void porownajDwie();
    void eksportujWersje();
    void zapiszZEdytora();
    void pokazPola();
    void pokazCentrale();
    void pokazStan(const QString& tekst, bool blad = false);
    // A refusal because someone else was first: said, and the card read again if the user wants.
    void konflikt(const BladRejestru& b, bool pola);
    void przyciski();
    const Centrala* wybranaCentrala() const;

    ZaleznosciObiektow z_;
    Obiekt obiekt_; // as read from the register: what the fields are compared with
    QList<Centrala> centrale_;
    QList<Wersja> wersje_;
    qint64 centralaHistorii_ = 0; // whose history is shown
    bool tylkoDoOdczytu_ = false;
    int oczekujacych_ = 0;
};

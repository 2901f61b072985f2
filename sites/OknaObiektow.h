#pragma once
// The windows of the register of sites: the list with its search field, a site's card with its
// centrals and their versions, and the register's connection settings. They only make requests
// of the register's thread and show what comes back; nothing here waits for the database.

#include "compare/Porownanie.h"
#include "sites/Rejestr.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class Dialogi;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class WatekRejestru;

// What the windows take from the program.
struct ZaleznosciObiektow {
    WatekRejestru* rejestr = nullptr;
    Dialogi* dialogi = nullptr;
    // Where the register's settings file is and where versions are written out to be opened.
    QString katalogProgramu;
    QString sciezkaUstawien; // the register's settings file
    QString domyslnyPlik;    // the SQLite file of the default register
    QString katalogHistorii;
    QString sciezkaDziennika;
    std::function<QDateTime()> teraz; // now, UTC
    // The central of the status line (empty while unknown) and the port number in use.
    std::function<QString()> numerCentrali;
    std::function<int()> numerPortu;
    // A version's settings file (and the names file beside it) into the editor and the names
    // window, as " Ustawienia &Inne" loads a file; opis says what it is.
    std::function<void(const QString& sciezkaUstawien, const QString& opis)> otworzWEdytorze;
    // A version's files set against the editor.
    std::function<void(const QString& sciezkaUstawien)> porownajZEdytorem;
    // Two versions against each other, in the comparison window.
    std::function<void(const QString& naglowek, const WynikPorownania& wynik)> pokazPorownanie;
    // The editor's configuration and names as their files would hold them now.
    std::function<std::pair<QByteArray, QByteArray>()> plikiEdytora;
    // A control that changes the editor's model: off while a transfer holds the line.
    std::function<void(QWidget*)> zarejestrujZmiane;
    // The register's settings were changed in its window.
    std::function<void(const UstawieniaRejestru&)> noweUstawienia;
};

// A version's two files written out under katalog, named for the site, the central and the
// moment; the path of the settings file, or empty when they could not be written.
QString ZapiszPlikiWersji(const QString& katalog, const Obiekt& o, const Centrala& c,
                          const Wersja& w);
// "Nadanie do centrali, 2026-12-14 10:15:30, jan"
QString OpisWersji(const Wersja& w);

class KartaObiektu;

// "Obiekty": every site, found as the user types.
class OknoObiektow : public QDialog {
    Q_OBJECT
public:
    explicit OknoObiektow(ZaleznosciObiektow z, QWidget* rodzic = nullptr);

    // Searches again with the text in the field.
    void szukaj();
    // The central of the last transfer is not in the register: the window offers to add it to
    // the site chosen in the list, with the version that transfer made.
    void zaproponujCentrale(const QString& numer, std::shared_ptr<Wersja> wersja);
    // Opens a site's card (a new site's when id is 0).
    KartaObiektu* otworzKarte(qint64 id);
    // New settings of the register: kept in its settings file and used from the next request.
    void zastosujPolaczenie(const UstawieniaRejestru& u);
    // The connection window while it is open.
    class OknoPolaczeniaRejestru* oknoPolaczenia() const { return oknoPolaczenia_; }
    // The register's state as its thread last told it.
    void stanRejestru(bool polaczony, bool tylkoDoOdczytu, const QString& blad);
    // Requests of this window not answered yet.
    int oczekujacych() const { return oczekujacych_; }
    // The sites' cards it opened and that are still there.
    QList<KartaObiektu*> karty() const;
    const QList<WierszObiektu>& wiersze() const { return wiersze_; }

    QLineEdit* Szukaj = nullptr;
    QTableWidget* Lista = nullptr;
    QLabel* Stan = nullptr;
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
    void otworzWybrany();
    void dodajProponowana();
    void eksportuj();
    void importuj();
    void ustawPolaczenie();
    void pokazListe(const QList<WierszObiektu>& w);
    qint64 wybranyId() const;

    ZaleznosciObiektow z_;
    QList<WierszObiektu> wiersze_;
    quint64 zapytanie_ = 0; // the newest search asked for; older answers are dropped
    // The same, for the register's thread: a search typed over is not run at all.
    std::shared_ptr<std::atomic<quint64>> najnowsze_ = std::make_shared<std::atomic<quint64>>(0);
    int oczekujacych_ = 0;
    bool tylkoDoOdczytu_ = false;
    QString proponowanaCentrala_;
    std::shared_ptr<Wersja> proponowanaWersja_;
    QList<QPointer<KartaObiektu>> karty_;
    QPointer<class OknoPolaczeniaRejestru> oknoPolaczenia_;
};

// A site: its data, its centrals, and each central's versions and journal.
class KartaObiektu : public QDialog {
    Q_OBJECT
public:
    KartaObiektu(ZaleznosciObiektow z, qint64 id, QWidget* rodzic = nullptr);

    qint64 id() const { return obiekt_.id; }
    const Obiekt& obiekt() const { return obiekt_; }
    const QList<Centrala>& centrale() const { return centrale_; }
    const QList<Wersja>& wersje() const { return wersje_; }
    // Reads the site again from the register (what the user typed and did not save is lost).
    void wczytaj();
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
    QTableWidget* Centrale = nullptr;
    QPushButton* DodajCentrale = nullptr;
    QPushButton* EdytujCentrale = nullptr;
    QTabWidget* Zakladki = nullptr;
    QTableWidget* Wersje = nullptr;
    QTableWidget* Dziennik = nullptr;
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

private:
    void zapisz();
    void dodajCentrale();
    void edytujCentrale();
    void wczytajWersje();
    void zWersja(int ile, std::function<void(const QList<Wersja>&)> co);
    void otworzWersje();
    void porownajZEdytorem();
    void porownajDwie();
    void eksportujWersje();
    void zapiszZEdytora();
    void pokazObiekt();
    void pokazStan(const QString& tekst, bool blad = false);
    void przyciski();
    const Centrala* wybranaCentrala() const;

    ZaleznosciObiektow z_;
    Obiekt obiekt_;
    QList<Centrala> centrale_;
    QList<Wersja> wersje_;
    qint64 centralaWersji_ = 0; // whose versions are shown
    bool tylkoDoOdczytu_ = false;
    int oczekujacych_ = 0;
};

// The register's connection: an SQLite file, or a PostgreSQL server.
class OknoPolaczeniaRejestru : public QDialog {
    Q_OBJECT
public:
    OknoPolaczeniaRejestru(const UstawieniaRejestru& u, QWidget* rodzic = nullptr);
    UstawieniaRejestru ustawienia() const;

    QComboBox* Rodzaj = nullptr;
    QLineEdit* Plik = nullptr;
    QLineEdit* Host = nullptr;
    QSpinBox* Port = nullptr;
    QLineEdit* Baza = nullptr;
    QLineEdit* Uzytkownik = nullptr;
    QLineEdit* Usluga = nullptr;
    QComboBox* TrybSsl = nullptr;

private:
    void rodzajZmieniony();
    UstawieniaRejestru u_;
};

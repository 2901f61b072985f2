#pragma once
// What the register's windows share: what they take from the program, and a few small helpers
// for their tables, labels and requests.

#include "compare/Porownanie.h"
#include "sites/Rejestr.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Dialogi;
class QLabel;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;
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
    // A control that changes the editor's model or the line: off while a transfer holds the line,
    // and, with a condition of the window's own, while that does not hold either; przelicz when
    // such a condition may have changed.
    std::function<void(QWidget*)> zarejestrujZmiane;
    std::function<void(QWidget*, std::function<bool()>)> zarejestrujZmianeGdy;
    std::function<void()> przelicz;
    // The register's settings were changed in its window.
    std::function<void(const UstawieniaRejestru&)> noweUstawienia;
    // The line moved to a site's central (its card's "Połącz z centralą").
    std::function<void(const Obiekt&, const Centrala&)> polaczZCentrala;
    // What waits in the outbox for the register, for the list's state line (empty: nothing).
    std::function<QString()> opisKolejki;
};

// A version's two files written out under katalog, named for the site, the central and the
// moment; the path of the settings file, or empty when they could not be written.
QString ZapiszPlikiWersji(const QString& katalog, const Obiekt& o, const Centrala& c,
                          const Wersja& w);
// "Nadanie do centrali, 2026-12-14 10:15:30, jan"
QString OpisWersji(const Wersja& w);
// "2026-12-14 10:15:30" in the computer's time.
QString CzasDlaLudzi(const QDateTime& t);
// A part of a file name: letters, digits, "-" and "_" only.
QString DoNazwyPliku(const QString& s);

namespace okna {

QTableWidget* nowaTabela(QWidget* rodzic, const QStringList& naglowki, const QString& nazwa);
// A button named for the tests and the accessibility tree, which Enter in a field never presses.
QPushButton* przycisk(const QString& tekst, const char* nazwa, QWidget* rodzic);
void ustawWiersz(QTableWidget* t, int wiersz, const QStringList& pola);
// A label for a field: its buddy, and the field's accessible name from the caption.
QLabel* etykieta(const QString& tekst, QWidget* pole, QWidget* rodzic);
// A request to the register's thread, counted in the window's own count of requests waiting
// until its answer has run (an answer to a window that has gone is dropped with it).
void zlecLiczac(WatekRejestru& rejestr, int& oczekujacych, std::function<void(Rejestr&)> praca,
                QObject* okno, std::function<void()> odpowiedz);

} // namespace okna

#pragma once
// The register of sites: every customer's site ("obiekt"), its centrals, and every version of
// each central's configuration that was sent, read back, saved or imported, with who made it and
// when. One SQLite file in the user's data folder by default; for a team, the same register on a
// PostgreSQL server that everyone's program connects to. Both hold one schema, brought up to date
// by numbered migrations when the program connects.
//
// A Rejestr is one connection and is used on one thread only (the register's worker, or a test):
// every call blocks until the database has answered. Every statement binds its values; nothing
// from the user or a file is ever pasted into SQL text.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
struct WpisDziennika;

enum class RodzajBazy { SQLite, PostgreSQL };

// Where the register lives. The password of a PostgreSQL user is never kept here: libpq finds it
// in ~/.pgpass (or the file PGPASSFILE names) or in a service file, as PostgreSQL users expect.
struct UstawieniaRejestru {
    RodzajBazy rodzaj = RodzajBazy::SQLite;
    QString plik; // SQLite: the database file
    // PostgreSQL: a host name or address, or the folder of the server's Unix socket; the port,
    // the database and the user; or a service of pg_service.conf that names them. Empty fields
    // are libpq's defaults.
    QString host;
    int port = 5432;
    QString baza;
    QString uzytkownik;
    QString usluga;
    // libpq's sslmode; empty: its default "prefer", TLS whenever the server offers it.
    QString trybSsl;
    // A connection attempt gives up after this long (libpq's lowest is 2 s).
    int limitPolaczeniaS = 5;
    // Opened for reading only, whatever the user may do (a register looked into, not kept).
    bool tylkoOdczyt = false;
};

// The register's settings file: "klucz=wartość" lines in UTF-8. A file that is missing or
// unreadable gives the default, the SQLite file given.
UstawieniaRejestru CzytajUstawieniaRejestru(const QString& sciezka, const QString& domyslnyPlik);
bool ZapiszUstawieniaRejestru(const QString& sciezka, const UstawieniaRejestru& u);
// "plik /home/jan/.local/share/DIZ-256/obiekty.sqlite", "serwer baza.firma.pl:5432, baza obiekty"
QString OpisUstawienRejestru(const UstawieniaRejestru& u);

enum class RodzajBledu {
    Brak,
    Polaczenie,     // no connection, or it was lost
    NowszaBaza,     // the register's schema is newer than this program knows
    TylkoDoOdczytu, // the user may only read
    Konflikt,       // someone else changed it since it was read
    Duplikat,       // the code or the central number is taken
    NieZnaleziono,
    Dane,           // a value the register does not take (an empty code, ...)
    Inny,
};

struct BladRejestru {
    RodzajBledu rodzaj = RodzajBledu::Brak;
    QString tekst; // for the user, in Polish; empty with Brak
};

struct Obiekt {
    qint64 id = 0;
    QString kod; // chosen by the user, unique in the register
    QString nazwa;
    QString adres;
    QString telefon;
    QString osoba; // the contact person
    QString uwagi;
    QDateTime utworzono; // UTC, to the second
    QString utworzyl;
    QDateTime zmieniono;
    QString zmienil;
    // Counts the changes saved: a save that finds another number than the one read is refused.
    qint64 wersjaWiersza = 0;
};

struct Centrala {
    qint64 id = 0;
    qint64 obiektId = 0;
    QString numer; // as the central reports it; unique in the register
    QString opis;
    // How it is reached: a port number or a device, or a network address.
    QString polaczenie;
};

// What made a version.
enum class ZrodloWersji { Nadawanie, Odczyt, Nazwy, Zapis, Import };
// "nadawanie", "odczyt", "nazwy", "zapis", "import": as stored.
QString SlowoZrodla(ZrodloWersji z);
std::optional<ZrodloWersji> ZrodloZeSlowa(const QString& slowo);
// "Nadanie do centrali", "Odczyt z centrali", "Nadanie nazw", "Zapis ręczny", "Import z historii"
QString OpisZrodla(ZrodloWersji z);

// One version of a central's configuration: the settings file and the names file as the program
// writes them, byte for byte. Versions are only ever added.
struct Wersja {
    qint64 id = 0;
    qint64 centralaId = 0;
    ZrodloWersji zrodlo = ZrodloWersji::Zapis;
    QString autor; // the login name
    QDateTime czas; // UTC, to the second
    QString komentarz;
    QByteArray ustawienia; // the .kwr
    QByteArray nazwy;      // the .naz; may be empty
    QString shaUstawien;   // SHA-256 in hex, lower case
    QString shaNazw;
};

// A journal entry of a central, as the register keeps it.
struct ZdarzenieCentrali {
    qint64 id = 0;
    qint64 centralaId = 0;
    QDateTime czas; // UTC
    QString operacja;
    QString wynik;
    qint64 czasTrwaniaMs = 0;
};

// A row of the list of sites: the site and its centrals' numbers.
struct WierszObiektu {
    Obiekt obiekt;
    QStringList centrale;
};

// What a transfer's version found: whether the register knows the central, and whose it is.
struct WersjaPoTransferze {
    bool znanaCentrala = false;
    Obiekt obiekt;
    Centrala centrala;
    qint64 wersjaId = 0;
    bool juzByla = false; // the same version (files and moment) was there already
};

struct WynikImportu {
    int obiektowNowych = 0;
    int centralNowych = 0;
    int wersjiNowych = 0;
    int wersjiBylo = 0;
    int zdarzenNowych = 0;
    QStringList pominiete; // snapshots that could not be read, with the reason
};

// Lower case, Polish (and other) diacritics dropped: "Łódź", "łódź", "LODZ" all give "lodz".
QString ZwinTekst(const QString& tekst);
// SHA-256 of the bytes, in hex.
QString Sha256(const QByteArray& dane);
// The login name of the user running the program.
QString NazwaUzytkownika();
// What tells a journal entry in the register from every other: the SHA-256 of its journal line.
QString KluczZdarzenia(const WpisDziennika& wpis);

// The list of sites as a spreadsheet opens it: UTF-8 with a BOM, fields separated by semicolons,
// in double quotes where needed, lines ended by CR LF.
QByteArray CsvObiektow(const QList<WierszObiektu>& obiekty);
// The fields of such a file, line by line (the BOM and the quoting undone).
QList<QStringList> CzytajCsv(const QByteArray& dane);

class Rejestr {
public:
    // The newest schema this program knows.
    static constexpr int NajnowszySchemat = 2;

    Rejestr();
    ~Rejestr();
    Rejestr(const Rejestr&) = delete;
    Rejestr& operator=(const Rejestr&) = delete;

    // Opens the register and brings its schema up to doSchematu (the newest unless a test asks
    // for less); an SQLite file is made on first use. False with the reason in blad(): no
    // connection, a schema newer than the program's (nothing is changed then), or a user who may
    // not bring an old schema up to date.
    bool polacz(const UstawieniaRejestru& u, int doSchematu = NajnowszySchemat);
    void rozlacz();
    bool polaczony() const;
    const UstawieniaRejestru& ustawienia() const { return ustawienia_; }
    int schemat() const { return schemat_; }
    // The user may read but not change the register.
    bool tylkoDoOdczytu() const { return tylkoDoOdczytu_; }
    const BladRejestru& blad() const { return blad_; }

    // Sites whose code, name, address, notes or central numbers hold every word of the text,
    // Polish letters folded both ways; all of them for an empty text. By code.
    std::optional<QList<WierszObiektu>> szukaj(const QString& tekst, int najwiecej = 1000);
    std::optional<Obiekt> obiekt(qint64 id);
    std::optional<Obiekt> obiektOKodzie(const QString& kod);
    // Adds a site (its id and times are filled in); refused when its code is taken.
    bool dodajObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz);
    // Saves a site as read before: refused (Konflikt, with who and when) when someone saved it
    // meanwhile. On success o holds the new row version and time.
    bool zapiszObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz);

    std::optional<QList<Centrala>> centraleObiektu(qint64 obiektId);
    // The central with this number; NieZnaleziono when the register does not know it.
    std::optional<Centrala> centrala(const QString& numer);
    bool dodajCentrale(Centrala& c);
    bool zapiszCentrale(const Centrala& c);

    // Adds a version (its hashes are computed here); its id, or nothing.
    std::optional<qint64> dodajWersje(Wersja& w);
    // The central's versions, newest first; without the files' bytes unless asked for.
    std::optional<QList<Wersja>> wersje(qint64 centralaId, bool zTrescia = false);
    std::optional<Wersja> wersja(qint64 id);
    // After a transfer: the version added to the central of that number when the register knows
    // it (unless the same files of the same moment are there already).
    std::optional<WersjaPoTransferze> wersjaPoTransferze(const QString& numerCentrali, Wersja w);

    // A journal entry of a central; one with the same key is there already: nothing is added.
    bool dodajZdarzenie(const ZdarzenieCentrali& z, const QString& klucz);
    std::optional<QList<ZdarzenieCentrali>> zdarzenia(qint64 centralaId);

    // Brings the history's snapshots (historia/<numer>/) and the journal's entries of those
    // centrals into the register. A central the register does not know gets a site of its own
    // ("CENTRALA-<numer>") to be filled in later. What is there already (the same files of the
    // same moment, the same journal line) is not added again.
    std::optional<WynikImportu> importujHistorie(const QString& katalogHistorii,
                                                 const QString& sciezkaDziennika,
                                                 const QString& autor, const QDateTime& teraz);

private:
    bool wykonaj(QSqlQuery& q, const QString& co);
    bool zBledu(const QSqlQuery& q, const QString& co);
    bool zBledu(const QString& co, const class QSqlError& e);
    void ustawBlad(RodzajBledu r, const QString& tekst);
    bool migruj(int doSchematu);
    bool odswiezSzukanie(qint64 obiektId);
    bool transakcja();
    bool zatwierdz();
    void wycofaj();
    QSqlDatabase baza() const;

    QString nazwa_; // the connection's name in QSqlDatabase
    UstawieniaRejestru ustawienia_;
    int schemat_ = 0;
    bool tylkoDoOdczytu_ = false;
    BladRejestru blad_;
};

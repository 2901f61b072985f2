#pragma once
// The register of sites: every customer's site ("obiekt"), its centrals, and every version of
// each central's configuration that was sent, read back, saved or imported, with who made it and
// when. One SQLite file in the user's data folder by default; for a team, the same register on a
// PostgreSQL server that everyone's program connects to. Both hold one schema, brought up to date
// by numbered migrations when the program connects (SchematRejestru.cpp); on PostgreSQL the rules
// that protect one person's work from another's are the server's own (PrawaRejestru.sql).
//
// A Rejestr is one connection and is used on one thread only (the register's worker, or a test):
// every call blocks until the database has answered, and no longer than the register's limit for
// one statement. Every statement binds its values; nothing from the user or a file is ever pasted
// into SQL text. A statement is prepared once per connection and kept: across a network every
// round trip counts.
//
// The code is split by what it deals with: the connection, its settings and its errors
// (PolaczenieRejestru.cpp), the schema (SchematRejestru.cpp), the rules of the server
// (PrawaRejestru.cpp), sites and centrals (ObiektyRejestru.cpp), versions and the journal
// (WersjeRejestru.cpp), the import of the history and the CSV export (ImportRejestru.cpp).

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
class QSqlError;
struct WpisDziennika;
struct PozycjaKolejki;
class StraznikZapytan;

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
    int port = 5432; // 0: libpq's default (PGPORT, or 5432)
    QString baza;
    QString uzytkownik;
    QString usluga;
    // libpq's sslmode; empty: the default (TrybSslDomyslny), which checks the server's
    // certificate and name whenever the server is across a network.
    QString trybSsl;
    // The certificate of the authority that signed the server's certificate (libpq's
    // sslrootcert); empty: libpq's own, ~/.postgresql/root.crt.
    QString certyfikatCa;
    // A connection attempt gives up after this long (libpq's lowest is 2 s).
    int limitPolaczeniaS = 5;
    // Every statement ends within this long: the server cancels it (statement_timeout), and a
    // server that does not even do that (stopped, or cut off) loses the connection a moment
    // later on this side.
    int limitZapytaniaMs = 10000;
    // Opened for reading only, whatever the user may do (a register looked into, not kept).
    bool tylkoOdczyt = false;
};

// The register's settings file: "klucz=wartość" lines in UTF-8. A file that is missing or
// unreadable gives the default, the SQLite file given.
UstawieniaRejestru CzytajUstawieniaRejestru(const QString& sciezka, const QString& domyslnyPlik);
bool ZapiszUstawieniaRejestru(const QString& sciezka, const UstawieniaRejestru& u);
// "plik /home/jan/.local/share/DIZ-256/obiekty.sqlite", "serwer baza.firma.pl:5432, baza obiekty"
QString OpisUstawienRejestru(const UstawieniaRejestru& u);
// The server is on this computer: a Unix socket, "localhost" or a loopback address.
bool SerwerNaTymKomputerze(const UstawieniaRejestru& u);
// The sslmode used when none is chosen: "verify-full" for a server across a network (the
// server's certificate must be signed by the authority given and name the host), "prefer" on
// this computer; empty for a service of pg_service.conf, whose own setting stands.
QString TrybSslDomyslny(const UstawieniaRejestru& u);
// The sslmode a connection with these settings uses.
QString TrybSslWUzyciu(const UstawieniaRejestru& u);
// Modes that do not check who the server is, chosen for a server across a network: the state
// line warns of them.
bool TrybSslSlaby(const UstawieniaRejestru& u);

enum class RodzajBledu {
    Brak,
    Polaczenie,      // no connection, it was lost, or the server did not answer in time
    NowszaBaza,      // the register's schema is newer than this program knows
    TylkoDoOdczytu,  // the user may only read
    Konflikt,        // someone else changed it since it was read
    Duplikat,        // the code or the central number is taken
    NieZnaleziono,
    Niejednoznaczne, // a code or a number that stands for more than one
    Dane,            // a value the register does not take (an empty code, ...)
    Inny,
};

struct BladRejestru {
    RodzajBledu rodzaj = RodzajBledu::Brak;
    QString tekst; // for the user, in Polish, with the server's own words at the end; empty with Brak
};

struct Obiekt {
    qint64 id = 0;
    QString kod; // chosen by the user, unique in the register whatever its case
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
    // Hidden from the list, its centrals and history kept.
    bool zarchiwizowany = false;
};

struct Centrala {
    qint64 id = 0;
    qint64 obiektId = 0;
    QString numer; // as the central reports it; two sites may have centrals of the same number
    QString opis;
    // How it is reached: a port number or a device, or a network address.
    QString polaczenie;
    // Taken out of service: it stays with its history, and no transfer's version goes to it.
    bool wycofana = false;
    QDateTime zmieniono;
    QString zmienil;
    qint64 wersjaWiersza = 0; // as Obiekt's
    QString kodObiektu;       // the site's code, where a list of centrals gives it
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
    // Who stored it: on PostgreSQL the role the server authenticated (the server fills it in,
    // whatever is given here), on SQLite the login name given.
    QString autor;
    QDateTime czas; // UTC, to the second
    QString komentarz;
    QByteArray ustawienia; // the .kwr
    QByteArray nazwy;      // the .naz; may be empty
    QString shaUstawien;   // SHA-256 in hex, lower case
    QString shaNazw;
    // What tells this version from every other, given where it was made (a transfer's key in the
    // outbox): stored twice, it is there once. Empty for versions without one.
    QString klucz;
};

// A journal entry of a central, as the register keeps it.
struct ZdarzenieCentrali {
    qint64 id = 0;
    qint64 centralaId = 0;
    QDateTime czas; // UTC
    QString operacja;
    QString wynik;
    qint64 czasTrwaniaMs = 0;
    QString autor; // as Wersja's
};

// What was done to a central itself: moved to another site, renumbered, retired, taken back.
struct ZmianaCentrali {
    qint64 id = 0;
    qint64 centralaId = 0;
    QDateTime czas;
    QString autor;
    QString opis; // "Przeniesiona z obiektu SKLEP-1 do SKLEP-2", ...
};

// A row of the list of sites: the site and its centrals' numbers.
struct WierszObiektu {
    Obiekt obiekt;
    QStringList centrale;
};

struct OpcjeSzukania {
    int najwiecej = 200;       // rows in one page
    QString poKodzie;          // the page after this code (the last of the page before)
    bool zarchiwizowane = false; // the archived sites too
    bool policz = true;        // count the sites that match
    // A search of words counts this many at most (a word of a letter or two matches nearly
    // every site, and counting them all would cost what the page does not); all sites are
    // counted when there are no words.
    int najwiecejLiczonych = 1000;
};

struct WynikSzukania {
    QList<WierszObiektu> wiersze;
    qint64 pasujacych = -1; // the sites that match; -1 when not counted
    bool ponad = false;     // more than pasujacych match (the count stopped there)
    bool wiecej = false;    // more follow this page
};

// A site's card: the site and its centrals, the retired ones last.
struct DaneKarty {
    Obiekt obiekt;
    QList<Centrala> centrale;
};

// What the card shows of one central: its versions (without their files), its journal and what
// was done to it, each newest first.
struct HistoriaCentrali {
    QList<Wersja> wersje;
    QList<ZdarzenieCentrali> zdarzenia;
    QList<ZmianaCentrali> zmiany;
};

// What became of a transfer's version in the register.
struct WynikPozycji {
    enum Stan {
        Zapisana,          // stored (or there already: juzByla)
        NieznanaCentrala,  // no central of this number in the register: nothing stored
        Niejednoznaczna,   // several centrals of the number, and nothing tells which: kandydaci
    };
    Stan stan = NieznanaCentrala;
    Obiekt obiekt;
    Centrala centrala;
    qint64 wersjaId = 0;
    bool juzByla = false;
    QList<Centrala> kandydaci;
};

struct WynikImportu {
    int obiektowNowych = 0;
    int centralNowych = 0;
    int wersjiNowych = 0;
    int wersjiBylo = 0;
    int zdarzenNowych = 0;
    QStringList pominiete; // snapshots that could not be read, with the reason
};

// How the connection is protected, as the server says.
enum class Szyfrowanie {
    NieDotyczy, // an SQLite file, or the server's Unix socket on this computer
    Tls,
    Brak,
};

// Lower case, Polish (and other) diacritics dropped: "Łódź", "łódź", "LODZ" all give "lodz".
QString ZwinTekst(const QString& tekst);
// SHA-256 of the bytes, in hex.
QString Sha256(const QByteArray& dane);
// The login name of the user running the program.
QString NazwaUzytkownika();
// What tells a journal entry in the register from every other: the SHA-256 of its journal line.
QString KluczZdarzenia(const WpisDziennika& wpis);
// "1 obiekt", "3 obiekty", "12 obiektów": a count with its noun in the Polish form it takes.
QString LiczbaPolska(qint64 n, const QString& jeden, const QString& kilka, const QString& wiele);

// The list of sites as a spreadsheet opens it: UTF-8 with a BOM, fields separated by semicolons,
// in double quotes where needed, lines ended by CR LF.
QByteArray CsvObiektow(const QList<WierszObiektu>& obiekty);
// The fields of such a file, line by line (the BOM and the quoting undone).
QList<QStringList> CzytajCsv(const QByteArray& dane);

class Rejestr {
public:
    // The newest schema this program knows.
    static constexpr int NajnowszySchemat = 3;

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
    // How the connection is protected, and who the server takes this user for (the role it
    // authenticated; the login name on SQLite, which authenticates no one).
    Szyfrowanie szyfrowanie() const { return szyfrowanie_; }
    QString uzytkownikBazy() const { return uzytkownikBazy_; }
    // The server names the authors itself (PostgreSQL); on SQLite they are what the program says.
    bool autorZSerwera() const { return ustawienia_.rodzaj == RodzajBazy::PostgreSQL; }
    // What tells this register from every other (made with it): a central's id from one register
    // is never taken for another's.
    QString identyfikator() const { return identyfikator_; }

    // Sites whose code, name, address, notes or central numbers hold every word of the text,
    // Polish letters folded both ways; all of them for an empty text. By code, a page at a time.
    std::optional<WynikSzukania> szukaj(const QString& tekst, const OpcjeSzukania& opcje = {});
    std::optional<Obiekt> obiekt(qint64 id);
    // The site of that code whatever its case; Niejednoznaczne (naming them) when codes that
    // differ only in case stand for several.
    std::optional<Obiekt> obiektOKodzie(const QString& kod);
    // The site and its centrals, in one round trip.
    std::optional<DaneKarty> karta(qint64 obiektId);
    // Adds a site (its id and times are filled in); refused when its code is taken.
    bool dodajObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz);
    // Saves a site as read before (archiving it too): refused (Konflikt, with who and when) when
    // someone saved it meanwhile. On success o holds the new row version, time and author.
    bool zapiszObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz);

    std::optional<QList<Centrala>> centraleObiektu(qint64 obiektId);
    std::optional<Centrala> centrala(qint64 id);
    // The centrals of that number in service, with their sites' codes (several sites may have
    // one); the retired ones too when asked.
    std::optional<QList<Centrala>> centraleONumerze(const QString& numer, bool wycofane = false);
    // Adds a central to its site; refused when the site has one of that number already.
    bool dodajCentrale(Centrala& c, const QString& autor, const QDateTime& teraz);
    // Saves a central as read before: its description and connection, and moved to another site
    // (obiektId), renumbered or retired; each move, renumbering and retirement is kept in its
    // history. Refused (Konflikt, with who and when) when someone saved it meanwhile.
    bool zapiszCentrale(Centrala& c, const QString& autor, const QDateTime& teraz);

    // Adds a version (its hashes are computed here); its id, or nothing. A version whose key is
    // there already is not added again: its id is given.
    std::optional<qint64> dodajWersje(Wersja& w);
    // The central's versions, newest first; without the files' bytes unless asked for.
    std::optional<QList<Wersja>> wersje(qint64 centralaId, bool zTrescia = false);
    std::optional<Wersja> wersja(qint64 id);
    // Versions, journal and changes of a central, in one round trip.
    std::optional<HistoriaCentrali> historiaCentrali(qint64 centralaId);
    // A transfer's version and its journal entry, as the outbox keeps them, stored together (or
    // not at all): to the central given when it is this register's and in service, else to the
    // one central in service of the number, else to the one of them reached by the transfer's
    // line. Stored again, it is there once.
    std::optional<WynikPozycji> zapiszPozycje(const PozycjaKolejki& p);

    // A journal entry of a central; one with the same key is there already: nothing is added.
    bool dodajZdarzenie(const ZdarzenieCentrali& z, const QString& klucz);
    std::optional<QList<ZdarzenieCentrali>> zdarzenia(qint64 centralaId);

    // Brings the history's snapshots (historia/<numer>/) and the journal's entries of those
    // centrals into the register. A central the register does not know gets a site of its own
    // ("CENTRALA-<numer>") to be filled in later; a number several sites' centrals share is
    // passed over (named in pominiete). What is there already (the same files of the same
    // moment, the same journal line) is not added again.
    std::optional<WynikImportu> importujHistorie(const QString& katalogHistorii,
                                                 const QString& sciezkaDziennika,
                                                 const QString& autor, const QDateTime& teraz);

    // Statements run so far on this connection, and of them prepared anew (each a round trip of
    // its own on a server): what the benchmark counts.
    qint64 wykonanych() const { return wykonanych_; }
    qint64 przygotowanych() const { return przygotowanych_; }

    // For the schema and the rules (SchematRejestru.cpp, PrawaRejestru.cpp): the connection.
    QSqlDatabase baza() const;
    bool pg() const { return ustawienia_.rodzaj == RodzajBazy::PostgreSQL; }
    // Runs SQL text of the program's own (no values in it); false with the reason in blad().
    bool wykonajTekst(const QString& sql, const QString& co);
    // The first column of the first row of such SQL (a null value when there is no row).
    std::optional<QVariant> wartosc(const QString& sql, const QString& co);

private:
    // Runs a statement of the program's own with its values bound in order: prepared once per
    // connection and kept (on a server a round trip saved on every later use). With wynik the
    // statement's rows are the caller's to read (then finish()ed: rejestr::Koniec); without it
    // they are dropped. False with the reason in blad().
    bool wykonaj(const QString& sql, const QVariantList& wartosci, const QString& co,
                 QSqlQuery** wynik = nullptr);
    bool wykonaj(QSqlQuery& q, const QString& co);
    // Such a statement's first row, its kolumn first columns (an INSERT's or UPDATE's RETURNING):
    // an empty list when there is none, nothing on an error.
    std::optional<QVariantList> pierwszyWiersz(const QString& sql, const QVariantList& wartosci,
                                               const QString& co, int kolumn);
    // SQL text of the program's own, under the statement guard: false only when it failed, and
    // then with the reason in blad() (the connection cut by the guard, too).
    bool wykonajSurowo(QSqlQuery& q, const QString& sql, const QString& co);
    bool przerwane(const QString& co);
    bool zBledu(const QSqlQuery& q, const QString& co);
    bool zBledu(const QString& co, const QSqlError& e);
    void ustawBlad(RodzajBledu r, const QString& tekst);
    bool migruj(int doSchematu);
    bool indeksTrigramow();
    bool odswiezSzukanie(qint64 obiektId);
    bool transakcja();
    bool zatwierdz();
    void wycofaj();
    // The statement guard on the socket of a server connection, armed for the time of one call.
    void uzbroj();
    void rozbroj();
    std::optional<Centrala> rozstrzygnijCentrale(const PozycjaKolejki& p, WynikPozycji& wynik);
    bool dopiszZmiane(qint64 centralaId, const QString& opis, const QString& autor,
                      const QDateTime& teraz);
    bool odczytajStanPolaczenia();

    QString nazwa_; // the connection's name in QSqlDatabase
    UstawieniaRejestru ustawienia_;
    int schemat_ = 0;
    bool tylkoDoOdczytu_ = false;
    BladRejestru blad_;
    Szyfrowanie szyfrowanie_ = Szyfrowanie::NieDotyczy;
    QString uzytkownikBazy_;
    QString identyfikator_;
    QHash<QString, std::shared_ptr<QSqlQuery>> zapytania_; // prepared, by their text
    std::unique_ptr<StraznikZapytan> straznik_;
    qint64 wykonanych_ = 0;
    qint64 przygotowanych_ = 0;
    bool utraconePolaczenie_ = false; // the guard cut the connection: the next call reconnects
};

// The register's connection: its settings and their file, how a server is reached (TLS that
// checks whom it talks to), every statement prepared once and bounded in time, and the errors of
// both databases told in Polish with the server's own words kept.

#include "sites/Rejestr.h"
#include "sites/RejestrWewnatrz.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <pwd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace rejestr;

// --- The statement guard ------------------------------------------------------------------------

// Bounds every statement on a server from this side. The server ends a statement that runs too
// long itself (statement_timeout); a server that cannot (its process stopped, the network cut
// without a word) would leave the call waiting for minutes. Armed for one call, the guard shuts
// the connection's socket down when the call outlasts its time: the call ends at once with a lost
// connection, and the next one connects anew.
class StraznikZapytan {
public:
    // The worker thread starts here and runs pracuj until the destructor; watek_ is declared last,
    // so the mutex, condition and flags it uses are already constructed when it starts.
    StraznikZapytan() : watek_([this] { pracuj(); }) {}
    // Sets koniec_ under the lock, then wakes and joins the thread; without the notify, a thread
    // waiting while unarmed would never wake to see the flag.
    ~StraznikZapytan() {
        {
            std::lock_guard<std::mutex> blokada(mutex_);
            koniec_ = true;
        }
        zmiana_.notify_all();
        watek_.join();
    }

    // Records the socket and the deadline, now plus ms, and clears przerwal_ left from an earlier
    // call; the notify moves the thread from its unbounded wait to a wait bounded by the new
    // deadline.
    void uzbroj(int gniazdo, int ms) {
        std::lock_guard<std::mutex> blokada(mutex_);
        gniazdo_ = gniazdo;
        termin_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        uzbrojony_ = true;
        przerwal_ = false;
        zmiana_.notify_all();
    }
    // True when the guard cut the call short.
    bool rozbroj() {
        // After this returns the thread can no longer shut this call's socket down, because it
        // rechecks uzbrojony_ under the same lock; the notify ends its timed wait early.
        std::lock_guard<std::mutex> blokada(mutex_);
        uzbrojony_ = false;
        zmiana_.notify_all();
        return przerwal_;
    }

private:
    // Unarmed, the thread waits with no limit; armed, it waits until termin_. Any notify (re-arm,
    // disarm, end) loops back and re-reads the state, so a new deadline replaces the old one. The
    // socket is shut down only when the wait timed out, the guard is still armed, and the clock
    // has passed the deadline; a late or spurious wake after rozbroj does nothing.
    void pracuj() {
        std::unique_lock<std::mutex> blokada(mutex_);
        while (!koniec_) {
            if (!uzbrojony_) {
                zmiana_.wait(blokada);
                continue;
            }
            if (zmiana_.wait_until(blokada, termin_) == std::cv_status::timeout && uzbrojony_ &&
                std::chrono::steady_clock::now() >= termin_) {
                // The socket stays open (libpq closes it): no other file can take its number.
                ::shutdown(gniazdo_, SHUT_RDWR);
                // przerwal_ is what rozbroj reports; clearing uzbrojony_ returns the thread to the
                // unbounded wait instead of spinning on a deadline already passed.
                przerwal_ = true;
                uzbrojony_ = false;
            }
        }
    }

    // Guards every field below; the thread and the callers touch them only while holding it.
    std::mutex mutex_;
    std::condition_variable zmiana_;
    bool koniec_ = false;
    bool uzbrojony_ = false;
    bool przerwal_ = false;
    int gniazdo_ = -1;
    // steady_clock, so changes to the wall clock neither shorten nor stretch a call's bound.
    std::chrono::steady_clock::time_point termin_;
    std::thread watek_;
};

namespace {

// A value that goes into libpq's connection string unquoted (the driver passes its options as
// they are): a word of letters, digits and a few signs, so that it can never add a setting.
bool bezpiecznaOpcja(const QString& s) {
    // Anchored, and it allows the empty string, so an empty service or mode passes (and is then
    // simply not added). "verify-full" passes; "require sslcert=x" fails on the space and the '='.
    static const QRegularExpression wzor(QStringLiteral("^[A-Za-z0-9_.\\-]*$"));
    return wzor.match(s).hasMatch();
}

// A value of libpq's connection string in single quotes, its quotes and backslashes escaped.
// (The driver turns every ';' of its options into a space: a value holding one is refused.)
QString wCudzyslowie(QString s) {
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash put in
    // front of each quote would be doubled too. Example: a\b'c becomes 'a\\b\'c'.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Shared by all Rejestr objects: each constructor takes the next number, so each object gets its
// own named QSqlDatabase connection, and the atomic add keeps objects made on different threads
// from sharing a name.
QAtomicInt licznikPolaczen;

// The client's bound on a statement: the server's, and a moment for its answer to arrive.
int limitKlienta(const UstawieniaRejestru& u) {
    // Example: a 30000 ms server bound gives 30000 + 6000 = 36000 ms; 1000 ms gives 1000 + 250 =
    // 1250 ms; anything under 100 is raised to 100 and gives 350 ms.
    const int ms = std::max(100, u.limitZapytaniaMs);
    return ms + std::max(250, ms / 5);
}

PGconn* polaczeniePg(const QSqlDatabase& db) {
    // Null for a database that was never added, or has no driver.
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Qt's metatype names the struct behind libpq's typedef.
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant holds the pointer itself; constData points at that pointer, so it is read
    // through a pointer to a pointer.
    return *static_cast<PGconn* const*>(v.constData());
}

// What libpq said, cut to its first lines; empty lines and doubled spaces out.
QString slowaSerwera(const QString& t) {
    // Example: "FATAL:  no pg_hba.conf entry …\nFATAL:  no pg_hba.conf entry …\n" has two
    // identical lines once simplified; the second and the empty last one are dropped, leaving one
    // line. At most four distinct lines are kept, joined by spaces.
    QStringList linie;
    for (const QString& l : t.split(QLatin1Char('\n'))) {
        const QString s = l.simplified();
        if (!s.isEmpty() && !linie.contains(s))
            linie << s;
    }
    return linie.mid(0, 4).join(QLatin1Char(' '));
}

// Why a connection failed, for the user; empty when libpq's words match nothing known.
QString przyczynaPolaczenia(const QString& t, const UstawieniaRejestru& u) {
    // Case-insensitive substring tests on libpq's text, tried in order with the first match
    // winning, so the specific certificate cases come before the catch-all "SSL" test at the end.
    const auto ma = [&t](const char* s) { return t.contains(QLatin1String(s), Qt::CaseInsensitive); };
    // Used where a message names the server, so that a connection with no host still reads
    // sensibly.
    const QString serwer = u.host.isEmpty() ? QStringLiteral("domyślny") : u.host;
    if (ma("root certificate file") && (ma("does not exist") || ma("could not")))
        return QStringLiteral("brak certyfikatu urzędu (CA), którym można sprawdzić serwer: wskaż "
                              "go w oknie połączenia (\u201eCertyfikat CA\u201d) albo zapisz jako "
                              "~/.postgresql/root.crt");
    if (ma("does not match host name") || (ma("host name") && ma("certificate")))
        return QStringLiteral("certyfikat serwera wystawiono na inną nazwę niż %1: to może nie być "
                              "serwer firmy")
            .arg(serwer);
    if (ma("certificate verify failed") || ma("self-signed") || ma("self signed") ||
        ma("unable to get local issuer"))
        return QStringLiteral("certyfikatu serwera nie podpisał wskazany urząd (CA): to może nie "
                              "być serwer firmy");
    if (ma("server does not support SSL"))
        return QStringLiteral("serwer nie obsługuje szyfrowania (TLS), a wybrany tryb go wymaga");
    if (ma("could not read root certificate") || (ma("could not load") && ma("certificate")))
        return QStringLiteral("nie można odczytać certyfikatu CA %1").arg(u.certyfikatCa);
    // The "no encryption" wording tells a server that only refuses unencrypted connections from
    // one that refuses this host or user outright.
    if (ma("no pg_hba.conf entry"))
        return ma("no encryption")
                   ? QStringLiteral("serwer nie wpuszcza połączeń bez szyfrowania (pg_hba.conf)")
                   : QStringLiteral("serwer nie wpuszcza tego komputera albo tego użytkownika "
                                    "(pg_hba.conf)");
    if (ma("password authentication failed"))
        return QStringLiteral("serwer nie przyjął hasła użytkownika %1 (sprawdź ~/.pgpass)")
            .arg(u.uzytkownik.isEmpty() ? NazwaUzytkownika() : u.uzytkownik);
    if (ma("no password supplied"))
        return QStringLiteral("serwer żąda hasła, a w pliku ~/.pgpass nie ma go dla tego serwera, "
                              "bazy i użytkownika");
    if (ma("role \"") && ma("does not exist"))
        return QStringLiteral("serwer nie zna użytkownika %1")
            .arg(u.uzytkownik.isEmpty() ? NazwaUzytkownika() : u.uzytkownik);
    if (ma("database \"") && ma("does not exist"))
        return QStringLiteral("na serwerze nie ma bazy %1").arg(u.baza);
    if (ma("permission denied for database"))
        return QStringLiteral("użytkownik nie ma prawa łączyć się z tą bazą");
    // The same bound the connection was attempted with, since connect_timeout is also given as
    // max(2, limitPolaczeniaS).
    if (ma("timeout expired"))
        return QStringLiteral("serwer nie odpowiedział w ciągu %1 s")
            .arg(std::max(2, u.limitPolaczeniaS));
    if (ma("could not translate host name") || ma("Name or service not known") ||
        ma("Temporary failure in name resolution"))
        return QStringLiteral("nie znaleziono serwera o nazwie %1").arg(serwer);
    if (ma("Connection refused"))
        return QStringLiteral("serwer nie przyjmuje połączeń na tym adresie i porcie (nie działa "
                              "albo nie słucha w sieci: listen_addresses)");
    // Only a host starting with '/' is a socket directory; for a network host the same text goes
    // on to the later tests.
    if (ma("No such file or directory") && u.host.startsWith(QLatin1Char('/')))
        return QStringLiteral("w folderze %1 nie ma gniazda działającego serwera").arg(u.host);
    if (ma("Network is unreachable") || ma("No route to host"))
        return QStringLiteral("nie ma drogi do serwera w sieci");
    if (ma("too many") && (ma("clients") || ma("connections")))
        return QStringLiteral("serwer ma już komplet połączeń");
    if (ma("starting up") || ma("shutting down") || ma("in recovery"))
        return QStringLiteral("serwer właśnie się uruchamia albo zatrzymuje");
    if (ma("server closed the connection") || ma("terminating connection") ||
        ma("connection to server was lost") || ma("no connection to the server"))
        return QStringLiteral("serwer zerwał połączenie");
    if (ma("SSL"))
        return QStringLiteral("nie udało się nawiązać szyfrowanego połączenia (TLS)");
    // No known cause: the callers then show libpq's own words alone.
    return QString();
}

// "przyczyna. Serwer: „…”", or either alone.
QString zeSzczegolami(const QString& przyczyna, const QString& szczegoly) {
    // Example: "serwer zerwał połączenie" with "server closed the connection unexpectedly" gives
    // the cause, a period, a line break and Serwer: followed by the quoted words; with empty words
    // only the cause and a period remain.
    const QString s = slowaSerwera(szczegoly);
    if (przyczyna.isEmpty())
        return s;
    if (s.isEmpty())
        return przyczyna + QLatin1Char('.');
    return przyczyna + QStringLiteral(".\nSerwer: \u201e") + s + QStringLiteral("\u201d");
}

} // namespace

// --- Names and texts ------------------------------------------------------------------------------

QString SlowoZrodla(ZrodloWersji z) {
    // ZrodloZeSlowa inverts this mapping by searching it, so each word must stay distinct; a value
    // outside the enum gives an empty string.
    switch (z) {
    case ZrodloWersji::Nadawanie: return QStringLiteral("nadawanie");
    case ZrodloWersji::Odczyt: return QStringLiteral("odczyt");
    case ZrodloWersji::Nazwy: return QStringLiteral("nazwy");
    case ZrodloWersji::Zapis: return QStringLiteral("zapis");
    case ZrodloWersji::Import: return QStringLiteral("import");
    }
    return QString();
}

// A linear search over the five values; an unknown or empty word gives nullopt, because none of
// the five maps to an empty word.
std::optional<ZrodloWersji> ZrodloZeSlowa(const QString& slowo) {
    for (const ZrodloWersji z : {ZrodloWersji::Nadawanie, ZrodloWersji::Odczyt, ZrodloWersji::Nazwy,
                                 ZrodloWersji::Zapis, ZrodloWersji::Import})
        if (SlowoZrodla(z) == slowo)
            return z;
    return std::nullopt;
}

QString OpisZrodla(ZrodloWersji z) {
    switch (z) {
    case ZrodloWersji::Nadawanie: return QStringLiteral("Nadanie do centrali");
    case ZrodloWersji::Odczyt: return QStringLiteral("Odczyt z centrali");
    case ZrodloWersji::Nazwy: return QStringLiteral("Nadanie nazw");
    case ZrodloWersji::Zapis: return QStringLiteral("Zapis ręczny");
    case ZrodloWersji::Import: return QStringLiteral("Import z historii");
    }
    return QString();
}

// Lower-cases the text, keeps ASCII as it is, maps ł to l and ß to ss, and otherwise decomposes
// each character (NFD) and drops the combining marks. Example: "Łódź" lowers to "łódź", then ł→l,
// ó→o, ź→z, giving "lodz".
QString ZwinTekst(const QString& tekst) {
    QString wynik;
    // Only a size hint: ß adds a character, and dropped marks shorten the result.
    wynik.reserve(tekst.size());
    for (const QChar c : tekst.toLower()) {
        // Letters that decomposition leaves whole.
        if (c == u'ł') {
            wynik += QLatin1Char('l');
            continue;
        }
        if (c == u'ß') {
            wynik += QStringLiteral("ss");
            continue;
        }
        if (c.unicode() < 0x80) {
            wynik += c;
            continue;
        }
        // A character with no decomposition comes back unchanged and is kept whole.
        for (const QChar d : QString(c).normalized(QString::NormalizationForm_D))
            if (d.category() != QChar::Mark_NonSpacing)
                wynik += d;
    }
    return wynik;
}

// Picks the form from the absolute value: exactly 1 takes jeden; a last digit of 2 to 4 takes
// kilka, except 12 to 14; everything else takes wiele. So 22 → kilka, 12 → wiele, 21 → wiele, 0 →
// wiele, and -2 → "-2 kilka".
QString LiczbaPolska(qint64 n, const QString& jeden, const QString& kilka, const QString& wiele) {
    const qint64 a = n < 0 ? -n : n;
    const qint64 jednosci = a % 10, dziesiatki = a % 100;
    const QString& slowo = a == 1                                                   ? jeden
                           : jednosci >= 2 && jednosci <= 4 &&
                                     !(dziesiatki >= 12 && dziesiatki <= 14)
                               ? kilka
                               : wiele;
    // Thousands apart, as Polish writes them: "10 000".
    QString liczba = QString::number(a);
    // Inserts a non-breaking space every three digits, counting from the right: "1234567" gets one
    // at 4 ("1234 567"), then at 1 ("1 234 567"); being non-breaking, it keeps the number on one
    // line.
    for (int i = int(liczba.size()) - 3; i > 0; i -= 3)
        liczba.insert(i, QChar(0x00A0));
    return (n < 0 ? QStringLiteral("-") : QString()) + liczba + QLatin1Char(' ') + slowo;
}

QString NazwaUzytkownika() {
    // Looks up the effective user's entry; falls back to $USER, and when that is empty, to "uid
    // N".
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString z = qEnvironmentVariable("USER");
    return z.isEmpty() ? QStringLiteral("uid %1").arg(geteuid()) : z;
}

// --- Settings -------------------------------------------------------------------------------------

UstawieniaRejestru CzytajUstawieniaRejestru(const QString& sciezka, const QString& domyslnyPlik) {
    UstawieniaRejestru u;
    // The struct's defaults plus the given file: any key missing from the file, or a file that
    // cannot be read, leaves these.
    u.plik = domyslnyPlik;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return u;
    // Reads at most 64 KiB; anything after that is ignored.
    const QByteArray dane = f.read(64 * 1024);
    for (const QByteArray& wiersz : dane.split('\n')) {
        const QString linia = QString::fromUtf8(wiersz).trimmed();
        const int rowna = int(linia.indexOf(QLatin1Char('=')));
        // Skips comments, lines without '=' and lines that start with it; unknown keys are
        // ignored, and a repeated key takes its last value.
        if (linia.startsWith(QLatin1Char('#')) || rowna <= 0)
            continue;
        const QString klucz = linia.left(rowna).trimmed();
        const QString wartosc = linia.mid(rowna + 1).trimmed();
        // Any value other than "postgresql", including an empty one, means SQLite.
        if (klucz == QLatin1String("rodzaj"))
            u.rodzaj = wartosc == QLatin1String("postgresql") ? RodzajBazy::PostgreSQL
                                                              : RodzajBazy::SQLite;
        else if (klucz == QLatin1String("plik") && !wartosc.isEmpty())
            u.plik = wartosc;
        else if (klucz == QLatin1String("host"))
            u.host = wartosc;
        else if (klucz == QLatin1String("port")) {
            bool ok = false;
            const int p = wartosc.toInt(&ok);
            // Port 0 is accepted: polacz then sets no port, and libpq uses its own.
            if (ok && p >= 0 && p < 65536)
                u.port = p;
        } else if (klucz == QLatin1String("baza"))
            u.baza = wartosc;
        else if (klucz == QLatin1String("uzytkownik"))
            u.uzytkownik = wartosc;
        else if (klucz == QLatin1String("usluga"))
            u.usluga = wartosc;
        else if (klucz == QLatin1String("sslmode"))
            u.trybSsl = wartosc;
        else if (klucz == QLatin1String("certyfikat_ca"))
            u.certyfikatCa = wartosc;
        else if (klucz == QLatin1String("tylko_odczyt"))
            u.tylkoOdczyt = wartosc == QLatin1String("tak");
        else if (klucz == QLatin1String("limit_polaczenia_s")) {
            bool ok = false;
            const int s = wartosc.toInt(&ok);
            // A value outside the range is ignored and the earlier value kept; limit_zapytania_s
            // is stored in milliseconds, so "30" becomes 30000.
            if (ok && s >= 2 && s <= 600)
                u.limitPolaczeniaS = s;
        } else if (klucz == QLatin1String("limit_zapytania_s")) {
            bool ok = false;
            const int s = wartosc.toInt(&ok);
            if (ok && s >= 1 && s <= 3600)
                u.limitZapytaniaMs = s * 1000;
        }
    }
    return u;
}

bool ZapiszUstawieniaRejestru(const QString& sciezka, const UstawieniaRejestru& u) {
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous settings intact; the result is commit's.
    QDir().mkpath(QFileInfo(sciezka).absolutePath());
    QSaveFile f(sciezka);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One line each: a value never holds a line end.
    auto linia = [&f](const char* klucz, QString wartosc) {
        wartosc.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        f.write(QByteArray(klucz) + '=' + wartosc.toUtf8() + '\n');
    };
    f.write("# Rejestr obiektów konfiguratora DIZ-256. Hasła nie są tu zapisywane: "
            "~/.pgpass lub plik usług PostgreSQL.\n");
    linia("rodzaj", u.rodzaj == RodzajBazy::PostgreSQL ? QStringLiteral("postgresql")
                                                       : QStringLiteral("sqlite"));
    linia("plik", u.plik);
    linia("host", u.host);
    linia("port", QString::number(u.port));
    linia("baza", u.baza);
    linia("uzytkownik", u.uzytkownik);
    linia("usluga", u.usluga);
    linia("sslmode", u.trybSsl);
    linia("certyfikat_ca", u.certyfikatCa);
    linia("tylko_odczyt", u.tylkoOdczyt ? QStringLiteral("tak") : QStringLiteral("nie"));
    // How long a connection attempt and a statement may take, in seconds.
    linia("limit_polaczenia_s", QString::number(u.limitPolaczeniaS));
    // Written in whole seconds, at least 1, and read back times 1000: 1500 ms is saved as 1 and
    // comes back as 1000 ms, and 500 ms is saved as 1 too.
    linia("limit_zapytania_s", QString::number(std::max(1, u.limitZapytaniaMs / 1000)));
    return f.commit();
}

// Example: host "serwer1", port 5432, database "rejestr", user "u1" gives "serwer PostgreSQL
// serwer1:5432, baza rejestr, użytkownik u1"; with a service set, only the service is named.
QString OpisUstawienRejestru(const UstawieniaRejestru& u) {
    if (u.rodzaj == RodzajBazy::SQLite)
        return QStringLiteral("plik %1").arg(QDir::toNativeSeparators(u.plik));
    if (!u.usluga.isEmpty())
        return QStringLiteral("serwer PostgreSQL, usługa %1").arg(u.usluga);
    QString t = QStringLiteral("serwer PostgreSQL %1").arg(u.host.isEmpty() ? QStringLiteral("(domyślny)")
                                                                            : u.host);
    // No port after a socket directory, or when the port is 0.
    if (!u.host.startsWith(QLatin1Char('/')) && u.port > 0)
        t += QStringLiteral(":%1").arg(u.port);
    if (!u.baza.isEmpty())
        t += QStringLiteral(", baza %1").arg(u.baza);
    if (!u.uzytkownik.isEmpty())
        t += QStringLiteral(", użytkownik %1").arg(u.uzytkownik);
    return t;
}

bool SerwerNaTymKomputerze(const UstawieniaRejestru& u) {
    if (u.rodzaj == RodzajBazy::SQLite)
        return true;
    // Without a host, libpq goes to the default Unix socket (or the service's host, which
    // cannot be known here).
    if (u.host.isEmpty())
        return u.usluga.isEmpty();
    // A host starting with '/' is a socket directory, and one starting with '@' is treated the
    // same way, as local.
    if (u.host.startsWith(QLatin1Char('/')) || u.host.startsWith(QLatin1Char('@')))
        return true;
    if (u.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Loopback addresses: 127.0.0.0/8 and ::1.
    static const QRegularExpression petla4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return petla4.match(u.host).hasMatch() || u.host == QLatin1String("::1") ||
           u.host == QLatin1String("[::1]");
}

// Empty for SQLite, and for a service with no host: then no sslmode is passed and the choice is
// left to libpq. Otherwise a local server gets prefer and a network one verify-full.
QString TrybSslDomyslny(const UstawieniaRejestru& u) {
    if (u.rodzaj == RodzajBazy::SQLite)
        return QString();
    if (!u.usluga.isEmpty() && u.host.isEmpty())
        return QString();
    return SerwerNaTymKomputerze(u) ? QStringLiteral("prefer") : QStringLiteral("verify-full");
}

QString TrybSslWUzyciu(const UstawieniaRejestru& u) {
    // An explicit mode always wins over the default.
    return u.trybSsl.isEmpty() ? TrybSslDomyslny(u) : u.trybSsl;
}

// True only for a network server whose mode in use is known and is not verify-full. Example:
// "serwer1" with no mode resolves to verify-full, giving false; with "require", true; a service
// with no host and no mode resolves to empty, giving false.
bool TrybSslSlaby(const UstawieniaRejestru& u) {
    if (u.rodzaj == RodzajBazy::SQLite || SerwerNaTymKomputerze(u))
        return false;
    const QString t = TrybSslWUzyciu(u);
    return !t.isEmpty() && t != QLatin1String("verify-full");
}

// --- The register's connection ----------------------------------------------------------------------

Rejestr::Rejestr()
    : nazwa_(QStringLiteral("rejestr-obiektow-%1").arg(licznikPolaczen.fetchAndAddRelaxed(1))) {}

Rejestr::~Rejestr() {
    // rozlacz also removes the named connection from Qt's registry, so the name is not left
    // behind.
    rozlacz();
}

QSqlDatabase Rejestr::baza() const {
    // Looks the connection up without opening it; if it was never added, the handle is invalid.
    return QSqlDatabase::database(nazwa_, false);
}

void Rejestr::rozlacz() {
    // The prepared statements go with the connection they were prepared on; a connection the
    // guard cut is closed first, so that their ends ask nothing of it.
    if (QSqlDatabase::contains(nazwa_)) {
        if (utraconePolaczenie_) {
            QSqlDatabase db = QSqlDatabase::database(nazwa_, false);
            db.close();
        }
        // The cached statements go while the connection is still registered; the handles in the
        // braces below are destroyed before removeDatabase, which expects no handle or query to
        // remain in use.
        zapytania_.clear();
        {
            QSqlDatabase db = QSqlDatabase::database(nazwa_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nazwa_);
    }
    // Runs even when nothing was connected, so the state always returns to the same starting
    // point, where polaczony() is false.
    zapytania_.clear();
    schemat_ = 0;
    tylkoDoOdczytu_ = false;
    szyfrowanie_ = Szyfrowanie::NieDotyczy;
    utraconePolaczenie_ = false;
}

bool Rejestr::polaczony() const {
    // schemat_ is set to 0 by connection errors and cut calls, so after either one this is false
    // until polacz succeeds again.
    return !utraconePolaczenie_ && QSqlDatabase::contains(nazwa_) && baza().isOpen() &&
           schemat_ > 0;
}

void Rejestr::ustawBlad(RodzajBledu r, const QString& tekst) {
    blad_.rodzaj = r;
    blad_.tekst = tekst;
}

// Classifies the error into one kind and message and always returns false, so callers can write
// return zBledu(...). The order matters: the read-only, history, duplicate, timeout and conflict
// tests come before the broad connection test.
bool Rejestr::zBledu(const QString& co, const QSqlError& e) {
    const QString kod = e.nativeErrorCode();
    const QString tekst = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    bool liczba = false;
    const int kodSqlite = kod.toInt(&liczba);
    // Appended to the read-only message, e.g. " dla u1", when the database user is known.
    const QString kto = uzytkownikBazy_.isEmpty() ? QString() : QStringLiteral(" dla %1").arg(uzytkownikBazy_);
    // PostgreSQL codes 42501 and 25006 are both reported as read-only; for SQLite, the low byte of
    // code 8 is kept, so extended codes built on it match as well.
    if ((pg() && (kod == QLatin1String("42501") || kod == QLatin1String("25006"))) ||
        (!pg() && liczba && (kodSqlite & 0xFF) == 8)) {
        ustawBlad(RodzajBledu::TylkoDoOdczytu,
                  zeSzczegolami(QStringLiteral("%1: rejestr obiektów jest tylko do odczytu%2, "
                                               "zmian nie zapisano")
                                    .arg(co, kto),
                                tekst));
        return false;
    }
    // The register's own rule (a trigger) that history is only added to.
    if (!pg() && tekst.contains(QLatin1String("tylko dopisywan"))) {
        ustawBlad(RodzajBledu::TylkoDoOdczytu,
                  zeSzczegolami(QStringLiteral("%1: historii w rejestrze nie można zmieniać").arg(co),
                                tekst));
        return false;
    }
    // For SQLite, 2067 (8·256+19) and 1555 (6·256+19) are extended codes built on 19; plain 19
    // counts as a duplicate only when the message mentions UNIQUE, and other failures with code 19
    // fall to the generic case.
    if ((pg() && kod == QLatin1String("23505")) ||
        (!pg() && liczba && (kodSqlite == 2067 || kodSqlite == 1555 ||
                             (kodSqlite == 19 && tekst.contains(QLatin1String("UNIQUE")))))) {
        ustawBlad(RodzajBledu::Duplikat,
                  zeSzczegolami(QStringLiteral("%1: taki wpis już jest w rejestrze obiektów").arg(co),
                                tekst));
        return false;
    }
    // The statement was ended on the server's side by the bound set as statement_timeout; the
    // message gives that bound in whole seconds, at least 1.
    if (pg() && kod == QLatin1String("57014")) {
        ustawBlad(RodzajBledu::Polaczenie,
                  zeSzczegolami(QStringLiteral("%1: rejestr obiektów (%2) nie odpowiedział w ciągu "
                                               "%3 s")
                                    .arg(co, OpisUstawienRejestru(ustawienia_))
                                    .arg(std::max(1, ustawienia_.limitZapytaniaMs / 1000)),
                                tekst));
        return false;
    }
    // Both codes are told as a clash with another writer, with a suggestion to retry.
    if (pg() && (kod == QLatin1String("40001") || kod == QLatin1String("40P01"))) {
        ustawBlad(RodzajBledu::Konflikt,
                  zeSzczegolami(QStringLiteral("%1: ktoś zmieniał to samo w tej chwili; spróbuj "
                                               "jeszcze raz")
                                    .arg(co),
                                tekst));
        return false;
    }
    // A server that is gone: the next call connects anew. (An SQLite file has no connection to
    // lose.)
    const bool polaczenie =
        pg() && (e.type() == QSqlError::ConnectionError || kod.startsWith(QLatin1String("08")) ||
                 kod.startsWith(QLatin1String("57P")) || kod.isEmpty());
    if (polaczenie) {
        const QString przyczyna = przyczynaPolaczenia(tekst, ustawienia_);
        ustawBlad(RodzajBledu::Polaczenie,
                  zeSzczegolami(QStringLiteral("Utracono połączenie z rejestrem obiektów (%1)%2")
                                    .arg(OpisUstawienRejestru(ustawienia_),
                                         przyczyna.isEmpty() ? QString() : QStringLiteral(": ") + przyczyna),
                                tekst));
        // Makes polaczony() false, so the caller connects anew.
        schemat_ = 0;
        return false;
    }
    ustawBlad(RodzajBledu::Inny,
              zeSzczegolami(QStringLiteral("%1: rejestr obiektów nie przyjął polecenia").arg(co),
                            tekst));
    return false;
}

bool Rejestr::zBledu(const QSqlQuery& q, const QString& co) {
    return zBledu(co, q.lastError());
}

void Rejestr::uzbroj() {
    // Only a PostgreSQL connection with an open socket is guarded; SQLite calls run unbounded
    // here.
    if (!pg())
        return;
    PGconn* p = polaczeniePg(baza());
    if (!p || PQsocket(p) < 0)
        return;
    // The guard and its thread are created on first use and kept for every later call.
    if (!straznik_)
        straznik_ = std::make_unique<StraznikZapytan>();
    straznik_->uzbroj(PQsocket(p), limitKlienta(ustawienia_));
}

void Rejestr::rozbroj() {
    // Once a call has been cut, the flag stays set until rozlacz, and every later call is refused
    // through przerwane.
    if (straznik_ && straznik_->rozbroj())
        utraconePolaczenie_ = true;
}

bool Rejestr::wykonaj(QSqlQuery& q, const QString& co) {
    // Counts every run; prepares are counted apart in przygotowanych_.
    ++wykonanych_;
    uzbroj();
    const bool ok = q.exec();
    rozbroj();
    // Checked before ok: a cut call is reported as the client's timeout whatever exec returned.
    if (utraconePolaczenie_)
        return przerwane(co);
    if (ok)
        return true;
    return zBledu(q, co);
}

// Example: a 30000 ms server bound gives a client bound of 36000 ms, shown as "36.0" s.
bool Rejestr::przerwane(const QString& co) {
    ustawBlad(RodzajBledu::Polaczenie,
              QStringLiteral("%1: rejestr obiektów (%2) nie odpowiedział w ciągu %3 s; połączenie "
                             "zostanie nawiązane od nowa")
                  .arg(co, OpisUstawienRejestru(ustawienia_))
                  .arg(QString::number(limitKlienta(ustawienia_) / 1000.0, 'f', 1)));
    schemat_ = 0;
    return false;
}

bool Rejestr::wykonaj(const QString& sql, const QVariantList& wartosci, const QString& co,
                      QSqlQuery** wynik) {
    if (wynik)
        *wynik = nullptr;
    // A connection the guard already cut is not used again: the call fails at once, without
    // reaching the server.
    if (utraconePolaczenie_)
        return przerwane(co);
    // Statements are cached by their exact SQL text; a text with no entry gives an empty pointer
    // and is prepared below.
    std::shared_ptr<QSqlQuery> q = zapytania_.value(sql);
    if (!q) {
        // Prepared on first use and kept: on a server, a round trip of its own, once.
        q = std::make_shared<QSqlQuery>(baza());
        q->setForwardOnly(true);
        ++przygotowanych_;
        uzbroj();
        const bool ok = q->prepare(sql);
        rozbroj();
        if (utraconePolaczenie_)
            return przerwane(co);
        if (!ok)
            return zBledu(*q, co);
        // Kept only after a successful prepare, so a text that fails is prepared again on its next
        // use.
        zapytania_.insert(sql, q);
    }
    // Bound by position on every call, which replaces the values from the last run of the same
    // cached statement.
    for (int i = 0; i < wartosci.size(); ++i)
        q->bindValue(i, wartosci[i]);
    if (!wykonaj(*q, co)) {
        // Releases the failed result so the cached statement can run again.
        q->finish();
        return false;
    }
    // The caller gets the cache's own query, positioned before its first row; it stays owned by
    // the cache, is valid until rozlacz clears it, and must be finished by the caller before the
    // same text runs again.
    if (wynik)
        *wynik = q.get();
    else
        q->finish();
    return true;
}

// Nullopt on error; an empty list when there is no row; otherwise the first kolumn values of the
// first row.
std::optional<QVariantList> Rejestr::pierwszyWiersz(const QString& sql, const QVariantList& wartosci,
                                                    const QString& co, int kolumn) {
    QSqlQuery* q = nullptr;
    if (!wykonaj(sql, wartosci, co, &q))
        return std::nullopt;
    Koniec k(*q);
    QVariantList wiersz;
    if (q->next())
        for (int i = 0; i < kolumn; ++i)
            wiersz << q->value(i);
    return wiersz;
}

// For text that is not prepared or cached, with the same guard and error handling; ok || zBledu
// gives true on success and false with blad_ set on failure.
bool Rejestr::wykonajSurowo(QSqlQuery& q, const QString& sql, const QString& co) {
    ++wykonanych_;
    uzbroj();
    const bool ok = q.exec(sql);
    rozbroj();
    if (utraconePolaczenie_)
        return przerwane(co);
    return ok || zBledu(q, co);
}

bool Rejestr::wykonajTekst(const QString& sql, const QString& co) {
    QSqlQuery q(baza());
    return wykonajSurowo(q, sql, co);
}

std::optional<QVariant> Rejestr::wartosc(const QString& sql, const QString& co) {
    QSqlQuery q(baza());
    q.setForwardOnly(true);
    if (!wykonajSurowo(q, sql, co))
        return std::nullopt;
    // An invalid QVariant when the statement returned no row.
    return q.next() ? q.value(0) : QVariant();
}

// Returns false with blad_ set when the transaction could not be started.
bool Rejestr::transakcja() {
    if (!pg())
        // Takes the write lock at once: two programs never both read and then both write.
        return wykonajTekst(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Początek transakcji"));
    return wykonajTekst(QStringLiteral("BEGIN"), QStringLiteral("Początek transakcji"));
}

bool Rejestr::zatwierdz() {
    return wykonajTekst(QStringLiteral("COMMIT"), QStringLiteral("Zatwierdzenie zmian"));
}

void Rejestr::wycofaj() {
    // Skipped on a cut or closed connection, where a rollback could only fail or wait.
    if (utraconePolaczenie_ || !baza().isOpen())
        return;
    // Saves the error that led to the rollback and restores it afterwards, so the caller sees that
    // error and not the rollback's own.
    const BladRejestru b = blad_;
    wykonajTekst(QStringLiteral("ROLLBACK"), QStringLiteral("Wycofanie zmian"));
    blad_ = b;
}

// Always tears down the old connection first. The settings are checked before the driver is
// touched, and every failure returns false with blad_ set and no connection left behind.
bool Rejestr::polacz(const UstawieniaRejestru& u, int doSchematu) {
    rozlacz();
    blad_ = {};
    ustawienia_ = u;
    uzytkownikBazy_.clear();
    identyfikator_.clear();
    if (!pg() && u.plik.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Nie podano pliku rejestru obiektów."));
        return false;
    }
    // The service and the TLS mode go into libpq's options unquoted, so only the characters
    // bezpiecznaOpcja allows are accepted.
    if (pg() && (!bezpiecznaOpcja(u.usluga) || !bezpiecznaOpcja(u.trybSsl))) {
        ustawBlad(RodzajBledu::Dane,
                  QStringLiteral("Nazwa usługi i tryb SSL mogą zawierać tylko litery, cyfry, "
                                 "kropki, podkreślenia i myślniki."));
        return false;
    }
    // The CA path is quoted later, which covers quotes and backslashes but not these two
    // characters.
    if (pg() && (u.certyfikatCa.contains(QLatin1Char(';')) || u.certyfikatCa.contains(QChar(u'\0')))) {
        ustawBlad(RodzajBledu::Dane,
                  QStringLiteral("Ścieżka certyfikatu CA nie może zawierać średnika: przenieś "
                                 "plik w inne miejsce."));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(pg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                nazwa_);
    // Invalid when Qt has no driver plugin for the chosen database.
    if (!db.isValid()) {
        ustawBlad(RodzajBledu::Polaczenie,
                  QStringLiteral("Brak sterownika bazy danych %1 (pakiet %2).")
                      .arg(pg() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                           pg() ? QStringLiteral("libqt6sql6-psql")
                                : QStringLiteral("libqt6sql6-sqlite")));
        return false;
    }
    if (pg()) {
        if (!u.host.isEmpty())
            db.setHostName(u.host);
        // Port 0: libpq's own (PGPORT, or 5432).
        if (u.usluga.isEmpty() && u.port > 0)
            db.setPort(u.port);
        if (!u.baza.isEmpty())
            db.setDatabaseName(u.baza);
        if (!u.uzytkownik.isEmpty())
            db.setUserName(u.uzytkownik);
        // Every statement is bounded by the server too; a transaction left open by a program
        // that froze holds nothing for long.
        QStringList ustawieniaSerwera{
            QStringLiteral("-c statement_timeout=%1").arg(std::max(100, u.limitZapytaniaMs)),
            QStringLiteral("-c client_min_messages=warning"),
            // Statements are prepared once for their round trip, and planned for their values
            // each time: a search's plan depends on how many sites its words hold.
            QStringLiteral("-c plan_cache_mode=force_custom_plan"),
            QStringLiteral("-c idle_in_transaction_session_timeout=%1")
                .arg(std::max(10000, 6 * u.limitZapytaniaMs))};
        if (u.tylkoOdczyt)
            ustawieniaSerwera << QStringLiteral("-c default_transaction_read_only=on");
        QStringList opcje{
            QStringLiteral("connect_timeout=%1").arg(std::max(2, u.limitPolaczeniaS)),
            QStringLiteral("application_name=diz256"),
            // A server that vanishes mid-answer is noticed within half a minute, and one whose
            // network drops what is sent within the statement's bound.
            QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=10"),
            QStringLiteral("keepalives_interval=5"), QStringLiteral("keepalives_count=3"),
            QStringLiteral("tcp_user_timeout=%1").arg(limitKlienta(u)),
            QStringLiteral("options=") + wCudzyslowie(ustawieniaSerwera.join(QLatin1Char(' ')))};
        if (!u.usluga.isEmpty())
            opcje << QStringLiteral("service=") + u.usluga;
        const QString tryb = TrybSslWUzyciu(u);
        if (!tryb.isEmpty())
            opcje << QStringLiteral("sslmode=") + tryb;
        // The authority's certificate is for the modes that check the server; given to the others,
        // libpq would check with it all the same.
        if (!u.certyfikatCa.isEmpty() && tryb.startsWith(QLatin1String("verify-")))
            opcje << QStringLiteral("sslrootcert=") + wCudzyslowie(u.certyfikatCa);
        // Joined with ';', the separator the driver splits its options on.
        db.setConnectOptions(opcje.join(QLatin1Char(';')));
    } else {
        // Creates the file's folder first; the busy timeout is limitPolaczeniaS in milliseconds,
        // at least 1000 (10 s gives 10000), and read-only mode adds the open flag.
        QDir().mkpath(QFileInfo(u.plik).absolutePath());
        db.setDatabaseName(u.plik);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(std::max(1000, u.limitPolaczeniaS * 1000))
                                 .arg(u.tylkoOdczyt ? QStringLiteral(";QSQLITE_OPEN_READONLY")
                                                    : QString()));
    }
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const QString tekst = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
        const QString przyczyna = pg() ? przyczynaPolaczenia(tekst, u) : QString();
        ustawBlad(RodzajBledu::Polaczenie,
                  QStringLiteral("Nie można połączyć się z rejestrem obiektów (%1)%2")
                      .arg(OpisUstawienRejestru(u),
                           przyczyna.isEmpty() ? QStringLiteral(":\n") + slowaSerwera(tekst)
                                               : QStringLiteral(": ") + zeSzczegolami(przyczyna, tekst)));
        db = QSqlDatabase(); // the handle goes before the connection does
        // Clears the registration and the cached state; blad_ survives because rozlacz does not
        // touch it.
        rozlacz();
        return false;
    }
    if (pg()) {
        PGconn* p = polaczeniePg(db);
        // The user libpq actually connected as, which may come from the service or the environment
        // rather than from the settings.
        uzytkownikBazy_ = p ? QString::fromUtf8(PQuser(p)) : u.uzytkownik;
        // TLS when libpq reports it in use; a socket host, '/' or '@', has no network to encrypt;
        // any other plain connection is Brak.
        if (p && PQsslInUse(p))
            szyfrowanie_ = Szyfrowanie::Tls;
        else if (p && PQhost(p) && (PQhost(p)[0] == '/' || PQhost(p)[0] == '@'))
            szyfrowanie_ = Szyfrowanie::NieDotyczy;
        else
            szyfrowanie_ = Szyfrowanie::Brak;
    } else {
        uzytkownikBazy_ = NazwaUzytkownika();
        szyfrowanie_ = Szyfrowanie::NieDotyczy;
        // WAL and foreign keys are switched on only for a writable file; the results of these
        // statements are not checked.
        if (!u.tylkoOdczyt) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
    }
    // Schema 0: the database as it is, for the setup step, which lays it out itself.
    if (doSchematu <= 0)
        return true;
    // The error is saved and restored around the teardown, so the caller sees why the schema or
    // state step failed.
    if (!migruj(doSchematu) || !odczytajStanPolaczenia()) {
        const BladRejestru b = blad_;
        db = QSqlDatabase();
        rozlacz();
        blad_ = b;
        return false;
    }
    return true;
}

bool Rejestr::odczytajStanPolaczenia() {
    // Whether the user may change the register, and which register it is.
    const QString sql =
        pg() ? QStringLiteral("SELECT has_table_privilege('obiekty', 'UPDATE') AND "
                              "has_table_privilege('wersje', 'INSERT'), %1 FROM schemat_rejestru")
                   .arg(schemat_ >= 3 ? QStringLiteral("identyfikator") : QStringLiteral("''"))
             : QStringLiteral("SELECT 1, %1 FROM schemat_rejestru")
                   .arg(schemat_ >= 3 ? QStringLiteral("identyfikator") : QStringLiteral("''"));
    QSqlQuery q(baza());
    if (!wykonajSurowo(q, sql, QStringLiteral("Odczyt stanu rejestru")))
        return false;
    // No row leaves tylkoDoOdczytu_ false and identyfikator_ empty, as rozlacz and polacz left
    // them.
    if (q.next()) {
        tylkoDoOdczytu_ = !q.value(0).toBool();
        identyfikator_ = q.value(1).toString();
    }
    // For SQLite, whether the file can be written decides, whatever the query returned.
    if (!pg())
        tylkoDoOdczytu_ = !QFileInfo(ustawienia_.plik).isWritable();
    // The read-only setting forces read-only whatever the server or the file allows.
    tylkoDoOdczytu_ = tylkoDoOdczytu_ || ustawienia_.tylkoOdczyt;
    return true;
}

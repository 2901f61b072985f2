/*
 * Keeps a register of sites, their control units ("centrale"), stored configuration snapshots
 * ("wersje") and journal events in either an SQLite file or a PostgreSQL server, through Qt SQL.
 * The free functions around it read and write the key=value settings file, export sites as CSV and
 * parse CSV back, fold text for searching and hash content. A Rejestr owns one named connection:
 * polacz opens it, brings the schema up to date with migruj and works out whether the user may
 * write. Each public call clears blad_, runs prepared statements and, on failure, records a typed
 * error through zBledu. Writes run between transakcja and zatwierdz (or wycofaj), and any change
 * to a site's text or its centrals recomputes its folded search column through odswiezSzukanie,
 * which szukaj then matches with LIKE.
 */
#include "sites/Rejestr.h"

#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "model/ZapisPliku.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringConverter>
#include <QVariant>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// Times are stored as UTC ISO text, so comparing the stored text, as ORDER BY czas and the exact
// czas = ? lookup in wersjaPoTransferze do, compares the times themselves.
QString tekstCzasu(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODate);
}

// Text that does not parse gives an invalid QDateTime, returned unchanged; czasCsv then writes an
// empty field for it.
QDateTime czasZTekstu(const QString& t) {
    QDateTime c = QDateTime::fromString(t, Qt::ISODate);
    return c.isValid() ? c.toUTC() : c;
}

// To the second, as the register keeps it.
QDateTime doSekundy(const QDateTime& t) {
    // Drops the milliseconds, so 12:00:05.900 becomes 12:00:05; a time kept in memory then equals
    // the one read back from the register, which the exact-time match in wersjaPoTransferze relies
    // on.
    const QDateTime u = t.toUTC();
    return QDateTime::fromSecsSinceEpoch(u.toSecsSinceEpoch(), Qt::UTC);
}

// PostgreSQL's text takes no NUL character; neither register keeps one, so both hold the same.
// Never a null string either: that would go to the database as NULL.
QString bezNul(QString s) {
    // Removes every NUL, wherever it is in the string, not only at the end.
    s.remove(QChar(u'\0'));
    return s.isNull() ? QStringLiteral("") : s;
}

// A value that goes into libpq's connection string unquoted (the driver passes its options as
// they are): a word of letters, digits and a few signs, so that it can never add a setting.
bool bezpiecznaOpcja(const QString& s) {
    // The * also accepts the empty string, so an unset service or SSL mode passes; polacz then
    // adds no option for it.
    static const QRegularExpression wzor(QStringLiteral("^[A-Za-z0-9_.\\-]*$"));
    return wzor.match(s).hasMatch();
}

// A LIKE pattern that matches the text anywhere, its own %, _ and \ taken literally.
QString wzorLike(const QString& slowo) {
    // The backslash is escaped first so the escapes added for % and _ are not doubled; for example
    // 50%_a becomes %50\%\_a%, which szukaj pairs with ESCAPE '\'.
    QString w = slowo;
    w.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    w.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    w.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + w + QLatin1Char('%');
}

// Shared by every Rejestr, so each instance gets its own QSqlDatabase connection name and two
// registers never close or reuse each other's connection.
QAtomicInt licznikPolaczen;

// The order here is the order obiektZWiersza reads by position; adding or moving a column means
// changing both.
constexpr const char* KolumnyObiektu =
    "id, kod, nazwa, adres, telefon, osoba, uwagi, utworzono, utworzyl, zmieniono, zmienil, "
    "wersja_wiersza";

// Reads columns 0 to 11 by position, as KolumnyObiektu lists them; stored times go through
// czasZTekstu, so unreadable ones come back invalid.
Obiekt obiektZWiersza(const QSqlQuery& q) {
    Obiekt o;
    o.id = q.value(0).toLongLong();
    o.kod = q.value(1).toString();
    o.nazwa = q.value(2).toString();
    o.adres = q.value(3).toString();
    o.telefon = q.value(4).toString();
    o.osoba = q.value(5).toString();
    o.uwagi = q.value(6).toString();
    o.utworzono = czasZTekstu(q.value(7).toString());
    o.utworzyl = q.value(8).toString();
    o.zmieniono = czasZTekstu(q.value(9).toString());
    o.zmienil = q.value(10).toString();
    o.wersjaWiersza = q.value(11).toLongLong();
    return o;
}

// Expects id, obiekt_id, numer, opis, polaczenie in that order, as both central SELECTs in this
// file ask for them.
Centrala centralaZWiersza(const QSqlQuery& q) {
    Centrala c;
    c.id = q.value(0).toLongLong();
    c.obiektId = q.value(1).toLongLong();
    c.numer = q.value(2).toString();
    c.opis = q.value(3).toString();
    c.polaczenie = q.value(4).toString();
    return c;
}

// Used for the lost-connection message in zBledu.
QString polaczenieOpis(const UstawieniaRejestru& u) {
    return OpisUstawienRejestru(u);
}

} // namespace

// These words are what the zrodlo column of wersje stores and what ZrodloZeSlowa maps back;
// changing one leaves old rows unreadable, and wersjaZWiersza then reads them as Zapis.
QString SlowoZrodla(ZrodloWersji z) {
    switch (z) {
    case ZrodloWersji::Nadawanie: return QStringLiteral("nadawanie");
    case ZrodloWersji::Odczyt: return QStringLiteral("odczyt");
    case ZrodloWersji::Nazwy: return QStringLiteral("nazwy");
    case ZrodloWersji::Zapis: return QStringLiteral("zapis");
    case ZrodloWersji::Import: return QStringLiteral("import");
    }
    // Reached only for a value outside the listed enumerators; the empty word matches none of them
    // on the way back.
    return QString();
}

// Tries every source in turn against SlowoZrodla; an unknown word gives nullopt.
std::optional<ZrodloWersji> ZrodloZeSlowa(const QString& slowo) {
    for (const ZrodloWersji z : {ZrodloWersji::Nadawanie, ZrodloWersji::Odczyt, ZrodloWersji::Nazwy,
                                 ZrodloWersji::Zapis, ZrodloWersji::Import})
        if (SlowoZrodla(z) == slowo)
            return z;
    return std::nullopt;
}

// User-facing labels only: they are never stored, so they can change freely.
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

// Folds text for searching: lower case, and diacritics stripped by decomposing each non-ASCII
// character and dropping its non-spacing marks. For example "Łódź" becomes "łódź", then ł is
// mapped by hand, ó and ź decompose to a letter plus an accent, and the result is "lodz". Both the
// stored search column and the query words go through it, so they match regardless of case or
// accents.
QString ZwinTekst(const QString& tekst) {
    QString wynik;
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
        // ASCII has nothing to decompose and is copied as it is.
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

// Sixty-four lowercase hex digits; stored as sha_ustawien and sha_nazw and compared as text in
// wersjaPoTransferze, so the case of the digits matters.
QString Sha256(const QByteArray& dane) {
    return QString::fromLatin1(QCryptographicHash::hash(dane, QCryptographicHash::Sha256).toHex());
}

// Prefers the passwd entry of the effective user, then the USER variable, and finally "uid N" so
// the author field is never empty.
QString NazwaUzytkownika() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString z = qEnvironmentVariable("USER");
    return z.isEmpty() ? QStringLiteral("uid %1").arg(geteuid()) : z;
}

// --- Settings -------------------------------------------------------------------------------

UstawieniaRejestru CzytajUstawieniaRejestru(const QString& sciezka, const QString& domyslnyPlik) {
    // Starts from the struct's defaults with the given file; a settings file that cannot be opened
    // returns exactly these.
    UstawieniaRejestru u;
    u.plik = domyslnyPlik;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return u;
    // Only the first 64 KiB is read; anything after it is ignored.
    const QByteArray dane = f.read(64 * 1024);
    for (const QByteArray& wiersz : dane.split('\n')) {
        const QString linia = QString::fromUtf8(wiersz).trimmed();
        const int rowna = linia.indexOf(QLatin1Char('='));
        // Skips comments, lines without '=' and lines whose '=' is the first character, which
        // would give an empty key. Unknown keys fall through all branches; a repeated key
        // overrides the earlier one.
        if (linia.startsWith(QLatin1Char('#')) || rowna <= 0)
            continue;
        const QString klucz = linia.left(rowna).trimmed();
        const QString wartosc = linia.mid(rowna + 1).trimmed();
        // Any value other than exactly "postgresql" selects SQLite.
        if (klucz == QLatin1String("rodzaj"))
            u.rodzaj = wartosc == QLatin1String("postgresql") ? RodzajBazy::PostgreSQL
                                                              : RodzajBazy::SQLite;
        else if (klucz == QLatin1String("plik") && !wartosc.isEmpty())
            u.plik = wartosc;
        else if (klucz == QLatin1String("host"))
            u.host = wartosc;
        else if (klucz == QLatin1String("port")) {
            // A port that is not a number or lies outside 1 to 65535 leaves the previous value in
            // place.
            bool ok = false;
            const int p = wartosc.toInt(&ok);
            if (ok && p > 0 && p < 65536)
                u.port = p;
        } else if (klucz == QLatin1String("baza"))
            u.baza = wartosc;
        else if (klucz == QLatin1String("uzytkownik"))
            u.uzytkownik = wartosc;
        else if (klucz == QLatin1String("usluga"))
            u.usluga = wartosc;
        else if (klucz == QLatin1String("sslmode"))
            u.trybSsl = wartosc;
        else if (klucz == QLatin1String("tylko_odczyt"))
            u.tylkoOdczyt = wartosc == QLatin1String("tak");
    }
    return u;
}

// Writes through QSaveFile, so the old file stays whole until commit succeeds; the keys are the
// ones CzytajUstawieniaRejestru reads. Values are trimmed on reading, so leading or trailing
// spaces do not survive a round trip.
bool ZapiszUstawieniaRejestru(const QString& sciezka, const UstawieniaRejestru& u) {
    QDir().mkpath(QFileInfo(sciezka).absolutePath());
    QSaveFile f(sciezka);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One line each: a value never holds a line end.
    auto linia = [&f](const char* klucz, QString wartosc) {
        wartosc.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        f.write(QByteArray(klucz) + '=' + wartosc.toUtf8() + '\n');
    };
    // Starts with '#', so reading it back skips this line.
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
    linia("tylko_odczyt", u.tylkoOdczyt ? QStringLiteral("tak") : QStringLiteral("nie"));
    // False leaves the previous file untouched.
    return f.commit();
}

// Builds the text shown in error messages. For host "db", port 5432, database "rej" and user "jan"
// it gives "serwer PostgreSQL db:5432, baza rej, użytkownik jan"; with a service set, only the
// service is named.
QString OpisUstawienRejestru(const UstawieniaRejestru& u) {
    if (u.rodzaj == RodzajBazy::SQLite)
        return QStringLiteral("plik %1").arg(QDir::toNativeSeparators(u.plik));
    if (!u.usluga.isEmpty())
        return QStringLiteral("serwer PostgreSQL, usługa %1").arg(u.usluga);
    QString t = QStringLiteral("serwer PostgreSQL %1").arg(u.host.isEmpty() ? QStringLiteral("(domyślny)")
                                                                            : u.host);
    // A host starting with '/' is a socket directory for libpq, so no port is shown for it.
    if (!u.host.startsWith(QLatin1Char('/')))
        t += QStringLiteral(":%1").arg(u.port);
    if (!u.baza.isEmpty())
        t += QStringLiteral(", baza %1").arg(u.baza);
    if (!u.uzytkownik.isEmpty())
        t += QStringLiteral(", użytkownik %1").arg(u.uzytkownik);
    return t;
}

// --- CSV ------------------------------------------------------------------------------------

namespace {

// A field as a spreadsheet takes it: quoted when it holds a separator, a quote or a line end;
// one that a spreadsheet would take for a formula (=, +, -, @) gets an apostrophe before it, and
// so does one that begins with an apostrophe, so that reading back takes exactly one off.
QString poleCsv(QString s) {
    // For example -5 becomes '-5, and 'x becomes ''x, so CzytajCsv's single strip restores both
    // exactly.
    if (!s.isEmpty() && (s[0] == u'=' || s[0] == u'+' || s[0] == u'-' || s[0] == u'@' ||
                         s[0] == u'\''))
        s.prepend(QLatin1Char('\''));
    // Inner quotes are doubled before wrapping, so a"b;c is written as "a""b;c".
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

// Written in local time to the second; an invalid time gives an empty field.
QString czasCsv(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

// Eleven columns per row, the site's centrals joined with ", " in one field. The byte-order mark
// and CRLF line ends make spreadsheets read the file as UTF-8 rows, and the last row also ends
// with CRLF.
QByteArray CsvObiektow(const QList<WierszObiektu>& obiekty) {
    QStringList linie;
    linie << QStringLiteral("Kod;Nazwa;Adres;Telefon;Osoba kontaktowa;Centrale;Uwagi;Utworzono;"
                            "Utworzył;Zmieniono;Zmienił");
    for (const WierszObiektu& w : obiekty) {
        const Obiekt& o = w.obiekt;
        QStringList pola{o.kod, o.nazwa, o.adres, o.telefon, o.osoba,
                         w.centrale.join(QStringLiteral(", ")), o.uwagi, czasCsv(o.utworzono),
                         o.utworzyl, czasCsv(o.zmieniono), o.zmienil};
        for (QString& p : pola)
            p = poleCsv(p);
        linie << pola.join(QLatin1Char(';'));
    }
    // The three bytes are the UTF-8 encoding of U+FEFF, which CzytajCsv removes again.
    return QByteArray("\xEF\xBB\xBF") + linie.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// Parses ';'-separated rows written by CsvObiektow. Inside quotes, a doubled quote is one quote
// and line ends stay in the field; outside quotes, CR, LF or CRLF ends a row. A quote found
// mid-field also switches quoting on, so a"b"c reads as abc.
QList<QStringList> CzytajCsv(const QByteArray& dane) {
    QString t = QString::fromUtf8(dane);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    QList<QStringList> wynik;
    QStringList wiersz;
    QString pole;
    bool wCudzyslowie = false, cokolwiek = false;
    // The apostrophe the export put before a field that a spreadsheet would take for a formula.
    auto koniecPola = [&] {
        // Strips only the apostrophe poleCsv adds, that is, one followed by =, +, -, @ or another
        // apostrophe, so ''x reads back as 'x and 'abc stays as it is. It runs after unquoting,
        // matching poleCsv, which adds the apostrophe before quoting.
        if (pole.size() >= 2 && pole[0] == u'\'' &&
            (pole[1] == u'=' || pole[1] == u'+' || pole[1] == u'-' || pole[1] == u'@' ||
             pole[1] == u'\''))
            pole.remove(0, 1);
        wiersz << pole;
        pole.clear();
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Marks that the current row has content; an empty line still ends as a row holding one
        // empty field.
        cokolwiek = true;
        if (wCudzyslowie) {
            if (c == u'"') {
                if (i + 1 < t.size() && t[i + 1] == u'"') {
                    pole += c;
                    ++i;
                } else
                    wCudzyslowie = false;
            } else
                pole += c;
        } else if (c == u'"') {
            wCudzyslowie = true;
        } else if (c == u';')
            koniecPola();
        else if (c == u'\r' || c == u'\n') {
            // CRLF is taken as a single row end, not as a row followed by an empty one.
            if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
            koniecPola();
            wynik << wiersz;
            wiersz.clear();
            cokolwiek = false;
        } else
            pole += c;
    }
    // A last row without a line end is still kept; a trailing line end adds no empty row because
    // cokolwiek was reset.
    if (cokolwiek) {
        koniecPola();
        wynik << wiersz;
    }
    return wynik;
}

// --- The register ---------------------------------------------------------------------------

Rejestr::Rejestr()
    : nazwa_(QStringLiteral("rejestr-obiektow-%1").arg(licznikPolaczen.fetchAndAddRelaxed(1))) {}

// Closes and removes the named connection, so nothing of this register stays in Qt's connection
// list.
Rejestr::~Rejestr() {
    rozlacz();
}

// Passing false returns the handle without opening it, so a closed or removed connection is never
// reopened behind polacz's back.
QSqlDatabase Rejestr::baza() const {
    return QSqlDatabase::database(nazwa_, false);
}

// The local handle lives only in the inner block, so it is gone before removeDatabase drops the
// connection. Resetting schemat_ makes polaczony() false until polacz succeeds again.
void Rejestr::rozlacz() {
    if (QSqlDatabase::contains(nazwa_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(nazwa_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nazwa_);
    }
    schemat_ = 0;
    tylkoDoOdczytu_ = false;
}

// schemat_ is zeroed by zBledu when the server is lost, so this turns false even while Qt still
// reports the connection open, and the caller reconnects.
bool Rejestr::polaczony() const {
    return QSqlDatabase::contains(nazwa_) && baza().isOpen() && schemat_ > 0;
}

void Rejestr::ustawBlad(RodzajBledu r, const QString& tekst) {
    blad_.rodzaj = r;
    blad_.tekst = tekst;
}

// Always returns false, so callers can write return zBledu(...). It sorts the error into
// read-only, duplicate, lost connection or other, in that order, and uses the database's own text
// when there is any, otherwise the driver's.
bool Rejestr::zBledu(const QString& co, const QSqlError& e) {
    const QString kod = e.nativeErrorCode();
    const bool pg = ustawienia_.rodzaj == RodzajBazy::PostgreSQL;
    const QString tekst = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    bool liczba = false;
    const int kodSqlite = kod.toInt(&liczba);
    // Masking with 0xFF compares only the low byte, where SQLite keeps the primary result code, so
    // the extended codes built on it match too.
    if ((pg && (kod == QLatin1String("42501") || kod == QLatin1String("25006"))) || (!pg && liczba && (kodSqlite & 0xFF) == 8)) {
        ustawBlad(RodzajBledu::TylkoDoOdczytu,
                  QStringLiteral("Rejestr obiektów jest tylko do odczytu: zmian nie zapisano."));
        return false;
    }
    // SQLite duplicates are recognised as extended codes or as the plain code 19 whose text names
    // UNIQUE, whichever form the driver reports.
    if ((pg && kod == QLatin1String("23505")) ||
        (!pg && liczba && (kodSqlite == 2067 || kodSqlite == 1555 ||
                           (kodSqlite == 19 && tekst.contains(QLatin1String("UNIQUE")))))) {
        ustawBlad(RodzajBledu::Duplikat,
                  QStringLiteral("%1: taki wpis już jest w rejestrze obiektów.").arg(co));
        return false;
    }
    // A server that is gone: the next call connects anew.
    // (An SQLite file has no connection to lose.)
    const bool polaczenie =
        pg && (e.type() == QSqlError::ConnectionError || kod.startsWith(QLatin1String("08")) ||
               kod.startsWith(QLatin1String("57P")) || kod.isEmpty());
    if (polaczenie) {
        ustawBlad(RodzajBledu::Polaczenie,
                  QStringLiteral("Utracono połączenie z rejestrem obiektów (%1): %2")
                      .arg(polaczenieOpis(ustawienia_), tekst.trimmed()));
        // Makes polaczony() false, so the next call connects anew.
        schemat_ = 0;
        return false;
    }
    ustawBlad(RodzajBledu::Inny,
              QStringLiteral("%1: błąd rejestru obiektów: %2").arg(co, tekst.trimmed()));
    return false;
}

bool Rejestr::zBledu(const QSqlQuery& q, const QString& co) {
    return zBledu(co, q.lastError());
}

// Runs an already prepared and bound query; on failure the error goes through zBledu and false is
// returned.
bool Rejestr::wykonaj(QSqlQuery& q, const QString& co) {
    if (q.exec())
        return true;
    return zBledu(q, co);
}

// Both branches report a failure through zBledu, so blad_ says why the transaction could not
// start. On SQLite, IMMEDIATE makes the wait for a busy file happen here, within the busy timeout
// set in polacz, rather than at the first write.
bool Rejestr::transakcja() {
    QSqlDatabase db = baza();
    if (ustawienia_.rodzaj == RodzajBazy::SQLite) {
        // Takes the write lock at once: two programs never both read and then both write.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return zBledu(q, QStringLiteral("Początek transakcji"));
        return true;
    }
    if (!db.transaction())
        return zBledu(QStringLiteral("Początek transakcji"), db.lastError());
    return true;
}

bool Rejestr::zatwierdz() {
    QSqlDatabase db = baza();
    // A transaction begun with a plain statement on SQLite is ended with one too, matching
    // transakcja.
    if (ustawienia_.rodzaj == RodzajBazy::SQLite) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT")))
            return zBledu(q, QStringLiteral("Zatwierdzenie zmian"));
        return true;
    }
    if (!db.commit())
        return zBledu(QStringLiteral("Zatwierdzenie zmian"), db.lastError());
    return true;
}

// Errors of the rollback itself are not reported, so blad_ keeps the error that led to it.
void Rejestr::wycofaj() {
    QSqlDatabase db = baza();
    if (ustawienia_.rodzaj == RodzajBazy::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
    } else
        db.rollback();
}

// Drops any previous connection first, and stores the settings before anything else because zBledu
// reads the database kind from ustawienia_. doSchematu is the schema version migruj must reach
// before the register is usable.
bool Rejestr::polacz(const UstawieniaRejestru& u, int doSchematu) {
    rozlacz();
    blad_ = {};
    ustawienia_ = u;
    const bool pg = u.rodzaj == RodzajBazy::PostgreSQL;
    if (!pg && u.plik.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Nie podano pliku rejestru obiektów."));
        return false;
    }
    // Checked before any connection is made, since these two values go into the option string as
    // they are.
    if (pg && (!bezpiecznaOpcja(u.usluga) || !bezpiecznaOpcja(u.trybSsl))) {
        ustawBlad(RodzajBledu::Dane,
                  QStringLiteral("Nazwa usługi i tryb SSL mogą zawierać tylko litery, cyfry, "
                                 "kropki, podkreślenia i myślniki."));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                nazwa_);
    // An invalid handle means Qt has no driver plugin of that kind.
    if (!db.isValid()) {
        ustawBlad(RodzajBledu::Polaczenie,
                  QStringLiteral("Brak sterownika bazy danych %1 (pakiet %2).")
                      .arg(pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"),
                           pg ? QStringLiteral("libqt6sql6-psql")
                              : QStringLiteral("libqt6sql6-sqlite")));
        return false;
    }
    if (pg) {
        if (!u.host.isEmpty())
            db.setHostName(u.host);
        // With a service, the port is left to the service definition.
        if (u.usluga.isEmpty())
            db.setPort(u.port);
        if (!u.baza.isEmpty())
            db.setDatabaseName(u.baza);
        if (!u.uzytkownik.isEmpty())
            db.setUserName(u.uzytkownik);
        // The connect timeout is at least 2 seconds, even when limitPolaczeniaS is 0. The
        // keepalive values give 10 s idle plus 3 probes 5 s apart, about 25 s before a silent
        // server is dropped. The options are joined with ';', as setConnectOptions takes them.
        QStringList opcje{
            QStringLiteral("connect_timeout=%1").arg(std::max(2, u.limitPolaczeniaS)),
            QStringLiteral("application_name=diz256"),
            // A server that vanishes mid-answer is noticed within half a minute.
            QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=10"),
            QStringLiteral("keepalives_interval=5"), QStringLiteral("keepalives_count=3")};
        if (!u.usluga.isEmpty())
            opcje << QStringLiteral("service=") + u.usluga;
        if (!u.trybSsl.isEmpty())
            opcje << QStringLiteral("sslmode=") + u.trybSsl;
        // The server itself then refuses writes, whatever the client tries.
        if (u.tylkoOdczyt)
            opcje << QStringLiteral("options=-cdefault_transaction_read_only=on");
        db.setConnectOptions(opcje.join(QLatin1Char(';')));
    } else {
        // The directory is created so SQLite can create a new file there. The busy timeout is in
        // milliseconds: 5 seconds gives QSQLITE_BUSY_TIMEOUT=5000, plus ;QSQLITE_OPEN_READONLY
        // when read-only. Here no minimum applies, so 0 means no waiting.
        QDir().mkpath(QFileInfo(u.plik).absolutePath());
        db.setDatabaseName(u.plik);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                 .arg(u.limitPolaczeniaS * 1000)
                                 .arg(u.tylkoOdczyt ? QStringLiteral(";QSQLITE_OPEN_READONLY")
                                                    : QString()));
    }
    if (!db.open()) {
        const QSqlError e = db.lastError();
        ustawBlad(RodzajBledu::Polaczenie,
                  QStringLiteral("Nie można połączyć się z rejestrem obiektów (%1):\n%2")
                      .arg(OpisUstawienRejestru(u),
                           (e.databaseText().isEmpty() ? e.driverText() : e.databaseText())
                               .trimmed()));
        db = QSqlDatabase(); // the handle goes before the connection does
        rozlacz();
        return false;
    }
    // Only on a writable SQLite file, and failures are ignored. Foreign keys are a per-connection
    // setting in SQLite, so they must be set on every open for the REFERENCES clauses to be
    // enforced. WAL lets readers go on while another program writes.
    if (!pg && !u.tylkoOdczyt) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    // The migration's error is kept across the teardown and handed back to the caller.
    if (!migruj(doSchematu)) {
        const BladRejestru b = blad_;
        db = QSqlDatabase();
        rozlacz();
        blad_ = b;
        return false;
    }
    // Whether the user may change the register.
    if (pg) {
        // If the privilege query fails, the flag stays false as rozlacz left it; writes then fail
        // later with their own errors.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT has_table_privilege('obiekty', 'UPDATE') AND "
                                  "has_table_privilege('wersje', 'INSERT')")) &&
            q.next())
            tylkoDoOdczytu_ = !q.value(0).toBool();
    } else {
        const QFileInfo plik(u.plik);
        tylkoDoOdczytu_ = !plik.isWritable();
    }
    // A read-only setting wins over any privilege the user has.
    tylkoDoOdczytu_ = tylkoDoOdczytu_ || u.tylkoOdczyt;
    return true;
}

namespace {

// One schema step: migruj runs its statements in order and then records wersja as the register's
// version.
struct Migracja {
    int wersja;
    QStringList polecenia; // {ID} and {BIN} stand for the dialect's words
};

// Steps must stay in ascending version order, since migruj records each version in turn. Version 1
// inserts the starting row 0 that each later step updates, and version 2 adds the search column
// that odswiezSzukanie fills and szukaj reads.
const QList<Migracja>& migracje() {
    static const QList<Migracja> m{
        {1,
         {QStringLiteral("CREATE TABLE schemat_rejestru (wersja INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO schemat_rejestru (wersja) VALUES (0)"),
          QStringLiteral(
              "CREATE TABLE obiekty (id {ID}, kod TEXT NOT NULL UNIQUE, "
              "nazwa TEXT NOT NULL DEFAULT '', adres TEXT NOT NULL DEFAULT '', "
              "telefon TEXT NOT NULL DEFAULT '', osoba TEXT NOT NULL DEFAULT '', "
              "uwagi TEXT NOT NULL DEFAULT '', utworzono TEXT NOT NULL, utworzyl TEXT NOT NULL, "
              "zmieniono TEXT NOT NULL, zmienil TEXT NOT NULL, "
              "wersja_wiersza BIGINT NOT NULL DEFAULT 1)"),
          QStringLiteral("CREATE TABLE centrale (id {ID}, "
                         "obiekt_id BIGINT NOT NULL REFERENCES obiekty(id), "
                         "numer TEXT NOT NULL UNIQUE, opis TEXT NOT NULL DEFAULT '', "
                         "polaczenie TEXT NOT NULL DEFAULT '')"),
          QStringLiteral("CREATE INDEX centrale_obiektu ON centrale (obiekt_id)"),
          QStringLiteral("CREATE TABLE wersje (id {ID}, "
                         "centrala_id BIGINT NOT NULL REFERENCES centrale(id), "
                         "zrodlo TEXT NOT NULL, autor TEXT NOT NULL, czas TEXT NOT NULL, "
                         "komentarz TEXT NOT NULL DEFAULT '', ustawienia {BIN} NOT NULL, "
                         "nazwy {BIN} NOT NULL, sha_ustawien TEXT NOT NULL, "
                         "sha_nazw TEXT NOT NULL)"),
          QStringLiteral("CREATE INDEX wersje_centrali ON wersje (centrala_id, czas)")}},
        {2,
         {QStringLiteral("ALTER TABLE obiekty ADD COLUMN szukaj TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("CREATE TABLE zdarzenia (id {ID}, "
                         "centrala_id BIGINT NOT NULL REFERENCES centrale(id), "
                         "czas TEXT NOT NULL, operacja TEXT NOT NULL, wynik TEXT NOT NULL, "
                         "czas_trwania_ms BIGINT NOT NULL DEFAULT 0, "
                         "klucz TEXT NOT NULL UNIQUE)"),
          QStringLiteral("CREATE INDEX zdarzenia_centrali ON zdarzenia (centrala_id, czas)")}},
    };
    return m;
}

} // namespace

// Reads the stored version, refuses a register newer than NajnowszySchemat, and returns at once
// when it is already at or above doSchematu. Otherwise it applies every step above the stored
// version up to doSchematu in one transaction. For example, stored 1 with doSchematu 2 runs only
// step 2, fills the search text, sets the version to 2 and commits, leaving schemat_ at 2.
bool Rejestr::migruj(int doSchematu) {
    QSqlDatabase db = baza();
    const bool pg = ustawienia_.rodzaj == RodzajBazy::PostgreSQL;
    auto odczytajWersje = [&](int& wersja) {
        wersja = 0;
        // A register without the version table, for example a new empty file, counts as version 0.
        if (!db.tables().contains(QStringLiteral("schemat_rejestru")))
            return true;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT MAX(wersja) FROM schemat_rejestru")))
            return zBledu(q, QStringLiteral("Odczyt wersji rejestru"));
        // An empty table or a NULL maximum also gives 0.
        wersja = q.next() ? q.value(0).toInt() : 0;
        return true;
    };
    int wersja = 0;
    if (!odczytajWersje(wersja))
        return false;
    auto nowsza = [&](int w) {
        ustawBlad(RodzajBledu::NowszaBaza,
                  QStringLiteral("Rejestr obiektów (%1) ma układ w wersji %2, nowszej niż ta, "
                                 "którą zna ten program (%3). Zaktualizuj program; rejestru nie "
                                 "zmieniono.")
                      .arg(OpisUstawienRejestru(ustawienia_))
                      .arg(w)
                      .arg(NajnowszySchemat));
        return false;
    };
    if (wersja > NajnowszySchemat)
        return nowsza(wersja);
    if (wersja >= doSchematu) {
        schemat_ = wersja;
        return true;
    }
    // The schema changes and the version row change together, so a failed step leaves the register
    // at its earlier version. On SQLite the write lock taken by transakcja already keeps a second
    // program out.
    if (!transakcja())
        return false;
    if (pg) {
        // Two programs connecting at once: one migrates, the other waits and finds it done.
        QSqlQuery blokada(db);
        // A transaction-scoped advisory lock on a fixed key shared by every instance of the
        // program; it is released by the commit or rollback.
        if (!blokada.exec(QStringLiteral("SELECT pg_advisory_xact_lock(256256001)"))) {
            zBledu(blokada, QStringLiteral("Aktualizacja rejestru"));
            wycofaj();
            return false;
        }
    }
    // Read again under the lock, since another program may have migrated while this one waited.
    if (!odczytajWersje(wersja)) {
        wycofaj();
        return false;
    }
    if (wersja > NajnowszySchemat) {
        wycofaj();
        return nowsza(wersja);
    }
    for (const Migracja& m : migracje()) {
        if (m.wersja <= wersja || m.wersja > doSchematu)
            continue;
        // Each statement is copied, so the shared step list keeps its placeholders for the next
        // connection.
        for (QString polecenie : m.polecenia) {
            polecenie.replace(QLatin1String("{ID}"),
                              pg ? QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                 : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
            polecenie.replace(QLatin1String("{BIN}"), pg ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
            QSqlQuery q(db);
            if (!q.exec(polecenie)) {
                zBledu(q, QStringLiteral("Aktualizacja rejestru do wersji %1").arg(m.wersja));
                wycofaj();
                // Rewrites a read-only refusal so it says that someone allowed to write must do
                // the update.
                if (blad_.rodzaj == RodzajBledu::TylkoDoOdczytu)
                    ustawBlad(RodzajBledu::TylkoDoOdczytu,
                              QStringLiteral("Rejestr obiektów (%1) trzeba zaktualizować do "
                                             "wersji %2, a ten użytkownik może go tylko czytać "
                                             "(tylko do odczytu). Niech zrobi to osoba z prawem "
                                             "zapisu.")
                                  .arg(OpisUstawienRejestru(ustawienia_))
                                  .arg(m.wersja));
                return false;
            }
        }
        // The new search column starts empty, so every existing site gets its text computed here.
        // The ids are read into a list first so the SELECT is finished before the UPDATEs run, and
        // schemat_ is 0 again if any of them fails.
        if (m.wersja == 2) {
            // The search text of every site there is.
            QSqlQuery ids(db);
            QList<qint64> lista;
            if (!ids.exec(QStringLiteral("SELECT id FROM obiekty"))) {
                zBledu(ids, QStringLiteral("Aktualizacja rejestru do wersji 2"));
                wycofaj();
                return false;
            }
            while (ids.next())
                lista << ids.value(0).toLongLong();
            schemat_ = 2;
            for (const qint64 id : lista)
                if (!odswiezSzukanie(id)) {
                    wycofaj();
                    schemat_ = 0;
                    return false;
                }
        }
        // Sets the single row of schemat_rejestru; if this fails, the rollback also undoes every
        // earlier step of this run.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE schemat_rejestru SET wersja = ?"));
        q.addBindValue(m.wersja);
        if (!wykonaj(q, QStringLiteral("Aktualizacja rejestru"))) {
            wycofaj();
            return false;
        }
        wersja = m.wersja;
    }
    // On a failed commit schemat_ stays 0 from rozlacz, so the register counts as not connected.
    if (!zatwierdz())
        return false;
    schemat_ = wersja;
    return true;
}

// Joins the site's code, name, address, notes, phone and contact and the numbers of all its
// centrals with line ends, folds them with ZwinTekst and stores the result. Query words never hold
// white space, so the '\n' between parts keeps a word from matching across two fields. A missing
// site is not an error. Callers run it inside their own transaction, so the text changes together
// with the data.
bool Rejestr::odswiezSzukanie(qint64 obiektId) {
    QSqlDatabase db = baza();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT kod, nazwa, adres, uwagi, telefon, osoba FROM obiekty WHERE id = ?"));
    q.addBindValue(obiektId);
    if (!wykonaj(q, QStringLiteral("Odczyt obiektu")))
        return false;
    if (!q.next())
        return true;
    QStringList czesci;
    for (int i = 0; i < 6; ++i)
        czesci << q.value(i).toString();
    QSqlQuery c(db);
    c.prepare(QStringLiteral("SELECT numer FROM centrale WHERE obiekt_id = ?"));
    c.addBindValue(obiektId);
    if (!wykonaj(c, QStringLiteral("Odczyt central obiektu")))
        return false;
    while (c.next())
        czesci << c.value(0).toString();
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE obiekty SET szukaj = ? WHERE id = ?"));
    u.addBindValue(ZwinTekst(czesci.join(QLatin1Char('\n'))));
    u.addBindValue(obiektId);
    return wykonaj(u, QStringLiteral("Zapis obiektu"));
}

// Every word must occur somewhere in the search text. For example "Łódź  ul" gives the words lodz
// and ul, so the query is szukaj LIKE '%lodz%' ESCAPE '\' AND szukaj LIKE '%ul%'. Empty text adds
// no WHERE and lists the first sites by code. Sites come sorted by kod, at most najwiecej of them
// (never fewer than 1), and each carries its central numbers in numeric-text order. A failure
// gives nullopt with blad_ set.
std::optional<QList<WierszObiektu>> Rejestr::szukaj(const QString& tekst, int najwiecej) {
    blad_ = {};
    QSqlDatabase db = baza();
    const QStringList slowa =
        ZwinTekst(bezNul(tekst)).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Binding order is one pattern per word, then the limit, matching the order of the
    // placeholders.
    QString sql = QStringLiteral("SELECT %1 FROM obiekty").arg(QLatin1String(KolumnyObiektu));
    QStringList warunki;
    for (int i = 0; i < slowa.size(); ++i)
        warunki << QStringLiteral("szukaj LIKE ? ESCAPE '\\'");
    if (!warunki.isEmpty())
        sql += QStringLiteral(" WHERE ") + warunki.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY kod LIMIT ?");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QString& s : slowa)
        q.addBindValue(wzorLike(s));
    q.addBindValue(std::max(1, najwiecej));
    if (!wykonaj(q, QStringLiteral("Szukanie obiektów")))
        return std::nullopt;
    QList<WierszObiektu> wynik;
    // Maps a site id to its index in wynik, so each central found is added to the right row.
    QHash<qint64, int> gdzie;
    while (q.next()) {
        WierszObiektu w;
        w.obiekt = obiektZWiersza(q);
        gdzie.insert(w.obiekt.id, int(wynik.size()));
        wynik << w;
    }
    if (wynik.isEmpty())
        return wynik;
    // The centrals of the sites found, in one statement.
    QStringList znaki;
    for (int i = 0; i < wynik.size(); ++i)
        znaki << QStringLiteral("?");
    QSqlQuery c(db);
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT obiekt_id, numer FROM centrale WHERE obiekt_id IN (%1) "
                             "ORDER BY numer")
                  .arg(znaki.join(QLatin1Char(','))));
    for (const WierszObiektu& w : wynik)
        c.addBindValue(w.obiekt.id);
    if (!wykonaj(c, QStringLiteral("Szukanie obiektów")))
        return std::nullopt;
    while (c.next()) {
        const auto it = gdzie.constFind(c.value(0).toLongLong());
        // Rows arrive ordered by numer, so appending keeps each site's list in that order.
        if (it != gdzie.constEnd() && *it >= 0 && *it < wynik.size())
            wynik[*it].centrale << c.value(1).toString();
    }
    return wynik;
}

// A missing row is reported as NieZnaleziono, which zapiszObiekt turns into a conflict message.
std::optional<Obiekt> Rejestr::obiekt(qint64 id) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT %1 FROM obiekty WHERE id = ?").arg(QLatin1String(KolumnyObiektu)));
    q.addBindValue(id);
    if (!wykonaj(q, QStringLiteral("Odczyt obiektu")))
        return std::nullopt;
    if (!q.next()) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("Tego obiektu nie ma już w rejestrze (usunięty?)."));
        return std::nullopt;
    }
    return obiektZWiersza(q);
}

// The code is cleaned exactly as dodajObiekt stores it, so spaces or NULs around it still find the
// site.
std::optional<Obiekt> Rejestr::obiektOKodzie(const QString& kod) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT %1 FROM obiekty WHERE kod = ?").arg(QLatin1String(KolumnyObiektu)));
    q.addBindValue(bezNul(kod).trimmed());
    if (!wykonaj(q, QStringLiteral("Odczyt obiektu")))
        return std::nullopt;
    if (!q.next()) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("W rejestrze nie ma obiektu o kodzie \u201e%1\u201d.").arg(kod.trimmed()));
        return std::nullopt;
    }
    return obiektZWiersza(q);
}

// Normalises the code, refuses an empty one, and inserts inside a transaction after checking for
// an existing code, so the user gets a message that names it. The UNIQUE constraint still catches
// a code that appears between the check and the insert; zBledu reports it as a duplicate. On
// success o mirrors the stored row: the new id, cleaned texts, creation and change times to the
// second, and row version 1. On failure only o.kod has been changed.
bool Rejestr::dodajObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz) {
    blad_ = {};
    o.kod = bezNul(o.kod).trimmed();
    if (o.kod.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Obiekt musi mieć kod."));
        return false;
    }
    if (!transakcja())
        return false;
    QSqlDatabase db = baza();
    QSqlQuery jest(db);
    jest.prepare(QStringLiteral("SELECT id FROM obiekty WHERE kod = ?"));
    jest.addBindValue(o.kod);
    if (!wykonaj(jest, QStringLiteral("Dodanie obiektu"))) {
        wycofaj();
        return false;
    }
    if (jest.next()) {
        wycofaj();
        ustawBlad(RodzajBledu::Duplikat,
                  QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze.").arg(o.kod));
        return false;
    }
    // Truncated to the second, so what o holds afterwards equals what a later read returns.
    const QDateTime chwila = doSekundy(teraz);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO obiekty (kod, nazwa, adres, telefon, osoba, uwagi, "
                             "utworzono, utworzyl, zmieniono, zmienil, wersja_wiersza) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) RETURNING id"));
    for (const QString& s : {o.kod, bezNul(o.nazwa), bezNul(o.adres), bezNul(o.telefon),
                             bezNul(o.osoba), bezNul(o.uwagi), tekstCzasu(chwila), bezNul(autor),
                             tekstCzasu(chwila), bezNul(autor)})
        q.addBindValue(s);
    if (!wykonaj(q, QStringLiteral("Dodanie obiektu")) || !q.next()) {
        // The insert ran but gave no row; without this the caller would see a failure with no
        // error set.
        if (blad_.rodzaj == RodzajBledu::Brak)
            ustawBlad(RodzajBledu::Inny, QStringLiteral("Dodanie obiektu nie dało numeru."));
        wycofaj();
        return false;
    }
    const qint64 id = q.value(0).toLongLong();
    // Releases the insert's result before odswiezSzukanie runs more statements on the same
    // connection.
    q.finish();
    if (!odswiezSzukanie(id) || !zatwierdz()) {
        wycofaj();
        return false;
    }
    o.id = id;
    o.nazwa = bezNul(o.nazwa);
    o.adres = bezNul(o.adres);
    o.telefon = bezNul(o.telefon);
    o.osoba = bezNul(o.osoba);
    o.uwagi = bezNul(o.uwagi);
    o.utworzono = o.zmieniono = chwila;
    o.utworzyl = o.zmienil = bezNul(autor);
    o.wersjaWiersza = 1;
    return true;
}

// Optimistic locking: the UPDATE only matches while wersja_wiersza still has the value o was read
// with, and it raises that value by one. For example, o read at version 3 while another user
// already saved version 4 matches no row, so nothing is written and the conflict names who made
// the change and when. A duplicate code is reported with the code itself.
bool Rejestr::zapiszObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz) {
    blad_ = {};
    o.kod = bezNul(o.kod).trimmed();
    if (o.kod.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Obiekt musi mieć kod."));
        return false;
    }
    if (!transakcja())
        return false;
    QSqlDatabase db = baza();
    const QDateTime chwila = doSekundy(teraz);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE obiekty SET kod = ?, nazwa = ?, adres = ?, telefon = ?, "
                             "osoba = ?, uwagi = ?, zmieniono = ?, zmienil = ?, "
                             "wersja_wiersza = wersja_wiersza + 1 "
                             "WHERE id = ? AND wersja_wiersza = ?"));
    for (const QString& s : {o.kod, bezNul(o.nazwa), bezNul(o.adres), bezNul(o.telefon),
                             bezNul(o.osoba), bezNul(o.uwagi), tekstCzasu(chwila), bezNul(autor)})
        q.addBindValue(s);
    q.addBindValue(o.id);
    q.addBindValue(o.wersjaWiersza);
    if (!wykonaj(q, QStringLiteral("Zapis obiektu \u201e%1\u201d").arg(o.kod))) {
        wycofaj();
        if (blad_.rodzaj == RodzajBledu::Duplikat)
            ustawBlad(RodzajBledu::Duplikat,
                      QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze.").arg(o.kod));
        return false;
    }
    // Zero rows means the site was changed or deleted after o was read.
    if (q.numRowsAffected() != 1) {
        wycofaj();
        // Who was first, and when.
        const std::optional<Obiekt> teraz_ = obiekt(o.id);
        if (!teraz_) {
            // A deleted site becomes a conflict; any other read failure keeps its own error.
            if (blad_.rodzaj == RodzajBledu::NieZnaleziono)
                ustawBlad(RodzajBledu::Konflikt,
                          QStringLiteral("Obiektu \u201e%1\u201d nie ma już w rejestrze: zmian "
                                         "nie zapisano.")
                              .arg(o.kod));
            return false;
        }
        ustawBlad(RodzajBledu::Konflikt,
                  QStringLiteral("Obiekt \u201e%1\u201d zmienił(a) %2 %3, po tym jak go tu "
                                 "otwarto. Zmian nie zapisano, by nie zastąpić cudzych: wczytaj "
                                 "obiekt ponownie.")
                      .arg(teraz_->kod, teraz_->zmienil,
                           teraz_->zmieniono.toLocalTime().toString(
                               QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        return false;
    }
    if (!odswiezSzukanie(o.id) || !zatwierdz()) {
        wycofaj();
        return false;
    }
    // Raising the local version to the stored one lets the caller save the same o again without a
    // false conflict.
    o.nazwa = bezNul(o.nazwa);
    o.adres = bezNul(o.adres);
    o.telefon = bezNul(o.telefon);
    o.osoba = bezNul(o.osoba);
    o.uwagi = bezNul(o.uwagi);
    o.zmieniono = chwila;
    o.zmienil = bezNul(autor);
    ++o.wersjaWiersza;
    return true;
}

// Centrals ordered by number; a site with none, or an unknown id, gives an empty list rather than
// an error.
std::optional<QList<Centrala>> Rejestr::centraleObiektu(qint64 obiektId) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT id, obiekt_id, numer, opis, polaczenie FROM centrale "
                             "WHERE obiekt_id = ? ORDER BY numer"));
    q.addBindValue(obiektId);
    if (!wykonaj(q, QStringLiteral("Odczyt central")))
        return std::nullopt;
    QList<Centrala> wynik;
    while (q.next())
        wynik << centralaZWiersza(q);
    return wynik;
}

// Looks up by the trimmed number. NieZnaleziono lets wersjaPoTransferze and importujHistorie tell
// a central that is not registered from a failed query.
std::optional<Centrala> Rejestr::centrala(const QString& numer) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT id, obiekt_id, numer, opis, polaczenie FROM centrale "
                             "WHERE numer = ?"));
    q.addBindValue(bezNul(numer).trimmed());
    if (!wykonaj(q, QStringLiteral("Odczyt centrali")))
        return std::nullopt;
    if (!q.next()) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("Centrali nr %1 nie ma w rejestrze obiektów.").arg(numer.trimmed()));
        return std::nullopt;
    }
    return centralaZWiersza(q);
}

// Cleans the number, description and connection text, refuses an empty number, and reports an
// existing number together with the code of the site that has it. The REFERENCES clause is what
// refuses an unknown site; on SQLite it is enforced only when polacz turned foreign keys on. The
// site's search text is refreshed because central numbers are part of it.
bool Rejestr::dodajCentrale(Centrala& c) {
    blad_ = {};
    c.numer = bezNul(c.numer).trimmed();
    c.opis = bezNul(c.opis);
    c.polaczenie = bezNul(c.polaczenie).trimmed();
    if (c.numer.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Centrala musi mieć numer."));
        return false;
    }
    if (!transakcja())
        return false;
    QSqlDatabase db = baza();
    QSqlQuery jest(db);
    jest.prepare(QStringLiteral("SELECT o.kod FROM centrale c JOIN obiekty o ON o.id = c.obiekt_id "
                                "WHERE c.numer = ?"));
    jest.addBindValue(c.numer);
    if (!wykonaj(jest, QStringLiteral("Dodanie centrali"))) {
        wycofaj();
        return false;
    }
    if (jest.next()) {
        const QString kod = jest.value(0).toString();
        wycofaj();
        ustawBlad(RodzajBledu::Duplikat,
                  QStringLiteral("Centrala nr %1 już jest w rejestrze (obiekt \u201e%2\u201d).")
                      .arg(c.numer, kod));
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO centrale (obiekt_id, numer, opis, polaczenie) "
                             "VALUES (?, ?, ?, ?) RETURNING id"));
    q.addBindValue(c.obiektId);
    q.addBindValue(c.numer);
    q.addBindValue(c.opis);
    q.addBindValue(c.polaczenie);
    if (!wykonaj(q, QStringLiteral("Dodanie centrali")) || !q.next()) {
        if (blad_.rodzaj == RodzajBledu::Brak)
            ustawBlad(RodzajBledu::Inny, QStringLiteral("Dodanie centrali nie dało numeru."));
        wycofaj();
        return false;
    }
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    if (!odswiezSzukanie(c.obiektId) || !zatwierdz()) {
        wycofaj();
        return false;
    }
    c.id = id;
    return true;
}

// Changes only the description and the connection text; number and site stay as they are, so the
// search text needs no refresh. An id with no row changes nothing and still returns true.
bool Rejestr::zapiszCentrale(const Centrala& c) {
    blad_ = {};
    if (!transakcja())
        return false;
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("UPDATE centrale SET opis = ?, polaczenie = ? WHERE id = ?"));
    q.addBindValue(bezNul(c.opis));
    q.addBindValue(bezNul(c.polaczenie).trimmed());
    q.addBindValue(c.id);
    if (!wykonaj(q, QStringLiteral("Zapis centrali"))) {
        wycofaj();
        return false;
    }
    return zatwierdz();
}

// Fills in w's hashes from its content, its time (now when invalid, always to the second), its
// cleaned author and comment, and after the insert its id. It opens no transaction of its own:
// inside importujHistorie it joins that one; otherwise the insert stands alone.
std::optional<qint64> Rejestr::dodajWersje(Wersja& w) {
    blad_ = {};
    w.shaUstawien = Sha256(w.ustawienia);
    w.shaNazw = Sha256(w.nazwy);
    w.czas = doSekundy(w.czas.isValid() ? w.czas : QDateTime::currentDateTimeUtc());
    w.autor = bezNul(w.autor);
    w.komentarz = bezNul(w.komentarz);
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("INSERT INTO wersje (centrala_id, zrodlo, autor, czas, komentarz, "
                             "ustawienia, nazwy, sha_ustawien, sha_nazw) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    q.addBindValue(w.centralaId);
    q.addBindValue(SlowoZrodla(w.zrodlo));
    q.addBindValue(w.autor);
    q.addBindValue(tekstCzasu(w.czas));
    q.addBindValue(w.komentarz);
    // Never a null: an empty names file is an empty value.
    q.addBindValue(w.ustawienia.isNull() ? QByteArray("") : w.ustawienia);
    q.addBindValue(w.nazwy.isNull() ? QByteArray("") : w.nazwy);
    q.addBindValue(w.shaUstawien);
    q.addBindValue(w.shaNazw);
    if (!wykonaj(q, QStringLiteral("Zapis wersji")) || !q.next()) {
        if (blad_.rodzaj == RodzajBledu::Brak)
            ustawBlad(RodzajBledu::Inny, QStringLiteral("Zapis wersji nie dał numeru."));
        return std::nullopt;
    }
    w.id = q.value(0).toLongLong();
    return w.id;
}

namespace {

// Columns by position as both SELECTs of wersje ask for them; the two content columns 8 and 9 are
// read only when they were selected. An unknown source word reads as Zapis.
Wersja wersjaZWiersza(const QSqlQuery& q, bool zTrescia) {
    Wersja w;
    w.id = q.value(0).toLongLong();
    w.centralaId = q.value(1).toLongLong();
    w.zrodlo = ZrodloZeSlowa(q.value(2).toString()).value_or(ZrodloWersji::Zapis);
    w.autor = q.value(3).toString();
    w.czas = czasZTekstu(q.value(4).toString());
    w.komentarz = q.value(5).toString();
    w.shaUstawien = q.value(6).toString();
    w.shaNazw = q.value(7).toString();
    if (zTrescia) {
        w.ustawienia = q.value(8).toByteArray();
        w.nazwy = q.value(9).toByteArray();
    }
    return w;
}

} // namespace

// Newest first, with id breaking ties between versions of the same second. Without zTrescia the
// two content columns are left out, so a long list does not load every snapshot.
std::optional<QList<Wersja>> Rejestr::wersje(qint64 centralaId, bool zTrescia) {
    blad_ = {};
    QSqlQuery q(baza());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, centrala_id, zrodlo, autor, czas, komentarz, "
                             "sha_ustawien, sha_nazw%1 FROM wersje WHERE centrala_id = ? "
                             "ORDER BY czas DESC, id DESC")
                  .arg(zTrescia ? QStringLiteral(", ustawienia, nazwy") : QString()));
    q.addBindValue(centralaId);
    if (!wykonaj(q, QStringLiteral("Odczyt wersji")))
        return std::nullopt;
    QList<Wersja> wynik;
    while (q.next())
        wynik << wersjaZWiersza(q, zTrescia);
    return wynik;
}

// Always with content; a missing id is NieZnaleziono.
std::optional<Wersja> Rejestr::wersja(qint64 id) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT id, centrala_id, zrodlo, autor, czas, komentarz, "
                             "sha_ustawien, sha_nazw, ustawienia, nazwy FROM wersje WHERE id = ?"));
    q.addBindValue(id);
    if (!wykonaj(q, QStringLiteral("Odczyt wersji")))
        return std::nullopt;
    if (!q.next()) {
        ustawBlad(RodzajBledu::NieZnaleziono, QStringLiteral("Tej wersji nie ma w rejestrze."));
        return std::nullopt;
    }
    return wersjaZWiersza(q, true);
}

// Records w for the central with this number, unless the register already holds a version of that
// central with the same two hashes and the same second. An empty number or an unregistered central
// is not an error: the result has znanaCentrala false and blad_ is cleared. A repeated call finds
// the earlier row and sets juzByla instead of inserting again. w is taken by value, so the
// caller's copy is not changed.
std::optional<WersjaPoTransferze> Rejestr::wersjaPoTransferze(const QString& numerCentrali,
                                                              Wersja w) {
    WersjaPoTransferze wynik;
    if (numerCentrali.trimmed().isEmpty())
        return wynik;
    std::optional<Centrala> c = centrala(numerCentrali);
    if (!c) {
        if (blad_.rodzaj == RodzajBledu::NieZnaleziono) {
            blad_ = {};
            return wynik;
        }
        return std::nullopt;
    }
    std::optional<Obiekt> o = obiekt(c->obiektId);
    if (!o)
        return std::nullopt;
    wynik.znanaCentrala = true;
    wynik.centrala = *c;
    wynik.obiekt = *o;
    w.centralaId = c->id;
    // The same normalisation as dodajWersje, so the lookup compares the exact text that insert
    // would store.
    w.czas = doSekundy(w.czas.isValid() ? w.czas : QDateTime::currentDateTimeUtc());
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("SELECT id FROM wersje WHERE centrala_id = ? AND sha_ustawien = ? "
                             "AND sha_nazw = ? AND czas = ?"));
    q.addBindValue(c->id);
    q.addBindValue(Sha256(w.ustawienia));
    q.addBindValue(Sha256(w.nazwy));
    q.addBindValue(tekstCzasu(w.czas));
    if (!wykonaj(q, QStringLiteral("Zapis wersji")))
        return std::nullopt;
    if (q.next()) {
        wynik.wersjaId = q.value(0).toLongLong();
        wynik.juzByla = true;
        return wynik;
    }
    const std::optional<qint64> id = dodajWersje(w);
    if (!id)
        return std::nullopt;
    wynik.wersjaId = *id;
    return wynik;
}

// A key already present is skipped by the database and still counts as success, so the same entry
// can be offered any number of times.
bool Rejestr::dodajZdarzenie(const ZdarzenieCentrali& z, const QString& klucz) {
    blad_ = {};
    QSqlQuery q(baza());
    q.prepare(QStringLiteral("INSERT INTO zdarzenia (centrala_id, czas, operacja, wynik, "
                             "czas_trwania_ms, klucz) VALUES (?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (klucz) DO NOTHING"));
    q.addBindValue(z.centralaId);
    q.addBindValue(tekstCzasu(doSekundy(z.czas)));
    q.addBindValue(bezNul(z.operacja));
    q.addBindValue(bezNul(z.wynik));
    q.addBindValue(z.czasTrwaniaMs);
    q.addBindValue(klucz);
    return wykonaj(q, QStringLiteral("Zapis zdarzenia"));
}

// Newest first, with id breaking ties between events of the same second.
std::optional<QList<ZdarzenieCentrali>> Rejestr::zdarzenia(qint64 centralaId) {
    blad_ = {};
    QSqlQuery q(baza());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, centrala_id, czas, operacja, wynik, czas_trwania_ms "
                             "FROM zdarzenia WHERE centrala_id = ? ORDER BY czas DESC, id DESC"));
    q.addBindValue(centralaId);
    if (!wykonaj(q, QStringLiteral("Odczyt zdarzeń")))
        return std::nullopt;
    QList<ZdarzenieCentrali> wynik;
    while (q.next()) {
        ZdarzenieCentrali z;
        z.id = q.value(0).toLongLong();
        z.centralaId = q.value(1).toLongLong();
        z.czas = czasZTekstu(q.value(2).toString());
        z.operacja = q.value(3).toString();
        z.wynik = q.value(4).toString();
        z.czasTrwaniaMs = q.value(5).toLongLong();
        wynik << z;
    }
    return wynik;
}

// Imports the history directory and the journal in one transaction, so any failure leaves the
// register as it was. Each central number in the history gets a site and a central if it has none;
// its snapshots then go through wersjaPoTransferze, so those already registered count in
// wersjiBylo. Journal entries are then matched by number to every central the register knows.
// Unreadable settings files are listed in pominiete and skipped, while an unreadable names file
// only leaves that version's names empty.
std::optional<WynikImportu> Rejestr::importujHistorie(const QString& katalogHistorii,
                                                      const QString& sciezkaDziennika,
                                                      const QString& autor,
                                                      const QDateTime& teraz) {
    blad_ = {};
    WynikImportu wynik;
    if (!transakcja())
        return std::nullopt;
    // Keeps the error that stopped the import while the rollback runs.
    auto nieudany = [this]() -> std::optional<WynikImportu> {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        return std::nullopt;
    };
    QHash<QString, qint64> centrale; // number -> id, of the centrals imported
    for (const QString& numer : CentraleZHistoria(katalogHistorii)) {
        // The snapshots made before the central said its number belong to no central.
        if (numer.trimmed().isEmpty())
            continue;
        // centrala() clears blad_ first, so NieZnaleziono here means only that the number is not
        // registered.
        std::optional<Centrala> c = centrala(numer);
        if (!c) {
            if (blad_.rodzaj != RodzajBledu::NieZnaleziono)
                return nieudany();
            // A site of its own, to be filled in: the first free code.
            Obiekt o;
            // The first free code: for central 17, CENTRALA-17, then CENTRALA-17-2, CENTRALA-17-3
            // and so on until no site has it.
            o.kod = QStringLiteral("CENTRALA-") + numer.trimmed();
            for (int n = 2;; ++n) {
                QSqlQuery jest(baza());
                jest.prepare(QStringLiteral("SELECT 1 FROM obiekty WHERE kod = ?"));
                jest.addBindValue(o.kod);
                if (!wykonaj(jest, QStringLiteral("Import historii")))
                    return nieudany();
                if (!jest.next())
                    break;
                o.kod = QStringLiteral("CENTRALA-%1-%2").arg(numer.trimmed()).arg(n);
            }
            o.nazwa = QStringLiteral("Centrala nr %1 (z historii)").arg(numer.trimmed());
            const QDateTime chwila = doSekundy(teraz);
            QSqlQuery q(baza());
            // Address, phone, contact and notes take their column defaults, empty text, to be
            // filled in later.
            q.prepare(QStringLiteral("INSERT INTO obiekty (kod, nazwa, utworzono, utworzyl, "
                                     "zmieniono, zmienil, wersja_wiersza) "
                                     "VALUES (?, ?, ?, ?, ?, ?, 1) RETURNING id"));
            for (const QString& s : {o.kod, o.nazwa, tekstCzasu(chwila), bezNul(autor),
                                     tekstCzasu(chwila), bezNul(autor)})
                q.addBindValue(s);
            if (!wykonaj(q, QStringLiteral("Import historii")) || !q.next())
                return nieudany();
            o.id = q.value(0).toLongLong();
            q.finish();
            Centrala nowa;
            nowa.obiektId = o.id;
            nowa.numer = numer.trimmed();
            QSqlQuery qc(baza());
            qc.prepare(QStringLiteral("INSERT INTO centrale (obiekt_id, numer, opis, polaczenie) "
                                      "VALUES (?, ?, '', '') RETURNING id"));
            qc.addBindValue(nowa.obiektId);
            qc.addBindValue(nowa.numer);
            if (!wykonaj(qc, QStringLiteral("Import historii")) || !qc.next())
                return nieudany();
            nowa.id = qc.value(0).toLongLong();
            qc.finish();
            // Makes the new site findable by its central number.
            if (!odswiezSzukanie(o.id))
                return nieudany();
            ++wynik.obiektowNowych;
            ++wynik.centralNowych;
            c = nowa;
        }
        // Keyed by the trimmed number as stored, the same form the journal lookup trims to.
        centrale.insert(c->numer, c->id);
        QList<Migawka> migawki = MigawkiCentrali(katalogHistorii, numer);
        std::reverse(migawki.begin(), migawki.end()); // oldest first: ids in the order of writing
        for (const Migawka& m : migawki) {
            QFile ust(m.sciezkaUstawien);
            if (!ust.open(QIODevice::ReadOnly)) {
                wynik.pominiete << QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(m.sciezkaUstawien), ust.errorString());
                continue;
            }
            Wersja w;
            w.centralaId = c->id;
            w.zrodlo = ZrodloWersji::Import;
            w.autor = autor;
            // wersjaPoTransferze converts it to UTC to the second before it is compared or stored.
            w.czas = m.czas; // local time, as the file name has it
            w.komentarz = QStringLiteral("%1 (historia: %2)")
                              .arg(OpisMigawki(m.rodzaj), QFileInfo(m.sciezkaUstawien).fileName());
            w.ustawienia = ust.readAll();
            if (!m.sciezkaNazw.isEmpty()) {
                QFile naz(m.sciezkaNazw);
                if (naz.open(QIODevice::ReadOnly))
                    w.nazwy = naz.readAll();
            }
            // Looks the central up again by number; inside this transaction a central created
            // above is already visible.
            std::optional<WersjaPoTransferze> p = wersjaPoTransferze(c->numer, w);
            if (!p)
                return nieudany();
            if (p->juzByla)
                ++wynik.wersjiBylo;
            else
                ++wynik.wersjiNowych;
        }
    }
    // The journal's entries of every central the register knows.
    if (!sciezkaDziennika.isEmpty()) {
        // Adds every central of the register, including ones with no history, so their journal
        // entries are imported too; numbers already in the map get the same id again.
        QSqlQuery q(baza());
        if (!q.exec(QStringLiteral("SELECT numer, id FROM centrale"))) {
            zBledu(q, QStringLiteral("Import dziennika"));
            return nieudany();
        }
        while (q.next())
            centrale.insert(q.value(0).toString(), q.value(1).toLongLong());
        for (const WpisDziennika& wpis : CzytajDziennik(sciezkaDziennika)) {
            const auto it = centrale.constFind(wpis.numerCentrali.trimmed());
            if (it == centrale.constEnd())
                continue;
            ZdarzenieCentrali z;
            z.centralaId = *it;
            z.czas = wpis.czas;
            z.operacja = OpisOperacji(wpis.rodzaj);
            z.wynik = wpis.wynik;
            z.czasTrwaniaMs = wpis.czasTrwaniaMs;
            // The number of entries before and after tells whether this one was new.
            QSqlQuery ile(baza());
            ile.prepare(QStringLiteral("SELECT COUNT(*) FROM zdarzenia WHERE klucz = ?"));
            const QString klucz = KluczZdarzenia(wpis);
            ile.addBindValue(klucz);
            if (!wykonaj(ile, QStringLiteral("Import dziennika")) || !ile.next())
                return nieudany();
            if (ile.value(0).toLongLong() > 0)
                continue;
            // Releases the count's result before dodajZdarzenie uses the connection.
            ile.finish();
            if (!dodajZdarzenie(z, klucz))
                return nieudany();
            ++wynik.zdarzenNowych;
        }
    }
    // Nothing from this import is visible to others until this commit.
    if (!zatwierdz())
        return nieudany();
    return wynik;
}

// The key is the SHA-256 of the entry's journal line, so reading the same journal again gives the
// same keys and adds nothing; two entries with identical lines share one key, and only the first
// is stored.
QString KluczZdarzenia(const WpisDziennika& wpis) {
    return Sha256(WierszDziennika(wpis));
}

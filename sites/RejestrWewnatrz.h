#pragma once
// What the register's own files share: how times and texts are kept, and how a statement's rows
// become the register's structs. Not for the windows.

#include "sites/Rejestr.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace rejestr {

// Times are kept as ISO 8601 text in UTC, to the second: the same on both databases.
inline QString tekstCzasu(const QDateTime& t) {
    return t.isValid() ? t.toUTC().toString(Qt::ISODate) : QString();
}

inline QDateTime czasZTekstu(const QString& t) {
    QDateTime c = QDateTime::fromString(t, Qt::ISODate);
    return c.isValid() ? c.toUTC() : c;
}

inline QDateTime doSekundy(const QDateTime& t) {
    const QDateTime u = (t.isValid() ? t : QDateTime::currentDateTimeUtc()).toUTC();
    return QDateTime::fromSecsSinceEpoch(u.toSecsSinceEpoch(), Qt::UTC);
}

// PostgreSQL's text takes no NUL character; neither register keeps one, so both hold the same.
// Never a null string either: that would go to the database as NULL.
inline QString bezNul(QString s) {
    s.remove(QChar(u'\0'));
    return s.isNull() ? QStringLiteral("") : s;
}

// A code as it is compared whatever its case.
inline QString kodMaly(const QString& kod) {
    return bezNul(kod).trimmed().toLower();
}

// The columns of a site, in the order obiektZWiersza reads them from a given column on.
inline constexpr const char* KolumnyObiektu =
    "o.id, o.kod, o.nazwa, o.adres, o.telefon, o.osoba, o.uwagi, o.utworzono, o.utworzyl, "
    "o.zmieniono, o.zmienil, o.wersja_wiersza, o.zarchiwizowany";
inline constexpr int LiczbaKolumnObiektu = 13;

inline Obiekt obiektZWiersza(const QSqlQuery& q, int od = 0) {
    Obiekt o;
    o.id = q.value(od + 0).toLongLong();
    o.kod = q.value(od + 1).toString();
    o.nazwa = q.value(od + 2).toString();
    o.adres = q.value(od + 3).toString();
    o.telefon = q.value(od + 4).toString();
    o.osoba = q.value(od + 5).toString();
    o.uwagi = q.value(od + 6).toString();
    o.utworzono = czasZTekstu(q.value(od + 7).toString());
    o.utworzyl = q.value(od + 8).toString();
    o.zmieniono = czasZTekstu(q.value(od + 9).toString());
    o.zmienil = q.value(od + 10).toString();
    o.wersjaWiersza = q.value(od + 11).toLongLong();
    o.zarchiwizowany = q.value(od + 12).toLongLong() != 0;
    return o;
}

inline constexpr const char* KolumnyCentrali =
    "c.id, c.obiekt_id, c.numer, c.opis, c.polaczenie, c.wycofana, c.zmieniono, c.zmienil, "
    "c.wersja_wiersza";
inline constexpr int LiczbaKolumnCentrali = 9;

inline Centrala centralaZWiersza(const QSqlQuery& q, int od = 0) {
    Centrala c;
    c.id = q.value(od + 0).toLongLong();
    c.obiektId = q.value(od + 1).toLongLong();
    c.numer = q.value(od + 2).toString();
    c.opis = q.value(od + 3).toString();
    c.polaczenie = q.value(od + 4).toString();
    c.wycofana = q.value(od + 5).toLongLong() != 0;
    c.zmieniono = czasZTekstu(q.value(od + 6).toString());
    c.zmienil = q.value(od + 7).toString();
    c.wersjaWiersza = q.value(od + 8).toLongLong();
    return c;
}

// "2026-12-14 10:15:30" in the computer's time, for the user.
inline QString czasDlaLudzi(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// A statement used once and done with: its rows are read and it is reset, so that on SQLite no
// read stays open between two calls.
class Koniec {
public:
    explicit Koniec(QSqlQuery& q) : q_(q) {}
    ~Koniec() { q_.finish(); }
    Koniec(const Koniec&) = delete;
    Koniec& operator=(const Koniec&) = delete;

private:
    QSqlQuery& q_;
};

} // namespace rejestr

// Versions and the journal: what each central was sent, read back or given by hand, and what was
// done at it. Only ever added to; each addition that may come twice (a transfer's version from
// the outbox, a journal line) carries a key that keeps it there once.

#include "journal/Dziennik.h"
#include "sites/KolejkaRejestru.h"
#include "sites/Rejestr.h"
#include "sites/RejestrWewnatrz.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QVariant>

using namespace rejestr;

namespace {

// A text column that is NULL when empty (a version without a key).
QVariant tekstLubNull(const QString& s) {
    // An empty key is stored as a typed NULL rather than an empty string. NULLs never equal one
    // another, so versions without a key do not collide under ON CONFLICT (klucz) and are not
    // found by "klucz = ?".
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// Reads the row by position in the order of KolumnyWersji (0 to 8). Columns 9 and 10, the settings
// and names files, are read only when zTrescia is set and the SELECT added them. A source word
// that ZrodloZeSlowa does not know comes back as ZrodloWersji::Zapis.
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
    w.klucz = q.value(8).toString();
    if (zTrescia) {
        w.ustawienia = q.value(9).toByteArray();
        w.nazwy = q.value(10).toByteArray();
    }
    return w;
}

// The order here is the order wersjaZWiersza reads by index, so a change to one needs the same
// change to the other.
constexpr const char* KolumnyWersji =
    "id, centrala_id, zrodlo, autor, czas, komentarz, sha_ustawien, sha_nazw, klucz";

} // namespace

// Lowercase hex of the SHA-256 digest, 64 characters; the empty array gives the hash of no bytes,
// not an empty string.
QString Sha256(const QByteArray& dane) {
    return QString::fromLatin1(QCryptographicHash::hash(dane, QCryptographicHash::Sha256).toHex());
}

// A journal line's key is the hash of its text as WierszDziennika writes it, so the same entry
// added twice has the same key and ON CONFLICT keeps one row.
QString KluczZdarzenia(const WpisDziennika& wpis) {
    return Sha256(WierszDziennika(wpis));
}

std::optional<qint64> Rejestr::dodajWersje(Wersja& w) {
    // Cleared first so that any error seen after this call is this call's own.
    blad_ = {};
    w.shaUstawien = Sha256(w.ustawienia);
    w.shaNazw = Sha256(w.nazwy);
    w.czas = doSekundy(w.czas);
    w.autor = bezNul(w.autor);
    w.komentarz = bezNul(w.komentarz);
    QSqlQuery* q = nullptr;
    // RETURNING yields a row only when the row was inserted; on a clash of keys DO NOTHING returns
    // none, and the lookup below supplies the id instead. The author comes back as the register
    // stored it and replaces the one in w.
    if (!wykonaj(QStringLiteral("INSERT INTO wersje (centrala_id, zrodlo, autor, czas, komentarz, "
                                "ustawienia, nazwy, sha_ustawien, sha_nazw, klucz) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                "ON CONFLICT (klucz) DO NOTHING RETURNING id, autor"),
                 // Never a null: an empty names file is an empty value.
                 {w.centralaId, SlowoZrodla(w.zrodlo), w.autor, tekstCzasu(w.czas), w.komentarz,
                  w.ustawienia.isNull() ? QByteArray("") : w.ustawienia,
                  w.nazwy.isNull() ? QByteArray("") : w.nazwy, w.shaUstawien, w.shaNazw,
                  tekstLubNull(w.klucz)},
                 QStringLiteral("Zapis wersji"), &q))
        return std::nullopt;
    {
        // Held in its own scope so it is done with the INSERT's query before q is pointed at the
        // SELECT's.
        Koniec k(*q);
        if (q->next()) {
            w.id = q->value(0).toLongLong();
            w.autor = q->value(1).toString();
            return w.id;
        }
    }
    // Its key is there already: the version stored before.
    if (!wykonaj(QStringLiteral("SELECT id, autor FROM wersje WHERE klucz = ?"), {tekstLubNull(w.klucz)},
                 QStringLiteral("Zapis wersji"), &q))
        return std::nullopt;
    Koniec k(*q);
    // No row under the key after a clash (or a NULL key, which "=" never matches) ends as an error
    // rather than a made-up id.
    if (!q->next()) {
        ustawBlad(RodzajBledu::Inny, QStringLiteral("Zapis wersji nie dał numeru."));
        return std::nullopt;
    }
    w.id = q->value(0).toLongLong();
    w.autor = q->value(1).toString();
    return w.id;
}

// Newest first, with ties in time broken by the higher id. Without zTrescia the two file columns
// are left out of the SELECT, so a listing stays light: "%1%2" gives "…, klucz" or "…, klucz,
// ustawienia, nazwy".
std::optional<QList<Wersja>> Rejestr::wersje(qint64 centralaId, bool zTrescia) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1%2 FROM wersje WHERE centrala_id = ? ORDER BY czas DESC, "
                                "id DESC")
                     .arg(QLatin1String(KolumnyWersji),
                          zTrescia ? QStringLiteral(", ustawienia, nazwy") : QString()),
                 {centralaId}, QStringLiteral("Odczyt wersji"), &q))
        return std::nullopt;
    Koniec k(*q);
    QList<Wersja> wynik;
    while (q->next())
        wynik << wersjaZWiersza(*q, zTrescia);
    return wynik;
}

// Always with both files. A missing id is reported as NieZnaleziono, which callers can tell apart
// from a query that failed.
std::optional<Wersja> Rejestr::wersja(qint64 id) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1, ustawienia, nazwy FROM wersje WHERE id = ?")
                     .arg(QLatin1String(KolumnyWersji)),
                 {id}, QStringLiteral("Odczyt wersji"), &q))
        return std::nullopt;
    Koniec k(*q);
    if (!q->next()) {
        ustawBlad(RodzajBledu::NieZnaleziono, QStringLiteral("Tej wersji nie ma w rejestrze."));
        return std::nullopt;
    }
    return wersjaZWiersza(*q, true);
}

std::optional<HistoriaCentrali> Rejestr::historiaCentrali(qint64 centralaId) {
    blad_ = {};
    // Three kinds of rows in one answer, each newest first.
    QSqlQuery* q = nullptr;
    // All three tables are fitted to the same ten columns. Column 4 holds zrodlo, operacja or
    // nothing, column 6 holds komentarz, wynik or opis, and column 10 holds the duration for
    // events only. ORDER BY 3 DESC, 2 DESC sorts by time, then id, across all three kinds, so
    // splitting the rows in order keeps each list newest first.
    if (!wykonaj(QStringLiteral(
                     "SELECT 'w' AS rodzaj, id, czas, zrodlo, autor, komentarz, sha_ustawien, "
                     "sha_nazw, klucz, 0 AS ms FROM wersje WHERE centrala_id = ? "
                     "UNION ALL SELECT 'z', id, czas, operacja, autor, wynik, '', '', '', "
                     "czas_trwania_ms FROM zdarzenia WHERE centrala_id = ? "
                     "UNION ALL SELECT 'h', id, czas, '', autor, opis, '', '', '', 0 "
                     "FROM zmiany_central WHERE centrala_id = ? ORDER BY 3 DESC, 2 DESC"),
                 {centralaId, centralaId, centralaId}, QStringLiteral("Odczyt historii centrali"), &q))
        return std::nullopt;
    Koniec k(*q);
    HistoriaCentrali h;
    while (q->next()) {
        const QString rodzaj = q->value(0).toString();
        const qint64 id = q->value(1).toLongLong();
        const QDateTime czas = czasZTekstu(q->value(2).toString());
        if (rodzaj == QLatin1String("w")) {
            Wersja w;
            w.id = id;
            w.centralaId = centralaId;
            w.czas = czas;
            w.zrodlo = ZrodloZeSlowa(q->value(3).toString()).value_or(ZrodloWersji::Zapis);
            w.autor = q->value(4).toString();
            w.komentarz = q->value(5).toString();
            w.shaUstawien = q->value(6).toString();
            w.shaNazw = q->value(7).toString();
            w.klucz = q->value(8).toString();
            h.wersje << w;
        } else if (rodzaj == QLatin1String("z")) {
            ZdarzenieCentrali z;
            z.id = id;
            z.centralaId = centralaId;
            z.czas = czas;
            z.operacja = q->value(3).toString();
            z.autor = q->value(4).toString();
            z.wynik = q->value(5).toString();
            z.czasTrwaniaMs = q->value(9).toLongLong();
            h.zdarzenia << z;
        } else {
            ZmianaCentrali z;
            z.id = id;
            z.centralaId = centralaId;
            z.czas = czas;
            z.autor = q->value(4).toString();
            z.opis = q->value(5).toString();
            h.zmiany << z;
        }
    }
    return h;
}

// With ON CONFLICT DO NOTHING, an event whose key is already stored adds nothing and still returns
// true. The time is cut to the second before it is written.
bool Rejestr::dodajZdarzenie(const ZdarzenieCentrali& z, const QString& klucz) {
    blad_ = {};
    return wykonaj(QStringLiteral("INSERT INTO zdarzenia (centrala_id, czas, operacja, wynik, "
                                  "czas_trwania_ms, klucz, autor) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                  "ON CONFLICT (klucz) DO NOTHING"),
                   {z.centralaId, tekstCzasu(doSekundy(z.czas)), bezNul(z.operacja),
                    bezNul(z.wynik), z.czasTrwaniaMs, bezNul(klucz), bezNul(z.autor)},
                   QStringLiteral("Zapis zdarzenia"));
}

std::optional<QList<ZdarzenieCentrali>> Rejestr::zdarzenia(qint64 centralaId) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT id, centrala_id, czas, operacja, wynik, czas_trwania_ms, "
                                "autor FROM zdarzenia WHERE centrala_id = ? ORDER BY czas DESC, id "
                                "DESC"),
                 {centralaId}, QStringLiteral("Odczyt zdarzeń"), &q))
        return std::nullopt;
    Koniec k(*q);
    QList<ZdarzenieCentrali> wynik;
    while (q->next()) {
        ZdarzenieCentrali z;
        z.id = q->value(0).toLongLong();
        z.centralaId = q->value(1).toLongLong();
        z.czas = czasZTekstu(q->value(2).toString());
        z.operacja = q->value(3).toString();
        z.wynik = q->value(4).toString();
        z.czasTrwaniaMs = q->value(5).toLongLong();
        z.autor = q->value(6).toString();
        wynik << z;
    }
    return wynik;
}

// Returning nullopt with blad_ still empty is an outcome, not a failure: wynik.stan then says
// NieznanaCentrala or Niejednoznaczna. Returning nullopt with blad_ set means the register failed.
// The chosen id counts only when the item came from this register, since an id from another
// register names another central.
std::optional<Centrala> Rejestr::rozstrzygnijCentrale(const PozycjaKolejki& p, WynikPozycji& wynik) {
    // The central chosen for it, when it is this register's and in service.
    if (p.centralaId > 0 && !identyfikator_.isEmpty() && p.rejestr == identyfikator_) {
        const std::optional<Centrala> c = centrala(p.centralaId);
        if (c && !c->wycofana)
            return c;
        // A withdrawn or missing central falls through to the search by number; any other error
        // ends the search.
        if (!c && blad_.rodzaj != RodzajBledu::NieZnaleziono)
            return std::nullopt;
        // Clears the NieZnaleziono so the caller does not take it for a failure.
        blad_ = {};
    }
    const QString numer = p.numerCentrali.trimmed();
    if (numer.isEmpty()) {
        wynik.stan = WynikPozycji::NieznanaCentrala;
        return std::nullopt;
    }
    const std::optional<QList<Centrala>> kandydaci = centraleONumerze(numer);
    if (!kandydaci)
        return std::nullopt;
    if (kandydaci->isEmpty()) {
        wynik.stan = WynikPozycji::NieznanaCentrala;
        return std::nullopt;
    }
    if (kandydaci->size() == 1)
        return kandydaci->first();
    // Several sites have a central of that number: the one reached by the transfer's line.
    QList<Centrala> naLinii;
    // A candidate is on the line when its polaczenie is the port number (and the item names no
    // device), or is the item's device. Example: port 2, no device, candidates "2" and "3" give
    // only the first.
    for (const Centrala& c : *kandydaci) {
        const QString pol = c.polaczenie.trimmed();
        if (pol.isEmpty())
            continue;
        if ((p.numerPortu > 0 && pol == QString::number(p.numerPortu) && p.urzadzenie.isEmpty()) ||
            (!p.urzadzenie.isEmpty() && pol == p.urzadzenie))
            naLinii << c;
    }
    // None or several on the line: the caller gets every candidate by number to choose from.
    if (naLinii.size() == 1)
        return naLinii.first();
    wynik.stan = WynikPozycji::Niejednoznaczna;
    wynik.kandydaci = *kandydaci;
    return std::nullopt;
}

std::optional<WynikPozycji> Rejestr::zapiszPozycje(const PozycjaKolejki& p) {
    blad_ = {};
    WynikPozycji wynik;
    if (!transakcja())
        return std::nullopt;
    // Keeps the error that ended the work in blad_ after wycofaj, whatever the rollback itself
    // leaves there.
    auto nieudany = [this]() -> std::optional<WynikPozycji> {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        return std::nullopt;
    };
    const std::optional<Centrala> c = rozstrzygnijCentrale(p, wynik);
    // Nothing was written, so the transaction is rolled back and the outcome returned with no
    // error.
    if (!c) {
        if (blad_.rodzaj != RodzajBledu::Brak)
            return nieudany();
        wycofaj();
        return wynik;
    }
    const std::optional<Obiekt> o = obiekt(c->obiektId);
    if (!o)
        return nieudany();
    wynik.stan = WynikPozycji::Zapisana;
    wynik.centrala = *c;
    wynik.obiekt = *o;
    Wersja w = p.wersja;
    w.centralaId = c->id;
    w.klucz = p.klucz;
    // Cut to the second before the comparison below, so the time matches the form dodajVersje
    // stores.
    w.czas = doSekundy(w.czas);
    // The same files of the same moment there already (imported from the history, say).
    QSqlQuery* q = nullptr;
    // Found either by the item's key, or by the same central, the same two file hashes and the
    // same second. A NULL key matches nothing, so a keyless item relies on the second test only.
    if (!wykonaj(QStringLiteral("SELECT id FROM wersje WHERE (klucz = ?) OR (centrala_id = ? AND "
                                "sha_ustawien = ? AND sha_nazw = ? AND czas = ?)"),
                 {tekstLubNull(p.klucz), c->id, Sha256(w.ustawienia), Sha256(w.nazwy),
                  tekstCzasu(w.czas)},
                 QStringLiteral("Zapis wersji"), &q))
        return nieudany();
    {
        Koniec k(*q);
        if (q->next()) {
            wynik.wersjaId = q->value(0).toLongLong();
            wynik.juzByla = true;
        }
    }
    // Only a version not found is added; juzByla tells the caller the existing id was reused.
    if (!wynik.juzByla) {
        const std::optional<qint64> id = dodajWersje(w);
        if (!id)
            return nieudany();
        wynik.wersjaId = *id;
    }
    // The event goes in only with its key, so a repeat of the same item adds no second journal
    // line.
    if (!p.kluczZdarzenia.isEmpty()) {
        ZdarzenieCentrali z = p.zdarzenie;
        z.centralaId = c->id;
        if (!dodajZdarzenie(z, p.kluczZdarzenia))
            return nieudany();
    }
    // A failed commit is rolled back like any other failure.
    if (!zatwierdz())
        return nieudany();
    return wynik;
}

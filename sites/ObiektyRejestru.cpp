// Sites and centrals: the search, a site's card, and every change a person makes to either,
// each checked against the row's version so that nobody's change is overwritten unseen.

#include "sites/Rejestr.h"
#include "sites/RejestrWewnatrz.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

using namespace rejestr;

namespace {

// A LIKE pattern that matches the text anywhere, its own %, _ and \ taken literally.
QString wzorLike(const QString& slowo) {
    // The backslash is doubled first, so the backslashes added before % and _ are not doubled
    // again. For "5%_a" the result is "%5\%\_a%": the user's % and _ become literal, and the outer
    // % signs let the text sit anywhere.
    QString w = slowo;
    w.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    w.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    w.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + w + QLatin1Char('%');
}

// A GLOB pattern (SQLite's, which its trigram index serves) that matches the text anywhere, its
// own *, ? and [ taken literally.
QString wzorGlob(const QString& slowo) {
    // GLOB has no escape character, so each special character is wrapped in a one-character class,
    // which matches it literally. For "a*b" the pattern is "*a[*]b*". A lone ] needs no wrapping,
    // because it is special only inside a class.
    QString w;
    for (const QChar c : slowo) {
        if (c == u'*' || c == u'?' || c == u'[')
            w += QLatin1Char('[') + c + QLatin1Char(']');
        else
            w += c;
    }
    return QLatin1Char('*') + w + QLatin1Char('*');
}

// The conflict message names who changed the row, and when, from the site as it stands now, not as
// the caller read it.
QString konfliktObiektu(const Obiekt& teraz) {
    return QStringLiteral("Obiekt \u201e%1\u201d zmienił(a) %2 %3, po tym jak go tu otwarto. "
                          "Zmian nie zapisano, by nie zastąpić cudzych: wczytaj obiekt ponownie.")
        .arg(teraz.kod, teraz.zmienil, czasDlaLudzi(teraz.zmieniono));
}

} // namespace

// Rebuilds a site's szukaj column, the text that searches match. It joins the site's six text
// fields and the numbers of all its centrals, withdrawn ones included, with newlines and folds the
// result with ZwinTekst. Add and save call it inside their transactions before commit, so the
// search text always changes together with the row.
bool Rejestr::odswiezSzukanie(qint64 obiektId) {
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT kod, nazwa, adres, uwagi, telefon, osoba FROM obiekty "
                                "WHERE id = ?"),
                 {obiektId}, QStringLiteral("Odczyt obiektu"), &q))
        return false;
    QStringList czesci;
    {
        Koniec k(*q);
        // A site that is gone has nothing to refresh, and that is not an error. The block ends k's
        // life before q is pointed at the next query.
        if (!q->next())
            return true;
        // The six columns are taken in the order of the SELECT above.
        for (int i = 0; i < 6; ++i)
            czesci << q->value(i).toString();
    }
    // There is no filter on wycofana here, so a withdrawn central's number still finds its site.
    if (!wykonaj(QStringLiteral("SELECT numer FROM centrale WHERE obiekt_id = ?"), {obiektId},
                 QStringLiteral("Odczyt central obiektu"), &q))
        return false;
    {
        Koniec k(*q);
        while (q->next())
            czesci << q->value(0).toString();
    }
    return wykonaj(QStringLiteral("UPDATE obiekty SET szukaj = ? WHERE id = ?"),
                   {ZwinTekst(czesci.join(QLatin1Char('\n'))), obiektId},
                   QStringLiteral("Zapis obiektu"));
}

// Each folded query word must appear somewhere in the site's szukaj text, all words together. Rows
// come in code order, and poKodzie continues after the last code seen. An optional count of all
// matches comes in the same query, capped once words are given. Returns nullopt when a query
// fails.
std::optional<WynikSzukania> Rejestr::szukaj(const QString& tekst, const OpcjeSzukania& opcje) {
    blad_ = {};
    // Only the first 16 words are kept. An empty or all-space text gives no words and so no word
    // conditions.
    const QStringList slowa = ZwinTekst(bezNul(tekst))
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                  .mid(0, 16);
    // The limit is at least 1, so the count queries below always ask for at least 2 rows.
    const int limitLiczenia = std::max(1, opcje.najwiecejLiczonych);
    // SQLite: the trigram index answers a word that few sites hold at once, but one that many
    // hold only by listing them all; the sites in the order of their codes, each looked at,
    // answer that one within the first page. Which it is, the index says, counting a word's
    // sites up to the limit (the longest word: the rarest, as a rule).
    QString indeksowane;
    // PostgreSQL does not use the trigram index path: each word there becomes a LIKE condition.
    if (!pg()) {
        // Only words of 3 or more characters can use the trigram index. The strict > keeps the
        // first of several equally long words.
        for (const QString& s : slowa)
            if (s.size() >= 3 && s.size() > indeksowane.size())
                indeksowane = s;
        if (!indeksowane.isEmpty()) {
            QSqlQuery* q = nullptr;
            // Counts at most limit+1 index hits. With a limit of 500, a word matching 501 or more
            // sites is cleared, and every word is then checked by plain GLOB while the sites are
            // walked in code order.
            if (!wykonaj(QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM obiekty_fts WHERE "
                                        "szukaj GLOB ? LIMIT ?)"),
                         {wzorGlob(indeksowane), limitLiczenia + 1}, QStringLiteral("Szukanie obiektów"), &q))
                return std::nullopt;
            Koniec k(*q);
            if (q->next() && q->value(0).toLongLong() > limitLiczenia)
                indeksowane.clear();
        }
    }
    // The conditions of one site, once for the page and once for the count.
    auto warunki = [&](const QString& o, QVariantList& wartosci) {
        QStringList w;
        if (!opcje.zarchiwizowane)
            w << o + QStringLiteral(".zarchiwizowany = 0");
        // Only the first occurrence of the chosen word goes through the index. A repeated word is
        // checked by plain GLOB.
        bool zIndeksu = false;
        for (const QString& s : slowa) {
            if (pg()) {
                w << o + QStringLiteral(".szukaj LIKE ?");
                wartosci << wzorLike(s);
            } else if (s == indeksowane && !zIndeksu) {
                zIndeksu = true;
                // The index's rowid is the site's id, so the subquery narrows the sites before the
                // other GLOBs run.
                w << o + QStringLiteral(".id IN (SELECT rowid FROM obiekty_fts WHERE szukaj GLOB ?)");
                wartosci << wzorGlob(s);
            } else {
                w << o + QStringLiteral(".szukaj GLOB ?");
                wartosci << wzorGlob(s);
            }
        }
        return w;
    };
    QVariantList wartosci;
    // Lists the active centrals' numbers, sorted and joined by ", ". SQLite gets the order from
    // the inner ordered subquery, because its group_concat takes no ORDER BY here.
    const QString numery =
        pg() ? QStringLiteral("(SELECT string_agg(c.numer, ', ' ORDER BY c.numer) FROM centrale c "
                              "WHERE c.obiekt_id = o.id AND c.wycofana = 0)")
             : QStringLiteral("(SELECT group_concat(numer, ', ') FROM (SELECT c.numer FROM "
                              "centrale c WHERE c.obiekt_id = o.id AND c.wycofana = 0 ORDER BY "
                              "c.numer))");
    // When nothing is counted, every row carries -1 in the count column.
    QString licz = QStringLiteral("-1");
    if (opcje.policz) {
        const QStringList w = warunki(QStringLiteral("p"), wartosci);
        const QString gdzie = w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND "));
        // With no words, the exact count is cheap. With words, the inner LIMIT stops counting at
        // limit+1 rows, so a common word never counts every site. The count ignores poKodzie: it
        // covers all matches, not just those after the page's start.
        if (slowa.isEmpty()) {
            licz = QStringLiteral("(SELECT count(*) FROM obiekty p%1)").arg(gdzie);
        } else {
            licz = QStringLiteral("(SELECT count(*) FROM (SELECT 1 FROM obiekty p%1 LIMIT ?) l)").arg(gdzie);
            wartosci << limitLiczenia + 1;
        }
    }
    QStringList w = warunki(QStringLiteral("o"), wartosci);
    // Keyset paging: the next page begins after the last code of the previous one.
    if (!opcje.poKodzie.isEmpty()) {
        w << QStringLiteral("o.kod > ?");
        wartosci << bezNul(opcje.poKodzie);
    }
    // The page size is held to between 1 and 1000000 rows.
    const int najwiecej = std::clamp(opcje.najwiecej, 1, 1000000);
    // One row more than the page: it tells whether another page follows.
    wartosci << najwiecej + 1;
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3 FROM obiekty o%4 ORDER BY o.kod LIMIT ?")
            .arg(QLatin1String(KolumnyObiektu), numery, licz,
                 w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.join(QStringLiteral(" AND ")));
    QSqlQuery* q = nullptr;
    if (!wykonaj(sql, wartosci, QStringLiteral("Szukanie obiektów"), &q))
        return std::nullopt;
    Koniec k(*q);
    WynikSzukania wynik;
    while (q->next()) {
        // The extra row is not returned. It only sets wiecej.
        if (wynik.wiersze.size() == najwiecej) {
            wynik.wiecej = true;
            break;
        }
        WierszObiektu r;
        r.obiekt = obiektZWiersza(*q);
        // The joined numbers are split back into a list. A site with no active centrals keeps an
        // empty list.
        const QString n = q->value(LiczbaKolumnObiektu).toString();
        if (!n.isEmpty())
            r.centrale = n.split(QStringLiteral(", "));
        // The count is repeated in every row, so reading it from each is harmless.
        wynik.pasujacych = q->value(LiczbaKolumnObiektu + 1).toLongLong();
        wynik.wiersze << r;
    }
    // With no rows, the count column was never read. It is 0 only when counting on a first page,
    // where an empty page means nothing matches. On a later page the total is unknown, so it is
    // -1.
    if (wynik.wiersze.isEmpty())
        wynik.pasujacych = opcje.policz && opcje.poKodzie.isEmpty() ? 0 : -1;
    // The count subquery stops at limit+1. With a limit of 500 it returns 501, which is reported
    // as 500 with ponad set. Without words the count was exact, so it is left as is.
    if (!slowa.isEmpty() && wynik.pasujacych > limitLiczenia) {
        wynik.pasujacych = limitLiczenia;
        wynik.ponad = true;
    }
    return wynik;
}

// Clears the last error, and sets NieZnaleziono when no row has this id. The add and save methods
// call it too, and they rely on that error kind.
std::optional<Obiekt> Rejestr::obiekt(qint64 id) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1 FROM obiekty o WHERE o.id = ?").arg(QLatin1String(KolumnyObiektu)),
                 {id}, QStringLiteral("Odczyt obiektu"), &q))
        return std::nullopt;
    Koniec k(*q);
    if (!q->next()) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("Tego obiektu nie ma już w rejestrze (usunięty?)."));
        return std::nullopt;
    }
    return obiektZWiersza(*q);
}

// Codes are compared through kod_maly after trimming. A single match is returned whatever its
// case. With several matches the exact spelling wins; otherwise Niejednoznaczne lists all of them
// in code order.
std::optional<Obiekt> Rejestr::obiektOKodzie(const QString& kod) {
    blad_ = {};
    const QString szukany = bezNul(kod).trimmed();
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1 FROM obiekty o WHERE o.kod_maly = ? ORDER BY o.kod")
                     .arg(QLatin1String(KolumnyObiektu)),
                 {kodMaly(szukany)}, QStringLiteral("Odczyt obiektu"), &q))
        return std::nullopt;
    QList<Obiekt> znalezione;
    {
        Koniec k(*q);
        while (q->next())
            znalezione << obiektZWiersza(*q);
    }
    if (znalezione.isEmpty()) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("W rejestrze nie ma obiektu o kodzie \u201e%1\u201d.").arg(szukany));
        return std::nullopt;
    }
    if (znalezione.size() == 1)
        return znalezione.first();
    // Codes that differ only in case (made before the register compared them so): the one
    // written exactly so, else none.
    for (const Obiekt& o : znalezione)
        if (o.kod == szukany)
            return o;
    QStringList kody;
    for (const Obiekt& o : znalezione)
        kody << o.kod;
    ustawBlad(RodzajBledu::Niejednoznaczne,
              QStringLiteral("Kod \u201e%1\u201d pasuje do kilku obiektów (%2): podaj go dokładnie, "
                             "z wielkimi i małymi literami.")
                  .arg(szukany, kody.join(QStringLiteral(", "))));
    return std::nullopt;
}

// The LEFT JOIN gives one row per central, or a single row with null central columns for a site
// that has none. Active centrals come first, then by number and id. The site itself is taken from
// the first row only.
std::optional<DaneKarty> Rejestr::karta(qint64 obiektId) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1, %2 FROM obiekty o LEFT JOIN centrale c ON c.obiekt_id = "
                                "o.id WHERE o.id = ? ORDER BY c.wycofana, c.numer, c.id")
                     .arg(QLatin1String(KolumnyObiektu), QLatin1String(KolumnyCentrali)),
                 {obiektId}, QStringLiteral("Odczyt obiektu"), &q))
        return std::nullopt;
    Koniec k(*q);
    DaneKarty d;
    bool jest = false;
    while (q->next()) {
        if (!jest)
            d.obiekt = obiektZWiersza(*q);
        jest = true;
        // A null first central column marks the row of a site without centrals.
        if (q->value(LiczbaKolumnObiektu).isNull())
            continue; // a site without centrals
        Centrala c = centralaZWiersza(*q, LiczbaKolumnObiektu);
        c.kodObiektu = d.obiekt.kod;
        d.centrale << c;
    }
    if (!jest) {
        ustawBlad(RodzajBledu::NieZnaleziono,
                  QStringLiteral("Tego obiektu nie ma już w rejestrze (usunięty?)."));
        return std::nullopt;
    }
    return d;
}

// Trims the code and requires it. Inside one transaction it checks that no code equal ignoring
// case exists, inserts at version 1 and refreshes the search text, then commits. o gets its id,
// cleaned fields and stamps only after the commit. On failure everything is rolled back, and only
// o.kod has been changed (trimmed).
bool Rejestr::dodajObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz) {
    blad_ = {};
    o.kod = bezNul(o.kod).trimmed();
    if (o.kod.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Obiekt musi mieć kod."));
        return false;
    }
    if (!transakcja())
        return false;
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT kod FROM obiekty WHERE kod_maly = ?"), {kodMaly(o.kod)},
                 QStringLiteral("Dodanie obiektu"), &q)) {
        wycofaj();
        return false;
    }
    QString zajety;
    {
        Koniec k(*q);
        if (q->next())
            zajety = q->value(0).toString();
    }
    // zajety stays null when no row came back. The message tells an exact duplicate from one that
    // differs only in case.
    if (!zajety.isNull()) {
        wycofaj();
        ustawBlad(RodzajBledu::Duplikat,
                  zajety == o.kod
                      ? QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze.").arg(o.kod)
                      : QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze (jako "
                                       "\u201e%2\u201d): kody nie różnią się wielkością liter.")
                            .arg(o.kod, zajety));
        return false;
    }
    const QDateTime chwila = doSekundy(teraz);
    const std::optional<QVariantList> nowy = pierwszyWiersz(
        QStringLiteral("INSERT INTO obiekty (kod, kod_maly, nazwa, adres, telefon, osoba, uwagi, "
                       "utworzono, utworzyl, zmieniono, zmienil, wersja_wiersza) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) RETURNING id, utworzyl"),
        {o.kod, kodMaly(o.kod), bezNul(o.nazwa), bezNul(o.adres), bezNul(o.telefon), bezNul(o.osoba),
         bezNul(o.uwagi), tekstCzasu(chwila), bezNul(autor), tekstCzasu(chwila), bezNul(autor)},
        QStringLiteral("Dodanie obiektu"), 2);
    if (!nowy || nowy->isEmpty()) {
        // The error is kept across wycofaj, so the caller sees why the insert failed, not what the
        // rollback left.
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        // A result with no row means the insert gave no id. That is reported as Inny on top of the
        // rollback.
        if (nowy)
            ustawBlad(RodzajBledu::Inny, QStringLiteral("Dodanie obiektu nie dało numeru."));
        return false;
    }
    const qint64 id = nowy->at(0).toLongLong();
    // The author is taken as the database stored it.
    const QString kto = nowy->at(1).toString();
    // The search refresh shares the transaction, so its failure also undoes the inserted row.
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
    o.utworzyl = o.zmienil = kto;
    o.wersjaWiersza = 1;
    o.zarchiwizowany = false;
    return true;
}

// Optimistic locking: the UPDATE matches both the id and the version read earlier, and bumps the
// version. The duplicate-code check leaves out the site's own id, so saving a site under its own
// code, or with only its case changed, is allowed.
bool Rejestr::zapiszObiekt(Obiekt& o, const QString& autor, const QDateTime& teraz) {
    blad_ = {};
    o.kod = bezNul(o.kod).trimmed();
    if (o.kod.isEmpty()) {
        ustawBlad(RodzajBledu::Dane, QStringLiteral("Obiekt musi mieć kod."));
        return false;
    }
    if (!transakcja())
        return false;
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT kod FROM obiekty WHERE kod_maly = ? AND id <> ?"),
                 {kodMaly(o.kod), o.id}, QStringLiteral("Zapis obiektu"), &q)) {
        wycofaj();
        return false;
    }
    QString zajety;
    {
        Koniec k(*q);
        if (q->next())
            zajety = q->value(0).toString();
    }
    if (!zajety.isNull()) {
        wycofaj();
        ustawBlad(RodzajBledu::Duplikat,
                  QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze.").arg(zajety));
        return false;
    }
    const QDateTime chwila = doSekundy(teraz);
    const std::optional<QVariantList> zapisany = pierwszyWiersz(
        QStringLiteral("UPDATE obiekty SET kod = ?, kod_maly = ?, nazwa = ?, adres = ?, telefon = ?, "
                       "osoba = ?, uwagi = ?, zarchiwizowany = ?, zmieniono = ?, zmienil = ?, "
                       "wersja_wiersza = wersja_wiersza + 1 WHERE id = ? AND wersja_wiersza = ? "
                       "RETURNING wersja_wiersza, zmienil, zmieniono"),
        {o.kod, kodMaly(o.kod), bezNul(o.nazwa), bezNul(o.adres), bezNul(o.telefon), bezNul(o.osoba),
         bezNul(o.uwagi), o.zarchiwizowany ? 1 : 0, tekstCzasu(chwila), bezNul(autor), o.id,
         o.wersjaWiersza},
        QStringLiteral("Zapis obiektu \u201e%1\u201d").arg(o.kod), 3);
    // A failed UPDATE reported as Duplikat gets its message rewritten to name the code being
    // saved.
    if (!zapisany) {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        if (blad_.rodzaj == RodzajBledu::Duplikat)
            ustawBlad(RodzajBledu::Duplikat,
                      QStringLiteral("Obiekt o kodzie \u201e%1\u201d już jest w rejestrze.").arg(o.kod));
        return false;
    }
    // No row: someone else saved it since it was read.
    const qint64 nowaWersja = zapisany->isEmpty() ? 0 : zapisany->at(0).toLongLong();
    const QString kto = zapisany->isEmpty() ? QString() : zapisany->at(1).toString();
    const QDateTime kiedy = zapisany->isEmpty() ? QDateTime() : czasZTekstu(zapisany->at(2).toString());
    // The rollback comes first. Then the current row is read to name who changed it. If the site
    // has been deleted, the error becomes a Konflikt saying so; any other read error is left as
    // is.
    if (!nowaWersja) {
        wycofaj();
        // Who was first, and when.
        const std::optional<Obiekt> obecny = obiekt(o.id);
        if (!obecny) {
            if (blad_.rodzaj == RodzajBledu::NieZnaleziono)
                ustawBlad(RodzajBledu::Konflikt,
                          QStringLiteral("Obiektu \u201e%1\u201d nie ma już w rejestrze: zmian "
                                         "nie zapisano.")
                              .arg(o.kod));
            return false;
        }
        ustawBlad(RodzajBledu::Konflikt, konfliktObiektu(*obecny));
        return false;
    }
    if (!odswiezSzukanie(o.id) || !zatwierdz()) {
        wycofaj();
        return false;
    }
    o.nazwa = bezNul(o.nazwa);
    o.adres = bezNul(o.adres);
    o.telefon = bezNul(o.telefon);
    o.osoba = bezNul(o.osoba);
    o.uwagi = bezNul(o.uwagi);
    // The time the database returned is used when it parses. Otherwise the local moment, cut to
    // seconds, is used.
    o.zmieniono = kiedy.isValid() ? kiedy : chwila;
    o.zmienil = kto;
    o.wersjaWiersza = nowaWersja;
    return true;
}

// Active centrals come first, then by number and id, each with its site's code from the join. An
// unknown site yields an empty list, not an error.
std::optional<QList<Centrala>> Rejestr::centraleObiektu(qint64 obiektId) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1, o.kod FROM centrale c JOIN obiekty o ON o.id = "
                                "c.obiekt_id WHERE c.obiekt_id = ? ORDER BY c.wycofana, c.numer, c.id")
                     .arg(QLatin1String(KolumnyCentrali)),
                 {obiektId}, QStringLiteral("Odczyt central"), &q))
        return std::nullopt;
    Koniec k(*q);
    QList<Centrala> wynik;
    while (q->next()) {
        Centrala c = centralaZWiersza(*q);
        c.kodObiektu = q->value(LiczbaKolumnCentrali).toString();
        wynik << c;
    }
    return wynik;
}

// The code of the central's present site comes with it, through the join.
std::optional<Centrala> Rejestr::centrala(qint64 id) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1, o.kod FROM centrale c JOIN obiekty o ON o.id = "
                                "c.obiekt_id WHERE c.id = ?")
                     .arg(QLatin1String(KolumnyCentrali)),
                 {id}, QStringLiteral("Odczyt centrali"), &q))
        return std::nullopt;
    Koniec k(*q);
    if (!q->next()) {
        ustawBlad(RodzajBledu::NieZnaleziono, QStringLiteral("Tej centrali nie ma w rejestrze."));
        return std::nullopt;
    }
    Centrala c = centralaZWiersza(*q);
    c.kodObiektu = q->value(LiczbaKolumnCentrali).toString();
    return c;
}

// The number is trimmed. Withdrawn centrals are included only when wycofane is set, through the
// ?=1 flag. Active ones come first, then by site code, so one number can return several sites.
std::optional<QList<Centrala>> Rejestr::centraleONumerze(const QString& numer, bool wycofane) {
    blad_ = {};
    QSqlQuery* q = nullptr;
    if (!wykonaj(QStringLiteral("SELECT %1, o.kod FROM centrale c JOIN obiekty o ON o.id = "
                                "c.obiekt_id WHERE c.numer = ? AND (c.wycofana = 0 OR ? = 1) "
                                "ORDER BY c.wycofana, o.kod, c.id")
                     .arg(QLatin1String(KolumnyCentrali)),
                 {bezNul(numer).trimmed(), wycofane ? 1 : 0}, QStringLiteral("Odczyt central"), &q))
        return std::nullopt;
    Koniec k(*q);
    QList<Centrala> wynik;
    while (q->next()) {
        Centrala c = centralaZWiersza(*q);
        c.kodObiektu = q->value(LiczbaKolumnCentrali).toString();
        wynik << c;
    }
    return wynik;
}

// Appends one history row. It does not clear the last error, and it runs inside the caller's
// transaction.
bool Rejestr::dopiszZmiane(qint64 centralaId, const QString& opis, const QString& autor,
                           const QDateTime& teraz) {
    return wykonaj(QStringLiteral("INSERT INTO zmiany_central (centrala_id, czas, autor, opis) "
                                  "VALUES (?, ?, ?, ?)"),
                   {centralaId, tekstCzasu(doSekundy(teraz)), bezNul(autor), bezNul(opis)},
                   QStringLiteral("Zapis zmiany centrali"));
}

// Cleans the fields and requires a number. The site must exist, and obiekt's NieZnaleziono error
// is left for the caller. Only an active central of the same number on the same site blocks the
// add. The insert, its history row and the search refresh commit together.
bool Rejestr::dodajCentrale(Centrala& c, const QString& autor, const QDateTime& teraz) {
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
    const std::optional<Obiekt> o = obiekt(c.obiektId);
    if (!o) {
        wycofaj();
        return false;
    }
    // One site has one central of a number; another site may have one of the same number.
    QSqlQuery* q = nullptr;
    // Only active centrals are counted, so a withdrawn central with the same number does not stop
    // a new one.
    if (!wykonaj(QStringLiteral("SELECT count(*) FROM centrale WHERE obiekt_id = ? AND numer = ? "
                                "AND wycofana = 0"),
                 {c.obiektId, c.numer}, QStringLiteral("Dodanie centrali"), &q)) {
        wycofaj();
        return false;
    }
    qint64 juz = 0;
    {
        Koniec k(*q);
        juz = q->next() ? q->value(0).toLongLong() : 0;
    }
    if (juz > 0) {
        wycofaj();
        ustawBlad(RodzajBledu::Duplikat,
                  QStringLiteral("Obiekt \u201e%1\u201d ma już centralę nr %2.").arg(o->kod, c.numer));
        return false;
    }
    const QDateTime chwila = doSekundy(teraz);
    const std::optional<QVariantList> nowa = pierwszyWiersz(
        QStringLiteral("INSERT INTO centrale (obiekt_id, numer, opis, polaczenie, wycofana, "
                       "zmieniono, zmienil, wersja_wiersza) VALUES (?, ?, ?, ?, 0, ?, ?, 1) "
                       "RETURNING id, zmienil"),
        {c.obiektId, c.numer, c.opis, c.polaczenie, tekstCzasu(chwila), bezNul(autor)},
        QStringLiteral("Dodanie centrali"), 2);
    if (!nowa || nowa->isEmpty()) {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        if (nowa)
            ustawBlad(RodzajBledu::Inny, QStringLiteral("Dodanie centrali nie dało numeru."));
        return false;
    }
    const qint64 id = nowa->at(0).toLongLong();
    const QString kto = nowa->at(1).toString();
    // Any of the three steps failing rolls back the inserted central too.
    if (!dopiszZmiane(id, QStringLiteral("Dodana do obiektu %1").arg(o->kod), autor, chwila) ||
        !odswiezSzukanie(c.obiektId) || !zatwierdz()) {
        wycofaj();
        return false;
    }
    c.id = id;
    c.wycofana = false;
    c.zmieniono = chwila;
    c.zmienil = kto;
    c.wersjaWiersza = 1;
    c.kodObiektu = o->kod;
    return true;
}

// Checks the version twice: against the row read here, and again in the UPDATE. A change made
// between the two is still caught. Every outcome other than success rolls back.
bool Rejestr::zapiszCentrale(Centrala& c, const QString& autor, const QDateTime& teraz) {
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
    // Keeps the error across the rollback and returns false, so every failure path reports its own
    // cause.
    auto nieudany = [this] {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        return false;
    };
    const std::optional<Centrala> byla = centrala(c.id);
    if (!byla) {
        if (blad_.rodzaj == RodzajBledu::NieZnaleziono)
            ustawBlad(RodzajBledu::Konflikt,
                      QStringLiteral("Centrali nr %1 nie ma już w rejestrze: zmian nie zapisano.")
                          .arg(c.numer));
        return nieudany();
    }
    auto konflikt = [&](const Centrala& teraz) {
        ustawBlad(RodzajBledu::Konflikt,
                  QStringLiteral("Centralę nr %1 (obiekt \u201e%2\u201d) zmienił(a) %3 %4, po tym "
                                 "jak ją tu otwarto. Zmian nie zapisano, by nie zastąpić cudzych: "
                                 "wczytaj obiekt ponownie.")
                      .arg(teraz.numer, teraz.kodObiektu, teraz.zmienil,
                           czasDlaLudzi(teraz.zmieniono)));
        return nieudany();
    };
    // Here the version read above already differs, and the message names whoever changed the row.
    if (byla->wersjaWiersza != c.wersjaWiersza)
        return konflikt(*byla);
    QString kodNowego = byla->kodObiektu;
    // Moving to another site requires that site to exist. Its code is then used in messages and
    // history.
    if (c.obiektId != byla->obiektId) {
        const std::optional<Obiekt> nowy = obiekt(c.obiektId);
        if (!nowy)
            return nieudany();
        kodNowego = nowy->kod;
    }
    // The check is needed only when the result is active and the site, the number or the withdrawn
    // state changes. For example, restoring a withdrawn 0001 to a site that already has an active
    // 0001 fails as Duplikat.
    if (!c.wycofana && (c.obiektId != byla->obiektId || c.numer != byla->numer || byla->wycofana)) {
        QSqlQuery* q = nullptr;
        if (!wykonaj(QStringLiteral("SELECT count(*) FROM centrale WHERE obiekt_id = ? AND numer = "
                                    "? AND wycofana = 0 AND id <> ?"),
                     {c.obiektId, c.numer, c.id}, QStringLiteral("Zapis centrali"), &q))
            return nieudany();
        qint64 juz = 0;
        {
            Koniec k(*q);
            juz = q->next() ? q->value(0).toLongLong() : 0;
        }
        if (juz > 0) {
            ustawBlad(RodzajBledu::Duplikat,
                      QStringLiteral("Obiekt \u201e%1\u201d ma już centralę nr %2.").arg(kodNowego, c.numer));
            return nieudany();
        }
    }
    const QDateTime chwila = doSekundy(teraz);
    const std::optional<QVariantList> zapisana = pierwszyWiersz(
        QStringLiteral("UPDATE centrale SET obiekt_id = ?, numer = ?, opis = ?, polaczenie = ?, "
                       "wycofana = ?, zmieniono = ?, zmienil = ?, wersja_wiersza = wersja_wiersza + 1 "
                       "WHERE id = ? AND wersja_wiersza = ? "
                       "RETURNING wersja_wiersza, zmienil, zmieniono"),
        {c.obiektId, c.numer, c.opis, c.polaczenie, c.wycofana ? 1 : 0, tekstCzasu(chwila),
         bezNul(autor), c.id, c.wersjaWiersza},
        QStringLiteral("Zapis centrali nr %1").arg(c.numer), 3);
    if (!zapisana)
        return nieudany();
    // An empty RETURNING means the version moved after the read above, and 0 stands for that.
    const qint64 nowaWersja = zapisana->isEmpty() ? 0 : zapisana->at(0).toLongLong();
    const QString kto = zapisana->isEmpty() ? QString() : zapisana->at(1).toString();
    const QDateTime kiedy = zapisana->isEmpty() ? QDateTime() : czasZTekstu(zapisana->at(2).toString());
    if (!nowaWersja) {
        // Saved by someone else between the read above and this update.
        const std::optional<Centrala> teraz_ = centrala(c.id);
        if (!teraz_)
            return nieudany();
        return konflikt(*teraz_);
    }
    // What was done to it, kept in its history.
    QStringList zmiany;
    // History lines name sites by code, so they read the same after a later move.
    if (c.obiektId != byla->obiektId)
        zmiany << QStringLiteral("Przeniesiona z obiektu %1 do %2").arg(byla->kodObiektu, kodNowego);
    if (c.numer != byla->numer)
        zmiany << QStringLiteral("Numer zmieniony z %1 na %2").arg(byla->numer, c.numer);
    if (c.wycofana != byla->wycofana)
        zmiany << (c.wycofana ? QStringLiteral("Wycofana z użytku")
                              : QStringLiteral("Przywrócona do użytku"));
    // An empty connection is written as "brak" on either side of the arrow.
    if (c.polaczenie != byla->polaczenie)
        zmiany << QStringLiteral("Połączenie: %1 \u2192 %2")
                      .arg(byla->polaczenie.isEmpty() ? QStringLiteral("brak") : byla->polaczenie,
                           c.polaczenie.isEmpty() ? QStringLiteral("brak") : c.polaczenie);
    // Only the fact that the description changed is recorded, not its text.
    if (c.opis != byla->opis)
        zmiany << QStringLiteral("Opis zmieniony");
    // Each change becomes its own history row, all with the same moment. A save that changes
    // nothing still bumps the version but writes no history.
    for (const QString& z : zmiany)
        if (!dopiszZmiane(c.id, z, autor, chwila))
            return nieudany();
    // After a move both sites are refreshed, because the old site's search text still lists the
    // number.
    if (!odswiezSzukanie(c.obiektId) ||
        (c.obiektId != byla->obiektId && !odswiezSzukanie(byla->obiektId)) || !zatwierdz())
        return nieudany();
    // The caller's copy takes the new version, so a second save from it does not conflict with
    // itself.
    c.wersjaWiersza = nowaWersja;
    c.zmienil = kto;
    c.zmieniono = kiedy.isValid() ? kiedy : chwila;
    c.kodObiektu = kodNowego;
    return true;
}

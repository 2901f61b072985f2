// Bringing what the program knew before the register into it (the history's snapshots and the
// journal), and the list of sites out of it for a spreadsheet.

#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "sites/Rejestr.h"
#include "sites/RejestrWewnatrz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

using namespace rejestr;

// --- CSV ------------------------------------------------------------------------------------

namespace {

// A field as a spreadsheet takes it: quoted when it holds a separator, a quote or a line end;
// one that a spreadsheet would take for a formula (=, +, -, @) gets an apostrophe before it, and
// so does one that begins with an apostrophe, so that reading back takes exactly one off.
QString poleCsv(QString s) {
    // A leading apostrophe is guarded too, so a round trip through CzytajCsv is exact: "'x" goes
    // out as "''x" and reads back as "'x", and "=1" goes out as "'=1" and reads back as "=1".
    if (!s.isEmpty() && (s[0] == u'=' || s[0] == u'+' || s[0] == u'-' || s[0] == u'@' ||
                         s[0] == u'\''))
        s.prepend(QLatin1Char('\''));
    // The check runs after the apostrophe is added, so when both apply the apostrophe ends up
    // inside the quotes.
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the field is wrapped: a"b becomes "a""b".
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QString czasCsv(const QDateTime& t) {
    // An invalid time gives an empty field. A valid one is written in local time, to the second,
    // with no zone.
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

QByteArray CsvObiektow(const QList<WierszObiektu>& obiekty) {
    QStringList linie;
    // The header has eleven columns, in the order of the fields built below, separated by the
    // semicolon that poleCsv quotes against.
    linie << QStringLiteral("Kod;Nazwa;Adres;Telefon;Osoba kontaktowa;Centrale;Uwagi;Utworzono;"
                            "Utworzył;Zmieniono;Zmienił");
    for (const WierszObiektu& w : obiekty) {
        const Obiekt& o = w.obiekt;
        // All centrals of a site share one cell, joined with ", ", so each site takes exactly one
        // row.
        QStringList pola{o.kod, o.nazwa, o.adres, o.telefon, o.osoba,
                         w.centrale.join(QStringLiteral(", ")), o.uwagi, czasCsv(o.utworzono),
                         o.utworzyl, czasCsv(o.zmieniono), o.zmienil};
        for (QString& p : pola)
            p = poleCsv(p);
        linie << pola.join(QLatin1Char(';'));
    }
    // Every line ends with CR LF, the last one included.
    return QByteArray("\xEF\xBB\xBF") + linie.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QList<QStringList> CzytajCsv(const QByteArray& dane) {
    // A leading U+FEFF is dropped so that it does not become part of the first header field.
    QString t = QString::fromUtf8(dane);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    QList<QStringList> wynik;
    QStringList wiersz;
    QString pole;
    // While wCudzyslowie is true, semicolons and line ends belong to the field. cokolwiek tells
    // whether anything has been read since the last line end.
    bool wCudzyslowie = false, cokolwiek = false;
    // The apostrophe the export put before a field that a spreadsheet would take for a formula.
    auto koniecPola = [&] {
        // The apostrophe is removed only before one of the characters poleCsv guards, so a plain
        // "'abc" keeps it.
        if (pole.size() >= 2 && pole[0] == u'\'' &&
            (pole[1] == u'=' || pole[1] == u'+' || pole[1] == u'-' || pole[1] == u'@' ||
             pole[1] == u'\''))
            pole.remove(0, 1);
        wiersz << pole;
        pole.clear();
    };
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        cokolwiek = true;
        if (wCudzyslowie) {
            if (c == u'"') {
                // Inside quotes, a doubled quote is one literal quote. A single quote closes the
                // quoting, and the rest of the field is read unquoted.
                if (i + 1 < t.size() && t[i + 1] == u'"') {
                    pole += c;
                    ++i;
                } else
                    wCudzyslowie = false;
            } else
                pole += c;
        } else if (c == u'"') {
            // A quote opens quoting anywhere in a field, not only at its start.
            wCudzyslowie = true;
        } else if (c == u';')
            koniecPola();
        else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, but a lone CR or LF also ends a row. An empty line
            // gives a row holding one empty field.
            if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
            koniecPola();
            wynik << wiersz;
            wiersz.clear();
            cokolwiek = false;
        } else
            pole += c;
    }
    // Text that does not end with a line end still yields its last row. Text that does end with
    // one yields no extra empty row, so "a;b\r\n" reads as the single row [a, b].
    if (cokolwiek) {
        koniecPola();
        wynik << wiersz;
    }
    return wynik;
}


// --- The history ------------------------------------------------------------------------------

std::optional<WynikImportu> Rejestr::importujHistorie(const QString& katalogHistorii,
                                                      const QString& sciezkaDziennika,
                                                      const QString& autor,
                                                      const QDateTime& teraz) {
    // Every failure below returns through nieudany, so sites, centrals, versions and events are
    // committed together at the end, or none of them are.
    blad_ = {};
    WynikImportu wynik;
    if (!transakcja())
        return std::nullopt;
    // blad_ is copied before the rollback and restored after it. The caller then sees the error
    // that stopped the import, not whatever wycofaj leaves in blad_.
    auto nieudany = [this]() -> std::optional<WynikImportu> {
        const BladRejestru b = blad_;
        wycofaj();
        blad_ = b;
        return std::nullopt;
    };
    // chwila serves as every creation and change time written below, so all records made by one
    // import share one time.
    const QDateTime chwila = doSekundy(teraz);
    // The central of a number: the one in service, or a new site's; none when several sites
    // have a central of that number (the history cannot tell whose a snapshot is).
    auto centralaNumeru = [&](const QString& numer, bool utworz, bool& blad) -> qint64 {
        // There are three outcomes. It returns the id of the only central with that number. It
        // returns 0 when several centrals have the number, or when none does and utworz is false.
        // It returns 0 with blad set when a query fails.
        blad = false;
        const std::optional<QList<Centrala>> jest = centraleONumerze(numer);
        if (!jest) {
            blad = true;
            return 0;
        }
        if (jest->size() == 1)
            return jest->first().id;
        if (jest->size() > 1 || !utworz)
            return 0;
        // A site of its own, to be filled in: the first free code.
        Obiekt o;
        o.kod = QStringLiteral("CENTRALA-") + numer;
        // Codes are tried in turn and compared through kodMaly. For number 12 the order is
        // "CENTRALA-12", then "CENTRALA-12-2", then "CENTRALA-12-3", until one has a count of
        // zero.
        for (int n = 2;; ++n) {
            QSqlQuery* q = nullptr;
            if (!wykonaj(QStringLiteral("SELECT count(*) FROM obiekty WHERE kod_maly = ?"),
                         {kodMaly(o.kod)}, QStringLiteral("Import historii"), &q)) {
                blad = true;
                return 0;
            }
            Koniec k(*q);
            if (!q->next() || q->value(0).toLongLong() == 0)
                break;
            o.kod = QStringLiteral("CENTRALA-%1-%2").arg(numer).arg(n);
        }
        o.nazwa = QStringLiteral("Centrala nr %1 (z historii)").arg(numer);
        QSqlQuery* q = nullptr;
        if (!wykonaj(QStringLiteral("INSERT INTO obiekty (kod, kod_maly, nazwa, utworzono, "
                                    "utworzyl, zmieniono, zmienil, wersja_wiersza) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, 1) RETURNING id"),
                     {o.kod, kodMaly(o.kod), o.nazwa, tekstCzasu(chwila), bezNul(autor),
                      tekstCzasu(chwila), bezNul(autor)},
                     QStringLiteral("Import historii"), &q)) {
            blad = true;
            return 0;
        }
        {
            Koniec k(*q);
            o.id = q->next() ? q->value(0).toLongLong() : 0;
        }
        if (!wykonaj(QStringLiteral("INSERT INTO centrale (obiekt_id, numer, opis, polaczenie, "
                                    "wycofana, zmieniono, zmienil, wersja_wiersza) "
                                    "VALUES (?, ?, '', '', 0, ?, ?, 1) RETURNING id"),
                     {o.id, numer, tekstCzasu(chwila), bezNul(autor)},
                     QStringLiteral("Import historii"), &q)) {
            blad = true;
            return 0;
        }
        qint64 id = 0;
        {
            Koniec k(*q);
            id = q->next() ? q->value(0).toLongLong() : 0;
        }
        // An insert that returned no row leaves id at 0, which counts as a failure. The new site
        // is also indexed for search, and the central gets a change entry naming its site's code.
        if (!id || !odswiezSzukanie(o.id) ||
            !dopiszZmiane(id, QStringLiteral("Dodana z historii do obiektu %1").arg(o.kod), autor,
                          chwila)) {
            blad = true;
            return 0;
        }
        ++wynik.obiektowNowych;
        ++wynik.centralNowych;
        return id;
    };

    // This also caches the journal's lookups. A number that matched no single central is stored
    // with 0, so later entries with that number are skipped without another query.
    QHash<QString, qint64> centrale; // number -> id, of the centrals imported
    for (const QString& surowy : CentraleZHistoria(katalogHistorii)) {
        const QString numer = surowy.trimmed();
        // The snapshots made before the central said its number belong to no central.
        if (numer.isEmpty())
            continue;
        bool blad = false;
        const qint64 centralaId = centralaNumeru(numer, true, blad);
        if (blad)
            return nieudany();
        // When several sites have this number, its snapshots are listed as skipped and left to be
        // added from the site's card.
        if (!centralaId) {
            wynik.pominiete << QStringLiteral("historia/%1: centrala tego numeru jest w kilku "
                                              "obiektach; jej wersje dodaj z karty obiektu")
                                   .arg(FolderCentrali(numer));
            continue;
        }
        centrale.insert(numer, centralaId);
        QList<Migawka> migawki = MigawkiCentrali(katalogHistorii, numer);
        std::reverse(migawki.begin(), migawki.end()); // oldest first: ids in the order of writing
        for (const Migawka& m : migawki) {
            QFile ust(m.sciezkaUstawien);
            // A settings file that cannot be read skips that snapshot and lists its error. A names
            // file that cannot be read leaves w.nazwy empty without any notice.
            if (!ust.open(QIODevice::ReadOnly)) {
                wynik.pominiete << QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(m.sciezkaUstawien), ust.errorString());
                continue;
            }
            Wersja w;
            w.centralaId = centralaId;
            w.zrodlo = ZrodloWersji::Import;
            w.autor = autor;
            w.czas = doSekundy(m.czas); // local time, as the file name has it
            w.komentarz = QStringLiteral("%1 (historia: %2)")
                              .arg(OpisMigawki(m.rodzaj), QFileInfo(m.sciezkaUstawien).fileName());
            w.ustawienia = ust.readAll();
            if (!m.sciezkaNazw.isEmpty()) {
                QFile naz(m.sciezkaNazw);
                if (naz.open(QIODevice::ReadOnly))
                    w.nazwy = naz.readAll();
            }
            // The same files of the same moment (a transfer's own version): there already.
            QSqlQuery* q = nullptr;
            // A version counts as present when the central, the time and the Sha256 of both files
            // all match. A second import of the same history therefore adds nothing and counts
            // each version in wersjiBylo.
            if (!wykonaj(QStringLiteral("SELECT count(*) FROM wersje WHERE centrala_id = ? AND "
                                        "sha_ustawien = ? AND sha_nazw = ? AND czas = ?"),
                         {centralaId, Sha256(w.ustawienia), Sha256(w.nazwy), tekstCzasu(w.czas)},
                         QStringLiteral("Import historii"), &q))
                return nieudany();
            bool jest = false;
            {
                Koniec k(*q);
                jest = q->next() && q->value(0).toLongLong() > 0;
            }
            if (jest) {
                ++wynik.wersjiBylo;
                continue;
            }
            if (!dodajWersje(w))
                return nieudany();
            ++wynik.wersjiNowych;
        }
    }
    // The journal's entries of every central the register knows by its number alone.
    if (!sciezkaDziennika.isEmpty()) {
        for (const WpisDziennika& wpis : CzytajDziennik(sciezkaDziennika)) {
            const QString numer = wpis.numerCentrali.trimmed();
            if (numer.isEmpty())
                continue;
            if (!centrale.contains(numer)) {
                bool blad = false;
                // utworz is false here, so the journal never creates a site. Entries whose number
                // has no single central are dropped.
                centrale.insert(numer, centralaNumeru(numer, false, blad));
                if (blad)
                    return nieudany();
            }
            const qint64 centralaId = centrale.value(numer);
            if (!centralaId)
                continue;
            const QString klucz = KluczZdarzenia(wpis);
            QSqlQuery* q = nullptr;
            // Events are deduplicated by KluczZdarzenia alone, so repeating the import adds no
            // event twice.
            if (!wykonaj(QStringLiteral("SELECT count(*) FROM zdarzenia WHERE klucz = ?"), {klucz},
                         QStringLiteral("Import dziennika"), &q))
                return nieudany();
            bool jest = false;
            {
                Koniec k(*q);
                jest = q->next() && q->value(0).toLongLong() > 0;
            }
            if (jest)
                continue;
            ZdarzenieCentrali z;
            z.centralaId = centralaId;
            z.czas = wpis.czas;
            z.operacja = OpisOperacji(wpis.rodzaj);
            z.wynik = wpis.wynik;
            z.czasTrwaniaMs = wpis.czasTrwaniaMs;
            z.autor = autor;
            if (!dodajZdarzenie(z, klucz))
                return nieudany();
            ++wynik.zdarzenNowych;
        }
    }
    // A failed commit also returns through nieudany, which rolls back and keeps the commit's
    // error.
    if (!zatwierdz())
        return nieudany();
    return wynik;
}

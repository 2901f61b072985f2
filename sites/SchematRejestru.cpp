// The register's schema: numbered migrations, the same on both databases but for a few words of
// each dialect, run in one transaction by whoever connects first with the right to (on a team's
// server, a member of the administrators' group, as that group: the tables stay the group's).

#include "sites/PrawaRejestru.h"
#include "sites/Rejestr.h"
#include "sites/RejestrWewnatrz.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>

using namespace rejestr;

namespace {

struct Migracja {
    int wersja;
    // {ID}, {BIN} stand for the dialect's words; a statement starting "pg:" or "sqlite:" is for
    // that database alone.
    QStringList polecenia;
};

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
        // Centrals as rows of their own (one number at several sites), each edit checked against
        // its row's version; sites archived; a version's own key; who wrote a journal entry; what
        // was done to a central; the register's identity; search served by an index.
        {3,
         {QStringLiteral("pg:ALTER TABLE centrale DROP CONSTRAINT IF EXISTS centrale_numer_key"),
          QStringLiteral("pg:ALTER TABLE centrale ADD COLUMN wycofana INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("pg:ALTER TABLE centrale ADD COLUMN zmieniono TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("pg:ALTER TABLE centrale ADD COLUMN zmienil TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("pg:ALTER TABLE centrale ADD COLUMN wersja_wiersza BIGINT NOT NULL DEFAULT 1"),
          // SQLite drops no constraint: the table is made anew (foreign keys are off meanwhile).
          QStringLiteral("sqlite:CREATE TABLE centrale_3 (id {ID}, "
                         "obiekt_id BIGINT NOT NULL REFERENCES obiekty(id), numer TEXT NOT NULL, "
                         "opis TEXT NOT NULL DEFAULT '', polaczenie TEXT NOT NULL DEFAULT '', "
                         "wycofana INTEGER NOT NULL DEFAULT 0, zmieniono TEXT NOT NULL DEFAULT '', "
                         "zmienil TEXT NOT NULL DEFAULT '', "
                         "wersja_wiersza BIGINT NOT NULL DEFAULT 1)"),
          QStringLiteral("sqlite:INSERT INTO centrale_3 (id, obiekt_id, numer, opis, polaczenie) "
                         "SELECT id, obiekt_id, numer, opis, polaczenie FROM centrale"),
          QStringLiteral("sqlite:DROP TABLE centrale"),
          QStringLiteral("sqlite:ALTER TABLE centrale_3 RENAME TO centrale"),
          QStringLiteral("sqlite:CREATE INDEX centrale_obiektu ON centrale (obiekt_id)"),
          QStringLiteral("CREATE INDEX centrale_numeru ON centrale (numer)"),
          QStringLiteral("ALTER TABLE obiekty ADD COLUMN kod_maly TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE obiekty ADD COLUMN zarchiwizowany INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("CREATE INDEX obiekty_kodu ON obiekty (kod_maly)"),
          // The list in the order of codes, and the count of every site, without the archive.
          QStringLiteral("CREATE INDEX obiekty_w_uzyciu ON obiekty (kod) WHERE zarchiwizowany = 0"),
          QStringLiteral("ALTER TABLE wersje ADD COLUMN klucz TEXT"),
          QStringLiteral("CREATE UNIQUE INDEX wersje_klucza ON wersje (klucz)"),
          QStringLiteral("ALTER TABLE zdarzenia ADD COLUMN autor TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("CREATE TABLE zmiany_central (id {ID}, "
                         "centrala_id BIGINT NOT NULL REFERENCES centrale(id), "
                         "czas TEXT NOT NULL, autor TEXT NOT NULL DEFAULT '', opis TEXT NOT NULL)"),
          QStringLiteral("CREATE INDEX zmiany_centrali ON zmiany_central (centrala_id, czas)"),
          QStringLiteral("ALTER TABLE schemat_rejestru ADD COLUMN identyfikator TEXT NOT NULL "
                         "DEFAULT ''"),
          // Search: trigrams of the folded text, so that a word anywhere in it is found without
          // reading every site. SQLite keeps them in an FTS5 table its triggers keep in step.
          QStringLiteral("sqlite:CREATE VIRTUAL TABLE obiekty_fts USING fts5(szukaj, "
                         "tokenize='trigram')"),
          QStringLiteral("sqlite:INSERT INTO obiekty_fts (rowid, szukaj) SELECT id, szukaj FROM "
                         "obiekty"),
          QStringLiteral("sqlite:CREATE TRIGGER obiekty_fts_nowy AFTER INSERT ON obiekty BEGIN "
                         "INSERT INTO obiekty_fts (rowid, szukaj) VALUES (new.id, new.szukaj); END"),
          QStringLiteral("sqlite:CREATE TRIGGER obiekty_fts_zmiana AFTER UPDATE OF szukaj ON obiekty "
                         "BEGIN DELETE FROM obiekty_fts WHERE rowid = old.id; "
                         "INSERT INTO obiekty_fts (rowid, szukaj) VALUES (new.id, new.szukaj); END"),
          QStringLiteral("sqlite:CREATE TRIGGER obiekty_fts_usuniety AFTER DELETE ON obiekty BEGIN "
                         "DELETE FROM obiekty_fts WHERE rowid = old.id; END"),
          // History is only added to (on PostgreSQL the server's rules say it: PrawaRejestru).
          QStringLiteral("sqlite:CREATE TRIGGER wersje_tylko_dopisywane BEFORE UPDATE ON wersje "
                         "BEGIN SELECT RAISE(ABORT, 'rejestr: wersje są tylko dopisywane'); END"),
          QStringLiteral("sqlite:CREATE TRIGGER wersje_bez_usuwania BEFORE DELETE ON wersje "
                         "BEGIN SELECT RAISE(ABORT, 'rejestr: wersje są tylko dopisywane'); END"),
          QStringLiteral("sqlite:CREATE TRIGGER zdarzenia_tylko_dopisywane BEFORE UPDATE ON "
                         "zdarzenia BEGIN SELECT RAISE(ABORT, 'rejestr: dziennik jest tylko "
                         "dopisywany'); END"),
          QStringLiteral("sqlite:CREATE TRIGGER zdarzenia_bez_usuwania BEFORE DELETE ON zdarzenia "
                         "BEGIN SELECT RAISE(ABORT, 'rejestr: dziennik jest tylko dopisywany'); END"),
          QStringLiteral("sqlite:CREATE TRIGGER zmiany_tylko_dopisywane BEFORE UPDATE ON "
                         "zmiany_central BEGIN SELECT RAISE(ABORT, 'rejestr: zmiany central są "
                         "tylko dopisywane'); END"),
          QStringLiteral("sqlite:CREATE TRIGGER zmiany_bez_usuwania BEFORE DELETE ON "
                         "zmiany_central BEGIN SELECT RAISE(ABORT, 'rejestr: zmiany central są "
                         "tylko dopisywane'); END")}},
    };
    return m;
}

} // namespace

bool Rejestr::migruj(int doSchematu) {
    QSqlDatabase db = baza();
    auto odczytajWersje = [&](int& wersja) {
        wersja = 0;
        const std::optional<QVariant> jest = wartosc(
            pg() ? QStringLiteral("SELECT to_regclass('schemat_rejestru') IS NOT NULL")
                 : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name = 'schemat_rejestru'"),
            QStringLiteral("Odczyt wersji rejestru"));
        if (!jest)
            return false;
        if (!jest->toBool())
            return true;
        const std::optional<QVariant> w =
            wartosc(QStringLiteral("SELECT MAX(wersja) FROM schemat_rejestru"),
                    QStringLiteral("Odczyt wersji rejestru"));
        if (!w)
            return false;
        wersja = w->toInt();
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
    // SQLite makes a table anew in migration 3: its foreign keys are off meanwhile (they cannot
    // be switched within a transaction) and checked before the end.
    const bool bezKluczy = !pg() && wersja < 3 && doSchematu >= 3;
    if (bezKluczy)
        wykonajTekst(QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("Aktualizacja rejestru"));
    auto koniecKluczy = [&] {
        if (bezKluczy)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    };
    auto nieudana = [&] {
        const BladRejestru b = blad_;
        wycofaj();
        koniecKluczy();
        blad_ = b;
        schemat_ = 0;
        return false;
    };
    if (!transakcja()) {
        koniecKluczy();
        return false;
    }
    if (pg()) {
        // Two programs connecting at once: one migrates, the other waits and finds it done.
        if (!wykonajTekst(QStringLiteral("SELECT pg_advisory_xact_lock(256256001)"),
                          QStringLiteral("Aktualizacja rejestru")))
            return nieudana();
        // A member of the administrators' group migrates a database of that group's as the group:
        // what it makes is theirs, and the grants of later tables follow them.
        const std::optional<QVariant> czlonek =
            wartosc(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                   "'diz256_administrator') THEN pg_has_role(session_user, "
                                   "'diz256_administrator', 'MEMBER') AND (SELECT "
                                   "pg_get_userbyid(datdba) FROM pg_database WHERE datname = "
                                   "current_database()) = 'diz256_administrator' ELSE false END"),
                    QStringLiteral("Aktualizacja rejestru"));
        if (!czlonek)
            return nieudana();
        if (czlonek->toBool() &&
            !wykonajTekst(QStringLiteral("SET LOCAL ROLE diz256_administrator"),
                          QStringLiteral("Aktualizacja rejestru")))
            return nieudana();
    }
    if (!odczytajWersje(wersja))
        return nieudana();
    if (wersja > NajnowszySchemat) {
        wycofaj();
        koniecKluczy();
        return nowsza(wersja);
    }
    const int przed = wersja;
    for (const Migracja& m : migracje()) {
        if (m.wersja <= wersja || m.wersja > doSchematu)
            continue;
        const QString co = QStringLiteral("Aktualizacja rejestru do wersji %1").arg(m.wersja);
        for (QString polecenie : m.polecenia) {
            if (polecenie.startsWith(QLatin1String("pg:"))) {
                if (!pg())
                    continue;
                polecenie.remove(0, 3);
            } else if (polecenie.startsWith(QLatin1String("sqlite:"))) {
                if (pg())
                    continue;
                polecenie.remove(0, 7);
            }
            polecenie.replace(QLatin1String("{ID}"),
                              pg() ? QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                   : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
            polecenie.replace(QLatin1String("{BIN}"), pg() ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
            if (!wykonajTekst(polecenie, co)) {
                if (blad_.rodzaj == RodzajBledu::TylkoDoOdczytu)
                    ustawBlad(RodzajBledu::TylkoDoOdczytu,
                              QStringLiteral("Rejestr obiektów (%1) trzeba zaktualizować do "
                                             "wersji %2, a ten użytkownik może go tylko czytać "
                                             "(tylko do odczytu) albo nie jest jego "
                                             "administratorem. Niech zrobi to administrator "
                                             "rejestru (członek %3).")
                                  .arg(OpisUstawienRejestru(ustawienia_))
                                  .arg(m.wersja)
                                  .arg(RolaAdministratora));
                return nieudana();
            }
        }
        schemat_ = m.wersja;
        if (m.wersja == 2) {
            // The search text of every site there is.
            QSqlQuery ids(db);
            QList<qint64> lista;
            if (!ids.exec(QStringLiteral("SELECT id FROM obiekty"))) {
                zBledu(ids, co);
                return nieudana();
            }
            while (ids.next())
                lista << ids.value(0).toLongLong();
            for (const qint64 id : lista)
                if (!odswiezSzukanie(id))
                    return nieudana();
        }
        if (m.wersja == 3) {
            // The codes as compared whatever their case (Unicode's lower case, as the program
            // makes it, not the database's), and the register's identity.
            QSqlQuery kody(db);
            QList<QPair<qint64, QString>> lista;
            if (!kody.exec(QStringLiteral("SELECT id, kod FROM obiekty"))) {
                zBledu(kody, co);
                return nieudana();
            }
            while (kody.next())
                lista << qMakePair(kody.value(0).toLongLong(), kody.value(1).toString());
            kody.finish();
            // A few hundred rows a statement: a register across a network is migrated in a
            // few round trips, not one a site.
            constexpr int Paczka = 200;
            for (int od = 0; od < lista.size(); od += Paczka) {
                const int ile = std::min<int>(Paczka, int(lista.size()) - od);
                QString sql = QStringLiteral("UPDATE obiekty SET kod_maly = CASE id");
                QVariantList wartosci;
                QStringList znaki;
                for (int i = od; i < od + ile; ++i) {
                    sql += QStringLiteral(" WHEN CAST(? AS BIGINT) THEN CAST(? AS TEXT)");
                    wartosci << lista[i].first << kodMaly(lista[i].second);
                }
                for (int i = od; i < od + ile; ++i) {
                    znaki << QStringLiteral("CAST(? AS BIGINT)");
                    wartosci << lista[i].first;
                }
                sql += QStringLiteral(" ELSE kod_maly END WHERE id IN (%1)").arg(znaki.join(u','));
                if (!wykonaj(sql, wartosci, co))
                    return nieudana();
            }
            if (!wykonaj(QStringLiteral("UPDATE schemat_rejestru SET identyfikator = ?"),
                         {QUuid::createUuid().toString(QUuid::WithoutBraces)}, co))
                return nieudana();
            if (pg() && !indeksTrigramow())
                return nieudana();
        }
        if (!wykonaj(QStringLiteral("UPDATE schemat_rejestru SET wersja = ?"), {m.wersja}, co))
            return nieudana();
        wersja = m.wersja;
    }
    // The server's rules, with every migration that reaches the schema they are written for.
    if (pg() && wersja >= 3 && przed < wersja && !ZastosujZasady(*this))
        return nieudana();
    if (bezKluczy) {
        const std::optional<QVariant> zle = wartosc(QStringLiteral("PRAGMA foreign_key_check"),
                                                    QStringLiteral("Aktualizacja rejestru"));
        if (!zle)
            return nieudana();
        if (zle->isValid()) {
            ustawBlad(RodzajBledu::Inny,
                      QStringLiteral("Aktualizacja rejestru przerwana: wpisy rejestru wskazują "
                                     "na centrale, których nie ma (tabela %1).")
                          .arg(zle->toString()));
            return nieudana();
        }
    }
    if (!zatwierdz()) {
        koniecKluczy();
        schemat_ = 0;
        return false;
    }
    koniecKluczy();
    schemat_ = wersja;
    return true;
}

bool Rejestr::indeksTrigramow() {
    // pg_trgm is part of PostgreSQL and trusted: the database's owner may add it. Where it is
    // missing, the search works all the same, reading every site.
    if (!wykonajTekst(QStringLiteral("SAVEPOINT trygramy"), QStringLiteral("Indeks wyszukiwania")))
        return false;
    QSqlQuery q(baza());
    if (q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")) &&
        q.exec(QStringLiteral("CREATE INDEX obiekty_szukaj_trygramy ON obiekty USING gin "
                              "(szukaj gin_trgm_ops)")))
        return wykonajTekst(QStringLiteral("RELEASE SAVEPOINT trygramy"),
                            QStringLiteral("Indeks wyszukiwania"));
    q.finish();
    return wykonajTekst(QStringLiteral("ROLLBACK TO SAVEPOINT trygramy"),
                        QStringLiteral("Indeks wyszukiwania"));
}

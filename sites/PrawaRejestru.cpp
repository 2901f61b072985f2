// The rules of the register on a PostgreSQL server, all in one place: who may do what, who wrote
// what, and what may never be changed. Each block of SQL below can be read on its own and is
// idempotent: the server ends up the same however many times it runs.

#include "sites/PrawaRejestru.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Who wrote a row is the role the server authenticated (session_user: a SET ROLE cannot
// change it), whatever the client sent. A site's creation stays as it was made; an update that
// changes nothing a person sees (the search text the program keeps) changes no author.
const char* const SqlAutorow = R"SQL(
CREATE OR REPLACE FUNCTION diz256_autor() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
    IF TG_TABLE_NAME = 'obiekty' THEN
        IF TG_OP = 'INSERT' THEN
            NEW.utworzyl := session_user;
            NEW.zmienil := session_user;
        ELSE
            NEW.utworzyl := OLD.utworzyl;
            NEW.utworzono := OLD.utworzono;
            IF (NEW.kod, NEW.nazwa, NEW.adres, NEW.telefon, NEW.osoba, NEW.uwagi,
                NEW.zarchiwizowany) IS DISTINCT FROM (OLD.kod, OLD.nazwa, OLD.adres,
                OLD.telefon, OLD.osoba, OLD.uwagi, OLD.zarchiwizowany) THEN
                NEW.zmienil := session_user;
            ELSE
                NEW.zmienil := OLD.zmienil;
                NEW.zmieniono := OLD.zmieniono;
            END IF;
        END IF;
    ELSIF TG_TABLE_NAME = 'centrale' THEN
        IF TG_OP = 'INSERT' OR (NEW.obiekt_id, NEW.numer, NEW.opis, NEW.polaczenie, NEW.wycofana)
            IS DISTINCT FROM (OLD.obiekt_id, OLD.numer, OLD.opis, OLD.polaczenie, OLD.wycofana) THEN
            NEW.zmienil := session_user;
        ELSE
            NEW.zmienil := OLD.zmienil;
            NEW.zmieniono := OLD.zmieniono;
        END IF;
    ELSE
        NEW.autor := session_user;
    END IF;
    RETURN NEW;
END
$f$;

DROP TRIGGER IF EXISTS diz256_autor ON obiekty;
CREATE TRIGGER diz256_autor BEFORE INSERT OR UPDATE ON obiekty
    FOR EACH ROW EXECUTE FUNCTION diz256_autor();
DROP TRIGGER IF EXISTS diz256_autor ON centrale;
CREATE TRIGGER diz256_autor BEFORE INSERT OR UPDATE ON centrale
    FOR EACH ROW EXECUTE FUNCTION diz256_autor();
DROP TRIGGER IF EXISTS diz256_autor ON wersje;
CREATE TRIGGER diz256_autor BEFORE INSERT ON wersje
    FOR EACH ROW EXECUTE FUNCTION diz256_autor();
DROP TRIGGER IF EXISTS diz256_autor ON zdarzenia;
CREATE TRIGGER diz256_autor BEFORE INSERT ON zdarzenia
    FOR EACH ROW EXECUTE FUNCTION diz256_autor();
DROP TRIGGER IF EXISTS diz256_autor ON zmiany_central;
CREATE TRIGGER diz256_autor BEFORE INSERT ON zmiany_central
    FOR EACH ROW EXECUTE FUNCTION diz256_autor();
)SQL";

// History is only added to: a version, a journal entry or a change of a central is never
// changed or removed, except by the register's owner (a member of the role that owns the
// table). The grants already give no one else UPDATE or DELETE; this holds even where someone
// was granted more by hand.
const char* const SqlHistorii = R"SQL(
CREATE OR REPLACE FUNCTION diz256_tylko_dopisywanie() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
    IF pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), 'MEMBER') THEN
        IF TG_OP = 'DELETE' THEN
            RETURN OLD;
        END IF;
        RETURN NEW;
    END IF;
    RAISE EXCEPTION 'rejestr: % jest tylko dopisywana (zmienia ją tylko właściciel rejestru)',
        TG_TABLE_NAME USING ERRCODE = '42501';
END
$f$;

DROP TRIGGER IF EXISTS diz256_tylko_dopisywanie ON wersje;
CREATE TRIGGER diz256_tylko_dopisywanie BEFORE UPDATE OR DELETE ON wersje
    FOR EACH ROW EXECUTE FUNCTION diz256_tylko_dopisywanie();
DROP TRIGGER IF EXISTS diz256_bez_czyszczenia ON wersje;
CREATE TRIGGER diz256_bez_czyszczenia BEFORE TRUNCATE ON wersje
    FOR EACH STATEMENT EXECUTE FUNCTION diz256_tylko_dopisywanie();
DROP TRIGGER IF EXISTS diz256_tylko_dopisywanie ON zdarzenia;
CREATE TRIGGER diz256_tylko_dopisywanie BEFORE UPDATE OR DELETE ON zdarzenia
    FOR EACH ROW EXECUTE FUNCTION diz256_tylko_dopisywanie();
DROP TRIGGER IF EXISTS diz256_bez_czyszczenia ON zdarzenia;
CREATE TRIGGER diz256_bez_czyszczenia BEFORE TRUNCATE ON zdarzenia
    FOR EACH STATEMENT EXECUTE FUNCTION diz256_tylko_dopisywanie();
DROP TRIGGER IF EXISTS diz256_tylko_dopisywanie ON zmiany_central;
CREATE TRIGGER diz256_tylko_dopisywanie BEFORE UPDATE OR DELETE ON zmiany_central
    FOR EACH ROW EXECUTE FUNCTION diz256_tylko_dopisywanie();
DROP TRIGGER IF EXISTS diz256_bez_czyszczenia ON zmiany_central;
CREATE TRIGGER diz256_bez_czyszczenia BEFORE TRUNCATE ON zmiany_central
    FOR EACH STATEMENT EXECUTE FUNCTION diz256_tylko_dopisywanie();
)SQL";

// The three groups, made once for the whole server.
const char* const SqlGrup = R"SQL(
DO $d$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'diz256_administrator') THEN
        CREATE ROLE diz256_administrator NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'diz256_instalator') THEN
        CREATE ROLE diz256_instalator NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'diz256_odczyt') THEN
        CREATE ROLE diz256_odczyt NOLOGIN;
    END IF;
END
$d$;
)SQL";

// The database and everything in it belong to the administrators' group; only the three groups
// may connect; no one may make tables in it but its owner; and whatever an older setup granted to
// persons on the register's tables is taken back (the groups' grants follow).
const char* const SqlWlasnosci = R"SQL(
DO $d$
DECLARE
    r record;
BEGIN
    EXECUTE format('ALTER DATABASE %I OWNER TO diz256_administrator', current_database());
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO diz256_instalator, diz256_odczyt, '
                   'diz256_administrator', current_database());
    FOR r IN SELECT c.oid::regclass AS nazwa, c.relkind FROM pg_class c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'S')
               AND pg_get_userbyid(c.relowner) <> 'diz256_administrator'
               AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.objid = c.oid AND d.deptype IN ('a', 'i', 'e'))
    LOOP
        EXECUTE format('ALTER %s %s OWNER TO diz256_administrator',
                       CASE WHEN r.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.nazwa);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS nazwa FROM pg_proc p
             WHERE p.pronamespace = 'public'::regnamespace AND p.proname LIKE 'diz256\_%'
               AND pg_get_userbyid(p.proowner) <> 'diz256_administrator'
    LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO diz256_administrator', r.nazwa);
    END LOOP;
    FOR r IN SELECT DISTINCT c.oid::regclass AS nazwa, a.grantee
             FROM pg_class c, aclexplode(c.relacl) a
             WHERE c.relnamespace = 'public'::regnamespace AND a.grantee <> 0
               AND a.grantee <> c.relowner
               AND pg_get_userbyid(a.grantee) NOT IN ('diz256_instalator', 'diz256_odczyt')
    LOOP
        EXECUTE format('REVOKE ALL ON %s FROM %I', r.nazwa, pg_get_userbyid(r.grantee));
    END LOOP;
END
$d$;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO diz256_instalator, diz256_odczyt;
)SQL";

// What each group may do. Reading is everyone's; an installer adds sites, centrals, versions,
// journal entries and changes of centrals, and changes sites and centrals (each change checked
// against the row's version); nothing of the history, and nothing of the schema. Tables that
// later migrations make as the administrators' group are read by both groups and added to by
// installers by themselves; a migration that lets them change a new table says so here.
const char* const SqlUprawnienTekst = R"SQL(
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO diz256_odczyt, diz256_instalator;
GRANT INSERT ON obiekty, centrale, wersje, zdarzenia, zmiany_central TO diz256_instalator;
GRANT UPDATE ON obiekty, centrale TO diz256_instalator;
REVOKE UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER
    ON wersje, zdarzenia, zmiany_central, schemat_rejestru FROM diz256_instalator, diz256_odczyt;
REVOKE INSERT ON schemat_rejestru FROM diz256_instalator;
REVOKE DELETE, TRUNCATE, REFERENCES, TRIGGER ON obiekty, centrale FROM diz256_instalator;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO diz256_instalator;
GRANT SELECT ON ALL SEQUENCES IN SCHEMA public TO diz256_odczyt;
ALTER DEFAULT PRIVILEGES FOR ROLE diz256_administrator IN SCHEMA public
    GRANT SELECT ON TABLES TO diz256_odczyt, diz256_instalator;
ALTER DEFAULT PRIVILEGES FOR ROLE diz256_administrator IN SCHEMA public
    GRANT INSERT ON TABLES TO diz256_instalator;
ALTER DEFAULT PRIVILEGES FOR ROLE diz256_administrator IN SCHEMA public
    GRANT USAGE, SELECT ON SEQUENCES TO diz256_instalator;
ALTER DEFAULT PRIVILEGES FOR ROLE diz256_administrator IN SCHEMA public
    GRANT SELECT ON SEQUENCES TO diz256_odczyt;
)SQL";

bool wykonajSql(QSqlDatabase& db, const QString& sql, BladRejestru& blad, const QString& co) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    const QSqlError e = q.lastError();
    blad.rodzaj = e.nativeErrorCode() == QLatin1String("42501") ? RodzajBledu::TylkoDoOdczytu
                                                                 : RodzajBledu::Inny;
    blad.tekst = QStringLiteral("%1 nie powiodło się: %2")
                     .arg(co, (e.databaseText().isEmpty() ? e.driverText() : e.databaseText())
                                  .simplified());
    return false;
}

} // namespace

QString SqlZasadSerwera() {
    return QString::fromUtf8(SqlAutorow) + QString::fromUtf8(SqlHistorii);
}

QString SqlUprawnien() {
    return QString::fromUtf8(SqlUprawnienTekst);
}

QString SqlPrzygotowania() {
    return QStringLiteral("-- Rejestr obiektów DIZ-256: przygotowanie bazy dla zespołu.\n"
                          "-- 1. Grupy ról.\n") +
           QString::fromUtf8(SqlGrup) +
           QStringLiteral("\n-- 2. Baza i jej tabele należą do administratorów.\n") +
           QString::fromUtf8(SqlWlasnosci) +
           QStringLiteral("\n-- 3. Tabele rejestru tworzy program przy pierwszym połączeniu "
                          "administratora (SET ROLE diz256_administrator),\n--    razem z "
                          "regułami autorów i historii:\n") +
           SqlZasadSerwera() + QStringLiteral("\n-- 4. Uprawnienia grup.\n") + SqlUprawnien();
}

bool ZastosujZasady(Rejestr& r) {
    if (!r.pg())
        return true;
    if (!r.wykonajTekst(SqlZasadSerwera(), QStringLiteral("Zapis reguł rejestru")))
        return false;
    const std::optional<QVariant> grup = r.wartosc(
        QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN "
                       "('diz256_administrator', 'diz256_instalator', 'diz256_odczyt')"),
        QStringLiteral("Odczyt ról rejestru"));
    if (!grup)
        return false;
    if (grup->toInt() < 3)
        return true; // a register of one owner: no groups to grant to
    return r.wykonajTekst(SqlUprawnien(), QStringLiteral("Nadanie uprawnień grupom rejestru"));
}

bool PrzygotujRejestr(const UstawieniaRejestru& u, QStringList& kroki, BladRejestru& blad) {
    blad = {};
    if (u.rodzaj != RodzajBazy::PostgreSQL) {
        blad.rodzaj = RodzajBledu::Dane;
        blad.tekst = QStringLiteral("Przygotowanie dotyczy rejestru na serwerze PostgreSQL; plik "
                                    "SQLite nie ma ról ani uprawnień.");
        return false;
    }
    // The groups and the ownership first, as the superuser: the tables the program then makes
    // or changes are the administrators' group's.
    {
        Rejestr surowy;
        UstawieniaRejestru bezSchematu = u;
        // Connects without touching the schema: schema 0 is "whatever is there".
        if (!surowy.polacz(bezSchematu, 0)) {
            blad = surowy.blad();
            return false;
        }
        QSqlDatabase db = surowy.baza();
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")) &&
            q.next() && !q.value(0).toBool()) {
            blad.rodzaj = RodzajBledu::TylkoDoOdczytu;
            blad.tekst = QStringLiteral("Rejestr przygotowuje administrator serwera: połącz się "
                                        "jako superużytkownik PostgreSQL (np. sudo -u postgres).");
            return false;
        }
        q.finish();
        if (!wykonajSql(db, QString::fromUtf8(SqlGrup), blad, QStringLiteral("Utworzenie grup ról")))
            return false;
        kroki << QStringLiteral("Grupy ról: %1, %2, %3.")
                     .arg(RolaAdministratora, RolaInstalatora, RolaOdczytu);
        if (!wykonajSql(db, QString::fromUtf8(SqlWlasnosci), blad,
                        QStringLiteral("Przekazanie bazy administratorom")))
            return false;
        kroki << QStringLiteral("Baza %1 i jej tabele należą do %2; łączyć się mogą tylko grupy "
                                "rejestru.")
                     .arg(u.baza.isEmpty() ? QStringLiteral("(domyślna)") : u.baza, RolaAdministratora);
    }
    // The schema brought up to date as the administrators' group, with the rules and grants.
    Rejestr r;
    if (!r.polacz(u)) {
        blad = r.blad();
        return false;
    }
    kroki << QStringLiteral("Układ rejestru w wersji %1, z regułami autorów i historii.").arg(r.schemat());
    if (!r.wykonajTekst(QStringLiteral("SET ROLE diz256_administrator"),
                        QStringLiteral("Przyjęcie roli administratorów")) ||
        !r.wykonajTekst(SqlUprawnien(), QStringLiteral("Nadanie uprawnień grupom rejestru")) ||
        !r.wykonajTekst(QStringLiteral("RESET ROLE"), QStringLiteral("Powrót do własnej roli"))) {
        blad = r.blad();
        return false;
    }
    kroki << QStringLiteral("Uprawnienia: %1 czyta, %2 dodaje obiekty, centrale, wersje i wpisy "
                            "dziennika; historii nie zmienia nikt poza %3.")
                 .arg(RolaOdczytu, RolaInstalatora, RolaAdministratora);
    return true;
}

// The register of sites on both of its databases: every case runs once on an SQLite file and once
// on a PostgreSQL 15 server that the test binary starts for itself, each case in a database of
// its own set up for a team as "diz256 rejestr przygotuj" sets it up: installers jan and ola, an
// office login czytelnik and an administrator anna, each a role of the server.

#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "model/Model.h"
#include "sites/KolejkaRejestru.h"
#include "sites/PrawaRejestru.h"
#include "sites/Rejestr.h"
#include "sites/WatekRejestru.h"
#include "wspolne/SerwerMilczacy.h"
#include "wspolne/SerwerPostgres.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace {

// A fixed UTC moment, so stored times and the local time quoted in conflict messages are
// reproducible.
const QDateTime Chwila(QDate(2026, 12, 14), QTime(10, 15, 30), Qt::UTC);

// Converts for gtest's failure messages.
std::string s(const QString& t) {
    return t.toStdString();
}

// One server for the whole binary: started by the first PostgreSQL case, stopped at exit. The
// groups come from the setup step itself, run once on a database of its own; the people are
// members of them.
SerwerPostgres* serwer() {
    // Static, so the server lives until the program exits and every PostgreSQL case shares it.
    // Creation is attempted only once, even if the server fails to start.
    static std::unique_ptr<SerwerPostgres> s;
    if (!s) {
        s = std::make_unique<SerwerPostgres>();
        // A server that did not start is still returned; SetUp then reports its error.
        if (s->uruchomiony()) {
            // The groups are made by running the team setup once, on a database used for nothing
            // else. Roles belong to the whole PostgreSQL cluster, so they exist in every database
            // made later.
            s->utworzBaze(QStringLiteral("poczatek"), QString());
            UstawieniaRejestru u;
            u.rodzaj = RodzajBazy::PostgreSQL;
            u.host = s->katalogGniazda();
            u.port = s->port();
            u.baza = QStringLiteral("poczatek");
            u.uzytkownik = QStringLiteral("postgres");
            QStringList kroki;
            BladRejestru blad;
            // A failed setup is recorded, but the people's roles are still attempted, and the
            // cases then fail on their own.
            if (!PrzygotujRejestr(u, kroki, blad))
                ADD_FAILURE() << "setup: " << blad.tekst.toStdString();
            // One login role per person, each a member of exactly one group: two installers, a
            // reader and an administrator.
            s->wykonajSql(QStringLiteral(
                "CREATE ROLE jan LOGIN IN ROLE diz256_instalator; "
                "CREATE ROLE ola LOGIN IN ROLE diz256_instalator; "
                "CREATE ROLE czytelnik LOGIN IN ROLE diz256_odczyt; "
                "CREATE ROLE anna LOGIN IN ROLE diz256_administrator"));
        }
    }
    return s.get();
}

// Statements run beside the register, through a connection of their own; the error of the first
// that fails in blad.
bool surowo(const UstawieniaRejestru& u, const QStringList& polecenia, QString* blad = nullptr) {
    // A new connection name on each call, so an open Qt connection is never replaced.
    static int licznik = 0;
    const QString nazwa = QStringLiteral("surowo-%1").arg(++licznik);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            u.rodzaj == RodzajBazy::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
            nazwa);
        if (u.rodzaj == RodzajBazy::PostgreSQL) {
            db.setHostName(u.host);
            db.setPort(u.port);
            db.setDatabaseName(u.baza);
            db.setUserName(u.uzytkownik);
        } else
            db.setDatabaseName(u.plik);
        ok = db.open();
        // If opening fails, blad gets the driver's error and the loop below runs nothing.
        if (!ok && blad)
            *blad = db.lastError().text();
        for (const QString& p : polecenia) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(p);
            // blad ends up holding the error of the statement that failed; nothing after it is
            // run.
            if (!ok && blad)
                *blad = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nazwa);
    return ok;
}

// Parameterised by database kind. Each case gets a fresh register: a new server database, or a new
// SQLite file in its own temporary folder.
class RejestrTest : public ::testing::TestWithParam<RodzajBazy> {
protected:
    void SetUp() override {
        // On the server, every case gets its own database rejestr_N, with N counted across the
        // whole binary.
        if (GetParam() == RodzajBazy::PostgreSQL) {
            WYMAGA_POSTGRESA();
            SerwerPostgres* s = serwer();
            ASSERT_TRUE(s->uruchomiony()) << s->blad().toStdString();
            static int numer = 0;
            baza_ = QStringLiteral("rejestr_%1").arg(++numer);
            ASSERT_TRUE(s->utworzBaze(baza_, QString())) << s->bladSql().toStdString();
            u.rodzaj = RodzajBazy::PostgreSQL;
            u.host = s->katalogGniazda();
            u.port = s->port();
            u.baza = baza_;
            // The team setup runs as postgres before the user is switched to jan, so jan connects
            // to a register that is already laid out.
            if (przygotuj_) {
                QStringList kroki;
                BladRejestru blad;
                // jako copies u as it stands at this point, with host, port and database already
                // filled in.
                ASSERT_TRUE(PrzygotujRejestr(jako(QStringLiteral("postgres")), kroki, blad))
                    << blad.tekst.toStdString();
            }
            u.uzytkownik = QStringLiteral("jan");
        } else {
            u.rodzaj = RodzajBazy::SQLite;
            // On SQLite the file lies inside the case's temporary folder and is removed with it.
            u.plik = katalog.filePath(QStringLiteral("dane/obiekty.sqlite"));
        }
    }

    bool pg() const { return GetParam() == RodzajBazy::PostgreSQL; }

    // The same register as another person (on SQLite, who is only what the program says).
    UstawieniaRejestru jako(const QString& kto) const {
        UstawieniaRejestru w = u;
        if (pg())
            w.uzytkownik = kto;
        return w;
    }

    // A site with only its code, name and address set. The cases read id after dodajObiekt, which
    // fills it in.
    Obiekt nowy(const QString& kod, const QString& nazwa = QString(), const QString& adres = QString()) {
        Obiekt o;
        o.kod = kod;
        o.nazwa = nazwa;
        o.adres = adres;
        return o;
    }

    // A central at a site given by id. Its connection is matched later against a transfer's port
    // number or device.
    Centrala centrala(qint64 obiektId, const QString& numer, const QString& polaczenie = QString()) {
        Centrala c;
        c.obiektId = obiektId;
        c.numer = numer;
        c.polaczenie = polaczenie;
        return c;
    }

    // Each call increments pozycji_, so the key, the event key and the time (Chwila plus that
    // count in seconds) differ between items even for the same number. Storing one item twice
    // therefore needs the same object.
    PozycjaKolejki pozycja(const QString& numer, const QByteArray& ustawienia = "ustawienia\r\n") {
        PozycjaKolejki p;
        p.klucz = QStringLiteral("klucz-") + numer + QString::number(++pozycji_);
        p.numerCentrali = numer;
        // A transmission by jan, carrying its settings and names as bytes.
        p.wersja.zrodlo = ZrodloWersji::Nadawanie;
        p.wersja.autor = QStringLiteral("jan");
        p.wersja.czas = Chwila.addSecs(pozycji_);
        p.wersja.ustawienia = ustawienia;
        p.wersja.nazwy = "nazwy\r\n";
        p.zdarzenie.czas = p.wersja.czas;
        p.zdarzenie.operacja = QStringLiteral("Nadawanie konfiguracji");
        p.zdarzenie.wynik = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
        p.zdarzenie.autor = QStringLiteral("jan");
        p.kluczZdarzenia = QStringLiteral("zdarzenie-") + p.klucz;
        return p;
    }

    QTemporaryDir katalog;
    QString baza_;
    UstawieniaRejestru u;
    // MigracjaTest clears this flag to skip the team setup.
    bool przygotuj_ = true;
    int pozycji_ = 0;
};

// A register laid out by its first owner alone, without the team's setup: the schema moves on
// from what older programs made.
class MigracjaTest : public RejestrTest {
protected:
    // Clears the flag before the base SetUp runs, so the database stays bare. It then connects as
    // postgres, the owner, since no team roles were granted on it.
    void SetUp() override {
        przygotuj_ = false;
        RejestrTest::SetUp();
        if (pg())
            u.uzytkownik = QStringLiteral("postgres");
    }
};

// polacz's second argument stops the schema at that version. Rows can therefore be written in
// schema 1's layout, with no search text, and then carried through 2 to the newest. Finding SKL1
// by LODZ afterwards shows that the migration built the search text from the old address.
TEST_P(MigracjaTest, MovesOnFromEveryOlderSchemaKeepingItsDataAndRefusesANewerOne) {
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u, 1)) << s(r.blad().tekst);
        EXPECT_EQ(r.schemat(), 1);
    }
    // A site written by a program of the first schema, which had no search text, its central
    // and a version of it.
    ASSERT_TRUE(surowo(u, {QStringLiteral(
                               "INSERT INTO obiekty (kod, nazwa, adres, utworzono, utworzyl, "
                               "zmieniono, zmienil) VALUES ('SKL1', 'Sklep', 'ul. Piotrkowska 1, "
                               "Łódź', '2026-01-01T00:00:00Z', 'jan', '2026-01-01T00:00:00Z', 'jan')"),
                           QStringLiteral("INSERT INTO centrale (obiekt_id, numer) SELECT id, "
                                          "'0127' FROM obiekty"),
                           QStringLiteral("INSERT INTO wersje (centrala_id, zrodlo, autor, czas, "
                                          "ustawienia, nazwy, sha_ustawien, sha_nazw) SELECT id, "
                                          "'nadawanie', 'jan', '2026-01-01T00:00:00Z', 'abc', '', "
                                          "'x', 'y' FROM centrale")}));
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u, 2)) << s(r.blad().tekst);
        EXPECT_EQ(r.schemat(), 2);
    }
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
        // Without a limit, polacz brings the schema up to NajnowszySchemat.
        EXPECT_EQ(r.schemat(), Rejestr::NajnowszySchemat);
        EXPECT_FALSE(r.identyfikator().isEmpty());
        const auto znalezione = r.szukaj(QStringLiteral("LODZ"));
        ASSERT_TRUE(znalezione) << s(r.blad().tekst);
        ASSERT_EQ(znalezione->wiersze.size(), 1);
        EXPECT_EQ(znalezione->wiersze[0].obiekt.kod, QStringLiteral("SKL1"));
        EXPECT_EQ(znalezione->wiersze[0].obiekt.utworzyl, QStringLiteral("jan"));
        EXPECT_EQ(znalezione->wiersze[0].centrale, QStringList{QStringLiteral("0127")});
        // The central kept its id and its version; the code is found whatever its case.
        const auto c = r.centraleONumerze(QStringLiteral("0127"));
        ASSERT_TRUE(c && c->size() == 1) << s(r.blad().tekst);
        // true asks for the stored file contents; without it, the list of versions carries no
        // files.
        const auto w = r.wersje(c->at(0).id, true);
        ASSERT_TRUE(w && w->size() == 1) << s(r.blad().tekst);
        EXPECT_EQ(w->at(0).ustawienia, QByteArray("abc"));
        EXPECT_EQ(r.obiektOKodzie(QStringLiteral("skl1"))->kod, QStringLiteral("SKL1"));
        // Its number may now stand at a second site.
        Obiekt drugi = nowy(QStringLiteral("SKL2"));
        ASSERT_TRUE(r.dodajObiekt(drugi, QStringLiteral("jan"), Chwila));
        Centrala c2 = centrala(drugi.id, QStringLiteral("0127"));
        EXPECT_TRUE(r.dodajCentrale(c2, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    }
    if (!pg()) {
        QString blad;
        EXPECT_TRUE(surowo(u, {QStringLiteral("PRAGMA foreign_key_check")}, &blad)) << s(blad);
    }
    // Connecting again changes nothing; a schema from a newer program is refused untouched.
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u));
        EXPECT_EQ(r.schemat(), Rejestr::NajnowszySchemat);
    }
    // A schema version from a newer program. polacz refuses it with NowszaBaza, names the version
    // in its text and stays unconnected.
    ASSERT_TRUE(surowo(u, {QStringLiteral("UPDATE schemat_rejestru SET wersja = 99")}));
    Rejestr r;
    EXPECT_FALSE(r.polacz(u));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::NowszaBaza);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("99"))) << s(r.blad().tekst);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("Zaktualizuj program")));
    EXPECT_FALSE(r.polaczony());
}

// Search folds case and Polish letters in both the query and the stored text. Each word must match
// somewhere in the code, name, address, notes or a central's number, and pattern characters are
// taken literally. Results come in code order, and an empty or blank query returns every site.
TEST_P(RejestrTest, SearchFoldsPolishLettersBothWaysAsTable) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    struct {
        const char* kod;
        const char* nazwa;
        const char* adres;
        const char* uwagi;
        const char* centrala;
    } obiekty[] = {
        {"SKL-LODZ", "Sklep Żółw", "ul. Piotrkowska 1, Łódź", "", "0127"},
        {"SZK-12", "Szkoła nr 12", "Kraków, Świętokrzyska 5", "klucz u woźnego", "0200"},
        {"BANK", "Bank 100% pewny", "Gdańsk", "kod_wejścia w sejfie [*?]", ""},
    };
    for (const auto& d : obiekty) {
        Obiekt o = nowy(QString::fromUtf8(d.kod), QString::fromUtf8(d.nazwa), QString::fromUtf8(d.adres));
        o.uwagi = QString::fromUtf8(d.uwagi);
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
        // An empty central string means the site gets no central.
        if (*d.centrala) {
            Centrala c = centrala(o.id, QString::fromUtf8(d.centrala));
            ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
        }
    }
    struct {
        const char* zapytanie;
        QStringList kody;
    } przypadki[] = {
        {"łódź", {"SKL-LODZ"}},
        {"Łódź", {"SKL-LODZ"}},
        {"LODZ", {"SKL-LODZ"}},
        {"lodz", {"SKL-LODZ"}},
        {"ŁÓDŹ", {"SKL-LODZ"}},
        {"zolw", {"SKL-LODZ"}},
        {"ŻÓŁW", {"SKL-LODZ"}},
        {"swietokrzyska", {"SZK-12"}},
        {"woznego", {"SZK-12"}},    // notes
        {"0200", {"SZK-12"}},       // a central's number
        {"szk", {"SZK-12"}},        // code
        {"sz", {"SZK-12"}},         // shorter than an index's trigram
        {"krakow 12", {"SZK-12"}},  // every word, anywhere
        {"krakow lodz", {}},
        {"100%", {"BANK"}},         // % is a character, not "anything"
        {"%", {"BANK"}},
        {"d_w", {"BANK"}},          // so is _: "kod_wejścia", and no "d" + any + "w" elsewhere
        {"[*?]", {"BANK"}},         // and the signs of SQLite's patterns
        {"*", {"BANK"}},
        {"", {"BANK", "SKL-LODZ", "SZK-12"}},
        {"   ", {"BANK", "SKL-LODZ", "SZK-12"}},
        {"nic takiego", {}},
    };
    for (const auto& p : przypadki) {
        const auto w = r.szukaj(QString::fromUtf8(p.zapytanie));
        ASSERT_TRUE(w) << p.zapytanie << ": " << s(r.blad().tekst);
        QStringList kody;
        for (const WierszObiektu& o : w->wiersze)
            kody << o.obiekt.kod;
        EXPECT_EQ(kody, p.kody) << "\"" << p.zapytanie << "\" found " << s(kody.join(u','));
        EXPECT_EQ(w->pasujacych, p.kody.size()) << p.zapytanie;
        // Three sites never reach a page's limit, so wiecej stays false for every query.
        EXPECT_FALSE(w->wiecej);
    }
    const auto wszystkie = r.szukaj(QString());
    ASSERT_TRUE(wszystkie);
    // In code order, index 1 is SKL-LODZ, whose list of centrals holds its one number.
    EXPECT_EQ(wszystkie->wiersze.at(1).centrale, QStringList{QStringLiteral("0127")});
}

// Pages come by key: each page after the first starts after the last code of the page before it.
TEST_P(RejestrTest, TheListComesAPageAtATimeAndSaysHowManyMatch) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    // 450 sites, every third in Łódź.
    for (int i = 0; i < 450; ++i) {
        // Zero-padded codes make text order equal numeric order, so the sorted comparison below is
        // meaningful. i % 3 == 0 gives 150 sites in Łódź and 300 in Kraków.
        Obiekt o = nowy(QStringLiteral("OB-%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Sklep %1").arg(i),
                        i % 3 == 0 ? QStringLiteral("Łódź") : QStringLiteral("Kraków"));
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    }
    struct {
        const char* tekst;
        int pasujacych;
    } przypadki[] = {{"", 450}, {"lodz", 150}, {"krakow", 300}};
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.tekst);
        QStringList kody;
        OpcjeSzukania o;
        o.najwiecej = 100;
        // najwiecej = 100 is the page size. Counting is asked for only on the first page, so the
        // count is checked there alone.
        for (int strona = 0;; ++strona) {
            const auto w = r.szukaj(QString::fromUtf8(p.tekst), o);
            ASSERT_TRUE(w) << s(r.blad().tekst);
            if (strona == 0) {
                EXPECT_EQ(w->pasujacych, p.pasujacych);
            }
            for (const WierszObiektu& x : w->wiersze)
                kody << x.obiekt.kod;
            if (!w->wiecej) {
                EXPECT_LE(w->wiersze.size(), 100);
                break;
            }
            EXPECT_EQ(w->wiersze.size(), 100);
            // The next page starts after this code, and the count is not asked for again.
            o.poKodzie = w->wiersze.last().obiekt.kod;
            o.policz = false;
            // 450 rows at 100 per page take five pages; ten is only a bound in case wiecej never
            // turns false.
            ASSERT_LT(strona, 10);
        }
        EXPECT_EQ(kody.size(), p.pasujacych);
        QStringList posortowane = kody;
        posortowane.sort();
        posortowane.removeDuplicates();
        EXPECT_EQ(posortowane, kody); // in order, none twice, none left out
    }
    // A search of words counts up to its limit and says more match; no words, all are counted.
    OpcjeSzukania doStu;
    // najwiecejLiczonych caps the count of a word search. 300 and 150 matches both stop at 100
    // with ponad set. ob-01 matches OB-0100..OB-0199, exactly 100, so ponad stays false. With no
    // words, all 450 are counted regardless of the cap.
    doStu.najwiecejLiczonych = 100;
    for (const auto& [tekst, ile, ponad] :
         {std::tuple{"krakow", 100, true}, std::tuple{"lodz", 100, true},
          std::tuple{"ob-01", 100, false}, std::tuple{"", 450, false}}) {
        const auto w = r.szukaj(QString::fromLatin1(tekst), doStu);
        ASSERT_TRUE(w) << s(r.blad().tekst);
        EXPECT_EQ(w->pasujacych, ile) << tekst;
        EXPECT_EQ(w->ponad, ponad) << tekst;
    }
    // An archived site is left out of the list and its count unless asked for.
    Obiekt o = *r.obiektOKodzie(QStringLiteral("OB-0000"));
    // Archiving is an ordinary save of the site with zarchiwizowany set.
    o.zarchiwizowany = true;
    ASSERT_TRUE(r.zapiszObiekt(o, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    EXPECT_EQ(r.szukaj(QStringLiteral("lodz"))->pasujacych, 149);
    OpcjeSzukania zArchiwum;
    zArchiwum.zarchiwizowane = true;
    EXPECT_EQ(r.szukaj(QStringLiteral("lodz"), zArchiwum)->pasujacych, 150);
    EXPECT_EQ(r.szukaj(QStringLiteral("OB-0000"), zArchiwum)->wiersze.value(0).obiekt.zarchiwizowany,
              true);
}

// A save must carry the row version its copy was read with. After jan's save, ola's copy is one
// version behind, so her save is refused with Konflikt, naming him and giving his time in local
// time.
TEST_P(RejestrTest, ASecondWriterOfASiteIsRefusedWithWhoAndWhenAndSavesAfterReloading) {
    Rejestr jan, ola;
    ASSERT_TRUE(jan.polacz(jako(QStringLiteral("jan")))) << s(jan.blad().tekst);
    ASSERT_TRUE(ola.polacz(jako(QStringLiteral("ola")))) << s(ola.blad().tekst);
    Obiekt o = nowy(QStringLiteral("APT"), QStringLiteral("Apteka"));
    ASSERT_TRUE(jan.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    // Both open it.
    Obiekt uJana = *jan.obiekt(o.id);
    Obiekt uOli = *ola.obiekt(o.id);
    uJana.telefon = QStringLiteral("600 100 200");
    ASSERT_TRUE(jan.zapiszObiekt(uJana, QStringLiteral("jan"), Chwila.addSecs(60)))
        << s(jan.blad().tekst);
    uOli.adres = QStringLiteral("Rynek 3");
    EXPECT_FALSE(ola.zapiszObiekt(uOli, QStringLiteral("ola"), Chwila.addSecs(120)));
    EXPECT_EQ(ola.blad().rodzaj, RodzajBledu::Konflikt);
    // The message shows the other person's save time, converted to local time, in this pattern.
    const QString kiedy = Chwila.addSecs(60).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(ola.blad().tekst.contains(QStringLiteral("zmienił(a) jan"))) << s(ola.blad().tekst);
    EXPECT_TRUE(ola.blad().tekst.contains(kiedy)) << s(ola.blad().tekst);
    // Nothing of hers was written over his.
    Obiekt wRejestrze = *ola.obiekt(o.id);
    EXPECT_EQ(wRejestrze.telefon, QStringLiteral("600 100 200"));
    EXPECT_EQ(wRejestrze.adres, QString());
    // Reloaded, her change goes in beside his.
    wRejestrze.adres = QStringLiteral("Rynek 3");
    // The reloaded copy carries the current row version, so this save goes through.
    ASSERT_TRUE(ola.zapiszObiekt(wRejestrze, QStringLiteral("ola"), Chwila.addSecs(180)))
        << s(ola.blad().tekst);
    const Obiekt koniec = *jan.obiekt(o.id);
    EXPECT_EQ(koniec.telefon, QStringLiteral("600 100 200"));
    EXPECT_EQ(koniec.adres, QStringLiteral("Rynek 3"));
    EXPECT_EQ(koniec.zmienil, QStringLiteral("ola"));
    EXPECT_EQ(koniec.utworzyl, QStringLiteral("jan"));
    // The row version is 1 after the add, 2 after jan's save and 3 after ola's.
    EXPECT_EQ(koniec.wersjaWiersza, 3);
}

// Every edit of a central (its description, its connection, a move, a renumbering, its
// retirement) made from a card read before another installer's save is refused, and hers stays.
TEST_P(RejestrTest, AnEditOfACentralNeverOverwritesAnotherInstallersChangeAsTable) {
    Rejestr jan, ola;
    ASSERT_TRUE(jan.polacz(jako(QStringLiteral("jan")))) << s(jan.blad().tekst);
    ASSERT_TRUE(ola.polacz(jako(QStringLiteral("ola")))) << s(ola.blad().tekst);
    Obiekt a = nowy(QStringLiteral("PIEK-001")), b = nowy(QStringLiteral("PIEK-002"));
    ASSERT_TRUE(jan.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(jan.dodajObiekt(b, QStringLiteral("jan"), Chwila));
    Centrala c = centrala(a.id, QStringLiteral("0999"), QStringLiteral("3"));
    ASSERT_TRUE(jan.dodajCentrale(c, QStringLiteral("jan"), Chwila)) << s(jan.blad().tekst);
    // Four kinds of edit, each tried on a copy read before ola's save in the same round.
    const std::function<void(Centrala&)> zmiany[] = {
        [](Centrala& x) { x.opis = QStringLiteral("w piwnicy"); },
        [&](Centrala& x) { x.obiektId = b.id; },
        [](Centrala& x) { x.numer = QStringLiteral("1000"); },
        [](Centrala& x) { x.wycofana = true; },
    };
    int n = 0;
    // Each round reads both copies fresh, so only that round's save by ola makes jan's copy stale.
    for (const auto& zmiana : zmiany) {
        SCOPED_TRACE(++n);
        Centrala uJana = *jan.centrala(c.id);
        Centrala uOli = *ola.centrala(c.id);
        // She changes the connection first.
        const QString jejPolaczenie = QStringLiteral("tcp://10.0.0.%1:4001").arg(n);
        // n differs from round to round, so the final connection is the one from round 4.
        uOli.polaczenie = jejPolaczenie;
        ASSERT_TRUE(ola.zapiszCentrale(uOli, QStringLiteral("ola"), Chwila.addSecs(n * 60)))
            << s(ola.blad().tekst);
        zmiana(uJana);
        EXPECT_FALSE(jan.zapiszCentrale(uJana, QStringLiteral("jan"), Chwila.addSecs(n * 60 + 30)));
        EXPECT_EQ(jan.blad().rodzaj, RodzajBledu::Konflikt);
        EXPECT_TRUE(jan.blad().tekst.contains(QStringLiteral("zmienił(a) ola"))) << s(jan.blad().tekst);
        // The stored central keeps ola's connection and none of jan's edit, whichever kind it was.
        const Centrala teraz = *jan.centrala(c.id);
        EXPECT_EQ(teraz.polaczenie, jejPolaczenie);
        EXPECT_EQ(teraz.obiektId, a.id);
        EXPECT_EQ(teraz.numer, QStringLiteral("0999"));
        EXPECT_FALSE(teraz.wycofana);
        EXPECT_EQ(teraz.opis, QString());
    }
    // Read again, his change goes in and hers stays.
    Centrala uJana = *jan.centrala(c.id);
    uJana.opis = QStringLiteral("w piwnicy");
    ASSERT_TRUE(jan.zapiszCentrale(uJana, QStringLiteral("jan"), Chwila.addSecs(600)))
        << s(jan.blad().tekst);
    const Centrala koniec = *ola.centrala(c.id);
    EXPECT_EQ(koniec.opis, QStringLiteral("w piwnicy"));
    EXPECT_EQ(koniec.polaczenie, QStringLiteral("tcp://10.0.0.4:4001"));
    EXPECT_EQ(koniec.zmienil, QStringLiteral("jan"));
}

// Codes compare without regard to case, Polish letters included, and lookups trim surrounding
// spaces. A blank code is refused as Dane; a taken code is refused as Duplikat, with the existing
// code quoted in „ ”.
TEST_P(RejestrTest, CodesAreUniqueWhateverTheirCaseAndFoundSo) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Obiekt a = nowy(QStringLiteral("Piek-001")), b = nowy(QStringLiteral("PIEK-001"));
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    EXPECT_FALSE(r.dodajObiekt(b, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("\u201ePiek-001\u201d"))) << s(r.blad().tekst);
    Obiekt pusty = nowy(QStringLiteral("  "));
    EXPECT_FALSE(r.dodajObiekt(pusty, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Dane);
    for (const char* kod : {"piek-001", "PIEK-001", " Piek-001 "}) {
        const auto o = r.obiektOKodzie(QString::fromUtf8(kod));
        ASSERT_TRUE(o) << kod << ": " << s(r.blad().tekst);
        EXPECT_EQ(o->id, a.id);
    }
    EXPECT_FALSE(r.obiektOKodzie(QStringLiteral("PIEK-002")));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::NieZnaleziono);
    // Renaming onto a code that is taken is refused, and the site keeps its own.
    Obiekt c = nowy(QStringLiteral("ŁÓDŹ-1"));
    ASSERT_TRUE(r.dodajObiekt(c, QStringLiteral("jan"), Chwila));
    // A lowercase lookup finds a code written in uppercase Polish letters.
    EXPECT_EQ(r.obiektOKodzie(QStringLiteral("łódź-1"))->id, c.id);
    Obiekt cc = *r.obiekt(c.id);
    cc.kod = QStringLiteral("piek-001");
    EXPECT_FALSE(r.zapiszObiekt(cc, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    EXPECT_EQ(r.obiekt(c.id)->kod, QStringLiteral("ŁÓDŹ-1"));
}

// One number at two sites (a factory default, a renumbered central): a transfer's version goes
// to the central chosen for it, else the only one of the number, else the one its line reaches;
// otherwise nothing is stored and both are named.
TEST_P(RejestrTest, AVersionGoesToTheCentralItWasTakenFromAsTable) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    Obiekt a = nowy(QStringLiteral("SKLEP")), b = nowy(QStringLiteral("SZKOLA"));
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajObiekt(b, QStringLiteral("jan"), Chwila));
    // ca is reached through port 3 and cb over the network; jedyna is the only central numbered
    // 0300.
    Centrala ca = centrala(a.id, QStringLiteral("0001"), QStringLiteral("3"));
    Centrala cb = centrala(b.id, QStringLiteral("0001"), QStringLiteral("tcp://10.0.0.7:4001"));
    Centrala jedyna = centrala(b.id, QStringLiteral("0300"));
    ASSERT_TRUE(r.dodajCentrale(ca, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    ASSERT_TRUE(r.dodajCentrale(cb, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    ASSERT_TRUE(r.dodajCentrale(jedyna, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    // The same number twice at one site is a mistake.
    Centrala drugaWA = centrala(a.id, QStringLiteral("0001"));
    // A second 0001 at site A is refused as Duplikat, while the 0001 at site B was accepted.
    EXPECT_FALSE(r.dodajCentrale(drugaWA, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    // A chosen central counts only when the item's rejestr matches this register's identifier. In
    // the case from another register the choice is ignored; port 9 then matches neither
    // connection, so the item is ambiguous.
    struct {
        const char* opis;
        QString numer;
        qint64 wybrana;
        QString rejestr;
        int port;
        QString urzadzenie;
        WynikPozycji::Stan stan;
        qint64 centrala;
    } przypadki[] = {
        {"the only one of its number", "0300", 0, {}, 1, {}, WynikPozycji::Zapisana, jedyna.id},
        {"chosen on a card", "0001", cb.id, r.identyfikator(), 1, {}, WynikPozycji::Zapisana, cb.id},
        {"chosen in another register", "0001", cb.id, "inny", 9, {}, WynikPozycji::Niejednoznaczna, 0},
        {"reached by port 3", "0001", 0, {}, 3, {}, WynikPozycji::Zapisana, ca.id},
        {"reached over the network", "0001", 0, {}, 1, "tcp://10.0.0.7:4001", WynikPozycji::Zapisana, cb.id},
        {"neither", "0001", 0, {}, 5, "/dev/ttyUSB0", WynikPozycji::Niejednoznaczna, 0},
        {"unknown", "0777", 0, {}, 1, {}, WynikPozycji::NieznanaCentrala, 0},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        PozycjaKolejki x = pozycja(p.numer);
        x.centralaId = p.wybrana;
        x.rejestr = p.rejestr;
        x.numerPortu = p.port;
        x.urzadzenie = p.urzadzenie;
        const auto w = r.zapiszPozycje(x);
        ASSERT_TRUE(w) << s(r.blad().tekst);
        EXPECT_EQ(w->stan, p.stan);
        EXPECT_EQ(w->centrala.id, p.centrala);
        // Ambiguous items name both candidates, ordered by site code.
        if (p.stan == WynikPozycji::Niejednoznaczna) {
            ASSERT_EQ(w->kandydaci.size(), 2);
            EXPECT_EQ(w->kandydaci[0].kodObiektu, QStringLiteral("SKLEP"));
            EXPECT_EQ(w->kandydaci[1].kodObiektu, QStringLiteral("SZKOLA"));
        }
    }
    // ca received only the port-3 item; cb received the chosen item and the network one.
    EXPECT_EQ(r.wersje(ca.id)->size(), 1);
    EXPECT_EQ(r.wersje(cb.id)->size(), 2);
    // One of them retired: the other is the number's only central.
    Centrala wycofana = *r.centrala(cb.id);
    // A retired central no longer takes transfers, which leaves 0001 with a single candidate.
    wycofana.wycofana = true;
    ASSERT_TRUE(r.zapiszCentrale(wycofana, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    const auto po = r.zapiszPozycje(pozycja(QStringLiteral("0001")));
    ASSERT_TRUE(po);
    EXPECT_EQ(po->stan, WynikPozycji::Zapisana);
    EXPECT_EQ(po->centrala.id, ca.id);
}

// A move, a renumbering and a retirement each add a change entry, while the central's versions and
// events stay with it.
TEST_P(RejestrTest, ACentralMovesIsRenumberedAndRetiredKeepingItsHistory) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    Obiekt a = nowy(QStringLiteral("STARY")), b = nowy(QStringLiteral("NOWY"));
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajObiekt(b, QStringLiteral("jan"), Chwila));
    Centrala c = centrala(a.id, QStringLiteral("0127"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
    // Before any change, the item lands on the only central numbered 0127.
    ASSERT_EQ(r.zapiszPozycje(pozycja(QStringLiteral("0127")))->stan, WynikPozycji::Zapisana);
    c.obiektId = b.id;
    ASSERT_TRUE(r.zapiszCentrale(c, QStringLiteral("jan"), Chwila.addSecs(10))) << s(r.blad().tekst);
    c.numer = QStringLiteral("0128");
    ASSERT_TRUE(r.zapiszCentrale(c, QStringLiteral("jan"), Chwila.addSecs(20))) << s(r.blad().tekst);
    c.wycofana = true;
    ASSERT_TRUE(r.zapiszCentrale(c, QStringLiteral("jan"), Chwila.addSecs(30))) << s(r.blad().tekst);
    // The site lists it (last, retired), the old one no longer; search goes by the new number.
    const auto karta = r.karta(b.id);
    // The new site's card lists the retired central, and the old site's card lists none.
    ASSERT_TRUE(karta) << s(r.blad().tekst);
    ASSERT_EQ(karta->centrale.size(), 1);
    EXPECT_TRUE(karta->centrale[0].wycofana);
    EXPECT_EQ(karta->centrale[0].numer, QStringLiteral("0128"));
    EXPECT_TRUE(r.karta(a.id)->centrale.isEmpty());
    EXPECT_EQ(r.szukaj(QStringLiteral("0128"))->wiersze.value(0).obiekt.kod, QStringLiteral("NOWY"));
    // Its version went with it, and what was done to it is told, newest first.
    const auto h = r.historiaCentrali(c.id);
    ASSERT_TRUE(h) << s(r.blad().tekst);
    EXPECT_EQ(h->wersje.size(), 1);
    EXPECT_EQ(h->zdarzenia.size(), 1);
    QStringList zmiany;
    for (const ZmianaCentrali& z : h->zmiany)
        zmiany << z.opis;
    EXPECT_EQ(zmiany, (QStringList{QStringLiteral("Wycofana z użytku"),
                                   QStringLiteral("Numer zmieniony z 0127 na 0128"),
                                   QStringLiteral("Przeniesiona z obiektu STARY do NOWY"),
                                   QStringLiteral("Dodana do obiektu STARY")}));
    // The newest change is the retirement, made by jan. Once retired, the central takes no more
    // transfers, so 0128 then resolves to NieznanaCentrala.
    EXPECT_EQ(h->zmiany[0].autor, QStringLiteral("jan"));
    // Retired, no transfer's version goes to it.
    EXPECT_EQ(r.zapiszPozycje(pozycja(QStringLiteral("0128")))->stan, WynikPozycji::NieznanaCentrala);
}

// The history is only added to: no installer changes or removes a version, a journal entry or a
// change of a central, whatever program she uses; on the server, who wrote it is who the server
// let in, and the schema is the administrators' alone.
TEST_P(RejestrTest, HistoryIsOnlyAddedToAndTheServerNamesItsAuthor) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    Obiekt o = nowy(QStringLiteral("BANK"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    Centrala c = centrala(o.id, QStringLiteral("0127"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
    PozycjaKolejki p = pozycja(QStringLiteral("0127"));
    // On the server the stored author comes from the session user, not from the item. SQLite has
    // no session, so there the item's author is stored as given.
    p.wersja.autor = QStringLiteral("ktos-inny"); // what a client may claim
    const auto w = r.zapiszPozycje(p);
    ASSERT_TRUE(w && w->stan == WynikPozycji::Zapisana) << s(r.blad().tekst);
    const auto zapisana = r.wersja(w->wersjaId);
    ASSERT_TRUE(zapisana);
    EXPECT_EQ(zapisana->autor, pg() ? QStringLiteral("jan") : QStringLiteral("ktos-inny"));
    EXPECT_EQ(r.autorZSerwera(), pg());
    // Updates and deletes on the three history tables, each run over a raw connection as the
    // case's user.
    const QStringList zakazane = {
        QStringLiteral("UPDATE wersje SET ustawienia = 'podmiana', autor = 'ola'"),
        QStringLiteral("DELETE FROM wersje"),
        QStringLiteral("UPDATE zdarzenia SET wynik = 'nic się nie stało'"),
        QStringLiteral("DELETE FROM zdarzenia"),
        QStringLiteral("UPDATE zmiany_central SET opis = 'x'"),
        QStringLiteral("DELETE FROM zmiany_central"),
    };
    for (const QString& polecenie : zakazane) {
        QString blad;
        EXPECT_FALSE(surowo(u, {polecenie}, &blad)) << s(polecenie);
        // Either the append-only trigger's message, matched on its stem, or a refused privilege
        // counts as a refusal.
        EXPECT_TRUE(blad.contains(QStringLiteral("tylko dopisywan")) ||
                    blad.contains(QStringLiteral("permission denied")))
            << s(polecenie) << ": " << s(blad);
    }
    // After all the refusals, the version's bytes and the single event are unchanged.
    EXPECT_EQ(r.wersja(w->wersjaId)->ustawienia, p.wersja.ustawienia);
    EXPECT_EQ(r.zdarzenia(c.id)->size(), 1);
    if (!pg())
        return;
    // The schema and its version are the administrators'; a site's author is who saved it.
    for (const QString& polecenie :
         {QStringLiteral("UPDATE schemat_rejestru SET wersja = 99"),
          QStringLiteral("CREATE TABLE obca (x int)"), QStringLiteral("DROP TABLE wersje"),
          QStringLiteral("ALTER TABLE obiekty DROP COLUMN uwagi"),
          QStringLiteral("DROP TRIGGER diz256_tylko_dopisywanie ON wersje")}) {
        QString blad;
        EXPECT_FALSE(surowo(u, {polecenie}, &blad)) << s(polecenie);
    }
    // jan may update a site, yet the stored author columns stay jan whatever the statement sets
    // them to.
    QString blad;
    ASSERT_TRUE(surowo(u, {QStringLiteral("UPDATE obiekty SET nazwa = 'Bank', zmienil = 'ola', "
                                          "utworzyl = 'ola'")},
                       &blad))
        << s(blad);
    const Obiekt po = *r.obiekt(o.id);
    EXPECT_EQ(po.zmienil, QStringLiteral("jan"));
    EXPECT_EQ(po.utworzyl, QStringLiteral("jan"));
    // The owner may (the administrators' group).
    EXPECT_TRUE(surowo(jako(QStringLiteral("anna")),
                       {QStringLiteral("SET ROLE diz256_administrator"),
                        QStringLiteral("DELETE FROM zdarzenia")},
                       &blad))
        << s(blad);
    // As anna in the administrator role, the delete above succeeded, and the register now sees no
    // events left.
    EXPECT_EQ(r.zdarzenia(c.id)->size(), 0);
}

// Tables made by a later migration follow the groups' grants by themselves, and only an
// administrator brings the schema up to date.
TEST_P(RejestrTest, TablesOfLaterMigrationsFollowTheGroupsGrants) {
    if (!pg())
        GTEST_SKIP() << "SQLite has no roles";
    QString blad;
    // A table made by the administrator role after setup. Installers may insert into it and read
    // it, the reader may only read it, and installers may not delete from it.
    ASSERT_TRUE(surowo(jako(QStringLiteral("anna")),
                       {QStringLiteral("SET ROLE diz256_administrator"),
                        QStringLiteral("CREATE TABLE przeglady (id BIGINT GENERATED BY DEFAULT AS "
                                       "IDENTITY PRIMARY KEY, opis TEXT)")},
                       &blad))
        << s(blad);
    EXPECT_TRUE(surowo(jako(QStringLiteral("jan")),
                       {QStringLiteral("INSERT INTO przeglady (opis) VALUES ('zgodna')"),
                        QStringLiteral("SELECT * FROM przeglady")},
                       &blad))
        << s(blad);
    EXPECT_TRUE(surowo(jako(QStringLiteral("czytelnik")), {QStringLiteral("SELECT * FROM przeglady")},
                       &blad))
        << s(blad);
    EXPECT_FALSE(surowo(jako(QStringLiteral("czytelnik")),
                        {QStringLiteral("INSERT INTO przeglady (opis) VALUES ('x')")}));
    EXPECT_FALSE(surowo(jako(QStringLiteral("jan")), {QStringLiteral("DELETE FROM przeglady")}));

    // A register set up by an older program (the grants by hand, as its README had them): an
    // installer may not bring it up to date, an administrator may, and the installer then
    // writes to what the migration made.
    const QString stara = baza_ + QStringLiteral("_stara");
    // An older register made by anna at schema 2, with its grants given by hand rather than by the
    // setup.
    ASSERT_TRUE(serwer()->utworzBaze(stara, QStringLiteral("diz256_administrator")));
    UstawieniaRejestru su = jako(QStringLiteral("anna"));
    su.baza = stara;
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(su, 2)) << s(r.blad().tekst);
    }
    ASSERT_TRUE(serwer()->wykonajSql(
        QStringLiteral("GRANT USAGE ON SCHEMA public TO diz256_instalator; "
                       "GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO diz256_instalator; "
                       "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO diz256_instalator"),
        stara))
        << s(serwer()->bladSql());
    UstawieniaRejestru ju = su;
    ju.uzytkownik = QStringLiteral("jan");
    {
        Rejestr r;
        // jan cannot bring an outdated register up to date. The refusal is TylkoDoOdczytu and its
        // text names the administrator role.
        EXPECT_FALSE(r.polacz(ju));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << s(r.blad().tekst);
        EXPECT_TRUE(r.blad().tekst.contains(RolaAdministratora)) << s(r.blad().tekst);
    }
    {
        Rejestr r;
        // anna brings the register to the newest schema.
        ASSERT_TRUE(r.polacz(su)) << s(r.blad().tekst);
        EXPECT_EQ(r.schemat(), Rejestr::NajnowszySchemat);
    }
    Rejestr r;
    ASSERT_TRUE(r.polacz(ju)) << s(r.blad().tekst);
    EXPECT_FALSE(r.tylkoDoOdczytu());
    Obiekt o = nowy(QStringLiteral("A")), o2 = nowy(QStringLiteral("B"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    ASSERT_TRUE(r.dodajObiekt(o2, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    Centrala c = centrala(o.id, QStringLiteral("0001"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    // Moving the central writes to the change table the migration created, so the history then
    // holds both the add and the move.
    c.obiektId = o2.id; // a row of the new table of changes
    ASSERT_TRUE(r.zapiszCentrale(c, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
    EXPECT_EQ(r.historiaCentrali(c.id)->zmiany.size(), 2);
}

// Read-only access comes either from tylkoOdczyt in the settings or, on the server, from a
// reader's role. Both read everything and get TylkoDoOdczytu on any write, not an SQL error.
TEST_P(RejestrTest, AReaderReadsEverythingAndIsToldReadOnlyNotAnSqlError) {
    // The central's id is kept for the reader connections, which open after the writer's
    // connection is gone.
    qint64 centralaId = 0;
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u));
        Obiekt o = nowy(QStringLiteral("X"), QStringLiteral("Magazyn"));
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
        Centrala c = centrala(o.id, QStringLiteral("0127"));
        ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
        ASSERT_TRUE(r.zapiszPozycje(pozycja(QStringLiteral("0127"))));
        centralaId = c.id;
    }
    std::vector<UstawieniaRejestru> czytelnicy;
    UstawieniaRejestru tylko = u;
    tylko.tylkoOdczyt = true;
    czytelnicy.push_back(tylko);
    if (pg())
        czytelnicy.push_back(jako(QStringLiteral("czytelnik")));
    for (const UstawieniaRejestru& c : czytelnicy) {
        SCOPED_TRACE(c.uzytkownik.toStdString() + (c.tylkoOdczyt ? " (tylko odczyt)" : ""));
        Rejestr r;
        ASSERT_TRUE(r.polacz(c)) << s(r.blad().tekst);
        EXPECT_TRUE(r.tylkoDoOdczytu());
        const auto lista = r.szukaj(QStringLiteral("magazyn"));
        ASSERT_TRUE(lista) << s(r.blad().tekst);
        ASSERT_EQ(lista->wiersze.size(), 1);
        const auto karta = r.karta(lista->wiersze[0].obiekt.id);
        ASSERT_TRUE(karta) << s(r.blad().tekst);
        const auto h = r.historiaCentrali(centralaId);
        ASSERT_TRUE(h) << s(r.blad().tekst);
        EXPECT_EQ(h->wersje.size(), 1);
        EXPECT_EQ(h->zdarzenia.size(), 1);
        EXPECT_TRUE(r.wersja(h->wersje[0].id)) << s(r.blad().tekst);
        Obiekt o = nowy(QStringLiteral("Y"));
        EXPECT_FALSE(r.dodajObiekt(o, QStringLiteral("ola"), Chwila));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << s(r.blad().tekst);
        EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("tylko do odczytu")));
        Obiekt x = lista->wiersze[0].obiekt;
        x.uwagi = QStringLiteral("zmiana");
        EXPECT_FALSE(r.zapiszObiekt(x, QStringLiteral("ola"), Chwila));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << s(r.blad().tekst);
    }
}

// Quotes, SQL fragments, backslashes and placeholders are stored exactly as written. A NUL is
// dropped on both databases, and a 10 000-character text is kept whole.
TEST_P(RejestrTest, HostileTextIsKeptAsTextAsTable) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    const QString dlugi(10000, QChar(u'ż'));
    const QString zNul = QStringLiteral("przed") + QChar(u'\0') + QStringLiteral("po");
    struct {
        QString tekst;
        QString zapisany; // what the register keeps
    } przypadki[] = {
        {QStringLiteral("O'Brien \"Mały\""), QStringLiteral("O'Brien \"Mały\"")},
        {QStringLiteral("'); DROP TABLE obiekty; --"), QStringLiteral("'); DROP TABLE obiekty; --")},
        {QStringLiteral("x'; DELETE FROM wersje WHERE '1'='1"), QStringLiteral("x'; DELETE FROM wersje WHERE '1'='1")},
        {QStringLiteral("\\'\\\\; $$ $1 ? :a"), QStringLiteral("\\'\\\\; $$ $1 ? :a")},
        {zNul, QStringLiteral("przedpo")}, // PostgreSQL's text takes no NUL: neither keeps it
        {dlugi, dlugi},
    };
    int n = 0;
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.zapisany.left(40).toStdString());
        // A numbered prefix keeps every code unique, even where the texts cut to 30 characters
        // would collide.
        Obiekt o = nowy(QStringLiteral("K%1").arg(++n) + p.tekst.left(30), p.tekst, p.tekst);
        o.uwagi = p.tekst;
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
        const auto w = r.obiekt(o.id);
        ASSERT_TRUE(w) << s(r.blad().tekst);
        EXPECT_EQ(w->nazwa, p.zapisany);
        EXPECT_EQ(w->uwagi, p.zapisany);
        EXPECT_EQ(r.obiektOKodzie(w->kod)->id, o.id);
        // Only that the search runs without error is checked.
        const auto sz = r.szukaj(p.tekst.left(200));
        ASSERT_TRUE(sz) << s(r.blad().tekst);
        Centrala c = centrala(o.id, QStringLiteral("N%1").arg(n) + p.tekst.left(50), p.tekst);
        c.opis = p.tekst;
        ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
        EXPECT_EQ(r.centrala(c.id)->opis, p.zapisany);
        Wersja v;
        v.centralaId = c.id;
        v.komentarz = p.tekst;
        v.autor = QStringLiteral("jan");
        // Settings are bytes: the text, three NULs and two bytes that are not UTF-8 must come back
        // unchanged.
        v.ustawienia = p.tekst.toUtf8() + QByteArray(3, '\0') + "\xFF\xFE";
        ASSERT_TRUE(r.dodajWersje(v)) << s(r.blad().tekst);
        const auto vv = r.wersja(v.id);
        ASSERT_TRUE(vv);
        EXPECT_EQ(vv->komentarz, p.zapisany);
        EXPECT_EQ(vv->ustawienia, v.ustawienia); // bytes stay bytes, NULs and all
    }
    // Every table is still there and holds what was put in.
    const auto wszystkie = r.szukaj(QString());
    // Each case added one site, so a full list of that size shows that no table was dropped or
    // emptied.
    ASSERT_TRUE(wszystkie) << s(r.blad().tekst);
    EXPECT_EQ(wszystkie->wiersze.size(), int(std::size(przypadki)));
}

// A transfer's item stored again (the program killed between the register's commit and the
// item's removal, or two programs of one folder) is in the register once, with its journal entry.
TEST_P(RejestrTest, ATransfersItemStoredTwiceIsThereOnceWithItsJournalEntry) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Obiekt o = nowy(QStringLiteral("SKL"), QStringLiteral("Sklep"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    Centrala c = centrala(o.id, QStringLiteral("0127"), QStringLiteral("3"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
    // One object is stored twice and carries the same key each time; a fresh pozycja would have a
    // new key.
    const PozycjaKolejki p = pozycja(QStringLiteral("0127"));
    const auto pierwszy = r.zapiszPozycje(p);
    ASSERT_TRUE(pierwszy) << s(r.blad().tekst);
    EXPECT_EQ(pierwszy->stan, WynikPozycji::Zapisana);
    EXPECT_FALSE(pierwszy->juzByla);
    EXPECT_EQ(pierwszy->obiekt.kod, QStringLiteral("SKL"));
    const auto drugi = r.zapiszPozycje(p);
    ASSERT_TRUE(drugi) << s(r.blad().tekst);
    // The second store reports the item as already present and points to the first version.
    EXPECT_TRUE(drugi->juzByla);
    EXPECT_EQ(drugi->wersjaId, pierwszy->wersjaId);
    const auto wersje = r.wersje(c.id);
    ASSERT_TRUE(wersje);
    ASSERT_EQ(wersje->size(), 1);
    EXPECT_EQ(wersje->at(0).klucz, p.klucz);
    EXPECT_EQ(wersje->at(0).shaUstawien, Sha256("ustawienia\r\n"));
    EXPECT_TRUE(wersje->at(0).ustawienia.isEmpty()); // the list carries no files
    EXPECT_EQ(r.wersja(wersje->at(0).id)->nazwy, QByteArray("nazwy\r\n"));
    const auto zd = r.zdarzenia(c.id);
    ASSERT_TRUE(zd);
    ASSERT_EQ(zd->size(), 1);
    EXPECT_EQ(zd->at(0).autor, QStringLiteral("jan"));
    // Another transfer's item is another version.
    const auto trzeci = r.zapiszPozycje(pozycja(QStringLiteral("0127"), "inne\r\n"));
    // A new key with different settings gives a second version.
    ASSERT_TRUE(trzeci);
    EXPECT_FALSE(trzeci->juzByla);
    EXPECT_EQ(r.wersje(c.id)->size(), 2);
}

// Snapshots from the history folder and entries from the journal file are imported; a second run
// finds all of it already present.
TEST_P(RejestrTest, ImportingTheHistoryTwiceAddsNothing) {
    const QString historia = katalog.filePath(QStringLiteral("historia"));
    const QString dziennik = katalog.filePath(QStringLiteral("dziennik.txt"));
    Konfiguracja k;
    k.NazwyStref[3].NazwaStrefy = QStringLiteral("Pokoj");
    const QDateTime t0(QDate(2026, 11, 2), QTime(9, 0, 0));
    // 0127 gets two snapshots a minute apart with different zone names, 0300 and 0001 one each,
    // and one snapshot has no number.
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0127"), RodzajMigawki::Nadawanie, k, t0));
    k.NazwyStref[3].NazwaStrefy = QStringLiteral("Kuchnia");
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0127"), RodzajMigawki::Odczyt, k, t0.addSecs(60)));
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0300"), RodzajMigawki::Nazwy, k, t0.addSecs(120)));
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0001"), RodzajMigawki::Nazwy, k, t0.addSecs(120)));
    ASSERT_TRUE(ZapiszMigawke(historia, QString(), RodzajMigawki::Nadawanie, k, t0)); // no number
    // Journal entries for two known numbers, one unknown number and one text that is not a number.
    for (const char* numer : {"0127", "0300", "9999", "nieznana"}) {
        WpisDziennika wpis;
        wpis.czas = t0;
        wpis.numerCentrali = QString::fromLatin1(numer);
        wpis.rodzaj = RodzajOperacji::NadawanieKonfiguracji;
        wpis.wynik = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
        ASSERT_TRUE(DopiszDoDziennika(dziennik, wpis));
    }
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    // 0127 is a site's already; 0001 stands at two sites, and nothing tells whose the
    // snapshot is.
    Obiekt o = nowy(QStringLiteral("DOM"), QStringLiteral("Dom Kowalskich"));
    Obiekt o2 = nowy(QStringLiteral("DOM2"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajObiekt(o2, QStringLiteral("jan"), Chwila));
    Centrala c = centrala(o.id, QStringLiteral("0127"));
    Centrala d1 = centrala(o.id, QStringLiteral("0001")), d2 = centrala(o2.id, QStringLiteral("0001"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajCentrale(d1, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajCentrale(d2, QStringLiteral("jan"), Chwila));

    const auto pierwszy = r.importujHistorie(historia, dziennik, QStringLiteral("jan"), Chwila);
    ASSERT_TRUE(pierwszy) << s(r.blad().tekst);
    // Three new versions: the two of 0127 and the one of 0300. 0001 is skipped as ambiguous and
    // named in pominiete, which holds nothing else.
    EXPECT_EQ(pierwszy->wersjiNowych, 3);
    EXPECT_EQ(pierwszy->obiektowNowych, 1); // 0300's
    EXPECT_EQ(pierwszy->zdarzenNowych, 2);  // 0127's and 0300's; 9999 is no central of the register's
    ASSERT_EQ(pierwszy->pominiete.size(), 1);
    EXPECT_TRUE(pierwszy->pominiete[0].contains(QStringLiteral("0001"))) << s(pierwszy->pominiete[0]);
    const auto drugi = r.importujHistorie(historia, dziennik, QStringLiteral("jan"), Chwila);
    ASSERT_TRUE(drugi) << s(r.blad().tekst);
    EXPECT_EQ(drugi->wersjiNowych, 0);
    // The rerun counts all three versions as already there.
    EXPECT_EQ(drugi->wersjiBylo, 3);
    EXPECT_EQ(drugi->obiektowNowych, 0);
    EXPECT_EQ(drugi->zdarzenNowych, 0);

    // At index 0 is 0127's later, read snapshot: its file bytes and its UTC time must match the
    // first snapshot MigawkiCentrali returns.
    const auto wersje = r.wersje(c.id, true);
    ASSERT_TRUE(wersje);
    ASSERT_EQ(wersje->size(), 2);
    const QList<Migawka> migawki = MigawkiCentrali(historia, QStringLiteral("0127"));
    QFile plik(migawki.at(0).sciezkaUstawien);
    ASSERT_TRUE(plik.open(QIODevice::ReadOnly));
    EXPECT_EQ(wersje->at(0).ustawienia, plik.readAll()); // byte for byte
    EXPECT_EQ(wersje->at(0).zrodlo, ZrodloWersji::Import);
    EXPECT_EQ(wersje->at(0).czas, migawki.at(0).czas.toUTC());
    EXPECT_TRUE(wersje->at(0).komentarz.contains(QStringLiteral("Odczyt konfiguracji")));
    // The site made for 0300 has the code CENTRALA-0300, and its central received the 0300 journal
    // entry.
    const auto nowyObiekt = r.obiektOKodzie(QStringLiteral("CENTRALA-0300"));
    ASSERT_TRUE(nowyObiekt) << s(r.blad().tekst);
    const auto c300 = r.centraleONumerze(QStringLiteral("0300"));
    ASSERT_TRUE(c300 && c300->size() == 1);
    EXPECT_EQ(r.zdarzenia(c300->at(0).id)->size(), 1);
}

// The list as CSV: UTF-8 with a BOM, semicolon-separated fields and CR LF line ends. Fields with
// quotes, semicolons or line breaks must survive, and none may open with =, + or @.
TEST_P(RejestrTest, TheListAsCsvReadsBack) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Obiekt a = nowy(QStringLiteral("A1"), QStringLiteral("Sklep \"Pod Żółwiem\"; filia"),
                    QStringLiteral("Łódź\r\nul. Długa 5"));
    a.telefon = QStringLiteral("+48 600 100 200");
    a.uwagi = QStringLiteral("=HYPERLINK(\"http://x\")");
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    // B2 is added by ola over her own connection, so its row carries her name.
    Obiekt b = nowy(QStringLiteral("B2"), QStringLiteral("'cytat"), QString());
    b.osoba = QStringLiteral("@admin");
    Rejestr ola;
    ASSERT_TRUE(ola.polacz(jako(QStringLiteral("ola"))));
    ASSERT_TRUE(ola.dodajObiekt(b, QStringLiteral("ola"), Chwila));
    Centrala c = centrala(a.id, QStringLiteral("0127")), d = centrala(a.id, QStringLiteral("0128"));
    ASSERT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), Chwila));
    ASSERT_TRUE(r.dodajCentrale(d, QStringLiteral("jan"), Chwila));
    const auto lista = r.szukaj(QString());
    ASSERT_TRUE(lista);
    const QByteArray csv = CsvObiektow(lista->wiersze);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "Kod;Nazwa;Adres;"));
    EXPECT_TRUE(csv.endsWith("\r\n"));
    // No field opens with what a spreadsheet takes for a formula.
    EXPECT_FALSE(csv.contains(";=")) << csv.constData();
    EXPECT_FALSE(csv.contains(";+")) << csv.constData();
    EXPECT_FALSE(csv.contains(";@")) << csv.constData();
    // Three rows: the header and the two sites. CzytajCsv must give back the original texts,
    // formula-like ones included.
    const QList<QStringList> wiersze = CzytajCsv(csv);
    ASSERT_EQ(wiersze.size(), 3);
    // Column 6 joins the site's central numbers with ", ".
    EXPECT_EQ(wiersze[1].mid(0, 7),
              (QStringList{a.kod, a.nazwa, a.adres, a.telefon, QString(), QStringLiteral("0127, 0128"), a.uwagi}));
    EXPECT_EQ(wiersze[2].mid(0, 5), (QStringList{b.kod, b.nazwa, QString(), QString(), b.osoba}));
    // Column 8 of B2's row holds ola, who added it.
    EXPECT_EQ(wiersze[2][8], QStringLiteral("ola"));
}

// Why a register cannot be reached, in Polish words, with the server's own kept after them.
TEST_P(RejestrTest, AnUnreachableRegisterIsToldInPolishWithTheServersWordsAsTable) {
    struct Przypadek {
        const char* opis;
        UstawieniaRejestru ustawienia;
        QString polskie;
    };
    std::vector<Przypadek> przypadki;
    if (pg()) {
        UstawieniaRejestru nikogo = u;
        // A folder with no server socket in it.
        nikogo.host = katalog.filePath(QStringLiteral("nikogo")); // no server's socket in it
        QDir().mkpath(nikogo.host);
        UstawieniaRejestru brakBazy = u;
        brakBazy.baza = QStringLiteral("nie_ma_takiej");
        UstawieniaRejestru brakRoli = u;
        brakRoli.uzytkownik = QStringLiteral("nieznajomy");
        UstawieniaRejestru zamkniety = u;
        zamkniety.host = QStringLiteral("127.0.0.1");
        SerwerMilczacy zajety; // a port whose listener goes away: refused
        // Port 1 on the loopback address, with TLS turned off.
        zamkniety.port = 1;
        zamkniety.trybSsl = QStringLiteral("disable");
        przypadki.push_back({"no socket", nikogo, QStringLiteral("nie ma gniazda działającego serwera")});
        przypadki.push_back({"no database", brakBazy, QStringLiteral("na serwerze nie ma bazy nie_ma_takiej")});
        przypadki.push_back({"no role", brakRoli, QStringLiteral("serwer nie zna użytkownika nieznajomy")});
        przypadki.push_back({"refused", zamkniety, QStringLiteral("serwer nie przyjmuje połączeń")});
    } else {
        QFile zwykly(katalog.filePath(QStringLiteral("plik")));
        ASSERT_TRUE(zwykly.open(QIODevice::WriteOnly));
        zwykly.close();
        UstawieniaRejestru zly = u;
        zly.plik = katalog.filePath(QStringLiteral("plik/obiekty.sqlite")); // a file for a folder
        przypadki.push_back({"a file for a folder", zly, QString()});
    }
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Rejestr r;
        EXPECT_FALSE(r.polacz(p.ustawienia));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Polaczenie);
        const QString t = r.blad().tekst;
        EXPECT_TRUE(t.startsWith(QStringLiteral("Nie można połączyć się z rejestrem"))) << s(t);
        EXPECT_TRUE(t.contains(p.polskie)) << s(t);
        if (pg()) {
            EXPECT_TRUE(t.contains(QStringLiteral("Serwer: \u201e"))) << s(t); // its own words kept
        }
        EXPECT_FALSE(t.contains(QStringLiteral("()"))) << s(t);
        EXPECT_FALSE(r.polaczony());
    }
}

// A server whose process for this connection is stopped (SIGSTOP) answers nothing, not even the
// cancel of its own statement_timeout: the statement ends by the client's bound, in words, and
// the next one connects anew.
TEST_P(RejestrTest, AStoppedServerEndsAStatementWithinItsBoundAndTheNextConnectsAnew) {
    if (!pg())
        GTEST_SKIP() << "an SQLite file has no server to stop";
    // A 400 ms bound per statement. The search must end well under 3 s even though the server
    // process answers nothing.
    u.limitZapytaniaMs = 400;
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    // The one server process serving this connection, looked up by the name diz256.
    const QList<qint64> procesy = serwer()->procesy(QStringLiteral("diz256"));
    ASSERT_EQ(procesy.size(), 1);
    ASSERT_EQ(kill(pid_t(procesy[0]), SIGSTOP), 0);
    QElapsedTimer zegar;
    zegar.start();
    const auto w = r.szukaj(QStringLiteral("lodz"));
    const qint64 ms = zegar.elapsed();
    // Resumed right after timing and before any check, so the process is never left stopped.
    kill(pid_t(procesy[0]), SIGCONT);
    EXPECT_FALSE(w);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Polaczenie);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("nie odpowiedział w ciągu"))) << s(r.blad().tekst);
    EXPECT_FALSE(r.polaczony());
    // The failed statement left the register unconnected; a fresh polacz works once the process is
    // running again.
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    EXPECT_TRUE(r.szukaj(QStringLiteral("lodz"))) << s(r.blad().tekst);
}

// The search is served by an index of trigrams on both databases: a word anywhere in the folded
// text is found without reading every site.
TEST_P(RejestrTest, SearchIsServedByAnIndexOfTrigrams) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << s(r.blad().tekst);
    // With enable_seqscan off, the planner uses an index wherever one applies, so the plan must
    // name the trigram index.
    if (pg()) {
        QString plan;
        ASSERT_TRUE(serwer()->wykonajSql(
            QStringLiteral("SET enable_seqscan = off; EXPLAIN SELECT id FROM obiekty WHERE szukaj "
                           "LIKE '%lodz%'"),
            baza_, &plan))
            << s(serwer()->bladSql());
        EXPECT_TRUE(plan.contains(QStringLiteral("obiekty_szukaj_trygramy"))) << s(plan);
    } else {
        const QString nazwa = QStringLiteral("plan");
        QString plan;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nazwa);
            db.setDatabaseName(u.plik);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // SQLite keeps the search text in the obiekty_fts virtual table; column 3 of EXPLAIN
            // QUERY PLAN holds the plan's detail text.
            ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM obiekty_fts "
                                              "WHERE szukaj GLOB '*lodz*'")));
            while (q.next())
                plan += q.value(3).toString() + QLatin1Char('\n');
        }
        QSqlDatabase::removeDatabase(nazwa);
        EXPECT_TRUE(plan.contains(QStringLiteral("VIRTUAL TABLE INDEX 0:G"))) << s(plan);
    }
}

// Two programs, each with the register on its own thread, editing the same site and the same
// central: the later save of each is refused, never written over the earlier.
TEST_P(RejestrTest, TwoProgramsEditingOneSiteAndOneCentralNeverOverwriteEachOther) {
    // Each WatekRejestru runs its register on its own thread. zlec queues a task there, and
    // oczekujacych counts the tasks not yet finished.
    WatekRejestru programJana(jako(QStringLiteral("jan"))), programOli(jako(QStringLiteral("ola")));
    QObject kontekst;
    // Pumps the owner's events until both queues are empty, for at most 20 s. Each step below
    // therefore finishes before the next is queued, which fixes the order of the saves.
    auto czekaj = [&] {
        QDeadlineTimer termin(20000);
        while ((programJana.oczekujacych() > 0 || programOli.oczekujacych() > 0) && !termin.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(programJana.oczekujacych() + programOli.oczekujacych(), 0);
    };
    // Shared pointers let the tasks on the register threads and this thread share the site, the
    // central and the cards, though the lambdas are copied.
    auto obiekt = std::make_shared<Obiekt>(nowy(QStringLiteral("DWA"), QStringLiteral("Dwa programy")));
    auto c = std::make_shared<Centrala>();
    programJana.zlec(
        [obiekt, c](Rejestr& r) {
            ASSERT_TRUE(r.dodajObiekt(*obiekt, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
            c->obiektId = obiekt->id;
            c->numer = QStringLiteral("0999");
            ASSERT_TRUE(r.dodajCentrale(*c, QStringLiteral("jan"), Chwila)) << s(r.blad().tekst);
        },
        &kontekst);
    czekaj();
    // Both read them.
    auto uJana = std::make_shared<DaneKarty>(), uOli = std::make_shared<DaneKarty>();
    // Both cards are read before either save, so both carry the same row versions.
    programJana.zlec([uJana, obiekt](Rejestr& r) { *uJana = *r.karta(obiekt->id); }, &kontekst);
    programOli.zlec([uOli, obiekt](Rejestr& r) { *uOli = *r.karta(obiekt->id); }, &kontekst);
    czekaj();
    // She saves first; his saves of both come after.
    auto bledy = std::make_shared<QList<BladRejestru>>();
    programOli.zlec(
        [uOli](Rejestr& r) {
            uOli->obiekt.telefon = QStringLiteral("42 000 00 00");
            ASSERT_TRUE(r.zapiszObiekt(uOli->obiekt, QStringLiteral("ola"), Chwila.addSecs(5)));
            uOli->centrale[0].polaczenie = QStringLiteral("tcp://10.1.1.1:4001");
            ASSERT_TRUE(r.zapiszCentrale(uOli->centrale[0], QStringLiteral("ola"), Chwila.addSecs(5)));
        },
        &kontekst);
    czekaj();
    programJana.zlec(
        [uJana, bledy](Rejestr& r) {
            uJana->obiekt.uwagi = QStringLiteral("klucz u sąsiada");
            // Both of his saves meet ola's newer rows. Each refusal is collected so it can be
            // checked back on this thread.
            EXPECT_FALSE(r.zapiszObiekt(uJana->obiekt, QStringLiteral("jan"), Chwila.addSecs(9)));
            *bledy << r.blad();
            uJana->centrale[0].opis = QStringLiteral("w szafie");
            EXPECT_FALSE(r.zapiszCentrale(uJana->centrale[0], QStringLiteral("jan"), Chwila.addSecs(9)));
            *bledy << r.blad();
        },
        &kontekst);
    czekaj();
    ASSERT_EQ(bledy->size(), 2);
    for (const BladRejestru& b : *bledy) {
        EXPECT_EQ(b.rodzaj, RodzajBledu::Konflikt);
        EXPECT_TRUE(b.tekst.contains(QStringLiteral("zmienił(a) ola"))) << s(b.tekst);
    }
    auto koniec = std::make_shared<DaneKarty>();
    programJana.zlec([koniec, obiekt](Rejestr& r) { *koniec = *r.karta(obiekt->id); }, &kontekst);
    czekaj();
    EXPECT_EQ(koniec->obiekt.telefon, QStringLiteral("42 000 00 00"));
    EXPECT_EQ(koniec->obiekt.uwagi, QString());
    EXPECT_EQ(koniec->centrale[0].polaczenie, QStringLiteral("tcp://10.1.1.1:4001"));
    EXPECT_EQ(koniec->centrale[0].opis, QString());
}

// The suffix of each case's name is its database kind.
INSTANTIATE_TEST_SUITE_P(Bazy, RejestrTest,
                         ::testing::Values(RodzajBazy::SQLite, RodzajBazy::PostgreSQL),
                         [](const ::testing::TestParamInfo<RodzajBazy>& i) {
                             return i.param == RodzajBazy::SQLite ? std::string("SQLite")
                                                                  : std::string("PostgreSQL");
                         });
INSTANTIATE_TEST_SUITE_P(Bazy, MigracjaTest,
                         ::testing::Values(RodzajBazy::SQLite, RodzajBazy::PostgreSQL),
                         [](const ::testing::TestParamInfo<RodzajBazy>& i) {
                             return i.param == RodzajBazy::SQLite ? std::string("SQLite")
                                                                  : std::string("PostgreSQL");
                         });

// A server that takes the connection and never says a word: the attempt gives up by its limit,
// on the register's thread, while the owner's thread goes on.
TEST(WatekRejestruTest, ASilentServerGivesUpWithinItsLimitWhileTheOwnerRuns) {
    SerwerMilczacy cichy;
    ASSERT_TRUE(cichy.slucha());
    UstawieniaRejestru u = cichy.rejestr();
    u.uzytkownik = QStringLiteral("instalator");
    u.limitPolaczeniaS = 2; // libpq's shortest
    WatekRejestru watek(u);
    QObject kontekst;
    bool koniec = false;
    QString blad;
    bool polaczony = true;
    QElapsedTimer zegar;
    zegar.start();
    watek.zlec(
        [&blad, &polaczony](Rejestr& r) {
            polaczony = r.polaczony();
            blad = r.blad().tekst;
        },
        &kontekst, [&koniec] { koniec = true; });
    // The owner's thread is free meanwhile: its events run, the attempt goes on elsewhere.
    int tykniec = 0;
    // Each pump waits at most 50 ms. More than 10 pumps while the attempt runs shows this thread
    // was not blocked by it.
    while (!koniec && zegar.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ++tykniec;
    }
    ASSERT_TRUE(koniec);
    EXPECT_TRUE(cichy.odwiedzony()); // it did reach the server
    EXPECT_FALSE(polaczony);
    // The 2 s limit must end the attempt well under 5 s.
    EXPECT_LT(zegar.elapsed(), 5000);
    EXPECT_GT(tykniec, 10);
    EXPECT_TRUE(blad.startsWith(QStringLiteral("Nie można połączyć się z rejestrem"))) << s(blad);
    EXPECT_TRUE(blad.contains(QStringLiteral("serwer nie odpowiedział w ciągu 2 s"))) << s(blad);
    EXPECT_EQ(watek.oczekujacych(), 0);
    EXPECT_FALSE(watek.ostatniStan().polaczony);
}

// A request whose window is gone by the time it ends: its answer is dropped on the owner's
// thread, nothing of the window is touched.
TEST(WatekRejestruTest, AnAnswerToAWindowClosedMeanwhileIsDropped) {
    // 50 requests. The odd ones lose their window at once, and each even one loses its window on
    // the first stan signal after it is queued, so no more than the 25 even ones may reach their
    // callback.
    QTemporaryDir katalog;
    UstawieniaRejestru u;
    u.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
    WatekRejestru watek(u);
    int odpowiedzi = 0;
    for (int i = 0; i < 50; ++i) {
        auto* okno = new QObject;
        watek.zlec([](Rejestr& r) { r.szukaj(QString()); }, okno, [&odpowiedzi] { ++odpowiedzi; });
        if (i % 2)
            delete okno;
        else
            QObject::connect(&watek, &WatekRejestru::stan, okno, [okno] { okno->deleteLater(); });
    }
    QDeadlineTimer termin(20000);
    while (watek.oczekujacych() > 0 && !termin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(watek.oczekujacych(), 0);
    EXPECT_LE(odpowiedzi, 25);
}

// The settings file keeps every field given here but no password. Read with nothing stored, the
// kind is SQLite and the file is the default passed in.
TEST(UstawieniaRejestruTest, TheSettingsFileKeepsNoPasswordAndReadsBack) {
    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("rejestr.cfg"));
    UstawieniaRejestru u = CzytajUstawieniaRejestru(sciezka, QStringLiteral("/dom/obiekty.sqlite"));
    EXPECT_EQ(u.rodzaj, RodzajBazy::SQLite); // nothing to set up by default
    EXPECT_EQ(u.plik, QStringLiteral("/dom/obiekty.sqlite"));
    u.rodzaj = RodzajBazy::PostgreSQL;
    u.host = QStringLiteral("baza.firma.pl");
    u.port = 6543;
    u.baza = QStringLiteral("obiekty");
    u.uzytkownik = QStringLiteral("jan");
    u.trybSsl = QStringLiteral("require");
    u.certyfikatCa = QStringLiteral("/etc/diz256/ca firmy.crt");
    ASSERT_TRUE(ZapiszUstawieniaRejestru(sciezka, u));
    const UstawieniaRejestru z = CzytajUstawieniaRejestru(sciezka, QString());
    EXPECT_EQ(z.rodzaj, RodzajBazy::PostgreSQL);
    EXPECT_EQ(z.host, u.host);
    EXPECT_EQ(z.port, 6543);
    EXPECT_EQ(z.baza, u.baza);
    EXPECT_EQ(z.uzytkownik, u.uzytkownik);
    EXPECT_EQ(z.trybSsl, u.trybSsl);
    EXPECT_EQ(z.certyfikatCa, u.certyfikatCa);
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toLower().contains("password="));
    // A setting that would add another one to the connection is refused before connecting.
    for (auto zmiana : std::initializer_list<std::function<void(UstawieniaRejestru&)>>{
             [](UstawieniaRejestru& x) { x.trybSsl = QStringLiteral("disable host=zly.example"); },
             [](UstawieniaRejestru& x) { x.usluga = QStringLiteral("a b"); },
             [](UstawieniaRejestru& x) { x.certyfikatCa = QStringLiteral("/x;host=zly.example"); }}) {
        // A value with a space or a ';' would add a keyword to the connection string, so polacz
        // refuses it as Dane before connecting.
        UstawieniaRejestru zly = u;
        zmiana(zly);
        Rejestr r;
        EXPECT_FALSE(r.polacz(zly));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Dane);
    }
}

// A server across a network is checked by its certificate and name unless the user chose a
// weaker mode; one on this computer is not.
TEST(UstawieniaRejestruTest, TheDefaultTlsModeChecksAServerAcrossANetworkAsTable) {
    // With no mode chosen, a remote host gets verify-full, while a local host, a socket folder or
    // an empty host gets prefer. A service with no host leaves the mode empty. A chosen mode is
    // used as given, and is weak only below verify-full on a remote host.
    struct {
        const char* host;
        const char* usluga;
        const char* wybrany;
        const char* wUzyciu;
        bool slaby;
    } przypadki[] = {
        {"baza.firma.pl", "", "", "verify-full", false},
        {"10.0.0.5", "", "", "verify-full", false},
        {"localhost", "", "", "prefer", false},
        {"127.0.0.1", "", "", "prefer", false},
        {"::1", "", "", "prefer", false},
        {"/var/run/postgresql", "", "", "prefer", false},
        {"", "", "", "prefer", false},
        {"", "firma", "", "", false}, // the service file's own setting stands
        {"baza.firma.pl", "", "require", "require", true},
        {"baza.firma.pl", "", "verify-ca", "verify-ca", true},
        {"baza.firma.pl", "", "disable", "disable", true},
        {"localhost", "", "disable", "disable", false},
    };
    for (const auto& p : przypadki) {
        UstawieniaRejestru u;
        u.rodzaj = RodzajBazy::PostgreSQL;
        u.host = QString::fromLatin1(p.host);
        u.usluga = QString::fromLatin1(p.usluga);
        u.trybSsl = QString::fromLatin1(p.wybrany);
        EXPECT_EQ(TrybSslWUzyciu(u), QString::fromLatin1(p.wUzyciu)) << p.host << " " << p.wybrany;
        EXPECT_EQ(TrybSslSlaby(u), p.slaby) << p.host << " " << p.wybrany;
    }
}

// ZwinTekst lowers case and maps Polish letters to plain ones. LiczbaPolska uses the first form
// for 1, the second when the last digit is 2–4 but the last two are not 12–14, and the third
// otherwise, so 22 gives "obiekty" and 112 gives "obiektów". Thousands are separated by a no-break
// space.
TEST(ZwinTekstTest, FoldsPolishLettersAndCountsInPolish) {
    EXPECT_EQ(ZwinTekst(QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ")), QStringLiteral("zazolc gesla jazn lodz"));
    const QString nbsp(QChar(0x00A0));
    struct {
        qint64 n;
        QString tekst;
    } liczby[] = {
        {0, QStringLiteral("0 obiektów")},  {1, QStringLiteral("1 obiekt")},
        {2, QStringLiteral("2 obiekty")},   {4, QStringLiteral("4 obiekty")},
        {5, QStringLiteral("5 obiektów")},  {12, QStringLiteral("12 obiektów")},
        {22, QStringLiteral("22 obiekty")}, {112, QStringLiteral("112 obiektów")},
        {10000, QStringLiteral("10") + nbsp + QStringLiteral("000 obiektów")},
    };
    for (const auto& l : liczby)
        EXPECT_EQ(LiczbaPolska(l.n, QStringLiteral("obiekt"), QStringLiteral("obiekty"),
                               QStringLiteral("obiektów")),
                  l.tekst);
}

// The outbox: each item a file of its own, read back whole, in the order made; a file that is
// not an item stays where it is and is only counted.
TEST(KolejkaRejestruTest, ItemsReadBackWholeInTheirOrderAndBrokenFilesAreLeftAlone) {
    // Items go to files under rejestr-kolejka in the given folder; ile starts at 0 for an empty
    // folder.
    QTemporaryDir katalog;
    KolejkaRejestru kolejka(katalog.path());
    EXPECT_EQ(kolejka.ile(), 0);
    QList<PozycjaKolejki> dodane;
    for (int i = 0; i < 3; ++i) {
        PozycjaKolejki p;
        p.utworzona = Chwila.addSecs(i);
        p.numerCentrali = QStringLiteral("012%1").arg(i);
        p.centralaId = 40 + i;
        p.rejestr = QStringLiteral("rejestr-firmy");
        p.numerPortu = 3;
        p.urzadzenie = QStringLiteral("tcp://10.0.0.7:4001");
        p.numerPotwierdzony = i != 1;
        p.wersja.zrodlo = ZrodloWersji::Odczyt;
        p.wersja.czas = p.utworzona;
        p.wersja.autor = QStringLiteral("jan");
        // The explicit length keeps the leading NUL and all nine bytes.
        p.wersja.ustawienia = QByteArray("\x00\xFF\r\nbajty", 9);
        p.wersja.nazwy = "Łódź"; // bytes, whatever they are
        p.zdarzenie.czas = p.utworzona;
        p.zdarzenie.operacja = QStringLiteral("Odczyt konfiguracji");
        p.zdarzenie.wynik = QStringLiteral("Odczyt zakończony");
        p.zdarzenie.czasTrwaniaMs = 32000;
        p.kluczZdarzenia = QStringLiteral("abc%1").arg(i);
        ASSERT_TRUE(kolejka.dodaj(p));
        // dodaj assigns the key to the item it is given.
        EXPECT_FALSE(p.klucz.isEmpty());
        dodane << p;
    }
    // A truncated JSON file, named so that it sorts first. It is counted as unreadable and left in
    // place.
    QFile zly(katalog.filePath(QStringLiteral("rejestr-kolejka/00000000-zly.json")));
    ASSERT_TRUE(zly.open(QIODevice::WriteOnly));
    zly.write("{\"klucz\": ");
    zly.close();
    int nieczytelnych = 0;
    const QList<PozycjaKolejki> w = kolejka.pozycje(&nieczytelnych);
    EXPECT_EQ(nieczytelnych, 1);
    ASSERT_EQ(w.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i].klucz, dodane[i].klucz);
        EXPECT_EQ(w[i].numerCentrali, dodane[i].numerCentrali);
        EXPECT_EQ(w[i].centralaId, dodane[i].centralaId);
        EXPECT_EQ(w[i].rejestr, dodane[i].rejestr);
        EXPECT_EQ(w[i].urzadzenie, dodane[i].urzadzenie);
        EXPECT_EQ(w[i].numerPotwierdzony, dodane[i].numerPotwierdzony);
        EXPECT_EQ(w[i].wersja.zrodlo, ZrodloWersji::Odczyt);
        EXPECT_EQ(w[i].wersja.czas, dodane[i].wersja.czas);
        EXPECT_EQ(w[i].wersja.ustawienia, dodane[i].wersja.ustawienia);
        EXPECT_EQ(w[i].wersja.nazwy, dodane[i].wersja.nazwy);
        EXPECT_EQ(w[i].zdarzenie.czasTrwaniaMs, 32000);
        EXPECT_EQ(w[i].kluczZdarzenia, dodane[i].kluczZdarzenia);
    }
    // Removing the item succeeds, and removing it again while it is already gone still reports
    // success.
    ASSERT_TRUE(kolejka.usun(w[1]));
    EXPECT_TRUE(kolejka.usun(w[1])); // gone already: as good as removed
    EXPECT_EQ(kolejka.pozycje().size(), 2);
    // ile counts the files, the broken one included: four files less the one removed.
    EXPECT_EQ(kolejka.ile(), 3); // the broken file is still there
}

} // namespace

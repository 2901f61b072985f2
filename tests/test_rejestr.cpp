// The register of sites on both of its databases: every case runs once on an SQLite file and once
// on a PostgreSQL 15 server that the test binary starts for itself, each case in a database of
// its own.

#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "model/Model.h"
#include "sites/Rejestr.h"
#include "sites/WatekRejestru.h"
#include "wspolne/SerwerMilczacy.h"
#include "wspolne/SerwerPostgres.h"

#include <QCoreApplication>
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

namespace {

const QDateTime Chwila(QDate(2026, 12, 14), QTime(10, 15, 30), Qt::UTC);

// One server for the whole binary: started by the first PostgreSQL case, stopped at exit.
SerwerPostgres* serwer() {
    static std::unique_ptr<SerwerPostgres> s;
    if (!s) {
        s = std::make_unique<SerwerPostgres>();
        if (s->uruchomiony()) {
            s->utworzRole(QStringLiteral("instalator"));
            s->utworzRole(QStringLiteral("czytelnik"));
        }
    }
    return s.get();
}

// Statements run beside the register, through a connection of their own.
bool surowo(const UstawieniaRejestru& u, const QStringList& polecenia, QString* blad = nullptr) {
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
        for (const QString& p : polecenia) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(p);
            if (!ok && blad)
                *blad = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nazwa);
    return ok;
}

class RejestrTest : public ::testing::TestWithParam<RodzajBazy> {
protected:
    void SetUp() override {
        if (GetParam() == RodzajBazy::PostgreSQL) {
            WYMAGA_POSTGRESA();
            SerwerPostgres* s = serwer();
            ASSERT_TRUE(s->uruchomiony()) << s->blad().toStdString();
            static int numer = 0;
            baza_ = QStringLiteral("rejestr_%1").arg(++numer);
            ASSERT_TRUE(s->utworzBaze(baza_, QStringLiteral("instalator")))
                << s->bladSql().toStdString();
            u.rodzaj = RodzajBazy::PostgreSQL;
            u.host = s->katalogGniazda();
            u.port = s->port();
            u.baza = baza_;
            u.uzytkownik = QStringLiteral("instalator");
        } else {
            u.rodzaj = RodzajBazy::SQLite;
            u.plik = katalog.filePath(QStringLiteral("dane/obiekty.sqlite"));
        }
    }

    bool pg() const { return GetParam() == RodzajBazy::PostgreSQL; }

    Obiekt nowy(const QString& kod, const QString& nazwa = QString(), const QString& adres = QString()) {
        Obiekt o;
        o.kod = kod;
        o.nazwa = nazwa;
        o.adres = adres;
        return o;
    }

    QTemporaryDir katalog;
    QString baza_;
    UstawieniaRejestru u;
};

TEST_P(RejestrTest, MigratesFromEmptyAndFromThePreviousSchemaAndRefusesANewerOne) {
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u, 1)) << r.blad().tekst.toStdString();
        EXPECT_EQ(r.schemat(), 1);
    }
    // A site written by a program of the first schema, which had no search text.
    ASSERT_TRUE(surowo(u, {QStringLiteral(
                           "INSERT INTO obiekty (kod, nazwa, adres, utworzono, utworzyl, "
                           "zmieniono, zmienil) VALUES ('SKL1', 'Sklep', 'ul. Piotrkowska 1, Łódź', "
                           "'2026-01-01T00:00:00Z', 'jan', '2026-01-01T00:00:00Z', 'jan')")}));
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u)) << r.blad().tekst.toStdString();
        EXPECT_EQ(r.schemat(), Rejestr::NajnowszySchemat);
        const auto znalezione = r.szukaj(QStringLiteral("LODZ"));
        ASSERT_TRUE(znalezione) << r.blad().tekst.toStdString();
        ASSERT_EQ(znalezione->size(), 1);
        EXPECT_EQ(znalezione->at(0).obiekt.kod, QStringLiteral("SKL1"));
        EXPECT_EQ(znalezione->at(0).obiekt.utworzyl, QStringLiteral("jan"));
    }
    // Connecting again changes nothing; a schema from a newer program is refused untouched.
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u));
        EXPECT_EQ(r.schemat(), Rejestr::NajnowszySchemat);
    }
    ASSERT_TRUE(surowo(u, {QStringLiteral("UPDATE schemat_rejestru SET wersja = 99")}));
    Rejestr r;
    EXPECT_FALSE(r.polacz(u));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::NowszaBaza);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("99"))) << r.blad().tekst.toStdString();
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("Zaktualizuj program")));
    EXPECT_FALSE(r.polaczony());
}

TEST_P(RejestrTest, SearchFoldsPolishLettersBothWaysAsTable) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u)) << r.blad().tekst.toStdString();
    struct {
        const char* kod;
        const char* nazwa;
        const char* adres;
        const char* uwagi;
        const char* centrala;
    } obiekty[] = {
        {"SKL-LODZ", "Sklep Żółw", "ul. Piotrkowska 1, Łódź", "", "0127"},
        {"SZK-12", "Szkoła nr 12", "Kraków, Świętokrzyska 5", "klucz u woźnego", "0200"},
        {"BANK", "Bank 100% pewny", "Gdańsk", "kod_wejścia w sejfie", ""},
    };
    for (const auto& d : obiekty) {
        Obiekt o = nowy(QString::fromUtf8(d.kod), QString::fromUtf8(d.nazwa), QString::fromUtf8(d.adres));
        o.uwagi = QString::fromUtf8(d.uwagi);
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila)) << r.blad().tekst.toStdString();
        if (*d.centrala) {
            Centrala c;
            c.obiektId = o.id;
            c.numer = QString::fromUtf8(d.centrala);
            ASSERT_TRUE(r.dodajCentrale(c)) << r.blad().tekst.toStdString();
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
        {"krakow 12", {"SZK-12"}},  // every word, anywhere
        {"krakow lodz", {}},
        {"100%", {"BANK"}},         // % is a character, not "anything"
        {"%", {"BANK"}},
        {"d_w", {"BANK"}},          // so is _: "kod_wejścia", and no "d" + any + "w" elsewhere
        {"", {"BANK", "SKL-LODZ", "SZK-12"}},
        {"   ", {"BANK", "SKL-LODZ", "SZK-12"}},
        {"nic takiego", {}},
    };
    for (const auto& p : przypadki) {
        const auto w = r.szukaj(QString::fromUtf8(p.zapytanie));
        ASSERT_TRUE(w) << p.zapytanie << ": " << r.blad().tekst.toStdString();
        QStringList kody;
        for (const WierszObiektu& o : *w)
            kody << o.obiekt.kod;
        EXPECT_EQ(kody, p.kody) << "\"" << p.zapytanie << "\" found " << kody.join(u',').toStdString();
    }
    const auto wszystkie = r.szukaj(QString());
    ASSERT_TRUE(wszystkie);
    EXPECT_EQ(wszystkie->at(1).centrale, QStringList{QStringLiteral("0127")});
}

TEST_P(RejestrTest, ASecondWriterIsRefusedWithWhoAndWhenAndSavesAfterReloading) {
    Rejestr jan, ola;
    ASSERT_TRUE(jan.polacz(u)) << jan.blad().tekst.toStdString();
    ASSERT_TRUE(ola.polacz(u)) << ola.blad().tekst.toStdString();
    Obiekt o = nowy(QStringLiteral("APT"), QStringLiteral("Apteka"));
    ASSERT_TRUE(jan.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    // Both open it.
    Obiekt uJana = *jan.obiekt(o.id);
    Obiekt uOli = *ola.obiekt(o.id);
    uJana.telefon = QStringLiteral("600 100 200");
    ASSERT_TRUE(jan.zapiszObiekt(uJana, QStringLiteral("jan"), Chwila.addSecs(60)))
        << jan.blad().tekst.toStdString();
    uOli.adres = QStringLiteral("Rynek 3");
    EXPECT_FALSE(ola.zapiszObiekt(uOli, QStringLiteral("ola"), Chwila.addSecs(120)));
    EXPECT_EQ(ola.blad().rodzaj, RodzajBledu::Konflikt);
    const QString kiedy = Chwila.addSecs(60).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(ola.blad().tekst.contains(QStringLiteral("jan"))) << ola.blad().tekst.toStdString();
    EXPECT_TRUE(ola.blad().tekst.contains(kiedy)) << ola.blad().tekst.toStdString();
    // Nothing of hers was written over his.
    Obiekt wRejestrze = *ola.obiekt(o.id);
    EXPECT_EQ(wRejestrze.telefon, QStringLiteral("600 100 200"));
    EXPECT_EQ(wRejestrze.adres, QString());
    // Reloaded, her change goes in beside his.
    wRejestrze.adres = QStringLiteral("Rynek 3");
    ASSERT_TRUE(ola.zapiszObiekt(wRejestrze, QStringLiteral("ola"), Chwila.addSecs(180)))
        << ola.blad().tekst.toStdString();
    const Obiekt koniec = *jan.obiekt(o.id);
    EXPECT_EQ(koniec.telefon, QStringLiteral("600 100 200"));
    EXPECT_EQ(koniec.adres, QStringLiteral("Rynek 3"));
    EXPECT_EQ(koniec.zmienil, QStringLiteral("ola"));
    EXPECT_EQ(koniec.utworzyl, QStringLiteral("jan"));
    EXPECT_EQ(koniec.wersjaWiersza, 3);
}

TEST_P(RejestrTest, CodesAndCentralNumbersAreUnique) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Obiekt a = nowy(QStringLiteral("A")), b = nowy(QStringLiteral("A"));
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    EXPECT_FALSE(r.dodajObiekt(b, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    Obiekt pusty = nowy(QStringLiteral("  "));
    EXPECT_FALSE(r.dodajObiekt(pusty, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Dane);
    Obiekt c = nowy(QStringLiteral("C"));
    ASSERT_TRUE(r.dodajObiekt(c, QStringLiteral("jan"), Chwila));
    Centrala x{0, a.id, QStringLiteral("0127"), QString(), QString()};
    Centrala y{0, c.id, QStringLiteral("0127"), QString(), QString()};
    ASSERT_TRUE(r.dodajCentrale(x));
    EXPECT_FALSE(r.dodajCentrale(y));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("\u201eA\u201d"))) << r.blad().tekst.toStdString();
    // Renaming onto a code that is taken is refused, and the site keeps its own.
    Obiekt cc = *r.obiekt(c.id);
    cc.kod = QStringLiteral("A");
    EXPECT_FALSE(r.zapiszObiekt(cc, QStringLiteral("jan"), Chwila));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Duplikat);
    EXPECT_EQ(r.obiekt(c.id)->kod, QStringLiteral("C"));
}

TEST_P(RejestrTest, AReaderGetsReadOnlyNotAnSqlError) {
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(u));
        Obiekt o = nowy(QStringLiteral("X"), QStringLiteral("Magazyn"));
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    }
    std::vector<UstawieniaRejestru> czytelnicy;
    UstawieniaRejestru tylko = u;
    tylko.tylkoOdczyt = true;
    czytelnicy.push_back(tylko);
    if (pg()) {
        // A role granted nothing but reading.
        ASSERT_TRUE(serwer()->wykonajSql(
            QStringLiteral("GRANT CONNECT ON DATABASE %1 TO czytelnik").arg(baza_)));
        ASSERT_TRUE(serwer()->wykonajSql(
            QStringLiteral("GRANT USAGE ON SCHEMA public TO czytelnik; "
                           "GRANT SELECT ON ALL TABLES IN SCHEMA public TO czytelnik"),
            baza_))
            << serwer()->bladSql().toStdString();
        UstawieniaRejestru rola = u;
        rola.uzytkownik = QStringLiteral("czytelnik");
        czytelnicy.push_back(rola);
    }
    for (const UstawieniaRejestru& c : czytelnicy) {
        SCOPED_TRACE(c.uzytkownik.toStdString() + (c.tylkoOdczyt ? " (tylko odczyt)" : ""));
        Rejestr r;
        ASSERT_TRUE(r.polacz(c)) << r.blad().tekst.toStdString();
        EXPECT_TRUE(r.tylkoDoOdczytu());
        const auto lista = r.szukaj(QStringLiteral("magazyn"));
        ASSERT_TRUE(lista) << r.blad().tekst.toStdString();
        EXPECT_EQ(lista->size(), 1);
        Obiekt o = nowy(QStringLiteral("Y"));
        EXPECT_FALSE(r.dodajObiekt(o, QStringLiteral("ola"), Chwila));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << r.blad().tekst.toStdString();
        EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("tylko do odczytu")));
        Obiekt x = lista->at(0).obiekt;
        x.uwagi = QStringLiteral("zmiana");
        EXPECT_FALSE(r.zapiszObiekt(x, QStringLiteral("ola"), Chwila));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << r.blad().tekst.toStdString();
    }
    if (pg()) {
        // An empty database the reader cannot lay out: told so, plainly.
        ASSERT_TRUE(serwer()->utworzBaze(baza_ + QStringLiteral("_pusta"), QStringLiteral("instalator")));
        ASSERT_TRUE(serwer()->wykonajSql(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
                                         baza_ + QStringLiteral("_pusta")));
        UstawieniaRejestru pusta = u;
        pusta.baza = baza_ + QStringLiteral("_pusta");
        pusta.uzytkownik = QStringLiteral("czytelnik");
        Rejestr r;
        EXPECT_FALSE(r.polacz(pusta));
        EXPECT_EQ(r.blad().rodzaj, RodzajBledu::TylkoDoOdczytu) << r.blad().tekst.toStdString();
        EXPECT_TRUE(r.blad().tekst.contains(QStringLiteral("tylko do odczytu")));
    }
}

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
        Obiekt o = nowy(QStringLiteral("K%1").arg(++n) + p.tekst.left(30), p.tekst, p.tekst);
        o.uwagi = p.tekst;
        ASSERT_TRUE(r.dodajObiekt(o, p.tekst, Chwila)) << r.blad().tekst.toStdString();
        const auto w = r.obiekt(o.id);
        ASSERT_TRUE(w) << r.blad().tekst.toStdString();
        EXPECT_EQ(w->nazwa, p.zapisany);
        EXPECT_EQ(w->uwagi, p.zapisany);
        EXPECT_EQ(w->utworzyl, p.zapisany);
        EXPECT_EQ(r.obiektOKodzie(w->kod)->id, o.id);
        const auto s = r.szukaj(p.tekst.left(200));
        ASSERT_TRUE(s) << r.blad().tekst.toStdString();
        Centrala c{0, o.id, QStringLiteral("N%1").arg(n) + p.tekst.left(50), p.tekst, p.tekst};
        ASSERT_TRUE(r.dodajCentrale(c)) << r.blad().tekst.toStdString();
        EXPECT_EQ(r.centrala(c.numer)->opis, p.zapisany);
        Wersja v;
        v.centralaId = c.id;
        v.komentarz = p.tekst;
        v.autor = p.tekst;
        v.ustawienia = p.tekst.toUtf8() + QByteArray(3, '\0') + "\xFF\xFE";
        ASSERT_TRUE(r.dodajWersje(v)) << r.blad().tekst.toStdString();
        const auto vv = r.wersja(v.id);
        ASSERT_TRUE(vv);
        EXPECT_EQ(vv->komentarz, p.zapisany);
        EXPECT_EQ(vv->ustawienia, v.ustawienia); // bytes stay bytes, NULs and all
    }
    // Every table is still there and holds what was put in.
    const auto wszystkie = r.szukaj(QString());
    ASSERT_TRUE(wszystkie) << r.blad().tekst.toStdString();
    EXPECT_EQ(wszystkie->size(), int(std::size(przypadki)));
}

TEST_P(RejestrTest, ATransfersVersionGoesToAKnownCentralOnce) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Wersja w;
    w.zrodlo = ZrodloWersji::Nadawanie;
    w.autor = QStringLiteral("jan");
    w.czas = Chwila;
    w.ustawienia = "ustawienia\r\n";
    w.nazwy = "nazwy\r\n";
    auto nieznana = r.wersjaPoTransferze(QStringLiteral("0127"), w);
    ASSERT_TRUE(nieznana) << r.blad().tekst.toStdString();
    EXPECT_FALSE(nieznana->znanaCentrala);
    Obiekt o = nowy(QStringLiteral("SKL"), QStringLiteral("Sklep"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    Centrala c{0, o.id, QStringLiteral("0127"), QString(), QStringLiteral("3")};
    ASSERT_TRUE(r.dodajCentrale(c));
    auto pierwsza = r.wersjaPoTransferze(QStringLiteral("0127"), w);
    ASSERT_TRUE(pierwsza) << r.blad().tekst.toStdString();
    EXPECT_TRUE(pierwsza->znanaCentrala);
    EXPECT_FALSE(pierwsza->juzByla);
    EXPECT_EQ(pierwsza->obiekt.kod, QStringLiteral("SKL"));
    auto znowu = r.wersjaPoTransferze(QStringLiteral("0127"), w);
    ASSERT_TRUE(znowu);
    EXPECT_TRUE(znowu->juzByla);
    w.czas = Chwila.addSecs(5);
    w.zrodlo = ZrodloWersji::Odczyt;
    ASSERT_TRUE(r.wersjaPoTransferze(QStringLiteral("0127"), w));
    const auto lista = r.wersje(c.id);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->size(), 2);
    EXPECT_EQ(lista->at(0).zrodlo, ZrodloWersji::Odczyt); // newest first
    EXPECT_EQ(lista->at(1).autor, QStringLiteral("jan"));
    EXPECT_EQ(lista->at(1).czas, Chwila);
    EXPECT_EQ(lista->at(1).shaUstawien, Sha256("ustawienia\r\n"));
    EXPECT_TRUE(lista->at(1).ustawienia.isEmpty()); // the list carries no files
    EXPECT_EQ(r.wersja(lista->at(1).id)->nazwy, QByteArray("nazwy\r\n"));
}

TEST_P(RejestrTest, ImportingTheHistoryTwiceAddsNothing) {
    const QString historia = katalog.filePath(QStringLiteral("historia"));
    const QString dziennik = katalog.filePath(QStringLiteral("dziennik.txt"));
    Konfiguracja k;
    k.NazwyStref[3].NazwaStrefy = QStringLiteral("Pokoj");
    const QDateTime t0(QDate(2026, 11, 2), QTime(9, 0, 0));
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0127"), RodzajMigawki::Nadawanie, k, t0));
    k.NazwyStref[3].NazwaStrefy = QStringLiteral("Kuchnia");
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0127"), RodzajMigawki::Odczyt, k, t0.addSecs(60)));
    ASSERT_TRUE(ZapiszMigawke(historia, QStringLiteral("0300"), RodzajMigawki::Nazwy, k, t0.addSecs(120)));
    ASSERT_TRUE(ZapiszMigawke(historia, QString(), RodzajMigawki::Nadawanie, k, t0)); // no number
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
    // 0127 is a site's already.
    Obiekt o = nowy(QStringLiteral("DOM"), QStringLiteral("Dom Kowalskich"));
    ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), Chwila));
    Centrala c{0, o.id, QStringLiteral("0127"), QString(), QString()};
    ASSERT_TRUE(r.dodajCentrale(c));

    const auto pierwszy = r.importujHistorie(historia, dziennik, QStringLiteral("jan"), Chwila);
    ASSERT_TRUE(pierwszy) << r.blad().tekst.toStdString();
    EXPECT_EQ(pierwszy->wersjiNowych, 3);
    EXPECT_EQ(pierwszy->obiektowNowych, 1); // 0300's
    EXPECT_EQ(pierwszy->zdarzenNowych, 2);  // 0127's and 0300's; 9999 is no central of the register's
    const auto drugi = r.importujHistorie(historia, dziennik, QStringLiteral("jan"), Chwila);
    ASSERT_TRUE(drugi) << r.blad().tekst.toStdString();
    EXPECT_EQ(drugi->wersjiNowych, 0);
    EXPECT_EQ(drugi->wersjiBylo, 3);
    EXPECT_EQ(drugi->obiektowNowych, 0);
    EXPECT_EQ(drugi->zdarzenNowych, 0);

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
    const auto nowyObiekt = r.obiektOKodzie(QStringLiteral("CENTRALA-0300"));
    ASSERT_TRUE(nowyObiekt) << r.blad().tekst.toStdString();
    EXPECT_EQ(r.zdarzenia(r.centrala(QStringLiteral("0300"))->id)->size(), 1);
}

TEST_P(RejestrTest, TheListAsCsvReadsBack) {
    Rejestr r;
    ASSERT_TRUE(r.polacz(u));
    Obiekt a = nowy(QStringLiteral("A1"), QStringLiteral("Sklep \"Pod Żółwiem\"; filia"),
                    QStringLiteral("Łódź\r\nul. Długa 5"));
    a.telefon = QStringLiteral("+48 600 100 200");
    a.uwagi = QStringLiteral("=HYPERLINK(\"http://x\")");
    ASSERT_TRUE(r.dodajObiekt(a, QStringLiteral("jan"), Chwila));
    Obiekt b = nowy(QStringLiteral("B2"), QStringLiteral("'cytat"), QString());
    b.osoba = QStringLiteral("@admin");
    ASSERT_TRUE(r.dodajObiekt(b, QStringLiteral("ola"), Chwila));
    Centrala c{0, a.id, QStringLiteral("0127"), QString(), QString()}, d{0, a.id, QStringLiteral("0128"), QString(), QString()};
    ASSERT_TRUE(r.dodajCentrale(c));
    ASSERT_TRUE(r.dodajCentrale(d));
    const auto lista = r.szukaj(QString());
    ASSERT_TRUE(lista);
    const QByteArray csv = CsvObiektow(*lista);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "Kod;Nazwa;Adres;"));
    EXPECT_TRUE(csv.endsWith("\r\n"));
    // No field opens with what a spreadsheet takes for a formula.
    EXPECT_FALSE(csv.contains(";=")) << csv.constData();
    EXPECT_FALSE(csv.contains(";+")) << csv.constData();
    EXPECT_FALSE(csv.contains(";@")) << csv.constData();
    const QList<QStringList> wiersze = CzytajCsv(csv);
    ASSERT_EQ(wiersze.size(), 3);
    EXPECT_EQ(wiersze[1].mid(0, 7),
              (QStringList{a.kod, a.nazwa, a.adres, a.telefon, QString(), QStringLiteral("0127, 0128"), a.uwagi}));
    EXPECT_EQ(wiersze[2].mid(0, 5), (QStringList{b.kod, b.nazwa, QString(), QString(), b.osoba}));
    EXPECT_EQ(wiersze[2][8], QStringLiteral("ola"));
}

TEST_P(RejestrTest, AnUnreachableRegisterIsToldInWordsWithinItsLimit) {
    UstawieniaRejestru zly = u;
    if (pg()) {
        // A socket folder with no server in it.
        zly.host = katalog.filePath(QStringLiteral("nikogo"));
        QDir().mkpath(zly.host);
    } else {
        QFile zwykly(katalog.filePath(QStringLiteral("plik")));
        ASSERT_TRUE(zwykly.open(QIODevice::WriteOnly));
        zwykly.close();
        zly.plik = katalog.filePath(QStringLiteral("plik/obiekty.sqlite")); // a file for a folder
    }
    Rejestr r;
    EXPECT_FALSE(r.polacz(zly));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Polaczenie);
    EXPECT_TRUE(r.blad().tekst.startsWith(QStringLiteral("Nie można połączyć się z rejestrem")))
        << r.blad().tekst.toStdString();
    EXPECT_FALSE(r.polaczony());
}

INSTANTIATE_TEST_SUITE_P(Bazy, RejestrTest,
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
    while (!koniec && zegar.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ++tykniec;
    }
    ASSERT_TRUE(koniec);
    EXPECT_TRUE(cichy.odwiedzony()); // it did reach the server
    EXPECT_FALSE(polaczony);
    EXPECT_LT(zegar.elapsed(), 5000);
    EXPECT_GT(tykniec, 10);
    EXPECT_TRUE(blad.startsWith(QStringLiteral("Nie można połączyć się z rejestrem"))) << blad.toStdString();
    EXPECT_EQ(watek.oczekujacych(), 0);
}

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
    ASSERT_TRUE(ZapiszUstawieniaRejestru(sciezka, u));
    const UstawieniaRejestru z = CzytajUstawieniaRejestru(sciezka, QString());
    EXPECT_EQ(z.rodzaj, RodzajBazy::PostgreSQL);
    EXPECT_EQ(z.host, u.host);
    EXPECT_EQ(z.port, 6543);
    EXPECT_EQ(z.baza, u.baza);
    EXPECT_EQ(z.uzytkownik, u.uzytkownik);
    EXPECT_EQ(z.trybSsl, u.trybSsl);
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toLower().contains("password="));
    // A setting that would add another one to the connection is refused before connecting.
    u.trybSsl = QStringLiteral("disable host=zly.example");
    Rejestr r;
    EXPECT_FALSE(r.polacz(u));
    EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Dane);
}

TEST(ZwinTekstTest, FoldsPolishLetters) {
    EXPECT_EQ(ZwinTekst(QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ")), QStringLiteral("zazolc gesla jazn lodz"));
}

} // namespace

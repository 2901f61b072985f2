#pragma once
// A register of sites of a test's own, on either database: an SQLite file in the test's folder,
// or a database of its own on the binary's PostgreSQL server (started by the first test that asks
// for one), set up as "diz256 rejestr przygotuj" sets a team's register up. On the server the
// people are roles: the login name of the user running the test (who the program is) and "ola",
// both installers; each authors what it writes, as the login name does on SQLite.

#include "sites/PrawaRejestru.h"
#include "sites/Rejestr.h"
#include "wspolne/SerwerPostgres.h"

#include <QDir>
#include <memory>
#include <string>

class RejestrTestowy {
public:
    static SerwerPostgres* serwer() {
        static std::unique_ptr<SerwerPostgres> s;
        if (!s) {
            s = std::make_unique<SerwerPostgres>();
            if (!s->uruchomiony())
                return s.get();
            // The groups come from the setup step itself.
            s->utworzBaze(QStringLiteral("poczatek"), QString());
            QStringList kroki;
            BladRejestru blad;
            PrzygotujRejestr(ustawieniaSerwera(*s, QStringLiteral("poczatek"), QStringLiteral("postgres")),
                             kroki, blad);
            for (const QString& kto : {NazwaUzytkownika(), QStringLiteral("ola")})
                s->wykonajSql(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE diz256_instalator")
                                  .arg(SerwerPostgres::identyfikator(kto)));
        }
        return s.get();
    }

    // Makes the register; false with the reason in blad.
    bool przygotuj(RodzajBazy rodzaj, const QString& katalog, QString& blad) {
        rodzaj_ = rodzaj;
        plik_ = QDir(katalog).filePath(QStringLiteral("obiekty.sqlite"));
        if (rodzaj == RodzajBazy::SQLite)
            return true;
        SerwerPostgres* s = serwer();
        if (!s->uruchomiony()) {
            blad = s->blad();
            return false;
        }
        static int numer = 0;
        baza_ = QStringLiteral("okna_%1").arg(++numer);
        if (!s->utworzBaze(baza_, QString())) {
            blad = s->bladSql();
            return false;
        }
        QStringList kroki;
        BladRejestru b;
        if (!PrzygotujRejestr(ustawieniaSerwera(*s, baza_, QStringLiteral("postgres")), kroki, b)) {
            blad = b.tekst;
            return false;
        }
        return true;
    }

    // The register as kto reaches it (the test's login name when empty).
    UstawieniaRejestru ustawienia(const QString& kto = QString()) const {
        if (rodzaj_ == RodzajBazy::SQLite) {
            UstawieniaRejestru u;
            u.plik = plik_;
            return u;
        }
        return ustawieniaSerwera(*serwer(), baza_, kto.isEmpty() ? NazwaUzytkownika() : kto);
    }

    bool pg() const { return rodzaj_ == RodzajBazy::PostgreSQL; }

    static std::string Nazwa(const ::testing::TestParamInfo<RodzajBazy>& i) {
        return i.param == RodzajBazy::SQLite ? "SQLite" : "PostgreSQL";
    }

private:
    static UstawieniaRejestru ustawieniaSerwera(SerwerPostgres& s, const QString& baza,
                                                const QString& kto) {
        UstawieniaRejestru u;
        u.rodzaj = RodzajBazy::PostgreSQL;
        u.host = s.katalogGniazda();
        u.port = s.port();
        u.baza = baza;
        u.uzytkownik = kto;
        return u;
    }

    RodzajBazy rodzaj_ = RodzajBazy::SQLite;
    QString plik_;
    QString baza_;
};

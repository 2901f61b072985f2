// The tests' own PostgreSQL server: started on a private socket, a role and a database made on it
// through psql, the database reached through Qt's PostgreSQL driver as that role, and nothing
// left of the server once the object is gone.
#include "wspolne/SerwerPostgres.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

// Qt's driver comes in its own package (libqt6sql6-psql), which the package script installs.
#define WYMAGA_STEROWNIKA_QPSQL()                                                                  \
    do {                                                                                           \
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {                           \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "no QPSQL driver, yet the package script installs libqt6sql6-psql";      \
            GTEST_SKIP() << "no QPSQL driver (libqt6sql6-psql)";                                   \
        }                                                                                          \
    } while (false)

// Connects as uzytkownik (no password) to baza on the server's socket and gives the answer to
// SELECT 1, or the driver's error.
struct Wynik {
    bool otwarta = false;
    int wartosc = 0;
    QString uzytkownik;
    QString blad;
};

Wynik polaczIZapytaj(const QString& gniazdo, int port, const QString& baza,
                     const QString& uzytkownik) {
    Wynik wynik;
    const QString nazwa =
        QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nazwa);
        db.setHostName(gniazdo);
        db.setPort(port);
        db.setDatabaseName(baza);
        db.setUserName(uzytkownik);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        wynik.otwarta = db.open();
        if (!wynik.otwarta) {
            wynik.blad = db.lastError().text();
        } else {
            QSqlQuery zapytanie(db);
            if (zapytanie.exec(QStringLiteral("SELECT 1, current_user")) && zapytanie.next()) {
                wynik.wartosc = zapytanie.value(0).toInt();
                wynik.uzytkownik = zapytanie.value(1).toString();
            } else {
                wynik.blad = zapytanie.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nazwa);
    return wynik;
}

TEST(SerwerPostgres, RolaIBazaPrzezSterownikQtAPoSerwerzeNicNieZostaje) {
    WYMAGA_POSTGRESA();
    WYMAGA_STEROWNIKA_QPSQL();
    auto serwer = std::make_unique<SerwerPostgres>();
    ASSERT_TRUE(serwer->uruchomiony()) << s(serwer->blad());
    ASSERT_TRUE(serwer->utworzRole(QStringLiteral("instalator"))) << s(serwer->bladSql());
    ASSERT_TRUE(serwer->utworzBaze(QStringLiteral("rejestr"), QStringLiteral("instalator")))
        << s(serwer->bladSql());
    QString wlasciciel;
    ASSERT_TRUE(serwer->wykonajSql(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM "
                                                  "pg_database WHERE datname = 'rejestr'"),
                                   QStringLiteral("postgres"), &wlasciciel))
        << s(wlasciciel);
    EXPECT_EQ(wlasciciel, QStringLiteral("instalator"));

    const QString gniazdo = serwer->katalogGniazda();
    const int port = serwer->port();
    const Wynik wynik =
        polaczIZapytaj(gniazdo, port, QStringLiteral("rejestr"), QStringLiteral("instalator"));
    ASSERT_TRUE(wynik.otwarta) << s(wynik.blad);
    EXPECT_EQ(wynik.wartosc, 1) << s(wynik.blad);
    EXPECT_EQ(wynik.uzytkownik, QStringLiteral("instalator"));

    const QString katalog = QFileInfo(gniazdo).absolutePath();
    serwer.reset();
    EXPECT_FALSE(QFileInfo::exists(katalog)) << s(katalog);
    const Wynik poSerwerze =
        polaczIZapytaj(gniazdo, port, QStringLiteral("rejestr"), QStringLiteral("instalator"));
    EXPECT_FALSE(poSerwerze.otwarta);
}

TEST(SerwerPostgres, TylkoGniazdoUtf8IBledySql) {
    WYMAGA_POSTGRESA();
    SerwerPostgres serwer;
    ASSERT_TRUE(serwer.uruchomiony()) << s(serwer.blad());
    EXPECT_TRUE(serwer.blad().isEmpty());
    QString wyjscie;
    // No TCP address; the socket in the folder the object gives.
    ASSERT_TRUE(serwer.wykonajSql(QStringLiteral("SHOW listen_addresses"),
                                  QStringLiteral("postgres"), &wyjscie))
        << s(wyjscie);
    EXPECT_EQ(wyjscie, QString());
    EXPECT_TRUE(QFileInfo::exists(serwer.katalogGniazda() +
                                  QStringLiteral("/.s.PGSQL.%1").arg(serwer.port())));
    // Text both ways in UTF-8; rows one a line, columns separated by '|'.
    ASSERT_TRUE(serwer.wykonajSql(QStringLiteral("SELECT 'zażółć', 2 UNION ALL SELECT 'gęślą', 3"),
                                  QStringLiteral("postgres"), &wyjscie))
        << s(wyjscie);
    EXPECT_EQ(wyjscie, QStringLiteral("zażółć|2\ngęślą|3"));
    // An error: false and psql's message; a database that is not there, the same.
    EXPECT_FALSE(serwer.wykonajSql(QStringLiteral("SELECT * FROM nie_ma_takiej_tabeli"),
                                   QStringLiteral("postgres"), &wyjscie));
    EXPECT_TRUE(wyjscie.contains(QStringLiteral("nie_ma_takiej_tabeli"))) << s(wyjscie);
    EXPECT_TRUE(serwer.bladSql().contains(QStringLiteral("ERROR"))) << s(serwer.bladSql());
    EXPECT_FALSE(
        serwer.wykonajSql(QStringLiteral("SELECT 1"), QStringLiteral("nie_ma_takiej_bazy")));
    EXPECT_TRUE(serwer.wykonajSql(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(serwer.bladSql().isEmpty());
    // A group role may not log in.
    ASSERT_TRUE(serwer.utworzRole(QStringLiteral("grupa"), false)) << s(serwer.bladSql());
    ASSERT_TRUE(serwer.wykonajSql(
        QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'grupa'"),
        QStringLiteral("postgres"), &wyjscie));
    EXPECT_EQ(wyjscie, QStringLiteral("f"));

    // Stopped under the test: no more SQL, and the reason given.
    serwer.zatrzymaj();
    EXPECT_FALSE(serwer.uruchomiony());
    EXPECT_FALSE(serwer.wykonajSql(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(serwer.blad().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(serwer.katalogGniazda() +
                                   QStringLiteral("/.s.PGSQL.%1").arg(serwer.port())));
}

} // namespace

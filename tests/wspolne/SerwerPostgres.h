#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary folder (initdb), the
// server started on it listening on a Unix socket in a folder of its own and on no TCP address,
// its superuser "postgres" let in without a password; stopped, and the folder removed, when the
// object goes. Every object has its own folder, so a server left behind by a crashed test stands
// in nobody's way (and a server whose test process dies is told to quit at once).
//
// initdb and postgres refuse to run as root: under root (as here and in CI) they run as the
// system user "postgres" that the Debian package makes; under any other user, as that user.
//
// A test that needs the server:
//     WYMAGA_POSTGRESA();
//     SerwerPostgres serwer;
//     ASSERT_TRUE(serwer.uruchomiony()) << serwer.blad().toStdString();
//     ASSERT_TRUE(serwer.utworzRole("instalator")) << serwer.bladSql().toStdString();

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

// How a server of a test differs from the plain one on its private socket.
struct OpcjeSerwera {
    // Also on 127.0.0.1, on a port free when the server starts (the same number as its socket's).
    bool tcp = false;
    // TLS with this certificate and key (PEM files; copied into the server's folder).
    QString certyfikat, klucz;
    // The lines of pg_hba.conf instead of initdb's (everyone let in without a password).
    QStringList hba;
    // More of the server's settings, as "name=value".
    QStringList ustawienia;
};

class SerwerPostgres {
public:
    // Makes the cluster and starts the server; uruchomiony() tells whether it is up, blad() why
    // not.
    explicit SerwerPostgres(const OpcjeSerwera& opcje = {});
    // Stops the server (immediate shutdown: the data is thrown away anyway) and removes the
    // folder.
    ~SerwerPostgres();
    SerwerPostgres(const SerwerPostgres&) = delete;
    SerwerPostgres& operator=(const SerwerPostgres&) = delete;

    // True where a server can be made: the server's programs are installed (PostgreSQL 15's, or
    // the newest version's under /usr/lib/postgresql), psql and pg_isready with them, and, for a
    // process running as root, the user "postgres" exists.
    static bool dostepny();
    // The folder of the server's programs (e.g. /usr/lib/postgresql/15/bin), empty when none.
    static QString katalogProgramow();

    bool uruchomiony() const { return uruchomiony_; }
    // Why the server did not start (or stopped), with the tools' output; empty while it is up.
    QString blad() const { return blad_; }
    // The folder of the server's socket: libpq's "host" (QSqlDatabase::setHostName).
    QString katalogGniazda() const;
    int port() const { return port_; }
    // The server's own messages so far.
    QString dziennikSerwera() const;

    // Runs SQL as the superuser in the database baza through psql (stopping at the first error).
    // wyjscie, when given, receives what psql printed, unaligned and without headers (one row a
    // line, the columns separated by '|'), followed on a failure by psql's error message. The
    // statements of one call run as one transaction, so a statement that refuses a transaction
    // (CREATE DATABASE, DROP DATABASE, VACUUM) goes in a call of its own.
    bool wykonajSql(const QString& sql, const QString& baza = QStringLiteral("postgres"),
                    QString* wyjscie = nullptr);
    // psql's error message of the last wykonajSql (or utworzBaze, utworzRole) that failed;
    // empty after one that succeeded.
    QString bladSql() const { return bladSql_; }
    // A database owned by wlasciciel (by the superuser when wlasciciel is empty).
    bool utworzBaze(const QString& nazwa, const QString& wlasciciel);
    // A role without a password; logowanie: it may log in (a user) or not (a group).
    bool utworzRole(const QString& nazwa, bool logowanie = true);

    // Stops the server now, keeping its folder until the object goes (for a test of a server
    // that goes away under a connection).
    void zatrzymaj();
    // Writes pg_hba.conf anew and has the server read it again.
    bool zmienHba(const QStringList& linie);
    // Puts another certificate and key in place of the server's and has it read them again.
    bool zmienCertyfikat(const QString& certyfikat, const QString& klucz);
    // The server's backends of connections whose application_name is this (the program's own
    // are "diz256"), as the server lists them.
    QList<qint64> procesy(const QString& aplikacja);
    // The folder the cluster lives in (its data in dane/).
    QString katalog() const;

    // An identifier quoted for SQL: "name", with inner quotes doubled.
    static QString identyfikator(const QString& nazwa);

private:
    bool przygotujKatalog();
    bool utworzKlaster();
    bool ustawKlaster();
    bool doSerwera(const QString& sciezka, const QByteArray& tresc);
    bool uruchomSerwer();
    bool czekajNaGotowosc();
    // Sets a process up for the tools: the test's environment without the PG* variables that
    // would send them elsewhere, messages in English, and, for jakoPostgres, the server's user
    // (and the parent-death signal sygnal, so it does not outlive this process).
    void przygotujProces(QProcess& proces, bool jakoPostgres, int sygnal) const;

    struct Tozsamosc;
    std::shared_ptr<const Tozsamosc> tozsamosc_;
    QString programy_;
    std::unique_ptr<QTemporaryDir> katalog_;
    std::unique_ptr<QProcess> serwer_;
    OpcjeSerwera opcje_;
    int port_ = 5432;
    bool uruchomiony_ = false;
    QString blad_;
    QString bladSql_;
};

// For a test that needs the server: skipped where PostgreSQL is not installed, except in CI,
// whose package script installs it (there a missing server is a fault).
#define WYMAGA_POSTGRESA()                                                                         \
    do {                                                                                           \
        if (!SerwerPostgres::dostepny()) {                                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "no PostgreSQL server to start (postgresql-15), yet the package "        \
                          "script installs it";                                                    \
            GTEST_SKIP() << "no PostgreSQL server to start (postgresql-15)";                       \
        }                                                                                          \
    } while (false)

#include "wspolne/SerwerPostgres.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QVersionNumber>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Superuzytkownik = QStringLiteral("postgres");
// The system user the server runs as when the test runs as root.
const char* const UzytkownikSerwera = "postgres";

// How long the tools may take before the server counts as not started: far more than they need
// (about a second for initdb, a fraction of one for the start), for a loaded or sanitized build.
constexpr int LimitInitdbMs = 120000;
constexpr int LimitStartuMs = 60000;
constexpr int LimitSqlMs = 60000;

bool wykonywalny(const QString& sciezka) {
    const QFileInfo plik(sciezka);
    return plik.isFile() && plik.isExecutable();
}

bool maSerwer(const QString& katalog) {
    return wykonywalny(katalog + QStringLiteral("/initdb")) &&
           wykonywalny(katalog + QStringLiteral("/postgres"));
}

// A client tool: the one beside the server (the same version, and no Debian wrapper script in
// between), else the one on the PATH.
QString narzedzie(const QString& programy, const QString& nazwa) {
    if (!programy.isEmpty() && wykonywalny(programy + QLatin1Char('/') + nazwa))
        return programy + QLatin1Char('/') + nazwa;
    return QStandardPaths::findExecutable(nazwa);
}

QString tekst(const QByteArray& bajty) {
    return QString::fromUtf8(bajty).trimmed();
}

// A TCP port on 127.0.0.1 that nothing listens on now.
int wolnyPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 5432;
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adres.sin_port = 0;
    socklen_t dlugosc = sizeof adres;
    int port = 5432;
    if (bind(s, reinterpret_cast<sockaddr*>(&adres), sizeof adres) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&adres), &dlugosc) == 0)
        port = ntohs(adres.sin_port);
    close(s);
    return port;
}

} // namespace

// Who the server's processes run as: the user "postgres" (and its groups) when this process is
// root, else this process's own user (zmien false: nothing to change).
struct SerwerPostgres::Tozsamosc {
    bool zmien = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> grupy;
};

QString SerwerPostgres::katalogProgramow() {
    const QString korzen = QStringLiteral("/usr/lib/postgresql");
    const QString wersja15 = korzen + QStringLiteral("/15/bin");
    if (maSerwer(wersja15))
        return wersja15;
    // Another version where 15 is not installed: the newest.
    QString najnowszy;
    QVersionNumber najnowszaWersja;
    const QStringList wersje = QDir(korzen).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nazwa : wersje) {
        const QVersionNumber wersja = QVersionNumber::fromString(nazwa);
        const QString katalog = korzen + QLatin1Char('/') + nazwa + QStringLiteral("/bin");
        if (!wersja.isNull() && wersja > najnowszaWersja && maSerwer(katalog)) {
            najnowszaWersja = wersja;
            najnowszy = katalog;
        }
    }
    return najnowszy;
}

bool SerwerPostgres::dostepny() {
    const QString programy = katalogProgramow();
    if (programy.isEmpty() || narzedzie(programy, QStringLiteral("psql")).isEmpty() ||
        narzedzie(programy, QStringLiteral("pg_isready")).isEmpty())
        return false;
    return geteuid() != 0 || getpwnam(UzytkownikSerwera) != nullptr;
}

QString SerwerPostgres::identyfikator(const QString& nazwa) {
    QString wynik = nazwa;
    wynik.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + wynik + QLatin1Char('"');
}

SerwerPostgres::SerwerPostgres(const OpcjeSerwera& opcje) : opcje_(opcje) {
    programy_ = katalogProgramow();
    if (programy_.isEmpty()) {
        blad_ = QStringLiteral("PostgreSQL is not installed: no initdb and postgres in "
                               "/usr/lib/postgresql/*/bin (package postgresql-15)");
        return;
    }
    if (narzedzie(programy_, QStringLiteral("psql")).isEmpty() ||
        narzedzie(programy_, QStringLiteral("pg_isready")).isEmpty()) {
        blad_ = QStringLiteral("no psql or pg_isready beside %1 nor on the PATH "
                               "(package postgresql-client-15)")
                    .arg(programy_);
        return;
    }
    auto tozsamosc = std::make_shared<Tozsamosc>();
    if (geteuid() == 0) {
        // initdb and postgres refuse root: they run as the user the Debian package made.
        const passwd* konto = getpwnam(UzytkownikSerwera);
        if (!konto) {
            blad_ = QStringLiteral("running as root, and there is no user \"%1\" to run the "
                                   "server as")
                        .arg(QLatin1String(UzytkownikSerwera));
            return;
        }
        tozsamosc->zmien = true;
        tozsamosc->uid = konto->pw_uid;
        tozsamosc->gid = konto->pw_gid;
        int liczba = 32;
        tozsamosc->grupy.resize(size_t(liczba));
        if (getgrouplist(UzytkownikSerwera, konto->pw_gid, tozsamosc->grupy.data(), &liczba) < 0) {
            // The list did not fit: liczba now holds its length.
            tozsamosc->grupy.resize(size_t(liczba));
            getgrouplist(UzytkownikSerwera, konto->pw_gid, tozsamosc->grupy.data(), &liczba);
        }
        tozsamosc->grupy.resize(size_t(std::max(liczba, 0)));
    }
    tozsamosc_ = std::move(tozsamosc);
    if (!przygotujKatalog() || !utworzKlaster() || !ustawKlaster())
        return;
    // A port taken between the look for a free one and the server's start: another one.
    for (int proba = 0; proba < 3 && !uruchomiony_; ++proba) {
        if (opcje_.tcp)
            port_ = wolnyPort();
        uruchomiony_ = uruchomSerwer() && czekajNaGotowosc();
        if (!uruchomiony_) {
            zatrzymaj();
            if (!opcje_.tcp || !dziennikSerwera().contains(QLatin1String("could not bind")))
                break;
        }
    }
}

SerwerPostgres::~SerwerPostgres() {
    zatrzymaj();
    // katalog_ removes the folder as it goes (as root, whoever owns what is in it).
}

QString SerwerPostgres::katalogGniazda() const {
    return katalog_ ? katalog_->path() + QStringLiteral("/gniazdo") : QString();
}

QString SerwerPostgres::katalog() const {
    return katalog_ ? katalog_->path() : QString();
}

bool SerwerPostgres::doSerwera(const QString& sciezka, const QByteArray& tresc) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly | QIODevice::Truncate) || plik.write(tresc) != tresc.size()) {
        blad_ = QStringLiteral("cannot write %1").arg(sciezka);
        return false;
    }
    plik.close();
    // The server reads it as its own user, and takes a key only when no one else may read it.
    const QByteArray s = QFile::encodeName(sciezka);
    if ((tozsamosc_->zmien && chown(s.constData(), tozsamosc_->uid, tozsamosc_->gid) != 0) ||
        chmod(s.constData(), 0600) != 0) {
        blad_ = QStringLiteral("cannot hand %1 to the server's user").arg(sciezka);
        return false;
    }
    return true;
}

bool SerwerPostgres::ustawKlaster() {
    const QString dane = katalog_->path() + QStringLiteral("/dane");
    if (!opcje_.certyfikat.isEmpty()) {
        QFile c(opcje_.certyfikat), k(opcje_.klucz);
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
            blad_ = QStringLiteral("cannot read the certificate or key for the server");
            return false;
        }
        if (!doSerwera(dane + QStringLiteral("/serwer.crt"), c.readAll()) ||
            !doSerwera(dane + QStringLiteral("/serwer.key"), k.readAll()))
            return false;
    }
    if (!opcje_.hba.isEmpty() &&
        !doSerwera(dane + QStringLiteral("/pg_hba.conf"), (opcje_.hba.join(u'\n') + u'\n').toUtf8()))
        return false;
    return true;
}

bool SerwerPostgres::zmienHba(const QStringList& linie) {
    if (!katalog_ ||
        !doSerwera(katalog_->path() + QStringLiteral("/dane/pg_hba.conf"), (linie.join(u'\n') + u'\n').toUtf8()))
        return false;
    return wykonajSql(QStringLiteral("SELECT pg_reload_conf()"));
}

bool SerwerPostgres::zmienCertyfikat(const QString& certyfikat, const QString& klucz) {
    QFile c(certyfikat), k(klucz);
    if (!katalog_ || !c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return false;
    const QString dane = katalog_->path() + QStringLiteral("/dane");
    return doSerwera(dane + QStringLiteral("/serwer.crt"), c.readAll()) &&
           doSerwera(dane + QStringLiteral("/serwer.key"), k.readAll()) &&
           wykonajSql(QStringLiteral("SELECT pg_reload_conf()"));
}

QList<qint64> SerwerPostgres::procesy(const QString& aplikacja) {
    QString wyjscie;
    QList<qint64> wynik;
    if (!wykonajSql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1'")
                        .arg(QString(aplikacja).replace(QLatin1Char('\''), QStringLiteral("''"))),
                    QStringLiteral("postgres"), &wyjscie))
        return wynik;
    for (const QString& w : wyjscie.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        wynik << w.trimmed().toLongLong();
    return wynik;
}

QString SerwerPostgres::dziennikSerwera() const {
    if (!katalog_)
        return QString();
    QFile plik(katalog_->path() + QStringLiteral("/serwer.log"));
    return plik.open(QIODevice::ReadOnly) ? QString::fromUtf8(plik.readAll()) : QString();
}

bool SerwerPostgres::przygotujKatalog() {
    // Under root, /tmp: the server's user must reach the folder, and TMPDIR may lie under
    // root's home. The socket's path must also fit in a socket address (107 bytes), which a long
    // TMPDIR may not leave room for.
    QString baza = geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath();
    const QString najdluzszeGniazdo =
        baza + QStringLiteral("/diz-postgres-XXXXXX/gniazdo/.s.PGSQL.%1.lock").arg(port_);
    if (QFile::encodeName(najdluzszeGniazdo).size() > 100)
        baza = QStringLiteral("/tmp");
    katalog_ = std::make_unique<QTemporaryDir>(baza + QStringLiteral("/diz-postgres-XXXXXX"));
    if (!katalog_->isValid()) {
        blad_ = QStringLiteral("cannot make a temporary folder in %1: %2")
                    .arg(baza, katalog_->errorString());
        katalog_.reset();
        return false;
    }
    const QString gniazdo = katalogGniazda();
    if (!QDir().mkdir(gniazdo)) {
        blad_ = QStringLiteral("cannot make the socket folder %1").arg(gniazdo);
        return false;
    }
    // The server's user owns both folders (initdb makes the data folder in the first, the server
    // its socket and lock file in the second); others may pass through to the socket.
    const QByteArray sciezka = QFile::encodeName(katalog_->path());
    const QByteArray sciezkaGniazda = QFile::encodeName(gniazdo);
    if (tozsamosc_->zmien &&
        (chown(sciezka.constData(), tozsamosc_->uid, tozsamosc_->gid) != 0 ||
         chown(sciezkaGniazda.constData(), tozsamosc_->uid, tozsamosc_->gid) != 0)) {
        blad_ = QStringLiteral("cannot hand %1 to the user \"%2\": %3")
                    .arg(katalog_->path(), QLatin1String(UzytkownikSerwera),
                         QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (chmod(sciezka.constData(), 0711) != 0 || chmod(sciezkaGniazda.constData(), 0755) != 0) {
        blad_ = QStringLiteral("cannot set the permissions of %1: %2")
                    .arg(katalog_->path(), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

void SerwerPostgres::przygotujProces(QProcess& proces, bool jakoPostgres, int sygnal) const {
    QProcessEnvironment srodowisko = QProcessEnvironment::systemEnvironment();
    // PGHOST, PGPORT, PGDATA, PGUSER, PGOPTIONS and the like would point the tools at another
    // server or change how this one starts.
    const QStringList nazwy = srodowisko.keys();
    for (const QString& nazwa : nazwy)
        if (nazwa.startsWith(QLatin1String("PG")))
            srodowisko.remove(nazwa);
    // Messages in English whatever the test's locale (and no complaint about a locale that is
    // not installed); text between psql and the server in UTF-8.
    srodowisko.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    srodowisko.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    proces.setProcessEnvironment(srodowisko);
    proces.setWorkingDirectory(katalog_->path());
    if (!jakoPostgres)
        return;
    // In the child, before the program starts: become the server's user (when this process is
    // root), then ask for sygnal when this process ends, so that a test that crashes or is
    // killed leaves no server behind (the signal is asked for after the change of user, which
    // clears it). Only system calls here: the child of a threaded process may not allocate.
    const std::shared_ptr<const Tozsamosc> tozsamosc = tozsamosc_;
    const pid_t rodzic = getpid();
    proces.setChildProcessModifier([tozsamosc, rodzic, sygnal] {
        if (tozsamosc->zmien && (setgroups(tozsamosc->grupy.size(), tozsamosc->grupy.data()) != 0 ||
                                 setgid(tozsamosc->gid) != 0 || setuid(tozsamosc->uid) != 0)) {
            static const char komunikat[] = "cannot become the user postgres\n";
            [[maybe_unused]] const ssize_t n =
                write(STDERR_FILENO, komunikat, sizeof komunikat - 1);
            _exit(127);
        }
        if (sygnal != 0 && (prctl(PR_SET_PDEATHSIG, sygnal) != 0 || getppid() != rodzic))
            _exit(127);
    });
}

bool SerwerPostgres::utworzKlaster() {
    QProcess initdb;
    przygotujProces(initdb, true, SIGTERM);
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.setStandardInputFile(QProcess::nullDevice());
    // The superuser "postgres", let in without a password (the server listens on a private
    // socket only); UTF-8 with the C locale, whatever locales this machine has; no fsync of a
    // cluster that lives as long as a test.
    initdb.start(programy_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), katalog_->path() + QStringLiteral("/dane"),
                  QStringLiteral("-U"), Superuzytkownik, QStringLiteral("--auth=trust"),
                  QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")});
    const bool skonczyl = initdb.waitForFinished(LimitInitdbMs);
    const QString wyjscie = tekst(initdb.readAll());
    if (!skonczyl || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
        if (!skonczyl) {
            initdb.kill();
            initdb.waitForFinished(5000);
        }
        blad_ =
            QStringLiteral("initdb failed (%1):\n%2")
                .arg(initdb.error() == QProcess::FailedToStart ? initdb.errorString()
                     : !skonczyl ? QStringLiteral("no end within %1 s").arg(LimitInitdbMs / 1000)
                                 : QStringLiteral("exit code %1").arg(initdb.exitCode()),
                     wyjscie);
        return false;
    }
    return true;
}

bool SerwerPostgres::uruchomSerwer() {
    // postgres itself, a child of this process (not daemonized by pg_ctl): the parent-death
    // signal reaches it, and the end of the process tells at once that it stopped.
    serwer_ = std::make_unique<QProcess>();
    // SIGQUIT: immediate shutdown, the server's children with it.
    przygotujProces(*serwer_, true, SIGQUIT);
    const QString dziennik = katalog_->path() + QStringLiteral("/serwer.log");
    serwer_->setStandardInputFile(QProcess::nullDevice());
    serwer_->setStandardOutputFile(dziennik, QIODevice::Append);
    serwer_->setStandardErrorFile(dziennik, QIODevice::Append);
    // The socket folder quoted as the setting's list wants it (a TMPDIR may hold commas or
    // spaces); no TCP address at all; no flushes to disk for a throwaway cluster.
    QString gniazdo = katalogGniazda();
    gniazdo.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QStringList argumenty{QStringLiteral("-D"), katalog_->path() + QStringLiteral("/dane"),
                          QStringLiteral("-p"), QString::number(port_), QStringLiteral("-k"),
                          QLatin1Char('"') + gniazdo + QLatin1Char('"'), QStringLiteral("-c"),
                          opcje_.tcp ? QStringLiteral("listen_addresses=127.0.0.1")
                                     : QStringLiteral("listen_addresses="),
                          QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                          QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                          QStringLiteral("full_page_writes=off")};
    if (!opcje_.certyfikat.isEmpty())
        argumenty << QStringLiteral("-c") << QStringLiteral("ssl=on") << QStringLiteral("-c")
                  << QStringLiteral("ssl_cert_file=serwer.crt") << QStringLiteral("-c")
                  << QStringLiteral("ssl_key_file=serwer.key");
    for (const QString& u : opcje_.ustawienia)
        argumenty << QStringLiteral("-c") << u;
    serwer_->start(programy_ + QStringLiteral("/postgres"), argumenty);
    if (!serwer_->waitForStarted(LimitStartuMs)) {
        blad_ = QStringLiteral("postgres did not start: %1").arg(serwer_->errorString());
        return false;
    }
    return true;
}

bool SerwerPostgres::czekajNaGotowosc() {
    const QString pgIsready = narzedzie(programy_, QStringLiteral("pg_isready"));
    const QDeadlineTimer termin(LimitStartuMs);
    for (;;) {
        if (serwer_->state() == QProcess::NotRunning) {
            blad_ = QStringLiteral("postgres ended before it accepted connections (%1):\n%2")
                        .arg(serwer_->exitStatus() == QProcess::CrashExit
                                 ? QStringLiteral("killed")
                                 : QStringLiteral("exit code %1").arg(serwer_->exitCode()),
                             dziennikSerwera().trimmed());
            return false;
        }
        QProcess sonda;
        przygotujProces(sonda, false, 0);
        sonda.setProcessChannelMode(QProcess::MergedChannels);
        sonda.start(pgIsready, {QStringLiteral("-q"), QStringLiteral("-h"), katalogGniazda(),
                                QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
                                Superuzytkownik, QStringLiteral("-d"), QStringLiteral("postgres"),
                                QStringLiteral("-t"), QStringLiteral("2")});
        // 0: accepting connections; 1: still starting; 2: no answer yet.
        if (sonda.waitForFinished(10000) && sonda.exitStatus() == QProcess::NormalExit &&
            sonda.exitCode() == 0)
            return true;
        if (sonda.state() != QProcess::NotRunning) {
            sonda.kill();
            sonda.waitForFinished(5000);
        }
        if (termin.hasExpired()) {
            blad_ = QStringLiteral("postgres did not accept connections within %1 s:\n%2")
                        .arg(LimitStartuMs / 1000)
                        .arg(dziennikSerwera().trimmed());
            return false;
        }
        // Between two probes, the wait watches for the server's end.
        serwer_->waitForFinished(50);
    }
}

void SerwerPostgres::zatrzymaj() {
    if (serwer_ && serwer_->state() != QProcess::NotRunning) {
        // Immediate shutdown: the server tells its children to quit and waits for them; nothing
        // of the data needs keeping. The parent (this process) may signal the server's user.
        kill(pid_t(serwer_->processId()), SIGQUIT);
        if (!serwer_->waitForFinished(15000)) {
            serwer_->kill();
            serwer_->waitForFinished(5000);
        }
    }
    if (uruchomiony_) {
        uruchomiony_ = false;
        blad_ = QStringLiteral("the server was stopped");
    }
}

bool SerwerPostgres::wykonajSql(const QString& sql, const QString& baza, QString* wyjscie) {
    if (!uruchomiony_) {
        bladSql_ = QStringLiteral("the server is not running: ") + blad_;
        if (wyjscie)
            *wyjscie = bladSql_;
        return false;
    }
    QProcess psql;
    przygotujProces(psql, false, 0);
    psql.setStandardInputFile(QProcess::nullDevice());
    // -X: no ~/.psqlrc; -q -A -t: only the rows, one a line, the columns separated by '|'.
    psql.start(narzedzie(programy_, QStringLiteral("psql")),
               {QStringLiteral("-h"), katalogGniazda(), QStringLiteral("-p"),
                QString::number(port_), QStringLiteral("-U"), Superuzytkownik, QStringLiteral("-d"),
                baza, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-X"),
                QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                QStringLiteral("-c"), sql});
    const bool skonczyl = psql.waitForFinished(LimitSqlMs);
    if (!skonczyl && psql.state() != QProcess::NotRunning) {
        psql.kill();
        psql.waitForFinished(5000);
    }
    const bool udane =
        skonczyl && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
    QString wiersze = QString::fromUtf8(psql.readAllStandardOutput());
    if (wiersze.endsWith(QLatin1Char('\n')))
        wiersze.chop(1);
    bladSql_.clear();
    if (!udane) {
        bladSql_ = psql.error() == QProcess::FailedToStart ? psql.errorString()
                                                           : tekst(psql.readAllStandardError());
        if (!skonczyl && psql.error() != QProcess::FailedToStart)
            bladSql_ = QStringLiteral("psql did not finish within %1 s\n").arg(LimitSqlMs / 1000) +
                       bladSql_;
        if (bladSql_.isEmpty())
            bladSql_ = QStringLiteral("psql failed (exit code %1)").arg(psql.exitCode());
    }
    if (wyjscie) {
        *wyjscie = wiersze;
        if (!udane)
            *wyjscie += (wiersze.isEmpty() ? QString() : QStringLiteral("\n")) + bladSql_;
    }
    return udane;
}

bool SerwerPostgres::utworzBaze(const QString& nazwa, const QString& wlasciciel) {
    QString sql = QStringLiteral("CREATE DATABASE ") + identyfikator(nazwa);
    if (!wlasciciel.isEmpty())
        sql += QStringLiteral(" OWNER ") + identyfikator(wlasciciel);
    return wykonajSql(sql);
}

bool SerwerPostgres::utworzRole(const QString& nazwa, bool logowanie) {
    return wykonajSql(QStringLiteral("CREATE ROLE ") + identyfikator(nazwa) +
                      (logowanie ? QStringLiteral(" LOGIN") : QStringLiteral(" NOLOGIN")));
}

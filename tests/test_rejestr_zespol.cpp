// The README's section on the register for a team, followed as a person would follow it, on a
// PostgreSQL server of the test's own: its settings, the certificate its commands make, its
// pg_hba.conf lines, its commands for the database, the groups and the people (the program's own
// "rejestr przygotuj" among them), each person's ~/.pgpass and rejestr.cfg, and its backup and
// restore. Only what ties the text to one machine is changed: the server's name (this computer),
// its port, its network (127.0.0.1), the folders. The program connects as each person with TLS
// that checks the server and a password, and the server keeps each to what the groups allow.

#include "sites/Rejestr.h"
#include "wspolne/SerwerPostgres.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

// The indented blocks of the README's section on the team's register, in order.
QList<QStringList> blokiReadme() {
    QFile readme(QStringLiteral(DIZ_KATALOG_TESTOW "/../README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QStringList wiersze = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    const int poczatek = int(wiersze.indexOf(QStringLiteral("## The register for a team (PostgreSQL)")));
    if (poczatek < 0)
        return {};
    QList<QStringList> bloki;
    bool wBloku = false;
    for (int i = poczatek + 1; i < wiersze.size() && !wiersze[i].startsWith(QLatin1String("## ")); ++i) {
        const QString& w = wiersze[i];
        // A block inside a numbered step: indented by the step's three and four more.
        if (w.startsWith(QLatin1String("       ")) && !w.trimmed().isEmpty()) {
            if (!wBloku)
                bloki << QStringList();
            bloki.last() << w.trimmed();
            wBloku = true;
        } else {
            wBloku = false;
        }
    }
    return bloki;
}

class ZespolReadme : public ::testing::Test {
protected:
    // Runs a shell command line with the server's tools first on the PATH and the environment
    // given; whatever it reads from its standard input comes from wejscie. No terminal: a
    // password prompt reads the input.
    bool powloka(const QString& linia, const QProcessEnvironment& srodowisko,
                 const QByteArray& wejscie = {}, QString* wyjscie = nullptr) {
        QProcess p;
        QProcessEnvironment e = srodowisko;
        e.insert(QStringLiteral("PATH"), SerwerPostgres::katalogProgramow() + QLatin1Char(':') +
                                             e.value(QStringLiteral("PATH")));
        e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(katalog.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("setsid"), {QStringLiteral("-w"), QStringLiteral("bash"),
                                           QStringLiteral("-euo"), QStringLiteral("pipefail"),
                                           QStringLiteral("-c"), linia});
        if (!p.waitForStarted(30000))
            return false;
        p.write(wejscie);
        p.closeWriteChannel();
        const bool skonczyl = p.waitForFinished(120000);
        const QString tekst = QString::fromUtf8(p.readAll());
        if (wyjscie)
            *wyjscie = tekst;
        if (!skonczyl || p.exitCode() != 0) {
            ADD_FAILURE() << s(linia) << "\n" << s(tekst);
            return false;
        }
        return true;
    }

    // The environment with no PostgreSQL variables of the machine's and no display.
    static QProcessEnvironment czysteSrodowisko() {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& nazwa : e.keys())
            if (nazwa.startsWith(QLatin1String("PG")) || nazwa == QLatin1String("DISPLAY") ||
                nazwa == QLatin1String("WAYLAND_DISPLAY") || nazwa == QLatin1String("QT_QPA_PLATFORM"))
                e.remove(nazwa);
        return e;
    }

    // The program in a folder of its own (its data beside it), as a person's computer has it.
    QString program(const QString& kto) {
        const QString folder = katalog.filePath(QStringLiteral("program-") + kto);
        QDir().mkpath(folder + QStringLiteral("/konfiguracja"));
        const QString sciezka = folder + QStringLiteral("/diz256");
        if (!QFile::exists(sciezka))
            QFile::copy(QStringLiteral(DIZ_PROGRAM), sciezka);
        return sciezka;
    }

    QTemporaryDir katalog;
};

TEST_F(ZespolReadme, TheReadmesStepsGiveATeamItsRegister) {
    WYMAGA_POSTGRESA();
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("setsid")).isEmpty())
        GTEST_SKIP() << "openssl or setsid is missing";
    const QList<QStringList> bloki = blokiReadme();
    ASSERT_EQ(bloki.size(), 7) << "the README's section has the blocks of its six steps";
    const QStringList& konfiguracja = bloki[0];
    const QStringList& certyfikat = bloki[1];
    const QStringList& hba = bloki[2];
    const QStringList& baza = bloki[3];
    const QStringList& pgpass = bloki[4];
    const QStringList& rejestrCfg = bloki[5];
    const QStringList& kopia = bloki[6];
    const QProcessEnvironment srodowisko = czysteSrodowisko();

    // Step 2: the authority and the server's certificate, made by the README's commands; the
    // server is this computer.
    const QString etc = katalog.filePath(QStringLiteral("etc"));
    QDir().mkpath(etc);
    QStringList skrypt; // one shell: the README's "cd" holds for the lines after it
    for (QString linia : certyfikat) {
        if (linia.startsWith(QLatin1String("chown ")))
            continue; // the test's server takes its files as its own
        linia.replace(QStringLiteral("/etc/postgresql/15/main"), etc);
        linia.replace(QStringLiteral("baza.firma.pl"), QStringLiteral("localhost"));
        skrypt << linia;
    }
    ASSERT_TRUE(powloka(skrypt.join(QLatin1Char('\n')), srodowisko));

    // Steps 1 and 3: the server as its settings and pg_hba.conf say, on 127.0.0.1.
    OpcjeSerwera o;
    o.tcp = true;
    for (const QString& linia : konfiguracja) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\w+)\\s*=\\s*'?([^']*)'?$")).match(linia);
        ASSERT_TRUE(m.hasMatch()) << s(linia);
        const QString nazwa = m.captured(1);
        if (nazwa == QLatin1String("ssl_cert_file"))
            o.certyfikat = QString(m.captured(2)).replace(QStringLiteral("/etc/postgresql/15/main"), etc);
        else if (nazwa == QLatin1String("ssl_key_file"))
            o.klucz = QString(m.captured(2)).replace(QStringLiteral("/etc/postgresql/15/main"), etc);
        else if (nazwa != QLatin1String("listen_addresses") && nazwa != QLatin1String("ssl"))
            o.ustawienia << nazwa + QLatin1Char('=') + m.captured(2);
    }
    ASSERT_FALSE(o.certyfikat.isEmpty());
    // The superuser on the server's own socket, as "sudo -u postgres" is let in on Debian.
    o.hba << QStringLiteral("local all postgres trust");
    for (QString linia : hba)
        o.hba << linia.replace(QStringLiteral("10.0.0.0/8"), QStringLiteral("127.0.0.1/32"));
    SerwerPostgres serwer(o);
    ASSERT_TRUE(serwer.uruchomiony()) << s(serwer.blad());

    // Step 4: the database, the groups and the people, as the server's superuser.
    QProcessEnvironment admin = srodowisko;
    admin.insert(QStringLiteral("PGHOST"), serwer.katalogGniazda());
    admin.insert(QStringLiteral("PGPORT"), QString::number(serwer.port()));
    admin.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
    admin.insert(QStringLiteral("HOME"), katalog.filePath(QStringLiteral("dom-postgres")));
    // The password of each person: jan's as the README's ~/.pgpass has it.
    const QString hasloJana = pgpass.value(0).section(QLatin1Char(':'), 4);
    ASSERT_FALSE(hasloJana.isEmpty());
    for (QString linia : baza) {
        linia.remove(QRegularExpression(QStringLiteral("^sudo -u postgres ")));
        if (linia.startsWith(QLatin1String("diz256 ")))
            linia.replace(0, 6, program(QStringLiteral("postgres")));
        QByteArray haslo;
        const QRegularExpressionMatch kto =
            QRegularExpression(QStringLiteral("--pwprompt .* (\\w+)$")).match(linia);
        if (kto.hasMatch()) {
            const QString h = kto.captured(1) == QLatin1String("jan") ? hasloJana
                                                                       : QStringLiteral("haslo-") + kto.captured(1);
            haslo = (h + QLatin1Char('\n') + h + QLatin1Char('\n')).toUtf8();
        }
        ASSERT_TRUE(powloka(linia, admin, haslo));
    }

    // Step 5: each person's computer, and what the program says of the connection.
    struct Osoba {
        const char* kto;
        bool tylkoDoOdczytu;
    } osoby[] = {{"jan", false}, {"biuro", true}, {"anna", false}};
    for (const Osoba& x : osoby) {
        SCOPED_TRACE(x.kto);
        const QString kto = QString::fromLatin1(x.kto);
        const QString haslo = kto == QLatin1String("jan") ? hasloJana : QStringLiteral("haslo-") + kto;
        const QString dom = katalog.filePath(QStringLiteral("dom-") + kto);
        QDir().mkpath(dom + QStringLiteral("/.postgresql"));
        ASSERT_TRUE(QFile::copy(etc + QStringLiteral("/ca.crt"), dom + QStringLiteral("/.postgresql/root.crt")));
        QString wpis = pgpass.value(0);
        wpis.replace(QStringLiteral("baza.firma.pl"), QStringLiteral("localhost"));
        wpis.replace(QStringLiteral(":5432:"), QStringLiteral(":%1:").arg(serwer.port()));
        wpis.replace(QStringLiteral(":jan:"), QLatin1Char(':') + kto + QLatin1Char(':'));
        wpis.replace(hasloJana, haslo);
        QFile plik(dom + QStringLiteral("/.pgpass"));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write(wpis.toUtf8() + '\n');
        plik.close();
        plik.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString diz256 = program(kto);
        QFile cfg(QFileInfo(diz256).absolutePath() + QStringLiteral("/rejestr.cfg"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        for (QString linia : rejestrCfg) {
            linia.replace(QStringLiteral("baza.firma.pl"), QStringLiteral("localhost"));
            linia.replace(QStringLiteral("port=5432"), QStringLiteral("port=%1").arg(serwer.port()));
            linia.replace(QStringLiteral("uzytkownik=jan"), QStringLiteral("uzytkownik=") + kto);
            cfg.write(linia.toUtf8() + '\n');
        }
        // The server is this computer here: the check the default makes of a server across a
        // network is asked for by name.
        cfg.write("sslmode=verify-full\n");
        cfg.close();
        QProcessEnvironment e = srodowisko;
        e.insert(QStringLiteral("HOME"), dom);
        QString wyjscie;
        ASSERT_TRUE(powloka(diz256 + QStringLiteral(" rejestr stan --json"), e, {}, &wyjscie));
        const QJsonObject j = QJsonDocument::fromJson(wyjscie.toUtf8()).object();
        EXPECT_EQ(j[QStringLiteral("szyfrowanie")].toString(), QStringLiteral("tls")) << s(wyjscie);
        EXPECT_EQ(j[QStringLiteral("tryb_ssl")].toString(), QStringLiteral("verify-full"));
        EXPECT_EQ(j[QStringLiteral("uzytkownik")].toString(), kto);
        EXPECT_EQ(j[QStringLiteral("tylko_do_odczytu")].toBool(), x.tylkoDoOdczytu);
    }

    // What the groups allow, kept by the server: jan writes, the office reads, no one rewrites.
    UstawieniaRejestru jan;
    jan.rodzaj = RodzajBazy::PostgreSQL;
    jan.host = QStringLiteral("localhost");
    jan.port = serwer.port();
    jan.baza = QStringLiteral("obiekty");
    jan.uzytkownik = QStringLiteral("jan");
    jan.trybSsl = QStringLiteral("verify-full");
    jan.certyfikatCa = etc + QStringLiteral("/ca.crt");
    qputenv("PGPASSFILE", QFile::encodeName(katalog.filePath(QStringLiteral("dom-jan/.pgpass"))));
    Rejestr r;
    ASSERT_TRUE(r.polacz(jan)) << s(r.blad().tekst);
    Obiekt obiekt;
    obiekt.kod = QStringLiteral("APTEKA-7");
    ASSERT_TRUE(r.dodajObiekt(obiekt, QStringLiteral("ktokolwiek"), QDateTime::currentDateTimeUtc()))
        << s(r.blad().tekst);
    EXPECT_EQ(obiekt.utworzyl, QStringLiteral("jan"));
    EXPECT_FALSE(r.wykonajTekst(QStringLiteral("DELETE FROM obiekty"), QStringLiteral("Próba")));

    // Step 6: the backup and its copy, which holds the register.
    const QString kopie = katalog.filePath(QStringLiteral("kopie"));
    QDir().mkpath(kopie);
    for (QString linia : kopia) {
        linia.remove(QRegularExpression(QStringLiteral("^sudo -u postgres ")));
        linia.replace(QStringLiteral("/var/backups"), kopie);
        ASSERT_TRUE(powloka(linia, admin));
    }
    QString kody;
    ASSERT_TRUE(serwer.wykonajSql(QStringLiteral("SELECT kod FROM obiekty"), QStringLiteral("obiekty_kopia"),
                                  &kody))
        << s(serwer.bladSql());
    EXPECT_EQ(kody, QStringLiteral("APTEKA-7"));
}

} // namespace

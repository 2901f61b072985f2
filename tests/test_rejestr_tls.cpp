// The register's connection to a server over TCP with TLS: a PostgreSQL server of the test's own
// on 127.0.0.1 with a certificate made here (signed by the test's authority and naming the host,
// signed by it and naming another host, or signed by itself), and what each TLS mode of the
// program accepts of it.

#include "sites/Rejestr.h"
#include "wspolne/SerwerPostgres.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

// The certificates of the test: an authority, and server certificates and keys.
class Certyfikaty {
public:
    Certyfikaty() {
        openssl_ = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl_.isEmpty())
            return;
        gotowe_ =
            // The authority.
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                     "/CN=Urzad testowy DIZ-256"}) &&
            podpisany("dobry", "subjectAltName=DNS:localhost,IP:127.0.0.1") &&
            podpisany("obcy", "subjectAltName=DNS:baza.innej-firmy.pl") &&
            // Signed by itself, naming the host all right.
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", "wlasny.key", "-out", "wlasny.crt", "-days", "2",
                     "-subj", "/CN=localhost", "-addext",
                     "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    }
    bool gotowe() const { return gotowe_; }
    QString blad() const { return blad_; }
    QString plik(const QString& nazwa) const { return katalog_.filePath(nazwa); }

private:
    bool podpisany(const char* nazwa, const char* san) {
        const QByteArray n(nazwa);
        QFile rozszerzenia(plik(QString::fromLatin1(n + ".ext")));
        if (!rozszerzenia.open(QIODevice::WriteOnly))
            return false;
        rozszerzenia.write(QByteArray(san) + '\n');
        rozszerzenia.close();
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", n + ".key", "-out", n + ".csr", "-subj", "/CN=" + n}) &&
               openssl({"x509", "-req", "-in", n + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", n + ".crt", "-days", "2", "-extfile", n + ".ext"});
    }
    bool openssl(std::initializer_list<QByteArray> argumenty) {
        QStringList a;
        for (const QByteArray& x : argumenty)
            a << QString::fromUtf8(x);
        QProcess p;
        p.setWorkingDirectory(katalog_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl_, a);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            blad_ = QString::fromUtf8(p.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir katalog_;
    QString openssl_;
    QString blad_ = QStringLiteral("openssl is not installed");
    bool gotowe_ = false;
};

TEST(RejestrTls, EachModeAcceptsWhatItChecksAsTable) {
    WYMAGA_POSTGRESA();
    // No client certificate of the machine's user takes part.
    QTemporaryDir dom;
    qputenv("PGSSLCERT", QFile::encodeName(dom.filePath(QStringLiteral("brak.crt"))));
    qputenv("PGSSLKEY", QFile::encodeName(dom.filePath(QStringLiteral("brak.key"))));
    // Nor an authority's certificate of his (~/.postgresql/root.crt): a mode that does not
    // check is tried as it is.
    qputenv("PGSSLROOTCERT", QFile::encodeName(dom.filePath(QStringLiteral("brak-ca.crt"))));
    Certyfikaty c;
    ASSERT_TRUE(c.gotowe()) << s(c.blad());
    struct Przypadek {
        const char* tryb;
        bool przyjety;
        const char* polskie; // what the refusal says
    };
    struct Serwera {
        const char* certyfikat;
        std::vector<Przypadek> przypadki;
    } serwery[] = {
        {"dobry",
         {{"verify-full", true, ""}, {"verify-ca", true, ""}, {"require", true, ""},
          {"prefer", true, ""}}},
        {"obcy",
         {{"verify-full", false, "certyfikat serwera wystawiono na inną nazwę niż 127.0.0.1"},
          {"verify-ca", true, ""},
          {"require", true, ""}}},
        {"wlasny",
         {{"verify-full", false, "certyfikatu serwera nie podpisał wskazany urząd (CA)"},
          {"verify-ca", false, "certyfikatu serwera nie podpisał wskazany urząd (CA)"},
          {"require", true, ""}}},
    };
    for (const Serwera& x : serwery) {
        SCOPED_TRACE(x.certyfikat);
        OpcjeSerwera o;
        o.tcp = true;
        o.certyfikat = c.plik(QString::fromLatin1(x.certyfikat) + QStringLiteral(".crt"));
        o.klucz = c.plik(QString::fromLatin1(x.certyfikat) + QStringLiteral(".key"));
        o.hba = {QStringLiteral("local all all trust"), QStringLiteral("host all all 127.0.0.1/32 trust")};
        SerwerPostgres serwer(o);
        ASSERT_TRUE(serwer.uruchomiony()) << s(serwer.blad());
        for (const Przypadek& p : x.przypadki) {
            SCOPED_TRACE(p.tryb);
            UstawieniaRejestru u;
            u.rodzaj = RodzajBazy::PostgreSQL;
            u.host = QStringLiteral("127.0.0.1");
            u.port = serwer.port();
            u.baza = QStringLiteral("postgres");
            u.uzytkownik = QStringLiteral("postgres");
            u.trybSsl = QString::fromLatin1(p.tryb);
            u.certyfikatCa = c.plik(QStringLiteral("ca.crt"));
            Rejestr r;
            EXPECT_EQ(r.polacz(u), p.przyjety) << s(r.blad().tekst);
            if (p.przyjety) {
                EXPECT_EQ(r.szyfrowanie(), Szyfrowanie::Tls);
            } else {
                EXPECT_EQ(r.blad().rodzaj, RodzajBledu::Polaczenie);
                EXPECT_TRUE(r.blad().tekst.contains(QString::fromUtf8(p.polskie))) << s(r.blad().tekst);
            }
        }
        if (QLatin1String(x.certyfikat) != QLatin1String("dobry"))
            continue;
        // Without encryption, as the server allows it here: said so.
        UstawieniaRejestru bez;
        bez.rodzaj = RodzajBazy::PostgreSQL;
        bez.host = QStringLiteral("127.0.0.1");
        bez.port = serwer.port();
        bez.baza = QStringLiteral("postgres");
        bez.uzytkownik = QStringLiteral("postgres");
        bez.trybSsl = QStringLiteral("disable");
        Rejestr r;
        ASSERT_TRUE(r.polacz(bez)) << s(r.blad().tekst);
        EXPECT_EQ(r.szyfrowanie(), Szyfrowanie::Brak);
        // On the server's socket there is nothing to encrypt.
        UstawieniaRejestru gniazdo = bez;
        gniazdo.host = serwer.katalogGniazda();
        gniazdo.trybSsl.clear();
        Rejestr g;
        ASSERT_TRUE(g.polacz(gniazdo)) << s(g.blad().tekst);
        EXPECT_EQ(g.szyfrowanie(), Szyfrowanie::NieDotyczy);
        // verify-full without the authority's certificate at hand: told where to put it.
        UstawieniaRejestru bezCa = bez;
        bezCa.trybSsl = QStringLiteral("verify-full");
        bezCa.certyfikatCa = c.plik(QStringLiteral("nie-ma.crt"));
        Rejestr n;
        EXPECT_FALSE(n.polacz(bezCa));
        EXPECT_TRUE(n.blad().tekst.contains(QStringLiteral("brak certyfikatu urzędu (CA)"))) << s(n.blad().tekst);
    }
}

} // namespace

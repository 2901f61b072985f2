// The command line: the program itself, started without a display, against the central's and the
// terminal's emulators on pseudo-terminals. The program runs from a copy of its own in a
// temporary folder (with its data beside it), so its journal and history land there.
#include "commandline/WierszPolecen.h"
#include "demo/EmulatorTerminala.h"
#include "journal/Dziennik.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "sites/KolejkaRejestru.h"
#include "sites/Rejestr.h"
#include "wspolne/Emulator.h"
#include "wspolne/RejestrTestowy.h"
#include "wspolne/SerwerMilczacy.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Wynik {
    int kod = -1;
    QString wyjscie; // stdout
    QString bledy;   // stderr
    QJsonObject json() const { return QJsonDocument::fromJson(wyjscie.toUtf8()).object(); }
};

class WierszPolecen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        // The program beside its data, as in the build folder: it works in that folder.
        program = katalog.filePath(QStringLiteral("diz256"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DIZ_PROGRAM), program));
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        for (const char* plik : {"KonFabr.txt", "diz-256.naz", "diz-256.kwr"})
            QFile::copy(QStringLiteral(DIZ_KATALOG_ZRODEL "/konfiguracja/") + plik,
                        katalog.filePath(QStringLiteral("konfiguracja/")) + plik);
        ASSERT_TRUE(QDir(katalog.path()).mkpath(QStringLiteral("tmp")));
        ASSERT_TRUE(centrala.dziala());
    }

    // The program's environment: no display of any kind (the command line needs none), its
    // home, temporary folder and locale the test's own, no runtime folder.
    QProcessEnvironment srodowisko() const {
        QProcessEnvironment srodowisko = QProcessEnvironment::systemEnvironment();
        for (const char* zmienna : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR",
                                    "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LANG", "LANGUAGE"})
            srodowisko.remove(QString::fromLatin1(zmienna));
        srodowisko.insert(QStringLiteral("HOME"), katalog.filePath(QStringLiteral("dom")));
        srodowisko.insert(QStringLiteral("TMPDIR"), tymczasowy());
        srodowisko.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return srodowisko;
    }
    QString tymczasowy() const { return katalog.filePath(QStringLiteral("tmp")); }

    // wTrakcie: called once the program has started, with it.
    Wynik uruchom(QStringList argumenty, int limitMs = 60000,
                  const std::function<void(QProcess&)>& wTrakcie = {},
                  const QProcessEnvironment& zmienne = QProcessEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(zmienne.isEmpty() ? srodowisko() : zmienne);
        QSignalSpy koniec(&p, &QProcess::finished);
        p.start(program, argumenty);
        if (wTrakcie && p.waitForStarted(10000))
            wTrakcie(p);
        // The emulators answer from this thread's event loop while the program runs.
        EXPECT_TRUE(koniec.count() > 0 || koniec.wait(limitMs)) << argumenty.join(' ').toStdString();
        Wynik w;
        w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        w.wyjscie = QString::fromUtf8(p.readAllStandardOutput());
        w.bledy = QString::fromUtf8(p.readAllStandardError());
        return w;
    }

    QStringList linia() const { return {QStringLiteral("--urzadzenie"), centrala.sciezkaUrzadzenia()}; }

    QString plik(const QString& nazwa) const { return katalog.filePath(nazwa); }

    // A settings file and a names file beside it, both different from the emulator's central.
    QString zapiszKonfiguracje(const QString& nazwa) {
        Konfiguracja k;
        WczytajUstawieniaZPliku(k, QStringLiteral(DIZ_KATALOG_ZRODEL "/konfiguracja/KonFabr.txt"));
        k.ParametryOgolne[1] = 7;
        k.ParametryOgolne[8] = 20;
        k.Strefy[3].DefinicjaLinii = 0x5A;
        k.Grupy[2].NazwaGrupy = QStringLiteral("Magazyn");
        k.Grupy[2].ZmianaGrupy = true;
        EXPECT_TRUE(ZapiszUstawienia(k, plik(nazwa + QStringLiteral(".kwr"))));
        EXPECT_TRUE(ZapiszPlikNazw(k, plik(nazwa + QStringLiteral(".naz"))));
        return plik(nazwa + QStringLiteral(".kwr"));
    }

    QList<WpisDziennika> dziennik() const {
        return CzytajDziennik(katalog.filePath(QStringLiteral("dziennik.txt")));
    }

    // The central answers its number, then is in its download mode (as if the installer had
    // switched it on at the keypad right then): a command learns the number and transfers.
    void pobieranieOdIdentyfikacji() {
        centrala.trybPobierania = false;
        centrala.zaklocaj = [this](int, quint8 rozkaz) {
            if (rozkaz == 36)
                centrala.trybPobierania = true;
            return false;
        };
    }

    static QDateTime teraz() { return QDateTime::currentDateTimeUtc(); }
    static qint64 dodajCentrale(Rejestr& r, qint64 obiektId, const QString& numer,
                                const QString& polaczenie) {
        Centrala c;
        c.obiektId = obiektId;
        c.numer = numer;
        c.polaczenie = polaczenie;
        EXPECT_TRUE(r.dodajCentrale(c, QStringLiteral("jan"), teraz())) << r.blad().tekst.toStdString();
        return c.id;
    }

    QTemporaryDir katalog;
    QString program;
    EmulatorCentrali centrala;
};

TEST_F(WierszPolecen, BadArgumentsAreToldAndExitWithTwo) {
    const QList<QStringList> przypadki = {
        {"nadaj"},                                   // no file
        {"stan", "plik.kwr"},                        // stan takes none
        {"nadaj", "a.kwr", "--port", "0"},           // no port 0
        {"stan", "--port", "2", "--urzadzenie", "/dev/null"}, // two lines
        {"terminal", "a.naz", "--predkosc", "1200"}, // not a terminal's speed
        {"raport", "a.kwr"},                         // no --pdf
        {"stan", "--nieznana"},                      // unknown option
        {"stan", "--port"},                          // option without its value
    };
    for (const QStringList& a : przypadki) {
        const Wynik w = uruchom(a);
        EXPECT_EQ(w.kod, 2) << a.join(' ').toStdString();
        EXPECT_TRUE(w.bledy.startsWith(QStringLiteral("diz256: "))) << w.bledy.toStdString();
        EXPECT_TRUE(w.wyjscie.isEmpty());
    }
}

// The command line needs no widgets: the program does not even load their library (the windows
// are a module it loads when it opens them).
TEST_F(WierszPolecen, TheProgramLoadsNoWidgetLibrary) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        GTEST_SKIP() << "readelf is not available";
    const QByteArray dynamiczne = readelf.readAllStandardOutput();
    EXPECT_TRUE(dynamiczne.contains("libQt6Core")) << dynamiczne.toStdString();
    EXPECT_FALSE(dynamiczne.contains("libQt6Widgets")) << dynamiczne.toStdString();
}

TEST_F(WierszPolecen, HelpListsEveryCommandAndTheExitCodes) {
    const Wynik w = uruchom({QStringLiteral("--help")});
    EXPECT_EQ(w.kod, 0);
    for (const char* slowo : {"stan", "nadaj PLIK.kwr", "odczyt PLIK.kwr", "porownaj PLIK.kwr",
                              "nazwy PLIK.naz", "terminal PLIK.naz", "raport PLIK.kwr",
                              "--port N", "--urzadzenie", "--centrala-pokazowa", "--json",
                              "Kody wyjścia", "--centrala NNNN", "--bez-trybu-downloadingu",
                              "4  porownaj", "129, 130, 143", "SIGINT"})
        EXPECT_TRUE(w.wyjscie.contains(QString::fromUtf8(slowo))) << slowo;
}

TEST_F(WierszPolecen, StanTellsTheNumberAndTheMode) {
    centrala.numer = "0456";
    Wynik w = uruchom(QStringList{QStringLiteral("stan")} + linia());
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(w.wyjscie, QStringLiteral("Centrala nr 0456 nie jest w opcji Downloadingu\n"));

    centrala.trybPobierania = true;
    w = uruchom(QStringList{QStringLiteral("stan"), QStringLiteral("--json")} + linia());
    EXPECT_EQ(w.kod, 0);
    const QJsonObject j = w.json();
    EXPECT_EQ(j[QStringLiteral("wynik")].toString(), QStringLiteral("sukces"));
    EXPECT_EQ(j[QStringLiteral("tryb")].toString(), QStringLiteral("gotowa"));
    EXPECT_EQ(j[QStringLiteral("polecenie")].toString(), QStringLiteral("stan"));
    // Nothing was transferred: nothing journalled.
    EXPECT_TRUE(dziennik().isEmpty());
}

TEST_F(WierszPolecen, NadajSendsTheFileJournalsItAndKeepsItsSnapshot) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    Konfiguracja wzor;
    WczytajUstawieniaZPliku(wzor, kwr);
    centrala.trybPobierania = true;
    const Wynik w =
        uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QJsonObject j = w.json();
    EXPECT_EQ(j[QStringLiteral("wynik")].toString(), QStringLiteral("sukces"));
    EXPECT_EQ(j[QStringLiteral("ramki_bez_odpowiedzi")].toInt(), 0);
    EXPECT_GT(j[QStringLiteral("czas_ms")].toDouble(), 0.0);
    // The 51 frames of the download, each stored by the central as sent.
    EXPECT_EQ(centrala.zapisaneRamki, 51);
    EXPECT_EQ(centrala.bledneSumy, 0);
    EXPECT_EQ(centrala.konfiguracja.ParametryOgolne, wzor.ParametryOgolne);
    EXPECT_EQ(centrala.konfiguracja.Strefy[3].DefinicjaLinii, 0x5A);

    const QList<WpisDziennika> wpisy = dziennik();
    ASSERT_EQ(wpisy.size(), 1);
    EXPECT_EQ(wpisy[0].rodzaj, RodzajOperacji::NadawanieKonfiguracji);
    EXPECT_EQ(wpisy[0].wynik, QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    ASSERT_FALSE(wpisy[0].migawka.isEmpty());
    EXPECT_TRUE(QFile::exists(wpisy[0].migawka));
    // The snapshot holds what was sent, and the names file that went with it.
    Konfiguracja migawka;
    WczytajUstawieniaZPliku(migawka, wpisy[0].migawka);
    EXPECT_EQ(migawka.ParametryOgolne, wzor.ParametryOgolne);
    EXPECT_TRUE(j[QStringLiteral("pliki")].toArray().contains(wpisy[0].migawka));
}

TEST_F(WierszPolecen, AFrameRefusedFailsTheTransferAndSaysThePartTaken) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.trybPobierania = true;
    centrala.odrzucRamke = 3; // the third frame after the poll
    const Wynik w =
        uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia());
    EXPECT_EQ(w.kod, 1);
    const QJsonObject j = w.json();
    EXPECT_EQ(j[QStringLiteral("wynik")].toString(), QStringLiteral("nieudany_transfer"));
    EXPECT_EQ(j[QStringLiteral("ramki_bez_odpowiedzi")].toInt(), 1);
    EXPECT_TRUE(j[QStringLiteral("komunikat")].toString().contains(
        QStringLiteral("przyjęła tylko część konfiguracji")));
    const QList<WpisDziennika> wpisy = dziennik();
    ASSERT_EQ(wpisy.size(), 1);
    EXPECT_TRUE(wpisy[0].migawka.isEmpty());
}

TEST_F(WierszPolecen, ASilentCentralIsNoCentral) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.milczy = true;
    for (const QStringList& a : {QStringList{QStringLiteral("stan")},
                                 QStringList{QStringLiteral("nadaj"), kwr}}) {
        const Wynik w = uruchom(a + QStringList{QStringLiteral("--json")} + linia());
        EXPECT_EQ(w.kod, 3) << a.join(' ').toStdString();
        EXPECT_EQ(w.json()[QStringLiteral("wynik")].toString(), QStringLiteral("brak_centrali"));
        EXPECT_TRUE(w.bledy.contains(QStringLiteral("centrala nie odpowiada")));
    }
    EXPECT_TRUE(centrala.ramki.size() > 0);
    EXPECT_EQ(centrala.zapisaneRamki, 0);
    EXPECT_TRUE(dziennik().isEmpty());
}

TEST_F(WierszPolecen, ACentralOutOfItsDownloadModeGetsNothing) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const Wynik w = uruchom(QStringList{QStringLiteral("nadaj"), kwr} + linia());
    EXPECT_EQ(w.kod, 3);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("nie jest w opcji Downloadingu")));
    EXPECT_EQ(centrala.zapisaneRamki, 0);
}

TEST_F(WierszPolecen, MissingFilesAndPortsAreTold) {
    Wynik w = uruchom(QStringList{QStringLiteral("nadaj"), plik(QStringLiteral("brak.kwr"))} +
                      linia());
    EXPECT_EQ(w.kod, 2);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("brak.kwr")));
    w = uruchom(QStringList{QStringLiteral("nazwy"), plik(QStringLiteral("brak.naz"))} + linia());
    EXPECT_EQ(w.kod, 2);
    // A device that is not there: no line.
    w = uruchom({QStringLiteral("stan"), QStringLiteral("--urzadzenie"),
                 plik(QStringLiteral("ttyBRAK"))});
    EXPECT_EQ(w.kod, 3);
    EXPECT_FALSE(w.bledy.isEmpty());
    // No port given and none chosen in the windows.
    w = uruchom({QStringLiteral("stan")});
    EXPECT_EQ(w.kod, 2);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("--port")));
}

TEST_F(WierszPolecen, APortHeldByAnotherProgramIsToldNotTaken) {
    QSerialPort inny;
    inny.setPortName(centrala.sciezkaUrzadzenia());
    ASSERT_TRUE(inny.open(QIODevice::ReadWrite));
    const Wynik w = uruchom(QStringList{QStringLiteral("stan")} + linia());
    EXPECT_EQ(w.kod, 3);
    EXPECT_FALSE(w.bledy.trimmed().isEmpty());
    // The other program's line is as it was: nothing was written to the central.
    EXPECT_TRUE(centrala.ramki.isEmpty());
}

TEST_F(WierszPolecen, OdczytWritesTheSettingsAndTheNamesFile) {
    centrala.trybPobierania = true;
    centrala.konfiguracja.ParametryOgolne[1] = 9;
    centrala.konfiguracja.Grupy[5].NazwaGrupy = QStringLiteral("Biuro");
    const QString kwr = plik(QStringLiteral("odczyt.kwr"));
    const Wynik w =
        uruchom(QStringList{QStringLiteral("odczyt"), kwr, QStringLiteral("--json")} + linia());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    Konfiguracja k;
    EXPECT_TRUE(WczytajUstawieniaZPliku(k, kwr).pelny());
    EXPECT_EQ(k.ParametryOgolne[1], 9);
    EXPECT_TRUE(WczytajNazwyZPliku(k, plik(QStringLiteral("odczyt.naz"))).rekordyKompletne);
    EXPECT_EQ(k.Grupy[5].NazwaGrupy.trimmed(), QStringLiteral("Biuro"));
    const QJsonArray pliki = w.json()[QStringLiteral("pliki")].toArray();
    EXPECT_TRUE(pliki.contains(kwr));
    EXPECT_TRUE(pliki.contains(plik(QStringLiteral("odczyt.naz"))));
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_EQ(dziennik()[0].rodzaj, RodzajOperacji::OdczytKonfiguracji);
}

TEST_F(WierszPolecen, OdczytOfADamagedDumpFails) {
    centrala.trybPobierania = true;
    centrala.zrzut = QByteArray(100, '\x01');
    const QString kwr = plik(QStringLiteral("odczyt.kwr"));
    const Wynik w = uruchom(QStringList{QStringLiteral("odczyt"), kwr} + linia());
    EXPECT_EQ(w.kod, 1);
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("Odczyt konfiguracji nie powiódł się")));
    EXPECT_FALSE(QFile::exists(kwr));
}

TEST_F(WierszPolecen, PorownajListsTheDifferences) {
    centrala.trybPobierania = true;
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const Wynik w = uruchom(QStringList{QStringLiteral("porownaj"), kwr} + linia());
    // Differences: a code of their own, as diff gives one.
    EXPECT_EQ(w.kod, 4) << w.bledy.toStdString();
    EXPECT_FALSE(w.wyjscie.isEmpty());
    EXPECT_FALSE(w.wyjscie.contains(QStringLiteral("takie same")));
    // The central was only read.
    EXPECT_EQ(centrala.zapisaneRamki, 0);
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_EQ(dziennik()[0].rodzaj, RodzajOperacji::PorownanieZCentrala);
}

TEST_F(WierszPolecen, NazwyRunsTheNamesAndSubstituteNumbers) {
    centrala.trybPobierania = true;
    zapiszKonfiguracje(QStringLiteral("obiekt"));
    const Wynik w = uruchom(QStringList{QStringLiteral("nazwy"), plik(QStringLiteral("obiekt.naz")),
                                        QStringLiteral("--json")} +
                            linia());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(centrala.konfiguracja.Grupy[2].NazwaGrupy.trimmed(), QStringLiteral("Magazyn"));
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_EQ(dziennik()[0].rodzaj, RodzajOperacji::NadawanieNazw);
    EXPECT_FALSE(dziennik()[0].migawka.isEmpty());
}

TEST_F(WierszPolecen, TerminalSendsItsNamesAtItsSpeed) {
    EmulatorTerminala terminal;
    ASSERT_TRUE(terminal.dziala());
    zapiszKonfiguracje(QStringLiteral("obiekt"));
    const Wynik w = uruchom({QStringLiteral("terminal"), plik(QStringLiteral("obiekt.naz")),
                             QStringLiteral("--grupy"), QStringLiteral("--wszystkie"),
                             QStringLiteral("--predkosc"), QStringLiteral("19200"),
                             QStringLiteral("--urzadzenie"), terminal.sciezkaUrzadzenia(),
                             QStringLiteral("--json")});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(terminal.ramki.size(), 16); // the 16 group names
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_EQ(dziennik()[0].rodzaj, RodzajOperacji::NadawanieDoTerminala);
    EXPECT_EQ(dziennik()[0].wynik, QStringLiteral("Wysłano nazw: 16, nieprzyjętych: 0"));
}

TEST_F(WierszPolecen, RaportWritesAPdfWithoutALineOrADisplay) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const QString pdf = plik(QStringLiteral("raport.pdf"));
    const Wynik w = uruchom({QStringLiteral("raport"), kwr, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_TRUE(centrala.ramki.isEmpty());
}


// Ctrl-C, SIGTERM and SIGHUP while a download runs: the conversation is stopped as the stop button
// stops it, the transfer journalled with how long it ran, and the program ends with the code a
// shell gives for the signal; the JSON says it was stopped.
TEST_F(WierszPolecen, ASignalStopsTheTransferJournalsItAndEndsWithItsCode) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const struct {
        int sygnal;
        int kod;
        const char* nazwa;
    } przypadki[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"}};
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        QFile::remove(katalog.filePath(QStringLiteral("dziennik.txt")));
        centrala.trybPobierania = true;
        centrala.zapisaneRamki = 0;
        // The download's answers come late enough for the signal to find it running; the
        // signal goes once the central has stored some of it.
        centrala.opoznienieMs = 10;
        qint64 pid = 0;
        bool wyslany = false;
        centrala.zaklocaj = [&](int, quint8 rozkaz) {
            if (!wyslany && pid > 0 && centrala.zapisaneRamki >= 3) {
                wyslany = true;
                ::kill(pid_t(pid), p.sygnal);
            }
            return rozkaz >= 48 && rozkaz <= 57;
        };
        const Wynik w = uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia(),
                                60000, [&pid](QProcess& proces) { pid = proces.processId(); });
        EXPECT_TRUE(wyslany);
        EXPECT_EQ(w.kod, p.kod) << w.bledy.toStdString();
        const QJsonObject j = w.json();
        EXPECT_EQ(j[QStringLiteral("wynik")].toString(), QStringLiteral("przerwano"));
        EXPECT_TRUE(j[QStringLiteral("przerwano")].toBool());
        EXPECT_EQ(j[QStringLiteral("sygnal")].toString(), QString::fromLatin1(p.nazwa));
        EXPECT_EQ(j[QStringLiteral("kod")].toInt(), p.kod);
        const QList<WpisDziennika> wpisy = dziennik();
        ASSERT_EQ(wpisy.size(), 1);
        EXPECT_GT(wpisy[0].czasTrwaniaMs, 0);
        // Stopped before its end, the journal says so (a download that had ended meanwhile is
        // journalled as ended).
        if (centrala.zapisaneRamki < 51) {
            EXPECT_TRUE(wpisy[0].wynik.contains(QStringLiteral("przerw"))) << wpisy[0].wynik.toStdString();
        }
    }
}

// A second signal does not wait for the conversation: the program ends at once, with the first
// signal's code, and with --json still prints its one document.
TEST_F(WierszPolecen, ASecondSignalEndsTheProgramAtOnce) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.trybPobierania = true;
    centrala.opoznienieMs = 50;
    centrala.zaklocaj = [](int, quint8 rozkaz) { return rozkaz >= 48 && rozkaz <= 57; };
    QString bledy;
    bool wyslane = false;
    const Wynik w = uruchom(
        QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia(), 60000,
        [&](QProcess& p) {
            const pid_t pid = pid_t(p.processId());
            QDeadlineTimer termin(30000);
            while (centrala.zapisaneRamki < 3 && !termin.hasExpired() && p.state() == QProcess::Running)
                QTest::qWait(5);
            if (pid <= 0 || p.state() != QProcess::Running)
                return;
            ::kill(pid, SIGINT);
            // The second once the first has been taken (two at once would be one for the system).
            while (!bledy.contains(QStringLiteral("Przerwano")) && !termin.hasExpired() &&
                   p.state() == QProcess::Running) {
                QTest::qWait(5);
                bledy += QString::fromUtf8(p.readAllStandardError());
            }
            if (p.state() == QProcess::Running) {
                ::kill(pid, SIGINT);
                wyslane = true;
            }
        });
    ASSERT_TRUE(wyslane) << bledy.toStdString();
    EXPECT_EQ(w.kod, 130);
    EXPECT_LT(centrala.zapisaneRamki, 51);
    EXPECT_EQ(w.wyjscie.count(QLatin1Char('\n')), 1) << w.wyjscie.toStdString();
    EXPECT_TRUE(w.json()[QStringLiteral("przerwano")].toBool()) << w.wyjscie.toStdString();
}

// The demo central at its real pace, stopped mid-download: its pseudo-terminal's folder and the
// line's lock file go with it.
TEST_F(WierszPolecen, TheDemoCentralStoppedBySignalLeavesNothingBehind) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    QString bledy;
    const Wynik w = uruchom(
        {QStringLiteral("nadaj"), kwr, QStringLiteral("--centrala-pokazowa"),
         QStringLiteral("--tryb-downloadingu"), QStringLiteral("--json")},
        60000, [&bledy](QProcess& p) {
            // The download has begun when the program says so.
            QDeadlineTimer termin(30000);
            while (!bledy.contains(QStringLiteral("Trwa nadawanie")) && !termin.hasExpired() &&
                   p.state() == QProcess::Running) {
                p.waitForReadyRead(100);
                bledy += QString::fromUtf8(p.readAllStandardError());
            }
            if (p.processId() > 0 && bledy.contains(QStringLiteral("Trwa nadawanie")))
                ::kill(pid_t(p.processId()), SIGTERM);
        });
    EXPECT_TRUE(bledy.contains(QStringLiteral("Trwa nadawanie"))) << bledy.toStdString();
    EXPECT_EQ(w.kod, 143) << (bledy + w.bledy).toStdString();
    EXPECT_TRUE(w.json()[QStringLiteral("przerwano")].toBool());
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_TRUE(QDir(tymczasowy()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(tymczasowy()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    // Qt's serial port names its lock file after the device's path.
    QString blokada = tymczasowy();
    blokada.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/var/lock"), tymczasowy()})
        for (const QString& plik : QDir(folder).entryList(QDir::Files))
            EXPECT_FALSE(plik.contains(blokada)) << folder.toStdString() << "/" << plik.toStdString();
}

// A mistyped command never opens the windows (a script would wait on them): it is told, with the
// closest command, and exits with 2, whether there is a display or not.
TEST_F(WierszPolecen, AMistypedCommandIsToldNotTakenForTheWindows) {
    QProcessEnvironment zEkranem = srodowisko();
    zEkranem.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    const struct {
        QStringList argumenty;
        const char* komunikat;
    } przypadki[] = {
        {{"nadja", "a.kwr"}, "Nieznane polecenie „nadja” – czy chodziło o „nadaj”?"},
        {{"porównaj", "a.kwr"}, "Nieznane polecenie „porównaj” – czy chodziło o „porownaj”?"},
        {{"a.kwr"}, "Nieznane polecenie „a.kwr”."},
        {{"stna", "--port", "1"}, "czy chodziło o „stan”?"},
        {{"stan", "--jsno"}, "Nieznana opcja „--jsno” – czy chodziło o „--json”?"},
        {{"--centrala-pokazowa", "--bez-opoznien"}, "Brak polecenia."},
    };
    for (const auto& p : przypadki) {
        for (const QProcessEnvironment& e : {srodowisko(), zEkranem}) {
            const Wynik w = uruchom(p.argumenty, 20000, {}, e);
            EXPECT_EQ(w.kod, 2) << p.argumenty.join(' ').toStdString();
            EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(p.komunikat))) << w.bledy.toStdString();
            EXPECT_FALSE(w.bledy.contains(QStringLiteral("ekranu"))) << w.bledy.toStdString();
        }
    }
}

// What the windows take: no arguments, the demo central's switch, Qt's options for windows.
TEST(WierszPolecenOpcjeOkien, OnlyTheWindowsOwnOptionsOpenThem) {
    const struct {
        QStringList argumenty;
        bool okna;
    } przypadki[] = {
        {{"--centrala-pokazowa"}, true},
        {{"-platform", "xcb"}, true},
        {{"--platform", "offscreen", "-reverse"}, true},
        {{"-style=fusion", "--centrala-pokazowa", "-display", ":1"}, true},
        {{"-platform"}, false},
        {{"nadja"}, false},
        {{"--centrala-pokazowa", "stan"}, false},
        {{"--bez-opoznien"}, false},
        {{"-x"}, false},
        {{"--"}, false},
    };
    for (const auto& p : przypadki)
        EXPECT_EQ(SaOpcjamiOkien(p.argumenty), p.okna) << p.argumenty.join(' ').toStdString();
    EXPECT_EQ(NajblizszeSlowo(QStringLiteral("nadja"), {QStringLiteral("stan"), QStringLiteral("nadaj")}),
              QStringLiteral("nadaj"));
    EXPECT_EQ(NajblizszeSlowo(QStringLiteral("xyz"), {QStringLiteral("stan"), QStringLiteral("nadaj")}),
              QString());
}

// A file the command writes is checked before the line is opened: nothing is read from the
// central for a file that could not be written.
TEST_F(WierszPolecen, OutputFilesAreCheckedBeforeAnythingIsSent) {
    centrala.trybPobierania = true;
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    ASSERT_TRUE(QDir(katalog.path()).mkpath(QStringLiteral("folder.kwr")));
    const struct {
        QStringList argumenty;
        const char* komunikat;
    } przypadki[] = {
        {{"odczyt", plik("brak/odczyt.kwr")}, "nie istnieje"},
        {{"odczyt", plik("folder.kwr")}, "to jest folder"},
        {{"odczyt", plik("obiekt.kwr/odczyt.kwr")}, "nie jest folderem"},
        // A folder that takes no file whatever the permissions say (root passes them).
        {{"odczyt", "/proc/odczyt.kwr"}, "Nie można zapisać pliku /proc/odczyt.kwr"},
        {{"raport", kwr, "--pdf", plik("brak/raport.pdf")}, "nie istnieje"},
        {{"raport", kwr, "--pdf", "/proc/raport.pdf"}, "Nie można zapisać pliku /proc/raport.pdf"},
    };
    for (const auto& p : przypadki) {
        const QStringList a = p.argumenty + QStringList{QStringLiteral("--json")} +
                              (p.argumenty[0] == QStringLiteral("odczyt") ? linia() : QStringList());
        const Wynik w = uruchom(a);
        EXPECT_EQ(w.kod, 2) << a.join(' ').toStdString();
        EXPECT_TRUE(w.json()[QStringLiteral("komunikat")].toString().contains(QString::fromUtf8(p.komunikat)))
            << w.wyjscie.toStdString();
    }
    EXPECT_TRUE(centrala.ramki.isEmpty());
    EXPECT_TRUE(dziennik().isEmpty());
}

// With --json every run prints exactly one JSON document, whatever went wrong: the exit code and
// the message are in it.
TEST_F(WierszPolecen, JsonGivesOneDocumentWhateverTheFailure) {
    const struct {
        QStringList argumenty;
        int kod;
    } przypadki[] = {
        {{"nadja", "a.kwr"}, 2},
        {{"stan", "--nieznana"}, 2},
        {{"stan", "--port"}, 2},
        {{"raport", "a.kwr", "--pdf", "--sql"}, 2},
        {{"nadaj"}, 2},
        {{"nadaj", plik("brak.kwr"), "--urzadzenie", "/dev/null"}, 2},
        {{"stan"}, 2},
        {{"stan", "--urzadzenie", plik("ttyBRAK")}, 3},
        {{"--json"}, 2},
        {{"--help"}, 0},
    };
    for (const auto& p : przypadki) {
        const QStringList a = p.argumenty + QStringList{QStringLiteral("--json")};
        const Wynik w = uruchom(a);
        EXPECT_EQ(w.kod, p.kod) << a.join(' ').toStdString();
        QJsonParseError blad;
        const QJsonDocument d = QJsonDocument::fromJson(w.wyjscie.toUtf8(), &blad);
        EXPECT_EQ(blad.error, QJsonParseError::NoError) << a.join(' ').toStdString() << ": " << w.wyjscie.toStdString();
        EXPECT_EQ(w.wyjscie.count(QLatin1Char('\n')), 1) << w.wyjscie.toStdString();
        EXPECT_EQ(d.object()[QStringLiteral("kod")].toInt(-1), p.kod);
        EXPECT_FALSE(d.object()[QStringLiteral("komunikat")].toString().isEmpty() &&
                     d.object()[QStringLiteral("pomoc")].toString().isEmpty())
            << w.wyjscie.toStdString();
    }
}

// A file name that is not valid UTF-8 names the very file: the program reads it and writes it
// under its own bytes.
TEST_F(WierszPolecen, AFileNameThatIsNotUtf8NamesTheVeryFile) {
    centrala.trybPobierania = true;
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const QByteArray folder = QFile::encodeName(katalog.path());
    const QByteArray nazwa = folder + "/obiekt-\xff\xfe.kwr";
    ASSERT_EQ(::rename(QFile::encodeName(kwr).constData(), nazwa.constData()), 0);
    ASSERT_TRUE(QFile::remove(plik(QStringLiteral("obiekt.naz"))));
    // The names pass through a shell as bytes: QProcess would hand them over as UTF-8.
    QProcess p;
    p.setProcessEnvironment(srodowisko());
    const auto wSkrypcie = [&](const QString& skrypt) {
        QSignalSpy koniec(&p, &QProcess::finished);
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), skrypt, program, katalog.path(),
                                           centrala.sciezkaUrzadzenia()});
        EXPECT_TRUE(koniec.wait(60000));
        Wynik w;
        w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        w.wyjscie = QString::fromUtf8(p.readAllStandardOutput());
        w.bledy = QString::fromUtf8(p.readAllStandardError());
        return w;
    };
    Wynik w = wSkrypcie(QStringLiteral(
        R"(exec "$0" nadaj "$1/obiekt-$(printf '\377\376').kwr" --urzadzenie "$2" --json)"));
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(centrala.zapisaneRamki, 51);
    w = wSkrypcie(QStringLiteral(
        R"(exec "$0" odczyt "$1/odczyt-$(printf '\375').kwr" --urzadzenie "$2" --json)"));
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    for (const QByteArray& n : {folder + "/odczyt-\xfd.kwr", folder + "/odczyt-\xfd.naz"}) {
        const int fd = ::open(n.constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << n.toStdString();
        if (fd >= 0)
            ::close(fd);
    }
    // Nothing left under a name of its own making.
    for (const QString& f : QDir(katalog.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(QStringLiteral(".diz256"))) << f.toStdString();
}

// Options are read as a script means them: an option's value is never the next option, an
// option of another command is refused by name, "--" ends the options, the demo central's
// download mode is switched off as on, porownaj's differences have their code.
TEST_F(WierszPolecen, OptionsAreReadAsAScriptMeansThem) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    const struct {
        QStringList argumenty;
        const char* komunikat;
    } bledne[] = {
        {{"raport", kwr, "--pdf", "--json"}, "Opcja --pdf wymaga wartości, a po niej jest --json"},
        {{"nadaj", kwr, "--pdf", plik("x.pdf")}, "Opcja --pdf nie dotyczy polecenia nadaj."},
        {{"stan", "--wszystkie", "--port", "1"}, "Opcja --wszystkie nie dotyczy polecenia stan."},
        {{"stan", "--bez-opoznien", "--port", "1"}, "dotyczy centrali pokazowej"},
        {{"nadaj", kwr, "--centrala", "127", "--port", "1"}, "Numer centrali to cztery cyfry"},
        {{"stan", "--json=tak"}, "Opcja --json nie przyjmuje wartości."},
    };
    for (const auto& p : bledne) {
        const Wynik w = uruchom(p.argumenty);
        EXPECT_EQ(w.kod, 2) << p.argumenty.join(' ').toStdString();
        EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(p.komunikat))) << w.bledy.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("--json.pdf")));
    EXPECT_FALSE(QFile::exists(plik(QStringLiteral("--json.pdf"))));
    // After "--" a name that begins with "-" is a file; a value after "=" is the value.
    ASSERT_TRUE(QFile::copy(kwr, plik(QStringLiteral("-obiekt.kwr"))));
    QProcess r;
    r.setProcessEnvironment(srodowisko());
    r.setWorkingDirectory(katalog.path());
    r.start(program, {QStringLiteral("raport"), QStringLiteral("--pdf=-raport.pdf"), QStringLiteral("--"),
                      QStringLiteral("-obiekt.kwr")});
    ASSERT_TRUE(r.waitForFinished(60000));
    EXPECT_EQ(r.exitCode(), 0) << r.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(plik(QStringLiteral("-raport.pdf"))));
    Wynik w;

    // The demo central keeps its download mode between runs; it is switched off as on.
    const QStringList pokaz{QStringLiteral("stan"), QStringLiteral("--centrala-pokazowa"),
                            QStringLiteral("--bez-opoznien")};
    w = uruchom(pokaz + QStringList{QStringLiteral("--tryb-downloadingu")});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.wyjscie.contains(QStringLiteral("gotowa"))) << w.wyjscie.toStdString();
    w = uruchom(pokaz + QStringList{QStringLiteral("--bez-trybu-downloadingu")});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.wyjscie.contains(QStringLiteral("nie jest w opcji Downloadingu"))) << w.wyjscie.toStdString();

    // porownaj: 0 for the same configurations, 4 for different ones.
    const QStringList pobieranie = pokaz + QStringList{QStringLiteral("--tryb-downloadingu")};
    const QString wzor = plik(QStringLiteral("konfiguracja/diz-256.kwr"));
    w = uruchom(QStringList{QStringLiteral("nadaj"), wzor} + pobieranie.mid(1));
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    w = uruchom(QStringList{QStringLiteral("porownaj"), wzor} + pobieranie.mid(1));
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString() << w.wyjscie.toStdString();
    w = uruchom(QStringList{QStringLiteral("porownaj"), kwr, QStringLiteral("--json")} + pobieranie.mid(1));
    EXPECT_EQ(w.kod, 4) << w.bledy.toStdString();
    EXPECT_EQ(w.json()[QStringLiteral("kod")].toInt(), 4);
}

// A central in its download mode says no number: the command that names it (--centrala) files
// the transfer under that number, says it was named and not confirmed, and a central that says
// another number gets nothing.
TEST_F(WierszPolecen, ANamedCentralFilesTheTransferUnderItsNumber) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.trybPobierania = true;
    const QStringList nadaj = QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--centrala"),
                                          QStringLiteral("0127"), QStringLiteral("--json")} + linia();
    Wynik w = uruchom(nadaj);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(w.json()[QStringLiteral("centrala")].toString(), QStringLiteral("0127"));
    EXPECT_FALSE(w.json()[QStringLiteral("numer_potwierdzony")].toBool(true));
    ASSERT_EQ(dziennik().size(), 1);
    EXPECT_EQ(dziennik()[0].numerCentrali, QStringLiteral("0127"));
    EXPECT_TRUE(dziennik()[0].migawka.contains(QStringLiteral("/historia/0127/"))) << dziennik()[0].migawka.toStdString();

    // The central says its number first: the same one is confirmed, another one gets nothing.
    centrala.numer = "0127";
    pobieranieOdIdentyfikacji();
    w = uruchom(nadaj);
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.json()[QStringLiteral("numer_potwierdzony")].toBool());
    centrala.numer = "0456";
    pobieranieOdIdentyfikacji();
    const int ramek = centrala.zapisaneRamki;
    w = uruchom(nadaj);
    EXPECT_EQ(w.kod, 3);
    EXPECT_TRUE(w.json()[QStringLiteral("komunikat")].toString().contains(QStringLiteral("nr 0456")))
        << w.wyjscie.toStdString();
    EXPECT_EQ(centrala.zapisaneRamki, ramek);
    EXPECT_EQ(dziennik().size(), 2);
}

// The messages of a command read right on a terminal: nothing of the windows' menus or editor,
// no message twice, no port number that was never given, no English from Qt.
TEST_F(WierszPolecen, MessagesReadRightOnATerminal) {
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    ASSERT_TRUE(QDir(katalog.path()).mkpath(QStringLiteral("folder")));
    const QStringList okien{QStringLiteral("menu Narzędzia"), QStringLiteral("w edytorze"),
                            QStringLiteral("Edytor"), QStringLiteral("COM1"),
                            QStringLiteral("portu 1 "), QStringLiteral("zajęty przez"),
                            QStringLiteral("QStandardPaths"), QStringLiteral("XDG_RUNTIME_DIR"),
                            QStringLiteral(" , ")};
    const struct {
        QStringList argumenty;
        bool pobieranie;
        const char* komunikat;
        bool uszkodzonyZrzut;
    } przypadki[] = {
        {{"stan", "--urzadzenie", "/dev/null"}, false, "/dev/null nie jest portem szeregowym.", false},
        {{"stan", "--urzadzenie", plik("folder")}, false, "to folder, nie port szeregowy", false},
        {{"stan", "--urzadzenie", kwr}, false, "to zwykły plik, nie port szeregowy", false},
        {{"stan", "--urzadzenie", plik("ttyBRAK")}, false, "--urzadzenie", false},
        {{"terminal", plik("obiekt.naz"), "--urzadzenie", plik("ttyBRAK")}, false,
         "Nic nie zostało wysłane do terminala.", false},
        {{"raport", kwr, "--pdf", plik("r.pdf")}, false, "Raport zapisano", false},
        {QStringList{"odczyt", plik("odczyt.kwr")} + linia(), true, "Odczyt konfiguracji został zakończony", false},
        {QStringList{"odczyt", plik("odczyt2.kwr")} + linia(), true, "Pliku ", true},
        {QStringList{"nazwy", plik("obiekt.naz")} + linia(), false, "", false},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.argumenty.join(' ').toStdString());
        centrala.trybPobierania = p.pobieranie;
        centrala.zrzut.reset();
        if (p.uszkodzonyZrzut)
            centrala.zrzut = QByteArray(100, '\x01');
        const Wynik w = uruchom(p.argumenty);
        EXPECT_NE(w.kod, 2) << w.bledy.toStdString();
        EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(p.komunikat))) << w.bledy.toStdString();
        for (const QString& z : okien)
            EXPECT_FALSE(w.bledy.contains(z)) << z.toStdString() << " in: " << w.bledy.toStdString();
        // Each line once.
        const QStringList linie = w.bledy.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& l : linie)
            EXPECT_EQ(linie.count(l), 1) << l.toStdString();
    }
}

} // namespace

// The command line with the register of sites: on an SQLite file and on a team's PostgreSQL
// register, which the program finds through its settings file.
class WierszPolecenRejestr : public WierszPolecen, public ::testing::WithParamInterface<RodzajBazy> {
protected:
    void SetUp() override {
        WierszPolecen::SetUp();
        if (GetParam() == RodzajBazy::PostgreSQL)
            WYMAGA_POSTGRESA();
        QString blad;
        ASSERT_TRUE(rejestrTestu.przygotuj(GetParam(), katalog.path(), blad)) << blad.toStdString();
        ASSERT_TRUE(ZapiszUstawieniaRejestru(plik(QStringLiteral("rejestr.cfg")), rejestr()));
    }
    UstawieniaRejestru rejestr() const { return rejestrTestu.ustawienia(); }

    RejestrTestowy rejestrTestu;
};

// A site of the register names the line: its one central's device, or why it cannot.
TEST_P(WierszPolecenRejestr, ASiteOfTheRegisterNamesTheLine) {
    centrala.numer = "0456";
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr())) << r.blad().tekst.toStdString();
        Obiekt sklep, pusty, dwa;
        sklep.kod = QStringLiteral("Sklep");
        pusty.kod = QStringLiteral("PUSTY");
        dwa.kod = QStringLiteral("DWA");
        for (Obiekt* o : {&sklep, &pusty, &dwa})
            ASSERT_TRUE(r.dodajObiekt(*o, QStringLiteral("jan"), teraz()));
        dodajCentrale(r, sklep.id, QStringLiteral("0456"), centrala.sciezkaUrzadzenia());
        dodajCentrale(r, dwa.id, QStringLiteral("0001"), QStringLiteral("1"));
        dodajCentrale(r, dwa.id, QStringLiteral("0002"), QStringLiteral("2"));
    }
    // The code whatever its case.
    Wynik w = uruchom({QStringLiteral("stan"), QStringLiteral("--obiekt"), QStringLiteral("SKLEP"),
                       QStringLiteral("--json")});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(w.json()[QStringLiteral("obiekt")].toString(), QStringLiteral("Sklep"));
    EXPECT_EQ(w.json()[QStringLiteral("urzadzenie")].toString(), centrala.sciezkaUrzadzenia());
    EXPECT_TRUE(w.json()[QStringLiteral("numer_potwierdzony")].toBool());
    struct {
        const char* kod;
        const char* komunikat;
    } przypadki[] = {
        {"BRAK", "W rejestrze nie ma obiektu o kodzie"},
        {"PUSTY", "nie ma w rejestrze żadnej centrali"},
        {"DWA", "ma kilka central (0001, 0002)"},
    };
    for (const auto& p : przypadki) {
        w = uruchom({QStringLiteral("stan"), QStringLiteral("--obiekt"), QString::fromLatin1(p.kod)});
        EXPECT_EQ(w.kod, 2) << p.kod;
        EXPECT_TRUE(w.bledy.contains(QString::fromUtf8(p.komunikat))) << w.bledy.toStdString();
    }
    w = uruchom({QStringLiteral("stan"), QStringLiteral("--obiekt"), QStringLiteral("SKLEP"),
                 QStringLiteral("--port"), QStringLiteral("2")});
    EXPECT_EQ(w.kod, 2);
    // A register that cannot be reached leaves no line: no line, not a bad argument.
    UstawieniaRejestru zamkniety;
    zamkniety.rodzaj = RodzajBazy::PostgreSQL;
    zamkniety.host = QStringLiteral("127.0.0.1");
    zamkniety.port = 1;
    zamkniety.baza = QStringLiteral("obiekty");
    zamkniety.trybSsl = QStringLiteral("disable");
    ASSERT_TRUE(ZapiszUstawieniaRejestru(plik(QStringLiteral("rejestr.cfg")), zamkniety));
    w = uruchom({QStringLiteral("stan"), QStringLiteral("--obiekt"), QStringLiteral("SKLEP"),
                 QStringLiteral("--json")});
    EXPECT_EQ(w.kod, 3) << w.bledy.toStdString();
    EXPECT_TRUE(w.json()[QStringLiteral("komunikat")].toString().contains(
        QStringLiteral("Nie można połączyć się z rejestrem")))
        << w.wyjscie.toStdString();
}

// --obiekt never reaches the wrong central unseen: one that says another number gets nothing
// (both numbers named) unless told to go on; one in its download mode from the start says no
// number, and the work goes to the site's line unconfirmed, its version filed under the site.
TEST_P(WierszPolecenRejestr, TheObiektsCentralMustSayItsNumberBeforeAnythingIsSent) {
    qint64 centralaId = 0;
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr()));
        Obiekt o;
        o.kod = QStringLiteral("PIEK-001");
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), teraz()));
        centralaId = dodajCentrale(r, o.id, QStringLiteral("0999"), centrala.sciezkaUrzadzenia());
    }
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.numer = "0127";
    for (const QString& polecenie : {QStringLiteral("stan"), QStringLiteral("nadaj")}) {
        SCOPED_TRACE(polecenie.toStdString());
        QStringList a{polecenie};
        if (polecenie == QStringLiteral("nadaj"))
            a << kwr;
        const Wynik w = uruchom(a + QStringList{QStringLiteral("--obiekt"), QStringLiteral("piek-001"),
                                                QStringLiteral("--json")});
        EXPECT_EQ(w.kod, 3) << w.bledy.toStdString();
        const QString komunikat = w.json()[QStringLiteral("komunikat")].toString();
        EXPECT_TRUE(komunikat.contains(QStringLiteral("centralę nr 0999")) &&
                    komunikat.contains(QStringLiteral("centrala nr 0127")))
            << komunikat.toStdString();
        EXPECT_FALSE(w.json()[QStringLiteral("numer_potwierdzony")].toBool());
    }
    EXPECT_EQ(centrala.zapisaneRamki, 0);
    EXPECT_TRUE(dziennik().isEmpty());
    Wynik w = uruchom({QStringLiteral("stan"), QStringLiteral("--obiekt"), QStringLiteral("PIEK-001"),
                       QStringLiteral("--inna-centrala")});
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_TRUE(w.bledy.contains(QStringLiteral("--inna-centrala"))) << w.bledy.toStdString();

    // In its download mode from the start it says no number: unconfirmed, filed under the site.
    centrala.trybPobierania = true;
    w = uruchom({QStringLiteral("nadaj"), kwr, QStringLiteral("--obiekt"), QStringLiteral("PIEK-001"),
                 QStringLiteral("--json")});
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_FALSE(w.json()[QStringLiteral("numer_potwierdzony")].toBool());
    EXPECT_EQ(w.json()[QStringLiteral("rejestr")].toObject()[QStringLiteral("wersja")].toString(),
              QStringLiteral("zapisana"));
    EXPECT_EQ(centrala.zapisaneRamki, 51);
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    EXPECT_EQ(r.wersje(centralaId)->size(), 1);
}

// A scripted transfer adds its version and journal entry to the register as the windows' do; a
// central the register does not know adds nothing, and a number two sites share is refused
// before anything is sent, with both named.
TEST_P(WierszPolecenRejestr, ATransferAddsItsVersionToTheRegister) {
    qint64 centralaId = 0;
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr()));
        Obiekt o, a, b;
        o.kod = QStringLiteral("APTEKA");
        a.kod = QStringLiteral("SKLEP-A");
        b.kod = QStringLiteral("SKLEP-B");
        for (Obiekt* x : {&o, &a, &b})
            ASSERT_TRUE(r.dodajObiekt(*x, QStringLiteral("jan"), teraz()));
        centralaId = dodajCentrale(r, o.id, QStringLiteral("0127"), QString());
        dodajCentrale(r, a.id, QStringLiteral("0001"), QStringLiteral("5"));
        dodajCentrale(r, b.id, QStringLiteral("0001"), QStringLiteral("6"));
    }
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.numer = "0127";
    pobieranieOdIdentyfikacji();
    Wynik w = uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    const QJsonObject wRejestrze = w.json()[QStringLiteral("rejestr")].toObject();
    EXPECT_EQ(wRejestrze[QStringLiteral("wersja")].toString(), QStringLiteral("zapisana"));
    EXPECT_EQ(wRejestrze[QStringLiteral("obiekt")].toString(), QStringLiteral("APTEKA"));
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    const auto wersje = r.wersje(centralaId, true);
    ASSERT_TRUE(wersje);
    ASSERT_EQ(wersje->size(), 1);
    EXPECT_EQ(wersje->at(0).zrodlo, ZrodloWersji::Nadawanie);
    EXPECT_EQ(r.zdarzenia(centralaId)->size(), 1);
    EXPECT_EQ(KolejkaRejestru(katalog.path()).ile(), 0);

    // A number of two sites, and the line reaches neither's: refused before anything is sent.
    centrala.numer = "0001";
    pobieranieOdIdentyfikacji();
    const int ramek = centrala.zapisaneRamki;
    w = uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia());
    EXPECT_EQ(w.kod, 2) << w.bledy.toStdString();
    EXPECT_TRUE(w.json()[QStringLiteral("komunikat")].toString().contains(QStringLiteral("SKLEP-A, SKLEP-B")))
        << w.wyjscie.toStdString();
    EXPECT_EQ(centrala.zapisaneRamki, ramek);
    // One the register does not know: the transfer as always, nothing added.
    centrala.numer = "0777";
    pobieranieOdIdentyfikacji();
    w = uruchom(QStringList{QStringLiteral("nadaj"), kwr, QStringLiteral("--json")} + linia());
    ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
    EXPECT_EQ(w.json()[QStringLiteral("rejestr")].toObject()[QStringLiteral("wersja")].toString(),
              QStringLiteral("nieznana_centrala"));
}

// A command killed between its transfer and the register's answer leaves its version in the
// outbox; the next command that reaches the register stores it, once.
TEST_P(WierszPolecenRejestr, AVersionOfACommandKilledBeforeTheRegisterAnsweredIsStoredLaterOnce) {
    qint64 centralaId = 0;
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr()));
        Obiekt o;
        o.kod = QStringLiteral("DOM");
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), teraz()));
        centralaId = dodajCentrale(r, o.id, QStringLiteral("0127"), QString());
    }
    // The register a server that takes the connection and says nothing.
    SerwerMilczacy cichy;
    ASSERT_TRUE(cichy.slucha());
    UstawieniaRejestru u = cichy.rejestr();
    ASSERT_TRUE(ZapiszUstawieniaRejestru(plik(QStringLiteral("rejestr.cfg")), u));
    const QString kwr = zapiszKonfiguracje(QStringLiteral("obiekt"));
    centrala.numer = "0127";
    pobieranieOdIdentyfikacji();
    QProcess p;
    QProcessEnvironment srodowisko = QProcessEnvironment::systemEnvironment();
    for (const char* zmienna : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        srodowisko.remove(QString::fromLatin1(zmienna));
    p.setProcessEnvironment(srodowisko);
    p.start(program, QStringList{QStringLiteral("nadaj"), kwr} + linia());
    // Killed once its version waits in the outbox, while the register keeps it waiting.
    const KolejkaRejestru kolejka(katalog.path());
    QDeadlineTimer termin(60000);
    while (kolejka.ile() == 0 && !termin.hasExpired() && p.state() != QProcess::NotRunning)
        QTest::qWait(20);
    ASSERT_EQ(kolejka.ile(), 1) << p.readAllStandardError().toStdString();
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(dziennik().size(), 1); // the transfer itself was journalled

    // The register back: the next command stores what waits, and again adds nothing.
    ASSERT_TRUE(ZapiszUstawieniaRejestru(plik(QStringLiteral("rejestr.cfg")), rejestr()));
    for (int i = 0; i < 2; ++i) {
        const Wynik w = uruchom({QStringLiteral("rejestr"), QStringLiteral("stan"), QStringLiteral("--json")});
        ASSERT_EQ(w.kod, 0) << w.bledy.toStdString();
        EXPECT_EQ(w.json()[QStringLiteral("w_kolejce")].toInt(), 0);
    }
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    const auto wersje = r.wersje(centralaId);
    ASSERT_TRUE(wersje);
    EXPECT_EQ(wersje->size(), 1);
    EXPECT_EQ(r.zdarzenia(centralaId)->size(), 1);
    EXPECT_EQ(kolejka.ile(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bazy, WierszPolecenRejestr,
                         ::testing::Values(RodzajBazy::SQLite, RodzajBazy::PostgreSQL),
                         RejestrTestowy::Nazwa);

// The command line: the program itself, started without a display, against the central's and the
// terminal's emulators on pseudo-terminals. The program runs from a copy of its own in a
// temporary folder (with its data beside it), so its journal and history land there.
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
#include <gtest/gtest.h>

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
        ASSERT_TRUE(centrala.dziala());
    }

    Wynik uruchom(QStringList argumenty, int limitMs = 60000) {
        QProcess p;
        QProcessEnvironment srodowisko = QProcessEnvironment::systemEnvironment();
        // No display of any kind: the command line needs none.
        for (const char* zmienna : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            srodowisko.remove(QString::fromLatin1(zmienna));
        srodowisko.insert(QStringLiteral("HOME"), katalog.filePath(QStringLiteral("dom")));
        srodowisko.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(srodowisko);
        QSignalSpy koniec(&p, &QProcess::finished);
        p.start(program, argumenty);
        // The emulators answer from this thread's event loop while the program runs.
        EXPECT_TRUE(koniec.wait(limitMs)) << argumenty.join(' ').toStdString();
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
                              "Kody wyjścia"})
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
    EXPECT_EQ(w.kod, 0) << w.bledy.toStdString();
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

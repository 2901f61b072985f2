// The serial devices and port numbers of the port window, the device map it writes, and why a
// device does not open, on files and pseudo-terminals made for the test.
#include "link/Urzadzenia.h"
#include "ports/DiagnozaPortu.h"
#include "ports/UrzadzeniaSzeregowe.h"
#include "wspolne/JakoNikt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray tresc(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray("<brak>");
}

bool zapisz(const QString& sciezka, const QByteArray& dane) {
    QDir().mkpath(QFileInfo(sciezka).absolutePath());
    QFile plik(sciezka);
    return plik.open(QIODevice::WriteOnly) && plik.write(dane) == dane.size();
}

// A device tree of the test's own: nodes (plain files stand in for them) and by-id links.
class Urzadzenia : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(katalog.isValid()); }
    QString dev(const QString& nazwa) const {
        return katalog.filePath(QStringLiteral("dev/") + nazwa);
    }
    QString byId(const QString& nazwa) const {
        return katalog.filePath(QStringLiteral("by-id/") + nazwa);
    }
    void wezel(const QString& nazwa) { ASSERT_TRUE(zapisz(dev(nazwa), QByteArray())); }
    void link(const QString& nazwa, const QString& cel) {
        QDir().mkpath(katalog.filePath(QStringLiteral("by-id")));
        ASSERT_TRUE(QFile::link(cel, byId(nazwa)));
    }
    QTemporaryDir katalog;
};

TEST_F(Urzadzenia, TheListShowsEachDeviceWithItsStableNameAndItsPortNumbers) {
    wezel(QStringLiteral("ttyUSB0"));
    wezel(QStringLiteral("ttyS0"));
    wezel(QStringLiteral("pts7"));
    const QString ftdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    link(ftdi, dev(QStringLiteral("ttyUSB0")));
    const QList<OpisPortuSystemu> system = {
        {dev(QStringLiteral("ttyS0")), QString(), QString(), QString(), -1, -1},
        {dev(QStringLiteral("ttyUSB0")), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
         QStringLiteral("A1B2C3"), 0x0403, 0x6001},
    };
    // Port 1 leads to the adapter by its stable name, port 3 by its node as well; port 4 to the
    // emulator's pseudo-terminal, port 5 to an adapter that is not plugged in. Port 9 is not
    // mapped: /dev/ttyS8 is no device of this computer.
    QMap<int, QString> mapa;
    mapa.insert(1, byId(ftdi));
    mapa.insert(3, dev(QStringLiteral("ttyUSB0")));
    mapa.insert(4, dev(QStringLiteral("pts7")));
    mapa.insert(5, dev(QStringLiteral("ttyUSB9")));
    mapa.insert(2, dev(QStringLiteral("ttyS0")));
    const QList<UrzadzenieNaLiscie> lista =
        ListaUrzadzen(system, StaleNazwyUrzadzen(katalog.filePath(QStringLiteral("by-id"))), mapa);

    ASSERT_EQ(lista.size(), 4);
    EXPECT_EQ(lista[0].urzadzenie, dev(QStringLiteral("ttyS0")));
    EXPECT_EQ(lista[0].numery, QList<int>{2});
    EXPECT_TRUE(lista[0].stalaNazwa.isEmpty());
    EXPECT_TRUE(lista[0].usb.isEmpty());
    EXPECT_EQ(lista[1].urzadzenie, dev(QStringLiteral("ttyUSB0")));
    EXPECT_EQ(lista[1].stalaNazwa, byId(ftdi));
    EXPECT_EQ(lista[1].usb, QStringLiteral("0403:6001"));
    EXPECT_EQ(lista[1].producent, QStringLiteral("FTDI"));
    EXPECT_EQ(lista[1].numerSeryjny, QStringLiteral("A1B2C3"));
    EXPECT_EQ(lista[1].numery, (QList<int>{1, 3}));
    EXPECT_FALSE(lista[1].tylkoZMapy);
    EXPECT_EQ(lista[2].urzadzenie, dev(QStringLiteral("pts7")));
    EXPECT_TRUE(lista[2].tylkoZMapy);
    EXPECT_TRUE(lista[2].istnieje);
    EXPECT_EQ(lista[2].numery, QList<int>{4});
    EXPECT_EQ(lista[3].urzadzenie, dev(QStringLiteral("ttyUSB9")));
    EXPECT_FALSE(lista[3].istnieje);

    // What goes into the map: the stable name where there is one.
    EXPECT_EQ(NazwaDoMapy(lista[1]), byId(ftdi));
    EXPECT_EQ(NazwaDoMapy(lista[0]), dev(QStringLiteral("ttyS0")));
    // Without a map the built-in ports keep their numbers.
    const QList<UrzadzenieNaLiscie> bezMapy =
        ListaUrzadzen({{QStringLiteral("/dev/ttyS0"), {}, {}, {}, -1, -1},
                       {QStringLiteral("/dev/ttyS3"), {}, {}, {}, -1, -1}},
                      {}, {});
    ASSERT_EQ(bezMapy.size(), 2);
    EXPECT_EQ(bezMapy[0].numery, QList<int>{1});
    EXPECT_EQ(bezMapy[1].numery, QList<int>{4});
}

TEST(MapaUrzadzen, AnAssignmentKeepsEveryOtherLineAsItWas) {
    struct Przypadek {
        const char* opis;
        QByteArray przed;
        int numer;
        QString urzadzenie;
        QByteArray po;
    };
    const QString ftdi = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    const Przypadek przypadki[] = {
        {"no map yet", {}, 2, QStringLiteral("/dev/ttyUSB0"), "2,\"/dev/ttyUSB0\"\r\n"},
        {"a new number goes last", "1,\"/dev/ttyS0\"\r\n", 3, ftdi,
         "1,\"/dev/ttyS0\"\r\n3,\"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\"\r\n"},
        {"the number's line is replaced where it stands",
         "1,\"/dev/ttyS0\"\r\n2,\"/dev/ttyACM0\"\r\n7,\"/tmp/pty\"\r\n", 2, ftdi,
         "1,\"/dev/ttyS0\"\r\n2,\"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\"\r\n"
         "7,\"/tmp/pty\"\r\n"},
        {"later lines of the number go", "2,\"/a\"\r\n# uwaga\r\n2,\"/b\"\r\n", 2,
         QStringLiteral("/c"), "2,\"/c\"\r\n# uwaga\r\n"},
        {"written by hand, LF and spaces", "1 , /dev/ttyS0\n", 1, QStringLiteral("/dev/ttyS1"),
         "1,\"/dev/ttyS1\"\r\n"},
        {"a line that names another port by hand stays", "4 , /dev/ttyS3\n", 1,
         QStringLiteral("/dev/ttyS1"), "4 , /dev/ttyS3\r\n1,\"/dev/ttyS1\"\r\n"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QByteArray po = MapaZPrzypisaniem(p.przed, p.numer, p.urzadzenie);
        EXPECT_EQ(po, p.po);
        // The map's reader finds the device for the number.
        EXPECT_EQ(MapaUrzadzen(po).value(p.numer), p.urzadzenie);
    }
}

TEST(MapaUrzadzen, TheFilesOnDiskAreWrittenInTheirFormats) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const QString program = katalog.path();
    ASSERT_TRUE(PrzypiszUrzadzenie(program, 3, QStringLiteral("/dev/serial/by-id/usb-X-port0")));
    ASSERT_TRUE(PrzypiszUrzadzenie(program, 1, QStringLiteral("/tmp/diz-pty-a/ttyDIZa")));
    ASSERT_TRUE(ZapiszPlikPortu(SciezkaPlikuPortu(program), QLatin1Char('3')));
    EXPECT_EQ(
        tresc(SciezkaMapyUrzadzen(program)),
        QByteArray("3,\"/dev/serial/by-id/usb-X-port0\"\r\n1,\"/tmp/diz-pty-a/ttyDIZa\"\r\n"));
    EXPECT_EQ(tresc(SciezkaPlikuPortu(program)), QByteArray("\"3\"\r\n"));
    EXPECT_EQ(CzytajPlikPortu(SciezkaPlikuPortu(program)), 3);
    EXPECT_EQ(UrzadzeniePortu(program, 3), QStringLiteral("/dev/serial/by-id/usb-X-port0"));
    EXPECT_EQ(UrzadzeniePortu(program, 2), QStringLiteral("/dev/ttyS1"));
    // Only numbers the port file can hold.
    EXPECT_FALSE(PrzypiszUrzadzenie(program, 10, QStringLiteral("/dev/ttyUSB1")));
    EXPECT_FALSE(PrzypiszUrzadzenie(program, 0, QStringLiteral("/dev/ttyUSB1")));
}

// --- Why a device does not open ------------------------------------------------------------

// A pseudo-terminal of the test: the far end stays with the test, the device is its slave side.
struct Pseudoterminal {
    Pseudoterminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            sciezka = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pseudoterminal() {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString sciezka;
};

SrodowiskoDiagnozy srodowisko(const QString& proc = QStringLiteral("/proc"),
                              const QStringList& blokady = {}) {
    SrodowiskoDiagnozy s;
    s.katalogProc = proc;
    s.wlasnyPid = getpid();
    s.katalogiBlokad = blokady;
    return s;
}

TEST(DiagnozaPortu, AMissingDeviceIsSaidToBeMissing) {
    QTemporaryDir katalog;
    const QString urzadzenie = katalog.filePath(QStringLiteral("ttyUSB0"));
    const DiagnozaPortu d = ZbadajPort(urzadzenie, srodowisko());
    EXPECT_EQ(d.stan, StanPortu::BrakUrzadzenia);
    const std::optional<QString> komunikat = KomunikatBrakuPortu(d);
    ASSERT_TRUE(komunikat.has_value());
    EXPECT_TRUE(komunikat->startsWith(QStringLiteral("Portu %1 nie ma").arg(urzadzenie)));
    EXPECT_TRUE(komunikat->contains(QStringLiteral("Narzędzia → Port szeregowy")));
}

TEST(DiagnozaPortu, AFreeLineOpensAndNeedsNoMessage) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    const DiagnozaPortu d = ZbadajPort(pty.sciezka, srodowisko());
    EXPECT_EQ(d.stan, StanPortu::Dostepny);
    EXPECT_TRUE(d.procesy.isEmpty());
    EXPECT_FALSE(KomunikatBrakuPortu(d).has_value());
    EXPECT_EQ(OpisDiagnozy(d).value(0),
              QStringLiteral("Urządzenie %1 można otworzyć.").arg(pty.sciezka));
}

// Another program holds the line: it is named, whether it shows among the open files of the
// process table or by the lock file serial programs leave.
TEST(DiagnozaPortu, ALineHeldByAnotherProgramNamesIt) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    QProcess trzyma;
    trzyma.setStandardInputFile(pty.sciezka);
    trzyma.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(trzyma.waitForStarted());
    const qint64 pid = trzyma.processId();

    const DiagnozaPortu d = ZbadajPort(pty.sciezka, srodowisko());
    EXPECT_EQ(d.stan, StanPortu::Zajety);
    ASSERT_EQ(d.procesy.size(), 1);
    EXPECT_EQ(d.procesy[0].pid, pid);
    EXPECT_EQ(d.procesy[0].nazwa, QStringLiteral("sleep"));
    const std::optional<QString> komunikat = KomunikatBrakuPortu(d);
    ASSERT_TRUE(komunikat.has_value());
    EXPECT_TRUE(komunikat->startsWith(
        QStringLiteral("Port %1 jest zajęty przez sleep (PID %2).").arg(pty.sciezka).arg(pid)))
        << komunikat->toStdString();
    trzyma.kill();
    trzyma.waitForFinished();

    // The lock file of a program that has the line (the process is alive, the line not open).
    QTemporaryDir blokady;
    QProcess zyje;
    zyje.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(zyje.waitForStarted());
    ASSERT_TRUE(
        zapisz(blokady.filePath(QStringLiteral("LCK..") + QFileInfo(pty.sciezka).fileName()),
               QByteArray::number(zyje.processId()) + "\nminicom\nkomputer\n"));
    const DiagnozaPortu z =
        ZbadajPort(pty.sciezka, srodowisko(QStringLiteral("/proc"), {blokady.path()}));
    EXPECT_EQ(z.stan, StanPortu::Zajety);
    ASSERT_EQ(z.procesy.size(), 1);
    EXPECT_EQ(z.procesy[0].pid, zyje.processId());
    zyje.kill();
    zyje.waitForFinished();
    // A lock left by a program that is gone holds nothing.
    EXPECT_EQ(ZbadajPort(pty.sciezka, srodowisko(QStringLiteral("/proc"), {blokady.path()})).stan,
              StanPortu::Dostepny);
}

// A modem manager that has the line open, or merely runs, is named with what to do.
TEST(DiagnozaPortu, ModemManagerIsNamed) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    QTemporaryDir proc;
    ASSERT_TRUE(zapisz(proc.filePath(QStringLiteral("4242/comm")), "ModemManager\n"));
    QDir().mkpath(proc.filePath(QStringLiteral("4242/fd")));
    ASSERT_TRUE(QFile::link(pty.sciezka, proc.filePath(QStringLiteral("4242/fd/7"))));
    const DiagnozaPortu d = ZbadajPort(pty.sciezka, srodowisko(proc.path()));
    EXPECT_EQ(d.stan, StanPortu::Zajety);
    EXPECT_TRUE(d.modemManager);
    EXPECT_TRUE(
        OpisDiagnozy(d).join('\n').contains(QStringLiteral("sudo systemctl stop ModemManager")));

    QFile::remove(proc.filePath(QStringLiteral("4242/fd/7")));
    const DiagnozaPortu w = ZbadajPort(pty.sciezka, srodowisko(proc.path()));
    EXPECT_EQ(w.stan, StanPortu::Dostepny);
    EXPECT_TRUE(w.modemManager);
    EXPECT_TRUE(OpisDiagnozy(w).join('\n').contains(QStringLiteral("Działa ModemManager")));
}

// What an ordinary user is told of a device of the dialout group. Run as that user: root opens
// anything.
struct WynikUzytkownika {
    int stan = -1;
    QString tekst;
};

WynikUzytkownika diagnozaJako(const QString& urzadzenie, gid_t grupaSesji) {
    const std::optional<QByteArray> dane = JakoNikt(
        [&] {
            const DiagnozaPortu d = ZbadajPort(urzadzenie, srodowisko());
            return QByteArray::number(int(d.stan)) + '\n' + OpisDiagnozy(d).join('\n').toUtf8() +
                   "\n--\n" + KomunikatBrakuPortu(d).value_or(QString()).toUtf8();
        },
        grupaSesji);
    if (!dane)
        return {};
    const int koniec = dane->indexOf('\n');
    return {dane->left(koniec).toInt(), QString::fromUtf8(dane->mid(koniec + 1))};
}

TEST(DiagnozaPortu, NoPermissionNamesTheGroupAndTheCommand) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the device to another group and become nobody";
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    ::chmod(QFile::encodeName(katalog.path()).constData(), 0755);
    struct Przypadek {
        const char* opis;
        gid_t grupaUrzadzenia;
        gid_t grupaSesji;
        QStringList oczekiwane;
    };
    const Przypadek przypadki[] = {
        {"not in the group",
         dialout->gr_gid,
         GrupaNikogo,
         {QStringLiteral("należy do grupy dialout, a użytkownik nobody do niej nie należy"),
          QStringLiteral("sudo usermod -aG dialout nobody"),
          QStringLiteral("zaloguj się ponownie")}},
        // nobody is listed in nogroup (its own group) but this session runs without it.
        {"listed in the group, not logged in again",
         GrupaNikogo,
         1,
         {QStringLiteral("jest już w grupie nogroup"),
          QStringLiteral("Wyloguj się i zaloguj ponownie")}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QString urzadzenie = katalog.filePath(QStringLiteral("ttyUSB0"));
        ASSERT_TRUE(zapisz(urzadzenie, QByteArray()));
        ASSERT_EQ(::chown(QFile::encodeName(urzadzenie).constData(), 0, p.grupaUrzadzenia), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(urzadzenie).constData(), 0660), 0);
        const WynikUzytkownika w = diagnozaJako(urzadzenie, p.grupaSesji);
        EXPECT_EQ(w.stan, int(StanPortu::BrakUprawnien)) << w.tekst.toStdString();
        for (const QString& fragment : p.oczekiwane)
            EXPECT_TRUE(w.tekst.contains(fragment)) << w.tekst.toStdString();
        EXPECT_TRUE(w.tekst.contains(QStringLiteral("Brak dostępu do portu %1: ").arg(urzadzenie)))
            << w.tekst.toStdString();
        QFile::remove(urzadzenie);
    }
}

} // namespace

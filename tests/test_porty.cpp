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
        // Lines that end with CR alone are lines as the reader sees them: none is lost, and the
        // number's own line is the one replaced.
        {"CR alone, the second line's number", "1,\"/a\"\r2,\"/b\"\r", 2, QStringLiteral("/c"),
         "1,\"/a\"\r\n2,\"/c\"\r\n"},
        {"CR alone, the first line's number", "1,\"/a\"\r2,\"/b\"\r", 1, QStringLiteral("/c"),
         "1,\"/c\"\r\n2,\"/b\"\r\n"},
        {"every line end at once, none at the end", "1,\"/a\"\r\n2,\"/b\"\r3,\"/x\"\n\r\n4,\"/d\"",
         3, QStringLiteral("/c"), "1,\"/a\"\r\n2,\"/b\"\r\n3,\"/c\"\r\n\r\n4,\"/d\"\r\n"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QByteArray po = MapaZPrzypisaniem(p.przed, p.numer, p.urzadzenie);
        EXPECT_EQ(po, p.po);
        // The map's reader finds the device for the number, and every other number as before.
        QMap<int, QString> oczekiwana = MapaUrzadzen(p.przed);
        oczekiwana.insert(p.numer, p.urzadzenie);
        EXPECT_EQ(MapaUrzadzen(po), oczekiwana);
    }
}

// A name the map would give back as another name is refused, and the map stays as it was.
TEST(MapaUrzadzen, ANameTheMapCannotHoldIsRefused) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const QByteArray przed = "1,\"/dev/ttyS0\"\r\n";
    struct Przypadek {
        const char* opis;
        QString urzadzenie;
        QString powod; // empty: the name is held
    };
    const Przypadek przypadki[] = {
        {"a plain path", QStringLiteral("/dev/ttyUSB0"), {}},
        {"Polish letters, spaces and a comma inside",
         QStringLiteral("/tmp/źródło, próba/ttyDIZ"),
         {}},
        {"a double quote", QStringLiteral("/tmp/a\"b/ttyDIZ"),
         QStringLiteral("zawiera cudzysłów (\").")},
        {"a line feed", QStringLiteral("/tmp/a\nb"), QStringLiteral("zawiera znak końca wiersza.")},
        {"a carriage return", QStringLiteral("/tmp/a\rb"),
         QStringLiteral("zawiera znak końca wiersza.")},
        {"a leading blank", QStringLiteral(" /dev/ttyUSB0"),
         QStringLiteral("zaczyna się albo kończy odstępem.")},
        {"a trailing tab", QStringLiteral("/dev/ttyUSB0\t"),
         QStringLiteral("zaczyna się albo kończy odstępem.")},
        {"nothing", QString(), QStringLiteral("Nie podano nazwy urządzenia.")},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ASSERT_TRUE(zapisz(SciezkaMapyUrzadzen(katalog.path()), przed));
        const std::optional<QString> powod = NazwaNiePasujeDoMapy(p.urzadzenie);
        EXPECT_EQ(powod.value_or(QString()).endsWith(p.powod) && powod.has_value(),
                  !p.powod.isEmpty())
            << powod.value_or(QString()).toStdString();
        EXPECT_EQ(PrzypiszUrzadzenie(katalog.path(), 2, p.urzadzenie), p.powod.isEmpty());
        if (p.powod.isEmpty()) {
            EXPECT_EQ(UrzadzeniePortu(katalog.path(), 2), p.urzadzenie);
        } else {
            EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())), przed);
            if (!p.urzadzenie.isEmpty()) {
                EXPECT_TRUE(powod->startsWith(QStringLiteral("Nazwy urządzenia %1 nie można "
                                                             "zapisać w pliku UrzadzeniaCOM.cfg: ")
                                                  .arg(p.urzadzenie)));
            }
        }
    }
}

// A map of any length is rewritten whole: a line far past the start is neither lost nor missed.
TEST(MapaUrzadzen, ALongMapIsReadAndRewrittenWhole) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    QByteArray przed;
    while (przed.size() < 100 * 1024)
        przed += "# linia opisu, jakich w pliku bywa wiele\r\n";
    przed += "5,\"/dev/ttyUSB5\"\r\n";
    ASSERT_TRUE(zapisz(SciezkaMapyUrzadzen(katalog.path()), przed));
    EXPECT_EQ(UrzadzeniePortu(katalog.path(), 5), QStringLiteral("/dev/ttyUSB5"));
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 2, QStringLiteral("/dev/ttyACM0")));
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())), przed + "2,\"/dev/ttyACM0\"\r\n");
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 5, QStringLiteral("/dev/ttyUSB1")));
    EXPECT_EQ(UrzadzeniePortu(katalog.path(), 5), QStringLiteral("/dev/ttyUSB1"));
    const QByteArray ostatnia = "5,\"/dev/ttyUSB5\"\r\n";
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())),
              przed.left(przed.size() - ostatnia.size()) +
                  "5,\"/dev/ttyUSB1\"\r\n2,\"/dev/ttyACM0\"\r\n");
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

// Another program holds the line: it is named as it shows among the open files of the process
// table.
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
}

// A process table of the test's own: processes with their names and the files they hold open.
class TabelaProcesow {
public:
    TabelaProcesow() { EXPECT_TRUE(proc.isValid()); }
    void proces(qint64 pid, const QByteArray& nazwa, const QStringList& otwarte = {}) {
        const QString katalog = proc.filePath(QString::number(pid));
        EXPECT_TRUE(zapisz(katalog + QStringLiteral("/comm"), nazwa + '\n'));
        QDir().mkpath(katalog + QStringLiteral("/fd"));
        int fd = 3;
        for (const QString& plik : otwarte)
            EXPECT_TRUE(QFile::link(plik, katalog + QStringLiteral("/fd/%1").arg(fd++)));
    }
    QString sciezka() const { return proc.path(); }
    QTemporaryDir proc;
};

// The lock files serial programs leave count only while the process named in them holds the
// line: anyone may write one, and a number outlives its process. Qt's own lock names the path
// below /dev (LCK..pts_3 for /dev/pts/3, LCK..serial_by-id_... for a stable name).
TEST(DiagnozaPortu, ALockFileCountsOnlyWhileItsProcessHoldsTheLine) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    ASSERT_TRUE(pty.sciezka.startsWith(QStringLiteral("/dev/pts/")));
    const QString nazwaQt = pty.sciezka.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    TabelaProcesow tabela;
    tabela.proces(4242, "picocom", {pty.sciezka});
    tabela.proces(4343, "<b>obcy</b>", {QStringLiteral("/dev/null")});
    struct Przypadek {
        const char* opis;
        QString nazwa;
        QByteArray tresc;
        QList<qint64> trzymajace;
    };
    const Przypadek przypadki[] = {
        {"Qt's name, its process holds the line", nazwaQt, "4242\nprogram\nkomputer\n", {4242}},
        {"the device's own name", QFileInfo(pty.sciezka).fileName(), "      4242\n", {4242}},
        {"a process that does not hold the line", nazwaQt, "4343\n", {}},
        {"a process that is gone", nazwaQt, "99999\n", {}},
        {"this program's own", nazwaQt, QByteArray::number(getpid()) + '\n', {}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QTemporaryDir blokady;
        ASSERT_TRUE(zapisz(blokady.filePath(QStringLiteral("LCK..") + p.nazwa), p.tresc));
        SrodowiskoDiagnozy s = srodowisko(tabela.sciezka(), {blokady.path()});
        // The look through the whole table is cut at once: only the lock can name the holder.
        s.czasPrzegladuMs = 0;
        const DiagnozaPortu d = ZbadajPort(pty.sciezka, s);
        QList<qint64> trzymajace;
        for (const ProcesPortu& proces : d.procesy)
            trzymajace << proces.pid;
        EXPECT_EQ(trzymajace, p.trzymajace);
        EXPECT_EQ(d.stan, p.trzymajace.isEmpty() ? StanPortu::Dostepny : StanPortu::Zajety);
        if (!p.trzymajace.isEmpty()) {
            EXPECT_EQ(d.procesy[0].nazwa, QStringLiteral("picocom"));
        }
    }
}

// The names a lock file of the device may have: uucp's (the device's own name) and Qt's (the
// path below /dev with underscores), for the name used and for the node it leads to.
TEST(DiagnozaPortu, LockFileNames) {
    EXPECT_EQ(NazwyPlikowBlokady(QStringLiteral("/dev/serial/by-id/usb-FTDI_X-if00-port0"),
                                 QStringLiteral("/dev/ttyUSB0")),
              (QStringList{QStringLiteral("usb-FTDI_X-if00-port0"),
                           QStringLiteral("serial_by-id_usb-FTDI_X-if00-port0"),
                           QStringLiteral("ttyUSB0")}));
    EXPECT_EQ(NazwyPlikowBlokady(QStringLiteral("/dev/pts/3"), QStringLiteral("/dev/pts/3")),
              (QStringList{QStringLiteral("3"), QStringLiteral("pts_3")}));
    EXPECT_EQ(NazwyPlikowBlokady(QStringLiteral("/tmp/diz/ttyDIZa"), QString()),
              (QStringList{QStringLiteral("ttyDIZa"), QStringLiteral("_tmp_diz_ttyDIZa")}));
}

// The look through every process's open files is bounded in time, and a look cut short says so.
TEST(DiagnozaPortu, ALookCutShortSaysSo) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    TabelaProcesow tabela;
    tabela.proces(4242, "picocom", {QStringLiteral("/dev/null"), pty.sciezka});
    SrodowiskoDiagnozy s = srodowisko(tabela.sciezka());
    const DiagnozaPortu cala = ZbadajPort(pty.sciezka, s);
    EXPECT_FALSE(cala.przegladNiepelny);
    ASSERT_EQ(cala.procesy.size(), 1);
    EXPECT_EQ(cala.procesy[0].pid, 4242);
    EXPECT_FALSE(OpisDiagnozy(cala).join('\n').contains(QStringLiteral("przerwano")));

    s.czasPrzegladuMs = 0;
    const DiagnozaPortu przerwana = ZbadajPort(pty.sciezka, s);
    EXPECT_TRUE(przerwana.przegladNiepelny);
    EXPECT_TRUE(przerwana.procesy.isEmpty());
    EXPECT_TRUE(OpisDiagnozy(przerwana).join('\n').contains(
        QStringLiteral("Przegląd plików otwartych przez inne programy "
                       "przerwano, bo trwał za długo")))
        << OpisDiagnozy(przerwana).join('\n').toStdString();
}

// A modem manager that has the line open is named with what to do; one that merely runs is
// mentioned only where the line did not open for a reason it could be behind.
TEST(DiagnozaPortu, ModemManagerIsNamed) {
    Pseudoterminal pty;
    ASSERT_FALSE(pty.sciezka.isEmpty());
    TabelaProcesow tabela;
    tabela.proces(4242, "ModemManager", {pty.sciezka});
    const DiagnozaPortu d = ZbadajPort(pty.sciezka, srodowisko(tabela.sciezka()));
    EXPECT_EQ(d.stan, StanPortu::Zajety);
    EXPECT_TRUE(OpisDiagnozy(d).join('\n').startsWith(
        QStringLiteral("Port %1 jest zajęty przez ModemManager").arg(pty.sciezka)));
    EXPECT_TRUE(
        OpisDiagnozy(d).join('\n').contains(QStringLiteral("sudo systemctl stop ModemManager")));

    // It runs, holding nothing, and the line opens: nothing to say of it.
    QFile::remove(tabela.proc.filePath(QStringLiteral("4242/fd/3")));
    const DiagnozaPortu w = ZbadajPort(pty.sciezka, srodowisko(tabela.sciezka()));
    EXPECT_EQ(w.stan, StanPortu::Dostepny);
    EXPECT_FALSE(OpisDiagnozy(w).join('\n').contains(QStringLiteral("ModemManager")));

    struct Przypadek {
        StanPortu stan;
        bool otwiera;
        bool modemManager;
        bool wskazowka;
    };
    const Przypadek przypadki[] = {
        {StanPortu::Zajety, false, true, true},
        {StanPortu::Niedostepny, false, true, true},
        {StanPortu::Zajety, false, false, false},
        {StanPortu::Zajety, true, true, false},
        {StanPortu::Dostepny, true, true, false},
        {StanPortu::BrakUrzadzenia, false, true, false},
        {StanPortu::BrakUprawnien, false, true, false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(int(p.stan));
        SCOPED_TRACE(p.otwiera);
        DiagnozaPortu opis;
        opis.urzadzenie = QStringLiteral("/dev/ttyUSB0");
        opis.stan = p.stan;
        opis.otwiera = p.otwiera;
        opis.modemManager = p.modemManager;
        EXPECT_EQ(OpisDiagnozy(opis).join('\n').contains(QStringLiteral("Działa ModemManager")),
                  p.wskazowka);
    }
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

// Joining a group is offered only where that group may read and write the device, and never
// root's; otherwise the device's permissions must change, and they are shown as ls -l shows them.
TEST(DiagnozaPortu, NoPermissionNamesTheGroupAndTheCommand) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the device to another group and become nobody";
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    const gid_t grupaDialout = dialout->gr_gid;
    const group* tty = getgrnam("tty");
    ASSERT_NE(tty, nullptr);
    const gid_t grupaTty = tty->gr_gid;
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    ::chmod(QFile::encodeName(katalog.path()).constData(), 0755);
    const QString zwykle = katalog.filePath(QStringLiteral("ttyUSB0"));
    // A folder nobody may not look into: the device's permissions cannot be read either.
    const QString zamkniete = katalog.filePath(QStringLiteral("zamkniety/ttyUSB1"));
    const QString nieDolaczaj = QStringLiteral("sudo usermod");
    struct Przypadek {
        const char* opis;
        QString urzadzenie;
        gid_t grupaUrzadzenia;
        mode_t tryb;
        gid_t grupaSesji;
        QStringList oczekiwane;
        QStringList nieoczekiwane;
    };
    const Przypadek przypadki[] = {
        {"not in the group",
         zwykle,
         grupaDialout,
         0660,
         GrupaNikogo,
         {QStringLiteral("należy do grupy dialout, a użytkownik nobody do niej nie należy"),
          QStringLiteral("sudo usermod -aG dialout nobody"),
          QStringLiteral("zaloguj się ponownie")},
         {}},
        // nobody is listed in nogroup (its own group) but this session runs without it.
        {"listed in the group, not logged in again",
         zwykle,
         GrupaNikogo,
         0660,
         1,
         {QStringLiteral("jest już w grupie nogroup"),
          QStringLiteral("Wyloguj się i zaloguj ponownie")},
         {nieDolaczaj}},
        {"root's own device",
         zwykle,
         0,
         0600,
         GrupaNikogo,
         {QStringLiteral("jego grupa (root) nie ma prawa go odczytywać i zapisywać"),
          QStringLiteral("Trzeba zmienić uprawnienia urządzenia (na przykład regułą udev"),
          QStringLiteral("Jego uprawnienia (ls -l '%1'):").arg(zwykle),
          QStringLiteral("    -rw------- root root %1").arg(zwykle)},
         {nieDolaczaj}},
        {"root's group may open it, and is no group to join",
         zwykle,
         0,
         0660,
         GrupaNikogo,
         {QStringLiteral("urządzenie należy do grupy root, do której nie należy się dołączać"),
          QStringLiteral("    -rw-rw---- root root %1").arg(zwykle)},
         {nieDolaczaj}},
        {"a console's port: tty may only write",
         zwykle,
         grupaTty,
         0620,
         GrupaNikogo,
         {QStringLiteral("jego grupa (tty) nie ma prawa"),
          QStringLiteral("    -rw--w---- root tty %1").arg(zwykle)},
         {nieDolaczaj}},
        {"the group may only read",
         zwykle,
         grupaDialout,
         0640,
         GrupaNikogo,
         {QStringLiteral("jego grupa (dialout) nie ma prawa")},
         {nieDolaczaj}},
        {"permissions that cannot be read",
         zamkniete,
         grupaDialout,
         0660,
         GrupaNikogo,
         {QStringLiteral("nie udało się odczytać jego uprawnień (Permission denied)"),
          QStringLiteral("ls -ld '%1'").arg(QFileInfo(zamkniete).absolutePath())},
         {nieDolaczaj, QStringLiteral("grupa  ")}},
    };
    QDir().mkpath(QFileInfo(zamkniete).absolutePath());
    ::chmod(QFile::encodeName(QFileInfo(zamkniete).absolutePath()).constData(), 0700);
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QByteArray sciezka = QFile::encodeName(p.urzadzenie);
        ASSERT_TRUE(zapisz(p.urzadzenie, QByteArray()));
        ASSERT_EQ(::chown(sciezka.constData(), 0, p.grupaUrzadzenia), 0);
        ASSERT_EQ(::chmod(sciezka.constData(), p.tryb), 0);
        const WynikUzytkownika w = diagnozaJako(p.urzadzenie, p.grupaSesji);
        EXPECT_EQ(w.stan, int(StanPortu::BrakUprawnien)) << w.tekst.toStdString();
        for (const QString& fragment : p.oczekiwane)
            EXPECT_TRUE(w.tekst.contains(fragment)) << w.tekst.toStdString();
        for (const QString& fragment : p.nieoczekiwane)
            EXPECT_FALSE(w.tekst.contains(fragment)) << w.tekst.toStdString();
        EXPECT_TRUE(
            w.tekst.contains(QStringLiteral("Brak dostępu do portu %1: ").arg(p.urzadzenie)))
            << w.tekst.toStdString();
        QFile::remove(p.urzadzenie);
    }
}

} // namespace

// The port window: it lists the devices (the emulator's pseudo-terminal among them, by the device
// map), gives a device a port number, writes the map and the port file in their formats and opens
// the line anew through the whole configurator, with no restart: the engine opens it on its own
// thread while the window stays live.
#include "editor/FKonfiguracja.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "link/Urzadzenia.h"
#include "ports/OknoPortow.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "wspolne/Bramka.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/SrodowiskoTestowe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray tresc(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray("<brak>");
}

QString komorka(QTableWidget* t, int wiersz, int kolumna) {
    const QTableWidgetItem* k = t->item(wiersz, kolumna);
    return k ? k->text() : QString();
}

// The row that lists the device, -1 when none does.
int wiersz(QTableWidget* t, const QString& urzadzenie) {
    for (int w = 0; w < t->rowCount(); ++w)
        if (komorka(t, w, 0) == urzadzenie)
            return w;
    return -1;
}

void kliknijWiersz(QTableWidget* t, int w) {
    const QRect r = t->visualRect(t->model()->index(w, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

// A diagnosis that finds every device held by one process.
std::function<DiagnozaPortu(const QString&)> zajetyPrzez(int pid, const QString& nazwa) {
    return [pid, nazwa](const QString& u) {
        DiagnozaPortu d;
        d.urzadzenie = u;
        d.stan = StanPortu::Zajety;
        d.procesy = {{pid, nazwa}};
        return d;
    };
}

class OknoPortowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        adapter = katalog.filePath(QStringLiteral("ttyUSB0"));
        QFile plik(adapter);
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    }

    OknoPortow::Zaleznosci zaleznosci() {
        OknoPortow::Zaleznosci z;
        z.katalogProgramu = katalog.path();
        z.portySystemu = [this] {
            return QList<OpisPortuSystemu>{{adapter, QStringLiteral("FT232R USB UART"),
                                            QStringLiteral("FTDI"), QStringLiteral("A1B2C3"),
                                            0x0403, 0x6001}};
        };
        z.staleNazwy = [] { return QMap<QString, QString>(); };
        z.polacz = [this](int numer) {
            polaczenia << numer;
            return polaczZgoda;
        };
        return z;
    }

    QTemporaryDir katalog;
    QString adapter;
    DialogiTestowe dialogi;
    QList<int> polaczenia;
    bool polaczZgoda = true;
};

TEST_F(OknoPortowTest, ListsTheDevicesAndGivesOneAPortNumber) {
    EmulatorCentrali centrala;
    ASSERT_TRUE(centrala.dziala());
    // The emulator reached through the map, as the README shows.
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 1, centrala.sciezkaUrzadzenia()));
    ASSERT_TRUE(ZapiszPlikPortu(SciezkaPlikuPortu(katalog.path()), QLatin1Char('1')));
    OknoPortow okno(zaleznosci(), dialogi);
    okno.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&okno));

    EXPECT_EQ(okno.PortWUzyciu->text(),
              QStringLiteral("Program używa portu nr 1: ") + centrala.sciezkaUrzadzenia());
    const int usb = wiersz(okno.ListaUrzadzen, adapter);
    const int emulator = wiersz(okno.ListaUrzadzen, centrala.sciezkaUrzadzenia());
    ASSERT_GE(usb, 0);
    ASSERT_GE(emulator, 0);
    EXPECT_EQ(komorka(okno.ListaUrzadzen, usb, 5), QStringLiteral("0403:6001"));
    EXPECT_EQ(komorka(okno.ListaUrzadzen, usb, 3), QStringLiteral("FTDI"));
    EXPECT_EQ(komorka(okno.ListaUrzadzen, emulator, 6), QStringLiteral("1"));
    EXPECT_EQ(komorka(okno.ListaUrzadzen, emulator, 2),
              QStringLiteral("(z pliku UrzadzeniaCOM.cfg)"));
    EXPECT_EQ(komorka(okno.NumeryPortow, 0, 0), QStringLiteral("1 (w użyciu)"));
    EXPECT_EQ(komorka(okno.NumeryPortow, 0, 1), centrala.sciezkaUrzadzenia());
    EXPECT_EQ(komorka(okno.NumeryPortow, 1, 1), QStringLiteral("/dev/ttyS1"));
    EXPECT_FALSE(okno.Przypisz->isEnabled());

    // The emulator's line is free: it opens, when the user asks.
    kliknijWiersz(okno.ListaUrzadzen, emulator);
    QTest::mouseClick(okno.Sprawdz, Qt::LeftButton);
    EXPECT_EQ(okno.Stan->text(),
              QStringLiteral("Urządzenie %1 można otworzyć.").arg(centrala.sciezkaUrzadzenia()));
    EXPECT_EQ(okno.Numer->value(), 1);

    // The adapter gets port 3 and becomes the port in use.
    kliknijWiersz(okno.ListaUrzadzen, usb);
    ASSERT_TRUE(okno.Przypisz->isEnabled());
    okno.Numer->setValue(3);
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())),
              QByteArray("1,\"") + centrala.sciezkaUrzadzenia().toLocal8Bit() + "\"\r\n3,\"" +
                  adapter.toLocal8Bit() + "\"\r\n");
    EXPECT_EQ(tresc(SciezkaPlikuPortu(katalog.path())), QByteArray("\"3\"\r\n"));
    EXPECT_EQ(polaczenia, QList<int>{3});
    EXPECT_EQ(okno.PortWUzyciu->text(), QStringLiteral("Program używa portu nr 3: ") + adapter);
    EXPECT_EQ(komorka(okno.ListaUrzadzen, wiersz(okno.ListaUrzadzen, adapter), 6),
              QStringLiteral("3"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());

    // While a transfer holds the line the files are written and the user is told to come back.
    polaczZgoda = false;
    okno.Numer->setValue(4);
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(tresc(SciezkaPlikuPortu(katalog.path())), QByteArray("\"4\"\r\n"));
    EXPECT_TRUE(okno.Stan->text().contains(QStringLiteral("trwa wymiana z centralą")))
        << okno.Stan->text().toStdString();
}

TEST_F(OknoPortowTest, ADeviceThatDoesNotOpenIsExplained) {
    auto z = zaleznosci();
    z.zbadaj = zajetyPrzez(1234, QStringLiteral("minicom"));
    OknoPortow okno(z, dialogi);
    okno.show();
    kliknijWiersz(okno.ListaUrzadzen, wiersz(okno.ListaUrzadzen, adapter));
    QTest::mouseClick(okno.Sprawdz, Qt::LeftButton);
    EXPECT_TRUE(okno.Stan->text().startsWith(
        QStringLiteral("Port %1 jest zajęty przez minicom (PID 1234).").arg(adapter)))
        << okno.Stan->text().toStdString();
    // The line the program itself holds is not opened again to be looked at.
    z.otwarte = [this] { return adapter; };
    OknoPortow drugie(z, dialogi);
    drugie.show();
    kliknijWiersz(drugie.ListaUrzadzen, wiersz(drugie.ListaUrzadzen, adapter));
    EXPECT_TRUE(drugie.Stan->text().startsWith(QStringLiteral("Program ma to urządzenie otwarte")));
    QTest::mouseClick(drugie.Sprawdz, Qt::LeftButton);
    EXPECT_TRUE(drugie.Stan->text().startsWith(QStringLiteral("Program ma to urządzenie otwarte")));
}

// Selecting a device opens nothing (opening toggles DTR, and that resets some devices): it shows
// what the device's node tells. "Sprawdź" opens it.
TEST_F(OknoPortowTest, ADeviceIsOpenedOnlyWhenTheUserAsks) {
    auto z = zaleznosci();
    int badania = 0;
    z.zbadaj = [&badania](const QString& u) {
        ++badania;
        DiagnozaPortu d;
        d.urzadzenie = u;
        d.otwiera = true;
        return d;
    };
    OknoPortow okno(z, dialogi);
    okno.show();
    kliknijWiersz(okno.ListaUrzadzen, wiersz(okno.ListaUrzadzen, adapter));
    okno.odswiez();
    EXPECT_EQ(badania, 0);
    EXPECT_TRUE(okno.Stan->text().startsWith(QStringLiteral("Urządzenie %1: -rw").arg(adapter)))
        << okno.Stan->text().toStdString();
    EXPECT_TRUE(okno.Stan->text().contains(QStringLiteral("\"Sprawdź\" otworzy je na chwilę")));
    QTest::mouseClick(okno.Sprawdz, Qt::LeftButton);
    EXPECT_EQ(badania, 1);
    EXPECT_EQ(okno.Stan->text(), QStringLiteral("Urządzenie %1 można otworzyć.").arg(adapter));
}

// The header names the device the program really has open, and says when the device a number
// leads to is not there.
TEST_F(OknoPortowTest, TheHeaderSaysWhatIsOpenAndWhatIsMissing) {
    const QString stary = katalog.filePath(QStringLiteral("ttyACM0"));
    ASSERT_TRUE(QFile(stary).open(QIODevice::WriteOnly));
    const QString brak = katalog.filePath(QStringLiteral("ttyUSB7"));
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 1, stary));
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 2, brak));
    auto z = zaleznosci();
    int numer = 1;
    QString otwarte = stary;
    z.numerWUzyciu = [&numer] { return numer; };
    z.otwarte = [&otwarte] { return otwarte; };
    polaczZgoda = false; // a transfer holds the line
    OknoPortow okno(z, dialogi);
    okno.show();
    EXPECT_EQ(okno.PortWUzyciu->text(), QStringLiteral("Program używa portu nr 1: ") + stary);

    // The number is given to the adapter while the old device is still open.
    kliknijWiersz(okno.ListaUrzadzen, wiersz(okno.ListaUrzadzen, adapter));
    okno.Numer->setValue(1);
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(UrzadzeniePortu(katalog.path(), 1), adapter);
    EXPECT_EQ(okno.PortWUzyciu->text(),
              QStringLiteral("Program używa portu nr 1: %1\nPort nr 1 prowadzi już do %2; zostanie "
                             "ono otwarte przy następnym połączeniu.")
                  .arg(stary, adapter));

    struct Przypadek {
        const char* opis;
        int numer;
        QString otwarte;
        QString naglowek;
    };
    const Przypadek przypadki[] = {
        {"the number's device is open", 1, adapter,
         QStringLiteral("Program używa portu nr 1: ") + adapter},
        {"closed", 1, QString(),
         QStringLiteral("Program używa portu nr 1: %1 (teraz nie jest otwarte)").arg(adapter)},
        {"the number leads to no device", 2, QString(),
         QStringLiteral("Program używa portu nr 2: %1 (tego urządzenia nie ma w systemie)")
             .arg(brak)},
        {"another device open, the number's missing", 2, stary,
         QStringLiteral("Program używa portu nr 2: %1\nPort nr 2 prowadzi już do %2 (tego "
                        "urządzenia nie ma w systemie); zostanie ono otwarte przy następnym "
                        "połączeniu.")
             .arg(stary, brak)},
        {"no number", 0, QString(), QStringLiteral("Program nie ma jeszcze wybranego portu.")},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        numer = p.numer;
        otwarte = p.otwarte;
        okno.odswiez();
        EXPECT_EQ(okno.PortWUzyciu->text(), p.naglowek);
    }
}

// What was said of a device goes with the device.
TEST_F(OknoPortowTest, TheStatusOfAVanishedDeviceGoesWithIt) {
    auto z = zaleznosci();
    bool podlaczony = true;
    z.portySystemu = [this, &podlaczony] {
        QList<OpisPortuSystemu> porty;
        if (podlaczony)
            porty << OpisPortuSystemu{adapter, QStringLiteral("FT232R USB UART"), {}, {}, -1, -1};
        return porty;
    };
    OknoPortow okno(z, dialogi);
    okno.show();
    kliknijWiersz(okno.ListaUrzadzen, wiersz(okno.ListaUrzadzen, adapter));
    ASSERT_TRUE(okno.Stan->text().contains(adapter));
    podlaczony = false;
    okno.odswiez();
    EXPECT_EQ(wiersz(okno.ListaUrzadzen, adapter), -1);
    EXPECT_FALSE(okno.Stan->text().contains(adapter)) << okno.Stan->text().toStdString();
    EXPECT_TRUE(okno.Stan->text().startsWith(QStringLiteral("Wybierz urządzenie z listy")));
    EXPECT_FALSE(okno.Przypisz->isEnabled());
    EXPECT_FALSE(okno.Sprawdz->isEnabled());
}

// A device the system does not list is typed in by its path, listed, and given a number; a name
// the device map could not give back is refused with a message, and the map stays as it was.
TEST_F(OknoPortowTest, ATypedPathIsListedAndNamesTheMapCannotHoldAreRefused) {
    OknoPortow okno(zaleznosci(), dialogi);
    okno.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&okno));
    const QString pty = katalog.filePath(QStringLiteral("pts/5"));

    QTest::keyClicks(okno.Sciezka, QStringLiteral("pts/5"));
    QTest::keyClick(okno.Sciezka, Qt::Key_Return);
    EXPECT_EQ(wiersz(okno.ListaUrzadzen, QStringLiteral("pts/5")), -1);
    EXPECT_TRUE(okno.Stan->text().startsWith(QStringLiteral("Ścieżka urządzenia musi być pełna")));

    okno.Sciezka->clear();
    QTest::keyClicks(okno.Sciezka, pty);
    QTest::keyClick(okno.Sciezka, Qt::Key_Return);
    const int w = wiersz(okno.ListaUrzadzen, pty);
    ASSERT_GE(w, 0);
    EXPECT_EQ(okno.ListaUrzadzen->currentRow(), w);
    EXPECT_EQ(komorka(okno.ListaUrzadzen, w, 2),
              QStringLiteral("(wpisane; takiego urządzenia nie ma)"));
    EXPECT_EQ(okno.Stan->text(), QStringLiteral("Urządzenia %1 nie ma w systemie.").arg(pty));
    okno.Numer->setValue(5);
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())),
              QByteArray("5,\"") + pty.toLocal8Bit() + "\"\r\n");
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    // Typed again, it is the same row.
    QTest::mouseClick(okno.Dodaj, Qt::LeftButton);
    EXPECT_EQ(okno.ListaUrzadzen->rowCount(), 2);

    const QString zCudzyslowem = katalog.filePath(QStringLiteral("a\"b"));
    okno.Sciezka->setText(zCudzyslowem);
    QTest::mouseClick(okno.Dodaj, Qt::LeftButton);
    ASSERT_EQ(wiersz(okno.ListaUrzadzen, zCudzyslowem), okno.ListaUrzadzen->currentRow());
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nazwy urządzenia %1 nie można zapisać w pliku "
                                         "UrzadzeniaCOM.cfg: zawiera cudzysłów (\").")
                              .arg(zCudzyslowem)});
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())),
              QByteArray("5,\"") + pty.toLocal8Bit() + "\"\r\n");
    EXPECT_EQ(polaczenia, QList<int>{5});
}

// A network address typed in is listed, written into the map as it is, and checked by a
// connection made off the window's thread (the window stays live meanwhile).
TEST_F(OknoPortowTest, ANetworkAddressIsListedMappedAndCheckedByConnecting) {
    std::atomic<bool> zwolnij{false};
    auto z = zaleznosci();
    z.zbadajAdres = [&](const QString& adres) {
        while (!zwolnij)
            QThread::msleep(5);
        return QStringList{QStringLiteral("Połączenie z %1 udało się.").arg(adres)};
    };
    OknoPortow okno(z, dialogi);
    okno.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&okno));
    okno.Sciezka->setText(QStringLiteral("tcp://centrala.lan"));
    QTest::mouseClick(okno.Dodaj, Qt::LeftButton);
    EXPECT_TRUE(okno.Stan->text().startsWith(QStringLiteral("Niepoprawny adres sieciowy")));
    EXPECT_EQ(wiersz(okno.ListaUrzadzen, QStringLiteral("tcp://centrala.lan")), -1);

    const QString adres = QStringLiteral("rfc2217://centrala.lan:3001?zapas=500");
    okno.Sciezka->setText(adres);
    QTest::mouseClick(okno.Dodaj, Qt::LeftButton);
    const int w = wiersz(okno.ListaUrzadzen, adres);
    ASSERT_GE(w, 0);
    EXPECT_EQ(komorka(okno.ListaUrzadzen, w, 2), QStringLiteral("(wpisane)"));
    EXPECT_TRUE(okno.Stan->text().contains(QStringLiteral("telnet RFC 2217")));
    EXPECT_TRUE(okno.Stan->text().contains(QStringLiteral("500 ms")));
    QTest::mouseClick(okno.Sprawdz, Qt::LeftButton);
    EXPECT_EQ(okno.Stan->text(), QStringLiteral("Łączenie z %1…").arg(adres));
    EXPECT_FALSE(okno.Sprawdz->isEnabled());
    zwolnij = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return okno.Stan->text() == QStringLiteral("Połączenie z %1 udało się.").arg(adres); },
        5000));
    EXPECT_TRUE(okno.Sprawdz->isEnabled());
    okno.Numer->setValue(4);
    QTest::mouseClick(okno.Przypisz, Qt::LeftButton);
    EXPECT_EQ(tresc(SciezkaMapyUrzadzen(katalog.path())),
              QByteArray("4,\"") + adres.toUtf8() + "\"\r\n");
    EXPECT_EQ(polaczenia, QList<int>{4});
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
}

// Names from outside (of devices, and the programs that hold them) are shown as they are, never
// read as markup.
TEST_F(OknoPortowTest, NamesFromOutsideAreShownAsPlainText) {
    const QString dziwne = katalog.filePath(QStringLiteral("<u>ttyUSB1"));
    ASSERT_TRUE(QFile(dziwne).open(QIODevice::WriteOnly));
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 1, dziwne));
    auto z = zaleznosci();
    z.numerWUzyciu = [] { return 1; };
    z.zbadaj = zajetyPrzez(77, QStringLiteral("<b>minicom</b>"));
    OknoPortow okno(z, dialogi);
    okno.show();
    EXPECT_EQ(okno.PortWUzyciu->textFormat(), Qt::PlainText);
    EXPECT_EQ(okno.PortWUzyciu->text(), QStringLiteral("Program używa portu nr 1: ") + dziwne);
    const int w = wiersz(okno.ListaUrzadzen, dziwne);
    ASSERT_GE(w, 0);
    EXPECT_FALSE(okno.ListaUrzadzen->item(w, 0)->toolTip().contains(QStringLiteral("<u>")));
    EXPECT_TRUE(okno.ListaUrzadzen->item(w, 0)->toolTip().contains(QStringLiteral("&lt;u&gt;")));
    kliknijWiersz(okno.ListaUrzadzen, w);
    QTest::mouseClick(okno.Sprawdz, Qt::LeftButton);
    EXPECT_EQ(okno.Stan->textFormat(), Qt::PlainText);
    EXPECT_TRUE(okno.Stan->text().startsWith(
        QStringLiteral("Port %1 jest zajęty przez <b>minicom</b> (PID 77).").arg(dziwne)));
}

// The whole configurator: the tools menu opens the window; a new port is used at once, as after
// start-up (the central identified, the first poll).
class OknoPortowAplikacjaTest : public OknoPortowTest {
protected:
    void SetUp() override {
        OknoPortowTest::SetUp();
        petlePrzed = PetleWWatkuGlownym();
    }
    void TearDown() override {
        // Opening a line anew never waited for the central on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    void uruchom() {
        Srodowisko s = SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar, [this] {
            auto p = std::make_unique<PortPamieciowy>();
            port = p.get();
            p->naZapis = [this](const QByteArray& d) { odpowiedz(d); };
            return p;
        });
        s.portyOknaPortow = [this](ZaleznosciOknaPortow& z) {
            z.portySystemu = zaleznosci().portySystemu;
            z.staleNazwy = zaleznosci().staleNazwy;
            z.zbadaj = [this](const QString& u) {
                badania << u;
                return ZbadajPort(u, SrodowiskoTegoProgramu());
            };
        };
        // The test polls when it chooses.
        s.pytanieCoSekunde = false;
        a = std::make_unique<Aplikacja>(s);
        a->Main();
        czekaj();
        ASSERT_TRUE(a->uruchomiona());
    }
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(*a->silnik())); }

    // On the engine's thread.
    void odpowiedz(const QByteArray& ramka) {
        if (port->ostatnieUrzadzenie != adapter)
            return; // only the adapter has a central behind it
        const quint8 kod = ramka.size() > 1 ? quint8(ramka[1]) : 0;
        if (naRamke)
            naRamke(kod);
        if (ramka == RamkaRozkazu(RozkazPytanie, 0))
            port->nadaj(QByteArray() + char(255) + char(34) + char(255) +
                        char(pobieranie ? 64 : 32));
        else if (ramka == RamkaRozkazu(RozkazNumerCentrali, 0))
            port->nadaj(QByteArray("\xff"
                                   "0321"
                                   "\x24\x00",
                                   7));
        else if (ramka.startsWith(char(255)) && kod >= RozkazParametry && kod <= RozkazGrupy)
            port->nadaj(QByteArray() + char(255) + char(kod)); // a download frame taken
    }

    ZegarTestowy zegar;
    PortPamieciowy* port = nullptr;
    std::unique_ptr<Aplikacja> a;
    std::atomic<bool> pobieranie{false};
    std::function<void(quint8)> naRamke; // on the engine's thread
    int petlePrzed = 0;
    QStringList badania; // devices the window opened to look at them
};

TEST_F(OknoPortowAplikacjaTest, ANewPortIsUsedAtOnce) {
    uruchom();
    ASSERT_EQ(dialogi.komunikaty, QStringList{KomunikatBrakuUrzadzeniaZPokazem});
    ASSERT_TRUE(a->silnik()->stan().brakPolaczenia);
    QStringList menu;
    for (QAction* akcja : a->kwr()->MenuNarzedzia->actions())
        menu << akcja->text();
    EXPECT_EQ(
        menu,
        (QStringList{QStringLiteral("Port &szeregowy…"), QString(),
                     QStringLiteral("Porównaj z &centralą"), QStringLiteral("Porównaj z &plikiem…"),
                     QStringLiteral("&Dziennik"), QString(), QStringLiteral("Podgląd &raportu…"),
                     QStringLiteral("Raport do pliku PD&F…"), QString(),
                     QStringLiteral("Centrala p&okazowa…"), QStringLiteral("Podgląd &łącza…")}));
    a->kwr()->MenuPortSzeregowy->trigger();
    auto* okno = a->kwr()->findChild<OknoPortow*>();
    ASSERT_NE(okno, nullptr);
    ASSERT_TRUE(okno->isVisible());

    kliknijWiersz(okno->ListaUrzadzen, wiersz(okno->ListaUrzadzen, adapter));
    okno->Numer->setValue(2);
    dialogi.komunikaty.clear();
    QTest::mouseClick(okno->Przypisz, Qt::LeftButton);
    // The opening is queued in the engine: the files are written at once, the line follows.
    EXPECT_EQ(tresc(SciezkaPlikuPortu(katalog.path())), QByteArray("\"2\"\r\n"));
    czekaj();

    EXPECT_EQ(port->ostatnieUrzadzenie, adapter);
    EXPECT_EQ(a->numerPortu(), 2);
    EXPECT_EQ(a->silnik()->stan().numerPortu, 2);
    EXPECT_EQ(a->silnik()->stan().urzadzenie, adapter);
    EXPECT_FALSE(a->silnik()->stan().brakPolaczenia);
    EXPECT_EQ(a->silnik()->stan().numerCentrali, QStringLiteral("0321"));
    // The first poll on the new line has run.
    EXPECT_EQ(a->silnik()->stan().linia, StanLinii::NieGotowa);
    EXPECT_EQ(a->fKonfiguracja()->LTyt->text(),
              QStringLiteral("Centrala nr 0321 nie jest w opcji Downloadingu"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(tresc(SciezkaPlikuPortu(katalog.path())), QByteArray("\"2\"\r\n"));
    // Once the line is open the window names it, and does not open it again to look at it
    // (opening toggles DTR, and that resets some devices).
    EXPECT_TRUE(badania.isEmpty()) << badania.join('|').toStdString();
    EXPECT_TRUE(okno->Stan->text().startsWith(QStringLiteral("Program ma to urządzenie otwarte")))
        << okno->Stan->text().toStdString();
    EXPECT_EQ(okno->PortWUzyciu->text(), QStringLiteral("Program używa portu nr 2: ") + adapter)
        << okno->PortWUzyciu->text().toStdString();
}

// The map changes under a line that is open (as when a number is given another device during a
// transfer): the window names the device the line really has open.
TEST_F(OknoPortowAplikacjaTest, TheWindowNamesTheDeviceTheLineHasOpen) {
    uruchom();
    ASSERT_EQ(a->silnik()->stan().urzadzenie, QStringLiteral("/dev/ttyS0"));
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 1, adapter));
    a->kwr()->MenuPortSzeregowy->trigger();
    auto* okno = a->kwr()->findChild<OknoPortow*>();
    ASSERT_NE(okno, nullptr);
    EXPECT_TRUE(okno->PortWUzyciu->text().startsWith(
        QStringLiteral("Program używa portu nr 1: /dev/ttyS0\nPort nr 1 prowadzi już do %1;")
            .arg(adapter)))
        << okno->PortWUzyciu->text().toStdString();
    kliknijWiersz(okno->ListaUrzadzen, wiersz(okno->ListaUrzadzen, adapter));
    EXPECT_FALSE(okno->Stan->text().startsWith(QStringLiteral("Program ma to urządzenie")));
}

// A download stopped at its first frame: the line cannot be moved meanwhile, neither by the
// window's button nor by a call, and the download ends on the port it began on.
TEST_F(OknoPortowAplikacjaTest, NoNewPortWhileATransferHoldsTheLine) {
    ASSERT_TRUE(PrzypiszUrzadzenie(katalog.path(), 1, adapter));
    pobieranie = true;
    uruchom();
    ASSERT_EQ(a->silnik()->stan().linia, StanLinii::Gotowa);
    a->kwr()->MenuPortSzeregowy->trigger();
    auto* okno = a->kwr()->findChild<OknoPortow*>();
    ASSERT_NE(okno, nullptr);
    kliknijWiersz(okno->ListaUrzadzen, wiersz(okno->ListaUrzadzen, adapter));
    ASSERT_TRUE(okno->Przypisz->isEnabled());

    Bramka bramka;
    std::atomic<bool> raz{false};
    naRamke = [&](quint8 kod) {
        if (kod == RozkazParametry && !raz.exchange(true))
            bramka.stoj();
    };
    a->fKonfiguracja()->ComWysKonfig->click();
    // Queued, not yet begun: the line is held already.
    EXPECT_FALSE(okno->Przypisz->isEnabled());
    EXPECT_FALSE(a->PolaczPonownie(2));
    ASSERT_TRUE(bramka.czekajNaPostoj());
    EXPECT_EQ(a->sterowanie()->rozmowa(), Rozmowa::Konfiguracja);
    EXPECT_FALSE(okno->Przypisz->isEnabled());
    EXPECT_FALSE(a->PolaczPonownie(2));
    // Neither a new choice in the list nor the window's own refresh switches it back on.
    kliknijWiersz(okno->ListaUrzadzen, wiersz(okno->ListaUrzadzen, adapter));
    EXPECT_FALSE(okno->Przypisz->isEnabled());
    okno->odswiez();
    EXPECT_FALSE(okno->Przypisz->isEnabled());
    const int otwarc = port->liczbaOtwarc;
    bramka.pusc();
    czekaj();
    naRamke = nullptr;
    EXPECT_EQ(a->fKonfiguracja()->LTyt->text(),
              QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(port->liczbaOtwarc, otwarc);
    EXPECT_EQ(a->numerPortu(), 1);
    EXPECT_EQ(a->silnik()->stan().numerPortu, 1);
    EXPECT_EQ(a->silnik()->stan().urzadzenie, adapter);
    EXPECT_EQ(tresc(SciezkaPlikuPortu(katalog.path())), QByteArray("\"1\"\r\n"));
    // The download over, the button is back.
    EXPECT_TRUE(okno->Przypisz->isEnabled());
}

} // namespace

// Centrals over the network: the network link against real ser2net in front of the central's
// emulator (raw TCP and telnet with RFC 2217), against a proxy that splits, merges and delays the
// bytes, against a server that goes silent or serves one client at a time, and the reasons an
// open fails.
#include "link/Lacze.h"
#include "link/PortQt.h"
#include "link/StopLinii.h"
#include "model/Teksty.h"
#include "network/OpisLinii.h"
#include "network/PortSieciowy.h"
#include "network/PortWybierajacy.h"
#include "terminal/NadajDoTerminala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/EmulatorTerminala.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/SerwerTestowy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>
#include <netdb.h>
#include <termios.h>

namespace {

// A configuration whose frames carry 0xFF besides their start byte: empty module slots, a
// parameter of 255, names padded with 255 on the wire.
// On the heap: a configuration is too big for a few copies on the stack.
std::unique_ptr<Konfiguracja> modelZFF() {
    auto wynik = std::make_unique<Konfiguracja>();
    Konfiguracja& k = *wynik;
    for (int i = 1; i <= 13; ++i)
        k.ParametryOgolne[i] = quint8(200 + i * 4);
    k.ParametryOgolne[8] = 6;
    k.ParametryOgolne[3] = 255;
    for (int i = 1; i <= 4; ++i)
        k.DefinicjeWyjsc[i] = quint8(250 + i);
    for (int i = 1; i <= 16; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    k.ModulyAlarmowe[2] = 5;
    for (int z = 1; z <= 256; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(255 - z % 7);
        k.NumeryZastepcze[z] = qint16(z % 3 ? z - 1 : 255);
    }
    k.GrupyStref[1].WGrupie[2] = k.GrupyStref[4].WGrupie[16] = 1;
    for (int g = 1; g <= 16; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Gr%1").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = true;
    }
    for (int t = 3; t <= LiczbaAlarmow; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm ż%1").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = true;
    }
    for (int z = 1; z <= 256; ++z) {
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź %1").arg(z - 1), 40);
        k.NazwyStref[z].ZmianaStrefy = true;
    }
    return wynik;
}

// One line to the central's emulator, through the port the program uses, opened on a device or
// an address.
struct Linia {
    Linia()
        : porty(std::make_unique<PortWybierajacy>()), lacze(porty, zegar, dialogi, katalog.path()) {
    }
    EmulatorCentrali centrala;
    QTemporaryDir katalog;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    Lacze lacze;
};

// What a download, a read-back and a names run brought to the central and back.
struct Przebieg {
    bool nadane = false, odczytane = false, nazwy = false;
    QList<QByteArray> ramki; // as the central got them
    std::shared_ptr<Konfiguracja> odczytana = std::make_shared<Konfiguracja>();
};

Przebieg przebieg(Linia& l, const QString& urzadzenie, bool zNazwami = true,
                  bool zNadawaniem = true) {
    Przebieg p;
    if (!l.lacze.port().otworz(urzadzenie, UstawieniaCentrali())) {
        ADD_FAILURE() << l.lacze.port().opisBledu().toStdString();
        return p;
    }
    const std::unique_ptr<Konfiguracja> model = modelZFF();
    Konfiguracja& k = *model;
    if (zNadawaniem)
        p.nadane = NadajKonfiguracje(l.lacze, k).pomyslnie;
    p.odczytane = OdczytajKonfiguracje(l.lacze, *p.odczytana).przyjety;
    if (zNazwami) {
        l.centrala.trybPobierania = true;
        WidokTestowy widok;
        p.nazwy = NadajNazwy(l.lacze, k, l.dialogi, widok).koniec == KoniecNazw::Zakonczone;
    }
    QTest::qWait(20); // the last frame's answer has been read; nothing more is on its way
    p.ramki = l.centrala.ramki;
    l.lacze.port().zamknij();
    return p;
}

void porownaj(const Przebieg& siec, const Przebieg& szeregowo) {
    EXPECT_EQ(siec.nadane, szeregowo.nadane);
    EXPECT_EQ(siec.odczytane, szeregowo.odczytane);
    EXPECT_EQ(siec.nazwy, szeregowo.nazwy);
    ASSERT_EQ(siec.ramki.size(), szeregowo.ramki.size());
    for (int i = 0; i < siec.ramki.size(); ++i)
        ASSERT_EQ(siec.ramki[i], szeregowo.ramki[i]) << "frame " << i;
    EXPECT_EQ(siec.odczytana->ParametryOgolne, szeregowo.odczytana->ParametryOgolne);
    EXPECT_EQ(siec.odczytana->DefinicjeWyjsc, szeregowo.odczytana->DefinicjeWyjsc);
    EXPECT_EQ(siec.odczytana->ModulyAlarmowe, szeregowo.odczytana->ModulyAlarmowe);
    EXPECT_EQ(siec.odczytana->NumeryZastepcze, szeregowo.odczytana->NumeryZastepcze);
    for (int z = 1; z <= 256; ++z) {
        ASSERT_EQ(siec.odczytana->Strefy[z].DefinicjaLinii,
                  szeregowo.odczytana->Strefy[z].DefinicjaLinii);
        ASSERT_EQ(siec.odczytana->NazwyStref[z].NazwaStrefy,
                  szeregowo.odczytana->NazwyStref[z].NazwaStrefy);
    }
}

bool niesieFF(const QList<QByteArray>& ramki) {
    int zFF = 0;
    for (const QByteArray& r : ramki)
        zFF += r.mid(1).contains(char(0xFF));
    return zFF > 50;
}

int predkoscLinii(const EmulatorCentrali& c) {
    termios t{};
    return c.ustawieniaLinii(t) ? PredkoscZUstawien(t) : -1;
}

// ser2net must be there in CI; elsewhere a machine without it skips these tests.
#define WYMAGAJ_SER2NET()                                                                          \
    do {                                                                                           \
        if (Ser2net::program().isEmpty()) {                                                        \
            if (qgetenv("CI") == "true")                                                           \
                FAIL() << "ser2net is not installed";                                              \
            GTEST_SKIP() << "ser2net is not installed";                                            \
        }                                                                                          \
    } while (0)

struct Ser2netTryb : ::testing::TestWithParam<bool> {};

TEST_P(Ser2netTryb, TransfersAreByteIdenticalToTheSerialLine) {
    WYMAGAJ_SER2NET();
    const bool telnet = GetParam();
    Przebieg szeregowo;
    {
        Linia l;
        ASSERT_TRUE(l.centrala.dziala());
        szeregowo = przebieg(l, l.centrala.sciezkaUrzadzenia());
    }
    ASSERT_TRUE(szeregowo.nadane && szeregowo.odczytane && szeregowo.nazwy);
    ASSERT_TRUE(niesieFF(szeregowo.ramki));

    Linia l;
    Ser2net ser2net;
    ASSERT_TRUE(ser2net.uruchom(l.centrala.sciezkaUrzadzenia(), telnet));
    const Przebieg siec = przebieg(l, ser2net.adres(telnet));
    porownaj(siec, szeregowo);
    // The central's line is set as the serial port would set it.
    EXPECT_EQ(predkoscLinii(l.centrala), 2400);
}

TEST_P(Ser2netTryb, ASecondClientIsToldTheDeviceIsBusyAndGetsItWhenFreed) {
    WYMAGAJ_SER2NET();
    const bool telnet = GetParam();
    EmulatorCentrali centrala;
    Ser2net ser2net;
    ASSERT_TRUE(ser2net.uruchom(centrala.sciezkaUrzadzenia(), telnet));
    PortSieciowy pierwszy, drugi;
    // ser2net's refusal may come late on a busy machine.
    drugi.ustawCzasNaOdmowe(3000);
    ASSERT_TRUE(pierwszy.otworz(ser2net.adres(telnet), UstawieniaCentrali()))
        << pierwszy.opisBledu().toStdString();
    EXPECT_FALSE(drugi.otworz(ser2net.adres(telnet), UstawieniaCentrali()));
    EXPECT_TRUE(drugi.opisBledu().startsWith(QStringLiteral("Urządzenie sieciowe jest zajęte")))
        << drugi.opisBledu().toStdString();
    pierwszy.zamknij();
    EXPECT_TRUE(drugi.otworz(ser2net.adres(telnet), UstawieniaCentrali()))
        << drugi.opisBledu().toStdString();
}

// ser2net that cannot open its own device accepts, says why and closes: its words reach the
// user, and no retry hides them as a busy device; one whose device another client holds is busy.
TEST_P(Ser2netTryb, TheServersOwnReasonIsQuotedAndABusyDeviceStaysBusy) {
    WYMAGAJ_SER2NET();
    const bool telnet = GetParam();
    EmulatorCentrali centrala;
    struct Przypadek {
        const char* opis;
        QString urzadzenie;
        bool trzymany; // another client holds the device
        QString poczatek;
    } przypadki[] = {
        {"no such device", QStringLiteral("/dev/nie-ma-takiego-urzadzenia-diz"), false,
         QStringLiteral("Nie można połączyć się z %1: serwer zamknął połączenie ze słowami "
                        "„Device open failure")},
        {"held by another client", centrala.sciezkaUrzadzenia(), true,
         QStringLiteral("Urządzenie sieciowe jest zajęte: %1 obsługuje już innego klienta.")},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Ser2net ser2net;
        ASSERT_TRUE(ser2net.uruchom(p.urzadzenie, telnet));
        PortSieciowy pierwszy, drugi;
        drugi.ustawCzasNaOdmowe(3000);
        if (p.trzymany)
            ASSERT_TRUE(pierwszy.otworz(ser2net.adres(telnet), UstawieniaCentrali()))
                << pierwszy.opisBledu().toStdString();
        EXPECT_FALSE(drugi.otworz(ser2net.adres(telnet), UstawieniaCentrali()));
        EXPECT_FALSE(drugi.otwarty());
        EXPECT_TRUE(drugi.opisBledu().startsWith(p.poczatek.arg(ser2net.adres(telnet))))
            << drugi.opisBledu().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Siec, Ser2netTryb, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "rfc2217" : "surowy"; });

TEST(Ser2netRfc2217, TheTerminalRunsSpeedReachesTheFarLine) {
    WYMAGAJ_SER2NET();
    EmulatorTerminala terminal;
    ASSERT_TRUE(terminal.dziala());
    Ser2net ser2net;
    ASSERT_TRUE(ser2net.uruchom(terminal.sciezkaUrzadzenia(), true));
    QList<int> predkosci;
    terminal.skrypt = [&](int, const QByteArray&) -> std::optional<EmulatorTerminala::Odpowiedz> {
        termios t{};
        predkosci << (terminal.ustawieniaLinii(t) ? PredkoscZUstawien(t) : -1);
        return std::nullopt;
    };
    QTemporaryDir katalog;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty(std::make_unique<PortWybierajacy>());
    Lacze lacze(porty, zegar, dialogi, katalog.path());
    lacze.ustawUrzadzenieZastepcze(ser2net.adres(true));
    lacze.S.NumerPortu = 1;
    ASSERT_TRUE(lacze.port().otworz(ser2net.adres(true), UstawieniaCentrali()));
    const std::unique_ptr<Konfiguracja> model = modelZFF();
    Konfiguracja& k = *model;
    WyborTerminala wybor;
    wybor.grupy = wybor.wszystko = true;
    wybor.predkosc = 19200;
    WidokTestowy widok;
    const WynikTerminala w = NadajDoTerminala(lacze, k, wybor, dialogi, widok);
    EXPECT_TRUE(w.portOtwarty);
    EXPECT_EQ(w.nieprzyjetych, 0);
    ASSERT_EQ(terminal.ramki.size(), 16);
    EXPECT_EQ(predkosci, QList<int>(16, 19200));
    // Back on the central's line: its speed again.
    EXPECT_TRUE(lacze.port().otwarty());
    termios t{};
    ASSERT_TRUE(terminal.ustawieniaLinii(t));
    EXPECT_EQ(PredkoscZUstawien(t), 2400);
}

// The ser2net entries the README gives the installer, as they stand there, with only the device,
// the address and the ports made this machine's: both start, and each mode reads the central.
TEST(Ser2netReadme, TheReadmesEntriesReachTheCentral) {
    WYMAGAJ_SER2NET();
    QFile readme(QStringLiteral(DIZ_KATALOG_TESTOW "/../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QStringList wiersze = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
    const int poczatek =
        wiersze.indexOf(QRegularExpression(QStringLiteral("^Konfiguracja ser2net.*")));
    ASSERT_GE(poczatek, 0);
    QString konfiguracja;
    for (int i = poczatek + 1; i < wiersze.size(); ++i) {
        if (wiersze[i].startsWith(QLatin1String("Pierwszy wpis")))
            break;
        if (wiersze[i].startsWith(QLatin1String("    ")))
            konfiguracja += wiersze[i].mid(4) + QLatin1Char('\n');
        else if (wiersze[i].trimmed().isEmpty())
            konfiguracja += QLatin1Char('\n');
    }
    ASSERT_TRUE(konfiguracja.contains(QLatin1String("chardelay: false")));

    Linia l;
    ASSERT_TRUE(l.centrala.dziala());
    konfiguracja.replace(QLatin1String("/dev/ttyUSB0"), l.centrala.sciezkaUrzadzenia());
    // Each accepter on a free port of 127.0.0.1; its mode gives the address's scheme.
    const QRegularExpression akceptor(
        QStringLiteral("accepter: (telnet\\(rfc2217\\),)?tcp,(\\d+)"));
    QStringList adresy;
    quint16 ostatni = 0;
    for (auto it = akceptor.globalMatch(konfiguracja); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ostatni = WolnyPort();
        adresy << QStringLiteral("%1://127.0.0.1:%2")
                      .arg(m.captured(1).isEmpty() ? "tcp" : "rfc2217")
                      .arg(ostatni);
        konfiguracja.replace(
            m.captured(0),
            QStringLiteral("accepter: %1tcp,127.0.0.1,%2").arg(m.captured(1)).arg(ostatni));
    }
    ASSERT_EQ(adresy.size(), 2) << konfiguracja.toStdString();
    Ser2net ser2net;
    ASSERT_TRUE(ser2net.uruchomZ(konfiguracja, ostatni));
    for (const QString& adres : adresy) {
        SCOPED_TRACE(adres.toStdString());
        const Przebieg p = przebieg(l, adres, false, false);
        EXPECT_TRUE(p.odczytane);
    }
}

// The proxy: the central's pseudo-terminal behind a TCP server that changes how the bytes
// travel, both ways.
// With zerwijPo, the proxy drops the connection once that many bytes have passed either way.
enum class Zaklocenie { Zadne, PoJednymBajcie, Scalanie, Opoznienie300 };

SerwerTestowy::Obsluga posrednik(const QString& urzadzenie, Zaklocenie z, qint64 zerwijPo = -1) {
    return [urzadzenie, z, zerwijPo](int klient, const std::atomic<bool>& koniec) {
        const int pty =
            ::open(QFile::encodeName(urzadzenie).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (pty < 0)
            return;
        termios t{};
        tcgetattr(pty, &t);
        cfmakeraw(&t);
        tcsetattr(pty, TCSANOW, &t);
        const int tak = 1;
        setsockopt(klient, IPPROTO_TCP, TCP_NODELAY, &tak, sizeof tak);
        using Zegarek = std::chrono::steady_clock;
        struct Kawalek {
            Zegarek::time_point kiedy;
            QByteArray dane;
        };
        std::deque<Kawalek> doPty, doKlienta;
        const auto opoznienie = std::chrono::milliseconds(z == Zaklocenie::Opoznienie300 ? 300
                                                          : z == Zaklocenie::Scalanie    ? 60
                                                                                         : 0);
        const auto nadaj = [&](int cel, const QByteArray& d) {
            if (z == Zaklocenie::PoJednymBajcie) {
                for (char c : d) {
                    (void)!::write(cel, &c, 1);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            } else {
                (void)!::write(cel, d.constData(), size_t(d.size()));
            }
        };
        bool zyje = true;
        qint64 przekazane = 0;
        while (!koniec && zyje) {
            if (zerwijPo >= 0 && przekazane >= zerwijPo)
                break;
            pollfd p[2] = {{klient, POLLIN, 0}, {pty, POLLIN, 0}};
            ::poll(p, 2, 5);
            char bufor[4096];
            if (p[0].revents) {
                const ssize_t n = ::recv(klient, bufor, sizeof bufor, MSG_DONTWAIT);
                if (n == 0)
                    zyje = false;
                if (n > 0)
                    doPty.push_back({Zegarek::now() + opoznienie, QByteArray(bufor, int(n))});
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(pty, bufor, sizeof bufor);
                if (n > 0)
                    doKlienta.push_back({Zegarek::now() + opoznienie, QByteArray(bufor, int(n))});
            }
            for (auto* kolejka : {&doPty, &doKlienta}) {
                const int cel = kolejka == &doPty ? pty : klient;
                // Merging: whatever has waited its time goes out in one piece, with everything
                // that came after it.
                if (!kolejka->empty() && kolejka->front().kiedy <= Zegarek::now()) {
                    QByteArray razem;
                    if (z == Zaklocenie::Scalanie) {
                        for (const Kawalek& k : *kolejka)
                            razem += k.dane;
                        kolejka->clear();
                    } else {
                        while (!kolejka->empty() && kolejka->front().kiedy <= Zegarek::now()) {
                            razem += kolejka->front().dane;
                            kolejka->pop_front();
                        }
                    }
                    nadaj(cel, razem);
                    przekazane += razem.size();
                }
            }
        }
        ::close(pty);
    };
}

TEST(SiecPrzezPosrednika, TransfersSurviveSplitMergedAndDelayedBytes) {
    struct Przypadek {
        const char* opis;
        Zaklocenie z;
        bool zNadawaniem;
    } przypadki[] = {
        {"one byte a packet", Zaklocenie::PoJednymBajcie, true},
        {"merged packets", Zaklocenie::Scalanie, true},
        // 300 ms each way: the download's 51 round trips would take half a minute; the read-back
        // and the opening of the line make the point.
        {"300 ms late", Zaklocenie::Opoznienie300, false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Linia l;
        SerwerTestowy posr(posrednik(l.centrala.sciezkaUrzadzenia(), p.z));
        // A line that slow is given the margin an installer would give it, so that a busy
        // machine's own delays do not push an answer past the wait.
        const QString adres = posr.adres(
            "tcp", p.z == Zaklocenie::Opoznienie300 ? QStringLiteral("?zapas=2000") : QString());
        l.lacze.ustawUrzadzenieZastepcze(adres);
        l.lacze.S.NumerPortu = 1;
        l.lacze.OtworzPort(true);
        EXPECT_FALSE(l.lacze.S.BrakPolaczenia);
        EXPECT_EQ(l.lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
        l.lacze.port().zamknij();
        l.centrala.ramki.clear();
        const Przebieg siec = przebieg(l, adres, false, p.zNadawaniem);
        EXPECT_EQ(siec.nadane, p.zNadawaniem);
        EXPECT_TRUE(siec.odczytane);
        if (p.zNadawaniem) {
            EXPECT_EQ(siec.ramki.size(), 52);
            EXPECT_EQ(l.centrala.bledneSumy, 0);
            EXPECT_EQ(siec.odczytana->ParametryOgolne, modelZFF()->ParametryOgolne);
        }
    }
}

TEST(SiecMilczacySerwer, AWaitEndsAtItsDeadlineWithTheMarginAndACutIsALostCable) {
    std::atomic<bool> zamknij{false};
    SerwerTestowy serwer([&](int, const std::atomic<bool>& koniec) {
        while (!koniec && !zamknij)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty(std::make_unique<PortWybierajacy>());
    Lacze lacze(porty, zegar, dialogi, katalog.path());
    ASSERT_TRUE(lacze.port().otworz(serwer.adres("tcp", QStringLiteral("?zapas=450")),
                                    UstawieniaCentrali()));
    EXPECT_EQ(lacze.port().zapasCzasuMs(), 450);
    ASSERT_TRUE(lacze.WyslijRozkaz(34));
    const qint64 od = zegar.teraz();
    EXPECT_EQ(lacze.Odbierz(2), WynikOdbioru::CzasMinal);
    // The second of the central and the network's margin on top, not a moment less.
    EXPECT_EQ(zegar.teraz() - od, 1000 + 450);
    EXPECT_TRUE(lacze.port().otwarty());
    // The far end goes: the link closes and says so as a pulled cable does.
    QSignalSpy zerwany(&lacze.port(), &PortSzeregowy::zerwany);
    zamknij = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lacze.port().otwarty(); }, 3000));
    EXPECT_EQ(zerwany.count(), 1);
    EXPECT_TRUE(lacze.S.BrakPolaczenia);
    EXPECT_FALSE(lacze.port().opisBledu().isEmpty());
}

TEST(SiecMilczacySerwer, ARealWaitEndsWithinItsDeadline) {
    SerwerTestowy serwer([](int, const std::atomic<bool>& koniec) {
        while (!koniec)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Linia l;
    ASSERT_TRUE(l.lacze.port().otworz(serwer.adres("tcp", QStringLiteral("?zapas=100")),
                                      UstawieniaCentrali()));
    QElapsedTimer czas;
    czas.start();
    l.lacze.WyslijRozkaz(34);
    EXPECT_EQ(l.lacze.Odbierz(2), WynikOdbioru::CzasMinal);
    EXPECT_GE(czas.elapsed(), 1100);
    EXPECT_LT(czas.elapsed(), 1600);
}

TEST(SiecJedenKlient, ASecondClientIsToldAndConnectsAtOnceWhenTheFirstLetsGo) {
    SerwerTestowy serwer([](int klient, const std::atomic<bool>& koniec) {
        QByteArray d;
        while (!koniec && CzytajZ(klient, d, 10)) {
        }
    });
    PortSieciowy pierwszy, drugi;
    ASSERT_TRUE(pierwszy.otworz(serwer.adres(), UstawieniaCentrali()));
    QElapsedTimer czas;
    czas.start();
    EXPECT_FALSE(drugi.otworz(serwer.adres(), UstawieniaCentrali()));
    EXPECT_LT(czas.elapsed(), 2000);
    EXPECT_EQ(drugi.opisBledu(), QStringLiteral("Urządzenie sieciowe jest zajęte: %1 obsługuje "
                                                "już innego klienta.")
                                     .arg(serwer.adres()));
    pierwszy.zamknij();
    czas.restart();
    EXPECT_TRUE(drugi.otworz(serwer.adres(), UstawieniaCentrali()))
        << drugi.opisBledu().toStdString();
    EXPECT_LT(czas.elapsed(), 500);
}

// A telnet server that answers the client's COM-PORT request as the case says.
SerwerTestowy::Obsluga serwerTelnetu(QByteArray naPowitanie, QByteArray naUstawienia) {
    return [=](int klient, const std::atomic<bool>& koniec) {
        QByteArray d;
        bool powitany = false, ustawiony = false;
        while (!koniec && CzytajZ(klient, d, 10)) {
            if (!powitany && d.contains(QByteArray("\xff\xfb\x2c", 3))) {
                powitany = true;
                ::send(klient, naPowitanie.constData(), size_t(naPowitanie.size()), MSG_NOSIGNAL);
            }
            if (powitany && !ustawiony && d.contains(QByteArray("\xff\xfa\x2c\x05", 4))) {
                ustawiony = true;
                ::send(klient, naUstawienia.constData(), size_t(naUstawienia.size()), MSG_NOSIGNAL);
            }
        }
    };
}

TEST(SiecOtwarcie, AFailedOpenSaysWhy) {
    const QByteArray doCom("\xff\xfd\x2c", 3);
    QByteArray ustawienia9600;
    for (int p = 1; p <= 5; ++p) {
        const QByteArray w = p == 1   ? QByteArray("\x00\x00\x25\x80", 4)
                             : p == 2 ? QByteArray("\x08")
                             : p == 3 ? QByteArray("\x03")
                                      : QByteArray("\x01");
        ustawienia9600 +=
            QByteArray("\xff\xfa\x2c", 3) + char(100 + p) + w + QByteArray("\xff\xf0", 2);
    }
    SerwerTestowy milczacy([](int, const std::atomic<bool>& koniec) {
        while (!koniec)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    SerwerTestowy odmawia(serwerTelnetu(QByteArray("\xff\xfe\x2c", 3), {}));
    SerwerTestowy inaPredkosc(serwerTelnetu(doCom, ustawienia9600));
    const quint16 nikt = WolnyPort();
    struct Przypadek {
        const char* opis;
        QString adres;
        QStringList mozliwe; // the reason begins with one of these
    } przypadki[] = {
        {"nobody listens",
         QStringLiteral("tcp://127.0.0.1:%1").arg(nikt),
         {QStringLiteral("Nie można połączyć się z tcp://127.0.0.1:%1: połączenie odrzucone")
              .arg(nikt)}},
        {"no such name",
         QStringLiteral("tcp://nie-ma-takiego-komputera.invalid:4001"),
         {QStringLiteral("Nie można połączyć się z tcp://nie-ma-takiego-komputera.invalid:4001: "
                         "nie znaleziono komputera"),
          QStringLiteral("Nie można połączyć się z tcp://nie-ma-takiego-komputera.invalid:4001: "
                         "nazwa nie-ma-takiego-komputera.invalid nie została odnaleziona")}},
        {"a raw server asked for RFC 2217",
         milczacy.adres("rfc2217"),
         {QStringLiteral("Serwer nie przyjął ustawień łącza: %1 nie odpowiada na uzgadnianie")
              .arg(milczacy.adres("rfc2217"))}},
        {"COM-PORT-CONTROL refused",
         odmawia.adres("rfc2217"),
         {QStringLiteral("Serwer nie przyjął ustawień łącza: %1 nie steruje portem szeregowym")
              .arg(odmawia.adres("rfc2217"))}},
        {"another speed",
         inaPredkosc.adres("rfc2217"),
         {QStringLiteral("Serwer nie przyjął ustawień łącza: prędkość 2400 b/s (serwer: 9600).")}},
        {"not an address",
         QStringLiteral("tcp://127.0.0.1"),
         {QStringLiteral("Niepoprawny adres sieciowy tcp://127.0.0.1: brak numeru portu")}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        PortWybierajacy port;
        QElapsedTimer czas;
        czas.start();
        EXPECT_FALSE(port.otworz(p.adres, UstawieniaCentrali()));
        EXPECT_FALSE(port.otwarty());
        EXPECT_LT(czas.elapsed(), PortSieciowy::CzasLaczeniaMs + 500);
        bool pasuje = false;
        for (const QString& m : p.mozliwe)
            pasuje = pasuje || port.opisBledu().startsWith(m);
        EXPECT_TRUE(pasuje) << port.opisBledu().toStdString();
    }
}

TEST(SiecOtwarcie, ADevicePathStillOpensTheSerialPort) {
    EmulatorCentrali centrala;
    PortWybierajacy port;
    ASSERT_TRUE(port.otworz(centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
    EXPECT_EQ(port.otwarteUrzadzenie(), centrala.sciezkaUrzadzenia());
    EXPECT_EQ(port.zapasCzasuMs(), 0);
    EXPECT_EQ(predkoscLinii(centrala), 2400);
}

// ---- The stop ------------------------------------------------------------------------------

// A resolver that answers only when let go: a name lookup that hangs as on a dead DNS server.
std::atomic<bool> wyszukiwanieZwolnione{false};
std::atomic<int> wyszukiwanTrwa{0};

int wyszukiwanieWiszace(const char*, const char*, const addrinfo*, addrinfo** wynik) {
    ++wyszukiwanTrwa;
    while (!wyszukiwanieZwolnione)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *wynik = nullptr;
    --wyszukiwanTrwa;
    return EAI_NONAME;
}

// The hanging resolver in place for as long as the object lives; let go and replaced by the
// system's own at its end, once its lookups have returned.
struct WiszaceWyszukiwanie {
    WiszaceWyszukiwanie() {
        wyszukiwanieZwolnione = false;
        PortSieciowy::ustawWyszukiwanie(&wyszukiwanieWiszace);
    }
    ~WiszaceWyszukiwanie() {
        PortSieciowy::ustawWyszukiwanie(nullptr);
        wyszukiwanieZwolnione = true;
        for (int i = 0; i < 1000 && wyszukiwanTrwa > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST(SiecStop, EveryWaitOfTheLineEndsSoonAfterTheStop) {
    CzarnaDziura dziura;
    ASSERT_TRUE(dziura.dziala()) << "a full listen queue does not hold connections here";
    SerwerTestowy milczacy([](int, const std::atomic<bool>& koniec) {
        while (!koniec)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Held by a client of its own: every other is told "Port already in use" and closed, and
    // the open tries again between pauses.
    SerwerTestowy jedenKlient([](int klient, const std::atomic<bool>& koniec) {
        QByteArray d;
        while (!koniec && CzytajZ(klient, d, 10)) {
        }
    });
    PortSieciowy trzyma;
    ASSERT_TRUE(trzyma.otworz(jedenKlient.adres(), UstawieniaCentrali()));
    // Takes nothing: what is written stays in the sending side's buffers.
    SerwerTestowy nieCzyta([](int, const std::atomic<bool>& koniec) {
        while (!koniec)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    struct Przypadek {
        const char* opis;
        QString adres;
        bool otwarcie; // the open is stopped; else the wait for the written bytes to leave
    } przypadki[] = {
        {"a connection nobody answers", dziura.adres(), true},
        {"a name lookup that never answers", QStringLiteral("tcp://wisi.invalid:4001"), true},
        {"a telnet negotiation with a silent server", milczacy.adres("rfc2217"), true},
        {"the pauses between tries of a busy device", jedenKlient.adres(), true},
        {"the wait for written bytes to leave", nieCzyta.adres(), false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        std::optional<WiszaceWyszukiwanie> wisi;
        if (p.adres.contains(QLatin1String("wisi.invalid")))
            wisi.emplace();
        StopLinii stop;
        // The port the program opens its line with: the stop passes through it.
        PortWybierajacy port;
        port.ustawStop(&stop);
        if (!p.otwarcie) {
            ASSERT_TRUE(port.otworz(p.adres, UstawieniaCentrali()));
            // More than the kernel's buffers on both sides take.
            const QByteArray duzo(8 * 1024 * 1024, 'x');
            for (int i = 0; i < 8 && port.zapisz(duzo); ++i) {
            }
            ASSERT_TRUE(port.otwarty());
        }
        std::atomic<qint64> podniesiony{0};
        QElapsedTimer czas;
        czas.start();
        std::thread podnosi([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            podniesiony = czas.elapsed();
            stop.podnies();
        });
        const bool wynik =
            p.otwarcie ? port.otworz(p.adres, UstawieniaCentrali()) : port.czekajNaWyslanie();
        const qint64 koniec = czas.elapsed();
        podnosi.join();
        EXPECT_FALSE(wynik);
        EXPECT_GT(podniesiony.load(), 0) << "ended before the stop";
        EXPECT_LT(koniec - podniesiony, 150);
        if (p.otwarcie) {
            EXPECT_FALSE(port.otwarty());
            EXPECT_EQ(port.opisBledu(), QStringLiteral("Łączenie z %1 przerwane.").arg(p.adres));
        }
    }
    EXPECT_EQ(wyszukiwanTrwa, 0);
}

// ---- A far end that floods ----------------------------------------------------------------------

enum class Zalew { Dane, DaneTelnetu, OpcjeTelnetu, NopTelnetu };

// Sends as fast as the connection takes: after telnet's consent to COM-PORT-CONTROL where the
// case is telnet's; never reads. Bytes that would pile up somewhere: at most 64 MiB; NOPs, which
// pile up nowhere: for 3 s.
SerwerTestowy::Obsluga zalewa(Zalew z) {
    return [z](int klient, const std::atomic<bool>& koniec) {
        QByteArray kawalek;
        switch (z) {
        case Zalew::Dane:
        case Zalew::DaneTelnetu:
            kawalek = QByteArray(64 * 1024, 'A');
            break;
        case Zalew::OpcjeTelnetu: // each asks for an answer
            for (int i = 0; i < 64 * 1024 / 3; ++i)
                kawalek += QByteArray("\xff\xfb\x01", 3);
            break;
        case Zalew::NopTelnetu: // nothing to answer, nothing for the line
            for (int i = 0; i < 64 * 1024 / 2; ++i)
                kawalek += QByteArray("\xff\xf1", 2);
            break;
        }
        QByteArray doWyslania = z == Zalew::Dane ? QByteArray() : QByteArray("\xff\xfd\x2c", 3);
        qint64 wyslane = 0;
        QElapsedTimer czas;
        czas.start();
        while (!koniec &&
               (z == Zalew::NopTelnetu ? czas.elapsed() < 3000 : wyslane < 64 * 1024 * 1024)) {
            if (doWyslania.isEmpty())
                doWyslania = kawalek;
            pollfd p{klient, POLLOUT, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::send(klient, doWyslania.constData(), size_t(doWyslania.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            if (n > 0) {
                wyslane += n;
                doWyslania.remove(0, n);
            }
        }
    };
}

TEST(SiecZalew, AFloodingFarEndEndsTheOpenInTimeWithTheBufferBounded) {
    EXPECT_EQ(PortSieciowy::NajwiecejWBuforze, 1024 * 1024);
    // A bound of 64 KiB: passed at once however slowly a loaded machine lets the server send.
    constexpr qsizetype Granica = 64 * 1024;
    const QString zaDuzo = QStringLiteral("Centrala pod adresem %1 przysyła więcej danych, niż "
                                          "mieści bufor (64 KiB); połączenie zostało zamknięte.");
    const QString bezUstawien = QStringLiteral("Serwer nie przyjął ustawień łącza: brak odpowiedzi "
                                               "na ustawienia w ciągu 0.4 s.");
    struct Przypadek {
        const char* opis;
        Zalew z;
        const char* schemat;
        QStringList mozliwe; // the reason is one of these (%1: the address)
        // A raw line opens when the flood comes only after the short look for a refusal (a
        // loaded machine): the bytes are the central's as far as it can tell, bounded all the same.
        bool mozeOtworzyc;
    } przypadki[] = {
        {"raw bytes", Zalew::Dane, "tcp", {zaDuzo}, true},
        {"telnet: the line's bytes", Zalew::DaneTelnetu, "rfc2217", {zaDuzo}, false},
        // The answers fill the system's buffers first, which may take longer than the open may.
        {"telnet: options to answer, answers never taken",
         Zalew::OpcjeTelnetu,
         "rfc2217",
         {zaDuzo, bezUstawien},
         false},
        {"telnet: NOPs without end", Zalew::NopTelnetu, "rfc2217", {bezUstawien}, false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        SerwerTestowy serwer(zalewa(p.z));
        PortSieciowy port;
        port.ustawCzasLaczenia(400);
        port.ustawNajwiecejWBuforze(Granica);
        QElapsedTimer czas;
        czas.start();
        const bool otwarty = port.otworz(serwer.adres(p.schemat), UstawieniaCentrali());
        EXPECT_LT(czas.elapsed(), 400 + 300);
        EXPECT_LE(port.dostepne(), Granica);
        if (otwarty && p.mozeOtworzyc)
            continue;
        EXPECT_FALSE(otwarty);
        EXPECT_FALSE(port.otwarty());
        EXPECT_EQ(port.dostepne(), 0);
        QStringList mozliwe;
        for (const QString& m : p.mozliwe)
            mozliwe << (m.contains(QLatin1String("%1")) ? m.arg(serwer.adres(p.schemat)) : m);
        EXPECT_TRUE(mozliwe.contains(port.opisBledu())) << port.opisBledu().toStdString();
    }
}

TEST(SiecZalew, AFloodOnAnOpenLineIsReadInBoundedPiecesAndTheEventsRun) {
    std::atomic<bool> zalewaj{false};
    SerwerTestowy serwer([&](int klient, const std::atomic<bool>& koniec) {
        const QByteArray kawalek(64 * 1024, 'A');
        qint64 wyslane = 0;
        while (!koniec && wyslane < 256 * 1024 * 1024) {
            if (!zalewaj) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const ssize_t n =
                ::send(klient, kawalek.constData(), size_t(kawalek.size()), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            wyslane += n;
        }
    });
    PortSieciowy port;
    ASSERT_TRUE(port.otworz(serwer.adres(), UstawieniaCentrali()));
    zalewaj = true;
    // The reader's thread stays its own: a timer fires while the bytes pour in.
    bool zegarTyka = false;
    QTimer::singleShot(20, [&] { zegarTyka = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return zegarTyka; }, 5000));
    EXPECT_LE(port.dostepne(), PortSieciowy::NajwiecejNaRaz);
    for (int i = 0; i < 20; ++i) {
        QByteArray dane;
        ASSERT_TRUE(port.czytaj(dane));
        EXPECT_LE(dane.size(), 2 * PortSieciowy::NajwiecejNaRaz);
    }
}

// ---- A line that fails names its address ---------------------------------------------------

TEST(SiecZerwana, AFailedNetworkLineIsNamedByItsAddressNotAsASerialPort) {
    struct Przypadek {
        const char* opis;
        qint64 zerwijPo; // bytes through the proxy before it drops the connection
        std::function<QString(Linia&, Konfiguracja&)> przebieg; // the message it ends with
    } przypadki[] = {
        {"download", 600,
         [](Linia& l, Konfiguracja& k) { return NadajKonfiguracje(l.lacze, k).komunikat; }},
        {"read-back", 3000,
         [](Linia& l, Konfiguracja& k) {
             OdczytajKonfiguracje(l.lacze, k);
             return l.lacze.ostatniStan();
         }},
        {"names", 3000,
         [](Linia& l, Konfiguracja& k) {
             l.centrala.trybPobierania = true;
             WidokTestowy widok;
             const WynikNazw w = NadajNazwy(l.lacze, k, l.dialogi, widok);
             return KomunikatKoncaNazw(w.przebieg) + QLatin1Char('|') +
                    l.dialogi.komunikaty.join(QLatin1Char('|'));
         }},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Linia l;
        SerwerTestowy posr(
            posrednik(l.centrala.sciezkaUrzadzenia(), Zaklocenie::Zadne, p.zerwijPo));
        ASSERT_TRUE(l.lacze.port().otworz(posr.adres(), UstawieniaCentrali()))
            << l.lacze.port().opisBledu().toStdString();
        const std::unique_ptr<Konfiguracja> model = modelZFF();
        const QString komunikat = p.przebieg(l, *model);
        EXPECT_FALSE(l.lacze.port().otwarty());
        EXPECT_TRUE(
            komunikat.contains(QStringLiteral(" - połączenie z %1 nie działa").arg(posr.adres())))
            << komunikat.toStdString();
        EXPECT_FALSE(komunikat.contains(QStringLiteral("port szeregowy")))
            << komunikat.toStdString();
    }
}

TEST(SiecZerwana, TheTerminalsLineIsNamedByItsAddress) {
    EmulatorTerminala terminal;
    ASSERT_TRUE(terminal.dziala());
    SerwerTestowy posr(posrednik(terminal.sciezkaUrzadzenia(), Zaklocenie::Zadne, 200));
    QTemporaryDir katalog;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty(std::make_unique<PortWybierajacy>());
    Lacze lacze(porty, zegar, dialogi, katalog.path());
    lacze.ustawUrzadzenieZastepcze(posr.adres());
    lacze.S.NumerPortu = 1;
    const std::unique_ptr<Konfiguracja> model = modelZFF();
    WyborTerminala wybor;
    wybor.grupy = wybor.wszystko = true;
    WidokTestowy widok;
    const WynikTerminala w = NadajDoTerminala(lacze, *model, wybor, dialogi, widok);
    EXPECT_TRUE(w.bladPortu);
    EXPECT_TRUE(dialogi.komunikaty.contains(
        QStringLiteral("Nadawanie przerwane - połączenie z %1 nie działa.").arg(posr.adres())))
        << dialogi.komunikaty.join(QLatin1Char('|')).toStdString();
}

TEST(OpisLinii, ASerialPortKeepsItsWordsANetworkLineGivesItsAddress) {
    EmulatorCentrali centrala;
    SerwerTestowy serwer([](int, const std::atomic<bool>& koniec) {
        while (!koniec)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    PortWybierajacy port;
    EXPECT_EQ(OpisLinii(port), QStringLiteral("port szeregowy"));
    ASSERT_TRUE(port.otworz(centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
    EXPECT_EQ(OpisLinii(port), QStringLiteral("port szeregowy"));
    ASSERT_TRUE(port.otworz(serwer.adres(), UstawieniaCentrali()));
    EXPECT_EQ(OpisLinii(port), QStringLiteral("połączenie z %1").arg(serwer.adres()));
    port.zamknij(); // a lost line is named after it has closed
    EXPECT_EQ(OpisLinii(port), QStringLiteral("połączenie z %1").arg(serwer.adres()));
}

} // namespace

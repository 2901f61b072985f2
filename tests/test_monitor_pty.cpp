// A download over a real pseudo-terminal to the central's emulator, watched by the line monitor:
// every frame the central got is a frame of the monitor, byte for byte and in order, each with its
// command, block and right checksum, and each acknowledgement after it. The monitor listens on the
// link itself, or, as the window does, on the engine's line from the engine's own thread.
#include "link/PortQt.h"
#include "link/Ramki.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "monitor/MonitorLacza.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/StanowiskoPty.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

// What the central must have got and the monitor must show, frame by frame.
void SprawdzRamki(const EmulatorCentrali& centrala, const MonitorLacza& monitor) {
    ASSERT_EQ(centrala.ramki.size(), 51);
    const PierscienRamek& r = monitor.ramki();
    ASSERT_EQ(r.rozmiar(), 2 * 51);
    // The order of the download: parameters, outputs, modules, 16 line blocks, 32 group blocks.
    QList<int> rozkazy{50, 51, 52};
    QList<int> numery{-1, -1, -1};
    for (int i = 0; i < 48; ++i) {
        rozkazy << (i < 16 ? 53 : 54);
        numery << (i < 16 ? i : i - 16);
    }
    for (int i = 0; i < 51; ++i) {
        SCOPED_TRACE(i);
        const RamkaLacza& ramka = r[2 * i];
        const RamkaLacza& odpowiedz = r[2 * i + 1];
        EXPECT_EQ(ramka.kierunek, KierunekRamki::Wyslana);
        EXPECT_EQ(ramka.bajty, centrala.ramki[i]);
        EXPECT_EQ(ramka.rozkaz, rozkazy[i]);
        EXPECT_EQ(ramka.numer, numery[i]);
        EXPECT_EQ(ramka.suma, quint8(centrala.ramki[i].back()));
        EXPECT_TRUE(ramka.sumaDobra);
        EXPECT_FALSE(ramka.blad) << ramka.znaczenie.toStdString();
        EXPECT_EQ(odpowiedz.kierunek, KierunekRamki::Odebrana);
        EXPECT_EQ(odpowiedz.znaczenie, QStringLiteral("Potwierdzenie (%1)").arg(rozkazy[i]));
        EXPECT_GE(odpowiedz.ms, ramka.ms);
    }
    EXPECT_EQ(r[0].ms, 0);
}

Konfiguracja DoNadania() {
    Konfiguracja k;
    for (int z = 1; z <= 256; ++z)
        k.Strefy[z].DefinicjaLinii = quint8(z);
    return k;
}

TEST(MonitorPty, ADownloadShowsUpFrameByFrame) {
    StanowiskoPty s;
    ASSERT_TRUE(s.centrala.dziala());
    ASSERT_TRUE(s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
    MonitorLacza monitor;
    monitor.podlacz(&s.lacze);
    ASSERT_TRUE(NadajKonfiguracje(s.lacze, DoNadania()).pomyslnie);
    monitor.podlacz(nullptr);
    SprawdzRamki(s.centrala, monitor);
}

// The download runs on the engine's thread; every byte reaches the monitor on this one, in order,
// and nothing of the link waits here meanwhile.
TEST(MonitorPty, ADownloadOnTheEnginesLineShowsUpFrameByFrame) {
    StanowiskoPty s;
    ASSERT_TRUE(s.centrala.dziala());
    const int petle = PetleWWatkuGlownym();
    Silnik::Zaleznosci z;
    z.katalogProgramu = s.katalog.path();
    z.zegar = &s.zegar;
    z.dialogi = &s.dialogi;
    z.nowyPort = [] { return std::make_unique<PortQt>(); };
    Silnik silnik(std::move(z));
    MonitorLacza monitor;
    QObject kontekst; // where the bytes are handed over
    monitor.podlaczSilnik(&silnik, &kontekst);
    const QString urzadzenie = s.centrala.sciezkaUrzadzenia();
    auto pomyslnie = std::make_shared<std::atomic<bool>>(false);
    silnik.zlec(Rozmowa::Konfiguracja, [urzadzenie, pomyslnie](KontekstRozmowy& k) {
        if (!k.lacze.port().otworz(urzadzenie, UstawieniaCentrali()))
            return;
        *pomyslnie = NadajKonfiguracje(k.lacze, DoNadania()).pomyslnie;
    });
    ASSERT_TRUE(CzekajNaSilnik(silnik));
    EXPECT_TRUE(*pomyslnie);
    monitor.podlaczSilnik(nullptr, nullptr);
    SprawdzRamki(s.centrala, monitor);
    EXPECT_EQ(PetleWWatkuGlownym(), petle);
}

// A clean read-back (the long dump with its padding) and a names run with a 40-character zone
// name read clean: not one row marked as a fault, nothing thrown away, the long name one whole
// frame with its right checksum, the dump closed at its length.
TEST(MonitorPty, AReadBackAndANamesRunWithALongNameReadClean) {
    StanowiskoPty s;
    ASSERT_TRUE(s.centrala.dziala());
    ASSERT_TRUE(s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
    s.centrala.trybPobierania = true;
    s.centrala.opcjeZrzutu.dlugi = true;
    MonitorLacza monitor;
    monitor.podlacz(&s.lacze);

    Konfiguracja odczytany;
    ASSERT_TRUE(OdczytajKonfiguracje(s.lacze, odczytany).przyjety);
    const QString dluga = QStringLiteral("Pokoj dziecka na pietrze od strony ogrod");
    ASSERT_EQ(dluga.size(), 40);
    Konfiguracja k;
    k.NazwyStref[4].NazwaStrefy = dluga;
    k.NazwyStref[4].ZmianaStrefy = true;
    WidokTestowy widok;
    EXPECT_EQ(NadajNazwy(s.lacze, k, s.dialogi, widok).koniec, KoniecNazw::Zakonczone);
    monitor.podlacz(nullptr);

    const PierscienRamek& r = monitor.ramki();
    ASSERT_GT(r.rozmiar(), 300);
    int dlugich = 0, konczacych = 0;
    for (int i = 0; i < r.rozmiar(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(r[i].blad) << WierszMonitora(r[i]).toStdString();
        EXPECT_NE(r[i].kierunek, KierunekRamki::Odrzucona);
        if (r[i].znaczenie.contains(dluga)) {
            ++dlugich;
            EXPECT_EQ(r[i].bajty.size(), 4 + 40 + 1);
            EXPECT_TRUE(r[i].sumaDobra);
        }
        konczacych += r[i].znaczenie == QStringLiteral("Cisza po zrzucie: koniec odczytu, zrzut 6901 B");
    }
    EXPECT_EQ(dlugich, 1);
    EXPECT_EQ(konczacych, 1);
}

} // namespace

// A download over a real pseudo-terminal to the central's emulator, watched by the line monitor:
// every frame the central got is a frame of the monitor, byte for byte and in order, each with its
// command, block and right checksum, and each acknowledgement after it.
#include "link/Ramki.h"
#include "monitor/MonitorLacza.h"
#include "transfer/NadajDoCentrali.h"
#include "wspolne/StanowiskoPty.h"

#include <gtest/gtest.h>

namespace {

TEST(MonitorPty, ADownloadShowsUpFrameByFrame) {
    StanowiskoPty s;
    ASSERT_TRUE(s.centrala.dziala());
    ASSERT_TRUE(s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
    MonitorLacza monitor;
    monitor.podlacz(&s.lacze);
    Konfiguracja k;
    for (int z = 1; z <= 256; ++z)
        k.Strefy[z].DefinicjaLinii = quint8(z);
    ASSERT_TRUE(NadajKonfiguracje(s.lacze, k).pomyslnie);
    monitor.podlacz(nullptr);

    ASSERT_EQ(s.centrala.ramki.size(), 51);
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
        EXPECT_EQ(ramka.bajty, s.centrala.ramki[i]);
        EXPECT_EQ(ramka.rozkaz, rozkazy[i]);
        EXPECT_EQ(ramka.numer, numery[i]);
        EXPECT_EQ(ramka.suma, quint8(s.centrala.ramki[i].back()));
        EXPECT_TRUE(ramka.sumaDobra);
        EXPECT_FALSE(ramka.blad) << ramka.znaczenie.toStdString();
        EXPECT_EQ(odpowiedz.kierunek, KierunekRamki::Odebrana);
        EXPECT_EQ(odpowiedz.znaczenie, QStringLiteral("Potwierdzenie (%1)").arg(rozkazy[i]));
        EXPECT_GE(odpowiedz.ms, ramka.ms);
    }
    EXPECT_EQ(r[0].ms, 0);
}

} // namespace

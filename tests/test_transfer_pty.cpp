// The configuration download and read-back over a real pseudo-terminal against the central's
// emulator: the frames as the central gets them, and the dump as the central sends it.
#include "link/PodsluchLacza.h"
#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/StanowiskoPty.h"
#include "wspolne/Zrzut.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

Konfiguracja modelDoPrzesylu() {
    Konfiguracja k;
    for (int i = 1; i <= 13; ++i)
        k.ParametryOgolne[i] = quint8(20 + i);
    k.ParametryOgolne[8] = 10;
    for (int i = 1; i <= 4; ++i)
        k.DefinicjeWyjsc[i] = quint8(i);
    for (int i = 1; i <= 16; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    k.ModulyAlarmowe[1] = 2;
    k.ModulyWykonawcze[1] = 7;
    for (int z = 1; z <= 256; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(255 - z % 256);
        k.NumeryZastepcze[z] = qint16(z - 1);
    }
    k.GrupyStref[1].WGrupie[1] = k.GrupyStref[1].WGrupie[3] = k.GrupyStref[1].WGrupie[16] = 1;
    k.GrupyStref[11].WGrupie[9] = 1;
    k.GrupyStref[12].WGrupie[2] = 1; // above N + 1: never sent
    for (int g = 1; g <= 16; ++g)
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa ż%1").arg(g), 16);
    for (int z = 1; z <= 256; ++z)
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź %1").arg(z - 1), 40);
    return k;
}

struct TransferPty : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(s.centrala.dziala());
        ASSERT_TRUE(s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
        QObject::connect(&s.lacze, &Lacze::stan, [this](const QString& t) { stany << t; });
    }
    StanowiskoPty s;
    QStringList stany;
};

TEST_F(TransferPty, DownloadReachesTheCentralFrameByFrame) {
    const Konfiguracja k = modelDoPrzesylu();
    const WynikNadawania w = NadajKonfiguracje(s.lacze, k);
    EXPECT_TRUE(w.pomyslnie);
    ASSERT_EQ(s.centrala.ramki.size(), 51);
    EXPECT_EQ(s.centrala.bledneSumy, 0);
    EXPECT_EQ(s.centrala.ramki[0], QByteArray("\xff\x32\x00", 3) +
                                       QByteArray(reinterpret_cast<const char*>(&k.ParametryOgolne[1]), 13) +
                                       char((50 + 21 + 22 + 23 + 24 + 25 + 26 + 27 + 10 + 29 + 30 + 31 +
                                             32 + 33) % 256));
    // Membership of zone record 1 (groups 1, 3, 16) and 11 (group 9); record 12 is above N + 1.
    EXPECT_EQ(quint8(s.centrala.ramki[19][4]), 5);
    EXPECT_EQ(quint8(s.centrala.ramki[19][5]), 128);
    EXPECT_EQ(quint8(s.centrala.ramki[20][8]), 0);
    EXPECT_EQ(quint8(s.centrala.ramki[20][9]), 1);
    EXPECT_EQ(quint8(s.centrala.ramki[20][10]), 0);
    EXPECT_EQ(stany.last(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
}

TEST_F(TransferPty, DownloadFailuresStopAtTheFailingFrame) {
    struct Przypadek {
        const char* opis;
        int odrzuc, milczOd;
        int ramek;
        const char* komunikat;
    };
    const QList<Przypadek> przypadki = {
        {"frame 50 answered with another code", 0, -1, 1, "Błąd w nadawaniu parametrów ogólnych"},
        // The eighth frame 53 is acknowledged, the ninth is not.
        {"silent after the eighth frame 53", -1, 11, 12, "Błąd w nadawaniu definicji linii"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        s.centrala.ramki.clear();
        s.centrala.odrzucRamke = p.odrzuc;
        s.centrala.milczPoRamce = p.milczOd;
        const WynikNadawania w = NadajKonfiguracje(s.lacze, modelDoPrzesylu());
        EXPECT_FALSE(w.pomyslnie);
        // Nothing more goes out after the failing frame.
        QTest::qWait(50);
        EXPECT_EQ(s.centrala.ramki.size(), p.ramek);
        EXPECT_EQ(stany.last(), QString::fromUtf8(p.komunikat));
    }
}

TEST_F(TransferPty, ReadBackFillsAFreshModel) {
    const Konfiguracja wzor = modelDoPrzesylu();
    s.centrala.zrzut = ZrzutZModelu(wzor, {false, true});
    Konfiguracja k;
    const WynikOdczytu w = OdczytajKonfiguracje(s.lacze, k);
    ASSERT_TRUE(w.przyjety) << stany.join('|').toStdString();
    EXPECT_TRUE(w.kompletny);
    EXPECT_EQ(k.ParametryOgolne, wzor.ParametryOgolne);
    EXPECT_EQ(k.DefinicjeWyjsc, wzor.DefinicjeWyjsc);
    EXPECT_EQ(k.ModulyAlarmowe, wzor.ModulyAlarmowe);
    EXPECT_EQ(k.ModulyWykonawcze, wzor.ModulyWykonawcze);
    EXPECT_TRUE(k.Strefy[3].ModulAlarmowy);
    EXPECT_TRUE(k.Strefy[8].ModulWykonawczy);
    for (int z = 1; z <= 11; ++z)
        EXPECT_EQ(k.GrupyStref[z].WGrupie, wzor.GrupyStref[z].WGrupie) << z;
    EXPECT_EQ(k.GrupyStref[12].WGrupie[2], 0);
    EXPECT_EQ(k.NumeryZastepcze, wzor.NumeryZastepcze);
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[1].NazwaStrefy), QStringLiteral("Łódź 0"));
    EXPECT_EQ(ObetnijSpacje(k.Grupy[16].NazwaGrupy), QStringLiteral("Grupa ż16"));
    EXPECT_EQ(s.centrala.ramki.last(), RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
}

TEST_F(TransferPty, ShortDumpIsRejected) {
    const QByteArray zrzut = ZrzutZModelu(modelDoPrzesylu());
    s.centrala.zrzut = zrzut.left(zrzut.size() - 1);
    Konfiguracja k = modelDoPrzesylu();
    k.Strefy[3].ModulAlarmowy = true;
    const WynikOdczytu w = OdczytajKonfiguracje(s.lacze, k);
    EXPECT_FALSE(w.przyjety);
    EXPECT_EQ(stany.last(), QStringLiteral("Błąd w odczycie.(6765 lub 6905)6764"));
    EXPECT_TRUE(k.Strefy[3].ModulAlarmowy);
}

// A link on a thread of its own that serves nothing else, as the engine's: the read-back's
// gathers sleep without serving that thread's events while the central's paced dump piles up
// in the driver. Nothing is lost, and the dump comes in a few reads, not byte by byte.
TEST(TransferPtyWatek, AReadBackOnTheLinksOwnThreadGathersTheDumpWhole) {
    struct Licznik : PodsluchLacza {
        void wyslano(qint64, const QByteArray&) override {}
        void odebrano(qint64, const QByteArray& b) override {
            ++odczytow;
            bajtow += int(b.size());
        }
        void czasMinal(qint64) override {}
        std::atomic<int> odczytow{0}, bajtow{0};
    };
    EmulatorCentrali centrala;
    ASSERT_TRUE(centrala.dziala());
    const Konfiguracja wzor = modelDoPrzesylu();
    centrala.zrzut = ZrzutZModelu(wzor, {false, true});
    centrala.ustawTempo(57600); // about 1.3 s for the dump: many gathers
    Licznik licznik;
    auto k = std::make_unique<Konfiguracja>();
    std::atomic<bool> koniec{false};
    WynikOdczytu w;
    std::unique_ptr<QThread> watek(QThread::create([&] {
        QTemporaryDir katalog;
        ZegarSystemowy zegar;
        DialogiTestowe dialogi;
        PortyZegary porty(std::make_unique<PortQt>());
        Lacze lacze(porty, zegar, dialogi, katalog.path());
        lacze.ustawWatekWylaczny(true);
        lacze.ustawPodsluch(&licznik);
        if (lacze.port().otworz(centrala.sciezkaUrzadzenia(), UstawieniaCentrali()))
            w = OdczytajKonfiguracje(lacze, *k);
        koniec = true;
    }));
    watek->start();
    // The emulator lives on this thread: it is served while the link works on its own.
    QElapsedTimer czas;
    czas.start();
    while (!koniec && czas.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(watek->wait(5000));
    ASSERT_TRUE(w.przyjety);
    EXPECT_TRUE(w.kompletny);
    EXPECT_EQ(k->ParametryOgolne, wzor.ParametryOgolne);
    EXPECT_EQ(k->NumeryZastepcze, wzor.NumeryZastepcze);
    EXPECT_EQ(ObetnijSpacje(k->NazwyStref[1].NazwaStrefy), QStringLiteral("Łódź 0"));
    EXPECT_GE(licznik.bajtow, centrala.zrzut->size());
    // Dozens of bytes a read here; a slow build (sanitizers) still takes several at a time.
    EXPECT_LT(licznik.odczytow * 4, licznik.bajtow) << licznik.odczytow << " reads";
}

} // namespace

// "&KWR" over a real pseudo-terminal against the central's emulator: the 291 frames as the
// central gets them, a stop during the zone names, and a central out of its download mode.
#include "link/Ramki.h"
#include "model/Teksty.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/StanowiskoLacza.h"
#include "wspolne/StanowiskoPty.h"
#include "wspolne/Zrzut.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray zSuma(QByteArray ramka) {
    int suma = 0;
    for (int i = 1; i < ramka.size(); ++i)
        suma = (suma + quint8(ramka[i])) % 256;
    return ramka + char(suma);
}

// The name field as the central must see it, from the bytes of the name in the central's code.
QByteArray ramkaNazwy(int kod, int indeks, const QByteArray& pole) {
    return zSuma(Bajty({255, kod, 0, indeks}) + pole + Powtorz(255, 16 - int(pole.size())));
}

Konfiguracja modelNazw() {
    Konfiguracja k;
    for (int g = 1; g <= 16; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = true;
    }
    k.Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral("  Łódź"), 16);
    for (int t = 3; t <= 7; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Typ %1").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = true;
    }
    for (int z = 1; z <= 256; ++z) {
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
        k.NazwyStref[z].ZmianaStrefy = true;
        k.NumeryZastepcze[z] = qint16(z - 1);
    }
    // Record 1 empty; record 254 with exactly 16 characters.
    k.NazwyStref[1].NazwaStrefy = QString(40, QLatin1Char(' '));
    k.NazwyStref[254].NazwaStrefy = UstawDlugosc(QStringLiteral("Szesnascie znak."), 40);
    return k;
}

struct NazwyPty : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(s.centrala.dziala());
        ASSERT_TRUE(s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali()));
        s.centrala.trybPobierania = true;
        k = modelNazw();
    }
    QList<QByteArray> ramkiRozkazu(int kod) const {
        QList<QByteArray> wynik;
        for (const QByteArray& r : s.centrala.ramki)
            if (quint8(r[1]) == kod)
                wynik << r;
        return wynik;
    }
    StanowiskoPty s;
    WidokTestowy widok;
    Konfiguracja k;
};

TEST_F(NazwyPty, CompleteRunReachesTheCentralFrameByFrame) {
    const WynikNazw w = NadajNazwy(s.lacze, k, s.dialogi, widok);
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    // The last acknowledgement has been read: nothing is still on its way.
    QTest::qWait(20);
    const QList<QByteArray>& r = s.centrala.ramki;
    ASSERT_EQ(r.size(), 1 + 291);
    EXPECT_EQ(s.centrala.bledneSumy, 0);
    EXPECT_EQ(r[0], Bajty({255, 34, 0, 34}));
    QList<QByteArray> oczekiwane;
    for (int g = 1; g <= 16; ++g)
        oczekiwane << ramkaNazwy(49, g,
                                 g == 2 ? Bajty({156, 162, 100, 166})
                                        : QStringLiteral("Grupa %1").arg(g).toLatin1());
    for (int t = 3; t <= 7; ++t)
        oczekiwane << ramkaNazwy(57, t, QStringLiteral("Typ %1").arg(t).toLatin1());
    oczekiwane << Bajty({255, 48, 0, 0}) + Powtorz(255, 16) + char(32);
    for (int z = 1; z <= 252; ++z)
        oczekiwane << ramkaNazwy(48, z, QStringLiteral("Strefa %1").arg(z).toLatin1());
    oczekiwane << ramkaNazwy(48, 253, "Szesnascie znak.");
    for (int i = 0; i < 16; ++i) {
        QByteArray numery;
        for (int kk = 0; kk < 16; ++kk)
            numery += char(16 * i + kk);
        oczekiwane << zSuma(Bajty({255, 55, 0, i}) + numery);
    }
    ASSERT_EQ(oczekiwane.size(), 291);
    for (int i = 0; i < 291; ++i)
        ASSERT_EQ(r[i + 1].toHex(' '), oczekiwane[i].toHex(' ')) << "frame " << i;
    // Substitute numbers equal to the addresses: the first frame 55 carries 0..15.
    EXPECT_EQ(r[276].mid(4, 16), Bajty({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy) << g;
    for (int t = 3; t <= 7; ++t)
        EXPECT_FALSE(k.NazwyAlarmow[t].ZmianaAlarmu) << t;
    for (int z = 1; z <= 254; ++z)
        EXPECT_FALSE(k.NazwyStref[z].ZmianaStrefy) << z;
    EXPECT_EQ(widok.podpisy, (QStringList{QStringLiteral("Trwa nadawanie. Proszę czekać."),
                                          QStringLiteral("Nadawanie zostało zakończone")}));
    EXPECT_EQ(widok.odswiezen, 1);
    EXPECT_TRUE(s.dialogi.komunikaty.isEmpty()) << s.dialogi.komunikaty.join('|').toStdString();
}

TEST_F(NazwyPty, StopDuringTheZoneNamesStillSendsTheNumbers) {
    QObject::connect(&s.centrala, &EmulatorCentrali::ramkaOdebrana, [this](const QByteArray& r) {
        if (quint8(r[1]) == 48 && quint8(r[3]) == 49)
            s.lacze.S.Przerwij = true;
    });
    const WynikNazw w = NadajNazwy(s.lacze, k, s.dialogi, widok);
    QTest::qWait(20);
    EXPECT_TRUE(w.przerwano);
    EXPECT_EQ(ramkiRozkazu(49).size(), 16);
    EXPECT_EQ(ramkiRozkazu(57).size(), 5);
    // The run stops at the current frame: the stop ends the wait for its answer, so that name
    // keeps its flag and goes again next time.
    EXPECT_EQ(ramkiRozkazu(48).size(), 50);
    ASSERT_EQ(ramkiRozkazu(55).size(), 16);
    EXPECT_EQ(s.centrala.ramki.mid(s.centrala.ramki.size() - 16), ramkiRozkazu(55));
    for (int z = 1; z <= 254; ++z)
        EXPECT_EQ(k.NazwyStref[z].ZmianaStrefy, z >= 50) << z;
    EXPECT_EQ(widok.odswiezen, 1);
    EXPECT_EQ(widok.podpisy.last(), QStringLiteral("Nadawanie zostało przerwane"));
}

TEST_F(NazwyPty, NamesGoOutRightAfterARead) {
    // The read ends on its silent second; the click that follows at once must not take the line
    // for lost.
    s.centrala.zrzut = ZrzutZModelu(k);
    const WynikOdczytu odczyt = OdczytajKonfiguracje(s.lacze, k);
    ASSERT_TRUE(odczyt.przyjety);
    const int poOdczycie = int(s.centrala.ramki.size());

    const WynikNazw w = NadajNazwy(s.lacze, k, s.dialogi, widok);
    QTest::qWait(20);
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    EXPECT_TRUE(s.dialogi.komunikaty.isEmpty()) << s.dialogi.komunikaty.join('|').toStdString();
    // The poll, then every name and the substitute numbers.
    EXPECT_EQ(s.centrala.ramki.size() - poOdczycie, 1 + 291);
    EXPECT_EQ(ramkiRozkazu(55).size(), 16);
    EXPECT_EQ(widok.podpisy.value(widok.podpisy.size() - 1),
              QStringLiteral("Nadawanie zostało zakończone"));
}

TEST_F(NazwyPty, CentralOutOfDownloadModeGetsTheMessageAndNoName) {
    s.centrala.trybPobierania = false;
    s.dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    const WynikNazw w = NadajNazwy(s.lacze, k, s.dialogi, widok);
    QTest::qWait(20);
    EXPECT_EQ(w.koniec, KoniecNazw::CentralaNieGotowa);
    EXPECT_EQ(s.dialogi.komunikaty,
              QStringList{QStringLiteral("Centrala nie jest w opcji Downloadigu\r\n"
                                         "               lub jest jej brak")});
    for (const QByteArray& r : s.centrala.ramki)
        EXPECT_TRUE(quint8(r[1]) == 34 || quint8(r[1]) == 19) << int(quint8(r[1]));
    EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
    EXPECT_TRUE(widok.podpisy.isEmpty());
}

} // namespace

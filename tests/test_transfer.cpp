// The configuration download and read-back on an in-memory line: every frame's bytes, the
// acknowledgements, the dump's records into a fresh model, and what a failed read leaves.
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "model/Edycja.h"
#include "model/Kodowanie.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/Zrzut.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A model with something different in every field the central keeps.
Konfiguracja wzorcowyModel() {
    // Each field gets a different value, so a byte landing in the wrong field on the round trip
    // shows up in the comparison.
    Konfiguracja k;
    for (int i = 1; i <= 13; ++i)
        k.ParametryOgolne[i] = quint8(i * 7);
    // ParametryOgolne[8] is the zone count N. Zone records run from 1 to N + 1 (addresses 0..N),
    // so here memberships are sent for records 1..11 only.
    k.ParametryOgolne[8] = 10; // N: zones 0..10
    for (int i = 1; i <= 4; ++i)
        k.DefinicjeWyjsc[i] = quint8(i + 1);
    for (int i = 1; i <= 16; ++i) {
        k.ModulyAlarmowe[i] = PustyModul;
        k.ModulyWykonawcze[i] = PustyModul;
    }
    k.ModulyAlarmowe[1] = 4;
    k.ModulyAlarmowe[2] = 9;
    k.ModulyWykonawcze[1] = 3;
    // Strefy is indexed by zone address + 1, so record z is address z - 1.
    for (int z = 1; z <= 256; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(z * 3);
        k.NumeryZastepcze[z] = qint16((z * 5) % 256);
    }
    k.Strefy[5].ModulAlarmowy = k.Strefy[10].ModulAlarmowy = true;
    k.Strefy[4].ModulWykonawczy = true;
    // Memberships are set only on records 1..11, within N + 1. Every group gets members, which the
    // read-back test relies on when it expects every group to be marked in use.
    for (int z = 1; z <= 11; ++z)
        for (int g = 1; g <= 16; ++g)
            k.GrupyStref[z].WGrupie[g] = quint8((z + g) % 3 == 0);
    for (int g = 1; g <= 16; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1").arg(g), 16);
        k.Grupy[g].GrupaUzywana = false;
    }
    k.Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral("Łódź żółć"), 16);
    for (int t = 3; t <= 7; ++t)
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1").arg(t);
    for (int z = 1; z <= 256; ++z)
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
    // This name has 17 characters, one more than travels to the central, which is what the
    // read-back test checks.
    k.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("Wejście ĄĆĘŁŃÓŚŹŻ"), 40);
    return k;
}

// Links a Lacze to an in-memory port whose writes go straight to the centrala() emulation. Every
// frame sent is kept in ramki, every status text in stany and the latest percentage in procent.
class TransferTest : public ::testing::Test {
protected:
    TransferTest()
        : porty(std::make_unique<PortPamieciowy>()), lacze(porty, zegar, dialogi, QString()) {
        port().otworz(QStringLiteral("/dev/null"), UstawieniaCentrali());
        // Every byte the link writes is handed at once to the emulated central. Its answers are
        // pushed back through nadaj while the write is still under way.
        port().naZapis = [this](const QByteArray& dane) { centrala(dane); };
        QObject::connect(&lacze, &Lacze::stan, [this](const QString& t) { stany << t; });
        QObject::connect(&lacze, &Lacze::procent, [this](const QString& t) { procent = t; });
    }
    // The cast relies on Comm2 being the PortPamieciowy made in the constructor.
    PortPamieciowy& port() { return static_cast<PortPamieciowy&>(porty.Comm2()); }

    // The central's side: frames gathered from the byte stream and answered.
    void centrala(const QByteArray& dane) {
        // Frames may arrive in pieces, so bytes collect in strumien until a whole frame is there.
        // The frame's length comes from its code in byte 1.
        strumien += dane;
        while (strumien.size() >= 2) {
            const int dl = EmulatorCentrali::dlugoscRamki(quint8(strumien[1]));
            // An unknown code (length 0) or an incomplete frame stops the loop. The bytes stay in
            // strumien for the next write.
            if (dl == 0 || strumien.size() < dl)
                return;
            const QByteArray ramka = strumien.left(dl);
            strumien.remove(0, dl);
            ramki << ramka;
            const quint8 kod = quint8(ramka[1]);
            // The read command is answered with the whole prepared dump in one go.
            if (kod == RozkazOdczytKonfiguracji) {
                port().nadaj(zrzut);
            } else if (kod >= 50 && kod <= 54 && ramki.size() - 1 != milczOd &&
                       (milczOd < 0 || ramki.size() - 1 < milczOd)) {
                const bool zla = ramki.size() - 1 == odrzuc;
                port().nadaj(QByteArray() + char(255) + char(zla ? kod + 1 : kod));
            }
        }
    }

    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    Lacze lacze;
    QByteArray strumien, zrzut;
    QList<QByteArray> ramki;
    // -1 in either field turns that behaviour off.
    int milczOd = -1, odrzuc = -1;
    QStringList stany;
    QString procent;
};

// The checksum is the sum mod 256 of every byte but the leading 255 and the last byte, which holds
// the sum itself. For example, 255 50 0 1 2 gives 50+0+1+2 = 53.
quint8 suma(const QByteArray& ramka) {
    int s = 0;
    for (int i = 1; i < ramka.size() - 1; ++i)
        s = (s + quint8(ramka[i])) % 256;
    return quint8(s);
}

// 3 + 16 + 32 = 51 frames. The payload count is 13 + 4 + 16 + 16*16 + 32*16 = 801, the same as the
// progress counter.
TEST_F(TransferTest, DownloadSendsFiftyOneCheckedFrames) {
    Konfiguracja k = wzorcowyModel();
    // A zone above N + 1 that still holds memberships sends none; record 1 in groups 1, 3, 16.
    k.GrupyStref[1].WGrupie = {};
    k.GrupyStref[1].WGrupie[1] = k.GrupyStref[1].WGrupie[3] = k.GrupyStref[1].WGrupie[16] = 1;
    k.GrupyStref[12].WGrupie[1] = 1;
    // Download runs in configuration mode, and the test expects the link to be back in
    // TrybBezczynny afterwards.
    lacze.S.TrybNadawania = TrybKonfiguracja;
    const WynikNadawania w = NadajKonfiguracje(lacze, k);
    EXPECT_TRUE(w.pomyslnie);
    EXPECT_EQ(stany.last(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(procent, QStringLiteral(" 100%"));
    EXPECT_EQ(lacze.S.LicznikPostepu, 801);
    EXPECT_EQ(lacze.S.TrybNadawania, TrybBezczynny);
    ASSERT_EQ(ramki.size(), 51);
    int platnych = 0;
    for (int i = 0; i < ramki.size(); ++i) {
        const QByteArray& r = ramki[i];
        EXPECT_EQ(quint8(r[0]), 255);
        EXPECT_EQ(quint8(r[2]), 0);
        EXPECT_EQ(quint8(r.back()), suma(r)) << "frame " << i;
        // A frame is 255, its code, 0, the payload and the checksum. Codes 53 and 54 also carry an
        // index byte before the payload, so it is taken off the count.
        platnych += r.size() - 4 - (quint8(r[1]) >= 53 ? 1 : 0);
    }
    EXPECT_EQ(platnych, 801);
    EXPECT_EQ(ramki[0].mid(3, 13), QByteArray(reinterpret_cast<const char*>(&k.ParametryOgolne[1]), 13));
    EXPECT_EQ(ramki[1].mid(3, 4), QByteArray("\x02\x03\x04\x05", 4));
    EXPECT_EQ(quint8(ramki[2][3]), 4);
    for (int i = 0; i < 16; ++i) {
        const QByteArray& r = ramki[3 + i];
        EXPECT_EQ(quint8(r[1]), 53);
        EXPECT_EQ(quint8(r[3]), i);
        for (int z = 1; z <= 16; ++z)
            EXPECT_EQ(quint8(r[3 + z]), k.Strefy[16 * i + z].DefinicjaLinii);
    }
    // Membership frames carry 8 zone records each, two bytes per record, after the frame index.
    // Records above N + 1 = 11 go out as zeros.
    for (int j = 0; j < 32; ++j) {
        const QByteArray& r = ramki[19 + j];
        EXPECT_EQ(quint8(r[1]), 54);
        EXPECT_EQ(quint8(r[3]), j);
        for (int p = 1; p <= 8; ++p) {
            const int z = 8 * j + p;
            EXPECT_EQ(quint8(r[2 + 2 * p]), z <= 11 ? BajtGrupA(k, z) : 0) << "zone " << z;
            EXPECT_EQ(quint8(r[3 + 2 * p]), z <= 11 ? BajtGrupB(k, z) : 0) << "zone " << z;
        }
    }
    // Record 1 in groups 1, 3 and 16 gives 1 + 4 = 5 in the first byte and the high bit, 128, in
    // the second.
    EXPECT_EQ(quint8(ramki[19][4]), 5);
    EXPECT_EQ(quint8(ramki[19][5]), 128);
    // Frame 20 carries records 9..16. Record 12 is p = 4, and its first byte sits at 2 + 2*4 = 10.
    EXPECT_EQ(quint8(ramki[20][10]), 0); // zone record 12: above N + 1, though in group 1
}

TEST_F(TransferTest, DownloadStopsAtTheFirstFrameNotAcknowledged) {
    struct Przypadek {
        const char* opis;
        int odrzuc, milczOd;
        int wyslanych;
        const char* komunikat;
    };
    // Frame indices start at 0. Index 11 is frame 3 + 8, the ninth frame 53. It is still sent, so
    // 12 frames go out in all. Index 30 is membership frame 30 - 19 = 11.
    const QList<Przypadek> przypadki = {
        {"general parameters answered with 51", 0, -1, 1, "Błąd w nadawaniu parametrów ogólnych"},
        {"outputs refused", 1, -1, 2, "Błąd w nadawaniu definicji wyjść"},
        {"modules refused", 2, -1, 3, "Błąd w nadawaniu stref powielających alarm"},
        // The eighth frame 53 is acknowledged, the ninth is not.
        {"silent after the eighth line frame", -1, 11, 12, "Błąd w nadawaniu definicji linii"},
        {"membership frame refused", 30, -1, 31, "Błąd w nadawaniu definicji grup"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ramki.clear();
        stany.clear();
        odrzuc = p.odrzuc;
        milczOd = p.milczOd;
        const WynikNadawania w = NadajKonfiguracje(lacze, wzorcowyModel());
        EXPECT_FALSE(w.pomyslnie);
        EXPECT_EQ(ramki.size(), p.wyslanych);
        EXPECT_EQ(stany.last(), QString::fromUtf8(p.komunikat));
        EXPECT_EQ(lacze.S.TrybNadawania, TrybBezczynny);
        // A failed download leaves no received bytes behind on the link.
        EXPECT_TRUE(lacze.S.Odebrane.isEmpty());
    }
}

TEST_F(TransferTest, DownloadOnAClosedPortEndsWithAMessage) {
    port().zamknij();
    const WynikNadawania w = NadajKonfiguracje(lacze, wzorcowyModel());
    EXPECT_FALSE(w.pomyslnie);
    EXPECT_TRUE(stany.last().startsWith(QStringLiteral("Błąd w nadawaniu parametrów ogólnych")));
    // Zero time on the test clock means the closed port is reported without waiting for an answer.
    EXPECT_EQ(zegar.teraz(), 0);
}

// Only these fields are compared. Zone names, module flags and in-use flags are checked separately
// where a test needs them.
void porownajModele(const Konfiguracja& a, const Konfiguracja& b) {
    EXPECT_EQ(a.ParametryOgolne, b.ParametryOgolne);
    EXPECT_EQ(a.DefinicjeWyjsc, b.DefinicjeWyjsc);
    EXPECT_EQ(a.ModulyAlarmowe, b.ModulyAlarmowe);
    EXPECT_EQ(a.ModulyWykonawcze, b.ModulyWykonawcze);
    EXPECT_EQ(a.NumeryZastepcze, b.NumeryZastepcze);
    for (int z = 1; z <= 256; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(a.Strefy[z].DefinicjaLinii, b.Strefy[z].DefinicjaLinii);
        EXPECT_EQ(a.GrupyStref[z].WGrupie, b.GrupyStref[z].WGrupie);
    }
    for (int g = 1; g <= 16; ++g)
        EXPECT_EQ(a.Grupy[g].NazwaGrupy, b.Grupy[g].NazwaGrupy);
    for (int t = 3; t <= 7; ++t)
        EXPECT_EQ(a.NazwyAlarmow[t].NazwaAlarmu, b.NazwyAlarmow[t].NazwaAlarmu);
}

TEST_F(TransferTest, ReadBackLandsAKnownModelInAFreshOne) {
    const Konfiguracja wzor = wzorcowyModel();
    for (bool dlugi : {false, true}) {
        for (bool echo : {false, true}) {
            SCOPED_TRACE(testing::Message() << "long " << dlugi << " echo " << echo);
            // All four dump variants, long or short and with or without echo, must land the same
            // model. Only the long one carries a name for record 256.
            zrzut = ZrzutZModelu(wzor, {dlugi, echo});
            Konfiguracja k;
            stany.clear();
            const WynikOdczytu w = OdczytajKonfiguracje(lacze, k);
            // On failure, the joined status texts show where the read stopped.
            ASSERT_TRUE(w.przyjety) << stany.join('|').toStdString();
            EXPECT_TRUE(w.kompletny);
            // The long dump is 140 bytes longer than the short one.
            EXPECT_EQ(w.dlugosc, dlugi ? 6905 : 6765);
            porownajModele(k, wzor);
            // Role flags come from the lists, in-use flags from the memberships received.
            EXPECT_TRUE(k.Strefy[5].ModulAlarmowy);
            EXPECT_TRUE(k.Strefy[10].ModulAlarmowy);
            EXPECT_TRUE(k.Strefy[4].ModulWykonawczy);
            EXPECT_FALSE(k.Strefy[6].ModulAlarmowy);
            for (int g = 1; g <= 16; ++g)
                EXPECT_TRUE(k.Grupy[g].GrupaUzywana);
            // Names travel in 16 bytes, so the 17-character name comes back without its last
            // letter.
            EXPECT_EQ(ObetnijSpacje(k.NazwyStref[1].NazwaStrefy), QStringLiteral("Wejście ĄĆĘŁŃÓŚŹ"));
            EXPECT_EQ(ObetnijSpacje(k.NazwyStref[249].NazwaStrefy), QStringLiteral("Strefa 248"));
            EXPECT_EQ(ObetnijSpacje(k.NazwyStref[256].NazwaStrefy),
                      dlugi ? QStringLiteral("Strefa 255") : QString());
            EXPECT_EQ(stany.first(), QStringLiteral("Odczyt konfiguracji z centrali KWR"));
            // Dated in Polish whatever the machine's locale, without a time-zone name.
            EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                               "^Odczyt konfiguracji został zakończony "
                                               "\\d\\d\\.\\d\\d\\.\\d{4} , \\d\\d:\\d\\d:\\d\\d$"))
                            .match(stany.last())
                            .hasMatch())
                << stany.last().toStdString();
            // The last frame the central got is the read command, with 0 as its argument.
            EXPECT_EQ(ramki.last(), RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
        }
    }
}

// A read clears every module flag the model had before, within N or above it. It then sets flags
// only from the central's lists, here address 4, which is record 5.
TEST_F(TransferTest, ReadBackLeavesOnlyTheCentralsModulesFlagged) {
    // The central: 30 zones, one alarm-repeating module on zone 4, no executive module.
    Konfiguracja centralna = wzorcowyModel();
    centralna.ParametryOgolne[8] = 30;
    centralna.ModulyAlarmowe.fill(PustyModul);
    centralna.ModulyWykonawcze.fill(PustyModul);
    centralna.ModulyAlarmowe[1] = 4;
    zrzut = ZrzutZModelu(centralna);
    // The model before the read: fewer zones, and flags on zones above them as well as within.
    struct Przypadek {
        const char* opis;
        int liczbaStref;
        QList<int> alarmowe, wykonawcze; // zone addresses flagged before the read
    };
    const QList<Przypadek> przypadki = {
        {"a flag on zone 20 above N", 5, {20}, {}},
        {"flags within N and above it, both kinds", 12, {2, 19, 254}, {7, 21, 255}},
        {"no zone in use beyond zone 0", 0, {1, 30}, {4}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Konfiguracja k = wzorcowyModel();
        k.ParametryOgolne[8] = quint8(p.liczbaStref);
        for (int z = 1; z <= 256; ++z)
            k.Strefy[z].ModulAlarmowy = k.Strefy[z].ModulWykonawczy = false;
        for (int a : p.alarmowe)
            k.Strefy[a + 1].ModulAlarmowy = true;
        for (int a : p.wykonawcze)
            k.Strefy[a + 1].ModulWykonawczy = true;

        const WynikOdczytu w = OdczytajKonfiguracje(lacze, k);
        ASSERT_TRUE(w.przyjety);
        for (int z = 1; z <= 256; ++z) {
            EXPECT_EQ(k.Strefy[z].ModulAlarmowy, z == 5) << "zone record " << z;
            EXPECT_FALSE(k.Strefy[z].ModulWykonawczy) << "zone record " << z;
        }
        // The lists rebuilt from the flags name the central's module and nothing else.
        EXPECT_EQ(ModulySpecjalne(k, TrybOdswiez, 0, RodzajModulow::Alarmowe), QVector<int>{4});
        EXPECT_EQ(k.ModulyAlarmowe[1], 4);
        for (int i = 2; i <= 16; ++i)
            EXPECT_EQ(k.ModulyAlarmowe[i], PustyModul) << i;
        for (int i = 1; i <= 16; ++i)
            EXPECT_EQ(k.ModulyWykonawcze[i], PustyModul) << i;
    }
}

TEST_F(TransferTest, ReadLeavesNoTimeOutAsTheLastReceiveOnceBytesCame) {
    struct Przypadek {
        const char* opis;
        int bajtow; // of the dump sent; -1: all of it
        bool przyjety;
        QByteArray odebrane;
    };
    const Konfiguracja wzor = wzorcowyModel();
    const QByteArray pelny = ZrzutZModelu(wzor);
    const QList<Przypadek> przypadki = {
        // The block of the last record stored, the executive modules: zone 3, fifteen empty
        // slots and the two bytes never examined.
        {"the dump accepted", -1, true,
         char(3) + QByteArray(15, char(PustyModul)) + QByteArray(2, char(0))},
        {"one byte short", 6760, false, QByteArray()},
        {"nothing at all", 0, false, ZnacznikBledu},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // 6760 bytes of the dump are sent here, and that is rejected.
        zrzut = p.bajtow < 0 ? pelny : pelny.left(p.bajtow);
        Konfiguracja k = wzor;
        const WynikOdczytu w = OdczytajKonfiguracje(lacze, k);
        EXPECT_EQ(w.przyjety, p.przyjety);
        EXPECT_EQ(lacze.S.Odebrane.toHex(' '), p.odebrane.toHex(' '));
        // Only a central that sends nothing leaves the timeout as the last receive, along with
        // ZnacznikBledu in Odebrane.
        EXPECT_EQ(lacze.CzasMinal(), p.bajtow == 0);
    }
}

TEST_F(TransferTest, RejectedDumpLeavesTheModelAsItWas) {
    struct Przypadek {
        const char* opis;
        int ucieteBajty; // -1: the central is silent
        const char* komunikat;
    };
    // The text names both accepted lengths, then the count that came. 6764 is the 6765-byte dump
    // of an empty model with one byte cut.
    const QList<Przypadek> przypadki = {
        {"one byte short", 1, "Błąd w odczycie.(6765 lub 6905)6764"},
        {"silence", -1, "Błąd w odczycie.(6765 lub 6905)8"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QByteArray pelny = ZrzutZModelu(Konfiguracja{});
        zrzut = p.ucieteBajty < 0 ? QByteArray() : pelny.left(pelny.size() - p.ucieteBajty);
        Konfiguracja k = wzorcowyModel();
        // GrupaUzywana is set beforehand, and the test checks that a rejected dump does not
        // recompute it from memberships.
        k.Grupy[3].GrupaUzywana = true;
        const Konfiguracja przed = k;
        stany.clear();
        const WynikOdczytu w = OdczytajKonfiguracje(lacze, k);
        EXPECT_FALSE(w.przyjety);
        EXPECT_EQ(stany.last(), QString::fromUtf8(p.komunikat));
        // No percentage is shown for a rejected dump.
        EXPECT_EQ(procent, QString());
        porownajModele(k, przed);
        for (int z = 1; z <= 256; ++z) {
            EXPECT_EQ(k.Strefy[z].ModulAlarmowy, przed.Strefy[z].ModulAlarmowy);
            EXPECT_EQ(k.Strefy[z].ModulWykonawczy, przed.Strefy[z].ModulWykonawczy);
        }
        EXPECT_TRUE(k.Grupy[3].GrupaUzywana);
    }
}

// Dumps written by hand: a record at a time.
QByteArray zrzutZRekordow(const QList<QByteArray>& rekordy, bool zamknij = true) {
    // With zamknij set, the closing record 56 is appended: sixteen 255 bytes and two zeros. That
    // is the executive-module block, the one the fixture's tests see last.
    QByteArray d;
    for (const QByteArray& r : rekordy)
        d += r;
    if (zamknij)
        d += RekordZrzutu(56, QByteArray(16, char(255)) + QByteArray(2, 0));
    return d;
}

QByteArray blokNazwy(quint8 indeks, const QByteArray& nazwa) {
    // An index byte, the name padded with 255 to 16 bytes, and a 0. The name must be at most 16
    // bytes.
    return char(indeks) + nazwa + QByteArray(16 - nazwa.size(), char(255)) + char(0);
}

TEST(ParsowanieTest, RecordsAsTable) {
    Konfiguracja k;
    // Zone names (48) go to record index + 1 and are padded to 40 characters. Group names (49) and
    // alarm names (57) go to their index as it stands. Record 52 fills the alarm-module list and
    // flags record 5 for address 4.
    const WynikParsowania w = ParsujZrzut(
        k, zrzutZRekordow({
               RekordZrzutu(48, blokNazwy(0, "ALARM")),
               // All 16 name bytes used: the byte after them is never part of the name.
               RekordZrzutu(49, char(5) + QByteArray("ABCDEFGHIJKLMNOP") + char('Q')),
               RekordZrzutu(57, blokNazwy(3, QByteArray("\x9c\xa2\x64\xa6", 4))), // Łódź
               RekordZrzutu(52, QByteArray("\x04\xff", 2) + QByteArray(14, char(255)) + char(0)),
               RekordZrzutu(54, QByteArray("\x00\x05\x80", 3) + QByteArray("\x01\x00", 2) +
                                    QByteArray(12, 0) + char(0)),
           }));
    EXPECT_TRUE(w.koniecZrzutu);
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[1].NazwaStrefy), QStringLiteral("ALARM"));
    EXPECT_EQ(k.NazwyStref[1].NazwaStrefy.size(), 40);
    EXPECT_EQ(k.Grupy[5].NazwaGrupy, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(k.NazwyAlarmow[3].NazwaAlarmu, QStringLiteral("Łódź"));
    EXPECT_EQ(k.ModulyAlarmowe[1], 4);
    EXPECT_EQ(k.ModulyAlarmowe[2], 255);
    EXPECT_TRUE(k.Strefy[5].ModulAlarmowy);
    // Zone record 1 in groups 1, 3 and 16; record 2 in group 1 only does not clear group 16.
    for (int g : {1, 3, 16})
        EXPECT_EQ(k.GrupyStref[1].WGrupie[g], 1) << g;
    EXPECT_EQ(k.GrupyStref[1].WGrupie[2], 0);
    EXPECT_EQ(k.GrupyStref[2].WGrupie[1], 1);
    for (int g = 1; g <= 16; ++g)
        EXPECT_EQ(k.Grupy[g].GrupaUzywana, g == 1 || g == 3 || g == 16) << g;
    // Parsing a group name does not count as an edit, so ZmianaGrupy stays false.
    EXPECT_FALSE(k.Grupy[5].ZmianaGrupy);
}

TEST(ParsowanieTest, RecordsOutsideTheirArraysAreSkipped) {
    Konfiguracja k;
    Konfiguracja przed = k;
    // fill also sets element 0, which the closing record never writes, so it is set back to 0 as
    // in the fresh model.
    przed.ModulyWykonawcze.fill(PustyModul); // from the closing record
    przed.ModulyWykonawcze[0] = 0;
    // Each of the seven records has an index outside its array. Group names use 1..16, alarm names
    // 3..7, and frames 53/55 and 54 use 0..15 and 0..31. Each is counted in pominiete, and none
    // changes the model.
    const WynikParsowania w = ParsujZrzut(
        k, zrzutZRekordow({
               RekordZrzutu(49, blokNazwy(0, "zero")),
               RekordZrzutu(49, blokNazwy(17, "za duzo")),
               RekordZrzutu(57, blokNazwy(0, "zero")),
               RekordZrzutu(57, blokNazwy(8, "osiem")),
               RekordZrzutu(53, char(16) + QByteArray(16, char(9)) + char(0)),
               RekordZrzutu(54, char(32) + QByteArray(16, char(9)) + char(0)),
               RekordZrzutu(55, char(16) + QByteArray(16, char(9)) + char(0)),
           }));
    EXPECT_TRUE(w.koniecZrzutu);
    EXPECT_EQ(w.pominiete, 7);
    porownajModele(k, przed);
}

TEST(ParsowanieTest, DumpWithoutItsClosingRecordStopsAtTheEnd) {
    Konfiguracja k;
    // The last record is cut off inside its block: nothing of it is stored.
    QByteArray d = zrzutZRekordow({RekordZrzutu(48, blokNazwy(3, "Trzy"))}, false);
    // The second record is cut to its first 10 bytes, so only the first record's name is stored.
    d += RekordZrzutu(48, blokNazwy(4, "Cztery")).left(10);
    const WynikParsowania w = ParsujZrzut(k, d);
    EXPECT_FALSE(w.koniecZrzutu);
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[4].NazwaStrefy), QStringLiteral("Trzy"));
    EXPECT_EQ(ObetnijSpacje(k.NazwyStref[5].NazwaStrefy), QString());
    // Empty input and a lone closing code with no block both end without the closing record.
    EXPECT_FALSE(ParsujZrzut(k, QByteArray()).koniecZrzutu);
    EXPECT_FALSE(ParsujZrzut(k, QByteArray(1, char(56))).koniecZrzutu);
}

TEST_F(TransferTest, AcceptedLengthWithoutClosingRecordSaysSo) {
    // 6761 zero bytes are enough to be accepted by length, but there is no closing record. So the
    // read is not complete, and the success message is not shown.
    zrzut = QByteArray(6761, char(0));
    Konfiguracja k;
    const WynikOdczytu w = OdczytajKonfiguracje(lacze, k);
    EXPECT_TRUE(w.przyjety);
    EXPECT_FALSE(w.kompletny);
    EXPECT_FALSE(stany.last().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony")));
}

} // namespace

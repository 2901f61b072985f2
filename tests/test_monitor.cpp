// The line monitor's reading of the byte stream, against byte tables written out by hand from
// the protocol: every frame of a download, a read-back, a names run and a terminal run, and the
// faults that must stand out (a wrong checksum, a refusal, a gap, a time-out, line noise). Then
// the ring's bound and the tap on the link.
#include "demo/Zrzut.h"
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "monitor/MonitorLacza.h"
#include "terminal/NadajDoTerminala.h"
#include "wspolne/DialogiTestowe.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

QByteArray hex(const char* tekst) {
    return QByteArray::fromHex(QByteArray(tekst));
}
QByteArray ff(int n) {
    return QByteArray(n, char(0xFF));
}

// What happened on the line: bytes written ('w'), read ('o') or thrown away unread ('d') at a
// time, or a wait that ended ('t'). The bytes come in the pieces given, as the port delivers
// them.
struct Krok {
    qint64 ms;
    char co;
    QByteArray bajty;
};

struct Oczekiwana {
    KierunekRamki kierunek;
    QByteArray bajty;
    const char* znaczenie; // the meaning, whole
    bool blad;
};

constexpr auto W = KierunekRamki::Wyslana;
constexpr auto O = KierunekRamki::Odebrana;
constexpr auto Z = KierunekRamki::Zdarzenie;
constexpr auto D = KierunekRamki::Odrzucona;

QList<RamkaLacza> odczytaj(const QList<Krok>& kroki) {
    QList<RamkaLacza> ramki;
    DekoderLacza dekoder([&ramki](RamkaLacza&& r) { ramki << std::move(r); });
    for (const Krok& k : kroki) {
        if (k.co == 'w')
            dekoder.wyslano(k.ms, k.bajty);
        else if (k.co == 'o')
            dekoder.odebrano(k.ms, k.bajty);
        else if (k.co == 'd')
            dekoder.odrzucono(k.ms, k.bajty);
        else
            dekoder.czasMinal(k.ms);
    }
    dekoder.domknij();
    return ramki;
}

// A frame written as WyslijBlok writes it: the header at once, then byte by byte.
QList<Krok> poBajcie(qint64 ms, const QByteArray& ramka) {
    QList<Krok> kroki{{ms, 'w', ramka.left(3)}};
    for (char c : ramka.mid(3))
        kroki << Krok{ms, 'w', QByteArray(1, c)};
    return kroki;
}

// An answer in pieces of n bytes.
QList<Krok> kawalkami(qint64 ms, const QByteArray& bajty, int n) {
    QList<Krok> kroki;
    for (int i = 0; i < bajty.size(); i += n)
        kroki << Krok{ms + i, 'o', bajty.mid(i, n)};
    return kroki;
}

struct Przypadek {
    const char* opis;
    QList<Krok> kroki;
    QList<Oczekiwana> ramki;
};

const QByteArray Pytanie = hex("FF220022");
// Parameters 1..13: checksum 50 + 91 = 141.
const QByteArray Parametry = hex("FF3200") + hex("0102030405060708090A0B0C0D") + hex("8D");
// Line definitions, block 2, sixteen bytes 16: checksum (53 + 2 + 256) mod 256 = 55.
const QByteArray Linie2 = hex("FF350002") + QByteArray(16, char(0x10)) + hex("37");
const QByteArray Linie2ZlaSuma = hex("FF350002") + QByteArray(16, char(0x10)) + hex("38");
// Group 5 named Biuro: checksum 44.
const QByteArray GrupaBiuro = hex("FF310005") + "Biuro" + ff(11) + hex("2C");
// Zone 1 (index 0) with no name: checksum 32.
const QByteArray StrefaPusta = hex("FF300000") + ff(16) + hex("20");
// Zone index 3 named Łódź in the central's codes 156 162 100 166: checksum 111.
const QByteArray StrefaLodz = hex("FF300003") + hex("9CA264A6") + ff(12) + hex("6F");
// 30 December 2005, 14:05.
const QByteArray Zegar = hex("FF1300690C1E0E05B9");
// The dump: the request's echo, a zone-name record, the parameters, the closing record.
const QByteArray Zrzut = hex("FF400040") + hex("FF3000") + "ALARM" + ff(11) + hex("00") +
                         hex("FF32") + hex("0102030405060708090A0B0C0D00") + hex("FF38") +
                         QByteArray(16, char(0x07)) + hex("0000");
// Zone 5 named abc to the terminal (checksum 0F), and the alarm type 3 named abc (B5).
const QByteArray TerminalStrefa = hex("023130303035616263") + ff(13) + hex("304603");
const QByteArray TerminalStrefaZlaSuma = hex("023130303035616263") + ff(13) + hex("304503");
const QByteArray TerminalAlarm = hex("02343032616263") + ff(7) + hex("423503");
// The same zone frame with its checksum "+F": a sign is no hex digit.
const QByteArray TerminalStrefaZeZnakiem = hex("023130303035616263") + ff(13) + hex("2B4603");

// A name frame for a name as long as it is (a long one is sent whole), with its checksum.
QByteArray ramkaNazwy(quint8 rozkaz, quint8 indeks, const QByteArray& pole) {
    QByteArray r = QByteArray(1, char(0xFF)) + char(rozkaz) + char(0) + char(indeks) + pole;
    int s = 0;
    for (qsizetype i = 1; i < r.size(); ++i)
        s += quint8(r[i]);
    return r + char(s % 256);
}
// Zone index 3: the running sum after "Pokoj dziecka na" equals the next byte, the space, as if
// the frame ended there.
const QByteArray StrefaDluga = ramkaNazwy(48, 3, "Pokoj dziecka na pietrze");
// Written as the names run writes it: the header, then one byte at a time.
QList<Krok> nazwaPoBajcie(qint64 ms, const QByteArray& ramka) {
    QList<Krok> kroki{{ms, 'w', ramka.left(4)}};
    for (char c : ramka.mid(4))
        kroki << Krok{ms, 'w', QByteArray(1, c)};
    return kroki;
}

QList<Przypadek> przypadki() {
    QList<Przypadek> p;
    p << Przypadek{
        "the poll and the central in download mode",
        {{5000, 'w', Pytanie}, {5040, 'o', hex("FF22FF40")}},
        {{W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
         {O, hex("FF22FF40"), "Odpowiedź: centrala gotowa do zmian konfiguracji", false}}};
    p << Przypadek{
        "the poll answered by its echo, noise and the state, and not in download mode",
        {{0, 'w', Pytanie},
         {30, 'o', hex("FF220022FF40")},
         {1000, 'w', Pytanie},
         {1030, 'o', hex("FF22")},
         {1031, 'o', hex("FF20")}},
        {{W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
         {O, hex("FF220022FF40"), "Odpowiedź: centrala gotowa do zmian konfiguracji", false},
         {W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
         {O, hex("FF22FF20"), "Odpowiedź: centrala nie jest w opcji Downloadingu (stan 32)",
          false}}};
    // Read on from where the last byte left it: a long run of noise is one pass, not one per byte
    // (as long as a frame is kept whole).
    const QByteArray dlugiSzum =
        hex("FF22") + QByteArray(DekoderLacza::NajwiecejBajtowRamki - 6, '\x13') + hex("FF22FF40");
    p << Przypadek{"the poll answered by its echo, a long run of noise and the state",
                   {{0, 'w', Pytanie}, {30, 'o', dlugiSzum}},
                   {{W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {O, dlugiSzum, "Odpowiedź: centrala gotowa do zmian konfiguracji", false}}};
    p << Przypadek{"the number and the clock",
                   {{0, 'w', hex("FF240024")}, {20, 'o', hex("FF303132372477")}, {100, 'w', Zegar}},
                   {{W, hex("FF240024"), "Pytanie o numer centrali (36), suma 36 poprawna", false},
                    {O, hex("FF303132372477"), "Numer centrali: 0127", false},
                    {W, Zegar, "Zegar centrali: 30.12.2005 14:05 (19), suma 185 poprawna", false}}};

    Przypadek pobieranie{"download blocks written byte by byte, answers in single bytes", {}, {}};
    pobieranie.kroki << poBajcie(0, Parametry) << kawalkami(60, hex("FF32"), 1)
                     << poBajcie(100, Linie2) << kawalkami(160, hex("FF35"), 1)
                     << poBajcie(200, Linie2) << kawalkami(260, hex("FF36"), 1);
    pobieranie.ramki = {
        {W, Parametry, "Parametry ogólne (50), suma 141 poprawna", false},
        {O, hex("FF32"), "Potwierdzenie (50)", false},
        {W, Linie2, "Definicje linii, blok 2 (53), suma 55 poprawna", false},
        {O, hex("FF35"), "Potwierdzenie (53)", false},
        {W, Linie2, "Definicje linii, blok 2 (53), suma 55 poprawna", false},
        {O, hex("FF36"), "Odmowa: kod 54 zamiast 53", true},
    };
    p << pobieranie;
    p << Przypadek{
        "a download block with a wrong checksum",
        {{0, 'w', Linie2ZlaSuma}, {50, 'o', hex("FF35")}},
        {{W, Linie2ZlaSuma, "Definicje linii, blok 2 (53), BŁĘDNA suma 56 (powinna być 55)", true},
         {O, hex("FF35"), "Potwierdzenie (53)", false}}};
    p << Przypadek{"names records to the central",
                   {{0, 'w', GrupaBiuro},
                    {40, 'o', hex("FF31")},
                    {100, 'w', StrefaPusta},
                    {140, 'o', hex("FF30")},
                    {200, 'w', StrefaLodz},
                    {240, 'o', hex("FF30")}},
                   {{W, GrupaBiuro, "Nazwa grupy 5 „Biuro” (49), suma 44 poprawna", false},
                    {O, hex("FF31"), "Potwierdzenie (49)", false},
                    {W, StrefaPusta, "Nazwa strefy 0 „” (48), suma 32 poprawna", false},
                    {O, hex("FF30"), "Potwierdzenie (48)", false},
                    {W, StrefaLodz, "Nazwa strefy 3 „Łódź” (48), suma 111 poprawna", false},
                    {O, hex("FF30"), "Potwierdzenie (48)", false}}};

    Przypadek odczyt{"a read-back: the request, the dump in pieces, the quiet second", {}, {}};
    odczyt.kroki << Krok{0, 'w', hex("FF400040")} << kawalkami(20, Zrzut, 7) << Krok{2000, 't', {}};
    odczyt.ramki = {
        {W, hex("FF400040"), "Odczyt konfiguracji: prośba o zrzut (64), suma 64 poprawna", false},
        {O, hex("FF40"), "Zrzut: para poza rekordem (pominięta)", false},
        {O, hex("0040"), "Zrzut: para poza rekordem (pominięta)", false},
        {O, hex("FF3000") + "ALARM" + ff(11) + hex("00"), "Zrzut: nazwa strefy 0 „ALARM” (48)",
         false},
        {O, hex("FF32") + hex("0102030405060708090A0B0C0D00"), "Zrzut: parametry ogólne (50)",
         false},
        {O, hex("FF38") + QByteArray(16, char(0x07)) + hex("0000"),
         "Zrzut: moduły wykonawcze (56), koniec zrzutu", false},
        {Z, {},
         "Cisza po zrzucie: koniec odczytu, zrzut 60 B – długość inna niż 6761 lub 6901, odczyt "
         "go odrzuci",
         true},
    };
    p << odczyt;

    Przypadek dlugaNazwa{"a name longer than sixteen characters, answered and unanswered", {}, {}};
    dlugaNazwa.kroki << nazwaPoBajcie(0, StrefaDluga) << Krok{40, 'o', hex("FF30")}
                     << nazwaPoBajcie(100, StrefaDluga) << Krok{1100, 't', {}}
                     << nazwaPoBajcie(1200, StrefaDluga.left(11)) << Krok{1240, 'o', hex("FF30")};
    const char* dluga = "Nazwa strefy 3 „Pokoj dziecka na pietrze” (48), suma 67 poprawna";
    dlugaNazwa.ramki = {
        {W, StrefaDluga, dluga, false},
        {O, hex("FF30"), "Potwierdzenie (48)", false},
        {W, StrefaDluga, dluga, false},
        {Z, {}, "Czas oczekiwania minął – brak odpowiedzi", true},
        {W, StrefaDluga.left(11), "Nazwa strefy 3 „Pokoj d” (48) – ramka niepełna", true},
        {O, hex("FF30"), "Potwierdzenie (48)", false},
    };
    p << dlugaNazwa;

    p << Przypadek{"a late answer thrown away before the next frame",
                   {{0, 'w', Pytanie},
                    {1000, 't', {}},
                    {1000, 'd', hex("FF22FF40")},
                    {1000, 'w', Pytanie},
                    {1030, 'o', hex("FF22FF40")}},
                   {{W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {Z, {}, "Czas oczekiwania minął – brak odpowiedzi", true},
                    {D, hex("FF22FF40"), "Odrzucone przed następną ramką (spóźniona odpowiedź?)",
                     true},
                    {W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {O, hex("FF22FF40"), "Odpowiedź: centrala gotowa do zmian konfiguracji",
                     false}}};

    p << Przypadek{
        "terminal frames: taken, a wrong checksum refused, an alarm-type name",
        {{0, 'w', TerminalStrefa},
         {10, 'o', hex("2B")},
         {11, 'o', hex("03")},
         {50, 'w', TerminalStrefaZlaSuma},
         {60, 'o', hex("2D03")},
         {100, 'w', TerminalAlarm},
         {110, 'o', hex("2B03")},
         {150, 'w', TerminalStrefaZeZnakiem}},
        {{W, TerminalStrefa, "Terminal: nazwa strefy 005 „abc”, suma 0F poprawna", false},
         {O, hex("2B03"), "Terminal: przyjęta (+)", false},
         {W, TerminalStrefaZlaSuma,
          "Terminal: nazwa strefy 005 „abc”, BŁĘDNA suma 0E (powinna być 0F)", true},
         {O, hex("2D03"), "Terminal: odmowa (2D)", true},
         {W, TerminalAlarm, "Terminal: nazwa typu alarmu 2 „abc”, suma B5 poprawna", false},
         {O, hex("2B03"), "Terminal: przyjęta (+)", false},
         {W, TerminalStrefaZeZnakiem,
          "Terminal: nazwa strefy 005 „abc”, BŁĘDNA suma +F (powinna być 0F)", true}}};
    p << Przypadek{"a gap before the answer, a time-out, noise before an answer",
                   {{0, 'w', Pytanie},
                    {1500, 'o', hex("FF22FF40")},
                    {2000, 'w', Pytanie},
                    {3000, 't', {}},
                    {3000, 'w', Pytanie},
                    {3020, 'o', hex("0013FF22FF20")}},
                   {{W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {O, hex("FF22FF40"),
                     "Odpowiedź: centrala gotowa do zmian konfiguracji – przerwa 1500 ms", true},
                    {W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {Z, {}, "Czas oczekiwania minął – brak odpowiedzi", true},
                    {W, Pytanie, "Zapytanie o stan centrali (34), suma 34 poprawna", false},
                    {O, hex("0013"), "Bajty poza ramką", true},
                    {O, hex("FF22FF20"),
                     "Odpowiedź: centrala nie jest w opcji Downloadingu (stan 32)", false}}};
    p << Przypadek{"a frame cut short by the answer, bytes nobody asked for",
                   {{0, 'w', Parametry.left(9)}, {30, 'o', hex("FF32")}, {5000, 'o', hex("41")}},
                   {{W, Parametry.left(9), "Parametry ogólne (50) – ramka niepełna", true},
                    {O, hex("FF32"), "Potwierdzenie (50)", false},
                    {O, hex("41"), "Bajty bez zapytania", true}}};
    return p;
}

TEST(DekoderLacza, ReadsFramesFromByteTables) {
    for (const Przypadek& p : przypadki()) {
        SCOPED_TRACE(p.opis);
        const QList<RamkaLacza> ramki = odczytaj(p.kroki);
        ASSERT_EQ(ramki.size(), p.ramki.size());
        for (int i = 0; i < ramki.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ramki[i].kierunek, p.ramki[i].kierunek);
            EXPECT_EQ(BajtySzesnastkowo(ramki[i].bajty).toStdString(),
                      BajtySzesnastkowo(p.ramki[i].bajty).toStdString());
            EXPECT_EQ(ramki[i].znaczenie.toStdString(), std::string(p.ramki[i].znaczenie));
            EXPECT_EQ(ramki[i].blad, p.ramki[i].blad);
        }
    }
}

// A whole dump, short and long, as a central sends it (with and without the request's echo, in
// the pieces a port delivers): every record is read, the zeros after the closing record are
// its padding, and the quiet second closes a dump of a length the read-back accepts. Bytes past
// the longer length, or not zeros, are a fault.
TEST(DekoderLacza, AWholeDumpReadsCleanToItsPadding) {
    Konfiguracja k;
    for (const bool dlugi : {false, true})
        for (const bool echo : {false, true}) {
            SCOPED_TRACE(dlugi ? "long" : "short");
            SCOPED_TRACE(echo ? "echo" : "no echo");
            const QByteArray zrzut = ZrzutZModelu(k, OpcjeZrzutu{dlugi, echo});
            ASSERT_EQ(zrzut.size(), dlugi ? 6901 : 6761);
            QList<Krok> kroki{{0, 'w', hex("FF400040")}};
            kroki << kawalkami(30, zrzut, 61) << Krok{9000, 't', {}};
            const QList<RamkaLacza> ramki = odczytaj(kroki);
            for (const RamkaLacza& r : ramki)
                EXPECT_FALSE(r.blad) << r.znaczenie.toStdString();
            ASSERT_GE(ramki.size(), 3);
            EXPECT_EQ(ramki.last().znaczenie,
                      QStringLiteral("Cisza po zrzucie: koniec odczytu, zrzut %1 B")
                          .arg(zrzut.size()));
            EXPECT_TRUE(ramki[ramki.size() - 2].znaczenie.startsWith(
                QStringLiteral("Zrzut: dopełnienie zerami")));
            int strefy = 0;
            for (const RamkaLacza& r : ramki)
                strefy += r.znaczenie.startsWith(QStringLiteral("Zrzut: nazwa strefy"));
            EXPECT_EQ(strefy, dlugi ? 256 : 249);
        }

    const QByteArray zaDlugi = ZrzutZModelu(k, OpcjeZrzutu{true, false}) + QByteArray(3, 0);
    const QList<RamkaLacza> ramki =
        odczytaj({{0, 'w', hex("FF400040")}, {30, 'o', zaDlugi}, {9000, 't', {}}});
    ASSERT_GE(ramki.size(), 2);
    EXPECT_EQ(ramki[ramki.size() - 2].znaczenie, QStringLiteral("Bajty po końcu zrzutu"));
    EXPECT_TRUE(ramki[ramki.size() - 2].blad);
    EXPECT_TRUE(ramki.last().blad);
    QByteArray zNiezerem = ZrzutZModelu(k, OpcjeZrzutu{});
    zNiezerem[zNiezerem.size() - 1] = 7;
    const QList<RamkaLacza> zNiezeremRamki =
        odczytaj({{0, 'w', hex("FF400040")}, {30, 'o', zNiezerem}, {9000, 't', {}}});
    ASSERT_GE(zNiezeremRamki.size(), 2);
    EXPECT_EQ(zNiezeremRamki[zNiezeremRamki.size() - 2].znaczenie,
              QStringLiteral("Bajty po końcu zrzutu"));
}

TEST(DekoderLacza, TimesCountFromTheFirstByteAndPollsAreMarked) {
    const QList<RamkaLacza> ramki = odczytaj({{7000, 'w', Pytanie},
                                              {7045, 'o', hex("FF22FF20")},
                                              {8000, 'w', Pytanie},
                                              {9000, 't', {}},
                                              {9100, 'w', Parametry}});
    ASSERT_EQ(ramki.size(), 5);
    QList<qint64> czasy;
    QList<bool> pytania;
    for (const RamkaLacza& r : ramki) {
        czasy << r.ms;
        pytania << r.pytanie;
    }
    EXPECT_EQ(czasy, (QList<qint64>{0, 45, 1000, 2000, 2100}));
    EXPECT_EQ(pytania, (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(ramki[4].rozkaz, 50);
    EXPECT_EQ(ramki[4].suma, 141);
    EXPECT_TRUE(ramki[4].sumaDobra);
}

// Whatever comes over the line, in whatever pieces: every byte lands in exactly one frame, in
// its order, and nothing is read past the bytes there are.
TEST(DekoderLacza, EveryByteOfAnyStreamLandsInOneFrame) {
    std::mt19937 los(20);
    // Mostly protocol bytes, so that frames start, run and break off in every way.
    const QByteArray typowe = hex("FF0002032224303233343536384040");
    QByteArray wyslane, odebrane;
    QByteArray ramkiWyslane, ramkiOdebrane;
    DekoderLacza dekoder([&](RamkaLacza&& r) {
        (r.kierunek == KierunekRamki::Wyslana ? ramkiWyslane : ramkiOdebrane) += r.bajty;
    });
    qint64 ms = 0;
    for (int krok = 0; krok < 20000; ++krok) {
        ms += los() % 700;
        const int rodzaj = los() % 10;
        if (rodzaj == 0) {
            dekoder.czasMinal(ms);
            continue;
        }
        QByteArray kawalek;
        for (int n = los() % 24; n > 0; --n)
            kawalek += los() % 2 ? typowe[los() % typowe.size()] : char(los() % 256);
        if (rodzaj < 6) {
            dekoder.wyslano(ms, kawalek);
            wyslane += kawalek;
        } else {
            dekoder.odebrano(ms, kawalek);
            odebrane += kawalek;
        }
    }
    dekoder.domknij();
    EXPECT_EQ(ramkiWyslane, wyslane);
    EXPECT_EQ(ramkiOdebrane, odebrane);
}

// A line that streams without end (noise, a flood, the program's own bytes never answered) is
// cut into frames of a bounded length, every byte kept and in order, in every context.
TEST(DekoderLacza, AStreamWithoutEndIsCutIntoBoundedFrames) {
    struct Przypadek {
        const char* opis;
        QByteArray przed; // sent before the stream, giving its context
        bool wyslany;     // the stream goes out rather than in
    };
    const Przypadek przypadki[] = {
        {"unasked for", {}, false},
        {"after a poll", hex("FF22"), false},
        {"after the dump's request", hex("FF40"), false},
        {"after a terminal frame", QByteArray("\x02" "1000abc" "\x03"), false},
        {"the program's own", {}, true},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QByteArray strumien(300 * 1024, Qt::Uninitialized);
        quint32 x = 7;
        for (char& c : strumien) {
            x = x * 1103515245u + 12345u;
            c = char((x >> 24) | 1); // never a frame's end by chance (ETX is 3: odd, so kept)
        }
        strumien.replace('\x03', '\x05');
        QByteArray odebrane, wyslane;
        qsizetype najdluzsza = 0;
        DekoderLacza dekoder([&](RamkaLacza&& r) {
            (r.kierunek == KierunekRamki::Wyslana ? wyslane : odebrane) += r.bajty;
            najdluzsza = std::max(najdluzsza, r.bajty.size());
        });
        if (!p.przed.isEmpty())
            dekoder.wyslano(0, p.przed);
        for (qsizetype i = 0; i < strumien.size(); i += 64 * 1024)
            p.wyslany ? dekoder.wyslano(1, strumien.mid(i, 64 * 1024))
                      : dekoder.odebrano(1, strumien.mid(i, 64 * 1024));
        dekoder.domknij();
        EXPECT_LE(najdluzsza, DekoderLacza::NajwiecejBajtowRamki);
        EXPECT_EQ(p.wyslany ? wyslane : odebrane, p.wyslany ? p.przed + strumien : strumien);
    }
}

TEST(PierscienRamek, KeepsTheLastTwentyThousand) {
    MonitorLacza monitor;
    ASSERT_EQ(monitor.ramki().pojemnosc(), 20000);
    for (int i = 0; i < 20005; ++i)
        monitor.wyslano(i, Pytanie);
    const PierscienRamek& p = monitor.ramki();
    EXPECT_EQ(p.rozmiar(), 20000);
    EXPECT_EQ(p.dodane(), 20005);
    EXPECT_EQ(p[0].ms, 5);
    EXPECT_EQ(p[19999].ms, 20004);
    monitor.wyczysc();
    EXPECT_EQ(p.rozmiar(), 0);
    EXPECT_EQ(p.dodane(), 0);
}

// The tap on the link: what the link writes and reads, the link's clock, its time-outs; nothing
// once the monitor is off.
TEST(PodsluchLacza, SeesTheLinksWritesReadsAndTimeOuts) {
    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    auto port = std::make_unique<PortPamieciowy>();
    PortPamieciowy* p = port.get();
    PortyZegary porty(std::move(port));
    Lacze lacze(porty, zegar, dialogi, katalog.path());
    ASSERT_TRUE(p->otworz(QStringLiteral("pamiec"), UstawieniaCentrali()));
    MonitorLacza monitor;
    monitor.podlacz(&lacze);
    EXPECT_EQ(lacze.podsluch(), &monitor);

    p->naZapis = [p](const QByteArray& z) {
        if (z == Pytanie)
            p->nadaj(hex("FF22FF40"));
    };
    lacze.WyslijRozkaz(34);
    ASSERT_EQ(lacze.Odbierz(4), WynikOdbioru::Odebrano);
    p->naZapis = nullptr;
    lacze.WyslijRozkaz(36);
    EXPECT_EQ(lacze.Odbierz(7), WynikOdbioru::CzasMinal);
    monitor.domknij();

    const PierscienRamek& r = monitor.ramki();
    ASSERT_EQ(r.rozmiar(), 4);
    EXPECT_EQ(r[0].bajty, Pytanie);
    EXPECT_EQ(r[1].znaczenie, QStringLiteral("Odpowiedź: centrala gotowa do zmian konfiguracji"));
    EXPECT_EQ(r[2].bajty, hex("FF240024"));
    EXPECT_EQ(r[3].kierunek, KierunekRamki::Zdarzenie);
    EXPECT_EQ(r[3].ms, 1000);
    EXPECT_TRUE(r[3].blad);

    // An answer that came after its wait was over is thrown away before the next frame: the
    // monitor shows it as such, and the bytes a receive did take are not shown twice.
    monitor.wyczysc();
    p->nadaj(hex("FF303132372477"));
    lacze.S.BuforWejsciowy = hex("FF22");
    lacze.WyslijRozkaz(34);
    monitor.domknij();
    ASSERT_EQ(r.rozmiar(), 2);
    EXPECT_EQ(r[0].kierunek, KierunekRamki::Odrzucona);
    EXPECT_EQ(r[0].bajty, hex("FF303132372477"));
    EXPECT_EQ(r[1].bajty, Pytanie);
    EXPECT_TRUE(lacze.S.BuforWejsciowy.isEmpty());
    monitor.wyczysc();

    monitor.podlacz(nullptr);
    EXPECT_EQ(lacze.podsluch(), nullptr);
    lacze.WyslijRozkaz(34);
    lacze.Odbierz(2);
    EXPECT_EQ(monitor.ramki().dodane(), 0);

    // The terminal's frames go through the same tap: one taken, one left unanswered.
    monitor.podlacz(&lacze);
    p->naZapis = [p](const QByteArray&) { p->nadaj(hex("2B03")); };
    EXPECT_EQ(WyslijRamkeTerminala(lacze, TerminalStrefa), WynikRamki::Przyjeta);
    p->naZapis = nullptr;
    EXPECT_EQ(WyslijRamkeTerminala(lacze, TerminalAlarm), WynikRamki::BrakOdpowiedzi);
    ASSERT_EQ(r.rozmiar(), 4);
    EXPECT_EQ(r[0].bajty, TerminalStrefa);
    EXPECT_EQ(r[1].znaczenie, QStringLiteral("Terminal: przyjęta (+)"));
    EXPECT_EQ(r[2].bajty, TerminalAlarm);
    EXPECT_EQ(r[3].kierunek, KierunekRamki::Zdarzenie);
    EXPECT_EQ(r[3].ms - r[2].ms, CzasOdpowiedziTerminalaMs);
}

} // namespace

// The hand-over from the engine's thread: a whole dump or a network flood heard at once reaches
// the window's thread in bounded pieces, one a turn of its event loop, in order and whole; what
// waits is bounded, its oldest bytes going first.
TEST(PodsluchWWatku, AFloodReachesTheOwnerInBoundedPiecesInOrderAndWhatWaitsIsBounded) {
    struct Zapis : PodsluchLacza {
        QByteArray odebrane, wyslane;
        QList<int> rodzaje; // 1 received, 0 sent, 2 time-out, in the order heard
        int wywolan = 0;
        void wyslano(qint64, const QByteArray& b) override {
            wyslane += b;
            ++wywolan;
            if (rodzaje.isEmpty() || rodzaje.last() != 0)
                rodzaje << 0;
        }
        void odebrano(qint64, const QByteArray& b) override {
            odebrane += b;
            ++wywolan;
            if (rodzaje.isEmpty() || rodzaje.last() != 1)
                rodzaje << 1;
        }
        void czasMinal(qint64) override {
            ++wywolan;
            rodzaje << 2;
        }
    };
    const auto strumien = [](qsizetype n, int ziarno) {
        QByteArray b(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * 7 + ziarno) & 0xFF);
        return b;
    };
    // Every turn of the owner's loop: at most one piece, and a piece within its bounds.
    const auto wydajWszystko = [](QObject& kontekst, Zapis& cel) {
        int tur = 0;
        for (;;) {
            const qsizetype przed = cel.odebrane.size() + cel.wyslane.size();
            const int wywolanPrzed = cel.wywolan;
            QCoreApplication::sendPostedEvents(&kontekst, QEvent::MetaCall);
            const qsizetype bajtow = cel.odebrane.size() + cel.wyslane.size() - przed;
            EXPECT_LE(bajtow, PodsluchWWatku::BajtowNaRaz);
            EXPECT_LE(cel.wywolan - wywolanPrzed, PodsluchWWatku::ZdarzenNaRaz);
            if (cel.wywolan == wywolanPrzed)
                return tur;
            ++tur;
        }
    };
    {
        QObject kontekst;
        Zapis cel;
        auto podsluch = std::make_shared<PodsluchWWatku>(cel, &kontekst);
        const QByteArray zrzut = strumien(1024 * 1024, 3);
        podsluch->odebrano(5, zrzut);
        podsluch->wyslano(6, strumien(10, 9));
        podsluch->czasMinal(7);
        for (int i = 0; i < 500; ++i)
            podsluch->odebrano(8, QByteArray(1, char(i)));
        EXPECT_GE(wydajWszystko(kontekst, cel), 1024 * 1024 / PodsluchWWatku::BajtowNaRaz);
        QByteArray oczekiwane = zrzut;
        for (int i = 0; i < 500; ++i)
            oczekiwane += char(i);
        EXPECT_EQ(cel.odebrane, oczekiwane);
        EXPECT_EQ(cel.wyslane, strumien(10, 9));
        EXPECT_EQ(cel.rodzaje, (QList<int>{1, 0, 2, 1}));
        EXPECT_EQ(podsluch->pominieteBajty(), 0);
    }
    {
        // The owner does not keep up with six megabytes: the newest four reach it.
        QObject kontekst;
        Zapis cel;
        auto podsluch = std::make_shared<PodsluchWWatku>(cel, &kontekst);
        QByteArray wszystko;
        for (int i = 0; i < 6; ++i) {
            const QByteArray b = strumien(1024 * 1024, i);
            podsluch->odebrano(i, b);
            wszystko += b;
        }
        wydajWszystko(kontekst, cel);
        EXPECT_EQ(podsluch->pominieteBajty(), 2 * 1024 * 1024);
        EXPECT_EQ(cel.odebrane, wszystko.right(PodsluchWWatku::NajwiecejCzekajacych));
    }
    {
        // Taken off: nothing more is delivered, whatever was on its way.
        QObject kontekst;
        Zapis cel;
        auto podsluch = std::make_shared<PodsluchWWatku>(cel, &kontekst);
        podsluch->odebrano(1, strumien(64 * 1024, 1));
        QCoreApplication::sendPostedEvents(&kontekst, QEvent::MetaCall);
        const qsizetype przed = cel.odebrane.size();
        podsluch->odlacz();
        QCoreApplication::sendPostedEvents(&kontekst, QEvent::MetaCall);
        podsluch->odebrano(2, strumien(10, 2));
        QCoreApplication::sendPostedEvents(&kontekst, QEvent::MetaCall);
        EXPECT_EQ(cel.odebrane.size(), przed);
    }
}

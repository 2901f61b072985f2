// The telnet codec of the RFC 2217 link and the network addresses, as tables of worked cases.
#include "network/AdresSieciowy.h"
#include "network/Telnet.h"

#include <gtest/gtest.h>

namespace {

QByteArray B(std::initializer_list<int> b) {
    QByteArray t;
    for (int x : b)
        t += char(x);
    return t;
}

using namespace Telnet;

// koduj doubles every 255 byte and changes nothing else, CR NUL included. Each case is then
// decoded twice, once from a single read and once a byte per read, so the codec must keep its
// state between calls.
TEST(KodekTelnetu, LineBytesDoubleEveryFF) {
    struct Przypadek {
        const char* opis;
        QByteArray dane, naDrucie;
    } przypadki[] = {
        {"no FF", B({1, 2, 3}), B({1, 2, 3})},
        {"empty", QByteArray(), QByteArray()},
        {"one FF", B({255}), B({255, 255})},
        {"a frame", B({255, 34, 0, 34}), B({255, 255, 34, 0, 34})},
        {"FF FF", B({255, 255}), B({255, 255, 255, 255})},
        {"CR NUL passes as it is", B({13, 0, 13, 10}), B({13, 0, 13, 10})},
    };
    // SCOPED_TRACE puts the case's description on every failure inside the loop, so a failing row
    // of the table can be told apart from the others.
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        EXPECT_EQ(KodekTelnetu::koduj(p.dane), p.naDrucie);
        // And back, in one read and a byte a read: the line's bytes as they were.
        KodekTelnetu razem, poBajcie;
        // The byte-per-byte codec writes into dane1 on every call, and the test expects the whole
        // line in the end, so przyjmij appends to its outputs rather than replacing them.
        QByteArray dane, odpowiedz, dane1, odpowiedz1;
        razem.przyjmij(p.naDrucie, dane, odpowiedz);
        for (char c : p.naDrucie)
            poBajcie.przyjmij(QByteArray(1, c), dane1, odpowiedz1);
        EXPECT_EQ(dane, p.dane);
        EXPECT_EQ(dane1, p.dane);
        // Line bytes alone never make the codec answer anything, so the answer buffer stays empty.
        EXPECT_TRUE(odpowiedz.isEmpty());
    }
}

// Each case feeds its reads in order to one codec. It then checks the line bytes left over, the
// answers queued for the server and what the codec concluded about the COM-PORT option: Nieznana
// when nothing decided it, Przyjeta or Odrzucona otherwise.
TEST(KodekTelnetu, WireBytesGiveLineBytesAndAnswers) {
    struct Przypadek {
        const char* opis;
        QList<QByteArray> odczyty; // the wire's bytes, as the reads bring them
        QByteArray dane, odpowiedz;
        // The state comPort() should report once every read of the case has been taken in.
        KodekTelnetu::Zgoda comPort;
    } przypadki[] = {
        {"FF split across reads",
         {B({1, 255}), B({255, 2})},
         B({1, 255, 2}),
         {},
         KodekTelnetu::Zgoda::Nieznana},
        {"ser2net's greeting: every option but COM-PORT refused",
         {B({255, 251, 3,   255, 253, 3,   255, 251, 1,   255, 254,
             1,   255, 253, 0,   255, 251, 0,   255, 253, 44})},
         {},
         B({255, 254, 3, 255, 252, 3, 255, 254, 1, 255, 252, 0, 255, 254, 0}),
         KodekTelnetu::Zgoda::Przyjeta},
        {"DO COM-PORT split after IAC",
         {B({7, 255}), B({253}), B({44, 8})},
         B({7, 8}),
         {},
         KodekTelnetu::Zgoda::Przyjeta},
        {"COM-PORT refused", {B({255, 254, 44})}, {}, {}, KodekTelnetu::Zgoda::Odrzucona},
        {"a refusal of the server's own needs no answer",
         {B({255, 252, 24, 255, 254, 31})},
         {},
         {},
         KodekTelnetu::Zgoda::Nieznana},
        {"NOP and GA between line bytes",
         {B({5, 255, 241, 6, 255, 249, 7})},
         B({5, 6, 7}),
         {},
         KodekTelnetu::Zgoda::Nieznana},
        {"a notification amid line bytes, split",
         {B({9, 255, 250, 44}), B({107, 0, 255}), B({240, 10})},
         B({9, 10}),
         {},
         KodekTelnetu::Zgoda::Nieznana},
        {"an unknown subnegotiation",
         {B({255, 250, 24, 1, 255, 240, 3})},
         B({3}),
         {},
         KodekTelnetu::Zgoda::Nieznana},
        {"a subnegotiation far too long is dropped whole",
         {B({255, 250, 44, 101}) + QByteArray(200, 'x') + B({255, 240, 4})},
         B({4}),
         {},
         KodekTelnetu::Zgoda::Nieznana},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        KodekTelnetu k;
        QByteArray dane, odpowiedz;
        // One codec takes all the reads, so commands and subnegotiations cut at any byte, even
        // right after a lone 255, must be put back together.
        for (const QByteArray& o : p.odczyty)
            k.przyjmij(o, dane, odpowiedz);
        EXPECT_EQ(dane, p.dane);
        EXPECT_EQ(odpowiedz, p.odpowiedz);
        EXPECT_EQ(k.comPort(), p.comPort);
        // In none of these cases does the server report a speed, including the split
        // subnegotiation, so zgloszone stays empty for UstawPredkosc.
        EXPECT_FALSE(k.zgloszone(UstawPredkosc).has_value());
    }
}

// Worked speeds, as four bytes with the highest first: 2400 = 9*256+96 gives 0 0 9 96, and 57600 =
// 0xE1*256 gives 0 0 0xe1 0. 0x00FFFF00 gives 0 FF FF 0, and each FF is doubled, so it goes out as
// 0 255 255 255 255 0. Parity goes out as 3 for even and 1 for none, and stop bits as 1 or 2.
TEST(KodekTelnetu, SettingsAreSentAsComPortCommands) {
    UstawieniaPortu terminal;
    terminal.predkosc = 57600;
    terminal.parzystoscParzysta = false;
    UstawieniaPortu szybki;
    szybki.predkosc = 0x00FFFF00; // a speed with FF in it: doubled in the subnegotiation
    szybki.bityStopu = 2;
    struct Przypadek {
        const char* opis;
        UstawieniaPortu u;
        QByteArray naDrucie;
    } przypadki[] = {
        {"the central's 2400,e,8,1", UstawieniaCentrali(),
         B({255, 250, 44,  1,   0,   0,   9,   96, 255, 240, 255, 250, 44,
            2,   8,   255, 240, 255, 250, 44,  3,  3,   255, 240, 255, 250,
            44,  4,   1,   255, 240, 255, 250, 44, 5,   1,   255, 240})},
        {"the terminal's 57600,n,8,1", terminal,
         B({255, 250, 44,  1,   0,   0,   0xe1, 0,  255, 240, 255, 250, 44,
            2,   8,   255, 240, 255, 250, 44,   3,  1,   255, 240, 255, 250,
            44,  4,   1,   255, 240, 255, 250,  44, 5,   1,   255, 240})},
        {"FF in the speed, two stop bits", szybki,
         B({255, 250, 44, 1,   0,   255, 255, 255, 255, 0, 255, 240, 255, 250,
            44,  2,   8,  255, 240, 255, 250, 44,  3,   3, 255, 240, 255, 250,
            44,  4,   2,  255, 240, 255, 250, 44,  5,   1, 255, 240})},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        // ustawienia emits one subnegotiation per setting in a fixed order. Each starts 255 250
        // 44, then the command byte and its value, and ends 255 240.
        EXPECT_EQ(KodekTelnetu::ustawienia(p.u), p.naDrucie);
        // A server that takes them answers each with its code + 100 and the same value: nothing
        // is left untaken, however the answers are split.
        QByteArray echo = p.naDrucie;
        // For every 255 250 pair, the byte three places on is the command code, and it is raised
        // by 100. The i + 3 < size bound keeps that index inside the buffer. A doubled 255 inside
        // a value is never followed by 250, so it does not match.
        for (int i = 0; i + 3 < echo.size(); ++i)
            if (quint8(echo[i]) == 255 && quint8(echo[i + 1]) == 250)
                echo[i + 3] = char(quint8(echo[i + 3]) + 100);
        KodekTelnetu k;
        QByteArray dane, odpowiedz;
        // Feeding the echo a byte at a time checks that split answers are still matched to their
        // settings.
        for (char c : echo)
            k.przyjmij(QByteArray(1, c), dane, odpowiedz);
        EXPECT_TRUE(dane.isEmpty());
        // NieprzyjeteUstawienia returns nullopt only when every setting came back with the value
        // that was sent.
        EXPECT_EQ(NieprzyjeteUstawienia(k, p.u), std::nullopt);
        // The speed the codec records from the answer equals the value wartoscUstawienia derives
        // from the same settings.
        EXPECT_EQ(k.zgloszone(UstawPredkosc), KodekTelnetu::wartoscUstawienia(UstawPredkosc, p.u));
    }
}

// The central's 2400 b/s goes out, and a server answering 0x2580 = 9600 is named with both speeds.
// In the second case, parity comes back as 1 instead of 3, and no answer arrives for flow control.
// Both are named, joined by ", ".
TEST(KodekTelnetu, SettingsTheServerDidNotTakeAreNamed) {
    struct Przypadek {
        const char* opis;
        QByteArray odpowiedzSerwera;
        const char* komunikat;
    } przypadki[] = {
        {"another speed", B({255, 250, 44,  101, 0,   0,   0x25, 0x80, 255, 240, 255, 250, 44,
                             102, 8,   255, 240, 255, 250, 44,   103,  3,   255, 240, 255, 250,
                             44,  104, 1,   255, 240, 255, 250,  44,   105, 1,   255, 240}),
         "prędkość 2400 b/s (serwer: 9600)"},
        {"no parity and no answer to the flow control",
         B({255, 250, 44,  101, 0,   0, 9,   96,  255, 240, 255, 250, 44, 102, 8,  255,
            240, 255, 250, 44,  103, 1, 255, 240, 255, 250, 44,  104, 1,  255, 240}),
         "parzystość parzysta (serwer: brak), bez sterowania przepływem (serwer: brak "
         "odpowiedzi)"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        KodekTelnetu k;
        QByteArray dane, odpowiedz;
        k.przyjmij(p.odpowiedzSerwera, dane, odpowiedz);
        EXPECT_EQ(NieprzyjeteUstawienia(k, UstawieniaCentrali()), QString::fromUtf8(p.komunikat));
    }
}

// Without ?zapas the margin defaults to 300 ms, and values from 0 to 10000 are accepted. Ports
// outside 1..65535, an empty host, an unknown query key, a malformed bracketed host and a space in
// the host are all refused.
TEST(AdresSieciowy, AddressesAreReadOrRefusedWithTheReason) {
    struct Przypadek {
        const char* tekst;
        bool dobry;
        RodzajLaczaSieciowego rodzaj;
        const char* host;
        int port, zapas;
    } przypadki[] = {
        {"tcp://192.168.1.20:4001", true, RodzajLaczaSieciowego::Tcp, "192.168.1.20", 4001, 300},
        {"rfc2217://centrala.lan:3001", true, RodzajLaczaSieciowego::Rfc2217, "centrala.lan", 3001,
         300},
        {"RFC2217://[::1]:7000?zapas=500", true, RodzajLaczaSieciowego::Rfc2217, "::1", 7000, 500},
        {"tcp://host:1?zapas=0", true, RodzajLaczaSieciowego::Tcp, "host", 1, 0},
        {"tcp://host", false, {}, "", 0, 0},
        {"tcp://host:0", false, {}, "", 0, 0},
        {"tcp://host:65536", false, {}, "", 0, 0},
        {"tcp://:4001", false, {}, "", 0, 0},
        {"tcp://host:4001?zapas=10001", false, {}, "", 0, 0},
        {"tcp://host:4001?czas=5", false, {}, "", 0, 0},
        {"tcp://[nie-ipv6]:4001", false, {}, "", 0, 0},
        {"tcp://ho st:4001", false, {}, "", 0, 0},
        {"/dev/ttyUSB0", false, {}, "", 0, 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.tekst);
        QString blad;
        const auto a = CzytajAdresSieciowy(QString::fromUtf8(p.tekst), &blad);
        // ASSERT stops the case on a mismatch and prints the error text, which explains an
        // unexpected refusal.
        ASSERT_EQ(a.has_value(), p.dobry) << blad.toStdString();
        // JestAdresemSieciowym is true even for the refused strings. Only the device path is not
        // taken as a network address.
        EXPECT_EQ(JestAdresemSieciowym(QString::fromUtf8(p.tekst)),
                  QByteArray(p.tekst) != "/dev/ttyUSB0");
        if (!p.dobry) {
            EXPECT_TRUE(blad.startsWith(QStringLiteral("Niepoprawny adres sieciowy")));
            continue;
        }
        EXPECT_EQ(a->rodzaj, p.rodzaj);
        EXPECT_EQ(a->host, QString::fromUtf8(p.host));
        EXPECT_EQ(a->port, p.port);
        EXPECT_EQ(a->zapasMs, p.zapas);
        // Written out and read again: the same address.
        const auto znow = CzytajAdresSieciowy(TekstAdresu(*a));
        ASSERT_TRUE(znow.has_value());
        EXPECT_EQ(znow->host, a->host);
        EXPECT_EQ(znow->zapasMs, a->zapasMs);
    }
}

} // namespace

// Writes the seed corpora that are not plain copies of data files: dumps of the read-back built
// from models, cut into pieces of whole records, names files with the awkward names (their first
// two kilobytes), scripts of the far end for the poll and the terminal (the language of
// LaczeFuzz.h), port numbers with port files, scripts of the line for the monitor's decoder,
// what the configurator sends the demo central, and what a network line's far end sends. Every
// seed fits its target's -max_len.
//   generuj_korpus <source folder> <korpus folder>
// The seeds in korpus/ were made with it; run it again only to remake them (it does not remove
// seeds it no longer makes).
#include "link/Ramki.h"
#include "model/Model.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "network/Telnet.h"
#include "terminal/RamkaTerminala.h"
#include "wspolne/Zrzut.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <initializer_list>

namespace {

QString korpus;

void zapisz(const char* cel, const char* nazwa, const QByteArray& tresc) {
    QDir().mkpath(korpus + QLatin1Char('/') + QLatin1String(cel));
    QFile plik(korpus + QLatin1Char('/') + QLatin1String(cel) + QLatin1Char('/') +
               QLatin1String(nazwa));
    if (!plik.open(QIODevice::WriteOnly) || plik.write(tresc) != tresc.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", cel, nazwa);
        std::exit(1);
    }
}

QByteArray czytaj(const QString& sciezka) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(sciezka));
        std::exit(1);
    }
    return plik.readAll();
}

QByteArray b(std::initializer_list<int> kody) {
    QByteArray wynik;
    for (int k : kody)
        wynik.append(static_cast<char>(k));
    return wynik;
}

// Arrivals of LaczeFuzz.h: kind in the low two bits, step above them.
QByteArray poKroku(int kroki, const QByteArray& bajty) {
    return char(kroki << 2) + (char(bajty.size()) + bajty);
}
QByteArray naZapis(const QByteArray& bajty) {
    return char(1) + (char(bajty.size()) + bajty);
}
QByteArray zerwanie(int kroki) {
    return QByteArray(1, char((kroki << 2) | 2));
}
QByteArray strumien(int kroki, int bajt, int razy) {
    return b({(kroki << 2) | 3, bajt, razy});
}

// The file's first whole lines, no more than najwiecej bytes.
QByteArray poczatekPliku(const QByteArray& plik, int najwiecej) {
    const qsizetype koniec = plik.left(najwiecej).lastIndexOf("\r\n");
    return koniec < 0 ? QByteArray() : plik.left(koniec + 2);
}

// A dump as its parts: the request's echo, each record, the padding.
QList<QByteArray> czesciZrzutu(const QByteArray& zrzut) {
    QList<QByteArray> czesci;
    qsizetype i = 0;
    if (zrzut.startsWith(QByteArray("\xff\x40\x00\x40", 4))) {
        czesci << zrzut.left(4);
        i = 4;
    }
    while (i + 1 < zrzut.size() && quint8(zrzut[i]) == 255) {
        int blok = 0;
        switch (quint8(zrzut[i + 1])) {
        case 48:
        case 49:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
            blok = 18;
            break;
        case 50:
            blok = 14;
            break;
        case 51:
            blok = 5;
            break;
        case 52:
            blok = 17;
            break;
        default:
            break;
        }
        if (blok == 0)
            break;
        czesci << zrzut.mid(i, 2 + blok);
        i += 2 + blok;
    }
    if (i < zrzut.size())
        czesci << zrzut.mid(i);
    return czesci;
}

// The dump in pieces of whole parts, each at most najwiecej bytes (the padding cut to fit).
QList<QByteArray> kawalkiZrzutu(const QByteArray& zrzut, int najwiecej) {
    QList<QByteArray> kawalki(1);
    for (const QByteArray& czesc : czesciZrzutu(zrzut)) {
        if (kawalki.back().size() + czesc.size() > najwiecej && !kawalki.back().isEmpty())
            kawalki.append(QByteArray());
        kawalki.back() += czesc.left(najwiecej);
    }
    return kawalki;
}

// A frame to the central: 255, the command, the address, the bytes, their additive checksum.
QByteArray ramkaCentrali(int rozkaz, const QByteArray& bajty, int adres = 0) {
    QByteArray r = b({255, rozkaz, adres}) + bajty;
    int suma = 0;
    for (qsizetype i = 1; i < r.size(); ++i)
        suma = (suma + quint8(r[i])) % 256;
    return r + char(suma);
}
QByteArray zIndeksem(int rozkaz, int indeks, const QByteArray& pole) {
    return ramkaCentrali(rozkaz, char(indeks) + pole);
}
QByteArray szesnascie(int od) {
    QByteArray bajty;
    for (int i = 0; i < 16; ++i)
        bajty += char(od + i);
    return bajty;
}

// Events of the decoder's script (fuzz_dekoder.cpp): kind in the low four bits, step above them.
QByteArray zdarzenie(int rodzaj, int kroki) {
    return QByteArray(1, char((kroki << 4) | rodzaj));
}
QByteArray wyslano(int kroki, const QByteArray& bajty) {
    return zdarzenie(0, kroki) + char(bajty.size()) + bajty;
}
QByteArray odebrano(int kroki, const QByteArray& bajty) {
    return zdarzenie(4, kroki) + char(bajty.size()) + bajty;
}
QByteArray wielePodRzad(int kroki, int bajt, int razyOsiem) {
    return zdarzenie(8, kroki) + b({bajt, razyOsiem});
}
QByteArray czasMinal(int kroki) {
    return zdarzenie(9, kroki);
}
QByteArray odrzucono(int kroki, const QByteArray& bajty) {
    return zdarzenie(10, kroki) + char(bajty.size()) + bajty;
}
QByteArray poBajcie(bool odebrane, int kroki, const QByteArray& bajty) {
    return zdarzenie(odebrane ? 13 : 14, kroki) + char(bajty.size()) + bajty;
}

// The demo central's settings (fuzz_centrala.cpp): flags, the frame refused, the frame it falls
// silent from, how many frames it keeps (0x80: none of these), the dump record damaged.
QByteArray centrala(int flagi, int odrzuc = 0x80, int milcz = 0x80, int najwiecej = 0x80,
                    int uszkodzony = 0) {
    return b({flagi, odrzuc, milcz, najwiecej, uszkodzony});
}

Konfiguracja zPolskimiNazwami() {
    Konfiguracja k;
    k.ParametryOgolne[8] = 20;
    for (int m = 1; m <= LiczbaModulow; ++m) {
        k.ModulyAlarmowe[m] = m < 4 ? quint8(m * 3) : PustyModul;
        k.ModulyWykonawcze[m] = m < 3 ? quint8(m + 100) : PustyModul;
    }
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(z * 7);
        k.NumeryZastepcze[z] = qint16(z % 2 ? z : -z);
        k.NazwyStref[z].NazwaStrefy =
            UstawDlugosc(QStringLiteral(" Żółć \"%1\" ąęśńź ").arg(z), DlugoscNazwyStrefy);
        k.NazwyStref[z].ZmianaStrefy = z % 3 == 0;
        for (int l = 1; l <= 8; ++l) {
            k.NazwyStref[z].NazwyLinii[l] =
                UstawDlugosc(QStringLiteral("Linia %1, łącze").arg(l), DlugoscNazwyStrefy);
            k.NazwyStref[z].ZmianaLinii[l] = (z + l) % 5 == 0;
        }
        for (int g = 1; g <= LiczbaGrup; ++g)
            k.GrupyStref[z].WGrupie[g] = (z + g) % 4 == 0;
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa Łódź %1").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = g % 2;
    }
    for (int t = 3; t <= 7; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1 ść").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = t == 5;
    }
    return k;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: generuj_korpus <source folder> <korpus folder>\n");
        return 2;
    }
    const QString zrodla = QString::fromLocal8Bit(argv[1]);
    korpus = QString::fromLocal8Bit(argv[2]);

    // Settings: the shipped files, a file cut short, one with every awkward value.
    const QByteArray domyslne = czytaj(zrodla + QStringLiteral("/konfiguracja/diz-256.kwr"));
    zapisz("ustawienia", "diz-256.kwr", domyslne);
    zapisz("ustawienia", "KonFabr.txt",
           czytaj(zrodla + QStringLiteral("/konfiguracja/KonFabr.txt")));
    zapisz("ustawienia", "obciety.kwr", domyslne.left(domyslne.size() / 2));
    const Konfiguracja polska = zPolskimiNazwami();
    const StopkaUstawien stopka{QStringLiteral("30.12.2005"), QStringLiteral("14:05:00"),
                                QStringLiteral("C:\\diz\\konfiguracja\\diz-256_0.kwr")};
    zapisz("ustawienia", "pelny.kwr", ZawartoscPlikuUstawien(polska, stopka));
    // The same items on one line, between commas.
    QByteArray zwarty = ZawartoscPlikuUstawien(polska, stopka);
    zwarty.replace("\r\n", ",");
    zapisz("ustawienia", "zwarty.kwr", zwarty);

    // Names, two kilobytes at most: the start of the shipped file and of one with Polish letters,
    // quotes and flags; awkward items; the change-flag text alone (the target takes the input as
    // one too).
    constexpr int NajwiecejNazw = 2048;
    zapisz(
        "nazwy", "diz-256_poczatek.naz",
        poczatekPliku(czytaj(zrodla + QStringLiteral("/konfiguracja/diz-256.naz")), NajwiecejNazw));
    zapisz("nazwy", "polskie_poczatek.naz",
           poczatekPliku(ZawartoscPlikuNazw(polska), NajwiecejNazw));
    zapisz("nazwy", "dziwne.naz",
           "0,-32768,\"  spacje  \"\r\n\"cudzy\"slow\"\r\n\"wiersz\rw nazwie\"\r\n"
           "\t\"tab\",\"\xaf\xf3\xb3\xe6 \xb9\xea\x9c\xf1\x9f\"\r\n,,,,,\n"
           "255,32767.4,\"ostatni\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
           "1.5,abc,\"\"\r\n256,0,\"poza\"\r\n");
    zapisz("nazwy", "znaczniki.naz", ZnacznikiZmianModelu(polska).toLatin1().left(NajwiecejNazw));

    // Dumps of the read-back in pieces of whole records of two kilobytes at most: every record
    // of both lengths, with and without the request's echo, and the end with its padding.
    constexpr int NajwiecejZrzutu = 2048;
    const QList<QByteArray> dlugi =
        kawalkiZrzutu(ZrzutZModelu(polska, {true, true}), NajwiecejZrzutu);
    for (qsizetype i = 0; i < dlugi.size(); ++i)
        zapisz("zrzut", qPrintable(QStringLiteral("polski_dlugi_echo_%1").arg(i + 1)), dlugi[i]);
    zapisz("zrzut", "polski_krotki_koniec",
           kawalkiZrzutu(ZrzutZModelu(polska, {false, false}), NajwiecejZrzutu).back());
    zapisz("zrzut", "pusty_poczatek", kawalkiZrzutu(ZrzutZModelu(Konfiguracja()), 700).front());

    // Poll: settings byte (bit 0 clock pending, bits 2..3 polls - 1, bit 5 number known), then
    // the central's part.
    zapisz("pytanie", "gotowa", char(0x21) + naZapis(b({255, 34, 0, 34, 255, 64})));
    zapisz("pytanie", "niegotowa_zegar", char(0x21) + naZapis(b({255, 32})));
    zapisz("pytanie", "cisza", QByteArray(1, char(0x21)));
    zapisz("pytanie", "255_i_cisza", char(0x01) + naZapis(b({255})));
    zapisz("pytanie", "szum_potem_gotowa",
           char(0x21) + poKroku(3, b({1, 2, 64})) + poKroku(10, b({255, 64})));
    zapisz("pytanie", "zerwana_linia", char(0x21) + zerwanie(9));
    // The line cut between the 255 and the byte after it: the clock frame cannot go out.
    zapisz("pytanie", "zerwana_po_255", char(0x01) + naZapis(b({255})) + zerwanie(6));
    zapisz("pytanie", "cztery_pytania",
           char(0x2d) + naZapis(b({255, 64})) + naZapis(b({255, 32})) + naZapis(b({})) +
               poKroku(100, b({255, 32})));
    // A byte every 900 ms for almost four minutes: each try ends a second after its frame,
    // however long the line keeps talking.
    zapisz("pytanie", "niekonczacy_sie_szum", char(0x21) + strumien(28, 0x55, 255));

    // Terminal: settings byte (bit 0 port closed, bits 1..2 kind of name), then the answers.
    zapisz("terminal", "przyjeta", char(0) + naZapis(b({'+', 3})));
    zapisz("terminal", "odrzucona_potem_przyjeta",
           char(2) + naZapis(b({'-', 3})) + naZapis(b({'x', '+', 3})));
    zapisz("terminal", "cisza", QByteArray(1, char(4)));
    zapisz("terminal", "pozna", char(6) + poKroku(50, b({'+', 3})));
    zapisz("terminal", "za_pozna", char(0) + poKroku(63, b({'+', 3})) + poKroku(10, b({'+', 3})));
    zapisz("terminal", "etx_pierwszy", char(0) + naZapis(b({3, '+', 3})));
    zapisz("terminal", "zerwana_linia", char(0) + zerwanie(20));

    // Port number (two bytes, big-endian) and the content of both files.
    const auto port = [](int numer, const QByteArray& tresc) {
        return char((numer >> 8) & 255) + (char(numer & 255) + tresc);
    };
    zapisz("urzadzenia", "jak_zapisany", port(3, "\"3\"\r\n"));
    zapisz("urzadzenia", "mapa", port(2, "1,\"/dev/ttyUSB0\"\r\n2,\"/dev/ttyACM0\"\r\n"));
    zapisz("urzadzenia", "zaden", port(0, "\"x\"\r\n"));
    zapisz("urzadzenia", "ujemny", port(-1, ""));
    zapisz("urzadzenia", "ponad_255", port(300, "300,\"/dev/null\"\n"));
    zapisz("urzadzenia", "dwie_cyfry", port(12, "\"12\"\r\n12,\" /dev/pts/3 \"\r"));

    // The monitor's decoder: the line as the link sees it, in the language of fuzz_dekoder.cpp.
    const QByteArray pytanie = RamkaRozkazu(RozkazPytanie, 0);
    zapisz("dekoder", "pytanie_gotowa",
           wyslano(0, pytanie) + odebrano(1, b({255, 34, 255, 64})) + wyslano(10, pytanie) +
               poBajcie(true, 1, b({7, 255, 34, 255, 32})));
    zapisz("dekoder", "pytanie_cisza",
           wyslano(0, pytanie) + czasMinal(10) + wyslano(0, pytanie) + odebrano(11, b({255})) +
               czasMinal(15));
    zapisz("dekoder", "numer",
           wyslano(0, RamkaRozkazu(RozkazNumerCentrali, 0)) +
               odebrano(2, QByteArray("\xff"
                                      "0127\x24",
                                      6) +
                               char(('0' + '1' + '2' + '7' + 36) % 256)));
    zapisz("dekoder", "konfiguracja",
           wyslano(0, ramkaCentrali(RozkazParametry, szesnascie(1).left(13))) +
               odebrano(1, b({255, 50})) +
               poBajcie(false, 0, zIndeksem(RozkazDefinicjeLinii, 3, szesnascie(100))) +
               odebrano(5, b({255, 54})) + wyslano(0, b({255, 51, 0, 1, 2})) + czasMinal(10));
    zapisz("dekoder", "nazwa_strefy",
           poBajcie(false, 0, zIndeksem(RozkazNazwaStrefy, 5, PoleNazwy(QStringLiteral("Hala")))) +
               odebrano(3, b({255, 48})) +
               wyslano(0, zIndeksem(RozkazNazwaAlarmu, 3, PoleNazwy(QStringLiteral("Sabotaż")))) +
               wyslano(0, b({255, 49, 0, 2, 'A'})) + odebrano(6, b({255, 50})));
    {
        const QList<QByteArray> czesci = czesciZrzutu(ZrzutZModelu(polska, {false, true}));
        QByteArray skrypt = wyslano(0, RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
        for (qsizetype i = 0; i < 12 && i < czesci.size(); ++i)
            skrypt += odebrano(i == 0 ? 2 : 0, czesci[i]);
        skrypt += odebrano(0, czesci[czesci.size() - 2]) + wielePodRzad(0, 0, 16) + czasMinal(10);
        zapisz("dekoder", "zrzut", skrypt);
    }
    zapisz("dekoder", "terminal",
           wyslano(0, RamkaNazwyStrefy(0, QStringLiteral("ALARM"))) + odebrano(2, b({'+', 3})) +
               wyslano(0, RamkaNazwyLinii(250, 8, QStringLiteral("Linia ósma"))) +
               odebrano(1, b({'-', 3})) + wyslano(0, RamkaNazwyGrupy(16, QStringLiteral("G"))) +
               czasMinal(5));
    zapisz("dekoder", "odrzucone_i_od_nowa",
           odebrano(0, b({1, 2, 3})) + odrzucono(1, b({9, 9})) + wyslano(2, pytanie) +
               zdarzenie(12, 0) + wyslano(3, pytanie) + zdarzenie(11, 0) + odebrano(20, b({255})));

    // The demo central: its settings, then what the configurator sends.
    zapisz("centrala", "pytanie_i_numer",
           centrala(0x01) + pytanie + RamkaRozkazu(RozkazNumerCentrali, 0));
    zapisz(
        "centrala", "konfiguracja",
        centrala(0x00) + ramkaCentrali(RozkazParametry, szesnascie(1).left(13)) +
            ramkaCentrali(RozkazWyjscia, b({1, 2, 3, 4})) +
            ramkaCentrali(RozkazModulyAlarmowe, b({0, 5, 254, 255}) + QByteArray(12, char(255))) +
            zIndeksem(RozkazDefinicjeLinii, 15, szesnascie(200)) +
            zIndeksem(RozkazGrupy, 31, szesnascie(0)) +
            zIndeksem(RozkazNumeryZastepcze, 1, szesnascie(240)) +
            zIndeksem(RozkazNazwaStrefy, 255, PoleNazwy(QStringLiteral("Magazyn północny"))) +
            zIndeksem(RozkazNazwaGrupy, 16, PoleNazwy(QStringLiteral("Biura"))) +
            zIndeksem(RozkazNazwaAlarmu, 7, PoleNazwy(QStringLiteral("Pożar"))) +
            RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
    zapisz("centrala", "zrzut_z_modelu_uszkodzony",
           centrala(0x04, 0x80, 0x80, 0x80, 3) + zIndeksem(RozkazNazwaGrupy, 1, szesnascie(65)) +
               RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
    {
        // In pieces led by their lengths: noise, a frame split in two, a wrong checksum, a
        // refused frame, silence from the third, two frames kept.
        QByteArray zla = zIndeksem(RozkazDefinicjeLinii, 1, szesnascie(7));
        zla.back() = char(quint8(zla.back()) + 1);
        const QByteArray ramka = zIndeksem(RozkazGrupy, 2, szesnascie(3));
        zapisz("centrala", "kawalki_odmowa_cisza",
               centrala(0x20, 1, 3, 2) + char(3) + b({1, 255, 7}) + char(10) + ramka.left(10) +
                   char(11) + ramka.mid(10) + char(zla.size()) + zla + char(4) + pytanie + char(4) +
                   RamkaRozkazu(RozkazNumerCentrali, 0));
    }
    zapisz("centrala", "po_bajcie_zegar",
           centrala(0x1A) + b({255, 19, 0, 105, 12, 30, 14, 5, 185}) + pytanie + b({255, 255}) +
               zIndeksem(RozkazNazwaStrefy, 0, PoleNazwy(QStringLiteral("A"))));

    // The network line's far end (fuzz_siec.cpp): the settings byte (bit 0 telnet, bit 1 the
    // negotiation from the input, bits 2..3 the bound: 12 the port's own), the size of the
    // pieces, then the bytes.
    {
        const auto siec = [](int ustawienia, int kawalek, const QByteArray& bajty) {
            return b({ustawienia, kawalek - 1}) + bajty;
        };
        QByteArray zgoda = b({255, 253, 44});
        for (int p = Telnet::UstawPredkosc; p <= Telnet::UstawSterowanie; ++p)
            zgoda += b({255, 250, 44, 100 + p}) +
                     KodekTelnetu::koduj(KodekTelnetu::wartoscUstawienia(p, UstawieniaCentrali())) +
                     b({255, 240});
        const QByteArray ramka = RamkaRozkazu(RozkazNumerCentrali, 0) + b({255, 34, 0, 34});
        zapisz("siec", "surowe_ramki", siec(12, 3, ramka + ramka));
        zapisz("siec", "telnet_ff_podwojone", siec(13, 2, KodekTelnetu::koduj(ramka)));
        zapisz("siec", "telnet_opcje_wsrod_danych",
               siec(13, 5, b({1, 255, 251, 3,  2,   255, 253, 24,  3, 255, 241,
                              4, 255, 250, 44, 107, 0,   255, 240, 5, 255, 255})));
        zapisz("siec", "telnet_przerwana_podnegocjacja",
               siec(13, 1,
                    b({7, 255, 250, 44, 101, 0, 255, 65, 8, 255, 250, 1, 2, 255, 255, 3, 255, 240,
                       9})));
        zapisz("siec", "telnet_uzgodnienie_z_wejscia",
               siec(15, 1, zgoda + KodekTelnetu::koduj(ramka)));
        zapisz("siec", "telnet_odmowa_com_port", siec(15, 1, b({255, 254, 44})));
        zapisz("siec", "telnet_ser2net_bez_urzadzenia",
               siec(15, 1,
                    b({255, 251, 3,   255, 253, 3,   255, 251, 1,   255, 254,
                       1,   255, 253, 0,   255, 251, 0,   255, 253, 44}) +
                        QByteArray("Device open failure: Value or file not found\r\n")));
        zapisz("siec", "surowe_ponad_granice", siec(0, 200, QByteArray(100, 'x')));
        zapisz("siec", "telnet_ponad_granice",
               siec(5, 256, KodekTelnetu::koduj(QByteArray(80, char(255)))));
    }
    return 0;
}

// Writes the seed corpora that are not plain copies of data files: dumps of the read-back built
// from models, names files with the awkward names, scripts of the far end for the poll and the
// terminal (the language of LaczeFuzz.h), and port numbers with port files.
//   generuj_korpus <source folder> <korpus folder>
// The seeds in korpus/ were made with it; run it again only to remake them.
#include "model/Model.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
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
QByteArray strumien(int kroki, int bajt, int razyOsiem) {
    return b({(kroki << 2) | 3, bajt, razyOsiem});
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

    // Names: the shipped file, an empty model's, one with Polish letters, quotes and flags.
    zapisz("nazwy", "diz-256.naz", czytaj(zrodla + QStringLiteral("/konfiguracja/diz-256.naz")));
    zapisz("nazwy", "puste.naz", ZawartoscPlikuNazw(Konfiguracja()));
    zapisz("nazwy", "polskie.naz", ZawartoscPlikuNazw(polska));

    // Dumps of the read-back: both lengths, with and without the request's echo.
    zapisz("zrzut", "pusty", ZrzutZModelu(Konfiguracja()));
    zapisz("zrzut", "polski_dlugi_echo", ZrzutZModelu(polska, {true, true}));
    zapisz("zrzut", "polski_krotki", ZrzutZModelu(polska, {false, false}));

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
    // A byte every 900 ms for half an hour: the poll waits as long as the line keeps talking.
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
    return 0;
}

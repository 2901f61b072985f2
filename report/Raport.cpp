/*
 * Turns a configuration model and the editor's field texts into the report's text lines, and turns
 * a print outcome into the messages the user sees. LinieRaportu builds the lines in report order.
 * It calls the helpers above, which read single bits of the general parameters and walk the zone
 * tables: record z there stands for address z-1, and loops stop at ostatniaStrefa. TekstRaportu
 * encodes the finished list for the file, while WierszeNaPapierze splits and tab-expands one line
 * for the printer. KomunikatWydruku, StanPoWydruku and WynikWydrukuDoPaska only read a
 * WynikWydruku and keep no state.
 */
#include "report/Raport.h"

#include "model/Daty.h"
#include "model/Kodowanie.h"
#include "model/Przeliczenia.h"

#include <QDir>
#include <algorithm>
#include <map>

namespace {

const QString T = QStringLiteral("\t");
// A break inside one report entry. In the file it stays a bare line feed; on paper
// WierszeNaPapierze starts a new line there that begins with a space. Pushed alone, as in l << B,
// it gives an empty paper line and then one holding a single space.
const QString B = QStringLiteral("\n ");

// Bit 0..7 of a byte; any other bit number reads as clear.
bool bit(int wartosc, int numer) {
    // Example: bit(0x12, 4) shifts 18 right by 4 to 1, so the bit is set, while bit(0x12, 0) is
    // clear.
    return numer >= 0 && numer <= 7 && ((wartosc >> numer) & 1);
}

constexpr int LiczbaZdarzen = 7; // event types 0..6: bits of general parameters 9 and 10
constexpr int KolumnaTabulatora = 8;

// The zone records the report reads end at the last one the model has, whatever N a file gave.
int ostatniaStrefa(int z) {
    // Callers pass N to cover addresses 0..N-1, or N+1 to reach one record more. Either way the
    // loop cannot run past the model's last zone record.
    return std::min(z, LiczbaStref);
}

// A number with the place of its sign: a space before a number that is not negative.
QString Str(int n) { return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n); }

// Index 0 is never read. Entries 0 and PustyModul count as empty, and every kept entry is followed
// by a comma, the last included: entries 3 and 12 give " 3, 12,".
QString listaModulow(const std::array<quint8, LiczbaModulow + 1>& lista) {
    QString tekst;
    for (int i = 1; i <= LiczbaModulow; ++i)
        if (lista[i] != 0 && lista[i] != PustyModul)
            tekst += Str(lista[i]) + QLatin1Char(',');
    return tekst;
}

// One cell per bit 0..7, and OpisTak(bit + 1) gives "Tak" for a set bit. Each cell is five
// characters wide ("Tak" or " - " plus two spaces), matching the five-character steps of the
// code-number header.
QString wierszKodow(const QString& etykieta, quint8 bajt) {
    QString w = etykieta + T;
    for (int kod = 0; kod < 8; ++kod)
        w += OpisTak(bit(bajt, kod) + 1) + QStringLiteral("  ");
    return w;
}

// odwrotnie flips the test so a clear bit reads "Tak". This lets bit 2 fill both the timed-alarm
// row (set) and the steady-alarm row (clear). Cells are six characters, like "WY1   " in the
// header.
QString wierszWyjsc(const Konfiguracja& k, const QString& etykieta, int numerBitu, bool odwrotnie) {
    QString w = etykieta + T;
    for (int o = 1; o <= 4; ++o)
        w += OpisTak((bit(k.DefinicjeWyjsc[o], numerBitu) != odwrotnie) + 1) + QStringLiteral("   ");
    return w;
}

// Bits 1..7 in order, one four-character cell each, under the seven headed columns KOD through
// BLK. Bit 0 is not shown.
QString bityLinii(quint8 definicja) {
    QString w;
    for (int b = 1; b <= 7; ++b)
        w += OpisTak(bit(definicja, b) + 1) + QLatin1Char(' ');
    return w;
}

// Groups with no member zone get no line at all. When no group has a member, the section holds
// only "Brak definicji grup".
void linieGrup(const Konfiguracja& k, QStringList& linie) {
    const int n = k.liczbaStref();
    bool jakakolwiek = false;
    for (int g = 1; g <= LiczbaGrup; ++g) {
        QString w = QStringLiteral("Grupa Nr ") + Str(g) + QStringLiteral(" - ") + T;
        int licznik = 0;
        bool czlonkowie = false;
        // Zones are scanned up to N+1, clamped to the model, so the group lists reach one record
        // past the zone count.
        for (int z = 1; z <= ostatniaStrefa(n + 1); ++z) {
            if (k.GrupyStref[z].WGrupie[g] != 1)
                continue;
            czlonkowie = true;
            // 15 addresses on the group's first line, 16 on each continuation.
            if (++licznik > 15) {
                licznik = 0;
                // " Grupa Nr  1 - " is 14 characters, so its tab reaches column 16. The
                // continuation's leading space and two tabs also reach 16, so its addresses line
                // up under the first line's.
                w += B + T + T;
            }
            w += Str(z - 1);
        }
        if (czlonkowie) {
            linie << w;
            jakakolwiek = true;
        }
    }
    if (!jakakolwiek)
        linie << QStringLiteral("Brak definicji grup");
}

// The line definition most zones share: held by strictly more than half of the zones with
// addresses 0..N-1. None when no definition has such a majority.
bool wspolnaDefinicja(const Konfiguracja& k, quint8& wspolna) {
    // Counts cover zones 1..N only, but the majority test is also tried on record N+1. A
    // definition met only there has a count of 0 and never wins. Example: with N = 10, six zones
    // sharing a definition give 12 > 10, which makes it common; five give 10, which does not. With
    // N = 0 nothing is counted and the result is false.
    const int n = k.liczbaStref();
    std::map<quint8, int> ile;
    for (int z = 1; z <= ostatniaStrefa(n); ++z)
        ++ile[k.Strefy[z].DefinicjaLinii];
    for (int z = 1; z <= ostatniaStrefa(n + 1); ++z) {
        const quint8 d = k.Strefy[z].DefinicjaLinii;
        if (2 * ile[d] > n) {
            wspolna = d;
            return true;
        }
    }
    return false;
}

void tabelaLinii(const Konfiguracja& k, QStringList& linie) {
    const int n = k.liczbaStref();
    quint8 wspolna = 0;
    const bool jest = wspolnaDefinicja(k, wspolna);
    // Without a common definition every zone is listed and no "other zones" line follows.
    for (int z = 1; z <= ostatniaStrefa(n); ++z) {
        const quint8 d = k.Strefy[z].DefinicjaLinii;
        if (jest && d == wspolna)
            continue;
        // Str(z - 1) prints the zone's address, not its record index.
        linie << QStringLiteral(" Strefa Nr ") + Str(z - 1) + T + T + T + bityLinii(d);
    }
    if (jest)
        linie << QStringLiteral(" Inne strefy                ") + T + T + bityLinii(wspolna);
}

// Only zones whose substitute number differs from their address are listed. Example: record 4
// (address 3) holding 7 gives "Adres modułu strefowego - 3\tNumer strefy - 7". The closing
// sentence depends on whether any such line was written.
void numeryZastepcze(const Konfiguracja& k, QStringList& linie) {
    bool jakikolwiek = false;
    for (int z = 1; z <= ostatniaStrefa(k.liczbaStref()); ++z) {
        if (k.NumeryZastepcze[z] == z - 1)
            continue;
        jakikolwiek = true;
        linie << QStringLiteral("Adres modułu strefowego -") + Str(z - 1) + T +
                     QStringLiteral("Numer strefy -") + Str(k.NumeryZastepcze[z]);
    }
    linie << (jakikolwiek ? QStringLiteral("W pozostałych strefach numer strefy jest taki sam jak adres.")
                          : QStringLiteral("Numery stref są takie same jak adresy."));
}

} // namespace

// Parameter 3 gives the guard-check hours and parameter 2 its minutes. Parameters 6 and 7 are
// split into minutes and seconds by CzasAlarmuGlosnego and CzasAlarmuDyskretnego. Parameters 8, 11
// and 13 are the three counts. Every field is plain decimal text.
PolaEdytora PolaZModelu(const Konfiguracja& k) {
    const auto& p = k.ParametryOgolne;
    const CzasAlarmu glosny = CzasAlarmuGlosnego(p[6]);
    const CzasAlarmu dyskretny = CzasAlarmuDyskretnego(p[7]);
    PolaEdytora pola;
    pola.CzasStrGodz = QString::number(p[3]);
    pola.CzasStrMin = QString::number(p[2]);
    pola.CzasALGMin = QString::number(glosny.minuty);
    pola.CzasALGSek = QString::number(glosny.sekundy);
    pola.CzasALDMin = QString::number(dyskretny.minuty);
    pola.CzasALDSek = QString::number(dyskretny.sekundy);
    pola.LiczStref = QString::number(p[8]);
    pola.LiczAL = QString::number(p[11]);
    pola.LiczModInf = QString::number(p[13]);
    return pola;
}

QString OpisTakNie(int stan) { return stan == 0 ? QStringLiteral("NIE") : QStringLiteral("TAK"); }

QString OpisTak(int wartosc) { return wartosc == 2 ? QStringLiteral("Tak") : QStringLiteral(" - "); }

QString OpisReakcji(const Konfiguracja& k, int e) {
    if (e < 0 || e >= LiczbaZdarzen)
        return {};
    const bool glosny = bit(k.ParametryOgolne[10], e);
    const bool dyskretny = bit(k.ParametryOgolne[9], e);
    if (glosny && dyskretny)
        return QStringLiteral("alarm głośny i alarm dyskretny");
    if (glosny)
        return QStringLiteral("alarm głośny");
    if (dyskretny)
        return QStringLiteral("alarm dyskretny");
    return {};
}

QStringList LinieRaportu(const Konfiguracja& k, const PolaEdytora& pola,
                         const NaglowekRaportu& naglowek) {
    // Flags in general parameter 1: bit 0 is REZO-16 line display, bit 4 is acoustic signalling,
    // bit 5 is cipher modules, and bit 7 is blocking lines not blocking groups.
    const quint8 inne = k.ParametryOgolne[1];
    QStringList l;
    l << QStringLiteral("DIZ-256 konfiguracja Centrali nr ") + naglowek.numerCentrali + T + T +
             naglowek.data + T + naglowek.czas + B;
    l << QStringLiteral("Wyświetlanie stanu linii w REZO-16          - ") + T + OpisTakNie(bit(inne, 0));
    // The acoustic signalling bit is stored inverted: clear means the signalling is on.
    l << QStringLiteral("Sygnalizacja akustyczna w centrali KWR      - ") + T + OpisTakNie(!bit(inne, 4));
    l << QStringLiteral("Centrala KWR obsługuje moduły szyfrowe      - ") + T + OpisTakNie(bit(inne, 5));
    l << QStringLiteral("Linie blokad (L8) nie blokują grup          - ") + T + OpisTakNie(bit(inne, 7));
    l << QStringLiteral("Czas kontroli strażnika                     - ") + T + pola.CzasStrGodz +
             QStringLiteral(" godz.") + pola.CzasStrMin + QStringLiteral(" min.");
    l << QStringLiteral("Czas alarmu głośnego                        - ") + T + pola.CzasALGMin +
             QStringLiteral(" min.") + pola.CzasALGSek + QStringLiteral(" sek.");
    l << QStringLiteral("Czas alarmu dyskretnego                     - ") + T + pola.CzasALDMin +
             QStringLiteral(" min.") + pola.CzasALDSek + QStringLiteral(" sek.");
    l << QStringLiteral("Liczba modułów strefowych                   - ") + T + pola.LiczStref;
    l << QStringLiteral("Ilość alarmów przyjmowanych ze strefy       - ") + T + pola.LiczAL;
    l << QStringLiteral("Ilość modułów informacyjnych                - ") + T + pola.LiczModInf + B;
    l << QStringLiteral("Moduły powielajce alarm centrali") + QStringLiteral("  -  ") +
             listaModulow(k.ModulyAlarmowe);
    l << QStringLiteral("Moduły wykonawcze               ") + QStringLiteral("  -  ") +
             listaModulow(k.ModulyWykonawcze);
    l << B;
    l << QStringLiteral(" Ustawienia kodów");
    l << QStringLiteral(" Nr kodu-----------------") + T +
             QStringLiteral(" 1    2    3    4    5    6    7    8    ");
    l << wierszKodow(QStringLiteral(" Kody aktywne------------"), k.ParametryOgolne[4]);
    l << wierszKodow(QStringLiteral(" Kody blokujące----------"), k.ParametryOgolne[5]);
    l << wierszKodow(QStringLiteral(" Kody blokady awaryjnej--"), k.ParametryOgolne[12]);
    l << B;
    l << QStringLiteral(" Ustawienia wyjść alarmowych");
    l << QStringLiteral(" Nr wyjścia-----------------------") + T +
             QStringLiteral("WY1   WY2   WY3   WY4   ");
    l << wierszWyjsc(k, QStringLiteral(" Wyjście modulowane 1Hz-----------"), 0, false);
    l << wierszWyjsc(k, QStringLiteral(" Aktywne przy alarmie dyskretnym--"), 1, false);
    l << wierszWyjsc(k, QStringLiteral(" Aktywne przy alarmie czasowym----"), 2, false);
    l << wierszWyjsc(k, QStringLiteral(" Aktywne przy alarmie stałym------"), 2, true);
    l << B;
    l << QStringLiteral(" Reakcja centrali DIZ-256 na zdarzenia");
    // Indexed by event number, so entry e is labelled with the reaction read from bit e of
    // parameters 9 and 10.
    const QString zdarzenia[LiczbaZdarzen] = {
        QStringLiteral("Czas kontroli strażnika-"), QStringLiteral("Włamanie----------------"),
        QStringLiteral("Pomoc lekarska----------"), QStringLiteral("Pożar-------------------"),
        QStringLiteral("Awaria zasilania--------"), QStringLiteral("Napad-------------------"),
        QStringLiteral("Sabotaż-----------------"),
    };
    for (int e = 0; e < LiczbaZdarzen; ++e)
        l << zdarzenia[e] + OpisReakcji(k, e);
    l << B;
    l << QStringLiteral(" Definicje grup ");
    linieGrup(k, l);
    l << B;
    l << QStringLiteral(" Definicje lini w strefach ") + T + T +
             QStringLiteral("KOD LEK POŻ ZAS NAP SAB BLK ");
    tabelaLinii(k, l);
    l << B;
    l << QStringLiteral("Numery zastępcze (przypisania numerów stref do adresów)");
    numeryZastepcze(k, l);
    l << QStringLiteral("Koniec");
    return l;
}

// Each line is encoded on its own and then ended with CR LF. A B inside a line stays a bare line
// feed in the file. An empty list gives an empty array.
QByteArray TekstRaportu(const QStringList& linie) {
    QByteArray tekst;
    for (const QString& linia : linie)
        tekst += DoCp1250(linia) + "\r\n";
    return tekst;
}

NaglowekRaportu NaglowekNa(const QString& numerCentrali, const QDateTime& chwila) {
    return {numerCentrali, DataPolska(chwila.date()), CzasPolski(chwila.time())};
}

// Splitting keeps empty parts, so an empty line still yields one empty paper line, and "\n "
// yields an empty line and " ".
QStringList WierszeNaPapierze(const QString& wiersz) {
    QStringList wiersze;
    for (const QString& kawalek : wiersz.split(QLatin1Char('\n'))) {
        QString papier;
        for (const QChar znak : kawalek) {
            if (znak == QLatin1Char('\t')) {
                // The column is the paper line's length so far, and a tab pads to the next
                // multiple of eight. At 14 it adds 2 spaces; at exactly 8 it adds a full 8, never
                // zero.
                const qsizetype kolumna = papier.size();
                papier +=
                    QString(KolumnaTabulatora - kolumna % KolumnaTabulatora, QLatin1Char(' '));
            } else {
                papier += znak;
            }
        }
        wiersze << papier;
    }
    return wiersze;
}

// Printed and saved gives an empty text. Printed but not saved names only the save failure. Not
// printed gives a first sentence that depends on whether a printer existed, and a second that
// depends on whether the file was written. The path always ends the text.
QString KomunikatWydruku(const WynikWydruku& wynik, const QString& sciezka) {
    if (wynik.wydrukowany)
        return wynik.zapisany
                   ? QString()
                   : QStringLiteral("Nie udało się zapisać wydruku konfiguracji.\r\n") + sciezka;
    QString tekst = wynik.drukarka
                        ? QStringLiteral("Nie udało się wydrukować konfiguracji.")
                        : QStringLiteral("Brak drukarki: konfiguracja nie została wydrukowana.");
    // The file is the report the user still has: where it is, or that it is not there either.
    if (wynik.zapisany)
        tekst += QStringLiteral("\r\nRaport zapisano w pliku:\r\n");
    else
        tekst += QStringLiteral("\r\nNie udało się też zapisać wydruku konfiguracji:\r\n");
    return tekst + sciezka;
}

QString StanPoWydruku(const WynikWydruku& wynik) {
    return wynik.wydrukowany ? QStringLiteral("Wydruk zakończony")
                             : QStringLiteral("Wydruk nieudany");
}

OpisWydruku WynikWydrukuDoPaska(const WynikWydruku& wynik, const QString& sciezka,
                                const QDateTime& koniec) {
    const QString plik = QDir::toNativeSeparators(sciezka);
    // The same three cases as KomunikatWydruku, in lower case for the middle of one status
    // sentence.
    QString papier = wynik.wydrukowany ? QStringLiteral("wydrukowano")
                     : wynik.drukarka  ? QStringLiteral("nie udało się wydrukować")
                                       : QStringLiteral("brak drukarki, nie wydrukowano");
    QString zapis = wynik.zapisany ? QStringLiteral("raport zapisano w pliku ") + plik
                                   : QStringLiteral("nie udało się zapisać pliku ") + plik;
    OpisWydruku opis;
    opis.tekst = QStringLiteral("Wydruk konfiguracji: ") + papier + QStringLiteral(", ") + zapis;
    // The time is left off when koniec is not a valid moment.
    if (koniec.isValid())
        opis.tekst += QStringLiteral(" – ") + koniec.toString(QStringLiteral("HH:mm:ss"));
    // No printer with the file saved is not a failure. A printer that did not print, or any
    // unsaved file, is one.
    opis.niepowodzenie = !wynik.zapisany || (wynik.drukarka && !wynik.wydrukowany);
    return opis;
}

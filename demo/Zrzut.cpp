/*
 * Builds the dump from a Konfiguracja in a fixed order: general parameters (50), output
 * definitions (51), alarm modules (52), 16 zone-line blocks (53), 32 group blocks (54), 16
 * substitute-number blocks (55), group names (49), alarm names for types 3 to 7 (57), zone names
 * (48) and executive modules (56), then zero padding. Each code has a fixed block length, so
 * UszkodzRekordZrzutu can step from record to record by code alone, with no separators.
 */
#include "demo/Zrzut.h"

#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"

namespace {
QByteArray nazwa(const QString& tekst) {
    // Trimmed, made into a name field and cut to at most 16 bytes; the walker counts 18-byte
    // blocks for name records: index, 16 bytes, closing zero.
    return PoleNazwy(ObetnijSpacje(tekst)).left(16);
}
} // namespace

QByteArray RekordZrzutu(quint8 kod, const QByteArray& blok) {
    return QByteArray(1, char(255)) + char(kod) + blok;
}

QByteArray UszkodzRekordZrzutu(QByteArray zrzut, int n) {
    const auto bajt = [&zrzut](qsizetype i) { return quint8(zrzut[i]); };
    // The echo is skipped, so counting starts at the first real record.
    qsizetype i = zrzut.startsWith(QByteArray("\xff\x40\x00\x40", 4)) ? 4 : 0;
    // The walk stops at the end of the data or at a byte other than 255, and an unknown code
    // returns the dump unchanged, so an n beyond the last record changes nothing.
    for (int rekord = 1; i + 1 < zrzut.size() && bajt(i) == 255; ++rekord) {
        int dlugosc = 0;
        switch (bajt(i + 1)) {
        case 48: case 49: case 53: case 54: case 55: case 56: case 57:
            // Block lengths follow from ZrzutZModelu: code 50 has 13 parameters + zero = 14; 51
            // has 4 + 1 = 5; 52 has 16 + 1 = 17; 54 has an index, 8 × 2 bytes and a zero = 18; 56
            // has 16 + 2 zeros = 18.
            dlugosc = 18;
            break;
        case 50:
            dlugosc = 14;
            break;
        case 51:
            dlugosc = 5;
            break;
        case 52:
            dlugosc = 17;
            break;
        default:
            return zrzut;
        }
        if (rekord == n) {
            // 48..57 become codes 96..99 and 106..111: none is a record's.
            zrzut[i + 1] = char(bajt(i + 1) ^ 0x5A);
            return zrzut;
        }
        // Steps over the lead byte, the code and the block.
        i += 2 + dlugosc;
    }
    return zrzut;
}

QByteArray ZrzutZModelu(const Konfiguracja& k, const OpcjeZrzutu& opcje) {
    QByteArray d;
    if (opcje.echo)
        d += QByteArray("\xff\x40\x00\x40", 4);
    QByteArray blok;
    for (int i = 1; i <= 13; ++i)
        blok += char(k.ParametryOgolne[i]);
    d += RekordZrzutu(50, blok + char(0));
    blok.clear();
    for (int i = 1; i <= 4; ++i)
        blok += char(k.DefinicjeWyjsc[i]);
    d += RekordZrzutu(51, blok + char(0));
    blok.clear();
    for (int i = 1; i <= 16; ++i)
        blok += char(k.ModulyAlarmowe[i]);
    d += RekordZrzutu(52, blok + char(0));
    for (int i = 0; i < 16; ++i) {
        blok = QByteArray(1, char(i));
        for (int z = 1; z <= 16; ++z)
            blok += char(k.Strefy[16 * i + z].DefinicjaLinii);
        d += RekordZrzutu(53, blok + char(0));
    }
    for (int j = 0; j < 32; ++j) {
        blok = QByteArray(1, char(j));
        for (int p = 1; p <= 8; ++p)
            blok += QByteArray() + char(BajtGrupA(k, 8 * j + p)) + char(BajtGrupB(k, 8 * j + p));
        d += RekordZrzutu(54, blok + char(0));
    }
    for (int i = 0; i < 16; ++i) {
        blok = QByteArray(1, char(i));
        for (int z = 1; z <= 16; ++z)
            blok += char(k.NumeryZastepcze[16 * i + z]);
        d += RekordZrzutu(55, blok + char(0));
    }
    for (int g = 1; g <= 16; ++g)
        d += RekordZrzutu(49, char(g) + nazwa(k.Grupy[g].NazwaGrupy) + char(0));
    for (int t = 3; t <= 7; ++t)
        d += RekordZrzutu(57, char(t) + nazwa(k.NazwyAlarmow[t].NazwaAlarmu) + char(0));
    const int strefy = opcje.dlugi ? 256 : 249;
    for (int z = 1; z <= strefy; ++z)
        d += RekordZrzutu(48, char(z - 1) + nazwa(k.NazwyStref[z].NazwaStrefy) + char(0));
    blok.clear();
    for (int i = 1; i <= 16; ++i)
        blok += char(k.ModulyWykonawcze[i]);
    d += RekordZrzutu(56, blok + char(0) + char(0));
    const int dlugosc = opcje.dlugi ? 6901 : 6761;
    // With 16-byte names the short form's records take 6066 bytes, so 695 zeros follow, or 691
    // with the 4-byte echo.
    d += QByteArray(dlugosc - d.size(), char(0));
    return d;
}

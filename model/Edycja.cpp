/*
 * Turns the editor's switch rows into model bytes and back, rebuilds the special-module lists and
 * panel labels from each zone's alarm and executive flags, and reads or writes line definitions
 * and group membership. Each address goes through IndeksStrefy, and zone walks stop at
 * OstatniaStrefa. ModulySpecjalne, MoznaDodacModul and ModulyPozaListami count flagged zones in
 * the same ascending order against the same 16 labels.
 */
#include "model/Edycja.h"

#include "model/Przeliczenia.h"

#include <algorithm>

namespace {
// Bit 4 of general parameter 1, which the central stores inverted.
constexpr int BitSygnalizacji = 4;

bool grupaIstnieje(int grupa) {
    return grupa >= 1 && grupa <= LiczbaGrup;
}

// Pre-increments before writing, so the first address lands in slot 1 and slot 0 stays unused.
void dopiszDoListy(std::array<quint8, LiczbaModulow + 1>& lista, int& zajete, int adres) {
    if (zajete < LiczbaModulow) lista[++zajete] = static_cast<quint8>(adres);
}
} // namespace

// Example: address 0 gives index 1 and 255 gives 256; -1 or 256 give 0, which each caller here
// treats as no zone.
int IndeksStrefy(int adres) {
    return adres >= 0 && adres < LiczbaStref ? adres + 1 : 0;
}

int OstatniaStrefa(const Konfiguracja& k) {
    return std::min(k.liczbaStref(), NajwyzszyAdresStrefy);
}

QVector<int> ModulySpecjalne(Konfiguracja& k, int tryb, int wybranaStrefa, RodzajModulow rodzaj) {
    for (int slot = 1; slot <= LiczbaModulow; ++slot) {
        k.ModulyAlarmowe[slot] = PustyModul;
        k.ModulyWykonawcze[slot] = PustyModul;
    }

    // Zone 0 always stays as it is: "DODAJ" and "USUŃ" on it only rebuild.
    const int z = IndeksStrefy(wybranaStrefa);
    // The selected zone's flag changes even when the zone lies past N; the walk below then lists
    // it nowhere.
    if (tryb != TrybOdswiez && wybranaStrefa != 0 && z != 0) {
        bool& flaga = rodzaj == RodzajModulow::Alarmowe ? k.Strefy[z].ModulAlarmowy
                                                        : k.Strefy[z].ModulWykonawczy;
        flaga = tryb == TrybDodaj;
    }

    QVector<int> etykiety;
    int alarmowe = 0;
    int wykonawcze = 0;
    const int ostatnia = OstatniaStrefa(k);
    for (int adres = 0; adres <= ostatnia; ++adres) {
        const RekordStrefy& strefa = k.Strefy[adres + 1];
        if (strefa.ModulAlarmowy) dopiszDoListy(k.ModulyAlarmowe, alarmowe, adres);
        if (strefa.ModulWykonawczy) dopiszDoListy(k.ModulyWykonawcze, wykonawcze, adres);
        // Example: zone 3 flagged alarm and zone 7 flagged both give alarm slots 3, 7, executive
        // slot 7 and labels 3, 7, so a zone with both flags takes one label.
        if (strefa.ModulAlarmowy || strefa.ModulWykonawczy) {
            etykiety << adres;
            // The panel has 16 labels: "DODAJ" refuses a 17th zone, and a load that brings more
            // is told of (ModulyPozaListami).
            if (etykiety.size() == LiczbaEtykietModulow) break;
        }
    }
    return etykiety;
}

DodanieModulu MoznaDodacModul(const Konfiguracja& k, int adres) {
    if (adres == 0)
        return DodanieModulu::Mozna;
    const int z = IndeksStrefy(adres);
    if (z == 0 || adres > OstatniaStrefa(k))
        return DodanieModulu::PozaStrefami;
    const auto oznaczona = [&k](int adr) {
        const RekordStrefy& s = k.Strefy[adr + 1];
        return s.ModulAlarmowy || s.ModulWykonawczy;
    };
    // A zone that holds the other kind already has its place.
    if (oznaczona(adres))
        return DodanieModulu::Mozna;
    int zajete = 0;
    for (int adr = 0; adr <= OstatniaStrefa(k); ++adr)
        if (oznaczona(adr))
            ++zajete;
    // Example: with 15 flagged zones the answer is Mozna; with 16 it is BrakMiejsca.
    return zajete < LiczbaEtykietModulow ? DodanieModulu::Mozna : DodanieModulu::BrakMiejsca;
}

QVector<int> ModulyPozaListami(const Konfiguracja& k) {
    QVector<int> poza;
    int zajete = 0;
    for (int adres = 0; adres <= OstatniaStrefa(k); ++adres) {
        const RekordStrefy& s = k.Strefy[adres + 1];
        if (!s.ModulAlarmowy && !s.ModulWykonawczy)
            continue;
        // This follows the same order as ModulySpecjalne's walk, so these are exactly the zones
        // that walk leaves out.
        if (++zajete > LiczbaEtykietModulow)
            poza << adres;
    }
    return poza;
}

StanyPrzelacznikow StanyZBajtu(quint8 bajt) {
    // Position k of the picture is read as switch k.
    const QString obraz = BityBajtu(bajt);
    StanyPrzelacznikow stany{};
    for (int bit = 0; bit < 8; ++bit)
        stany[bit] = obraz[bit] == QLatin1Char('1');
    return stany;
}

quint8 BajtZPrzelacznikow(const StanyPrzelacznikow& stany) {
    int bajt = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (stany[bit]) bajt |= 1 << bit;
    return static_cast<quint8>(bajt);
}

quint8 BajtReakcji(const StanyPrzelacznikow& stany) {
    return static_cast<quint8>(BajtZPrzelacznikow(stany) & 0x7F);
}

quint8 BajtUstawienInnych(const StanyPrzelacznikow& stany) {
    // Flips bit 4: all switches off give 16, and only switch 4 on gives 0.
    return static_cast<quint8>(BajtZPrzelacznikow(stany) ^ (1 << BitSygnalizacji));
}

StanyPrzelacznikow StanyUstawienInnych(quint8 bajt) {
    StanyPrzelacznikow stany = StanyZBajtu(bajt);
    stany[BitSygnalizacji] = !stany[BitSygnalizacji];
    return stany;
}

quint8 BajtWyjscia(bool modulowane, bool dyskretny, bool czasowy) {
    // Example: modulated and timed give 1 | 4 = 5.
    return static_cast<quint8>((modulowane ? 1 : 0) | (dyskretny ? 2 : 0) | (czasowy ? 4 : 0));
}

bool UstawDefinicjeLinii(Konfiguracja& k, int adres, quint8 bajt) {
    const int z = IndeksStrefy(adres);
    // Addresses past N are accepted; only the record index is checked.
    if (z == 0) return false;
    k.Strefy[z].DefinicjaLinii = bajt;
    return true;
}

quint8 DefinicjaLinii(const Konfiguracja& k, int adres) {
    const int z = IndeksStrefy(adres);
    // An address outside 0..255 reads as 0, the same as a zone with no lines defined.
    return z == 0 ? 0 : k.Strefy[z].DefinicjaLinii;
}

void DefinicjeLiniiWszystkichStref(Konfiguracja& k, quint8 bajt) {
    const int ostatnia = OstatniaStrefa(k);
    for (int adres = 0; adres <= ostatnia; ++adres)
        k.Strefy[adres + 1].DefinicjaLinii = bajt;
}

quint8 Czlonkostwo(const Konfiguracja& k, int adres, int grupa) {
    const int z = IndeksStrefy(adres);
    // The byte is returned as stored, not folded to 0 or 1.
    if (z == 0 || !grupaIstnieje(grupa)) return 0;
    return k.GrupyStref[z].WGrupie[grupa];
}

bool UstawCzlonkostwo(Konfiguracja& k, int adres, int grupa, bool czlonek) {
    const int z = IndeksStrefy(adres);
    if (z == 0 || !grupaIstnieje(grupa)) return false;
    k.GrupyStref[z].WGrupie[grupa] = czlonek ? 1 : 0;
    return true;
}

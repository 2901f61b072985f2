/*
 * Maps each cell of the three names grids to what it shows, what colour it gets, which model field
 * it edits and where the editor may move from it. OpisKomorkiStref decodes a zone-grid cell into
 * record, line and kind. The zone-grid text, colour, target and move functions all build on that
 * decoding. TekstKomorki and KolorKomorki read the Konfiguracja and return none for cells the
 * filling leaves alone. KomorkaEdytora and Ruch keep the name editor on editable cells.
 */
#include "names/UkladSiatki.h"

#include "model/Teksty.h"

namespace {
// First column of the right half; kolumna % 3 gives the column within either half.
constexpr int KolumnaPrawejPolowy = 3;

bool wierszGrupy(int wiersz) {
    return wiersz >= 1 && wiersz <= LiczbaGrup;
}
bool wierszAlarmu(int wiersz) {
    return wiersz >= 1 && wiersz <= OstatniWierszAlarmow;
}
// Row 1 holds alarm type 3, row 5 alarm type 7.
int typAlarmu(int wiersz) {
    return wiersz + PierwszyTypAlarmu - 1;
}

quint32 kolorNazwy(bool zmiana) {
    return zmiana ? KolorZmiany : KolorNazwy;
}

std::optional<QString> tekstKomorkiStref(const Konfiguracja& k, int wiersz, int kolumna) {
    const KomorkaStref opis = OpisKomorkiStref(wiersz, kolumna);
    // Record 256, the right half of the last block, gets no text, so its cells stay blank.
    if (opis.rodzaj == RodzajKomorki::Poza || opis.rekord > StrefyWSiatce) return std::nullopt;
    const RekordNazwStrefy& nazwy = k.NazwyStref[opis.rekord];
    switch (opis.rodzaj) {
    case RodzajKomorki::Adres:
        // The address is one less than the record: record 1 shows "0", record 255 shows "254".
        return QString::number(opis.rekord - 1);
    case RodzajKomorki::NumerZastepczy:
        return QString::number(k.NumeryZastepcze[opis.rekord]);
    case RodzajKomorki::NazwaStrefy:
        return ObetnijSpacje(nazwy.NazwaStrefy);
    case RodzajKomorki::EtykietaLinii:
        return QStringLiteral("L%1").arg(opis.linia);
    case RodzajKomorki::NazwaLinii:
        return ObetnijSpacje(nazwy.NazwyLinii[opis.linia]);
    case RodzajKomorki::PustaLinii:
    case RodzajKomorki::Poza:
        break;
    }
    return std::nullopt;
}

std::optional<quint32> kolorKomorkiStref(const Konfiguracja& k, int wiersz, int kolumna) {
    const KomorkaStref opis = OpisKomorkiStref(wiersz, kolumna);
    // Cells answered with none keep the background given when the grid was built. Line labels are
    // among them and stay grey.
    if (opis.rodzaj == RodzajKomorki::Poza || opis.rekord > StrefyWSiatce) return std::nullopt;
    const RekordNazwStrefy& nazwy = k.NazwyStref[opis.rekord];
    switch (opis.rodzaj) {
    case RodzajKomorki::Adres:
    case RodzajKomorki::PustaLinii:
        return KolorStalych;
    case RodzajKomorki::NumerZastepczy:
        return KolorNumeru;
    case RodzajKomorki::NazwaStrefy:
        // Zone names that were already sent are white, unlike line names, which use the grey of
        // kolorNazwy.
        return nazwy.ZmianaStrefy ? KolorZmiany : KolorNazwyStrefy;
    case RodzajKomorki::NazwaLinii:
        return kolorNazwy(nazwy.ZmianaLinii[opis.linia]);
    case RodzajKomorki::EtykietaLinii:
    case RodzajKomorki::Poza:
        break;
    }
    return std::nullopt;
}

PolozenieKomorki ruchWSiatceStref(const PolozenieKomorki skad, Kierunek k) {
    const KomorkaStref opis = OpisKomorkiStref(skad.wiersz, skad.kolumna);
    // A start on a fixed, blank or label cell, or on record 256, does not move.
    if (!opis.edytowalna())
        return skad;
    PolozenieKomorki p = skad;
    const bool wierszStrefy = opis.linia == 0;
    int& r = p.wiersz;
    int& c = p.kolumna;
    switch (k) {
    case Kierunek::Dol:
        // From a substitute number to the next zone's number; from a name one row down.
        if (opis.rodzaj == RodzajKomorki::NumerZastepczy) {
            // Adding nine reaches the next block's zone row. The limit 1144 is the last block's
            // zone row, so from 1135 Down goes to 1144 and stops there.
            if (r < OstatniWierszStrefy) r += WierszeBloku;
        } else if (r < OstatniWierszBlokow) {
            ++r;
        }
        break;
    case Kierunek::Gora:
        if (opis.rodzaj == RodzajKomorki::NumerZastepczy) {
            if (r > WierszeBloku) r -= WierszeBloku;
        } else if (r > 1) {
            --r;
        }
        break;
    case Kierunek::Lewo:
        // Zone rows walk through number and name of both halves; line rows hop between names.
        if (wierszStrefy)
            c = c == 5 ? 4 : c == 4 ? 2 : 1;
        else if (c > KolumnaPrawejPolowy)
            c = 2;
        break;
    case Kierunek::Prawo:
        if (wierszStrefy)
            c = c == 1 ? 2 : c == 2 ? 4 : 5;
        else if (c < KolumnaPrawejPolowy)
            c = 5;
        break;
    }
    // Down from the block above or across from record 255, the move would end on record 256.
    if (!OpisKomorkiStref(p.wiersz, p.kolumna).edytowalna())
        return skad;
    return p;
}
} // namespace

KomorkaStref OpisKomorkiStref(int wiersz, int kolumna) {
    KomorkaStref opis;
    if (wiersz < 1 || wiersz > OstatniWierszBlokow || kolumna < 0 || kolumna >= KolumnySiatkiStref)
        return opis;
    const int blok = (wiersz - 1) / WierszeBloku;
    const bool prawa = kolumna >= KolumnaPrawejPolowy;
    opis.linia = (wiersz - 1) % WierszeBloku;
    opis.rekord = 2 * blok + 1 + (prawa ? 1 : 0);
    const int wPolowie = kolumna % KolumnaPrawejPolowy;
    static constexpr RodzajKomorki wierszStrefy[] = {
        RodzajKomorki::Adres, RodzajKomorki::NumerZastepczy, RodzajKomorki::NazwaStrefy};
    static constexpr RodzajKomorki wierszLinii[] = {
        RodzajKomorki::PustaLinii, RodzajKomorki::EtykietaLinii, RodzajKomorki::NazwaLinii};
    opis.rodzaj = opis.linia == 0 ? wierszStrefy[wPolowie] : wierszLinii[wPolowie];
    return opis;
}

int WierszRekordu(int rekord) {
    if (rekord < 1 || rekord > LiczbaStref) return -1;
    // Record 3 lies in block 1, so its zone row is 10. KolumnaRekordu gives 0 for odd records and
    // 3 for even ones.
    return WierszeBloku * ((rekord - 1) / 2) + 1;
}

int KolumnaRekordu(int rekord) {
    if (rekord < 1 || rekord > LiczbaStref) return -1;
    return (rekord - 1) % 2 * KolumnaPrawejPolowy;
}

std::optional<PolozenieKomorki> KomorkaEdytora(Siatka s, int wiersz, int kolumna) {
    switch (s) {
    case Siatka::Strefy: {
        // A click on the address column opens the substitute number. On a line row column 0 maps
        // to the label, which is not editable, so nothing opens.
        const PolozenieKomorki p{wiersz, kolumna == 0 ? 1 : kolumna};
        if (!OpisKomorkiStref(p.wiersz, p.kolumna).edytowalna()) return std::nullopt;
        return p;
    }
    case Siatka::Grupy:
        if (!wierszGrupy(wiersz) || kolumna < 0 || kolumna >= KolumnySiatkiNazw)
            return std::nullopt;
        // In the group and alarm grids any column of a valid row opens the name in column 1.
        return PolozenieKomorki{wiersz, 1};
    case Siatka::Alarmy:
        if (!wierszAlarmu(wiersz) || kolumna < 0 || kolumna >= KolumnySiatkiNazw)
            return std::nullopt;
        return PolozenieKomorki{wiersz, 1};
    }
    return std::nullopt;
}

std::optional<CelEdycji> CelKomorki(Siatka s, int wiersz, int kolumna) {
    switch (s) {
    case Siatka::Strefy: {
        const KomorkaStref opis = OpisKomorkiStref(wiersz, kolumna);
        if (!opis.edytowalna())
            return std::nullopt;
        switch (opis.rodzaj) {
        case RodzajKomorki::NumerZastepczy:
            return CelEdycji{RodzajPolaNazwy::NumerZastepczy, opis.rekord, 0};
        case RodzajKomorki::NazwaStrefy:
            return CelEdycji{RodzajPolaNazwy::NazwaStrefy, opis.rekord, 0};
        case RodzajKomorki::NazwaLinii:
            return CelEdycji{RodzajPolaNazwy::NazwaLinii, opis.rekord, opis.linia};
        default:
            return std::nullopt;
        }
    }
    case Siatka::Grupy:
        if (!wierszGrupy(wiersz) || kolumna != 1) return std::nullopt;
        // Groups are indexed by their row. Alarm targets carry the alarm type, not the row.
        return CelEdycji{RodzajPolaNazwy::NazwaGrupy, wiersz, 0};
    case Siatka::Alarmy:
        if (!wierszAlarmu(wiersz) || kolumna != 1) return std::nullopt;
        return CelEdycji{RodzajPolaNazwy::NazwaAlarmu, typAlarmu(wiersz), 0};
    }
    return std::nullopt;
}

PolozenieKomorki Ruch(Siatka s, PolozenieKomorki p, Kierunek k) {
    if (s == Siatka::Strefy) return ruchWSiatceStref(p, k);
    const int ostatni = s == Siatka::Grupy ? LiczbaGrup : OstatniWierszAlarmow;
    // Outside the used rows the position comes back unchanged. Left, Right and moves past either
    // end also leave it as it is.
    if (p.wiersz < 1 || p.wiersz > ostatni) return p;
    if (k == Kierunek::Dol && p.wiersz < ostatni)
        ++p.wiersz;
    else if (k == Kierunek::Gora && p.wiersz > 1)
        --p.wiersz;
    return p;
}

std::optional<QString> TekstKomorki(const Konfiguracja& k, Siatka s, int wiersz, int kolumna) {
    switch (s) {
    case Siatka::Strefy:
        return tekstKomorkiStref(k, wiersz, kolumna);
    case Siatka::Grupy:
        if (!wierszGrupy(wiersz)) break;
        if (kolumna == 0) return QString::number(wiersz);
        // Names are shown trimmed of spaces, as the names file writes them.
        if (kolumna == 1) return ObetnijSpacje(k.Grupy[wiersz].NazwaGrupy);
        break;
    case Siatka::Alarmy:
        if (!wierszAlarmu(wiersz)) break;
        if (kolumna == 0) return QString::number(typAlarmu(wiersz));
        if (kolumna == 1) return ObetnijSpacje(k.NazwyAlarmow[typAlarmu(wiersz)].NazwaAlarmu);
        break;
    }
    return std::nullopt;
}

std::optional<quint32> KolorKomorki(const Konfiguracja& k, Siatka s, int wiersz, int kolumna) {
    switch (s) {
    case Siatka::Strefy:
        return kolorKomorkiStref(k, wiersz, kolumna);
    case Siatka::Grupy:
        // Only the name column of groups and alarms gets a colour. Column 0 keeps the fixed colour
        // set when the grid was built.
        if (wierszGrupy(wiersz) && kolumna == 1) return kolorNazwy(k.Grupy[wiersz].ZmianaGrupy);
        break;
    case Siatka::Alarmy:
        if (wierszAlarmu(wiersz) && kolumna == 1)
            return kolorNazwy(k.NazwyAlarmow[typAlarmu(wiersz)].ZmianaAlarmu);
        break;
    }
    return std::nullopt;
}

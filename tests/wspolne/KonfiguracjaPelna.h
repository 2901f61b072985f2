#pragma once
// The longest report a central gives: 255 zones in use, every zone in every group, no two
// neighbouring zones with the same line definition (no common one, so every zone is listed) and
// every substitute number moved.

#include "model/Model.h"

inline void UstawKonfiguracjePelna(Konfiguracja& k) {
    k = Konfiguracja();
    auto& p = k.ParametryOgolne;
    p[2] = 59;
    p[3] = 23;
    p[8] = 255;
    p[11] = 9;
    p[13] = 16;
    for (int m = 1; m <= LiczbaModulow; ++m) {
        k.ModulyAlarmowe[m] = static_cast<quint8>(m * 10);
        k.ModulyWykonawcze[m] = static_cast<quint8>(m * 10 + 5);
    }
    for (int z = 1; z <= LiczbaStref; ++z) {
        for (int g = 1; g <= LiczbaGrup; ++g)
            k.GrupyStref[z].WGrupie[g] = 1;
        k.Strefy[z].DefinicjaLinii = static_cast<quint8>((z % 7) << 1 | (z % 2) << 6);
        k.NumeryZastepcze[z] = static_cast<qint16>(LiczbaStref - z);
    }
}

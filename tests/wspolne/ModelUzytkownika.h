#pragma once
// A configuration as a user would send it: every part set, zone names that the central keeps
// whole and ones it cannot, group and alarm-type names, every name marked changed (the lines'
// names too when asked).

#include "model/Model.h"
#include "model/Teksty.h"

inline Konfiguracja ModelUzytkownika(bool zmienioneNazwyLinii) {
    Konfiguracja k;
    for (int i = 1; i <= 13; ++i)
        k.ParametryOgolne[i] = quint8(40 + i);
    k.ParametryOgolne[8] = 10;
    for (int i = 1; i <= 4; ++i)
        k.DefinicjeWyjsc[i] = quint8(10 * i);
    for (int i = 1; i <= LiczbaModulow; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    k.ModulyAlarmowe[1] = 3;
    k.Strefy[4].ModulAlarmowy = true;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(z * 7);
        k.NumeryZastepcze[z] = qint16(z - 1);
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Pokój %1").arg(z - 1), 40);
        k.NazwyStref[z].ZmianaStrefy = true;
        for (int l = 1; l <= LinieStrefy; ++l)
            k.NazwyStref[z].ZmianaLinii[l] = zmienioneNazwyLinii;
    }
    k.GrupyStref[2].WGrupie[5] = 1;
    k.Grupy[5].GrupaUzywana = true;
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Strefa ż%1").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = true;
    }
    for (int t = 3; t <= LiczbaAlarmow; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Typ %1").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = true;
    }
    return k;
}

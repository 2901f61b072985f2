#pragma once
// Every "changed" flag of the names model set or cleared at once: zone names, line names, group
// names and alarm-type names, as a test wants them before a run that sends only changed names.

#include "model/Model.h"

inline void UstawFlagiNazw(Konfiguracja& k, bool zmiana) {
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.NazwyStref[z].ZmianaStrefy = zmiana;
        for (int l = 1; l <= LinieStrefy; ++l)
            k.NazwyStref[z].ZmianaLinii[l] = zmiana;
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].ZmianaGrupy = zmiana;
    for (int t = 1; t <= LiczbaAlarmow; ++t)
        k.NazwyAlarmow[t].ZmianaAlarmu = zmiana;
}

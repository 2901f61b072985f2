#pragma once
// The small configuration whose report was typed by hand into tests/dane/raport_wzor.txt (central
// "0017", 30.12.2005 14:05:00). The module lists agree with the zones' role flags, so the editor,
// which rebuilds the lists from the flags, prints them the same.

#include "model/Model.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline void UstawKonfiguracjeWzorcowa(Konfiguracja& k) {
    k = Konfiguracja();
    auto& p = k.ParametryOgolne;
    p[1] = 0x31; // terminal display, signalling off (bit 4 set), cipher modules
    p[2] = 30;
    p[3] = 2;
    p[4] = 0x05; // codes 1 and 3 active
    p[5] = 0x80; // code 8 blocking
    p[6] = 46;   // 1 min 30 s
    p[7] = 29;   // 0 min 58 s
    p[8] = 5;
    p[9] = 0x24;  // discreet: medical help, hold-up
    p[10] = 0x2B; // loud: guard check, burglary, fire, hold-up
    p[11] = 3;
    p[12] = 0;
    p[13] = 2;
    k.DefinicjeWyjsc = {0, 3, 4, 0, 7};
    for (int m = 1; m <= LiczbaModulow; ++m)
        k.ModulyAlarmowe[m] = k.ModulyWykonawcze[m] = PustyModul;
    k.ModulyAlarmowe[1] = 2;
    k.ModulyAlarmowe[2] = 4;
    k.ModulyWykonawcze[1] = 0; // a slot holding 0 is not printed
    k.ModulyWykonawcze[2] = 5;
    k.Strefy[3].ModulAlarmowy = true;
    k.Strefy[5].ModulAlarmowy = true;
    k.Strefy[6].ModulWykonawczy = true;
    for (int z = 1; z <= 6; ++z)
        k.GrupyStref[z].WGrupie[1] = 1;
    k.GrupyStref[3].WGrupie[3] = 1;
    k.GrupyStref[5].WGrupie[3] = 1;
    k.GrupyStref[6].WGrupie[3] = 1; // address N belongs to its groups
    k.GrupyStref[7].WGrupie[3] = 1; // beyond N: not a zone in use
    for (int z : {1, 2, 4})
        k.Strefy[z].DefinicjaLinii = 0xFE;
    k.Strefy[3].DefinicjaLinii = 0x0C;
    k.Strefy[5].DefinicjaLinii = 0x00;
    k.Strefy[6].DefinicjaLinii = 0x02; // address N: never in the table
    for (int z = 1; z <= LiczbaStref; ++z)
        k.NumeryZastepcze[z] = static_cast<qint16>(z - 1);
    k.NumeryZastepcze[4] = 10;
    k.NumeryZastepcze[6] = 99; // address N: never listed
}

// The fixture's bytes, read from beside the tests.
inline QByteArray RaportWzorcowy() {
    QFile plik(QStringLiteral(DIZ_KATALOG_TESTOW "/dane/raport_wzor.txt"));
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

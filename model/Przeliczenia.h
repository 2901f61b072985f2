#pragma once
// Small conversions between the model and the bytes the central and the settings file hold.

#include "model/Model.h"

#include <QString>

// The 8-character picture of a byte, '0' or '1', least significant bit first: 1 gives
// "10000000".
QString BityBajtu(quint8 wartosc);

// Group membership of zone record z travels as two bytes: byte A holds groups 1..8 (bit g-1),
// byte B groups 9..16 (bit g-9). Only the zones in use, records 1..N+1, carry their membership;
// any other record gives 0 whatever the model holds.
quint8 BajtGrupA(const Konfiguracja& k, int z);
quint8 BajtGrupB(const Konfiguracja& k, int z);

// Sets the membership of zone record z in groups 1..8 (A) or 9..16 (B) from the byte's bit
// picture: a '1' makes the zone a member and marks the group as used; a '0' only clears the
// membership. A record outside 1..256 is left alone.
void UstawGrupyA(Konfiguracja& k, int z, quint8 bajt);
void UstawGrupyB(Konfiguracja& k, int z, quint8 bajt);

// Alarm times are kept in two-second steps. The editor steps minutes 0..7 and seconds 0..59, but
// a byte from a file or the central may stand for up to 8 min 30 s, and a step from such a time
// keeps its minutes: the byte is capped at 255, never a minute lower. The loud-alarm byte counts
// from 1 (1 is no time at all), the discreet-alarm byte from 0; an odd second is lost.
quint8 KodCzasuAlarmuGlosnego(int minuty, int sekundy);
quint8 KodCzasuAlarmuDyskretnego(int minuty, int sekundy);

struct CzasAlarmu {
    int minuty = 0;
    int sekundy = 0;
};
inline bool operator==(const CzasAlarmu& a, const CzasAlarmu& b) {
    return a.minuty == b.minuty && a.sekundy == b.sekundy;
}

// The time a stored byte stands for. A loud-alarm byte of 0, which the editor never produces,
// reads as no time at all.
CzasAlarmu CzasAlarmuGlosnego(quint8 wartosc);
CzasAlarmu CzasAlarmuDyskretnego(quint8 wartosc);

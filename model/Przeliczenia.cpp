#include "model/Przeliczenia.h"

#include <algorithm>

namespace {
constexpr int GrupWBajcie = 8;

quint8 bajtGrup(const Konfiguracja& k, int z, int pierwszaGrupa) {
    const int ostatniaWUzyciu = std::min(k.liczbaStref() + 1, LiczbaStref);
    if (z < 1 || z > ostatniaWUzyciu) return 0;
    int bajt = 0;
    for (int bit = 0; bit < GrupWBajcie; ++bit)
        if (k.GrupyStref[z].WGrupie[pierwszaGrupa + bit] != 0) bajt |= 1 << bit;
    return static_cast<quint8>(bajt);
}

void ustawGrupy(Konfiguracja& k, int z, int pierwszaGrupa, quint8 bajt) {
    if (z < 1 || z > LiczbaStref) return;
    const QString obraz = BityBajtu(bajt);
    for (int bit = 0; bit < GrupWBajcie; ++bit) {
        const int g = pierwszaGrupa + bit;
        const bool czlonek = obraz[bit] == QLatin1Char('1');
        k.GrupyStref[z].WGrupie[g] = czlonek ? 1 : 0;
        if (czlonek) k.Grupy[g].GrupaUzywana = true;
    }
}

// Two-second steps of a time; no more than a byte can hold. The minutes are not cut to 7: a
// time loaded from a file or the central may show 8 minutes, and a step of its seconds must not
// lose that minute.
int krokiDwusekundowe(int minuty, int sekundy) {
    return std::min(30 * std::clamp(minuty, 0, 8) + std::clamp(sekundy, 0, 59) / 2, 255);
}

CzasAlarmu zSekund(int sekundy) {
    return {sekundy / 60, sekundy % 60};
}
} // namespace

QString BityBajtu(quint8 wartosc) {
    QString obraz(8, QLatin1Char('0'));
    for (int bit = 0; bit < 8; ++bit)
        if (wartosc & (1 << bit)) obraz[bit] = QLatin1Char('1');
    return obraz;
}

quint8 BajtGrupA(const Konfiguracja& k, int z) {
    return bajtGrup(k, z, 1);
}
quint8 BajtGrupB(const Konfiguracja& k, int z) {
    return bajtGrup(k, z, 9);
}

void UstawGrupyA(Konfiguracja& k, int z, quint8 bajt) {
    ustawGrupy(k, z, 1, bajt);
}
void UstawGrupyB(Konfiguracja& k, int z, quint8 bajt) {
    ustawGrupy(k, z, 9, bajt);
}

quint8 KodCzasuAlarmuGlosnego(int minuty, int sekundy) {
    return static_cast<quint8>(std::min(krokiDwusekundowe(minuty, sekundy) + 1, 255));
}

quint8 KodCzasuAlarmuDyskretnego(int minuty, int sekundy) {
    return static_cast<quint8>(krokiDwusekundowe(minuty, sekundy));
}

CzasAlarmu CzasAlarmuGlosnego(quint8 wartosc) {
    return zSekund(2 * std::max(wartosc - 1, 0));
}

CzasAlarmu CzasAlarmuDyskretnego(quint8 wartosc) {
    return zSekund(2 * wartosc);
}

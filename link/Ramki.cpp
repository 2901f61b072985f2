/*
 * Builds command frames and name fields for the central. It converts Polish letters both ways
 * through one table of Windows-1250 and central code pairs, searched by the matching column, so a
 * code absent from that column passes unchanged.
 */
#include "link/Ramki.h"

#include "model/Kodowanie.h"

namespace {
// Windows-1250 code, central's code.
constexpr quint8 MapaZnakow[18][2] = {
    {185, 134}, {230, 141}, {234, 145}, {179, 146}, {241, 164}, {243, 162},
    {156, 158}, {159, 166}, {191, 167}, {165, 143}, {198, 149}, {202, 144},
    {163, 156}, {209, 165}, {211, 163}, {140, 152}, {143, 160}, {175, 161},
};
} // namespace

// Each step subtracts 256 at most once. For example, suma 200 plus a 100 gives 300, which wraps to
// 44.
void DodajDoSumy(int& suma, int a) {
    if (a > 255)
        a -= 256;
    suma += a;
    if (suma > 255)
        suma -= 256;
}

quint8 ZnakDoCentrali(quint8 c) {
    for (const auto& wiersz : MapaZnakow)
        if (wiersz[0] == c)
            return wiersz[1];
    return c;
}

quint8 ZnakZCentrali(quint8 c) {
    for (const auto& wiersz : MapaZnakow)
        if (wiersz[1] == c)
            return wiersz[0];
    return c;
}

// For example, "AB" with the default width gives its two mapped bytes followed by fourteen bytes
// of 255.
QByteArray PoleNazwy(const QString& nazwa, int szerokosc) {
    QByteArray pole;
    for (char c : DoCp1250(nazwa))
        pole.append(static_cast<char>(ZnakDoCentrali(static_cast<quint8>(c))));
    while (pole.size() < szerokosc)
        pole.append(static_cast<char>(WypelnienieNazwy));
    return pole;
}

QString NazwaZCentrali(const QByteArray& pole) {
    QByteArray cp1250;
    for (char c : pole) {
        // The first 255 ends the name, and anything after it in the field is ignored.
        if (static_cast<quint8>(c) == WypelnienieNazwy)
            break;
        cp1250.append(static_cast<char>(ZnakZCentrali(static_cast<quint8>(c))));
    }
    return ZCp1250(cp1250);
}

// The checksum covers only the code and the address. For example, a poll (34) to address 1 gives
// 255, 34, 1, 35.
QByteArray RamkaRozkazu(quint8 rozkaz, quint8 nrCentrali) {
    int suma = 0;
    DodajDoSumy(suma, rozkaz);
    DodajDoSumy(suma, nrCentrali);
    QByteArray ramka;
    ramka.append(static_cast<char>(StartRamki));
    ramka.append(static_cast<char>(rozkaz));
    ramka.append(static_cast<char>(nrCentrali));
    ramka.append(static_cast<char>(suma));
    return ramka;
}

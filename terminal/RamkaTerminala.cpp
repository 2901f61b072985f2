/*
 * Builds the text frames for the terminal and reads its answers. RamkaTerminala lays out kind,
 * "0", number and padded name, then wraps them as STX, content, checksum, ETX. The four per-kind
 * builders only format the number.
 */
#include "terminal/RamkaTerminala.h"

#include "link/Ramki.h"

QByteArray SumaTerminala(const QByteArray& bajty) {
    int suma = 0;
    for (char c : bajty)
        suma = (suma + static_cast<quint8>(c)) % 256;
    return QByteArray::number(suma, 16).toUpper().rightJustified(2, '0');
}

QByteArray RamkaTerminala(RodzajNazwyTerminala rodzaj, const QByteArray& numer,
                          const QString& nazwa, int szerokosc) {
    QByteArray tresc;
    tresc.append(static_cast<char>(rodzaj));
    tresc.append('0');
    tresc.append(numer);
    tresc.append(PoleNazwy(nazwa, szerokosc));
    // The checksum covers only the content, not STX.
    return ZnakSTX + tresc + SumaTerminala(tresc) + ZnakETX;
}

namespace {
QByteArray trzyCyfry(int n) {
    return QByteArray::number(n).rightJustified(3, '0');
}
} // namespace

QByteArray RamkaNazwyStrefy(int strefa, const QString& nazwa) {
    return RamkaTerminala(RodzajNazwyTerminala::Strefa, trzyCyfry(strefa), nazwa);
}

QByteArray RamkaNazwyLinii(int strefa, int linia, const QString& nazwa) {
    return RamkaTerminala(RodzajNazwyTerminala::Linia,
                          trzyCyfry(strefa) + QByteArray::number(linia - 1), nazwa);
}

QByteArray RamkaNazwyGrupy(int grupa, const QString& nazwa) {
    // Group 7 gives "007" and group 12 gives "12".
    const QByteArray numer = grupa < 10 ? trzyCyfry(grupa) : QByteArray::number(grupa);
    return RamkaTerminala(RodzajNazwyTerminala::Grupa, numer, nazwa);
}

QByteArray RamkaNazwyAlarmu(int typ, const QString& nazwa) {
    return RamkaTerminala(RodzajNazwyTerminala::Alarm, QByteArray::number(typ - 1), nazwa,
                          PoleNazwyAlarmuTerminala);
}

std::optional<QByteArray> OdpowiedzTerminala(const QByteArray& odebrane) {
    const qsizetype etx = odebrane.indexOf(ZnakETX);
    if (etx < 0)
        return std::nullopt;
    // An ETX at index 0 yields an empty array, not nullopt.
    return etx == 0 ? QByteArray() : odebrane.mid(etx - 1, 1);
}

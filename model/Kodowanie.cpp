#include "model/Kodowanie.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray DoCp1250(const QString& tekst) {
    QStringEncoder koder("windows-1250", QStringConverter::Flag::Stateless);
    return koder.encode(tekst);
}

QString ZCp1250(const QByteArray& bajty) {
    QStringDecoder dekoder("windows-1250", QStringConverter::Flag::Stateless);
    return dekoder.decode(bajty);
}

bool MoznaZapisacWCp1250(const QString& tekst) {
    QStringEncoder koder("windows-1250", QStringConverter::Flag::Stateless);
    const QByteArray b = koder.encode(tekst);
    return !koder.hasError() && ZCp1250(b) == tekst;
}

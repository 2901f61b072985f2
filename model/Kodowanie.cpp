#include "model/Kodowanie.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Opening a converter costs far more than converting one name with it, and a names file holds
// thousands of names: each thread keeps one of each. Both are stateless, so a call never sees
// what an earlier one left.
QByteArray DoCp1250(const QString& tekst) {
    thread_local QStringEncoder koder("windows-1250", QStringConverter::Flag::Stateless);
    return koder.encode(tekst);
}

QString ZCp1250(const QByteArray& bajty) {
    thread_local QStringDecoder dekoder("windows-1250", QStringConverter::Flag::Stateless);
    return dekoder.decode(bajty);
}

bool MoznaZapisacWCp1250(const QString& tekst) {
    // A fresh encoder: its error flag must speak of this text alone.
    QStringEncoder koder("windows-1250", QStringConverter::Flag::Stateless);
    const QByteArray b = koder.encode(tekst);
    return !koder.hasError() && ZCp1250(b) == tekst;
}

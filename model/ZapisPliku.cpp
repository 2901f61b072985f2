#include "model/ZapisPliku.h"

#include <QSaveFile>

bool ZapiszPlik(const QString& sciezka, const QByteArray& zawartosc) {
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly)) return false;
    if (plik.write(zawartosc) != zawartosc.size()) {
        plik.cancelWriting();
        return false;
    }
    return plik.commit();
}

#include "model/ZapisPliku.h"

#include <QSaveFile>

bool ZapiszPlik(const QString& sciezka, const QByteArray& zawartosc) {
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly)) return false;
    if (plik.write(zawartosc) != zawartosc.size()) {
        plik.cancelWriting();
        return false;
    }
    // The bytes may still sit in the buffer: a short write there (a full disk, a size limit) is
    // seen only by flush, and commit would put the cut file in the target's place.
    if (!plik.flush()) {
        plik.cancelWriting();
        return false;
    }
    return plik.commit();
}

#include "model/ZapisPliku.h"

#include <QSaveFile>

bool ZapiszPlik(const QString& sciezka, const QByteArray& zawartosc) {
    QSaveFile plik(sciezka);
    // A folder the user may not add to can still hold a file the user may write: the file is
    // then written where it stands, as any editor would, rather than refused.
    plik.setDirectWriteFallback(true);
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

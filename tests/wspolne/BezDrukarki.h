#pragma once
// What every window test fixes before Qt starts: this machine's printers play no part (Qt asks
// CUPS, and CUPS_SERVER names a socket nobody listens on, so there is no printer; a test that
// prints gives its window a printer of its own), and the offscreen platform unless the test
// names one.

#include <QTemporaryDir>
#include <QtGlobal>

inline void BezDrukarekIEkranuTegoKomputera(const QTemporaryDir& bezSerweraWydruku) {
    qputenv("CUPS_SERVER", (bezSerweraWydruku.path() + QStringLiteral("/cups.sock")).toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
}

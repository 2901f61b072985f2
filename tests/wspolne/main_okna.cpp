#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // This machine's printers play no part: Qt asks CUPS, and CUPS_SERVER names a socket nobody
    // listens on, so there is no printer. A test that prints gives its window a printer of its
    // own.
    QTemporaryDir bezSerweraWydruku;
    qputenv("CUPS_SERVER", (bezSerweraWydruku.path() + QStringLiteral("/cups.sock")).toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication aplikacja(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

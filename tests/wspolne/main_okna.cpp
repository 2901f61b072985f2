/*
 * Runs every Google Test window test in one QApplication, after BezDrukarekIEkranuTegoKomputera
 * has been handed a temporary directory.
 */
#include "wspolne/BezDrukarki.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Declared first, so it is destroyed last and outlives the application and every test.
    QTemporaryDir bezSerweraWydruku;
    BezDrukarekIEkranuTegoKomputera(bezSerweraWydruku);
    QApplication aplikacja(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

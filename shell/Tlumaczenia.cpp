#include "shell/Tlumaczenia.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* ZaladujTlumaczeniaQt(QCoreApplication& aplikacja) {
    auto* tlumacz = new QTranslator(&aplikacja);
    // qtbase holds the texts of the message boxes, the input dialog, the file and print dialogs.
    if (!tlumacz->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tlumacz;
        return nullptr;
    }
    QCoreApplication::installTranslator(tlumacz);
    return tlumacz;
}

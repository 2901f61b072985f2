// The configurator's windows: loaded by the program (shell/main.cpp) only when it opens them, so
// that the command line never loads the widget libraries.
#include "install/Katalogi.h"
#include "link/Zegar.h"
#include "shell/DialogiQt.h"
#include "shell/Start.h"
#include "shell/Tlumaczenia.h"

#include <QApplication>
#include <QDir>

extern "C" __attribute__((visibility("default"))) int Diz256Okna(int argc, char** argv) {
    QApplication aplikacja(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DIZ-256"));
    ZaladujTlumaczeniaQt(aplikacja);
    // Names the desktop entry, which gives the window its icon and name where the desktop asks it.
    QApplication::setDesktopFileName(QStringLiteral("pl.diz256.konfigurator"));
    DialogiQt dialogi;
    ZegarSystemowy zegar;
    // The data beside the program, or installed; what the program writes goes where it may.
    const Katalogi katalogi = KatalogiTegoProgramu();
    if (katalogi.tymczasowa)
        dialogi.Komunikat(QStringLiteral("Nie można utworzyć folderu danych użytkownika "
                                         "(HOME nie jest ustawione albo nie można w nim pisać).\n"
                                         "Program pracuje w folderze tymczasowym %1: to, co w nim "
                                         "zapisze, nie zostanie zachowane.")
                              .arg(QDir::toNativeSeparators(katalogi.praca)));
    Srodowisko srodowisko = SrodowiskoSystemowe(katalogi.praca, dialogi, zegar);
    srodowisko.KatalogDanych = katalogi.dane;
    // The demo central instead of the configured port, for this run alone.
    srodowisko.centralaPokazowa =
        QCoreApplication::arguments().contains(QStringLiteral("--centrala-pokazowa"));
    Aplikacja program(std::move(srodowisko));
    program.Main();
    return aplikacja.exec();
}

// The DIZ-256 configurator: edits the central's configuration and names and talks to the
// central over a serial line.
#include "commandline/WierszPolecen.h"
#include "install/Katalogi.h"
#include "link/Zegar.h"
#include "shell/DialogiQt.h"
#include "shell/Start.h"
#include "shell/Tlumaczenia.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {
// A window system is needed: without one Qt would abort with a message few would understand.
bool jestEkran() {
    const auto ustawione = [](const char* zmienna) {
        const char* w = std::getenv(zmienna);
        return w && *w;
    };
    return ustawione("DISPLAY") || ustawione("WAYLAND_DISPLAY") || ustawione("QT_QPA_PLATFORM");
}

Katalogi katalogiProgramu() {
    return UstalKatalogi(
        QCoreApplication::applicationDirPath(),
        KatalogUzytkownika(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME")));
}

// `diz256 POLECENIE …`: one conversation with the central, no windows and no display.
int wierszPolecen(int argc, char** argv) {
    QStringList argumenty;
    for (int i = 1; i < argc; ++i)
        argumenty << QString::fromLocal8Bit(argv[i]);
    QString blad;
    const std::optional<OpcjeWiersza> opcje = CzytajArgumenty(argumenty, blad);
    if (!opcje) {
        std::fprintf(stderr, "diz256: %s\nOpis poleceń: diz256 --help\n", blad.toUtf8().constData());
        return WyjscieZleArgumenty;
    }
    std::unique_ptr<QCoreApplication> aplikacja;
    if (opcje->polecenie == QStringLiteral("raport")) {
        // The report's pages are painted: fonts, but no screen.
        if (!jestEkran())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        aplikacja = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        aplikacja = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("DIZ-256"));
    const Katalogi katalogi = katalogiProgramu();
    if (katalogi.tymczasowa)
        std::fprintf(stderr,
                     "Nie można utworzyć folderu danych użytkownika: program pracuje w folderze "
                     "tymczasowym %s.\n",
                     katalogi.praca.toUtf8().constData());
    return WykonajPolecenie(*opcje, katalogi);
}
} // namespace

int main(int argc, char** argv) {
    // A command anywhere among the arguments (options may come first) means the command line.
    for (int i = 1; i < argc; ++i)
        if (JestPoleceniemWiersza(QString::fromLocal8Bit(argv[i])))
            return wierszPolecen(argc, argv);
    if (!jestEkran()) {
        std::fprintf(stderr,
                     "Konfigurator DIZ-256 potrzebuje ekranu graficznego, a żaden nie jest "
                     "dostępny (brak DISPLAY i WAYLAND_DISPLAY).\n"
                     "Uruchom go z pulpitu (X11 lub Wayland) albo, bez monitora, przez serwer "
                     "wirtualny:\n    xvfb-run -a ./uruchom.sh\n");
        return 2;
    }
    QApplication aplikacja(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DIZ-256"));
    ZaladujTlumaczeniaQt(aplikacja);
    // Names the desktop entry, which gives the window its icon and name where the desktop asks it.
    QApplication::setDesktopFileName(QStringLiteral("pl.diz256.konfigurator"));
    DialogiQt dialogi;
    ZegarSystemowy zegar;
    // The data beside the program, or installed; what the program writes goes where it may.
    const Katalogi katalogi = katalogiProgramu();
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

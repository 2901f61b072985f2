// The DIZ-256 configurator: edits the central's configuration and names and talks to the
// central over a serial line. With a command it runs one conversation with the central without
// windows; without one it loads its windows (shell/Okna.cpp) and opens them.
#include "commandline/WierszPolecen.h"
#include "install/Katalogi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {
// A window system is needed: without one Qt would abort with a message few would understand.
bool jestEkran() {
    const auto ustawione = [](const char* zmienna) {
        const char* w = std::getenv(zmienna);
        return w && *w;
    };
    return ustawione("DISPLAY") || ustawione("WAYLAND_DISPLAY") || ustawione("QT_QPA_PLATFORM");
}

// Where the windows' module may be: beside the program (the build folder), or in the installed
// lib/diz256.
QStringList SciezkiModuluOkien() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString katalog = QFileInfo(program).absolutePath();
    return {katalog + QStringLiteral("/diz256-okna.so"),
            katalog + QStringLiteral("/../lib/diz256/diz256-okna.so")};
}


// Qt's own warnings are in English and meant for a developer (a runtime folder it would have
// made, a font it did not find): on a terminal they would read as the program's. A critical one
// still says what went wrong.
void komunikatQt(QtMsgType rodzaj, const QMessageLogContext&, const QString& tekst) {
    if (rodzaj == QtCriticalMsg || rodzaj == QtFatalMsg)
        std::fprintf(stderr, "diz256: %s\n", tekst.toUtf8().constData());
}

// `diz256 POLECENIE …`: one conversation with the central, no windows and no display.
int wierszPolecen(int argc, char** argv, const QStringList& argumenty,
                  const QList<QByteArray>& natywne) {
    qInstallMessageHandler(komunikatQt);
    QString blad;
    const std::optional<OpcjeWiersza> opcje = CzytajArgumenty(argumenty, blad, natywne);
    if (!opcje) {
        std::fprintf(stderr, "diz256: %s\nOpis poleceń: diz256 --help\n", blad.toUtf8().constData());
        const QByteArray json = JsonBleduArgumentow(argumenty, blad);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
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
    const Katalogi katalogi = KatalogiTegoProgramu();
    if (katalogi.tymczasowa)
        std::fprintf(stderr,
                     "Nie można utworzyć folderu danych użytkownika: program pracuje w folderze "
                     "tymczasowym %s.\n",
                     katalogi.praca.toUtf8().constData());
    return WykonajPolecenie(*opcje, katalogi);
}
} // namespace

int main(int argc, char** argv) {
    // The arguments as the system gave them, and as text: a file name is taken from the bytes.
    QList<QByteArray> natywne;
    QStringList argumenty;
    for (int i = 1; i < argc; ++i) {
        natywne << QByteArray(argv[i]);
        argumenty << QFile::decodeName(natywne.last());
    }
    // The windows open with no arguments or with their own options only; anything else is a
    // command (a mistyped one is told, rather than opening the windows a script would wait on).
    if (!argumenty.isEmpty() && !SaOpcjamiOkien(argumenty))
        return wierszPolecen(argc, argv, argumenty, natywne);
    if (!jestEkran()) {
        std::fprintf(stderr,
                     "Konfigurator DIZ-256 potrzebuje ekranu graficznego, a żaden nie jest "
                     "dostępny (brak DISPLAY i WAYLAND_DISPLAY).\n"
                     "Uruchom go z pulpitu (X11 lub Wayland) albo, bez monitora, przez serwer "
                     "wirtualny:\n    xvfb-run -a ./uruchom.sh\n");
        return 2;
    }
    // The windows live in a module of their own beside the program (or in lib/diz256 once
    // installed): only now are the widget libraries loaded.
    using Okna = int (*)(int, char**);
    QString blad;
    void* modul = nullptr;
    for (const QString& sciezka : SciezkiModuluOkien()) {
        modul = dlopen(QFile::encodeName(sciezka).constData(), RTLD_NOW | RTLD_LOCAL);
        if (modul)
            break;
        blad += QString::fromLocal8Bit(dlerror()) + QLatin1Char('\n');
    }
    const auto okna = modul ? reinterpret_cast<Okna>(dlsym(modul, "Diz256Okna")) : nullptr;
    if (!okna) {
        std::fprintf(stderr, "Nie można wczytać okien konfiguratora:\n%s",
                     blad.toLocal8Bit().constData());
        return 1;
    }
    return okna(argc, argv);
}

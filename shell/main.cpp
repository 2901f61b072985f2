// The DIZ-256 configurator: edits the central's configuration and names and talks to the
// central over a serial line.
#include "link/Zegar.h"
#include "shell/DialogiQt.h"
#include "shell/Start.h"

#include <QApplication>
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
} // namespace

int main(int argc, char** argv) {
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
    DialogiQt dialogi;
    ZegarSystemowy zegar;
    Aplikacja program(SrodowiskoSystemowe(QApplication::applicationDirPath(), dialogi, zegar));
    program.Main();
    return aplikacja.exec();
}

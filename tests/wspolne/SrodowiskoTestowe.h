#pragma once
// The whole configurator's start-up on a test's stand-ins: a program folder with konfiguracja/
// and a port file, scripted dialogs, the test's clock, the test's own port, a printer that is
// there, no sound and no end of the process.

#include "link/PortPamieciowy.h"
#include "link/Zegar.h"
#include "shell/Start.h"
#include "sites/ObiektyProgramu.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// plikPortu: the port file's bytes, e.g. "\"1\"\r\n"; a null array writes none.
inline Srodowisko SrodowiskoTestowe(const QString& katalog, const QByteArray& plikPortu,
                                    DialogiTestowe& dialogi, Zegar& zegar,
                                    std::function<std::unique_ptr<PortSzeregowy>()> nowyPort) {
    QDir(katalog).mkpath(QStringLiteral("konfiguracja"));
    if (!plikPortu.isNull()) {
        QFile plik(katalog + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        if (plik.open(QIODevice::WriteOnly))
            plik.write(plikPortu);
    }
    Srodowisko s;
    s.KatalogProgramu = katalog;
    s.dialogi = &dialogi;
    s.zegar = &zegar;
    s.nowyPort = std::move(nowyPort);
    s.przygotujDrukarke = [] { return true; };
    s.grajDzwiek = [](const QString&) {};
    s.zakonczProces = [] {};
    return s;
}

// The whole configurator started on an in-memory line that nobody answers, for a test that looks
// at its windows; start-up has ended once uruchom() returns.
struct ProgramWPamieci {
    void uruchom() {
        a = std::make_unique<Aplikacja>(
            SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar,
                              [] { return std::make_unique<PortPamieciowy>(); }));
        a->Main();
        CzekajNaSilnik(*a->silnik());
    }
    // Every tool window opened, as they are made when first asked for.
    void otworzOknaNarzedzi() {
        a->PokazOknoPortow();
        a->PokazDziennik();
        a->PokazPorownanie(QStringLiteral("Edytor i plik"), WynikPorownania{});
        a->PokazPodgladLacza();
        a->PokazCentralePokazowa();
        a->obiekty()->MenuNowy->trigger(); // the list of sites and a new site's card
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    std::unique_ptr<Aplikacja> a;
};

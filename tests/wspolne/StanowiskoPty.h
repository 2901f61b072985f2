#pragma once
// One serial line on a pseudo-terminal: the configurator's side (QSerialPort, the system clock,
// scripted dialogs, the link) and the central's emulator on the other end. Port 7 is mapped to
// the pty through the device map of a temporary program directory.

#include "link/Lacze.h"
#include "link/PortQt.h"
#include "link/Urzadzenia.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

constexpr int NumerPortu = 7;

struct StanowiskoPty {
    StanowiskoPty() : porty(std::make_unique<PortQt>()), lacze(porty, zegar, dialogi, katalog.path()) {
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        mapuj(centrala.sciezkaUrzadzenia());
        lacze.S.NumerPortu = NumerPortu;
        // A central identified when the line was opened.
        lacze.S.NumerCentraliTekst = QStringLiteral("4321");
        lacze.S.PytacONumer = false;
    }

    void mapuj(const QString& urzadzenie) {
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        if (mapa.open(QIODevice::WriteOnly))
            mapa.write(QByteArray::number(NumerPortu) + ",\"" + urzadzenie.toLocal8Bit() +
                       "\"\r\n");
    }

    EmulatorCentrali centrala;
    QTemporaryDir katalog;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    Lacze lacze;
};


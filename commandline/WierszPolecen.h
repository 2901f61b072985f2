#pragma once
// The configurator from the command line: `diz256 POLECENIE …` runs one conversation with the
// central through the same engine the windows use, for scripted provisioning and service work.
// No display and no widgets: messages in Polish on stderr, a progress percentage while stderr is
// a terminal, and with --json one machine-readable result on stdout. The journal and the history
// are written as the windows write them.

#include "install/Katalogi.h"
#include "terminal/NadajDoTerminala.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the program's exit code says.
enum KodWyjscia {
    WyjscieSukces = 0,
    WyjscieNieudanyTransfer = 1, // the central refused, did not answer a frame, or the read failed
    WyjscieZleArgumenty = 2,     // bad arguments, or a file that cannot be read or written
    WyjscieBrakCentrali = 3,     // no line (the port does not open), or the central is silent or
                                 // not in its download mode
};

struct OpcjeWiersza {
    QString polecenie; // stan, nadaj, odczyt, porownaj, nazwy, terminal, raport, rejestr
    QString plik;
    int port = 0;           // --port N; 0: the port file, as the windows read it
    QString urzadzenie;     // --urzadzenie PATH
    QString obiekt;         // --obiekt KOD: the line of the site's central in the register
    bool pokaz = false;     // --centrala-pokazowa
    bool bezOpoznien = false; // --bez-opoznien (the demo central only)
    bool trybPobierania = false; // --tryb-downloadingu: the demo central's switch turned on
    bool json = false;
    bool pomoc = false;
    QString pdf; // raport --pdf PATH
    WyborTerminala terminal;
    bool portTerminala = false; // --port-terminala given
    // --inna-centrala: with --obiekt, go on when the central says another number than the
    // register's.
    bool innaCentrala = false;
    // rejestr przygotuj|stan, and the register's server when given here rather than in the
    // settings file (--serwer, --port-serwera, --baza, --uzytkownik, --sslmode, --ca); --sql:
    // the setup's SQL printed, nothing done.
    QString podpolecenie;
    QString serwer, baza, uzytkownik, trybSsl, certyfikatCa;
    int portSerwera = 0;
    bool sql = false;
};

// Whether the first argument asks for the command line rather than the windows.
bool JestPoleceniemWiersza(const QString& pierwszy);

// The arguments after the program's name; on a mistake nothing, with the reason in blad.
std::optional<OpcjeWiersza> CzytajArgumenty(const QStringList& argumenty, QString& blad);

// What --help prints.
QString PomocWiersza();

// Runs the command and gives the exit code. Needs a QCoreApplication (a QGuiApplication for
// "raport"); runs its event loop until the command ends.
int WykonajPolecenie(const OpcjeWiersza& opcje, const Katalogi& katalogi);

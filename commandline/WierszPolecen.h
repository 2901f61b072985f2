#pragma once
// The configurator from the command line: `diz256 POLECENIE …` runs one conversation with the
// central through the same engine the windows use, for scripted provisioning and service work.
// No display and no widgets: messages in Polish on stderr, a progress percentage while stderr is
// a terminal, and with --json one machine-readable result on stdout. The journal and the history
// are written as the windows write them.

#include "install/Katalogi.h"
#include "terminal/NadajDoTerminala.h"

#include <QByteArray>
#include <QList>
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
    WyjscieRozne = 4,            // porownaj: the central's configuration differs from the file's
    // Stopped by a signal: 128 and its number, as a shell reports a program the signal ended.
    WyjscieSighup = 129,
    WyjscieSigint = 130,
    WyjscieSigterm = 143,
};

struct OpcjeWiersza {
    QString polecenie; // stan, nadaj, odczyt, porownaj, nazwy, terminal, raport, rejestr
    QString plik;
    // The file's and the PDF's names as the system gave them: a name that is not valid UTF-8
    // still names the very file.
    QByteArray plikNatywny, pdfNatywny;
    int port = 0;           // --port N; 0: the port file, as the windows read it
    QString urzadzenie;     // --urzadzenie PATH
    QString obiekt;         // --obiekt KOD: the line of the site's central in the register
    bool pokaz = false;     // --centrala-pokazowa
    bool bezOpoznien = false; // --bez-opoznien (the demo central only)
    // --tryb-downloadingu / --bez-trybu-downloadingu: the demo central's switch turned on or
    // off (it keeps it between runs); nothing when neither is given.
    std::optional<bool> trybPobierania;
    // --centrala NNNN: the central the line leads to, named by the user. A central in its
    // download mode says no number; the journal and the history file the transfer under this one.
    QString centrala;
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

// Whether the arguments are the windows' own: the demo central's switch and Qt's options for a
// program with windows (-platform xcb, -display :1, -style fusion, -reverse...). Anything else is
// for the command line, which says what it does not know.
bool SaOpcjamiOkien(const QStringList& argumenty);

// The arguments after the program's name; on a mistake nothing, with the reason in blad.
// natywne: the same arguments as the system gave them (file names are taken from there).
std::optional<OpcjeWiersza> CzytajArgumenty(const QStringList& argumenty, QString& blad,
                                            const QList<QByteArray>& natywne = {});

// With --json among the arguments: the one JSON document of a run whose arguments were refused
// (the command when it can be told, exit code 2, the message); empty without --json.
QByteArray JsonBleduArgumentow(const QStringList& argumenty, const QString& blad);

// The closest of the words to the one given, when it is close enough to be a slip of the
// fingers (two letters swapped, one missing, one too many or wrong...); empty otherwise.
QString NajblizszeSlowo(const QString& slowo, const QStringList& slowa);

// What --help prints.
QString PomocWiersza();

// Runs the command and gives the exit code. Needs a QCoreApplication (a QGuiApplication for
// "raport"); runs its event loop until the command ends.
int WykonajPolecenie(const OpcjeWiersza& opcje, const Katalogi& katalogi);

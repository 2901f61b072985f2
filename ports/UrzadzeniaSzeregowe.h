#pragma once
// The serial devices of this computer and the port numbers that reach them, for the window that
// lets the user pick the adapter the central hangs on.
//
// Port n is the device the device map (konfiguracja/UrzadzeniaCOM.cfg, lines such as
// 3,"/dev/ttyUSB0") names for it, else /dev/ttyS followed by n - 1; the port file
// (konfiguracja/PortCOM.cfg) holds the number in use as one digit, so the numbers go from 1 to 9.

#include "link/Urzadzenia.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

constexpr int NajwyzszyNumerPortu = 9; // the port file holds one digit

// One serial device as the system describes it; the system's list comes from QSerialPortInfo,
// a test gives its own.
struct OpisPortuSystemu {
    QString urzadzenie; // "/dev/ttyUSB0"
    QString opis;
    QString producent;
    QString numerSeryjny;
    int vid = -1; // USB vendor and product; -1 for a device that is not on USB
    int pid = -1;
};

QList<OpisPortuSystemu> PortySystemu();

// The stable names of the devices: every link in the folder, keyed by the device it leads to.
// A USB adapter keeps its name there (/dev/serial/by-id/usb-FTDI_...-if00-port0) whichever
// ttyUSB number it gets when plugged in again.
QMap<QString, QString>
StaleNazwyUrzadzen(const QString& katalog = QStringLiteral("/dev/serial/by-id"));

struct UrzadzenieNaLiscie {
    QString urzadzenie; // as the system names it, or as the map does for a device the system
                        // does not list
    QString stalaNazwa; // the by-id name, empty when there is none
    QString opis;
    QString producent;
    QString numerSeryjny;
    QString usb;             // "0403:6001", empty off USB
    QList<int> numery;       // the port numbers that reach it today
    bool tylkoZMapy = false; // the system does not list it: a pseudo-terminal, or a device now away
    bool wpisane = false;    // the user typed its path in
    bool istnieje = true;    // false: the map names a device that is not there
};

// What the window lists: the system's devices, then the devices only the map names, then the
// paths the user typed in that lead to none of those, each with the port numbers that reach it.
// A device is the same whichever of its names (the map's link, the system's node) a number uses.
QList<UrzadzenieNaLiscie> ListaUrzadzen(const QList<OpisPortuSystemu>& system,
                                        const QMap<QString, QString>& staleNazwy,
                                        const QMap<int, QString>& mapa,
                                        const QStringList& wpisane = {});

// The name to write into the map for a device: its stable name where it has one.
QString NazwaDoMapy(const UrzadzenieNaLiscie& u);

// The map's bytes with port n set to the device, every other line kept as it was; a new line is
// added at the end. Lines end with CR LF.
QByteArray MapaZPrzypisaniem(const QByteArray& dotychczasowa, int numer, const QString& urzadzenie);

// Gives port n to the device in the map on disk (created when missing); false when the map
// cannot hold the name (NazwaNiePasujeDoMapy), or could not be read whole or written.
bool PrzypiszUrzadzenie(const QString& katalogProgramu, int numer, const QString& urzadzenie);

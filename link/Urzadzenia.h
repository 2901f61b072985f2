#pragma once
// Serial port numbers and the devices behind them. Linux has no COM ports: port n is the device
// that konfiguracja/UrzadzeniaCOM.cfg names for n (lines such as 3,"/dev/ttyUSB0"), or else
// /dev/ttyS followed by n - 1. That is how a USB adapter or a pseudo-terminal is used.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

QString SciezkaPlikuPortu(const QString& katalogProgramu);   // konfiguracja/PortCOM.cfg
QString SciezkaMapyUrzadzen(const QString& katalogProgramu); // konfiguracja/UrzadzeniaCOM.cfg

// The port number the port file gives: the leading decimal number of its first item; 0 when the
// file is missing or unreadable or its item does not begin with a number.
int CzytajPlikPortu(const QString& sciezka);
// Writes the port file: the one character between double quotes, then CR LF.
bool ZapiszPlikPortu(const QString& sciezka, QChar znak);

// The device map's lines, whichever way they end (CR LF, LF or CR alone), without their ends.
QList<QByteArray> LinieMapy(const QByteArray& zawartosc);

// The device map's lines as port number to device (numbers 1..255); the first line for a number
// counts, a line that says something else is passed over. The whole file is read, however long.
QMap<int, QString> MapaUrzadzen(const QByteArray& zawartosc);
QMap<int, QString> CzytajMapeUrzadzen(const QString& katalogProgramu);

// Why the map cannot hold this device's name, as the user is told it; nothing when it can. The
// name is written between double quotes on a line of its own and read back without the blanks
// around it, so a quote, a line end, or a blank at either end would make it another name.
std::optional<QString> NazwaNiePasujeDoMapy(const QString& urzadzenie);

// The device port n reaches with this map: the map's, else /dev/ttyS(n - 1); empty when n cannot
// name a port (below 1).
QString UrzadzenieNumeru(const QMap<int, QString>& mapa, int numer);

// The device for port n; empty when n cannot name a port (below 1).
QString UrzadzeniePortu(const QString& katalogProgramu, int numer);
// The same, unless a device stands for every port number this run (the demo central's line, a
// device named on the command line): then that one.
QString UrzadzenieLinii(const QString& katalogProgramu, int numer, const QString& zastepcze);

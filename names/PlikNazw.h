#pragma once
// The names file (*.naz): names of zone records 1..255 and their eight lines with the zones'
// substitute numbers, the 16 group names, the names of alarm types 3..7 and the change flag of
// each of those names. Windows-1250, CR LF, 2317 lines:
//
//   255 x   address,substitute number,"zone name"      then eight lines "line name"
//    16 x   g,"group name"
//     5 x   "alarm-type name"
//     1 x   "change flags": one "A" (changed, still to be sent) or "Z" per name, in file order
//
// Names are written trimmed. A double quote cannot stand inside a quoted item, so a name that
// holds one is written with an apostrophe in its place (and reads back so).

#include "model/Model.h"

#include <QByteArray>
#include <QString>

constexpr int DlugoscZnacznikowZmian = 2316;
constexpr int StrefyWPlikuNazw = 255; // zone records 1..255; record 256 has no place in the file

// The change-flag text of the model's flags, in the order the names stand in the file.
QString ZnacznikiZmianModelu(const Konfiguracja& k);

// Sets every change flag that has a place in the text: only a capital "A" sets one; any other
// character, and a place beyond the end of a shorter text, clears it. Zone record 256 and alarm
// types 1 and 2 have no place and keep their flags.
void ZastosujZnacznikiZmian(Konfiguracja& k, const QString& znacznikiZmian);

// The whole names file for the model as it is; no flag is changed.
QByteArray ZawartoscPlikuNazw(const Konfiguracja& k);
// The same without its last line, the change flags: what the names are, not what is to be sent.
QByteArray ZawartoscPlikuNazwBezZnacznikow(const Konfiguracja& k);

// Writes the names file; false when it could not be written (a previous file at the path is then
// left as it was). On success the change-flag text written is kept in k.ZnacznikiZmian.
bool ZapiszPlikNazw(Konfiguracja& k, const QString& sciezka);

struct WynikWczytaniaNazw {
    // All zone and group records were read: the names grids may be filled. When false the
    // reading stopped there; what was stored before the failing item stays in the model.
    bool rekordyKompletne = false;
    bool plikOtwarty = true;
    bool brakPliku = false; // not opened because there is no file at that path
    // How far the reading got: zone records (of 255) and group records (of 16) read whole.
    int strefy = 0;
    int grupy = 0;
    // The file's change-flag text, empty when the file has none. Not yet applied to the flags.
    QString znacznikiZmian;
};

// Reads a names file into the names, group names, alarm-type names and substitute numbers. A
// zone record goes where its address item points (address + 1), not by its place in the file.
// Reading stops at a missing item among the zone and group records, at an address outside
// 0..255 and at a substitute number outside -32768..32767. A substitute number that is not a
// plain integer is read as the number at its start (rounded, 0 when there is none), the same
// way as every other number of the configurator's files. Alarm-type names missing at the end of
// the file come out empty. The change flags are not touched: apply the returned text with
// ZastosujZnacznikiZmian; it is also kept in k.ZnacznikiZmian when the records were complete.
WynikWczytaniaNazw WczytajNazwy(Konfiguracja& k, const QByteArray& zawartoscPliku);

// The same from a file; a file that cannot be opened is an incomplete read that changed nothing.
WynikWczytaniaNazw WczytajNazwyZPliku(Konfiguracja& k, const QString& sciezka);

// What the user is told about a names file that could not be read: its path and how far the
// reading got.
QString KomunikatOdczytuNazw(const WynikWczytaniaNazw& wynik, const QString& sciezka);

#pragma once
// The settings file (*.kwr, the default settings, the factory settings): one central's
// configuration without names and substitute numbers, one item a line, Windows-1250, CR LF.
//
// Layout, 821 lines: general parameters 1..13; outputs 1..4; 16 pairs of module slots (alarm-
// repeating, then executive); line definitions of zone records 1..256; 256 pairs of membership
// bytes (groups 1..8, then 9..16); then a trailer for people: "Koniec", the date, the time and
// the file's own path, quoted. The reader never looks past line 817.

#include "model/Model.h"

#include <QByteArray>
#include <QString>

constexpr int PozycjeUstawien = 817; // items the reader takes; the trailer follows them

struct WynikWczytaniaUstawien {
    bool plikOtwarty = true;
    int wczytanePozycje = 0; // items stored in the model, in file order
    bool pelny() const { return wczytanePozycje == PozycjeUstawien; }
};

// Reads one settings record into the model. Reading stops at the first item that is missing,
// above 255 or negative, or on a membership line (306..817) not a number; everything stored
// before it stays, everything after it keeps its previous value. Lines 1..305 take the number at
// the start of their text, 0 when there is none. Names, substitute numbers and the change flags
// of zones, lines and alarm types are never touched; the group-name change flags are cleared
// once the line definitions have been read.
WynikWczytaniaUstawien WczytajUstawienia(Konfiguracja& k, const QByteArray& zawartoscPliku);

// The same from a file; a file that cannot be opened leaves the model as it was.
WynikWczytaniaUstawien WczytajUstawieniaZPliku(Konfiguracja& k, const QString& sciezka);

// What the user is told about a settings file that was not read whole: that nothing could be
// read from it, or how far the reading got. Empty for a file read whole.
QString KomunikatWczytaniaUstawien(const WynikWczytaniaUstawien& wynik, const QString& sciezka);

struct StopkaUstawien {
    QString data;
    QString czas;
    QString sciezka; // as shown to people: with the system's separators
};

// The trailer for a file saved now at the given path.
StopkaUstawien StopkaTeraz(const QString& sciezka);

// The whole settings file for the model, 821 lines each ended by CR LF. Membership is packed as
// it stands at this moment, zones above N+1 as 0, 0.
QByteArray ZawartoscPlikuUstawien(const Konfiguracja& k, const StopkaUstawien& stopka);

// Writes the settings file with the trailer of this moment; false when it could not be written
// (a previous file at the path is then left as it was).
bool ZapiszUstawienia(const Konfiguracja& k, const QString& sciezka);

// The names file written beside every saved settings file, overwritten on every save.
QString SciezkaNazwPrzyUstawieniach(const QString& katalogProgramu);

struct WynikZapisuUstawien {
    bool ustawienia = false;
    bool nazwy = false; // not attempted when the settings file failed
};

// "Za&pisz": the settings file at the chosen path, then the names file
// <katalogProgramu>/konfiguracja/nazwystref_32.naz from the model as it is. No change flag is
// altered; the change-flag text written is kept in k.ZnacznikiZmian.
WynikZapisuUstawien ZapiszUstawieniaZNazwami(Konfiguracja& k, const QString& sciezka,
                                             const QString& katalogProgramu);

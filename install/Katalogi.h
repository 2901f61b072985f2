#pragma once
// Where the program finds the files it ships with and where it keeps the files it writes.
//
// Two layouts are known. In the build folder the data folders stand beside the executable. An
// installed program has them in <prefix>/share/diz256 beside its <prefix>/bin. The program works
// (reads and writes konfiguracja/) beside its data when it may write there; an installed copy the
// user may not change works in the user's own data folder instead, whose konfiguracja/ starts as
// a copy of the shipped defaults.

#include <QString>

struct Katalogi {
    QString dane;  // what the program ships: muzyka/, rysunki/ and the defaults in konfiguracja/
    QString praca; // the base of every data path the program reads and writes (KatalogProgramu)
};

// The installed data folder, relative to the executable's folder.
inline constexpr char DaneWInstalacji[] = "/../share/diz256";

// Finds both folders for an executable in katalogPliku; katalogUzytkownika is the user's own data
// folder (QStandardPaths::AppDataLocation). When the program has to work there, the folder and
// its konfiguracja/ are created and every shipped file of konfiguracja/ that is not there yet is
// copied in; a file already there is never replaced. When the user's folder cannot be made, the
// program works beside its data all the same: its writes fail there as they would have.
Katalogi UstalKatalogi(const QString& katalogPliku, const QString& katalogUzytkownika);

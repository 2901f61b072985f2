#pragma once
// Where the program finds the files it ships with and where it keeps the files it writes.
//
// Two layouts are known. In the build folder the data folders stand beside the executable: the
// program works there (reads and writes konfiguracja/) when it may write there. An installed
// program has its data in <prefix>/share/diz256 beside its <prefix>/bin, and never writes there,
// whoever runs it and whoever owns the prefix: a re-install would replace what it wrote, and what
// root wrote would reach every user. It works in the user's own data folder, whose konfiguracja/
// starts with copies of the shipped defaults.

#include <QString>

struct Katalogi {
    QString dane;  // what the program ships: muzyka/, rysunki/ and the defaults in konfiguracja/
    QString praca; // the base of every data path the program reads and writes (KatalogProgramu)
    // praca is a temporary folder made for this run alone: an installed program whose user has
    // no data folder it may write, and which could write into its installation (root).
    bool tymczasowa = false;
};

// The installed data folder, relative to the executable's folder.
inline constexpr char DaneWInstalacji[] = "/../share/diz256";

// The shipped defaults a user's konfiguracja/ starts with. Nothing else of the installed
// konfiguracja/ is copied: a port file, a device map or a names file found there was written by a
// program run in place, and belongs to one machine and one user.
inline constexpr const char* DomyslnePliki[] = {"diz-256.kwr", "diz-256.naz", "KonFabr.txt"};

// The user's own data folder, as the XDG rules place it: $XDG_DATA_HOME/DIZ-256 when that is an
// absolute path (a relative one is ignored), $HOME/.local/share/DIZ-256 otherwise. Empty when HOME
// is not an absolute path either: the user has no folder of their own.
QString KatalogUzytkownika(const QString& xdgDataHome, const QString& dom);

// Finds both folders for an executable in katalogPliku; katalogUzytkownika is the user's own data
// folder (KatalogUzytkownika). When the program has to work there, the folder and its
// konfiguracja/ are created and every default that is not there yet is copied in; a file already
// there is never replaced. When the user's folder cannot be made, the program works beside its
// data all the same where it may not write there (its writes fail and are told as they fail), and
// in a temporary folder with copies of the defaults where it could write into its installation.
Katalogi UstalKatalogi(const QString& katalogPliku, const QString& katalogUzytkownika);

// Both folders of the running program (its executable's folder, the user's XDG_DATA_HOME and
// HOME); needs the application object.
Katalogi KatalogiTegoProgramu();

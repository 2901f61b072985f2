#pragma once
// The history of what was sent to and read from each central: after every successful download,
// read-back and names run, a snapshot of the configuration as it was sent or read, so that the
// installer can see later what a central was given and go back to it.
//
// A snapshot is a settings file and a names file in their usual formats, so any snapshot can be
// loaded like a file the user saved. They live in a folder of the history per central number,
// named by the moment, by what happened and by the order of writing in that folder:
//
//   <history>/0127/2026-12-13_14-05-07_nadawanie.kwr     and   ...nadawanie.naz   (the first)
//   <history>/0127/2026-12-13_14-07-31_odczyt_2.kwr      (the second, ...)
//   <history>/0127/2026-12-13_09-12-00_nazwy_3.kwr       (the third, the PC clock set back)
//
// The order of writing, not the moment, says which snapshot is newer: the PC clock may have been
// ahead for a while, and a snapshot made once it is right again must not count as old. Snapshots
// of earlier versions numbered only those of the same second; with no other order to go by, each
// stands by that number and then its moment, and every new snapshot gets a number above them all.
//
// Only the newest MigawekNaCentrale snapshots of a central are kept.

#include "model/Model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

constexpr int MigawekNaCentrale = 200;

enum class RodzajMigawki { Nadawanie, Odczyt, Nazwy };

// The word in the file name: "nadawanie", "odczyt", "nazwy".
QString SlowoMigawki(RodzajMigawki rodzaj);
// What happened, for people: "Nadawanie konfiguracji", "Odczyt konfiguracji", "Nadawanie nazw".
QString OpisMigawki(RodzajMigawki rodzaj);

struct Migawka {
    QDateTime czas; // to the second, from the file name
    RodzajMigawki rodzaj = RodzajMigawki::Nadawanie;
    int kolejna = 1;         // order of writing among the central's snapshots, from 1
    QString sciezkaUstawien; // the .kwr
    QString sciezkaNazw;     // the .naz beside it; empty when it is not there
};

// The folder name of a central's history. The number is taken without the spaces at its ends;
// letters, digits, "-" and "_" stay as they are and every other character is written as "%"
// and its UTF-8 bytes in hex, so no number can leave the history folder or clash with another.
// An empty number (a central that has not said it) gives "nieznana". A number too long for a file name is cut.
QString FolderCentrali(const QString& numerCentrali);
// The central number a folder name stands for ("" for "nieznana").
QString NumerZFolderu(const QString& folder);

// Saves a snapshot of the model in the central's folder under katalogHistorii (folders are made
// as needed) and removes the snapshots written before the newest MigawekNaCentrale. Gives the
// path of the new .kwr, or nothing when either file could not be written (nothing of it is then
// left).
std::optional<QString> ZapiszMigawke(const QString& katalogHistorii, const QString& numerCentrali,
                                     RodzajMigawki rodzaj, const Konfiguracja& k,
                                     const QDateTime& chwila = QDateTime::currentDateTime());

// The snapshots of a central, newest (last written) first.
QList<Migawka> MigawkiCentrali(const QString& katalogHistorii, const QString& numerCentrali);

// The snapshot a settings file of the history is, as its name tells; nothing for a file of any
// other name. Its names file is set whether or not it is there.
std::optional<Migawka> MigawkaZPliku(const QString& sciezkaUstawien);
// The names file beside a snapshot's settings file.
QString SciezkaNazwMigawki(const QString& sciezkaUstawien);

// The numbers of the centrals that have at least one snapshot, in the order of their folder
// names ("" stands for the snapshots made without a number).
QStringList CentraleZHistoria(const QString& katalogHistorii);

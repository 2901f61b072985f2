#pragma once
// Differences between two configurations in the installer's words: what the editor holds
// against what the central holds, or against a settings file. Each difference names the editor's
// caption of the setting and the value on each side, and belongs to one of the groups the editor
// arranges its panels in, so a window can show them grouped and a file can keep them.

#include "model/Model.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The groups, in the order the differences are listed.
enum class GrupaRoznic {
    ParametryOgolne,
    Kody,
    Wyjscia,
    TypyZdarzen,
    ModulySpecjalne,
    DefinicjeLinii,
    Grupy,
    NumeryZastepcze,
    Nazwy,
};

// The title line of a group: "Parametry ogólne", "Kody", ...
QString TytulGrupyRoznic(GrupaRoznic grupa);

struct Roznica {
    GrupaRoznic grupa = GrupaRoznic::ParametryOgolne;
    QString cecha;    // what differs, e.g. "Czas alarmu głośnego" or "Kod aktywny 3"
    QString wartoscA; // as the first side holds it, e.g. "2 min 0 s"
    QString wartoscB;
    int strefa = -1; // the address of the zone the difference is about; -1 when it is no zone's
    // The whole line: "Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 0 s".
    QString opis;
};

// Every difference between the two configurations, group by group in the order of GrupaRoznic;
// empty when they are the same. The sides are named in each line by the names given, e.g.
// "edytor" and "centrala". Zones are named by their address, as the editor shows them. Group
// membership is compared as the central carries it: zones above N+1 of a side count as members
// of no group on that side. Names are compared without the spaces at their ends; change flags,
// role flags and the groups' in-use flags follow from what is compared and are not compared.
QList<Roznica> PorownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b,
                                    const QString& nazwaA, const QString& nazwaB);

// The line shown when there is no difference.
QString TakieSameKonfiguracje();

// The differences as text: a title line for each group that has any, then its differences
// indented; only the line of TakieSameKonfiguracje when there are none.
QStringList LinieRoznic(const QList<Roznica>& roznice);

// A text file of those lines: UTF-8, each line ended by LF.
QByteArray TekstRoznic(const QStringList& linie);

// The model to set against the editor's when comparing with a settings file.
struct ModelZPliku {
    Konfiguracja konfiguracja;
    WynikWczytaniaUstawien ustawienia;
    QString sciezkaNazw; // the names file looked for beside the settings file
    // How the names file was read; empty when there is no such file.
    std::optional<WynikWczytaniaNazw> nazwy;
};

// The names file that goes with a settings file: foo.kwr gives foo.naz beside it (a name without
// the .kwr ending gets .naz added).
QString SciezkaNazwDoUstawien(const QString& sciezkaUstawien);

// A copy of the editor's model with the settings file read into it and, when there is one, the
// names file of the same name beside it. What the files do not carry (names and substitute
// numbers without a names file, anything after the point where a damaged file stops) stays as
// the editor holds it and so compares equal; the read results tell the caller how far each file
// was read.
ModelZPliku ModelDoPorownaniaZPlikiem(const Konfiguracja& edytor, const QString& sciezkaUstawien);

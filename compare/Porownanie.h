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
#include <array>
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

// What a comparison takes into account, part by part: a part one side does not carry (a file
// read only in part, a names file that is not there, records missing from the central's dump) is
// left out instead of passing for agreement. Zone parts go by zone record (address + 1).
struct ZakresPorownania {
    bool parametryOgolne = true; // with the codes and the event types
    bool wyjscia = true;
    bool modulyAlarmowe = true;
    bool modulyWykonawcze = true;
    std::array<bool, LiczbaStref + 1> definicjeLinii{};
    std::array<bool, LiczbaStref + 1> grupyStref{};
    std::array<bool, LiczbaStref + 1> numeryZastepcze{};
    std::array<bool, LiczbaStref + 1> nazwyStref{};
    std::array<bool, LiczbaStref + 1> nazwyLinii{};
    std::array<bool, LiczbaGrup + 1> nazwyGrup{};
    std::array<bool, LiczbaAlarmow + 1> nazwyAlarmow{};

    static ZakresPorownania Pelny();
    static ZakresPorownania Pusty();
    // What the settings file gives: the first wczytanePozycje of its items.
    void ustawieniaZPliku(const WynikWczytaniaUstawien& w);
    // No names, no line names, no substitute numbers, no group or alarm-type names.
    void bezNazwINumerow();
    void bezNazw(); // the same, the substitute numbers kept
};

// Whose side the second configuration is.
enum class DrugaStrona {
    Plik,     // a settings file or a snapshot: everything the files hold
    Centrala, // the central: only what it holds, in the form it holds it
};

// A whole comparison, as the window, the saved list and the journal tell it.
struct WynikPorownania {
    QList<Roznica> roznice;
    // With the central: differences in what the program keeps but never sends to the central
    // (the executive-module list, the name of zone 254). No download can clear them.
    QList<Roznica> nieWysylane;
    // What was not compared and why, a sentence each; empty when everything was compared.
    QStringList niePorownane;
};

// The comparison within the scope. With the central, zone records 1..255 (addresses 0..254) are
// compared, address 255 being no zone; names as the central keeps them (the first 16 characters
// of the name as sent, through the central's character map); no line names, which go to the
// terminal only; the executive modules and the name of zone 254, which are never sent, go to
// nieWysylane. niePorownane is left to the caller, who knows why a part is missing.
WynikPorownania PorownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b,
                                     const QString& nazwaA, const QString& nazwaB,
                                     const ZakresPorownania& zakres, DrugaStrona strona);

// The name as the central keeps it after a names run: the trimmed name sent, cut to the 16
// characters of the name field, and read back through the central's character map.
QString NazwaWCentrali(const QString& nazwa);

// The sentence of what a scope leaves out of a comparison of that kind (of what the scope
// wczesniej still held), with the reason: "Nie porównano nazw stref 249–253: <przyczyna>."
// Empty when it leaves nothing out that the comparison would compare (zone record 256 is no
// zone and is never named).
QString NiePorownano(const ZakresPorownania& zakres, DrugaStrona strona, const QString& przyczyna,
                     const ZakresPorownania& wczesniej = ZakresPorownania::Pelny());

// The line shown when there is no difference and everything was compared.
QString TakieSameKonfiguracje();
// The line shown when there is no difference in what was compared, but not all was.
QString BezRoznicWPorownanejCzesci();
// The title of the differences that no download can clear, and the sentence that says why.
QString TytulNieWysylanych();
QString ZdanieNieWysylanych();
// The title of what was not compared.
QString TytulNiePorownanych();

// The whole comparison as text: the differences grouped as LinieRoznic gives them (or the line
// that there are none), then what is never sent, then what was not compared.
QStringList LiniePorownania(const WynikPorownania& w);

// The outcome for the journal, one line: "Konfiguracje są takie same.", "Różnic: 3" (followed
// by poWerdykcie), and after it what is never sent and what was not compared, with the reasons.
QString WynikDoDziennika(const WynikPorownania& w, const QString& poWerdykcie = QString());
// The outcome for the status line: the verdict alone, "(nie wszystko porównano)" after a count
// when something was left out.
QString PodsumowaniePorownania(const WynikPorownania& w);

// A names file written in UTF-8 rather than Windows-1250: the bytes are valid UTF-8 and hold at
// least one character beyond ASCII. Such a file read as Windows-1250 gives garbled names.
bool PlikWUtf8(const QByteArray& zawartosc);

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
    bool nazwyWUtf8 = false; // the names file is UTF-8: its names are not compared
    // What the files carry, and what they do not with the reasons.
    ZakresPorownania zakres;
    QStringList niePorownane;
};

// The names file that goes with a settings file: foo.kwr gives foo.naz beside it (a name without
// the .kwr ending gets .naz added).
QString SciezkaNazwDoUstawien(const QString& sciezkaUstawien);

// A copy of the editor's model with the settings file read into it and, when there is one, the
// names file of the same name beside it. What the files do not carry (names and substitute
// numbers without a names file, anything after the point where a damaged file stops, the names
// of a UTF-8 names file) is left out of the scope and named in niePorownane.
ModelZPliku ModelDoPorownaniaZPlikiem(const Konfiguracja& edytor, const QString& sciezkaUstawien);

// The editor against the model from files, within what the files carry.
WynikPorownania PorownajZModelemZPliku(const Konfiguracja& edytor, const ModelZPliku& m,
                                       const QString& nazwaPliku);

#pragma once
// The editing rules of the configuration editor that need no widget: the bytes that rows of
// switches stand for, the special-module lists rebuilt from the zone role flags, the line
// definitions of one zone or of all of them, and group membership of a zone. The editor window
// keeps the switch states; these functions turn them into the model's bytes and back.
//
// Every zone address and group number that reaches the model through here is checked first; an
// address or group outside the arrays changes nothing.

#include "model/Model.h"

#include <QVector>
#include <array>

// The highest address a zone module can have: 255 marks an empty module slot.
constexpr int NajwyzszyAdresStrefy = 254;
// Labels of the special-modules panel: both kinds together, at most this many.
constexpr int LiczbaEtykietModulow = 16;

enum class RodzajModulow { Alarmowe, Wykonawcze };

// What ModułySpecjalne does with the selected zone before it rebuilds the lists.
enum TrybModulow : int {
    TrybUsun = 0,    // "USUŃ": clear the flag of the current kind
    TrybDodaj = 1,   // "DODAJ": set it
    TrybOdswiez = 3, // only rebuild
};

using StanyPrzelacznikow = std::array<bool, 8>; // switch k stands for bit k

// The record index of a zone address (address + 1), or 0 when no record holds that address.
int IndeksStrefy(int adres);

// The last zone address the editor walks over: N, but never past 254.
int OstatniaStrefa(const Konfiguracja& k);

// ModułySpecjalne: empties both module lists, in modes 0 and 1 clears or sets the selected zone's
// flag of the given kind (zone 0 is never changed), then lists the flagged zones 0..N in
// ascending order. A zone is listed in each list whose flag it has and takes one label; the walk
// stops as soon as the 16th label is taken, so later flagged zones keep their flags but are
// listed nowhere. Gives the addresses for the labels, in order.
QVector<int> ModulySpecjalne(Konfiguracja& k, int tryb, int wybranaStrefa, RodzajModulow rodzaj);

// Whether "DODAJ" may mark the zone as a module: the lists and the labels hold 16 zones in all
// (both kinds together), and a zone past N would be listed nowhere. Zone 0 is never changed, so
// it is always allowed (the call only rebuilds).
enum class DodanieModulu { Mozna, PozaStrefami, BrakMiejsca };
DodanieModulu MoznaDodacModul(const Konfiguracja& k, int adres);

// The flagged zones 0..N that the lists have no room for (after the 16th), in ascending order.
QVector<int> ModulyPozaListami(const Konfiguracja& k);

// The bits of a byte as switch states, from its bit picture (BityBajtu).
StanyPrzelacznikow StanyZBajtu(quint8 bajt);

// The byte of a row of switches: bit k for every switch k that is on.
quint8 BajtZPrzelacznikow(const StanyPrzelacznikow& stany);
// Event reactions have seven switches: bit 7 is always written 0.
quint8 BajtReakcji(const StanyPrzelacznikow& stany);

// General parameter 1: switch 4 is acoustic signalling, which the central keeps inverted (bit 4
// set = signalling off).
quint8 BajtUstawienInnych(const StanyPrzelacznikow& stany);
StanyPrzelacznikow StanyUstawienInnych(quint8 bajt);

// An output definition: modulated at 1 Hz (bit 0), active in a discreet alarm (bit 1), active in
// a timed alarm (bit 2). Bits 3..7 mean nothing to the central and are written 0.
quint8 BajtWyjscia(bool modulowane, bool dyskretny, bool czasowy);

// The line-definition byte of one zone; false when the address names no zone record.
bool UstawDefinicjeLinii(Konfiguracja& k, int adres, quint8 bajt);
quint8 DefinicjaLinii(const Konfiguracja& k, int adres);
// The same byte for every zone 0..N; zones above N keep theirs.
void DefinicjeLiniiWszystkichStref(Konfiguracja& k, quint8 bajt);

// Membership of a zone in a group, as the model holds it (1, 0, or whatever a file put there);
// 0 for an address or group outside the arrays.
quint8 Czlonkostwo(const Konfiguracja& k, int adres, int grupa);
// Writes 1 or 0; false when the address or the group is outside the arrays.
bool UstawCzlonkostwo(Konfiguracja& k, int adres, int grupa, bool czlonek);

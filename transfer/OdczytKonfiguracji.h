#pragma once
// Reading the configuration back: command 64, then one continuous dump collected until the line
// has been quiet for a second, accepted only at one of its two known lengths, and stored record
// by record into the model.

#include "model/Model.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Lacze;

// The dump as collected: the received bytes with the time-out marker where a receive ended
// without a byte; an accepted dump is 6761 or 6901 bytes and one marker.
constexpr int DlugoscZrzutuKrotkiego = 6765;
constexpr int DlugoscZrzutuDlugiego = 6905;

// Collects the dump (after the caller has sent command 64): bytes until 3000 or more have come
// or the line was quiet for a second, then bytes until it is quiet for a second. The number of
// bytes really received (markers not counted) goes to odebranych when it is given.
QByteArray ZbierzZrzut(Lacze& lacze, int* odebranych = nullptr);

bool DlugoscZrzutuPrawidlowa(const QByteArray& dane);

// A record stored from the dump: its code and the first byte of its block (the index of the
// records that have one).
struct ZapisanyRekord {
    quint8 kod = 0;
    quint8 indeks = 0;
};

struct WynikParsowania {
    bool koniecZrzutu = false; // the executive-module record that ends the dump was found
    int rekordy = 0;           // records stored
    int pominiete = 0;         // records whose index lay outside their array
    QByteArray ostatniBlok;    // the block of the last record stored; empty when none was
    // Every record stored, in order.
    QList<ZapisanyRekord> zapisane;
};

// Stores the records of the dump into the model: names through the central's character map,
// general parameters, outputs, both module lists with the zones' role flags, line definitions,
// memberships with the groups' in-use flags, substitute numbers. Stops at the record that ends
// the dump or at the end of the data; a record whose block runs past the end is not stored.
// Change flags are never touched.
WynikParsowania ParsujZrzut(Konfiguracja& k, const QByteArray& dane);

struct WynikOdczytu {
    bool przyjety = false;  // the dump had an accepted length and was parsed
    bool kompletny = false; // ... and it ended with its closing record
    int dlugosc = 0;
    QList<ZapisanyRekord> zapisane; // the records stored: what the model now holds from the dump
};

// Sends command 64 and reads the whole configuration back, with the status messages. The model
// changes only when the dump is accepted: then the groups' in-use flags and the module-role
// flags of all 256 zone records are cleared just before the parse, so that a failed read leaves
// the model exactly as it was. A read that received anything does not leave the time-out
// marker of its closing silence in Odebrane: after an accepted dump it holds the last block
// stored, otherwise it is empty. Only a read that got no byte at all leaves the marker.
WynikOdczytu OdczytajKonfiguracje(Lacze& lacze, Konfiguracja& k);

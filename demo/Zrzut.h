#pragma once
// The configuration dump a central sends back for command 64, built from a model: records of a
// lead byte, a code and a block, closed by the executive-module record and padded to one of the
// two lengths the configurator accepts.

#include "model/Model.h"

#include <QByteArray>

struct OpcjeZrzutu {
    bool dlugi = false; // 6901 bytes with all 256 zone names, else 6761 with 249
    bool echo = false;  // the request 255 64 0 64 at the head
};

QByteArray ZrzutZModelu(const Konfiguracja& k, const OpcjeZrzutu& opcje = {});

// One record: lead byte 255, the code, the block.
QByteArray RekordZrzutu(quint8 kod, const QByteArray& blok);

// The dump with the code of its n-th record (from 1, the request's echo not counted) damaged, as
// a disturbed line would deliver it: the reader no longer knows it for a record. The dump as it
// was when it has fewer records.
QByteArray UszkodzRekordZrzutu(QByteArray zrzut, int n);

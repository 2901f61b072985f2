#pragma once
// What a confirmed name does to the names records, and which characters a name may hold.

#include "model/Model.h"
#include "names/UkladSiatki.h"

#include <QString>
#include <optional>

// A name frame of the central carries 16 characters: the editor holds no more, for every kind
// of name, although zone and line names have 40-character fields.
constexpr int NajdluzszaNazwa = 16;

// A name may hold only what Windows-1250 can store and a names file can carry: no double quote
// (it would end the quoted item) and no control character (it would break the line).
bool ZnakDozwolonyWNazwie(QChar znak);
int LiczbaNiedozwolonychZnakow(const QString& tekst);

// A substitute number as typed: a whole number 0..255 (it travels to the central as one byte),
// spaces around it allowed; none for any other text.
std::optional<qint16> NumerZastepczyZTekstu(const QString& tekst);

// Stores a confirmed name: trimmed, then padded or cut to a fixed-length field, and its change
// flag set. A substitute-number cell stores the number alone and sets no flag: every number goes
// to the central in each names transfer. False, with nothing stored, when the text is not a
// substitute number or the target lies outside the records.
bool ZapamietajNazwe(Konfiguracja& k, const CelEdycji& cel, const QString& tekst);

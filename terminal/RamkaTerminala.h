#pragma once
// Frames to the REZO-16 terminal, one per name, all text: STX, the kind of name, "0", the
// number, the line digit (line names only), the name, two upper-case hex digits of checksum,
// ETX. The terminal answers with any characters and an ETX; the one right before the ETX is "+"
// for a frame it took.

#include <QByteArray>
#include <QString>
#include <optional>

constexpr char ZnakSTX = 2;
constexpr char ZnakETX = 3;

constexpr int PoleNazwyTerminala = 16; // zone, line and group names
constexpr int PoleNazwyAlarmuTerminala = 10;

enum class RodzajNazwyTerminala : char {
    Strefa = '1',
    Linia = '2',
    Grupa = '3',
    Alarm = '4',
};

// The checksum of the bytes from the kind through the name: their sum modulo 256, as two
// upper-case hex digits.
QByteArray SumaTerminala(const QByteArray& bajty);

// A whole frame. The name goes through the central's outgoing map (the terminal shares the
// central's code page) and is filled with 255 up to the field's width; a longer one is sent
// whole.
QByteArray RamkaTerminala(RodzajNazwyTerminala rodzaj, const QByteArray& numer,
                          const QString& nazwa, int szerokosc = PoleNazwyTerminala);

// The four kinds: zone z as "000".."251"; line k (1..8) of zone z as the zone's three digits and
// k - 1; group g as "001".."009", then "10".."16" (two digits from 10 on, as the terminal reads
// them); alarm type t (3..7) as the one digit t - 1.
QByteArray RamkaNazwyStrefy(int strefa, const QString& nazwa);
QByteArray RamkaNazwyLinii(int strefa, int linia, const QString& nazwa);
QByteArray RamkaNazwyGrupy(int grupa, const QString& nazwa);
QByteArray RamkaNazwyAlarmu(int typ, const QString& nazwa);

// The terminal's answer in what has come so far: the character right before the first ETX, or
// nothing for an ETX that comes first (a refusal); none while no ETX has come.
std::optional<QByteArray> OdpowiedzTerminala(const QByteArray& odebrane);

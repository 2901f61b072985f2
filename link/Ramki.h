#pragma once
// Frames to the central: 255, command, the central's address, the command's bytes, and a
// one-byte additive checksum of everything between the frame start and the checksum.

#include <QByteArray>
#include <QString>

// Every command the configurator sends.
enum Rozkaz : quint8 {
    RozkazZegar = 19,             // date and time
    RozkazPytanie = 34,           // poll: is the central in download mode
    RozkazNumerCentrali = 36,     // the central's number
    RozkazNazwaStrefy = 48,       // zone index 0..253, name field
    RozkazNazwaGrupy = 49,        // group 1..16, name field
    RozkazParametry = 50,         // 13 general parameters
    RozkazWyjscia = 51,           // 4 output definitions
    RozkazModulyAlarmowe = 52,    // 16 zone addresses
    RozkazDefinicjeLinii = 53,    // index 0..15, 16 bytes
    RozkazGrupy = 54,             // index 0..31, 16 bytes
    RozkazNumeryZastepcze = 55,   // index 0..15, 16 bytes
    RozkazNazwaAlarmu = 57,       // alarm type 3..7, name field
    RozkazOdczytKonfiguracji = 64 // send the configuration back
};

constexpr quint8 StartRamki = 255;
constexpr quint8 WypelnienieNazwy = 255; // fills a name field up to 16 bytes
constexpr int DlugoscPolaNazwy = 16;

// Adds a value (0..511) to the running checksum, each step wrapping once past 255.
void DodajDoSumy(int& suma, int a);

// Polish letters between Windows-1250 and the central's Mazovia codes; every other code passes
// unchanged. The two directions overlap (156 is ś going out and Ł coming in), so each map is
// applied exactly once, in its own direction.
quint8 ZnakDoCentrali(quint8 c);
quint8 ZnakZCentrali(quint8 c);

// The name as the central gets it: its Windows-1250 codes through the outgoing map, filled with
// 255 up to the field's width. A longer name is sent whole: the central decides what to keep.
QByteArray PoleNazwy(const QString& nazwa, int szerokosc = DlugoscPolaNazwy);

// A name from the central: Mazovia codes up to the first 255, as text.
QString NazwaZCentrali(const QByteArray& pole);

// The four-byte command frame: 255, code, address, checksum.
QByteArray RamkaRozkazu(quint8 rozkaz, quint8 nrCentrali);

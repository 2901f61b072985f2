#pragma once
// The configurator's in-memory picture of one DIZ-256 central.
//
// Records are 1-based as the central numbers them: element 0 of every array is unused. A zone is
// named by the bus address of its module (0..255) and lives at index address + 1. Address 255
// (index 256) is never a zone: it marks an empty slot in the module lists.

#include <QString>
#include <array>
#include <cstdint>

constexpr int LiczbaStref = 256;      // zone records 1..256
constexpr int LiczbaGrup = 16;        // groups 1..16
constexpr int LiczbaAlarmow = 7;      // alarm types 1..7, of which 3..7 are used
constexpr int LiczbaModulow = 16;     // slots of each special-module list
constexpr int DlugoscNazwyStrefy = 40; // zone and line names
constexpr int DlugoscNazwyGrupy = 16;
constexpr int LinieStrefy = 8;        // line names 1..8 of each zone
constexpr quint8 PustyModul = 255;    // an empty slot in a module list

struct RekordStrefy {
    quint8 DefinicjaLinii = 0; // bit k-1 belongs to line k
    bool ModulAlarmowy = false;
    bool ModulWykonawczy = false;
};

struct RekordGrupyStref {
    std::array<quint8, LiczbaGrup + 1> WGrupie{}; // 1 when the zone belongs to group g (1..16)
};

struct RekordGrupy {
    bool GrupaUzywana = false;
    bool ZmianaGrupy = false;
    QString NazwaGrupy = QString(DlugoscNazwyGrupy, QLatin1Char(' '));
};

struct RekordNazwStrefy {
    QString NazwaStrefy = QString(DlugoscNazwyStrefy, QLatin1Char(' '));
    std::array<QString, LinieStrefy + 1> NazwyLinii; // lines 1..8
    std::array<bool, LinieStrefy + 1> ZmianaLinii{};
    bool ZmianaStrefy = false;
    RekordNazwStrefy() {
        for (int k = 1; k <= LinieStrefy; ++k)
            NazwyLinii[k] = QString(DlugoscNazwyStrefy, QLatin1Char(' '));
    }
};

struct RekordAlarmu {
    QString NazwaAlarmu; // no fixed length
    bool ZmianaAlarmu = false;
};

struct Konfiguracja {
    std::array<quint8, 14> ParametryOgolne{};             // general parameters 1..13
    std::array<quint8, 5> DefinicjeWyjsc{};               // outputs 1..4
    std::array<quint8, LiczbaModulow + 1> ModulyAlarmowe{};   // zone addresses, 255 = empty
    std::array<quint8, LiczbaModulow + 1> ModulyWykonawcze{}; // zone addresses, 255 = empty
    std::array<RekordStrefy, LiczbaStref + 1> Strefy{};
    std::array<RekordGrupyStref, LiczbaStref + 1> GrupyStref{};
    std::array<RekordGrupy, LiczbaGrup + 1> Grupy{};
    std::array<qint16, LiczbaStref + 1> NumeryZastepcze{};
    std::array<RekordNazwStrefy, LiczbaStref + 1> NazwyStref{};
    std::array<RekordAlarmu, LiczbaAlarmow + 1> NazwyAlarmow{};

    QString CiagBitow = QStringLiteral("00000000"); // bit picture of the byte last shown or parsed
    QString PlikNazw;                               // path of the current names file
    QString ZnacznikiZmian; // change-flag text of the names file last read or written

    // N, the number of zone modules: the zones in use are the addresses 0..N.
    int liczbaStref() const { return ParametryOgolne[8]; }
};

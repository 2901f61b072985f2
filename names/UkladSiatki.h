#pragma once
// How the three names grids lay out the names records, and where the name editor may go.
//
// Rows and columns are counted as the grids count them: row 0 is the header row and column 0 the
// fixed column of every grid.
//
// The zone grid shows zone records 1..255 (addresses 0..254) in 128 blocks of nine rows, two
// records side by side: block b holds rows 9b + 1 .. 9b + 9, record 2b + 1 in columns 0..2 and
// record 2b + 2 in columns 3..5. The first row of a block is the zone row (address, substitute
// number, zone name); the next eight are the rows of lines 1..8 (blank, "L1".."L8", line name).
// The right half of the last block stands for record 256, which no names file and no transfer
// carries: nothing is shown there and nothing can be edited there, or a name typed into it
// would be lost.
//
// The group grid has groups 1..16 in rows 1..16; the alarm grid alarm types 3..7 in rows 1..5,
// its row 6 stays blank. In both, column 0 holds the number and column 1 the name.

#include "model/Model.h"

#include <QString>
#include <optional>

enum class Siatka { Strefy = 1, Grupy = 2, Alarmy = 3 };

constexpr int WierszeBloku = 9;
constexpr int BlokiSiatkiStref = 128;
constexpr int OstatniWierszBlokow = BlokiSiatkiStref * WierszeBloku; // 1152
constexpr int WierszeSiatkiStref = OstatniWierszBlokow + 3; // header, blocks, two blank rows
constexpr int KolumnySiatkiStref = 6;
constexpr int OstatniWierszStrefy = OstatniWierszBlokow - WierszeBloku + 1; // 1144, last block
constexpr int StrefyWSiatce = 2 * BlokiSiatkiStref - 1;                     // records 1..255
constexpr int WierszeSiatkiGrup = LiczbaGrup + 1;
constexpr int PierwszyTypAlarmu = 3;
constexpr int OstatniTypAlarmu = 7;
constexpr int OstatniWierszAlarmow = OstatniTypAlarmu - PierwszyTypAlarmu + 1; // 5
constexpr int WierszeSiatkiAlarmow = OstatniWierszAlarmow + 2;                 // row 6 is blank
constexpr int KolumnySiatkiNazw = 2;

// Cell backgrounds, as 0xRRGGBB.
constexpr quint32 KolorStalych = 0x9BAAA3;     // fixed cells and the address columns
constexpr quint32 KolorNumeru = 0xFFFFFF;      // substitute numbers
constexpr quint32 KolorTlaStref = 0xC0C0C0;    // every other cell of the zone grid
constexpr quint32 KolorZmiany = 0x00FF00;      // a name still to be sent
constexpr quint32 KolorNazwyStrefy = 0xFFFFFF; // a zone name already sent
constexpr quint32 KolorNazwy = 0xC0C0C0;       // a line, group or alarm-type name already sent

enum class RodzajKomorki {
    Poza,           // header row, blank rows, beyond the last column
    Adres,          // column 0 / 3 of a zone row
    NumerZastepczy, // column 1 / 4 of a zone row
    NazwaStrefy,    // column 2 / 5 of a zone row
    PustaLinii,     // column 0 / 3 of a line row
    EtykietaLinii,  // column 1 / 4 of a line row: "L1".."L8"
    NazwaLinii,     // column 2 / 5 of a line row
};

struct KomorkaStref {
    RodzajKomorki rodzaj = RodzajKomorki::Poza;
    int rekord = 0; // zone record 1..256
    int linia = 0;  // 0 on the zone row, k on the row of line k
    // A name or a substitute number of a record the grid shows (record 256 is not shown).
    bool edytowalna() const {
        return rekord <= StrefyWSiatce &&
               (rodzaj == RodzajKomorki::NumerZastepczy || rodzaj == RodzajKomorki::NazwaStrefy ||
                rodzaj == RodzajKomorki::NazwaLinii);
    }
};

KomorkaStref OpisKomorkiStref(int wiersz, int kolumna);

// The zone row of a record's block and the first column of its half; -1 outside 1..256.
int WierszRekordu(int rekord);
int KolumnaRekordu(int rekord);

// The names record field behind an editable cell.
enum class RodzajPolaNazwy { NazwaStrefy, NazwaLinii, NumerZastepczy, NazwaGrupy, NazwaAlarmu };

struct CelEdycji {
    RodzajPolaNazwy pole = RodzajPolaNazwy::NazwaStrefy;
    int indeks = 0; // zone record, group, or alarm type
    int linia = 0;  // line 1..8 for a line name
};

struct PolozenieKomorki {
    int wiersz = 0;
    int kolumna = 0;
    bool operator==(const PolozenieKomorki& p) const {
        return wiersz == p.wiersz && kolumna == p.kolumna;
    }
};

// The cell the editor opens on after a click on (wiersz, kolumna); none when the click opens
// nothing. A click on the fixed column counts as a click on column 1, as the grids never make a
// fixed cell their current cell: in the group and alarm grids a click anywhere on a row opens
// the row's name.
std::optional<PolozenieKomorki> KomorkaEdytora(Siatka s, int wiersz, int kolumna);

// The field an editable cell stands for; none for any other cell.
std::optional<CelEdycji> CelKomorki(Siatka s, int wiersz, int kolumna);

enum class Kierunek { Gora, Dol, Lewo, Prawo };

// Where an arrow key takes the editor from an editable cell; Enter moves as Down. The targets
// stay within rows 1..1152 of the zone grid, 1..16 of the group grid and 1..5 of the alarm grid,
// and are always editable: a move that would end in the right half of the last block leaves the
// editor where it is.
// In the group and alarm grids Left and Right leave the cell as it is: they belong to the edit
// box's caret.
PolozenieKomorki Ruch(Siatka s, PolozenieKomorki p, Kierunek k);

// What the grid filling writes into a cell: none for a cell it leaves as it is (the right half of
// the last block, the blank and fixed cells that only get a colour, the rows outside the blocks).
std::optional<QString> TekstKomorki(const Konfiguracja& k, Siatka s, int wiersz, int kolumna);

// The background the filling and the refresh give a cell, from the model's change flags; none
// for a cell they leave as it is.
std::optional<quint32> KolorKomorki(const Konfiguracja& k, Siatka s, int wiersz, int kolumna);

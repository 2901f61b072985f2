#pragma once
// Sending to the central, one routine for every kind of run; S.TrybNadawania says which:
// the configuration download (51 frames of commands 50..54, each acknowledged), and the names
// and substitute numbers (commands 49, 57, 48 and 55, one step at a time).

#include "model/Model.h"

#include <QString>
#include <vector>

class Lacze;
class WidokNazw;

struct WynikNadawania {
    bool pomyslnie = false;
    QString komunikat; // what the status line shows at the end
    int potwierdzonych = 0; // frames the central acknowledged: what it holds of this download
};

// The configuration download. Stops at the first frame that the central does not acknowledge
// with its own command code, naming what failed; the frames already acknowledged stay in the
// central. Shows its messages in the status line and its progress in the percent display.
WynikNadawania NadajKonfiguracje(Lacze& lacze, const Konfiguracja& k);

// The names run: 16 group names (command 49), the alarm types 3..7 (57), the zone records
// 1..254 (48), then 16 frames of substitute numbers (55). The bar G1 counts the 275 names.
constexpr int OstatniKrokGrup = LiczbaGrup; // KrokNazw 1..16: the group with that number
constexpr int OstatniKrokNazw = 21;         // KrokNazw 17..21: the alarm type KrokNazw - 14
constexpr int PrzesuniecieKrokuAlarmu = 14;
constexpr int OstatniaStrefaNazw = 254;     // zone records 1..254 (zone indices 0..253)
constexpr int KoniecStrefNazw = 255;        // IndeksStrefy after the last zone name
constexpr int RamkiNumerowZastepczych = 16; // of 16 numbers each
constexpr int MaksimumPaskaNazw = 275;

// A frame of the names run the central did not take: refused (answered with another code than
// its command) or left unanswered.
struct NieprzyjetaRamka {
    enum class Rodzaj { Grupa, TypAlarmu, Strefa, NumeryZastepcze };
    Rodzaj rodzaj = Rodzaj::Strefa;
    int numer = 0; // the group 1..16, the alarm type 3..7, the zone record 1..254, the frame 0..15
    bool odrzucona = false; // refused; else unanswered
};

// Where the names run stands between two of its steps.
struct PrzebiegNazw {
    int KrokNazw = 1;     // next step of mode 1
    int IndeksStrefy = 1; // next zone record of mode 2; 255 when done; mode 4 counts frames here
    // Frames whose answer never came, and frames the central refused: their names keep their
    // change flags.
    int nazwBezOdpowiedzi = 0;
    int ramekNumerowBezOdpowiedzi = 0;
    int nazwOdrzuconych = 0;
    int ramekNumerowOdrzuconych = 0;
    // Each of them, in the order they went.
    std::vector<NieprzyjetaRamka> nieprzyjete;
    bool bladPortu = false; // a write or a read failed: the run goes no further
    QString linia;          // the line that failed, in a message's words; empty: a serial port
};

// "grupa 2", "typ alarmu 3", "strefa 4" (the zone's address, one below its record), "numery
// zastępcze stref 16–31".
QString OpisNieprzyjetej(const NieprzyjetaRamka& r);

// One step in the mode S.TrybNadawania names: mode 1 one group or alarm-type name, mode 2 one
// zone name, mode 4 all 16 frames of substitute numbers. Each frame waits up to a second for
// its two-byte answer; the central takes the frame when the answer's second byte repeats the
// command, and only then is a name's change flag cleared. Mode 1 passes to mode 2 after its
// 21st step.
void NadajDoCentrali(Lacze& lacze, Konfiguracja& k, PrzebiegNazw& p, WidokNazw& widok);

// The byte a substitute number travels as: the number itself, or, for one outside 0..255 (the
// model holds 16-bit numbers), the zone's own address, so a zone never shows under a number
// nobody chose. The names run refuses to start while such a number is in the model.
quint8 BajtNumeruZastepczego(const Konfiguracja& k, int rekord);

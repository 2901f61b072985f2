#pragma once
// "&START" of the terminal options: names straight to the REZO-16 terminal. The serial port is
// switched from the central's line to the terminal's port and speed, one frame goes out per
// name and waits for the terminal's "+", and at the end the port is back on the central's line.

#include "model/Model.h"

#include <QByteArray>
#include <QString>

class Dialogi;
class Lacze;
class WidokNazw;

constexpr int CzasOdpowiedziTerminalaMs = 500;
constexpr int NajwiecejWyslanRamki = 4;
// Names in a row that the terminal did not answer at all (each after all its sends) before the
// run gives up: a silent line costs about ten seconds, not hours.
constexpr int NajwiecejNazwBezOdpowiedzi = 5;
constexpr int StrefyTerminala = 252;      // zone names of zones 0..251
constexpr int StrefyLiniiTerminala = 251; // line names of zones 0..250
constexpr int MaksimumPaskaTerminala = 251;

// What the options panel chose.
struct WyborTerminala {
    bool strefy = false, linie = false, grupy = false, alarmy = false; // CoWyslac(1..4)
    bool wszystko = false; // every name; otherwise only those whose change flag is set
    qint32 predkosc = 9600;
    int numerPortu = 1; // COM1 or COM2
};

enum class WynikRamki {
    Przyjeta,       // "+" before the ETX
    Odrzucona,      // any other character, or none, before the ETX
    BrakOdpowiedzi, // no ETX within half a second
    BladPortu,      // the port could not be written or read
    Przerwana,      // the run was stopped while it waited for the answer
};

// One send of a frame and the wait for the terminal's answer. The port's input is emptied
// first, so an answer that came late for the frame before is not taken for this one's.
WynikRamki WyslijRamkeTerminala(Lacze& lacze, const QByteArray& ramka);
// Up to four sends, until the terminal takes the frame; the last answer decides. wyslan, when
// given, gets the number of sends made.
WynikRamki NadajRamkeTerminala(Lacze& lacze, const QByteArray& ramka, int* wyslan = nullptr);

struct WynikTerminala {
    bool portOtwarty = false; // the terminal's port could be opened
    bool przerwano = false;   // the stop button ended it early
    // The terminal stayed silent for NajwiecejNazwBezOdpowiedzi names in a row: the run ended
    // there, and gdzie names the last of them ("strefa 12", "linia 3 strefy 7", ...).
    bool milczy = false;
    QString gdzie;
    bool bladPortu = false;   // the port failed during the transfer
    int nazw = 0;             // names sent
    int nieprzyjetych = 0;    // of which the terminal did not take
};

// The whole transfer. The poll timer is off while it runs and on again at the end, when the
// port is back on the central's line (number NumerPortu, 2400,e,8,1); the central is not polled
// or identified here. A terminal port that cannot be opened is reported in a message box that
// names its device; nothing is sent then and no flag changes.
WynikTerminala NadajDoTerminala(Lacze& lacze, Konfiguracja& k, const WyborTerminala& wybor,
                                Dialogi& dialogi, WidokNazw& widok);

// What the user is told when the terminal stayed silent for too many names in a row.
QString KomunikatMilczacegoTerminala(const WynikTerminala& w);

extern const QString PodpisStrefTerminala;
extern const QString PodpisLiniiTerminala;
extern const QString PodpisGrupTerminala;
extern const QString PodpisAlarmowTerminala;

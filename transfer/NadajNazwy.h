#pragma once
// "&KWR" of the names window: the group, alarm-type and zone names and then the substitute
// numbers to the central, in one run. The run does not stop on a missing answer; only the stop
// button, or a port that fails, ends it early, and the substitute numbers go out also after a
// stop.

#include "transfer/NadajDoCentrali.h"

#include <QString>
#include <optional>

class Dialogi;
class Lacze;
class WidokNazw;

enum class KoniecNazw {
    Zakonczone,        // the run went through (or was stopped): the end caption is shown
    BrakLacznosci,     // the last receive before the click had timed out: its message only
    CentralaNieGotowa, // the poll did not find the download mode: the message box, nothing sent
    ZlyNumerZastepczy, // a substitute number outside 0..255: refused before anything went out
};

struct WynikNazw {
    KoniecNazw koniec = KoniecNazw::Zakonczone;
    bool przerwano = false; // the stop button ended the names early
    PrzebiegNazw przebieg;
};

// The central out of its download mode, or silent; the text as users have always seen it,
// spelling and indent included.
extern const QString KomunikatCentralaNieGotowa;
// The line was silent at the last receive before the click (or stayed so when it was opened).
extern const QString KomunikatBrakLacznosciNazw;
extern const QString PodpisTrwaNadawanie;
extern const QString PodpisKoniecNadawania;
extern const QString PodpisPrzerwanoNadawanie; // the same run, stopped by the user

// The whole run. The poll timer is off while it runs, also after its own poll and opening of the
// port, so no poll comes between its frames; it is on again at the end.
WynikNazw NadajNazwy(Lacze& lacze, Konfiguracja& k, Dialogi& dialogi, WidokNazw& widok);

// The substitute number that cannot travel as one byte, naming its zone; none when every
// number of the 256 fits.
std::optional<QString> KomunikatZlegoNumeru(const Konfiguracja& k);

// What the end of the run tells beyond its caption: how many names and frames of numbers the
// central did not answer or refused, which they were, and a port that failed; empty when all
// went well.
QString KomunikatKoncaNazw(const PrzebiegNazw& p);

// What the central holds of the names after a run that went through, as far as the program
// knows it, from the model as the run left it: the names sent, except those it did not take,
// which are left empty and flagged as changed (they are not in the central). None when it took
// nothing.
std::optional<Konfiguracja> NazwyPrzyjete(const Konfiguracja& wyslany, const PrzebiegNazw& p);

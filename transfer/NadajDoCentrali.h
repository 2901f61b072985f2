#pragma once
// Sending to the central, one routine for every kind of run; S.TrybNadawania says which:
// the configuration download (51 frames of commands 50..54, each acknowledged), and the names
// and substitute numbers.

#include "model/Model.h"

#include <QString>

class Lacze;

struct WynikNadawania {
    bool pomyslnie = false;
    QString komunikat; // what the status line shows at the end
};

// The configuration download. Stops at the first frame that the central does not acknowledge
// with its own command code, naming what failed; the frames already acknowledged stay in the
// central. Shows its messages in the status line and its progress in the percent display.
WynikNadawania NadajKonfiguracje(Lacze& lacze, const Konfiguracja& k);

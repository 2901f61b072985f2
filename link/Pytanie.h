#pragma once
// The poll: every second the configurator asks the central whether it is in its download mode,
// shows the answer in the status line, and sets the central's clock at the first answer of a run
// that does not report the download mode.

#include <QByteArray>
#include <QDateTime>

class Lacze;

enum class StanCentrali {
    Gotowa,         // in download mode: "&Odczyt" and "&Nadaj" may be used
    NieGotowa,      // answered, not in download mode
    BrakOdpowiedzi, // three polls without an answer; the buttons keep their last state
    BrakPortu,      // the port is closed or failed: the poll ends, the link to be opened anew
};

// One poll, with up to three tries. A try counts as unanswered when its answer has not come
// within a second of its frame or among its first 256 bytes, so that a line that never stops
// talking ends the poll as a silent one does. The poll timer is off while it runs and is started
// again at its end, except when the port cannot be used.
StanCentrali PytajCentrale(Lacze& lacze);

// The nine-byte date-and-time frame for this moment (seconds are not sent).
QByteArray RamkaZegara(const QDateTime& czas);
// Sends it without waiting for an answer; the clock is set once per run, so NastawZegar is cleared
// once the frame has been written (a port that fails the write leaves it set).
void WyslijZegar(Lacze& lacze);

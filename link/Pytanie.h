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
    // Bytes came, and none of them in the shape of the central's answer (noise, the tail of a
    // dump, a converter at the wrong speed): no state and no number are taken from them.
    ObcaOdpowiedz,
};

// What the status line says of a line that carries something other than the central's answer.
extern const QString KomunikatObcejOdpowiedzi;

// The shapes of the central's answers. The poll's: 255 and the poll's own code, then 255 and
// the state (64: the download mode; any other byte but 255: not in it). The identification's:
// seven bytes, the first 255, the second to fifth the number's four characters.
bool KsztaltOdpowiedziNaNumer(const QByteArray& odpowiedz);

// One poll, with up to three tries. A try counts as unanswered when its answer has not come
// within a second of its frame or among its first 256 bytes, so that a line that never stops
// talking ends the poll as a silent one does. Only an answer of the poll's shape counts: three
// tries that brought bytes but no such answer end as ObcaOdpowiedz. The poll timer is off while it runs and is started
// again at its end, except when the port cannot be used.
StanCentrali PytajCentrale(Lacze& lacze);

// The nine-byte date-and-time frame for this moment (seconds are not sent).
QByteArray RamkaZegara(const QDateTime& czas);
// Sends it without waiting for an answer; the clock is set once per run, so NastawZegar is cleared
// once the frame has been written (a port that fails the write leaves it set).
void WyslijZegar(Lacze& lacze);

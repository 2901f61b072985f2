#pragma once
// A serial line's pace for an emulated device: every byte takes its time to cross the line, both
// ways, at so many microseconds a byte, and bytes never overtake each other. What has crossed is
// handed on (to the device, or to the line's far end) as a timer finds it there.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class TempoLinii : public QObject {
public:
    using Odbiorca = std::function<void(const QByteArray&)>;
    // doUrzadzenia: bytes that have reached the device; naLinie: bytes the device sends that
    // have reached the far end.
    TempoLinii(Odbiorca doUrzadzenia, Odbiorca naLinie, QObject* rodzic = nullptr);

    // Microseconds a byte: the bits of a byte (start, data, parity, stop) times a million over
    // the speed; 0 for an instant line. Going instant hands on at once what is still on its way.
    void ustaw(qint64 mikrosekundNaBajt);
    static qint64 NaBajt(int predkosc, int bitowNaBajt) {
        return predkosc > 0 ? bitowNaBajt * 1'000'000LL / predkosc : 0;
    }
    bool natychmiastowa() const { return mikrosekundNaBajt_ == 0; }

    void przychodzi(const QByteArray& dane); // from the line to the device
    void wychodzi(const QByteArray& dane);   // from the device to the line
    // Forgets what is on its way (the line was moved or pulled).
    void wyczysc();

private:
    void uplywCzasu();
    Odbiorca doUrzadzenia_, naLinie_;
    qint64 mikrosekundNaBajt_ = 0;
    QElapsedTimer czas_;
    qint64 wolneWejscie_ = 0, wolneWyjscie_ = 0;
    std::deque<std::pair<qint64, char>> wejscie_, wyjscie_;
    QTimer budzik_;
};

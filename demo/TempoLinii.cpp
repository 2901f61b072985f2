/*
 * Keeps two queues of (arrival time in microseconds, byte), one per direction. Each queue has a
 * cursor, so every byte arrives one byte-time after the later of now and the previous byte's
 * arrival. A single-shot precise timer is armed for the earliest pending arrival; uplywCzasu hands
 * on whatever is due and arms the timer again. At a pace of 0 both directions bypass the queues.
 */
#include "demo/TempoLinii.h"

#include <algorithm>

TempoLinii::TempoLinii(Odbiorca doUrzadzenia, Odbiorca naLinie, QObject* rodzic)
    : QObject(rodzic), doUrzadzenia_(std::move(doUrzadzenia)), naLinie_(std::move(naLinie)) {
    budzik_.setSingleShot(true);
    budzik_.setTimerType(Qt::PreciseTimer);
    connect(&budzik_, &QTimer::timeout, this, &TempoLinii::uplywCzasu);
    // Started once: every timestamp in the queues is microseconds since construction.
    czas_.start();
}

void TempoLinii::ustaw(qint64 mikrosekundNaBajt) {
    // Only a switch from a paced line to an instant one flushes; a change from one nonzero pace to
    // another leaves queued bytes at their old times.
    if (mikrosekundNaBajt == 0 && mikrosekundNaBajt_ != 0) {
        // What is still on its way at the old pace arrives now, before anything that comes
        // after: bytes never overtake each other on a line.
        QByteArray przyszlo, wychodzi;
        for (const auto& b : wejscie_)
            przyszlo += b.second;
        for (const auto& b : wyjscie_)
            wychodzi += b.second;
        wejscie_.clear();
        wyjscie_.clear();
        budzik_.stop();
        mikrosekundNaBajt_ = 0;
        // The device's outgoing bytes go first, then the incoming ones, in the same order
        // uplywCzasu uses.
        if (!wychodzi.isEmpty())
            naLinie_(wychodzi);
        if (!przyszlo.isEmpty())
            doUrzadzenia_(przyszlo);
        return;
    }
    mikrosekundNaBajt_ = mikrosekundNaBajt;
}

void TempoLinii::przychodzi(const QByteArray& dane) {
    if (mikrosekundNaBajt_ == 0) {
        doUrzadzenia_(dane);
        return;
    }
    const qint64 teraz = czas_.nsecsElapsed() / 1000;
    for (char c : dane) {
        // At 100 µs a byte, now = 1000 and the cursor at 0, "ab" is due at 1100 and 1200. A "c"
        // arriving at 1150 gets max(1150, 1200) + 100 = 1300, behind b.
        wolneWejscie_ = std::max(teraz, wolneWejscie_) + mikrosekundNaBajt_;
        wejscie_.emplace_back(wolneWejscie_, c);
    }
    // Run at once to arm the timer for the new bytes, and to hand on any that are already due.
    uplywCzasu();
}

void TempoLinii::wychodzi(const QByteArray& dane) {
    if (mikrosekundNaBajt_ == 0) {
        naLinie_(dane);
        return;
    }
    const qint64 teraz = czas_.nsecsElapsed() / 1000;
    for (char c : dane) {
        wolneWyjscie_ = std::max(teraz, wolneWyjscie_) + mikrosekundNaBajt_;
        wyjscie_.emplace_back(wolneWyjscie_, c);
    }
    uplywCzasu();
}

void TempoLinii::wyczysc() {
    wejscie_.clear();
    wyjscie_.clear();
    budzik_.stop();
}

void TempoLinii::uplywCzasu() {
    const qint64 teraz = czas_.nsecsElapsed() / 1000;
    QByteArray przyszlo, wychodzi;
    while (!wejscie_.empty() && wejscie_.front().first <= teraz) {
        przyszlo += wejscie_.front().second;
        wejscie_.pop_front();
    }
    while (!wyjscie_.empty() && wyjscie_.front().first <= teraz) {
        wychodzi += wyjscie_.front().second;
        wyjscie_.pop_front();
    }
    if (!wychodzi.isEmpty())
        naLinie_(wychodzi);
    if (!przyszlo.isEmpty())
        doUrzadzenia_(przyszlo);
    qint64 nastepny = -1;
    for (const auto* kolejka : {&wejscie_, &wyjscie_})
        if (!kolejka->empty() && (nastepny < 0 || kolejka->front().first < nastepny))
            nastepny = kolejka->front().first;
    if (nastepny >= 0)
        budzik_.start(int(std::max<qint64>(0, (nastepny - teraz + 999) / 1000)));
}

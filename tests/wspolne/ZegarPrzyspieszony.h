#pragma once
// The system clock run twice as fast: every wait of the link takes half its time, and still
// sleeps in the event loop of the thread that waits, woken by the port as the real clock is.

#include "link/StopLinii.h"
#include "link/Zegar.h"

#include <QElapsedTimer>

class ZegarPrzyspieszony : public Zegar {
public:
    ZegarPrzyspieszony() { czas_.start(); }
    qint64 teraz() const override { return czas_.nsecsElapsed() * 2 / 1'000'000; }
    QDateTime czasLokalny() const override { return QDateTime::currentDateTime(); }
    void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) override {
        CzekajWPetli((termin - teraz() + 1) / 2, port, stop);
    }

private:
    QElapsedTimer czas_;
};

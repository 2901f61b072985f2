#pragma once
// Waits, on the test's thread, until the engine has run everything queued so far (and whatever
// that queued in turn) and the windows have heard of every end. The test's thread serves its
// events meanwhile, as the program's does; a deadline fails the test instead of hanging it.

#include "link/Silnik.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

// Serves this thread's events for about ms milliseconds, sleeping while there are none.
inline void ObsluzZdarzenia(int ms) {
    QEventLoop petla;
    QTimer::singleShot(ms, &petla, &QEventLoop::quit);
    petla.exec();
}

inline bool CzekajNaSilnik(Silnik& silnik, int limitMs = 30000) {
    QDeadlineTimer termin(limitMs);
    for (;;) {
        bool gotowe = false;
        QEventLoop petla;
        silnik.poWszystkim([&gotowe, &petla] {
            gotowe = true;
            petla.quit();
        });
        QTimer::singleShot(int(std::max<qint64>(1, termin.remainingTime())), &petla,
                           &QEventLoop::quit);
        if (!gotowe)
            petla.exec();
        if (!gotowe) {
            ADD_FAILURE() << "the engine did not finish within " << limitMs << " ms";
            return false;
        }
        // What ran last may have queued more (the poll after an opening).
        if (!silnik.zajety() && silnik.stan().oczekujacych == 0 &&
            silnik.stan().rozmowa == Rozmowa::Brak)
            return true;
    }
}

#pragma once
// A gate on the engine's thread: a fake central's callback stops the conversation at a chosen
// frame (stoj()), the test's thread sees it stopped (czekajNaPostoj(), serving its own events
// meanwhile, so the windows hear the engine's state), looks at the windows and clicks, and lets
// the conversation go on (pusc()).

#include "wspolne/CzekajNaSilnik.h"

#include <QDeadlineTimer>
#include <QSemaphore>

struct Bramka {
    // On the engine's thread.
    void stoj() {
        stoi_.release();
        puszczona_.acquire();
    }
    // On the test's thread: true once the conversation stands at the gate.
    bool czekajNaPostoj(int limitMs = 20000) {
        QDeadlineTimer termin(limitMs);
        while (!stoi_.tryAcquire()) {
            if (termin.hasExpired())
                return false;
            ObsluzZdarzenia(5);
        }
        // What the engine said before it stopped reaches the windows.
        ObsluzZdarzenia(20);
        return true;
    }
    void pusc() { puszczona_.release(); }

private:
    QSemaphore stoi_, puszczona_;
};

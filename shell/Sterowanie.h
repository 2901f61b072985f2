#pragma once
// The link's work seen from the windows: the poll timer's tick, the editor's "&Nadaj" and
// "&Odczyt", and the names window's transfers to the central and to the terminal. One
// conversation with the central at a time: an action asked for while another one waits for the
// central runs as soon as that one ends.

#include <QObject>
#include <functional>

class Aplikacja;

class Sterowanie : public QObject {
    Q_OBJECT
public:
    explicit Sterowanie(Aplikacja& aplikacja);

    void Pytaj();             // one poll, with the editor's buttons following its answer
    void NadajKonfiguracje(); // click of "&Nadaj"
    void OdczytajKonfiguracje(); // click of "&Odczyt"
    // Click of "&KWR" and of "&START" in the terminal options. Their buttons stay live through
    // runs of minutes: a click while a names run is on is refused, not kept for later.
    void NadajNazwy();
    void NadajDoTerminala();

    bool zajete() const { return zajete_; }

private:
    // Runs the action now, or when the conversation in progress has ended.
    void gdyWolne(std::function<void()> akcja);
    void zwolnij();
    void przebiegNazw(std::function<void()> przebieg);
    Aplikacja& a_;
    bool zajete_ = false;
    bool nazwyTrwaja_ = false;
    std::function<void()> oczekujace_;
};

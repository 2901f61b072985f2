#pragma once
// The windows' side of the engine: every entry point of every window registered once, with what
// it does; the engine's state alone decides which are on. The transfers of the editor and the
// names window ("&Nadaj", "&Odczyt", "Porównaj z &centralą", "&KWR", "&START") are queued in the
// engine with a copy of what they send, and their results come back here in one step at their
// end: the model a read-back brought, the change flags a names run left, the journal entry, the
// snapshot for the history, the message after a failure.
//
// Nothing here waits for the central. A conversation runs on the engine's thread; the windows
// stay live and any dialog may open meanwhile without holding it up. A click on a control that
// is on always runs: its conversation is queued behind whatever runs (the poll, a reconnection),
// and it tells the user when the line no longer allows it by its turn.

#include "link/Silnik.h"
#include "journal/Dziennik.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class Aplikacja;
class QAbstractButton;
struct WynikRozmowy;

// The tooltip of "Porównaj z centralą" while it is off for want of the download mode.
extern const QString PodpowiedzPorownaniaBezGotowosci;

// Controls switched off for the time of a transfer and given back the state each had.
class BlokadaKontrolek {
public:
    BlokadaKontrolek() = default;
    BlokadaKontrolek(const BlokadaKontrolek&) = delete;
    BlokadaKontrolek& operator=(const BlokadaKontrolek&) = delete;
    ~BlokadaKontrolek() { zwolnij(); }
    void dodaj(QWidget* kontrolka);
    void zwolnij();

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> stany_;
};

class Sterowanie : public QObject {
    Q_OBJECT
public:
    // What an entry point does: this decides when it is on.
    enum class Wejscie {
        RozmowaWTrybie, // a conversation with the central in its download mode (download,
                        // read-back, comparison): on when the last poll found that mode and no
                        // transfer runs or waits
        Rozmowa,        // a conversation of its own (names, terminal): on while no transfer runs
                        // or waits
        Zmiana,         // changes the model, the names or the line: off while a transfer runs or
                        // waits, on during a poll and a reconnection
        Dialog,         // opens a dialog or a window and changes nothing: always on
    };

    explicit Sterowanie(Aplikacja& aplikacja);

    // Registers an entry point once: its action, when given, wired to its click, and its state
    // following the engine's from now on.
    void zarejestruj(QAbstractButton* przycisk, Wejscie rodzaj, std::function<void()> akcja = {});
    void zarejestruj(QAction* polecenie, Wejscie rodzaj, std::function<void()> akcja = {});
    // A control with handlers of its own (a grid, a field); warunek, when given, is the window's
    // own condition besides the line's (a row chosen, say): the control is on only when both
    // allow it, and the window asks for przelicz() when its condition may have changed.
    void zarejestruj(QWidget* kontrolka, Wejscie rodzaj, std::function<bool()> warunek = {});
    // Decides again which controls are on (a window's own condition changed).
    void przelicz();
    // A panel whose every control changes the model: each one goes off during a transfer and
    // gets back the state it had (the panel itself keeps some off).
    void zarejestrujPanel(QWidget* panel);

    // A transfer (anything on the line but the poll and the reconnection) runs or waits.
    bool trwaTransfer() const;
    Rozmowa rozmowa() const;
    // What the running transfer is, for the user: "nadawanie konfiguracji do centrali", ...
    QString opisTransferu() const;
    // A transfer was asked for and has not begun yet: what it is, for the user; empty when none.
    QString opisOczekujacego() const;
    // Starts each transfer when its registered control is clicked.
    void NadajKonfiguracje();
    void OdczytajKonfiguracje();
    void PorownajZCentrala();
    void NadajNazwy();
    void NadajDoTerminala();
    // Opens the line anew: praca runs on the engine's thread (sets the line up and opens it),
    // then, on this thread, poOtwarciu (messages about a line that did not open) and the first
    // poll. False when a transfer runs or waits: nothing is done then.
    bool Polacz(Silnik::Praca praca, std::function<void()> poOtwarciu = {});
    // The program ends in the middle of a transfer: the journal keeps what was cut short, with
    // the time it had run.
    void ZapiszPrzerwanie();
    // Bumped at the end of every transfer: a question asked about one transfer knows when it is
    // over.
    quint64 numerTransferu() const { return numerTransferu_; }

signals:
    // A transfer has ended and its result is applied.
    void transferZakonczony();

private:
    struct Wpis {
        QPointer<QObject> obiekt;
        Wejscie rodzaj;
        std::function<bool()> warunek;
    };
    void stanSilnika(const StanSilnika& s);
    bool wlaczone(Wejscie rodzaj, const StanSilnika& s) const;
    void ustawWlaczenie(QObject* o, bool wlaczone);
    // Queues a transfer; the work runs on the engine's thread and fills the result, which is
    // applied here at its end.
    void zlec(Rozmowa rodzaj, std::function<WynikRozmowy(KontekstRozmowy&)> praca,
              std::function<void(const WynikRozmowy&)> zastosuj);
    // The journal entry, the snapshot and the message box of a transfer that ended.
    // The end of a transfer on the windows' thread: what it leaves on disk (the journal, the
    // history, the register's outbox), then what the windows show of it.
    void zapiszTransfer(const WynikRozmowy& w);
    void zakonczTransfer(const WynikRozmowy& w);

    Aplikacja& a_;
    std::vector<Wpis> wpisy_;
    std::vector<QPointer<QWidget>> panele_;
    BlokadaKontrolek blokadaPaneli_;
    bool zablokowane_ = false;
    // The transfer running, as the engine last said, or the last one begun here.
    Rozmowa biezacyTransfer() const;
    Rozmowa rozmowa_ = Rozmowa::Brak;
    qint64 poczatekRozmowy_ = 0;
    std::vector<Rozmowa> oczekujace_; // queued here and not yet begun, in order
    quint64 numerTransferu_ = 0;
};

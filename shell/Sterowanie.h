#pragma once
// The link's work seen from the windows: the poll timer's tick, the editor's "&Nadaj" and
// "&Odczyt", and the names window's transfers to the central and to the terminal.
//
// One conversation on the line at a time, and nothing may hold it up. While a download, a
// read-back, a comparison, a names run, a terminal run or a reconnection goes on, every button
// that would start another one is off, and so is every registered entry point that would open a
// dialog or a window or change the model or the names: a modal dialog opened in the middle would
// keep the transfer's wait from returning. A click that comes while a poll waits for its answer
// is kept until that answer (the buttons go off meanwhile, so it is seen to be taken) and then
// runs only if the answer still allows it: a download, a read-back or a comparison needs the
// central in its download mode. Nothing else is kept for later.
//
// A port that is closed (the cable pulled, the adapter gone, a failed open) is looked for every
// few seconds; once its device is there again the line is opened and the central identified as
// at start-up, quietly, and the poll goes on.

#include "journal/Dziennik.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Aplikacja;

// The tooltip of "Porównaj z centralą" while it is off for want of the download mode.
extern const QString PodpowiedzPorownaniaBezGotowosci;
class KwrNazwy;

// Controls switched off for the time of a conversation and given back the state each had.
class BlokadaKontrolek {
public:
    BlokadaKontrolek() = default;
    BlokadaKontrolek(const BlokadaKontrolek&) = delete;
    BlokadaKontrolek& operator=(const BlokadaKontrolek&) = delete;
    ~BlokadaKontrolek() { zwolnij(); }
    void dodaj(QWidget* kontrolka);
    void dodaj(QAction* polecenie);
    void zwolnij();
    bool pusta() const { return stany_.empty() && polecenia_.empty(); }

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> stany_;
    std::vector<std::pair<QPointer<QAction>, bool>> polecenia_;
};

class Sterowanie : public QObject {
    Q_OBJECT
public:
    enum class Rozmowa {
        Brak,
        Pytanie,
        Konfiguracja,
        Odczyt,
        Porownanie,
        Nazwy,
        Terminal,
        Polaczenie,
    };

    explicit Sterowanie(Aplikacja& aplikacja);

    // An entry point that opens a dialog or a window, or changes the model or the names: every
    // conversation but the poll switches it off and gives it back as it was. A window registers
    // its own when it is made; one registered during a conversation goes off at once.
    void zarejestruj(QWidget* kontrolka);
    void zarejestruj(QAction* polecenie);
    // Runs such an entry point now when the line is free, after the poll when one is waiting for
    // its answer, and not at all during a transfer: the status line then says why. False when it
    // neither ran nor was kept (a transfer, or another one already kept behind the poll).
    bool gdyWolne(std::function<void()> akcja);
    // A transfer (anything on the line but the poll) is running.
    bool trwaTransfer() const { return rozmowa_ != Rozmowa::Brak && rozmowa_ != Rozmowa::Pytanie; }
    // What the running transfer is, for the user: "nadawanie konfiguracji do centrali", ...
    QString opisTransferu() const;
    // The program ends in the middle of a transfer: the journal keeps what was cut short.
    void ZapiszPrzerwanie();
    // The quiet reconnection: how often a closed port's device is looked for.
    static constexpr int OdstepWznowieniaMs = 2500;
    QTimer& czasWznowienia() { return czasWznowienia_; }

    void Pytaj();                // one poll, with the editor's buttons following its answer
    void NadajKonfiguracje();    // click of "&Nadaj"
    void OdczytajKonfiguracje(); // click of "&Odczyt"
    void PorownajZCentrala();    // "Porównaj z &centralą": the read-back's frames, another model
    void NadajNazwy();           // click of "&KWR"
    void NadajDoTerminala();     // click of "&START" in the terminal options
    // Opens the line anew (the port window): the opening, then the first poll as after
    // start-up. False when a transfer holds the line; true when it ran or waits for a poll.
    bool Polacz(std::function<void()> otworz);

    Rozmowa rozmowa() const { return rozmowa_; }
    bool zajete() const { return rozmowa_ != Rozmowa::Brak; }
    // A click waits for the poll in progress.
    bool czekaNaPytanie() const { return static_cast<bool>(oczekujaca_); }

private:
    // Runs the conversation now; during a poll, after it. Any other time it is refused (false).
    bool zamow(Rozmowa rodzaj, std::function<void()> akcja);
    // Every button that starts a conversation on the line.
    void zablokujRozmowy(BlokadaKontrolek& b);
    // Every registered entry point; a name being typed goes unconfirmed.
    void zablokujZmiany(BlokadaKontrolek& b);
    // The buttons that follow the poll's answer: "&Odczyt", "&Nadaj", "Porównaj z &centralą".
    void przyciskiGotowosci(bool gotowa);
    // One transfer, journalled: every other conversation and every entry point off, the work
    // (which fills the journal entry), every control back as it was, then the entry, timed. With
    // gotowaPo it is a transfer of the configuration: the poll timer is off throughout, and
    // afterwards the buttons that need the download mode are set so until the next poll. A
    // transfer that failed is told in a message box once the controls are back.
    void przeprowadz(Rozmowa rodzaj, std::optional<bool> gotowaPo,
                     const std::function<void(WpisDziennika&)>& praca);
    // A message box after a transfer that failed: what failed and what the central may now hold.
    void zglosNiepowodzenie(const QString& tekst);
    // The closed port's device is there again: the line is opened anew, quietly.
    void wznow();

    Aplikacja& a_;
    Rozmowa rozmowa_ = Rozmowa::Brak;
    Rozmowa rodzajOczekujacej_ = Rozmowa::Brak;
    std::function<void()> oczekujaca_;
    BlokadaKontrolek blokadaOczekiwania_;
    std::function<void()> oczekujacaWolna_;
    std::vector<QPointer<QWidget>> wejscia_;
    std::vector<QPointer<QWidget>> panele_; // whose controls are entry points
    std::vector<QPointer<QAction>> polecenia_;
    BlokadaKontrolek* aktywna_ = nullptr; // the lock of the running transfer
    RodzajOperacji rodzajTransferu_ = RodzajOperacji::NadawanieKonfiguracji;
    QTimer czasWznowienia_;
    // Ticks to pass over after the device would not open: one more after each failure, up to
    // about half a minute between attempts.
    static constexpr int NajwiecejPominietychWznowien = 11;
    int nieudanychWznowien_ = 0;
    int pominWznowien_ = 0;
};

#pragma once
// The link's work seen from the windows: the poll timer's tick, the editor's "&Nadaj" and
// "&Odczyt", and the names window's transfers to the central and to the terminal.
//
// One conversation on the line at a time, and the user sees which: while a download, a read-back,
// a names run or a terminal run goes on, every button that would start another one is off. A
// click that comes while a poll waits for its answer is kept until that answer (the buttons go
// off meanwhile, so it is seen to be taken) and then runs only if the answer still allows it: a
// download or a read-back needs the central in its download mode. Nothing else is kept for later.

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Aplikacja;
struct WpisDziennika;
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
    // Everything that changes the configuration, or opens a dialog that would hold a transfer
    // up: the editor's panels and file buttons, the names files, and with the names too (the
    // read-back replaces them) the names grids and their editor.
    void zablokujZmiany(BlokadaKontrolek& b, bool takzeNazwy);
    // The buttons that follow the poll's answer: "&Odczyt", "&Nadaj", "Porównaj z &centralą".
    void przyciskiGotowosci(bool gotowa);
    // What a conversation switches off besides the other conversations' buttons.
    enum class Blokada { Rozmowy, Model, ModelINazwy };
    // One conversation, journalled: the controls of the range off, the work (which fills the
    // journal entry), every control back as it was, then the entry, timed. With gotowaPo it is a
    // transfer of the configuration: the poll timer is off throughout, and afterwards the buttons
    // that need the download mode are set so until the next poll.
    void przeprowadz(Rozmowa rodzaj, Blokada zakres, std::optional<bool> gotowaPo,
                     const std::function<void(WpisDziennika&)>& praca);

    Aplikacja& a_;
    Rozmowa rozmowa_ = Rozmowa::Brak;
    Rozmowa rodzajOczekujacej_ = Rozmowa::Brak;
    std::function<void()> oczekujaca_;
    BlokadaKontrolek blokadaOczekiwania_;
};

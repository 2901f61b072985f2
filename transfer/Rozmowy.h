#pragma once
// The transfers as the engine runs them: each one a conversation on the engine's thread over a
// copy of the model taken when it was asked for, ending in one result that the owner applies on
// its own thread: the journal entry, the snapshot for the history, the model a read-back brought,
// the change flags a names run left, the message after a failure. The windows and the command
// line run the very same conversations.

#include "compare/PorownanieZCentrala.h"
#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "link/Silnik.h"
#include "model/Model.h"
#include "terminal/NadajDoTerminala.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

struct WynikRozmowy {
    Rozmowa rodzaj = Rozmowa::Brak;
    // Filled but for the time and the central, which the journal's writer adds.
    WpisDziennika wpis;
    bool pomyslnie = false;
    // Something went out to the line: a transfer that never began (the central not in its
    // download mode when its turn came) is not journalled.
    bool rozpoczeta = true;
    // The central's number at the end (empty while unknown) and the moment it ended.
    QString numerCentrali;
    QDateTime koniec;
    // For a message box once the transfer is over; empty when nothing failed.
    QString niepowodzenie;
    // Something went out, or the central did not answer at all: for the command line's outcome.
    bool brakCentrali = false;
    // Stopped before its end: the stop button, a signal of the command line, or the engine
    // going away. What it did until then is in the result as for any other end.
    bool przerwano = false;
    // A snapshot for the history: what was sent (as the transfer began) or read.
    std::optional<RodzajMigawki> migawka;
    std::shared_ptr<const Konfiguracja> doMigawki;
    // A read-back: the model to take whole. A names or terminal run: the copy it ran on, with the
    // change flags it left (the owner takes the flags).
    std::shared_ptr<const Konfiguracja> model;
    // A comparison with the central.
    std::shared_ptr<WynikPorownaniaZCentrala> porownanie;
    WynikOdczytu odczyt;
    WynikNazw nazwy;
    WynikTerminala terminal;
};

// Each runs on the engine's thread. A transfer of the configuration needs the central in its
// download mode as the last poll found it; otherwise nothing goes out and the result says why.
WynikRozmowy RozmowaNadawania(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model);
WynikRozmowy RozmowaOdczytu(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model);
WynikRozmowy RozmowaPorownania(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model);
WynikRozmowy RozmowaNazw(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model);
WynikRozmowy RozmowaTerminala(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model,
                              const WyborTerminala& wybor);

// The names' change flags of one model put into another: what a names run or a terminal run
// leaves in the model it ran on.
// The outcome of a conversation in one line, for the place that keeps it in view: what it was,
// how it ended, when ("Nadawanie konfiguracji do centrali: Nadawanie zostało pomyślnie
// zakończone – 21:55:03").
QString OpisWyniku(const WynikRozmowy& w);

void PrzeniesFlagiNazw(const Konfiguracja& z, Konfiguracja& do_);

// What the journal says at the end of a names run, and of a terminal run.
QString WynikNazwDoDziennika(const WynikNazw& w, const Konfiguracja& k);
QString WynikTerminalaDoDziennika(const WynikTerminala& w);

// The journal and the history of one program folder, written as every transfer writes them.
class Ewidencja {
public:
    explicit Ewidencja(QString katalogProgramu) : katalog_(std::move(katalogProgramu)) {}
    QString sciezkaDziennika() const { return katalog_ + QStringLiteral("/dziennik.txt"); }
    QString katalogHistorii() const { return katalog_ + QStringLiteral("/historia"); }
    // The entry for the central named (unknown when empty), dated as given. False when the
    // journal could not be written.
    bool zapiszWpis(WpisDziennika wpis, const QString& numerCentrali, const QDateTime& czas) const;
    // The snapshot of a result, when it has one: the path of its settings file, empty when it
    // could not be written (nothing when there was none to write).
    std::optional<QString> zapiszMigawke(const WynikRozmowy& w) const;

private:
    QString katalog_;
};

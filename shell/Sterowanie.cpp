#include "shell/Sterowanie.h"

#include "editor/FKonfiguracja.h"
#include "link/Pytanie.h"
#include "names/KwrNazwy.h"
#include "shell/Start.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QPushButton>

Sterowanie::Sterowanie(Aplikacja& aplikacja) : a_(aplikacja) {}

void Sterowanie::gdyWolne(std::function<void()> akcja) {
    if (!zajete_) {
        akcja();
        return;
    }
    // A click during a poll's wait: the poll finishes its exchange first.
    oczekujace_ = std::move(akcja);
}

void Sterowanie::zwolnij() {
    zajete_ = false;
    if (auto akcja = std::exchange(oczekujace_, nullptr))
        akcja();
}

void Sterowanie::Pytaj() {
    if (zajete_)
        return;
    zajete_ = true;
    const StanCentrali stan = PytajCentrale(*a_.lacze());
    FKonfiguracja* e = a_.fKonfiguracja();
    if (stan == StanCentrali::Gotowa || stan == StanCentrali::NieGotowa) {
        const bool gotowa = stan == StanCentrali::Gotowa;
        e->ComOdczKonfig->setEnabled(gotowa);
        e->ComWysKonfig->setEnabled(gotowa);
    }
    zwolnij();
}

void Sterowanie::NadajKonfiguracje() {
    gdyWolne([this] {
        zajete_ = true;
        Lacze& lacze = *a_.lacze();
        FKonfiguracja* e = a_.fKonfiguracja();
        lacze.S.TrybNadawania = TrybKonfiguracja;
        lacze.CzasPytania().stop();
        const QList<QPushButton*> przyciski = {e->ComOdczKonfig, e->ComUstFabryczne,
                                               e->ComWysKonfig, e->ZapisUstawien};
        for (QPushButton* p : przyciski)
            p->setEnabled(false);
        e->PokazProcent(QString());
        lacze.PokazStan(QStringLiteral("Trwa nadawanie konfiguracji do centrali KWR "));
        lacze.PrzetworzZdarzenia();
        ::NadajKonfiguracje(lacze, a_.model);
        for (QPushButton* p : przyciski)
            p->setEnabled(true);
        lacze.CzasPytania().start();
        zwolnij();
    });
}

void Sterowanie::OdczytajKonfiguracje() {
    gdyWolne([this] {
        zajete_ = true;
        Lacze& lacze = *a_.lacze();
        FKonfiguracja* e = a_.fKonfiguracja();
        const QList<QPushButton*> przyciski = {e->ComOdczKonfig, e->ComUstFabryczne,
                                               e->ComWysKonfig,  e->ComWydruk,
                                               e->ComUstInne,    e->ZapisUstawien};
        for (QPushButton* p : przyciski)
            p->setEnabled(false);
        lacze.CzasPytania().stop();
        const WynikOdczytu w = ::OdczytajKonfiguracje(lacze, a_.model);
        if (w.przyjety)
            a_.PokazModel();
        // "&Odczyt" and "&Nadaj" wait for the next poll to find the download mode again.
        for (QPushButton* p : {e->ComUstFabryczne, e->ComWydruk, e->ComUstInne, e->ZapisUstawien})
            p->setEnabled(true);
        lacze.CzasPytania().start();
        zwolnij();
    });
}

void Sterowanie::przebiegNazw(std::function<void()> przebieg) {
    if (nazwyTrwaja_)
        return;
    gdyWolne([this, przebieg] {
        zajete_ = true;
        nazwyTrwaja_ = true;
        // The transfer keeps the poll timer off itself; a tick that comes anyway finds the link
        // busy and passes.
        przebieg();
        nazwyTrwaja_ = false;
        zwolnij();
    });
}

void Sterowanie::NadajNazwy() {
    przebiegNazw([this] { a_.kwrNazwy()->NadajStrefy_Click(); });
}

void Sterowanie::NadajDoTerminala() {
    przebiegNazw([this] { a_.kwrNazwy()->StartNadawania_Click(); });
}

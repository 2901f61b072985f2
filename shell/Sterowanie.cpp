#include "shell/Sterowanie.h"

#include "editor/FKonfiguracja.h"
#include "link/Pytanie.h"
#include "names/EdytorNazw.h"
#include "names/KwrNazwy.h"
#include "shell/Start.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

void BlokadaKontrolek::dodaj(QWidget* kontrolka) {
    if (!kontrolka)
        return;
    stany_.emplace_back(kontrolka, kontrolka->isEnabled());
    kontrolka->setEnabled(false);
}

void BlokadaKontrolek::zwolnij() {
    // Backwards, so that a control taken twice ends with the state it had before the first.
    for (auto it = stany_.rbegin(); it != stany_.rend(); ++it)
        if (it->first)
            it->first->setEnabled(it->second);
    stany_.clear();
}

Sterowanie::Sterowanie(Aplikacja& aplikacja) : a_(aplikacja) {}

void Sterowanie::zablokujRozmowy(BlokadaKontrolek& b) {
    FKonfiguracja* e = a_.fKonfiguracja();
    KwrNazwy* n = a_.kwrNazwy();
    for (QWidget* w :
         std::initializer_list<QWidget*>{e->ComOdczKonfig, e->ComWysKonfig, n->NadajStrefy,
                                         n->NadajDoTerminala, n->OpcjeTerminala->StartNadawania})
        b.dodaj(w);
}

void Sterowanie::zablokujZmiany(BlokadaKontrolek& b, bool takzeNazwy) {
    FKonfiguracja* e = a_.fKonfiguracja();
    KwrNazwy* n = a_.kwrNazwy();
    // The spinner of a field goes with its panel: no step can reach the model either.
    for (QFrame* panel : e->SSPanel)
        b.dodaj(panel);
    for (QWidget* w :
         std::initializer_list<QWidget*>{e->ComUstInne, e->ComUstFabryczne, e->ZapisUstawien,
                                         e->ComWydruk, n->Odczyt, n->Zapisz})
        b.dodaj(w);
    if (takzeNazwy) {
        // A name being typed would be overwritten by the central's: it goes unconfirmed.
        n->edytor().ukryj();
        for (QWidget* w :
             std::initializer_list<QWidget*>{n->GridNazwyStref, n->GridNazwGrup, n->GridAlarmow})
            b.dodaj(w);
    }
}

void Sterowanie::zamow(Rozmowa rodzaj, std::function<void()> akcja) {
    if (rozmowa_ == Rozmowa::Brak) {
        akcja();
        return;
    }
    // A click during a poll's wait: kept until the poll has its answer, the buttons off
    // meanwhile. Any other time the buttons are off already; a call that comes anyway (or a
    // second click behind a kept one) is not kept for later.
    if (rozmowa_ == Rozmowa::Pytanie && !oczekujaca_) {
        rodzajOczekujacej_ = rodzaj;
        oczekujaca_ = std::move(akcja);
        zablokujRozmowy(blokadaOczekiwania_);
    }
}

void Sterowanie::Pytaj() {
    if (rozmowa_ != Rozmowa::Brak)
        return;
    rozmowa_ = Rozmowa::Pytanie;
    const StanCentrali stan = PytajCentrale(*a_.lacze());
    rozmowa_ = Rozmowa::Brak;
    blokadaOczekiwania_.zwolnij();
    FKonfiguracja* e = a_.fKonfiguracja();
    if (stan == StanCentrali::Gotowa || stan == StanCentrali::NieGotowa) {
        const bool gotowa = stan == StanCentrali::Gotowa;
        e->ComOdczKonfig->setEnabled(gotowa);
        e->ComWysKonfig->setEnabled(gotowa);
    }
    auto akcja = std::exchange(oczekujaca_, nullptr);
    const Rozmowa rodzaj = std::exchange(rodzajOczekujacej_, Rozmowa::Brak);
    if (!akcja)
        return;
    // The configuration goes to or comes from a central in its download mode only: when this
    // poll did not find it so, the click is dropped and the status line says why.
    const bool potrzebaGotowosci = rodzaj == Rozmowa::Konfiguracja || rodzaj == Rozmowa::Odczyt;
    if (potrzebaGotowosci && stan != StanCentrali::Gotowa)
        return;
    akcja();
}

void Sterowanie::NadajKonfiguracje() {
    zamow(Rozmowa::Konfiguracja, [this] {
        rozmowa_ = Rozmowa::Konfiguracja;
        Lacze& lacze = *a_.lacze();
        FKonfiguracja* e = a_.fKonfiguracja();
        lacze.S.TrybNadawania = TrybKonfiguracja;
        lacze.CzasPytania().stop();
        // Frames are built from the model as they go out: nothing may change it meanwhile.
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        zablokujZmiany(blokada, false);
        e->PokazProcent(QString());
        lacze.PokazStan(QStringLiteral("Trwa nadawanie konfiguracji do centrali KWR "));
        lacze.PrzetworzZdarzenia();
        ::NadajKonfiguracje(lacze, a_.model);
        blokada.zwolnij();
        // The next poll decides again about "&Odczyt" and "&Nadaj".
        e->ComOdczKonfig->setEnabled(true);
        e->ComWysKonfig->setEnabled(true);
        lacze.CzasPytania().start();
        rozmowa_ = Rozmowa::Brak;
    });
}

void Sterowanie::OdczytajKonfiguracje() {
    zamow(Rozmowa::Odczyt, [this] {
        rozmowa_ = Rozmowa::Odczyt;
        Lacze& lacze = *a_.lacze();
        FKonfiguracja* e = a_.fKonfiguracja();
        // The central's configuration and names replace the model's at the end: an edit made
        // meanwhile would be lost without a word.
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        zablokujZmiany(blokada, true);
        lacze.CzasPytania().stop();
        const WynikOdczytu w = ::OdczytajKonfiguracje(lacze, a_.model);
        if (w.przyjety)
            a_.PokazModel();
        blokada.zwolnij();
        // "&Odczyt" and "&Nadaj" wait for the next poll to find the download mode again.
        e->ComOdczKonfig->setEnabled(false);
        e->ComWysKonfig->setEnabled(false);
        lacze.CzasPytania().start();
        rozmowa_ = Rozmowa::Brak;
    });
}

void Sterowanie::przebiegNazw(Rozmowa rodzaj, void (KwrNazwy::*przebieg)()) {
    zamow(rodzaj, [this, rodzaj, przebieg] {
        rozmowa_ = rodzaj;
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        // The transfer keeps the poll timer off itself; a tick that comes anyway finds the line
        // busy and passes.
        (a_.kwrNazwy()->*przebieg)();
        blokada.zwolnij();
        rozmowa_ = Rozmowa::Brak;
    });
}

void Sterowanie::NadajNazwy() {
    przebiegNazw(Rozmowa::Nazwy, &KwrNazwy::NadajStrefy_Click);
}

void Sterowanie::NadajDoTerminala() {
    przebiegNazw(Rozmowa::Terminal, &KwrNazwy::StartNadawania_Click);
}

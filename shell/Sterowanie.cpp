#include "shell/Sterowanie.h"

#include "editor/FKonfiguracja.h"
#include "link/Pytanie.h"
#include "link/Zegar.h"
#include "model/Dialogi.h"
#include "names/EdytorNazw.h"
#include "names/KwrNazwy.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/Rozmowy.h"

#include <QAbstractButton>
#include <algorithm>
#include <QFrame>
#include <QMenu>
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

const QString PodpowiedzPorownaniaBezGotowosci =
    QStringLiteral("Dostępne, gdy centrala jest w opcji Downloadingu (jak \u201eOdczyt\u201d): "
                   "włącz ją na klawiaturze centrali.");

Sterowanie::Sterowanie(Aplikacja& aplikacja) : a_(aplikacja) {
    FKonfiguracja* e = a_.fKonfiguracja();
    KwrNazwy* n = a_.kwrNazwy();
    KWR* k = a_.kwr();
    zarejestruj(e->ComWysKonfig, Wejscie::RozmowaWTrybie, [this] { NadajKonfiguracje(); });
    zarejestruj(e->ComOdczKonfig, Wejscie::RozmowaWTrybie, [this] { OdczytajKonfiguracje(); });
    zarejestruj(k->MenuPorownajZCentrala, Wejscie::RozmowaWTrybie,
                [this] { PorownajZCentrala(); });
    zarejestruj(n->NadajStrefy, Wejscie::Rozmowa, [this] { NadajNazwy(); });
    // "&TRM" shows the terminal's options; "&START" among them sends.
    zarejestruj(n->NadajDoTerminala, Wejscie::Rozmowa);
    zarejestruj(n->OpcjeTerminala->StartNadawania, Wejscie::Rozmowa,
                [this] { NadajDoTerminala(); });
    // The panels' controls, not the panels: their captions stay readable meanwhile. The spinner
    // of a field is one of them, so no step can reach the model either.
    for (QFrame* panel : e->SSPanel)
        zarejestrujPanel(panel);
    const std::initializer_list<QWidget*> zmiany = {
        e->ComUstInne, e->ComUstFabryczne, n->Odczyt, n->Zapisz, n->GridNazwyStref,
        n->GridNazwGrup, n->GridAlarmow};
    for (QWidget* w : zmiany)
        zarejestruj(w, Wejscie::Zmiana);
    // Saving and printing only read the model: a transfer does not hold them up, and they hold
    // up no transfer.
    const std::initializer_list<QWidget*> dialogi = {e->ZapisUstawien, e->ComWydruk};
    for (QWidget* w : dialogi)
        zarejestruj(w, Wejscie::Dialog);
    k->MenuNarzedzia->setToolTipsVisible(true);
    connect(a_.silnik(), &Silnik::stanZmieniony, this, &Sterowanie::stanSilnika);
    stanSilnika(a_.silnik()->stan());
}

void Sterowanie::zarejestruj(QAbstractButton* przycisk, Wejscie rodzaj,
                             std::function<void()> akcja) {
    if (!przycisk)
        return;
    if (akcja)
        connect(przycisk, &QAbstractButton::clicked, this, [akcja = std::move(akcja)] { akcja(); });
    zarejestruj(static_cast<QWidget*>(przycisk), rodzaj);
}

void Sterowanie::zarejestruj(QAction* polecenie, Wejscie rodzaj, std::function<void()> akcja) {
    if (!polecenie)
        return;
    if (akcja)
        connect(polecenie, &QAction::triggered, this, [akcja = std::move(akcja)] { akcja(); });
    wpisy_.push_back({polecenie, rodzaj, {}});
    ustawWlaczenie(polecenie, wlaczone(rodzaj, a_.silnik()->stan()));
}

void Sterowanie::zarejestruj(QWidget* kontrolka, Wejscie rodzaj, std::function<bool()> warunek) {
    if (!kontrolka)
        return;
    // Windows that come and go (a site's card) leave nothing behind.
    wpisy_.erase(std::remove_if(wpisy_.begin(), wpisy_.end(), [](const Wpis& w) { return !w.obiekt; }),
                 wpisy_.end());
    wpisy_.push_back({kontrolka, rodzaj, warunek});
    ustawWlaczenie(kontrolka, wlaczone(rodzaj, a_.silnik()->stan()) && (!warunek || warunek()));
}

void Sterowanie::przelicz() {
    const StanSilnika& s = a_.silnik()->stan();
    for (const Wpis& w : wpisy_)
        if (w.obiekt)
            ustawWlaczenie(w.obiekt, wlaczone(w.rodzaj, s) && (!w.warunek || w.warunek()));
}

void Sterowanie::zarejestrujPanel(QWidget* panel) {
    if (panel)
        panele_.emplace_back(panel);
}

bool Sterowanie::trwaTransfer() const { return a_.silnik()->zajety(); }

Rozmowa Sterowanie::rozmowa() const { return rozmowa_; }

Rozmowa Sterowanie::biezacyTransfer() const {
    const StanSilnika& s = a_.silnik()->stan();
    return s.trwaTransfer() ? s.rozmowa : rozmowa_;
}

QString Sterowanie::opisTransferu() const { return OpisRozmowy(biezacyTransfer()); }

bool Sterowanie::wlaczone(Wejscie rodzaj, const StanSilnika& s) const {
    const bool transfer = s.zajety();
    switch (rodzaj) {
    case Wejscie::RozmowaWTrybie:
        return !transfer && s.linia == StanLinii::Gotowa;
    case Wejscie::Rozmowa:
    case Wejscie::Zmiana:
        return !transfer;
    case Wejscie::Dialog:
        break;
    }
    return true;
}

void Sterowanie::ustawWlaczenie(QObject* o, bool wlaczone) {
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(wlaczone);
    else if (auto* p = qobject_cast<QAction*>(o))
        p->setEnabled(wlaczone);
}

void Sterowanie::stanSilnika(const StanSilnika& s) {
    for (const Wpis& w : wpisy_)
        if (w.obiekt)
            ustawWlaczenie(w.obiekt, wlaczone(w.rodzaj, s) && (!w.warunek || w.warunek()));
    const bool transfer = s.zajety();
    if (s.trwaTransfer() && s.rozmowa != rozmowa_) {
        rozmowa_ = s.rozmowa;
        // Opening the line ends with no outcome of its own: the last one stays.
        if (s.rozmowa != Rozmowa::Otwarcie)
            a_.kwr()->pokazWynik(QStringLiteral("Trwa: ") + OpisRozmowy(s.rozmowa) +
                                 QStringLiteral("…"));
        poczatekRozmowy_ = a_.silnik()->zegar().teraz();
        const auto it = std::find(oczekujace_.begin(), oczekujace_.end(), s.rozmowa);
        if (it != oczekujace_.end())
            oczekujace_.erase(it);
    }
    if (transfer && !zablokowane_) {
        zablokowane_ = true;
        // A name being typed would be overwritten by the central's, or go out half-typed.
        a_.kwrNazwy()->edytor().ukryj();
        // Whatever controls a panel holds now (the zone map has as many cells as zones):
        // everything that takes a click or the keyboard, and nothing that only shows a caption.
        for (const QPointer<QWidget>& panel : panele_) {
            if (!panel)
                continue;
            for (QWidget* w : panel->findChildren<QWidget*>())
                if (qobject_cast<QAbstractButton*>(w) || w->focusPolicy() != Qt::NoFocus)
                    blokadaPaneli_.dodaj(w);
        }
    } else if (!transfer && zablokowane_) {
        zablokowane_ = false;
        blokadaPaneli_.zwolnij();
    }
    // Off, it says why: the user sees what to do at the central.
    a_.kwr()->MenuPorownajZCentrala->setToolTip(
        s.linia == StanLinii::Gotowa
            ? QStringLiteral("Odczytuje konfigurację centrali i porównuje ją z edytorem.")
            : PodpowiedzPorownaniaBezGotowosci);
}

void Sterowanie::zlec(Rozmowa rodzaj, std::function<WynikRozmowy(KontekstRozmowy&)> praca,
                      std::function<void(const WynikRozmowy&)> zastosuj) {
    auto wynik = std::make_shared<WynikRozmowy>();
    oczekujace_.push_back(rodzaj);
    a_.silnik()->zlec(
        rodzaj, [wynik, praca = std::move(praca)](KontekstRozmowy& k) { *wynik = praca(k); },
        [this, wynik, zastosuj = std::move(zastosuj)] {
            // The journal, the history and the register's version first: nothing the windows
            // do with the result, and nothing the user can trigger, comes before them.
            zapiszTransfer(*wynik);
            if (zastosuj)
                zastosuj(*wynik);
            zakonczTransfer(*wynik);
        });
}

QString Sterowanie::opisOczekujacego() const {
    return oczekujace_.empty() ? QString() : OpisRozmowy(oczekujace_.front());
}

void Sterowanie::zapiszTransfer(const WynikRozmowy& w) {
    ++numerTransferu_;
    // One that never began (refused when its turn came) is no longer waiting either.
    const auto it = std::find(oczekujace_.begin(), oczekujace_.end(), w.rodzaj);
    if (it != oczekujace_.end() && !w.rozpoczeta)
        oczekujace_.erase(it);
    rozmowa_ = Rozmowa::Brak;
    if (w.rozpoczeta)
        a_.ZapiszWynik(w);
}

void Sterowanie::zakonczTransfer(const WynikRozmowy& w) {
    // The transfer's last percent is shown now, not at the end of the display's interval.
    a_.fKonfiguracja()->PokazProcentTeraz();
    a_.kwr()->pokazWynik(OpisWyniku(w), !w.pomyslnie);
    // The status line alone would be overwritten by the next poll within a second.
    if (!w.niepowodzenie.isEmpty())
        a_.srodowisko().dialogi->Komunikat(w.niepowodzenie);
    emit transferZakonczony();
}

void Sterowanie::NadajKonfiguracje() {
    a_.przedTransferem(Rozmowa::Konfiguracja, [this] {
        // What goes out is the model as the click found it (or as the answer to the register's
        // question found it, when one was asked).
        auto kopia = std::make_shared<const Konfiguracja>(a_.model);
        zlec(Rozmowa::Konfiguracja,
             [kopia](KontekstRozmowy& k) { return RozmowaNadawania(k, kopia); }, {});
    });
}

void Sterowanie::OdczytajKonfiguracje() {
    a_.przedTransferem(Rozmowa::Odczyt, [this] {
        auto kopia = std::make_shared<const Konfiguracja>(a_.model);
        zlec(Rozmowa::Odczyt, [kopia](KontekstRozmowy& k) { return RozmowaOdczytu(k, kopia); },
             [this](const WynikRozmowy& w) {
                 // The central's configuration and names take the model's place in one step.
                 if (!w.model)
                     return;
                 a_.model = *w.model;
                 a_.PokazModel();
             });
    });
}

void Sterowanie::PorownajZCentrala() {
    a_.przedTransferem(Rozmowa::Porownanie, [this] {
        auto kopia = std::make_shared<const Konfiguracja>(a_.model);
        zlec(Rozmowa::Porownanie,
             [kopia](KontekstRozmowy& k) { return RozmowaPorownania(k, kopia); },
             [this](const WynikRozmowy& w) {
                 if (w.porownanie && w.odczyt.przyjety)
                     a_.PokazPorownanie(NaglowekPorownaniaZCentrala(w.numerCentrali, w.odczyt),
                                        w.porownanie->porownanie);
             });
    });
}

void Sterowanie::NadajNazwy() {
    a_.przedTransferem(Rozmowa::Nazwy, [this] {
        KwrNazwy* n = a_.kwrNazwy();
        n->poczatekNazw();
        auto kopia = std::make_shared<const Konfiguracja>(a_.model);
        zlec(Rozmowa::Nazwy, [kopia](KontekstRozmowy& k) { return RozmowaNazw(k, kopia); },
             [this](const WynikRozmowy& w) {
                 // The names were held meanwhile: the flags the run left are the model's now.
                 if (w.model)
                     PrzeniesFlagiNazw(*w.model, a_.model);
                 a_.kwrNazwy()->koniecNazw(w.nazwy);
             });
    });
}

void Sterowanie::NadajDoTerminala() {
    const WyborTerminala wybor = a_.kwrNazwy()->poczatekTerminala();
    auto kopia = std::make_shared<const Konfiguracja>(a_.model);
    zlec(Rozmowa::Terminal,
         [kopia, wybor](KontekstRozmowy& k) { return RozmowaTerminala(k, kopia, wybor); },
         [this](const WynikRozmowy& w) {
             if (w.model)
                 PrzeniesFlagiNazw(*w.model, a_.model);
             a_.kwrNazwy()->koniecTerminala();
         });
}

bool Sterowanie::Polacz(Silnik::Praca praca, std::function<void()> poOtwarciu) {
    Silnik* silnik = a_.silnik();
    if (silnik->zajety())
        return false;
    silnik->zlec(Rozmowa::Otwarcie, std::move(praca),
                 [silnik, poOtwarciu = std::move(poOtwarciu)] {
                     if (poOtwarciu)
                         poOtwarciu();
                     // As after start-up: the first poll.
                     silnik->pytajTeraz();
                 });
    return true;
}

void Sterowanie::ZapiszPrzerwanie() {
    const Rozmowa r = biezacyTransfer();
    RodzajOperacji rodzaj;
    switch (r) {
    case Rozmowa::Konfiguracja: rodzaj = RodzajOperacji::NadawanieKonfiguracji; break;
    case Rozmowa::Odczyt: rodzaj = RodzajOperacji::OdczytKonfiguracji; break;
    case Rozmowa::Porownanie: rodzaj = RodzajOperacji::PorownanieZCentrala; break;
    case Rozmowa::Nazwy: rodzaj = RodzajOperacji::NadawanieNazw; break;
    case Rozmowa::Terminal: rodzaj = RodzajOperacji::NadawanieDoTerminala; break;
    default: return; // the opening of the line is no transfer of the journal's
    }
    WpisDziennika wpis;
    wpis.rodzaj = rodzaj;
    wpis.wynik = QStringLiteral("Przerwane: program zakończono w trakcie (%1).").arg(OpisRozmowy(r));
    if (r == Rozmowa::Konfiguracja)
        wpis.wynik += QStringLiteral(" Centrala może mieć niepełną konfigurację.");
    else if (r == Rozmowa::Nazwy)
        wpis.wynik += QStringLiteral(" Centrala może mieć tylko część nazw.");
    else if (r == Rozmowa::Terminal)
        wpis.wynik += QStringLiteral(" Terminal może mieć tylko część nazw.");
    wpis.czasTrwaniaMs = a_.silnik()->zegar().teraz() - poczatekRozmowy_;
    a_.ZapiszWDzienniku(wpis);
}

#include "shell/Sterowanie.h"

#include "dziennik/Dziennik.h"
#include "editor/FKonfiguracja.h"
#include "historia/Historia.h"
#include "link/Pytanie.h"
#include "names/EdytorNazw.h"
#include "names/KwrNazwy.h"
#include "porownanie/PorownanieZCentrala.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QFrame>
#include <QLabel>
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

void BlokadaKontrolek::dodaj(QAction* polecenie) {
    if (!polecenie)
        return;
    polecenia_.emplace_back(polecenie, polecenie->isEnabled());
    polecenie->setEnabled(false);
}

void BlokadaKontrolek::zwolnij() {
    // Backwards, so that a control taken twice ends with the state it had before the first.
    for (auto it = stany_.rbegin(); it != stany_.rend(); ++it)
        if (it->first)
            it->first->setEnabled(it->second);
    for (auto it = polecenia_.rbegin(); it != polecenia_.rend(); ++it)
        if (it->first)
            it->first->setEnabled(it->second);
    stany_.clear();
    polecenia_.clear();
}

Sterowanie::Sterowanie(Aplikacja& aplikacja) : a_(aplikacja) {}

void Sterowanie::zablokujRozmowy(BlokadaKontrolek& b) {
    FKonfiguracja* e = a_.fKonfiguracja();
    KwrNazwy* n = a_.kwrNazwy();
    for (QWidget* w :
         std::initializer_list<QWidget*>{e->ComOdczKonfig, e->ComWysKonfig, n->NadajStrefy,
                                         n->NadajDoTerminala, n->OpcjeTerminala->StartNadawania})
        b.dodaj(w);
    b.dodaj(a_.kwr()->MenuPorownajZCentrala);
}

void Sterowanie::przyciskiGotowosci(bool gotowa) {
    FKonfiguracja* e = a_.fKonfiguracja();
    e->ComOdczKonfig->setEnabled(gotowa);
    e->ComWysKonfig->setEnabled(gotowa);
    a_.kwr()->MenuPorownajZCentrala->setEnabled(gotowa);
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

bool Sterowanie::zamow(Rozmowa rodzaj, std::function<void()> akcja) {
    if (rozmowa_ == Rozmowa::Brak) {
        akcja();
        return true;
    }
    // A click during a poll's wait: kept until the poll has its answer, the buttons off
    // meanwhile. Any other time the buttons are off already; a call that comes anyway (or a
    // second click behind a kept one) is not kept for later.
    if (rozmowa_ == Rozmowa::Pytanie && !oczekujaca_) {
        rodzajOczekujacej_ = rodzaj;
        oczekujaca_ = std::move(akcja);
        zablokujRozmowy(blokadaOczekiwania_);
        return true;
    }
    return false;
}

void Sterowanie::Pytaj() {
    if (rozmowa_ != Rozmowa::Brak)
        return;
    rozmowa_ = Rozmowa::Pytanie;
    const StanCentrali stan = PytajCentrale(*a_.lacze());
    rozmowa_ = Rozmowa::Brak;
    blokadaOczekiwania_.zwolnij();
    if (stan == StanCentrali::Gotowa || stan == StanCentrali::NieGotowa)
        przyciskiGotowosci(stan == StanCentrali::Gotowa);
    auto akcja = std::exchange(oczekujaca_, nullptr);
    const Rozmowa rodzaj = std::exchange(rodzajOczekujacej_, Rozmowa::Brak);
    if (!akcja)
        return;
    // The configuration goes to or comes from a central in its download mode only: when this
    // poll did not find it so, the click is dropped and the status line says why.
    const bool potrzebaGotowosci = rodzaj == Rozmowa::Konfiguracja ||
                                   rodzaj == Rozmowa::Odczyt || rodzaj == Rozmowa::Porownanie;
    if (potrzebaGotowosci && stan != StanCentrali::Gotowa)
        return;
    akcja();
}

void Sterowanie::przeprowadz(Rozmowa rodzaj, Blokada zakres, std::optional<bool> gotowaPo,
                              const std::function<void(WpisDziennika&)>& praca) {
    rozmowa_ = rodzaj;
    Lacze& lacze = *a_.lacze();
    const qint64 poczatek = lacze.zegar().teraz();
    WpisDziennika wpis;
    {
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        if (zakres != Blokada::Rozmowy)
            zablokujZmiany(blokada, zakres == Blokada::ModelINazwy);
        if (gotowaPo)
            lacze.CzasPytania().stop();
        praca(wpis);
    }
    if (gotowaPo) {
        // The next poll decides again about the buttons that need the download mode.
        przyciskiGotowosci(*gotowaPo);
        lacze.CzasPytania().start();
    }
    rozmowa_ = Rozmowa::Brak;
    wpis.czasTrwaniaMs = lacze.zegar().teraz() - poczatek;
    a_.ZapiszWDzienniku(wpis);
}

void Sterowanie::NadajKonfiguracje() {
    zamow(Rozmowa::Konfiguracja, [this] {
        // Frames are built from the model as they go out: nothing may change it meanwhile.
        przeprowadz(Rozmowa::Konfiguracja, Blokada::Model, true, [this](WpisDziennika& wpis) {
            Lacze& lacze = *a_.lacze();
            lacze.S.TrybNadawania = TrybKonfiguracja;
            a_.fKonfiguracja()->PokazProcent(QString());
            lacze.PokazStan(QStringLiteral("Trwa nadawanie konfiguracji do centrali KWR "));
            lacze.PrzetworzZdarzenia();
            // The snapshot keeps what went out, whatever the editor holds by the end.
            const auto wyslana = std::make_unique<Konfiguracja>(a_.model);
            const WynikNadawania w = ::NadajKonfiguracje(lacze, a_.model);
            wpis.rodzaj = RodzajOperacji::NadawanieKonfiguracji;
            wpis.wynik = w.komunikat;
            wpis.ramkiBezOdpowiedzi = w.pomyslnie ? 0 : 1; // the download stops at the first
            if (w.pomyslnie)
                wpis.migawka = a_.ZapiszMigawke(RodzajMigawki::Nadawanie, *wyslana);
        });
    });
}

void Sterowanie::OdczytajKonfiguracje() {
    zamow(Rozmowa::Odczyt, [this] {
        // The central's configuration and names replace the model's at the end: an edit made
        // meanwhile would be lost without a word. "&Odczyt" and "&Nadaj" wait for the next poll
        // to find the download mode again.
        przeprowadz(Rozmowa::Odczyt, Blokada::ModelINazwy, false, [this](WpisDziennika& wpis) {
            const WynikOdczytu w = ::OdczytajKonfiguracje(*a_.lacze(), a_.model);
            wpis.rodzaj = RodzajOperacji::OdczytKonfiguracji;
            wpis.wynik = a_.fKonfiguracja()->LTyt->text();
            if (w.przyjety)
                a_.PokazModel();
            if (w.przyjety && w.kompletny)
                wpis.migawka = a_.ZapiszMigawke(RodzajMigawki::Odczyt, a_.model);
        });
    });
}

void Sterowanie::PorownajZCentrala() {
    zamow(Rozmowa::Porownanie, [this] {
        Lacze& lacze = *a_.lacze();
        WynikPorownaniaZCentrala w;
        // As for the read-back: no other conversation, no dialog that would hold the line up;
        // the editor's model is only read.
        przeprowadz(Rozmowa::Porownanie, Blokada::Model, false, [&](WpisDziennika& wpis) {
            w = ::PorownajZCentrala(lacze, a_.model);
            wpis.rodzaj = RodzajOperacji::PorownanieZCentrala;
            if (!w.odczyt.przyjety) {
                wpis.wynik = a_.fKonfiguracja()->LTyt->text();
                return;
            }
            wpis.wynik = w.roznice.isEmpty() ? TakieSameKonfiguracje()
                                             : QStringLiteral("Różnic: %1").arg(w.roznice.size());
            if (!w.odczyt.kompletny)
                wpis.wynik += QStringLiteral(" (odczyt niepełny)");
            lacze.PokazStan(QStringLiteral("Porównanie z centralą: ") + wpis.wynik);
        });
        if (w.odczyt.przyjety)
            a_.PokazPorownanie(
                lacze.S.NumerCentraliTekst.isEmpty()
                    ? QStringLiteral("Edytor i centrala")
                    : QStringLiteral("Edytor i centrala nr %1").arg(lacze.S.NumerCentraliTekst),
                w.roznice);
    });
}

namespace {
QString wynikNazw(const WynikNazw& w, const Konfiguracja& k) {
    switch (w.koniec) {
    case KoniecNazw::BrakLacznosci:
        return QStringLiteral("Brak łączności z centralą. Nazwy nie zostały wysłane.");
    case KoniecNazw::CentralaNieGotowa:
        return KomunikatCentralaNieGotowa;
    case KoniecNazw::ZlyNumerZastepczy:
        return KomunikatZlegoNumeru(k).value_or(QString());
    case KoniecNazw::Zakonczone:
        break;
    }
    QString tekst = PodpisKoniecNadawania;
    if (w.przerwano)
        tekst += QStringLiteral(" (przerwane)");
    const QString uwagi = KomunikatKoncaNazw(w.przebieg);
    return uwagi.isEmpty() ? tekst : tekst + QLatin1Char('\n') + uwagi;
}

QString wynikTerminala(const WynikTerminala& w) {
    if (!w.portOtwarty)
        return QStringLiteral("Nie można otworzyć portu terminala.");
    QString tekst =
        QStringLiteral("Wysłano nazw: %1, nieprzyjętych: %2").arg(w.nazw).arg(w.nieprzyjetych);
    if (w.przerwano)
        tekst += QStringLiteral(" (przerwane)");
    if (w.bladPortu)
        tekst += QStringLiteral("; port szeregowy przestał działać");
    return tekst;
}
} // namespace

// The names runs keep the poll timer off themselves; a tick that comes anyway finds the line busy
// and passes.
void Sterowanie::NadajNazwy() {
    zamow(Rozmowa::Nazwy, [this] {
        przeprowadz(Rozmowa::Nazwy, Blokada::Rozmowy, std::nullopt, [this](WpisDziennika& wpis) {
            // The names may be edited while they go out: the snapshot keeps what went.
            const auto wyslana = std::make_unique<Konfiguracja>(a_.model);
            const WynikNazw w = a_.kwrNazwy()->NadajStrefy_Click();
            wpis.rodzaj = RodzajOperacji::NadawanieNazw;
            wpis.wynik = wynikNazw(w, a_.model);
            wpis.ramkiBezOdpowiedzi =
                w.przebieg.nazwBezOdpowiedzi + w.przebieg.ramekNumerowBezOdpowiedzi;
            if (w.koniec == KoniecNazw::Zakonczone && !w.przerwano && !w.przebieg.bladPortu)
                wpis.migawka = a_.ZapiszMigawke(RodzajMigawki::Nazwy, *wyslana);
        });
    });
}

void Sterowanie::NadajDoTerminala() {
    zamow(Rozmowa::Terminal, [this] {
        przeprowadz(Rozmowa::Terminal, Blokada::Rozmowy, std::nullopt, [this](WpisDziennika& wpis) {
            const WynikTerminala w = a_.kwrNazwy()->StartNadawania_Click();
            wpis.rodzaj = RodzajOperacji::NadawanieDoTerminala;
            wpis.wynik = wynikTerminala(w);
            wpis.ramkiBezOdpowiedzi = w.nieprzyjetych;
        });
    });
}

bool Sterowanie::Polacz(std::function<void()> otworz) {
    return zamow(Rozmowa::Polaczenie, [this, otworz = std::move(otworz)] {
        rozmowa_ = Rozmowa::Polaczenie;
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        otworz();
        blokada.zwolnij();
        rozmowa_ = Rozmowa::Brak;
        // As after start-up: the first poll, which starts the timer.
        Pytaj();
    });
}

#include "shell/Sterowanie.h"

#include "journal/Dziennik.h"
#include "editor/FKonfiguracja.h"
#include "history/Historia.h"
#include "link/Pytanie.h"
#include "link/Urzadzenia.h"
#include "model/Dialogi.h"
#include "names/EdytorNazw.h"
#include "names/KwrNazwy.h"
#include "compare/PorownanieZCentrala.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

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

const QString PodpowiedzPorownaniaBezGotowosci =
    QStringLiteral("Dostępne, gdy centrala jest w opcji Downloadingu (jak \u201eOdczyt\u201d): "
                   "włącz ją na klawiaturze centrali.");

Sterowanie::Sterowanie(Aplikacja& aplikacja) : a_(aplikacja) {
    FKonfiguracja* e = a_.fKonfiguracja();
    KwrNazwy* n = a_.kwrNazwy();
    KWR* k = a_.kwr();
    // The panels' controls, not the panels: their captions stay readable meanwhile. The spinner
    // of a field is one of them, so no step can reach the model either.
    for (QFrame* panel : e->SSPanel)
        panele_.emplace_back(panel);
    for (QWidget* w : std::initializer_list<QWidget*>{
             e->ComUstInne, e->ComUstFabryczne, e->ZapisUstawien, e->ComWydruk, n->Odczyt,
             n->Zapisz, n->GridNazwyStref, n->GridNazwGrup, n->GridAlarmow})
        zarejestruj(w);
    for (QAction* a : {k->MenuPortSzeregowy, k->MenuPorownajZPlikiem, k->MenuDziennik,
                       k->MenuPodgladRaportu, k->MenuRaportPdf})
        zarejestruj(a);
    k->MenuNarzedzia->setToolTipsVisible(true);
    k->MenuPorownajZCentrala->setToolTip(PodpowiedzPorownaniaBezGotowosci);
    // Started once start-up is over: its own message boxes must not see a reconnection.
    czasWznowienia_.setInterval(OdstepWznowieniaMs);
    connect(&czasWznowienia_, &QTimer::timeout, this, &Sterowanie::wznow);
}

void Sterowanie::zarejestruj(QWidget* kontrolka) {
    if (!kontrolka)
        return;
    wejscia_.emplace_back(kontrolka);
    if (aktywna_)
        aktywna_->dodaj(kontrolka);
}

void Sterowanie::zarejestruj(QAction* polecenie) {
    if (!polecenie)
        return;
    polecenia_.emplace_back(polecenie);
    if (aktywna_)
        aktywna_->dodaj(polecenie);
}

bool Sterowanie::gdyWolne(std::function<void()> akcja) {
    if (rozmowa_ == Rozmowa::Brak) {
        akcja();
        return true;
    }
    if (rozmowa_ == Rozmowa::Pytanie) {
        if (oczekujacaWolna_)
            return false;
        oczekujacaWolna_ = std::move(akcja);
        return true;
    }
    // Its control is off; a call that comes anyway is refused without a modal box.
    a_.lacze()->PokazStan(
        QStringLiteral("Trwa %1: to polecenie będzie dostępne, gdy się zakończy.")
            .arg(opisTransferu()));
    return false;
}

QString Sterowanie::opisTransferu() const {
    switch (rozmowa_) {
    case Rozmowa::Konfiguracja:
        return QStringLiteral("nadawanie konfiguracji do centrali");
    case Rozmowa::Odczyt:
        return QStringLiteral("odczyt konfiguracji z centrali");
    case Rozmowa::Porownanie:
        return QStringLiteral("odczyt konfiguracji do porównania z centralą");
    case Rozmowa::Nazwy:
        return QStringLiteral("nadawanie nazw do centrali");
    case Rozmowa::Terminal:
        return QStringLiteral("nadawanie nazw do terminala");
    case Rozmowa::Polaczenie:
        return QStringLiteral("łączenie z centralą");
    case Rozmowa::Pytanie:
    case Rozmowa::Brak:
        break;
    }
    return QStringLiteral("wymiana z centralą");
}

void Sterowanie::ZapiszPrzerwanie() {
    if (!trwaTransfer() || rozmowa_ == Rozmowa::Polaczenie)
        return;
    WpisDziennika wpis;
    wpis.rodzaj = rodzajTransferu_;
    wpis.wynik = QStringLiteral("Przerwane: program zakończono w trakcie (%1).").arg(opisTransferu());
    if (rozmowa_ == Rozmowa::Konfiguracja)
        wpis.wynik += QStringLiteral(" Centrala może mieć niepełną konfigurację.");
    else if (rozmowa_ == Rozmowa::Nazwy)
        wpis.wynik += QStringLiteral(" Centrala może mieć tylko część nazw.");
    else if (rozmowa_ == Rozmowa::Terminal)
        wpis.wynik += QStringLiteral(" Terminal może mieć tylko część nazw.");
    a_.ZapiszWDzienniku(wpis);
}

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
    // Off, it says why: the user sees what to do at the central.
    a_.kwr()->MenuPorownajZCentrala->setToolTip(
        gotowa ? QStringLiteral("Odczytuje konfigurację centrali i porównuje ją z edytorem.")
               : PodpowiedzPorownaniaBezGotowosci);
}

void Sterowanie::zablokujZmiany(BlokadaKontrolek& b) {
    // A name being typed would be overwritten by the central's, or go out half-typed.
    a_.kwrNazwy()->edytor().ukryj();
    // Whatever controls a panel holds now (the zone map has as many cells as zones): everything
    // that takes a click or the keyboard, and nothing that only shows a caption.
    for (const QPointer<QWidget>& panel : panele_) {
        if (!panel)
            continue;
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || w->focusPolicy() != Qt::NoFocus)
                b.dodaj(w);
    }
    for (const QPointer<QWidget>& w : wejscia_)
        b.dodaj(w.data());
    for (const QPointer<QAction>& p : polecenia_)
        b.dodaj(p.data());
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
    // A dialog or window asked for during the poll opens now that the line is free.
    if (auto wolna = std::exchange(oczekujacaWolna_, nullptr))
        wolna();
    if (!akcja || rozmowa_ != Rozmowa::Brak)
        return;
    // The configuration goes to or comes from a central in its download mode only: when this
    // poll did not find it so, the click is dropped and the status line says why.
    const bool potrzebaGotowosci = rodzaj == Rozmowa::Konfiguracja || rodzaj == Rozmowa::Odczyt ||
                                   rodzaj == Rozmowa::Porownanie;
    if (potrzebaGotowosci && stan != StanCentrali::Gotowa)
        return;
    akcja();
}

void Sterowanie::przeprowadz(Rozmowa rodzaj, std::optional<bool> gotowaPo,
                              const std::function<void(WpisDziennika&)>& praca) {
    rozmowa_ = rodzaj;
    switch (rodzaj) {
    case Rozmowa::Konfiguracja: rodzajTransferu_ = RodzajOperacji::NadawanieKonfiguracji; break;
    case Rozmowa::Odczyt: rodzajTransferu_ = RodzajOperacji::OdczytKonfiguracji; break;
    case Rozmowa::Porownanie: rodzajTransferu_ = RodzajOperacji::PorownanieZCentrala; break;
    case Rozmowa::Nazwy: rodzajTransferu_ = RodzajOperacji::NadawanieNazw; break;
    case Rozmowa::Terminal: rodzajTransferu_ = RodzajOperacji::NadawanieDoTerminala; break;
    default: break;
    }
    Lacze& lacze = *a_.lacze();
    const qint64 poczatek = lacze.zegar().teraz();
    WpisDziennika wpis;
    wpis.rodzaj = rodzajTransferu_;
    {
        BlokadaKontrolek blokada;
        zablokujRozmowy(blokada);
        zablokujZmiany(blokada);
        aktywna_ = &blokada;
        if (gotowaPo)
            lacze.CzasPytania().stop();
        praca(wpis);
        aktywna_ = nullptr;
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

void Sterowanie::zglosNiepowodzenie(const QString& tekst) {
    // The status line alone would be overwritten by the next poll within a second.
    a_.srodowisko().dialogi->Komunikat(tekst);
}

void Sterowanie::NadajKonfiguracje() {
    zamow(Rozmowa::Konfiguracja, [this] {
        std::optional<QString> blad;
        // Frames are built from the model as they go out: nothing may change it meanwhile.
        przeprowadz(Rozmowa::Konfiguracja, true, [this, &blad](WpisDziennika& wpis) {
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
            else
                blad = w.komunikat;
        });
        if (blad)
            zglosNiepowodzenie(
                QStringLiteral("Nadawanie konfiguracji nie powiodło się: %1.\r\n\r\nCentrala "
                               "przyjęła tylko część konfiguracji i może teraz mieć ustawienia "
                               "częściowo nowe, częściowo stare. Nadaj konfigurację ponownie.")
                    .arg(blad->trimmed()));
    });
}

void Sterowanie::OdczytajKonfiguracje() {
    zamow(Rozmowa::Odczyt, [this] {
        // The central's configuration and names replace the model's at the end: an edit made
        // meanwhile would be lost without a word. "&Odczyt" and "&Nadaj" wait for the next poll
        // to find the download mode again.
        WynikOdczytu w;
        przeprowadz(Rozmowa::Odczyt, false, [this, &w](WpisDziennika& wpis) {
            w = ::OdczytajKonfiguracje(*a_.lacze(), a_.model);
            wpis.rodzaj = RodzajOperacji::OdczytKonfiguracji;
            wpis.wynik = a_.fKonfiguracja()->LTyt->text();
            if (w.przyjety)
                a_.PokazModel();
            if (w.przyjety && w.kompletny)
                wpis.migawka = a_.ZapiszMigawke(RodzajMigawki::Odczyt, a_.model);
        });
        if (!w.przyjety)
            zglosNiepowodzenie(QStringLiteral("Odczyt konfiguracji nie powiódł się: %1\r\n\r\n"
                                              "Konfiguracja w edytorze nie została zmieniona. "
                                              "Centrala zachowuje swoją konfigurację; odczyt "
                                              "niczego w niej nie zmienia.")
                                   .arg(a_.fKonfiguracja()->LTyt->text().trimmed()));
        else if (!w.kompletny)
            zglosNiepowodzenie(QStringLiteral("Odczyt konfiguracji był niepełny: centrala nie "
                                              "przysłała końca zapisu.\r\n\r\nEdytor pokazuje "
                                              "to, co nadeszło; reszta zostało taka jak przed "
                                              "odczytem. Odczytaj konfigurację ponownie."));
    });
}

void Sterowanie::PorownajZCentrala() {
    zamow(Rozmowa::Porownanie, [this] {
        Lacze& lacze = *a_.lacze();
        WynikPorownaniaZCentrala w;
        // As for the read-back: no other conversation, no dialog that would hold the line up;
        // the editor's model is only read, and the names grids are held as well (every transfer
        // holds them), so that a name typed meanwhile is not reported as a difference.
        przeprowadz(Rozmowa::Porownanie, false, [&](WpisDziennika& wpis) {
            w = ::PorownajZCentrala(lacze, a_.model);
            wpis.rodzaj = RodzajOperacji::PorownanieZCentrala;
            if (!w.odczyt.przyjety) {
                wpis.wynik = a_.fKonfiguracja()->LTyt->text();
                return;
            }
            QString stan = PodsumowaniePorownania(w.porownanie);
            wpis.wynik = WynikDoDziennika(w.porownanie);
            if (!w.odczyt.kompletny) {
                stan += QStringLiteral(" (odczyt niepełny)");
                wpis.wynik = QStringLiteral("Odczyt niepełny. ") + wpis.wynik;
            }
            lacze.PokazStan(QStringLiteral("Porównanie z centralą: ") + stan);
        });
        if (!w.odczyt.przyjety) {
            zglosNiepowodzenie(QStringLiteral("Porównanie z centralą nie powiodło się: %1\r\n\r\n"
                                              "Odczyt niczego nie zmienia ani w centrali, ani w "
                                              "edytorze.")
                                   .arg(a_.fKonfiguracja()->LTyt->text().trimmed()));
            return;
        }
        a_.PokazPorownanie(NaglowekPorownaniaZCentrala(lacze.S.NumerCentraliTekst, w.odczyt),
                           w.porownanie);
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
    const QString tekst = w.przerwano ? PodpisPrzerwanoNadawanie : PodpisKoniecNadawania;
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
        przeprowadz(Rozmowa::Nazwy, std::nullopt, [this](WpisDziennika& wpis) {
            // The snapshot keeps what went out, whatever the model holds by the end.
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
        WynikTerminala w;
        przeprowadz(Rozmowa::Terminal, std::nullopt, [this, &w](WpisDziennika& wpis) {
            w = a_.kwrNazwy()->StartNadawania_Click();
            wpis.rodzaj = RodzajOperacji::NadawanieDoTerminala;
            wpis.wynik = wynikTerminala(w);
            wpis.ramkiBezOdpowiedzi = w.nieprzyjetych;
        });
        // A port that did not open or failed has had its message already.
        if (w.portOtwarty && !w.bladPortu && w.nieprzyjetych > 0)
            zglosNiepowodzenie(QStringLiteral("Terminal nie przyjął %1 z %2 wysłanych nazw.\r\n\r\n"
                                              "Terminal może mieć teraz tylko część nowych nazw: "
                                              "wyślij nazwy do terminala ponownie.")
                                   .arg(w.nieprzyjetych)
                                   .arg(w.nazw));
    });
}

bool Sterowanie::Polacz(std::function<void()> otworz) {
    return zamow(Rozmowa::Polaczenie, [this, otworz = std::move(otworz)] {
        rozmowa_ = Rozmowa::Polaczenie;
        {
            BlokadaKontrolek blokada;
            zablokujRozmowy(blokada);
            zablokujZmiany(blokada);
            aktywna_ = &blokada;
            otworz();
            aktywna_ = nullptr;
        }
        rozmowa_ = Rozmowa::Brak;
        // As after start-up: the first poll, which starts the timer.
        Pytaj();
    });
}

void Sterowanie::wznow() {
    Lacze& lacze = *a_.lacze();
    const auto& istnieje = a_.srodowisko().urzadzenieIstnieje;
    // An open port is the poll's business: it goes on asking a silent central every second.
    if (rozmowa_ != Rozmowa::Brak || lacze.port().otwarty() || !istnieje)
        return;
    // A stat of the path, nothing more, until the device is there again.
    const QString urzadzenie = lacze.urzadzeniePortu(lacze.S.NumerPortu);
    if (urzadzenie.isEmpty() || !istnieje(urzadzenie)) {
        // Whatever comes under that name next is worth an attempt at once.
        nieudanychWznowien_ = 0;
        pominWznowien_ = 0;
        return;
    }
    // A device that is there but does not open (no permission, another program holds it) is
    // tried less and less often, so that the controls do not blink every few seconds.
    if (pominWznowien_ > 0) {
        --pominWznowien_;
        return;
    }
    // Opened and identified as at start-up, without start-up's message boxes.
    Polacz([&lacze] { lacze.OtworzPort(true); });
    if (lacze.port().otwarty()) {
        nieudanychWznowien_ = 0;
    } else {
        nieudanychWznowien_ = std::min(nieudanychWznowien_ + 1, NajwiecejPominietychWznowien);
        pominWznowien_ = nieudanychWznowien_;
    }
}

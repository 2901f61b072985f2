/*
 * Each public function here runs one kind of exchange with the central or the terminal, and turns
 * its outcome into a WynikRozmowy: the journal entry (wpis), the user's failure text
 * (niepowodzenie), whether the central was missing, the model to hand back and the snapshot to
 * keep. Every conversation first builds a Pomiar on its result, so the duration, the central's
 * number and the end time are written in on every return path. The configuration conversations go
 * through gotowa, so they start only when the port is open and the last poll found the download
 * mode. They also set k.ostatniePytanie so that the next poll, not an earlier one, decides. The
 * helpers at the end turn a result into one line of text, carry change flags from one model to
 * another, and write the journal and the snapshot.
 */
#include "transfer/Rozmowy.h"

#include "link/Pytanie.h"
#include "link/Zegar.h"
#include "transfer/NadajDoCentrali.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The duration and the end of a conversation, and the central it was with.
class Pomiar {
public:
    // Fills in the result's kind and journal operation at once, and takes the start time from the
    // link's clock.
    Pomiar(KontekstRozmowy& k, WynikRozmowy& w, Rozmowa rodzaj, RodzajOperacji operacja)
        : k_(k), w_(w), poczatek_(k.lacze.zegar().teraz()) {
        w_.rodzaj = rodzaj;
        w_.wpis.rodzaj = operacja;
    }
    // Runs as the conversation's scope ends, after its last assignment to w. A stop seen by the
    // link at that point marks the result stopped, even when the conversation itself did not.
    ~Pomiar() {
        w_.przerwano = w_.przerwano || k_.lacze.zatrzymano();
        w_.wpis.czasTrwaniaMs = k_.lacze.zegar().teraz() - poczatek_;
        w_.numerCentrali = k_.lacze.S.NumerCentraliTekst;
        w_.koniec = k_.lacze.zegar().czasLokalny();
    }

private:
    KontekstRozmowy& k_;
    WynikRozmowy& w_;
    qint64 poczatek_;
};

// A transfer stopped while it waited for its turn: nothing goes out and nothing is journalled.
bool przerwanaPrzedStartem(KontekstRozmowy& k, WynikRozmowy& w) {
    if (!k.lacze.przerwane())
        return false;
    w.przerwano = true;
    w.rozpoczeta = false;
    w.wpis.wynik = QStringLiteral("przerwane przed rozpoczęciem");
    return true;
}

// The configuration goes to, or comes from, a central in its download mode only.
bool gotowa(KontekstRozmowy& k, WynikRozmowy& w, const QString& co) {
    if (przerwanaPrzedStartem(k, w))
        return false;
    // Only the cached answer of the last poll is checked; no poll is made here. Both conditions
    // are needed: a stale Gotowa with a closed port still refuses.
    if (k.lacze.port().otwarty() && k.ostatniePytanie == StanCentrali::Gotowa)
        return true;
    // A closed port is told as no connection; an open port whose last poll gave anything but
    // Gotowa is told as the central being out of its download mode.
    const bool brakLinii = !k.lacze.port().otwarty();
    w.brakCentrali = true;
    w.rozpoczeta = false;
    w.wpis.wynik = brakLinii ? QStringLiteral("Brak łączności z centralą")
                             : QStringLiteral("Centrala nie jest w opcji Downloadingu");
    w.niepowodzenie = QStringLiteral("%1: %2. Nic nie zostało wysłane do centrali.")
                          .arg(co, brakLinii ? QStringLiteral("brak łączności z centralą")
                                             : QStringLiteral("centrala nie jest w opcji "
                                                              "Downloadingu"));
    return false;
}

// A read-back the stop ended: what came is not taken. The central may still be sending its
// dump; the next poll finds out what it does.
bool przerwanyOdczyt(KontekstRozmowy& k, WynikRozmowy& w, const QString& niepowodzenie) {
    // Checks zatrzymano() after the exchange, whereas przerwanaPrzedStartem checks przerwane()
    // before it.
    if (!k.lacze.zatrzymano())
        return false;
    // A stopped read leaves the central in an unknown state, so the next transfer waits for a
    // fresh poll to report Gotowa.
    k.ostatniePytanie = StanCentrali::NieGotowa;
    w.przerwano = true;
    w.wpis.wynik = QStringLiteral("Odczyt przerwany");
    w.niepowodzenie = niepowodzenie;
    return true;
}

// After the read-back's exchange: "&Odczyt" and "&Nadaj" wait for the next poll to find the
// download mode again. A dump that was not accepted is told as the status line put it (%1 of
// niepowodzenie); the central counts as silent when nothing came. False then.
bool zrzutPrzyjety(KontekstRozmowy& k, WynikRozmowy& w, const QString& niepowodzenie) {
    k.ostatniePytanie = StanCentrali::NieGotowa;
    if (w.odczyt.przyjety)
        return true;
    // A dump of at most one byte counts as the central being silent; any longer rejected dump
    // means it answered, but not with an accepted length.
    w.brakCentrali = w.odczyt.dlugosc <= 1;
    w.wpis.wynik = k.lacze.ostatniStan();
    w.niepowodzenie = niepowodzenie.arg(k.lacze.ostatniStan().trimmed());
    return false;
}

} // namespace

// The model is sent directly, not copied, because a download does not change it; on success the
// same shared model becomes the snapshot.
WynikRozmowy RozmowaNadawania(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model) {
    WynikRozmowy w;
    Pomiar pomiar(k, w, Rozmowa::Konfiguracja, RodzajOperacji::NadawanieKonfiguracji);
    if (!gotowa(k, w, QStringLiteral("Nadawanie konfiguracji nie rozpoczęło się")))
        return w;
    Lacze& lacze = k.lacze;
    // NadajKonfiguracje relies on this mode being set and the percent display cleared before it
    // starts.
    lacze.S.TrybNadawania = TrybKonfiguracja;
    lacze.WyczyscProcent();
    lacze.PokazStan(QStringLiteral("Trwa nadawanie konfiguracji do centrali KWR "));
    const WynikNadawania r = NadajKonfiguracje(lacze, *model);
    w.pomyslnie = r.pomyslnie;
    w.wpis.wynik = r.komunikat;
    w.wpis.ramkiBezOdpowiedzi = r.pomyslnie ? 0 : 1; // the download stops at the first
    // The next poll decides again about the download mode.
    k.ostatniePytanie = StanCentrali::Gotowa;
    if (r.pomyslnie) {
        w.migawka = RodzajMigawki::Nadawanie;
        w.doMigawki = model;
        return w;
    }
    const QString blad = r.komunikat.trimmed();
    // A stop takes precedence over the failure text from NadajKonfiguracje. The user is told, from
    // the acknowledged count, whether the central may now hold a mix of old and new settings.
    if (lacze.zatrzymano()) {
        w.przerwano = true;
        w.wpis.wynik = QStringLiteral("Nadawanie przerwane po %1 potwierdzonych ramkach")
                           .arg(r.potwierdzonych);
        w.niepowodzenie =
            QStringLiteral("Nadawanie konfiguracji zostało przerwane.\r\n\r\n%1")
                .arg(r.potwierdzonych == 0
                         ? QStringLiteral("Centrala nie potwierdziła żadnej ramki, więc jej "
                                          "konfiguracja najpewniej się nie zmieniła.")
                         : QStringLiteral("Centrala przyjęła tylko część konfiguracji i może "
                                          "teraz mieć ustawienia częściowo nowe, częściowo "
                                          "stare. Nadaj konfigurację ponownie."));
        return w;
    }
    if (r.potwierdzonych == 0) {
        // The central is reported missing only when nothing was acknowledged and the port is
        // closed or the last receive timed out. A refusal on an open, answering line is not
        // counted as missing.
        w.brakCentrali = !lacze.port().otwarty() || lacze.CzasMinal();
        // Nothing was acknowledged: the central may not have taken anything at all.
        w.niepowodzenie =
            QStringLiteral("Nadawanie konfiguracji nie powiodło się: %1.\r\n\r\nCentrala nie "
                           "potwierdziła żadnej ramki, więc jej konfiguracja najpewniej się nie "
                           "zmieniła. Sprawdź połączenie i nadaj konfigurację ponownie.")
                .arg(blad);
    } else {
        w.niepowodzenie =
            QStringLiteral("Nadawanie konfiguracji nie powiodło się: %1.\r\n\r\nCentrala "
                           "przyjęła tylko część konfiguracji i może teraz mieć ustawienia "
                           "częściowo nowe, częściowo stare. Nadaj konfigurację ponownie.")
                .arg(blad);
    }
    return w;
}

// Order matters: a stop is checked before the dump's length, so a stopped read is reported as
// stopped even when its dump is also short.
WynikRozmowy RozmowaOdczytu(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model) {
    WynikRozmowy w;
    Pomiar pomiar(k, w, Rozmowa::Odczyt, RodzajOperacji::OdczytKonfiguracji);
    if (!gotowa(k, w, QStringLiteral("Odczyt konfiguracji nie rozpoczął się")))
        return w;
    Lacze& lacze = k.lacze;
    // Read into a copy: the owner's model is replaced in one step at the end.
    auto kopia = std::make_shared<Konfiguracja>(*model);
    w.odczyt = OdczytajKonfiguracje(lacze, *kopia);
    w.wpis.wynik = lacze.ostatniStan();
    if (przerwanyOdczyt(k, w, QStringLiteral("Odczyt konfiguracji został przerwany.\r\n\r\n"
                                             "Konfiguracja w edytorze nie została zmieniona.")))
        return w;
    if (!zrzutPrzyjety(k, w,
                       QStringLiteral("Odczyt konfiguracji nie powiódł się: %1\r\n\r\n"
                                      "Konfiguracja w edytorze nie została zmieniona. "
                                      "Centrala zachowuje swoją konfigurację; odczyt "
                                      "niczego w niej nie zmienia.")))
        return w;
    w.model = kopia;
    // An incomplete dump still replaces the editor's model, because records that did arrive are
    // stored over the copy. It gets no snapshot and does not count as a success.
    if (!w.odczyt.kompletny) {
        w.niepowodzenie = QStringLiteral("Odczyt konfiguracji był niepełny: centrala nie "
                                         "przysłała końca zapisu.\r\n\r\nEdytor pokazuje "
                                         "to, co nadeszło; reszta została taka jak przed "
                                         "odczytem. Odczytaj konfigurację ponownie.");
        return w;
    }
    w.pomyslnie = true;
    w.migawka = RodzajMigawki::Odczyt;
    w.doMigawki = kopia;
    return w;
}

// The comparison never hands back a model; only its result and the read it made are kept.
WynikRozmowy RozmowaPorownania(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model) {
    WynikRozmowy w;
    Pomiar pomiar(k, w, Rozmowa::Porownanie, RodzajOperacji::PorownanieZCentrala);
    if (!gotowa(k, w, QStringLiteral("Porównanie z centralą nie rozpoczęło się")))
        return w;
    Lacze& lacze = k.lacze;
    w.porownanie = std::make_shared<WynikPorownaniaZCentrala>(PorownajZCentrala(lacze, *model));
    w.odczyt = w.porownanie->odczyt;
    if (przerwanyOdczyt(k, w, QStringLiteral("Porównanie z centralą zostało przerwane.")))
        return w;
    if (!zrzutPrzyjety(k, w,
                       QStringLiteral("Porównanie z centralą nie powiodło się: %1\r\n\r\n"
                                      "Odczyt niczego nie zmienia ani w centrali, ani w "
                                      "edytorze.")))
        return w;
    w.pomyslnie = true;
    QString stan = PodsumowaniePorownania(w.porownanie->porownanie);
    w.wpis.wynik = WynikDoDziennika(w.porownanie->porownanie);
    // A comparison of a partial dump still counts as successful, but both the status line and the
    // journal say the read was incomplete.
    if (!w.odczyt.kompletny) {
        stan += QStringLiteral(" (odczyt niepełny)");
        w.wpis.wynik = QStringLiteral("Odczyt niepełny. ") + w.wpis.wynik;
    }
    lacze.PokazStan(QStringLiteral("Porównanie z centralą: ") + stan);
    return w;
}

// For a run refused before sending, the journal gets the same text the user saw. For a run that
// went through, it gets the end caption followed by the run's own remarks, if any.
QString WynikNazwDoDziennika(const WynikNazw& w, const Konfiguracja& k) {
    switch (w.koniec) {
    case KoniecNazw::BrakLacznosci:
        return QStringLiteral("Brak łączności z centralą. Nazwy nie zostały wysłane.");
    case KoniecNazw::CentralaNieGotowa:
        return KomunikatCentralaNieGotowa;
    case KoniecNazw::ZlyNumerZastepczy:
        // k must be the model as it was checked before the run; value_or gives an empty text if no
        // number is out of range any more.
        return KomunikatZlegoNumeru(k).value_or(QString());
    case KoniecNazw::Zakonczone:
        break;
    }
    const QString tekst = w.przerwano ? PodpisPrzerwanoNadawanie : PodpisKoniecNadawania;
    const QString uwagi = KomunikatKoncaNazw(w.przebieg);
    return uwagi.isEmpty() ? tekst : tekst + QLatin1Char('\n') + uwagi;
}

QString WynikTerminalaDoDziennika(const WynikTerminala& w) {
    if (!w.portOtwarty)
        return QStringLiteral("Nie można otworzyć portu terminala.");
    QString tekst =
        QStringLiteral("Wysłano nazw: %1, nieprzyjętych: %2").arg(w.nazw).arg(w.nieprzyjetych);
    if (w.przerwano)
        tekst += QStringLiteral(" (przerwane)");
    if (w.milczy)
        tekst += QStringLiteral("; terminal nie odpowiada, nadawanie przerwane na: %1").arg(w.gdzie);
    if (w.bladPortu)
        tekst += QStringLiteral("; port szeregowy przestał działać");
    return tekst;
}

// The names are sent from a copy, because the run clears change flags as frames are acknowledged.
// The copy becomes the returned model; the journal text and the snapshot are built from the
// original.
WynikRozmowy RozmowaNazw(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model) {
    WynikRozmowy w;
    Pomiar pomiar(k, w, Rozmowa::Nazwy, RodzajOperacji::NadawanieNazw);
    // Also marks the names result stopped, so its fields agree with w.przerwano.
    if (przerwanaPrzedStartem(k, w)) {
        w.nazwy.przerwano = true;
        return w;
    }
    auto kopia = std::make_shared<Konfiguracja>(*model);
    w.nazwy = NadajNazwy(k.lacze, *kopia, k.dialogi, k.widok);
    // The run polled on its own: its answer is the engine's too.
    if (w.nazwy.koniec == KoniecNazw::CentralaNieGotowa && !k.lacze.CzasMinal())
        k.ostatniePytanie = StanCentrali::NieGotowa;
    w.model = kopia;
    // *model, not the copy, so that KomunikatZlegoNumeru sees the same numbers the run refused.
    w.wpis.wynik = WynikNazwDoDziennika(w.nazwy, *model);
    w.wpis.ramkiBezOdpowiedzi =
        w.nazwy.przebieg.nazwBezOdpowiedzi + w.nazwy.przebieg.ramekNumerowBezOdpowiedzi;
    w.brakCentrali = w.nazwy.koniec == KoniecNazw::BrakLacznosci ||
                     w.nazwy.koniec == KoniecNazw::CentralaNieGotowa;
    // Success requires every frame to be taken. A run with refused or unanswered frames still ends
    // as Zakonczone, but it is not successful.
    w.pomyslnie = w.nazwy.koniec == KoniecNazw::Zakonczone && !w.nazwy.przerwano &&
                  !w.nazwy.przebieg.bladPortu && w.nazwy.przebieg.nieprzyjete.empty();
    // The snapshot keeps what the central took.
    if (w.nazwy.koniec == KoniecNazw::Zakonczone && !w.nazwy.przerwano &&
        !w.nazwy.przebieg.bladPortu) {
        // Every frame was taken, so the snapshot is the model as the user had it before the run.
        if (w.nazwy.przebieg.nieprzyjete.empty()) {
            w.migawka = RodzajMigawki::Nazwy;
            w.doMigawki = model;
        } else if (std::optional<Konfiguracja> przyjete =
                       NazwyPrzyjete(*kopia, w.nazwy.przebieg)) {
            // Some frames were not taken, so the snapshot leaves their names empty and flagged.
            // NazwyPrzyjete gives none when every one of the 291 frames was refused, and then no
            // snapshot is kept.
            w.migawka = RodzajMigawki::Nazwy;
            w.doMigawki = std::make_shared<const Konfiguracja>(std::move(*przyjete));
        }
    }
    return w;
}

WynikRozmowy RozmowaTerminala(KontekstRozmowy& k, std::shared_ptr<const Konfiguracja> model,
                              const WyborTerminala& wybor) {
    WynikRozmowy w;
    Pomiar pomiar(k, w, Rozmowa::Terminal, RodzajOperacji::NadawanieDoTerminala);
    if (przerwanaPrzedStartem(k, w)) {
        w.terminal.przerwano = true;
        return w;
    }
    auto kopia = std::make_shared<Konfiguracja>(*model);
    // Read before the run, so that a number lost during it can be told apart from one that was
    // never known.
    const bool numerZnany = !k.lacze.S.NumerCentraliTekst.isEmpty();
    w.terminal = NadajDoTerminala(k.lacze, *kopia, wybor, k.dialogi, k.widok);
    // The central's line came back on another device: what the last poll found is not known of
    // the central there.
    if (numerZnany && k.lacze.S.NumerCentraliTekst.isEmpty())
        k.ostatniePytanie = StanCentrali::BrakOdpowiedzi;
    w.model = kopia;
    w.wpis.wynik = WynikTerminalaDoDziennika(w.terminal);
    w.wpis.ramkiBezOdpowiedzi = w.terminal.nieprzyjetych;
    w.brakCentrali = !w.terminal.portOtwarty;
    // Port failure, silence and partial acceptance each rule out success. Only partial acceptance
    // gets its message here.
    w.pomyslnie = w.terminal.portOtwarty && !w.terminal.bladPortu && !w.terminal.przerwano &&
                  !w.terminal.milczy && w.terminal.nieprzyjetych == 0;
    // A port that did not open or failed has had its message already.
    if (w.terminal.portOtwarty && !w.terminal.bladPortu && !w.terminal.milczy &&
        w.terminal.nieprzyjetych > 0)
        w.niepowodzenie = QStringLiteral("Terminal nie przyjął %1 z %2 wysłanych nazw.\r\n\r\n"
                                         "Terminal może mieć teraz tylko część nowych nazw: "
                                         "wyślij nazwy do terminala ponownie.")
                              .arg(w.terminal.nieprzyjetych)
                              .arg(w.terminal.nazw);
    return w;
}

// Builds one journal or status line, for example "Odczyt konfiguracji: Odczyt ... nie powiódł się:
// X Konfiguracja ... – 14:02:31". The text comes from the conversation's description with its
// first letter raised, the result text with its CR/LF runs turned into single spaces, and the end
// time.
QString OpisWyniku(const WynikRozmowy& w) {
    QString opis = OpisRozmowy(w.rodzaj);
    if (!opis.isEmpty())
        opis[0] = opis[0].toUpper();
    // A started conversation, or one with no failure text, is told by its journal text. One
    // refused before starting is told by the fuller failure text; if both are empty, "nie
    // rozpoczęte" is used.
    QString wynik = w.rozpoczeta || w.niepowodzenie.isEmpty() ? w.wpis.wynik : w.niepowodzenie;
    if (!w.rozpoczeta && wynik.isEmpty())
        wynik = QStringLiteral("nie rozpoczęte");
    // One line: the parts of a longer text one after another.
    QStringList czesci;
    // Blank parts, such as those between "\r\n\r\n", are dropped, so no doubled spaces appear.
    for (const QString& linia : wynik.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!linia.trimmed().isEmpty())
            czesci << linia.trimmed();
    QString tekst = opis + QStringLiteral(": ") + czesci.join(QLatin1Char(' '));
    if (w.koniec.isValid())
        tekst += QStringLiteral(" – ") + w.koniec.toString(QStringLiteral("HH:mm:ss"));
    return tekst;
}

// Copies only the change flags, index by index, leaving the names and every other field of do_ as
// they are. The loops run over z's sizes, so do_ must have arrays at least as large.
void PrzeniesFlagiNazw(const Konfiguracja& z, Konfiguracja& do_) {
    for (size_t i = 0; i < z.NazwyStref.size(); ++i) {
        do_.NazwyStref[i].ZmianaStrefy = z.NazwyStref[i].ZmianaStrefy;
        do_.NazwyStref[i].ZmianaLinii = z.NazwyStref[i].ZmianaLinii;
    }
    for (size_t i = 0; i < z.Grupy.size(); ++i)
        do_.Grupy[i].ZmianaGrupy = z.Grupy[i].ZmianaGrupy;
    for (size_t i = 0; i < z.NazwyAlarmow.size(); ++i)
        do_.NazwyAlarmow[i].ZmianaAlarmu = z.NazwyAlarmow[i].ZmianaAlarmu;
}

// wpis is taken by value, so the time and central number written here do not reach the caller's
// entry. The return value is whatever DopiszDoDziennika reports.
bool Ewidencja::zapiszWpis(WpisDziennika wpis, const QString& numerCentrali,
                           const QDateTime& czas) const {
    wpis.czas = czas;
    // A central that has not said its number is no central of the journal's: it is unknown.
    wpis.numerCentrali = numerCentrali.isEmpty() ? NieznanaCentrala : numerCentrali;
    return DopiszDoDziennika(sciezkaDziennika(), wpis);
}

// Gives none when the result has no snapshot kind or no model to keep. Otherwise it returns what
// ZapiszMigawke gave, or an empty text when that gave none, so an engaged result does not by
// itself mean a file name.
std::optional<QString> Ewidencja::zapiszMigawke(const WynikRozmowy& w) const {
    if (!w.migawka || !w.doMigawki)
        return std::nullopt;
    return ::ZapiszMigawke(katalogHistorii(), w.numerCentrali, *w.migawka, *w.doMigawki, w.koniec)
        .value_or(QString());
}

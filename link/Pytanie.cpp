#include "link/Pytanie.h"

#include "link/Lacze.h"
#include "link/Ramki.h"

QByteArray RamkaZegara(const QDateTime& czas) {
    const QDate d = czas.date();
    const QTime t = czas.time();
    const int rok = d.year() - 1900;
    int suma = 0;
    for (int bajt : {rok, int(RozkazZegar), d.month(), d.day(), t.hour(), t.minute()})
        DodajDoSumy(suma, bajt);
    // The address byte is a literal 0 here, whatever the central's address.
    const char ramka[] = {char(StartRamki), char(RozkazZegar), 0, char(rok), char(d.month()),
                          char(d.day()), char(t.hour()), char(t.minute()), char(suma)};
    return QByteArray(ramka, sizeof ramka);
}

void WyslijZegar(Lacze& lacze) {
    lacze.S.SumaKontrolna = 0;
    // The buffers are not emptied and no answer is read.
    const bool wyslany = lacze.Wyslij(RamkaZegara(lacze.zegar().czasLokalny()));
    lacze.S.SumaKontrolna = 0;
    // A frame the port could not take has set no clock: the next answer of the run tries again.
    if (wyslany)
        lacze.S.NastawZegar = false;
}

StanCentrali PytajCentrale(Lacze& lacze) {
    StanLacza& S = lacze.S;
    lacze.CzasPytania().stop();
    const auto utrataPortu = [&] {
        // Nothing polls a closed port back to life: the next names run opens it anew.
        S.BrakPolaczenia = true;
        lacze.PokazStan(QStringLiteral("Brak łączności z centralą"));
        return StanCentrali::BrakPortu;
    };
    for (int proba = 1;; ++proba) {
        if (!lacze.WyslijRozkaz(RozkazPytanie))
            return utrataPortu();
        // Bytes before a 255 are skipped; a 255 followed by the poll's own code is passed over.
        for (;;) {
            const WynikOdbioru w = lacze.Odbierz(1);
            if (w == WynikOdbioru::BladPortu)
                return utrataPortu();
            if (w == WynikOdbioru::CzasMinal)
                break;
            if (S.PierwszyBajt != StartRamki)
                continue;
            if (lacze.Odbierz(1) == WynikOdbioru::BladPortu)
                return utrataPortu();
            if (S.PierwszyBajt == RozkazPytanie)
                continue;
            const QString numer = QStringLiteral("Centrala nr ") + S.NumerCentraliTekst;
            StanCentrali stan;
            if (S.PierwszyBajt == RozkazOdczytKonfiguracji) {
                S.CentralaGotowa = true;
                lacze.PokazStan(numer + QStringLiteral(" jest gotowa do zmian konfiguracji"));
                stan = StanCentrali::Gotowa;
            } else {
                // Any other byte, a time-out included, means the central is not in download mode.
                S.CentralaGotowa = false;
                lacze.PokazStan(numer + QStringLiteral(" nie jest w opcji Downloadingu"));
                if (S.NastawZegar)
                    WyslijZegar(lacze);
                stan = StanCentrali::NieGotowa;
            }
            lacze.CzasPytania().start();
            return stan;
        }
        if (proba >= 3) {
            lacze.CzasPytania().start();
            lacze.PokazStan(QStringLiteral("Brak łączności z centralą"));
            return StanCentrali::BrakOdpowiedzi;
        }
        lacze.PokazStan(QStringLiteral("Brak odpowiedzi z centrali "));
    }
}

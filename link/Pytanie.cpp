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
    // No answer follows it, so the next frame may come at once, and the next frame empties the
    // transmit buffer first: the clock frame is let out whole before that.
    if (wyslany)
        lacze.port().czekajNaWyslanie();
    // A frame the port could not take has set no clock: the next answer of the run tries again.
    if (wyslany)
        lacze.S.NastawZegar = false;
}

const QString KomunikatObcejOdpowiedzi =
    QStringLiteral("Linia przesyła dane, które nie są odpowiedzią centrali");

bool KsztaltOdpowiedziNaNumer(const QByteArray& odpowiedz) {
    return odpowiedz.size() == 7 && quint8(odpowiedz[0]) == StartRamki;
}

namespace {
// A try ends unanswered also on a line that never falls silent (a chatty device on the wrong
// port, a GPS receiver): a second after its frame, or after more bytes than an answer with some
// noise before it ever brings. 2400 baud carries about 218 bytes a second.
constexpr qint64 CzasProbyMs = 1000;
constexpr int NajwiecejBajtowProby = 256;
} // namespace

StanCentrali PytajCentrale(Lacze& lacze) {
    StanLacza& S = lacze.S;
    lacze.CzasPytania().stop();
    lacze.PilnujUrzadzenia();
    const auto utrataPortu = [&] {
        // The poll stops here; the port's device is looked for until it is back (or the next
        // names run opens it anew). Whatever central comes back need not be the one seen before.
        S.BrakPolaczenia = true;
        lacze.ZapomnijCentrale();
        lacze.PokazStan(QStringLiteral("Brak łączności z centralą"));
        return StanCentrali::BrakPortu;
    };
    bool obce = false; // a try brought bytes, none of them the answer
    for (int proba = 1;; ++proba) {
        if (!lacze.WyslijRozkaz(RozkazPytanie))
            return utrataPortu();
        const qint64 termin =
            lacze.zegar().teraz() + CzasProbyMs + lacze.port().zapasCzasuMs();
        int bajtow = 0;
        // How much of the answer's shape the bytes so far make: 255, the poll's code, 255.
        int ksztalt = 0;
        bool odpowiedz = false;
        for (;;) {
            const WynikOdbioru w = lacze.Odbierz(1);
            if (w == WynikOdbioru::BladPortu)
                return utrataPortu();
            if (w == WynikOdbioru::CzasMinal)
                break;
            // A byte taken too late or one too many: the try ends as a silent one does, and so
            // does the receive state, for whoever looks at the last receive next.
            if (++bajtow > NajwiecejBajtowProby || lacze.zegar().teraz() >= termin) {
                S.Odebrane = ZnacznikBledu;
                S.PierwszyBajt = 255;
                S.DrugiBajt = 255;
                break;
            }
            const int b = S.PierwszyBajt;
            if (ksztalt < 3) {
                // 255, 34, 255; a 255 out of place may begin the shape anew.
                static constexpr int Oczekiwane[] = {StartRamki, RozkazPytanie, StartRamki};
                if (b == Oczekiwane[ksztalt])
                    ++ksztalt;
                else
                    ksztalt = b == StartRamki ? 1 : 0;
                continue;
            }
            // The state byte. A 255 there is no state: it may begin the answer anew; the poll's
            // own code there is its echo once more.
            if (b == StartRamki || b == RozkazPytanie) {
                ksztalt = b == StartRamki ? 1 : 2;
                continue;
            }
            odpowiedz = true;
            break;
        }
        if (odpowiedz) {
            const quint8 stanBajt = S.PierwszyBajt;
            // The byte after the 255 is the state, as the callers look at it.
            S.PierwszyBajt = stanBajt;
            S.DrugiBajt = 255;
            // A central whose number is not known (it was in download mode when the line was
            // opened, or came back after a silence) is asked for it once it can answer: outside
            // its download mode. One that does not say stays unknown until the line is lost.
            if (stanBajt != RozkazOdczytKonfiguracji && S.PytacONumer) {
                lacze.IdentyfikujCentrale();
                S.PierwszyBajt = stanBajt;
            }
            // A central whose number is not known yet is named without one, not with a gap.
            const QString numer = S.NumerCentraliTekst.isEmpty()
                                      ? QStringLiteral("Centrala")
                                      : QStringLiteral("Centrala nr ") + S.NumerCentraliTekst;
            StanCentrali stan;
            if (stanBajt == RozkazOdczytKonfiguracji) {
                S.CentralaGotowa = true;
                lacze.PokazStan(numer + QStringLiteral(" jest gotowa do zmian konfiguracji"));
                stan = StanCentrali::Gotowa;
            } else {
                S.CentralaGotowa = false;
                lacze.PokazStan(numer + QStringLiteral(" nie jest w opcji Downloadingu"));
                if (S.NastawZegar)
                    WyslijZegar(lacze);
                stan = StanCentrali::NieGotowa;
            }
            lacze.CzasPytania().start();
            return stan;
        }
        obce = obce || bajtow > 0;
        if (proba >= 3 || lacze.przerwane()) {
            lacze.CzasPytania().start();
            // The central that answers next may be another one (the cable moved meanwhile).
            lacze.ZapomnijCentrale();
            if (obce) {
                lacze.PokazStan(KomunikatObcejOdpowiedzi);
                return StanCentrali::ObcaOdpowiedz;
            }
            lacze.PokazStan(QStringLiteral("Brak łączności z centralą"));
            return StanCentrali::BrakOdpowiedzi;
        }
        lacze.PokazStan(QStringLiteral("Brak odpowiedzi z centrali "));
    }
}

// The poll against whatever the central sends, split into arrivals at fake times (LaczeFuzz.h).
// The input's first byte: bit 0 the clock is still to be set, bit 1 the last poll found the
// central ready, bits 2..3 the number of polls less one, bit 4 the port is closed, bit 5 the
// central's number is known (otherwise it is asked for at the first answer outside download mode).
//
// Every poll ends at most three seconds after the later of its start and the last arrival (three
// tries of one second each, every byte restarting the second), one more when it asked for the
// number, returns one of its four states, and leaves CentralaGotowa, the status line, the timer,
// the clock frame and the central's number consistent with it.
#include "LaczeFuzz.h"

#include "link/Pytanie.h"
#include "link/Ramki.h"

namespace {

bool ramkaZegara(const QByteArray& zapis) {
    return zapis.size() == 9 && static_cast<quint8>(zapis[1]) == RozkazZegar;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Four polls of three tries: a few dozen arrivals and answers; a stream brings up to 255
    // bytes in three.
    DomyslneOpcje(argc, argv, {"-max_len=256"});
    UtworzAplikacje();
    return 0;
}

namespace {
// Every byte the link took from the line, in order.
struct OdebraneBajty : PodsluchLacza {
    QByteArray bajty;
    void wyslano(qint64, const QByteArray&) override {}
    void odebrano(qint64, const QByteArray& b) override { bajty += b; }
    void czasMinal(qint64) override {}
};

// Whether the bytes hold the poll's answer: 255, the poll's code, 255 and a state byte.
bool jestOdpowiedz(const QByteArray& b) {
    for (qsizetype i = 0; i + 3 < b.size(); ++i)
        if (quint8(b[i]) == 255 && quint8(b[i + 1]) == 34 && quint8(b[i + 2]) == 255 &&
            quint8(b[i + 3]) != 255 && quint8(b[i + 3]) != 34)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    Skrypt s(wejscie);
    LaczeFuzz l;
    StanLacza& S = l.lacze.S;
    const quint8 ustawienia = s.bajt();
    S.NastawZegar = ustawienia & 1;
    S.CentralaGotowa = ustawienia & 2;
    const int pytan = 1 + ((ustawienia >> 2) & 3);
    if (!(ustawienia & 16))
        l.otworz();
    if (ustawienia & 32) {
        S.NumerCentraliTekst = QStringLiteral("0127");
        S.PytacONumer = false;
    }
    l.zaplanuj(s, 32);

    OdebraneBajty odebrane;
    l.lacze.ustawPodsluch(&odebrane);
    QString ostatniStan;
    QObject::connect(&l.lacze, &Lacze::stan, [&ostatniStan](const QString& t) { ostatniStan = t; });
    const bool zegarNaPoczatku = S.NastawZegar;

    for (int p = 0; p < pytan; ++p) {
        const qint64 start = l.zegar.teraz();
        const int uspienPrzed = l.zegar.liczbaUspien;
        const int zdarzenPrzed = l.zdarzen;
        const qsizetype zapisowPrzed = l.port.zapisy.size();
        const bool gotowaPrzed = S.CentralaGotowa;
        const bool zegarPrzed = S.NastawZegar;
        const bool pytacPrzed = S.PytacONumer;
        ostatniStan.clear();
        odebrane.bajty.clear();
        const QString numerPrzed = S.NumerCentraliTekst;

        const StanCentrali stan = PytajCentrale(l.lacze);

        // A state and a number come only from answers of their shape: noise never makes one.
        if (stan == StanCentrali::Gotowa || stan == StanCentrali::NieGotowa)
            WYMAGAJ(jestOdpowiedz(odebrane.bajty), QStringLiteral("a state from bytes of no answer"));
        if (!S.NumerCentraliTekst.isEmpty() && S.NumerCentraliTekst != numerPrzed)
            WYMAGAJ(stan == StanCentrali::NieGotowa && odebrane.bajty.contains(char(255)),
                    QStringLiteral("a number learnt from bytes of no answer"));

        int ramekPytania = 0, ramekZegara = 0, ramekNumeru = 0;
        for (qsizetype i = zapisowPrzed; i < l.port.zapisy.size(); ++i) {
            const QByteArray& z = l.port.zapisy[i];
            if (z == RamkaRozkazu(RozkazPytanie, 0))
                ++ramekPytania;
            else if (ramkaZegara(z))
                ++ramekZegara;
            else if (z == RamkaRozkazu(RozkazNumerCentrali, 0))
                ++ramekNumeru;
            else
                WYMAGAJ(false, QStringLiteral("an unexpected write of %1 bytes").arg(z.size()));
        }
        // The number is asked for once, after an answer outside download mode, and only while it
        // is still to be learnt.
        WYMAGAJ(ramekNumeru == 0 || (ramekNumeru == 1 && pytacPrzed && !S.PytacONumer &&
                                     stan == StanCentrali::NieGotowa),
                QStringLiteral("%1 identification frames").arg(ramekNumeru));
        // A central whose number is not known is named without one.
        const QString nr = S.NumerCentraliTekst.isEmpty()
                               ? QStringLiteral("Centrala")
                               : QStringLiteral("Centrala nr ") + S.NumerCentraliTekst;
        const qint64 koniec = l.zegar.teraz();
        const qint64 granica = std::max(start, l.ostatniePrzybycie) + 3000 + 1000 * ramekNumeru;
        WYMAGAJ(koniec <= granica, QStringLiteral("the poll from %1 ms ended at %2 ms, past %3 ms")
                                       .arg(start)
                                       .arg(koniec)
                                       .arg(granica));
        WYMAGAJ(ramekPytania <= 3, QStringLiteral("%1 poll frames").arg(ramekPytania));
        // A wait ends at an arrival or at a deadline; at most four deadlines end a poll, and a
        // cut line ends the wait after it at once.
        WYMAGAJ(l.zegar.liczbaUspien - uspienPrzed <= l.zdarzen - zdarzenPrzed + 5 + ramekNumeru,
                QStringLiteral("%1 waits for %2 arrivals")
                    .arg(l.zegar.liczbaUspien - uspienPrzed)
                    .arg(l.zdarzen - zdarzenPrzed));
        switch (stan) {
        case StanCentrali::Gotowa:
            WYMAGAJ(S.CentralaGotowa && ramekZegara == 0 && S.NastawZegar == zegarPrzed,
                    QStringLiteral("ready, but the flags say otherwise"));
            WYMAGAJ(ostatniStan == nr + QStringLiteral(" jest gotowa do zmian konfiguracji"),
                    ostatniStan);
            WYMAGAJ(l.lacze.CzasPytania().isActive(), QStringLiteral("timer off after an answer"));
            break;
        case StanCentrali::NieGotowa:
            // The clock frame goes out at the first such answer of the run, unless the line is
            // gone by then; the clock is then still to be set.
            WYMAGAJ(!S.CentralaGotowa && ramekZegara == (zegarPrzed && l.port.otwarty() ? 1 : 0) &&
                        S.NastawZegar == (zegarPrzed && ramekZegara == 0),
                    QStringLiteral("not ready, but the flags or the clock frame say otherwise"));
            WYMAGAJ(ostatniStan == nr + QStringLiteral(" nie jest w opcji Downloadingu"),
                    ostatniStan);
            WYMAGAJ(l.lacze.CzasPytania().isActive(), QStringLiteral("timer off after an answer"));
            break;
        case StanCentrali::BrakOdpowiedzi:
            WYMAGAJ(S.CentralaGotowa == gotowaPrzed && S.NastawZegar == zegarPrzed &&
                        ramekZegara == 0 && ramekPytania == 3,
                    QStringLiteral("no answer, yet the state changed or not three tries"));
            WYMAGAJ(ostatniStan == QStringLiteral("Brak łączności z centralą"), ostatniStan);
            WYMAGAJ(l.lacze.CzasPytania().isActive(), QStringLiteral("timer off after silence"));
            WYMAGAJ(S.NumerCentraliTekst.isEmpty() && S.PytacONumer,
                    QStringLiteral("a silent line, yet the central is still known"));
            break;
        case StanCentrali::ObcaOdpowiedz:
            WYMAGAJ(S.CentralaGotowa == gotowaPrzed && S.NastawZegar == zegarPrzed &&
                        ramekZegara == 0 && !odebrane.bajty.isEmpty(),
                    QStringLiteral("foreign bytes, yet the state changed or nothing came"));
            WYMAGAJ(ostatniStan == KomunikatObcejOdpowiedzi, ostatniStan);
            WYMAGAJ(S.NumerCentraliTekst.isEmpty() && S.PytacONumer,
                    QStringLiteral("foreign bytes, yet the central is still known"));
            break;
        case StanCentrali::BrakPortu:
            WYMAGAJ(S.CentralaGotowa == gotowaPrzed && S.NastawZegar == zegarPrzed &&
                        ramekZegara == 0,
                    QStringLiteral("no port, yet the state changed"));
            WYMAGAJ(ostatniStan == QStringLiteral("Brak łączności z centralą"), ostatniStan);
            WYMAGAJ(!l.lacze.CzasPytania().isActive(), QStringLiteral("timer on without a port"));
            WYMAGAJ(!l.port.otwarty(), QStringLiteral("no port, yet the port is open"));
            WYMAGAJ(S.NumerCentraliTekst.isEmpty() && S.PytacONumer,
                    QStringLiteral("no port, yet the central is still known"));
            break;
        default:
            WYMAGAJ(false, QStringLiteral("state %1").arg(static_cast<int>(stan)));
        }
    }
    int ramekZegara = 0;
    for (const QByteArray& z : l.port.zapisy)
        ramekZegara += ramkaZegara(z);
    WYMAGAJ(ramekZegara <= 1 && S.NastawZegar == (zegarNaPoczatku && ramekZegara == 0),
            QStringLiteral("%1 clock frames in one run").arg(ramekZegara));
    return 0;
}

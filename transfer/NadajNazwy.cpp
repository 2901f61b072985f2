#include "transfer/NadajNazwy.h"

#include "link/Lacze.h"
#include "link/Pytanie.h"
#include "model/Dialogi.h"
#include "network/OpisLinii.h"
#include "transfer/WidokNazw.h"

#include <QStringList>
#include <QTimer>

const QString KomunikatCentralaNieGotowa =
    QStringLiteral("Centrala nie jest w opcji Downloadigu\r\n               lub jest jej brak");
const QString KomunikatBrakLacznosciNazw =
    QStringLiteral("Brak łączności z centralą.\r\nNazwy nie zostały wysłane.");
const QString PodpisTrwaNadawanie = QStringLiteral("Trwa nadawanie. Proszę czekać.");
const QString PodpisKoniecNadawania = QStringLiteral("Nadawanie zostało zakończone");
const QString PodpisPrzerwanoNadawanie = QStringLiteral("Nadawanie zostało przerwane");

std::optional<QString> KomunikatZlegoNumeru(const Konfiguracja& k) {
    int pierwszy = 0, zlych = 0;
    for (int z = 1; z <= LiczbaStref; ++z) {
        const int numer = k.NumeryZastepcze[z];
        if (numer >= 0 && numer <= 255)
            continue;
        if (++zlych == 1)
            pierwszy = z;
    }
    if (zlych == 0)
        return std::nullopt;
    QString tekst =
        QStringLiteral("Numer zastępczy strefy %1 (%2) nie mieści się w zakresie 0..255.")
            .arg(pierwszy - 1)
            .arg(k.NumeryZastepcze[pierwszy]);
    if (zlych > 1)
        tekst += QStringLiteral("\nTakich numerów jest %1.").arg(zlych);
    return tekst + QStringLiteral("\nNic nie zostało wysłane.");
}

namespace {
// The form of a noun after a number: one, two to four (but not 12..14), many.
QString odmiana(int n, const char* jeden, const char* kilka, const char* wiele) {
    if (n == 1)
        return QString::fromUtf8(jeden);
    const int j = n % 10, d = n % 100;
    return QString::fromUtf8(j >= 2 && j <= 4 && (d < 12 || d > 14) ? kilka : wiele);
}
constexpr int NajwiecejNazwanych = 12;
} // namespace

QString KomunikatKoncaNazw(const PrzebiegNazw& p) {
    QStringList linie;
    if (p.nazwBezOdpowiedzi > 0)
        linie << QStringLiteral("Centrala nie potwierdziła %1 %2.")
                     .arg(p.nazwBezOdpowiedzi)
                     .arg(p.nazwBezOdpowiedzi == 1 ? QStringLiteral("nazwy")
                                                   : QStringLiteral("nazw"));
    if (p.ramekNumerowBezOdpowiedzi > 0)
        linie << QStringLiteral("Centrala nie potwierdziła %1 %2 numerów zastępczych.")
                     .arg(p.ramekNumerowBezOdpowiedzi)
                     .arg(p.ramekNumerowBezOdpowiedzi == 1 ? QStringLiteral("ramki")
                                                           : QStringLiteral("ramek"));
    if (p.nazwOdrzuconych > 0)
        linie << QStringLiteral("Centrala nie przyjęła %1 %2 (odpowiedź inna niż potwierdzenie).")
                     .arg(p.nazwOdrzuconych)
                     .arg(p.nazwOdrzuconych == 1 ? QStringLiteral("nazwy") : QStringLiteral("nazw"));
    if (p.ramekNumerowOdrzuconych > 0)
        linie << QStringLiteral("Centrala nie przyjęła %1 %2 numerów zastępczych (odpowiedź inna "
                                "niż potwierdzenie).")
                     .arg(p.ramekNumerowOdrzuconych)
                     .arg(p.ramekNumerowOdrzuconych == 1 ? QStringLiteral("ramki")
                                                         : QStringLiteral("ramek"));
    if (!p.nieprzyjete.empty()) {
        QStringList nazwane;
        for (const NieprzyjetaRamka& r : p.nieprzyjete) {
            if (nazwane.size() == NajwiecejNazwanych)
                break;
            nazwane << OpisNieprzyjetej(r);
        }
        QString lista = QStringLiteral("Nieprzyjęte: ") + nazwane.join(QStringLiteral(", "));
        const int reszta = int(p.nieprzyjete.size()) - int(nazwane.size());
        if (reszta > 0)
            lista += QStringLiteral(" i %1 %2").arg(reszta).arg(
                odmiana(reszta, "inna", "inne", "innych"));
        linie << lista + QLatin1Char('.');
    }
    if (p.bladPortu)
        linie << QStringLiteral("Nadawanie przerwane - %1 nie działa.")
                     .arg(p.linia.isEmpty() ? QStringLiteral("port szeregowy") : p.linia);
    return linie.join(QLatin1Char('\n'));
}

std::optional<Konfiguracja> NazwyPrzyjete(const Konfiguracja& wyslany, const PrzebiegNazw& p) {
    constexpr size_t Ramek = MaksimumPaskaNazw + RamkiNumerowZastepczych;
    if (p.nieprzyjete.size() >= Ramek)
        return std::nullopt;
    Konfiguracja k = wyslany;
    for (const NieprzyjetaRamka& r : p.nieprzyjete) {
        switch (r.rodzaj) {
        case NieprzyjetaRamka::Rodzaj::Grupa:
            if (r.numer >= 1 && r.numer <= LiczbaGrup) {
                k.Grupy[r.numer].NazwaGrupy = QString(DlugoscNazwyGrupy, QLatin1Char(' '));
                k.Grupy[r.numer].ZmianaGrupy = true;
            }
            break;
        case NieprzyjetaRamka::Rodzaj::TypAlarmu:
            if (r.numer >= 1 && r.numer <= LiczbaAlarmow) {
                k.NazwyAlarmow[r.numer].NazwaAlarmu.clear();
                k.NazwyAlarmow[r.numer].ZmianaAlarmu = true;
            }
            break;
        case NieprzyjetaRamka::Rodzaj::Strefa:
            if (r.numer >= 1 && r.numer <= LiczbaStref) {
                k.NazwyStref[r.numer].NazwaStrefy = QString(DlugoscNazwyStrefy, QLatin1Char(' '));
                k.NazwyStref[r.numer].ZmianaStrefy = true;
            }
            break;
        case NieprzyjetaRamka::Rodzaj::NumeryZastepcze:
            // Numbers have no flag: the run's message and the journal name the frame.
            break;
        }
    }
    return k;
}

WynikNazw NadajNazwy(Lacze& lacze, Konfiguracja& k, Dialogi& dialogi, WidokNazw& widok) {
    StanLacza& S = lacze.S;
    QTimer& czasPytania = lacze.CzasPytania();
    czasPytania.stop();
    WynikNazw w;
    const auto koniec = [&](KoniecNazw jak) {
        czasPytania.start();
        w.koniec = jak;
        return w;
    };

    // A number that does not fit a byte is not sent in some other form: the user mends it first.
    if (const std::optional<QString> blad = KomunikatZlegoNumeru(k)) {
        dialogi.Komunikat(*blad);
        return koniec(KoniecNazw::ZlyNumerZastepczy);
    }
    if (S.BrakPolaczenia) {
        lacze.OtworzPort();
        czasPytania.stop();
    }
    // The last receive, whichever exchange made it, found the line silent: the user is told
    // why nothing goes out, as in every other case the run refuses.
    if (lacze.CzasMinal()) {
        dialogi.Komunikat(KomunikatBrakLacznosciNazw);
        return koniec(KoniecNazw::BrakLacznosci);
    }
    // The poll's own answer decides, not what an earlier poll left in CentralaGotowa: a central
    // that has just gone silent gets the message, not four and a half minutes of frames.
    const StanCentrali stan = PytajCentrale(lacze);
    czasPytania.stop();
    if (stan != StanCentrali::Gotowa) {
        dialogi.Komunikat(KomunikatCentralaNieGotowa, true);
        return koniec(KoniecNazw::CentralaNieGotowa);
    }

    widok.podpis(PodpisTrwaNadawanie);
    PrzebiegNazw& p = w.przebieg;
    p = PrzebiegNazw();
    S.TrybNadawania = TrybNazwyGrupIAlarmow;
    widok.maksimumPaska(MaksimumPaskaNazw);
    // Group and alarm-type names, then zone names, one frame a step; the stop button is seen
    // between two frames.
    do {
        lacze.PrzetworzZdarzenia();
        NadajDoCentrali(lacze, k, p, widok);
    } while (p.IndeksStrefy != KoniecStrefNazw && !lacze.przerwane() && !p.bladPortu);
    w.przerwano = lacze.przerwane();

    // The substitute numbers go out also after a stop: the stop ended the wait for the frame in
    // flight and is let down for them (a second press stops them too); the owner going away
    // does not wait for them.
    if (w.przerwano)
        lacze.wznowPoPrzerwaniu();
    if (!p.bladPortu && !lacze.koniec()) {
        S.TrybNadawania = TrybNumeryZastepcze;
        NadajDoCentrali(lacze, k, p, widok);
    }
    p.IndeksStrefy = 0;
    p.KrokNazw = 1;
    S.TrybNadawania = TrybBezczynny;
    widok.odswiezSiatki();
    // A run stopped by the user says so: what was not sent keeps its change flag.
    widok.podpis(w.przerwano ? PodpisPrzerwanoNadawanie : PodpisKoniecNadawania);
    if (p.bladPortu)
        p.linia = OpisLinii(lacze.port());
    const QString uwagi = KomunikatKoncaNazw(p);
    if (!uwagi.isEmpty())
        dialogi.Komunikat(uwagi + QStringLiteral("\n\nCentrala może mieć teraz tylko część nowych "
                                                 "nazw i numerów zastępczych: nadaj nazwy "
                                                 "ponownie."));
    return koniec(KoniecNazw::Zakonczone);
}

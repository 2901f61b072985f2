#include "transfer/NadajDoCentrali.h"

#include "link/Lacze.h"
#include "link/Ramki.h"
#include "model/Przeliczenia.h"

#include <array>

namespace {

// How the download of one kind of frame went.
enum class Potwierdzenie { Jest, Brak, BladPortu };

Potwierdzenie czekajNaPotwierdzenie(Lacze& lacze, quint8 rozkaz) {
    if (lacze.Odbierz(2) == WynikOdbioru::BladPortu)
        return Potwierdzenie::BladPortu;
    // The first byte is not examined; the second must repeat the command.
    return lacze.S.DrugiBajt == rozkaz ? Potwierdzenie::Jest : Potwierdzenie::Brak;
}

// A frame with an index byte whose 16 payload bytes are built one by one as they go out.
template <typename Bajt>
Potwierdzenie wyslijIndeksowana(Lacze& lacze, quint8 rozkaz, quint8 indeks, Bajt bajt) {
    StanLacza& S = lacze.S;
    S.SumaKontrolna = 0;
    lacze.DodajDoSumy(S.NrCentrali + indeks + rozkaz);
    const char naglowek[] = {char(StartRamki), char(rozkaz), char(S.NrCentrali), char(indeks)};
    if (!lacze.Wyslij(QByteArray(naglowek, 4)))
        return Potwierdzenie::BladPortu;
    for (int k = 1; k <= 16; ++k) {
        const quint8 b = bajt(k);
        lacze.PokazProcent(8);
        if (!lacze.Wyslij(QByteArray(1, char(b))))
            return Potwierdzenie::BladPortu;
        lacze.DodajDoSumy(b);
    }
    if (!lacze.Wyslij(QByteArray(1, char(S.SumaKontrolna))))
        return Potwierdzenie::BladPortu;
    return czekajNaPotwierdzenie(lacze, rozkaz);
}

Potwierdzenie wyslijBlok(Lacze& lacze, quint8 rozkaz, const quint8* bajty, int n) {
    if (!lacze.WyslijBlok(rozkaz, bajty, n))
        return Potwierdzenie::BladPortu;
    return czekajNaPotwierdzenie(lacze, rozkaz);
}

WynikNadawania wynik(Lacze& lacze, Potwierdzenie p, const QString& blad) {
    WynikNadawania w;
    w.komunikat = p == Potwierdzenie::BladPortu
                      ? blad + QStringLiteral(" - port szeregowy nie działa")
                      : blad;
    lacze.PokazStan(w.komunikat);
    return w;
}

} // namespace

WynikNadawania NadajKonfiguracje(Lacze& lacze, const Konfiguracja& k) {
    StanLacza& S = lacze.S;
    S.LicznikPostepu = 0;
    WynikNadawania w;
    auto koniec = [&](WynikNadawania wynikRuchu) {
        S.TrybNadawania = TrybBezczynny;
        S.Odebrane.clear();
        return wynikRuchu;
    };

    // General parameters, output definitions, alarm-repeating modules: one frame each.
    Potwierdzenie p = wyslijBlok(lacze, RozkazParametry, &k.ParametryOgolne[1], 13);
    if (p != Potwierdzenie::Jest)
        return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu parametrów ogólnych")));
    p = wyslijBlok(lacze, RozkazWyjscia, &k.DefinicjeWyjsc[1], 4);
    if (p != Potwierdzenie::Jest)
        return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu definicji wyjść")));
    p = wyslijBlok(lacze, RozkazModulyAlarmowe, &k.ModulyAlarmowe[1], 16);
    if (p != Potwierdzenie::Jest)
        return koniec(
            wynik(lacze, p, QStringLiteral("Błąd w nadawaniu stref powielających alarm")));

    // Line definitions: 16 frames of 16 zone records each.
    for (int i = 0; i <= 15; ++i) {
        p = wyslijIndeksowana(lacze, RozkazDefinicjeLinii, quint8(i),
                              [&](int kk) { return k.Strefy[16 * i + kk].DefinicjaLinii; });
        if (p != Potwierdzenie::Jest)
            return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu definicji linii")));
    }

    // Group membership: 32 frames of eight zone records, two bytes each (groups 1..8, 9..16);
    // only the records 1..N+1 carry their membership.
    for (int j = 0; j <= 31; ++j) {
        p = wyslijIndeksowana(lacze, RozkazGrupy, quint8(j), [&](int kk) {
            const int z = 8 * j + (kk + 1) / 2;
            return kk % 2 == 1 ? BajtGrupA(k, z) : BajtGrupB(k, z);
        });
        if (p != Potwierdzenie::Jest)
            return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu definicji grup")));
    }

    w.pomyslnie = true;
    w.komunikat = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
    lacze.PokazStan(w.komunikat);
    return koniec(w);
}

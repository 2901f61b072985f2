#include "transfer/NadajDoCentrali.h"

#include "link/Lacze.h"
#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "network/OpisLinii.h"
#include "transfer/WidokNazw.h"

#include <array>

namespace {

// How the download of one kind of frame went.
enum class Potwierdzenie { Jest, Brak, BladPortu };

Potwierdzenie czekajNaPotwierdzenie(Lacze& lacze, quint8 rozkaz) {
    const WynikOdbioru w = lacze.Odbierz(2);
    // A line that went dead during the wait is no silent central: the message says so.
    if (w == WynikOdbioru::BladPortu || (w == WynikOdbioru::CzasMinal && !lacze.port().otwarty()))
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
                      ? blad + QStringLiteral(" - %1 nie działa").arg(OpisLinii(lacze.port()))
                      : blad;
    lacze.PokazStan(w.komunikat);
    return w;
}

// How one frame of the names run went. Jest: the central took it (its answer repeats the
// command); Odmowa: it answered with another code and keeps nothing of the frame. BladPortu: the
// frame did not go out whole. Zerwana: it went out whole, and the line failed before its answer
// came: unanswered like a frame whose answer never came, and the run ends.
enum class Odpowiedz { Jest, Odmowa, Brak, BladPortu, Zerwana };

Odpowiedz czekajNaOdpowiedz(Lacze& lacze, quint8 rozkaz) {
    switch (lacze.Odbierz(2)) {
    case WynikOdbioru::Odebrano:
        return lacze.S.DrugiBajt == rozkaz ? Odpowiedz::Jest : Odpowiedz::Odmowa;
    case WynikOdbioru::CzasMinal:
        return Odpowiedz::Brak;
    case WynikOdbioru::BladPortu:
        break;
    }
    return Odpowiedz::BladPortu;
}

// Whatever is still on its way in (the second half of the poll's answer, an answer that came
// after its frame's second was up) would pass for the next frame's answer: a frame's answer is
// what comes after it.
bool oproznijWejscie(Lacze& lacze) {
    return lacze.OproznijWejscie();
}

// A name frame: 255, command, address, index, the name field of TekstNazwy, the checksum.
Odpowiedz wyslijNazwe(Lacze& lacze, quint8 rozkaz, quint8 indeks) {
    StanLacza& S = lacze.S;
    if (!oproznijWejscie(lacze))
        return Odpowiedz::BladPortu;
    S.SumaKontrolna = 0;
    lacze.DodajDoSumy(S.NrCentrali + rozkaz);
    lacze.DodajDoSumy(indeks);
    const char naglowek[] = {char(StartRamki), char(rozkaz), char(S.NrCentrali), char(indeks)};
    if (!lacze.WyslijTekst(QByteArray(naglowek, 4)))
        return Odpowiedz::BladPortu;
    const Odpowiedz o = czekajNaOdpowiedz(lacze, rozkaz);
    return o == Odpowiedz::BladPortu ? Odpowiedz::Zerwana : o;
}

// Counts a name the central did not take; false when it took it.
bool nieprzyjetaNazwa(PrzebiegNazw& p, Odpowiedz o, NieprzyjetaRamka::Rodzaj rodzaj, int numer) {
    if (o == Odpowiedz::Jest || o == Odpowiedz::BladPortu)
        return false;
    const bool odrzucona = o == Odpowiedz::Odmowa;
    (odrzucona ? p.nazwOdrzuconych : p.nazwBezOdpowiedzi)++;
    p.nieprzyjete.push_back({rodzaj, numer, odrzucona});
    return true;
}

// Mode 1: the group KrokNazw, or from step 17 on the alarm type KrokNazw - 14.
void krokGrupyLubAlarmu(Lacze& lacze, Konfiguracja& k, PrzebiegNazw& p, WidokNazw& widok) {
    const int s = p.KrokNazw;
    if (s < 1 || s > OstatniKrokNazw) {
        lacze.S.TrybNadawania = TrybNazwyStref;
        return;
    }
    const bool grupa = s <= OstatniKrokGrup;
    const int indeks = grupa ? s : s - PrzesuniecieKrokuAlarmu;
    lacze.S.TekstNazwy =
        ObetnijSpacje(grupa ? k.Grupy[indeks].NazwaGrupy : k.NazwyAlarmow[indeks].NazwaAlarmu);
    widok.pokazPasek(true);
    const Odpowiedz o =
        wyslijNazwe(lacze, grupa ? RozkazNazwaGrupy : RozkazNazwaAlarmu, quint8(indeks));
    nieprzyjetaNazwa(p,
                     o,
                     grupa ? NieprzyjetaRamka::Rodzaj::Grupa : NieprzyjetaRamka::Rodzaj::TypAlarmu,
                     indeks);
    if (o == Odpowiedz::BladPortu || o == Odpowiedz::Zerwana) {
        p.bladPortu = true;
        return;
    }
    if (o == Odpowiedz::Jest) {
        if (grupa)
            k.Grupy[indeks].ZmianaGrupy = false;
        else
            k.NazwyAlarmow[indeks].ZmianaAlarmu = false;
    }
    p.KrokNazw = s + 1;
    widok.pasek(p.KrokNazw);
    if (p.KrokNazw == OstatniKrokNazw + 1)
        lacze.S.TrybNadawania = TrybNazwyStref;
}

// Mode 2: the zone record IndeksStrefy, as the zone index one below it.
void krokStrefy(Lacze& lacze, Konfiguracja& k, PrzebiegNazw& p, WidokNazw& widok) {
    const int x = p.IndeksStrefy;
    if (x < 1 || x > OstatniaStrefaNazw) {
        p.IndeksStrefy = KoniecStrefNazw;
        return;
    }
    widok.pasek(x + OstatniKrokNazw);
    lacze.S.TekstNazwy = ObetnijSpacje(k.NazwyStref[x].NazwaStrefy);
    const Odpowiedz o = wyslijNazwe(lacze, RozkazNazwaStrefy, quint8(x - 1));
    nieprzyjetaNazwa(p, o, NieprzyjetaRamka::Rodzaj::Strefa, x);
    if (o == Odpowiedz::BladPortu || o == Odpowiedz::Zerwana) {
        p.bladPortu = true;
        return;
    }
    if (o == Odpowiedz::Jest)
        k.NazwyStref[x].ZmianaStrefy = false;
    p.IndeksStrefy = x + 1;
    // The last zone name goes out with the bar hidden.
    if (p.IndeksStrefy == OstatniaStrefaNazw)
        widok.pokazPasek(false);
}

// Mode 4: the 256 substitute numbers, 16 to a frame.
void krokNumerow(Lacze& lacze, const Konfiguracja& k, PrzebiegNazw& p, WidokNazw& widok) {
    StanLacza& S = lacze.S;
    p.IndeksStrefy = 0;
    widok.pasek(0);
    widok.pokazPasek(true);
    for (int i = 0; i < RamkiNumerowZastepczych; ++i) {
        if (!oproznijWejscie(lacze)) {
            p.bladPortu = true;
            return;
        }
        S.SumaKontrolna = 0;
        lacze.DodajDoSumy(S.NrCentrali + RozkazNumeryZastepcze);
        lacze.DodajDoSumy(i);
        const char naglowek[] = {char(StartRamki), char(RozkazNumeryZastepcze), char(S.NrCentrali),
                                 char(i)};
        if (!lacze.Wyslij(QByteArray(naglowek, 4))) {
            p.bladPortu = true;
            return;
        }
        for (int kk = 1; kk <= 16; ++kk) {
            const quint8 v = BajtNumeruZastepczego(k, 16 * i + kk);
            lacze.DodajDoSumy(v);
            if (!lacze.Wyslij(QByteArray(1, char(v)))) {
                p.bladPortu = true;
                return;
            }
        }
        if (!lacze.Wyslij(QByteArray(1, char(S.SumaKontrolna)))) {
            p.bladPortu = true;
            return;
        }
        const Odpowiedz o = czekajNaOdpowiedz(lacze, RozkazNumeryZastepcze);
        if (o != Odpowiedz::Jest) {
            // A frame that went out whole and met a failing line is unanswered too.
            const bool odrzucona = o == Odpowiedz::Odmowa;
            (odrzucona ? p.ramekNumerowOdrzuconych : p.ramekNumerowBezOdpowiedzi)++;
            p.nieprzyjete.push_back({NieprzyjetaRamka::Rodzaj::NumeryZastepcze, i, odrzucona});
        }
        if (o == Odpowiedz::BladPortu) {
            // The run ends here.
            p.bladPortu = true;
            return;
        }
        ++p.IndeksStrefy;
        widok.pasek(p.IndeksStrefy);
    }
}

} // namespace

QString OpisNieprzyjetej(const NieprzyjetaRamka& r) {
    switch (r.rodzaj) {
    case NieprzyjetaRamka::Rodzaj::Grupa:
        return QStringLiteral("grupa %1").arg(r.numer);
    case NieprzyjetaRamka::Rodzaj::TypAlarmu:
        return QStringLiteral("typ alarmu %1").arg(r.numer);
    case NieprzyjetaRamka::Rodzaj::Strefa:
        return QStringLiteral("strefa %1").arg(r.numer - 1);
    case NieprzyjetaRamka::Rodzaj::NumeryZastepcze:
        return QStringLiteral("numery zastępcze stref %1–%2").arg(16 * r.numer).arg(16 * r.numer + 15);
    }
    return {};
}

quint8 BajtNumeruZastepczego(const Konfiguracja& k, int rekord) {
    if (rekord < 1 || rekord > LiczbaStref)
        return 0;
    const int numer = k.NumeryZastepcze[rekord];
    return numer >= 0 && numer <= 255 ? quint8(numer) : quint8(rekord - 1);
}

void NadajDoCentrali(Lacze& lacze, Konfiguracja& k, PrzebiegNazw& p, WidokNazw& widok) {
    switch (lacze.S.TrybNadawania) {
    case TrybNazwyGrupIAlarmow:
        krokGrupyLubAlarmu(lacze, k, p, widok);
        break;
    case TrybNazwyStref:
        krokStrefy(lacze, k, p, widok);
        break;
    case TrybNumeryZastepcze:
        krokNumerow(lacze, k, p, widok);
        break;
    default: // the configuration download has its own entry, NadajKonfiguracje
        break;
    }
}

WynikNadawania NadajKonfiguracje(Lacze& lacze, const Konfiguracja& k) {
    StanLacza& S = lacze.S;
    S.LicznikPostepu = 0;
    WynikNadawania w;
    // Bytes still there from before (the rest of an earlier download's answers, surplus bytes)
    // would pass for the first acknowledgement; between the frames nothing is emptied.
    oproznijWejscie(lacze);
    int potwierdzonych = 0;
    auto koniec = [&](WynikNadawania wynikRuchu) {
        S.TrybNadawania = TrybBezczynny;
        S.Odebrane.clear();
        wynikRuchu.potwierdzonych = potwierdzonych;
        return wynikRuchu;
    };

    // General parameters, output definitions, alarm-repeating modules: one frame each.
    Potwierdzenie p = wyslijBlok(lacze, RozkazParametry, &k.ParametryOgolne[1], 13);
    if (p != Potwierdzenie::Jest)
        return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu parametrów ogólnych")));
    ++potwierdzonych;
    p = wyslijBlok(lacze, RozkazWyjscia, &k.DefinicjeWyjsc[1], 4);
    if (p != Potwierdzenie::Jest)
        return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu definicji wyjść")));
    ++potwierdzonych;
    p = wyslijBlok(lacze, RozkazModulyAlarmowe, &k.ModulyAlarmowe[1], 16);
    if (p != Potwierdzenie::Jest)
        return koniec(
            wynik(lacze, p, QStringLiteral("Błąd w nadawaniu stref powielających alarm")));
    ++potwierdzonych;

    // Line definitions: 16 frames of 16 zone records each.
    for (int i = 0; i <= 15; ++i) {
        p = wyslijIndeksowana(lacze, RozkazDefinicjeLinii, quint8(i),
                              [&](int kk) { return k.Strefy[16 * i + kk].DefinicjaLinii; });
        if (p != Potwierdzenie::Jest)
            return koniec(wynik(lacze, p, QStringLiteral("Błąd w nadawaniu definicji linii")));
        ++potwierdzonych;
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
        ++potwierdzonych;
    }

    w.pomyslnie = true;
    w.komunikat = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
    lacze.PokazStan(w.komunikat);
    return koniec(w);
}

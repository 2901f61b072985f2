#include "transfer/OdczytKonfiguracji.h"

#include "link/Lacze.h"
#include "link/Ramki.h"
#include "model/Daty.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "network/OpisLinii.h"


namespace {

constexpr int ProgFazyPierwszej = 3000;
// The dump streams for half a minute, a byte every 4.6 ms: it is taken a few bytes a wake, which
// adds at most this much to the quiet second that ends it.
constexpr int OdstepZbieraniaZrzutuMs = 40;

// Block lengths of the records; 0: not a record code.
int dlugoscBloku(quint8 kod) {
    switch (kod) {
    case 48: case 49: case 53: case 54: case 55: case 56: case 57: return 18;
    case 50: return 14;
    case 51: return 5;
    case 52: return 17;
    default: return 0;
    }
}

// The name in block bytes 2..17: Mazovia codes up to the first 255.
QString nazwaZBloku(const QByteArray& blok) { return NazwaZCentrali(blok.mid(1, 16)); }

// Stores one record; false when its index lies outside its array (the record is skipped).
bool zapiszRekord(Konfiguracja& k, quint8 kod, const QByteArray& blok) {
    const auto b = [&blok](int i) { return static_cast<quint8>(blok[i - 1]); };
    switch (kod) {
    case 48:
        // Zone indices 0..255 all name a record.
        k.NazwyStref[b(1) + 1].NazwaStrefy = UstawDlugosc(nazwaZBloku(blok), DlugoscNazwyStrefy);
        return true;
    case 49:
        if (b(1) < 1 || b(1) > LiczbaGrup)
            return false;
        k.Grupy[b(1)].NazwaGrupy = UstawDlugosc(nazwaZBloku(blok), DlugoscNazwyGrupy);
        return true;
    case 57:
        if (b(1) < 1 || b(1) > LiczbaAlarmow)
            return false;
        k.NazwyAlarmow[b(1)].NazwaAlarmu = nazwaZBloku(blok);
        return true;
    case 50:
        for (int i = 1; i <= 13; ++i)
            k.ParametryOgolne[i] = b(i);
        return true;
    case 51:
        for (int i = 1; i <= 4; ++i)
            k.DefinicjeWyjsc[i] = b(i);
        return true;
    case 52:
    case 56:
        for (int i = 1; i <= LiczbaModulow; ++i) {
            const quint8 adres = b(i);
            if (kod == 52)
                k.ModulyAlarmowe[i] = adres;
            else
                k.ModulyWykonawcze[i] = adres;
            if (adres < PustyModul) {
                RekordStrefy& strefa = k.Strefy[adres + 1];
                (kod == 52 ? strefa.ModulAlarmowy : strefa.ModulWykonawczy) = true;
            }
        }
        return true;
    case 53:
        if (b(1) > 15)
            return false;
        for (int i = 1; i <= 16; ++i)
            k.Strefy[16 * b(1) + i].DefinicjaLinii = b(i + 1);
        return true;
    case 54:
        if (b(1) > 31)
            return false;
        for (int p = 2; p <= 16; p += 2) {
            const int z = 8 * b(1) + p / 2;
            UstawGrupyA(k, z, b(p));
            UstawGrupyB(k, z, b(p + 1));
        }
        return true;
    case 55:
        if (b(1) > 15)
            return false;
        for (int i = 1; i <= 16; ++i)
            k.NumeryZastepcze[16 * b(1) + i] = b(i + 1);
        return true;
    default:
        return false;
    }
}

QString dataCzas(const QDateTime& teraz) {
    return DataPolska(teraz.date()) + QStringLiteral(" , ") + CzasPolski(teraz.time());
}

} // namespace

QByteArray ZbierzZrzut(Lacze& lacze, int* odebranych) {
    // Phase 1 ends at 3000 characters or at the first silent second, phase 2 at the next silent
    // second; every time-out leaves its marker in the text.
    QByteArray dane;
    int bajtow = 0;
    for (int faza = 1; faza <= 2; ++faza) {
        QByteArray roboczy;
        for (;;) {
            if (lacze.S.BuforWejsciowy.isEmpty())
                lacze.Zbieraj(OdstepZbieraniaZrzutuMs);
            const WynikOdbioru w = lacze.Odbierz(1);
            if (w == WynikOdbioru::BladPortu) {
                // The port is gone: the dump can only be short, so it is rejected.
                roboczy += ZnacznikBledu;
                break;
            }
            roboczy += lacze.S.Odebrane;
            bajtow += w == WynikOdbioru::Odebrano;
            lacze.PokazProcent(67.6);
            if (w == WynikOdbioru::CzasMinal || (faza == 1 && roboczy.size() >= ProgFazyPierwszej))
                break;
        }
        dane += roboczy;
    }
    if (odebranych)
        *odebranych = bajtow;
    return dane;
}

bool DlugoscZrzutuPrawidlowa(const QByteArray& dane) {
    return dane.size() == DlugoscZrzutuKrotkiego || dane.size() == DlugoscZrzutuDlugiego;
}

WynikParsowania ParsujZrzut(Konfiguracja& k, const QByteArray& dane) {
    WynikParsowania w;
    // Positions count from 1: the lead byte is not examined, the code follows it, then the block.
    for (qsizetype pozycja = 2; pozycja <= dane.size(); pozycja += 2) {
        const quint8 kod = static_cast<quint8>(dane[pozycja - 1]);
        const int dlugosc = dlugoscBloku(kod);
        if (dlugosc == 0)
            continue; // not a record: the request's echo, or filler
        if (pozycja + dlugosc > dane.size())
            return w; // a block cut off by the end of the data is not stored
        const QByteArray blok = dane.mid(pozycja, dlugosc);
        if (zapiszRekord(k, kod, blok)) {
            ++w.rekordy;
            w.ostatniBlok = blok;
            w.zapisane << ZapisanyRekord{kod, static_cast<quint8>(blok[0])};
        } else {
            ++w.pominiete;
        }
        pozycja += dlugosc;
        if (kod == 56) {
            w.koniecZrzutu = true;
            return w;
        }
    }
    return w;
}

WynikOdczytu OdczytajKonfiguracje(Lacze& lacze, Konfiguracja& k) {
    StanLacza& S = lacze.S;
    WynikOdczytu w;
    S.NrCentrali = 0;
    lacze.WyslijRozkaz(RozkazOdczytKonfiguracji);
    lacze.Czekaj(0);

    lacze.PokazStan(QStringLiteral("Odczyt konfiguracji z centrali KWR"));
    int odebranych = 0;
    const QByteArray dane = ZbierzZrzut(lacze, &odebranych);
    S.LicznikPostepu = 0;
    w.dlugosc = int(dane.size());
    if (!DlugoscZrzutuPrawidlowa(dane)) {
        // The collection always ends with a silent second. When the central sent anything at
        // all, that silence is no lost line: the next exchange finds out for itself.
        if (odebranych > 0 && lacze.CzasMinal())
            S.Odebrane.clear();
        // A line that went dead cut the dump short: the message says why.
        const QString przyczyna =
            lacze.port().otwarty()
                ? QString()
                : QStringLiteral(" - %1 nie działa").arg(OpisLinii(lacze.port()));
        lacze.PokazStan(QStringLiteral("Błąd w odczycie.(6765 lub 6905)") +
                        QString::number(dane.size()) + przyczyna);
        lacze.WyczyscProcent();
        return w;
    }
    lacze.PokazStan(QStringLiteral("Proszę czekać na wprowadzenie zmian. "));
    lacze.WyczyscProcent();
    lacze.PrzetworzZdarzenia();

    // The dump is accepted: only now may the flags that it rebuilds be cleared.
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].GrupaUzywana = false;
    // Every zone record's role flags, not only those of the zones in use: a flag left above N
    // would put a module the central does not have into the lists rebuilt from the flags.
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].ModulAlarmowy = false;
        k.Strefy[z].ModulWykonawczy = false;
    }
    const WynikParsowania p = ParsujZrzut(k, dane);
    // The dump came: its closing silence is no lost line. The last receive is the last block
    // stored, as when the records are fetched from the dump one by one.
    S.Odebrane = p.ostatniBlok;
    w.przyjety = true;
    w.kompletny = p.koniecZrzutu;
    w.zapisane = p.zapisane;
    if (p.koniecZrzutu) {
        lacze.PokazStan(QStringLiteral("Odczyt konfiguracji został zakończony ") +
                        dataCzas(lacze.zegar().czasLokalny()));
    } else {
        lacze.PokazStan(QStringLiteral("Odczyt niepełny: w danych z centrali brak końca "
                                       "konfiguracji"));
    }
    S.TrybNadawania = TrybBezczynny;
    return w;
}

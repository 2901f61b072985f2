#include "model/Ustawienia.h"

#include "model/Daty.h"
#include "model/Kodowanie.h"
#include "model/Pozycje.h"
#include "model/Przeliczenia.h"
#include "model/ZapisPliku.h"
#include "names/PlikNazw.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {
constexpr int LiczbaParametrow = 13;
constexpr int LiczbaWyjsc = 4;

// Takes the items of a settings file one at a time as bytes; a false answer ends the reading.
class CzytnikBajtow {
  public:
    explicit CzytnikBajtow(const QByteArray& dane) : pozycje_(dane) {}

    // Lines 1..305: the number at the start of the item, 0 when it has none.
    bool wiodacy(quint8& bajt) { return nastepny(bajt, false); }
    // Lines 306..817: the item must be a number and nothing else.
    bool liczba(quint8& bajt) { return nastepny(bajt, true); }

    int przeczytane() const { return przeczytane_; }

  private:
    bool nastepny(quint8& bajt, bool tylkoLiczba);

    CzytnikPozycji pozycje_;
    int przeczytane_ = 0;
};

bool CzytnikBajtow::nastepny(quint8& bajt, bool tylkoLiczba) {
    QByteArray pozycja;
    if (!pozycje_.nastepna(pozycja)) return false;
    double wartosc = 0;
    if (tylkoLiczba) {
        if (!LiczbaCala(pozycja, wartosc)) return false;
    } else {
        LiczbaWiodaca(pozycja, wartosc);
    }
    int calkowita = 0;
    if (!CalkowitaWZakresie(wartosc, 0, 255, calkowita)) return false;
    bajt = static_cast<quint8>(calkowita);
    ++przeczytane_;
    return true;
}

bool wczytajParametryIWyjscia(Konfiguracja& k, CzytnikBajtow& czytnik) {
    for (int i = 1; i <= LiczbaParametrow; ++i)
        if (!czytnik.wiodacy(k.ParametryOgolne[i])) return false;
    for (int o = 1; o <= LiczbaWyjsc; ++o)
        if (!czytnik.wiodacy(k.DefinicjeWyjsc[o])) return false;
    return true;
}

// The lists are what the file holds; the zones' role flags follow from them. A slot holds an
// address 0..255, so the record address + 1 always exists; 255 is an empty slot.
bool wczytajModuly(Konfiguracja& k, CzytnikBajtow& czytnik) {
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].ModulAlarmowy = false;
        k.Strefy[z].ModulWykonawczy = false;
    }
    for (int m = 1; m <= LiczbaModulow; ++m) {
        if (!czytnik.wiodacy(k.ModulyAlarmowe[m])) return false;
        if (k.ModulyAlarmowe[m] != PustyModul)
            k.Strefy[k.ModulyAlarmowe[m] + 1].ModulAlarmowy = true;
        if (!czytnik.wiodacy(k.ModulyWykonawcze[m])) return false;
        if (k.ModulyWykonawcze[m] != PustyModul)
            k.Strefy[k.ModulyWykonawcze[m] + 1].ModulWykonawczy = true;
    }
    return true;
}

bool wczytajDefinicjeLinii(Konfiguracja& k, CzytnikBajtow& czytnik) {
    for (int z = 1; z <= LiczbaStref; ++z)
        if (!czytnik.wiodacy(k.Strefy[z].DefinicjaLinii)) return false;
    return true;
}

// A group is in use exactly when some zone of the file belongs to it. A group name loaded with
// the settings has not been changed by the user, so its change flag goes too.
bool wczytajPrzynaleznosc(Konfiguracja& k, CzytnikBajtow& czytnik) {
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].GrupaUzywana = false;
        k.Grupy[g].ZmianaGrupy = false;
    }
    for (int z = 1; z <= LiczbaStref; ++z) {
        quint8 bajt = 0;
        if (!czytnik.liczba(bajt)) return false;
        k.CiagBitow = BityBajtu(bajt);
        UstawGrupyA(k, z, bajt);
        if (!czytnik.liczba(bajt)) return false;
        k.CiagBitow = BityBajtu(bajt);
        UstawGrupyB(k, z, bajt);
    }
    return true;
}

void dopiszLinie(QByteArray& plik, const QByteArray& linia) {
    plik += linia;
    plik += "\r\n";
}

void dopiszLiczbe(QByteArray& plik, int liczba) {
    dopiszLinie(plik, QByteArray::number(liczba));
}

void dopiszTekst(QByteArray& plik, const QString& tekst) {
    dopiszLinie(plik, PozycjaTekstowa(DoCp1250(tekst)));
}
} // namespace

WynikWczytaniaUstawien WczytajUstawienia(Konfiguracja& k, const QByteArray& zawartoscPliku) {
    using Krok = bool (*)(Konfiguracja&, CzytnikBajtow&);
    CzytnikBajtow czytnik(zawartoscPliku);
    // Each step runs only when the one before it read all its items.
    for (Krok krok :
         {wczytajParametryIWyjscia, wczytajModuly, wczytajDefinicjeLinii, wczytajPrzynaleznosc})
        if (!krok(k, czytnik)) break;
    WynikWczytaniaUstawien wynik;
    wynik.wczytanePozycje = czytnik.przeczytane();
    return wynik;
}

WynikWczytaniaUstawien WczytajUstawieniaZPliku(Konfiguracja& k, const QString& sciezka) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly)) {
        WynikWczytaniaUstawien wynik;
        wynik.plikOtwarty = false;
        return wynik;
    }
    return WczytajUstawienia(k, plik.readAll());
}

QString KomunikatWczytaniaUstawien(const WynikWczytaniaUstawien& wynik, const QString& sciezka) {
    if (wynik.pelny())
        return QString();
    // Nothing taken from the file: the model is as it was.
    if (!wynik.plikOtwarty || wynik.wczytanePozycje == 0)
        return QStringLiteral("Nie można odczytać pliku ustawień.\r\n") + sciezka;
    return QStringLiteral("Plik ustawień został odczytany tylko częściowo: wczytano %1 z %2 "
                          "pozycji.\r\n")
               .arg(wynik.wczytanePozycje)
               .arg(PozycjeUstawien) +
           sciezka;
}

StopkaUstawien StopkaTeraz(const QString& sciezka) {
    const QDateTime teraz = QDateTime::currentDateTime();
    return {DataPolska(teraz.date()), CzasPolski(teraz.time()), QDir::toNativeSeparators(sciezka)};
}

QByteArray ZawartoscPlikuUstawien(const Konfiguracja& k, const StopkaUstawien& stopka) {
    QByteArray plik;
    for (int i = 1; i <= LiczbaParametrow; ++i)
        dopiszLiczbe(plik, k.ParametryOgolne[i]);
    for (int o = 1; o <= LiczbaWyjsc; ++o)
        dopiszLiczbe(plik, k.DefinicjeWyjsc[o]);
    for (int m = 1; m <= LiczbaModulow; ++m) {
        dopiszLiczbe(plik, k.ModulyAlarmowe[m]);
        dopiszLiczbe(plik, k.ModulyWykonawcze[m]);
    }
    // Line definitions go out for every record, whatever N is.
    for (int z = 1; z <= LiczbaStref; ++z)
        dopiszLiczbe(plik, k.Strefy[z].DefinicjaLinii);
    for (int z = 1; z <= LiczbaStref; ++z) {
        dopiszLiczbe(plik, BajtGrupA(k, z));
        dopiszLiczbe(plik, BajtGrupB(k, z));
    }
    dopiszTekst(plik, QStringLiteral("Koniec"));
    dopiszTekst(plik, stopka.data);
    dopiszTekst(plik, stopka.czas);
    dopiszTekst(plik, stopka.sciezka);
    return plik;
}

bool ZapiszUstawienia(const Konfiguracja& k, const QString& sciezka) {
    return ZapiszPlik(sciezka, ZawartoscPlikuUstawien(k, StopkaTeraz(sciezka)));
}

QString SciezkaNazwPrzyUstawieniach(const QString& katalogProgramu) {
    return QDir(katalogProgramu).filePath(QStringLiteral("konfiguracja/nazwystref_32.naz"));
}

WynikZapisuUstawien ZapiszUstawieniaZNazwami(Konfiguracja& k, const QString& sciezka,
                                             const QString& katalogProgramu) {
    WynikZapisuUstawien wynik;
    wynik.ustawienia = ZapiszUstawienia(k, sciezka);
    if (wynik.ustawienia)
        wynik.nazwy = ZapiszPlikNazw(k, SciezkaNazwPrzyUstawieniach(katalogProgramu));
    return wynik;
}

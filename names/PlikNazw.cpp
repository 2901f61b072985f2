/*
 * Writes and reads a names file. Each zone gets one line with its address counted from 0, its
 * substitute number and its name, then one line per line name. Each group gets one "number,name"
 * line. Then come the names of alarm types 3 to 7, and last a quoted text of change flags, one 'A'
 * or 'Z' per name. Lines end in CR LF, and texts go out trimmed and in Windows-1250 through
 * PozycjaTekstowa; reading takes the items one by one from CzytnikPozycji. The flag text follows
 * the order of the records, and the miejsce functions give each name's place in it.
 */
#include "names/PlikNazw.h"

#include "model/Kodowanie.h"
#include "model/Pozycje.h"
#include "model/Teksty.h"
#include "model/ZapisPliku.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int StrefyWPliku = StrefyWPlikuNazw;
constexpr int PierwszyAlarm = 3;
constexpr int OstatniAlarm = 7;

// Places of the change flags in the text, counted from 1.
int miejsceStrefy(int z) {
    return 9 * (z - 1) + 1;
}
int miejsceLinii(int z, int linia) {
    return miejsceStrefy(z) + linia;
}
int miejsceGrupy(int g) {
    // Group 1 is at 2296, and alarm type 3 below is at 2312.
    return 2295 + g;
}
int miejsceAlarmu(int t) {
    return 2309 + t;
}

QChar znacznik(bool zmiana) {
    return QLatin1Char(zmiana ? 'A' : 'Z');
}

QByteArray tekst(const QString& nazwa) {
    // Trimmed first, so the padding that UstawDlugosc adds on reading does not reach the file.
    return PozycjaTekstowa(DoCp1250(ObetnijSpacje(nazwa)));
}

void dopiszLinie(QByteArray& plik, const QByteArray& linia) {
    plik += linia;
    plik += "\r\n";
}

void dopiszStrefe(QByteArray& plik, const Konfiguracja& k, int z) {
    const RekordNazwStrefy& r = k.NazwyStref[z];
    // The address is written one lower than the zone index and wczytajStrefe adds the 1 back, so
    // zone 1 is written as 0 and read into index 1.
    dopiszLinie(plik, QByteArray::number(z - 1) + ',' + QByteArray::number(k.NumeryZastepcze[z]) +
                          ',' + tekst(r.NazwaStrefy));
    for (int l = 1; l <= LinieStrefy; ++l)
        dopiszLinie(plik, tekst(r.NazwyLinii[l]));
}

class CzytnikNazw {
  public:
    explicit CzytnikNazw(const QByteArray& dane) : pozycje_(dane) {}
    bool pozycja(QByteArray& p) { return pozycje_.nastepna(p); }
    bool tekst(QString& t) {
        QByteArray p;
        if (!pozycje_.nastepna(p)) return false;
        t = ZCp1250(p);
        return true;
    }

  private:
    CzytnikPozycji pozycje_;
};

// An item's leading number as a whole number within [od, do_]; 0 when it has none.
bool liczbaWZakresie(const QByteArray& pozycja, double przesuniecie, int od, int do_, int& wynik) {
    double liczba = 0;
    // liczba starts at 0, so an item with no leading number is taken as 0 plus the shift.
    LiczbaWiodaca(pozycja, liczba);
    return CalkowitaWZakresie(liczba + przesuniecie, od, do_, wynik);
}

// One zone record: address, substitute number, zone name, eight line names. Each value is
// stored as soon as it is read.
bool wczytajStrefe(Konfiguracja& k, CzytnikNazw& czytnik) {
    QByteArray pozycja;
    int z = 0;
    if (!czytnik.pozycja(pozycja) || !liczbaWZakresie(pozycja, 1, 1, LiczbaStref, z)) return false;
    int numer = 0;
    // Here the number only has to fit a qint16, while the editor accepts only 0..255.
    if (!czytnik.pozycja(pozycja) || !liczbaWZakresie(pozycja, 0, -32768, 32767, numer))
        return false;
    // Values go into k as they are read, so a record that breaks off leaves the earlier values
    // changed; KwrNazwy::WczytajPlikNazw passes a copy and keeps it only when rekordyKompletne is
    // set.
    k.NumeryZastepcze[z] = static_cast<qint16>(numer);
    RekordNazwStrefy& r = k.NazwyStref[z];
    QString nazwa;
    if (!czytnik.tekst(nazwa)) return false;
    r.NazwaStrefy = UstawDlugosc(nazwa, DlugoscNazwyStrefy);
    for (int l = 1; l <= LinieStrefy; ++l) {
        if (!czytnik.tekst(nazwa)) return false;
        r.NazwyLinii[l] = UstawDlugosc(nazwa, DlugoscNazwyStrefy);
    }
    return true;
}

// A group record goes to the group of its place in the file; its number item is not used.
bool wczytajGrupe(Konfiguracja& k, CzytnikNazw& czytnik, int g) {
    QByteArray numer;
    QString nazwa;
    // The group's number item is read only to step past it.
    if (!czytnik.pozycja(numer) || !czytnik.tekst(nazwa)) return false;
    k.Grupy[g].NazwaGrupy = UstawDlugosc(nazwa, DlugoscNazwyGrupy);
    return true;
}

bool wczytajRekordy(Konfiguracja& k, CzytnikNazw& czytnik, WynikWczytaniaNazw& wynik) {
    // The counters grow only for whole records, so after a failure they tell KomunikatOdczytuNazw
    // how far the file got.
    for (int i = 1; i <= StrefyWPliku; ++i) {
        if (!wczytajStrefe(k, czytnik)) return false;
        ++wynik.strefy;
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        if (!wczytajGrupe(k, czytnik, g)) return false;
        ++wynik.grupy;
    }
    return true;
}
} // namespace

QString ZnacznikiZmianModelu(const Konfiguracja& k) {
    QString znaczniki;
    znaczniki.reserve(DlugoscZnacznikowZmian);
    for (int z = 1; z <= StrefyWPliku; ++z) {
        znaczniki += znacznik(k.NazwyStref[z].ZmianaStrefy);
        for (int l = 1; l <= LinieStrefy; ++l)
            znaczniki += znacznik(k.NazwyStref[z].ZmianaLinii[l]);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        znaczniki += znacznik(k.Grupy[g].ZmianaGrupy);
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t)
        znaczniki += znacznik(k.NazwyAlarmow[t].ZmianaAlarmu);
    return znaczniki;
}

void ZastosujZnacznikiZmian(Konfiguracja& k, const QString& znacznikiZmian) {
    const auto zmiana = [&znacznikiZmian](int miejsce) {
        // A place past the end of the text, or any character but 'A', reads as unchanged, so an
        // empty text clears every flag.
        return miejsce <= znacznikiZmian.size() && znacznikiZmian[miejsce - 1] == QLatin1Char('A');
    };
    for (int z = 1; z <= StrefyWPliku; ++z) {
        k.NazwyStref[z].ZmianaStrefy = zmiana(miejsceStrefy(z));
        for (int l = 1; l <= LinieStrefy; ++l)
            k.NazwyStref[z].ZmianaLinii[l] = zmiana(miejsceLinii(z, l));
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].ZmianaGrupy = zmiana(miejsceGrupy(g));
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t)
        k.NazwyAlarmow[t].ZmianaAlarmu = zmiana(miejsceAlarmu(t));
}

QByteArray ZawartoscPlikuNazwBezZnacznikow(const Konfiguracja& k) {
    QByteArray plik;
    for (int z = 1; z <= StrefyWPliku; ++z)
        dopiszStrefe(plik, k, z);
    for (int g = 1; g <= LiczbaGrup; ++g)
        dopiszLinie(plik, QByteArray::number(g) + ',' + tekst(k.Grupy[g].NazwaGrupy));
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t)
        dopiszLinie(plik, tekst(k.NazwyAlarmow[t].NazwaAlarmu));
    return plik;
}

QByteArray ZawartoscPlikuNazw(const Konfiguracja& k) {
    QByteArray plik = ZawartoscPlikuNazwBezZnacznikow(k);
    dopiszLinie(plik, PozycjaTekstowa(ZnacznikiZmianModelu(k).toLatin1()));
    return plik;
}

bool ZapiszPlikNazw(Konfiguracja& k, const QString& sciezka) {
    if (!ZapiszPlik(sciezka, ZawartoscPlikuNazw(k))) return false;
    // The model's stored flag text changes only once the file has been written.
    k.ZnacznikiZmian = ZnacznikiZmianModelu(k);
    return true;
}

WynikWczytaniaNazw WczytajNazwy(Konfiguracja& k, const QByteArray& zawartoscPliku) {
    CzytnikNazw czytnik(zawartoscPliku);
    WynikWczytaniaNazw wynik;
    if (!wczytajRekordy(k, czytnik, wynik))
        return wynik;
    // Set before the optional tail is read: only the zone and group records decide success.
    wynik.rekordyKompletne = true;
    // From here on a missing item is no failure: the name or the text simply stays empty.
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t) {
        // Cleared first, because czytnik.tekst leaves its target untouched when no item is left.
        k.NazwyAlarmow[t].NazwaAlarmu.clear();
        czytnik.tekst(k.NazwyAlarmow[t].NazwaAlarmu);
    }
    // A missing flag text leaves znacznikiZmian empty, which ZastosujZnacznikiZmian reads as no
    // flag set.
    czytnik.tekst(wynik.znacznikiZmian);
    k.ZnacznikiZmian = wynik.znacznikiZmian;
    return wynik;
}

WynikWczytaniaNazw WczytajNazwyZPliku(Konfiguracja& k, const QString& sciezka) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly)) {
        WynikWczytaniaNazw wynik;
        wynik.plikOtwarty = false;
        // Tells a missing file apart from one that exists but cannot be opened; the caller may
        // stay silent only on a missing file.
        wynik.brakPliku = !QFileInfo::exists(sciezka);
        return wynik;
    }
    return WczytajNazwy(k, plik.readAll());
}

QString KomunikatOdczytuNazw(const WynikWczytaniaNazw& wynik, const QString& sciezka) {
    QString tekst = QStringLiteral("Nie można odczytać pliku nazw.\r\n") + sciezka;
    // A file that opened but broke off also says how far it got, for example 3 of the zone records
    // and none of the group records.
    if (wynik.plikOtwarty)
        tekst += QStringLiteral("\r\nPlik urywa się lub jest błędny po %1 z %2 rekordów stref "
                                "i %3 z %4 rekordów grup.")
                     .arg(wynik.strefy)
                     .arg(StrefyWPliku)
                     .arg(wynik.grupy)
                     .arg(LiczbaGrup);
    return tekst + QStringLiteral("\r\nNazwy pozostały bez zmian.");
}

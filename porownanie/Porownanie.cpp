/*
 * Compares two configurations field by field. Each difference is collected as a Roznica through a
 * Zbieracz, whose helpers skip equal values and label both sides with the two configurations'
 * names. PorownajKonfiguracje runs the section comparers in a fixed order, so differences arrive
 * grouped by GrupaRoznic. LinieRoznic relies on that order to print a heading for each run of one
 * group. The file also writes those lines as UTF-8 text. It builds a model from a settings file,
 * plus its names file when present, to compare with the editor's configuration.
 */
#include "porownanie/Porownanie.h"

#include "model/Przeliczenia.h"
#include "model/Teksty.h"

#include <QFileInfo>
#include <array>

namespace {

constexpr int LiczbaKodow = 8;
constexpr int LiczbaZdarzen = 7; // event types 0..6: bits of general parameters 9 and 10
// Outputs 1..3 are compared switch by switch; outputs above this, up to LiczbaWyjsc, are compared
// as whole bytes.
constexpr int EdytowaneWyjscia = 3;
constexpr int LiczbaWyjsc = 4;
constexpr int StrefyZNazwami = StrefyWPlikuNazw; // zone records 1..255: record 256 has no names
constexpr int StrefyZDefinicjami = 255;          // addresses 0..254
// Alarm types 3..7 are the ones whose names are compared.
constexpr int PierwszyAlarm = 3;
constexpr int OstatniAlarm = 7;
constexpr int BitySensowneWyjscia = 0x07; // bits 0..2 of an output; 3..7 mean nothing

// Bit 0..7 of a byte.
bool bit(int wartosc, int numer) {
    return (wartosc >> numer) & 1;
}

QString takNie(bool stan) {
    return stan ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

QString wCudzyslowie(const QString& nazwa) {
    return QLatin1Char('"') + ObetnijSpacje(nazwa) + QLatin1Char('"');
}

class Zbieracz {
public:
    // Both names are kept to label every difference's two sides.
    Zbieracz(const QString& nazwaA, const QString& nazwaB) : nazwaA_(nazwaA), nazwaB_(nazwaB) {}

    void dodaj(GrupaRoznic grupa, const QString& cecha, const QString& a, const QString& b,
               int strefa = -1) {
        Roznica r;
        r.grupa = grupa;
        r.cecha = cecha;
        r.wartoscA = a;
        r.wartoscB = b;
        r.strefa = strefa;
        // The description reads, for example, "Kod aktywny 1: A TAK, B NIE" when the names are A
        // and B.
        r.opis = cecha + QStringLiteral(": ") + nazwaA_ + QLatin1Char(' ') + a +
                 QStringLiteral(", ") + nazwaB_ + QLatin1Char(' ') + b;
        roznice_ << r;
    }

    // A bit shown as a switch: TAK when on.
    void przelacznik(GrupaRoznic grupa, const QString& cecha, bool a, bool b, int strefa = -1) {
        // Equal states add nothing, so only real differences reach the list.
        if (a != b)
            dodaj(grupa, cecha, takNie(a), takNie(b), strefa);
    }

    // A value shown as a text; two bytes that read the same (a loud-alarm byte of 0 and of 1
    // are both no time) still differ on the line, so the bytes are shown as well.
    void wartosc(GrupaRoznic grupa, const QString& cecha, int bajtA, int bajtB, const QString& a,
                 const QString& b) {
        // The raw bytes decide whether there is a difference; the texts only decide how it is
        // shown.
        if (bajtA == bajtB)
            return;
        if (a == b)
            dodaj(grupa, cecha, a + QStringLiteral(" (bajt %1)").arg(bajtA),
                  b + QStringLiteral(" (bajt %1)").arg(bajtB));
        else
            dodaj(grupa, cecha, a, b);
    }

    void liczba(GrupaRoznic grupa, const QString& cecha, int a, int b, int strefa = -1) {
        if (a != b)
            dodaj(grupa, cecha, QString::number(a), QString::number(b), strefa);
    }

    void nazwa(const QString& cecha, const QString& a, const QString& b, int strefa = -1) {
        // Names are trimmed before comparing, so differences only in space padding are not
        // reported.
        if (ObetnijSpacje(a) != ObetnijSpacje(b))
            dodaj(GrupaRoznic::Nazwy, cecha, wCudzyslowie(a), wCudzyslowie(b), strefa);
    }

    QList<Roznica> wynik() const { return roznice_; }

private:
    QString nazwaA_;
    QString nazwaB_;
    QList<Roznica> roznice_;
};

QString czasStraznika(const Konfiguracja& k) {
    // General parameter 3 holds the hours and parameter 2 the minutes.
    return QStringLiteral("%1 godz %2 min").arg(k.ParametryOgolne[3]).arg(k.ParametryOgolne[2]);
}

QString czas(const CzasAlarmu& c) {
    return QStringLiteral("%1 min %2 s").arg(c.minuty).arg(c.sekundy);
}

QString ustawienieInne(int numer) {
    switch (numer) {
    case 0:
        return QStringLiteral("Wyświetlanie stanu linii w REZO-16");
    case 4:
        return QStringLiteral("Sygnalizacja akustyczna w centrali KWR");
    case 5:
        return QStringLiteral("Wersja z modułami szyfrowymi");
    case 6:
        return QStringLiteral("Ustawienia mają dotyczyć wszystkich stref");
    case 7:
        return QStringLiteral("Linie (L8) nie blokują grup stref");
    default:
        return QStringLiteral("Ustawienie inne, bit %1").arg(numer);
    }
}

// The state of an other-settings switch: acoustic signalling is on while its bit is clear.
bool stanUstawieniaInnego(quint8 bajt, int numer) {
    return numer == 4 ? !bit(bajt, numer) : bit(bajt, numer);
}

void parametryOgolne(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    const auto& pa = a.ParametryOgolne;
    const auto& pb = b.ParametryOgolne;
    const auto g = GrupaRoznic::ParametryOgolne;
    // Top to bottom as the general panel shows them: the visible switches, the counts, the
    // times, the all-zones switch below them, and last the bits that have no switch.
    for (int numer : {0, 4, 5, 7})
        z.przelacznik(g, ustawienieInne(numer), stanUstawieniaInnego(pa[1], numer),
                      stanUstawieniaInnego(pb[1], numer));
    z.liczba(g, QStringLiteral("Ilość alarmów przyjmowanych ze strefy"), pa[11], pb[11]);
    z.liczba(g, QStringLiteral("Liczba modułów strefowych"), pa[8], pb[8]);
    z.liczba(g, QStringLiteral("Ilość modułów informacyjnych"), pa[13], pb[13]);
    // The guard time spans two bytes but is reported as one row when either byte differs.
    if (pa[2] != pb[2] || pa[3] != pb[3])
        z.dodaj(g, QStringLiteral("Czas kontroli strażnika"), czasStraznika(a), czasStraznika(b));
    z.wartosc(g, QStringLiteral("Czas alarmu głośnego"), pa[6], pb[6],
              czas(CzasAlarmuGlosnego(pa[6])), czas(CzasAlarmuGlosnego(pb[6])));
    z.wartosc(g, QStringLiteral("Czas alarmu dyskretnego"), pa[7], pb[7],
              czas(CzasAlarmuDyskretnego(pa[7])), czas(CzasAlarmuDyskretnego(pb[7])));
    for (int numer : {6, 1, 2, 3})
        z.przelacznik(g, ustawienieInne(numer), stanUstawieniaInnego(pa[1], numer),
                      stanUstawieniaInnego(pb[1], numer));
}

void kody(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    const struct {
        int parametr;
        QString wiersz;
    } wiersze[] = {
        {4, QStringLiteral("Kod aktywny")},
        {5, QStringLiteral("Kod blokady")},
        {12, QStringLiteral("Kod awarii")},
    };
    // Each of parameters 4, 5 and 12 holds codes 1..8 in bits 0..7, so code k is bit k-1.
    for (const auto& w : wiersze)
        for (int kod = 1; kod <= LiczbaKodow; ++kod)
            z.przelacznik(GrupaRoznic::Kody, w.wiersz + QStringLiteral(" %1").arg(kod),
                          bit(a.ParametryOgolne[w.parametr], kod - 1),
                          bit(b.ParametryOgolne[w.parametr], kod - 1));
}

void wyjscia(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    const auto g = GrupaRoznic::Wyjscia;
    const QString wiersze[] = {
        QStringLiteral("Wyjście modulowane 1Hz"),
        QStringLiteral("Aktywne w czasie alarmu dyskretnego"),
        QStringLiteral("Aktywne w czasie alarmu czasowego"),
    };
    // The steady-alarm switch is only the inverse of the timed-alarm bit: not compared twice.
    for (int o = 1; o <= EdytowaneWyjscia; ++o) {
        const quint8 wa = a.DefinicjeWyjsc[o];
        const quint8 wb = b.DefinicjeWyjsc[o];
        const QString wy = QStringLiteral("Wy%1, ").arg(o);
        for (int numer = 0; numer < 3; ++numer)
            z.przelacznik(g, wy + wiersze[numer], bit(wa, numer), bit(wb, numer));
        // Masking off bits 0..2 reports the meaningless high bits once, as whole bytes, only when
        // they differ.
        if ((wa & ~BitySensowneWyjscia) != (wb & ~BitySensowneWyjscia))
            z.dodaj(g, wy + QStringLiteral("bity 3..7"), QStringLiteral("bajt %1").arg(wa),
                    QStringLiteral("bajt %1").arg(wb));
    }
    // The editor has no switches for output 4: it is carried as a whole byte.
    for (int o = EdytowaneWyjscia + 1; o <= LiczbaWyjsc; ++o)
        if (a.DefinicjeWyjsc[o] != b.DefinicjeWyjsc[o])
            z.dodaj(g, QStringLiteral("Wy%1").arg(o),
                    QStringLiteral("bajt %1").arg(a.DefinicjeWyjsc[o]),
                    QStringLiteral("bajt %1").arg(b.DefinicjeWyjsc[o]));
}

void typyZdarzen(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    const QString zdarzenia[LiczbaZdarzen] = {
        QStringLiteral("STR (kontrola strażnika)"),
        QStringLiteral("WŁ (włamanie)"),
        QStringLiteral("LEK (pomoc lekarska)"),
        QStringLiteral("POŻ (pożar)"),
        QStringLiteral("ZAS (zasilanie)"),
        QStringLiteral("NAP (napad)"),
        QStringLiteral("SAB (sabotaż)"),
    };
    const struct {
        int parametr;
        QString wiersz;
    } wiersze[] = {{10, QStringLiteral("Alarm głośny")}, {9, QStringLiteral("Alarm dyskretny")}};
    // Loud alarm, from parameter 10, is listed before discreet alarm, from parameter 9.
    for (const auto& w : wiersze) {
        const quint8 ba = a.ParametryOgolne[w.parametr];
        const quint8 bb = b.ParametryOgolne[w.parametr];
        for (int e = 0; e < LiczbaZdarzen; ++e)
            z.przelacznik(GrupaRoznic::TypyZdarzen, w.wiersz + QStringLiteral(", ") + zdarzenia[e],
                          bit(ba, e), bit(bb, e));
        // Bit 7 stands for no event, but it travels to the central like the others.
        z.przelacznik(GrupaRoznic::TypyZdarzen, w.wiersz + QStringLiteral(", bit 7"), bit(ba, 7),
                      bit(bb, 7));
    }
}

// The zones a module list names; its order and its empty slots do not matter.
std::array<bool, PustyModul> zbiorModulow(const std::array<quint8, LiczbaModulow + 1>& lista) {
    // Slot 0 of the list is never read. Any value at or above PustyModul counts as an empty slot
    // and adds no zone.
    std::array<bool, PustyModul> zbior{};
    for (int m = 1; m <= LiczbaModulow; ++m)
        if (lista[m] < PustyModul)
            zbior[lista[m]] = true;
    return zbior;
}

QString jestBrak(bool jest) {
    return jest ? QStringLiteral("jest") : QStringLiteral("brak");
}

void modulySpecjalne(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    const struct {
        // A pointer to member lets one loop compare both module lists.
        const std::array<quint8, LiczbaModulow + 1> Konfiguracja::*lista;
        QString rodzaj;
    } rodzaje[] = {
        {&Konfiguracja::ModulyAlarmowe, QStringLiteral("Moduł alarmowy")},
        {&Konfiguracja::ModulyWykonawcze, QStringLiteral("Moduł wykonawczy")},
    };
    for (const auto& r : rodzaje) {
        const auto za = zbiorModulow(a.*r.lista);
        const auto zb = zbiorModulow(b.*r.lista);
        // Each zone address present in one list but not the other is reported with that address as
        // its zone.
        for (int adres = 0; adres < PustyModul; ++adres)
            if (za[adres] != zb[adres])
                z.dodaj(GrupaRoznic::ModulySpecjalne,
                        r.rodzaj + QStringLiteral(" w strefie %1").arg(adres), jestBrak(za[adres]),
                        jestBrak(zb[adres]), adres);
    }
}

QString linia(int numer) {
    // Line 1 has no switch in the editor and so no caption.
    const QString podpisy[LinieStrefy] = {
        QStringLiteral("linia 1"),          QStringLiteral("Kody współzależne"),
        QStringLiteral("3-Pomoc lekarska"), QStringLiteral("4-Linia pożarowa"),
        QStringLiteral("5-Stan zasilania"), QStringLiteral("6-Linia napadowa"),
        QStringLiteral("7-Linia sabotażu"), QStringLiteral("8-Lina blikady"),
    };
    return podpisy[numer];
}

void definicjeLinii(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    // Record r describes zone address r-1, so records 1..255 cover addresses 0..254.
    for (int rekord = 1; rekord <= StrefyZDefinicjami; ++rekord) {
        const quint8 da = a.Strefy[rekord].DefinicjaLinii;
        const quint8 db = b.Strefy[rekord].DefinicjaLinii;
        const int adres = rekord - 1;
        for (int numer = 0; numer < LinieStrefy; ++numer)
            z.przelacznik(GrupaRoznic::DefinicjeLinii,
                          QStringLiteral("Strefa %1, ").arg(adres) + linia(numer), bit(da, numer),
                          bit(db, numer), adres);
    }
}

// Membership in group g (1..16) as the central receives it: from the packed bytes, where the
// zones above N+1 belong to no group.
bool nalezy(const Konfiguracja& k, int rekord, int g) {
    // Groups 1..8 come from BajtGrupA and 9..16 from BajtGrupB. Group 10, for example, is bit 1 of
    // the B byte.
    return g <= 8 ? bit(BajtGrupA(k, rekord), g - 1) : bit(BajtGrupB(k, rekord), g - 9);
}

void grupy(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    // The outer loop runs over groups, so these differences are ordered by group first, then by
    // zone.
    for (int g = 1; g <= LiczbaGrup; ++g)
        for (int rekord = 1; rekord <= LiczbaStref; ++rekord) {
            const bool na = nalezy(a, rekord, g);
            const bool nb = nalezy(b, rekord, g);
            if (na == nb)
                continue;
            const auto opis = [](bool czlonek) {
                return czlonek ? QStringLiteral("należy") : QStringLiteral("nie należy");
            };
            z.dodaj(GrupaRoznic::Grupy,
                    QStringLiteral("Grupa %1, strefa %2").arg(g).arg(rekord - 1), opis(na),
                    opis(nb), rekord - 1);
        }
}

void numeryZastepcze(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    for (int rekord = 1; rekord <= LiczbaStref; ++rekord)
        z.liczba(GrupaRoznic::NumeryZastepcze,
                 QStringLiteral("Numer zastępczy strefy %1").arg(rekord - 1),
                 a.NumeryZastepcze[rekord], b.NumeryZastepcze[rekord], rekord - 1);
}

void nazwy(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b) {
    // Zone name records are indexed from 1 and reported by address, as with line definitions. Line
    // names are indexed 1..LinieStrefy.
    for (int rekord = 1; rekord <= StrefyZNazwami; ++rekord) {
        const RekordNazwStrefy& na = a.NazwyStref[rekord];
        const RekordNazwStrefy& nb = b.NazwyStref[rekord];
        const int adres = rekord - 1;
        z.nazwa(QStringLiteral("Nazwa strefy %1").arg(adres), na.NazwaStrefy, nb.NazwaStrefy,
                adres);
        for (int l = 1; l <= LinieStrefy; ++l)
            z.nazwa(QStringLiteral("Nazwa linii %1 strefy %2").arg(l).arg(adres), na.NazwyLinii[l],
                    nb.NazwyLinii[l], adres);
    }
    // Group names carry no zone, so they take the default of -1.
    for (int g = 1; g <= LiczbaGrup; ++g)
        z.nazwa(QStringLiteral("Nazwa grupy %1").arg(g), a.Grupy[g].NazwaGrupy,
                b.Grupy[g].NazwaGrupy);
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t)
        z.nazwa(QStringLiteral("Nazwa typu alarmu %1").arg(t), a.NazwyAlarmow[t].NazwaAlarmu,
                b.NazwyAlarmow[t].NazwaAlarmu);
}

} // namespace

QString TytulGrupyRoznic(GrupaRoznic grupa) {
    switch (grupa) {
    case GrupaRoznic::ParametryOgolne:
        return QStringLiteral("Parametry ogólne");
    case GrupaRoznic::Kody:
        return QStringLiteral("Kody");
    case GrupaRoznic::Wyjscia:
        return QStringLiteral("Wyjścia");
    case GrupaRoznic::TypyZdarzen:
        return QStringLiteral("Typy zdarzeń");
    case GrupaRoznic::ModulySpecjalne:
        return QStringLiteral("Moduły specjalne");
    case GrupaRoznic::DefinicjeLinii:
        return QStringLiteral("Definicje linii");
    case GrupaRoznic::Grupy:
        return QStringLiteral("Grupy");
    case GrupaRoznic::NumeryZastepcze:
        return QStringLiteral("Numery zastępcze");
    case GrupaRoznic::Nazwy:
        return QStringLiteral("Nazwy");
    }
    // Reached only for a value outside the enum's listed cases, which gets an empty title.
    return {};
}

QList<Roznica> PorownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b,
                                    const QString& nazwaA, const QString& nazwaB) {
    Zbieracz z(nazwaA, nazwaB);
    // This order fixes the order of the groups in the result, and so the order of headings in
    // LinieRoznic.
    parametryOgolne(z, a, b);
    kody(z, a, b);
    wyjscia(z, a, b);
    typyZdarzen(z, a, b);
    modulySpecjalne(z, a, b);
    definicjeLinii(z, a, b);
    grupy(z, a, b);
    numeryZastepcze(z, a, b);
    nazwy(z, a, b);
    return z.wynik();
}

QString TakieSameKonfiguracje() {
    return QStringLiteral("Konfiguracje są takie same.");
}

QStringList LinieRoznic(const QList<Roznica>& roznice) {
    // No differences gives a single sentence saying the configurations are the same.
    if (roznice.isEmpty())
        return {TakieSameKonfiguracje()};
    QStringList linie;
    std::optional<GrupaRoznic> biezaca;
    for (const Roznica& r : roznice) {
        // The optional starts empty, so the first difference always opens a heading. A group that
        // appeared earlier and comes back would get a second heading.
        if (biezaca != r.grupa) {
            linie << TytulGrupyRoznic(r.grupa);
            biezaca = r.grupa;
        }
        linie << QStringLiteral("  ") + r.opis;
    }
    return linie;
}

QByteArray TekstRoznic(const QStringList& linie) {
    QByteArray tekst;
    for (const QString& l : linie)
        tekst += l.toUtf8() + '\n';
    return tekst;
}

QString SciezkaNazwDoUstawien(const QString& sciezkaUstawien) {
    const QFileInfo plik(sciezkaUstawien);
    QString podstawa = sciezkaUstawien;
    // The extension is matched in any case and chop(4) removes ".kwr". So "x/B.KWR" gives
    // "x/B.naz", while "x/b.dat" gives "x/b.dat.naz".
    if (plik.suffix().compare(QLatin1String("kwr"), Qt::CaseInsensitive) == 0)
        podstawa.chop(4);
    return podstawa + QStringLiteral(".naz");
}

ModelZPliku ModelDoPorownaniaZPlikiem(const Konfiguracja& edytor, const QString& sciezkaUstawien) {
    // m.konfiguracja starts from the editor's configuration, and the settings file is then read
    // into it.
    ModelZPliku m{edytor, {}, SciezkaNazwDoUstawien(sciezkaUstawien), std::nullopt};
    m.ustawienia = WczytajUstawieniaZPliku(m.konfiguracja, sciezkaUstawien);
    // The names file is read only when it exists as a file; otherwise nazwy stays nullopt.
    if (QFileInfo(m.sciezkaNazw).isFile())
        m.nazwy = WczytajNazwyZPliku(m.konfiguracja, m.sciezkaNazw);
    return m;
}

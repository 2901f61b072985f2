/*
 * Compares two alarm-central configurations part by part and turns the outcome into list lines, a
 * journal sentence and a short summary. PorownajKonfiguracje hands one Zbieracz to nine part
 * functions in a fixed order; each adds only its own group and skips whatever the ZakresPorownania
 * leaves out. DrugaStrona changes the range of zones compared, how names are matched, and which
 * differences go to the not-sent list rather than to the differences. ModelDoPorownaniaZPlikiem
 * reads a settings file and the names file beside it over the editor's configuration and derives
 * the scope from how far each file was read, with not-compared sentences from NiePorownano;
 * PorownajZModelemZPliku then compares against that model.
 */
#include "compare/Porownanie.h"

#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <memory>

namespace {

// Codes 1..8 are bits 0..7 of each code parameter.
constexpr int LiczbaKodow = 8;
constexpr int LiczbaZdarzen = 7; // event types 0..6: bits of general parameters 9 and 10
// Outputs 1..3 are compared switch by switch; those from 4 up to LiczbaWyjsc are compared as whole
// bytes.
constexpr int EdytowaneWyjscia = 3;
constexpr int LiczbaWyjsc = 4;
constexpr int StrefyZNazwami = StrefyWPlikuNazw; // zone records 1..255: record 256 has no names
constexpr int StrefyZDefinicjami = 255;          // addresses 0..254
constexpr int StrefyCentrali = 255;              // address 255 marks an empty slot: no zone
constexpr int StrefaBezNazwyWCentrali = 255;     // zone 254: the names run stops before it
constexpr int PierwszyAlarm = 3;
constexpr int OstatniAlarm = 7;
constexpr int BitySensowneWyjscia = 0x07; // bits 0..2 of an output; 3..7 mean nothing

// Bit 0..7 of a byte.
bool bit(int wartosc, int numer) {
    // numer is expected in 0..7; the result is 0 or 1, taken as a bool.
    return (wartosc >> numer) & 1;
}

QString takNie(bool stan) {
    return stan ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

QString wCudzyslowie(const QString& nazwa) {
    return QLatin1Char('"') + ObetnijSpacje(nazwa) + QLatin1Char('"');
}

// Collects the differences of one comparison; the two names label the sides in every description,
// and strona decides how names are matched and which zones count.
class Zbieracz {
public:
    Zbieracz(const QString& nazwaA, const QString& nazwaB, DrugaStrona strona)
        : nazwaA_(nazwaA), nazwaB_(nazwaB), strona_(strona) {}

    DrugaStrona strona() const { return strona_; }
    bool centrala() const { return strona_ == DrugaStrona::Centrala; }
    // What is added from now on goes to the differences no download can clear, or back.
    void nieWysylane(bool tak) { nieWysylane_ = tak; }

    void dodaj(GrupaRoznic grupa, const QString& cecha, const QString& a, const QString& b,
               int strefa = -1) {
        Roznica r;
        r.grupa = grupa;
        r.cecha = cecha;
        r.wartoscA = a;
        r.wartoscB = b;
        r.strefa = strefa;
        // Example: cecha "Kod aktywny 3", sides "edytor" and "centrala", values TAK and NIE give
        // "Kod aktywny 3: edytor TAK, centrala NIE". The list is chosen by the flag at the time of
        // the call, so a caller that sets nieWysylane must clear it again.
        r.opis = cecha + QStringLiteral(": ") + nazwaA_ + QLatin1Char(' ') + a +
                 QStringLiteral(", ") + nazwaB_ + QLatin1Char(' ') + b;
        (nieWysylane_ ? wynik_.nieWysylane : wynik_.roznice) << r;
    }

    // A bit shown as a switch: TAK when on.
    void przelacznik(GrupaRoznic grupa, const QString& cecha, bool a, bool b, int strefa = -1) {
        if (a != b)
            dodaj(grupa, cecha, takNie(a), takNie(b), strefa);
    }

    // A value shown as a text; two bytes that read the same (a loud-alarm byte of 0 and of 1
    // are both no time) still differ on the line, so the bytes are shown as well.
    void wartosc(GrupaRoznic grupa, const QString& cecha, int bajtA, int bajtB, const QString& a,
                 const QString& b) {
        // Equal bytes never make a difference, even where each side would show the same text.
        if (bajtA == bajtB)
            return;
        // Example: loud-alarm bytes 0 and 1 both read as the same time, so the line becomes "...
        // (bajt 0), ... (bajt 1)".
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

    // The first side's name against the second's; with the central, in the form the central
    // keeps it, though shown whole.
    void nazwa(const QString& cecha, const QString& a, const QString& b, int strefa = -1) {
        // With the central, only the part of the first name that survives NazwaWCentrali (cut to
        // DlugoscPolaNazwy) is compared, so a longer name does not count as a difference; the
        // description still shows both names whole.
        const QString porownywana = centrala() ? NazwaWCentrali(a) : ObetnijSpacje(a);
        if (porownywana != ObetnijSpacje(b))
            dodaj(GrupaRoznic::Nazwy, cecha, wCudzyslowie(a), wCudzyslowie(b), strefa);
    }

    WynikPorownania wynik() const { return wynik_; }

private:
    QString nazwaA_;
    QString nazwaB_;
    DrugaStrona strona_;
    bool nieWysylane_ = false;
    WynikPorownania wynik_;
};

QString czasStraznika(const Konfiguracja& k) {
    // Parameter 3 gives the hours and parameter 2 the minutes: bytes 1 and 30 read "1 godz 30
    // min".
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
    // Example: with bit 4 set, acoustic signalling reads NIE; with it clear, TAK.
    return numer == 4 ? !bit(bajt, numer) : bit(bajt, numer);
}

void parametryOgolne(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
                     const ZakresPorownania& zakres) {
    if (!zakres.parametryOgolne)
        return;
    const auto& pa = a.ParametryOgolne;
    const auto& pb = b.ParametryOgolne;
    const auto g = GrupaRoznic::ParametryOgolne;
    // Top to bottom as the general panel shows them: the visible switches, the counts, the
    // times, the all-zones switch below them, and last the bits that have no switch.
    for (int numer : {0, 4, 5, 7})
        z.przelacznik(g, ustawienieInne(numer), stanUstawieniaInnego(pa[1], numer),
                      stanUstawieniaInnego(pb[1], numer));
    // Parameters 11, 8 and 13 are plain counts and are compared as numbers.
    z.liczba(g, QStringLiteral("Ilość alarmów przyjmowanych ze strefy"), pa[11], pb[11]);
    z.liczba(g, QStringLiteral("Liczba modułów strefowych"), pa[8], pb[8]);
    z.liczba(g, QStringLiteral("Ilość modułów informacyjnych"), pa[13], pb[13]);
    // The guard time spans two bytes; a change in either gives one difference showing both sides'
    // whole times.
    if (pa[2] != pb[2] || pa[3] != pb[3])
        z.dodaj(g, QStringLiteral("Czas kontroli strażnika"), czasStraznika(a), czasStraznika(b));
    // Bytes 6 and 7 go through CzasAlarmuGlosnego and CzasAlarmuDyskretnego, and wartosc adds the
    // raw bytes when the two times read alike.
    z.wartosc(g, QStringLiteral("Czas alarmu głośnego"), pa[6], pb[6],
              czas(CzasAlarmuGlosnego(pa[6])), czas(CzasAlarmuGlosnego(pb[6])));
    z.wartosc(g, QStringLiteral("Czas alarmu dyskretnego"), pa[7], pb[7],
              czas(CzasAlarmuDyskretnego(pa[7])), czas(CzasAlarmuDyskretnego(pb[7])));
    // Bit 6 is the all-zones switch; bits 1, 2 and 3 follow it, as the panel's order puts them
    // last.
    for (int numer : {6, 1, 2, 3})
        z.przelacznik(g, ustawienieInne(numer), stanUstawieniaInnego(pa[1], numer),
                      stanUstawieniaInnego(pb[1], numer));
}

// Codes live in the general parameters, so they follow that part's scope: parameter 4 holds the
// active codes, 5 the lock codes, 12 the failure codes.
void kody(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
          const ZakresPorownania& zakres) {
    if (!zakres.parametryOgolne)
        return;
    const struct {
        int parametr;
        QString wiersz;
    } wiersze[] = {
        {4, QStringLiteral("Kod aktywny")},
        {5, QStringLiteral("Kod blokady")},
        {12, QStringLiteral("Kod awarii")},
    };
    // Each parameter gives up to eight rows, one for each of its bits; up to 24 rows in all.
    for (const auto& w : wiersze)
        for (int kod = 1; kod <= LiczbaKodow; ++kod)
            z.przelacznik(GrupaRoznic::Kody, w.wiersz + QStringLiteral(" %1").arg(kod),
                          bit(a.ParametryOgolne[w.parametr], kod - 1),
                          bit(b.ParametryOgolne[w.parametr], kod - 1));
}

void wyjscia(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
             const ZakresPorownania& zakres) {
    if (!zakres.wyjscia)
        return;
    const auto g = GrupaRoznic::Wyjscia;
    const QString wiersze[] = {
        QStringLiteral("Wyjście modulowane 1Hz"),
        QStringLiteral("Aktywne w czasie alarmu dyskretnego"),
        QStringLiteral("Aktywne w czasie alarmu czasowego"),
    };
    // The steady-alarm switch is only the inverse of the timed-alarm bit: not compared twice.
    for (int o = 1; o <= EdytowaneWyjscia; ++o) {
        // Outputs are indexed from 1, as the captions "Wy1".."Wy3" show.
        const quint8 wa = a.DefinicjeWyjsc[o];
        const quint8 wb = b.DefinicjeWyjsc[o];
        const QString wy = QStringLiteral("Wy%1, ").arg(o);
        for (int numer = 0; numer < 3; ++numer)
            z.przelacznik(g, wy + wiersze[numer], bit(wa, numer), bit(wb, numer));
        // Bits 0..2 have their own rows, so only the remaining bits are compared here, as one row
        // with the whole bytes. Example: bytes 9 and 1 share bits 0..2 but differ in bit 3, giving
        // "bity 3..7" with "bajt 9" and "bajt 1".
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

// Parameter 10 holds the loud alarm's events and parameter 9 the discrete one's; bit e stands for
// event e of zdarzenia.
void typyZdarzen(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
                 const ZakresPorownania& zakres) {
    if (!zakres.parametryOgolne)
        return;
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
    // Loud alarm first, then discrete, each with its seven events and then bit 7.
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
    // Indexed by zone address; slots 1..LiczbaModulow are read, values from PustyModul up count as
    // empty slots, and a zone listed twice counts once.
    std::array<bool, PustyModul> zbior{};
    for (int m = 1; m <= LiczbaModulow; ++m)
        if (lista[m] < PustyModul)
            zbior[lista[m]] = true;
    return zbior;
}

QString jestBrak(bool jest) {
    return jest ? QStringLiteral("jest") : QStringLiteral("brak");
}

void modulySpecjalne(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
                     const ZakresPorownania& zakres) {
    const struct {
        // A pointer to member lets both module lists share one loop.
        const std::array<quint8, LiczbaModulow + 1> Konfiguracja::*lista;
        QString rodzaj;
        bool porownywany;
        bool wysylany; // the download carries the alarm-repeating list only
    } rodzaje[] = {
        {&Konfiguracja::ModulyAlarmowe, QStringLiteral("Moduł alarmowy"), zakres.modulyAlarmowe,
         true},
        {&Konfiguracja::ModulyWykonawcze, QStringLiteral("Moduł wykonawczy"),
         zakres.modulyWykonawcze, false},
    };
    for (const auto& r : rodzaje) {
        if (!r.porownywany)
            continue;
        // With the central, a list the download does not carry goes to the not-sent list; with a
        // file every difference is an ordinary one.
        z.nieWysylane(z.centrala() && !r.wysylany);
        const auto za = zbiorModulow(a.*r.lista);
        const auto zb = zbiorModulow(b.*r.lista);
        for (int adres = 0; adres < PustyModul; ++adres)
            if (za[adres] != zb[adres])
                z.dodaj(GrupaRoznic::ModulySpecjalne,
                        r.rodzaj + QStringLiteral(" w strefie %1").arg(adres), jestBrak(za[adres]),
                        jestBrak(zb[adres]), adres);
    }
    // Cleared so that the groups added after this one go to the differences.
    z.nieWysylane(false);
}

QString linia(int numer) {
    // Line 1 has no switch in the editor and so no caption.
    const QString podpisy[LinieStrefy] = {
        QStringLiteral("linia 1"),          QStringLiteral("Kody współzależne"),
        QStringLiteral("3-Pomoc lekarska"), QStringLiteral("4-Linia pożarowa"),
        QStringLiteral("5-Stan zasilania"), QStringLiteral("6-Linia napadowa"),
        QStringLiteral("7-Linia sabotażu"), QStringLiteral("8-Lina blikady"),
    };
    // numer runs 0..LinieStrefy-1 and is the bit of the line-definition byte; caption 0 is the
    // line with no switch.
    return podpisy[numer];
}

void definicjeLinii(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
                    const ZakresPorownania& zakres) {
    // Record r holds zone address r-1, so record 1 is shown as "Strefa 0"; records above
    // StrefyZDefinicjami are not compared here.
    for (int rekord = 1; rekord <= StrefyZDefinicjami; ++rekord) {
        if (!zakres.definicjeLinii[rekord])
            continue;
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
    // Example: g = 10 reads bit 1 of BajtGrupB; g = 3 reads bit 2 of BajtGrupA.
    return g <= 8 ? bit(BajtGrupA(k, rekord), g - 1) : bit(BajtGrupB(k, rekord), g - 9);
}

// The zone records compared with that side: with the central, address 255 is no zone.
int ostatniaStrefa(const Zbieracz& z) {
    // With a file, every record up to LiczbaStref is compared.
    return z.centrala() ? StrefyCentrali : LiczbaStref;
}

void grupy(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
           const ZakresPorownania& zakres) {
    // Groups form the outer loop, so differences come ordered by group first and by zone within
    // it.
    for (int g = 1; g <= LiczbaGrup; ++g)
        for (int rekord = 1; rekord <= ostatniaStrefa(z); ++rekord) {
            if (!zakres.grupyStref[rekord])
                continue;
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

void numeryZastepcze(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
                     const ZakresPorownania& zakres) {
    // The record's number is compared only where the scope keeps it; the zone shown is the record
    // minus one.
    for (int rekord = 1; rekord <= ostatniaStrefa(z); ++rekord)
        if (zakres.numeryZastepcze[rekord])
            z.liczba(GrupaRoznic::NumeryZastepcze,
                     QStringLiteral("Numer zastępczy strefy %1").arg(rekord - 1),
                     a.NumeryZastepcze[rekord], b.NumeryZastepcze[rekord], rekord - 1);
}

void nazwy(Zbieracz& z, const Konfiguracja& a, const Konfiguracja& b,
           const ZakresPorownania& zakres) {
    // Line names go to the terminal only: the central never holds them.
    const bool linie = !z.centrala();
    // Names run through the StrefyZNazwami records only, whatever the side.
    for (int rekord = 1; rekord <= StrefyZNazwami; ++rekord) {
        const RekordNazwStrefy& na = a.NazwyStref[rekord];
        const RekordNazwStrefy& nb = b.NazwyStref[rekord];
        const int adres = rekord - 1;
        if (zakres.nazwyStref[rekord]) {
            // The central keeps no name for record 255, so with the central a difference there
            // goes to the not-sent list; the flag is cleared straight after.
            z.nieWysylane(z.centrala() && rekord == StrefaBezNazwyWCentrali);
            z.nazwa(QStringLiteral("Nazwa strefy %1").arg(adres), na.NazwaStrefy, nb.NazwaStrefy,
                    adres);
            z.nieWysylane(false);
        }
        // All LinieStrefy line names of a record share one scope entry.
        if (linie && zakres.nazwyLinii[rekord])
            for (int l = 1; l <= LinieStrefy; ++l)
                z.nazwa(QStringLiteral("Nazwa linii %1 strefy %2").arg(l).arg(adres),
                        na.NazwyLinii[l], nb.NazwyLinii[l], adres);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        if (zakres.nazwyGrup[g])
            z.nazwa(QStringLiteral("Nazwa grupy %1").arg(g), a.Grupy[g].NazwaGrupy,
                    b.Grupy[g].NazwaGrupy);
    // Only alarm types 3..7 have names to compare.
    for (int t = PierwszyAlarm; t <= OstatniAlarm; ++t)
        if (zakres.nazwyAlarmow[t])
            z.nazwa(QStringLiteral("Nazwa typu alarmu %1").arg(t), a.NazwyAlarmow[t].NazwaAlarmu,
                    b.NazwyAlarmow[t].NazwaAlarmu);
}

// Indices a..b of the missing ones, as "3, 7–20, 249–254"; each index shown as pokaz gives it.
QString przedzialy(const QList<int>& brak, int przesuniecie) {
    QStringList czesci;
    // Expects brak sorted ascending; each pass takes one run of consecutive indices. Example: {2,
    // 6, 7, 8, 19} with przesuniecie -1 gives "1, 5–7, 18".
    for (qsizetype i = 0; i < brak.size();) {
        qsizetype j = i;
        while (j + 1 < brak.size() && brak[j + 1] == brak[j] + 1)
            ++j;
        const int od = brak[i] + przesuniecie;
        const int do_ = brak[j] + przesuniecie;
        czesci << (od == do_ ? QString::number(od) : QStringLiteral("%1\u2013%2").arg(od).arg(do_));
        i = j + 1;
    }
    return czesci.join(QStringLiteral(", "));
}

// "nazw stref" for all of them, "nazw stref 249–254" for some; empty for none.
template <size_t N>
QString czescTablicy(const QString& nazwa, const QString& czego, const std::array<bool, N>& przed,
                     const std::array<bool, N>& po, int od, int do_, int przesuniecie) {
    // Counts the indices od..do_ that the earlier scope kept and lists those the new one drops; an
    // index the earlier scope already dropped is neither counted nor listed.
    QList<int> brak;
    int wszystkie = 0;
    for (int i = od; i <= do_; ++i) {
        if (!przed[i])
            continue;
        ++wszystkie;
        if (!po[i])
            brak << i;
    }
    if (brak.isEmpty())
        return {};
    // The bare name only when every index in the range was kept before and all are dropped now.
    // Example: group names 1..16 all kept, then 3 and 4 dropped, gives "nazw grup 3–4"; all
    // sixteen dropped gives "nazw grup".
    if (brak.size() == wszystkie && wszystkie == do_ - od + 1)
        return nazwa;
    return nazwa + QLatin1Char(' ') + czego + przedzialy(brak, przesuniecie);
}

QString wyliczenie(const QStringList& czesci) {
    // None gives an empty text, one gives itself, more give "a, b i c".
    if (czesci.size() <= 1)
        return czesci.join(QString());
    return czesci.mid(0, czesci.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" i ") +
           czesci.last();
}

ZakresPorownania iloczyn(const ZakresPorownania& a, const ZakresPorownania& b) {
    // Each part is compared only when both scopes keep it.
    ZakresPorownania w;
    w.parametryOgolne = a.parametryOgolne && b.parametryOgolne;
    w.wyjscia = a.wyjscia && b.wyjscia;
    w.modulyAlarmowe = a.modulyAlarmowe && b.modulyAlarmowe;
    w.modulyWykonawcze = a.modulyWykonawcze && b.modulyWykonawcze;
    for (int z = 0; z <= LiczbaStref; ++z) {
        w.definicjeLinii[z] = a.definicjeLinii[z] && b.definicjeLinii[z];
        w.grupyStref[z] = a.grupyStref[z] && b.grupyStref[z];
        w.numeryZastepcze[z] = a.numeryZastepcze[z] && b.numeryZastepcze[z];
        w.nazwyStref[z] = a.nazwyStref[z] && b.nazwyStref[z];
        w.nazwyLinii[z] = a.nazwyLinii[z] && b.nazwyLinii[z];
    }
    for (int g = 0; g <= LiczbaGrup; ++g)
        w.nazwyGrup[g] = a.nazwyGrup[g] && b.nazwyGrup[g];
    for (int t = 0; t <= LiczbaAlarmow; ++t)
        w.nazwyAlarmow[t] = a.nazwyAlarmow[t] && b.nazwyAlarmow[t];
    return w;
}

// The names-file part of the scope: which records the file really set. The file is read once
// more into a model whose every name holds a mark no file can give.
ZakresPorownania zakresPlikuNazw(const QByteArray& zawartosc) {
    // After WczytajNazwy, any name still holding this mark is one the file did not set.
    const QString znak(QChar(0xFFFF));
    auto k = std::make_unique<Konfiguracja>();
    for (auto& n : k->NazwyStref) {
        n.NazwaStrefy = znak;
        n.NazwyLinii.fill(znak);
    }
    for (auto& g : k->Grupy)
        g.NazwaGrupy = znak;
    for (auto& t : k->NazwyAlarmow)
        t.NazwaAlarmu = znak;
    // The file's content is parsed here a second time, into the marked model only.
    WczytajNazwy(*k, zawartosc);
    // Starts full so that the parts no names file touches stay in scope; the caller intersects
    // this with the settings file's scope.
    ZakresPorownania w = ZakresPorownania::Pelny();
    for (int z = 0; z <= LiczbaStref; ++z) {
        const RekordNazwStrefy& n = k->NazwyStref[z];
        // The number goes with the record's name: a record cut before its name is not counted.
        w.nazwyStref[z] = w.numeryZastepcze[z] = n.NazwaStrefy != znak;
        // A record's line names are in scope only when the file set every line from 1 on.
        w.nazwyLinii[z] = std::find(n.NazwyLinii.begin() + 1, n.NazwyLinii.end(), znak) ==
                          n.NazwyLinii.end(); // element 0 is no line
    }
    for (int g = 0; g <= LiczbaGrup; ++g)
        w.nazwyGrup[g] = k->Grupy[g].NazwaGrupy != znak;
    for (int t = 0; t <= LiczbaAlarmow; ++t)
        w.nazwyAlarmow[t] = k->NazwyAlarmow[t].NazwaAlarmu != znak;
    return w;
}

} // namespace

// Any value outside the cases gives an empty title.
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
    return {};
}

QList<Roznica> PorownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b,
                                    const QString& nazwaA, const QString& nazwaB) {
    // The full scope on the file side, keeping only the differences: the not-sent and not-compared
    // lists are dropped.
    return PorownajKonfiguracje(a, b, nazwaA, nazwaB, ZakresPorownania::Pelny(), DrugaStrona::Plik)
        .roznice;
}

WynikPorownania PorownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b,
                                     const QString& nazwaA, const QString& nazwaB,
                                     const ZakresPorownania& zakres, DrugaStrona strona) {
    // Each part function adds only its own group, so this order is the order of the groups in the
    // result and each group's differences stay adjacent, as LinieRoznic and the window's tree
    // need.
    Zbieracz z(nazwaA, nazwaB, strona);
    parametryOgolne(z, a, b, zakres);
    kody(z, a, b, zakres);
    wyjscia(z, a, b, zakres);
    typyZdarzen(z, a, b, zakres);
    modulySpecjalne(z, a, b, zakres);
    definicjeLinii(z, a, b, zakres);
    grupy(z, a, b, zakres);
    numeryZastepcze(z, a, b, zakres);
    nazwy(z, a, b, zakres);
    return z.wynik();
}

ZakresPorownania ZakresPorownania::Pelny() {
    // Every per-record table is set to true; the four whole-part flags stay as ZakresPorownania's
    // defaults leave them.
    ZakresPorownania w;
    for (auto* t :
         {&w.definicjeLinii, &w.grupyStref, &w.numeryZastepcze, &w.nazwyStref, &w.nazwyLinii})
        t->fill(true);
    w.nazwyGrup.fill(true);
    w.nazwyAlarmow.fill(true);
    return w;
}

ZakresPorownania ZakresPorownania::Pusty() {
    // Clears the four whole-part flags; the per-record tables stay at their defaults.
    ZakresPorownania w;
    w.parametryOgolne = w.wyjscia = w.modulyAlarmowe = w.modulyWykonawcze = false;
    return w;
}

void ZakresPorownania::ustawieniaZPliku(const WynikWczytaniaUstawien& w) {
    // Items in file order: 13 general parameters, 4 outputs, 16 pairs of module slots, the line
    // definitions of records 1..256, then a pair of membership bytes for each record.
    const int n = w.plikOtwarty ? w.wczytanePozycje : 0;
    parametryOgolne = n >= 13;
    wyjscia = n >= 17;
    modulyAlarmowe = modulyWykonawcze = n >= 49;
    for (int z = 1; z <= LiczbaStref; ++z) {
        // Record z's line definition is item 49+z; with 60 items read, records 1..11 are compared.
        definicjeLinii[z] = n >= 49 + z;
        // The line definitions end at item 305, and record z's pair ends at 305+2z: with 311 items
        // read, records 1..3 are compared.
        grupyStref[z] = n >= 305 + 2 * z;
    }
}

void ZakresPorownania::bezNazw() {
    nazwyStref.fill(false);
    nazwyLinii.fill(false);
    nazwyGrup.fill(false);
    nazwyAlarmow.fill(false);
}

void ZakresPorownania::bezNazwINumerow() {
    // Substitute numbers come from the names file as well, so a missing names file drops them too.
    bezNazw();
    numeryZastepcze.fill(false);
}

QString NazwaWCentrali(const QString& nazwa) {
    // The name is trimmed, put into the central's field form, cut to DlugoscPolaNazwy, read back
    // and trimmed again, giving what the central would hold.
    return ObetnijSpacje(NazwaZCentrali(PoleNazwy(ObetnijSpacje(nazwa)).left(DlugoscPolaNazwy)));
}

QString NiePorownano(const ZakresPorownania& zakres, DrugaStrona strona, const QString& przyczyna,
                     const ZakresPorownania& wczesniej) {
    const bool centrala = strona == DrugaStrona::Centrala;
    // Definitions always cover records 1..StrefyZDefinicjami; the group, number and name parts use
    // this range, and przesuniecie -1 shows zone addresses instead of record numbers.
    const int strefy = centrala ? StrefyCentrali : StrefyZNazwami; // record 256 is never named
    QStringList czesci;
    // A whole part is named only when the earlier scope kept it and this one drops it.
    const auto cala = [&](bool przed, bool po, const char* nazwa) {
        if (przed && !po)
            czesci << QString::fromUtf8(nazwa);
    };
    const auto tablica = [&](const QString& c) {
        if (!c.isEmpty())
            czesci << c;
    };
    const QString stref = QStringLiteral("stref ");
    cala(wczesniej.parametryOgolne, zakres.parametryOgolne,
         "parametrów ogólnych, kodów i typów zdarzeń");
    cala(wczesniej.wyjscia, zakres.wyjscia, "wyjść");
    cala(wczesniej.modulyAlarmowe, zakres.modulyAlarmowe, "modułów alarmowych");
    cala(wczesniej.modulyWykonawcze, zakres.modulyWykonawcze, "modułów wykonawczych");
    tablica(czescTablicy(QStringLiteral("definicji linii"), stref, wczesniej.definicjeLinii,
                         zakres.definicjeLinii, 1, StrefyZDefinicjami, -1));
    tablica(czescTablicy(QStringLiteral("przynależności do grup"), stref, wczesniej.grupyStref,
                         zakres.grupyStref, 1, strefy, -1));
    tablica(czescTablicy(QStringLiteral("numerów zastępczych"), stref, wczesniej.numeryZastepcze,
                         zakres.numeryZastepcze, 1, strefy, -1));
    tablica(czescTablicy(QStringLiteral("nazw stref"), QString(), wczesniej.nazwyStref,
                         zakres.nazwyStref, 1, strefy, -1));
    // With the central, line names are never compared, so they are not reported as left out
    // either.
    if (!centrala)
        tablica(czescTablicy(QStringLiteral("nazw linii"), stref, wczesniej.nazwyLinii,
                             zakres.nazwyLinii, 1, strefy, -1));
    tablica(czescTablicy(QStringLiteral("nazw grup"), QString(), wczesniej.nazwyGrup,
                         zakres.nazwyGrup, 1, LiczbaGrup, 0));
    tablica(czescTablicy(QStringLiteral("nazw typów alarmów"), QString(), wczesniej.nazwyAlarmow,
                         zakres.nazwyAlarmow, PierwszyAlarm, OstatniAlarm, 0));
    // Nothing newly dropped gives an empty text, which callers skip or remove.
    if (czesci.isEmpty())
        return {};
    // Example: "Nie porównano wyjść i nazw grup 3–4: " followed by the reason and a full stop.
    return QStringLiteral("Nie porównano ") + wyliczenie(czesci) + QStringLiteral(": ") +
           przyczyna + QLatin1Char('.');
}

QString TakieSameKonfiguracje() {
    return QStringLiteral("Konfiguracje są takie same.");
}

QString BezRoznicWPorownanejCzesci() {
    return QStringLiteral("W porównanej części konfiguracje są takie same.");
}

QString TytulNieWysylanych() {
    return QStringLiteral("Nie wysyłane do centrali");
}

QString ZdanieNieWysylanych() {
    return QStringLiteral("Tego program nigdy nie wysyła do centrali: nadawanie tego nie zmienia, "
                          "więc te różnice nie świadczą o błędzie nadawania.");
}

QString TytulNiePorownanych() {
    return QStringLiteral("Nie porównano");
}

namespace {
// The first line of the outcome: the verdict or the count.
QString werdykt(const WynikPorownania& w) {
    // Checked in order: any difference gives the count; otherwise a not-compared part, then a
    // not-sent difference, decides the wording; only with all three lists empty are the
    // configurations the same.
    if (!w.roznice.isEmpty())
        return QStringLiteral("Różnic: %1").arg(w.roznice.size());
    if (!w.niePorownane.isEmpty())
        return BezRoznicWPorownanejCzesci();
    if (!w.nieWysylane.isEmpty())
        return QStringLiteral("Brak różnic w tym, co program wysyła do centrali.");
    return TakieSameKonfiguracje();
}

void zdanie(QString& tekst, const QString& dalej) {
    // Adds a full stop only when the text lacks one, then a space and the next sentence.
    if (!tekst.endsWith(QLatin1Char('.')))
        tekst += QLatin1Char('.');
    tekst += QLatin1Char(' ') + dalej;
}
} // namespace

QStringList LiniePorownania(const WynikPorownania& w) {
    // With differences, their grouped lines; without, the verdict alone; then the not-sent and
    // not-compared sections, their lines indented by two spaces.
    QStringList linie = w.roznice.isEmpty() ? QStringList{werdykt(w)} : LinieRoznic(w.roznice);
    if (!w.nieWysylane.isEmpty()) {
        linie << TytulNieWysylanych() << QStringLiteral("  ") + ZdanieNieWysylanych();
        for (const Roznica& r : w.nieWysylane)
            linie << QStringLiteral("  ") + r.opis;
    }
    if (!w.niePorownane.isEmpty()) {
        linie << TytulNiePorownanych();
        for (const QString& n : w.niePorownane)
            linie << QStringLiteral("  ") + n;
    }
    return linie;
}

QString WynikDoDziennika(const WynikPorownania& w, const QString& poWerdykcie) {
    // poWerdykcie is added straight after the verdict, with no separator; each later part becomes
    // its own sentence.
    QString tekst = werdykt(w) + poWerdykcie;
    if (!w.nieWysylane.isEmpty())
        zdanie(tekst, QStringLiteral("Różnic w tym, czego program nie wysyła do centrali: %1.")
                          .arg(w.nieWysylane.size()));
    for (const QString& n : w.niePorownane)
        zdanie(tekst, n);
    return tekst;
}

QString PodsumowaniePorownania(const WynikPorownania& w) {
    QString tekst = werdykt(w);
    // Without differences the verdict already says that only a part was compared.
    if (!w.niePorownane.isEmpty() && !w.roznice.isEmpty())
        tekst += QStringLiteral(" (nie wszystko porównano)");
    return tekst;
}

bool PlikWUtf8(const QByteArray& zawartosc) {
    // A file of ASCII bytes only reads the same either way and is not taken as UTF-8.
    if (std::none_of(zawartosc.begin(), zawartosc.end(), [](char c) { return c & 0x80; }))
        return false;
    // One stateless decode of the whole content; a single invalid sequence makes it not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString tekst = utf8.decode(zawartosc);
    return !utf8.hasError();
}

QStringList LinieRoznic(const QList<Roznica>& roznice) {
    // An empty list gives only "the same"; LiniePorownania calls this only when there are
    // differences.
    if (roznice.isEmpty())
        return {TakieSameKonfiguracje()};
    QStringList linie;
    std::optional<GrupaRoznic> biezaca;
    for (const Roznica& r : roznice) {
        // A heading is written at each change of group, so a group's differences must be adjacent
        // to come under one heading.
        if (biezaca != r.grupa) {
            linie << TytulGrupyRoznic(r.grupa);
            biezaca = r.grupa;
        }
        linie << QStringLiteral("  ") + r.opis;
    }
    return linie;
}

// Each line is encoded in UTF-8 and ends with '\n'.
QByteArray TekstRoznic(const QStringList& linie) {
    QByteArray tekst;
    for (const QString& l : linie)
        tekst += l.toUtf8() + '\n';
    return tekst;
}

QString SciezkaNazwDoUstawien(const QString& sciezkaUstawien) {
    const QFileInfo plik(sciezkaUstawien);
    QString podstawa = sciezkaUstawien;
    // Example: "obiekt.KWR" gives "obiekt.naz", while "obiekt.dat" gives "obiekt.dat.naz".
    if (plik.suffix().compare(QLatin1String("kwr"), Qt::CaseInsensitive) == 0)
        podstawa.chop(4);
    return podstawa + QStringLiteral(".naz");
}

ModelZPliku ModelDoPorownaniaZPlikiem(const Konfiguracja& edytor, const QString& sciezkaUstawien) {
    // The model starts as a copy of the editor's configuration; whatever the files leave unread
    // keeps the editor's values and is also taken out of scope.
    ModelZPliku m{edytor, {}, SciezkaNazwDoUstawien(sciezkaUstawien), std::nullopt, false, {}, {}};
    const ZakresPorownania pelny = ZakresPorownania::Pelny();
    const QString ustawienia = QDir::toNativeSeparators(sciezkaUstawien);
    const QString nazwy = QDir::toNativeSeparators(m.sciezkaNazw);

    // The settings file: as far as it was read.
    m.ustawienia = WczytajUstawieniaZPliku(m.konfiguracja, sciezkaUstawien);
    // The settings file's scope starts full so its names and numbers stay in; those are decided by
    // the names file.
    ZakresPorownania zUstawien = pelny;
    zUstawien.ustawieniaZPliku(m.ustawienia);
    // The reason either names a file that did not open or says how many of the PozycjeUstawien
    // items were read.
    const QString przyczynaUstawien =
        !m.ustawienia.plikOtwarty
            ? QStringLiteral("nie można otworzyć pliku ustawień %1").arg(ustawienia)
            : QStringLiteral("plik ustawień %1 urywa się lub jest błędny po %2 z %3 pozycji")
                  .arg(ustawienia)
                  .arg(m.ustawienia.wczytanePozycje)
                  .arg(PozycjeUstawien);
    // A sentence is recorded only when the settings file left some part out.
    if (const QString n = NiePorownano(zUstawien, DrugaStrona::Plik, przyczynaUstawien);
        !n.isEmpty())
        m.niePorownane << n;

    // The names file beside it: names and substitute numbers come from nowhere else.
    ZakresPorownania zNazw = pelny;
    QString przyczynaNazw;
    QFile plik(m.sciezkaNazw);
    // With no names file, names and substitute numbers are all out of scope.
    if (!QFileInfo(m.sciezkaNazw).isFile()) {
        zNazw.bezNazwINumerow();
        przyczynaNazw = QStringLiteral("obok pliku ustawień nie ma pliku nazw %1").arg(nazwy);
    } else if (!plik.open(QIODevice::ReadOnly)) {
        // An existing file that does not open is still recorded in m.nazwy, marked as not opened.
        WynikWczytaniaNazw w;
        w.plikOtwarty = false;
        m.nazwy = w;
        zNazw.bezNazwINumerow();
        przyczynaNazw = QStringLiteral("nie można otworzyć pliku nazw %1").arg(nazwy);
    } else {
        // Names are read into the model here; the scope comes from a second, marked read of the
        // same bytes.
        const QByteArray zawartosc = plik.readAll();
        m.nazwy = WczytajNazwy(m.konfiguracja, zawartosc);
        zNazw = zakresPlikuNazw(zawartosc);
        przyczynaNazw =
            QStringLiteral("plik nazw %1 urywa się lub jest błędny po %2 z %3 rekordów stref i "
                           "%4 z %5 rekordów grup")
                .arg(nazwy)
                .arg(m.nazwy->strefy)
                .arg(StrefyWPlikuNazw)
                .arg(m.nazwy->grupy)
                .arg(LiczbaGrup);
        // Checked only on a file that was read.
        m.nazwyWUtf8 = PlikWUtf8(zawartosc);
    }
    if (const QString n = NiePorownano(zNazw, DrugaStrona::Plik, przyczynaNazw); !n.isEmpty())
        m.niePorownane << n;
    // Only the names are dropped: the numbers read correctly in either encoding.
    if (m.nazwyWUtf8) {
        // Its numbers read as they are; its names would come out garbled.
        ZakresPorownania bezNazw = zNazw;
        bezNazw.bezNazw();
        // Given zNazw as the earlier scope, the sentence names only the names this step drops, not
        // those the file's end already left out.
        m.niePorownane << NiePorownano(
            bezNazw, DrugaStrona::Plik,
            QStringLiteral("plik nazw %1 jest zapisany w UTF-8, a nie w Windows-1250").arg(nazwy),
            zNazw);
        zNazw = bezNazw;
    }
    // Removes the empty sentence NiePorownano gives when nothing more was dropped.
    m.niePorownane.removeAll(QString());
    // A part is compared only when both files set it.
    m.zakres = iloczyn(zUstawien, zNazw);
    return m;
}

WynikPorownania PorownajZModelemZPliku(const Konfiguracja& edytor, const ModelZPliku& m,
                                       const QString& nazwaPliku) {
    // Only the parts the model's scope keeps are compared, on the file side.
    WynikPorownania w = PorownajKonfiguracje(edytor, m.konfiguracja, QStringLiteral("edytor"),
                                             nazwaPliku, m.zakres, DrugaStrona::Plik);
    // The comparison itself adds no not-compared sentences; the model's are attached here.
    w.niePorownane = m.niePorownane;
    return w;
}

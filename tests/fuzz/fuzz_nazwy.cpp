// The names file reader on any bytes. It never writes zone record 0, group 0 or alarm types 0..2
// nor line 0 of any record, keeps every zone, line and group name at its length, stops only
// among the zone records or among the group records, and gives a change-flag text only from a
// file whose records are whole. For one input in four (JednoZ) the whole input, taken as a
// change-flag text, sets the flags that read back as that text in A and Z. For one input in 128
// (one of those) the model, with those flags, is also written out: that file reads back whole to
// the same names (as written: trimmed, a double quote turned into an apostrophe), the same
// substitute numbers and the same change flags, and writing that model again gives the same bytes.
// The file written is 2317 lines whatever the input: writing it twice and reading it once costs
// some 25 ms under the sanitizers, fifty times the reading of an input.
#include "Niezmienniki.h"

#include "model/Model.h"
#include "model/Teksty.h"
#include "names/PlikNazw.h"

#include <array>

namespace {

const QString Kanarek = QStringLiteral("kanarek");
constexpr qint16 KanarekNumeru = 12345;

// Zone record 0, group 0 and alarm types 0..2 have no place in the file; the flags of zone record
// 256 have none in the change-flag text.
void ustawKanarki(Konfiguracja& k) {
    k.NazwyStref[LiczbaStref].ZmianaStrefy = true;
    k.NazwyStref[LiczbaStref].ZmianaLinii.fill(true);
    k.NazwyStref[0].NazwaStrefy = Kanarek;
    k.NazwyStref[0].NazwyLinii[0] = Kanarek;
    k.NazwyStref[0].ZmianaStrefy = true;
    k.NumeryZastepcze[0] = KanarekNumeru;
    k.Grupy[0].NazwaGrupy = Kanarek;
    k.Grupy[0].ZmianaGrupy = true;
    for (int t = 0; t <= 2; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = Kanarek;
        k.NazwyAlarmow[t].ZmianaAlarmu = true;
    }
    for (RekordNazwStrefy& r : k.NazwyStref) {
        r.NazwyLinii[0] = Kanarek;
        r.ZmianaLinii[0] = true;
    }
}

// A model with its canaries, made once: a new one allocates its 2300 blank names.
const Konfiguracja& zKanarkami() {
    static const Konfiguracja wzor = [] {
        Konfiguracja k;
        ustawKanarki(k);
        return k;
    }();
    return wzor;
}

// The models the inputs are read into, kept for the run and set back to the template once an
// input is done: everything a names file carries, the change flags and what the reader writes,
// a name only where it is not the template's own any more. A model made anew for every input, or
// copied whole, takes and lets go of its 2300 names and its 100 kilobytes, and setting it back
// before the input as well would cost as much again. Nothing is left allocated behind an input
// either: libFuzzer would take that for a leak and look for one after every such input.
void jakWzor(Konfiguracja& k) {
    const Konfiguracja& w = zKanarkami();
    const auto nazwa = [](QString& n, const QString& wn) {
        if (!n.isSharedWith(wn))
            n = wn;
    };
    k.NumeryZastepcze = w.NumeryZastepcze;
    auto wr = w.NazwyStref.cbegin();
    for (RekordNazwStrefy& r : k.NazwyStref) {
        nazwa(r.NazwaStrefy, wr->NazwaStrefy);
        auto wl = wr->NazwyLinii.cbegin();
        for (QString& l : r.NazwyLinii)
            nazwa(l, *wl++);
        r.ZmianaLinii = wr->ZmianaLinii;
        r.ZmianaStrefy = wr->ZmianaStrefy;
        ++wr;
    }
    auto wg = w.Grupy.cbegin();
    for (RekordGrupy& g : k.Grupy) {
        nazwa(g.NazwaGrupy, wg->NazwaGrupy);
        g.ZmianaGrupy = wg->ZmianaGrupy;
        g.GrupaUzywana = wg->GrupaUzywana;
        ++wg;
    }
    auto wa = w.NazwyAlarmow.cbegin();
    for (RekordAlarmu& a : k.NazwyAlarmow) {
        nazwa(a.NazwaAlarmu, wa->NazwaAlarmu);
        a.ZmianaAlarmu = wa->ZmianaAlarmu;
        ++wa;
    }
    nazwa(k.ZnacznikiZmian, w.ZnacznikiZmian);
}
Konfiguracja& model(int ktory) {
    static std::array<Konfiguracja, 2> modele{zKanarkami(), zKanarkami()};
    return modele[ktory & 1];
}
struct Sprzatanie {
    bool drugi = false; // the second model was read into
    ~Sprzatanie() {
        jakWzor(model(0));
        if (drugi)
            jakWzor(model(1));
    }
};

void sprawdzKanarki(const Konfiguracja& k) {
    for (bool zmiana : k.NazwyStref[LiczbaStref].ZmianaLinii)
        WYMAGAJ(zmiana, QStringLiteral("a line flag of zone record 256 cleared"));
    WYMAGAJ(k.NazwyStref[LiczbaStref].ZmianaStrefy,
            QStringLiteral("the flag of zone record 256 cleared"));
    WYMAGAJ(k.NazwyStref[0].NazwaStrefy == Kanarek && k.NazwyStref[0].ZmianaStrefy &&
                k.NumeryZastepcze[0] == KanarekNumeru,
            QStringLiteral("zone record 0 written"));
    WYMAGAJ(k.Grupy[0].NazwaGrupy == Kanarek && k.Grupy[0].ZmianaGrupy,
            QStringLiteral("group 0 written"));
    for (int t = 0; t <= 2; ++t)
        WYMAGAJ(k.NazwyAlarmow[t].NazwaAlarmu == Kanarek && k.NazwyAlarmow[t].ZmianaAlarmu,
                QStringLiteral("alarm type %1 written").arg(t));
    for (int z = 0; z <= LiczbaStref; ++z)
        WYMAGAJ(k.NazwyStref[z].NazwyLinii[0] == Kanarek && k.NazwyStref[z].ZmianaLinii[0],
                QStringLiteral("line 0 of zone record %1 written").arg(z));
}

void sprawdzDlugosci(const Konfiguracja& k) {
    for (int z = 1; z <= LiczbaStref; ++z) {
        WYMAGAJ(k.NazwyStref[z].NazwaStrefy.size() == DlugoscNazwyStrefy,
                QStringLiteral("zone name %1 has %2 characters")
                    .arg(z)
                    .arg(k.NazwyStref[z].NazwaStrefy.size()));
        for (int l = 1; l <= 8; ++l)
            WYMAGAJ(k.NazwyStref[z].NazwyLinii[l].size() == DlugoscNazwyStrefy,
                    QStringLiteral("line name %1/%2").arg(z).arg(l));
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        WYMAGAJ(k.Grupy[g].NazwaGrupy.size() == DlugoscNazwyGrupy,
                QStringLiteral("group name %1").arg(g));
}

// A name as the file carries it.
QString jakZapisana(const QString& nazwa) {
    QString wynik = ObetnijSpacje(nazwa);
    wynik.replace(QLatin1Char('"'), QLatin1Char('\''));
    return wynik;
}

// The change flags any text sets read back as the same text of A and Z: an "A" where the text has
// one, a "Z" for every other character and every place past its end.
void sprawdzZnaczniki(Konfiguracja& k, const QString& tekst) {
    ZastosujZnacznikiZmian(k, tekst);
    sprawdzKanarki(k);
    const QString znaczniki = ZnacznikiZmianModelu(k);
    WYMAGAJ(znaczniki.size() == DlugoscZnacznikowZmian,
            QStringLiteral("%1 change flags").arg(znaczniki.size()));
    const QChar* z = znaczniki.constData();
    const QChar* t = tekst.constData();
    for (qsizetype i = 0; i < DlugoscZnacznikowZmian; ++i) {
        const bool a = i < tekst.size() && t[i] == QLatin1Char('A');
        WYMAGAJ(z[i] == QLatin1Char(a ? 'A' : 'Z'),
                QStringLiteral("change flag %1 reads back as %2").arg(i + 1).arg(z[i]));
    }
}

// A fixed-length name that the file carries as it is: it has its length, no double quote, and no
// space at its start unless it is blank (trailing spaces go when written and come back when
// read).
bool wracaBezZmian(const QString& nazwa, int dlugosc) {
    if (dlugosc <= 0 || nazwa.size() != dlugosc || nazwa.contains(QLatin1Char('"')))
        return false;
    if (nazwa[0] != QLatin1Char(' '))
        return true;
    for (QChar c : nazwa)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// The name read back, against the one written; the names the messages give are made only for a
// name that differs.
void wymagajNazwy(const QString& przed, const QString& po, int dlugosc, const char* rodzaj,
                  int numer, int linia = 0) {
    // Most names: no copy made to compare them.
    if (po == przed && wracaBezZmian(przed, dlugosc))
        return;
    const QString oczekiwana =
        dlugosc > 0 ? UstawDlugosc(jakZapisana(przed), dlugosc) : jakZapisana(przed);
    WYMAGAJ(po == oczekiwana, QStringLiteral("%1 %2%3: \"%4\" read back as \"%5\"")
                                  .arg(QLatin1String(rodzaj))
                                  .arg(numer)
                                  .arg(linia > 0 ? QStringLiteral("/%1").arg(linia) : QString())
                                  .arg(oczekiwana, po));
}

void porownaj(const Konfiguracja& a, const Konfiguracja& b) {
    for (int z = 1; z <= 255; ++z) {
        const RekordNazwStrefy& ra = a.NazwyStref[z];
        const RekordNazwStrefy& rb = b.NazwyStref[z];
        WYMAGAJ(a.NumeryZastepcze[z] == b.NumeryZastepcze[z],
                QStringLiteral("substitute number of zone record %1").arg(z));
        wymagajNazwy(ra.NazwaStrefy, rb.NazwaStrefy, DlugoscNazwyStrefy, "zone", z);
        WYMAGAJ(ra.ZmianaStrefy == rb.ZmianaStrefy, QStringLiteral("zone flag %1").arg(z));
        for (int l = 1; l <= 8; ++l) {
            wymagajNazwy(ra.NazwyLinii[l], rb.NazwyLinii[l], DlugoscNazwyStrefy, "line", z, l);
            WYMAGAJ(ra.ZmianaLinii[l] == rb.ZmianaLinii[l],
                    QStringLiteral("line flag %1/%2").arg(z).arg(l));
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        wymagajNazwy(a.Grupy[g].NazwaGrupy, b.Grupy[g].NazwaGrupy, DlugoscNazwyGrupy, "group", g);
        WYMAGAJ(a.Grupy[g].ZmianaGrupy == b.Grupy[g].ZmianaGrupy,
                QStringLiteral("group flag %1").arg(g));
    }
    for (int t = 3; t <= 7; ++t) {
        wymagajNazwy(a.NazwyAlarmow[t].NazwaAlarmu, b.NazwyAlarmow[t].NazwaAlarmu, 0, "alarm type",
                     t);
        WYMAGAJ(a.NazwyAlarmow[t].ZmianaAlarmu == b.NazwyAlarmow[t].ZmianaAlarmu,
                QStringLiteral("alarm flag %1").arg(t));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Reading costs some two microseconds a name under the sanitizers: 255 zone records take
    // 2805 items or more, and an input that held them all would cost five milliseconds. The
    // records are read one like the other; what follows them is read only from a whole file, as
    // the file written is read back.
    DomyslneOpcje(argc, argv, {"-max_len=2048"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    Sprzatanie sprzatanie;
    Konfiguracja& pierwszy = model(0);
    const WynikWczytaniaNazw w1 = WczytajNazwy(pierwszy, wejscie);
    WYMAGAJ(w1.rekordyKompletne || w1.znacznikiZmian.isEmpty(),
            QStringLiteral("a change-flag text from an incomplete file"));
    // The reading stops among the zone records or among the group records, or not at all.
    const bool wStrefach = w1.strefy >= 0 && w1.strefy < StrefyWPlikuNazw && w1.grupy == 0;
    const bool wGrupach = w1.strefy == StrefyWPlikuNazw && w1.grupy >= 0 && w1.grupy < LiczbaGrup;
    WYMAGAJ(w1.rekordyKompletne ? w1.strefy == StrefyWPlikuNazw && w1.grupy == LiczbaGrup
                                : wStrefach || wGrupach,
            QStringLiteral("%1 zone and %2 group records read, whole: %3")
                .arg(w1.strefy)
                .arg(w1.grupy)
                .arg(w1.rekordyKompletne));
    ZastosujZnacznikiZmian(pierwszy, w1.znacznikiZmian);
    sprawdzKanarki(pierwszy);
    sprawdzDlugosci(pierwszy);
    // The whole input as a change-flag text, on the model as it stands, for one input in four
    // (the flags are 2316 places whatever the input); the model written out below has them too.
    if (!JednoZ(wejscie, 4))
        return 0;
    sprawdzZnaczniki(pierwszy, QString::fromLatin1(wejscie));
    if (!JednoZ(wejscie, 128))
        return 0;

    const QByteArray plik = ZawartoscPlikuNazw(pierwszy);
    // 2317 lines, and more when a name read from a quoted item holds a line end of its own.
    WYMAGAJ(plik.count("\r\n") >= 2317,
            QStringLiteral("the file written has %1 line ends").arg(plik.count("\r\n")));
    const QString znaczniki = ZnacznikiZmianModelu(pierwszy);
    WYMAGAJ(znaczniki.size() == DlugoscZnacznikowZmian,
            QStringLiteral("%1 change flags").arg(znaczniki.size()));

    sprzatanie.drugi = true;
    Konfiguracja& drugi = model(1);
    const WynikWczytaniaNazw w2 = WczytajNazwy(drugi, plik);
    WYMAGAJ(w2.rekordyKompletne, QStringLiteral("the file written does not read back whole"));
    WYMAGAJ(w2.znacznikiZmian == znaczniki && drugi.ZnacznikiZmian == znaczniki,
            QStringLiteral("the change-flag text does not read back"));
    ZastosujZnacznikiZmian(drugi, w2.znacznikiZmian);
    sprawdzKanarki(drugi);
    sprawdzDlugosci(drugi);
    porownaj(pierwszy, drugi);
    WYMAGAJ(ZawartoscPlikuNazw(drugi) == plik,
            QStringLiteral("the model read back is written differently"));
    return 0;
}

// The names file reader on any bytes. The file written from the model it makes reads back whole
// to the same names (as written: trimmed, a double quote turned into an apostrophe), the same
// substitute numbers and the same change flags; writing that model again gives the same bytes.
#include "Niezmienniki.h"

#include "model/Model.h"
#include "model/Teksty.h"
#include "names/PlikNazw.h"

namespace {

const QString Kanarek = QStringLiteral("kanarek");
constexpr qint16 KanarekNumeru = 12345;

// Zone record 0, group 0 and alarm types 0..2 have no place in the file.
void ustawKanarki(Konfiguracja& k) {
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

void sprawdzKanarki(const Konfiguracja& k) {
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

void wymagajNazwy(const QString& przed, const QString& po, int dlugosc, const QString& ktora) {
    const QString oczekiwana =
        dlugosc > 0 ? UstawDlugosc(jakZapisana(przed), dlugosc) : jakZapisana(przed);
    WYMAGAJ(po == oczekiwana,
            QStringLiteral("%1: \"%2\" read back as \"%3\"").arg(ktora, oczekiwana, po));
}

void porownaj(const Konfiguracja& a, const Konfiguracja& b) {
    for (int z = 1; z <= 255; ++z) {
        const RekordNazwStrefy& ra = a.NazwyStref[z];
        const RekordNazwStrefy& rb = b.NazwyStref[z];
        WYMAGAJ(a.NumeryZastepcze[z] == b.NumeryZastepcze[z],
                QStringLiteral("substitute number of zone record %1").arg(z));
        wymagajNazwy(ra.NazwaStrefy, rb.NazwaStrefy, DlugoscNazwyStrefy,
                     QStringLiteral("zone %1").arg(z));
        WYMAGAJ(ra.ZmianaStrefy == rb.ZmianaStrefy, QStringLiteral("zone flag %1").arg(z));
        for (int l = 1; l <= 8; ++l) {
            wymagajNazwy(ra.NazwyLinii[l], rb.NazwyLinii[l], DlugoscNazwyStrefy,
                         QStringLiteral("line %1/%2").arg(z).arg(l));
            WYMAGAJ(ra.ZmianaLinii[l] == rb.ZmianaLinii[l],
                    QStringLiteral("line flag %1/%2").arg(z).arg(l));
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        wymagajNazwy(a.Grupy[g].NazwaGrupy, b.Grupy[g].NazwaGrupy, DlugoscNazwyGrupy,
                     QStringLiteral("group %1").arg(g));
        WYMAGAJ(a.Grupy[g].ZmianaGrupy == b.Grupy[g].ZmianaGrupy,
                QStringLiteral("group flag %1").arg(g));
    }
    for (int t = 3; t <= 7; ++t) {
        wymagajNazwy(a.NazwyAlarmow[t].NazwaAlarmu, b.NazwyAlarmow[t].NazwaAlarmu, 0,
                     QStringLiteral("alarm type %1").arg(t));
        WYMAGAJ(a.NazwyAlarmow[t].ZmianaAlarmu == b.NazwyAlarmow[t].ZmianaAlarmu,
                QStringLiteral("alarm flag %1").arg(t));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    Konfiguracja pierwszy;
    ustawKanarki(pierwszy);
    const WynikWczytaniaNazw w1 = WczytajNazwy(pierwszy, DaneWejscia(dane, rozmiar));
    WYMAGAJ(w1.rekordyKompletne || w1.znacznikiZmian.isEmpty(),
            QStringLiteral("a change-flag text from an incomplete file"));
    ZastosujZnacznikiZmian(pierwszy, w1.znacznikiZmian);
    sprawdzKanarki(pierwszy);
    sprawdzDlugosci(pierwszy);

    const QByteArray plik = ZawartoscPlikuNazw(pierwszy);
    // 2317 lines, and more when a name read from a quoted item holds a line end of its own.
    WYMAGAJ(plik.count("\r\n") >= 2317,
            QStringLiteral("the file written has %1 line ends").arg(plik.count("\r\n")));
    const QString znaczniki = ZnacznikiZmianModelu(pierwszy);
    WYMAGAJ(znaczniki.size() == DlugoscZnacznikowZmian,
            QStringLiteral("%1 change flags").arg(znaczniki.size()));

    Konfiguracja drugi;
    ustawKanarki(drugi);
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

// The parser of the configuration dump on any bytes. AddressSanitizer and the library's bounds
// checks catch a read past the data or a write outside an array; on top of that the model keeps
// its shape: fixed-length names stay fixed, element 0 of every array and every change flag stay
// as they were, and a group is in use whenever a zone belongs to it; the records counted are the
// records listed. For one input in four the same dump is parsed again over the model the first
// parse left.
#include "Niezmienniki.h"

#include "model/Model.h"
#include "transfer/OdczytKonfiguracji.h"

namespace {

const QString Kanarek = QStringLiteral("kanarek");
constexpr quint8 KanarekBajtu = 0xA5;

void ustawKanarki(Konfiguracja& k) {
    k.ParametryOgolne[0] = KanarekBajtu;
    k.DefinicjeWyjsc[0] = KanarekBajtu;
    k.ModulyAlarmowe[0] = KanarekBajtu;
    k.ModulyWykonawcze[0] = KanarekBajtu;
    k.Strefy[0].DefinicjaLinii = KanarekBajtu;
    k.GrupyStref[0].WGrupie.fill(KanarekBajtu);
    for (RekordGrupyStref& r : k.GrupyStref)
        r.WGrupie[0] = KanarekBajtu;
    k.Grupy[0].NazwaGrupy = Kanarek;
    k.Grupy[0].GrupaUzywana = true;
    k.NumeryZastepcze[0] = KanarekBajtu;
    k.NazwyStref[0].NazwaStrefy = Kanarek;
    k.NazwyAlarmow[0].NazwaAlarmu = Kanarek;
}

// A model with its canaries, made once: a new one allocates its 2300 blank names, and a copy
// only shares them.
const Konfiguracja& zKanarkami() {
    static const Konfiguracja wzor = [] {
        Konfiguracja k;
        ustawKanarki(k);
        return k;
    }();
    return wzor;
}

void sprawdzKanarki(const Konfiguracja& k) {
    WYMAGAJ(k.ParametryOgolne[0] == KanarekBajtu && k.DefinicjeWyjsc[0] == KanarekBajtu &&
                k.ModulyAlarmowe[0] == KanarekBajtu && k.ModulyWykonawcze[0] == KanarekBajtu,
            QStringLiteral("element 0 of a list written"));
    WYMAGAJ(k.Strefy[0].DefinicjaLinii == KanarekBajtu && !k.Strefy[0].ModulAlarmowy &&
                !k.Strefy[0].ModulWykonawczy,
            QStringLiteral("zone record 0 written"));
    for (int z = 0; z <= LiczbaStref; ++z)
        WYMAGAJ(k.GrupyStref[z].WGrupie[0] == KanarekBajtu,
                QStringLiteral("membership of group 0 written for zone record %1").arg(z));
    for (int g = 1; g <= LiczbaGrup; ++g)
        WYMAGAJ(k.GrupyStref[0].WGrupie[g] == KanarekBajtu,
                QStringLiteral("membership of zone record 0 written"));
    WYMAGAJ(k.Grupy[0].NazwaGrupy == Kanarek && k.Grupy[0].GrupaUzywana,
            QStringLiteral("group 0 written"));
    WYMAGAJ(k.NumeryZastepcze[0] == KanarekBajtu && k.NazwyStref[0].NazwaStrefy == Kanarek &&
                k.NazwyAlarmow[0].NazwaAlarmu == Kanarek,
            QStringLiteral("name or substitute number 0 written"));
}

void sprawdzModel(const Konfiguracja& k) {
    static const QString pustaLinia(DlugoscNazwyStrefy, QLatin1Char(' '));
    for (int z = 1; z <= LiczbaStref; ++z) {
        const RekordNazwStrefy& r = k.NazwyStref[z];
        WYMAGAJ(r.NazwaStrefy.size() == DlugoscNazwyStrefy,
                QStringLiteral("zone name %1 has %2 characters").arg(z).arg(r.NazwaStrefy.size()));
        WYMAGAJ(!r.ZmianaStrefy, QStringLiteral("change flag of zone %1 set").arg(z));
        for (int l = 1; l <= 8; ++l)
            WYMAGAJ(r.NazwyLinii[l] == pustaLinia && !r.ZmianaLinii[l],
                    QStringLiteral("line %1/%2 touched").arg(z).arg(l));
        for (int g = 1; g <= LiczbaGrup; ++g) {
            const quint8 w = k.GrupyStref[z].WGrupie[g];
            WYMAGAJ(w <= 1, QStringLiteral("membership value %1").arg(w));
            WYMAGAJ(w == 0 || k.Grupy[g].GrupaUzywana,
                    QStringLiteral("zone record %1 in group %2 not in use").arg(z).arg(g));
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        WYMAGAJ(k.Grupy[g].NazwaGrupy.size() == DlugoscNazwyGrupy,
                QStringLiteral("group name %1 has %2 characters")
                    .arg(g)
                    .arg(k.Grupy[g].NazwaGrupy.size()));
        WYMAGAJ(!k.Grupy[g].ZmianaGrupy, QStringLiteral("change flag of group %1 set").arg(g));
    }
    for (int t = 1; t <= LiczbaAlarmow; ++t) {
        WYMAGAJ(k.NazwyAlarmow[t].NazwaAlarmu.size() <= 16,
                QStringLiteral("alarm name %1 longer than its field").arg(t));
        WYMAGAJ(!k.NazwyAlarmow[t].ZmianaAlarmu, QStringLiteral("alarm flag %1 set").arg(t));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A whole dump is 6761 or 6901 bytes, some 400 records. The parser takes any stretch of one and
    // keeps nothing from record to record but the end, so a hundred records at a time reach all
    // it does, at a quarter of the work.
    DomyslneOpcje(argc, argv, {"-max_len=2048"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray zrzut = DaneWejscia(dane, rozmiar);
    Konfiguracja k = zKanarkami();
    const WynikParsowania w = ParsujZrzut(k, zrzut);
    // A record takes at least its lead byte, its code and a block of five.
    WYMAGAJ(w.rekordy >= 0 && w.pominiete >= 0 &&
                qsizetype(w.rekordy + w.pominiete) * 7 <= zrzut.size(),
            QStringLiteral("%1 records and %2 skipped in %3 bytes")
                .arg(w.rekordy)
                .arg(w.pominiete)
                .arg(zrzut.size()));
    WYMAGAJ(!w.koniecZrzutu || w.rekordy >= 1, QStringLiteral("an end without its record"));
    WYMAGAJ(w.zapisane.size() == w.rekordy && w.ostatniBlok.isEmpty() == (w.rekordy == 0),
            QStringLiteral("%1 records stored, %2 listed, the last block %3 bytes")
                .arg(w.rekordy)
                .arg(w.zapisane.size())
                .arg(w.ostatniBlok.size()));
    sprawdzKanarki(k);
    sprawdzModel(k);

    // A second parse over the model the first one left changes nothing more in its shape; for one
    // input in four, as it doubles the work.
    if (!JednoZ(zrzut, 4))
        return 0;
    ParsujZrzut(k, zrzut);
    sprawdzKanarki(k);
    sprawdzModel(k);
    return 0;
}

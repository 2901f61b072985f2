// The settings file reader on any bytes. It never writes element 0 of a list, stores only 0 or 1
// as a membership, and once it has read both module lists whole the zones' role flags follow
// them. For one input in sixteen (JednoZ) the model it made is also written out: that file reads
// back whole and gives the same model in everything the file carries, and writing it again gives
// the same bytes. The rewrite is always a whole file of 821 lines, three times the work of
// reading a short input, and the reader's branches are what the fuzzer steers by.
#include "Niezmienniki.h"

#include "model/Model.h"
#include "model/Ustawienia.h"

#include <algorithm>
#include <array>

namespace {

constexpr quint8 Kanarek = 0xA5;

// Element 0 of every array is unused: the reader must never write there.
void ustawKanarki(Konfiguracja& k) {
    k.ParametryOgolne[0] = Kanarek;
    k.DefinicjeWyjsc[0] = Kanarek;
    k.ModulyAlarmowe[0] = Kanarek;
    k.ModulyWykonawcze[0] = Kanarek;
    k.Strefy[0].DefinicjaLinii = Kanarek;
    k.Strefy[0].ModulAlarmowy = true;
    k.Strefy[0].ModulWykonawczy = true;
    k.GrupyStref[0].WGrupie.fill(Kanarek);
    for (RekordGrupyStref& r : k.GrupyStref)
        r.WGrupie[0] = Kanarek;
    k.Grupy[0].GrupaUzywana = true;
    k.Grupy[0].ZmianaGrupy = true;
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

// The models the inputs are read into, kept for the run: before each reading everything a
// settings file carries or its reader writes is set back to the template. Names and substitute
// numbers are neither: a model made anew for every input, or copied whole, takes and lets go of
// its 2300 names and its 100 kilobytes, half the work of an input.
Konfiguracja& jakWzor(Konfiguracja& k) {
    const Konfiguracja& w = zKanarkami();
    k.ParametryOgolne = w.ParametryOgolne;
    k.DefinicjeWyjsc = w.DefinicjeWyjsc;
    k.ModulyAlarmowe = w.ModulyAlarmowe;
    k.ModulyWykonawcze = w.ModulyWykonawcze;
    k.Strefy = w.Strefy;
    k.GrupyStref = w.GrupyStref;
    k.Grupy = w.Grupy;
    k.CiagBitow = w.CiagBitow;
    return k;
}
Konfiguracja& pierwszyModel() {
    static Konfiguracja k = zKanarkami();
    return jakWzor(k);
}
Konfiguracja& drugiModel() {
    static Konfiguracja k = zKanarkami();
    return jakWzor(k);
}
// Sets both back once an input is done as well, so that it leaves nothing allocated behind it:
// libFuzzer would take that for a leak and look for one after every such input.
struct Sprzatanie {
    ~Sprzatanie() {
        pierwszyModel();
        drugiModel();
    }
};

void sprawdzKanarki(const Konfiguracja& k) {
    WYMAGAJ(k.ParametryOgolne[0] == Kanarek && k.DefinicjeWyjsc[0] == Kanarek &&
                k.ModulyAlarmowe[0] == Kanarek && k.ModulyWykonawcze[0] == Kanarek,
            QStringLiteral("the reader wrote element 0 of a list"));
    WYMAGAJ(k.Strefy[0].DefinicjaLinii == Kanarek && k.Strefy[0].ModulAlarmowy &&
                k.Strefy[0].ModulWykonawczy,
            QStringLiteral("the reader wrote zone record 0"));
    for (int z = 0; z <= LiczbaStref; ++z)
        WYMAGAJ(k.GrupyStref[z].WGrupie[0] == Kanarek,
                QStringLiteral("membership of group 0 written for zone record %1").arg(z));
    for (int g = 1; g <= LiczbaGrup; ++g)
        WYMAGAJ(k.GrupyStref[0].WGrupie[g] == Kanarek,
                QStringLiteral("membership of zone record 0 written"));
    WYMAGAJ(k.Grupy[0].GrupaUzywana && k.Grupy[0].ZmianaGrupy,
            QStringLiteral("the reader wrote group 0"));
}

// The role flags the zone records get from a list: the record of every slot's address.
std::array<bool, LiczbaStref + 1> zListy(const std::array<quint8, LiczbaModulow + 1>& lista) {
    std::array<bool, LiczbaStref + 1> flagi{};
    for (int m = 1; m <= LiczbaModulow; ++m)
        if (lista[m] != PustyModul)
            flagi[lista[m] + 1] = true;
    return flagi;
}

void porownaj(const Konfiguracja& a, const Konfiguracja& b) {
    for (int i = 1; i <= 13; ++i)
        WYMAGAJ(a.ParametryOgolne[i] == b.ParametryOgolne[i],
                QStringLiteral("general parameter %1").arg(i));
    for (int o = 1; o <= 4; ++o)
        WYMAGAJ(a.DefinicjeWyjsc[o] == b.DefinicjeWyjsc[o], QStringLiteral("output %1").arg(o));
    for (int m = 1; m <= LiczbaModulow; ++m)
        WYMAGAJ(a.ModulyAlarmowe[m] == b.ModulyAlarmowe[m] &&
                    a.ModulyWykonawcze[m] == b.ModulyWykonawcze[m],
                QStringLiteral("module slot %1").arg(m));
    const int ostatniaWUzyciu = std::min(a.liczbaStref() + 1, LiczbaStref);
    const auto alarmowe = zListy(a.ModulyAlarmowe);
    const auto wykonawcze = zListy(a.ModulyWykonawcze);
    for (int z = 1; z <= LiczbaStref; ++z) {
        WYMAGAJ(a.Strefy[z].DefinicjaLinii == b.Strefy[z].DefinicjaLinii,
                QStringLiteral("line definition of zone record %1").arg(z));
        WYMAGAJ(b.Strefy[z].ModulAlarmowy == alarmowe[z] &&
                    b.Strefy[z].ModulWykonawczy == wykonawcze[z],
                QStringLiteral("role flags of zone record %1 do not follow the lists").arg(z));
        for (int g = 1; g <= LiczbaGrup; ++g) {
            const quint8 oczekiwane = z <= ostatniaWUzyciu ? a.GrupyStref[z].WGrupie[g] : 0;
            WYMAGAJ(b.GrupyStref[z].WGrupie[g] == oczekiwane,
                    QStringLiteral("zone record %1 in group %2: %3, expected %4")
                        .arg(z)
                        .arg(g)
                        .arg(b.GrupyStref[z].WGrupie[g])
                        .arg(oczekiwane));
        }
    }
    for (int g = 1; g <= LiczbaGrup; ++g) {
        bool uzywana = false;
        for (int z = 1; z <= ostatniaWUzyciu; ++z)
            uzywana = uzywana || a.GrupyStref[z].WGrupie[g] != 0;
        WYMAGAJ(b.Grupy[g].GrupaUzywana == uzywana,
                QStringLiteral("group %1 in use does not follow its members").arg(g));
        WYMAGAJ(!b.Grupy[g].ZmianaGrupy,
                QStringLiteral("change flag of group %1 left after a whole file").arg(g));
    }
}

// Items up to the end of the module lists: parameters, outputs, then the pairs of slots.
constexpr int PozycjeZModulami = 13 + 4 + 2 * LiczbaModulow;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A whole file of one-digit items, one a line, is about 2500 bytes.
    DomyslneOpcje(argc, argv, {"-max_len=3072"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    const Sprzatanie sprzatanie;
    Konfiguracja& pierwszy = pierwszyModel();
    const WynikWczytaniaUstawien w1 = WczytajUstawienia(pierwszy, wejscie);
    WYMAGAJ(w1.wczytanePozycje >= 0 && w1.wczytanePozycje <= PozycjeUstawien,
            QStringLiteral("%1 items read").arg(w1.wczytanePozycje));
    sprawdzKanarki(pierwszy);
    // Every membership the reader stores is a 0 or a 1.
    for (int z = 1; z <= LiczbaStref; ++z)
        for (int g = 1; g <= LiczbaGrup; ++g)
            WYMAGAJ(pierwszy.GrupyStref[z].WGrupie[g] <= 1,
                    QStringLiteral("membership value of zone record %1").arg(z));
    if (w1.wczytanePozycje >= PozycjeZModulami) {
        const auto alarmowe = zListy(pierwszy.ModulyAlarmowe);
        const auto wykonawcze = zListy(pierwszy.ModulyWykonawcze);
        for (int z = 1; z <= LiczbaStref; ++z)
            WYMAGAJ(
                pierwszy.Strefy[z].ModulAlarmowy == alarmowe[z] &&
                    pierwszy.Strefy[z].ModulWykonawczy == wykonawcze[z],
                QStringLiteral("role flags of zone record %1 do not follow the lists read").arg(z));
    }
    if (!JednoZ(wejscie, 16))
        return 0;

    const StopkaUstawien stopka{QStringLiteral("30.12.2005"), QStringLiteral("14:05:00"),
                                QStringLiteral("/konfiguracja/diz-256.kwr")};
    const QByteArray plik = ZawartoscPlikuUstawien(pierwszy, stopka);
    WYMAGAJ(plik.count("\r\n") == PozycjeUstawien + 4,
            QStringLiteral("the file written has %1 lines").arg(plik.count("\r\n")));

    Konfiguracja& drugi = drugiModel();
    const WynikWczytaniaUstawien w2 = WczytajUstawienia(drugi, plik);
    WYMAGAJ(w2.pelny(),
            QStringLiteral("the file written reads back only %1 items").arg(w2.wczytanePozycje));
    sprawdzKanarki(drugi);
    porownaj(pierwszy, drugi);
    WYMAGAJ(ZawartoscPlikuUstawien(drugi, stopka) == plik,
            QStringLiteral("the model read back is written differently"));
    return 0;
}

// The demo central's handling of what comes over the line, on any bytes: the central on no line
// (its answers go nowhere), fed the input in deliveries. The input's first five bytes set it up:
//   0  bit 0 download mode, bit 1 silent, bit 2 the dump built from the model for the first
//      request (else, and for the later ones, the dump of the central as it comes),
//      bit 3 every answer damaged, bits 4..5 how the rest arrives: whole, a byte a delivery, or in
//      pieces each led by its length (2 and 3);
//   1  the frame refused (bit 7: none, else bits 0..4), 2  the frame it falls silent from (the
//      same), 3  how many frames it keeps (bit 7: all, else bits 0..4), 4  the dump record sent
//      damaged (0: none).
//
// Every frame it takes starts with 255 and has its command's length, came over the line in that
// order without sharing a byte with another, and its checksum count is that of the frames taken;
// the list of frames is the last najwiecejRamek of them when that is set. What it keeps stays in
// shape: element 0 of every array and every change flag as they were, fixed-length names at
// their length, the executive modules as set, the zones' alarm role following the alarm list,
// memberships 0 or 1 with their groups in use; no frame stored, nothing changed.
#include "Niezmienniki.h"

#include "demo/EmulatorCentrali.h"
#include "demo/Zrzut.h"
#include "link/Ramki.h"
#include "model/Model.h"

#include <QList>
#include <array>
#include <memory>

namespace {

const QString Kanarek = QStringLiteral("kanarek");
constexpr quint8 KanarekBajtu = 0xA5;

// A central as it comes, with canaries where no frame may write: element 0 of every array.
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
    k.NumeryZastepcze[0] = KanarekBajtu;
    k.NazwyStref[0].NazwaStrefy = Kanarek;
    k.NazwyAlarmow[0].NazwaAlarmu = Kanarek;
}

// Made once: a new model allocates its 2300 blank names, and a copy only shares them.
const Konfiguracja& wzor() {
    static const Konfiguracja k = [] {
        Konfiguracja k = EmulatorCentrali::centralaFabryczna();
        ustawKanarki(k);
        return k;
    }();
    return k;
}

// The dump sent when it is not built from the model: that of the central as it comes.
const QByteArray& staly() {
    static const QByteArray zrzut = ZrzutZModelu(wzor());
    return zrzut;
}

std::array<bool, LiczbaStref + 1> zListy(const std::array<quint8, LiczbaModulow + 1>& lista) {
    std::array<bool, LiczbaStref + 1> flagi{};
    for (int m = 1; m <= LiczbaModulow; ++m)
        if (lista[m] != PustyModul)
            flagi[lista[m] + 1] = true;
    return flagi;
}

void sprawdzModel(const Konfiguracja& k) {
    const Konfiguracja& w = wzor();
    WYMAGAJ(k.ParametryOgolne[0] == KanarekBajtu && k.DefinicjeWyjsc[0] == KanarekBajtu &&
                k.ModulyAlarmowe[0] == KanarekBajtu && k.Strefy[0].DefinicjaLinii == KanarekBajtu &&
                !k.Strefy[0].ModulAlarmowy && k.NumeryZastepcze[0] == KanarekBajtu,
            QStringLiteral("element 0 of a list written"));
    WYMAGAJ(k.Grupy[0].NazwaGrupy == Kanarek && !k.Grupy[0].GrupaUzywana &&
                k.NazwyStref[0].NazwaStrefy == Kanarek && k.NazwyAlarmow[0].NazwaAlarmu == Kanarek,
            QStringLiteral("name 0 written"));
    WYMAGAJ(k.ModulyWykonawcze == w.ModulyWykonawcze,
            QStringLiteral("the executive modules changed over the line"));
    const auto alarmowe = zListy(k.ModulyAlarmowe);
    for (int z = 0; z <= LiczbaStref; ++z) {
        WYMAGAJ(k.GrupyStref[z].WGrupie[0] == KanarekBajtu,
                QStringLiteral("membership of group 0 written for zone record %1").arg(z));
        WYMAGAJ(k.Strefy[z].ModulAlarmowy == alarmowe[z] && !k.Strefy[z].ModulWykonawczy,
                QStringLiteral("role flags of zone record %1 do not follow the lists").arg(z));
        const RekordNazwStrefy& r = k.NazwyStref[z];
        WYMAGAJ(!r.ZmianaStrefy && r.ZmianaLinii == w.NazwyStref[z].ZmianaLinii &&
                    r.NazwyLinii == w.NazwyStref[z].NazwyLinii,
                QStringLiteral("a line name or a change flag of zone record %1 written").arg(z));
        if (z == 0)
            continue;
        WYMAGAJ(r.NazwaStrefy.size() == DlugoscNazwyStrefy,
                QStringLiteral("zone name %1 has %2 characters").arg(z).arg(r.NazwaStrefy.size()));
        for (int g = 1; g <= LiczbaGrup; ++g) {
            const quint8 c = k.GrupyStref[z].WGrupie[g];
            WYMAGAJ(c <= 1 && (c == 0 || k.Grupy[g].GrupaUzywana),
                    QStringLiteral("zone record %1 in group %2: %3").arg(z).arg(g).arg(c));
        }
    }
    for (int g = 0; g <= LiczbaGrup; ++g)
        WYMAGAJ(!k.Grupy[g].ZmianaGrupy &&
                    (g == 0 || k.Grupy[g].NazwaGrupy.size() == DlugoscNazwyGrupy),
                QStringLiteral("group %1 has a change flag or a name of another length").arg(g));
    for (int t = 0; t <= LiczbaAlarmow; ++t)
        WYMAGAJ(!k.NazwyAlarmow[t].ZmianaAlarmu && k.NazwyAlarmow[t].NazwaAlarmu.size() <= 16,
                QStringLiteral("alarm type %1 has a change flag or a name too long").arg(t));
}

// Nothing stored: the model is the one it started with.
void sprawdzBezZmian(const Konfiguracja& k) {
    const Konfiguracja& w = wzor();
    bool strefy = true;
    for (int z = 0; z <= LiczbaStref; ++z)
        strefy = strefy && k.Strefy[z].DefinicjaLinii == w.Strefy[z].DefinicjaLinii &&
                 k.GrupyStref[z].WGrupie == w.GrupyStref[z].WGrupie &&
                 k.NazwyStref[z].NazwaStrefy == w.NazwyStref[z].NazwaStrefy;
    bool nazwy = k.CiagBitow == w.CiagBitow && k.PlikNazw == w.PlikNazw &&
                 k.ZnacznikiZmian == w.ZnacznikiZmian;
    for (int g = 0; g <= LiczbaGrup; ++g)
        nazwy = nazwy && k.Grupy[g].NazwaGrupy == w.Grupy[g].NazwaGrupy &&
                k.Grupy[g].GrupaUzywana == w.Grupy[g].GrupaUzywana;
    for (int t = 0; t <= LiczbaAlarmow; ++t)
        nazwy = nazwy && k.NazwyAlarmow[t].NazwaAlarmu == w.NazwyAlarmow[t].NazwaAlarmu;
    WYMAGAJ(strefy && nazwy && k.ParametryOgolne == w.ParametryOgolne &&
                k.DefinicjeWyjsc == w.DefinicjeWyjsc && k.ModulyAlarmowe == w.ModulyAlarmowe &&
                k.NumeryZastepcze == w.NumeryZastepcze,
            QStringLiteral("the model changed, yet no frame was stored"));
}

// Sets a central back to what a new one has, field by field, and lets go of what an input left
// in it: the bytes it waits on (moving it onto no line drops them), the frames, and the model
// when a frame has changed it (the template's names are shared, not copied; one no frame was
// stored into is checked to be the template whole).
void jakNowa(EmulatorCentrali& c) {
    if (c.zapisaneRamki != 0)
        c.konfiguracja = wzor();
    c.podlacz(nullptr);
    c.trybPobierania = false;
    c.milczy = false;
    c.numer = "0127";
    c.milczPoRamce = -1;
    c.odrzucRamke = -1;
    c.smieciPrzedOdpowiedzia.clear();
    c.opoznienieMs = 0;
    c.zrzut.reset();
    c.opcjeZrzutu = OpcjeZrzutu();
    c.zapisaneRamki = 0;
    c.nadmiarPoOdpowiedzi.clear();
    c.poJednymBajcieMs = -1;
    c.zaklocaj = nullptr;
    c.zerwijPrzyRamce = -1;
    c.odrzucaj = nullptr;
    c.psujOdpowiedz = nullptr;
    c.uszkodzonyRekordZrzutu = nullptr;
    c.zerwijPoBajtach = -1;
    c.ramki = QList<QByteArray>();
    c.najwiecejRamek = -1;
    c.bledneSumy = 0;
}

// The central of the run. A new one makes its own model of 2300 blank names, most of the work of
// an input, so one is used again, set back as new after each input (so that an input leaves
// nothing allocated behind it: libFuzzer would take that for a leak and look for one on every
// input). Its one other state is the count of frames its bound has dropped from its list: the
// frames after them are numbered on past them, so the frame numbers an input sets are moved on
// by as many (numerRamki).
EmulatorCentrali& centrala() {
    static const std::unique_ptr<EmulatorCentrali> c = [] {
        auto nowa = std::make_unique<EmulatorCentrali>(nullptr, nullptr);
        nowa->konfiguracja = wzor();
        jakNowa(*nowa);
        return nowa;
    }();
    return *c;
}
qint64 usunietychRamek = 0; // frames the central's bound has dropped, all inputs together

// The frame number an input's byte sets (bit 7: none), as the central counts it now.
int numerRamki(quint8 bajt) {
    return bajt & 0x80 ? -1 : int((bajt & 0x1F) + usunietychRamek);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The longest frame is 21 bytes: a few dozen frames with noise between them.
    DomyslneOpcje(argc, argv, {"-max_len=512"});
    UtworzAplikacje();
    wzor();
    staly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    Skrypt s(wejscie);
    const quint8 ustawienia = s.bajt();
    EmulatorCentrali& centrala = ::centrala();
    centrala.trybPobierania = ustawienia & 1;
    centrala.milczy = ustawienia & 2;
    if (!(ustawienia & 4))
        centrala.zrzut = staly();
    if (ustawienia & 8)
        centrala.psujOdpowiedz = [](int, const QByteArray&) { return true; };
    centrala.odrzucRamke = numerRamki(s.bajt());
    centrala.milczPoRamce = numerRamki(s.bajt());
    const quint8 najwiecej = s.bajt();
    centrala.najwiecejRamek = najwiecej & 0x80 ? -1 : najwiecej & 0x1F;
    if (const int uszkodzony = s.bajt())
        centrala.uszkodzonyRekordZrzutu = [uszkodzony] { return uszkodzony; };

    QList<QByteArray> wzietych;
    // The dump of the model is built for the first request of an input; the later ones get the
    // fixed dump (building it is the most work a frame makes).
    const bool zModelu = !centrala.zrzut;
    const QMetaObject::Connection polaczenie = QObject::connect(
        &centrala, &EmulatorCentrali::ramkaOdebrana,
        [&wzietych, &centrala, zModelu, zadan = 0](const QByteArray& r) mutable {
            wzietych.append(r);
            if (zModelu && r.size() > 1 && static_cast<quint8>(r[1]) == RozkazOdczytKonfiguracji &&
                ++zadan > 1)
                centrala.zrzut = staly();
        });
    QByteArray linia; // everything delivered, in order
    const auto dostarcz = [&](const QByteArray& bajty) {
        linia += bajty;
        centrala.przyjmij(bajty);
        // With no line the central takes one frame a delivery (after each it looks whether its
        // line still works); an empty delivery lets it take the next one waiting.
        for (qsizetype bylo = -1; bylo != wzietych.size();) {
            bylo = wzietych.size();
            centrala.przyjmij(QByteArray());
        }
    };
    switch ((ustawienia >> 4) & 3) {
    case 0:
        dostarcz(s.bajty(int(wejscie.size())));
        break;
    case 1:
        while (!s.koniec())
            dostarcz(s.bajty(1));
        break;
    default:
        while (!s.koniec())
            dostarcz(s.bajty(s.bajt()));
        break;
    }

    // The frames taken: whole, from the line in order, none sharing a byte.
    qsizetype od = 0;
    int zlychSum = 0, doZapisu = 0;
    for (const QByteArray& r : wzietych) {
        WYMAGAJ(r.size() >= 2 && static_cast<quint8>(r[0]) == StartRamki,
                QStringLiteral("a frame of %1 bytes that does not start with 255").arg(r.size()));
        const quint8 rozkaz = static_cast<quint8>(r[1]);
        const int dlugosc = EmulatorCentrali::dlugoscRamki(rozkaz);
        WYMAGAJ(dlugosc > 0 && r.size() == dlugosc,
                QStringLiteral("a frame of command %1 with %2 bytes").arg(rozkaz).arg(r.size()));
        const qsizetype gdzie = linia.indexOf(r, od);
        WYMAGAJ(
            gdzie >= 0,
            QStringLiteral("a frame of command %1 that did not come in that order").arg(rozkaz));
        od = gdzie + r.size();
        const bool sumaDobra = EmulatorCentrali::sumaPrawidlowa(r);
        zlychSum += !sumaDobra;
        doZapisu += sumaDobra && rozkaz >= 48 && rozkaz <= 57;
    }
    WYMAGAJ(centrala.bledneSumy == zlychSum, QStringLiteral("%1 wrong checksums counted, %2 taken")
                                                 .arg(centrala.bledneSumy)
                                                 .arg(zlychSum));
    QObject::disconnect(polaczenie);
    usunietychRamek += wzietych.size() - centrala.ramki.size();
    const qsizetype zostaje = centrala.najwiecejRamek >= 0
                                  ? std::min<qsizetype>(wzietych.size(), centrala.najwiecejRamek)
                                  : wzietych.size();
    WYMAGAJ(centrala.ramki == wzietych.mid(wzietych.size() - zostaje),
            QStringLiteral("%1 frames kept of %2 taken, at most %3")
                .arg(centrala.ramki.size())
                .arg(wzietych.size())
                .arg(centrala.najwiecejRamek));
    // A frame is stored only with its checksum right, and never by a central that answers none.
    WYMAGAJ(centrala.zapisaneRamki >= 0 && centrala.zapisaneRamki <= doZapisu &&
                (!centrala.milczy || centrala.zapisaneRamki == 0),
            QStringLiteral("%1 frames stored of %2 that could be")
                .arg(centrala.zapisaneRamki)
                .arg(doZapisu));
    sprawdzModel(centrala.konfiguracja);
    if (centrala.zapisaneRamki == 0)
        sprawdzBezZmian(centrala.konfiguracja);
    jakNowa(centrala);
    return 0;
}

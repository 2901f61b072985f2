/*
 * Compares the editor's configuration with what the central sends back when read.
 * PorownajZCentrala reads the dump into a new empty Konfiguracja through OdczytajKonfiguracje. If
 * the read was refused it returns at once. Otherwise ZakresZZrzutu works out from the stored
 * records which parts the dump carried, only those parts are compared, and a note names what was
 * left out. NaglowekPorownaniaZCentrala builds the window's title from the central's number and
 * how the read ended.
 */
#include "compare/PorownanieZCentrala.h"

ZakresPorownania ZakresZZrzutu(const QList<ZapisanyRekord>& zapisane) {
    // Starts with nothing marked, and each stored record marks only what it carries, so a part
    // with no record stays uncompared.
    ZakresPorownania z = ZakresPorownania::Pusty();
    // The records whose index names a run of zone records: 16 zones a record, or 8.
    const auto zakresStref = [](std::array<bool, LiczbaStref + 1>& t, int indeks, int naRekord) {
        // Record index i covers zones naRekord*i+1 to naRekord*i+naRekord; with 16 zones a record,
        // index 2 marks zones 33 to 48. Zones past LiczbaStref are skipped, so a high index cannot
        // write beyond the table.
        for (int k = 1; k <= naRekord; ++k)
            if (const int rekord = naRekord * indeks + k; rekord <= LiczbaStref)
                t[rekord] = true;
    };
    for (const ZapisanyRekord& r : zapisane) {
        switch (r.kod) {
        case 48:
            // Zone-name indices count from 0, so index 0 marks zone 1; group and alarm names below
            // count from 1.
            if (r.indeks + 1 <= LiczbaStref)
                z.nazwyStref[r.indeks + 1] = true;
            break;
        case 49:
            if (r.indeks >= 1 && r.indeks <= LiczbaGrup)
                z.nazwyGrup[r.indeks] = true;
            break;
        case 57:
            if (r.indeks >= 1 && r.indeks <= LiczbaAlarmow)
                z.nazwyAlarmow[r.indeks] = true;
            break;
        case 50:
            z.parametryOgolne = true;
            break;
        case 51:
            z.wyjscia = true;
            break;
        case 52:
            z.modulyAlarmowe = true;
            break;
        case 56:
            z.modulyWykonawcze = true;
            break;
        case 53:
            zakresStref(z.definicjeLinii, r.indeks, 16);
            break;
        case 54:
            zakresStref(z.grupyStref, r.indeks, 8);
            break;
        case 55:
            zakresStref(z.numeryZastepcze, r.indeks, 16);
            break;
        default:
            break;
        }
    }
    if (!z.parametryOgolne)
        z.grupyStref.fill(false);
    return z;
}

WynikPorownaniaZCentrala PorownajZCentrala(Lacze& lacze, const Konfiguracja& edytor) {
    WynikPorownaniaZCentrala w;
    // Empty, not a copy of the editor's: what the dump does not carry must not pass for equal.
    w.centrala = std::make_unique<Konfiguracja>();
    w.odczyt = OdczytajKonfiguracje(lacze, *w.centrala);
    // A refused read leaves zakres and porownanie at their defaults, so the caller must check
    // odczyt.przyjety first.
    if (!w.odczyt.przyjety)
        return w;
    w.zakres = ZakresZZrzutu(w.odczyt.zapisane);
    w.porownanie =
        PorownajKonfiguracje(edytor, *w.centrala, QStringLiteral("edytor"),
                             QStringLiteral("centrala"), w.zakres, DrugaStrona::Centrala);
    if (const QString n = NiePorownano(w.zakres, DrugaStrona::Centrala,
                                       QStringLiteral("centrala nie przysłała ich w odczycie"));
        !n.isEmpty())
        w.porownanie.niePorownane << n;
    return w;
}

QString NaglowekPorownaniaZCentrala(const QString& numerCentrali, const WynikOdczytu& odczyt) {
    // A central that has not said its number is named as unknown, never by a number it may not
    // have.
    QString naglowek = numerCentrali.isEmpty()
                           ? QStringLiteral("Edytor i centrala nieznana")
                           : QStringLiteral("Edytor i centrala nr %1").arg(numerCentrali);
    // The note about an incomplete read is added only to an accepted read; a refused read keeps
    // the bare heading.
    if (odczyt.przyjety && !odczyt.kompletny)
        naglowek += QStringLiteral(" \u2013 odczyt niepełny: w danych z centrali brak końca "
                                   "konfiguracji");
    return naglowek;
}

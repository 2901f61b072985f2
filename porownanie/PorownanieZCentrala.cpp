/*
 * Reads the central's dump into a fresh copy of the editor's model, then compares the two, naming
 * the sides edytor and centrala, only when the read was accepted.
 */
#include "porownanie/PorownanieZCentrala.h"

WynikPorownaniaZCentrala PorownajZCentrala(Lacze& lacze, const Konfiguracja& edytor) {
    WynikPorownaniaZCentrala w;
    w.centrala = std::make_unique<Konfiguracja>(edytor);
    w.odczyt = OdczytajKonfiguracje(lacze, *w.centrala);
    if (w.odczyt.przyjety)
        w.roznice = PorownajKonfiguracje(edytor, *w.centrala, QStringLiteral("edytor"),
                                         QStringLiteral("centrala"));
    return w;
}

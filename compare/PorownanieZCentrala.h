#pragma once
// "Porównaj z centralą": the central's configuration read with the very frames, messages,
// progress and line-fault handling of the read-back, but into a model of its own, then set
// against the editor's. The editor's model, its change flags and the names grids stay as they
// are.

#include "model/Model.h"
#include "compare/Porownanie.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QList>
#include <memory>

class Lacze;

struct WynikPorownaniaZCentrala {
    WynikOdczytu odczyt; // how the read went; there is a comparison only when it was accepted
    // What the central holds: an empty model into which the dump was read. Only what the dump
    // carried is compared; the rest is named in porownanie.niePorownane.
    std::unique_ptr<Konfiguracja> centrala;
    ZakresPorownania zakres; // the parts the dump carried
    WynikPorownania porownanie;
};

// The parts of a configuration the records stored from a dump carry. Memberships count only
// with the general parameters, whose zone count decides which zones carry them.
ZakresPorownania ZakresZZrzutu(const QList<ZapisanyRekord>& zapisane);

// Sends command 64, collects and parses the dump into an empty model and compares what it
// carried. The caller keeps the poll timer off and every other conversation away meanwhile, as
// for the read-back.
WynikPorownaniaZCentrala PorownajZCentrala(Lacze& lacze, const Konfiguracja& edytor);

// The heading of the comparison window: "Edytor i centrala nr 0127", and for a dump without its
// closing record that the read was incomplete.
QString NaglowekPorownaniaZCentrala(const QString& numerCentrali, const WynikOdczytu& odczyt);

#pragma once
// "Porównaj z centralą": the central's configuration read with the very frames, messages,
// progress and line-fault handling of the read-back, but into a model of its own, then set
// against the editor's. The editor's model, its change flags and the names grids stay as they
// are.

#include "model/Model.h"
#include "porownanie/Porownanie.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QList>
#include <memory>

class Lacze;

struct WynikPorownaniaZCentrala {
    WynikOdczytu odczyt; // how the read went; there are differences only when it was accepted
    // What the central holds: a copy of the editor's model into which the dump was read, so
    // what the dump does not carry (line names, the change flags) compares equal.
    std::unique_ptr<Konfiguracja> centrala;
    QList<Roznica> roznice;
};

// Sends command 64, collects and parses the dump into the copy and compares. The caller keeps
// the poll timer off and every other conversation away meanwhile, as for the read-back.
WynikPorownaniaZCentrala PorownajZCentrala(Lacze& lacze, const Konfiguracja& edytor);

#pragma once
// The configurator's windows over a fresh model in a main window of their own, on a link with an
// in-memory line, a clock that never really waits and scripted dialogs. The program folder is a
// temporary one that holds "konfiguracja". A fixture fills the model, creates the windows it
// needs (edytor and any other), sets them up and shows them with pokaz.

#include "editor/FKonfiguracja.h"
#include "link/PortPamieciowy.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "model/Model.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"

#include <QDir>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

struct StanowiskoEdytora {
    StanowiskoEdytora() : silnik(zaleznosci()) {
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
    }
    ~StanowiskoEdytora() {
        for (QMdiSubWindow* w : okna_)
            obszar.removeSubWindow(w);
        qDeleteAll(okna_);
    }
    StanowiskoEdytora(const StanowiskoEdytora&) = delete;
    StanowiskoEdytora& operator=(const StanowiskoEdytora&) = delete;

    // The editor over the model as it stands now.
    FKonfiguracja* utworzEdytor() {
        edytor = new FKonfiguracja(model, silnik, dialogi, katalog.path());
        return edytor;
    }

    // Puts the windows into the main window and shows them all; they go with the fixture.
    void pokaz(std::initializer_list<QMdiSubWindow*> okna) {
        okno.setCentralWidget(&obszar);
        for (QMdiSubWindow* w : okna) {
            obszar.addSubWindow(w);
            okna_ << w;
        }
        okno.show();
        for (QMdiSubWindow* w : okna)
            w->show();
    }

    // The central's number as the engine knows it (the status line's, the report's).
    void ustawNumerCentrali(const QString& numer) {
        silnik.zlec(Rozmowa::Brak,
                    [numer](KontekstRozmowy& k) { k.lacze.S.NumerCentraliTekst = numer; });
        CzekajNaSilnik(silnik);
    }

    QTemporaryDir katalog;
    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    Silnik silnik;
    Konfiguracja model;
    QMainWindow okno;
    QMdiArea obszar;
    FKonfiguracja* edytor = nullptr;

private:
    Silnik::Zaleznosci zaleznosci() {
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalog.path();
        z.zegar = &zegar;
        z.dialogi = &dialogi;
        z.nowyPort = [] { return std::make_unique<PortPamieciowy>(); };
        return z;
    }
    QList<QMdiSubWindow*> okna_;
};

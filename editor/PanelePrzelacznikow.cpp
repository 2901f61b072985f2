/*
 * Builds the three switch panels and ties every switch to the shared Konfiguracja, which each
 * panel holds by reference, so a click changes the model at once with no separate save step.
 * wiersz lays out a caption and a row of switches. poKliknieciu gives every switch of a row the
 * same handler, which rebuilds the row's whole byte from all its switches, so the byte matches the
 * screen whichever switch moved. Outputs work by column instead: PokazWyjscie spreads one byte
 * over a column, and zapiszWyjscia rebuilds all three output bytes.
 */
#include "editor/PanelePrzelacznikow.h"

#include "editor/Napisy.h"
#include "model/Edycja.h"
#include "model/Model.h"
#include "shell/Twipy.h"

#include <QLabel>

namespace {
// Equal to the switches' height of 195 twips, so a caption lines up with its row.
constexpr int WysokoscWiersza = 195;

// A row of switches with its caption on the left, the caption ending where the row begins.
template <std::size_t N>
std::array<Przelacznik*, N> wiersz(QWidget* panel, const QString& nazwa, const QString& podpis,
                                   const QStringList& kolumny, int x0, int y) {
    // Captions start at 180 twips and run up to x0. For KodA (x0 1380) the caption is 1200 twips
    // wide, so every x0 must stay above 180.
    constexpr int XPodpisu = 180;
    NowyNapis(panel, QStringLiteral("Podpis") + nazwa, podpis, XPodpisu, y, x0 - XPodpisu,
              WysokoscWiersza);
    // Accessible names use the trimmed caption, so " Wyjście modulowane 1Hz" is announced as
    // "Wyjście modulowane 1Hz Wy1", without the leading space.
    return RzadPrzelacznikow<N>(panel, nazwa, podpis.trimmed(), kolumny, x0, y);
}

// Every switch of a row writes the row's byte.
template <std::size_t N, typename F>
void poKliknieciu(QObject* kontekst, const std::array<Przelacznik*, N>& rzad, F obsluga) {
    // Each connection gets its own copy of the handler and ends when kontekst is destroyed. The
    // handler takes no arguments, so it never knows which switch was clicked.
    for (Przelacznik* s : rzad)
        QObject::connect(s, &Przelacznik::clicked, kontekst, obsluga);
}
} // namespace

PanelKodow::PanelKodow(Konfiguracja& model, QWidget* rodzic) : QFrame(rodzic), model_(model) {
    setObjectName(QStringLiteral("SSPanel2"));
    UstawTlo(this, QColor(0xC0, 0xC0, 0xC0));
    Naglowek = NowyNaglowek(this, QStringLiteral("NaglowekKodow"),
                            QStringLiteral("Numer kodu  1   2   3   4   5   6   7   8 "), 75, 150);
    const QStringList kody{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("7"), QStringLiteral("8")};
    // Switch k sits at 1380 + 480·k, so the eighth switch ends at 4740 + 375 = 5115 twips.
    constexpr int X0 = 1380;
    KodA = wiersz<8>(this, QStringLiteral("KodA"), QStringLiteral("Kod aktywny"), kody, X0, 450);
    KodB = wiersz<8>(this, QStringLiteral("KodB"), QStringLiteral("Kod blokady"), kody, X0, 690);
    KodBa = wiersz<8>(this, QStringLiteral("KodBa"), QStringLiteral("Kod awarii"), kody, X0, 930);

    poKliknieciu(this, KodA,
                 [this] { model_.ParametryOgolne[4] = BajtZPrzelacznikow(StanyRzedu(KodA)); });
    poKliknieciu(this, KodB,
                 [this] { model_.ParametryOgolne[5] = BajtZPrzelacznikow(StanyRzedu(KodB)); });
    poKliknieciu(this, KodBa,
                 [this] { model_.ParametryOgolne[12] = BajtZPrzelacznikow(StanyRzedu(KodBa)); });
}

PanelWyjsc::PanelWyjsc(Konfiguracja& model, QWidget* rodzic) : QFrame(rodzic), model_(model) {
    setObjectName(QStringLiteral("SSPanel3"));
    UstawTlo(this, QColor(0xC0, 0xFF, 0xFF));
    Naglowek = NowyNaglowek(this, QStringLiteral("NaglowekWyjsc"),
                            QStringLiteral(" Numer wyjścia               Wy1 Wy2 Wy3"), 75, 90);
    const QStringList wyjscia{QStringLiteral("Wy1"), QStringLiteral("Wy2"), QStringLiteral("Wy3")};
    constexpr int X0 = 3510;
    WyDCHz = wiersz<3>(this, QStringLiteral("WyDCHz"), QStringLiteral(" Wyjście modulowane 1Hz"),
                       wyjscia, X0, 360);
    WyDys = wiersz<3>(this, QStringLiteral("WyDys"),
                      QStringLiteral(" Aktywne w czasie alarmu dyskretnego"), wyjscia, X0, 600);
    WyCzas = wiersz<3>(this, QStringLiteral("WyCzas"),
                       QStringLiteral("Aktywne w czasie alarmu czasowego"), wyjscia, X0, 840);
    WySt = wiersz<3>(this, QStringLiteral("WySt"),
                     QStringLiteral("Aktywne w czasie alarmu stałego"), wyjscia, X0, 1080);

    for (int k = 0; k < 3; ++k) {
        // An output is active either in a timed or in a steady alarm: the pair moves together.
        connect(WyCzas[k], &Przelacznik::clicked, this, [this, k] {
            // setChecked emits no clicked signal. Turning the partner over therefore does not run
            // the partner's own handler, and the two cannot call each other in a loop.
            WySt[k]->setChecked(!WyCzas[k]->isChecked());
            // zapiszWyjscia reads only WyCzas; the WySt state just mirrors it on screen.
            zapiszWyjscia();
        });
        connect(WySt[k], &Przelacznik::clicked, this, [this, k] {
            WyCzas[k]->setChecked(!WySt[k]->isChecked());
            zapiszWyjscia();
        });
    }
    poKliknieciu(this, WyDCHz, [this] { zapiszWyjscia(); });
    poKliknieciu(this, WyDys, [this] { zapiszWyjscia(); });
}

void PanelWyjsc::PokazWyjscie(int wyjscie, quint8 wartosc) {
    // Output 4, like any other number outside 1..3, is ignored here, matching zapiszWyjscia, which
    // writes entries 1..3 only.
    if (wyjscie < 1 || wyjscie > 3) return;
    const StanyPrzelacznikow bity = StanyZBajtu(wartosc);
    // Output 1 is column 0, the inverse of the k + 1 used when writing.
    const int k = wyjscie - 1;
    WyDCHz[k]->setChecked(bity[0]);
    WyDys[k]->setChecked(bity[1]);
    WyCzas[k]->setChecked(bity[2]);
    // The steady-alarm switch is derived from state 2, so a loaded byte always shows exactly one
    // switch of the pair on.
    WySt[k]->setChecked(!bity[2]);
}

// Every click rewrites all three output bytes from their columns, not only the byte of the column
// clicked.
void PanelWyjsc::zapiszWyjscia() {
    // Entry 4 is never edited: it keeps what was loaded.
    for (int k = 0; k < 3; ++k)
        model_.DefinicjeWyjsc[k + 1] =
            BajtWyjscia(WyDCHz[k]->isChecked(), WyDys[k]->isChecked(), WyCzas[k]->isChecked());
}

PanelZdarzen::PanelZdarzen(Konfiguracja& model, QWidget* rodzic) : QFrame(rodzic), model_(model) {
    setObjectName(QStringLiteral("SSPanel4"));
    UstawTlo(this, QColor(0xC0, 0xC0, 0xC0));
    Naglowek = NowyNaglowek(this, QStringLiteral("NaglowekZdarzen"),
                            QStringLiteral(" Typy zdarzeń  STR WŁ  LEK POŻ ZAS NAP SAB"), 75, 15);
    const QStringList typy{QStringLiteral("STR"), QStringLiteral("WŁ"),  QStringLiteral("LEK"),
                           QStringLiteral("POŻ"), QStringLiteral("ZAS"), QStringLiteral("NAP"),
                           QStringLiteral("SAB")};
    constexpr int X0 = 1800;
    ALG = wiersz<7>(this, QStringLiteral("ALG"), QStringLiteral("Alarm głośny"), typy, X0, 270);
    ALDys =
        wiersz<7>(this, QStringLiteral("ALDys"), QStringLiteral("Alarm dyskretny"), typy, X0, 510);

    // Bit 7 means nothing to the central: it is written 0.
    poKliknieciu(this, ALG, [this] { model_.ParametryOgolne[10] = BajtReakcji(StanyRzedu(ALG)); });
    poKliknieciu(this, ALDys,
                 [this] { model_.ParametryOgolne[9] = BajtReakcji(StanyRzedu(ALDys)); });
}

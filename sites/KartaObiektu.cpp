/*
 * Implements the site card dialog. It edits one site's fields, lists the site's centrals, and
 * shows the selected central's configuration versions, log and change history. The constructor
 * builds the widgets, wires their signals, and loads the site when its id is non-zero. Every
 * register access goes through zlecLiczac: a worker lambda queries the Rejestr and fills a shared
 * result, and a completion lambda applies that result to the widgets and emits gotowe. obiekt_
 * holds the site as last read or saved, and edytowana() compares the fields against it. centrale_
 * and wersje_ mirror the rows of the Centrale and Wersje tables by index, and centralaHistorii_
 * names the central whose history is on screen.
 */
#include "sites/KartaObiektu.h"

#include "model/Dialogi.h"
#include "model/ZapisPliku.h"
#include "sites/WatekRejestru.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace okna;

namespace {

// Builds the folder where version files are written before they are opened or compared: "C:/P"
// gives "C:/P/rejestr/wersje".
QString katalogWersji(const QString& katalogProgramu) {
    return katalogProgramu + QStringLiteral("/rejestr/wersje");
}

} // namespace

// An id of 0 means a site not yet in the register: the title says "Nowy obiekt", nothing is
// loaded, and focus goes to the code field.
KartaObiektu::KartaObiektu(ZaleznosciObiektow z, qint64 id, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)) {
    // The id is set first because przyciski() and wczytajDane() both test obiektu_.id to decide
    // what is enabled and whether to load.
    obiekt_.id = id;
    setObjectName(QStringLiteral("KartaObiektu"));
    setWindowTitle(id ? QStringLiteral("Obiekt") : QStringLiteral("Nowy obiekt"));
    resize(840, 620);
    auto* uklad = new QVBoxLayout(this);
    auto* dane = new QGroupBox(QStringLiteral("Dane obiektu"), this);
    auto* formularz = new QFormLayout(dane);
    Kod = new QLineEdit(dane);
    Nazwa = new QLineEdit(dane);
    Adres = new QLineEdit(dane);
    Telefon = new QLineEdit(dane);
    Osoba = new QLineEdit(dane);
    Uwagi = new QPlainTextEdit(dane);
    Uwagi->setTabChangesFocus(true);
    Uwagi->setFixedHeight(60);
    Kod->setMaxLength(40);
    // Each label is paired with the field it belongs to, and "&" marks the mnemonic letter that
    // moves focus to that field.
    const std::pair<QString, QWidget*> pola[] = {
        {QStringLiteral("&Kod:"), Kod},         {QStringLiteral("&Nazwa:"), Nazwa},
        {QStringLiteral("&Adres:"), Adres},     {QStringLiteral("&Telefon:"), Telefon},
        {QStringLiteral("Oso&ba kontaktowa:"), Osoba}, {QStringLiteral("&Uwagi:"), Uwagi}};
    // The nazwy array runs in step with pola through the index n, so both arrays must keep the
    // same length and order; otherwise a name lands on the wrong field or is read past the end.
    const char* nazwy[] = {"Kod", "Nazwa", "Adres", "Telefon", "Osoba", "Uwagi"};
    int n = 0;
    for (const auto& [tekst, pole] : pola) {
        pole->setObjectName(QString::fromLatin1(nazwy[n++]));
        formularz->addRow(etykieta(tekst, pole, dane), pole);
    }
    // Filled by pokazPola() with who created and changed the site and when. Plain-text format
    // keeps user names from being read as rich text.
    Zmiany = new QLabel(dane);
    Zmiany->setObjectName(QStringLiteral("Zmiany"));
    Zmiany->setTextFormat(Qt::PlainText);
    formularz->addRow(Zmiany);
    auto* przyciskiDanych = new QHBoxLayout;
    Zapisz = przycisk(QStringLiteral("Zapi&sz zmiany"), "Zapisz", dane);
    WczytajPonownie = przycisk(QStringLiteral("&Wczytaj ponownie"), "WczytajPonownie", dane);
    Archiwizuj = przycisk(QStringLiteral("Do arc&hiwum"), "Archiwizuj", dane);
    Archiwizuj->setToolTip(QStringLiteral("Obiekt w archiwum znika z listy (\u201eTakże "
                                          "zarchiwizowane\u201d go pokazuje); jego historia zostaje."));
    przyciskiDanych->addWidget(Zapisz);
    przyciskiDanych->addWidget(WczytajPonownie);
    przyciskiDanych->addStretch(1);
    przyciskiDanych->addWidget(Archiwizuj);
    formularz->addRow(przyciskiDanych);
    uklad->addWidget(dane);

    // The centrals area is the table on the left and a column of actions on the right that act on
    // the current row.
    auto* grupaCentral = new QGroupBox(QStringLiteral("Centrale"), this);
    auto* ukladCentral = new QHBoxLayout(grupaCentral);
    Centrale = nowaTabela(grupaCentral,
                          {QStringLiteral("Numer"), QStringLiteral("Opis"),
                           QStringLiteral("Połączenie"), QStringLiteral("Stan")},
                          QStringLiteral("Centrale"));
    // Single selection keeps currentRow(), which wybranaCentrala() reads, pointing at exactly one
    // central.
    Centrale->setSelectionMode(QAbstractItemView::SingleSelection);
    Centrale->setMaximumHeight(110);
    Centrale->setColumnWidth(1, 200);
    Centrale->setColumnWidth(2, 200);
    ukladCentral->addWidget(Centrale, 1);
    auto* pc = new QVBoxLayout;
    DodajCentrale = przycisk(QStringLiteral("&Dodaj centralę…"), "DodajCentrale", grupaCentral);
    EdytujCentrale = przycisk(QStringLiteral("Edytuj centra&lę…"), "EdytujCentrale", grupaCentral);
    PolaczZCentrala = przycisk(QStringLiteral("Połą&cz z centralą"), "PolaczZCentrala", grupaCentral);
    PolaczZCentrala->setToolTip(QStringLiteral("Linia programu idzie do tej centrali (numer portu, "
                                               "urządzenie lub adres sieciowy z rejestru); wersje "
                                               "jej transferów trafiają do tego obiektu."));
    // The less frequent central changes sit in a menu that opens at once on click: moving,
    // renumbering, and withdrawing or restoring.
    InneZmiany = new QToolButton(grupaCentral);
    InneZmiany->setText(QStringLiteral("&Inne zmiany centrali"));
    InneZmiany->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(InneZmiany);
    menu->setObjectName(QStringLiteral("MenuZmianCentrali"));
    Przenies = menu->addAction(QStringLiteral("&Przenieś do innego obiektu…"));
    ZmienNumer = menu->addAction(QStringLiteral("Zmień &numer…"));
    Wycofaj = menu->addAction(QStringLiteral("&Wycofaj z użytku"));
    InneZmiany->setMenu(menu);
    InneZmiany->setObjectName(QStringLiteral("InneZmiany"));
    // Every button in the column stretches across its width, so the four buttons line up at equal
    // width.
    for (QWidget* w : std::initializer_list<QWidget*>{DodajCentrale, EdytujCentrale, PolaczZCentrala,
                                                      InneZmiany}) {
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pc->addWidget(w);
    }
    pc->addStretch(1);
    ukladCentral->addLayout(pc);
    uklad->addWidget(grupaCentral);

    // The tabs show the history of the central that is current in the Centrale table, as filled by
    // pokazHistorie().
    Zakladki = new QTabWidget(this);
    Zakladki->setObjectName(QStringLiteral("Zakladki"));
    Wersje = nowaTabela(Zakladki,
                        {QStringLiteral("Kiedy"), QStringLiteral("Co"), QStringLiteral("Kto"),
                         QStringLiteral("Komentarz")},
                        QStringLiteral("Wersje"));
    // Extended selection lets two rows be picked with Ctrl for porownajDwie. przyciski() counts
    // the selected rows to enable the version actions.
    Wersje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Wersje->setColumnWidth(0, 150);
    Wersje->setColumnWidth(1, 150);
    Wersje->setColumnWidth(2, 100);
    Dziennik = nowaTabela(Zakladki,
                          {QStringLiteral("Kiedy"), QStringLiteral("Co"), QStringLiteral("Kto"),
                           QStringLiteral("Wynik")},
                          QStringLiteral("Dziennik"));
    Dziennik->setColumnWidth(0, 150);
    Dziennik->setColumnWidth(1, 170);
    ZmianyCentrali = nowaTabela(Zakladki,
                                {QStringLiteral("Kiedy"), QStringLiteral("Kto"), QStringLiteral("Co")},
                                QStringLiteral("ZmianyCentrali"));
    ZmianyCentrali->setColumnWidth(0, 150);
    ZmianyCentrali->setColumnWidth(1, 100);
    Zakladki->addTab(Wersje, QStringLiteral("Wersje konfiguracji"));
    Zakladki->addTab(Dziennik, QStringLiteral("Dziennik centrali"));
    Zakladki->addTab(ZmianyCentrali, QStringLiteral("Zmiany centrali"));
    uklad->addWidget(Zakladki, 1);
    auto* pw = new QHBoxLayout;
    OtworzWEdytorze = przycisk(QStringLiteral("&Otwórz w edytorze"), "OtworzWEdytorze", this);
    PorownajZEdytorem = przycisk(QStringLiteral("&Porównaj z edytorem"), "PorownajZEdytorem", this);
    PorownajDwie = przycisk(QStringLiteral("Po&równaj dwie wersje"), "PorownajDwie", this);
    Eksportuj = przycisk(QStringLiteral("&Eksportuj wersję…"), "Eksportuj", this);
    ZapiszZEdytora = przycisk(QStringLiteral("Zapisz wersję z ed&ytora…"), "ZapiszZEdytora", this);
    Zamknij = przycisk(QStringLiteral("Za&mknij"), "Zamknij", this);
    PorownajDwie->setToolTip(QStringLiteral("Wybierz dwie wersje na liście (Ctrl + kliknięcie)."));
    // The version actions sit on the left and Zamknij sits after the stretch on the right.
    for (QPushButton* p : {OtworzWEdytorze, PorownajZEdytorem, PorownajDwie, Eksportuj, ZapiszZEdytora})
        pw->addWidget(p);
    pw->addStretch(1);
    pw->addWidget(Zamknij);
    uklad->addLayout(pw);
    // Receives progress, results and errors through pokazStan(). Word wrap is on because those
    // messages are long sentences.
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setTextFormat(Qt::PlainText);
    Stan->setWordWrap(true);
    uklad->addWidget(Stan);

    connect(Zapisz, &QPushButton::clicked, this, &KartaObiektu::zapisz);
    // The user is asked only when edytowana() reports unsaved typing. Any answer other than Ok
    // keeps the typed fields and skips the reload.
    connect(WczytajPonownie, &QPushButton::clicked, this, [this] {
        if (edytowana() &&
            z_.dialogi->Komunikat(QStringLiteral("To, co wpisano w dane obiektu, nie jest zapisane. "
                                                 "Wczytać obiekt ponownie i porzucić te zmiany?"),
                                  true) != Odpowiedz::Ok)
            return;
        wczytaj();
    });
    connect(Archiwizuj, &QPushButton::clicked, this, &KartaObiektu::archiwizuj);
    connect(DodajCentrale, &QPushButton::clicked, this, &KartaObiektu::dodajCentrale);
    connect(EdytujCentrale, &QPushButton::clicked, this, &KartaObiektu::edytujCentrale);
    // Acts only when a central is selected and the polaczZCentrala callback was supplied. The
    // current site and the central are handed over to it.
    connect(PolaczZCentrala, &QPushButton::clicked, this, [this] {
        if (const Centrala* c = wybranaCentrala(); c && z_.polaczZCentrala)
            z_.polaczZCentrala(obiekt_, *c);
    });
    connect(Przenies, &QAction::triggered, this, &KartaObiektu::przeniesCentrale);
    connect(ZmienNumer, &QAction::triggered, this, &KartaObiektu::zmienNumer);
    connect(Wycofaj, &QAction::triggered, this, &KartaObiektu::wycofajCentrale);
    // Changing the current central recomputes the buttons and fetches that central's history.
    // wczytajHistorie() skips the fetch when the history already shown belongs to it.
    connect(Centrale, &QTableWidget::currentCellChanged, this, [this] {
        przyciski();
        wczytajHistorie();
    });
    connect(Wersje, &QTableWidget::itemSelectionChanged, this, &KartaObiektu::przyciski);
    // Activating a row opens that version. otworzWersje() checks the button's enabled state
    // itself, so activation does nothing when opening is disabled.
    connect(Wersje, &QTableWidget::cellActivated, this, [this] { otworzWersje(); });
    connect(OtworzWEdytorze, &QPushButton::clicked, this, &KartaObiektu::otworzWersje);
    connect(PorownajZEdytorem, &QPushButton::clicked, this, &KartaObiektu::porownajZEdytorem);
    connect(PorownajDwie, &QPushButton::clicked, this, &KartaObiektu::porownajDwie);
    connect(Eksportuj, &QPushButton::clicked, this, &KartaObiektu::eksportujWersje);
    connect(ZapiszZEdytora, &QPushButton::clicked, this, &KartaObiektu::zapiszZEdytora);
    // Closing goes through close(), so closeEvent() still gets to ask about unsaved typing.
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    // Opening a version replaces the editor's model, and the line is moved only while it is
    // free (and to a central in service that has a connection).
    if (z_.zarejestrujZmiane)
        z_.zarejestrujZmiane(OtworzWEdytorze);
    // When supplied, the callback controls the button using this predicate. A central is
    // connectable only when it is selected, not withdrawn, and has a connection that is not blank
    // after trimming: a connection of "  " gives false. Without the callback the button stays
    // disabled.
    if (z_.zarejestrujZmianeGdy)
        z_.zarejestrujZmianeGdy(PolaczZCentrala, [this] {
            const Centrala* c = wybranaCentrala();
            return c && !c->wycofana && !c->polaczenie.trimmed().isEmpty();
        });
    else
        PolaczZCentrala->setEnabled(false);
    // Sets the initial button state. With an id of 0, every action that needs an existing site is
    // disabled because jest is false.
    przyciski();
    if (id)
        wczytaj();
    else
        Kod->setFocus();
}

// Compares the exact text with no trimming, so a single added trailing space counts as an edit.
bool KartaObiektu::edytowana() const {
    return Kod->text() != obiekt_.kod || Nazwa->text() != obiekt_.nazwa ||
           Adres->text() != obiekt_.adres || Telefon->text() != obiekt_.telefon ||
           Osoba->text() != obiekt_.osoba || Uwagi->toPlainText() != obiekt_.uwagi;
}

// In read-only mode closing never asks, since nothing could be saved. The message names the typed
// code when it is not blank and otherwise the stored code. ignore() keeps the dialog open.
void KartaObiektu::closeEvent(QCloseEvent* zdarzenie) {
    // As the editor asks before the program ends: typing is not thrown away without a word.
    if (edytowana() && !tylkoDoOdczytu_ &&
        z_.dialogi->Komunikat(QStringLiteral("Dane obiektu \u201e%1\u201d zostały zmienione i nie są "
                                             "zapisane w rejestrze.\n\nZamknąć kartę bez "
                                             "zapisania zmian?")
                                  .arg(Kod->text().trimmed().isEmpty() ? obiekt_.kod : Kod->text().trimmed()),
                              true) != Odpowiedz::Ok) {
        zdarzenie->ignore();
        return;
    }
    QDialog::closeEvent(zdarzenie);
}

// Makes all six fields read-only and recomputes the buttons. With tylkoDoOdczytu_ set, przyciski()
// disables saving, archiving and every central change.
void KartaObiektu::tylkoDoOdczytu(bool tak) {
    tylkoDoOdczytu_ = tak;
    for (QLineEdit* p : {Kod, Nazwa, Adres, Telefon, Osoba})
        p->setReadOnly(tak);
    Uwagi->setReadOnly(tak);
    przyciski();
    if (tak)
        pokazStan(QStringLiteral("Rejestr jest tylko do odczytu: zmian nie można zapisać."));
}

// Central place for enablement. jest means the site exists in the register, and zmiany means the
// register accepts writes. Zapisz needs only zmiany, so a new site can be added. The archive and
// withdraw labels follow the current flags. The function runs after every selection or data
// change, so z_.przelicz, when supplied, runs at those same points.
void KartaObiektu::przyciski() {
    const bool jest = obiekt_.id != 0;
    const Centrala* c = wybranaCentrala();
    const bool zmiany = !tylkoDoOdczytu_;
    Zapisz->setEnabled(zmiany);
    WczytajPonownie->setEnabled(jest);
    Archiwizuj->setEnabled(jest && zmiany);
    Archiwizuj->setText(obiekt_.zarchiwizowany ? QStringLiteral("Z arc&hiwum")
                                               : QStringLiteral("Do arc&hiwum"));
    DodajCentrale->setEnabled(jest && zmiany);
    EdytujCentrale->setEnabled(jest && zmiany && c);
    InneZmiany->setEnabled(jest && zmiany && c);
    Wycofaj->setText(c && c->wycofana ? QStringLiteral("Przywróć do &użytku")
                                      : QStringLiteral("&Wycofaj z użytku"));
    if (z_.przelicz)
        z_.przelicz();
    ZapiszZEdytora->setEnabled(jest && zmiany && c && !c->wycofana);
    // Counts the selected version rows. One row enables comparing with the editor and exporting,
    // two enables comparing the pair, and three or more disables all three actions.
    const int wybrane = int(Wersje->selectionModel()->selectedRows().size());
    PorownajZEdytorem->setEnabled(wybrane == 1);
    PorownajDwie->setEnabled(wybrane == 2);
    Eksportuj->setEnabled(wybrane == 1);
}

// The accessible name mirrors the text. When blad is false the style sheet is cleared, so the red
// bold of an earlier error does not linger.
void KartaObiektu::pokazStan(const QString& tekst, bool blad) {
    Stan->setText(tekst);
    Stan->setAccessibleName(tekst);
    Stan->setStyleSheet(blad ? QStringLiteral("color: #a00000; font-weight: bold") : QString());
}

// Returns a pointer into centrale_ that is valid only until centrale_ is reassigned in
// wczytajDane(). Callers that go on to a register job therefore copy the Centrala first. A
// currentRow() of -1 gives nullptr.
const Centrala* KartaObiektu::wybranaCentrala() const {
    const int w = Centrale->currentRow();
    return w >= 0 && w < centrale_.size() ? &centrale_[w] : nullptr;
}

// Overwrites whatever was typed. For code "A1" and name "Bank" on an archived site, the title
// becomes "Obiekt A1 – Bank (w archiwum)".
void KartaObiektu::pokazPola() {
    setWindowTitle(QStringLiteral("Obiekt %1 – %2%3")
                       .arg(obiekt_.kod, obiekt_.nazwa,
                            obiekt_.zarchiwizowany ? QStringLiteral(" (w archiwum)") : QString()));
    Kod->setText(obiekt_.kod);
    Nazwa->setText(obiekt_.nazwa);
    Adres->setText(obiekt_.adres);
    Telefon->setText(obiekt_.telefon);
    Osoba->setText(obiekt_.osoba);
    Uwagi->setPlainText(obiekt_.uwagi);
    const QString t = QStringLiteral("Utworzony %1 (%2), zmieniony %3 (%4)")
                          .arg(CzasDlaLudzi(obiekt_.utworzono), obiekt_.utworzyl,
                               CzasDlaLudzi(obiekt_.zmieniono), obiekt_.zmienil);
    Zmiany->setText(t);
    Zmiany->setAccessibleName(t);
}

// Rebuilds the table and keeps the row of the central whose history is shown, falling back to row
// 0. With byla 7 and central ids [3, 7], row 1 is chosen.
void KartaObiektu::pokazCentrale() {
    const qint64 byla = centralaHistorii_;
    {
        // Signals are blocked so setCurrentCell does not fire currentCellChanged, which would
        // start a second history fetch on top of the one the load already did.
        const QSignalBlocker blokada(Centrale);
        Centrale->setRowCount(int(centrale_.size()));
        int w = 0;
        for (int i = 0; i < centrale_.size(); ++i) {
            const Centrala& c = centrale_[i];
            ustawWiersz(Centrale, i,
                        {c.numer, c.opis, c.polaczenie,
                         c.wycofana ? QStringLiteral("wycofana") : QStringLiteral("w użyciu")});
            if (c.id == byla)
                w = i;
        }
        if (!centrale_.isEmpty())
            Centrale->setCurrentCell(w, 0);
    }
    // Runs after the blocker is released, because the currentCellChanged slot that normally
    // refreshes the buttons was silenced.
    przyciski();
}

// Full reload: the fields are replaced by the register's data, even if the user had typed
// something.
void KartaObiektu::wczytaj() {
    wczytajDane(true);
}

// Refresh after a central change: typed site fields survive when edytowana() is true, and the
// centrals and history are replaced.
void KartaObiektu::odswiez() {
    wczytajDane(false);
}

// A site without an id has nothing to read, so no job is started and gotowe is not emitted.
void KartaObiektu::wczytajDane(bool zPolami) {
    if (!obiekt_.id)
        return;
    // Shared between the worker and the completion through a shared_ptr, so both lambdas see the
    // same result object.
    struct Dane {
        std::optional<DaneKarty> karta;
        std::optional<HistoriaCentrali> historia;
        qint64 centrala = 0;
        QString blad;
    };
    auto d = std::make_shared<Dane>();
    const qint64 id = obiekt_.id;
    const qint64 byla = centralaHistorii_;
    pokazStan(QStringLiteral("Wczytywanie…"));
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, id, byla](Rejestr& r) {
            // The site with its centrals, and the history of the central shown (or the first):
            // two round trips.
            if (r.polaczony())
                d->karta = r.karta(id);
            // When the register is not connected, karta stays empty and the error text is taken
            // from r.blad().
            if (!d->karta) {
                d->blad = r.blad().tekst;
                return;
            }
            // Picks the central whose history was shown, otherwise the first one. With byla 0 and
            // ids [3, 7], the first pass takes 3 and 7 does not replace it. With byla 7, the first
            // pass takes 3 and the second replaces it with 7.
            for (const Centrala& c : d->karta->centrale)
                if (c.id == byla || !d->centrala)
                    d->centrala = c.id;
            // A site with no centrals skips the history query, so historia stays empty and the
            // tabs are cleared below.
            if (d->centrala) {
                d->historia = r.historiaCentrali(d->centrala);
                if (!d->historia)
                    d->blad = r.blad().tekst;
            }
        },
        this,
        [this, d, zPolami] {
            if (!d->karta) {
                pokazStan(d->blad, true);
                emit gotowe();
                return;
            }
            // Typed and not saved: the fields and what they are checked against stay as they
            // were, so a save still finds whoever saved meanwhile.
            const bool zachowaj = !zPolami && edytowana();
            // Only a kept edit can report a concurrent change. The fresh row version is compared
            // with the one the typed fields were based on.
            const bool zmienionyWRejestrze = zachowaj && d->karta->obiekt.wersjaWiersza != obiekt_.wersjaWiersza;
            if (!zachowaj) {
                obiekt_ = d->karta->obiekt;
                pokazPola();
            }
            // The centrals and the chosen history are always taken from the fresh data, even when
            // the site fields are kept.
            centrale_ = d->karta->centrale;
            centralaHistorii_ = d->centrala;
            pokazCentrale();
            if (d->historia)
                pokazHistorie(*d->historia);
            else
                pokazHistorie({});
            // Status priority: a history error first, then the notice naming who changed the site
            // and when, then the read-only note or an empty line.
            if (!d->blad.isEmpty())
                pokazStan(d->blad, true);
            else if (zmienionyWRejestrze)
                pokazStan(QStringLiteral("Dane obiektu zmienił w rejestrze %1 %2; to, co wpisano "
                                         "tutaj, zostaje – zapis powie, czy nie zastąpi cudzych zmian.")
                              .arg(d->karta->obiekt.zmienil, CzasDlaLudzi(d->karta->obiekt.zmieniono)));
            else
                pokazStan(tylkoDoOdczytu_ ? QStringLiteral("Rejestr jest tylko do odczytu.") : QString());
            emit gotowe();
        });
}

// Reuses the shown history when it belongs to the same central and has versions. A central with no
// versions is fetched again each time it becomes current.
void KartaObiektu::wczytajHistorie() {
    const Centrala* c = wybranaCentrala();
    if (!c) {
        // With no current central, the tabs are cleared and no central is recorded as shown.
        centralaHistorii_ = 0;
        pokazHistorie({});
        return;
    }
    if (c->id == centralaHistorii_ && !wersje_.isEmpty())
        return;
    // Recorded before the query, so a later choice overwrites it and the stale result is dropped
    // in the completion.
    centralaHistorii_ = c->id;
    auto h = std::make_shared<std::optional<HistoriaCentrali>>();
    auto blad = std::make_shared<QString>();
    const qint64 id = c->id;
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [h, blad, id](Rejestr& r) {
            if (r.polaczony())
                *h = r.historiaCentrali(id);
            if (!*h)
                *blad = r.blad().tekst;
        },
        this,
        [this, h, blad, id] {
            if (id != centralaHistorii_) {
                emit gotowe();
                return; // another central was chosen meanwhile
            }
            if (!*h)
                pokazStan(*blad, true);
            else
                pokazHistorie(**h);
            emit gotowe();
        });
}

// wersje_ is filled in the same order as the Wersje rows, because zWersja() maps selected row
// numbers to version ids by that index.
void KartaObiektu::pokazHistorie(const HistoriaCentrali& h) {
    wersje_ = h.wersje;
    Wersje->setRowCount(int(wersje_.size()));
    for (int i = 0; i < wersje_.size(); ++i)
        ustawWiersz(Wersje, i, {CzasDlaLudzi(wersje_[i].czas), OpisZrodla(wersje_[i].zrodlo),
                                wersje_[i].autor, wersje_[i].komentarz});
    // Line breaks in a log result are turned into spaces so each entry stays on one row: "a\nb" is
    // shown as "a b".
    Dziennik->setRowCount(int(h.zdarzenia.size()));
    for (int i = 0; i < h.zdarzenia.size(); ++i) {
        const ZdarzenieCentrali& z = h.zdarzenia[i];
        ustawWiersz(Dziennik, i, {CzasDlaLudzi(z.czas), z.operacja, z.autor,
                                  QString(z.wynik).replace(QLatin1Char('\n'), QLatin1Char(' '))});
    }
    ZmianyCentrali->setRowCount(int(h.zmiany.size()));
    for (int i = 0; i < h.zmiany.size(); ++i)
        ustawWiersz(ZmianyCentrali, i,
                    {CzasDlaLudzi(h.zmiany[i].czas), h.zmiany[i].autor, h.zmiany[i].opis});
    przyciski();
}

// Shows the error. Only a conflict, meaning someone else wrote first, leads to a question. When
// pola is true, the answer reloads everything and drops the typing; otherwise only the centrals
// are refreshed.
void KartaObiektu::konflikt(const BladRejestru& b, bool pola) {
    pokazStan(b.tekst, true);
    if (b.rodzaj != RodzajBledu::Konflikt)
        return;
    // Someone else was first: nothing is overwritten unseen; the user may read it again (for
    // the site's data, losing what was typed here) or go on and copy it over.
    const QString pytanie = pola ? QStringLiteral("\n\nWczytać obiekt ponownie? To, co wpisano "
                                                  "tutaj, zostanie zastąpione.")
                                 : QStringLiteral("\n\nWczytać centrale obiektu ponownie?");
    if (z_.dialogi->Komunikat(b.tekst + pytanie, true) == Odpowiedz::Ok) {
        if (pola)
            wczytaj();
        else
            odswiez();
    }
}

// Builds the record on a copy of obiekt_, so the id and row version read earlier travel with the
// typed values. An id of 0 adds the site, and any other id updates it.
void KartaObiektu::zapisz() {
    Obiekt o = obiekt_;
    o.kod = Kod->text();
    o.nazwa = Nazwa->text();
    o.adres = Adres->text();
    o.telefon = Telefon->text();
    o.osoba = Osoba->text();
    o.uwagi = Uwagi->toPlainText();
    struct Dane {
        bool ok = false;
        Obiekt obiekt;
        BladRejestru blad;
    };
    auto d = std::make_shared<Dane>();
    const QString autor = NazwaUzytkownika();
    const QDateTime teraz = z_.teraz();
    // Disabled while the job runs so a second click cannot start a second write. przyciski() in
    // the completion enables it again.
    Zapisz->setEnabled(false);
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, o, autor, teraz](Rejestr& r) mutable {
            if (r.polaczony())
                d->ok = o.id ? r.zapiszObiekt(o, autor, teraz) : r.dodajObiekt(o, autor, teraz);
            d->obiekt = o;
            d->blad = r.blad();
        },
        this,
        [this, d] {
            // Runs on both outcomes, so Zapisz is enabled again even after a failure.
            przyciski();
            if (d->ok) {
                // On success the saved record becomes the baseline, and redisplaying it makes
                // edytowana() false.
                obiekt_ = d->obiekt;
                pokazPola();
                przyciski();
                pokazStan(QStringLiteral("Zapisano."));
                emit zmieniony();
                emit gotowe();
                return;
            }
            konflikt(d->blad, true);
            emit gotowe();
        });
}

void KartaObiektu::archiwizuj() {
    // Only the flag changes, on the site as it was read; what is typed in the fields stays typed.
    Obiekt o = obiekt_;
    // Toggles the archive flag on the record as read; the typed field values are not put into it.
    o.zarchiwizowany = !o.zarchiwizowany;
    struct Dane {
        bool ok = false;
        Obiekt obiekt;
        BladRejestru blad;
    };
    auto d = std::make_shared<Dane>();
    const QString autor = NazwaUzytkownika();
    const QDateTime teraz = z_.teraz();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, o, autor, teraz](Rejestr& r) mutable {
            d->ok = r.polaczony() && r.zapiszObiekt(o, autor, teraz);
            d->obiekt = o;
            d->blad = r.blad();
        },
        this,
        [this, d] {
            if (!d->ok) {
                konflikt(d->blad, true);
                emit gotowe();
                return;
            }
            // Measured before obiekt_ is replaced, because edytowana() compares against it. When
            // the user had typed, the fields and the window title keep their current text.
            const bool pola = !edytowana();
            obiekt_ = d->obiekt;
            if (pola)
                pokazPola();
            przyciski();
            pokazStan(obiekt_.zarchiwizowany ? QStringLiteral("Obiekt przeniesiono do archiwum.")
                                             : QStringLiteral("Obiekt wrócił z archiwum."));
            emit zmieniony();
            emit gotowe();
        });
}

// Two prompts: the number, suggested by z_.numerCentrali when supplied, and then how to reach the
// central. Cancelling either prompt, or giving a blank number, stops without writing.
void KartaObiektu::dodajCentrale() {
    QString numer;
    const QString teraz = z_.numerCentrali ? z_.numerCentrali() : QString();
    if (!z_.dialogi->PodajTekst(QStringLiteral("Numer centrali (tak, jak go podaje centrala):"),
                                QStringLiteral("Nowa centrala obiektu"), teraz, numer) ||
        numer.trimmed().isEmpty())
        return;
    QString polaczenie;
    // A positive port is proposed as text, so 3 gives "3". A port of 0, or no callback, proposes
    // an empty field. A blank answer is accepted.
    const int port = z_.numerPortu ? z_.numerPortu() : 0;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Jak osiągnąć centralę (numer portu, urządzenie "
                                               "lub adres sieciowy):"),
                                QStringLiteral("Nowa centrala obiektu"),
                                port > 0 ? QString::number(port) : QString(), polaczenie))
        return;
    Centrala c;
    c.obiektId = obiekt_.id;
    c.numer = numer;
    c.polaczenie = polaczenie;
    auto blad = std::make_shared<BladRejestru>();
    const QString autor = NazwaUzytkownika();
    const QDateTime chwila = z_.teraz();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, blad, autor, chwila](Rejestr& r) mutable {
            if (!r.polaczony() || !r.dodajCentrale(c, autor, chwila))
                *blad = r.blad();
        },
        this,
        [this, blad] {
            // Brak means the write succeeded. Either way, zmieniony is emitted and odswiez()
            // reloads the centrals while keeping unsaved typing.
            if (blad->rodzaj != RodzajBledu::Brak)
                z_.dialogi->Komunikat(blad->tekst);
            emit zmieniony();
            odswiez();
        });
}

// Shared write path for editing, moving, renumbering and withdrawing a central. An empty
// kodObiektu keeps the central's site, and edit, renumber and withdraw call this with only two
// arguments. coZrobiono is the status shown after success.
void KartaObiektu::zapiszCentrale(Centrala c, const QString& coZrobiono, const QString& kodObiektu) {
    auto blad = std::make_shared<BladRejestru>();
    const QString autor = NazwaUzytkownika();
    const QDateTime teraz = z_.teraz();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, blad, autor, teraz, kodObiektu](Rejestr& r) mutable {
            if (!r.polaczony()) {
                *blad = r.blad();
                return;
            }
            // Moved: the site of the code given.
            if (!kodObiektu.isEmpty()) {
                const std::optional<Obiekt> cel = r.obiektOKodzie(kodObiektu);
                if (!cel) {
                    *blad = r.blad();
                    return;
                }
                // The move is done by pointing the central at the site found under the code. An
                // unknown code ends the job with the register's error.
                c.obiektId = cel->id;
            }
            if (!r.zapiszCentrale(c, autor, teraz))
                *blad = r.blad();
        },
        this,
        [this, blad, coZrobiono] {
            // A conflict offers to refresh the centrals through konflikt() with pola false. Any
            // other error is shown as a plain message.
            if (blad->rodzaj != RodzajBledu::Brak) {
                if (blad->rodzaj == RodzajBledu::Konflikt)
                    konflikt(*blad, false);
                else
                    z_.dialogi->Komunikat(blad->tekst);
                emit gotowe();
                return;
            }
            // On success odswiez() reloads, and its own completion emits gotowe.
            pokazStan(coZrobiono);
            emit zmieniony();
            odswiez();
        });
}

// Edits a copy of the selected central. Each prompt starts from the current value and writes into
// the same field. Cancelling either prompt saves nothing, and an empty description is accepted.
void KartaObiektu::edytujCentrale() {
    const Centrala* wybrana = wybranaCentrala();
    if (!wybrana)
        return;
    Centrala c = *wybrana;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Opis centrali nr %1:").arg(c.numer),
                                QStringLiteral("Centrala obiektu"), c.opis, c.opis))
        return;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Jak osiągnąć centralę nr %1 (numer portu, "
                                               "urządzenie lub adres sieciowy):")
                                    .arg(c.numer),
                                QStringLiteral("Centrala obiektu"), c.polaczenie, c.polaczenie))
        return;
    zapiszCentrale(c, QStringLiteral("Zapisano centralę nr %1.").arg(c.numer));
}

// The trimmed code is used both in the status message and for the register lookup. A blank code
// cancels.
void KartaObiektu::przeniesCentrale() {
    const Centrala* wybrana = wybranaCentrala();
    if (!wybrana)
        return;
    QString kod;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Kod obiektu, do którego przenieść centralę nr %1 "
                                               "(jej wersje i dziennik idą z nią):")
                                    .arg(wybrana->numer),
                                QStringLiteral("Przeniesienie centrali"), QString(), kod) ||
        kod.trimmed().isEmpty())
        return;
    zapiszCentrale(*wybrana,
                   QStringLiteral("Centralę nr %1 przeniesiono do obiektu %2.")
                       .arg(wybrana->numer, kod.trimmed()),
                   kod.trimmed());
}

// A blank answer or an unchanged number is ignored. With current number "12", typing " 12 " trims
// to "12" and returns without a write.
void KartaObiektu::zmienNumer() {
    const Centrala* wybrana = wybranaCentrala();
    if (!wybrana)
        return;
    Centrala c = *wybrana;
    QString numer;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Nowy numer centrali nr %1 (tak, jak go podaje "
                                               "centrala):")
                                    .arg(c.numer),
                                QStringLiteral("Zmiana numeru centrali"), c.numer, numer) ||
        numer.trimmed().isEmpty() || numer.trimmed() == c.numer)
        return;
    c.numer = numer.trimmed();
    zapiszCentrale(c, QStringLiteral("Numer centrali zmieniono z %1 na %2.").arg(wybrana->numer, c.numer));
}

// Only withdrawing asks for confirmation. Restoring a withdrawn central happens at once. The flag
// is toggled and the status text follows the new value.
void KartaObiektu::wycofajCentrale() {
    const Centrala* wybrana = wybranaCentrala();
    if (!wybrana)
        return;
    Centrala c = *wybrana;
    if (!c.wycofana &&
        z_.dialogi->Komunikat(QStringLiteral("Wycofać centralę nr %1 z użytku? Zostanie na karcie "
                                             "ze swoją historią, ale wersje transferów nie będą do "
                                             "niej trafiać.")
                                  .arg(c.numer),
                              true) != Odpowiedz::Ok)
        return;
    c.wycofana = !c.wycofana;
    zapiszCentrale(c, c.wycofana ? QStringLiteral("Centralę nr %1 wycofano z użytku.").arg(c.numer)
                                 : QStringLiteral("Centrala nr %1 wróciła do użytku.").arg(c.numer));
}

// Maps the selected rows to version ids through wersje_ and requires exactly ile of them. It then
// fetches each version, stopping at the first failure, and calls co with the versions in the order
// of ids.
void KartaObiektu::zWersja(int ile, std::function<void(const QList<Wersja>&)> co) {
    QList<qint64> ids;
    for (const QModelIndex& i : Wersje->selectionModel()->selectedRows())
        if (i.row() >= 0 && i.row() < wersje_.size())
            ids << wersje_[i.row()].id;
    if (ids.size() != ile) {
        pokazStan(ile == 1 ? QStringLiteral("Wybierz wersję na liście.")
                           : QStringLiteral("Wybierz na liście dwie wersje (Ctrl + kliknięcie)."));
        return;
    }
    struct Dane {
        QList<Wersja> wersje;
        QString blad;
    };
    auto d = std::make_shared<Dane>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, ids](Rejestr& r) {
            for (const qint64 id : ids) {
                // When the register is not connected, the version counts as missing and the
                // register's error text is reported.
                const std::optional<Wersja> w = r.polaczony() ? r.wersja(id) : std::nullopt;
                if (!w) {
                    d->blad = r.blad().tekst;
                    return;
                }
                d->wersje << *w;
            }
        },
        this,
        [this, d, co = std::move(co)] {
            if (!d->blad.isEmpty())
                z_.dialogi->Komunikat(d->blad);
            else
                co(d->wersje);
            emit gotowe();
        });
}

// This guard matters for row activation, which reaches this method without the button being
// enabled.
void KartaObiektu::otworzWersje() {
    if (!OtworzWEdytorze->isEnabled())
        return;
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    // Copied because the pointer into centrale_ would dangle if a reload replaced the list before
    // the fetch completes.
    const Centrala centrala = *c;
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        // An empty path means the files could not be written, and the message then names the
        // target folder.
        const QString sciezka = ZapiszPlikiWersji(katalogWersji(z_.katalogProgramu), obiekt_, centrala, w[0]);
        if (sciezka.isEmpty()) {
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać plików wersji w folderze:\n%1")
                                      .arg(QDir::toNativeSeparators(katalogWersji(z_.katalogProgramu))));
            return;
        }
        z_.otworzWEdytorze(sciezka, QStringLiteral("obiekt %1, centrala nr %2: %3")
                                        .arg(obiekt_.kod, centrala.numer, OpisWersji(w[0])));
    });
}

void KartaObiektu::porownajZEdytorem() {
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    const Centrala centrala = *c;
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        const QString sciezka = ZapiszPlikiWersji(katalogWersji(z_.katalogProgramu), obiekt_, centrala, w[0]);
        if (sciezka.isEmpty())
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać plików wersji."));
        else
            z_.porownajZEdytorem(sciezka);
    });
}

// Compares two selected versions of the current central, the older on the left. With equal times,
// w[0] is treated as the older.
void KartaObiektu::porownajDwie() {
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    const Centrala centrala = *c;
    zWersja(2, [this, centrala](const QList<Wersja>& w) {
        // The older one first.
        const Wersja& a = w[0].czas <= w[1].czas ? w[0] : w[1];
        const Wersja& b = w[0].czas <= w[1].czas ? w[1] : w[0];
        const QString katalog = katalogWersji(z_.katalogProgramu);
        const QString pa = ZapiszPlikiWersji(katalog, obiekt_, centrala, a);
        const QString pb = ZapiszPlikiWersji(katalog, obiekt_, centrala, b);
        if (pa.isEmpty() || pb.isEmpty()) {
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać plików wersji."));
            return;
        }
        // Each against the same base, within what both files carry.
        const Konfiguracja baza;
        const ModelZPliku ma = ModelDoPorownaniaZPlikiem(baza, pa);
        const ModelZPliku mb = ModelDoPorownaniaZPlikiem(baza, pb);
        ZakresPorownania zakres = ma.zakres;
        // ANDs two flag sequences element by element, indexing y up to x's size, so both must have
        // the same length. [1, 1, 0] with [1, 0, 1] gives [1, 0, 0].
        auto oba = [](auto& x, const auto& y) {
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = x[i] && y[i];
        };
        zakres.parametryOgolne = zakres.parametryOgolne && mb.zakres.parametryOgolne;
        zakres.wyjscia = zakres.wyjscia && mb.zakres.wyjscia;
        zakres.modulyAlarmowe = zakres.modulyAlarmowe && mb.zakres.modulyAlarmowe;
        zakres.modulyWykonawcze = zakres.modulyWykonawcze && mb.zakres.modulyWykonawcze;
        oba(zakres.definicjeLinii, mb.zakres.definicjeLinii);
        oba(zakres.grupyStref, mb.zakres.grupyStref);
        oba(zakres.numeryZastepcze, mb.zakres.numeryZastepcze);
        oba(zakres.nazwyStref, mb.zakres.nazwyStref);
        oba(zakres.nazwyLinii, mb.zakres.nazwyLinii);
        oba(zakres.nazwyGrup, mb.zakres.nazwyGrup);
        oba(zakres.nazwyAlarmow, mb.zakres.nazwyAlarmow);
        WynikPorownania wynik =
            PorownajKonfiguracje(ma.konfiguracja, mb.konfiguracja, QStringLiteral("starsza"),
                                 QStringLiteral("nowsza"), zakres, DrugaStrona::Plik);
        // Joins what each side could not compare and removes repeats: ["a", "b"] plus ["b"] gives
        // ["a", "b"].
        wynik.niePorownane = ma.niePorownane + mb.niePorownane;
        wynik.niePorownane.removeDuplicates();
        z_.pokazPorownanie(QStringLiteral("Obiekt %1, centrala nr %2: starsza wersja (%3) i nowsza "
                                          "(%4)")
                               .arg(obiekt_.kod, centrala.numer, OpisWersji(a), OpisWersji(b)),
                           wynik);
    });
}

// Exports one selected version. The proposed name is the site code, the central number and the
// version's local date as yyyy-MM-dd, joined by "_", in the program's konfiguracja folder.
void KartaObiektu::eksportujWersje() {
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    const Centrala centrala = *c;
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        QString sciezka;
        const QString propozycja =
            QStringLiteral("%1_%2_%3").arg(DoNazwyPliku(obiekt_.kod), DoNazwyPliku(centrala.numer),
                                           w[0].czas.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
        if (!z_.dialogi->PlikDoZapisu({z_.katalogProgramu + QStringLiteral("/konfiguracja"),
                                       QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"), propozycja},
                                      sciezka))
            return;
        // The extension is added unless already present in any case: "x" becomes "x.kwr", and
        // "x.KWR" stays as it is.
        if (!sciezka.endsWith(QLatin1String(".kwr"), Qt::CaseInsensitive))
            sciezka += QStringLiteral(".kwr");
        const QString nazwy = SciezkaNazwDoUstawien(sciezka);
        // The names file is written only when the version carries names. If the settings file
        // fails, the names file is not attempted.
        const bool ok = ZapiszPlik(sciezka, w[0].ustawienia) &&
                        (w[0].nazwy.isEmpty() || ZapiszPlik(nazwy, w[0].nazwy));
        if (!ok)
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać pliku:\n%1")
                                      .arg(QDir::toNativeSeparators(sciezka)));
        else
            pokazStan(QStringLiteral("Wersję zapisano do plików %1%2")
                          .arg(QDir::toNativeSeparators(sciezka),
                               w[0].nazwy.isEmpty() ? QString()
                                                    : QStringLiteral(" i ") +
                                                          QDir::toNativeSeparators(nazwy)));
    });
}

// Needs both a selected central and the plikiEdytora callback. The editor's files are taken after
// the comment prompt and stored as a version of source Zapis for that central. The centrals are
// refreshed whether or not the write succeeded.
void KartaObiektu::zapiszZEdytora() {
    const Centrala* c = wybranaCentrala();
    if (!c || !z_.plikiEdytora)
        return;
    QString komentarz;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Komentarz do wersji centrali nr %1 (może być "
                                               "pusty):")
                                    .arg(c->numer),
                                QStringLiteral("Zapis wersji z edytora"), QString(), komentarz))
        return;
    const auto [ustawienia, nazwy] = z_.plikiEdytora();
    auto w = std::make_shared<Wersja>();
    w->centralaId = c->id;
    w->zrodlo = ZrodloWersji::Zapis;
    w->autor = NazwaUzytkownika();
    w->czas = z_.teraz();
    w->komentarz = komentarz;
    w->ustawienia = ustawienia;
    w->nazwy = nazwy;
    auto blad = std::make_shared<QString>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [w, blad](Rejestr& r) {
            if (!r.polaczony() || !r.dodajWersje(*w))
                *blad = r.blad().tekst;
        },
        this,
        [this, blad] {
            if (!blad->isEmpty())
                z_.dialogi->Komunikat(*blad);
            else
                pokazStan(QStringLiteral("Wersję z edytora zapisano w rejestrze."));
            odswiez();
        });
}

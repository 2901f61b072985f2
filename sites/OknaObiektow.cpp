/*
 * Builds three Qt dialogs over a register of sites: a searchable list of sites, a card for each
 * site with its centrals, stored configuration versions and central log, and a window that picks
 * how the register is reached. Every register read or write is queued on WatekRejestru through
 * zlecLiczac. A work lambda runs with a Rejestr& and fills a shared holder, and an answer lambda,
 * tied to the window, then shows the result or the error text. The list keeps QPointers to the
 * cards it opened, passes the read-only state on to them, and searches again when a card emits
 * zmieniony. Before a version goes to the editor, to a comparison or to an export, it is written
 * out as .kwr/.naz files.
 */
#include "sites/OknaObiektow.h"

#include "model/Dialogi.h"
#include "model/ZapisPliku.h"
#include "sites/WatekRejestru.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An invalid time gives an empty string, so a missing creation or change time shows as a blank. A
// valid one is converted to local time before formatting.
QString czasDlaLudzi(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// A part of a file name: letters, digits, "-" and "_" only.
QString doNazwyPliku(const QString& s) {
    // Each character that is not an ASCII letter or digit, '-' or '_' becomes '_', and the result
    // is cut to 40 characters. For example, "Ząb 7/A" gives "Z_b_7_A": the non-ASCII letter, the
    // space and the slash are each replaced.
    QString w;
    for (const QChar c : s)
        w += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return w.left(40);
}

// The table starts with no rows and one column per header. Whole rows are selected and nothing can
// be edited in place. Tab leaves the table instead of stepping between cells. The given name
// serves as both object name and accessible name, and callers may override the accessible name
// afterwards.
QTableWidget* nowaTabela(QWidget* rodzic, const QStringList& naglowki, const QString& nazwa) {
    auto* t = new QTableWidget(0, int(naglowki.size()), rodzic);
    t->setObjectName(nazwa);
    t->setAccessibleName(nazwa);
    t->setHorizontalHeaderLabels(naglowki);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setTabKeyNavigation(false);
    return t;
}

// A request to the register's thread, counted in the window's own count of requests waiting
// until its answer has run (an answer to a window that has gone is dropped with it).
void zlecLiczac(WatekRejestru& rejestr, int& oczekujacych, std::function<void(Rejestr&)> praca,
                QObject* okno, std::function<void()> odpowiedz) {
    // The counter is held by reference inside the answer, so it must live as long as the window
    // passed as okno. It is raised before the request is queued and lowered before the caller's
    // answer runs. An answer that queues a follow-up, as adding a central does with wczytaj,
    // raises it again before control returns, so the count stays above zero until the chain ends.
    ++oczekujacych;
    rejestr.zlec(std::move(praca), okno, [&oczekujacych, odpowiedz = std::move(odpowiedz)] {
        --oczekujacych;
        odpowiedz();
    });
}

// Writes at most as many cells as the table has columns: surplus fields are dropped, and cells
// with no field keep whatever item they had. Each call creates fresh items that replace those
// already in the cells.
void ustawWiersz(QTableWidget* t, int wiersz, const QStringList& pola) {
    for (int k = 0; k < pola.size() && k < t->columnCount(); ++k) {
        auto* p = new QTableWidgetItem(pola[k]);
        t->setItem(wiersz, k, p);
    }
}

// The buddy makes the label's '&' mnemonic move focus to the field. The field's accessible name is
// the label text without '&' and ':', so "Oso&ba kontaktowa:" gives "Osoba kontaktowa".
QLabel* etykieta(const QString& tekst, QWidget* pole, QWidget* rodzic) {
    auto* l = new QLabel(tekst, rodzic);
    l->setBuddy(pole);
    pole->setAccessibleName(QString(tekst).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return l;
}

} // namespace

// Joins the source description, the local time and the author with commas. The comment is appended
// in parentheses only when it is not empty, so versions without one end at the author.
QString OpisWersji(const Wersja& w) {
    QString t = QStringLiteral("%1, %2, %3").arg(OpisZrodla(w.zrodlo), czasDlaLudzi(w.czas), w.autor);
    if (!w.komentarz.isEmpty())
        t += QStringLiteral(" (%1)").arg(w.komentarz);
    return t;
}

// Returns the path of the written .kwr file, or an empty string if the folder, the settings file
// or the names file cannot be written; callers treat empty as failure. The name is built from the
// site code, the central number, the local time to the second, the source word and the version id.
// Opening the same version again therefore rewrites the same pair of files.
QString ZapiszPlikiWersji(const QString& katalog, const Obiekt& o, const Centrala& c,
                          const Wersja& w) {
    if (!QDir().mkpath(katalog))
        return QString();
    // The multi-argument arg fills %1 to %4 with strings only. The numeric version id needs a
    // second arg call, which fills the remaining %5.
    const QString nazwa =
        QStringLiteral("%1_%2_%3_%4_%5")
            .arg(doNazwyPliku(o.kod), doNazwyPliku(c.numer),
                 w.czas.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")),
                 SlowoZrodla(w.zrodlo))
            .arg(w.id);
    // The settings and names files share one base name and differ only in extension, so each names
    // file sits beside its settings file.
    const QString ustawienia = QDir(katalog).filePath(nazwa + QStringLiteral(".kwr"));
    const QString nazwy = QDir(katalog).filePath(nazwa + QStringLiteral(".naz"));
    // The settings file is written first. If that fails nothing else is touched. If only the names
    // file fails, the .kwr stays on disk but the empty result still reports failure.
    if (!ZapiszPlik(ustawienia, w.ustawienia))
        return QString();
    // A version without names leaves no names file: none is read beside it.
    if (w.nazwy.isEmpty())
        QFile::remove(nazwy);
    else if (!ZapiszPlik(nazwy, w.nazwy))
        return QString();
    return ustawienia;
}

// --- The list -------------------------------------------------------------------------------

OknoObiektow::OknoObiektow(ZaleznosciObiektow z, QWidget* rodzic) : QDialog(rodzic), z_(std::move(z)) {
    setObjectName(QStringLiteral("OknoObiektow"));
    setWindowTitle(QStringLiteral("Obiekty"));
    // Only the starting size; the user may resize the dialog.
    resize(760, 480);
    auto* uklad = new QVBoxLayout(this);
    auto* gora = new QHBoxLayout;
    Szukaj = new QLineEdit(this);
    Szukaj->setObjectName(QStringLiteral("Szukaj"));
    // The placeholder tells the user which fields the register's search looks at, since the filter
    // is applied in Rejestr::szukaj, not here.
    Szukaj->setPlaceholderText(QStringLiteral("kod, nazwa, adres, numer centrali, uwagi"));
    Szukaj->setClearButtonEnabled(true);
    gora->addWidget(etykieta(QStringLiteral("&Szukaj:"), Szukaj, this));
    gora->addWidget(Szukaj, 1);
    uklad->addLayout(gora);
    // The four columns match the four fields pokazListe writes for each row: code, name, address
    // and the joined central numbers.
    Lista = nowaTabela(this, {QStringLiteral("Kod"), QStringLiteral("Nazwa"), QStringLiteral("Adres"),
                              QStringLiteral("Centrale")},
                       QStringLiteral("Lista"));
    // Overrides the accessible name nowaTabela gave from the object name, so screen readers hear a
    // word instead of the internal name.
    Lista->setAccessibleName(QStringLiteral("Obiekty"));
    // Single selection keeps wybranyId meaning exactly one site, which the open and add-central
    // actions depend on.
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setColumnWidth(0, 120);
    Lista->setColumnWidth(1, 220);
    Lista->setColumnWidth(2, 240);
    uklad->addWidget(Lista, 1);
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setWordWrap(true);
    // Plain text makes register error messages show literally, even when they contain '<' or '&'.
    Stan->setTextFormat(Qt::PlainText);
    uklad->addWidget(Stan);
    // Stays hidden and textless until zaproponujCentrale gives it a central number. A successful
    // dodajProponowana hides it again.
    DodajCentrale = new QPushButton(this);
    DodajCentrale->setObjectName(QStringLiteral("DodajCentrale"));
    DodajCentrale->hide();
    uklad->addWidget(DodajCentrale);
    auto* dol = new QHBoxLayout;
    Nowy = new QPushButton(QStringLiteral("&Nowy obiekt…"), this);
    Otworz = new QPushButton(QStringLiteral("&Otwórz"), this);
    EksportCsv = new QPushButton(QStringLiteral("Eksport &CSV…"), this);
    ImportHistorii = new QPushButton(QStringLiteral("&Import historii…"), this);
    Polaczenie = new QPushButton(QStringLiteral("&Połączenie z rejestrem…"), this);
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    // With auto-default off, no button becomes the dialog's default when it gets focus. Enter is
    // then handled by the search field's filter and by the list's activation, not by whichever
    // button was last focused.
    for (QPushButton* p : {Nowy, Otworz, EksportCsv, ImportHistorii, Polaczenie, Zamknij}) {
        p->setAutoDefault(false);
        dol->addWidget(p);
    }
    Nowy->setObjectName(QStringLiteral("Nowy"));
    Otworz->setObjectName(QStringLiteral("Otworz"));
    EksportCsv->setObjectName(QStringLiteral("EksportCsv"));
    ImportHistorii->setObjectName(QStringLiteral("ImportHistorii"));
    Polaczenie->setObjectName(QStringLiteral("Polaczenie"));
    Zamknij->setObjectName(QStringLiteral("Zamknij"));
    // Index 4 falls after Nowy, Otworz, EksportCsv and ImportHistorii (indices 0 to 3), so the
    // stretch pushes Polaczenie and Zamknij to the right edge.
    dol->insertStretch(4);
    uklad->addLayout(dol);

    // Every keystroke queues a search. szukaj numbers them so that only the newest text is
    // searched and shown.
    connect(Szukaj, &QLineEdit::textChanged, this, &OknoObiektow::szukaj);
    // Double-click or Enter on a row opens that site. The lambda drops the row and column
    // arguments, because otworzWybrany reads the current row itself.
    connect(Lista, &QTableWidget::cellActivated, this, [this] { otworzWybrany(); });
    connect(Otworz, &QPushButton::clicked, this, &OknoObiektow::otworzWybrany);
    // Id 0 asks otworzKarte for an empty card for a new site.
    connect(Nowy, &QPushButton::clicked, this, [this] { otworzKarte(0); });
    connect(DodajCentrale, &QPushButton::clicked, this, &OknoObiektow::dodajProponowana);
    connect(EksportCsv, &QPushButton::clicked, this, &OknoObiektow::eksportuj);
    connect(ImportHistorii, &QPushButton::clicked, this, &OknoObiektow::importuj);
    connect(Polaczenie, &QPushButton::clicked, this, &OknoObiektow::ustawPolaczenie);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    // Lets eventFilter turn arrow keys and Enter in the search field into list navigation and
    // opening.
    Szukaj->installEventFilter(this);
    setTabOrder(Szukaj, Lista);
    // The import reads the history a transfer is writing, and a register changed in the middle
    // of a transfer would leave its version nowhere: both wait for the line to be free.
    if (z_.zarejestrujZmiane) {
        z_.zarejestrujZmiane(ImportHistorii);
        z_.zarejestrujZmiane(Polaczenie);
    }
}

// Searching on every show means a list that was hidden and shown again reflects register changes
// made meanwhile. Focus goes to the search field, so typing starts at once.
void OknoObiektow::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    szukaj();
    Szukaj->setFocus();
}

bool OknoObiektow::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    // Keyboard first: type, then the arrows go down the list and Enter opens the site.
    if (obiekt == Szukaj && zdarzenie->type() == QEvent::KeyPress) {
        const int klawisz = static_cast<QKeyEvent*>(zdarzenie)->key();
        // The arrows move into the list only when it has rows. On an empty list the key reaches
        // the line edit as usual.
        if ((klawisz == Qt::Key_Down || klawisz == Qt::Key_PageDown) && Lista->rowCount() > 0) {
            Lista->setFocus();
            // A row is selected only when none is current, so coming back down into the list keeps
            // the place the user left.
            if (Lista->currentRow() < 0)
                Lista->selectRow(0);
            return true;
        }
        // Enter is consumed even on an empty list. otworzWybrany then finds no row, gets id 0 and
        // opens nothing.
        if (klawisz == Qt::Key_Return || klawisz == Qt::Key_Enter) {
            if (Lista->rowCount() > 0 && Lista->currentRow() < 0)
                Lista->selectRow(0);
            otworzWybrany();
            return true;
        }
    }
    return QDialog::eventFilter(obiekt, zdarzenie);
}

// Read-only counts only while connected. A disconnected register shows the error text in red
// instead of the settings description. The flag disables creating sites and adding the proposed
// central, and it is pushed to each card still alive; cards already deleted are skipped by the
// null check. The import button is not disabled here, because importuj checks the flag itself.
void OknoObiektow::stanRejestru(bool polaczony, bool tylkoDoOdczytu, const QString& blad) {
    tylkoDoOdczytu_ = polaczony && tylkoDoOdczytu;
    QString t = polaczony ? QStringLiteral("Rejestr: ") + OpisUstawienRejestru(z_.rejestr->ustawienia())
                          : blad;
    if (tylkoDoOdczytu_)
        t += QStringLiteral(" – tylko do odczytu");
    Stan->setText(t);
    Stan->setAccessibleName(t);
    Stan->setStyleSheet(polaczony ? QString() : QStringLiteral("color: #a00000"));
    Nowy->setEnabled(!tylkoDoOdczytu_);
    DodajCentrale->setEnabled(!tylkoDoOdczytu_);
    for (const QPointer<KartaObiektu>& k : karty_)
        if (k)
            k->tylkoDoOdczytu(tylkoDoOdczytu_);
}

void OknoObiektow::szukaj() {
    // zapytanie_ numbers requests on the GUI side, and najnowsze_ is shared with the worker so it
    // can see the newest number. For example, typing "a" then "b" queues requests 1 and 2. When 1
    // reaches the worker, the shared value is already 2, so 1 skips its search. Its answer then
    // sees 1 ≠ 2 and shows nothing.
    const quint64 numer = ++zapytanie_;
    najnowsze_->store(numer);
    // The holder stays empty unless a search actually ran and gave a result. The list is then left
    // as it was.
    auto wynik = std::make_shared<std::optional<QList<WierszObiektu>>>();
    const QString tekst = Szukaj->text();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [wynik, tekst, numer, najnowsze = najnowsze_](Rejestr& r) {
            // Typed over before its turn came: the newer text is searched instead.
            if (numer != najnowsze->load())
                return;
            if (r.polaczony())
                *wynik = r.szukaj(tekst);
        },
        this,
        [this, wynik, numer] {
            // An answer to a text typed over since is not shown.
            if (numer == zapytanie_ && *wynik)
                pokazListe(**wynik);
            // wyszukano is emitted for every answer, including skipped and stale ones, so anything
            // waiting on it sees each request finish.
            emit wyszukano();
        });
}

// The current selection is kept by site id across a refresh. For example, if site 7 was on row 3
// and the new result puts it on row 0, row 0 is selected. If it is no longer in the result, the
// current cell is cleared.
void OknoObiektow::pokazListe(const QList<WierszObiektu>& w) {
    const qint64 byl = wybranyId();
    wiersze_ = w;
    // setRowCount trims or extends the table. Each remaining row is then fully overwritten, since
    // four fields go to four columns.
    Lista->setRowCount(int(w.size()));
    int wybrany = -1;
    for (int i = 0; i < w.size(); ++i) {
        const Obiekt& o = w[i].obiekt;
        // Newlines in the address become spaces, so a multi-line address fits in one table row.
        ustawWiersz(Lista, i, {o.kod, o.nazwa, QString(o.adres).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                               w[i].centrale.join(QStringLiteral(", "))});
        if (o.id == byl)
            wybrany = i;
    }
    if (wybrany >= 0)
        Lista->selectRow(wybrany);
    else if (!w.isEmpty())
        Lista->setCurrentCell(-1, -1);
    // An empty register says how it fills.
    Lista->setToolTip(w.isEmpty() && Szukaj->text().trimmed().isEmpty()
                          ? QStringLiteral("Rejestr jest pusty: dodaj obiekt (\u201eNowy obiekt…\u201d) "
                                           "albo przenieś historię (\u201eImport historii…\u201d).")
                          : QString());
}

// Returns 0 when there is no current row, or when the row lies past the stored results. Callers
// read 0 as "nothing chosen", and otworzWybrany opens nothing for it.
qint64 OknoObiektow::wybranyId() const {
    const int w = Lista->currentRow();
    return w >= 0 && w < wiersze_.size() ? wiersze_[w].obiekt.id : 0;
}

void OknoObiektow::otworzWybrany() {
    if (const qint64 id = wybranyId())
        otworzKarte(id);
}

// Returns only the cards still alive: closed ones were deleted (WA_DeleteOnClose) and their
// QPointers read as null.
QList<KartaObiektu*> OknoObiektow::karty() const {
    QList<KartaObiektu*> wynik;
    for (const QPointer<KartaObiektu>& k : karty_)
        if (k)
            wynik << k.data();
    return wynik;
}

KartaObiektu* OknoObiektow::otworzKarte(qint64 id) {
    // One card a site, and one new site at a time.
    for (const QPointer<KartaObiektu>& k : karty_)
        if (k && k->id() == id && (id != 0 || k->isVisible())) {
            // One closed meanwhile shows the site as it is now.
            if (!k->isVisible())
                k->wczytaj();
            k->show();
            k->raise();
            k->activateWindow();
            return k;
        }
    // A window of its own beside the list, which may be closed while the card stays.
    auto* k = new KartaObiektu(z_, id, parentWidget() ? parentWidget() : this);
    // Deletion on close is what nulls the QPointer held in karty_, which the loops here and in
    // stanRejestru rely on.
    k->setAttribute(Qt::WA_DeleteOnClose);
    k->tylkoDoOdczytu(tylkoDoOdczytu_);
    // A save in the card re-runs the list's search, so changed codes and names show in the list.
    connect(k, &KartaObiektu::zmieniony, this, &OknoObiektow::szukaj);
    // Null pointers are purged before appending, so karty_ does not keep growing with the cards of
    // closed windows.
    karty_.erase(std::remove_if(karty_.begin(), karty_.end(),
                                [](const QPointer<KartaObiektu>& p) { return p.isNull(); }),
                 karty_.end());
    karty_ << k;
    k->show();
    return k;
}

// A later proposal replaces the earlier one. The version is optional: a null pointer adds the
// central alone. The accessible name is the button text without its '&' mnemonic.
void OknoObiektow::zaproponujCentrale(const QString& numer, std::shared_ptr<Wersja> wersja) {
    proponowanaCentrala_ = numer;
    proponowanaWersja_ = std::move(wersja);
    DodajCentrale->setText(QStringLiteral("&Dodaj centralę nr %1 do wybranego obiektu").arg(numer));
    DodajCentrale->setAccessibleName(DodajCentrale->text().remove(QLatin1Char('&')));
    DodajCentrale->show();
}

void OknoObiektow::dodajProponowana() {
    // Nothing happens without a pending proposal. With one but no site selected, the user is asked
    // to pick a site in the list.
    const qint64 id = wybranyId();
    if (proponowanaCentrala_.isEmpty())
        return;
    if (!id) {
        z_.dialogi->Komunikat(QStringLiteral("Wybierz na liście obiekt, do którego należy centrala "
                                             "nr %1 (albo dodaj nowy obiekt).")
                                  .arg(proponowanaCentrala_));
        return;
    }
    QString polaczenie;
    // numerPortu is an optional callback. Without it, or with a port of 0 or less, the connection
    // prompt starts empty, not prefilled with a port number.
    const int port = z_.numerPortu ? z_.numerPortu() : 0;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Jak osiągnąć centralę nr %1 (numer portu, "
                                               "urządzenie lub adres sieciowy):")
                                    .arg(proponowanaCentrala_),
                                QStringLiteral("Nowa centrala obiektu"),
                                port > 0 ? QString::number(port) : QString(), polaczenie))
        return;
    Centrala c;
    c.obiektId = id;
    c.numer = proponowanaCentrala_;
    c.polaczenie = polaczenie;
    // The shared version pointer is copied into the request, so the work still has it if a new
    // proposal replaces proposalWersja_ before the worker gets to it.
    auto wersja = proponowanaWersja_;
    auto blad = std::make_shared<QString>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, wersja, blad](Rejestr& r) mutable {
            // Each failing step stops the chain and records the register's error text. On any
            // error the answer only shows the message, and the proposal and its button stay in
            // place.
            if (!r.polaczony()) {
                *blad = r.blad().tekst;
                return;
            }
            if (!r.dodajCentrale(c)) {
                *blad = r.blad().tekst;
                return;
            }
            // The version of the transfer that found the central goes with it.
            if (wersja && !r.wersjaPoTransferze(c.numer, *wersja))
                *blad = r.blad().tekst;
        },
        this,
        [this, blad, id] {
            if (!blad->isEmpty()) {
                z_.dialogi->Komunikat(*blad);
                return;
            }
            // Only a full success clears the proposal, hides the button, refreshes the list and
            // opens the chosen site's card, so the new central can be seen there.
            proponowanaCentrala_.clear();
            proponowanaWersja_.reset();
            DodajCentrale->hide();
            szukaj();
            otworzKarte(id);
        });
}

void OknoObiektow::eksportuj() {
    QString sciezka;
    if (!z_.dialogi->PlikDoZapisu({z_.katalogProgramu, QStringLiteral("Arkusz CSV (*.csv)|*.csv"),
                                   QStringLiteral("obiekty.csv")},
                                  sciezka))
        return;
    // ".csv" is appended only when missing, checked case-insensitively, so "Obiekty.CSV" is kept
    // as typed.
    if (!sciezka.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        sciezka += QStringLiteral(".csv");
    auto wynik = std::make_shared<std::optional<QList<WierszObiektu>>>();
    auto blad = std::make_shared<QString>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [wynik, blad](Rejestr& r) {
            if (r.polaczony())
                *wynik = r.szukaj(QString(), 1000000);
            // No result, whether disconnected or failed, fills the error text the answer shows
            // instead of writing a file.
            if (!*wynik)
                *blad = r.blad().tekst;
        },
        this,
        [this, wynik, blad, sciezka] {
            if (!*wynik) {
                z_.dialogi->Komunikat(*blad);
                return;
            }
            // The file is written on the window's side once the rows are back. Success or failure
            // is reported in a message, and success includes the row count.
            if (!ZapiszPlik(sciezka, CsvObiektow(**wynik)))
                z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać pliku:\n%1")
                                          .arg(QDir::toNativeSeparators(sciezka)));
            else
                z_.dialogi->Komunikat(QStringLiteral("Zapisano listę obiektów (%1) do pliku:\n%2")
                                          .arg((*wynik)->size())
                                          .arg(QDir::toNativeSeparators(sciezka)));
        });
}

void OknoObiektow::importuj() {
    // A read-only register refuses the import before asking for confirmation, so the user is not
    // asked for something that cannot happen.
    if (tylkoDoOdczytu_) {
        z_.dialogi->Komunikat(QStringLiteral("Rejestr obiektów jest tylko do odczytu: historii "
                                             "nie można do niego przenieść."));
        return;
    }
    if (z_.dialogi->Komunikat(
            QStringLiteral("Przenieść do rejestru migawki historii (%1) i wpisy dziennika tych "
                           "central? Centrale, których rejestr nie zna, dostaną własne obiekty "
                           "do uzupełnienia. To, co już jest w rejestrze, nie zostanie dodane "
                           "drugi raz.")
                .arg(QDir::toNativeSeparators(z_.katalogHistorii)),
            true) != Odpowiedz::Ok)
        return;
    auto wynik = std::make_shared<std::optional<WynikImportu>>();
    auto blad = std::make_shared<QString>();
    // Paths, user name and time are taken on the window's side before queuing. The [=] work lambda
    // copies them along with the two shared holders, so the worker reads no window members.
    const QString historia = z_.katalogHistorii, dziennik = z_.sciezkaDziennika;
    const QString autor = NazwaUzytkownika();
    const QDateTime teraz = z_.teraz();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [=](Rejestr& r) {
            if (r.polaczony())
                *wynik = r.importujHistorie(historia, dziennik, autor, teraz);
            if (!*wynik)
                *blad = r.blad().tekst;
        },
        this,
        [this, wynik, blad] {
            if (!*wynik) {
                z_.dialogi->Komunikat(QStringLiteral("Import historii nie powiódł się; rejestru "
                                                     "nie zmieniono.\n") +
                                      *blad);
                return;
            }
            const WynikImportu& w = **wynik;
            QString t = QStringLiteral("Import historii zakończony.\nNowe wersje: %1 (były już: %2)\n"
                                       "Nowe obiekty: %3\nNowe wpisy dziennika: %4")
                            .arg(w.wersjiNowych)
                            .arg(w.wersjiBylo)
                            .arg(w.obiektowNowych)
                            .arg(w.zdarzenNowych);
            // At most the first ten skipped entries are listed, to keep the message short; mid
            // returns all of them when there are fewer.
            if (!w.pominiete.isEmpty())
                t += QStringLiteral("\nPominięte (nie do odczytania): ") +
                     w.pominiete.mid(0, 10).join(QStringLiteral("\n"));
            z_.dialogi->Komunikat(t);
            // Refreshes the list, since the import may have created sites.
            szukaj();
        });
}

void OknoObiektow::ustawPolaczenie() {
    // Window-modal, without an event loop of its own: the answer comes back through accepted.
    if (oknoPolaczenia_) {
        oknoPolaczenia_->raise();
        oknoPolaczenia_->activateWindow();
        return;
    }
    // The window starts from the register's current settings. With WA_DeleteOnClose it is deleted
    // once closed, which lets the check above create a fresh one next time.
    oknoPolaczenia_ = new OknoPolaczeniaRejestru(z_.rejestr->ustawienia(), this);
    oknoPolaczenia_->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda captures the window itself and reads its fields when accepted is emitted. Cancel
    // emits no accepted, so nothing is applied.
    connect(oknoPolaczenia_, &QDialog::accepted, this,
            [this, okno = oknoPolaczenia_] { zastosujPolaczenie(okno->ustawienia()); });
    oknoPolaczenia_->open();
}

void OknoObiektow::zastosujPolaczenie(const UstawieniaRejestru& u) {
    // A failure to save is reported, but the new settings are still handed on and used for this
    // session.
    if (!ZapiszUstawieniaRejestru(z_.sciezkaUstawien, u))
        z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać ustawień rejestru:\n%1")
                                  .arg(QDir::toNativeSeparators(z_.sciezkaUstawien)));
    // noweUstawienia is optional. The search is queued only after it has run, so the refresh
    // follows the new settings being handed on.
    if (z_.noweUstawienia)
        z_.noweUstawienia(u);
    // Shows a "connecting" line until stanRejestru later replaces it with the real state.
    Stan->setText(QStringLiteral("Łączenie z rejestrem: %1…").arg(OpisUstawienRejestru(u)));
    szukaj();
}

// --- A site's card --------------------------------------------------------------------------

KartaObiektu::KartaObiektu(ZaleznosciObiektow z, qint64 id, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)) {
    // Id 0 marks a site not yet in the register: zapisz adds it, and wczytaj does nothing for it.
    obiekt_.id = id;
    setObjectName(QStringLiteral("KartaObiektu"));
    // A provisional title; pokazObiekt replaces it with the site's code and name once loaded or
    // saved.
    setWindowTitle(id ? QStringLiteral("Obiekt") : QStringLiteral("Nowy obiekt"));
    resize(820, 600);
    auto* uklad = new QVBoxLayout(this);
    auto* dane = new QGroupBox(QStringLiteral("Dane obiektu"), this);
    auto* formularz = new QFormLayout(dane);
    Kod = new QLineEdit(dane);
    Nazwa = new QLineEdit(dane);
    Adres = new QLineEdit(dane);
    Telefon = new QLineEdit(dane);
    Osoba = new QLineEdit(dane);
    Uwagi = new QPlainTextEdit(dane);
    // Tab leaves the notes field instead of inserting a tab, so keyboard users can move through
    // the form.
    Uwagi->setTabChangesFocus(true);
    Uwagi->setFixedHeight(60);
    Kod->setMaxLength(40);
    const std::pair<QString, QWidget*> pola[] = {
        {QStringLiteral("&Kod:"), Kod},         {QStringLiteral("&Nazwa:"), Nazwa},
        {QStringLiteral("&Adres:"), Adres},     {QStringLiteral("&Telefon:"), Telefon},
        {QStringLiteral("Oso&ba kontaktowa:"), Osoba}, {QStringLiteral("&Uwagi:"), Uwagi}};
    // Parallel to pola and in the same order: the counter n pairs each field with its object name,
    // so a new field must be added to both arrays at the same position.
    const char* nazwy[] = {"Kod", "Nazwa", "Adres", "Telefon", "Osoba", "Uwagi"};
    int n = 0;
    for (const auto& [tekst, pole] : pola) {
        pole->setObjectName(QString::fromLatin1(nazwy[n++]));
        formularz->addRow(etykieta(tekst, pole, dane), pole);
    }
    Zmiany = new QLabel(dane);
    Zmiany->setObjectName(QStringLiteral("Zmiany"));
    Zmiany->setTextFormat(Qt::PlainText);
    formularz->addRow(Zmiany);
    auto* przyciskiDanych = new QHBoxLayout;
    Zapisz = new QPushButton(QStringLiteral("Zapi&sz zmiany"), dane);
    WczytajPonownie = new QPushButton(QStringLiteral("&Wczytaj ponownie"), dane);
    Zapisz->setObjectName(QStringLiteral("Zapisz"));
    WczytajPonownie->setObjectName(QStringLiteral("WczytajPonownie"));
    przyciskiDanych->addWidget(Zapisz);
    przyciskiDanych->addWidget(WczytajPonownie);
    przyciskiDanych->addStretch(1);
    formularz->addRow(przyciskiDanych);
    uklad->addWidget(dane);

    auto* grupaCentral = new QGroupBox(QStringLiteral("Centrale"), this);
    auto* ukladCentral = new QHBoxLayout(grupaCentral);
    Centrale = nowaTabela(grupaCentral,
                          {QStringLiteral("Numer"), QStringLiteral("Opis"), QStringLiteral("Połączenie")},
                          QStringLiteral("Centrale"));
    Centrale->setSelectionMode(QAbstractItemView::SingleSelection);
    // The central list is kept short, so the version and log tabs get most of the height.
    Centrale->setMaximumHeight(110);
    ukladCentral->addWidget(Centrale, 1);
    auto* pc = new QVBoxLayout;
    DodajCentrale = new QPushButton(QStringLiteral("Dodaj &centralę…"), grupaCentral);
    EdytujCentrale = new QPushButton(QStringLiteral("Edytuj centra&lę…"), grupaCentral);
    DodajCentrale->setObjectName(QStringLiteral("DodajCentrale"));
    EdytujCentrale->setObjectName(QStringLiteral("EdytujCentrale"));
    pc->addWidget(DodajCentrale);
    pc->addWidget(EdytujCentrale);
    pc->addStretch(1);
    ukladCentral->addLayout(pc);
    uklad->addWidget(grupaCentral);

    Zakladki = new QTabWidget(this);
    Zakladki->setObjectName(QStringLiteral("Zakladki"));
    Wersje = nowaTabela(Zakladki,
                        {QStringLiteral("Kiedy"), QStringLiteral("Co"), QStringLiteral("Kto"),
                         QStringLiteral("Komentarz")},
                        QStringLiteral("Wersje"));
    // Extended selection allows Ctrl-click of two versions. przyciski enables the comparison and
    // export buttons from the number of rows selected.
    Wersje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Wersje->setColumnWidth(0, 150);
    Wersje->setColumnWidth(1, 150);
    Wersje->setColumnWidth(2, 100);
    Dziennik = nowaTabela(Zakladki,
                          {QStringLiteral("Kiedy"), QStringLiteral("Co"), QStringLiteral("Wynik")},
                          QStringLiteral("Dziennik"));
    Dziennik->setColumnWidth(0, 150);
    Dziennik->setColumnWidth(1, 170);
    Zakladki->addTab(Wersje, QStringLiteral("Wersje konfiguracji"));
    Zakladki->addTab(Dziennik, QStringLiteral("Dziennik centrali"));
    uklad->addWidget(Zakladki, 1);
    auto* pw = new QHBoxLayout;
    OtworzWEdytorze = new QPushButton(QStringLiteral("&Otwórz w edytorze"), this);
    PorownajZEdytorem = new QPushButton(QStringLiteral("&Porównaj z edytorem"), this);
    PorownajDwie = new QPushButton(QStringLiteral("Po&równaj dwie wersje"), this);
    Eksportuj = new QPushButton(QStringLiteral("&Eksportuj wersję…"), this);
    ZapiszZEdytora = new QPushButton(QStringLiteral("Zapisz wersję z ed&ytora…"), this);
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    OtworzWEdytorze->setObjectName(QStringLiteral("OtworzWEdytorze"));
    PorownajZEdytorem->setObjectName(QStringLiteral("PorownajZEdytorem"));
    PorownajDwie->setObjectName(QStringLiteral("PorownajDwie"));
    Eksportuj->setObjectName(QStringLiteral("Eksportuj"));
    ZapiszZEdytora->setObjectName(QStringLiteral("ZapiszZEdytora"));
    Zamknij->setObjectName(QStringLiteral("Zamknij"));
    PorownajDwie->setToolTip(QStringLiteral("Wybierz dwie wersje na liście (Ctrl + kliknięcie)."));
    for (QPushButton* p : {OtworzWEdytorze, PorownajZEdytorem, PorownajDwie, Eksportuj, ZapiszZEdytora})
        pw->addWidget(p);
    pw->addStretch(1);
    pw->addWidget(Zamknij);
    uklad->addLayout(pw);
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setTextFormat(Qt::PlainText);
    Stan->setWordWrap(true);
    uklad->addWidget(Stan);
    // Covers every button in the card at once, so none becomes the default that Enter would press
    // from a form field.
    for (QPushButton* p : findChildren<QPushButton*>())
        p->setAutoDefault(false);

    connect(Zapisz, &QPushButton::clicked, this, &KartaObiektu::zapisz);
    connect(WczytajPonownie, &QPushButton::clicked, this, &KartaObiektu::wczytaj);
    connect(DodajCentrale, &QPushButton::clicked, this, &KartaObiektu::dodajCentrale);
    connect(EdytujCentrale, &QPushButton::clicked, this, &KartaObiektu::edytujCentrale);
    // Changing the current central reloads its versions and log. pokazObiekt blocks this signal
    // while refilling and calls wczytajWersje once itself.
    connect(Centrale, &QTableWidget::currentCellChanged, this, [this] { wczytajWersje(); });
    connect(Wersje, &QTableWidget::itemSelectionChanged, this, &KartaObiektu::przyciski);
    // Double-clicking a version opens it. otworzWersje checks the editor button first, so
    // activation is blocked whenever that button is.
    connect(Wersje, &QTableWidget::cellActivated, this, [this] { otworzWersje(); });
    connect(OtworzWEdytorze, &QPushButton::clicked, this, &KartaObiektu::otworzWersje);
    connect(PorownajZEdytorem, &QPushButton::clicked, this, &KartaObiektu::porownajZEdytorem);
    connect(PorownajDwie, &QPushButton::clicked, this, &KartaObiektu::porownajDwie);
    connect(Eksportuj, &QPushButton::clicked, this, &KartaObiektu::eksportujWersje);
    connect(ZapiszZEdytora, &QPushButton::clicked, this, &KartaObiektu::zapiszZEdytora);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    // Opening a version replaces the editor's model: not while a transfer holds it.
    if (z_.zarejestrujZmiane)
        z_.zarejestrujZmiane(OtworzWEdytorze);
    // Sets button states for an empty card before anything loads. A new site gets focus on the
    // code field, since there is nothing to load.
    przyciski();
    if (id)
        wczytaj();
    else
        Kod->setFocus();
}

// The fields are made read-only, not disabled, so their text can still be selected. The notice is
// shown only when switching on; switching off leaves the current status line as it is.
void KartaObiektu::tylkoDoOdczytu(bool tak) {
    tylkoDoOdczytu_ = tak;
    for (QLineEdit* p : {Kod, Nazwa, Adres, Telefon, Osoba})
        p->setReadOnly(tak);
    Uwagi->setReadOnly(tak);
    przyciski();
    if (tak)
        pokazStan(QStringLiteral("Rejestr jest tylko do odczytu: zmian nie można zapisać."));
}

// Saving stays enabled for a new site so it can be created. Central actions need a saved site and,
// for edit and save-from-editor, a selected central. The version buttons depend only on the
// selected row count: one for comparing with the editor and exporting, two for comparing two
// versions.
void KartaObiektu::przyciski() {
    const bool jest = obiekt_.id != 0;
    Zapisz->setEnabled(!tylkoDoOdczytu_);
    WczytajPonownie->setEnabled(jest);
    DodajCentrale->setEnabled(jest && !tylkoDoOdczytu_);
    EdytujCentrale->setEnabled(jest && !tylkoDoOdczytu_ && wybranaCentrala());
    ZapiszZEdytora->setEnabled(jest && !tylkoDoOdczytu_ && wybranaCentrala());
    const int wybrane = int(Wersje->selectionModel()->selectedRows().size());
    PorownajZEdytorem->setEnabled(wybrane == 1);
    PorownajDwie->setEnabled(wybrane == 2);
    Eksportuj->setEnabled(wybrane == 1);
}

// Errors are shown in bold red. Any other text clears that style, so a later plain message does
// not stay red.
void KartaObiektu::pokazStan(const QString& tekst, bool blad) {
    Stan->setText(tekst);
    Stan->setAccessibleName(tekst);
    Stan->setStyleSheet(blad ? QStringLiteral("color: #a00000; font-weight: bold") : QString());
}

// The pointer points into centrale_ and is valid only until that list is replaced. Code that
// queues work copies the central first.
const Centrala* KartaObiektu::wybranaCentrala() const {
    const int w = Centrale->currentRow();
    return w >= 0 && w < centrale_.size() ? &centrale_[w] : nullptr;
}

void KartaObiektu::pokazObiekt() {
    setWindowTitle(QStringLiteral("Obiekt %1 – %2").arg(obiekt_.kod, obiekt_.nazwa));
    Kod->setText(obiekt_.kod);
    Nazwa->setText(obiekt_.nazwa);
    Adres->setText(obiekt_.adres);
    Telefon->setText(obiekt_.telefon);
    Osoba->setText(obiekt_.osoba);
    Uwagi->setPlainText(obiekt_.uwagi);
    const QString t = QStringLiteral("Utworzony %1 (%2), zmieniony %3 (%4)")
                          .arg(czasDlaLudzi(obiekt_.utworzono), obiekt_.utworzyl,
                               czasDlaLudzi(obiekt_.zmieniono), obiekt_.zmienil);
    Zmiany->setText(t);
    Zmiany->setAccessibleName(t);
    // The id of the central current before the refresh is remembered, so the same central can be
    // made current again in the new rows.
    const qint64 byla = wybranaCentrala() ? wybranaCentrala()->id : 0;
    {
        // Blocking signals stops currentCellChanged from firing a version load for every row
        // written. One load follows below, after the table is complete.
        const QSignalBlocker blokada(Centrale);
        Centrale->setRowCount(int(centrale_.size()));
        for (int i = 0; i < centrale_.size(); ++i)
            ustawWiersz(Centrale, i, {centrale_[i].numer, centrale_[i].opis, centrale_[i].polaczenie});
        // w starts at 0, so when the remembered central is gone the first row becomes current. For
        // example, if the remembered id is found on row 2, row 2 is made current; if it is not
        // found, row 0 is.
        int w = 0;
        for (int i = 0; i < centrale_.size(); ++i)
            if (centrale_[i].id == byla)
                w = i;
        if (!centrale_.isEmpty())
            Centrale->setCurrentCell(w, 0);
    }
    wczytajWersje();
    przyciski();
}

void KartaObiektu::wczytaj() {
    // A new site has nothing to read.
    if (!obiekt_.id)
        return;
    struct Dane {
        std::optional<Obiekt> obiekt;
        std::optional<QList<Centrala>> centrale;
        QString blad;
    };
    auto d = std::make_shared<Dane>();
    const qint64 id = obiekt_.id;
    pokazStan(QStringLiteral("Wczytywanie…"));
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, id](Rejestr& r) {
            // Centrals are asked for only after the site itself was found. If either is missing,
            // the register's error text is kept for the answer.
            if (r.polaczony()) {
                d->obiekt = r.obiekt(id);
                if (d->obiekt)
                    d->centrale = r.centraleObiektu(id);
            }
            if (!d->obiekt || !d->centrale)
                d->blad = r.blad().tekst;
        },
        this,
        [this, d] {
            // On failure the card keeps what it showed before and only the red status line
            // changes. gotowe is emitted on every path.
            if (!d->obiekt || !d->centrale) {
                pokazStan(d->blad, true);
                emit gotowe();
                return;
            }
            obiekt_ = *d->obiekt;
            centrale_ = *d->centrale;
            pokazObiekt();
            pokazStan(tylkoDoOdczytu_ ? QStringLiteral("Rejestr jest tylko do odczytu.") : QString());
            emit gotowe();
        });
}

void KartaObiektu::zapisz() {
    // The edit starts from a copy of the loaded site, so its id and the fields the form does not
    // show travel with the save.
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
    // Prevents a second save while this one is queued. przyciski in the answer enables it again,
    // unless the register is read-only.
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
            przyciski();
            if (d->ok) {
                obiekt_ = d->obiekt;
                pokazObiekt();
                pokazStan(QStringLiteral("Zapisano."));
                // zmieniony makes the list search again, so its row shows the saved code and name.
                emit zmieniony();
                emit gotowe();
                return;
            }
            pokazStan(d->blad.tekst, true);
            // Someone else saved it meanwhile: nothing is overwritten unseen; the user may read
            // it again (losing what was typed here) or keep typing and copy it over.
            if (d->blad.rodzaj == RodzajBledu::Konflikt) {
                if (z_.dialogi->Komunikat(d->blad.tekst +
                                              QStringLiteral("\n\nWczytać obiekt ponownie? To, "
                                                             "co wpisano tutaj, zostanie "
                                                             "zastąpione."),
                                          true) == Odpowiedz::Ok)
                    wczytaj();
            }
            // Anything else stands in the card's own line, in red: nothing to click away.
            emit gotowe();
        });
}

void KartaObiektu::dodajCentrale() {
    QString numer;
    // numerCentrali is an optional callback that prefills the number. Cancelling, or giving a
    // blank number, stops before the connection prompt.
    const QString teraz = z_.numerCentrali ? z_.numerCentrali() : QString();
    if (!z_.dialogi->PodajTekst(QStringLiteral("Numer centrali (tak, jak go podaje centrala):"),
                                QStringLiteral("Nowa centrala obiektu"), teraz, numer) ||
        numer.trimmed().isEmpty())
        return;
    QString polaczenie;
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
    auto blad = std::make_shared<QString>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, blad](Rejestr& r) mutable {
            if (!r.polaczony() || !r.dodajCentrale(c))
                *blad = r.blad().tekst;
        },
        this,
        [this, blad] {
            // The error, if any, is shown, but the list is told of a change and the card reloads
            // in either case, so what is displayed matches the register.
            if (!blad->isEmpty())
                z_.dialogi->Komunikat(*blad);
            emit zmieniony();
            wczytaj();
        });
}

void KartaObiektu::edytujCentrale() {
    const Centrala* wybrana = wybranaCentrala();
    if (!wybrana)
        return;
    // The copy is edited through both prompts, with each field serving as start value and answer.
    // Cancelling either prompt saves nothing.
    Centrala c = *wybrana;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Opis centrali nr %1:").arg(c.numer),
                                QStringLiteral("Centrala obiektu"), c.opis, c.opis))
        return;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Jak osiągnąć centralę nr %1 (numer portu, "
                                               "urządzenie lub adres sieciowy):")
                                    .arg(c.numer),
                                QStringLiteral("Centrala obiektu"), c.polaczenie, c.polaczenie))
        return;
    auto blad = std::make_shared<QString>();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, blad](Rejestr& r) {
            if (!r.polaczony() || !r.zapiszCentrale(c))
                *blad = r.blad().tekst;
        },
        this,
        [this, blad] {
            if (!blad->isEmpty())
                z_.dialogi->Komunikat(*blad);
            wczytaj();
        });
}

void KartaObiektu::wczytajWersje() {
    const Centrala* c = wybranaCentrala();
    // The chosen central's id is recorded at once. Answers for an earlier choice can then
    // recognise themselves as stale.
    centralaWersji_ = c ? c->id : 0;
    // With no central selected, both tabs are emptied on the spot, without asking the register.
    if (!c) {
        wersje_.clear();
        Wersje->setRowCount(0);
        Dziennik->setRowCount(0);
        przyciski();
        return;
    }
    struct Dane {
        std::optional<QList<Wersja>> wersje;
        std::optional<QList<ZdarzenieCentrali>> zdarzenia;
        QString blad;
    };
    auto d = std::make_shared<Dane>();
    const qint64 id = c->id;
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [d, id](Rejestr& r) {
            // The log is read only after the versions were read. A failure in either leaves the
            // error text for the answer.
            if (r.polaczony()) {
                d->wersje = r.wersje(id);
                if (d->wersje)
                    d->zdarzenia = r.zdarzenia(id);
            }
            if (!d->wersje || !d->zdarzenia)
                d->blad = r.blad().tekst;
        },
        this,
        [this, d, id] {
            // For example, choosing central 5 and then 6 quickly queues two loads. The answer for
            // 5 finds centralaWersji_ already 6 and is dropped.
            if (id != centralaWersji_) {
                emit gotowe();
                return; // another central was chosen meanwhile
            }
            if (!d->wersje || !d->zdarzenia) {
                pokazStan(d->blad, true);
                emit gotowe();
                return;
            }
            wersje_ = *d->wersje;
            Wersje->setRowCount(int(wersje_.size()));
            for (int i = 0; i < wersje_.size(); ++i)
                ustawWiersz(Wersje, i, {czasDlaLudzi(wersje_[i].czas), OpisZrodla(wersje_[i].zrodlo),
                                        wersje_[i].autor, wersje_[i].komentarz});
            const QList<ZdarzenieCentrali>& zd = *d->zdarzenia;
            Dziennik->setRowCount(int(zd.size()));
            for (int i = 0; i < zd.size(); ++i)
                ustawWiersz(Dziennik, i, {czasDlaLudzi(zd[i].czas), zd[i].operacja,
                                          QString(zd[i].wynik).replace(QLatin1Char('\n'), QLatin1Char(' '))});
            przyciski();
            emit gotowe();
        });
}

void KartaObiektu::zWersja(int ile, std::function<void(const QList<Wersja>&)> co) {
    // Selected rows are mapped to version ids through wersje_, in selection order rather than by
    // time. Rows outside wersje_ are ignored.
    QList<qint64> ids;
    for (const QModelIndex& i : Wersje->selectionModel()->selectedRows())
        if (i.row() >= 0 && i.row() < wersje_.size())
            ids << wersje_[i.row()].id;
    // The count must match exactly: one for opening, comparing with the editor or exporting; two
    // for comparing.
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
            // Full versions are fetched one by one. The first missing one stops the loop with its
            // error, and the answer then shows that error instead of calling co.
            for (const qint64 id : ids) {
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

namespace {
// Every opened or compared version is written into this one subfolder of the program's folder.
QString katalogWersji(const QString& katalogProgramu) {
    return katalogProgramu + QStringLiteral("/rejestr/wersje");
}
} // namespace

void KartaObiektu::otworzWersje() {
    // Checked because row activation also reaches here, bypassing the button. Whenever the button
    // is disabled, double-clicking is blocked too.
    if (!OtworzWEdytorze->isEnabled())
        return;
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    // A copy of the central is taken before queuing, since the pointer into centrale_ may be
    // invalid when the answer runs.
    const Centrala centrala = *c;
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        const QString sciezka = ZapiszPlikiWersji(katalogWersji(z_.katalogProgramu), obiekt_, centrala, w[0]);
        if (sciezka.isEmpty()) {
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać plików wersji w folderze:\n%1")
                                      .arg(QDir::toNativeSeparators(katalogWersji(z_.katalogProgramu))));
            return;
        }
        // The editor gets the .kwr path plus a description naming the site, the central and the
        // version.
        z_.otworzWEdytorze(sciezka, QStringLiteral("obiekt %1, centrala nr %2: %3")
                                        .arg(obiekt_.kod, centrala.numer, OpisWersji(w[0])));
    });
}

void KartaObiektu::porownajZEdytorem() {
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    const Centrala centrala = *c;
    // Same file writing as opening, but the path goes to the comparison with the editor's current
    // model.
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        const QString sciezka = ZapiszPlikiWersji(katalogWersji(z_.katalogProgramu), obiekt_, centrala, w[0]);
        if (sciezka.isEmpty())
            z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać plików wersji."));
        else
            z_.porownajZEdytorem(sciezka);
    });
}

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
        // The comparison range is the intersection: a part is compared only if both files carry
        // it. oba ANDs per-element flags.
        ZakresPorownania zakres = ma.zakres;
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
        // The parts not compared in either file are joined, and duplicates removed, so each is
        // listed once.
        wynik.niePorownane = ma.niePorownane + mb.niePorownane;
        wynik.niePorownane.removeDuplicates();
        z_.pokazPorownanie(QStringLiteral("Obiekt %1, centrala nr %2: starsza wersja (%3) i nowsza "
                                          "(%4)")
                               .arg(obiekt_.kod, centrala.numer, OpisWersji(a), OpisWersji(b)),
                           wynik);
    });
}

void KartaObiektu::eksportujWersje() {
    const Centrala* c = wybranaCentrala();
    if (!c)
        return;
    const Centrala centrala = *c;
    zWersja(1, [this, centrala](const QList<Wersja>& w) {
        QString sciezka;
        // The suggested name is code_number_date, using the same character filter as the stored
        // version files.
        const QString propozycja =
            QStringLiteral("%1_%2_%3").arg(doNazwyPliku(obiekt_.kod), doNazwyPliku(centrala.numer),
                                           w[0].czas.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
        if (!z_.dialogi->PlikDoZapisu({z_.katalogProgramu + QStringLiteral("/konfiguracja"),
                                       QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"), propozycja},
                                      sciezka))
            return;
        // ".kwr" is appended when missing, checked case-insensitively. The names file path is then
        // derived from the final settings path.
        if (!sciezka.endsWith(QLatin1String(".kwr"), Qt::CaseInsensitive))
            sciezka += QStringLiteral(".kwr");
        const QString nazwy = SciezkaNazwDoUstawien(sciezka);
        // The names file is written only when the version has names, and the status line mentions
        // it only then.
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

void KartaObiektu::zapiszZEdytora() {
    const Centrala* c = wybranaCentrala();
    // Needs a selected central and the editor-files callback; without either, the action does
    // nothing.
    if (!c || !z_.plikiEdytora)
        return;
    QString komentarz;
    if (!z_.dialogi->PodajTekst(QStringLiteral("Komentarz do wersji centrali nr %1 (może być "
                                               "pusty):")
                                    .arg(c->numer),
                                QStringLiteral("Zapis wersji z edytora"), QString(), komentarz))
        return;
    // The editor's files are taken only after the comment prompt is confirmed, so they reflect the
    // editor at the moment of OK.
    const auto [ustawienia, nazwy] = z_.plikiEdytora();
    // The version is built on the window's side with the current user, the time and source Zapis,
    // then handed whole to the worker.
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
            // The list is reloaded whether or not the save succeeded, so it matches the register.
            wczytajWersje();
        });
}

// --- The connection -------------------------------------------------------------------------

OknoPolaczeniaRejestru::OknoPolaczeniaRejestru(const UstawieniaRejestru& u, QWidget* rodzic)
    : QDialog(rodzic), u_(u) {
    setObjectName(QStringLiteral("OknoPolaczeniaRejestru"));
    setWindowTitle(QStringLiteral("Połączenie z rejestrem obiektów"));
    auto* uklad = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    Rodzaj = new QComboBox(this);
    // The combo index is the only link to RodzajBazy: 0 is SQLite and 1 is PostgreSQL, here and in
    // rodzajZmieniony and ustawienia.
    Rodzaj->addItem(QStringLiteral("Plik na tym komputerze (SQLite)"));
    Rodzaj->addItem(QStringLiteral("Serwer PostgreSQL (wspólny dla zespołu)"));
    Rodzaj->setCurrentIndex(u.rodzaj == RodzajBazy::PostgreSQL ? 1 : 0);
    Plik = new QLineEdit(u.plik, this);
    Host = new QLineEdit(u.host, this);
    Port = new QSpinBox(this);
    // Port numbers are limited to 1 to 65535. A stored value outside that range is clamped by the
    // spin box.
    Port->setRange(1, 65535);
    Port->setValue(u.port);
    Baza = new QLineEdit(u.baza, this);
    Uzytkownik = new QLineEdit(u.uzytkownik, this);
    Usluga = new QLineEdit(u.usluga, this);
    TrybSsl = new QComboBox(this);
    TrybSsl->addItems({QStringLiteral(""), QStringLiteral("require"), QStringLiteral("verify-ca"),
                       QStringLiteral("verify-full"), QStringLiteral("disable")});
    // Item 0 holds the empty mode and is relabelled for display. Any stored mode that is not one
    // of the other items selects it, as ssl > 0 requires; for example, "require" selects item 1.
    TrybSsl->setItemText(0, QStringLiteral("gdy serwer go oferuje (prefer)"));
    const int ssl = TrybSsl->findText(u.trybSsl);
    TrybSsl->setCurrentIndex(ssl > 0 ? ssl : 0);
    const std::pair<QString, QWidget*> pola[] = {
        {QStringLiteral("&Rejestr:"), Rodzaj},   {QStringLiteral("&Plik:"), Plik},
        {QStringLiteral("&Serwer:"), Host},      {QStringLiteral("P&ort:"), Port},
        {QStringLiteral("&Baza danych:"), Baza}, {QStringLiteral("&Użytkownik:"), Uzytkownik},
        {QStringLiteral("Usłu&ga (pg_service.conf):"), Usluga},
        {QStringLiteral("S&zyfrowanie (TLS):"), TrybSsl}};
    for (const auto& [tekst, pole] : pola)
        f->addRow(etykieta(tekst, pole, this), pole);
    uklad->addLayout(f);
    auto* uwaga = new QLabel(QStringLiteral("Hasła program nie zapisuje: podaj je w pliku "
                                            "~/.pgpass (albo w pliku usług PostgreSQL)."),
                             this);
    uwaga->setWordWrap(true);
    uklad->addWidget(uwaga);
    auto* przyciski = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only Cancel is relabelled; OK keeps its standard text.
    przyciski->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(przyciski, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(przyciski, &QDialogButtonBox::rejected, this, &QDialog::reject);
    uklad->addWidget(przyciski);
    connect(Rodzaj, &QComboBox::currentIndexChanged, this, &OknoPolaczeniaRejestru::rodzajZmieniony);
    // Called once so the enabled fields match the starting register kind before the user changes
    // anything.
    rodzajZmieniony();
}

void OknoPolaczeniaRejestru::rodzajZmieniony() {
    // The file field applies only to SQLite; the server fields apply only to PostgreSQL.
    const bool pg = Rodzaj->currentIndex() == 1;
    Plik->setEnabled(!pg);
    for (QWidget* w : std::initializer_list<QWidget*>{Host, Port, Baza, Uzytkownik, Usluga, TrybSsl})
        w->setEnabled(pg);
}

UstawieniaRejestru OknoPolaczeniaRejestru::ustawienia() const {
    // Starting from the stored settings keeps any fields this window does not show. Text fields
    // are trimmed, and combo index 0 is saved as an empty trybSsl.
    UstawieniaRejestru u = u_;
    u.rodzaj = Rodzaj->currentIndex() == 1 ? RodzajBazy::PostgreSQL : RodzajBazy::SQLite;
    u.plik = Plik->text().trimmed();
    u.host = Host->text().trimmed();
    u.port = Port->value();
    u.baza = Baza->text().trimmed();
    u.uzytkownik = Uzytkownik->text().trimmed();
    u.usluga = Usluga->text().trimmed();
    u.trybSsl = TrybSsl->currentIndex() == 0 ? QString() : TrybSsl->currentText();
    return u;
}

/*
 * The site list dialog. Each change of the search text or the archive box runs szukaj, which sends
 * a first-page request to the register's thread; scrolling near the end runs dalej for the next
 * page, continuing after the last row's code. Two counters tie answers to requests: zapytanie_
 * drops stale answers on the window's side, while the shared atomic najnowsze_ lets the thread
 * skip a superseded search before running it. dopiszWiersze fills the table and keeps the chosen
 * site selected. stanRejestru, called with the register's state, sets the status line and the
 * read-only mode of this window and of each card otworzKarte keeps, one per site.
 */
#include "sites/OknoObiektow.h"

#include "model/Dialogi.h"
#include "model/ZapisPliku.h"
#include "sites/KartaObiektu.h"
#include "sites/KolejkaRejestru.h"
#include "sites/OknoPolaczeniaRejestru.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace okna;

OknoObiektow::OknoObiektow(ZaleznosciObiektow z, QWidget* rodzic) : QDialog(rodzic), z_(std::move(z)) {
    setObjectName(QStringLiteral("OknoObiektow"));
    setWindowTitle(QStringLiteral("Obiekty"));
    resize(760, 480);
    auto* uklad = new QVBoxLayout(this);
    auto* gora = new QHBoxLayout;
    Szukaj = new QLineEdit(this);
    Szukaj->setObjectName(QStringLiteral("Szukaj"));
    Szukaj->setPlaceholderText(QStringLiteral("kod, nazwa, adres, numer centrali, uwagi"));
    Szukaj->setClearButtonEnabled(true);
    gora->addWidget(etykieta(QStringLiteral("&Szukaj:"), Szukaj, this));
    gora->addWidget(Szukaj, 1);
    Archiwum = new QCheckBox(QStringLiteral("Także &zarchiwizowane"), this);
    Archiwum->setObjectName(QStringLiteral("Archiwum"));
    gora->addWidget(Archiwum);
    uklad->addLayout(gora);
    Lista = nowaTabela(this, {QStringLiteral("Kod"), QStringLiteral("Nazwa"), QStringLiteral("Adres"),
                              QStringLiteral("Centrale")},
                       QStringLiteral("Lista"));
    Lista->setAccessibleName(QStringLiteral("Obiekty"));
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setColumnWidth(0, 120);
    Lista->setColumnWidth(1, 220);
    Lista->setColumnWidth(2, 240);
    uklad->addWidget(Lista, 1);
    Liczba = new QLabel(this);
    Liczba->setObjectName(QStringLiteral("Liczba"));
    Liczba->setTextFormat(Qt::PlainText);
    uklad->addWidget(Liczba);
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setWordWrap(true);
    Stan->setTextFormat(Qt::PlainText);
    uklad->addWidget(Stan);
    // It starts hidden and without text; zaproponujCentrale gives it its caption and shows it.
    DodajCentrale = przycisk(QString(), "DodajCentrale", this);
    DodajCentrale->hide();
    uklad->addWidget(DodajCentrale);
    auto* dol = new QHBoxLayout;
    Nowy = przycisk(QStringLiteral("&Nowy obiekt…"), "Nowy", this);
    Otworz = przycisk(QStringLiteral("&Otwórz"), "Otworz", this);
    EksportCsv = przycisk(QStringLiteral("Eksport &CSV…"), "EksportCsv", this);
    ImportHistorii = przycisk(QStringLiteral("&Import historii…"), "ImportHistorii", this);
    Polaczenie = przycisk(QStringLiteral("&Połączenie z rejestrem…"), "Polaczenie", this);
    Zamknij = przycisk(QStringLiteral("Za&mknij"), "Zamknij", this);
    for (QPushButton* p : {Nowy, Otworz, EksportCsv, ImportHistorii, Polaczenie, Zamknij})
        dol->addWidget(p);
    // The stretch goes in before index 4, between ImportHistorii and Polaczenie, which pushes
    // Polaczenie and Zamknij to the right edge.
    dol->insertStretch(4);
    uklad->addLayout(dol);

    // Every keystroke starts a new search from the first page; the numbering in szukaj keeps only
    // the newest answer.
    connect(Szukaj, &QLineEdit::textChanged, this, &OknoObiektow::szukaj);
    connect(Archiwum, &QCheckBox::toggled, this, &OknoObiektow::szukaj);
    connect(Lista, &QTableWidget::cellActivated, this, [this] { otworzWybrany(); });
    // The next page as the list is scrolled (or walked with the keyboard) near its end.
    connect(Lista->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // This fires within 5 steps of the bottom. An empty list also lands here with value and
        // maximum 0, but dalej returns because there are no rows.
        if (v >= Lista->verticalScrollBar()->maximum() - 5)
            dalej();
    });
    // The first argument is the new current row. With one page of 200 rows, moving to row 180 or
    // below asks for the next page.
    connect(Lista, &QTableWidget::currentCellChanged, this, [this](int wiersz) {
        if (wiersz >= Lista->rowCount() - 20)
            dalej();
    });
    connect(Otworz, &QPushButton::clicked, this, &OknoObiektow::otworzWybrany);
    connect(Nowy, &QPushButton::clicked, this, [this] { otworzKarte(0); });
    connect(DodajCentrale, &QPushButton::clicked, this, &OknoObiektow::dodajProponowana);
    connect(EksportCsv, &QPushButton::clicked, this, &OknoObiektow::eksportuj);
    connect(ImportHistorii, &QPushButton::clicked, this, &OknoObiektow::importuj);
    connect(Polaczenie, &QPushButton::clicked, this, &OknoObiektow::ustawPolaczenie);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    Szukaj->installEventFilter(this);
    setTabOrder(Szukaj, Archiwum);
    setTabOrder(Archiwum, Lista);
    // The import reads the history a transfer is writing, and a register changed in the middle
    // of a transfer would leave its version nowhere: both wait for the line to be free.
    if (z_.zarejestrujZmiane) {
        z_.zarejestrujZmiane(ImportHistorii);
        z_.zarejestrujZmiane(Polaczenie);
    }
    // It shows the last known state at once, without waiting for the thread's next report.
    stanRejestru(z_.rejestr->ostatniStan());
}

void OknoObiektow::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    // Searching on every show keeps the list current each time the window is opened again.
    szukaj();
    Szukaj->setFocus();
}

bool OknoObiektow::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    // Keyboard first: type, then the arrows go down the list and Enter opens the site.
    if (obiekt == Szukaj && zdarzenie->type() == QEvent::KeyPress) {
        const int klawisz = static_cast<QKeyEvent*>(zdarzenie)->key();
        // These keys are passed on to the field when the list is empty.
        if ((klawisz == Qt::Key_Down || klawisz == Qt::Key_PageDown) && Lista->rowCount() > 0) {
            Lista->setFocus();
            if (Lista->currentRow() < 0)
                Lista->selectRow(0);
            return true;
        }
        // With nothing selected, the first row is picked, so typing a code and pressing Enter
        // opens the top match; on an empty list wybranyId is 0 and nothing opens. The key is
        // consumed either way.
        if (klawisz == Qt::Key_Return || klawisz == Qt::Key_Enter) {
            if (Lista->rowCount() > 0 && Lista->currentRow() < 0)
                Lista->selectRow(0);
            otworzWybrany();
            return true;
        }
    }
    return QDialog::eventFilter(obiekt, zdarzenie);
}

void OknoObiektow::stanRejestru(const StanRejestru& s) {
    stan_ = s;
    // A read-only register locks the buttons only while connected; a disconnected register does
    // not.
    const bool tylkoDoOdczytu = s.polaczony && s.tylkoDoOdczytu;
    const UstawieniaRejestru& u = z_.rejestr->ustawienia();
    // Who the server let in is said once, below, as the server says it.
    UstawieniaRejestru bezUzytkownika = u;
    bezUzytkownika.uzytkownik.clear();
    QStringList czesci;
    if (!s.polaczony) {
        // While disconnected, the error is shown if there is one, otherwise just where the
        // register points.
        czesci << (s.blad.isEmpty() ? QStringLiteral("Rejestr: ") + OpisUstawienRejestru(u) : s.blad);
    } else {
        czesci << QStringLiteral("Rejestr: ") + OpisUstawienRejestru(bezUzytkownika);
        if (s.szyfrowanie == Szyfrowanie::Tls)
            czesci << QStringLiteral("TLS (%1)").arg(TrybSslWUzyciu(u));
        else if (s.szyfrowanie == Szyfrowanie::Brak)
            czesci << QStringLiteral("bez szyfrowania");
        // The weak-mode warning is added only while connected, but the red colour below also
        // applies while disconnected.
        if (TrybSslSlaby(u))
            czesci << QStringLiteral("UWAGA: tryb %1 nie sprawdza, czy to serwer firmy")
                          .arg(TrybSslWUzyciu(u));
        if (s.autorZSerwera)
            czesci << QStringLiteral("zalogowano jako %1").arg(s.uzytkownik);
        else
            czesci << QStringLiteral("autor wpisów: %1 (nazwa logowania; plik nie sprawdza, kto pisze)")
                          .arg(s.uzytkownik);
        if (tylkoDoOdczytu)
            czesci << QStringLiteral("tylko do odczytu");
    }
    // What waits in the outbox is added whether or not the register is connected.
    if (z_.opisKolejki) {
        const QString k = z_.opisKolejki();
        if (!k.isEmpty())
            czesci << k;
    }
    const QString t = czesci.join(QStringLiteral(" – "));
    Stan->setText(t);
    Stan->setAccessibleName(t);
    Stan->setStyleSheet(!s.polaczony || TrybSslSlaby(u) ? QStringLiteral("color: #a00000")
                                                         : QString());
    Nowy->setEnabled(!tylkoDoOdczytu);
    DodajCentrale->setEnabled(!tylkoDoOdczytu);
    // karty_ may hold null pointers of cards already closed and deleted.
    for (const QPointer<KartaObiektu>& k : karty_)
        if (k)
            k->tylkoDoOdczytu(tylkoDoOdczytu);
}

void OknoObiektow::szukaj() {
    // Each search gets a fresh number, kept both here and in the atomic the thread reads.
    const quint64 numer = ++zapytanie_;
    najnowsze_->store(numer);
    // A page still in flight from an older search must not block dalej; its answer is dropped
    // because zapytanie_ has moved on.
    szukanieTrwa_ = true;
    stronaTrwa_ = false;
    pokazLiczbe();
    // Shared pointers carry the result and the error from the thread's lambda to the answer.
    auto wynik = std::make_shared<std::optional<WynikSzukania>>();
    auto blad = std::make_shared<QString>();
    const QString tekst = Szukaj->text();
    OpcjeSzukania opcje;
    opcje.najwiecej = Strona;
    opcje.zarchiwizowane = Archiwum->isChecked();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [wynik, blad, tekst, opcje, numer, najnowsze = najnowsze_](Rejestr& r) {
            // Typed over before its turn came: the newer text is searched instead.
            if (numer != najnowsze->load())
                return;
            // A disconnected register leaves wynik empty, so the error text is taken below.
            if (r.polaczony())
                *wynik = r.szukaj(tekst, opcje);
            if (!*wynik)
                *blad = r.blad().tekst;
        },
        this,
        [this, wynik, blad, numer] {
            // An answer to a text typed over since is not shown.
            if (numer != zapytanie_)
                return;
            szukanieTrwa_ = false;
            if (*wynik) {
                pasujacych_ = (*wynik)->pasujacych;
                ponad_ = (*wynik)->ponad;
                wiecej_ = (*wynik)->wiecej;
                dopiszWiersze((*wynik)->wiersze, true);
            } else {
                // A list that no longer answers the search is not left standing.
                pasujacych_ = -1;
                wiecej_ = false;
                dopiszWiersze({}, true);
                Liczba->setText(QStringLiteral("Szukanie nie powiodło się: %1")
                                    .arg(blad->isEmpty() ? QStringLiteral("rejestr nie odpowiada") : *blad));
                Liczba->setStyleSheet(QStringLiteral("color: #a00000"));
            }
            // It is emitted after a failure as well as after a success.
            emit wyszukano();
        });
}

void OknoObiektow::dalej() {
    // It does nothing if there are no more pages, the first page is still coming, a page is
    // already in flight, or there is no last row to continue after.
    if (!wiecej_ || szukanieTrwa_ || stronaTrwa_ || wiersze_.isEmpty())
        return;
    stronaTrwa_ = true;
    // The number is not incremented because the page belongs to the current search; a new search
    // makes its answer stale.
    const quint64 numer = zapytanie_;
    auto wynik = std::make_shared<std::optional<WynikSzukania>>();
    const QString tekst = Szukaj->text();
    OpcjeSzukania opcje;
    opcje.najwiecej = Strona;
    opcje.zarchiwizowane = Archiwum->isChecked();
    // The next page starts after the last listed code, without counting again, since the first
    // page already gave the count.
    opcje.poKodzie = wiersze_.last().obiekt.kod;
    opcje.policz = false;
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [wynik, tekst, opcje, numer, najnowsze = najnowsze_](Rejestr& r) {
            if (numer != najnowsze->load() || !r.polaczony())
                return;
            *wynik = r.szukaj(tekst, opcje);
        },
        this,
        [this, wynik, numer] {
            // A stale answer leaves stronaTrwa_ alone; the newer szukaj has already cleared it.
            if (numer != zapytanie_)
                return;
            stronaTrwa_ = false;
            // A failed page ends paging: with wiecej_ false, dalej does not try again until the
            // next search.
            if (!*wynik) {
                wiecej_ = false;
                pokazLiczbe();
                return;
            }
            wiecej_ = (*wynik)->wiecej;
            dopiszWiersze((*wynik)->wiersze, false);
            emit wyszukano();
        });
}

void OknoObiektow::pokazLiczbe() {
    QString t;
    if (szukanieTrwa_)
        t = QStringLiteral("Szukanie…");
    else if (pasujacych_ >= 0) {
        // "ponad " is added when the register reported more matches than it counted. LiczbaPolska
        // picks one of the three noun forms for the number.
        const QString ile = (ponad_ ? QStringLiteral("ponad ") : QString()) +
                            LiczbaPolska(pasujacych_, QStringLiteral("obiekt"),
                                         QStringLiteral("obiekty"), QStringLiteral("obiektów"));
        t = Szukaj->text().trimmed().isEmpty()
                ? QStringLiteral("W rejestrze: %1").arg(ile)
                : QStringLiteral("Pasuje: %1").arg(ile);
        // While more pages remain, it says how many rows are listed so far, for example 200 after
        // the first page.
        if (wiecej_)
            t += QStringLiteral(" (na liście %1 – przewiń, by zobaczyć dalsze)").arg(wiersze_.size());
    }
    Liczba->setText(t);
    Liczba->setAccessibleName(t);
    // This clears the red colour left by a failed search.
    Liczba->setStyleSheet(QString());
}

void OknoObiektow::dopiszWiersze(const QList<WierszObiektu>& w, bool odNowa) {
    // The chosen site's id is read before the rows are replaced, so it can be found again in the
    // new rows.
    const qint64 byl = wybranyId();
    // When appending, only the new rows are written. For example, 200 rows kept and 200 added
    // writes rows 200 to 399.
    const int od = odNowa ? 0 : int(wiersze_.size());
    if (odNowa)
        wiersze_ = w;
    else
        wiersze_ += w;
    // Blocking the table's signals keeps currentCellChanged, which could call dalej, quiet while
    // rows are filled.
    const QSignalBlocker blokada(Lista);
    Lista->setRowCount(int(wiersze_.size()));
    int wybrany = -1;
    for (int i = od; i < wiersze_.size(); ++i) {
        const Obiekt& o = wiersze_[i].obiekt;
        ustawWiersz(Lista, i,
                    {o.kod + (o.zarchiwizowany ? QStringLiteral(" (archiwum)") : QString()), o.nazwa,
                     QString(o.adres).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                     wiersze_[i].centrale.join(QStringLiteral(", "))});
        if (o.id == byl)
            wybrany = i;
    }
    // On a new search, the previously chosen site is selected again if it is still listed.
    // Otherwise there is no current row, so Enter in the field picks row 0.
    if (odNowa) {
        if (wybrany >= 0)
            Lista->selectRow(wybrany);
        else if (!wiersze_.isEmpty())
            Lista->setCurrentCell(-1, -1);
    }
    // An empty register says how it fills.
    Lista->setToolTip(wiersze_.isEmpty() && Szukaj->text().trimmed().isEmpty()
                          ? QStringLiteral("Rejestr jest pusty: dodaj obiekt (\u201eNowy obiekt…\u201d) "
                                           "albo przenieś historię (\u201eImport historii…\u201d).")
                          : QString());
    pokazLiczbe();
}

qint64 OknoObiektow::wybranyId() const {
    const int w = Lista->currentRow();
    // 0 means nothing is chosen; it is also the id otworzKarte takes for a new site, which
    // otworzWybrany therefore never passes.
    return w >= 0 && w < wiersze_.size() ? wiersze_[w].obiekt.id : 0;
}

void OknoObiektow::otworzWybrany() {
    if (const qint64 id = wybranyId())
        otworzKarte(id);
}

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
    // With delete-on-close, a closed card is deleted and its QPointer in karty_ turns null.
    k->setAttribute(Qt::WA_DeleteOnClose);
    // The card starts in the current read-only state; stanRejestru updates it afterwards.
    k->tylkoDoOdczytu(stan_.polaczony && stan_.tylkoDoOdczytu);
    // A change saved in the card searches again, so the list shows it.
    connect(k, &KartaObiektu::zmieniony, this, &OknoObiektow::szukaj);
    // Null pointers of closed cards are removed before adding, so karty_ does not grow with each
    // card opened.
    karty_.erase(std::remove_if(karty_.begin(), karty_.end(),
                                [](const QPointer<KartaObiektu>& p) { return p.isNull(); }),
                 karty_.end());
    karty_ << k;
    k->show();
    return k;
}

void OknoObiektow::zaproponujCentrale(const QString& numer, std::shared_ptr<PozycjaKolejki> pozycja) {
    // The offer is kept until the central is added; a later offer replaces it.
    proponowanaCentrala_ = numer;
    proponowanaPozycja_ = std::move(pozycja);
    DodajCentrale->setText(QStringLiteral("&Dodaj centralę nr %1 do wybranego obiektu").arg(numer));
    // The accessible name is the caption without its mnemonic '&'.
    DodajCentrale->setAccessibleName(DodajCentrale->text().remove(QLatin1Char('&')));
    DodajCentrale->show();
}

void OknoObiektow::dodajProponowana() {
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
    // The port in use is proposed as the default answer when it is known and positive.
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
    auto pozycja = proponowanaPozycja_;
    auto blad = std::make_shared<QString>();
    const QString autor = NazwaUzytkownika();
    const QDateTime teraz = z_.teraz();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [c, pozycja, blad, autor, teraz](Rejestr& r) mutable {
            // If not connected, or if adding fails, the error text is kept and the transfer's
            // entry is not saved.
            if (!r.polaczony() || !r.dodajCentrale(c, autor, teraz)) {
                *blad = r.blad().tekst;
                return;
            }
            // The version of the transfer that found the central goes with it.
            if (pozycja) {
                // The entry is copied, then pointed at the new central and at this register's
                // identifier.
                PozycjaKolejki p = *pozycja;
                p.centralaId = c.id;
                p.rejestr = r.identyfikator();
                if (!r.zapiszPozycje(p))
                    *blad = r.blad().tekst;
            }
        },
        this,
        [this, blad, id] {
            // After a failure the offer and its button stay, so the user can try again.
            if (!blad->isEmpty()) {
                z_.dialogi->Komunikat(*blad);
                return;
            }
            // On success the offer is cleared, the list is searched again and the site's card is
            // opened on its new central.
            proponowanaCentrala_.clear();
            proponowanaPozycja_.reset();
            DodajCentrale->hide();
            szukaj();
            otworzKarte(id);
        });
}

void OknoObiektow::eksportuj() {
    QString sciezka;
    // The filter is written as "label|pattern".
    if (!z_.dialogi->PlikDoZapisu({z_.katalogProgramu, QStringLiteral("Arkusz CSV (*.csv)|*.csv"),
                                   QStringLiteral("obiekty.csv")},
                                  sciezka))
        return;
    // The comparison ignores case, so "Obiekty.CSV" is kept as it is.
    if (!sciezka.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        sciezka += QStringLiteral(".csv");
    auto wynik = std::make_shared<std::optional<WynikSzukania>>();
    auto blad = std::make_shared<QString>();
    const bool archiwum = Archiwum->isChecked();
    zlecLiczac(
        *z_.rejestr, oczekujacych_,
        [wynik, blad, archiwum](Rejestr& r) {
            OpcjeSzukania o;
            // One request with empty text fetches the whole register up to a million rows, with
            // archived sites following the box; it is not paged.
            o.najwiecej = 1000000;
            o.zarchiwizowane = archiwum;
            o.policz = false;
            if (r.polaczony())
                *wynik = r.szukaj(QString(), o);
            if (!*wynik)
                *blad = r.blad().tekst;
        },
        this,
        [this, wynik, blad, sciezka] {
            if (!*wynik) {
                z_.dialogi->Komunikat(*blad);
                return;
            }
            if (!ZapiszPlik(sciezka, CsvObiektow((*wynik)->wiersze)))
                z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać pliku:\n%1")
                                          .arg(QDir::toNativeSeparators(sciezka)));
            else
                z_.dialogi->Komunikat(QStringLiteral("Zapisano listę obiektów (%1) do pliku:\n%2")
                                          .arg((*wynik)->wiersze.size())
                                          .arg(QDir::toNativeSeparators(sciezka)));
        });
}

void OknoObiektow::importuj() {
    // A read-only register is refused before the confirmation is asked.
    if (stan_.polaczony && stan_.tylkoDoOdczytu) {
        z_.dialogi->Komunikat(QStringLiteral("Rejestr obiektów jest tylko do odczytu: historii "
                                             "nie można do niego przenieść."));
        return;
    }
    // The import goes ahead only on Ok.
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
    // Paths and author are copied so the thread's lambda does not read z_.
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
            // At most the first 10 skipped items are listed.
            if (!w.pominiete.isEmpty())
                t += QStringLiteral("\nPominięte: ") + w.pominiete.mid(0, 10).join(QStringLiteral("\n"));
            z_.dialogi->Komunikat(t);
            // The list is searched again so the newly added sites appear.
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
    // The window starts from the register's current settings and shows its last state.
    oknoPolaczenia_ = new OknoPolaczeniaRejestru(z_.rejestr->ustawienia(), z_.dialogi, this);
    oknoPolaczenia_->setAttribute(Qt::WA_DeleteOnClose);
    oknoPolaczenia_->pokazStan(stan_);
    connect(oknoPolaczenia_, &QDialog::accepted, this,
            [this, okno = oknoPolaczenia_] { zastosujPolaczenie(okno->ustawienia()); });
    oknoPolaczenia_->open();
}

void OknoObiektow::zastosujPolaczenie(const UstawieniaRejestru& u) {
    // A failed save is reported, but the settings are still applied for this run.
    if (!ZapiszUstawieniaRejestru(z_.sciezkaUstawien, u))
        z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać ustawień rejestru:\n%1")
                                  .arg(QDir::toNativeSeparators(z_.sciezkaUstawien)));
    if (z_.noweUstawienia)
        z_.noweUstawienia(u);
    // This text stands until the thread's next state, through stanRejestru, replaces it.
    Stan->setText(QStringLiteral("Łączenie z rejestrem: %1…").arg(OpisUstawienRejestru(u)));
    szukaj();
}

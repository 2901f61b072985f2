/*
 * Ties the site register to the main window. It adds the Obiekty menu and three status bar
 * widgets, owns the outbox, and files each transfer's version. poTransferze writes an item to the
 * outbox, or keeps it in memory (bezPliku_) when that write fails, then calls przetworzKolejke.
 * przetworzKolejke sends all waiting items to the register thread in one request and never runs
 * two requests at once (wToku_, jeszczeRaz_). rozlicz then sorts each outcome: stored, unknown
 * central (offered for adding), ambiguous (left for the user in wybierz), read-only, or
 * unavailable (retried by timer). The central the line was led to (centralaLinii_) decides which
 * central items go to and warns before a transfer when a different number answers.
 */
#include "sites/ObiektyProgramu.h"

#include "model/Dialogi.h"
#include "sites/WatekRejestru.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

// One item's outcome, carried back from the register thread. When wynik is empty, the register was
// not connected or refused the item, and blad says why.
struct ObiektyProgramu::Rozliczenie {
    PozycjaKolejki pozycja;
    std::optional<WynikPozycji> wynik;
    BladRejestru blad;
    QString rejestr; // the identity of the register that answered
};

namespace {

// "Nadanie do centrali 2026-12-14 10:15" of an item, for the user.
QString opisPozycji(const PozycjaKolejki& p) {
    // An empty number shows as "?". The time is shown local, to the minute.
    return QStringLiteral("centrala nr %1: %2 %3")
        .arg(p.numerCentrali.isEmpty() ? QStringLiteral("?") : p.numerCentrali,
             OpisZrodla(p.wersja.zrodlo),
             p.wersja.czas.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// The Polish word form that goes with n, given to LiczbaPolska.
QString wersji(qint64 n) {
    return LiczbaPolska(n, QStringLiteral("wersja"), QStringLiteral("wersje"), QStringLiteral("wersji"));
}

} // namespace

// The register thread is either injected or made here from the settings file, so z_.rejestr is set
// before anything uses it. The callbacks are put into z_ before pokazListe hands a copy of z_ to
// the list window, so the window carries them.
ObiektyProgramu::ObiektyProgramu(ZaleznosciObiektow z, Okno okno, QObject* rodzic)
    : QObject(rodzic), z_(std::move(z)), o_(std::move(okno)), kolejka_(z_.katalogProgramu) {
    if (!z_.rejestr) {
        wlasnyRejestr_ = std::make_unique<WatekRejestru>(
            CzytajUstawieniaRejestru(z_.sciezkaUstawien, z_.domyslnyPlik));
        z_.rejestr = wlasnyRejestr_.get();
    }
    WatekRejestru* rejestr = z_.rejestr;
    // The settings are applied first, then the old line's central is dropped, and only then are
    // waiting items sent, so they go to the new register without the old one's central.
    z_.noweUstawienia = [this, rejestr](const UstawieniaRejestru& u) {
        rejestr->ustaw(u);
        // Another register: the site of the line was the old one's; what waits goes to the new.
        liniaZmieniona();
        przetworzKolejke();
    };
    z_.polaczZCentrala = [this](const Obiekt& o, const Centrala& c) { polaczZCentrala(o, c); };
    z_.opisKolejki = [this] { return opisKolejki(); };

    Menu = o_.glowne->menuBar()->addMenu(QStringLiteral("O&biekty"));
    Menu->setObjectName(QStringLiteral("MenuObiekty"));
    MenuLista = Menu->addAction(QStringLiteral("&Lista obiektów…"));
    MenuLista->setObjectName(QStringLiteral("MenuListaObiektow"));
    MenuNowy = Menu->addAction(QStringLiteral("&Nowy obiekt…"));
    MenuNowy->setObjectName(QStringLiteral("MenuNowyObiekt"));
    Menu->addSeparator();
    MenuImport = Menu->addAction(QStringLiteral("&Import historii…"));
    MenuImport->setObjectName(QStringLiteral("MenuImportHistorii"));
    MenuEksport = Menu->addAction(QStringLiteral("&Eksport listy do CSV…"));
    MenuEksport->setObjectName(QStringLiteral("MenuEksportCsv"));
    Menu->addSeparator();
    MenuPolaczenie = Menu->addAction(QStringLiteral("&Połączenie z rejestrem…"));
    MenuPolaczenie->setObjectName(QStringLiteral("MenuPolaczenieRejestru"));
    o_.zarejestrujDialog(MenuLista, [this] { pokazListe(); });
    o_.zarejestrujDialog(MenuNowy, [this] { pokazListe()->otworzKarte(0); });
    // The import reads the history a transfer is writing, and a register changed in the middle
    // of a transfer would leave its version nowhere: both wait for the line to be free.
    o_.zarejestrujZmiane(MenuImport, [this] { pokazListe()->ImportHistorii->click(); });
    o_.zarejestrujDialog(MenuEksport, [this] { pokazListe()->EksportCsv->click(); });
    o_.zarejestrujZmiane(MenuPolaczenie, [this] { pokazListe()->Polaczenie->click(); });

    Linia = new QLabel(o_.glowne);
    Linia->setObjectName(QStringLiteral("LiniaObiektu"));
    Linia->setTextFormat(Qt::PlainText);
    Linia->hide();
    o_.glowne->statusBar()->addPermanentWidget(Linia);
    Propozycja = new QPushButton(o_.glowne);
    Propozycja->setObjectName(QStringLiteral("PropozycjaCentrali"));
    Propozycja->setFlat(true);
    Propozycja->hide();
    o_.glowne->statusBar()->addPermanentWidget(Propozycja);
    // The button is hidden, and the list gets the number and the item remembered by zaproponuj.
    connect(Propozycja, &QPushButton::clicked, this, [this] {
        Propozycja->hide();
        OknoObiektow* l = pokazListe();
        l->zaproponujCentrale(proponowana_, proponowanaPozycja_);
    });
    Wybor = new QPushButton(o_.glowne);
    Wybor->setObjectName(QStringLiteral("WyborCentrali"));
    Wybor->setFlat(true);
    Wybor->hide();
    o_.glowne->statusBar()->addPermanentWidget(Wybor);
    connect(Wybor, &QPushButton::clicked, this, &ObiektyProgramu::wybierz);

    // Single-shot: rozlicz starts it only when some item could not reach the register. It is not
    // restarted while it runs.
    ponowienie_.setSingleShot(true);
    ponowienie_.setInterval(PonowienieMs);
    connect(&ponowienie_, &QTimer::timeout, this, &ObiektyProgramu::przetworzKolejke);
    // What a run before this one left waiting (ended, killed, or without its register).
    przetworzKolejke();
}

ObiektyProgramu::~ObiektyProgramu() {
    // The windows go before the register's thread they make requests of.
    if (okno_)
        for (KartaObiektu* k : okno_->karty())
            delete k;
    delete okno_.data();
}

// The list window is made once, on first use, and then only raised. Every menu action goes through
// here, so the window exists before its button is clicked.
OknoObiektow* ObiektyProgramu::pokazListe() {
    if (!okno_) {
        okno_ = new OknoObiektow(z_, o_.glowne);
        connect(z_.rejestr, &WatekRejestru::stan, okno_.data(), &OknoObiektow::stanRejestru);
    }
    okno_->show();
    okno_->raise();
    okno_->activateWindow();
    return okno_;
}

QString ObiektyProgramu::opisKolejki() const {
    // Counts outbox files, unreadable ones too, plus items held only in memory. Empty when there
    // are none.
    const qint64 ile = kolejka_.ile() + bezPliku_.size();
    if (ile == 0)
        return QString();
    return QStringLiteral("czeka na zapis w rejestrze: %1").arg(wersji(ile));
}

void ObiektyProgramu::zaproponuj(const QString& numer, std::shared_ptr<PozycjaKolejki> pozycja) {
    // Once a run for each central: declining costs nothing but leaving the button be.
    if (zaproponowane_.contains(numer))
        return;
    // Only the latest offer is kept: a second unknown number replaces the first on the button and
    // in proponowana_.
    zaproponowane_.insert(numer);
    proponowana_ = numer;
    proponowanaPozycja_ = std::move(pozycja);
    const QString t = QStringLiteral("Centrali nr %1 nie ma w rejestrze obiektów – dodaj ją do "
                                     "obiektu…")
                          .arg(numer);
    Propozycja->setText(t);
    Propozycja->setAccessibleName(t);
    Propozycja->show();
}

void ObiektyProgramu::poTransferze(PozycjaKolejki p, quint64 numerTransferu) {
    // A central the line was led to from a site's card is the one meant, whatever its number.
    if (centralaLinii_) {
        p.centralaId = centralaLinii_->centrala.id;
        p.rejestr = centralaLinii_->rejestr;
    }
    // Overrides what came in. With no number but a line led to a central, the item goes by
    // centralaId and is marked unconfirmed, and rozlicz adds a note for that.
    p.numerPotwierdzony = !p.numerCentrali.trimmed().isEmpty();
    if (p.numerCentrali.trimmed().isEmpty() && !p.centralaId)
        return; // no number, no site: nowhere to file it
    // On this computer first: whatever becomes of the register, the item is there.
    if (!kolejka_.dodaj(p)) {
        // The path is cleared so that every later step treats the item as held in memory only.
        p.plik.clear();
        bezPliku_ << p;
    }
    // Remembers the item's transfer, so that rozlicz can add to that transfer's result only while
    // it is still the one shown.
    transferPozycji_.insert(p.klucz, numerTransferu);
    przetworzKolejke();
}

void ObiektyProgramu::przetworzKolejke() {
    // A request is already out: one more round runs when it ends, so items added now are not lost.
    if (wToku_) {
        jeszczeRaz_ = true;
        return;
    }
    int nieczytelnych = 0;
    // Memory-only items are added every round and sent again until they are settled.
    QList<PozycjaKolejki> pozycje = kolejka_.pozycje(&nieczytelnych) + bezPliku_;
    // Those waiting for the user's choice wait for it.
    pozycje.erase(std::remove_if(pozycje.begin(), pozycje.end(),
                                 [this](const PozycjaKolejki& p) {
                                     for (const DoWyboru& d : doWyboru_)
                                         if (d.pozycja.klucz == p.klucz)
                                             return true;
                                     return false;
                                 }),
                  pozycje.end());
    if (pozycje.isEmpty())
        return;
    // Cleared only in the completion, so at most one request is out at a time.
    wToku_ = true;
    ++oczekujacych_;
    // Shared by both lambdas: the work fills it and the completion reads it.
    auto wyniki = std::make_shared<QList<Rozliczenie>>();
    const QString katalog = z_.katalogProgramu;
    z_.rejestr->zlec(
        [pozycje, wyniki, katalog](Rejestr& r) {
            // The work makes its own KolejkaRejestru from the folder path and does not capture
            // this, so the member kolejka_ is never touched from the register's thread.
            KolejkaRejestru kolejka(katalog);
            for (const PozycjaKolejki& p : pozycje) {
                Rozliczenie x;
                x.pozycja = p;
                // Not connected: the item is not tried, the error is recorded, and rozlicz treats
                // it as unavailable and retries it.
                if (!r.polaczony()) {
                    x.blad = r.blad();
                    *wyniki << x;
                    continue;
                }
                x.wynik = r.zapiszPozycje(p);
                x.rejestr = r.identyfikator();
                if (!x.wynik)
                    x.blad = r.blad();
                // In the register (or with nowhere to go there): out of the outbox at once,
                // so that a program killed now finds it stored, not waiting.
                const bool gotowa = (x.wynik && x.wynik->stan != WynikPozycji::Niejednoznaczna) ||
                                    x.blad.rodzaj == RodzajBledu::TylkoDoOdczytu;
                if (gotowa)
                    kolejka.usun(p);
                *wyniki << x;
            }
        },
        this, [this, wyniki] {
            // The flags are cleared before rozlicz, so that a przetworzKolejke called from inside
            // it, through wybierz or the timer, can start a new request.
            --oczekujacych_;
            wToku_ = false;
            rozlicz(*wyniki);
            if (jeszczeRaz_) {
                jeszczeRaz_ = false;
                przetworzKolejke();
            }
        });
}

void ObiektyProgramu::rozlicz(const QList<Rozliczenie>& wyniki) {
    bool ponow = false;
    for (const Rozliczenie& x : wyniki) {
        const PozycjaKolejki& p = x.pozycja;
        const bool bezPliku = p.plik.isEmpty();
        const auto it = transferPozycji_.constFind(p.klucz);
        // The outcome shown is still this item's transfer's: the site is named after it.
        const bool tenTransfer = it != transferPozycji_.constEnd() && o_.numerTransferu &&
                                 o_.numerTransferu() == *it;
        QString dopisek;
        // A settled item drops its transfer link and its memory copy. Ambiguous and unavailable
        // items keep both, so a later round can still add to the same transfer's result.
        bool zalatwiona = true;
        if (x.wynik && x.wynik->stan == WynikPozycji::Zapisana) {
            const Obiekt& o = x.wynik->obiekt;
            dopisek = QStringLiteral(" · Obiekt %1%2: wersja w rejestrze")
                          .arg(o.kod, o.nazwa.isEmpty() ? QString()
                                                        : QStringLiteral(" (") + o.nazwa + QLatin1Char(')'));
            if (!p.numerPotwierdzony)
                dopisek += QStringLiteral(" (numeru centrali nie potwierdzono: była w opcji "
                                          "Downloadingu)");
            emit wersjaZapisana(true, o.kod);
            // Cards of that site read their lists again; odswiez leaves typed fields alone.
            if (okno_)
                for (KartaObiektu* k : okno_->karty())
                    if (k->id() == o.id)
                        k->odswiez();
        } else if (x.wynik && x.wynik->stan == WynikPozycji::NieznanaCentrala) {
            // Offered only once per number, through zaproponuj. The item counts as settled and was
            // already taken out of its file.
            zaproponuj(p.numerCentrali, std::make_shared<PozycjaKolejki>(p));
            emit wersjaZapisana(false, QString());
        } else if (x.wynik && x.wynik->stan == WynikPozycji::Niejednoznaczna) {
            zalatwiona = false;
            QStringList kody;
            for (const Centrala& c : x.wynik->kandydaci)
                kody << c.kodObiektu;
            dopisek = QStringLiteral(" · Centrala nr %1 jest w rejestrze w obiektach %2: wybierz "
                                     "obiekt dla jej wersji (pasek stanu)")
                          .arg(p.numerCentrali, kody.join(QStringLiteral(", ")));
            // Keeps one waiting choice for each key.
            bool jest = false;
            for (const DoWyboru& d : doWyboru_)
                jest = jest || d.pozycja.klucz == p.klucz;
            if (!jest)
                doWyboru_ << DoWyboru{p, x.wynik->kandydaci, x.rejestr};
            // mid(3) drops the leading separator: space, middle dot, space.
            emit wersjaZapisana(false, dopisek.mid(3));
        } else if (x.blad.rodzaj == RodzajBledu::TylkoDoOdczytu) {
            dopisek = QStringLiteral(" · Rejestr obiektów jest tylko do odczytu: wersja jest tylko "
                                     "w historii.");
            emit wersjaZapisana(false, x.blad.tekst);
        } else {
            zalatwiona = false;
            ponow = true;
            // With no file, nothing retries the item after a restart, so the user is sent to the
            // history import instead.
            dopisek = bezPliku
                          ? QStringLiteral(" · Rejestr obiektów niedostępny, a kolejki na tym "
                                           "komputerze nie można zapisać: wersja jest tylko w "
                                           "historii (\u201eImport historii…\u201d doda ją później).")
                          : QStringLiteral(" · Rejestr obiektów niedostępny: wersja czeka na tym "
                                           "komputerze i zostanie zapisana sama, gdy rejestr "
                                           "odpowie.");
            emit wersjaZapisana(false, x.blad.tekst);
        }
        if (zalatwiona) {
            transferPozycji_.remove(p.klucz);
            bezPliku_.erase(std::remove_if(bezPliku_.begin(), bezPliku_.end(),
                                           [&p](const PozycjaKolejki& b) { return b.klucz == p.klucz; }),
                            bezPliku_.end());
        }
        // The note is appended only while this item's transfer is the one shown and the window
        // gave both callbacks.
        if (tenTransfer && !dopisek.isEmpty() && o_.tekstWyniku && o_.pokazWynik)
            o_.pokazWynik(o_.tekstWyniku() + dopisek);
    }
    // The button always offers the oldest waiting choice, with how many sites hold that central.
    if (!doWyboru_.isEmpty()) {
        const DoWyboru& d = doWyboru_.first();
        const QString t = QStringLiteral("Centrala nr %1 jest w rejestrze w %2 obiektach – wybierz "
                                         "obiekt dla jej wersji…")
                              .arg(d.pozycja.numerCentrali)
                              .arg(d.kandydaci.size());
        Wybor->setText(t);
        Wybor->setAccessibleName(t);
        Wybor->show();
    } else {
        Wybor->hide();
    }
    // Started only when not already running, so repeated failures do not keep pushing the retry
    // back.
    if (ponow && !ponowienie_.isActive())
        ponowienie_.start();
    if (okno_)
        okno_->stanRejestru(z_.rejestr->ostatniStan());
}

void ObiektyProgramu::wybierz() {
    if (doWyboru_.isEmpty()) {
        Wybor->hide();
        return;
    }
    // A copy, because the front of the list is removed before the copy is used.
    DoWyboru d = doWyboru_.first();
    QStringList pozycje;
    for (const Centrala& c : d.kandydaci)
        pozycje << QStringLiteral("%1 – centrala nr %2%3")
                       .arg(c.kodObiektu, c.numer,
                            c.polaczenie.isEmpty() ? QString()
                                                   : QStringLiteral(" (połączenie: %1)").arg(c.polaczenie));
    int wybor = 0;
    // When the dialog is declined or the index is out of range, the item stays first in line and
    // the button stays shown.
    if (!z_.dialogi->Wybierz(QStringLiteral("Centrala nr %1 jest w rejestrze w kilku obiektach. Do "
                                            "którego należy jej wersja (%2)?")
                                 .arg(d.pozycja.numerCentrali, opisPozycji(d.pozycja)),
                             QStringLiteral("Centrala w kilku obiektach"), pozycje, wybor) ||
        wybor < 0 || wybor >= d.kandydaci.size())
        return;
    doWyboru_.removeFirst();
    PozycjaKolejki p = d.pozycja;
    p.centralaId = d.kandydaci[wybor].id;
    p.rejestr = d.rejestr;
    // An item with a file is rewritten with the chosen central; if that fails it goes on in
    // memory. A memory-only item is updated in place.
    if (!p.plik.isEmpty() && !kolejka_.zapisz(p)) {
        p.plik.clear();
        bezPliku_ << p;
    } else if (p.plik.isEmpty()) {
        for (PozycjaKolejki& b : bezPliku_)
            if (b.klucz == p.klucz)
                b = p;
    }
    // The answer holds for the line: the next transfers over it go to the same central.
    CentralaLinii c;
    c.centrala = d.kandydaci[wybor];
    // Only the code and the id of the site are known from the central, so the other fields of the
    // site stay empty.
    c.obiekt.kod = c.centrala.kodObiektu;
    c.obiekt.id = c.centrala.obiektId;
    c.rejestr = d.rejestr;
    centralaLinii_ = c;
    pokazLinie();
    Wybor->setVisible(!doWyboru_.isEmpty());
    // The item is no longer waiting for a choice, so this round sends it with the chosen central.
    przetworzKolejke();
}

void ObiektyProgramu::polaczZCentrala(const Obiekt& o, const Centrala& c) {
    // Refused while a transfer runs: the line is neither moved nor tied to the central.
    if (!o_.przeniesLinie || !o_.przeniesLinie(c.polaczenie)) {
        z_.dialogi->Komunikat(QStringLiteral("Trwa wymiana z centralą: linię można przenieść po "
                                             "jej zakończeniu."));
        return;
    }
    CentralaLinii l;
    l.obiekt = o;
    l.centrala = c;
    // Empty until the register names itself. Until then items get the central's id with an empty
    // register.
    l.rejestr = QString();
    centralaLinii_ = l;
    numerNaLinii_.clear();
    // Whose ids these are: asked of the register itself.
    auto id = std::make_shared<QString>();
    ++oczekujacych_;
    // The answer is applied only if the line still leads to the same central, so a late answer
    // cannot tag a central chosen after it.
    z_.rejestr->zlec([id](Rejestr& r) { *id = r.identyfikator(); }, this, [this, id, cid = c.id] {
        --oczekujacych_;
        if (centralaLinii_ && centralaLinii_->centrala.id == cid)
            centralaLinii_->rejestr = *id;
    });
    pokazLinie();
}

void ObiektyProgramu::liniaZmieniona() {
    // The central and the number heard both belonged to the old line.
    centralaLinii_.reset();
    numerNaLinii_.clear();
    pokazLinie();
}

void ObiektyProgramu::numerNaLinii(const QString& numer) {
    // An unchanged number does not redraw the label.
    if (numer == numerNaLinii_)
        return;
    numerNaLinii_ = numer;
    pokazLinie();
}

void ObiektyProgramu::pokazLinie() {
    if (!centralaLinii_) {
        Linia->hide();
        return;
    }
    const CentralaLinii& c = *centralaLinii_;
    QString t = QStringLiteral("Linia: obiekt %1, centrala nr %2").arg(c.obiekt.kod, c.centrala.numer);
    // The warning appears only when a number was heard and it differs from the registered one; it
    // is then shown in red bold.
    const bool inny = !numerNaLinii_.isEmpty() && numerNaLinii_ != c.centrala.numer;
    if (inny)
        t += QStringLiteral(" – odpowiada centrala nr %1!").arg(numerNaLinii_);
    Linia->setText(t);
    Linia->setAccessibleName(t);
    Linia->setStyleSheet(inny ? QStringLiteral("color: #a00000; font-weight: bold") : QString());
    Linia->show();
}

void ObiektyProgramu::przedTransferem(const QString& numerNaLinii, const QString& opis,
                                      std::function<void()> dalej) {
    const QString numer = numerNaLinii.trimmed();
    // The transfer goes ahead at once when no central is tied to the line, no number was heard, or
    // the numbers match.
    if (!centralaLinii_ || numer.isEmpty() || numer == centralaLinii_->centrala.numer) {
        dalej();
        return;
    }
    // One question at a time: a second click while it stands is the same request.
    if (pytanieStoi_)
        return;
    pytanieStoi_ = true;
    const CentralaLinii c = *centralaLinii_;
    z_.dialogi->PytanieBezCzekania(
        QStringLiteral("Linia prowadzi do centrali obiektu %1, która w rejestrze ma numer %2, a "
                       "odpowiada centrala nr %3. To może być inna centrala.\n\nCzy mimo to "
                       "zacząć: %4? Wersja trafi do obiektu %1.")
            .arg(c.obiekt.kod, c.centrala.numer, numer, opis),
        [this, dalej = std::move(dalej)](Odpowiedz o) {
            // Cleared whatever the answer, so the next click asks again.
            pytanieStoi_ = false;
            if (o == Odpowiedz::Ok)
                dalej();
        });
}

QString ObiektyProgramu::zalegle() const {
    // Reads the outbox files again on every call. With five items, three are described and then
    // "…".
    QList<PozycjaKolejki> w = kolejka_.pozycje();
    const int ile = int(w.size() + bezPliku_.size());
    if (ile == 0)
        return QString();
    QStringList opisy;
    for (const PozycjaKolejki& p : w + bezPliku_)
        if (opisy.size() < 3)
            opisy << opisPozycji(p);
    if (ile > 3)
        opisy << QStringLiteral("…");
    QString t = QStringLiteral("Rejestr obiektów nie ma jeszcze: %1 (%2).")
                    .arg(wersji(ile), opisy.join(QStringLiteral("; ")));
    if (!w.isEmpty())
        t += QStringLiteral(" Czekają na tym komputerze i zostaną zapisane same, gdy rejestr "
                            "odpowie – także przy następnym uruchomieniu programu.");
    if (!bezPliku_.isEmpty())
        t += QStringLiteral(" %1 nie dało się zapisać nawet na tym komputerze (%2): zostaną tylko w "
                            "historii, skąd doda je \u201eImport historii…\u201d.")
                 .arg(wersji(bezPliku_.size()), kolejka_.katalog());
    return t;
}

// Only visible cards with typed, unsaved edits count. A site not yet saved is shown as "(nowy)".
QStringList ObiektyProgramu::niezapisaneKarty() const {
    QStringList kody;
    if (okno_)
        for (KartaObiektu* k : okno_->karty())
            if (k->isVisible() && k->edytowana())
                kody << (k->obiekt().kod.isEmpty() ? QStringLiteral("(nowy)") : k->obiekt().kod);
    return kody;
}

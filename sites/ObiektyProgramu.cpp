#include "sites/ObiektyProgramu.h"

#include "sites/WatekRejestru.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

ObiektyProgramu::ObiektyProgramu(ZaleznosciObiektow z, Okno okno, QObject* rodzic)
    : QObject(rodzic), z_(std::move(z)), o_(std::move(okno)) {
    if (!z_.rejestr) {
        rejestr_ = std::make_unique<WatekRejestru>(
            CzytajUstawieniaRejestru(z_.sciezkaUstawien, z_.domyslnyPlik));
        z_.rejestr = rejestr_.get();
    }
    WatekRejestru* rejestr = z_.rejestr;
    z_.noweUstawienia = [rejestr](const UstawieniaRejestru& u) { rejestr->ustaw(u); };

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

    Propozycja = new QPushButton(o_.glowne);
    Propozycja->setObjectName(QStringLiteral("PropozycjaCentrali"));
    Propozycja->setFlat(true);
    Propozycja->hide();
    o_.glowne->statusBar()->addPermanentWidget(Propozycja);
    connect(Propozycja, &QPushButton::clicked, this, [this] {
        Propozycja->hide();
        OknoObiektow* l = pokazListe();
        l->zaproponujCentrale(proponowana_, proponowanaWersja_);
    });
}

ObiektyProgramu::~ObiektyProgramu() {
    // The windows go before the register's thread they make requests of.
    if (okno_)
        for (KartaObiektu* k : okno_->karty())
            delete k;
    delete okno_.data();
}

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

void ObiektyProgramu::zaproponuj(const QString& numer, std::shared_ptr<Wersja> wersja) {
    // Once a run for each central: declining costs nothing but leaving the button be.
    if (zaproponowane_.contains(numer))
        return;
    zaproponowane_.insert(numer);
    proponowana_ = numer;
    proponowanaWersja_ = std::move(wersja);
    const QString t = QStringLiteral("Centrali nr %1 nie ma w rejestrze obiektów – dodaj ją do "
                                     "obiektu…")
                          .arg(numer);
    Propozycja->setText(t);
    Propozycja->setAccessibleName(t);
    Propozycja->show();
}

void ObiektyProgramu::poTransferze(const TransferDoRejestru& t) {
    if (t.numerCentrali.trimmed().isEmpty())
        return;
    struct Dane {
        std::optional<WersjaPoTransferze> wynik;
        QString blad;
    };
    auto d = std::make_shared<Dane>();
    auto wersja = std::make_shared<Wersja>(t.wersja);
    const WpisDziennika wpis = t.wpis;
    const QString numer = t.numerCentrali.trimmed();
    ++oczekujacych_;
    z_.rejestr->zlec(
        [d, wersja, wpis, numer](Rejestr& r) {
            if (r.polaczony())
                d->wynik = r.wersjaPoTransferze(numer, *wersja);
            if (!d->wynik) {
                d->blad = r.blad().tekst;
                return;
            }
            if (d->wynik->znanaCentrala) {
                ZdarzenieCentrali z;
                z.centralaId = d->wynik->centrala.id;
                z.czas = wpis.czas;
                z.operacja = OpisOperacji(wpis.rodzaj);
                z.wynik = wpis.wynik;
                z.czasTrwaniaMs = wpis.czasTrwaniaMs;
                r.dodajZdarzenie(z, KluczZdarzenia(wpis));
            }
        },
        this, [this, d, wersja, numer, n = t.numerTransferu] {
            --oczekujacych_;
            // The outcome shown is still this transfer's: the site is named after it.
            const bool tenSam = o_.numerTransferu && o_.numerTransferu() == n;
            QString dopisek;
            if (!d->wynik) {
                dopisek = QStringLiteral(" · Rejestr obiektów niedostępny: wersja jest tylko w "
                                         "historii (Obiekty, \u201eImport historii…\u201d doda ją "
                                         "później).");
                emit wersjaZapisana(false, d->blad);
            } else if (!d->wynik->znanaCentrala) {
                zaproponuj(numer, wersja);
                emit wersjaZapisana(false, QString());
            } else {
                const Obiekt& o = d->wynik->obiekt;
                dopisek = QStringLiteral(" · Obiekt %1%2: wersja w rejestrze")
                              .arg(o.kod, o.nazwa.isEmpty() ? QString() : QStringLiteral(" (") + o.nazwa + QLatin1Char(')'));
                emit wersjaZapisana(true, o.kod);
                if (okno_)
                    for (KartaObiektu* k : okno_->karty())
                        if (k->id() == o.id)
                            k->wczytaj();
            }
            if (tenSam && !dopisek.isEmpty() && o_.tekstWyniku && o_.pokazWynik)
                o_.pokazWynik(o_.tekstWyniku() + dopisek);
        });
}

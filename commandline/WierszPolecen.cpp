#include "commandline/WierszPolecen.h"

#include "compare/Porownanie.h"
#include "demo/CentralaPokazowa.h"
#include "document/Dokument.h"
#include "link/Pytanie.h"
#include "link/Silnik.h"
#include "link/Urzadzenia.h"
#include "link/Zegar.h"
#include "network/AdresSieciowy.h"
#include "network/PortWybierajacy.h"
#include "model/Dialogi.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "ports/DiagnozaPortu.h"
#include "report/Raport.h"
#include "sites/KolejkaRejestru.h"
#include "sites/PrawaRejestru.h"
#include "sites/Rejestr.h"
#include "transfer/Rozmowy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

const QStringList Polecenia = {QStringLiteral("stan"),    QStringLiteral("nadaj"),
                               QStringLiteral("odczyt"),  QStringLiteral("porownaj"),
                               QStringLiteral("nazwy"),   QStringLiteral("terminal"),
                               QStringLiteral("raport"),  QStringLiteral("rejestr")};

void naStderr(const QString& tekst) {
    const QByteArray b = tekst.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

void naStdout(const QByteArray& b) {
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Line breaks of the windows' message boxes as the terminal shows them.
QString jakoWiersze(QString tekst) {
    tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return tekst.trimmed();
}

// A message box of a conversation becomes a line on stderr; a question has no one to answer it
// and counts as cancelled.
class DialogiWiersza : public Dialogi {
public:
    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj) override {
        naStderr(jakoWiersze(tekst) + QLatin1Char('\n'));
        return okIAnuluj ? Odpowiedz::Anuluj : Odpowiedz::Ok;
    }
    bool PodajTekst(const QString&, const QString&, const QString&, QString&) override {
        return false;
    }
    bool Wybierz(const QString&, const QString&, const QStringList&, int&) override {
        return false;
    }
    bool PlikDoOdczytu(const OpisDialoguPliku&, QString&) override { return false; }
    bool PlikDoZapisu(const OpisDialoguPliku&, QString&) override { return false; }
    void PytanieBezCzekania(const QString& tekst,
                            std::function<void(Odpowiedz)> odpowiedz) override {
        naStderr(jakoWiersze(tekst) + QLatin1Char('\n'));
        if (odpowiedz)
            odpowiedz(Odpowiedz::Anuluj);
    }
};

// The progress of a names or terminal run, as a percentage on a terminal.
class WidokWiersza : public WidokNazw {
public:
    explicit WidokWiersza(bool terminal) : terminal_(terminal) {}
    void podpis(const QString&) override {}
    void maksimumPaska(int maksimum) override { maksimum_ = maksimum; }
    void pasek(int wartosc) override {
        if (maksimum_ > 0)
            procent(QStringLiteral(" %1%").arg(qBound(0, wartosc * 100 / maksimum_, 100)));
    }
    void pokazPasek(bool) override {}
    void odswiezSiatki() override {}
    void procent(const QString& tekst) {
        if (!terminal_ || tekst == ostatni_)
            return;
        ostatni_ = tekst;
        naStderr(QStringLiteral("\r\033[K") + tekst.trimmed());
        pokazany_ = !tekst.trimmed().isEmpty();
    }
    // The percentage line is left before the next message.
    void zakoncz() {
        if (pokazany_)
            naStderr(QStringLiteral("\r\033[K"));
        pokazany_ = false;
        ostatni_.clear();
    }

private:
    bool terminal_;
    int maksimum_ = 0;
    QString ostatni_;
    bool pokazany_ = false;
};

QString slowoWyniku(int kod) {
    switch (kod) {
    case WyjscieSukces: return QStringLiteral("sukces");
    case WyjscieNieudanyTransfer: return QStringLiteral("nieudany_transfer");
    case WyjscieZleArgumenty: return QStringLiteral("zle_argumenty");
    case WyjscieBrakCentrali: return QStringLiteral("brak_centrali");
    }
    return QStringLiteral("blad");
}

QString slowoLinii(StanLinii l) {
    switch (l) {
    case StanLinii::Gotowa: return QStringLiteral("gotowa");
    case StanLinii::NieGotowa: return QStringLiteral("nie_gotowa");
    case StanLinii::Milczy: return QStringLiteral("milczy");
    case StanLinii::Obca: return QStringLiteral("obca_odpowiedz");
    case StanLinii::BrakLinii: break;
    }
    return QStringLiteral("brak_linii");
}

// One command, step by step on the event loop of the main thread; the engine does the talking.
class Wykonanie : public QObject {
public:
    Wykonanie(const OpcjeWiersza& o, const Katalogi& k)
        : o_(o), katalogi_(k), ewidencja_(k.praca), widok_(isatty(STDERR_FILENO) == 1) {}

    int kod() const { return kod_; }

    void start() {
        wynik_[QStringLiteral("polecenie")] = o_.polecenie;
        if (o_.polecenie == QStringLiteral("raport")) {
            raport();
            return;
        }
        if (o_.polecenie == QStringLiteral("rejestr")) {
            wynik_[QStringLiteral("polecenie")] = o_.polecenie + QLatin1Char(' ') + o_.podpolecenie;
            rejestr();
            return;
        }
        if (!wczytajPliki())
            return;
        if (!ustalLinie())
            return;
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalogi_.praca;
        z.zegar = &zegar_;
        z.dialogi = &dialogi_;
        z.nowyPort = [] { return std::make_unique<PortWybierajacy>(); };
        silnik_ = std::make_unique<Silnik>(std::move(z));
        connect(silnik_.get(), &Silnik::procent, this,
                [this](const QString& t) { widok_.procent(t); });
        silnik_->ustawWidokNazw(&widok_);
        if (!urzadzenie_.isEmpty())
            silnik_->ustawUrzadzenieZastepcze(urzadzenie_);
        silnik_->ustawPort(port_);
        // The terminal's run opens its own line: the central is not asked first.
        if (o_.polecenie == QStringLiteral("terminal")) {
            rozmowa();
            return;
        }
        silnik_->zlec(
            Rozmowa::Otwarcie, [](KontekstRozmowy& k) { RozmowaOtwarcia(k, false); },
            [this] { poOtwarciu(); });
    }

private:
    void koniec(int kod, const QString& komunikat = QString()) {
        widok_.zakoncz();
        kod_ = kod;
        if (!komunikat.isEmpty())
            naStderr(jakoWiersze(komunikat) + QLatin1Char('\n'));
        if (o_.json) {
            wynik_[QStringLiteral("kod")] = kod;
            wynik_[QStringLiteral("wynik")] = slowoWyniku(kod);
            if (!komunikat.isEmpty())
                wynik_[QStringLiteral("komunikat")] = jakoWiersze(komunikat);
            wynik_[QStringLiteral("pliki")] = pliki_;
            naStdout(QJsonDocument(wynik_).toJson(QJsonDocument::Compact) + '\n');
        }
        // The engine ends its conversation and closes the port before the loop ends.
        QTimer::singleShot(0, qApp, [kod] { QCoreApplication::exit(kod); });
    }

    bool wczytajPliki() {
        const QString& p = o_.polecenie;
        model_ = std::make_shared<Konfiguracja>();
        if (p == QStringLiteral("nadaj") || p == QStringLiteral("porownaj")) {
            const WynikWczytaniaUstawien u = WczytajUstawieniaZPliku(*model_, o_.plik);
            if (!u.pelny()) {
                koniec(WyjscieZleArgumenty, KomunikatWczytaniaUstawien(u, o_.plik));
                return false;
            }
            // The names file beside it, when there is one, goes into the history with it.
            const QString naz = SciezkaNazwDoUstawien(o_.plik);
            if (QFileInfo::exists(naz) && !wczytajNazwy(naz))
                return false;
        } else if (p == QStringLiteral("nazwy") || p == QStringLiteral("terminal")) {
            if (!wczytajNazwy(o_.plik))
                return false;
        }
        return true;
    }

    bool wczytajNazwy(const QString& sciezka) {
        const WynikWczytaniaNazw n = WczytajNazwyZPliku(*model_, sciezka);
        if (!n.rekordyKompletne) {
            koniec(WyjscieZleArgumenty, KomunikatOdczytuNazw(n, sciezka));
            return false;
        }
        ZastosujZnacznikiZmian(*model_, n.znacznikiZmian);
        model_->PlikNazw = sciezka;
        return true;
    }

    bool ustalLinie() {
        if (o_.pokaz) {
            const QString dane = katalogi_.dane + QStringLiteral("/konfiguracja/");
            pokaz_ = std::make_unique<CentralaPokazowa>(
                katalogi_.praca + QStringLiteral("/centrala-pokazowa.txt"),
                PoczatkowaPamiecCentrali(dane + QStringLiteral("KonFabr.txt"),
                                         dane + QStringLiteral("diz-256.naz")),
                zegar_);
            pokaz_->ustawBezOpoznien(o_.bezOpoznien);
            if (o_.trybPobierania)
                pokaz_->ustawTrybPobierania(true);
            if (!pokaz_->dziala()) {
                koniec(WyjscieBrakCentrali,
                       QStringLiteral("Nie można uruchomić centrali pokazowej."));
                return false;
            }
            urzadzenie_ = pokaz_->sciezkaUrzadzenia();
            port_ = 1;
        } else if (!o_.urzadzenie.isEmpty()) {
            urzadzenie_ = o_.urzadzenie;
            port_ = 1;
        } else if (!o_.obiekt.isEmpty()) {
            if (!liniaObiektu())
                return false;
        } else {
            port_ = o_.port > 0 ? o_.port
                                : CzytajPlikPortu(SciezkaPlikuPortu(katalogi_.praca));
            if (port_ < 1) {
                koniec(WyjscieZleArgumenty,
                       QStringLiteral("Nie podano portu: użyj --port N albo --urzadzenie "
                                      "ŚCIEŻKA (w programie nie wybrano jeszcze portu)."));
                return false;
            }
        }
        wynik_[QStringLiteral("urzadzenie")] = urzadzenieLinii();
        if (!o_.portTerminala)
            terminalPort_ = port_;
        return true;
    }

    // The register of sites as the windows use it (the settings file beside the journal),
    // with the server given on the command line in its place.
    UstawieniaRejestru ustawieniaRejestru() const {
        UstawieniaRejestru u =
            CzytajUstawieniaRejestru(katalogi_.praca + QStringLiteral("/rejestr.cfg"),
                                     katalogi_.praca + QStringLiteral("/obiekty.sqlite"));
        if ((!o_.serwer.isEmpty() || !o_.baza.isEmpty() || o_.portSerwera > 0) &&
            u.rodzaj != RodzajBazy::PostgreSQL) {
            // A server named here alone: what is not named is libpq's, as psql and createdb
            // take it (PGHOST, PGPORT, PGUSER, or the server's socket and 5432).
            u = UstawieniaRejestru();
            u.rodzaj = RodzajBazy::PostgreSQL;
            u.port = 0;
        }
        if (!o_.serwer.isEmpty())
            u.host = o_.serwer;
        if (o_.portSerwera > 0)
            u.port = o_.portSerwera;
        if (!o_.baza.isEmpty())
            u.baza = o_.baza;
        if (!o_.uzytkownik.isEmpty())
            u.uzytkownik = o_.uzytkownik;
        if (!o_.trybSsl.isEmpty())
            u.trybSsl = o_.trybSsl;
        if (!o_.certyfikatCa.isEmpty())
            u.certyfikatCa = o_.certyfikatCa;
        return u;
    }
    // A register that was never made (no settings for a server, and no file) is not made by a
    // command: there is nothing in it to find.
    static bool rejestrIstnieje(const UstawieniaRejestru& u) {
        return u.rodzaj == RodzajBazy::PostgreSQL || QFileInfo::exists(u.plik);
    }

    // The line of the site's central, as the register of sites keeps it: a port number, a
    // device or a network address.
    bool liniaObiektu() {
        Rejestr r;
        const UstawieniaRejestru u = ustawieniaRejestru();
        if (!rejestrIstnieje(u)) {
            koniec(WyjscieZleArgumenty,
                   QStringLiteral("Rejestr obiektów jest pusty: nie ma w nim obiektu %1.")
                       .arg(o_.obiekt));
            return false;
        }
        // A register that cannot be reached leaves no line to go by.
        if (!r.polacz(u)) {
            koniec(WyjscieBrakCentrali, r.blad().tekst);
            return false;
        }
        std::optional<Obiekt> obiekt = r.obiektOKodzie(o_.obiekt);
        std::optional<QList<Centrala>> centrale;
        if (obiekt)
            centrale = r.centraleObiektu(obiekt->id);
        if (!centrale) {
            koniec(r.blad().rodzaj == RodzajBledu::Polaczenie ? WyjscieBrakCentrali : WyjscieZleArgumenty,
                   r.blad().tekst);
            return false;
        }
        // The centrals in service: a retired one is no one's line.
        QList<Centrala> wUzyciu;
        for (const Centrala& c : *centrale)
            if (!c.wycofana)
                wUzyciu << c;
        QStringList numery;
        for (const Centrala& c : wUzyciu)
            numery << c.numer;
        if (wUzyciu.size() != 1) {
            koniec(WyjscieZleArgumenty,
                   wUzyciu.isEmpty()
                       ? QStringLiteral("Obiekt %1 nie ma w rejestrze żadnej centrali w użyciu.").arg(obiekt->kod)
                       : QStringLiteral("Obiekt %1 ma kilka central (%2): podaj linię przez --port "
                                        "albo --urzadzenie.")
                             .arg(obiekt->kod, numery.join(QStringLiteral(", "))));
            return false;
        }
        const QString polaczenie = wUzyciu[0].polaczenie.trimmed();
        bool liczba = false;
        const int numer = polaczenie.toInt(&liczba);
        if (liczba && numer >= 1 && numer <= 99) {
            port_ = numer;
        } else if (!polaczenie.isEmpty() && !liczba) {
            urzadzenie_ = polaczenie;
            port_ = 1;
        } else {
            koniec(WyjscieZleArgumenty,
                   QStringLiteral("Centrala nr %1 obiektu %2 nie ma w rejestrze połączenia "
                                  "(numeru portu, urządzenia ani adresu sieciowego).")
                       .arg(wUzyciu[0].numer, obiekt->kod));
            return false;
        }
        centralaObiektu_ = wUzyciu[0];
        obiektKod_ = obiekt->kod;
        rejestrId_ = r.identyfikator();
        wynik_[QStringLiteral("obiekt")] = obiekt->kod;
        return true;
    }

    // The central that answers is the site's: checked before anything is sent. One that says
    // another number stops the command (unless --inna-centrala); one in its download mode from
    // the start says none, and the work goes to the site's registered line unconfirmed.
    bool centralaObiektuPotwierdzona(const QString& numer) {
        if (!centralaObiektu_)
            return true;
        wynik_[QStringLiteral("numer_potwierdzony")] = !numer.isEmpty() && numer == centralaObiektu_->numer;
        if (numer.isEmpty()) {
            naStderr(QStringLiteral("Centrala jest w opcji Downloadingu i nie podała numeru: "
                                    "numeru centrali obiektu %1 (nr %2) nie potwierdzono.\n")
                         .arg(obiektKod_, centralaObiektu_->numer));
            return true;
        }
        if (numer == centralaObiektu_->numer)
            return true;
        const QString tekst =
            QStringLiteral("Obiekt %1 ma w rejestrze centralę nr %2, a na linii odpowiada centrala "
                           "nr %3.")
                .arg(obiektKod_, centralaObiektu_->numer, numer);
        if (o_.innaCentrala) {
            naStderr(tekst + QStringLiteral(" Dalej, jak kazano (--inna-centrala).\n"));
            return true;
        }
        koniec(WyjscieBrakCentrali,
               tekst + QStringLiteral(" Niczego nie wysłano. Sprawdź połączenie centrali w "
                                      "rejestrze; jeśli to ta centrala, podaj --inna-centrala."));
        return false;
    }

    // Without --obiekt, a number several sites' centrals share must be told apart before the
    // transfer: its version would have nowhere to go. A register that cannot be reached never
    // stops a transfer (its version waits in the outbox).
    bool numerJednoznaczny(const QString& numer) {
        if (centralaObiektu_ || numer.isEmpty())
            return true;
        const UstawieniaRejestru u = ustawieniaRejestru();
        if (!rejestrIstnieje(u))
            return true;
        Rejestr r;
        if (!r.polacz(u))
            return true;
        const std::optional<QList<Centrala>> c = r.centraleONumerze(numer);
        if (!c || c->size() < 2)
            return true;
        QStringList kody;
        int naLinii = 0;
        for (const Centrala& x : *c) {
            kody << x.kodObiektu;
            const QString pol = x.polaczenie.trimmed();
            if ((urzadzenie_.isEmpty() && pol == QString::number(port_)) ||
                (!urzadzenie_.isEmpty() && pol == urzadzenie_))
                ++naLinii;
        }
        if (naLinii == 1)
            return true;
        koniec(WyjscieZleArgumenty,
               QStringLiteral("Centrala nr %1 jest w rejestrze obiektów w kilku obiektach (%2): "
                              "wskaż ją przez --obiekt KOD. Niczego nie wysłano.")
                   .arg(numer, kody.join(QStringLiteral(", "))));
        return false;
    }

    // A transfer's version and journal entry for the register, as the windows leave them: first
    // to the outbox beside the journal, then, with everything that waits there, to the register.
    void doRejestru(const WynikRozmowy& w, const WpisDziennika& wpis) {
        const UstawieniaRejestru u = ustawieniaRejestru();
        std::optional<PozycjaKolejki> p = PozycjaZTransferu(w, wpis, NazwaUzytkownika());
        if (!p)
            return;
        QJsonObject r;
        if (!rejestrIstnieje(u)) {
            r[QStringLiteral("wersja")] = QStringLiteral("brak_rejestru");
            wynik_[QStringLiteral("rejestr")] = r;
            return;
        }
        if (centralaObiektu_) {
            p->centralaId = centralaObiektu_->id;
            p->rejestr = rejestrId_;
        }
        p->numerPortu = port_;
        p->urzadzenie = urzadzenie_;
        p->numerPotwierdzony = !w.numerCentrali.trimmed().isEmpty();
        if (p->numerCentrali.isEmpty() && !p->centralaId)
            return;
        KolejkaRejestru kolejka(katalogi_.praca);
        const bool wKolejce = kolejka.dodaj(*p);
        Rejestr rejestr;
        std::optional<WynikPozycji> moj;
        BladRejestru mojBlad;
        if (!rejestr.polacz(u))
            mojBlad = rejestr.blad();
        else
            oproznijKolejke(rejestr, kolejka, wKolejce ? QList<PozycjaKolejki>{} : QList{*p},
                            p->klucz, moj, mojBlad);
        QString tekst;
        if (moj && moj->stan == WynikPozycji::Zapisana) {
            r[QStringLiteral("wersja")] = QStringLiteral("zapisana");
            r[QStringLiteral("obiekt")] = moj->obiekt.kod;
            r[QStringLiteral("centrala")] = moj->centrala.numer;
            tekst = QStringLiteral("Wersja w rejestrze obiektów: obiekt %1, centrala nr %2.")
                        .arg(moj->obiekt.kod, moj->centrala.numer);
        } else if (moj && moj->stan == WynikPozycji::NieznanaCentrala) {
            r[QStringLiteral("wersja")] = QStringLiteral("nieznana_centrala");
            tekst = QStringLiteral("Centrali nr %1 nie ma w rejestrze obiektów: wersja jest tylko w "
                                   "historii.")
                        .arg(p->numerCentrali);
        } else if (moj && moj->stan == WynikPozycji::Niejednoznaczna) {
            QStringList kody;
            for (const Centrala& c : moj->kandydaci)
                kody << c.kodObiektu;
            r[QStringLiteral("wersja")] = QStringLiteral("niejednoznaczna");
            r[QStringLiteral("obiekty")] = QJsonArray::fromStringList(kody);
            tekst = QStringLiteral("Centrala nr %1 jest w rejestrze w obiektach %2: wersja czeka, "
                                   "aż w oknach programu wybierze się jej obiekt.")
                        .arg(p->numerCentrali, kody.join(QStringLiteral(", ")));
        } else if (mojBlad.rodzaj == RodzajBledu::TylkoDoOdczytu) {
            r[QStringLiteral("wersja")] = QStringLiteral("tylko_do_odczytu");
            tekst = QStringLiteral("Rejestr obiektów jest tylko do odczytu: wersja jest tylko w "
                                   "historii.");
        } else {
            r[QStringLiteral("wersja")] = wKolejce ? QStringLiteral("w_kolejce") : QStringLiteral("niezapisana");
            tekst = wKolejce ? QStringLiteral("Rejestr obiektów niedostępny: wersja czeka na tym "
                                              "komputerze (%1) i zostanie zapisana przy następnym "
                                              "połączeniu.")
                                   .arg(QDir::toNativeSeparators(kolejka.katalog()))
                             : QStringLiteral("Rejestr obiektów niedostępny, a kolejki nie można "
                                              "zapisać: wersja jest tylko w historii.");
            if (!mojBlad.tekst.isEmpty())
                r[QStringLiteral("komunikat")] = jakoWiersze(mojBlad.tekst);
        }
        wynik_[QStringLiteral("rejestr")] = r;
        if (!o_.json)
            naStderr(tekst + QLatin1Char('\n'));
    }

    // Everything that waits in the outbox (and dodatkowe, which could not be put there) into the
    // register, oldest first; what became of the item klucz in moj, or why not in mojBlad.
    static void oproznijKolejke(Rejestr& rejestr, KolejkaRejestru& kolejka,
                                const QList<PozycjaKolejki>& dodatkowe, const QString& klucz,
                                std::optional<WynikPozycji>& moj, BladRejestru& mojBlad) {
        for (const PozycjaKolejki& x : kolejka.pozycje() + dodatkowe) {
            const std::optional<WynikPozycji> wynik = rejestr.zapiszPozycje(x);
            if ((wynik && wynik->stan != WynikPozycji::Niejednoznaczna) ||
                (!wynik && rejestr.blad().rodzaj == RodzajBledu::TylkoDoOdczytu))
                kolejka.usun(x);
            if (x.klucz == klucz) {
                moj = wynik;
                mojBlad = rejestr.blad();
            }
            // A register that stopped answering takes nothing more now.
            if (!wynik && rejestr.blad().rodzaj == RodzajBledu::Polaczenie) {
                if (!moj)
                    mojBlad = rejestr.blad();
                break;
            }
        }
    }

    // `rejestr przygotuj` and `rejestr stan`.
    void rejestr() {
        const UstawieniaRejestru u = ustawieniaRejestru();
        if (o_.podpolecenie == QStringLiteral("przygotuj")) {
            if (o_.sql) {
                if (o_.json)
                    wynik_[QStringLiteral("sql")] = SqlPrzygotowania();
                else
                    naStdout(SqlPrzygotowania().toUtf8());
                koniec(WyjscieSukces);
                return;
            }
            QStringList kroki;
            BladRejestru blad;
            wynik_[QStringLiteral("rejestr")] = OpisUstawienRejestru(u);
            if (!PrzygotujRejestr(u, kroki, blad)) {
                wynik_[QStringLiteral("kroki")] = QJsonArray::fromStringList(kroki);
                koniec(blad.rodzaj == RodzajBledu::Polaczenie ? WyjscieBrakCentrali
                       : blad.rodzaj == RodzajBledu::Inny     ? WyjscieNieudanyTransfer
                                                              : WyjscieZleArgumenty,
                       blad.tekst);
                return;
            }
            wynik_[QStringLiteral("kroki")] = QJsonArray::fromStringList(kroki);
            if (!o_.json)
                naStdout((QStringLiteral("Rejestr obiektów (%1) przygotowany:\n").arg(OpisUstawienRejestru(u)) +
                          QStringLiteral("- ") + kroki.join(QStringLiteral("\n- ")) + QLatin1Char('\n'))
                             .toUtf8());
            koniec(WyjscieSukces);
            return;
        }
        // stan
        Rejestr r;
        wynik_[QStringLiteral("rejestr")] = OpisUstawienRejestru(u);
        wynik_[QStringLiteral("w_kolejce")] = KolejkaRejestru(katalogi_.praca).ile();
        if (!rejestrIstnieje(u)) {
            wynik_[QStringLiteral("polaczony")] = false;
            koniec(WyjscieBrakCentrali, QStringLiteral("Rejestru obiektów jeszcze nie ma (%1).")
                                            .arg(OpisUstawienRejestru(u)));
            return;
        }
        if (!r.polacz(u)) {
            wynik_[QStringLiteral("polaczony")] = false;
            koniec(WyjscieBrakCentrali, r.blad().tekst);
            return;
        }
        // What waits from earlier commands (a register that did not answer then, a command
        // killed before it stored its version) is stored first.
        KolejkaRejestru kolejka(katalogi_.praca);
        std::optional<WynikPozycji> nic;
        BladRejestru bladKolejki;
        oproznijKolejke(r, kolejka, {}, QString(), nic, bladKolejki);
        wynik_[QStringLiteral("w_kolejce")] = kolejka.ile();
        const QString szyfrowanie = r.szyfrowanie() == Szyfrowanie::Tls    ? QStringLiteral("tls")
                                    : r.szyfrowanie() == Szyfrowanie::Brak ? QStringLiteral("brak")
                                                                           : QStringLiteral("nie_dotyczy");
        wynik_[QStringLiteral("polaczony")] = true;
        wynik_[QStringLiteral("szyfrowanie")] = szyfrowanie;
        wynik_[QStringLiteral("tryb_ssl")] = TrybSslWUzyciu(u);
        wynik_[QStringLiteral("uzytkownik")] = r.uzytkownikBazy();
        wynik_[QStringLiteral("tylko_do_odczytu")] = r.tylkoDoOdczytu();
        wynik_[QStringLiteral("schemat")] = r.schemat();
        if (!o_.json) {
            QString t = QStringLiteral("Rejestr: %1\nUżytkownik: %2%3\nSzyfrowanie: %4\nUkład: "
                                       "wersja %5\nCzeka na zapis: %6\n")
                            .arg(OpisUstawienRejestru(u), r.uzytkownikBazy(),
                                 r.tylkoDoOdczytu() ? QStringLiteral(" (tylko do odczytu)") : QString(),
                                 szyfrowanie == QLatin1String("tls")
                                     ? QStringLiteral("TLS (%1)").arg(TrybSslWUzyciu(u))
                                 : szyfrowanie == QLatin1String("brak") ? QStringLiteral("brak")
                                                                        : QStringLiteral("nie dotyczy"))
                            .arg(r.schemat())
                            .arg(kolejka.ile());
            if (TrybSslSlaby(u))
                t += QStringLiteral("UWAGA: tryb %1 nie sprawdza, czy to serwer firmy.\n")
                         .arg(TrybSslWUzyciu(u));
            naStdout(t.toUtf8());
        }
        koniec(WyjscieSukces);
    }

    // The device the line goes through: the one given, or what the port number leads to.
    QString urzadzenieLinii() const {
        return UrzadzenieLinii(katalogi_.praca, port_, urzadzenie_);
    }

    // Why the line did not open, in words for the user.
    QString przyczynaBrakuLinii() const {
        const QString u = urzadzenieLinii();
        if (JestAdresemSieciowym(u)) {
            const QString blad = silnik_->stan().bladLinii;
            return blad.isEmpty() ? QStringLiteral("Nie można połączyć się z %1.").arg(u)
                                  : blad;
        }
        if (const std::optional<QString> t =
                KomunikatBrakuPortu(ZbadajPort(u, SrodowiskoTegoProgramu())))
            return *t;
        return QStringLiteral("Nie można otworzyć portu %1 (%2).").arg(port_).arg(u);
    }

    void poOtwarciu() {
        const StanSilnika& s = silnik_->stan();
        wynik_[QStringLiteral("centrala")] = s.numerCentrali;
        wynik_[QStringLiteral("tryb")] = slowoLinii(s.linia);
        if (s.linia == StanLinii::BrakLinii) {
            koniec(WyjscieBrakCentrali, przyczynaBrakuLinii());
            return;
        }
        if (s.linia == StanLinii::Obca) {
            koniec(WyjscieBrakCentrali,
                   KomunikatObcejOdpowiedzi +
                       QStringLiteral(": to nie jest odpowiedź centrali (zakłócenia, zła "
                                      "prędkość konwertera albo centrala jeszcze przesyła "
                                      "konfigurację). Nic nie zostało wysłane."));
            return;
        }
        if (s.linia == StanLinii::Milczy) {
            koniec(WyjscieBrakCentrali,
                   QStringLiteral("Brak urządzenia: centrala nie odpowiada."));
            return;
        }
        // Nothing goes to a central that is not the one meant.
        if (!centralaObiektuPotwierdzona(s.numerCentrali))
            return;
        if (o_.polecenie != QStringLiteral("stan") && !numerJednoznaczny(s.numerCentrali))
            return;
        if (o_.polecenie == QStringLiteral("stan")) {
            const QString nr = s.numerCentrali.isEmpty()
                                   ? QStringLiteral("Centrala")
                                   : QStringLiteral("Centrala nr ") + s.numerCentrali;
            const QString tekst = s.linia == StanLinii::Gotowa
                                      ? nr + QStringLiteral(" jest gotowa do zmian konfiguracji")
                                      : nr + QStringLiteral(" nie jest w opcji Downloadingu");
            if (!o_.json)
                naStdout((tekst + QLatin1Char('\n')).toUtf8());
            koniec(WyjscieSukces);
            return;
        }
        rozmowa();
    }

    void rozmowa() {
        const QString& p = o_.polecenie;
        auto wynik = std::make_shared<WynikRozmowy>();
        std::shared_ptr<const Konfiguracja> model = model_;
        Rozmowa rodzaj = Rozmowa::Konfiguracja;
        Silnik::Praca praca;
        if (p == QStringLiteral("nadaj")) {
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaNadawania(k, model); };
        } else if (p == QStringLiteral("odczyt")) {
            rodzaj = Rozmowa::Odczyt;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaOdczytu(k, model); };
        } else if (p == QStringLiteral("porownaj")) {
            rodzaj = Rozmowa::Porownanie;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaPorownania(k, model); };
        } else if (p == QStringLiteral("nazwy")) {
            rodzaj = Rozmowa::Nazwy;
            praca = [wynik, model](KontekstRozmowy& k) { *wynik = RozmowaNazw(k, model); };
        } else {
            rodzaj = Rozmowa::Terminal;
            WyborTerminala wybor = o_.terminal;
            wybor.numerPortu = terminalPort_;
            praca = [wynik, model, wybor](KontekstRozmowy& k) {
                *wynik = RozmowaTerminala(k, model, wybor);
            };
        }
        silnik_->zlec(rodzaj, std::move(praca), [this, wynik] { poRozmowie(*wynik); });
    }

    void poRozmowie(const WynikRozmowy& w) {
        widok_.zakoncz();
        wynik_[QStringLiteral("centrala")] = w.numerCentrali;
        wynik_[QStringLiteral("ramki_bez_odpowiedzi")] = w.wpis.ramkiBezOdpowiedzi;
        wynik_[QStringLiteral("czas_ms")] = double(w.wpis.czasTrwaniaMs);
        wynik_[QStringLiteral("tryb")] = slowoLinii(silnik_->stan().linia);
        // Journalled as the windows journal it: a transfer that began, with its snapshot.
        if (w.rozpoczeta) {
            WpisDziennika wpis = w.wpis;
            if (const std::optional<QString> m = ewidencja_.zapiszMigawke(w)) {
                if (m->isEmpty())
                    naStderr(QStringLiteral("Nie można zapisać historii: %1\n")
                                 .arg(QDir::toNativeSeparators(ewidencja_.katalogHistorii())));
                else
                    pliki_.append(*m);
                wpis.migawka = *m;
            }
            if (!ewidencja_.zapiszWpis(wpis, w.numerCentrali, w.koniec))
                naStderr(QStringLiteral("Nie można zapisać dziennika: %1\n")
                             .arg(QDir::toNativeSeparators(ewidencja_.sciezkaDziennika())));
            // The register of sites gets its version as the windows' transfers give it.
            doRejestru(w, wpis);
        }
        const QString& p = o_.polecenie;
        if (p == QStringLiteral("odczyt") && w.model) {
            // What was read: the settings file and the names file beside it.
            Konfiguracja odczytana = *w.model;
            const QString naz = SciezkaNazwDoUstawien(o_.plik);
            if (!ZapiszUstawienia(odczytana, o_.plik)) {
                koniec(WyjscieZleArgumenty,
                       QStringLiteral("Nie można zapisać pliku %1.").arg(o_.plik));
                return;
            }
            pliki_.append(o_.plik);
            if (!ZapiszPlikNazw(odczytana, naz)) {
                koniec(WyjscieZleArgumenty, QStringLiteral("Nie można zapisać pliku %1.").arg(naz));
                return;
            }
            pliki_.append(naz);
        }
        if (p == QStringLiteral("porownaj") && w.porownanie && w.odczyt.przyjety) {
            const QStringList linie = LiniePorownania(w.porownanie->porownanie);
            if (o_.json)
                wynik_[QStringLiteral("roznice")] = QJsonArray::fromStringList(linie);
            else
                naStdout(TekstRoznic(linie));
        }
        int kod = WyjscieSukces;
        if (!w.rozpoczeta || (w.brakCentrali && !w.pomyslnie))
            kod = WyjscieBrakCentrali;
        else if (!w.pomyslnie)
            kod = WyjscieNieudanyTransfer;
        QString komunikat = w.niepowodzenie;
        if (komunikat.isEmpty() && kod != WyjscieSukces)
            komunikat = w.wpis.wynik;
        if (kod == WyjscieSukces && !o_.json && p != QStringLiteral("porownaj"))
            naStderr(jakoWiersze(w.wpis.wynik) + QLatin1Char('\n'));
        else if (kod == WyjscieSukces && p == QStringLiteral("porownaj"))
            komunikat.clear();
        koniec(kod, komunikat);
    }

    void raport() {
        Konfiguracja k;
        const WynikWczytaniaUstawien u = WczytajUstawieniaZPliku(k, o_.plik);
        if (!u.pelny()) {
            koniec(WyjscieZleArgumenty, KomunikatWczytaniaUstawien(u, o_.plik));
            return;
        }
        const QDateTime chwila = zegar_.czasLokalny();
        const Dokument d = DokumentRaportu(
            LinieRaportu(k, PolaZModelu(k), NaglowekNa(QString(), chwila)), QString(), chwila);
        const QString pdf = ZRozszerzeniemPdf(o_.pdf);
        if (!ZapiszDokumentPdf(pdf, d)) {
            koniec(WyjscieZleArgumenty, QStringLiteral("Nie można zapisać pliku %1.").arg(pdf));
            return;
        }
        pliki_.append(pdf);
        if (!o_.json)
            naStderr(QStringLiteral("Raport zapisano w pliku %1\n").arg(pdf));
        koniec(WyjscieSukces);
    }

    OpcjeWiersza o_;
    Katalogi katalogi_;
    Ewidencja ewidencja_;
    ZegarSystemowy zegar_;
    DialogiWiersza dialogi_;
    WidokWiersza widok_;
    std::unique_ptr<CentralaPokazowa> pokaz_;
    std::unique_ptr<Silnik> silnik_;
    std::shared_ptr<Konfiguracja> model_;
    QString urzadzenie_;
    int port_ = 0;
    int terminalPort_ = 1;
    // The site's central of --obiekt, and the register it is in.
    std::optional<Centrala> centralaObiektu_;
    QString obiektKod_;
    QString rejestrId_;
    int kod_ = WyjscieSukces;
    QJsonObject wynik_;
    QJsonArray pliki_;
};

} // namespace

bool JestPoleceniemWiersza(const QString& pierwszy) {
    return Polecenia.contains(pierwszy) || pierwszy == QStringLiteral("--help") ||
           pierwszy == QStringLiteral("-h") || pierwszy == QStringLiteral("pomoc");
}

QString PomocWiersza() {
    return QStringLiteral(
        "Użycie: diz256 [POLECENIE [OPCJE]]\n"
        "Bez polecenia uruchamia okna konfiguratora.\n"
        "\n"
        "Polecenia:\n"
        "  stan                  otwiera linię, rozpoznaje centralę i pyta ją o stan:\n"
        "                        numer centrali i czy jest w opcji Downloadingu\n"
        "  nadaj PLIK.kwr        nadaje konfigurację z pliku ustawień do centrali\n"
        "  odczyt PLIK.kwr       odczytuje konfigurację z centrali do pliku ustawień\n"
        "                        i pliku nazw obok niego (PLIK.naz)\n"
        "  porownaj PLIK.kwr     porównuje konfigurację centrali z plikiem ustawień\n"
        "                        (i plikiem nazw obok niego) i wypisuje różnice\n"
        "  nazwy PLIK.naz        nadaje nazwy i numery zastępcze do centrali\n"
        "  terminal PLIK.naz     nadaje nazwy do terminala REZO-16\n"
        "  raport PLIK.kwr --pdf WYJ.pdf\n"
        "                        zapisuje raport konfiguracji w pliku PDF (bez linii)\n"
        "  rejestr stan          mówi, gdzie jest rejestr obiektów, czy połączenie jest\n"
        "                        szyfrowane, kim jest użytkownik i co czeka na zapis\n"
        "  rejestr przygotuj     przygotowuje bazę PostgreSQL dla zespołu (jako\n"
        "                        superużytkownik serwera): grupy diz256_administrator,\n"
        "                        diz256_instalator i diz256_odczyt, ich uprawnienia,\n"
        "                        tabele rejestru; z --sql tylko wypisuje SQL\n"
        "\n"
        "Linia do centrali (jedna z czterech; bez żadnej: port wybrany w oknach programu):\n"
        "  --port N              port N, jak w oknach (mapa UrzadzeniaCOM.cfg, /dev/ttyS<N-1>)\n"
        "  --urzadzenie ŚCIEŻKA  urządzenie szeregowe, np. /dev/ttyUSB0\n"
        "                        albo adres sieciowy: tcp://HOST:PORT (surowe TCP),\n"
        "                        rfc2217://HOST:PORT (telnet RFC 2217); ?zapas=MS na\n"
        "                        końcu wydłuża każde oczekiwanie (domyślnie 300 ms)\n"
        "  --obiekt KOD          linia centrali obiektu KOD z rejestru obiektów (kod bez\n"
        "                        względu na wielkość liter); centrala, która poda inny\n"
        "                        numer niż w rejestrze, nie dostaje niczego (kod 3)\n"
        "  --inna-centrala       z --obiekt: mimo innego numeru centrali działaj dalej\n"
        "  --centrala-pokazowa   wbudowana centrala pokazowa (do prób i testów)\n"
        "  --bez-opoznien        centrala pokazowa odpowiada bez tempa 2400 bodów\n"
        "  --tryb-downloadingu   centrala pokazowa w opcji Downloadingu (jak z klawiatury)\n"
        "\n"
        "Opcje terminala (polecenie terminal):\n"
        "  --strefy --linie --grupy --alarmy   co wysłać (bez żadnej: wszystkie rodzaje)\n"
        "  --wszystkie           wszystkie nazwy, nie tylko zmienione\n"
        "  --predkosc N          9600, 19200, 28800 albo 57600 (domyślnie 9600)\n"
        "  --port-terminala N    port terminala (domyślnie port linii)\n"
        "\n"
        "Rejestr obiektów (bez nich: ustawienia z okien, plik rejestr.cfg):\n"
        "  --serwer HOST         serwer PostgreSQL (nazwa, adres albo folder gniazda)\n"
        "  --port-serwera N      jego port (domyślnie 5432)\n"
        "  --baza NAZWA          baza rejestru\n"
        "  --uzytkownik ROLA     użytkownik serwera (hasło: ~/.pgpass)\n"
        "  --sslmode TRYB        verify-full (domyślny dla serwera w sieci), verify-ca,\n"
        "                        require, prefer, disable\n"
        "  --ca PLIK             certyfikat urzędu (CA), którym sprawdza się serwer\n"
        "\n"
        "Inne:\n"
        "  --json                jeden wynik w JSON na standardowym wyjściu\n"
        "  --help                ten opis\n"
        "\n"
        "Kody wyjścia:\n"
        "  0  sukces\n"
        "  1  transfer nieudany (centrala odmówiła, nie odpowiedziała na ramkę, odczyt błędny)\n"
        "  2  złe argumenty albo plik, którego nie można odczytać lub zapisać\n"
        "  3  brak linii (port się nie otwiera, jest zajęty) albo centrala milczy lub nie jest\n"
        "     w opcji Downloadingu; z --obiekt także: rejestr obiektów nie odpowiada albo\n"
        "     centrala podała inny numer niż w rejestrze\n"
        "Transfer udany z centralą, którą zna rejestr obiektów, dodaje do niego swoją\n"
        "wersję (gdy rejestr nie odpowiada: czeka ona w kolejce na tym komputerze).\n");
}

std::optional<OpcjeWiersza> CzytajArgumenty(const QStringList& a, QString& blad) {
    OpcjeWiersza o;
    if (a.isEmpty()) {
        blad = QStringLiteral("Brak polecenia.");
        return std::nullopt;
    }
    int linii = 0;
    bool rodzaj = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& s = a[i];
        const auto wartosc = [&](QString& cel) {
            if (i + 1 >= a.size()) {
                blad = QStringLiteral("Opcja %1 wymaga wartości.").arg(s);
                return false;
            }
            cel = a[++i];
            return true;
        };
        const auto liczba = [&](int& cel, int od, int doL) {
            QString t;
            if (!wartosc(t))
                return false;
            bool ok = false;
            const int n = t.toInt(&ok);
            if (!ok || n < od || n > doL) {
                blad = QStringLiteral("Zła wartość opcji %1: %2.").arg(s, t);
                return false;
            }
            cel = n;
            return true;
        };
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h") ||
            s == QStringLiteral("pomoc")) {
            o.pomoc = true;
        } else if (s == QStringLiteral("--json")) {
            o.json = true;
        } else if (s == QStringLiteral("--port")) {
            if (!liczba(o.port, 1, 99))
                return std::nullopt;
            ++linii;
        } else if (s == QStringLiteral("--urzadzenie")) {
            if (!wartosc(o.urzadzenie))
                return std::nullopt;
            if (o.urzadzenie.isEmpty()) {
                blad = QStringLiteral("Pusta ścieżka urządzenia.");
                return std::nullopt;
            }
            if (JestAdresemSieciowym(o.urzadzenie) &&
                !CzytajAdresSieciowy(o.urzadzenie, &blad))
                return std::nullopt;
            ++linii;
        } else if (s == QStringLiteral("--obiekt")) {
            if (!wartosc(o.obiekt))
                return std::nullopt;
            if (o.obiekt.trimmed().isEmpty()) {
                blad = QStringLiteral("Pusty kod obiektu.");
                return std::nullopt;
            }
            ++linii;
        } else if (s == QStringLiteral("--inna-centrala")) {
            o.innaCentrala = true;
        } else if (s == QStringLiteral("--serwer")) {
            if (!wartosc(o.serwer))
                return std::nullopt;
        } else if (s == QStringLiteral("--port-serwera")) {
            if (!liczba(o.portSerwera, 1, 65535))
                return std::nullopt;
        } else if (s == QStringLiteral("--baza")) {
            if (!wartosc(o.baza))
                return std::nullopt;
        } else if (s == QStringLiteral("--uzytkownik")) {
            if (!wartosc(o.uzytkownik))
                return std::nullopt;
        } else if (s == QStringLiteral("--sslmode")) {
            if (!wartosc(o.trybSsl))
                return std::nullopt;
            static const QStringList tryby{QStringLiteral("verify-full"), QStringLiteral("verify-ca"),
                                           QStringLiteral("require"), QStringLiteral("prefer"),
                                           QStringLiteral("allow"), QStringLiteral("disable")};
            if (!tryby.contains(o.trybSsl)) {
                blad = QStringLiteral("Zły tryb --sslmode: %1 (verify-full, verify-ca, require, "
                                      "prefer, disable).")
                           .arg(o.trybSsl);
                return std::nullopt;
            }
        } else if (s == QStringLiteral("--ca")) {
            if (!wartosc(o.certyfikatCa))
                return std::nullopt;
        } else if (s == QStringLiteral("--sql")) {
            o.sql = true;
        } else if (s == QStringLiteral("--centrala-pokazowa")) {
            o.pokaz = true;
            ++linii;
        } else if (s == QStringLiteral("--bez-opoznien")) {
            o.bezOpoznien = true;
        } else if (s == QStringLiteral("--tryb-downloadingu")) {
            o.trybPobierania = true;
        } else if (s == QStringLiteral("--pdf")) {
            if (!wartosc(o.pdf))
                return std::nullopt;
        } else if (s == QStringLiteral("--strefy")) {
            o.terminal.strefy = rodzaj = true;
        } else if (s == QStringLiteral("--linie")) {
            o.terminal.linie = rodzaj = true;
        } else if (s == QStringLiteral("--grupy")) {
            o.terminal.grupy = rodzaj = true;
        } else if (s == QStringLiteral("--alarmy")) {
            o.terminal.alarmy = rodzaj = true;
        } else if (s == QStringLiteral("--wszystkie")) {
            o.terminal.wszystko = true;
        } else if (s == QStringLiteral("--predkosc")) {
            int p = 0;
            if (!liczba(p, 1, 1000000))
                return std::nullopt;
            if (p != 9600 && p != 19200 && p != 28800 && p != 57600) {
                blad = QStringLiteral("Terminal pracuje z prędkością 9600, 19200, 28800 albo "
                                      "57600, nie %1.")
                           .arg(p);
                return std::nullopt;
            }
            o.terminal.predkosc = p;
        } else if (s == QStringLiteral("--port-terminala")) {
            if (!liczba(o.terminal.numerPortu, 1, 99))
                return std::nullopt;
            o.portTerminala = true;
        } else if (s.startsWith(QLatin1Char('-'))) {
            blad = QStringLiteral("Nieznana opcja: %1.").arg(s);
            return std::nullopt;
        } else if (o.polecenie.isEmpty()) {
            if (!Polecenia.contains(s)) {
                blad = QStringLiteral("Nieznane polecenie: %1.").arg(s);
                return std::nullopt;
            }
            o.polecenie = s;
        } else if (o.polecenie == QStringLiteral("rejestr") && o.podpolecenie.isEmpty()) {
            if (s != QStringLiteral("przygotuj") && s != QStringLiteral("stan")) {
                blad = QStringLiteral("Polecenie rejestr: przygotuj albo stan, nie %1.").arg(s);
                return std::nullopt;
            }
            o.podpolecenie = s;
        } else if (o.plik.isEmpty()) {
            o.plik = s;
        } else {
            blad = QStringLiteral("Za dużo argumentów: %1.").arg(s);
            return std::nullopt;
        }
    }
    if (o.pomoc)
        return o;
    if (o.polecenie.isEmpty()) {
        blad = QStringLiteral("Brak polecenia.");
        return std::nullopt;
    }
    if (linii > 1) {
        blad = QStringLiteral("Podaj tylko jedną linię: --port, --urzadzenie, --obiekt albo "
                              "--centrala-pokazowa.");
        return std::nullopt;
    }
    if (o.polecenie == QStringLiteral("rejestr")) {
        if (o.podpolecenie.isEmpty()) {
            blad = QStringLiteral("Polecenie rejestr wymaga: przygotuj albo stan.");
            return std::nullopt;
        }
        if (linii > 0 || !o.plik.isEmpty()) {
            blad = QStringLiteral("Polecenie rejestr nie używa linii do centrali ani pliku.");
            return std::nullopt;
        }
        return o;
    }
    if (o.innaCentrala && o.obiekt.isEmpty()) {
        blad = QStringLiteral("Opcja --inna-centrala dotyczy linii obiektu (--obiekt KOD).");
        return std::nullopt;
    }
    const bool zPlikiem = o.polecenie != QStringLiteral("stan");
    if (zPlikiem && o.plik.isEmpty()) {
        blad = QStringLiteral("Polecenie %1 wymaga pliku.").arg(o.polecenie);
        return std::nullopt;
    }
    if (!zPlikiem && !o.plik.isEmpty()) {
        blad = QStringLiteral("Polecenie stan nie przyjmuje pliku.");
        return std::nullopt;
    }
    if (o.polecenie == QStringLiteral("raport") && o.pdf.isEmpty()) {
        blad = QStringLiteral("Polecenie raport wymaga --pdf WYJ.pdf.");
        return std::nullopt;
    }
    if (o.polecenie == QStringLiteral("terminal") && !rodzaj)
        o.terminal.strefy = o.terminal.linie = o.terminal.grupy = o.terminal.alarmy = true;
    return o;
}

int WykonajPolecenie(const OpcjeWiersza& opcje, const Katalogi& katalogi) {
    if (opcje.pomoc) {
        naStdout(PomocWiersza().toUtf8());
        return WyjscieSukces;
    }
    Wykonanie w(opcje, katalogi);
    QTimer::singleShot(0, &w, [&w] { w.start(); });
    const int kod = QCoreApplication::exec();
    Q_UNUSED(kod);
    return w.kod();
}

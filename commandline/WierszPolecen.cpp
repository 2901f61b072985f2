#include "commandline/WierszPolecen.h"

#include "compare/Porownanie.h"
#include "demo/CentralaPokazowa.h"
#include "document/Dokument.h"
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
                               QStringLiteral("raport")};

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

    // The line of the site's central, as the register of sites keeps it: a port number, a
    // device or a network address.
    bool liniaObiektu() {
        Rejestr r;
        UstawieniaRejestru u =
            CzytajUstawieniaRejestru(katalogi_.praca + QStringLiteral("/rejestr.cfg"),
                                     katalogi_.praca + QStringLiteral("/obiekty.sqlite"));
        if (!QFileInfo::exists(u.plik) && u.rodzaj == RodzajBazy::SQLite) {
            koniec(WyjscieZleArgumenty,
                   QStringLiteral("Rejestr obiektów jest pusty: nie ma w nim obiektu %1.")
                       .arg(o_.obiekt));
            return false;
        }
        std::optional<Obiekt> obiekt;
        std::optional<QList<Centrala>> centrale;
        if (r.polacz(u))
            obiekt = r.obiektOKodzie(o_.obiekt);
        if (obiekt)
            centrale = r.centraleObiektu(obiekt->id);
        if (!centrale) {
            koniec(WyjscieZleArgumenty, r.blad().tekst);
            return false;
        }
        QStringList numery;
        for (const Centrala& c : *centrale)
            numery << c.numer;
        if (centrale->size() != 1) {
            koniec(WyjscieZleArgumenty,
                   centrale->isEmpty()
                       ? QStringLiteral("Obiekt %1 nie ma w rejestrze żadnej centrali.").arg(obiekt->kod)
                       : QStringLiteral("Obiekt %1 ma kilka central (%2): podaj linię przez --port "
                                        "albo --urzadzenie.")
                             .arg(obiekt->kod, numery.join(QStringLiteral(", "))));
            return false;
        }
        const QString polaczenie = centrale->at(0).polaczenie.trimmed();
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
                       .arg(centrale->at(0).numer, obiekt->kod));
            return false;
        }
        wynik_[QStringLiteral("obiekt")] = obiekt->kod;
        return true;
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
        if (s.linia == StanLinii::Milczy) {
            koniec(WyjscieBrakCentrali,
                   QStringLiteral("Brak urządzenia: centrala nie odpowiada."));
            return;
        }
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
        "\n"
        "Linia do centrali (jedna z czterech; bez żadnej: port wybrany w oknach programu):\n"
        "  --port N              port N, jak w oknach (mapa UrzadzeniaCOM.cfg, /dev/ttyS<N-1>)\n"
        "  --urzadzenie ŚCIEŻKA  urządzenie szeregowe, np. /dev/ttyUSB0\n"
        "                        albo adres sieciowy: tcp://HOST:PORT (surowe TCP),\n"
        "                        rfc2217://HOST:PORT (telnet RFC 2217); ?zapas=MS na\n"
        "                        końcu wydłuża każde oczekiwanie (domyślnie 300 ms)\n"
        "  --obiekt KOD          linia centrali obiektu KOD z rejestru obiektów\n"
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
        "Inne:\n"
        "  --json                jeden wynik w JSON na standardowym wyjściu\n"
        "  --help                ten opis\n"
        "\n"
        "Kody wyjścia:\n"
        "  0  sukces\n"
        "  1  transfer nieudany (centrala odmówiła, nie odpowiedziała na ramkę, odczyt błędny)\n"
        "  2  złe argumenty albo plik, którego nie można odczytać lub zapisać\n"
        "  3  brak linii (port się nie otwiera, jest zajęty) albo centrala milczy lub nie jest\n"
        "     w opcji Downloadingu\n");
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

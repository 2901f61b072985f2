#include "shell/Start.h"

#include "document/OknaDokumentu.h"
#include "journal/OknoDziennika.h"
#include "monitor/OknoMonitora.h"
#include "editor/FKonfiguracja.h"
#include "network/AdresSieciowy.h"
#include "network/PortWybierajacy.h"
#include "link/Pytanie.h"
#include "link/Zegar.h"
#include "transfer/Rozmowy.h"
#include "link/Urzadzenia.h"
#include "model/Daty.h"
#include "model/Dialogi.h"
#include "model/Pozycje.h"
#include "model/Ustawienia.h"
#include "names/KwrNazwy.h"
#include "names/PlikNazw.h"
#include "compare/OknoPorownania.h"
#include "demo/CentralaPokazowa.h"
#include "demo/OknoCentraliPokazowej.h"
#include "ports/DiagnozaPortu.h"
#include "ports/OknoPortow.h"
#include "report/Raport.h"
#include "shell/DialogiQt.h"
#include "shell/FStart.h"
#include "shell/KWR.h"
#include "shell/Sterowanie.h"
#include "sites/ObiektyProgramu.h"
#include "sites/WatekRejestru.h"
#include "terminal/OpcjeTerminala.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <cstdlib>

Srodowisko SrodowiskoSystemowe(const QString& katalog, Dialogi& dialogi, Zegar& zegar) {
    Srodowisko s;
    s.KatalogProgramu = katalog;
    s.dialogi = &dialogi;
    s.zegar = &zegar;
    s.nowyPort = [] { return std::make_unique<PortWybierajacy>(); };
    s.przyczynaBrakuPortu = [](const QString& urzadzenie) {
        return KomunikatBrakuPortu(ZbadajPort(urzadzenie, SrodowiskoTegoProgramu()));
    };
    // The report prints in Courier New CE 10 pt on the default printer; the font is chosen when
    // the report is printed, so all that can fail here is the printer itself.
    s.przygotujDrukarke = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
    s.grajDzwiek = [](const QString& sciezka) {
        if (!QFileInfo::exists(sciezka))
            return;
        static QSoundEffect* dzwiek = new QSoundEffect(qApp);
        dzwiek->setSource(QUrl::fromLocalFile(sciezka));
        dzwiek->play();
    };
    s.zakonczProces = [] { std::_Exit(0); };
    // A network address is always worth another attempt: whether the far end is back only the
    // connection can tell.
    s.urzadzenieIstnieje = [](const QString& urzadzenie) {
        return JestAdresemSieciowym(urzadzenie) || QFileInfo::exists(urzadzenie);
    };
    s.oknoDialogow = [&dialogi](QWidget* okno) {
        if (auto* qt = dynamic_cast<DialogiQt*>(&dialogi))
            qt->ustawRodzica(okno);
    };
    return s;
}

Aplikacja::Aplikacja(Srodowisko srodowisko) : srodowisko_(std::move(srodowisko)) {}

Aplikacja::~Aplikacja() {
    if (fStart_)
        delete fStart_.data();
}

void Aplikacja::Main() {
    const QString& katalog = srodowisko_.KatalogProgramu;
    sciezkaDzwieku = srodowisko_.katalogDanych() + QStringLiteral("/muzyka/start.wav");
    StartTekstu = QString(QChar(2));
    KoniecTekstu = QString(QChar(3));

    fStart_ = new FStart(srodowisko_.katalogDanych());
    if (const QScreen* ekran = QGuiApplication::primaryScreen())
        fStart_->setGeometry(ekran->geometry());
    fStart_->showFullScreen();
    // The splash stays in front of every other window, and a dialog of start-up must come in
    // front of it: dialogs belong to the splash until it goes.
    if (srodowisko_.oknoDialogow)
        srodowisko_.oknoDialogow(fStart_);
    QCoreApplication::processEvents();
    srodowisko_.grajDzwiek(sciezkaDzwieku);
    model.CiagBitow = QStringLiteral("00000000");

    // From here on a step that fails is passed over and the next one runs.
    if (!srodowisko_.przygotujDrukarke())
        srodowisko_.dialogi->Komunikat(KomunikatBrakuDrukarki);

    utworzOkna();

    if (srodowisko_.centralaPokazowa) {
        // The demo central for this run: the port file is neither read nor written.
        utworzCentralePokazowa();
        urzadzenieZastepcze_ = centralaPokazowa_->sciezkaUrzadzenia();
        silnik_->ustawUrzadzenieZastepcze(urzadzenieZastepcze_);
        tytulyPokazu();
    } else {
        numerPortu_ = CzytajPlikPortu(SciezkaPlikuPortu(katalog));
        if (numerPortu_ < 1)
            PodajNumerPortu();
    }
    silnik_->ustawPort(numerPortu_);
    // The splash stays while the line is opened and the central identified; the rest of
    // start-up follows once the engine is done with it.
    silnik_->zlec(
        Rozmowa::Otwarcie, [](KontekstRozmowy& k) { k.lacze.OtworzPort(); },
        [this] { poOtwarciuPrzyStarcie(); });
}

void Aplikacja::poOtwarciuPrzyStarcie() {
    const QString& katalog = srodowisko_.KatalogProgramu;
    WczytajUstawieniaZPliku(model, katalog + QStringLiteral("/konfiguracja/diz-256.kwr"));
    model.PlikNazw = katalog + QStringLiteral("/konfiguracja/diz-256.naz");
    kwrNazwy_->WczytajPlikNazw(model.PlikNazw);
    fKonfiguracja_->UstawieniaDoEdytora();

    if (silnik_->stan().czasMinal)
        srodowisko_.dialogi->Komunikat(pokazWUzyciu() ? KomunikatBrakuUrzadzenia
                                                      : KomunikatBrakuUrzadzeniaZPokazem);
    zglosPrzyczyneBrakuPortu();
    kwrNazwy_->hide();
    if (srodowisko_.oknoDialogow)
        srodowisko_.oknoDialogow(kwr_.get());
    if (fStart_)
        fStart_->close();
    kwr_->pokazOkno(fKonfiguracja_);
    // What the files hold: quitting now loses nothing.
    ustawieniaWPliku();
    nazwyWPliku();
    // The first poll; from then on the engine asks every second, and looks for a lost port's
    // device every few seconds.
    silnik_->pytajTeraz();
    silnik_->ustawPytanie(srodowisko_.pytanieCoSekunde);
    if (srodowisko_.urzadzenieIstnieje)
        silnik_->ustawWznawianie(true);
    uruchomiona_ = true;
}

QString Aplikacja::urzadzenie() const {
    return UrzadzenieLinii(srodowisko_.KatalogProgramu, numerPortu_, urzadzenieZastepcze_);
}

void Aplikacja::zglosPrzyczyneBrakuPortu() {
    if (!silnik_->stan().urzadzenie.isEmpty() || !srodowisko_.przyczynaBrakuPortu)
        return;
    const QString u = urzadzenie();
    if (u.isEmpty())
        return;
    // A network link knows why it did not connect; there is no device to look at.
    if (JestAdresemSieciowym(u)) {
        if (!silnik_->stan().bladLinii.isEmpty())
            srodowisko_.dialogi->Komunikat(silnik_->stan().bladLinii);
        return;
    }
    if (const std::optional<QString> tekst = srodowisko_.przyczynaBrakuPortu(u))
        srodowisko_.dialogi->Komunikat(*tekst);
}

bool Aplikacja::polaczNaNowo(bool przyczyna) {
    const int numer = numerPortu_;
    const QString zastepcze = urzadzenieZastepcze_;
    return sterowanie_->Polacz(
        [numer, zastepcze](KontekstRozmowy& k) {
            k.lacze.ustawUrzadzenieZastepcze(zastepcze);
            k.lacze.S.NumerPortu = numer;
            k.lacze.OtworzPort();
        },
        [this, przyczyna] {
            if (silnik_->stan().czasMinal)
                srodowisko_.dialogi->Komunikat(pokazWUzyciu() ? KomunikatBrakuUrzadzenia
                                                      : KomunikatBrakuUrzadzeniaZPokazem);
            if (przyczyna)
                zglosPrzyczyneBrakuPortu();
            if (oknoCentraliPokazowej_)
                oknoCentraliPokazowej_->odswiez();
            if (oknoPortow_)
                oknoPortow_->poPolaczeniu();
        });
}

bool Aplikacja::PolaczPonownie(int numer) {
    if (sterowanie_->trwaTransfer())
        return false;
    // A port assigned in the port window ends the demo, and a site's line.
    urzadzenieZastepcze_.clear();
    liniaObiektu_ = false;
    if (obiekty_)
        obiekty_->liniaZmieniona();
    numerPortu_ = numer;
    tytulyPokazu();
    return polaczNaNowo(true);
}

void Aplikacja::PokazOknoPortow() {
    if (!oknoPortow_) {
        OknoPortow::Zaleznosci z;
        z.katalogProgramu = srodowisko_.KatalogProgramu;
        z.numerWUzyciu = [this] { return numerPortu_; };
        z.otwarte = [this] { return silnik_->stan().urzadzenie; };
        z.polacz = [this](int numer) { return PolaczPonownie(numer); };
        if (srodowisko_.portyOknaPortow)
            srodowisko_.portyOknaPortow(z);
        oknoPortow_ = new OknoPortow(std::move(z), *srodowisko_.dialogi, kwr_.get());
        // Assigning moves the line: never during a transfer, and only with a device chosen.
        OknoPortow* okno = oknoPortow_;
        okno->przypiszSterowanyZZewnatrz();
        sterowanie_->zarejestruj(static_cast<QWidget*>(okno->Przypisz), Sterowanie::Wejscie::Zmiana,
                                 std::function<bool()>([okno] { return okno->jestWybrane(); }));
        connect(okno, &OknoPortow::wyborZmieniony, sterowanie_.get(), &Sterowanie::przelicz);
    }
    oknoPortow_->show();
    oknoPortow_->raise();
    oknoPortow_->activateWindow();
}

void Aplikacja::utworzCentralePokazowa() {
    if (centralaPokazowa_)
        return;
    // A new central holds the factory settings and the names the program ships.
    const QString dane = srodowisko_.katalogDanych() + QStringLiteral("/konfiguracja/");
    centralaPokazowa_ = std::make_unique<CentralaPokazowa>(
        srodowisko_.KatalogProgramu + QStringLiteral("/centrala-pokazowa.txt"),
        PoczatkowaPamiecCentrali(dane + QStringLiteral("KonFabr.txt"),
                                 dane + QStringLiteral("diz-256.naz")),
        *srodowisko_.zegar);
    // The cable put back: a new line, found again as a lost port is.
    connect(centralaPokazowa_.get(), &CentralaPokazowa::nowaLinia, this, [this](const QString& s) {
        if (!pokazWUzyciu())
            return;
        urzadzenieZastepcze_ = s;
        // Queued behind whatever runs: the line is found again quietly, as a lost port is.
        silnik_->ustawUrzadzenieZastepcze(s);
        silnik_->zlec(Rozmowa::Wznowienie, [](KontekstRozmowy& k) {
            RozmowaOtwarcia(k, true);
        });
    });
}

void Aplikacja::PokazCentralePokazowa() {
    if (!oknoCentraliPokazowej_) {
        utworzCentralePokazowa();
        ZaleznosciOknaCentraliPokazowej z;
        z.wUzyciu = [this] { return pokazWUzyciu(); };
        z.uzyj = [this] { UzyjCentraliPokazowej(); };
        z.zakoncz = [this] { ZakonczPokaz(); };
        z.przywroc = [this] { przywrocCentralePokazowa(); };
        oknoCentraliPokazowej_ =
            new OknoCentraliPokazowej(*centralaPokazowa_, std::move(z), kwr_.get());
        // Moving the line and resetting the memory (asked first) wait for the line.
        for (QWidget* w : std::initializer_list<QWidget*>{oknoCentraliPokazowej_->Uzyj,
                                                          oknoCentraliPokazowej_->Zakoncz,
                                                          oknoCentraliPokazowej_->Przywroc})
            sterowanie_->zarejestruj(w, Sterowanie::Wejscie::Zmiana);
    }
    oknoCentraliPokazowej_->odswiez();
    // Beside the editor, whose status line is what to watch while its switches are used.
    QWidget* obok = fKonfiguracja_->isVisible() ? static_cast<QWidget*>(fKonfiguracja_)
                                                : static_cast<QWidget*>(kwr_.get());
    const QRect ekran = kwr_->screen() ? kwr_->screen()->availableGeometry() : QRect();
    oknoCentraliPokazowej_->pokazObok(QRect(obok->mapToGlobal(QPoint(0, 0)), obok->size()),
                                      ekran);
}

bool Aplikacja::UzyjCentraliPokazowej() {
    utworzCentralePokazowa();
    if (sterowanie_->trwaTransfer())
        return false;
    // As "Przypisz i używaj" does, for this run alone: the port files stay as they are.
    urzadzenieZastepcze_ = centralaPokazowa_->sciezkaUrzadzenia();
    liniaObiektu_ = false;
    if (obiekty_)
        obiekty_->liniaZmieniona();
    tytulyPokazu();
    return polaczNaNowo(false);
}

bool Aplikacja::ZakonczPokaz() {
    if (!pokazWUzyciu())
        return true;
    if (sterowanie_->trwaTransfer())
        return false;
    urzadzenieZastepcze_.clear();
    if (obiekty_)
        obiekty_->liniaZmieniona();
    tytulyPokazu();
    // The configured port, as start-up finds it. With none configured the program is simply
    // without a line: leaving the demo neither asks for a port nor writes a port file.
    if (numerPortu_ < 1)
        numerPortu_ = CzytajPlikPortu(SciezkaPlikuPortu(srodowisko_.KatalogProgramu));
    return polaczNaNowo(numerPortu_ >= 1);
}

bool Aplikacja::PolaczZCentralaObiektu(const QString& polaczenie) {
    if (sterowanie_->trwaTransfer())
        return false;
    // A port number goes through the device map as the port window's would; a device or a
    // network address stands for the line itself, for this run (the port files are not touched).
    bool liczba = false;
    const int numer = polaczenie.trimmed().toInt(&liczba);
    if (liczba && numer >= 1 && numer <= 99) {
        urzadzenieZastepcze_.clear();
        liniaObiektu_ = false;
        numerPortu_ = numer;
    } else {
        urzadzenieZastepcze_ = polaczenie.trimmed();
        liniaObiektu_ = true;
    }
    tytulyPokazu();
    return polaczNaNowo(true);
}

void Aplikacja::przedTransferem(Rozmowa r, std::function<void()> dalej) {
    if (!obiekty_) {
        dalej();
        return;
    }
    obiekty_->przedTransferem(silnik_->stan().numerCentrali, OpisRozmowy(r), std::move(dalej));
}

void Aplikacja::przywrocCentralePokazowa() {
    if (srodowisko_.dialogi->Komunikat(
            QStringLiteral("Centrala pokazowa zapomni wszystko, co do niej wysłano, i wróci do "
                           "ustawień początkowych.\n\nPrzywrócić ustawienia początkowe?"),
            true) != Odpowiedz::Ok)
        return;
    centralaPokazowa_->przywrocPoczatkowe();
}

void Aplikacja::tytulyPokazu() {
    const QString dopisek = pokazWUzyciu() ? QStringLiteral(" - Centrala pokazowa") : QString();
    kwr_->setWindowTitle(QStringLiteral("Brak operatora") + dopisek);
    fKonfiguracja_->setWindowTitle(QStringLiteral("Konfiguracja centrali DIZ-256") + dopisek);
    if (oknoCentraliPokazowej_)
        oknoCentraliPokazowej_->odswiez();
}

QString Aplikacja::sciezkaDziennika() const {
    return srodowisko_.KatalogProgramu + QStringLiteral("/dziennik.txt");
}

QString Aplikacja::katalogHistorii() const {
    return srodowisko_.KatalogProgramu + QStringLiteral("/historia");
}

void Aplikacja::ZapiszWynik(const WynikRozmowy& w) {
    const Ewidencja ewidencja(srodowisko_.KatalogProgramu);
    WpisDziennika wpis = w.wpis;
    if (const std::optional<QString> migawka = ewidencja.zapiszMigawke(w)) {
        if (migawka->isEmpty())
            historiaNiezapisana_ = true;
        wpis.migawka = *migawka;
    }
    zapiszWpis(wpis, w.numerCentrali, w.koniec);
    // The register of sites gets the same files the history got, of the same moment, with the
    // line they came over (a registered central reached by it is the one meant).
    if (obiekty_)
        if (std::optional<PozycjaKolejki> p = PozycjaZTransferu(w, wpis, NazwaUzytkownika())) {
            p->numerPortu = numerPortu_;
            p->urzadzenie = urzadzenieZastepcze_;
            // Bumped once this result is applied: the outcome it names is this one's.
            obiekty_->poTransferze(*p, sterowanie_->numerTransferu());
        }
}

void Aplikacja::ZapiszWDzienniku(WpisDziennika wpis) {
    zapiszWpis(wpis, silnik_->stan().numerCentrali, silnik_->zegar().czasLokalny());
}

void Aplikacja::zapiszWpis(const WpisDziennika& wpis, const QString& numer,
                           const QDateTime& czas) {
    const Ewidencja ewidencja(srodowisko_.KatalogProgramu);
    if (!ewidencja.zapiszWpis(wpis, numer, czas) && !dziennikZgloszony_) {
        dziennikZgloszony_ = true;
        srodowisko_.dialogi->Komunikat(
            QStringLiteral("Nie można zapisać dziennika:\r\n%1\r\nPraca z centralą trwa "
                           "dalej; kolejne wpisy, których nie da się zapisać, nie będą już "
                           "zgłaszane.")
                .arg(sciezkaDziennika()));
    }
    // A history that could not take the snapshot of this transfer is told here, once the
    // conversation is over, and only the first time.
    if (historiaNiezapisana_ && !historiaZgloszona_) {
        historiaZgloszona_ = true;
        srodowisko_.dialogi->Komunikat(
            QStringLiteral("Nie można zapisać historii:\r\n%1\r\nPraca z centralą trwa "
                           "dalej; kolejne migawki, których nie da się zapisać, nie będą już "
                           "zgłaszane.")
                .arg(QDir::toNativeSeparators(katalogHistorii())));
    }
    if (oknoDziennika_ && oknoDziennika_->isVisible())
        oknoDziennika_->dopisane();
}

QString Aplikacja::ZapiszMigawke(RodzajMigawki rodzaj, const Konfiguracja& co) {
    const std::optional<QString> migawka =
        ::ZapiszMigawke(katalogHistorii(), silnik_->stan().numerCentrali, rodzaj, co,
                        silnik_->zegar().czasLokalny());
    if (!migawka)
        historiaNiezapisana_ = true;
    return migawka.value_or(QString());
}

void Aplikacja::PokazPorownanie(const QString& naglowek, const WynikPorownania& wynik) {
    if (!oknoPorownania_) {
        oknoPorownania_ =
            new OknoPorownania(*srodowisko_.dialogi, srodowisko_.KatalogProgramu, kwr_.get());
        oknoPorownania_->teraz = [this] { return silnik_->zegar().czasLokalny(); };
        // Saving the list only writes a file.
        sterowanie_->zarejestruj(oknoPorownania_->ZapiszListe, Sterowanie::Wejscie::Dialog);
        sterowanie_->zarejestruj(oknoPorownania_->ZapiszPdf, Sterowanie::Wejscie::Dialog);
    }
    oknoPorownania_->pokaz(naglowek, wynik);
    oknoPorownania_->show();
    oknoPorownania_->raise();
    oknoPorownania_->activateWindow();
}

namespace {
// What the user hears of a file compared only in part: the rest of the list would pass for
// agreement where nothing was read.
QString uwagiDoPliku(const ModelZPliku& m, const QString& sciezka) {
    QStringList uwagi;
    const QString ustawienia = KomunikatWczytaniaUstawien(m.ustawienia, sciezka);
    if (!ustawienia.isEmpty())
        uwagi << ustawienia;
    if (m.nazwy && !m.nazwy->rekordyKompletne)
        uwagi << KomunikatOdczytuNazw(*m.nazwy, m.sciezkaNazw);
    if (uwagi.isEmpty())
        return QString();
    return uwagi.join(QStringLiteral("\r\n\r\n")) +
           QStringLiteral("\r\n\r\nCzego nie odczytano, tego nie porównano; okno porównania "
                          "mówi, czego to dotyczy.");
}
} // namespace

void Aplikacja::PorownajZPlikiem() {
    const OpisDialoguPliku opis{srodowisko_.KatalogProgramu + QStringLiteral("/konfiguracja"),
                                QStringLiteral("Ustawienia do porównania (*.kwr)|*.kwr"),
                                QString()};
    QString sciezka;
    if (!srodowisko_.dialogi->PlikDoOdczytu(opis, sciezka))
        return;
    porownajZPlikiemUstawien(sciezka, QStringLiteral("plik"));
}

void Aplikacja::PorownajZMigawka(const QString& sciezkaUstawien) {
    // A snapshot is a settings file: journalled as a comparison with a file.
    porownajZPlikiemUstawien(sciezkaUstawien, QStringLiteral("migawka"));
}

void Aplikacja::porownajZPlikiemUstawien(const QString& sciezka, const QString& strona) {
    const qint64 poczatek = silnik_->zegar().teraz();
    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(model, sciezka));
    const WynikPorownania wynik = PorownajZModelemZPliku(model, *m, strona);
    if (const QString uwagi = uwagiDoPliku(*m, sciezka); !uwagi.isEmpty())
        srodowisko_.dialogi->Komunikat(uwagi);
    WpisDziennika wpis;
    wpis.rodzaj = RodzajOperacji::PorownanieZPlikiem;
    wpis.wynik = WynikDoDziennika(
        wynik, QStringLiteral(" (") + QDir::toNativeSeparators(sciezka) + QLatin1Char(')'));
    wpis.czasTrwaniaMs = silnik_->zegar().teraz() - poczatek;
    ZapiszWDzienniku(wpis);
    PokazPorownanie(
        QStringLiteral("Edytor i %1 %2").arg(strona, QDir::toNativeSeparators(sciezka)), wynik);
}

void Aplikacja::OtworzMigawke(const QString& sciezkaUstawien) {
    // A transfer holds the model (a poll does not touch it).
    if (sterowanie_->trwaTransfer()) {
        // Its button is off meanwhile.
        fKonfiguracja_->PokazStan(QStringLiteral("Trwa wymiana z centralą: migawkę można "
                                                 "otworzyć po jej zakończeniu."));
        return;
    }
    const std::optional<Migawka> migawka = MigawkaZPliku(sciezkaUstawien);
    const bool nazwy = migawka && migawka->rodzaj == RodzajMigawki::Nazwy;
    const QString opis = opisMigawkiDlaUzytkownika(sciezkaUstawien);
    // What the editor holds and no file does would be gone without a word.
    if (NiezapisaneZmiany() &&
        srodowisko_.dialogi->Komunikat(
            QStringLiteral("W edytorze lub w nazwach są zmiany, których nie zapisano w pliku. "
                           "Otwarcie migawki zastąpi je:\n%1\n\nOtworzyć migawkę mimo to?")
                .arg(opis),
            true) != Odpowiedz::Ok)
        return;
    fKonfiguracja_->OdlaczUpDown();
    fKonfiguracja_->WczytajUstawieniaInne(sciezkaUstawien);
    // A names snapshot is about its names: they come into the names window too.
    if (nazwy)
        kwrNazwy_->WczytajPlikNazw(SciezkaNazwMigawki(sciezkaUstawien), KwrNazwy::BrakPliku::Zglos);
    if (nazwy)
        kwr_->pokazOkno(kwrNazwy_);
    else
        kwr_->pokazOkno(fKonfiguracja_);
    // The status line goes with the next poll: the user is told what now stands in the editor.
    srodowisko_.dialogi->Komunikat(
        QStringLiteral("Otwarto w %1:\n%2")
            .arg(nazwy ? QStringLiteral("edytorze i w oknie nazw") : QStringLiteral("edytorze"),
                 opis));
}

QString Aplikacja::opisMigawkiDlaUzytkownika(const QString& sciezkaUstawien) const {
    const QFileInfo plik(sciezkaUstawien);
    const std::optional<Migawka> m = MigawkaZPliku(sciezkaUstawien);
    if (!m)
        return QDir::toNativeSeparators(sciezkaUstawien);
    const QString numer = NumerZFolderu(plik.dir().dirName());
    return QStringLiteral("%1, centrala %2, %3\n%4")
        .arg(::OpisMigawki(m->rodzaj), numer.isEmpty() ? NieznanaCentrala : QStringLiteral("nr ") + numer,
             DataPolska(m->czas.date()) + QLatin1Char(' ') + CzasPolski(m->czas.time()),
             QDir::toNativeSeparators(sciezkaUstawien));
}

void Aplikacja::PokazDziennik() {
    if (!oknoDziennika_) {
        ZaleznosciOknaDziennika z;
        z.sciezkaDziennika = sciezkaDziennika();
        z.otworz = [this](const QString& s) { OtworzMigawke(s); };
        z.porownaj = [this](const QString& s) { PorownajZMigawka(s); };
        z.zapiszPdf = [this](const QList<WpisDziennika>& wpisy) {
            ZapiszDokumentJakoPdf(*srodowisko_.dialogi, srodowisko_.KatalogProgramu,
                                  QStringLiteral("dziennik.pdf"),
                                  DokumentDziennika(wpisy, silnik_->zegar().czasLokalny()));
        };
        oknoDziennika_ = new OknoDziennika(std::move(z), kwr_.get());
        // Opening a snapshot replaces the model; comparing with one and the PDF only read.
        sterowanie_->zarejestruj(oknoDziennika_->Otworz, Sterowanie::Wejscie::Zmiana);
        sterowanie_->zarejestruj(oknoDziennika_->Porownaj, Sterowanie::Wejscie::Dialog);
        sterowanie_->zarejestruj(oknoDziennika_->ZapiszPdf, Sterowanie::Wejscie::Dialog);
    }
    // Showing it reads the journal, or what was appended since it was last shown.
    oknoDziennika_->show();
    oknoDziennika_->raise();
    oknoDziennika_->activateWindow();
}

void Aplikacja::PokazPodgladLacza() {
    if (!oknoMonitora_) {
        ZaleznosciOknaMonitora z;
        z.silnik = silnik_.get();
        z.dialogi = srodowisko_.dialogi;
        // Its file goes where the program's other files go, never into the installation.
        z.katalog = srodowisko_.KatalogProgramu;
        oknoMonitora_ = new OknoMonitora(std::move(z), kwr_.get());
        sterowanie_->zarejestruj(oknoMonitora_->Zapisz, Sterowanie::Wejscie::Dialog);
    }
    oknoMonitora_->show();
    oknoMonitora_->raise();
    oknoMonitora_->activateWindow();
}

void Aplikacja::PokazModel() {
    fKonfiguracja_->ModulySpecjalne(3);
    fKonfiguracja_->UstawieniaDoEdytora();
    kwrNazwy_->WypelnijSiatkiZModelu();
}

void Aplikacja::utworzOkna() {
    Silnik::Zaleznosci z;
    z.katalogProgramu = srodowisko_.KatalogProgramu;
    z.zegar = srodowisko_.zegar;
    z.dialogi = srodowisko_.dialogi;
    z.nowyPort = srodowisko_.nowyPort;
    z.urzadzenieIstnieje = srodowisko_.urzadzenieIstnieje;
    silnik_ = std::make_unique<Silnik>(std::move(z));

    kwr_ = std::make_unique<KWR>(srodowisko_.katalogDanych());
    fKonfiguracja_ =
        new FKonfiguracja(model, *silnik_, *srodowisko_.dialogi, srodowisko_.KatalogProgramu);
    kwr_->dodajOkno(fKonfiguracja_);
    kwrNazwy_ = new KwrNazwy(model, *silnik_, *srodowisko_.dialogi, srodowisko_.KatalogProgramu);
    kwr_->dodajOkno(kwrNazwy_);
    silnik_->ustawWidokNazw(&kwrNazwy_->widok());
    sterowanie_ = std::make_unique<Sterowanie>(*this);
    polaczMenu();
    utworzObiekty();
    connect(silnik_.get(), &Silnik::tekstStanu, fKonfiguracja_, &FKonfiguracja::PokazStan);
    connect(fKonfiguracja_, &FKonfiguracja::wydrukZakonczony, kwr_.get(), &KWR::pokazWynik);
    connect(silnik_.get(), &Silnik::procent, fKonfiguracja_, &FKonfiguracja::PokazProcent);
    connect(fKonfiguracja_, &FKonfiguracja::ustawieniaWPliku, this, &Aplikacja::ustawieniaWPliku);
    connect(fKonfiguracja_, &FKonfiguracja::nazwyWPliku, this, &Aplikacja::nazwyWPliku);
    connect(kwrNazwy_, &KwrNazwy::nazwyWPliku, this, &Aplikacja::nazwyWPliku);
    // The quit question about a transfer that has ended is about nothing any more.
    connect(sterowanie_.get(), &Sterowanie::transferZakonczony, this, [this] {
        if (pytanieOKoniec_ && pytanieOTransfer_ != 0)
            pytanieOKoniec_ = false;
    });
    // Maximised; without a window manager to do that, the window takes the screen's free area.
    if (const QScreen* ekran = QGuiApplication::primaryScreen())
        kwr_->setGeometry(ekran->availableGeometry());
    kwr_->showMaximized();
    if (fStart_)
        fStart_->raise();
}

void Aplikacja::utworzObiekty() {
    ZaleznosciObiektow z;
    z.dialogi = srodowisko_.dialogi;
    z.katalogProgramu = srodowisko_.KatalogProgramu;
    z.sciezkaUstawien = srodowisko_.KatalogProgramu + QStringLiteral("/rejestr.cfg");
    z.domyslnyPlik = srodowisko_.KatalogProgramu + QStringLiteral("/obiekty.sqlite");
    z.katalogHistorii = katalogHistorii();
    z.sciezkaDziennika = sciezkaDziennika();
    z.teraz = [this] { return silnik_->zegar().czasLokalny().toUTC(); };
    z.numerCentrali = [this] { return silnik_->stan().numerCentrali; };
    z.numerPortu = [this] { return numerPortu_; };
    z.otworzWEdytorze = [this](const QString& sciezka, const QString& opis) {
        OtworzWersje(sciezka, opis);
    };
    z.porownajZEdytorem = [this](const QString& sciezka) {
        porownajZPlikiemUstawien(sciezka, QStringLiteral("wersja"));
    };
    z.pokazPorownanie = [this](const QString& naglowek, const WynikPorownania& w) {
        PokazPorownanie(naglowek, w);
    };
    z.plikiEdytora = [this] {
        return std::make_pair(ZawartoscPlikuUstawien(model, StopkaTeraz(QString())),
                              ZawartoscPlikuNazw(model));
    };
    z.zarejestrujZmiane = [this](QWidget* w) {
        if (auto* p = qobject_cast<QAbstractButton*>(w))
            sterowanie_->zarejestruj(p, Sterowanie::Wejscie::Zmiana);
    };
    z.zarejestrujZmianeGdy = [this](QWidget* w, std::function<bool()> warunek) {
        sterowanie_->zarejestruj(w, Sterowanie::Wejscie::Zmiana, std::move(warunek));
    };
    z.przelicz = [this] { sterowanie_->przelicz(); };
    ObiektyProgramu::Okno o;
    o.glowne = kwr_.get();
    o.zarejestrujDialog = [this](QAction* polecenie, std::function<void()> akcja) {
        sterowanie_->zarejestruj(polecenie, Sterowanie::Wejscie::Dialog, std::move(akcja));
    };
    o.zarejestrujZmiane = [this](QAction* polecenie, std::function<void()> akcja) {
        sterowanie_->zarejestruj(polecenie, Sterowanie::Wejscie::Zmiana, std::move(akcja));
    };
    o.tekstWyniku = [this] { return kwr_->OstatniWynik->text(); };
    o.pokazWynik = [this](const QString& t) { kwr_->pokazWynik(t); };
    o.numerTransferu = [this] { return sterowanie_->numerTransferu(); };
    o.przeniesLinie = [this](const QString& polaczenie) { return PolaczZCentralaObiektu(polaczenie); };
    obiekty_ = std::make_unique<ObiektyProgramu>(std::move(z), std::move(o));
    // The number the line reports, beside the site's central the line was led to.
    connect(silnik_.get(), &Silnik::stanZmieniony, obiekty_.get(),
            [this](const StanSilnika& s) { obiekty_->numerNaLinii(s.numerCentrali); });
}

void Aplikacja::OtworzWersje(const QString& sciezkaUstawien, const QString& opis) {
    if (sterowanie_->trwaTransfer()) {
        fKonfiguracja_->PokazStan(QStringLiteral("Trwa wymiana z centralą: wersję można "
                                                 "otworzyć po jej zakończeniu."));
        return;
    }
    if (NiezapisaneZmiany() &&
        srodowisko_.dialogi->Komunikat(
            QStringLiteral("W edytorze lub w nazwach są zmiany, których nie zapisano w pliku. "
                           "Otwarcie wersji zastąpi je:\n%1\n\nOtworzyć wersję mimo to?")
                .arg(opis),
            true) != Odpowiedz::Ok)
        return;
    fKonfiguracja_->OdlaczUpDown();
    fKonfiguracja_->WczytajUstawieniaInne(sciezkaUstawien);
    const QString nazwy = SciezkaNazwDoUstawien(sciezkaUstawien);
    const bool zNazwami = QFileInfo::exists(nazwy);
    if (zNazwami)
        kwrNazwy_->WczytajPlikNazw(nazwy, KwrNazwy::BrakPliku::Zglos);
    kwr_->pokazOkno(fKonfiguracja_);
    srodowisko_.dialogi->Komunikat(
        QStringLiteral("Otwarto w %1:\n%2")
            .arg(zNazwami ? QStringLiteral("edytorze i w oknie nazw") : QStringLiteral("edytorze"),
                 opis));
}

namespace {
// The report as "Wy&druk" would print it now: the fields as the editor shows them, the central of
// the status line, the moment of the clock.
Dokument dokumentRaportu(Aplikacja& a) {
    const QString numer = a.silnik()->stan().numerCentrali;
    const QDateTime chwila = a.silnik()->zegar().czasLokalny();
    return DokumentRaportu(
        LinieRaportu(a.model, a.fKonfiguracja()->polaEdytora(), NaglowekNa(numer, chwila)), numer,
        chwila);
}
} // namespace

void Aplikacja::polaczMenu() {
    connect(kwr_.get(), &KWR::koniec, this, &Aplikacja::Zakoncz);
    // The menu's entries, each registered once with what it does. They only show a window or
    // read the model, so they open at once, also during a transfer: nothing of a conversation
    // runs on this thread.
    const auto dialog = [this](QAction* polecenie, std::function<void()> akcja) {
        sterowanie_->zarejestruj(polecenie, Sterowanie::Wejscie::Dialog, std::move(akcja));
    };
    dialog(kwr_->MenuKonfiguracja, [this] { kwr_->pokazOkno(fKonfiguracja_); });
    dialog(kwr_->MenuNazwy, [this] { kwr_->pokazOkno(kwrNazwy_); });
    dialog(kwr_->MenuPortSzeregowy, [this] { PokazOknoPortow(); });
    dialog(kwr_->MenuPorownajZPlikiem, [this] { PorownajZPlikiem(); });
    dialog(kwr_->MenuDziennik, [this] { PokazDziennik(); });
    dialog(kwr_->MenuPodgladRaportu,
           [this] { PokazPodgladDokumentu(dokumentRaportu(*this), kwr_.get()); });
    dialog(kwr_->MenuRaportPdf, [this] {
        const Dokument raport = dokumentRaportu(*this);
        const QString zapisany =
            ZapiszDokumentJakoPdf(*srodowisko_.dialogi, srodowisko_.KatalogProgramu,
                                  NazwaRaportuPdf(silnik_->stan().numerCentrali,
                                                  silnik_->zegar().czasLokalny().date()),
                                  raport);
        // The file is named where the outcome of the last operation stays in view.
        if (!zapisany.isEmpty())
            kwr_->pokazWynik(QStringLiteral("Raport zapisano do pliku PDF: ") +
                             QDir::toNativeSeparators(zapisany));
    });
    dialog(kwr_->MenuPodgladLacza, [this] { PokazPodgladLacza(); });
    dialog(kwr_->MenuCentralaPokazowa, [this] { PokazCentralePokazowa(); });
    // The editor hides when another child window becomes active; the names window hides the
    // editor and centres itself when it does.
    connect(kwr_->obszar(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* okno) {
        if (!okno)
            return;
        if (okno != fKonfiguracja_)
            fKonfiguracja_->hide();
        if (okno == kwrNazwy_) {
            kwrNazwy_->showNormal();
            kwrNazwy_->wysrodkuj();
        }
    });
}

void Aplikacja::PodajNumerPortu() {
    QString odpowiedz;
    // There is no way past the question other than an answer.
    while (odpowiedz.isEmpty()) {
        if (!srodowisko_.dialogi->PodajTekst(QStringLiteral("Proszę podać numer portu."),
                                             QStringLiteral("Numer portu szeregowego"),
                                             QStringLiteral("2"), odpowiedz))
            odpowiedz.clear();
    }
    const QChar znak = odpowiedz.at(0);
    // An answer that cannot be stored still serves this run, and the user is told so.
    const QString plikPortu = SciezkaPlikuPortu(srodowisko_.KatalogProgramu);
    if (!ZapiszPlikPortu(plikPortu, znak))
        srodowisko_.dialogi->Komunikat(
            QStringLiteral(
                "Nie można zapisać numeru portu w pliku %1: program użyje go tylko teraz.")
                .arg(QDir::toNativeSeparators(plikPortu)));
    numerPortu_ = znak.isDigit() ? znak.digitValue() : 0;
}

void Aplikacja::Zakoncz() {
    if (pytanieOKoniec_)
        return; // the question stands already, and its transfer still runs
    const bool niezapisane = NiezapisaneZmiany();
    // What the register does not have yet is said (it is stored later, by itself); typing in a
    // site's card that was not saved is lost, as the editor's changes would be.
    const QString rejestr = obiekty_ ? obiekty_->zalegle() : QString();
    const QStringList karty = obiekty_ ? obiekty_->niezapisaneKarty() : QStringList();
    QString dopiski;
    if (!karty.isEmpty())
        dopiski += QStringLiteral("\nNiezapisane zmiany na kartach obiektów (%1) też zostaną utracone.")
                       .arg(karty.join(QStringLiteral(", ")));
    if (!rejestr.isEmpty())
        dopiski += QStringLiteral("\n") + rejestr;
    if (sterowanie_ && sterowanie_->trwaTransfer()) {
        // Asked without a modal box: the transfer goes on while the question stands.
        const bool trwa = silnik_->stan().trwaTransfer();
        const Rozmowa r = trwa ? silnik_->stan().rozmowa : Rozmowa::Brak;
        QString tekst;
        if (!trwa && !sterowanie_->opisOczekujacego().isEmpty()) {
            // Asked for and not begun: nothing has gone to the central yet.
            tekst = QStringLiteral("Czeka na swoją kolej %1: do centrali nic jeszcze nie "
                                   "wysłano.")
                        .arg(sterowanie_->opisOczekujacego());
        } else {
            tekst = QStringLiteral("Trwa %1.\n\nZakończenie programu teraz przerwie tę pracę w "
                                   "połowie: ")
                        .arg(sterowanie_->opisTransferu());
            switch (r) {
            case Rozmowa::Konfiguracja:
                tekst += QStringLiteral("centrala zostanie z niepełną konfiguracją.");
                break;
            case Rozmowa::Nazwy:
                tekst += QStringLiteral("centrala zostanie tylko z częścią nazw.");
                break;
            case Rozmowa::Terminal:
                tekst += QStringLiteral("terminal zostanie tylko z częścią nazw.");
                break;
            case Rozmowa::Otwarcie:
                tekst += QStringLiteral("połączenie z centralą nie zostanie nawiązane.");
                break;
            default:
                tekst += QStringLiteral("odczyt nie zostanie dokończony.");
                break;
            }
        }
        if (niezapisane)
            tekst += QStringLiteral("\nZmiany niezapisane do pliku też zostaną utracone.");
        tekst += dopiski;
        tekst += QStringLiteral("\n\nZakończyć program mimo to?");
        pytanieOKoniec_ = true;
        const quint64 transfer = sterowanie_->numerTransferu() + 1;
        pytanieOTransfer_ = transfer;
        srodowisko_.dialogi->PytanieBezCzekania(tekst, [this, transfer](Odpowiedz odpowiedz) {
            // The transfer it asked about has ended meanwhile: the answer was about what no
            // longer runs. A "Tak" is a request to end now, asked again as things stand.
            const bool nieaktualne = sterowanie_->numerTransferu() >= transfer;
            if (pytanieOTransfer_ == transfer)
                pytanieOKoniec_ = false;
            if (odpowiedz != Odpowiedz::Ok)
                return;
            if (nieaktualne) {
                Zakoncz();
                return;
            }
            sterowanie_->ZapiszPrzerwanie();
            ZakonczTeraz();
        });
        return;
    }
    if (niezapisane || !karty.isEmpty()) {
        pytanieOKoniec_ = true;
        pytanieOTransfer_ = 0;
        QString tekst = niezapisane ? QStringLiteral("Konfiguracja lub nazwy zostały zmienione i nie "
                                                     "są zapisane w pliku.")
                                    : QString();
        tekst += dopiski;
        const Odpowiedz odpowiedz = srodowisko_.dialogi->Komunikat(
            tekst.trimmed() + QStringLiteral("\n\nZakończyć program bez zapisania zmian?"), true);
        pytanieOKoniec_ = false;
        if (odpowiedz == Odpowiedz::Ok)
            ZakonczTeraz();
        return;
    }
    // Nothing lost: what waits for the register is only told.
    if (!rejestr.isEmpty())
        srodowisko_.dialogi->Komunikat(rejestr);
    ZakonczTeraz();
}

void Aplikacja::ZakonczTeraz() {
    // The process ends without unwinding: the demo central keeps its memory first, and the
    // engine closes the port (a conversation still running ends at once).
    silnik_->zatrzymaj();
    // Its pseudo-terminal's folder goes with it (the process is not unwound).
    if (centralaPokazowa_) {
        centralaPokazowa_->zapisz();
        delete oknoCentraliPokazowej_;
        oknoCentraliPokazowej_ = nullptr;
        centralaPokazowa_.reset();
    }
    srodowisko_.zakonczProces();
}

namespace {
// A fingerprint of what a file would hold: equal ones mean nothing to save.
QByteArray odcisk(const QByteArray& zawartosc) {
    return QCryptographicHash::hash(zawartosc, QCryptographicHash::Sha1);
}
QByteArray odciskUstawien(const Konfiguracja& k) {
    return odcisk(ZawartoscPlikuUstawien(k, StopkaUstawien{}));
}
QByteArray odciskNazw(const Konfiguracja& k) {
    return odcisk(ZawartoscPlikuNazwBezZnacznikow(k));
}
} // namespace

bool Aplikacja::NiezapisaneZmiany() const {
    return odciskUstawien(model) != obrazUstawien_ || odciskNazw(model) != obrazNazw_;
}

void Aplikacja::ustawieniaWPliku() {
    obrazUstawien_ = odciskUstawien(model);
}

void Aplikacja::nazwyWPliku() {
    obrazNazw_ = odciskNazw(model);
}

#include "shell/Start.h"

#include "document/OknaDokumentu.h"
#include "journal/OknoDziennika.h"
#include "monitor/OknoMonitora.h"
#include "editor/FKonfiguracja.h"
#include "link/PortQt.h"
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
#include "terminal/OpcjeTerminala.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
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
    s.nowyPort = [] { return std::make_unique<PortQt>(); };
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
    s.urzadzenieIstnieje = [](const QString& urzadzenie) { return QFileInfo::exists(urzadzenie); };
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
    lacze_->S.NastawZegar = true;
    lacze_->S.NrCentrali = 0;
    lacze_->S.TrybNadawania = TrybBezczynny;
    lacze_->S.LicznikPostepu = 1;

    if (srodowisko_.centralaPokazowa) {
        // The demo central for this run: the port file is neither read nor written.
        utworzCentralePokazowa();
        lacze_->ustawUrzadzenieZastepcze(centralaPokazowa_->sciezkaUrzadzenia());
        tytulyPokazu();
    } else {
        lacze_->S.NumerPortu = CzytajPlikPortu(SciezkaPlikuPortu(katalog));
        if (lacze_->S.NumerPortu < 1)
            PodajNumerPortu();
    }
    lacze_->OtworzPort();

    WczytajUstawieniaZPliku(model, katalog + QStringLiteral("/konfiguracja/diz-256.kwr"));
    model.PlikNazw = katalog + QStringLiteral("/konfiguracja/diz-256.naz");
    kwrNazwy_->WczytajPlikNazw(model.PlikNazw);
    fKonfiguracja_->UstawieniaDoEdytora();

    if (lacze_->CzasMinal()) {
        srodowisko_.dialogi->Komunikat(QStringLiteral("Brak urządzenia"));
        lacze_->S.BrakPolaczenia = true;
    }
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
    // The first poll; it starts the poll timer, which from then on asks every second.
    sterowanie_->Pytaj();
    if (srodowisko_.urzadzenieIstnieje)
        sterowanie_->czasWznowienia().start();
}

void Aplikacja::zglosPrzyczyneBrakuPortu() {
    if (lacze_->port().otwarty() || !srodowisko_.przyczynaBrakuPortu)
        return;
    const QString urzadzenie = lacze_->urzadzeniePortu(lacze_->S.NumerPortu);
    if (urzadzenie.isEmpty())
        return;
    if (const std::optional<QString> tekst = srodowisko_.przyczynaBrakuPortu(urzadzenie))
        srodowisko_.dialogi->Komunikat(*tekst);
}

bool Aplikacja::PolaczPonownie(int numer) {
    return sterowanie_->Polacz([this, numer] {
        // A port assigned in the port window ends the demo.
        lacze_->ustawUrzadzenieZastepcze(QString());
        tytulyPokazu();
        lacze_->S.NumerPortu = numer;
        lacze_->OtworzPort();
        if (lacze_->CzasMinal()) {
            srodowisko_.dialogi->Komunikat(QStringLiteral("Brak urządzenia"));
            lacze_->S.BrakPolaczenia = true;
        }
        zglosPrzyczyneBrakuPortu();
    });
}

void Aplikacja::PokazOknoPortow() {
    if (!oknoPortow_) {
        OknoPortow::Zaleznosci z;
        z.katalogProgramu = srodowisko_.KatalogProgramu;
        z.numerWUzyciu = [this] { return lacze_->S.NumerPortu; };
        z.otwarte = [this] { return lacze_->port().otwarteUrzadzenie(); };
        z.polacz = [this](int numer) { return PolaczPonownie(numer); };
        if (srodowisko_.portyOknaPortow)
            srodowisko_.portyOknaPortow(z);
        oknoPortow_ = new OknoPortow(std::move(z), *srodowisko_.dialogi, kwr_.get());
        // Assigning writes files and may tell of a failure in a message box.
        sterowanie_->zarejestruj(oknoPortow_->Przypisz);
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
        lacze_->ustawUrzadzenieZastepcze(s);
        sterowanie_->Polacz([this] { lacze_->OtworzPort(true); });
    });
}

void Aplikacja::PokazCentralePokazowa() {
    if (!oknoCentraliPokazowej_) {
        utworzCentralePokazowa();
        ZaleznosciOknaCentraliPokazowej z;
        z.wUzyciu = [this] { return pokazWUzyciu(); };
        z.uzyj = [this] { UzyjCentraliPokazowej(); };
        z.zakoncz = [this] { ZakonczPokaz(); };
        z.przywroc = [this] { sterowanie_->gdyWolne([this] { przywrocCentralePokazowa(); }); };
        oknoCentraliPokazowej_ =
            new OknoCentraliPokazowej(*centralaPokazowa_, std::move(z), kwr_.get());
        // Moving the line and resetting the memory (asked first) wait for the line.
        for (QWidget* w : std::initializer_list<QWidget*>{oknoCentraliPokazowej_->Uzyj,
                                                          oknoCentraliPokazowej_->Zakoncz,
                                                          oknoCentraliPokazowej_->Przywroc})
            sterowanie_->zarejestruj(w);
    }
    oknoCentraliPokazowej_->odswiez();
    oknoCentraliPokazowej_->show();
    oknoCentraliPokazowej_->raise();
    oknoCentraliPokazowej_->activateWindow();
}

bool Aplikacja::UzyjCentraliPokazowej() {
    utworzCentralePokazowa();
    const bool przyjete = sterowanie_->Polacz([this] {
        // As "Przypisz i używaj" does, for this run alone: the port files stay as they are.
        lacze_->ustawUrzadzenieZastepcze(centralaPokazowa_->sciezkaUrzadzenia());
        tytulyPokazu();
        lacze_->OtworzPort();
        if (lacze_->CzasMinal()) {
            srodowisko_.dialogi->Komunikat(QStringLiteral("Brak urządzenia"));
            lacze_->S.BrakPolaczenia = true;
        }
    });
    if (oknoCentraliPokazowej_)
        oknoCentraliPokazowej_->odswiez();
    return przyjete;
}

bool Aplikacja::ZakonczPokaz() {
    if (!pokazWUzyciu())
        return true;
    const bool przyjete = sterowanie_->Polacz([this] {
        lacze_->ustawUrzadzenieZastepcze(QString());
        tytulyPokazu();
        // The configured port, as start-up finds it.
        if (lacze_->S.NumerPortu < 1)
            lacze_->S.NumerPortu = CzytajPlikPortu(SciezkaPlikuPortu(srodowisko_.KatalogProgramu));
        if (lacze_->S.NumerPortu < 1)
            PodajNumerPortu();
        lacze_->OtworzPort();
        if (lacze_->CzasMinal()) {
            srodowisko_.dialogi->Komunikat(QStringLiteral("Brak urządzenia"));
            lacze_->S.BrakPolaczenia = true;
        }
        zglosPrzyczyneBrakuPortu();
    });
    if (oknoCentraliPokazowej_)
        oknoCentraliPokazowej_->odswiez();
    return przyjete;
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

void Aplikacja::ZapiszWDzienniku(WpisDziennika wpis) {
    wpis.czas = lacze_->zegar().czasLokalny();
    // A central that has not said its number is no central of the journal's: it is unknown.
    wpis.numerCentrali =
        lacze_->S.NumerCentraliTekst.isEmpty() ? NieznanaCentrala : lacze_->S.NumerCentraliTekst;
    if (!DopiszDoDziennika(sciezkaDziennika(), wpis) && !dziennikZgloszony_) {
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
    const std::optional<QString> migawka = ::ZapiszMigawke(
        katalogHistorii(), lacze_->S.NumerCentraliTekst, rodzaj, co, lacze_->zegar().czasLokalny());
    if (!migawka)
        historiaNiezapisana_ = true;
    return migawka.value_or(QString());
}

void Aplikacja::PokazPorownanie(const QString& naglowek, const WynikPorownania& wynik) {
    if (!oknoPorownania_) {
        oknoPorownania_ =
            new OknoPorownania(*srodowisko_.dialogi, srodowisko_.KatalogProgramu, kwr_.get());
        oknoPorownania_->teraz = [this] { return lacze_->zegar().czasLokalny(); };
        sterowanie_->zarejestruj(oknoPorownania_->ZapiszListe);
        sterowanie_->zarejestruj(oknoPorownania_->ZapiszPdf);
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
    const qint64 poczatek = lacze_->zegar().teraz();
    const auto m = std::make_unique<ModelZPliku>(ModelDoPorownaniaZPlikiem(model, sciezka));
    const WynikPorownania wynik = PorownajZModelemZPliku(model, *m, strona);
    if (const QString uwagi = uwagiDoPliku(*m, sciezka); !uwagi.isEmpty())
        srodowisko_.dialogi->Komunikat(uwagi);
    WpisDziennika wpis;
    wpis.rodzaj = RodzajOperacji::PorownanieZPlikiem;
    wpis.wynik = WynikDoDziennika(
        wynik, QStringLiteral(" (") + QDir::toNativeSeparators(sciezka) + QLatin1Char(')'));
    wpis.czasTrwaniaMs = lacze_->zegar().teraz() - poczatek;
    ZapiszWDzienniku(wpis);
    PokazPorownanie(
        QStringLiteral("Edytor i %1 %2").arg(strona, QDir::toNativeSeparators(sciezka)), wynik);
}

void Aplikacja::OtworzMigawke(const QString& sciezkaUstawien) {
    // A transfer holds the model (a poll does not touch it).
    if (sterowanie_->trwaTransfer()) {
        // Its button is off meanwhile; a modal box now would hold the transfer up.
        lacze_->PokazStan(QStringLiteral("Trwa wymiana z centralą: migawkę można otworzyć po jej "
                                         "zakończeniu."));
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
    lacze_->CzasPytania().stop();
    fKonfiguracja_->WczytajUstawieniaInne(sciezkaUstawien);
    // A names snapshot is about its names: they come into the names window too.
    if (nazwy)
        kwrNazwy_->WczytajPlikNazw(SciezkaNazwMigawki(sciezkaUstawien), KwrNazwy::BrakPliku::Zglos);
    lacze_->CzasPytania().start();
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
        z.otworz = [this](const QString& s) {
            sterowanie_->gdyWolne([this, s] { OtworzMigawke(s); });
        };
        z.porownaj = [this](const QString& s) {
            sterowanie_->gdyWolne([this, s] { PorownajZMigawka(s); });
        };
        z.zapiszPdf = [this](const QList<WpisDziennika>& wpisy) {
            sterowanie_->gdyWolne([this, wpisy] {
                ZapiszDokumentJakoPdf(*srodowisko_.dialogi, srodowisko_.KatalogProgramu,
                                      QStringLiteral("dziennik.pdf"),
                                      DokumentDziennika(wpisy, lacze_->zegar().czasLokalny()));
            });
        };
        oknoDziennika_ = new OknoDziennika(std::move(z), kwr_.get());
        for (QWidget* w : std::initializer_list<QWidget*>{
                 oknoDziennika_->Otworz, oknoDziennika_->Porownaj, oknoDziennika_->ZapiszPdf})
            sterowanie_->zarejestruj(w);
    }
    // Showing it reads the journal, or what was appended since it was last shown.
    oknoDziennika_->show();
    oknoDziennika_->raise();
    oknoDziennika_->activateWindow();
}

void Aplikacja::PokazPodgladLacza() {
    if (!oknoMonitora_) {
        ZaleznosciOknaMonitora z;
        z.lacze = lacze_.get();
        z.dialogi = srodowisko_.dialogi;
        z.katalog = srodowisko_.katalogDanych();
        // Its save dialog waits for the poll and is refused during a transfer.
        z.gdyWolne = [this](std::function<void()> akcja) {
            sterowanie_->gdyWolne(std::move(akcja));
        };
        oknoMonitora_ = new OknoMonitora(std::move(z), kwr_.get());
        sterowanie_->zarejestruj(oknoMonitora_->Zapisz);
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
    portyZegary_ = std::make_unique<PortyZegary>(srodowisko_.nowyPort());
    lacze_ = std::make_unique<Lacze>(*portyZegary_, *srodowisko_.zegar, *srodowisko_.dialogi,
                                     srodowisko_.KatalogProgramu);

    // The editor is a child of the main window: creating it brings the main window up, so its
    // menu is live during the waits for the central.
    kwr_ = std::make_unique<KWR>(srodowisko_.katalogDanych());
    fKonfiguracja_ =
        new FKonfiguracja(model, *lacze_, *srodowisko_.dialogi, srodowisko_.KatalogProgramu);
    kwr_->dodajOkno(fKonfiguracja_);
    kwrNazwy_ = new KwrNazwy(model, *lacze_, *srodowisko_.dialogi, srodowisko_.KatalogProgramu);
    kwr_->dodajOkno(kwrNazwy_);
    polaczMenu();
    sterowanie_ = std::make_unique<Sterowanie>(*this);
    connect(&portyZegary_->CzasPytania, &QTimer::timeout, sterowanie_.get(), &Sterowanie::Pytaj);
    connect(fKonfiguracja_->ComWysKonfig, &QPushButton::clicked, sterowanie_.get(),
            &Sterowanie::NadajKonfiguracje);
    connect(fKonfiguracja_->ComOdczKonfig, &QPushButton::clicked, sterowanie_.get(),
            &Sterowanie::OdczytajKonfiguracje);
    connect(kwrNazwy_->NadajStrefy, &QPushButton::clicked, sterowanie_.get(),
            &Sterowanie::NadajNazwy);
    connect(kwrNazwy_->OpcjeTerminala->StartNadawania, &QPushButton::clicked, sterowanie_.get(),
            &Sterowanie::NadajDoTerminala);
    connect(lacze_.get(), &Lacze::stan, fKonfiguracja_, &FKonfiguracja::PokazStan);
    connect(fKonfiguracja_, &FKonfiguracja::ustawieniaWPliku, this, &Aplikacja::ustawieniaWPliku);
    connect(fKonfiguracja_, &FKonfiguracja::nazwyWPliku, this, &Aplikacja::nazwyWPliku);
    connect(kwrNazwy_, &KwrNazwy::nazwyWPliku, this, &Aplikacja::nazwyWPliku);
    connect(lacze_.get(), &Lacze::procent, fKonfiguracja_, &FKonfiguracja::PokazProcent);
    // Maximised; without a window manager to do that, the window takes the screen's free area.
    if (const QScreen* ekran = QGuiApplication::primaryScreen())
        kwr_->setGeometry(ekran->availableGeometry());
    kwr_->showMaximized();
    if (fStart_)
        fStart_->raise();
}

namespace {
// The report as "Wy&druk" would print it now: the fields as the editor shows them, the central of
// the status line, the moment of the clock.
Dokument dokumentRaportu(Aplikacja& a) {
    const QString numer = a.lacze()->S.NumerCentraliTekst;
    const QDateTime chwila = a.lacze()->zegar().czasLokalny();
    return DokumentRaportu(
        LinieRaportu(a.model, a.fKonfiguracja()->polaEdytora(), NaglowekNa(numer, chwila)), numer,
        chwila);
}
} // namespace

void Aplikacja::polaczMenu() {
    connect(kwr_.get(), &KWR::koniec, this, &Aplikacja::Zakoncz);
    connect(kwr_->MenuKonfiguracja, &QAction::triggered, this,
            [this] { kwr_->pokazOkno(fKonfiguracja_); });
    connect(kwr_->MenuNazwy, &QAction::triggered, this, [this] { kwr_->pokazOkno(kwrNazwy_); });
    // The tools wait for a poll on the line to end, and are off during a transfer.
    const auto gdyWolne = [this](void (Aplikacja::*akcja)()) {
        return [this, akcja] { sterowanie_->gdyWolne([this, akcja] { (this->*akcja)(); }); };
    };
    connect(kwr_->MenuPortSzeregowy, &QAction::triggered, this,
            gdyWolne(&Aplikacja::PokazOknoPortow));
    connect(kwr_->MenuPorownajZCentrala, &QAction::triggered, this,
            [this] { sterowanie_->PorownajZCentrala(); });
    connect(kwr_->MenuPorownajZPlikiem, &QAction::triggered, this,
            gdyWolne(&Aplikacja::PorownajZPlikiem));
    connect(kwr_->MenuDziennik, &QAction::triggered, this, gdyWolne(&Aplikacja::PokazDziennik));
    connect(kwr_->MenuPodgladRaportu, &QAction::triggered, this, [this] {
        sterowanie_->gdyWolne(
            [this] { PokazPodgladDokumentu(dokumentRaportu(*this), kwr_.get()); });
    });
    connect(kwr_->MenuRaportPdf, &QAction::triggered, this, [this] {
        sterowanie_->gdyWolne([this] {
            const Dokument raport = dokumentRaportu(*this);
            ZapiszDokumentJakoPdf(
                *srodowisko_.dialogi, srodowisko_.KatalogProgramu,
                NazwaRaportuPdf(lacze_->S.NumerCentraliTekst, lacze_->zegar().czasLokalny().date()),
                raport);
        });
    });
    // Watching the line changes nothing and opens no dialog: it opens also during a transfer.
    connect(kwr_->MenuPodgladLacza, &QAction::triggered, this, &Aplikacja::PokazPodgladLacza);
    connect(kwr_->MenuCentralaPokazowa, &QAction::triggered, this,
            gdyWolne(&Aplikacja::PokazCentralePokazowa));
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
    lacze_->S.NumerPortu = znak.isDigit() ? znak.digitValue() : 0;
}

void Aplikacja::Zakoncz() {
    if (pytanieOKoniec_)
        return; // the question stands already
    const bool niezapisane = NiezapisaneZmiany();
    if (sterowanie_ && sterowanie_->trwaTransfer()) {
        // Asked without a modal box: the transfer goes on while the question stands.
        QString tekst = QStringLiteral("Trwa %1.\n\nZakończenie programu teraz przerwie tę "
                                       "pracę w połowie: ")
                            .arg(sterowanie_->opisTransferu());
        switch (sterowanie_->rozmowa()) {
        case Sterowanie::Rozmowa::Konfiguracja:
            tekst += QStringLiteral("centrala zostanie z niepełną konfiguracją.");
            break;
        case Sterowanie::Rozmowa::Nazwy:
            tekst += QStringLiteral("centrala zostanie tylko z częścią nazw.");
            break;
        case Sterowanie::Rozmowa::Terminal:
            tekst += QStringLiteral("terminal zostanie tylko z częścią nazw.");
            break;
        default:
            tekst += QStringLiteral("odczyt nie zostanie dokończony.");
            break;
        }
        if (niezapisane)
            tekst += QStringLiteral("\nZmiany nie zapisane do pliku też zostaną utracone.");
        tekst += QStringLiteral("\n\nZakończyć program mimo to?");
        pytanieOKoniec_ = true;
        srodowisko_.dialogi->PytanieBezCzekania(tekst, [this](Odpowiedz odpowiedz) {
            pytanieOKoniec_ = false;
            if (odpowiedz != Odpowiedz::Ok)
                return;
            sterowanie_->ZapiszPrzerwanie();
            ZakonczTeraz();
        });
        return;
    }
    if (niezapisane) {
        // A modal question, once no poll is waiting for its answer.
        pytanieOKoniec_ = true;
        const bool przyjete = sterowanie_->gdyWolne([this] {
            const Odpowiedz odpowiedz = srodowisko_.dialogi->Komunikat(
                QStringLiteral("Konfiguracja lub nazwy zostały zmienione i nie są zapisane w "
                               "pliku.\n\nZakończyć program bez zapisania zmian?"),
                true);
            pytanieOKoniec_ = false;
            if (odpowiedz == Odpowiedz::Ok)
                ZakonczTeraz();
        });
        if (!przyjete)
            pytanieOKoniec_ = false;
        return;
    }
    ZakonczTeraz();
}

void Aplikacja::ZakonczTeraz() {
    // The process ends without unwinding: the demo central keeps its memory first.
    if (centralaPokazowa_)
        centralaPokazowa_->zapisz();
    if (portyZegary_ && portyZegary_->Comm2().otwarty())
        portyZegary_->Comm2().zamknij();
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

#include "shell/Start.h"

#include "editor/FKonfiguracja.h"
#include "link/PortQt.h"
#include "link/Urzadzenia.h"
#include "model/Dialogi.h"
#include "model/Pozycje.h"
#include "model/Ustawienia.h"
#include "names/KwrNazwy.h"
#include "shell/FStart.h"
#include "shell/DialogiQt.h"
#include "shell/KWR.h"
#include "shell/Sterowanie.h"
#include "terminal/OpcjeTerminala.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPrinterInfo>
#include <QScreen>
#include <QPushButton>
#include <QSoundEffect>
#include <QUrl>
#include <cstdlib>

Srodowisko SrodowiskoSystemowe(const QString& katalog, Dialogi& dialogi, Zegar& zegar) {
    Srodowisko s;
    s.KatalogProgramu = katalog;
    s.dialogi = &dialogi;
    s.zegar = &zegar;
    s.nowyPort = [] { return std::make_unique<PortQt>(); };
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
    sciezkaDzwieku = katalog + QStringLiteral("/muzyka/start.wav");
    StartTekstu = QString(QChar(2));
    KoniecTekstu = QString(QChar(3));

    fStart_ = new FStart(katalog);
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
        srodowisko_.dialogi->Komunikat(QStringLiteral("Program wymaga drukarki."));

    utworzOkna();
    lacze_->S.NastawZegar = true;
    lacze_->S.NrCentrali = 0;
    lacze_->S.TrybNadawania = TrybBezczynny;
    lacze_->S.LicznikPostepu = 1;

    lacze_->S.NumerPortu = CzytajPlikPortu(SciezkaPlikuPortu(katalog));
    if (lacze_->S.NumerPortu < 1)
        PodajNumerPortu();
    lacze_->OtworzPort();

    WczytajUstawieniaZPliku(model, katalog + QStringLiteral("/konfiguracja/diz-256.kwr"));
    model.PlikNazw = katalog + QStringLiteral("/konfiguracja/diz-256.naz");
    kwrNazwy_->WczytajPlikNazw(model.PlikNazw);
    fKonfiguracja_->UstawieniaDoEdytora();

    if (lacze_->CzasMinal()) {
        srodowisko_.dialogi->Komunikat(QStringLiteral("Brak urządzenia"));
        lacze_->S.BrakPolaczenia = true;
    }
    kwrNazwy_->hide();
    if (srodowisko_.oknoDialogow)
        srodowisko_.oknoDialogow(kwr_.get());
    if (fStart_)
        fStart_->close();
    kwr_->pokazOkno(fKonfiguracja_);
    // The first poll; it starts the poll timer, which from then on asks every second.
    sterowanie_->Pytaj();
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
    kwr_ = std::make_unique<KWR>(srodowisko_.KatalogProgramu);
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
    connect(lacze_.get(), &Lacze::procent, fKonfiguracja_, &FKonfiguracja::PokazProcent);
    // Maximised; without a window manager to do that, the window takes the screen's free area.
    if (const QScreen* ekran = QGuiApplication::primaryScreen())
        kwr_->setGeometry(ekran->availableGeometry());
    kwr_->showMaximized();
    if (fStart_)
        fStart_->raise();
}

void Aplikacja::polaczMenu() {
    connect(kwr_.get(), &KWR::koniec, this, &Aplikacja::Zakoncz);
    connect(kwr_->MenuKonfiguracja, &QAction::triggered, this,
            [this] { kwr_->pokazOkno(fKonfiguracja_); });
    connect(kwr_->MenuNazwy, &QAction::triggered, this, [this] { kwr_->pokazOkno(kwrNazwy_); });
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
    ZapiszPlikPortu(SciezkaPlikuPortu(srodowisko_.KatalogProgramu), znak);
    lacze_->S.NumerPortu = znak.isDigit() ? znak.digitValue() : 0;
}

void Aplikacja::Zakoncz() {
    if (portyZegary_ && portyZegary_->Comm2().otwarty())
        portyZegary_->Comm2().zamknij();
    srodowisko_.zakonczProces();
}

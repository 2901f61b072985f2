#include "editor/FKonfiguracja.h"

#include "editor/Napisy.h"
#include "editor/PanelModulow.h"
#include "editor/PanelOgolny.h"
#include "editor/PanelStref.h"
#include "editor/PanelePrzelacznikow.h"
#include "link/Silnik.h"
#include "model/Dialogi.h"
#include "model/Edycja.h"
#include "model/Model.h"
#include "model/Przeliczenia.h"
#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "report/Raport.h"
#include "report/Wydruk.h"
#include "shell/Twipy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <memory>

namespace {
QLabel* etykietaStanu(QWidget* rodzic, const char* nazwa, int x, int y, int szer, int wys) {
    auto* l = new QLabel(rodzic);
    l->setObjectName(QLatin1String(nazwa));
    l->setFrameShape(QFrame::Box);
    l->setFont(CzcionkaEdytora(13.5, true));
    UstawTw(l, x, y, szer, wys);
    // The link rewrites these texts many times a transfer: a label of a fixed size repaints
    // itself and asks nothing of the window's geometry for each.
    l->setFixedSize(l->size());
    return l;
}

// Screen heights (pixels) of the displays the window was designed for. A taller screen (1080
// lines, or 720 logical lines at a scale of 150 %) is served as these are: the designed place of
// the window would leave it off-centre and taller than its content.
constexpr int EkranMaly = 480;
constexpr int EkranSredni = 600;
} // namespace

FKonfiguracja::FKonfiguracja(Konfiguracja& model, Silnik& silnik, Dialogi& dialogi,
                             QString katalogProgramu, QWidget* rodzic)
    : QMdiSubWindow(rodzic), model_(model), silnik_(silnik), dialogi_(dialogi),
      katalog_(std::move(katalogProgramu)) {
    setObjectName(QStringLiteral("FKonfiguracja"));
    odstepProcentu_.setSingleShot(true);
    odstepProcentu_.setInterval(OdstepProcentuMs);
    connect(&odstepProcentu_, &QTimer::timeout, this, [this] { PokazProcentTeraz(); });
    setWindowTitle(QStringLiteral("Konfiguracja centrali DIZ-256"));
    // No control box: the window is closed with its own "Za&mknij".
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tlo_ = new QWidget;
    tlo_->setObjectName(QStringLiteral("tloKonfiguracji"));
    UstawTlo(tlo_, QColor(0xE0, 0xE0, 0xE0));
    setWidget(tlo_);
    setGeometry(TwProstokat(1050, 1620, 10110, 7785));
    rozmiarEkranu_ = [this] {
        const QScreen* ekran = screen();
        return ekran ? ekran->size() : QSize();
    };

    auto* ramka = new QFrame(tlo_);
    ramka->setObjectName(QStringLiteral("ramka"));
    ramka->setFrameShape(QFrame::Box);
    ramka->setLineWidth(3);
    UstawTw(ramka, 225, 90, 9690, 6855);

    LTyt = etykietaStanu(tlo_, "LTyt", 360, 180, 8445, 465);
    LProc = etykietaStanu(tlo_, "LProc", 8820, 180, 975, 465);
    // The two labels are read out by their text, which the link rewrites; what they are goes
    // into the description.
    LTyt->setAccessibleDescription(QStringLiteral("Stan łącza"));
    LProc->setAccessibleDescription(QStringLiteral("Postęp"));

    Ogolne = new PanelOgolny(model_, tlo_);
    Moduly = new PanelModulow(
        model_, [this] { return Ogolne->wybranaStrefa(); }, tlo_);
    Kody = new PanelKodow(model_, tlo_);
    Wyjscia = new PanelWyjsc(model_, tlo_);
    Zdarzenia = new PanelZdarzen(model_, tlo_);
    MapaStref = new PanelStref(
        model_, [this] { return Ogolne->TLiczStref->liczba(); }, tlo_);
    SSPanel = {Ogolne, Moduly, Kody, Wyjscia, Zdarzenia, MapaStref};
    struct Miejsce {
        int x, y, szer, wys;
    };
    const Miejsce miejsca[6] = {
        {405, 720, 4020, 5010},   {405, 5805, 4020, 1050}, {4500, 720, 5280, 1185},
        {4500, 1980, 5280, 1365}, {4500, 3420, 5280, 825}, {4500, 4320, 5280, 1635},
    };
    for (int i = 0; i < 6; ++i)
        UstawTw(SSPanel[i], miejsca[i].x, miejsca[i].y, miejsca[i].szer, miejsca[i].wys);
    connect(Moduly, &PanelModulow::wybranoStrefe, Ogolne, &PanelOgolny::WybierzStrefeModulu);
    connect(Moduly, &PanelModulow::odmowa, this,
            [this](const QString& tekst) { dialogi_.Komunikat(tekst); });

    ComOdczKonfig = przycisk("ComOdczKonfig", QStringLiteral("&Odczyt"), 4560, 6120, 900, 330);
    ComWysKonfig = przycisk("ComWysKonfig", QStringLiteral("&Nadaj"), 4560, 6510, 900, 330);
    ComWydruk = przycisk("ComWydruk", QStringLiteral("Wy&druk"), 5580, 6120, 885, 330);
    ZapisUstawien = przycisk("ZapisUstawien", QStringLiteral("Za&pisz"), 5580, 6510, 885, 315);
    ComUstInne = przycisk("ComUstInne", QStringLiteral(" Ustawienia &Inne"), 6570, 6120, 2205, 330);
    ComUstFabryczne = przycisk("ComUstFabryczne", QStringLiteral(" Ustawienia &Fabryczne"), 6570,
                               6510, 2205, 330);
    ComZamknij = przycisk("ComZamknij", QStringLiteral("Za&mknij"), 8880, 6120, 855, 705);
    // Enabled by the poll once the central is in download mode.
    ComOdczKonfig->setEnabled(false);
    ComWysKonfig->setEnabled(false);
    connect(ComZamknij, &QPushButton::clicked, this, [this] {
        OdlaczUpDown();
        hide();
    });
    connect(ComUstFabryczne, &QPushButton::clicked, this, &FKonfiguracja::UstawieniaFabryczne);
    connect(ComUstInne, &QPushButton::clicked, this, &FKonfiguracja::UstawieniaInne);
    connect(ZapisUstawien, &QPushButton::clicked, this, &FKonfiguracja::ZapisUstawien_Click);
    connect(ComWydruk, &QPushButton::clicked, this, &FKonfiguracja::ComWydruk_Click);
    nowaDrukarka_ = DrukarkaDomyslna;

    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates stary, Qt::WindowStates nowy) {
                if (!(stary & Qt::WindowActive) && (nowy & Qt::WindowActive) && !aktywne_) {
                    aktywne_ = true;
                    aktywacja();
                }
            });
}

FKonfiguracja::~FKonfiguracja() = default;

// Activation runs when the editor becomes the active child window: taken over from another
// child, or shown again after it was hidden (the area may still count a hidden window as its
// active one, so showing it is then the only sign). The main window losing and regaining the
// focus, or being minimised and restored, is no activation.
void FKonfiguracja::showEvent(QShowEvent* zdarzenie) {
    QMdiSubWindow::showEvent(zdarzenie);
    if (QMdiArea* obszar = mdiArea(); obszar && obszar != obszar_) {
        obszar_ = obszar;
        connect(obszar, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* okno) {
            if (okno && okno != this)
                aktywne_ = false;
        });
    }
    if (!zdarzenie->spontaneous() && !aktywne_ && (windowState() & Qt::WindowActive)) {
        aktywne_ = true;
        aktywacja();
    }
}

void FKonfiguracja::hideEvent(QHideEvent* zdarzenie) {
    if (!zdarzenie->spontaneous())
        aktywne_ = false;
    QMdiSubWindow::hideEvent(zdarzenie);
}

QPushButton* FKonfiguracja::przycisk(const char* nazwa, const QString& napis, int x, int y,
                                     int szer, int wys) {
    auto* p = new QPushButton(napis, tlo_);
    p->setObjectName(QLatin1String(nazwa));
    p->setFont(CzcionkaEdytora(8.25, true));
    p->setAccessibleName(QString(napis).remove(QLatin1Char('&')).trimmed());
    UstawTw(p, x, y, szer, wys);
    return p;
}

void FKonfiguracja::PokazStan(const QString& tekst) {
    LTyt->setText(tekst);
}

void FKonfiguracja::PokazProcent(const QString& tekst) {
    procent_ = tekst;
    if (!odstepProcentu_.isActive())
        PokazProcentTeraz();
}

void FKonfiguracja::PokazProcentTeraz() {
    odstepProcentu_.stop();
    if (LProc->text() == procent_)
        return;
    LProc->setText(procent_);
    odstepProcentu_.start();
}

void FKonfiguracja::aktywacja() {
    const QSize ekran = rozmiarEkranu_ ? rozmiarEkranu_() : QSize();
    if (ekran.height() == EkranMaly) {
        showMaximized();
    } else if (ekran.height() >= EkranSredni) {
        constexpr int Szerokosc = 10300;
        showNormal();
        // 7250 twips held the content within a slimmer title bar and borders than many frames
        // have here: the window takes what its client area needs to show all of it.
        const QRect miejsce =
            TwProstokat((ekran.width() * TwipowNaPiksel - Szerokosc) / 2, 500, Szerokosc, 7250);
        setGeometry(QRect(miejsce.topLeft(), RozmiarMieszczacyTresc(this, miejsce.size())));
    }
    Moduly->UstawRodzaj(RodzajModulow::Alarmowe);
    ModulySpecjalne(TrybOdswiez);
    PokazDefinicjeLinii();
    for (QWidget* pole : Ogolne->polaCzasu())
        pole->raise();
}

void FKonfiguracja::ModulySpecjalne(int tryb) {
    Moduly->ModulySpecjalne(tryb);
}

void FKonfiguracja::OdlaczUpDown() {
    Ogolne->OdlaczUpDown();
}

void FKonfiguracja::KontrolkiStref(int liczba) {
    MapaStref->KontrolkiStref(liczba);
}

void FKonfiguracja::TNrGr_Change() {
    MapaStref->TNrGr_Change();
}

void FKonfiguracja::PokazDefinicjeLinii() {
    Ogolne->PokazDefinicjeLinii();
}

void FKonfiguracja::PokazParametr(int numer, quint8 wartosc, int wyjscie) {
    const bool bitowy = numer == 1 || numer == 4 || numer == 5 || numer == 9 || numer == 10 ||
                        numer == 12 || numer == 14;
    if (bitowy)
        model_.CiagBitow = BityBajtu(wartosc);
    const StanyPrzelacznikow bity = StanyZBajtu(wartosc);
    switch (numer) {
    case 1:
        Ogolne->PokazUstawieniaInne(wartosc);
        break;
    case 2:
        Ogolne->TCzasStrMin->ustawLiczbe(wartosc);
        break;
    case 3:
        Ogolne->TCzasStrGodz->ustawLiczbe(wartosc);
        break;
    case 4:
        UstawRzad(Kody->KodA, bity);
        break;
    case 5:
        UstawRzad(Kody->KodB, bity);
        break;
    case 6: {
        // A stored 0, which the editor never writes, shows as no time at all.
        const CzasAlarmu t = CzasAlarmuGlosnego(wartosc);
        Ogolne->TCzasALGMin->ustawLiczbe(t.minuty);
        Ogolne->TCzasALGSek->ustawLiczbe(t.sekundy);
        break;
    }
    case 7: {
        const CzasAlarmu t = CzasAlarmuDyskretnego(wartosc);
        Ogolne->TCzasALDMin->ustawLiczbe(t.minuty);
        Ogolne->TCzasALDSek->ustawLiczbe(t.sekundy);
        break;
    }
    case 8:
        Ogolne->TLiczStref->ustawLiczbe(wartosc);
        KontrolkiStref(wartosc);
        break;
    case 9:
        UstawRzad(Zdarzenia->ALDys, bity);
        break;
    case 10:
        UstawRzad(Zdarzenia->ALG, bity);
        break;
    case 11:
        Ogolne->TLiczAL->ustawLiczbe(wartosc);
        break;
    case 12:
        UstawRzad(Kody->KodBa, bity);
        break;
    case 13:
        Ogolne->TLiczModInf->ustawLiczbe(wartosc);
        break;
    case 14:
        Wyjscia->PokazWyjscie(wyjscie, wartosc);
        break;
    default:
        break;
    }
}

void FKonfiguracja::UstawieniaDoEdytora() {
    for (int k = 1; k <= 13; ++k)
        PokazParametr(k, model_.ParametryOgolne[k]);
    // Output 4 is carried as loaded and never shown.
    for (int o = 1; o <= 3; ++o)
        PokazParametr(14, model_.DefinicjeWyjsc[o], o);
    ModulySpecjalne(TrybOdswiez);
    ostrzezONadmiarzeModulow();
    MapaStref->UpDownGrup->ustawWartosc(1);
    Ogolne->TNumStref->setText(QStringLiteral("0"));
    // The line-definition switches must show zone 0 at once: a click on one of them writes the
    // whole byte into the selected zone, and the window may be active already (no activation
    // follows a load from the buttons below).
    Ogolne->PokazDefinicjeLinii();
    Ogolne->PokazPodpisKodow();
    // Setting the text shows group 1 when it changes the text; when the group was 1 already the
    // map is refreshed here, so that a new load never leaves the cells blank.
    if (MapaStref->TNrGr->text() == QStringLiteral("1"))
        TNrGr_Change();
    else
        MapaStref->TNrGr->setText(QStringLiteral("1"));
}

void FKonfiguracja::ostrzezONadmiarzeModulow() {
    // A file or a central may name more zones with special modules than the lists hold: those
    // past the 16th would be left out of the next save and download without a word.
    const QVector<int> poza = ModulyPozaListami(model_);
    if (poza.isEmpty())
        return;
    QStringList adresy;
    for (int adres : poza)
        adresy << QString::number(adres);
    dialogi_.Komunikat(
        QStringLiteral("Moduły specjalne mogą być najwyżej w %1 strefach (alarmowe i wykonawcze "
                       "razem).\r\nModuły w strefach %2 nie zostaną zapisane ani wysłane.")
            .arg(LiczbaEtykietModulow)
            .arg(adresy.join(QStringLiteral(", "))));
}

void FKonfiguracja::UstawieniaFabryczne() {
    OdlaczUpDown();
    // The factory file is read whole or not at all: a copy takes it first, so a missing or
    // damaged file leaves the editor's configuration as it was.
    QFile plik(katalog_ + QStringLiteral("/konfiguracja/KonFabr.txt"));
    bool wczytane = false;
    if (plik.open(QIODevice::ReadOnly)) {
        auto fabryczna = std::make_unique<Konfiguracja>(model_);
        if (WczytajUstawienia(*fabryczna, plik.readAll()).pelny()) {
            model_ = *fabryczna;
            wczytane = true;
        }
    }
    if (wczytane) {
        UstawieniaDoEdytora();
        TNrGr_Change();
    } else {
        dialogi_.Komunikat(QStringLiteral("Nie można odczytać ustawień fabrycznych."));
    }
}

void FKonfiguracja::UstawieniaInne() {
    OdlaczUpDown();
    QString sciezka;
    const OpisDialoguPliku opis{katalog_, QStringLiteral("Ustawienia inne (*.kwr)|*.kwr"),
                                QString()};
    if (dialogi_.PlikDoOdczytu(opis, sciezka))
        WczytajUstawieniaInne(sciezka);
}

void FKonfiguracja::WczytajUstawieniaInne(const QString& sciezka) {
    // A file that cannot be opened leaves the model as it was; one that ends early or holds a
    // bad value is loaded as far as it goes. Either way the editor shows what the model now
    // holds, and the user learns that it is not the whole file.
    const WynikWczytaniaUstawien wynik = WczytajUstawieniaZPliku(model_, sciezka);
    UstawieniaDoEdytora();
    TNrGr_Change();
    if (wynik.pelny())
        emit ustawieniaWPliku();
    if (const QString komunikat = KomunikatWczytaniaUstawien(wynik, sciezka); !komunikat.isEmpty())
        dialogi_.Komunikat(komunikat);
}

void FKonfiguracja::ZapisUstawien_Click() {
    OdlaczUpDown();
    ZapisAktualnychUstawien();
}

void FKonfiguracja::ZapisAktualnychUstawien() {
    const OpisDialoguPliku opis{katalog_ + QStringLiteral("/konfiguracja"),
                                QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"),
                                QStringLiteral("diz-256_%1").arg(0)};
    QString sciezka;
    if (!dialogi_.PlikDoZapisu(opis, sciezka))
        return;
    const WynikZapisuUstawien wynik = ZapiszUstawieniaZNazwami(model_, sciezka, katalog_);
    if (wynik.ustawienia)
        emit ustawieniaWPliku();
    if (wynik.nazwy)
        emit nazwyWPliku();
    if (!wynik.ustawienia)
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku ustawień.\r\n") + sciezka);
    else if (!wynik.nazwy)
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku nazw.\r\n") +
                           SciezkaNazwPrzyUstawieniach(katalog_));
    QCoreApplication::processEvents();
}

PolaEdytora FKonfiguracja::polaEdytora() const {
    PolaEdytora pola;
    pola.CzasStrGodz = Ogolne->TCzasStrGodz->text();
    pola.CzasStrMin = Ogolne->TCzasStrMin->text();
    pola.CzasALGMin = Ogolne->TCzasALGMin->text();
    pola.CzasALGSek = Ogolne->TCzasALGSek->text();
    pola.CzasALDMin = Ogolne->TCzasALDMin->text();
    pola.CzasALDSek = Ogolne->TCzasALDSek->text();
    pola.LiczStref = Ogolne->TLiczStref->text();
    pola.LiczAL = Ogolne->TLiczAL->text();
    pola.LiczModInf = Ogolne->TLiczModInf->text();
    return pola;
}

void FKonfiguracja::ComWydruk_Click() {
    // The report quotes the fields as they stand: no spinner step may move one meanwhile.
    OdlaczUpDown();
    PokazStan(QStringLiteral("Wydruk konfiguracji.Proszę czekać"));
    // A running transfer may have switched either button off: each gets back the state it had
    // when the report began, never more.
    const bool wydrukWlaczony = ComWydruk->isEnabled();
    const bool fabryczneWlaczone = ComUstFabryczne->isEnabled();
    ComWydruk->setEnabled(false);
    ComUstFabryczne->setEnabled(false);
    const auto wznow = [this, wydrukWlaczony, fabryczneWlaczone] {
        ComWydruk->setEnabled(wydrukWlaczony);
        ComUstFabryczne->setEnabled(fabryczneWlaczone);
    };

    // The number the status line shows names the central in the title and in the file name.
    const QString numer = silnik_.stan().numerCentrali;
    const OpisDialoguPliku opis{katalog_, QStringLiteral("Konfiguracja centrali (*.txt)|*.txt"),
                                QStringLiteral("konfiguracja_") + numer};
    QString sciezka;
    if (!dialogi_.PlikDoZapisu(opis, sciezka)) {
        wznow();
        return;
    }

    // The lines go to paper one by one; the file takes them all at the end, so a report that
    // cannot be saved leaves the file that was there before as it was.
    const QStringList linie =
        LinieRaportu(model_, polaEdytora(), NaglowekNa(numer, silnik_.zegar().czasLokalny()));
    drukarka_ = nowaDrukarka_ ? nowaDrukarka_() : nullptr;
    WynikWydruku wynik;
    wynik.drukarka = drukarka_ != nullptr;
    wydruk_.clear();
    wierszOdrzucony_ = false;
    wydrukTrwa_ = true;
    for (const QString& wiersz : linie) {
        Drukuj(wiersz);
        // The window keeps painting; clicks wait, the buttons that matter being off anyway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    wydrukTrwa_ = false;
    // The document is ended whatever its lines did: a printout with a line missing or one that
    // could not be finished is a failed printout all the same.
    const bool zakonczony = drukarka_ && drukarka_->EndDoc();
    wynik.wydrukowany = zakonczony && !wierszOdrzucony_;
    drukarka_.reset();
    wynik.zapisany = ZapiszPlik(sciezka, TekstRaportu(wydruk_));
    wydruk_.clear();
    PokazStan(StanPoWydruku(wynik));
    // The status line is the poll's again within a second; the outcome stays in view.
    const OpisWydruku wPasku = WynikWydrukuDoPaska(wynik, sciezka, silnik_.zegar().czasLokalny());
    emit wydrukZakonczony(wPasku.tekst, wPasku.niepowodzenie);
    if (const QString komunikat = KomunikatWydruku(wynik, sciezka); !komunikat.isEmpty())
        dialogi_.Komunikat(komunikat);
    wznow();
}

void FKonfiguracja::Drukuj(const QString& Wiersz) {
    if (!wydrukTrwa_)
        return;
    if (drukarka_ && !drukarka_->Drukuj(Wiersz))
        wierszOdrzucony_ = true;
    wydruk_ << Wiersz;
}

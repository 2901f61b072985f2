#include "names/KwrNazwy.h"

#include "link/Silnik.h"
#include "model/Dialogi.h"
#include "names/EdytorNazw.h"
#include "names/IkonyNazw.h"
#include "names/PlikNazw.h"
#include "names/SiatkiNazw.h"
#include "shell/Twipy.h"
#include "terminal/NadajDoTerminala.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/NadajNazwy.h"
#include "transfer/WidokNazw.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {
// The bar runs to 254 while the grids are filled: two zone records per block.
constexpr int KoniecPaskaSiatek = 2 * (BlokiSiatkiStref - 1);
constexpr double PunktyPrzyciskow = 8.25;

// A transfer button is red while its transfer runs.
void kolorPrzycisku(QPushButton* p, const QColor& kolor) {
    QPalette paleta = p->palette();
    paleta.setColor(QPalette::Button, kolor);
    p->setPalette(paleta);
}

// The names window as the transfers see it.
class WidokOknaNazw : public WidokNazw {
  public:
    explicit WidokOknaNazw(KwrNazwy& okno) : okno_(okno) {}
    void podpis(const QString& tekst) override { okno_.setWindowTitle(tekst); }
    void maksimumPaska(int maksimum) override { okno_.G1->setMaximum(maksimum); }
    void pasek(int wartosc) override { okno_.G1->setValue(wartosc); }
    void pokazPasek(bool widoczny) override { okno_.G1->setVisible(widoczny); }
    // The run's change flags reach the model only at its end, which recolours the grids then
    // (koniecNazw, koniecTerminala).
    void odswiezSiatki() override {}

  private:
    KwrNazwy& okno_;
};
} // namespace

KwrNazwy::KwrNazwy(Konfiguracja& model, Silnik& silnik, Dialogi& dialogi, QString katalogProgramu,
                   QWidget* rodzic)
    : QMdiSubWindow(rodzic), model_(model), silnik_(silnik), widok_(std::make_unique<WidokOknaNazw>(*this)), dialogi_(dialogi),
      katalog_(std::move(katalogProgramu)) {
    setObjectName(QStringLiteral("KwrNazwy"));
    setWindowTitle(QStringLiteral(" "));
    // No title-bar buttons: the window is left with its own exit button.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tlo_ = new QWidget;
    tlo_->setObjectName(QStringLiteral("tloNazw"));
    UstawTlo(tlo_, QColor(0x40, 0x40, 0x40));
    setWidget(tlo_);
    setGeometry(TwProstokat(0, 100, 10000, 8000));

    G1 = new QProgressBar(tlo_);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setAccessibleName(QStringLiteral("Postęp"));
    G1->setTextVisible(false);
    G1->setRange(0, KoniecPaskaSiatek);
    G1->setValue(0);
    UstawTw(G1, 135, 45, 8790, 150);

    // Made before the zone grid, so the grid covers it while it is shown.
    Label1 = new QLabel(QStringLiteral("Proszę czekać"), tlo_);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(Label1->text());
    Label1->setFont(Czcionka(24, true));
    Label1->setAlignment(Qt::AlignCenter);
    QPalette paleta = Label1->palette();
    paleta.setColor(QPalette::WindowText, Qt::yellow);
    Label1->setPalette(paleta);
    // Its place was drawn for a narrower face: wherever the text needs more room, the label
    // widens about the same centre so the whole text shows.
    QRect miejsce = TwProstokat(870, 3210, 3645, 555);
    const QSize potrzebne = Label1->sizeHint();
    if (potrzebne.width() > miejsce.width() || potrzebne.height() > miejsce.height()) {
        const QPoint srodek = miejsce.center();
        miejsce.setSize(miejsce.size().expandedTo(potrzebne));
        miejsce.moveCenter(srodek);
    }
    Label1->setGeometry(miejsce);

    siatki_ = std::make_unique<SiatkiNazw>(tlo_);
    GridNazwyStref = siatki_->GridNazwyStref;
    GridNazwGrup = siatki_->GridNazwGrup;
    GridAlarmow = siatki_->GridAlarmow;
    edytor_ = new EdytorNazw(model_, *siatki_, tlo_);
    Nazwa = edytor_->Nazwa;

    Odczyt = przyciskObrazkowy("Odczyt", QStringLiteral("\"Otwórz plik nazw\""), IkonaOdczytu(),
                               7050, 6900, 525, 510);
    Zapisz = przyciskObrazkowy("Zapisz", QStringLiteral("Zapisz plik nazw"), IkonaZapisu(), 7620,
                               6900, 525, 510);
    Zatrrzymaj = przyciskObrazkowy("Zatrrzymaj", QStringLiteral("Przerwij nadawanie"),
                                   IkonaZatrzymania(), 8190, 6900, 525, 525);
    Wyjdz = przyciskObrazkowy("Wyjdz", QStringLiteral("Zamknij okno"), IkonaWyjscia(), 8760, 6900,
                              555, 555);
    NadajStrefy = przycisk("NadajStrefy", QStringLiteral("&KWR"),
                           QStringLiteral("Nadawanie do centrali KWR"), 7020, 6330, 1125, 510);
    NadajDoTerminala = przycisk("NadajDoTerminala", QStringLiteral("&TRM"),
                                QStringLiteral("Nadawanie do terminala "), 8190, 6360, 1095, 495);

    connect(Odczyt, &QToolButton::clicked, this, &KwrNazwy::Odczyt_Click);
    connect(Zapisz, &QToolButton::clicked, this, &KwrNazwy::Zapisz_Click);
    connect(Zatrrzymaj, &QToolButton::clicked, this, &KwrNazwy::Zatrrzymaj_Click);
    connect(Wyjdz, &QToolButton::clicked, this, &KwrNazwy::Wyjdz_Click);

    OpcjeTerminala = new PanelOpcjiTerminala(tlo_);
    OpcjeTerminala->raise();
    connect(NadajDoTerminala, &QPushButton::clicked, this, &KwrNazwy::NadajDoTerminala_Click);
    connect(OpcjeTerminala->ZamknijOpcjeTerminala, &QPushButton::clicked, OpcjeTerminala,
            &QWidget::hide);
}

KwrNazwy::~KwrNazwy() {
    // The editor follows the grids' signals: it goes before the grids' layout does.
    delete edytor_;
}

QToolButton* KwrNazwy::przyciskObrazkowy(const char* nazwa, const QString& podpowiedz,
                                         const QIcon& ikona, int x, int y, int szer, int wys) {
    auto* p = new QToolButton(tlo_);
    p->setObjectName(QLatin1String(nazwa));
    p->setToolTip(podpowiedz);
    p->setAccessibleName(podpowiedz);
    p->setIcon(ikona);
    UstawTw(p, x, y, szer, wys);
    p->setIconSize(p->size() - QSize(8, 8));
    return p;
}

QPushButton* KwrNazwy::przycisk(const char* nazwa, const QString& napis, const QString& podpowiedz,
                                int x, int y, int szer, int wys) {
    auto* p = new QPushButton(napis, tlo_);
    p->setObjectName(QLatin1String(nazwa));
    p->setToolTip(podpowiedz);
    p->setAccessibleName(QString(napis).remove(QLatin1Char('&')));
    p->setFont(Czcionka(PunktyPrzyciskow, true));
    QPalette paleta = p->palette();
    paleta.setColor(QPalette::Button, Qt::white);
    p->setPalette(paleta);
    UstawTw(p, x, y, szer, wys);
    return p;
}

void KwrNazwy::wysrodkuj() {
    const QWidget* obszar = mdiArea() ? mdiArea()->viewport() : parentWidget();
    if (!obszar) return;
    move(qMax(0, (obszar->width() - width()) / 2), y());
}

void KwrNazwy::WypelnijSiatkiNazw(const QString& znacznikiZmian) {
    ZastosujZnacznikiZmian(model_, znacznikiZmian);
    // Several thousand cells: the grid is drawn once, at the end, and takes no clicks meanwhile;
    // then it has the state it had (off while a transfer holds the names).
    const bool wlaczona = GridNazwyStref->isEnabled();
    GridNazwyStref->setEnabled(false);
    GridNazwyStref->setUpdatesEnabled(false);
    G1->resize(GridNazwyStref->width(), G1->height());
    G1->setMaximum(KoniecPaskaSiatek);
    // In one pass: this runs also at the end of a transfer, where nothing the user can do may
    // come in between.
    for (int blok = 0; blok < BlokiSiatkiStref; ++blok) {
        G1->setValue(2 * blok);
        siatki_->wypelnijBlok(model_, blok);
    }
    GridNazwyStref->setUpdatesEnabled(true);
    GridNazwyStref->setEnabled(wlaczona);
    siatki_->wypelnijGrupyIAlarmy(model_);
    OdswiezSiatkiNazw();
}

void KwrNazwy::WypelnijSiatkiZModelu() {
    WypelnijSiatkiNazw(ZnacznikiZmianModelu(model_));
}

void KwrNazwy::OdswiezSiatkiNazw() {
    setWindowTitle(QStringLiteral("UAKTALNIENIE EKRANU"));
    // The grid is given back the state it had: off while a transfer holds the names.
    const bool wlaczona = GridNazwyStref->isEnabled();
    GridNazwyStref->setEnabled(false);
    GridNazwyStref->setUpdatesEnabled(false);
    G1->setMaximum(KoniecPaskaSiatek);
    for (int blok = 0; blok < BlokiSiatkiStref; ++blok) {
        G1->setValue(2 * blok);
        siatki_->pokolorujBlok(model_, blok);
    }
    GridNazwyStref->setUpdatesEnabled(true);
    GridNazwyStref->setEnabled(wlaczona);
    siatki_->pokolorujGrupyIAlarmy(model_);
    GridNazwyStref->show();
    setWindowTitle(QStringLiteral(" "));
}

bool KwrNazwy::WczytajPlikNazw(const QString& sciezka, BrakPliku brakPliku) {
    G1->setValue(0);
    QCoreApplication::processEvents();
    // No zone or line name can be edited while the records are replaced under it.
    GridNazwyStref->hide();
    edytor_->ukryj();
    // A file that breaks off half-way must not leave names in the model that the grids do not
    // show: the next save or transfer would carry them. The file goes into a copy, which takes
    // the model's place only when it was read whole; nothing else runs in between.
    auto kopia = std::make_unique<Konfiguracja>(model_);
    const WynikWczytaniaNazw wynik = WczytajNazwyZPliku(*kopia, sciezka);
    if (!wynik.rekordyKompletne) {
        // The grids show the model again, as it was; at start-up they had not been filled yet.
        WypelnijSiatkiZModelu();
        G1->setValue(0);
        if (!wynik.brakPliku || brakPliku == BrakPliku::Zglos)
            dialogi_.Komunikat(KomunikatOdczytuNazw(wynik, sciezka));
        return false;
    }
    model_ = std::move(*kopia);
    model_.PlikNazw = sciezka;
    WypelnijSiatkiNazw(wynik.znacznikiZmian);
    emit nazwyWPliku();
    return true;
}

void KwrNazwy::ZapiszNazwy() {
    const OpisDialoguPliku opis{katalog_ + QStringLiteral("/konfiguracja"),
                                QStringLiteral("Zmiana nazw stref i grup (*.naz)|*.naz"),
                                QStringLiteral("nazwystref.naz")};
    QString sciezka;
    if (dialogi_.PlikDoZapisu(opis, sciezka)) {
        // The file is replaced only once it has been written whole.
        if (ZapiszPlikNazw(model_, sciezka)) {
            model_.PlikNazw = sciezka;
            emit nazwyWPliku();
        } else
            dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku nazw.\r\n") + sciezka);
    }
}

void KwrNazwy::OdczytajNazwy() {
    const OpisDialoguPliku opis{katalog_ + QStringLiteral("/konfiguracja"),
                                QStringLiteral("Odczyt nazw stref i grup (*.naz)|*.naz"),
                                QString()};
    QString sciezka;
    if (dialogi_.PlikDoOdczytu(opis, sciezka))
        WczytajPlikNazw(sciezka, BrakPliku::Zglos);
}

void KwrNazwy::Odczyt_Click() {
    edytor_->ukryj();
    OdczytajNazwy();
}

void KwrNazwy::Zapisz_Click() {
    edytor_->ukryj();
    ZapiszNazwy();
}

void KwrNazwy::Zatrrzymaj_Click() {
    // Seen by the run between two frames.
    silnik_.przerwij({Rozmowa::Nazwy, Rozmowa::Terminal});
}

void KwrNazwy::Wyjdz_Click() {
    hide();
    // The main window may have been left disabled by a transfer: it is the way back.
    if (QWidget* glowne = window(); glowne && glowne != this) {
        glowne->setEnabled(true);
        glowne->show();
    }
}

void KwrNazwy::NadajDoTerminala_Click() {
    OpcjeTerminala->show();
    OpcjeTerminala->raise();
}

void KwrNazwy::przyciskiPlikow(bool wlaczone) {
    Odczyt->setEnabled(wlaczone);
    Zapisz->setEnabled(wlaczone);
}

void KwrNazwy::poczatekNazw() {
    kolorPrzycisku(NadajStrefy, Qt::red);
}

void KwrNazwy::koniecNazw(const WynikNazw& w) {
    OdswiezSiatkiNazw();
    // A run stopped by the user says so: what was not sent keeps its change flag.
    if (w.koniec == KoniecNazw::Zakonczone)
        setWindowTitle(w.przerwano ? PodpisPrzerwanoNadawanie : PodpisKoniecNadawania);
    // A line found silent before the click ends it at once, the button left red.
    if (w.koniec != KoniecNazw::BrakLacznosci)
        kolorPrzycisku(NadajStrefy, Qt::white);
}

WyborTerminala KwrNazwy::poczatekTerminala() {
    const WyborTerminala wybor = OpcjeTerminala->wybor();
    OpcjeTerminala->hide();
    kolorPrzycisku(NadajDoTerminala, Qt::red);
    return wybor;
}

void KwrNazwy::koniecTerminala() {
    OdswiezSiatkiNazw();
    kolorPrzycisku(NadajDoTerminala, Qt::white);
}

#include "ports/OknoPortow.h"

#include "link/Urzadzenia.h"
#include "model/Dialogi.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum KolumnaUrzadzen { KUrzadzenie, KStala, KOpis, KProducent, KNumerSeryjny, KUsb, KNumery };

QTableWidget* tabela(const QString& nazwa, const QStringList& naglowki, QWidget* rodzic) {
    auto* t = new QTableWidget(0, int(naglowki.size()), rodzic);
    t->setObjectName(nazwa);
    t->setAccessibleName(nazwa);
    t->setHorizontalHeaderLabels(naglowki);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void wpisz(QTableWidget* t, int wiersz, int kolumna, const QString& tekst) {
    auto* komorka = new QTableWidgetItem(tekst);
    komorka->setToolTip(tekst);
    t->setItem(wiersz, kolumna, komorka);
}

QString numeryTekstem(const QList<int>& numery) {
    QStringList teksty;
    for (int n : numery)
        teksty << QString::number(n);
    return teksty.join(QStringLiteral(", "));
}

bool tenSam(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString wa = QFileInfo(a).canonicalFilePath();
    const QString wb = QFileInfo(b).canonicalFilePath();
    return a == b || (!wa.isEmpty() && wa == wb);
}
} // namespace

OknoPortow::OknoPortow(Zaleznosci z, Dialogi& dialogi, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)), dialogi_(dialogi) {
    setObjectName(QStringLiteral("OknoPortow"));
    setWindowTitle(QStringLiteral("Port szeregowy"));
    resize(960, 600);

    PortWUzyciu = new QLabel(this);
    PortWUzyciu->setObjectName(QStringLiteral("PortWUzyciu"));
    PortWUzyciu->setAccessibleDescription(QStringLiteral("Port w użyciu"));
    QFont pogrubiona = PortWUzyciu->font();
    pogrubiona.setBold(true);
    PortWUzyciu->setFont(pogrubiona);

    auto* podpisListy = new QLabel(QStringLiteral("&Urządzenia szeregowe tego komputera:"), this);
    ListaUrzadzen =
        tabela(QStringLiteral("Urządzenia szeregowe"),
               {QStringLiteral("Urządzenie"), QStringLiteral("Stała nazwa"), QStringLiteral("Opis"),
                QStringLiteral("Producent"), QStringLiteral("Numer seryjny"), QStringLiteral("USB"),
                QStringLiteral("Numery portów")},
               this);
    podpisListy->setBuddy(ListaUrzadzen);
    auto* podpisNumerow =
        new QLabel(QStringLiteral("Numery portów i urządzenia, do których dziś prowadzą:"), this);
    NumeryPortow = tabela(
        QStringLiteral("Numery portów"),
        {QStringLiteral("Port"), QStringLiteral("Urządzenie"), QStringLiteral("Według")}, this);
    NumeryPortow->setRowCount(NajwyzszyNumerPortu);
    NumeryPortow->setSelectionMode(QAbstractItemView::NoSelection);

    auto* podpisNumeru = new QLabel(QStringLiteral("&Numer portu:"), this);
    Numer = new QSpinBox(this);
    Numer->setObjectName(QStringLiteral("Numer"));
    Numer->setAccessibleName(QStringLiteral("Numer portu"));
    Numer->setRange(1, NajwyzszyNumerPortu);
    podpisNumeru->setBuddy(Numer);
    Przypisz = new QPushButton(QStringLiteral("&Przypisz i używaj"), this);
    Przypisz->setObjectName(QStringLiteral("Przypisz"));
    Przypisz->setToolTip(QStringLiteral("Daje wybranemu urządzeniu ten numer portu i łączy się "
                                        "przez nie z centralą"));
    Sprawdz = new QPushButton(QStringLiteral("&Sprawdź"), this);
    Sprawdz->setObjectName(QStringLiteral("Sprawdz"));
    Sprawdz->setToolTip(QStringLiteral("Sprawdza, czy wybrane urządzenie da się otworzyć"));
    Odswiez = new QPushButton(QStringLiteral("O&dśwież"), this);
    Odswiez->setObjectName(QStringLiteral("Odswiez"));
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    Zamknij->setObjectName(QStringLiteral("Zamknij"));

    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setAccessibleDescription(QStringLiteral("Stan wybranego urządzenia"));
    Stan->setWordWrap(true);
    Stan->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Stan->setMinimumHeight(Stan->fontMetrics().lineSpacing() * 5);
    Stan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Stan->setFrameShape(QFrame::StyledPanel);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(podpisNumeru);
    przyciski->addWidget(Numer);
    przyciski->addWidget(Przypisz);
    przyciski->addSpacing(24);
    przyciski->addWidget(Sprawdz);
    przyciski->addWidget(Odswiez);
    przyciski->addStretch();
    przyciski->addWidget(Zamknij);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(PortWUzyciu);
    uklad->addWidget(podpisListy);
    uklad->addWidget(ListaUrzadzen, 3);
    uklad->addWidget(podpisNumerow);
    uklad->addWidget(NumeryPortow, 2);
    uklad->addLayout(przyciski);
    uklad->addWidget(Stan);

    connect(Przypisz, &QPushButton::clicked, this, &OknoPortow::przypisz);
    connect(Sprawdz, &QPushButton::clicked, this, &OknoPortow::sprawdz);
    connect(Odswiez, &QPushButton::clicked, this, &OknoPortow::odswiez);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    connect(ListaUrzadzen, &QTableWidget::itemSelectionChanged, this, &OknoPortow::wybrano);
    odswiezanie_.setInterval(z_.odswiezanieMs);
    connect(&odswiezanie_, &QTimer::timeout, this, &OknoPortow::odswiez);
    odswiez();
}

void OknoPortow::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    odswiez();
    odswiezanie_.start();
}

void OknoPortow::hideEvent(QHideEvent* zdarzenie) {
    odswiezanie_.stop();
    QDialog::hideEvent(zdarzenie);
}

int OknoPortow::numerWUzyciu() const {
    return z_.numerWUzyciu ? z_.numerWUzyciu()
                           : CzytajPlikPortu(SciezkaPlikuPortu(z_.katalogProgramu));
}

const UrzadzenieNaLiscie* OknoPortow::wybrane() const {
    const int wiersz = ListaUrzadzen->currentRow();
    if (wiersz < 0 || wiersz >= lista_.size() || ListaUrzadzen->selectedItems().isEmpty())
        return nullptr;
    return &lista_[wiersz];
}

void OknoPortow::pokazStan(const QString& tekst) {
    Stan->setText(tekst);
}

void OknoPortow::odswiez() {
    const QString wybraneUrzadzenie = wybrane() ? wybrane()->urzadzenie : QString();
    const QMap<int, QString> mapa = CzytajMapeUrzadzen(z_.katalogProgramu);
    lista_ = ::ListaUrzadzen(z_.portySystemu(), z_.staleNazwy(), mapa);

    const int wUzyciu = numerWUzyciu();
    const QString urzadzenieWUzyciu = UrzadzenieNumeru(mapa, wUzyciu);
    PortWUzyciu->setText(
        wUzyciu >= 1
            ? QStringLiteral("Program używa portu nr %1: %2").arg(wUzyciu).arg(urzadzenieWUzyciu)
            : QStringLiteral("Program nie ma jeszcze wybranego portu."));

    // The rows are rebuilt; the selection goes back to the device it was on.
    const QSignalBlocker cisza(ListaUrzadzen);
    ListaUrzadzen->setRowCount(int(lista_.size()));
    int doWybrania = -1;
    for (int w = 0; w < lista_.size(); ++w) {
        const UrzadzenieNaLiscie& u = lista_[w];
        QString opis = u.opis;
        if (u.tylkoZMapy)
            opis = u.istnieje ? QStringLiteral("(z pliku UrzadzeniaCOM.cfg)")
                              : QStringLiteral("(z pliku UrzadzeniaCOM.cfg; teraz go nie ma)");
        wpisz(ListaUrzadzen, w, KUrzadzenie, u.urzadzenie);
        wpisz(ListaUrzadzen, w, KStala, u.stalaNazwa);
        wpisz(ListaUrzadzen, w, KOpis, opis);
        wpisz(ListaUrzadzen, w, KProducent, u.producent);
        wpisz(ListaUrzadzen, w, KNumerSeryjny, u.numerSeryjny);
        wpisz(ListaUrzadzen, w, KUsb, u.usb);
        wpisz(ListaUrzadzen, w, KNumery, numeryTekstem(u.numery));
        if (u.urzadzenie == wybraneUrzadzenie)
            doWybrania = w;
    }
    ListaUrzadzen->resizeColumnsToContents();
    if (doWybrania >= 0)
        ListaUrzadzen->selectRow(doWybrania);
    else
        ListaUrzadzen->clearSelection();

    for (int n = 1; n <= NajwyzszyNumerPortu; ++n) {
        const int w = n - 1;
        wpisz(NumeryPortow, w, 0,
              n == wUzyciu ? QStringLiteral("%1 (w użyciu)").arg(n) : QString::number(n));
        wpisz(NumeryPortow, w, 1, UrzadzenieNumeru(mapa, n));
        wpisz(NumeryPortow, w, 2,
              mapa.contains(n) ? QStringLiteral("pliku UrzadzeniaCOM.cfg")
                               : QStringLiteral("domyślnie: /dev/ttyS i numer mniejszy o 1"));
    }
    NumeryPortow->resizeColumnsToContents();
    Przypisz->setEnabled(wybrane() != nullptr);
    Sprawdz->setEnabled(wybrane() != nullptr);
    if (!wybrane() && Stan->text().isEmpty())
        pokazStan(QStringLiteral("Wybierz urządzenie z listy, aby sprawdzić, czy da się je "
                                 "otworzyć, albo dać mu numer portu."));
}

void OknoPortow::wybrano() {
    const UrzadzenieNaLiscie* u = wybrane();
    Przypisz->setEnabled(u != nullptr);
    Sprawdz->setEnabled(u != nullptr);
    if (!u)
        return;
    // A device that already has a number offers that number.
    if (!u->numery.isEmpty())
        Numer->setValue(u->numery.first());
    sprawdz();
}

void OknoPortow::sprawdz() {
    const UrzadzenieNaLiscie* u = wybrane();
    if (!u)
        return;
    const QString otwarte = z_.otwarte ? z_.otwarte() : QString();
    if (tenSam(u->urzadzenie, otwarte)) {
        pokazStan(QStringLiteral("Program ma to urządzenie otwarte: przez nie rozmawia z "
                                 "centralą."));
        return;
    }
    pokazStan(OpisDiagnozy(z_.zbadaj(u->urzadzenie)).join(QLatin1Char('\n')));
}

void OknoPortow::przypisz() {
    const UrzadzenieNaLiscie* u = wybrane();
    if (!u)
        return;
    const int numer = Numer->value();
    const QString nazwa = NazwaDoMapy(*u);
    // The map first: the port file alone would send the number where the map led before.
    if (!PrzypiszUrzadzenie(z_.katalogProgramu, numer, nazwa)) {
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku urządzeń.\r\n") +
                           SciezkaMapyUrzadzen(z_.katalogProgramu));
        return;
    }
    if (!ZapiszPlikPortu(SciezkaPlikuPortu(z_.katalogProgramu),
                         QChar(QLatin1Char(char('0' + numer))))) {
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku portu.\r\n") +
                           SciezkaPlikuPortu(z_.katalogProgramu));
        return;
    }
    odswiez();
    if (z_.polacz && !z_.polacz(numer)) {
        pokazStan(QStringLiteral("Port nr %1 prowadzi teraz do %2, ale trwa wymiana z centralą: "
                                 "po jej zakończeniu naciśnij jeszcze raz \"Przypisz i używaj\" "
                                 "(albo uruchom program ponownie).")
                      .arg(numer)
                      .arg(nazwa));
        return;
    }
    odswiez();
    sprawdz();
}

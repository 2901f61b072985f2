/*
 * Shows the monitor's ring in a table through ModelRamek and then FiltrRamek. While the window is
 * shown, a timer calls odswiez every 250 ms; that turns what the ring gained and lost since the
 * previous call into row removals and insertions, not a full reset. Showing, hiding and the pause
 * button all go through podlacz, which attaches the engine only when the window is visible and not
 * paused. Clearing empties the decoder and the ring, then resets the model. Saving refreshes first
 * and then writes the rows the filter lets through.
 */
#include "monitor/OknoMonitora.h"

#include "link/Silnik.h"
#include "model/Dialogi.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

int ModelRamek::rowCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : wierszy_;
}

int ModelRamek::columnCount(const QModelIndex& rodzic) const {
    return rodzic.isValid() ? 0 : Kolumn;
}

// wierszy_ can run ahead of the ring between a clearing and the next refresh, so a row past the
// ring's size yields nothing.
QVariant ModelRamek::data(const QModelIndex& indeks, int rola) const {
    if (!indeks.isValid() || indeks.row() < 0 || indeks.row() >= wierszy_ ||
        indeks.row() >= monitor_.ramki().rozmiar())
        return {};
    const RamkaLacza& r = ramka(indeks.row());
    switch (rola) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (indeks.column()) {
        case KCzas:
            return QString::number(r.ms);
        case KKierunek:
            return OpisKierunku(r.kierunek);
        case KBajty:
            // A 200-byte frame shows its first 96 bytes in hex, then " … (200 B)".
            if (r.bajty.size() > PokazanychBajtow)
                return BajtySzesnastkowo(r.bajty.left(PokazanychBajtow)) +
                       QStringLiteral(" … (%1 B)").arg(r.bajty.size());
            return BajtySzesnastkowo(r.bajty);
        case KZnaczenie:
            return r.znaczenie;
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return indeks.column() == KCzas ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole:
        return r.blad ? QVariant(QColor(255, 205, 205)) : QVariant();
    case Qt::ForegroundRole:
        return r.blad ? QVariant(QColor(150, 0, 0)) : QVariant();
    case RolaPytania:
        return r.pytanie;
    case RolaBledu:
        return r.blad;
    default:
        return {};
    }
}

QVariant ModelRamek::headerData(int sekcja, Qt::Orientation o, int rola) const {
    if (o != Qt::Horizontal || rola != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sekcja, o, rola);
    switch (sekcja) {
    case KCzas:
        return QStringLiteral("Czas [ms]");
    case KKierunek:
        return QStringLiteral("Kierunek");
    case KBajty:
        return QStringLiteral("Bajty (hex)");
    case KZnaczenie:
        return QStringLiteral("Znaczenie");
    default:
        return {};
    }
}

// nowe is how many frames were added since the previous call. With none added and the row count
// unchanged, the views are left alone.
bool ModelRamek::odswiez() {
    const PierscienRamek& p = monitor_.ramki();
    const qint64 nowe = p.dodane() - widziane_;
    if (nowe == 0 && wierszy_ == p.rozmiar())
        return false;
    // A negative count means dodane restarted at 0 after a clearing. A full ring's worth of new
    // frames means no old row is still kept. In either case a reset is needed.
    if (nowe < 0 || nowe >= p.pojemnosc()) {
        beginResetModel();
        wierszy_ = p.rozmiar();
        widziane_ = p.dodane();
        endResetModel();
        return true;
    }
    // A full ring dropped its oldest frames to make room for the new ones.
    const qint64 usuniete = wierszy_ + nowe - p.rozmiar();
    // Full ring of 20000 with 5 new frames: usuniete is 20000+5-20000 = 5, so rows 0..4 are
    // removed and rows 19995..19999 inserted. With 10 rows, 3 new and size 13: nothing is removed
    // and rows 10..12 are inserted.
    if (usuniete > 0) {
        beginRemoveRows({}, 0, static_cast<int>(usuniete) - 1);
        wierszy_ -= static_cast<int>(usuniete);
        endRemoveRows();
    }
    if (p.rozmiar() > wierszy_) {
        beginInsertRows({}, wierszy_, p.rozmiar() - 1);
        wierszy_ = p.rozmiar();
        endInsertRows();
    }
    // The next call counts new frames from here.
    widziane_ = p.dodane();
    return true;
}

void ModelRamek::odNowa() {
    beginResetModel();
    wierszy_ = monitor_.ramki().rozmiar();
    widziane_ = monitor_.ramki().dodane();
    endResetModel();
}

void FiltrRamek::ukryjPytania(bool ukryj) {
    ukryj_ = ukryj;
    invalidateFilter();
}

// The poll flag is read from column 0 through RolaPytania.
bool FiltrRamek::filterAcceptsRow(int wiersz, const QModelIndex& rodzic) const {
    if (!ukryj_)
        return true;
    return !sourceModel()->index(wiersz, 0, rodzic).data(ModelRamek::RolaPytania).toBool();
}

namespace {
QPushButton* przycisk(const QString& podpis, const char* nazwa, QWidget* rodzic) {
    auto* p = new QPushButton(podpis, rodzic);
    p->setObjectName(QLatin1String(nazwa));
    // The accessible name drops the mnemonic '&' and the ellipsis, so "&Zapisz…" becomes "Zapisz".
    p->setAccessibleName(QString(podpis).remove(QLatin1Char('&')).remove(QStringLiteral("…")));
    return p;
}
} // namespace

// model_ is declared after monitor_, so it holds a reference to a monitor that is already
// constructed.
OknoMonitora::OknoMonitora(ZaleznosciOknaMonitora z, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)), model_(monitor_) {
    setObjectName(QStringLiteral("OknoMonitora"));
    setWindowTitle(QStringLiteral("Podgląd łącza"));
    resize(1000, 560);

    filtr_.setSourceModel(&model_);
    // The ring is the only source of rows: nothing sorts, and the filter follows each batch.
    filtr_.setDynamicSortFilter(true);

    Ramki = new QTableView(this);
    Ramki->setObjectName(QStringLiteral("Ramki"));
    Ramki->setAccessibleName(QStringLiteral("Ramki na łączu"));
    Ramki->setModel(&filtr_);
    Ramki->verticalHeader()->hide();
    // Rows of one height: the view need not measure 20,000 of them.
    Ramki->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Ramki->verticalHeader()->setDefaultSectionSize(Ramki->fontMetrics().height() + 6);
    Ramki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Ramki->setSelectionBehavior(QAbstractItemView::SelectRows);
    Ramki->setWordWrap(false);
    Ramki->horizontalHeader()->setStretchLastSection(true);
    Ramki->setColumnWidth(ModelRamek::KCzas, 80);
    Ramki->setColumnWidth(ModelRamek::KKierunek, 80);
    Ramki->setColumnWidth(ModelRamek::KBajty, 420);

    UkryjPytania = new QCheckBox(QStringLiteral("&Ukryj zapytania o stan"), this);
    UkryjPytania->setObjectName(QStringLiteral("UkryjPytania"));
    UkryjPytania->setAccessibleName(QStringLiteral("Ukryj zapytania o stan"));
    UkryjPytania->setToolTip(
        QStringLiteral("Ukrywa zapytania wysyłane co sekundę i odpowiedzi na nie"));
    Wstrzymaj = przycisk(QStringLiteral("&Wstrzymaj"), "Wstrzymaj", this);
    Wstrzymaj->setCheckable(true);
    Wstrzymaj->setToolTip(QStringLiteral("Wciśnięty: nic nowego nie jest zapisywane"));
    Wyczysc = przycisk(QStringLiteral("Wy&czyść"), "Wyczysc", this);
    Zapisz = przycisk(QStringLiteral("&Zapisz…"), "Zapisz", this);
    Zapisz->setToolTip(QStringLiteral("Zapisuje pokazane ramki do pliku tekstowego (UTF-8)"));
    Zamknij = przycisk(QStringLiteral("Za&mknij"), "Zamknij", this);
    Licznik = new QLabel(this);
    Licznik->setObjectName(QStringLiteral("Licznik"));
    Licznik->setTextFormat(Qt::PlainText);
    Licznik->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the longest count from the start: the buttons do not move as the frames come.
    Licznik->setMinimumWidth(Licznik->fontMetrics().horizontalAdvance(
        QStringLiteral("Ramek: 20000 (pokazane: 20000) – wstrzymano")));

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(UkryjPytania);
    przyciski->addWidget(Wstrzymaj);
    przyciski->addWidget(Wyczysc);
    przyciski->addWidget(Zapisz);
    przyciski->addStretch();
    przyciski->addWidget(Licznik);
    przyciski->addWidget(Zamknij);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Ramki, 1);
    uklad->addLayout(przyciski);

    connect(UkryjPytania, &QCheckBox::toggled, this, [this](bool ukryj) {
        filtr_.ukryjPytania(ukryj);
        pokazLicznik();
    });
    // Pausing or resuming goes through podlacz, which takes the engine tap off or puts it back.
    connect(Wstrzymaj, &QPushButton::toggled, this, [this] {
        podlacz();
        pokazLicznik();
    });
    // The reset is needed because the ring's added count goes back to 0.
    connect(Wyczysc, &QPushButton::clicked, this, [this] {
        monitor_.wyczysc();
        model_.odNowa();
        pokazLicznik();
    });
    connect(Zapisz, &QPushButton::clicked, this, &OknoMonitora::zapiszDoPliku);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    czas_.setInterval(OdstepOdswiezaniaMs);
    connect(&czas_, &QTimer::timeout, this, &OknoMonitora::odswiez);
    pokazLicznik();
}

OknoMonitora::~OknoMonitora() {
    // The engine tap comes off while the dialog, the relay's context object, is still whole.
    monitor_.podlaczSilnik(nullptr, nullptr);
}

// Every call takes the old relay off and closes the open frame before attaching again. this is
// passed as the context; a null engine only detaches.
void OknoMonitora::podlacz() {
    const bool sluchaj = isVisible() && !Wstrzymaj->isChecked();
    monitor_.podlaczSilnik(sluchaj ? z_.silnik : nullptr, this);
}

void OknoMonitora::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    // The tap goes on before the timer starts, and the immediate refresh shows what is already in
    // the ring.
    podlacz();
    czas_.start();
    odswiez();
}

void OknoMonitora::hideEvent(QHideEvent* zdarzenie) {
    QDialog::hideEvent(zdarzenie);
    // isVisible() is already false here, so podlacz detaches. The last refresh takes in the frames
    // that came before detaching.
    czas_.stop();
    podlacz();
    odswiez();
}

void OknoMonitora::odswiez() {
    QScrollBar* pasek = Ramki->verticalScrollBar();
    // This is measured before rows change, because inserting rows moves the maximum.
    const bool naDole = pasek->value() >= pasek->maximum();
    if (!model_.odswiez())
        return;
    pokazLicznik();
    // The newest frame stays in sight unless the user scrolled up to read.
    if (naDole)
        Ramki->scrollToBottom();
}

void OknoMonitora::pokazLicznik() {
    // For example "Ramek: 120 (pokazane: 80) – wstrzymano": the shown count appears only when the
    // filter hides rows.
    QString tekst = QStringLiteral("Ramek: %1").arg(model_.rowCount());
    if (filtr_.rowCount() != model_.rowCount())
        tekst += QStringLiteral(" (pokazane: %1)").arg(filtr_.rowCount());
    if (Wstrzymaj->isChecked())
        tekst += QStringLiteral(" – wstrzymano");
    Licznik->setText(tekst);
    Licznik->setAccessibleName(tekst);
}

QStringList OknoMonitora::wiersze() const {
    QStringList w;
    w.reserve(filtr_.rowCount());
    // Each filtered row is mapped back to its ring row, so the file holds what the list shows,
    // every byte included.
    for (int i = 0; i < filtr_.rowCount(); ++i)
        w << WierszMonitora(model_.ramka(filtr_.mapToSource(filtr_.index(i, 0)).row()));
    return w;
}

void OknoMonitora::zapiszDoPliku() {
    // Without dialogs nothing is saved. The refresh takes in frames that came since the last tick.
    if (!z_.dialogi)
        return;
    odswiez();
    const OpisDialoguPliku opis{z_.katalog, QStringLiteral("Tekst (*.txt)|*.txt"),
                                QStringLiteral("lacze.txt")};
    QString sciezka;
    if (!z_.dialogi->PlikDoZapisu(opis, sciezka))
        return;
    if (!ZapiszTekstMonitora(sciezka, wiersze()))
        z_.dialogi->Komunikat(QStringLiteral("Nie można zapisać pliku:\r\n%1")
                                  .arg(QDir::toNativeSeparators(sciezka)));
}

#include "names/SiatkiNazw.h"

#include "shell/Twipy.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

namespace {
constexpr int WysokoscWiersza = 240; // twips, as the grids draw a row of 8.25-point text
constexpr int SzerokoscNazwy = 2000; // twips: name columns of the zone and group grids
constexpr double PunktyCzcionki = 8.25;

QBrush pedzel(quint32 kolor) {
    return QBrush(QColor(static_cast<QRgb>(kolor)));
}

QTableWidget* nowaSiatka(QWidget* tlo, const char* nazwa, const QString& opis, int wiersze,
                         const QStringList& naglowki) {
    // The header row is the grid's own header; rows 1.. of the grid are the table's rows 0...
    auto* g = new QTableWidget(wiersze - 1, static_cast<int>(naglowki.size()), tlo);
    g->setObjectName(QLatin1String(nazwa));
    g->setAccessibleName(opis);
    g->setFont(Czcionka(PunktyCzcionki, false));
    g->setHorizontalHeaderLabels(naglowki);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No selection highlight: a cell's background is what tells whether its name is to be sent.
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setTabKeyNavigation(false);
    g->setWordWrap(false);
    g->setCornerButtonEnabled(false);
    g->verticalHeader()->hide();
    g->verticalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setDefaultSectionSize(Tw(WysokoscWiersza));
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* h = g->horizontalHeader();
    h->setFont(g->font());
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setMinimumSectionSize(1);
    h->setDefaultAlignment(Qt::AlignCenter);
    // A column is only as wide as its header text (the texts carry their own spaces): the
    // text is drawn whole, never shortened with an ellipsis.
    h->setTextElideMode(Qt::ElideNone);
    // One pixel lower than a row: the group grid then shows its 17 rows within its height.
    h->setFixedHeight(Tw(WysokoscWiersza) - 1);
    h->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #9BAAA3; "
                                    "border: none; border-right: 1px solid #6F7C76; "
                                    "border-bottom: 1px solid #6F7C76; padding: 0px; }"));
    const QFontMetrics miara(g->font());
    for (int k = 0; k < naglowki.size(); ++k)
        g->setColumnWidth(k, miara.horizontalAdvance(naglowki[k]));

    const QBrush stale = pedzel(KolorStalych);
    for (int w = 0; w < g->rowCount(); ++w) {
        for (int k = 0; k < g->columnCount(); ++k) {
            auto* komorka = new QTableWidgetItem;
            // The grid's own editing and selection are off: the names window's edit box does it.
            komorka->setFlags(Qt::ItemIsEnabled);
            if (k == 0) komorka->setBackground(stale);
            g->setItem(w, k, komorka);
        }
    }
    return g;
}

void wyrownajKolumne(QTableWidget* g, int kolumna, Qt::Alignment wyrownanie) {
    for (int w = 0; w < g->rowCount(); ++w)
        g->item(w, kolumna)->setTextAlignment(wyrownanie);
}

int szerokoscKolumn(const QTableWidget* g) {
    return g->columnWidth(0) + g->columnWidth(1) + 2 * g->frameWidth();
}
} // namespace

SiatkiNazw::SiatkiNazw(QWidget* tlo) {
    GridNazwyStref = nowaSiatka(
        tlo, "GridNazwyStref", QStringLiteral("Nazwy stref i linii"), WierszeSiatkiStref,
        {QStringLiteral(" Adres "), QStringLiteral("Numer "), QStringLiteral("     Nazwa      "),
         QStringLiteral(" Adres "), QStringLiteral("Numer "), QStringLiteral("     Nazwa       ")});
    GridNazwGrup = nowaSiatka(tlo, "GridNazwGrup", QStringLiteral("Nazwy grup"), WierszeSiatkiGrup,
                              {QStringLiteral("Numer"), QStringLiteral("Nazwa grupy")});
    GridAlarmow =
        nowaSiatka(tlo, "GridAlarmow", QStringLiteral("Nazwy typów alarmów"), WierszeSiatkiAlarmow,
                   {QStringLiteral("Linia"), QStringLiteral("Nazwa typu alarmu")});

    // Every cell of the zone grid that the filling leaves alone is grey; the address column is
    // fixed, the right half's address column only looks so.
    QPalette paleta = GridNazwyStref->palette();
    paleta.setColor(QPalette::Base, QColor(static_cast<QRgb>(KolorTlaStref)));
    GridNazwyStref->setPalette(paleta);
    const QBrush szare = pedzel(KolorTlaStref);
    for (int w = 0; w < GridNazwyStref->rowCount(); ++w)
        for (int k = 1; k < KolumnySiatkiStref; ++k)
            GridNazwyStref->item(w, k)->setBackground(szare);
    for (int k : {0, 1, 3, 4})
        wyrownajKolumne(GridNazwyStref, k, Qt::AlignCenter);
    wyrownajKolumne(GridNazwGrup, 0, Qt::AlignCenter);
    wyrownajKolumne(GridAlarmow, 0, Qt::AlignCenter);

    GridNazwyStref->setColumnWidth(2, Tw(SzerokoscNazwy));
    GridNazwyStref->setColumnWidth(5, Tw(SzerokoscNazwy));
    GridNazwyStref->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridNazwyStref->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UstawTw(GridNazwyStref, 120, 240, 6645, 7200);

    // The group grid is exactly as wide as its two columns; the alarm grid as wide as the group
    // grid, at the same left edge, its name column taking what the number column leaves.
    GridNazwGrup->setColumnWidth(1, Tw(SzerokoscNazwy));
    const int szerokosc = szerokoscKolumn(GridNazwGrup);
    GridNazwGrup->setGeometry(Tw(6900), Tw(270), szerokosc, Tw(4095));
    GridAlarmow->setColumnWidth(1, szerokosc - 2 * GridAlarmow->frameWidth() -
                                       GridAlarmow->columnWidth(0));
    GridAlarmow->setGeometry(GridNazwGrup->x(), Tw(4470), szerokosc, Tw(1725));
    for (QTableWidget* g : {GridNazwGrup, GridAlarmow}) {
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

QTableWidget* SiatkiNazw::siatka(Siatka s) const {
    switch (s) {
    case Siatka::Strefy:
        return GridNazwyStref;
    case Siatka::Grupy:
        return GridNazwGrup;
    case Siatka::Alarmy:
        return GridAlarmow;
    }
    return GridNazwyStref;
}

QTableWidgetItem* SiatkiNazw::komorka(Siatka s, int wiersz, int kolumna) const {
    QTableWidget* g = siatka(s);
    if (wiersz < 1 || wiersz > g->rowCount() || kolumna < 0 || kolumna >= g->columnCount())
        return nullptr;
    return g->item(wiersz - 1, kolumna);
}

void SiatkiNazw::ustawBiezaca(Siatka s, PolozenieKomorki p) {
    QTableWidgetItem* k = komorka(s, p.wiersz, p.kolumna);
    if (!k) return;
    QTableWidget* g = siatka(s);
    g->setCurrentItem(k);
    g->scrollToItem(k);
}

QRect SiatkiNazw::prostokat(Siatka s, PolozenieKomorki p, const QWidget* wzgledem) const {
    QTableWidgetItem* k = komorka(s, p.wiersz, p.kolumna);
    if (!k) return {};
    const QTableWidget* g = siatka(s);
    const QRect r = g->visualItemRect(k);
    if (!g->viewport()->rect().intersects(r)) return {};
    return QRect(g->viewport()->mapTo(wzgledem, r.topLeft()), r.size());
}

void SiatkiNazw::wypelnijWiersze(const Konfiguracja& k, Siatka s, int od, int do_, bool teksty) {
    for (int w = od; w <= do_; ++w) {
        for (int kol = 0; kol < siatka(s)->columnCount(); ++kol) {
            QTableWidgetItem* komorka_ = komorka(s, w, kol);
            if (!komorka_) continue;
            if (teksty)
                if (const std::optional<QString> t = TekstKomorki(k, s, w, kol))
                    komorka_->setText(*t);
            if (const std::optional<quint32> kolor = KolorKomorki(k, s, w, kol))
                komorka_->setBackground(pedzel(*kolor));
        }
    }
}

void SiatkiNazw::wypelnijBlok(const Konfiguracja& k, int blok) {
    const int pierwszy = WierszeBloku * blok + 1;
    wypelnijWiersze(k, Siatka::Strefy, pierwszy, pierwszy + WierszeBloku - 1, true);
}

void SiatkiNazw::pokolorujBlok(const Konfiguracja& k, int blok) {
    const int pierwszy = WierszeBloku * blok + 1;
    wypelnijWiersze(k, Siatka::Strefy, pierwszy, pierwszy + WierszeBloku - 1, false);
}

void SiatkiNazw::wypelnijGrupyIAlarmy(const Konfiguracja& k) {
    wypelnijWiersze(k, Siatka::Grupy, 1, LiczbaGrup, true);
    wypelnijWiersze(k, Siatka::Alarmy, 1, OstatniWierszAlarmow, true);
}

void SiatkiNazw::pokolorujGrupyIAlarmy(const Konfiguracja& k) {
    wypelnijWiersze(k, Siatka::Grupy, 1, LiczbaGrup, false);
    wypelnijWiersze(k, Siatka::Alarmy, 1, OstatniWierszAlarmow, false);
}

/*
 * Shows the journal in a dialog as a table, newest entry at the top, and hands the selected
 * entry's snapshot or the listed entries to the callbacks in z_. The table rows and wpisy_ are
 * kept in the same order, so a row number is also the index of its entry. The first show reads one
 * page from the end through czytnik_, scrolling near the bottom asks for the next older page, and
 * each later show adds only what was appended since. When the reader reports the journal replaced,
 * everything is read again from its end.
 */
#include "journal/OknoDziennika.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Kolumn is the column count: each enumerator before it is the index of its column, in the order
// of the header captions.
enum Kolumna { KCzas, KCentrala, KCzynnosc, KWynik, KBezOdpowiedzi, KTrwanie, KMigawka, Kolumn };

} // namespace

// czytnik_ takes its path from z_ after z_ has been moved in, so z_ must be declared before
// czytnik_ in the class.
OknoDziennika::OknoDziennika(ZaleznosciOknaDziennika z, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)), czytnik_(z_.sciezkaDziennika) {
    setObjectName(QStringLiteral("OknoDziennika"));
    setWindowTitle(QStringLiteral("Dziennik"));
    resize(1000, 560);

    Ostatni = new QLabel(this);
    Ostatni->setObjectName(QStringLiteral("Ostatni"));
    Ostatni->setAccessibleDescription(QStringLiteral("Ostatnia wymiana z centralą"));
    Ostatni->setWordWrap(true);
    Ostatni->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont pogrubiona = Ostatni->font();
    pogrubiona.setBold(true);
    Ostatni->setFont(pogrubiona);

    Lista = new QTableWidget(0, Kolumn, this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setAccessibleName(QStringLiteral("Wpisy dziennika"));
    Lista->setHorizontalHeaderLabels({QStringLiteral("Data i czas"), QStringLiteral("Centrala"),
                                      QStringLiteral("Czynność"), QStringLiteral("Wynik"),
                                      QStringLiteral("Bez odpowiedzi"),
                                      QStringLiteral("Czas trwania"), QStringLiteral("Migawka")});
    Lista->verticalHeader()->hide();
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->horizontalHeader()->setStretchLastSection(true);
    Lista->setWordWrap(false);

    Otworz = new QPushButton(QStringLiteral("&Otwórz w edytorze"), this);
    Otworz->setObjectName(QStringLiteral("Otworz"));
    Otworz->setToolTip(QStringLiteral("Wczytuje ustawienia z migawki do edytora, jak "
                                      "\"Ustawienia Inne\""));
    Porownaj = new QPushButton(QStringLiteral("&Porównaj z edytorem"), this);
    Porownaj->setObjectName(QStringLiteral("Porownaj"));
    Odswiez = new QPushButton(QStringLiteral("O&dśwież"), this);
    Odswiez->setObjectName(QStringLiteral("Odswiez"));
    ZapiszPdf = new QPushButton(QStringLiteral("Zapisz jako PD&F…"), this);
    ZapiszPdf->setObjectName(QStringLiteral("ZapiszPdf"));
    ZapiszPdf->setToolTip(QStringLiteral("Zapisuje wpisy widoczne na liście w pliku PDF"));
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    Zamknij->setObjectName(QStringLiteral("Zamknij"));

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(Otworz);
    przyciski->addWidget(Porownaj);
    przyciski->addWidget(Odswiez);
    przyciski->addWidget(ZapiszPdf);
    przyciski->addStretch();
    przyciski->addWidget(Zamknij);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Ostatni);
    uklad->addWidget(Lista, 1);
    uklad->addLayout(przyciski);

    connect(Otworz, &QPushButton::clicked, this, [this] {
        if (!wybranaMigawka().isEmpty() && z_.otworz)
            z_.otworz(wybranaMigawka());
    });
    connect(Porownaj, &QPushButton::clicked, this, [this] {
        if (!wybranaMigawka().isEmpty() && z_.porownaj)
            z_.porownaj(wybranaMigawka());
    });
    connect(Odswiez, &QPushButton::clicked, this, &OknoDziennika::odswiez);
    connect(ZapiszPdf, &QPushButton::clicked, this, [this] {
        if (z_.zapiszPdf)
            z_.zapiszPdf(wpisy_);
    });
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    connect(Lista, &QTableWidget::itemSelectionChanged, this, &OknoDziennika::wybrano);
    // The older entries come when the list nears its bottom.
    QScrollBar* pasek = Lista->verticalScrollBar();
    connect(pasek, &QScrollBar::valueChanged, this, [this, pasek](int wartosc) {
        if (wartosc >= pasek->maximum() - pasek->pageStep())
            starsze();
    });
    // No row is selected yet, so both snapshot buttons start disabled; nothing is read until the
    // dialog is shown.
    wybrano();
}

void OknoDziennika::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    // Opened again: what was read stays, and what came meanwhile is added.
    if (przeczytany_)
        dopisane();
    else
        odswiez();
}

void OknoDziennika::odswiez() {
    przeczytany_ = true;
    czytnik_.odNowa();
    wpisy_.clear();
    {
        // Signals are blocked while rows are removed, so wybrano() never runs while the rows and
        // wpisy_ disagree.
        const QSignalBlocker cisza(Lista);
        Lista->setRowCount(0);
    }
    starsze();
    Lista->resizeColumnsToContents();
    // The header of a selected row's columns is drawn in bold: each column keeps room for its
    // whole caption then too.
    QFont pogrubiony = Lista->horizontalHeader()->font();
    pogrubiony.setBold(true);
    const QFontMetrics miara(pogrubiony);
    for (int k = 0; k < Kolumn; ++k)
        if (const QTableWidgetItem* naglowek = Lista->horizontalHeaderItem(k))
            Lista->setColumnWidth(k, std::max(Lista->columnWidth(k),
                                              miara.horizontalAdvance(naglowek->text()) + 24));
    if (Lista->columnWidth(KWynik) > 420)
        Lista->setColumnWidth(KWynik, 420);
    pokazOstatni();
    if (!wpisy_.isEmpty())
        Lista->selectRow(0);
    wybrano();
}

void OknoDziennika::dopisane() {
    if (!przeczytany_) {
        odswiez();
        return;
    }
    // Nothing here means the journal was replaced or cut: the list is rebuilt from the end of the
    // journal.
    const std::optional<QList<WpisDziennika>> nowe = czytnik_.dopisane();
    if (!nowe) {
        odswiez();
        return;
    }
    if (nowe->isEmpty())
        return;
    // A selected entry stays selected (its snapshot may be being opened or compared); with none,
    // the newest is.
    const bool bezWyboru = Lista->selectedItems().isEmpty();
    {
        const QSignalBlocker cisza(Lista);
        // nowe is newest first, so it is walked from its oldest and each entry is put at row 0:
        // for nowe = [C, B] the rows become C, B, then the old ones.
        for (auto w = nowe->crbegin(); w != nowe->crend(); ++w) {
            wpisy_.prepend(*w);
            Lista->insertRow(0);
            wstaw(0, *w);
        }
    }
    pokazOstatni();
    if (bezWyboru)
        Lista->selectRow(0);
    wybrano();
}

void OknoDziennika::starsze() {
    // wczytuje_ stops a second page being read while one is being added: new rows change the
    // scroll bar, whose valueChanged is not blocked and calls starsze() again.
    if (wczytuje_ || czytnik_.wszystkie())
        return;
    wczytuje_ = true;
    const QList<WpisDziennika> strona = czytnik_.starsze(Strona);
    {
        const QSignalBlocker cisza(Lista);
        int wiersz = Lista->rowCount();
        // The rows are added after the existing ones, in the reader's order, so older entries go
        // below and the rows keep matching wpisy_.
        Lista->setRowCount(wiersz + int(strona.size()));
        for (const WpisDziennika& wpis : strona) {
            wpisy_ << wpis;
            wstaw(wiersz++, wpis);
        }
    }
    wczytuje_ = false;
}

// The Migawka cell shows only the file name and the Wynik cell shows the result on one line; their
// tooltips hold the full path and the full text.
void OknoDziennika::wstaw(int wiersz, const WpisDziennika& wpis) {
    const QStringList teksty = {
        wpis.czas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        wpis.numerCentrali,
        OpisOperacji(wpis.rodzaj),
        WJednejLinii(wpis.wynik),
        QString::number(wpis.ramkiBezOdpowiedzi),
        CzasTrwaniaTekstem(wpis.czasTrwaniaMs),
        wpis.migawka.isEmpty() ? QString() : QFileInfo(wpis.migawka).fileName(),
    };
    for (int k = 0; k < Kolumn; ++k) {
        auto* komorka = new QTableWidgetItem(teksty[k]);
        komorka->setToolTip(k == KMigawka ? wpis.migawka : k == KWynik ? wpis.wynik : teksty[k]);
        Lista->setItem(wiersz, k, komorka);
    }
}

void OknoDziennika::pokazOstatni() {
    // The last outcome stays readable here, whatever the status line says since.
    if (wpisy_.isEmpty()) {
        Ostatni->setText(QStringLiteral("Dziennik jest pusty."));
        return;
    }
    // The first of wpisy_ is the newest, since pages come newest first and appended entries are
    // put in front.
    const WpisDziennika& ostatni = wpisy_.first();
    Ostatni->setText(QStringLiteral("Ostatnio: %1, %2 – %3")
                         .arg(OpisOperacji(ostatni.rodzaj),
                              ostatni.czas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              WJednejLinii(ostatni.wynik)));
}

QString OknoDziennika::wybranaMigawka() const {
    const int w = Lista->currentRow();
    // currentRow() can still point at a row after the selection is cleared, so a row counts only
    // while something is selected.
    if (w < 0 || w >= wpisy_.size() || Lista->selectedItems().isEmpty())
        return QString();
    const QString migawka = wpisy_[w].migawka;
    // A snapshot whose file is no longer there, for example one removed from the history since,
    // counts as none, which disables both buttons.
    return !migawka.isEmpty() && QFileInfo::exists(migawka) ? migawka : QString();
}

void OknoDziennika::wybrano() {
    const bool jest = !wybranaMigawka().isEmpty();
    Otworz->setEnabled(jest);
    Porownaj->setEnabled(jest);
}

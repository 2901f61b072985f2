#include "names/EdytorNazw.h"

#include "names/EdycjaNazw.h"
#include "names/SiatkiNazw.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QValidator>

// Refuses a character that a names file cannot carry as it is typed or pasted. A name that
// already held such characters when the editor was opened on it (a name read from the central)
// can still be edited, as long as no further one comes in.
class WalidatorNazwy : public QValidator {
  public:
    using QValidator::QValidator;
    void dopuscNiedozwolone(int ile) { dopuszczone_ = ile; }
    State validate(QString& tekst, int&) const override {
        return LiczbaNiedozwolonychZnakow(tekst) > dopuszczone_ ? Invalid : Acceptable;
    }

  private:
    int dopuszczone_ = 0;
};

namespace {
constexpr QRgb KolorEdytora = 0xFFC080;
} // namespace

EdytorNazw::EdytorNazw(Konfiguracja& model, SiatkiNazw& siatki, QWidget* tlo)
    : QObject(tlo), model_(model), siatki_(siatki), tlo_(tlo) {
    Nazwa = new QLineEdit(tlo);
    Nazwa->setObjectName(QStringLiteral("Nazwa"));
    Nazwa->setAccessibleName(QStringLiteral("Nazwa"));
    Nazwa->setAlignment(Qt::AlignCenter);
    Nazwa->setFrame(false);
    QPalette paleta = Nazwa->palette();
    paleta.setColor(QPalette::Base, QColor(KolorEdytora));
    Nazwa->setPalette(paleta);
    walidator_ = new WalidatorNazwy(Nazwa);
    Nazwa->setValidator(walidator_);
    Nazwa->hide();
    Nazwa->installEventFilter(this);
    // The limit applies to what the user types or pastes; a longer name only shown (read from a
    // file) is cut once it is edited.
    connect(Nazwa, &QLineEdit::textEdited, this, [this] { przytnij(); });

    for (Siatka s : {Siatka::Strefy, Siatka::Grupy, Siatka::Alarmy}) {
        QTableWidget* g = siatki_.siatka(s);
        connect(g, &QTableWidget::cellClicked, this,
                [this, s](int w, int k) { kliknieto(s, w + 1, k); });
    }
    // The zone grid scrolls under the editor: it follows its cell while the cell is in view.
    connect(siatki_.GridNazwyStref->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (Nazwa->isVisible() && siatka() == Siatka::Strefy) umiesc();
    });
}

void EdytorNazw::kliknieto(Siatka s, int wiersz, int kolumna) {
    WybranyWiersz = wiersz;
    WybranaKolumna = kolumna;
    // A click on a cell that holds no name leaves the editor over its own cell, still taking
    // the keys.
    if (const std::optional<PolozenieKomorki> p = KomorkaEdytora(s, wiersz, kolumna))
        otworz(s, *p);
    else if (Nazwa->isVisible())
        Nazwa->setFocus();
}

void EdytorNazw::ukryj() {
    Nazwa->clear();
    Nazwa->hide();
}

void EdytorNazw::otworz(Siatka s, PolozenieKomorki p) {
    const std::optional<CelEdycji> cel = CelKomorki(s, p.wiersz, p.kolumna);
    QTableWidgetItem* komorka = siatki_.komorka(s, p.wiersz, p.kolumna);
    if (!cel || !komorka) return;
    EdytowanaSiatka = static_cast<int>(s);
    polozenie_ = p;
    cel_ = *cel;
    siatki_.ustawBiezaca(s, p);
    WybranyWiersz = p.wiersz;
    WybranaKolumna = p.kolumna;
    StaryTekst = komorka->text();
    walidator_->dopuscNiedozwolone(LiczbaNiedozwolonychZnakow(StaryTekst));
    QFont czcionka = siatki_.siatka(s)->font();
    czcionka.setBold(true);
    Nazwa->setFont(czcionka);
    Nazwa->setText(StaryTekst);
    umiesc();
    Nazwa->show();
    Nazwa->raise();
    Nazwa->setFocus();
}

void EdytorNazw::umiesc() {
    const QRect miejsce = siatki_.prostokat(siatka(), polozenie_, tlo_);
    // A cell scrolled out of view takes the unconfirmed name with it.
    if (miejsce.isEmpty()) {
        ukryj();
        return;
    }
    Nazwa->setGeometry(miejsce);
}

void EdytorNazw::przytnij() {
    if (Nazwa->text().size() <= NajdluzszaNazwa) return;
    Nazwa->setText(Nazwa->text().left(NajdluzszaNazwa));
    Nazwa->setCursorPosition(NajdluzszaNazwa);
}

void EdytorNazw::zatwierdz() {
    QTableWidgetItem* komorka = siatki_.komorka(siatka(), polozenie_.wiersz, polozenie_.kolumna);
    if (!komorka) return;
    const QString tekst = Nazwa->text();
    // Exact comparison: a change of case alone is a change to send.
    if (tekst != StaryTekst) {
        if (!ZapamietajNazwe(model_, cel_, tekst)) {
            // Not a substitute number: the cell keeps its number and the editor stays on it.
            otworz(siatka(), polozenie_);
            return;
        }
        // The cell shows the name as typed, spaces included, until the grids are next filled;
        // a number as it was stored.
        komorka->setText(cel_.pole == RodzajPolaNazwy::NumerZastepczy
                             ? QString::number(model_.NumeryZastepcze[cel_.indeks])
                             : tekst);
        komorka->setBackground(QColor(static_cast<QRgb>(KolorZmiany)));
    }
    przesun(Kierunek::Dol);
}

void EdytorNazw::przesun(Kierunek k) {
    otworz(siatka(), Ruch(siatka(), polozenie_, k));
}

bool EdytorNazw::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    if (obiekt != Nazwa || zdarzenie->type() != QEvent::KeyPress || EdytowanaSiatka == 0)
        return QObject::eventFilter(obiekt, zdarzenie);
    switch (static_cast<QKeyEvent*>(zdarzenie)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        zatwierdz();
        return true;
    case Qt::Key_Escape:
        ukryj();
        return true;
    case Qt::Key_Down:
        przesun(Kierunek::Dol);
        return true;
    case Qt::Key_Up:
        przesun(Kierunek::Gora);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In the group and alarm grids the arrows across move the caret.
        if (siatka() != Siatka::Strefy) return false;
        przesun(static_cast<QKeyEvent*>(zdarzenie)->key() == Qt::Key_Left ? Kierunek::Lewo
                                                                          : Kierunek::Prawo);
        return true;
    default:
        return false;
    }
}

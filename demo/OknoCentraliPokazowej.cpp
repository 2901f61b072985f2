/*
 * Builds the demo central's dialog and keeps it in step with CentralaPokazowa. The switches and
 * frame-number boxes write straight into the central, and the buttons call the functions handed in
 * through ZaleznosciOknaCentraliPokazowej. After each button press, and on every change signal
 * from the central, odswiez() rewrites the labels, switches and conversation list from the
 * central's state. MiejsceObok() is the pure placement rule, and pokazObok() applies it while the
 * window is hidden. Every widget gets an object name and stays a public member.
 */
#include "demo/OknoCentraliPokazowej.h"

#include "demo/CentralaPokazowa.h"
#include "model/Daty.h"

#include <QCheckBox>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Plain text so the shown state is never read as markup; its accessible name is set from its text
// in odswiez().
QLabel* etykieta(const QString& nazwa, QWidget* rodzic) {
    auto* l = new QLabel(rodzic);
    l->setObjectName(nazwa);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QCheckBox* przelacznik(const QString& napis, const QString& nazwa, QWidget* rodzic) {
    auto* p = new QCheckBox(napis, rodzic);
    p->setObjectName(nazwa);
    // The accessible name is the caption without its mnemonic marker, e.g. "M&ilczy" becomes
    // "Milczy".
    p->setAccessibleName(QString(napis).remove(QLatin1Char('&')));
    return p;
}

QPushButton* przycisk(const QString& napis, const QString& nazwa, QWidget* rodzic) {
    auto* p = new QPushButton(napis, rodzic);
    p->setObjectName(nazwa);
    p->setAccessibleName(QString(napis).remove(QLatin1Char('&')));
    // Without auto-default, a focused button does not become the one that Enter presses in the
    // dialog.
    p->setAutoDefault(false);
    return p;
}

QSpinBox* numerRamki(const QString& nazwa, const QString& opis, QWidget* rodzic) {
    auto* s = new QSpinBox(rodzic);
    s->setObjectName(nazwa);
    s->setAccessibleName(opis);
    // Frame numbers start at 1, matching the explanation in the faults box; the value 0 is kept
    // for "off" by the lambdas that pass these numbers on.
    s->setRange(1, 999);
    s->setValue(1);
    return s;
}

QString kiedy(const QDateTime& t) {
    // An invalid time, nothing having happened yet, shows as "nigdy".
    return t.isValid() ? DataPolska(t.date()) + QLatin1Char(' ') + CzasPolski(t.time())
                       : QStringLiteral("nigdy");
}
} // namespace

OknoCentraliPokazowej::OknoCentraliPokazowej(CentralaPokazowa& centrala,
                                             ZaleznosciOknaCentraliPokazowej z, QWidget* rodzic)
    : QDialog(rodzic), centrala_(centrala), z_(std::move(z)) {
    setObjectName(QStringLiteral("OknoCentraliPokazowej"));
    setWindowTitle(QStringLiteral("Centrala pokazowa"));
    resize(620, 640);

    Stan = etykieta(QStringLiteral("Stan"), this);
    QFont pogrubiona = Stan->font();
    pogrubiona.setBold(true);
    Stan->setFont(pogrubiona);
    Tryb = etykieta(QStringLiteral("Tryb"), this);
    Pamiec = etykieta(QStringLiteral("Pamiec"), this);

    auto* podpisRozmow = new QLabel(QStringLiteral("Ostatnie &rozmowy:"), this);
    Rozmowy = new QListWidget(this);
    Rozmowy->setObjectName(QStringLiteral("Rozmowy"));
    Rozmowy->setAccessibleName(QStringLiteral("Ostatnie rozmowy"));
    Rozmowy->setMinimumHeight(Rozmowy->fontMetrics().lineSpacing() * 6);
    // The buddy lets the label's mnemonic move focus to the list.
    podpisRozmow->setBuddy(Rozmowy);

    TrybDownloadingu = przelacznik(QStringLiteral("Tryb &Downloadingu (jak z klawiatury centrali)"),
                                   QStringLiteral("TrybDownloadingu"), this);
    BezOpoznien = przelacznik(QStringLiteral("&bez opóźnień (linia bez czasu 2400 bodów)"),
                              QStringLiteral("BezOpoznien"), this);

    auto* usterki = new QGroupBox(QStringLiteral("Usterki do ćwiczeń"), this);
    usterki->setObjectName(QStringLiteral("Usterki"));
    Milczy = przelacznik(QStringLiteral("M&ilczy"), QStringLiteral("Milczy"), usterki);
    Rozlacz = przelacznik(QStringLiteral("Roz&łączona linia (wyciągnięty kabel)"),
                          QStringLiteral("Rozlacz"), usterki);
    Odrzucaj =
        przelacznik(QStringLiteral("&Odrzuca ramkę nr"), QStringLiteral("Odrzucaj"), usterki);
    RamkaOdrzucana = numerRamki(QStringLiteral("RamkaOdrzucana"),
                                QStringLiteral("Numer odrzucanej ramki"), usterki);
    UszkodzonaOdpowiedz = przelacznik(QStringLiteral("U&szkodzona odpowiedź na ramkę nr"),
                                      QStringLiteral("UszkodzonaOdpowiedz"), usterki);
    UszkodzonaOdpowiedz->setToolTip(
        QStringLiteral("Potwierdzenie ramki przychodzi zniekształcone; w odczycie konfiguracji "
                       "zniekształcony jest rekord zrzutu o tym numerze"));
    RamkaZBledem = numerRamki(QStringLiteral("RamkaZBledem"),
                              QStringLiteral("Numer ramki z uszkodzoną odpowiedzią"), usterki);
    auto* objasnienie = new QLabel(
        QStringLiteral("Ramki liczone od 1 po każdym pytaniu o stan centrali; rekordy zrzutu "
                       "od 1."),
        usterki);
    objasnienie->setWordWrap(true);
    auto* ukladUsterek = new QGridLayout(usterki);
    ukladUsterek->addWidget(Milczy, 0, 0, 1, 2);
    ukladUsterek->addWidget(Rozlacz, 1, 0, 1, 2);
    ukladUsterek->addWidget(Odrzucaj, 2, 0);
    ukladUsterek->addWidget(RamkaOdrzucana, 2, 1);
    ukladUsterek->addWidget(UszkodzonaOdpowiedz, 3, 0);
    ukladUsterek->addWidget(RamkaZBledem, 3, 1);
    ukladUsterek->addWidget(objasnienie, 4, 0, 1, 2);
    ukladUsterek->setColumnStretch(0, 1);

    Uzyj = przycisk(QStringLiteral("&Używaj centrali pokazowej"), QStringLiteral("Uzyj"), this);
    Uzyj->setToolTip(QStringLiteral("Łączy program z centralą pokazową; pliki portu zostają bez "
                                    "zmian"));
    Przywroc = przycisk(QStringLiteral("Przywróć ustawienia &początkowe"),
                        QStringLiteral("Przywroc"), this);
    Zakoncz = przycisk(QStringLiteral("Zakończ po&kaz"), QStringLiteral("Zakoncz"), this);
    Zakoncz->setToolTip(QStringLiteral("Wraca do portu ustawionego w programie"));
    Zamknij = przycisk(QStringLiteral("Za&mknij"), QStringLiteral("Zamknij"), this);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(Uzyj);
    przyciski->addWidget(Zakoncz);
    przyciski->addStretch();
    przyciski->addWidget(Przywroc);
    przyciski->addWidget(Zamknij);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Stan);
    uklad->addWidget(Tryb);
    uklad->addWidget(Pamiec);
    uklad->addWidget(TrybDownloadingu);
    uklad->addWidget(BezOpoznien);
    uklad->addWidget(usterki);
    uklad->addWidget(podpisRozmow);
    uklad->addWidget(Rozmowy, 1);
    uklad->addLayout(przyciski);

    // The switches act on the demo central at once, as at its keypad or its cable: during a
    // transfer too, which is what the faults are for.
    connect(TrybDownloadingu, &QCheckBox::toggled, this,
            [this](bool w) { centrala_.ustawTrybPobierania(w); });
    connect(BezOpoznien, &QCheckBox::toggled, this,
            [this](bool w) { centrala_.ustawBezOpoznien(w); });
    connect(Milczy, &QCheckBox::toggled, this, [this](bool w) { centrala_.ustawMilczenie(w); });
    connect(Rozlacz, &QCheckBox::toggled, this, [this](bool w) { centrala_.ustawRozlaczenie(w); });
    // The check box and the spin box share this lambda, so the central always gets the current
    // pair: the number when checked, 0 when not. E.g. checked with 3 sends 3; unchecking sends 0,
    // whatever the box shows.
    const auto odrzucanie = [this] {
        centrala_.ustawOdrzucanaRamke(Odrzucaj->isChecked() ? RamkaOdrzucana->value() : 0);
    };
    connect(Odrzucaj, &QCheckBox::toggled, this, odrzucanie);
    connect(RamkaOdrzucana, qOverload<int>(&QSpinBox::valueChanged), this, odrzucanie);
    // Same pairing for the damaged answer: the frame number while checked, else 0.
    const auto uszkodzenie = [this] {
        centrala_.ustawUszkodzonaOdpowiedz(UszkodzonaOdpowiedz->isChecked() ? RamkaZBledem->value()
                                                                        : 0);
    };
    connect(UszkodzonaOdpowiedz, &QCheckBox::toggled, this, uszkodzenie);
    connect(RamkaZBledem, qOverload<int>(&QSpinBox::valueChanged), this, uszkodzenie);
    // Each command may be missing or refuse; refreshing afterwards shows the real outcome,
    // including which of Uzyj and Zakoncz is visible.
    connect(Uzyj, &QPushButton::clicked, this, [this] {
        if (z_.uzyj)
            z_.uzyj();
        odswiez();
    });
    connect(Zakoncz, &QPushButton::clicked, this, [this] {
        if (z_.zakoncz)
            z_.zakoncz();
        odswiez();
    });
    connect(Przywroc, &QPushButton::clicked, this, [this] {
        if (z_.przywroc)
            z_.przywroc();
        odswiez();
    });
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    connect(&centrala_, &CentralaPokazowa::zmiana, this, &OknoCentraliPokazowej::odswiez);
    // Fills the labels and switches before the first showing.
    odswiez();
}

QPoint OknoCentraliPokazowej::MiejsceObok(const QSize& rozmiar, const QRect& obok,
                                          const QRect& ekran) {
    constexpr int Odstep = 8;
    // A window larger than the screen is counted at the screen's size, so the clamp below always
    // has lo not above hi.
    const int w = std::min(rozmiar.width(), ekran.width());
    const int h = std::min(rozmiar.height(), ekran.height());
    // Top-aligned with obok but kept on screen; QRect's right() and bottom() are inclusive, hence
    // the +1. E.g. a screen with bottom 1079, h 640 and obok top 700 gives y = min(700, 1080 -
    // 640) = 440.
    const int y = std::clamp(obok.top(), ekran.top(), ekran.bottom() + 1 - h);
    // Right of obok if the window's right edge fits; e.g. obok right 999 and w 620 put x at 1008,
    // which fits when 1628 is within the screen's right + 1.
    if (obok.right() + 1 + Odstep + w <= ekran.right() + 1)
        return {obok.right() + 1 + Odstep, y};
    // Else left of obok, if it does not run past the screen's left edge.
    if (obok.left() - Odstep - w >= ekran.left())
        return {obok.left() - Odstep - w, y};
    // No room beside it: over its lower part, away from the status line at its top.
    return {ekran.right() + 1 - w, ekran.bottom() + 1 - h};
}

void OknoCentraliPokazowej::pokazObok(const QRect& obok, const QRect& ekran) {
    // Placed only while hidden: an already visible window keeps where it is and is just raised.
    if (!isVisible() && ekran.isValid()) {
        // Resized to its layout first, so size() below is the size it will show at.
        adjustSize();
        // The window manager's frame is not known before the first showing: room for a usual
        // one is kept.
        const QSize ramka = frameGeometry().size() == size() ? QSize(16, 40)
                                                             : frameGeometry().size() - size();
        // The framed size is what MiejsceObok fits, since move() places the frame's top-left
        // corner.
        move(MiejsceObok(size() + ramka, obok, ekran));
    }
    show();
    raise();
    activateWindow();
}

void OknoCentraliPokazowej::odswiez() {
    // A missing wUzyciu counts as not in use.
    const bool wUzyciu = z_.wUzyciu && z_.wUzyciu();
    Stan->setText(QStringLiteral("Centrala pokazowa nr %1: %2")
                      .arg(NumerCentraliPokazowej,
                           wUzyciu ? QStringLiteral("w użyciu (program rozmawia z nią)")
                                   : QStringLiteral("nie w użyciu (program używa portu "
                                                    "szeregowego)")));
    Tryb->setText(QStringLiteral("Centrala %1; linia: %2")
                      .arg(centrala_.trybPobierania() ? QStringLiteral("w trybie Downloadingu")
                                                      : QStringLiteral("poza trybem Downloadingu"),
                           centrala_.rozlaczona() ? QStringLiteral("rozłączona")
                           : centrala_.bezOpoznien()
                               ? QStringLiteral("bez opóźnień")
                               : QStringLiteral("2400 bodów, w czasie rzeczywistym")));
    Pamiec->setText(QStringLiteral("Ostatnie nadawanie konfiguracji: %1\nOstatnie nazwy do "
                                   "centrali: %2\nOstatnie nazwy do terminala: %3")
                        .arg(kiedy(centrala_.ostatnieNadawanie()), kiedy(centrala_.ostatnieNazwy()),
                             kiedy(centrala_.ostatnieNazwyTerminala())));
    for (QLabel* l : {Stan, Tryb, Pamiec})
        l->setAccessibleName(l->text());
    // Blocks toggled while the switches are set from the central, so setting them does not write
    // the same values back.
    const QSignalBlocker b1(TrybDownloadingu), b2(BezOpoznien), b3(Milczy), b4(Rozlacz);
    TrybDownloadingu->setChecked(centrala_.trybPobierania());
    BezOpoznien->setChecked(centrala_.bezOpoznien());
    Milczy->setChecked(centrala_.milczy());
    Rozlacz->setChecked(centrala_.rozlaczona());
    // Rebuilt only when the count or the first entry differs, so an unchanged list keeps its
    // selection and scroll position.
    if (Rozmowy->count() != centrala_.rozmowy().size() ||
        (Rozmowy->count() > 0 && Rozmowy->item(0)->text() != centrala_.rozmowy().first())) {
        Rozmowy->clear();
        Rozmowy->addItems(centrala_.rozmowy());
    }
    // Exactly one of the two commands shows: Uzyj while not in use, Zakoncz while in use.
    Uzyj->setVisible(!wUzyciu);
    Zakoncz->setVisible(wUzyciu);
}

/*
 * Implements the read-only number field and the spinner that steps it. The field never changes its
 * own number: a left click, Space or Enter emits kliknieto, and Up or Down emits krok, leaving the
 * owner to act. UpDown keeps a value clamped to its range and starts each step from zrodlo when
 * one is set. It emits zmiana only when a step really moves the number.
 */
#include "editor/PoleLiczbowe.h"

#include "editor/Napisy.h"
#include "editor/Przelacznik.h"
#include "model/Pozycje.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

int LiczbaZTekstu(const QString& tekst) {
    double liczba = 0;
    LiczbaWiodaca(tekst.toLatin1(), liczba);
    // The double is clamped to int's range before truncation, because converting a larger double
    // to int is undefined. A number too large for int yields 2147483647, and a fraction is cut
    // toward zero: 12.9 gives 12 and -3.7 gives -3.
    constexpr double Najmniejsza = std::numeric_limits<int>::min();
    constexpr double Najwieksza = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(liczba, Najmniejsza, Najwieksza)));
}

PoleLiczbowe::PoleLiczbowe(const QString& nazwa, const QString& opis, int minimum, int maksimum,
                           QWidget* rodzic)
    : QLabel(rodzic), minimum_(minimum), maksimum_(maksimum) {
    setObjectName(nazwa);
    // Read out by its number, which changes; what the number is goes into the description.
    setAccessibleDescription(opis);
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    CzytelnyGdyWylaczony(this);
}

void PoleLiczbowe::mousePressEvent(QMouseEvent* zdarzenie) {
    // Other mouse buttons are dropped without reaching QLabel.
    if (zdarzenie->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        emit kliknieto();
    }
}

void PoleLiczbowe::keyPressEvent(QKeyEvent* zdarzenie) {
    switch (zdarzenie->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit kliknieto();
        break;
    case Qt::Key_Up:
        emit krok(1);
        break;
    case Qt::Key_Down:
        emit krok(-1);
        break;
    default:
        // Other keys go on to QLabel's default handling.
        QLabel::keyPressEvent(zdarzenie);
    }
}

void PoleLiczbowe::paintEvent(QPaintEvent* zdarzenie) {
    QLabel::paintEvent(zdarzenie);
    if (!hasFocus())
        return;
    QPainter p(this);
    // The ring is inset by the frame width so the box frame stays visible around it.
    RysujObwodke(p, rect().adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth()),
                 SzerokoscZnacznikaFokusu, KolorZnacznikaFokusu);
}

UpDown::UpDown(const QString& nazwa, const QString& opis, QWidget* rodzic) : QWidget(rodzic) {
    setObjectName(nazwa);
    wGore = new QToolButton(this);
    wDol = new QToolButton(this);
    wGore->setObjectName(nazwa + QStringLiteral("_wGore"));
    wDol->setObjectName(nazwa + QStringLiteral("_wDol"));
    wGore->setArrowType(Qt::UpArrow);
    wDol->setArrowType(Qt::DownArrow);
    ustawOpis(opis);
    for (QToolButton* b : {wGore, wDol}) {
        // Holding a button repeats clicked, and so repeats the step.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::TabFocus);
    }
    connect(wGore, &QToolButton::clicked, this, [this] { krok(1); });
    connect(wDol, &QToolButton::clicked, this, [this] { krok(-1); });
}

void UpDown::ustawOpis(const QString& opis) {
    setAccessibleName(opis);
    wGore->setAccessibleName(opis + QStringLiteral(" w górę"));
    wDol->setAccessibleName(opis + QStringLiteral(" w dół"));
    wGore->setToolTip(wGore->accessibleName());
    wDol->setToolTip(wDol->accessibleName());
}

void UpDown::ustawZakres(int minimum, int maksimum) {
    minimum_ = minimum;
    // An inverted range collapses to its minimum: ustawZakres(5, 2) leaves 5..5.
    maksimum_ = std::max(minimum, maksimum);
    wartosc_ = std::clamp(wartosc_, minimum_, maksimum_);
}

void UpDown::ustawWartosc(int wartosc) {
    wartosc_ = std::clamp(wartosc, minimum_, maksimum_);
}

void UpDown::krok(int kierunek) {
    const int od = zrodlo ? zrodlo() : wartosc_;
    // From a number outside the range (one loaded from a file) a step lands on the nearer end.
    const long long cel = static_cast<long long>(od) + kierunek;
    wartosc_ = static_cast<int>(std::clamp<long long>(cel, minimum_, maksimum_));
    if (wartosc_ != od)
        emit zmiana(wartosc_);
}

void UpDown::keyPressEvent(QKeyEvent* zdarzenie) {
    if (zdarzenie->key() == Qt::Key_Up)
        krok(1);
    else if (zdarzenie->key() == Qt::Key_Down)
        krok(-1);
    else
        QWidget::keyPressEvent(zdarzenie);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int polowa = height() / 2;
    wGore->setGeometry(0, 0, width(), polowa);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    wDol->setGeometry(0, polowa, width(), height() - polowa);
}

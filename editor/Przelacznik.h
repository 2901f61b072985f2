#pragma once
// A configuration bit on screen: a small bordered cell, filled with its colour when the bit is set
// and transparent (the panel shows through) when it is clear. A click or the space bar toggles it;
// the owner then rebuilds the whole byte from the states of its row.

#include <QAbstractButton>
#include <QColor>
#include <QStringList>
#include <array>

class QPainter;

// The mark of the keyboard focus on the editor's own controls (switches, zone cells, numeric
// fields): a solid ring two pixels wide just inside the control's border, in a dark blue that
// stands out at least 3:1 from every panel and fill colour of the editor (grey, white, green,
// cyan, orange), so that even a zone cell of nine pixels shows plainly which one has the focus.
extern const QColor KolorZnacznikaFokusu;
constexpr int SzerokoscZnacznikaFokusu = 2;

// A frame of the given width drawn inside the rectangle.
void RysujObwodke(QPainter& p, const QRect& r, int grubosc, const QColor& kolor);

class Przelacznik : public QAbstractButton {
    Q_OBJECT
public:
    Przelacznik(const QColor& kolorWlaczony, QWidget* rodzic);

    static const QColor Zielony; // bit switches
    static const QColor Bialy;   // zone-map cells

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;

private:
    QColor kolor_;
};

// One row of switches of a panel: switch k at x0 + 480·k, y, 375 x 195 twips, named
// "<nazwa>(k)" and announced as "<podpis> <kolumna k>".
template <std::size_t N>
std::array<Przelacznik*, N> RzadPrzelacznikow(QWidget* panel, const QString& nazwa,
                                              const QString& podpis, const QStringList& kolumny,
                                              int x0, int y);

// The same for a single switch at its own place.
Przelacznik* NowyPrzelacznik(QWidget* panel, const QString& nazwa, const QString& opis, int x,
                             int y);

template <std::size_t N>
std::array<Przelacznik*, N> RzadPrzelacznikow(QWidget* panel, const QString& nazwa,
                                              const QString& podpis, const QStringList& kolumny,
                                              int x0, int y) {
    constexpr int Odstep = 480;
    std::array<Przelacznik*, N> rzad{};
    for (std::size_t k = 0; k < N; ++k)
        rzad[k] = NowyPrzelacznik(panel, QStringLiteral("%1(%2)").arg(nazwa).arg(k),
                                  podpis + QLatin1Char(' ') + kolumny.value(int(k)),
                                  x0 + Odstep * int(k), y);
    return rzad;
}

// Switch states of a row, as many as the row has (the rest off).
template <std::size_t N> std::array<bool, 8> StanyRzedu(const std::array<Przelacznik*, N>& rzad) {
    static_assert(N <= 8, "a row stands for one byte");
    std::array<bool, 8> stany{};
    for (std::size_t k = 0; k < N; ++k)
        stany[k] = rzad[k]->isChecked();
    return stany;
}

template <std::size_t N>
void UstawRzad(const std::array<Przelacznik*, N>& rzad, const std::array<bool, 8>& stany) {
    static_assert(N <= 8, "a row stands for one byte");
    for (std::size_t k = 0; k < N; ++k)
        rzad[k]->setChecked(stany[k]);
}

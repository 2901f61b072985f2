#pragma once
// The editor's numbers: read-only fields that a spinner steps, and the up-down control itself.

#include <QLabel>
#include <QWidget>
#include <functional>

class QToolButton;

// The number of a field's or a text's beginning, as the editor reads it: the leading decimal
// number, 0 when the text does not begin with one.
int LiczbaZTekstu(const QString& tekst);

// A read-only number field. It cannot be typed into: a click (or Space or Enter when it has the
// focus) asks for the spinner; Up and Down step it once the spinner serves it.
class PoleLiczbowe : public QLabel {
    Q_OBJECT
  public:
    PoleLiczbowe(const QString& nazwa, const QString& opis, int minimum, int maksimum,
                 QWidget* rodzic);

    int liczba() const { return LiczbaZTekstu(text()); }
    void ustawLiczbe(int liczba) { setText(QString::number(liczba)); }

    // The range the spinner gets when it is attached to this field.
    int minimum() const { return minimum_; }
    int maksimum() const { return maksimum_; }

  signals:
    void kliknieto();
    void krok(int kierunek);

  protected:
    void mousePressEvent(QMouseEvent* zdarzenie) override;
    void keyPressEvent(QKeyEvent* zdarzenie) override;
    void paintEvent(QPaintEvent* zdarzenie) override;

  private:
    int minimum_;
    int maksimum_;
};

// An up-down control: two arrow buttons that step a number within a minimum and a maximum, with
// no wrap-around. Each step starts from the number the control is bound to (zrodlo), so a field
// rewritten in between is stepped from what it shows; a step that cannot move reports nothing.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    UpDown(const QString& nazwa, const QString& opis, QWidget* rodzic);

    // What the control steps, for screen readers and the buttons' tooltips.
    void ustawOpis(const QString& opis);
    void ustawZakres(int minimum, int maksimum);
    int minimum() const { return minimum_; }
    int maksimum() const { return maksimum_; }
    void ustawWartosc(int wartosc);
    int wartosc() const { return wartosc_; }
    void krok(int kierunek);

    std::function<int()> zrodlo;
    QToolButton* wGore = nullptr;
    QToolButton* wDol = nullptr;

  signals:
    void zmiana(int wartosc);

  protected:
    void keyPressEvent(QKeyEvent* zdarzenie) override;
    void resizeEvent(QResizeEvent* zdarzenie) override;

  private:
    int minimum_ = 0;
    int maksimum_ = 10;
    int wartosc_ = 0;
};

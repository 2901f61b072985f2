#pragma once
#include <QMdiSubWindow>
#include <array>

class QLabel;
class QFrame;
class QPushButton;
class Dialogi;
class Lacze;
struct Konfiguracja;

// The configuration editor: six panels of fields and switches over the model, the status line
// and percent display of the link, and the buttons that start transfers, files and the report.
class FKonfiguracja : public QMdiSubWindow {
    Q_OBJECT
public:
    FKonfiguracja(Konfiguracja& model, Lacze& lacze, Dialogi& dialogi, QString katalogProgramu,
                  QWidget* rodzic = nullptr);

    QWidget* tlo() const { return tlo_; }

    QLabel* LTyt = nullptr;  // status line of the link and the transfers
    QLabel* LProc = nullptr; // percent display of the transfers
    std::array<QFrame*, 6> SSPanel{};
    QPushButton* ComOdczKonfig = nullptr;   // "&Odczyt"
    QPushButton* ComWysKonfig = nullptr;    // "&Nadaj"
    QPushButton* ComWydruk = nullptr;       // "Wy&druk"
    QPushButton* ZapisUstawien = nullptr;   // "Za&pisz"
    QPushButton* ComUstInne = nullptr;      // " Ustawienia &Inne"
    QPushButton* ComUstFabryczne = nullptr; // " Ustawienia &Fabryczne"
    QPushButton* ComZamknij = nullptr;      // "Za&mknij"

    void PokazStan(const QString& tekst);
    void PokazProcent(const QString& tekst);

private:
    QPushButton* przycisk(const char* nazwa, const QString& napis, int x, int y, int szer, int wys);
    QWidget* tlo_;
    Konfiguracja& model_;
    Lacze& lacze_;
    Dialogi& dialogi_;
    QString katalog_;
};

#pragma once
// "Port szeregowy": the serial devices of this computer, the port numbers that lead to them, and
// the port the program uses. The user gives a device a number and makes it the port in use; the
// device map and the port file are written in their formats and the line is opened anew, with no
// restart. For the selected device the window tells what it can without opening it; "Sprawdź"
// opens it for a moment and says whether it can be used, and if not, why. A device the system
// does not list (a pseudo-terminal) can be typed in by its path.

#include "network/SprawdzenieAdresu.h"
#include "ports/DiagnozaPortu.h"
#include "ports/UrzadzeniaSzeregowe.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Dialogi;

// What the window works with; a test puts its own devices and diagnosis in.
struct ZaleznosciOknaPortow {
    QString katalogProgramu;
    // The number in use (the link's); the port file is read when none is given.
    std::function<int()> numerWUzyciu;
    std::function<QList<OpisPortuSystemu>()> portySystemu = PortySystemu;
    std::function<QMap<QString, QString>()> staleNazwy = [] { return StaleNazwyUrzadzen(); };
    std::function<DiagnozaPortu(const QString&)> zbadaj = [](const QString& u) {
        return ZbadajPort(u, SrodowiskoTegoProgramu());
    };
    // A network address: connects for a moment and says how it went (run off the window's
    // thread).
    std::function<QStringList(const QString&)> zbadajAdres = SprawdzAdres;
    // The device the program holds open now, empty when none: it is not opened a second time to
    // be looked at (the program holds it exclusively).
    std::function<QString()> otwarte;
    // Opens the line anew on the number; false when that cannot be done now (a transfer).
    // Opens the line on the number: queued behind whatever runs; the program calls
    // poPolaczeniu() once it is open (or has failed to open). False when it is refused.
    std::function<bool(int)> polacz;
    int odswiezanieMs = 3000; // the list follows devices plugged in or out
};

class OknoPortow : public QDialog {
    Q_OBJECT
public:
    using Zaleznosci = ZaleznosciOknaPortow;

    OknoPortow(Zaleznosci z, Dialogi& dialogi, QWidget* rodzic = nullptr);

    // Reads the system's devices, the map and the port file again; the selection stays.
    void odswiez();
    // A device is chosen: the window's own condition for "Przypisz i używaj". Whether the button
    // is on is decided by the program's controls, which combine it with the line's state; the
    // window tells them when it may have changed.
    bool jestWybrane() const { return wybrane() != nullptr; }
    // From now on the program's controls alone switch "Przypisz i używaj" (left to itself, the
    // window switches it by the choice).
    void przypiszSterowanyZZewnatrz() { przypiszZZewnatrz_ = true; }
    // Gives the selected device the number of Numer and makes it the port in use.
    void przypisz();
    // Opens the selected device for a moment and says whether it can be used.
    void sprawdz();
    // The line asked for by przypisz() is open (or failed to open): the window shows it.
    void poPolaczeniu();
    // Lists the device whose path is typed in Sciezka and selects it.
    void dodaj();

    const QList<UrzadzenieNaLiscie>& urzadzenia() const { return lista_; }

    QLabel* PortWUzyciu = nullptr;
    QTableWidget* ListaUrzadzen = nullptr;
    QTableWidget* NumeryPortow = nullptr;
    QSpinBox* Numer = nullptr;
    QLineEdit* Sciezka = nullptr;
    QPushButton* Dodaj = nullptr;
    QPushButton* Przypisz = nullptr;
    QPushButton* Sprawdz = nullptr;
    QPushButton* Odswiez = nullptr;
    QPushButton* Zamknij = nullptr;
    QLabel* Stan = nullptr;

signals:
    void wyborZmieniony();

protected:
    void showEvent(QShowEvent* zdarzenie) override;
    void hideEvent(QHideEvent* zdarzenie) override;

private:
    bool przypiszZZewnatrz_ = false;
    int numerWUzyciu() const;
    const UrzadzenieNaLiscie* wybrane() const;
    void wybrano();
    void pokazStan(const QString& tekst, const QString& urzadzenie = QString());
    QString naglowek(int numer, const QMap<int, QString>& mapa) const;

    Zaleznosci z_;
    Dialogi& dialogi_;
    QList<UrzadzenieNaLiscie> lista_;
    QStringList wpisane_; // paths typed in, listed while the window lives
    QString stanDotyczy_; // the device the status text is about; empty when about none
    QTimer odswiezanie_;
    bool czekaNaPolaczenie_ = false;
    bool trwaSprawdzanie_ = false;
};

#pragma once
// Start-up and shutdown of the configurator, and the objects that live for the whole run.

#include "link/Lacze.h"
#include "model/Model.h"
#include "shell/FStart.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Dialogi;
class FKonfiguracja;
class KwrNazwy;
class KWR;
class Zegar;
class PortSzeregowy;
class Sterowanie;

// What start-up takes from outside the program: the real machine, or a test's stand-ins.
struct Srodowisko {
    QString KatalogProgramu; // the executable's directory, no trailing separator
    Dialogi* dialogi = nullptr;
    Zegar* zegar = nullptr;
    std::function<std::unique_ptr<PortSzeregowy>()> nowyPort;
    // Prepares the default printer for the report (Courier New CE, 10 pt); false without one.
    std::function<bool()> przygotujDrukarke;
    // Plays a WAV file without waiting for it; a file that cannot be played is not reported.
    std::function<void(const QString&)> grajDzwiek;
    // Ends the process at once.
    std::function<void()> zakonczProces;
    // Told which window the dialogs belong to: the splash while it is up, so that no question of
    // start-up opens hidden behind it, then the main window.
    std::function<void(QWidget*)> oknoDialogow;
};

// The real machine: the system clock, the serial port, the default printer, the sound device.
Srodowisko SrodowiskoSystemowe(const QString& katalogProgramu, Dialogi& dialogi, Zegar& zegar);

class Aplikacja : public QObject {
    Q_OBJECT
public:
    explicit Aplikacja(Srodowisko srodowisko);
    ~Aplikacja() override;

    // Start-up, in its fixed order: splash, sound, printer, the port and the central, the
    // settings and names files, the editor.
    void Main();
    // Closes the port if it is open and ends the process at once; nothing is saved.
    void Zakoncz();
    // Asks for the serial port number until the answer is not empty and stores its first
    // character in the port file.
    void PodajNumerPortu();
    // Shows the model as a whole after it was replaced (read from the central): the special
    // modules, the editor's fields and switches, the names grids with the change flags kept.
    void PokazModel();

    Konfiguracja model;
    QString sciezkaDzwieku;
    QString StartTekstu, KoniecTekstu; // frame start and end of the terminal (codes 2 and 3)

    PortyZegary* portyZegary() const { return portyZegary_.get(); }
    Lacze* lacze() const { return lacze_.get(); }
    KWR* kwr() const { return kwr_.get(); }
    FKonfiguracja* fKonfiguracja() const { return fKonfiguracja_; }
    KwrNazwy* kwrNazwy() const { return kwrNazwy_; }
    FStart* fStart() const { return fStart_; }
    const Srodowisko& srodowisko() const { return srodowisko_; }
    Sterowanie* sterowanie() const { return sterowanie_.get(); }

private:
    void utworzOkna();
    void polaczMenu();
    Srodowisko srodowisko_;
    std::unique_ptr<PortyZegary> portyZegary_;
    std::unique_ptr<Lacze> lacze_;
    std::unique_ptr<KWR> kwr_;
    QPointer<FStart> fStart_;
    FKonfiguracja* fKonfiguracja_ = nullptr;
    KwrNazwy* kwrNazwy_ = nullptr;
    std::unique_ptr<Sterowanie> sterowanie_;
};

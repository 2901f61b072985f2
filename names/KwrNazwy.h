#pragma once
#include "terminal/NadajDoTerminala.h"
#include "transfer/NadajNazwy.h"

#include <QMdiSubWindow>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class Dialogi;
class EdytorNazw;
class Silnik;
class WidokNazw;
class PanelOpcjiTerminala;
class SiatkiNazw;
struct Konfiguracja;

// The names window: zone, line, group and alarm-type names with their substitute numbers, the
// names files and the transfers of names to the central and to the terminal.
class KwrNazwy : public QMdiSubWindow {
    Q_OBJECT
  public:
    KwrNazwy(Konfiguracja& model, Silnik& silnik, Dialogi& dialogi, QString katalogProgramu,
             QWidget* rodzic = nullptr);
    ~KwrNazwy() override;

    QWidget* tlo() const { return tlo_; }
    QProgressBar* G1 = nullptr;
    QLabel* Label1 = nullptr; // "Proszę czekać", seen while the zone grid is hidden
    QTableWidget* GridNazwyStref = nullptr;
    QTableWidget* GridNazwGrup = nullptr;
    QTableWidget* GridAlarmow = nullptr;
    QLineEdit* Nazwa = nullptr;
    QToolButton* Odczyt = nullptr;
    QToolButton* Zapisz = nullptr;
    QToolButton* Zatrrzymaj = nullptr;
    QToolButton* Wyjdz = nullptr;
    QPushButton* NadajStrefy = nullptr;      // names and substitute numbers to the central
    QPushButton* NadajDoTerminala = nullptr; // shows the terminal options panel
    // The terminal options at 6480,3510 over the grids, hidden until "&TRM".
    PanelOpcjiTerminala* OpcjeTerminala = nullptr;

    SiatkiNazw& siatki() const { return *siatki_; }
    EdytorNazw& edytor() const { return *edytor_; }

    // Centred across the main window's working area, 100 twips from the top.
    void wysrodkuj();

    // Fills the three grids from the model and sets every change flag from the change-flag text
    // (one "A" or "Z" per name, in names-file order), then colours them.
    void WypelnijSiatkiNazw(const QString& znacznikiZmian);
    // The same with the change flags kept as they are (after a read from the central).
    void WypelnijSiatkiZModelu();
    // Recolours the name cells from the change flags; the texts stay.
    void OdswiezSiatkiNazw();

    // Reads a names file into the model and fills the grids. A file that cannot be read or ends
    // among the zone or group records changes nothing: every name, number and flag, the names
    // file's path and its change-flag text stay as they were, the grids show them again and the
    // user is told; false then. A file that is not there at all is passed over without a word
    // unless brakPliku asks for it to be reported: the default names file may be missing at
    // start-up, a file the user chose may not.
    enum class BrakPliku { Cicho, Zglos };
    bool WczytajPlikNazw(const QString& sciezka, BrakPliku brakPliku = BrakPliku::Cicho);
    // The names file the user chooses: written from the model, or read into it.
    void ZapiszNazwy();
    void OdczytajNazwy();

    // The two transfers of names, as "&KWR" and "&START" of the terminal options start them: the
    // window's side before the engine runs them (the button red, the files' buttons off, the
    // terminal options taken and hidden) and after (everything back, the grids recoloured).
    void poczatekNazw();
    void koniecNazw(const WynikNazw& w);
    WyborTerminala poczatekTerminala();
    void koniecTerminala();
    // Where the engine shows a names run's caption and bar: this window.
    WidokNazw& widok() const { return *widok_; }

  signals:
    // The names are what a names file holds: one was read whole or written.
    void nazwyWPliku();

private:
    void Odczyt_Click();
    void Zapisz_Click();
    void Zatrrzymaj_Click();
    void Wyjdz_Click();
    void NadajDoTerminala_Click();
    // The names files stay as they are while names go out.
    void przyciskiPlikow(bool wlaczone);
    QToolButton* przyciskObrazkowy(const char* nazwa, const QString& podpowiedz, const QIcon& ikona,
                                   int x, int y, int szer, int wys);
    QPushButton* przycisk(const char* nazwa, const QString& napis, const QString& podpowiedz, int x,
                          int y, int szer, int wys);

    QWidget* tlo_;
    Konfiguracja& model_;
    Silnik& silnik_;
    std::unique_ptr<WidokNazw> widok_;
    Dialogi& dialogi_;
    QString katalog_;
    std::unique_ptr<SiatkiNazw> siatki_;
    EdytorNazw* edytor_ = nullptr;
};

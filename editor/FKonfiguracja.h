#pragma once
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QFrame;
class QPushButton;
class Dialogi;
class Drukarka;
class Silnik;
class PanelOgolny;
class PanelModulow;
class PanelKodow;
class PanelWyjsc;
class PanelZdarzen;
class PanelStref;
struct Konfiguracja;
struct PolaEdytora;

// The configuration editor: six panels of fields and switches over the model, the status line
// and percent display of the link, and the buttons that start transfers, files and the report.
// Every edit writes the model at once; there is no apply or cancel.
class FKonfiguracja : public QMdiSubWindow {
    Q_OBJECT
  public:
    FKonfiguracja(Konfiguracja& model, Silnik& silnik, Dialogi& dialogi, QString katalogProgramu,
                  QWidget* rodzic = nullptr);
    ~FKonfiguracja() override;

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

    // The panels, SSPanel(0..5) in that order.
    PanelOgolny* Ogolne = nullptr;
    PanelModulow* Moduly = nullptr;
    PanelKodow* Kody = nullptr;
    PanelWyjsc* Wyjscia = nullptr;
    PanelZdarzen* Zdarzenia = nullptr;
    PanelStref* MapaStref = nullptr;

    void PokazStan(const QString& tekst);
    // The percent display shows a new text at once, then at most one every
    // OdstepProcentuMs: a download changes it twenty times a second, and each is a repaint.
    // The last text is never lost: it shows when the interval ends, or at PokazProcentTeraz().
    void PokazProcent(const QString& tekst);
    void PokazProcentTeraz();
    static constexpr int OdstepProcentuMs = 200;

    // Shows the whole model after it was replaced: general parameters, outputs 1..3 and the
    // special modules; the group goes back to 1 and the selected zone to 0.
    void UstawieniaDoEdytora();
    // Shows general parameter 1..13, or with 14 output definition wyjscie (1..3).
    void PokazParametr(int numer, quint8 wartosc, int wyjscie = 0);
    // Mode 1 marks the selected zone as a module of the current kind, 0 unmarks it, 3 only
    // rebuilds the module lists and labels.
    void ModulySpecjalne(int tryb);
    // The shared spinner serves no field any more and is hidden.
    void OdlaczUpDown();
    // Lays the zone map out for the zones 0..liczba.
    void KontrolkiStref(int liczba);
    // Puts the group number in 1..16 and shows that group's members on the zone map.
    void TNrGr_Change();
    // The line definitions of the selected zone on their switches.
    void PokazDefinicjeLinii();

    // " Ustawienia &Fabryczne" and " Ustawienia &Inne".
    void UstawieniaFabryczne();
    void UstawieniaInne();
    // The settings file at the path into the editor, as " Ustawienia &Inne" loads the one the user
    // picks (also a snapshot from the history); the caller holds the poll off.
    void WczytajUstawieniaInne(const QString& sciezka);

    // "Za&pisz": the spinner detached and the poll held off while the user picks a file.
    void ZapisUstawien_Click();
    // Asks for a file and writes the model to it as a settings file, then the names file
    // nazwystref_32.naz beside the program's settings. A file that cannot be written is reported
    // and the file that was there before stays whole.
    void ZapisAktualnychUstawien();

    // "Wy&druk": the report of the whole configuration on the printer and in a text file the
    // user names. The file is written whole at the end; one that cannot be written is reported
    // and the file that was there before stays whole. A printout that fails (no printer, a line
    // refused, a document that cannot be finished) is reported with the place of the file.
    void ComWydruk_Click();
    // One report line: on the printer, then into the report file. A line the printer refuses
    // still reaches the file. Outside a report it does nothing.
    void Drukuj(const QString& Wiersz);
    // The numeric fields' texts as they stand, which the report quotes.
    PolaEdytora polaEdytora() const;
    // Where the report is printed: the system's default printer unless a test puts its own in.
    // The function may give none; the report then goes to the file only, a failed printout.
    void ustawDrukarke(std::function<std::unique_ptr<Drukarka>()> nowa) {
        nowaDrukarka_ = std::move(nowa);
    }

    // The screen's size in pixels, as activation sees it; tests put their own screen in.
    void ustawRozmiarEkranu(std::function<QSize()> rozmiar) { rozmiarEkranu_ = std::move(rozmiar); }

  signals:
    // The model's configuration is what a settings file holds: one was read whole or written.
    void ustawieniaWPliku();
    // The names file beside the settings was written with them.
    void nazwyWPliku();
    // The report ended: its outcome and its file, for where the last outcome stays in view.
    void wydrukZakonczony(const QString& tekst, bool niepowodzenie);

  protected:
    void showEvent(QShowEvent* zdarzenie) override;
    void hideEvent(QHideEvent* zdarzenie) override;

  private:
    QPushButton* przycisk(const char* nazwa, const QString& napis, int x, int y, int szer, int wys);
    void aktywacja();
    void ostrzezONadmiarzeModulow();
    QWidget* tlo_;
    Konfiguracja& model_;
    Silnik& silnik_;
    Dialogi& dialogi_;
    QString katalog_;
    std::function<QSize()> rozmiarEkranu_;
    std::function<std::unique_ptr<Drukarka>()> nowaDrukarka_;
    std::unique_ptr<Drukarka> drukarka_; // the report's printer while a report runs
    QStringList wydruk_;                 // the report's lines so far, for its file
    bool wydrukTrwa_ = false;
    bool wierszOdrzucony_ = false; // the printer refused a line of the running report
    QString procent_;       // the percent display's latest text, shown or waiting its turn
    QTimer odstepProcentu_; // runs while a new percent text waits its turn
    QPointer<QMdiArea> obszar_;
    bool aktywne_ = false; // activation has run and the editor has stayed the active child since
};

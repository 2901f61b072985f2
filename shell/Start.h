#pragma once
// Start-up and shutdown of the configurator, and the objects that live for the whole run.

#include "journal/Dziennik.h"
#include "history/Historia.h"
#include "link/Silnik.h"
#include "model/Model.h"
#include "compare/Porownanie.h"
#include "shell/FStart.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class Dialogi;
struct WynikRozmowy;
class FKonfiguracja;
class KwrNazwy;
class KWR;
class Zegar;
class PortSzeregowy;
class Sterowanie;
struct ZaleznosciOknaPortow;
class OknoPortow;
class OknoPorownania;
class OknoDziennika;
class OknoMonitora;

// Told at start-up without a printer: the program's sentence, and on a line of its own where the
// report still goes without one.
inline const QString KomunikatRaportuBezDrukarki =
    QStringLiteral("Raport konfiguracji można zapisać do pliku PDF: menu Narzędzia, "
                   "\u201eRaport do pliku PDF…\u201d.");
inline const QString KomunikatBrakuDrukarki =
    QStringLiteral("Program wymaga drukarki.\r\n") + KomunikatRaportuBezDrukarki;
// Told when no central answers on the port: the program's words, and on a line of their own the
// way to try the program with no central at hand (not while the demo central is in use).
inline const QString KomunikatBrakuUrzadzenia = QStringLiteral("Brak urządzenia");
inline const QString KomunikatBrakuUrzadzeniaZPokazem =
    KomunikatBrakuUrzadzenia +
    QStringLiteral("\r\nBez centrali pod ręką program można wypróbować na centrali pokazowej: "
                   "menu Narzędzia, \u201eCentrala pokazowa…\u201d.");
class CentralaPokazowa;
class OknoCentraliPokazowej;
class ObiektyProgramu;


// What start-up takes from outside the program: the real machine, or a test's stand-ins.
struct Srodowisko {
    // Base of every data path, read and written; no trailing separator. The folder of the
    // program's data (the executable's own in the build folder) when the user may write there,
    // otherwise the user's data folder.
    QString KatalogProgramu;
    // What the program ships (muzyka/, rysunki/): the same folder in the build folder, the
    // installed share/diz256 otherwise (install/Katalogi.h). Empty: KatalogProgramu.
    QString KatalogDanych;
    const QString& katalogDanych() const {
        return KatalogDanych.isEmpty() ? KatalogProgramu : KatalogDanych;
    }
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
    // Why the device of a port that did not open stays closed, in words for the user; nothing when
    // the cause is not known (then only the usual messages are shown).
    std::function<std::optional<QString>(const QString& urzadzenie)> przyczynaBrakuPortu;
    // Whether a device path is there (a stat): the closed port's device is looked for with it
    // every few seconds. Not set: a closed port stays closed until the user opens it anew.
    std::function<bool(const QString& urzadzenie)> urzadzenieIstnieje;
    // Lets a test put its own device list and diagnosis into the port window.
    std::function<void(ZaleznosciOknaPortow&)> portyOknaPortow;
    // The poll every second; a test turns it off and polls when it chooses (Silnik::pytajTeraz).
    bool pytanieCoSekunde = true;
    // Start straight onto the demo central (--centrala-pokazowa): no port question, no port file
    // read or written.
    bool centralaPokazowa = false;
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
    // "&Koniec Programu" or the main window closed. Ends at once when nothing would be lost;
    // otherwise asks first: during a transfer without holding it up (the central would be left
    // half-configured, and the journal is told), with changes not saved to a file modally.
    void Zakoncz();
    // Closes the port if it is open and ends the process at once; nothing is saved.
    void ZakonczTeraz();
    // The editor or the names hold what no settings or names file holds: changes since the last
    // file was read or written (the names' send flags aside).
    bool NiezapisaneZmiany() const;
    // The model as it stands is what the files hold: after start-up's files and every read or
    // write of a settings or names file.
    void ustawieniaWPliku();
    void nazwyWPliku();
    // Asks for the serial port number until the answer is not empty and stores its first
    // character in the port file.
    void PodajNumerPortu();
    // Shows the model as a whole after it was replaced (read from the central): the special
    // modules, the editor's fields and switches, the names grids with the change flags kept.
    void PokazModel();
    // The port window of the tools menu; made when first asked for.
    void PokazOknoPortow();
    // The first start-up step that needs the line has ended and the windows are up: the first
    // poll is queued, and the poll and the reconnection run from now on.
    bool uruchomiona() const { return uruchomiona_; }
    // Opens the line anew on port n, as start-up does: the central identified, "Brak urządzenia"
    // when it is silent, the cause when the port does not open, then the first poll. False when a
    // transfer holds the line (nothing is done then); true also when it waits for a poll.
    bool PolaczPonownie(int numer);

    // The tools beyond the central's own settings: the editor against a settings file (and the
    // names file of the same name beside it), the journal of the transfers, the comparison window.
    void PorownajZPlikiem();
    void PokazDziennik();
    // The line monitor: every frame on the port this program uses, live while it is open.
    void PokazPodgladLacza();
    void PokazPorownanie(const QString& naglowek, const WynikPorownania& wynik);
    // A snapshot of the history into the editor (as " Ustawienia &Inne" loads a file), or set
    // against it. Refused while a transfer holds the model.
    void OtworzMigawke(const QString& sciezkaUstawien);
    // What a snapshot holds, for the user: what was done, at which central, when, and its file.
    QString opisMigawkiDlaUzytkownika(const QString& sciezkaUstawien) const;
    void PorownajZMigawka(const QString& sciezkaUstawien);
    // A version of the register of sites, written out as a settings file with its names file
    // beside it, into the editor and the names window; opis says what it is.
    void OtworzWersje(const QString& sciezkaUstawien, const QString& opis);
    // The register of sites (sites/): its menu, windows and what transfers leave in it.
    ObiektyProgramu* obiekty() const { return obiekty_.get(); }

    // The demo central (demo/): its window of the tools menu; the line moved onto it for this
    // run only, the port files untouched; and back to the configured port. Each of the two
    // moves waits for the line to be free and is refused (false) during a transfer.
    void PokazCentralePokazowa();
    bool UzyjCentraliPokazowej();
    bool ZakonczPokaz();
    bool pokazWUzyciu() const { return !urzadzenieZastepcze_.isEmpty() && !liniaObiektu_; }
    // The line led to a site's central (its card's "Połącz z centralą"): its connection, a port
    // number or a device or network address, for this run. False during a transfer.
    bool PolaczZCentralaObiektu(const QString& polaczenie);
    // Before a conversation with the central: the register of sites may ask first (a site's line
    // answering with another number); dalej runs when it may go on.
    void przedTransferem(Rozmowa r, std::function<void()> dalej);
    CentralaPokazowa* centralaPokazowa() const { return centralaPokazowa_.get(); }
    OknoCentraliPokazowej* oknoCentraliPokazowej() const { return oknoCentraliPokazowej_; }

    // The journal and the history live in the folder the program writes to.
    QString sciezkaDziennika() const;
    QString katalogHistorii() const;
    // Appends an entry for the central of the status line, dated now; a journal that cannot be
    // written is told of once and never stops anything.
    void ZapiszWDzienniku(WpisDziennika wpis);
    // What a transfer ended with: its snapshot into the history, when it has one, and its entry
    // into the journal, for the central it was with and dated when it ended.
    void ZapiszWynik(const WynikRozmowy& w);
    // Keeps a snapshot of the configuration as it was sent or read; its settings file, empty
    // when it could not be written (told of once, with the next journal entry).
    QString ZapiszMigawke(RodzajMigawki rodzaj, const Konfiguracja& co);

    Konfiguracja model;
    QString sciezkaDzwieku;
    QString StartTekstu, KoniecTekstu; // frame start and end of the terminal (codes 2 and 3)

    Silnik* silnik() const { return silnik_.get(); }
    // The port number in use (the device of the demo central stands for any).
    int numerPortu() const { return numerPortu_; }
    KWR* kwr() const { return kwr_.get(); }
    FKonfiguracja* fKonfiguracja() const { return fKonfiguracja_; }
    KwrNazwy* kwrNazwy() const { return kwrNazwy_; }
    FStart* fStart() const { return fStart_; }
    const Srodowisko& srodowisko() const { return srodowisko_; }
    Sterowanie* sterowanie() const { return sterowanie_.get(); }

private:
    void utworzOkna();
    void utworzObiekty();
    // After a port that did not open: its cause, when known, in one more message.
    void zglosPrzyczyneBrakuPortu();
    void polaczMenu();
    // The editor set against a settings file (and the names file of the same name beside it),
    // journalled; strona names the file in the window ("plik", "migawka").
    void porownajZPlikiemUstawien(const QString& sciezka, const QString& strona);
    void utworzCentralePokazowa();
    void przywrocCentralePokazowa();
    // The titles of the editor and the main window say whether the demo central is in use.
    void tytulyPokazu();
    void zapiszWpis(const WpisDziennika& wpis, const QString& numer, const QDateTime& czas);
    // The rest of start-up once the line has been opened.
    void poOtwarciuPrzyStarcie();
    // The device a port number leads to now: the demo central's, or the device map's.
    QString urzadzenie() const;
    // Opens the line on the number in numerPortu_ (or the demo central's device), as start-up
    // does: "Brak urządzenia" when the central is silent, the cause when the port does not open.
    bool polaczNaNowo(bool przyczyna);
    Srodowisko srodowisko_;
    int numerPortu_ = 0;
    QString urzadzenieZastepcze_;
    bool liniaObiektu_ = false; // the substitute device is a site's central's, not the demo's
    bool uruchomiona_ = false;
    std::unique_ptr<KWR> kwr_;
    QPointer<FStart> fStart_;
    FKonfiguracja* fKonfiguracja_ = nullptr;
    KwrNazwy* kwrNazwy_ = nullptr;
    std::unique_ptr<Sterowanie> sterowanie_;
    OknoPortow* oknoPortow_ = nullptr;
    OknoPorownania* oknoPorownania_ = nullptr;
    OknoDziennika* oknoDziennika_ = nullptr;
    OknoMonitora* oknoMonitora_ = nullptr;
    std::unique_ptr<CentralaPokazowa> centralaPokazowa_;
    OknoCentraliPokazowej* oknoCentraliPokazowej_ = nullptr;
    bool dziennikZgloszony_ = false;
    QByteArray obrazUstawien_, obrazNazw_; // of the model as the files last held it
    bool pytanieOKoniec_ = false;          // the question whether to end stands
    bool historiaNiezapisana_ = false;
    bool historiaZgloszona_ = false;
    // The transfer the quit question is about (Sterowanie::numerTransferu when it was asked).
    quint64 pytanieOTransfer_ = 0;
    std::unique_ptr<ObiektyProgramu> obiekty_;
    // Last, so that it goes first: its conversations end before the windows do.
    std::unique_ptr<Silnik> silnik_;
};

#pragma once
// The register of sites in the running program: its menu "Obiekty", its windows, and what each
// transfer leaves in it. After every successful download, read-back and names run, the
// transfer's version and journal entry go first to the outbox on this computer, then to the
// register on its own thread; whatever the register cannot take now is stored by itself when it
// answers again (at the latest at the next start), and the outcome of the last conversation
// names the site. A central the register does not know is offered to be added to a site once,
// and one whose number several sites share is asked about, each on the status bar, never with a
// box in the middle of work. A site's card may lead the line to its central: the next transfers
// are that central's, and a central that answers with another number is asked about first.

#include "journal/Dziennik.h"
#include "sites/KolejkaRejestru.h"
#include "sites/OknaObiektow.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class WatekRejestru;

class ObiektyProgramu : public QObject {
    Q_OBJECT
public:
    struct Okno {
        QMainWindow* glowne = nullptr; // the menu bar and the status bar
        // Registers a menu entry that only opens a window, and one that is off while a transfer
        // holds the line.
        std::function<void(QAction*, std::function<void()>)> zarejestrujDialog;
        std::function<void(QAction*, std::function<void()>)> zarejestrujZmiane;
        // The outcome of the last conversation: what it says now, and a new text for it.
        std::function<QString()> tekstWyniku;
        std::function<void(const QString&)> pokazWynik;
        // Bumped at the end of every transfer.
        std::function<quint64()> numerTransferu;
        // Moves the line to a central's connection (a port number, a device or a network
        // address); false while a transfer holds the line.
        std::function<bool(const QString& polaczenie)> przeniesLinie;
    };

    // The central the line leads to, as a site's card chose it.
    struct CentralaLinii {
        Obiekt obiekt;
        Centrala centrala;
        QString rejestr; // whose ids these are
    };

    // Retrying what waits in the outbox while the register does not answer.
    static constexpr int PonowienieMs = 30000;

    // z.rejestr is made here (with the settings file's settings) when not given. What waits in
    // the outbox from before is stored at once.
    ObiektyProgramu(ZaleznosciObiektow z, Okno okno, QObject* rodzic = nullptr);
    ~ObiektyProgramu() override;

    // A transfer ended well: its item goes to the outbox, then to the register.
    void poTransferze(PozycjaKolejki p, quint64 numerTransferu);
    // Before a conversation with the central: when the line is a site's and the central said
    // another number than the register's, the user is asked (without a modal box) whether to
    // go on; dalej runs when it may. opis names the conversation ("nadawanie konfiguracji").
    void przedTransferem(const QString& numerNaLinii, const QString& opis, std::function<void()> dalej);
    // The line moved elsewhere (the port window, the demo central): its site is forgotten.
    void liniaZmieniona();
    const std::optional<CentralaLinii>& centralaLinii() const { return centralaLinii_; }
    // The central's number the line reports now, for the status bar's site.
    void numerNaLinii(const QString& numer);

    // Stores what waits in the outbox (once a request for it is not already running).
    void przetworzKolejke();
    // What has not reached the register yet, for the question at the program's end; empty when
    // nothing waits.
    QString zalegle() const;
    // The codes of the cards with typed and unsaved data.
    QStringList niezapisaneKarty() const;

    // The list window, made when first asked for.
    OknoObiektow* pokazListe();
    OknoObiektow* okno() const { return okno_; }
    WatekRejestru* rejestr() const { return z_.rejestr; }
    KolejkaRejestru& kolejka() { return kolejka_; }
    // Requests of the transfers not answered yet.
    int oczekujacych() const { return oczekujacych_; }

    QMenu* Menu = nullptr;
    QAction* MenuLista = nullptr;
    QAction* MenuNowy = nullptr;
    QAction* MenuImport = nullptr;
    QAction* MenuEksport = nullptr;
    QAction* MenuPolaczenie = nullptr;
    // "Centrali nr 0127 nie ma w rejestrze obiektów – dodaj ją do obiektu…"
    QPushButton* Propozycja = nullptr;
    // "Centrala nr 0001 jest w rejestrze w 2 obiektach – wybierz obiekt…"
    QPushButton* Wybor = nullptr;
    // "Linia: obiekt PIEK-001, centrala nr 0999"
    QLabel* Linia = nullptr;

signals:
    // A transfer's version was handled by the register (stored, or not: opis says why).
    void wersjaZapisana(bool zapisana, const QString& opis);

private:
    struct Rozliczenie;
    void rozlicz(const QList<Rozliczenie>& wyniki);
    void zaproponuj(const QString& numer, std::shared_ptr<PozycjaKolejki> pozycja);
    void wybierz();
    void polaczZCentrala(const Obiekt& o, const Centrala& c);
    void pokazLinie();
    QString opisKolejki() const;

    ZaleznosciObiektow z_;
    Okno o_;
    std::unique_ptr<WatekRejestru> wlasnyRejestr_;
    KolejkaRejestru kolejka_;
    QList<PozycjaKolejki> bezPliku_; // items the outbox could not take: kept for this run
    QPointer<OknoObiektow> okno_;
    QSet<QString> zaproponowane_; // centrals offered this run
    QString proponowana_;
    std::shared_ptr<PozycjaKolejki> proponowanaPozycja_;
    // Items waiting for the user to say whose central they are, with the candidates.
    struct DoWyboru {
        PozycjaKolejki pozycja;
        QList<Centrala> kandydaci;
        QString rejestr;
    };
    QList<DoWyboru> doWyboru_;
    QHash<QString, quint64> transferPozycji_; // an item's key -> the transfer it came from
    std::optional<CentralaLinii> centralaLinii_;
    QString numerNaLinii_;
    bool pytanieStoi_ = false;
    bool wToku_ = false;
    bool jeszczeRaz_ = false;
    QTimer ponowienie_;
    int oczekujacych_ = 0;
};

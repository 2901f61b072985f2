#pragma once
// The register of sites in the running program: its menu "Obiekty", its windows, and what each
// transfer leaves in it. After every successful download, read-back and names run with a central
// the register knows, the transfer's version is added by itself and the outcome of the last
// conversation names the site; a central the register does not know is offered to be added to a
// site once, on the status bar, never with a box in the middle of work.

#include "journal/Dziennik.h"
#include "sites/OknaObiektow.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QPushButton;
class WatekRejestru;

// What a transfer leaves for the register.
struct TransferDoRejestru {
    QString numerCentrali;
    Wersja wersja;       // its files, what made it, who and when
    WpisDziennika wpis;  // its journal entry, as written
    quint64 numerTransferu = 0;
};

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
    };

    // z.rejestr is made here (with the settings file's settings) when not given.
    ObiektyProgramu(ZaleznosciObiektow z, Okno okno, QObject* rodzic = nullptr);
    ~ObiektyProgramu() override;

    // A transfer ended well: its version goes to the register on the register's thread.
    void poTransferze(const TransferDoRejestru& t);

    // The list window, made when first asked for.
    OknoObiektow* pokazListe();
    OknoObiektow* okno() const { return okno_; }
    WatekRejestru* rejestr() const { return rejestr_.get(); }
    // Requests of the transfers not answered yet.
    int oczekujacych() const { return oczekujacych_; }

    QMenu* Menu = nullptr;
    QAction* MenuLista = nullptr;
    QAction* MenuNowy = nullptr;
    QAction* MenuImport = nullptr;
    QAction* MenuEksport = nullptr;
    QAction* MenuPolaczenie = nullptr;
    // "Centrala nr 0127 nie należy do żadnego obiektu – dodaj…"
    QPushButton* Propozycja = nullptr;

signals:
    // A transfer's version was handled by the register (stored, or not).
    void wersjaZapisana(bool zapisana, const QString& opis);

private:
    void zaproponuj(const QString& numer, std::shared_ptr<Wersja> wersja);

    ZaleznosciObiektow z_;
    Okno o_;
    std::unique_ptr<WatekRejestru> rejestr_;
    QPointer<OknoObiektow> okno_;
    QSet<QString> zaproponowane_; // centrals offered this run
    QString proponowana_;
    std::shared_ptr<Wersja> proponowanaWersja_;
    int oczekujacych_ = 0;
};

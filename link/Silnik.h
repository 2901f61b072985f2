#pragma once
// The engine: the one owner of the line to the central. It holds the serial port and the link
// on a thread of its own and runs every conversation there, one at a time and in the order they
// were asked for: the opening and identification of the central, the poll every second with the
// clock, a download, a read-back, a comparison read, a names run, a terminal run and the quiet
// reconnection of a lost line.
//
// Whoever owns the engine (the windows, or the command line) never waits for the central: it
// queues a conversation with zlec() and hears of the engine's state, its status texts and the
// end of each conversation through signals and callbacks delivered on its own thread. A wait
// for the central blocks only the engine's thread, woken by the port's data or by a deadline.
// Where a conversation must ask the user something on the way, the question goes to the
// owner's thread and the engine's thread waits for the answer.
//
// What a conversation sends is fixed when it is queued: the work captures its own copy of
// whatever it sends, and what it brings back is handed to the owner at its end, in one step.

#include "link/Lacze.h"
#include "link/Pytanie.h"
#include "link/StopLinii.h"
#include "model/Dialogi.h"
#include "transfer/WidokNazw.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class PortSzeregowy;
class PodsluchLacza;
class Zegar;

// What the engine is doing.
enum class Rozmowa {
    Brak,
    Pytanie,       // the poll (and the clock)
    Otwarcie,      // the line opened and the central identified
    Wznowienie,    // a lost line opened again, quietly
    Konfiguracja,  // download
    Odczyt,        // read-back
    Porownanie,    // the read-back's frames into a model of its own
    Nazwy,         // names and substitute numbers to the central
    Terminal,      // names to the terminal
};

// What the line is like, as the last conversation found it.
enum class StanLinii {
    BrakLinii, // the port is closed: never opened, would not open, or the line was lost
    Milczy,    // the port is open and the central did not answer
    NieGotowa, // the central answered and is not in its download mode
    Gotowa,    // the central is in its download mode
    Obca,      // the line carries bytes that are not the central's answer
};

struct StanSilnika {
    StanLinii linia = StanLinii::BrakLinii;
    // The conversation running now; a poll counts, a conversation queued behind it does not.
    Rozmowa rozmowa = Rozmowa::Brak;
    // Conversations queued and not yet started (the poll's own ticks are not queued), and of
    // them the transfers (and openings of the line).
    int oczekujacych = 0;
    int oczekujacychTransferow = 0;
    QString numerCentrali; // four digits; empty while not known
    int numerPortu = 0;
    QString urzadzenie;            // the device the port has open now; empty while it is closed
    QString urzadzenieZastepcze;   // the device that stands for every port number this run
    bool czasMinal = false;        // the last receive found the line silent
    bool brakPolaczenia = false;   // the line is to be opened anew before a names run
    QString bladLinii;             // why the port last failed to open or was lost, when it says

    // A transfer is running: anything on the line but the poll and the quiet reconnection.
    bool trwaTransfer() const { return JestTransferem(rozmowa); }
    // ... or one waits for its turn.
    bool zajety() const { return trwaTransfer() || oczekujacychTransferow > 0; }
    static bool JestTransferem(Rozmowa r) {
        return r != Rozmowa::Brak && r != Rozmowa::Pytanie && r != Rozmowa::Wznowienie;
    }
};
Q_DECLARE_METATYPE(StanSilnika)

// What "Trwa …" says of a conversation: "nadawanie konfiguracji do centrali", ...
QString OpisRozmowy(Rozmowa r);

// What a conversation has at hand on the engine's thread.
struct KontekstRozmowy {
    Lacze& lacze;
    Dialogi& dialogi;  // asks on the owner's thread; the engine's thread waits for the answer
    WidokNazw& widok;  // the names window's caption and bar, shown on the owner's thread
    // The last poll's answer, as the engine keeps it.
    StanCentrali& ostatniePytanie;
};

// The conversations of the line itself, run on the engine's thread. One poll, its answer kept
// as the engine's.
void RozmowaPytania(KontekstRozmowy& k);
// Opens the line and identifies the central as start-up does (quietly: as the reconnection
// does, two polls and no message box), then polls once when the port is open.
void RozmowaOtwarcia(KontekstRozmowy& k, bool poCichu);

class Silnik : public QObject {
    Q_OBJECT
public:
    struct Zaleznosci {
        QString katalogProgramu; // where the device map is
        Zegar* zegar = nullptr;
        Dialogi* dialogi = nullptr; // the owner's: questions of a conversation go here
        // Makes the port; called once, on the engine's thread, which then owns it.
        std::function<std::unique_ptr<PortSzeregowy>()> nowyPort;
        // Whether a device path is there (a stat), for the quiet reconnection of a closed port.
        // Not set: a closed port stays closed until a conversation opens it.
        std::function<bool(const QString&)> urzadzenieIstnieje;
    };

    explicit Silnik(Zaleznosci z, QObject* rodzic = nullptr);
    // A conversation still running is cut short (its waits end at once, questions are answered
    // "Anuluj"), the port is closed and the thread ends.
    ~Silnik() override;
    // The same, at once, the object left in place: nothing is queued or run any more. Every wait
    // of the engine's thread ends within a few milliseconds of it, so this returns at once. The
    // ends of conversations not yet delivered are not run any more (the owner journals a transfer
    // it interrupts itself).
    void zatrzymaj();
    // Past this, zatrzymaj() warns that the engine's thread has not ended (a call no stop
    // reaches: a fault), and goes on waiting.
    static constexpr int NajdluzszeZatrzymanieMs = 2000;

    using Praca = std::function<void(KontekstRozmowy&)>;
    // Queues a conversation. It runs on the engine's thread after everything queued before it
    // (a poll in progress ends first; the poll timer is held meanwhile); then poKoncu, when
    // given, runs on the owner's thread, after the state that the conversation left has been
    // published. The work must hold everything it needs: nothing of the owner's may be touched
    // from it.
    void zlec(Rozmowa rodzaj, Praca praca, std::function<void()> poKoncu = {});

    // The line's settings, queued as a conversation is: the port number, and the device that
    // stands for every number this run (the demo central's line; empty gives the map back).
    void ustawPort(int numer);
    void ustawUrzadzenieZastepcze(const QString& urzadzenie);
    // The poll every second, and the reconnection of a closed port every few seconds.
    void ustawPytanie(bool wlaczone);
    void ustawWznawianie(bool wlaczone);
    static constexpr int OdstepWznowieniaMs = 2500;
    // One tick of the reconnection now, as the timer gives it every few seconds.
    void wznowTeraz();
    // One poll now, queued as a conversation is (the poll timer does the same every second).
    void pytajTeraz();
    // Runs f on the owner's thread once everything queued before it has run and its end has
    // been handled.
    void poWszystkim(std::function<void()> f) { zlec(Rozmowa::Brak, {}, std::move(f)); }
    // The stop button: stops the conversation running now and every one queued so far, of the
    // kinds given (every transfer when none is given; a poll is never stopped). Their waits end
    // at once; a names run still sends the substitute numbers, as its stop always did; one that
    // had not begun does nothing. Conversations queued after it run.
    void przerwij(std::initializer_list<Rozmowa> rodzaje = {});
    // Where the names runs show their caption and bar: an object of the owner's thread, or none.
    void ustawWidokNazw(WidokNazw* widok) { widokNazw_ = widok; }
    // A listener on every byte of the line; it is called on the engine's thread and must be
    // safe there. The engine keeps it until it is replaced; null clears it.
    void ustawPodsluch(std::shared_ptr<PodsluchLacza> podsluch);

    // The state as the owner last heard of it.
    const StanSilnika& stan() const { return stan_; }
    // A transfer (or an opening of the line) is running or queued.
    bool zajety() const { return stan_.zajety(); }
    Zegar& zegar() const { return *zegar_; }

signals:
    void stanZmieniony(const StanSilnika& stan);
    void tekstStanu(const QString& tekst); // the editor's status line
    void procent(const QString& tekst);    // the editor's percent display

private:
    friend class WykonawcaSilnika;
    friend class DialogiSilnika;
    friend class WidokSilnika;
    void opublikuj(StanSilnika s, quint64 rozpoczetych, quint64 rozpoczetychTransferow);
    void policzOczekujace();

    Zegar* zegar_;
    Dialogi* dialogi_ = nullptr;
    StanSilnika stan_;
    // Conversations queued here, and of them started on the engine's thread (as last heard):
    // counters that only grow, so a state heard late never shows fewer waiting than there are.
    quint64 przyjetych_ = 0;
    quint64 rozpoczetych_ = 0;
    quint64 przyjetychTransferow_ = 0;
    quint64 rozpoczetychTransferow_ = 0;
    WidokNazw* widokNazw_ = nullptr;
    std::atomic<bool> koniec_{false};
    bool zatrzymany_ = false;
    // The stop of the line's waits, and the last conversation it applies to: a conversation
    // numbered up to przerwijDo_ starts stopped. Both are guarded by mutexStopu_ with the
    // number of the conversation running (0 for none, or for a poll).
    StopLinii stop_;
    QMutex mutexStopu_;
    static constexpr int LiczbaRodzajow = int(Rozmowa::Terminal) + 1;
    quint64 przerwijDo_[LiczbaRodzajow] = {};
    quint64 biezacyNumer_ = 0;
    Rozmowa biezacyRodzaj_ = Rozmowa::Brak;
    // The stop as a conversation begins (its number; 0 for a poll, which no button stops) and
    // as it ends. Called on the engine's thread.
    void poczatekStopu(quint64 numer, Rozmowa rodzaj);
    void koniecStopu();
    QThread watek_;
    class WykonawcaSilnika* wykonawca_ = nullptr; // lives on watek_
};

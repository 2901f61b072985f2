#pragma once
// The link to the central: the shared receive state, sending frames, receiving with the
// one-second deadline, waiting, and opening and identifying the central.
//
// The link lives on the thread of whoever owns the line (the engine's own thread in the program).
// Every wait serves that thread's events and is woken by the port's data or by its deadline,
// so the process sleeps meanwhile; the windows' thread never waits here.

#include "link/PodsluchLacza.h"
#include "link/StopLinii.h"
#include "link/Port.h"
#include "link/Zegar.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>

class Dialogi;

// "Błąd" in Windows-1250: what Odebrane holds after a receive timed out. Callers compare it as a
// whole; a real four-byte reply never comes where they look for it.
extern const QByteArray ZnacznikBledu;

// Transfer modes (TrybNadawania).
enum TrybTransmisji {
    TrybBezczynny = 0,
    TrybNazwyGrupIAlarmow = 1,
    TrybNazwyStref = 2,
    TrybKonfiguracja = 3,
    TrybNumeryZastepcze = 4,
};

struct StanLacza {
    quint8 NrCentrali = 0;      // bus address put into every frame; 0 for the whole run
    int SumaKontrolna = 0;      // running checksum of the frame being sent
    QByteArray BuforWejsciowy;  // received and not yet taken by a receive
    QByteArray Odebrane;        // taken by the last receive, or ZnacznikBledu
    int PierwszyBajt = 0;
    int DrugiBajt = 0;
    quint8 TrzeciBajt = 0;
    bool BrakPolaczenia = false; // to open anew: OtworzPort got no answer, or the line was lost
    QString NumerCentraliTekst;  // four digits from the identification; empty while unknown
    bool PytacONumer = true;     // the poll asks for the number when the central next can answer
    int TrybNadawania = TrybBezczynny;
    QString TekstNazwy;          // the name carried by the next name frame
    // Stop flag of a run: looked at between two frames (Lacze::przerwane() reads it together
    // with the line's stop, which also ends the waits). The engine clears it when a conversation
    // starts that no stop was pressed for.
    std::atomic<bool> Przerwij{false};
    bool CentralaGotowa = false; // the last poll found the central in download mode
    bool NastawZegar = true;     // the date-and-time frame is still to be sent in this run
    int LicznikPostepu = 1;      // progress counter of the configuration transfers
    int NumerPortu = 0;          // serial port number (1 = the first port)
};

// Owner of the serial port and of the poll timer (1000 ms, created disabled).
class PortyZegary : public QObject {
    Q_OBJECT
public:
    explicit PortyZegary(std::unique_ptr<PortSzeregowy> port, QObject* rodzic = nullptr);
    PortSzeregowy& Comm2() { return *port_; }
    QTimer CzasPytania;

private:
    std::unique_ptr<PortSzeregowy> port_;
};

enum class WynikOdbioru {
    Odebrano,  // n bytes taken
    CzasMinal, // the deadline passed; Odebrane holds ZnacznikBledu
    BladPortu, // the port is not open: nothing was waited for, Odebrane is empty
};

class Lacze : public QObject {
    Q_OBJECT
public:
    Lacze(PortyZegary& porty, Zegar& zegar, Dialogi& dialogi, QString katalogProgramu,
          QObject* rodzic = nullptr);

    StanLacza S;

    PortSzeregowy& port() { return porty_.Comm2(); }
    QTimer& CzasPytania() { return porty_.CzasPytania; }
    Zegar& zegar() { return zegar_; }
    const QString& katalogProgramu() const { return katalog_; }
    // The device a port number leads to: the device map's, or for this run alone the one set
    // here (the demo central's line), whatever the number; empty gives the map back.
    void ustawUrzadzenieZastepcze(const QString& urzadzenie) { zastepcze_ = urzadzenie; }
    const QString& urzadzenieZastepcze() const { return zastepcze_; }
    QString urzadzeniePortu(int numer) const;

    void DodajDoSumy(int a);
    // Empties both port buffers and BuforWejsciowy, then sends 255, code, address, checksum.
    bool WyslijRozkaz(quint8 rozkaz);
    // 255, code, address, the bytes (one progress step each) and the checksum.
    bool WyslijBlok(quint8 rozkaz, const quint8* bajty, int n);
    // Writes the header as it is; in the name modes it adds the name field of TekstNazwy and the
    // checksum. The caller has put the header bytes into SumaKontrolna.
    bool WyslijTekst(const QByteArray& naglowek);
    // Writes raw bytes (a byte of a frame that the caller builds step by step).
    bool Wyslij(const QByteArray& bajty);
    // Appends what the port has received to dane; false when the port is unusable. Every read of
    // the line goes through here, and every write through Wyslij, so that a listener sees both.
    bool Czytaj(QByteArray& dane);
    // A wait for an answer ended at its deadline (told to the listener, if one is attached).
    void ZglosCzasMinal();
    // Throws away whatever is on its way in, so that a late answer cannot pass for the answer to
    // the frame that follows: BuforWejsciowy and both port buffers. A listener is shown the
    // bytes that were still unread. False when the port is unusable.
    bool OproznijWejscie();
    // The line monitor's tap; null when nobody watches. The listener must outlive its attachment.
    void ustawPodsluch(PodsluchLacza* podsluch) { podsluch_ = podsluch; }
    PodsluchLacza* podsluch() const { return podsluch_; }

    WynikOdbioru Odbierz(int n);
    void Czekaj(int sekundy);
    // Lets a long stream gather for ms milliseconds, not woken by its bytes: a few bytes a wake
    // instead of one.
    void Zbieraj(int ms);
    // The link's thread serves nothing but the link (the engine's own thread). A gather then
    // sleeps without serving the thread's events at all, so that not even the serial port's own
    // reading wakes it for every byte; the bytes wait in the driver meanwhile. Left off where the
    // thread serves others too (an emulator or windows on the same thread).
    void ustawWatekWylaczny(bool wylaczny) { watekWylaczny_ = wylaczny; }
    // Opens the port and identifies the central: up to ten polls, then its number. The number of
    // a central seen before is forgotten first: the cable may lead to another one now. Quietly
    // (the reconnection of a lost line) there is no message box and two polls are enough.
    void OtworzPort(bool poCichu = false);
    // Asks the central for its number (command 36) and keeps it in NumerCentraliTekst; a central
    // that does not answer in full leaves the number unknown (empty). False then.
    bool IdentyfikujCentrale();
    // The line went silent or is opened anew: whichever central answers next is asked who it is.
    void ZapomnijCentrale() {
        S.NumerCentraliTekst.clear();
        S.PytacONumer = true;
        urzadzenieNumeru_.clear();
    }
    // The number belongs to the device it was learnt on: a line that has moved to another one
    // (the port's device reassigned, the terminal's run ending on another device) forgets it,
    // and the next poll asks again.
    void PilnujUrzadzenia() {
        if (!S.NumerCentraliTekst.isEmpty() && !urzadzenieNumeru_.isEmpty() &&
            port().otwarteUrzadzenie() != urzadzenieNumeru_)
            ZapomnijCentrale();
    }
    bool CzasMinal() const { return S.Odebrane == ZnacznikBledu; }
    // Set when the owner of the line is going away: every wait ends at once, as a time-out.
    void ustawKoniec(const std::atomic<bool>* koniec) { koniec_ = koniec; }
    bool koniec() const { return koniec_ && koniec_->load(); }
    // The stop of the conversation running: the stop button, a signal of the command line, the
    // owner going away. Every wait of the link ends within a few milliseconds of its raise.
    void ustawStop(StopLinii* stop) { stop_ = stop; }
    const StopLinii* stop() const { return stop_; }
    // The run is to end: stopped, or the owner is going away. Seen once, it is remembered for the
    // conversation (zatrzymano()), so that its result says so whatever it did after.
    bool przerwane() {
        const bool p = S.Przerwij.load() || koniec() || Podniesiony(stop_);
        zatrzymano_ = zatrzymano_ || p;
        return p;
    }
    bool zatrzymano() const { return zatrzymano_; }
    // A new conversation: nothing stopped it yet.
    void nowaRozmowa() { zatrzymano_ = false; }
    // A stopped run still has a closing step to take (the substitute numbers after a stopped
    // names run): the stop is let down for it, unless the owner is going away. A second press
    // raises it again.
    void wznowPoPrzerwaniu() {
        if (koniec())
            return;
        S.Przerwij = false;
        if (stop_)
            stop_->opusc();
    }

    void PokazStan(const QString& tekst) {
        ostatniStan_ = tekst;
        emit stan(tekst);
    }
    // What the status line was last told.
    const QString& ostatniStan() const { return ostatniStan_; }
    void PokazProcent(double dzielnik);
    // Empties the percent display.
    void WyczyscProcent() {
        ostatniProcent_.clear();
        emit procent(QString());
    }
    // Lets the user interface process its pending events once.
    void PrzetworzZdarzenia();

signals:
    void stan(const QString& tekst);    // the editor's status line
    void procent(const QString& tekst); // the editor's percent display

private:
    PortyZegary& porty_;
    Zegar& zegar_;
    Dialogi& dialogi_;
    QString katalog_;
    PodsluchLacza* podsluch_ = nullptr;
    QString zastepcze_;
    const std::atomic<bool>* koniec_ = nullptr;
    StopLinii* stop_ = nullptr;
    bool zatrzymano_ = false;
    QString urzadzenieNumeru_; // the device NumerCentraliTekst was learnt on
    bool watekWylaczny_ = false;
    QString ostatniStan_;
    QString ostatniProcent_;
};

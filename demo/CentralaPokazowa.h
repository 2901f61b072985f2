#pragma once
// The demo central: a DIZ-256 central and a REZO-16 terminal inside the program, at the far end
// of a pseudo-terminal the program opens itself. The program's own serial port opens the other
// end as it would a real device, so every byte goes through the usual serial path.
//
// One line serves both: the speed the program has set the line to says who listens (the
// central at 2400 baud, the terminal at 9600 and up). The central answers polls with its
// download mode, says its number, takes the clock, keeps what a download and a names run bring
// and sends it back when read. What it holds lives in a file of its own between runs. By default
// the line takes the real time of 2400 baud; faults to practise with make it silent, pull the
// cable, refuse a frame or damage an answer.

#include "demo/EmulatorCentrali.h"
#include "demo/EmulatorTerminala.h"
#include "model/Model.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class Zegar;

// The frames the demo central keeps of what it got: a names run and then some.
constexpr int NajwiecejRamekPokazowej = 1000;

// The number the demo central says it has.
inline const QString NumerCentraliPokazowej = QStringLiteral("0999");

// What a new central holds, or one reset: the factory settings file and the names file the
// program ships, each passed over when it cannot be read whole, then stored as the central keeps
// them (what a download and a read-back carry, names in the central's character set).
Konfiguracja PoczatkowaPamiecCentrali(const QString& plikUstawien, const QString& plikNazw);
// The configuration as the central keeps it: what its dump would carry back.
Konfiguracja JakPrzechowujeCentrala(const Konfiguracja& k);

// What the memory file holds.
struct PamiecCentrali {
    Konfiguracja konfiguracja;
    bool trybPobierania = false;
    QDateTime ostatnieNadawanie, ostatnieNazwy, ostatnieNazwyTerminala;
};
// The memory file: a header line, the switch and times as name=value lines, the dump in hex;
// Windows-1250 (ASCII) text with CR LF. The dump is read as a read-back reads it, every record's
// index checked; a file that is not whole and right in every part is not used at all.
QByteArray ZawartoscPamieci(const PamiecCentrali& p);
std::optional<PamiecCentrali> CzytajPamiec(const QByteArray& zawartosc);

class CentralaPokazowa : public QObject {
    Q_OBJECT
public:
    // sciezkaPamieci: the memory file; poczatkowa: what a new or reset central holds.
    CentralaPokazowa(QString sciezkaPamieci, Konfiguracja poczatkowa, Zegar& zegar,
                     QObject* rodzic = nullptr);
    ~CentralaPokazowa() override;

    // The path the program opens the line by; it changes when the cable is put back.
    QString sciezkaUrzadzenia() const;
    bool dziala() const;

    // The switches of its window.
    bool trybPobierania() const { return centrala_.trybPobierania; }
    void ustawTrybPobierania(bool wlaczony);
    bool bezOpoznien() const { return bezOpoznien_; }
    void ustawBezOpoznien(bool wlaczone);
    bool milczy() const { return centrala_.milczy; }
    void ustawMilczenie(bool wlaczone);
    // The cable pulled (true) or put back (false): a new line with a new path.
    bool rozlaczona() const { return !dziala(); }
    void ustawRozlaczenie(bool rozlaczona);
    // Frame n of a transfer (counted from 1 after a poll, the clock frame not counted) is
    // refused, or its answer goes out damaged; 0: none.
    int odrzucanaRamka() const { return odrzucana_; }
    void ustawOdrzucanaRamke(int n) { odrzucana_ = std::max(0, n); }
    // The answer to frame n of a transfer goes out damaged (an acknowledgement's repeated
    // command), and a read-back's dump with its record n damaged; 0: none.
    int uszkodzonaOdpowiedz() const { return uszkodzona_; }
    void ustawUszkodzonaOdpowiedz(int n) { uszkodzona_ = std::max(0, n); }

    // What it holds.
    const Konfiguracja& pamiec() const { return centrala_.konfiguracja; }
    QDateTime ostatnieNadawanie() const { return ostatnieNadawanie_; }
    QDateTime ostatnieNazwy() const { return ostatnieNazwy_; }
    QDateTime ostatnieNazwyTerminala() const { return ostatnieNazwyTerminala_; }
    // The memory back to what a new central holds; the download mode off.
    void przywrocPoczatkowe();
    // The last conversations, newest first: "14:05:07 odczyt konfiguracji (1 ramka)".
    const QStringList& rozmowy() const { return rozmowy_; }
    static constexpr int NajwiecejRozmow = 12;

    // Writes the memory file now (it is also written shortly after every change). False when it
    // could not be written; the first failure in a row is told in the list of conversations.
    bool zapisz();
    // The memory file could not be read at start (it was there): the central began anew.
    bool pamiecNieczytelna() const { return pamiecNieczytelna_; }

    // For the tests: the emulators behind the line.
    EmulatorCentrali& centrala() { return centrala_; }
    EmulatorTerminala& terminal() { return terminal_; }

signals:
    void zmiana();                          // anything its window shows
    void nowaLinia(const QString& sciezka); // the cable put back: the line's new path

private:
    void nowyPty();
    void odebrano(const QByteArray& dane);
    void ramkaCentrali(const QByteArray& ramka);
    void ramkaTerminala(const QByteArray& ramka);
    // The open conversation counts one more frame of this kind, or a new one starts.
    void rozmowa(const QString& rodzaj);
    // Something that happened to the central itself, at the top of the list, with its time.
    void zdarzenie(const QString& co);
    // A new entry at the top; the oldest go beyond NajwiecejRozmow.
    void dopisz(const QString& wpis);
    void zmieniono();

    QString sciezkaPamieci_;
    Konfiguracja poczatkowa_;
    Zegar& zegar_;
    std::unique_ptr<Pty> linia_;
    EmulatorCentrali centrala_;
    EmulatorTerminala terminal_;
    bool bezOpoznien_ = false;
    int odrzucana_ = 0, uszkodzona_ = 0;
    int ramkaTransferu_ = 0; // of the transfer since the last poll
    QDateTime ostatnieNadawanie_, ostatnieNazwy_, ostatnieNazwyTerminala_;
    QStringList rozmowy_;
    QString otwartaRozmowa_; // the kind the newest entry counts; empty once a poll came
    int ramekRozmowy_ = 0;
    QString czasRozmowy_;
    bool pamiecNieczytelna_ = false;
    bool niezapisana_ = false;
    bool bladZapisu_ = false; // the last write of the memory file failed, and it was told
    QTimer zapis_;
};

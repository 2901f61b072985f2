#pragma once
// The line monitor's core: a tap on the link that groups and reads the bytes (DekoderLacza) into
// a ring of fixed size, and the monitor's text. A window shows the ring; the link feeds the tap
// only while the tap is attached.

#include "link/PodsluchLacza.h"
#include "monitor/DekoderLacza.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class Lacze;
class QObject;
class Silnik;
class PodsluchWWatku;

// The last frames, oldest first; the oldest go when it is full. Its storage is taken as it
// fills and never grows past the capacity.
class PierscienRamek {
public:
    static constexpr int Pojemnosc = 20000;

    explicit PierscienRamek(int pojemnosc = Pojemnosc) : pojemnosc_(pojemnosc) {}

    void dodaj(RamkaLacza&& r);
    void wyczysc();
    int rozmiar() const { return static_cast<int>(ramki_.size()); }
    int pojemnosc() const { return pojemnosc_; }
    // Frames added since the last clearing, those no longer kept included.
    qint64 dodane() const { return dodane_; }
    // i = 0 is the oldest kept.
    const RamkaLacza& operator[](int i) const {
        return ramki_[(poczatek_ + static_cast<size_t>(i)) % ramki_.size()];
    }

private:
    int pojemnosc_;
    std::vector<RamkaLacza> ramki_;
    size_t poczatek_ = 0;
    qint64 dodane_ = 0;
};

class MonitorLacza : public PodsluchLacza {
public:
    explicit MonitorLacza(int pojemnosc = PierscienRamek::Pojemnosc);
    ~MonitorLacza() override;

    // Attaches the tap to the link, or takes it off (nullptr); a frame half seen is closed
    // first. One link at a time.
    void podlacz(Lacze* lacze);
    Lacze* podlaczony() const { return lacze_; }
    // The same on the engine's line: the bytes come to this thread through kontekst (an object
    // of this thread that outlives the attachment); null takes it off.
    void podlaczSilnik(Silnik* silnik, QObject* kontekst);

    void wyslano(qint64 ms, const QByteArray& bajty) override;
    void odebrano(qint64 ms, const QByteArray& bajty) override;
    void czasMinal(qint64 ms) override;
    void odrzucono(qint64 ms, const QByteArray& bajty) override;
    // Closes a frame still open, as far as it came.
    void domknij() { dekoder_.domknij(); }
    void wyczysc();

    const PierscienRamek& ramki() const { return ramki_; }

private:
    PierscienRamek ramki_;
    DekoderLacza dekoder_;
    Lacze* lacze_ = nullptr;
    // The engine may go before the monitor does (the program ends): then there is nothing to
    // take the tap off.
    QPointer<Silnik> silnik_;
    std::shared_ptr<PodsluchWWatku> przekaznik_;
};

// One line of the monitor's text: time, direction, the bytes in hex and what they mean; a fault
// marked with "!" at the start.
QString WierszMonitora(const RamkaLacza& r);
QString OpisKierunku(KierunekRamki k);
// The monitor's text as a UTF-8 file, written whole or not at all. False when it could not be.
bool ZapiszTekstMonitora(const QString& sciezka, const QStringList& wiersze);

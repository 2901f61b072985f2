#pragma once
// The serial line to the central (or to the REZO-16 terminal) as the link sees it: open with
// given settings, empty both buffers, write, and take without blocking whatever has arrived.

#include <QByteArray>
#include <QObject>
#include <QString>

class StopLinii;

struct UstawieniaPortu {
    qint32 predkosc = 2400;
    bool parzystoscParzysta = true; // even parity (the central); false: no parity (the terminal)
    int bityDanych = 8;
    int bityStopu = 1;
};

// "2400,e,8,1": the central's line.
inline UstawieniaPortu UstawieniaCentrali() { return {}; }

class PortSzeregowy : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PortSzeregowy() override = default;

    // Configures and opens the device; the port counts as open only when both succeeded.
    virtual bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) = 0;
    virtual void zamknij() = 0;
    virtual bool otwarty() const = 0;
    // Empties the receive and the transmit buffer; anything not yet sent or taken is lost.
    virtual bool oproznijBufory() = 0;
    // Returns once everything written has left the port (at once on a line with no such wait).
    virtual bool czekajNaWyslanie() { return otwarty(); }
    virtual bool zapisz(const QByteArray& dane) = 0;
    // Appends everything received so far to dane; never blocks. False when the port is unusable.
    virtual bool czytaj(QByteArray& dane) = 0;
    virtual qint64 dostepne() const = 0;
    // Milliseconds every wait for the far end adds to its own deadline: a line that crosses a
    // network delivers late and in bursts. Nothing for a serial line.
    virtual int zapasCzasuMs() const { return 0; }
    // Why the last open failed or the line was lost, in words for the user; empty when the
    // device says nothing more than that it did not open.
    virtual QString opisBledu() const { return QString(); }

    // The stop of the line's waits: an open that waits for the far end (a network address, its
    // name lookup, its negotiation) ends within 100 ms of its raise. Set once by the owner of the
    // line; null where nothing can stop it.
    void ustawStop(const StopLinii* stop) { stop_ = stop; }
    const StopLinii* stop() const { return stop_; }

    // The device the port has open now, as it was named to otworz(); empty while it is closed.
    // What the number in use leads to may have changed since (the device map rewritten).
    QString otwarteUrzadzenie() const { return otwarty() ? otwarte_ : QString(); }

signals:
    void daneNadeszly();
    // The device failed (cable pulled, adapter removed) and the port has been closed.
    void zerwany();

protected:
    // Called by otworz() once the device is open.
    void zapamietajOtwarte(const QString& urzadzenie) { otwarte_ = urzadzenie; }

private:
    QString otwarte_;
    const StopLinii* stop_ = nullptr;
};

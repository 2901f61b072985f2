#pragma once
// Time for the link: a monotonic clock for deadlines, the local date and time for the central's
// clock and the files, and the one way the link waits. Tests replace it so that a one-second
// time-out costs no real second.

#include <QDateTime>
#include <QMutex>
#include <functional>
#include <map>

class PortSzeregowy;
class StopLinii;

class Zegar {
public:
    virtual ~Zegar() = default;
    virtual qint64 teraz() const = 0; // milliseconds, monotonic
    virtual QDateTime czasLokalny() const = 0;
    // Sleeps in a nested event loop until the deadline, or until the port (when given) has
    // received something or failed, or the stop (when given) is raised; the thread's events are
    // served meanwhile. A raised stop returns at once.
    virtual void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) = 0;
    // Sleeps for the given time without serving events at all; only for a thread that has
    // nothing else to serve. A clock that moves only when waited on just moves.
    virtual void drzemka(qint64 milisekundy) { uspij(teraz() + milisekundy, nullptr); }
};

// How often a wait of the link has served the event loop on the application's main thread, the
// windows' thread. The windows never wait for the central: a test reads this to see that it holds.
int PetleWWatkuGlownym();
// Counts such a wait when it is one (called by every wait of the link).
void ZliczPetle();

// Serves the event loop for up to the given time, or less when the port, if one is named, has
// bytes waiting or has failed, or the stop, if one is named, is raised. No wait at all when
// any of them is so already.
void CzekajWPetli(qint64 milisekundy, PortSzeregowy* port, const StopLinii* stop = nullptr);

class ZegarSystemowy : public Zegar {
public:
    ZegarSystemowy();
    qint64 teraz() const override;
    QDateTime czasLokalny() const override;
    void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) override;
    void drzemka(qint64 milisekundy) override;

private:
    qint64 start_;
};

// A clock that moves only when the code waits: a sleep jumps straight to the deadline, or to the
// next planned event when that comes first.
class ZegarTestowy : public Zegar {
public:
    qint64 teraz() const override;
    QDateTime czasLokalny() const override;
    void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) override;

    // Runs the action when the clock reaches the given time (e.g. bytes arriving late).
    void zaplanuj(qint64 kiedy, std::function<void()> akcja);
    void ustawDate(const QDateTime& data);
    int liczbaUspien = 0;

private:
    // The engine's thread moves the clock while a test's thread reads it and plans on it.
    mutable QMutex mutex_;
    qint64 ms_ = 0;
    QDateTime data_ = QDateTime(QDate(2005, 12, 30), QTime(14, 5));
    std::multimap<qint64, std::function<void()>> plan_;
};

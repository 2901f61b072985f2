#pragma once
// A listener on the serial line: every byte the program writes and reads, with the link's clock,
// the waits that ended without an answer, and the bytes thrown away unread before a frame. The link calls it only while one is attached, so a
// line nobody watches costs a null-pointer check.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QtGlobal>
#include <deque>
#include <memory>

class PodsluchLacza {
public:
    virtual ~PodsluchLacza() = default;
    virtual void wyslano(qint64 ms, const QByteArray& bajty) = 0;
    virtual void odebrano(qint64 ms, const QByteArray& bajty) = 0;
    // A receive's deadline passed with the answer incomplete or missing.
    virtual void czasMinal(qint64 ms) = 0;
    // Bytes that were on their way in when the link emptied the line before its next frame (a
    // late answer): they never reach a receive.
    virtual void odrzucono(qint64 ms, const QByteArray& bajty) {
        Q_UNUSED(ms);
        Q_UNUSED(bajty);
    }
};

// A listener on the engine's thread that hands every byte to a listener of the owner's thread:
// what it hears is kept under a lock and delivered there in order, in pieces of a bounded size
// (a whole dump or a network flood heard at once is not handed over in one go: the owner's
// thread serves its other events between two pieces). What waits is bounded too: past it the
// oldest bytes go, as the monitor's ring lets its oldest frames go. Once odlacz() has been
// called nothing more is delivered, whatever is still on its way.
class PodsluchWWatku : public PodsluchLacza,
                       public std::enable_shared_from_this<PodsluchWWatku> {
public:
    // cel and kontekst live on the owner's thread; kontekst must outlive odlacz().
    PodsluchWWatku(PodsluchLacza& cel, QObject* kontekst) : cel_(&cel), kontekst_(kontekst) {}
    void wyslano(qint64 ms, const QByteArray& bajty) override { dodaj({0, ms, bajty}); }
    void odebrano(qint64 ms, const QByteArray& bajty) override { dodaj({1, ms, bajty}); }
    void czasMinal(qint64 ms) override { dodaj({2, ms, {}}); }
    void odrzucono(qint64 ms, const QByteArray& bajty) override { dodaj({3, ms, bajty}); }
    // On the owner's thread.
    void odlacz();

    // At most this many bytes (and events) reach the owner's listener in one turn of its loop.
    static constexpr qsizetype BajtowNaRaz = 2048;
    static constexpr int ZdarzenNaRaz = 64;
    // At most this many bytes wait for the owner's thread.
    static constexpr qsizetype NajwiecejCzekajacych = 4 * 1024 * 1024;
    // Bytes dropped because the owner's thread did not keep up.
    qint64 pominieteBajty() const;

private:
    struct Zdarzenie {
        int rodzaj;
        qint64 ms;
        QByteArray bajty;
        qsizetype wydane = 0; // of bajty, handed over already (a long run goes in pieces)
        qsizetype zostalo() const { return bajty.size() - wydane; }
    };
    void dodaj(Zdarzenie z);
    void wydaj();
    mutable QMutex mutex_;
    std::deque<Zdarzenie> czekajace_;
    qsizetype czekajacychBajtow_ = 0;
    qint64 pominiete_ = 0;
    bool zlecone_ = false; // a delivery is queued on the owner's thread
    PodsluchLacza* cel_;
    QObject* kontekst_;
};

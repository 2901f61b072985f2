#pragma once
// A listener on the serial line: every byte the program writes and reads, with the link's clock,
// the waits that ended without an answer, and the bytes thrown away unread before a frame. The link calls it only while one is attached, so a
// line nobody watches costs a null-pointer check.

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QtGlobal>
#include <memory>
#include <vector>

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
// what it hears is kept under a lock and delivered there in order, a batch at a time. Once
// odlacz() has been called nothing more is delivered, whatever is still on its way.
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

private:
    struct Zdarzenie {
        int rodzaj;
        qint64 ms;
        QByteArray bajty;
    };
    void dodaj(Zdarzenie z);
    void wydaj();
    QMutex mutex_;
    std::vector<Zdarzenie> czekajace_;
    PodsluchLacza* cel_;
    QObject* kontekst_;
};

#pragma once
// A stop for the waits of the line's thread: raised from any thread (the stop button, the
// engine going away, a signal of the command line), it ends every wait of the line at once.
//
// Three kinds of wait see it:
//   - a wait in the event loop of the line's thread (Zegar::uspij) is woken by podniesiono(),
//     which a raise from another thread posts to that thread as an event;
//   - a wait in poll() (the network port's open and negotiation) lists deskryptor(), which is
//     readable while the stop is raised;
//   - everything else asks podniesiony() between two steps.

#include <QObject>
#include <atomic>
#include <mutex>

class StopLinii : public QObject {
    Q_OBJECT
public:
    explicit StopLinii(QObject* rodzic = nullptr);
    ~StopLinii() override;

    // Any thread. Raising a raised stop does nothing more.
    void podnies();
    // The line's thread, between two conversations.
    void opusc();
    bool podniesiony() const { return podniesiony_.load(std::memory_order_acquire); }
    // Readable while the stop is raised (an eventfd); -1 where none could be made, and then a
    // poll() must wake now and then to look at podniesiony().
    int deskryptor() const { return fd_; }

signals:
    void podniesiono();

private:
    std::mutex mutex_;
    std::atomic<bool> podniesiony_{false};
    int fd_ = -1;
};

// Whether a stop is given and raised.
inline bool Podniesiony(const StopLinii* stop) { return stop && stop->podniesiony(); }

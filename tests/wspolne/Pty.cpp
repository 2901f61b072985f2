/*
 * Opens a pseudo-terminal master without blocking, keeps its slave open in raw mode, and relays
 * bytes both ways through the event loop. A read notifier on the master drains everything readable
 * into odebrano. wyslij queues outgoing bytes and wypchnij writes as many as the master takes,
 * leaving a write notifier armed for the rest. zamknij tears everything down and also runs from
 * the destructor.
 */
#include "wspolne/Pty.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

Pty::Pty(QObject* rodzic) : QObject(rodzic) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0)
        return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    sciezka_ = QString::fromLocal8Bit(ptsname(master_));
    // Holding the slave open keeps the master's reads from failing while the configurator has the
    // slave closed; cfmakeraw stops any byte being translated or echoed.
    slaveTrzymany_ = ::open(sciezka_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveTrzymany_ >= 0) {
        termios t{};
        tcgetattr(slaveTrzymany_, &t);
        cfmakeraw(&t);
        tcsetattr(slaveTrzymany_, TCSANOW, &t);
    }
    notyfikator_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notyfikator_.get(), &QSocketNotifier::activated, this, &Pty::czytaj);
    notyfikatorZapisu_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // Starts disabled because the master is nearly always writable and would fire at once;
    // wypchnij turns it on only after EAGAIN.
    notyfikatorZapisu_->setEnabled(false);
    connect(notyfikatorZapisu_.get(), &QSocketNotifier::activated, this, &Pty::wypchnij);
}

Pty::~Pty() { zamknij(); }

void Pty::wyslij(const QByteArray& dane) {
    if (master_ < 0)
        return;
    doWyslania_ += dane;
    wypchnij();
}

void Pty::wypchnij() {
    while (master_ >= 0 && !doWyslania_.isEmpty()) {
        const ssize_t n = ::write(master_, doWyslania_.constData(), doWyslania_.size());
        if (n > 0) {
            // After a partial write, only the sent bytes are dropped and the loop writes the rest.
            doWyslania_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The slave's input queue is full (nobody reads it): wait until it drains.
            notyfikatorZapisu_->setEnabled(true);
            return;
        }
        // Any other error, or a write of zero bytes, discards the whole queue so the loop cannot
        // spin.
        doWyslania_.clear();
    }
    if (notyfikatorZapisu_)
        notyfikatorZapisu_->setEnabled(false);
}

void Pty::zamknij() {
    // The notifiers go before the descriptors close, so none is left watching a closed one.
    notyfikator_.reset();
    notyfikatorZapisu_.reset();
    doWyslania_.clear();
    if (slaveTrzymany_ >= 0)
        ::close(slaveTrzymany_);
    slaveTrzymany_ = -1;
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

bool Pty::ustawieniaLinii(termios& ustawienia) const {
    return slaveTrzymany_ >= 0 && tcgetattr(slaveTrzymany_, &ustawienia) == 0;
}

void Pty::czytaj() {
    char bufor[4096];
    for (;;) {
        const ssize_t n = ::read(master_, bufor, sizeof bufor);
        if (n > 0) {
            emit odebrano(QByteArray(bufor, n));
            // A handler may have pulled the cable.
            if (master_ < 0)
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO: no slave is open; the held slave makes this rare, but never spin on it.
        notyfikator_->setEnabled(false);
        return;
    }
}

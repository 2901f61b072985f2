#include "wspolne/Pty.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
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
    slaveTrzymany_ = ::open(sciezka_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveTrzymany_ >= 0) {
        termios t{};
        tcgetattr(slaveTrzymany_, &t);
        cfmakeraw(&t);
        tcsetattr(slaveTrzymany_, TCSANOW, &t);
    }
    notyfikator_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notyfikator_.get(), &QSocketNotifier::activated, this, &Pty::czytaj);
}

Pty::~Pty() { zamknij(); }

void Pty::wyslij(const QByteArray& dane) {
    if (master_ < 0)
        return;
    qsizetype wyslano = 0;
    while (wyslano < dane.size()) {
        const ssize_t n = ::write(master_, dane.constData() + wyslano, dane.size() - wyslano);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        wyslano += n;
    }
}

void Pty::zamknij() {
    notyfikator_.reset();
    if (slaveTrzymany_ >= 0)
        ::close(slaveTrzymany_);
    slaveTrzymany_ = -1;
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void Pty::czytaj() {
    char bufor[4096];
    for (;;) {
        const ssize_t n = ::read(master_, bufor, sizeof bufor);
        if (n > 0) {
            emit odebrano(QByteArray(bufor, n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO: no slave is open; the held slave makes this rare, but never spin on it.
        notyfikator_->setEnabled(false);
        return;
    }
}

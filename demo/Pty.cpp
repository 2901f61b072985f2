/*
 * Opens a non-blocking pseudo-terminal master, links its slave device into a private temporary
 * folder under a unique name, holds the slave open in raw mode and watches the master with one
 * notifier for reading and one for writing. Bytes read from the master leave as odebrano; bytes to
 * send wait in doWyslania_, which wypchnij drains, switching the write notifier on only while the
 * kernel refuses more. zamknij takes everything down in a fixed order (link, notifiers, queue,
 * slave, master), and the destructor calls it. After a failed construction master_ stays -1,
 * dziala() is false and wyslij does nothing.
 */
#include "demo/Pty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

Pty::Pty(QObject* rodzic) : QObject(rodzic) {
    // Non-blocking, so the read and write loops end on EAGAIN instead of stalling the event loop.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return;
    char urzadzenie[128] = {};
    katalog_ =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/diz-pty-XXXXXX"));
    // grantpt and unlockpt must succeed before the slave can be opened, and ptsname_r writes the
    // slave's path into urzadzenie. On any failure the master is closed and no notifier is made.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, urzadzenie, sizeof urzadzenie) != 0 || !katalog_->isValid()) {
        ::close(master_);
        master_ = -1;
        return;
    }
    // The folder's random part makes the link's name, and so QSerialPort's lock file, unique.
    const QString przyrostek = QFileInfo(katalog_->path()).fileName().section(QLatin1Char('-'), -1);
    // For example, the folder "diz-pty-Ab12Cd" gives the suffix "Ab12Cd" and the link
    // "ttyDIZAb12Cd" inside it.
    sciezka_ = katalog_->filePath(QStringLiteral("ttyDIZ") + przyrostek);
    if (::symlink(urzadzenie, QFile::encodeName(sciezka_).constData()) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    // A failed open is tolerated: the line still works, but ustawieniaLinii then returns false.
    // cfmakeraw turns off echo and line editing on the slave, so bytes pass unchanged in both
    // directions.
    slaveTrzymany_ = ::open(urzadzenie, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveTrzymany_ >= 0) {
        termios t{};
        tcgetattr(slaveTrzymany_, &t);
        cfmakeraw(&t);
        tcsetattr(slaveTrzymany_, TCSANOW, &t);
    }
    notyfikator_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notyfikator_.get(), &QSocketNotifier::activated, this, &Pty::czytaj);
    notyfikatorZapisu_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // A pty master is nearly always writable, so an enabled write notifier would fire without
    // pause; it starts disabled, and wypchnij enables it only after EAGAIN.
    notyfikatorZapisu_->setEnabled(false);
    connect(notyfikatorZapisu_.get(), &QSocketNotifier::activated, this, &Pty::wypchnij);
}

Pty::~Pty() {
    zamknij();
}

void Pty::wyslij(const QByteArray& dane) {
    if (master_ < 0)
        return;
    doWyslania_ += dane;
    wypchnij();
}

void Pty::wypchnij() {
    // Partial writes are consumed piece by piece: of 10 queued bytes a write taking 4 leaves 6 for
    // the next turn of the loop.
    while (master_ >= 0 && !doWyslania_.isEmpty()) {
        const ssize_t n = ::write(master_, doWyslania_.constData(), doWyslania_.size());
        if (n > 0) {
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
        // A zero-byte write or any other error drops the whole queue, so the loop ends instead of
        // retrying forever.
        doWyslania_.clear();
    }
    // The notifier is absent when construction stopped early or after zamknij.
    if (notyfikatorZapisu_)
        notyfikatorZapisu_->setEnabled(false);
}

void Pty::zamknij() {
    // First the path: once the device number is free again, nothing may lead to it from here.
    if (!sciezka_.isEmpty())
        ::unlink(QFile::encodeName(sciezka_).constData());
    // The notifiers go before the descriptors are closed, so none is left watching a closed
    // descriptor number.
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
    // The configurator's QSerialPort sets its options on this same terminal, so reading them
    // through the held slave shows them.
    return slaveTrzymany_ >= 0 && tcgetattr(slaveTrzymany_, &ustawienia) == 0;
}

void Pty::czytaj() {
    char bufor[4096];
    for (;;) {
        // Reads until EAGAIN, so a single notification drains everything waiting.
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

// Only the listed standard rates map: B9600 gives 9600, while a rate such as B230400 gives 0.
int PredkoscZUstawien(const termios& t) {
    switch (cfgetispeed(&t)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

#include "link/PortQt.h"

#include "link/StopLinii.h"

#include <QElapsedTimer>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Linux numbers the slave sides of pseudo-terminals with these majors (UNIX98 ptys).
constexpr unsigned PierwszyMajorPts = 136;
constexpr unsigned OstatniMajorPts = 143;
} // namespace

PortQt::PortQt(QObject* rodzic) : PortSzeregowy(rodzic) {
    connect(&port_, &QSerialPort::readyRead, this, &PortSzeregowy::daneNadeszly);
    connect(&port_, &QSerialPort::errorOccurred, this, &PortQt::bladPortu);
}

bool PortQt::otworz(const QString& urzadzenie, const UstawieniaPortu& u) {
    if (port_.isOpen())
        port_.close();
    if (urzadzenie.isEmpty())
        return false;
    port_.setPortName(urzadzenie);
    // Qt opens with the settings it holds, and one the device refuses fails the open as a whole.
    // Open without parity, then set the line up one setting at a time, so that a refused setting
    // can be told apart from a device that cannot be opened.
    port_.setParity(QSerialPort::NoParity);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    if (!ustawLinie(u) || !port_.clear(QSerialPort::AllDirections)) {
        port_.close();
        return false;
    }
    port_.clearError();
    zapamietajOtwarte(urzadzenie);
    return true;
}

bool PortQt::ustawLinie(const UstawieniaPortu& u) {
    if (!port_.setBaudRate(u.predkosc) ||
        !port_.setDataBits(static_cast<QSerialPort::DataBits>(u.bityDanych)) ||
        !port_.setStopBits(u.bityStopu == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    if (port_.setParity(u.parzystoscParzysta ? QSerialPort::EvenParity : QSerialPort::NoParity))
        return true;
    // A pseudo-terminal (the central's emulator, a serial-over-network bridge) has no wire to put
    // a parity bit on: Linux clears PARENB on every pty and glibc then reports the change as
    // EINVAL. The bytes still pass unchanged, so on a pty the refusal is no fault.
    return pseudoterminal();
}

bool PortQt::pseudoterminal() const {
    struct stat opis {};
    if (port_.handle() < 0 || fstat(port_.handle(), &opis) != 0 || !S_ISCHR(opis.st_mode))
        return false;
    const unsigned glowny = major(opis.st_rdev);
    return glowny >= PierwszyMajorPts && glowny <= OstatniMajorPts;
}

bool PortQt::urzadzenieZniknelo() const {
    const int uchwyt = port_.handle();
    if (uchwyt < 0)
        return true;
    // The line reports a hang-up as soon as the far end is gone, while the kernel may still be
    // finishing it and the line's settings still be readable for a moment.
    pollfd stan{uchwyt, POLLIN, 0};
    if (::poll(&stan, 1, 0) > 0 && (stan.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    termios t{};
    return tcgetattr(uchwyt, &t) != 0;
}

void PortQt::zamknij() {
    if (port_.isOpen())
        port_.close();
}

bool PortQt::otwarty() const { return port_.isOpen(); }

bool PortQt::oproznijBufory() {
    if (!port_.isOpen())
        return false;
    port_.readAll(); // what Qt has already taken from the device
    return port_.clear(QSerialPort::AllDirections);
}

bool PortQt::czekajNaWyslanie() {
    if (!port_.isOpen())
        return false;
    // What waits in Qt's buffer goes to the driver within a second, in short waits that see
    // the stop.
    QElapsedTimer czas;
    czas.start();
    while (port_.bytesToWrite() > 0) {
        if (Podniesiony(stop()) || czas.elapsed() >= 1000)
            return false;
        port_.waitForBytesWritten(50);
        if (!port_.isOpen())
            return false;
    }
    // Until the driver has put the last bit on the wire (a pseudo-terminal: until the far end
    // has taken it).
    int wynik;
    while ((wynik = ::tcdrain(port_.handle())) != 0 && errno == EINTR) {
    }
    return wynik == 0;
}

bool PortQt::zapisz(const QByteArray& dane) {
    if (!port_.isOpen())
        return false;
    // The bytes go to the driver at once, as the line component of old handed them. Straight to
    // the device while nothing waits in Qt's buffer: QSerialPort would switch its write notifier
    // on and off for every frame, and each switch wakes the event loop once more for nothing.
    qint64 poszlo = 0;
    if (port_.bytesToWrite() == 0) {
        while (poszlo < dane.size()) {
            const ssize_t n =
                ::write(port_.handle(), dane.constData() + poszlo, size_t(dane.size() - poszlo));
            if (n > 0) {
                poszlo += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break; // the driver's buffer is full: Qt's takes the rest
            // The device refused the bytes: the line is gone if it says so.
            if (urzadzenieZniknelo()) {
                port_.close();
                emit zerwany();
            }
            return false;
        }
    }
    if (poszlo == dane.size())
        return true;
    // Qt writes the rest as the driver makes room; a flush now would only meet the full buffer.
    const QByteArray reszta = dane.mid(poszlo);
    return port_.write(reszta) == reszta.size();
}

bool PortQt::czytaj(QByteArray& dane) {
    if (!port_.isOpen())
        return false;
    dane += port_.readAll();
    return true;
}

qint64 PortQt::dostepne() const { return port_.isOpen() ? port_.bytesAvailable() : 0; }

void PortQt::bladPortu(QSerialPort::SerialPortError blad) {
    // A device that vanished (adapter pulled, the far end of a pty closed) stays readable for
    // ever and every read returns nothing. Qt calls that a resource error or, when errno happens
    // to say something else, a read error, and then keeps its notifier on, waking the event loop
    // again and again. Close the port at once so that a wait on the line sleeps instead.
    if (!port_.isOpen())
        return;
    // Qt says resource error also when a write or a read merely met EAGAIN; the line itself
    // tells whether it is gone.
    const bool zniknelo =
        (blad == QSerialPort::ResourceError || blad == QSerialPort::ReadError ||
         blad == QSerialPort::WriteError) &&
        urzadzenieZniknelo();
    if (!zniknelo)
        return;
    port_.close();
    emit zerwany();
}

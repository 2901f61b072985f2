#include "link/PortQt.h"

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
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    const bool ustawione =
        port_.setBaudRate(u.predkosc) &&
        port_.setParity(u.parzystoscParzysta ? QSerialPort::EvenParity : QSerialPort::NoParity) &&
        port_.setDataBits(static_cast<QSerialPort::DataBits>(u.bityDanych)) &&
        port_.setStopBits(u.bityStopu == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl) && port_.clear(QSerialPort::AllDirections);
    if (!ustawione) {
        port_.close();
        return false;
    }
    return true;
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

bool PortQt::zapisz(const QByteArray& dane) {
    if (!port_.isOpen())
        return false;
    return port_.write(dane) == dane.size();
}

bool PortQt::czytaj(QByteArray& dane) {
    if (!port_.isOpen())
        return false;
    dane += port_.readAll();
    return true;
}

qint64 PortQt::dostepne() const { return port_.isOpen() ? port_.bytesAvailable() : 0; }

void PortQt::bladPortu(QSerialPort::SerialPortError blad) {
    // A device that vanished keeps signalling on its descriptor: close it at once so that a wait
    // on the line sleeps until its deadline instead of waking again and again.
    if (blad == QSerialPort::ResourceError && port_.isOpen()) {
        port_.close();
        emit zerwany();
    }
}

/*
 * Declares the QSerialPort-backed port; every override goes through the one port_ it owns. The
 * private helpers set the line up one setting at a time, tell a pseudo-terminal by its device
 * major, and check whether the device is gone, so that bladPortu closes the port and emits zerwany
 * only then.
 */
#pragma once
#include "link/Port.h"

#include <QSerialPort>

// The real serial line on QSerialPort.
class PortQt : public PortSzeregowy {
    Q_OBJECT
public:
    explicit PortQt(QObject* rodzic = nullptr);
    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override;
    void zamknij() override;
    bool otwarty() const override;
    bool oproznijBufory() override;
    bool czekajNaWyslanie() override;
    bool zapisz(const QByteArray& dane) override;
    bool czytaj(QByteArray& dane) override;
    qint64 dostepne() const override;

private:
    bool ustawLinie(const UstawieniaPortu& ustawienia);
    bool pseudoterminal() const;
    bool urzadzenieZniknelo() const;
    void bladPortu(QSerialPort::SerialPortError blad);
    QSerialPort port_;
};

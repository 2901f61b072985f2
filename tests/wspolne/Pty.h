#pragma once
// A pseudo-terminal whose slave side the configurator opens with QSerialPort as if it were a
// serial port; the master side is the far end (the central's or the terminal's emulator).

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>
#include <termios.h>

class Pty : public QObject {
    Q_OBJECT
public:
    explicit Pty(QObject* rodzic = nullptr);
    ~Pty() override;

    bool dziala() const { return master_ >= 0; }
    QString sciezkaUrzadzenia() const { return sciezka_; }
    // Sends without blocking: what the line cannot take now goes out when it can.
    void wyslij(const QByteArray& dane);
    // The cable is pulled: the master side closes and the slave sees a hang-up.
    void zamknij();
    // The line settings the configurator's side has put on the slave (speed, bits, raw mode).
    bool ustawieniaLinii(termios& ustawienia) const;

signals:
    void odebrano(const QByteArray& dane);

private:
    void czytaj();
    void wypchnij();
    int master_ = -1;
    int slaveTrzymany_ = -1; // keeps the line up between two opens by the configurator
    QString sciezka_;
    QByteArray doWyslania_;
    std::unique_ptr<QSocketNotifier> notyfikator_;
    std::unique_ptr<QSocketNotifier> notyfikatorZapisu_;
};

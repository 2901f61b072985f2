#pragma once
// A pseudo-terminal whose slave side the configurator opens with QSerialPort as if it were a
// serial port; the master side is the far end (the central's or the terminal's emulator).
//
// The configurator is given a path of the line's own, a link to the slave device in a private
// temporary folder, never the device itself: the kernel hands a freed /dev/pts number to the
// next pseudo-terminal at once, so reopening a dead line by its device could open another test's
// line. The link goes when the cable is pulled or the line dies, and a reopen finds nothing.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <termios.h>

// The speed of line settings in bauds; 0 for one not listed.
int PredkoscZUstawien(const termios& t);

class Pty : public QObject {
    Q_OBJECT
public:
    explicit Pty(QObject* rodzic = nullptr);
    ~Pty() override;

    bool dziala() const { return master_ >= 0; }
    // The path to open the line by (the link); it stays the same after the cable is pulled, but
    // then names nothing. The link's name is unique to this line, as is the lock file that
    // QSerialPort names after it.
    QString sciezkaUrzadzenia() const { return sciezka_; }
    // Sends without blocking: what the line cannot take now goes out when it can.
    void wyslij(const QByteArray& dane);
    // The cable is pulled: the master side closes, the slave sees a hang-up and the link is gone.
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
    std::unique_ptr<QTemporaryDir> katalog_;
    QByteArray doWyslania_;
    std::unique_ptr<QSocketNotifier> notyfikator_;
    std::unique_ptr<QSocketNotifier> notyfikatorZapisu_;
};

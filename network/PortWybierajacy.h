#pragma once
// The port the program opens its line with: a device's path goes to the serial port, a network
// address (tcp://, rfc2217://) to the network link. Whoever opens the line names the device as
// before and never knows which of the two carries it.

#include "link/Port.h"

#include <memory>

class PortWybierajacy : public PortSzeregowy {
    Q_OBJECT
public:
    // The serial port to use for device paths (the program's own on QSerialPort when none).
    explicit PortWybierajacy(std::unique_ptr<PortSzeregowy> szeregowy = nullptr,
                             QObject* rodzic = nullptr);
    ~PortWybierajacy() override;

    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override;
    void zamknij() override;
    bool otwarty() const override { return biezacy_ && biezacy_->otwarty(); }
    bool oproznijBufory() override { return biezacy_ && biezacy_->oproznijBufory(); }
    bool czekajNaWyslanie() override { return biezacy_ && biezacy_->czekajNaWyslanie(); }
    bool zapisz(const QByteArray& dane) override { return biezacy_ && biezacy_->zapisz(dane); }
    bool czytaj(QByteArray& dane) override { return biezacy_ && biezacy_->czytaj(dane); }
    qint64 dostepne() const override { return biezacy_ ? biezacy_->dostepne() : 0; }
    int zapasCzasuMs() const override { return biezacy_ ? biezacy_->zapasCzasuMs() : 0; }
    QString opisBledu() const override { return biezacy_ ? biezacy_->opisBledu() : QString(); }
    // The port the last open chose (kept after it closed); null before the first open.
    const PortSzeregowy* biezacy() const { return biezacy_; }

private:
    PortSzeregowy& przylacz(std::unique_ptr<PortSzeregowy>& port);
    std::unique_ptr<PortSzeregowy> szeregowy_;
    std::unique_ptr<PortSzeregowy> sieciowy_;
    PortSzeregowy* biezacy_ = nullptr;
};

#pragma once
// A serial port that notes every open (device and line settings) and passes everything to the
// port it wraps: how a test sees which line a transfer left open.

#include "link/Port.h"

#include <QList>
#include <memory>

class PortZapisujacy : public PortSzeregowy {
    Q_OBJECT
public:
    explicit PortZapisujacy(std::unique_ptr<PortSzeregowy> port) : port_(std::move(port)) {
        connect(port_.get(), &PortSzeregowy::daneNadeszly, this, &PortSzeregowy::daneNadeszly);
        connect(port_.get(), &PortSzeregowy::zerwany, this, &PortSzeregowy::zerwany);
    }

    struct Otwarcie {
        QString urzadzenie;
        UstawieniaPortu ustawienia;
        bool udane = false;
    };
    QList<Otwarcie> otwarcia;
    int oproznien = 0;

    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override {
        const bool udane = port_->otworz(urzadzenie, ustawienia);
        otwarcia.append({urzadzenie, ustawienia, udane});
        return udane;
    }
    void zamknij() override { port_->zamknij(); }
    bool otwarty() const override { return port_->otwarty(); }
    bool oproznijBufory() override {
        ++oproznien;
        return port_->oproznijBufory();
    }
    bool zapisz(const QByteArray& dane) override { return port_->zapisz(dane); }
    bool czytaj(QByteArray& dane) override { return port_->czytaj(dane); }
    qint64 dostepne() const override { return port_->dostepne(); }

private:
    std::unique_ptr<PortSzeregowy> port_;
};

#pragma once
#include "link/Port.h"

#include <QList>
#include <functional>

// An in-memory serial line for tests: it records every write and lets the test feed bytes as if
// the far end had sent them, or answer each write through a callback.
class PortPamieciowy : public PortSzeregowy {
    Q_OBJECT
public:
    using PortSzeregowy::PortSzeregowy;

    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override;
    void zamknij() override;
    bool otwarty() const override { return otwarty_; }
    bool oproznijBufory() override;
    bool zapisz(const QByteArray& dane) override;
    bool czytaj(QByteArray& dane) override;
    qint64 dostepne() const override { return przychodzace_.size(); }

    // Bytes from the far end.
    void nadaj(const QByteArray& dane);
    // The far end disappears: the port closes as a real one does.
    void zerwij();

    bool otwieranieUdaSie = true;
    QString ostatnieUrzadzenie;
    UstawieniaPortu ostatnieUstawienia;
    int liczbaOtwarc = 0;
    QByteArray zapisane;            // everything written, in order
    QList<QByteArray> zapisy;       // every write call
    int liczbaOproznien = 0;
    std::function<void(const QByteArray&)> naZapis; // called after each write

private:
    bool otwarty_ = false;
    QByteArray przychodzace_;
};

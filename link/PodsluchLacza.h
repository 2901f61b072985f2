#pragma once
// A listener on the serial line: every byte the program writes and reads, with the link's clock,
// and the waits that ended without an answer. The link calls it only while one is attached, so a
// line nobody watches costs a null-pointer check.

#include <QByteArray>
#include <QtGlobal>

class PodsluchLacza {
public:
    virtual ~PodsluchLacza() = default;
    virtual void wyslano(qint64 ms, const QByteArray& bajty) = 0;
    virtual void odebrano(qint64 ms, const QByteArray& bajty) = 0;
    // A receive's deadline passed with the answer incomplete or missing.
    virtual void czasMinal(qint64 ms) = 0;
};

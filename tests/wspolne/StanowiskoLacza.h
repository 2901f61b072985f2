#pragma once
// The link on an in-memory line, with a clock that never really waits and scripted dialogs: what
// a test of frames, receiving or opening needs, built fresh for every case.

#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Zegar.h"
#include "wspolne/DialogiTestowe.h"

#include <QByteArray>
#include <initializer_list>
#include <memory>

// Bytes written as numbers, the way frames are written down.
inline QByteArray Bajty(std::initializer_list<int> kody) {
    QByteArray wynik;
    for (int k : kody)
        wynik.append(static_cast<char>(k));
    return wynik;
}

inline QByteArray Powtorz(int kod, int ile) { return QByteArray(ile, static_cast<char>(kod)); }

struct StanowiskoLacza {
    explicit StanowiskoLacza(const QString& katalogProgramu = QString())
        : porty(std::make_unique<PortPamieciowy>()),
          port(static_cast<PortPamieciowy&>(porty.Comm2())),
          lacze(porty, zegar, dialogi, katalogProgramu) {}

    // The line open, as after OtworzPort, without anybody answering.
    void otworzLinie() { port.otworz(QStringLiteral("/dev/ttyS0"), UstawieniaCentrali()); }

    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    PortPamieciowy& port;
    Lacze lacze;
};

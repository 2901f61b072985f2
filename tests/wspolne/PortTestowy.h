#pragma once
// The in-memory line that notes every open (device and line settings) and refuses the devices
// named in niedostepne, the way a missing or busy serial port refuses: closed, with the refused
// device left as the last one tried.

#include "link/PortPamieciowy.h"

#include <QList>
#include <QStringList>
#include <utility>

class PortTestowy : public PortPamieciowy {
public:
    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override {
        otwarcia.append({urzadzenie, ustawienia});
        if (!niedostepne.contains(urzadzenie))
            return PortPamieciowy::otworz(urzadzenie, ustawienia);
        PortPamieciowy::otworz(QString(), ustawienia);
        ostatnieUrzadzenie = urzadzenie;
        return false;
    }
    QStringList niedostepne;
    QList<std::pair<QString, UstawieniaPortu>> otwarcia;
};

/*
 * The in-memory port: otworz records the device and settings and counts opens, and while closed
 * every other call does nothing or returns false. Writes are kept whole and in order and handed to
 * naZapis. Bytes fed with nadaj wait in przychodzace_ until czytaj takes them all, or until
 * oproznijBufory or zerwij drops them.
 */
#include "link/PortPamieciowy.h"

bool PortPamieciowy::otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) {
    ostatnieUrzadzenie = urzadzenie;
    ostatnieUstawienia = ustawienia;
    ++liczbaOtwarc;
    // A port number that names no device opens nothing, as on the real line.
    otwarty_ = otwieranieUdaSie && !urzadzenie.isEmpty();
    if (otwarty_)
        zapamietajOtwarte(urzadzenie);
    return otwarty_;
}

void PortPamieciowy::zamknij() { otwarty_ = false; }

bool PortPamieciowy::oproznijBufory() {
    if (!otwarty_)
        return false;
    ++liczbaOproznien;
    przychodzace_.clear();
    return true;
}

bool PortPamieciowy::zapisz(const QByteArray& dane) {
    if (!otwarty_)
        return false;
    zapisane += dane;
    zapisy.append(dane);
    if (naZapis)
        naZapis(dane);
    return true;
}

bool PortPamieciowy::czytaj(QByteArray& dane) {
    if (!otwarty_)
        return false;
    dane += przychodzace_;
    przychodzace_.clear();
    return true;
}

void PortPamieciowy::nadaj(const QByteArray& dane) {
    if (!otwarty_)
        return;
    przychodzace_ += dane;
    emit daneNadeszly();
}

void PortPamieciowy::zerwij() {
    if (!otwarty_)
        return;
    // The port is closed before zerwany is emitted, so a handler that asks otwarty() already gets
    // false.
    otwarty_ = false;
    przychodzace_.clear();
    emit zerwany();
}

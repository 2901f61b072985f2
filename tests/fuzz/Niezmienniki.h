#pragma once
// What every fuzz target shares: a Qt application for the whole run (the link's timers and
// event loops need one), the input as a byte array that owns nothing, so that a read one past
// its end lands outside libFuzzer's buffer where AddressSanitizer sees it, and the check that
// stops the run with a message when an invariant does not hold.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void NiezmiennikZlamany(const char* warunek, const char* plik, int linia,
                                            const QString& opis) {
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n  %s\n", plik, linia, warunek,
                 opis.toLocal8Bit().constData());
    std::abort();
}

#define WYMAGAJ(warunek, opis)                                                                     \
    do {                                                                                           \
        if (!(warunek))                                                                            \
            NiezmiennikZlamany(#warunek, __FILE__, __LINE__, (opis));                              \
    } while (0)

inline QByteArray DaneWejscia(const uint8_t* dane, size_t rozmiar) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(dane),
                                   static_cast<qsizetype>(rozmiar));
}

inline void UtworzAplikacje() {
    static int argc = 1;
    static char nazwa[] = "fuzz";
    static char* argv[] = {nazwa, nullptr};
    static QCoreApplication aplikacja(argc, argv);
}

// Reads a script out of the input: bytes in order, 0 once the input is used up.
class Skrypt {
public:
    explicit Skrypt(const QByteArray& dane) : dane_(dane) {}
    bool koniec() const { return poz_ >= dane_.size(); }
    quint8 bajt() { return koniec() ? 0 : static_cast<quint8>(dane_[poz_++]); }
    QByteArray bajty(int ile) {
        const QByteArray wynik = dane_.mid(poz_, ile);
        poz_ += wynik.size();
        return wynik;
    }

private:
    const QByteArray& dane_;
    qsizetype poz_ = 0;
};

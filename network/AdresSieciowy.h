#pragma once
// A central reached over the network instead of a serial cable: the address that stands where a
// device's path would stand (the port window, the device map, --urzadzenie).
//
//   tcp://HOST:PORT          raw TCP: the bytes as they are (a converter in TCP-server mode,
//                            ser2net's raw mode)
//   rfc2217://HOST:PORT      telnet with COM-PORT-CONTROL: the far end's serial port is set to
//                            the line's speed, parity, data and stop bits
//
// Either may end with ?zapas=MS, the milliseconds every wait for the central adds for the
// network (0 to 10000; 300 when not given). HOST is a name, an IPv4 address or an IPv6 address
// in brackets ([::1]).

#include <QString>
#include <optional>

enum class RodzajLaczaSieciowego { Tcp, Rfc2217 };

struct AdresSieciowy {
    RodzajLaczaSieciowego rodzaj = RodzajLaczaSieciowego::Tcp;
    QString host; // without the brackets of an IPv6 address
    quint16 port = 0;
    int zapasMs = 300;

    static constexpr int DomyslnyZapasMs = 300;
    static constexpr int NajwiekszyZapasMs = 10000;
};

// Whether the text means a network address at all (its scheme), well formed or not: such a text
// is never a device's path.
bool JestAdresemSieciowym(const QString& tekst);

// The address the text gives; nothing, with the reason in blad, when it is not a well-formed one.
std::optional<AdresSieciowy> CzytajAdresSieciowy(const QString& tekst, QString* blad = nullptr);

// The address as it is written, "rfc2217://host:port" (the margin only when it is not the
// default).
QString TekstAdresu(const AdresSieciowy& a);

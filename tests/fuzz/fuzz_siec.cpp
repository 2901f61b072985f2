// The network line's reading: any bytes from the far end of a connection (one end of a socket
// pair held by the target) into the network port, raw or telnet with COM-PORT-CONTROL, taken
// with czytaj() a piece at a time as they arrive.
//
// The input's first byte: bit 0 telnet (RFC 2217), else raw; bit 1 (telnet) the negotiation too
// comes from the input, else from a server that agrees to everything first; bits 2..3 the
// buffer's bound (16, 64 or 512 bytes, or the port's own). The second byte: the size of the
// pieces the far end writes (1..256). The rest: the far end's bytes.
//
// Whatever the bytes: the port never holds more than its bound; every loop ends; the line's
// bytes delivered are exactly the bytes that are not telnet's (IAC IAC one 255), or, where the
// bound was passed, a beginning of them, and then only when they are more than the bound.
#include "Niezmienniki.h"

#include "network/PortSieciowy.h"
#include "network/Telnet.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace Telnet;

// The line's bytes in what a telnet server sends, read by the rules of telnet on their own: a
// doubled IAC is one 255; a command, an option's negotiation and a subnegotiation (up to IAC SE;
// IAC and any other byte inside it ends it and is read as a command) carry none.
QByteArray bajtyLinii(const QByteArray& surowe) {
    enum { Dane, Iac, Opcja, Sb, SbIac } stan = Dane;
    QByteArray wynik;
    for (char z : surowe) {
        const quint8 b = quint8(z);
        switch (stan) {
        case Dane:
            if (b == IAC)
                stan = Iac;
            else
                wynik += z;
            break;
        case SbIac:
            if (b == IAC) {
                stan = Sb;
                break;
            }
            if (b == SE) {
                stan = Dane;
                break;
            }
            [[fallthrough]]; // the byte is the command after IAC
        case Iac:
            if (b == IAC) {
                wynik += z;
                stan = Dane;
            } else if (b >= WILL && b <= DONT) {
                stan = Opcja;
            } else if (b == SB) {
                stan = Sb;
            } else {
                stan = Dane;
            }
            break;
        case Opcja:
            stan = Dane;
            break;
        case Sb:
            if (b == IAC)
                stan = SbIac;
            break;
        }
    }
    return wynik;
}

// A server that takes COM-PORT-CONTROL and reports back the central's settings.
QByteArray zgodaSerwera() {
    QByteArray t;
    for (quint8 b : {IAC, DO, ComPortOption})
        t += char(b);
    for (quint8 p = UstawPredkosc; p <= UstawSterowanie; ++p) {
        for (quint8 b : {IAC, SB, ComPortOption, quint8(OdpowiedzSerwera + p)})
            t += char(b);
        t += KodekTelnetu::koduj(KodekTelnetu::wartoscUstawienia(p, UstawieniaCentrali()));
        t += char(IAC);
        t += char(SE);
    }
    return t;
}

bool wyslij(int g, const QByteArray& dane) {
    qsizetype wyslane = 0;
    while (wyslane < dane.size()) {
        const ssize_t n =
            ::send(g, dane.constData() + wyslane, size_t(dane.size() - wyslane), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        wyslane += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A few kilobytes: well within what a socket pair holds unread.
    DomyslneOpcje(argc, argv, {"-max_len=4096"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    if (wejscie.size() < 2)
        return 0;
    const quint8 ustawienia = quint8(wejscie[0]);
    const bool telnet = ustawienia & 1;
    const bool uzgodnienieZWejscia = telnet && (ustawienia & 2);
    const qsizetype granice[] = {16, 64, 512, PortSieciowy::NajwiecejWBuforze};
    const qsizetype granica = granice[(ustawienia >> 2) & 3];
    const int kawalek = 1 + quint8(wejscie[1]);
    const QByteArray daleki = wejscie.mid(2);
    const QByteArray oczekiwane = telnet ? bajtyLinii(daleki) : daleki;

    int para[2];
    WYMAGAJ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, para) == 0,
            QStringLiteral("no socket pair"));
    const int serwer = para[1];
    PortSieciowy port;
    port.ustawNajwiecejWBuforze(granica);
    port.ustawCzasLaczenia(1000);
    const QString adres =
        telnet ? QStringLiteral("rfc2217://fuzz:1") : QStringLiteral("tcp://fuzz:1");
    // What the port must find before it answers: the whole input when it negotiates on it (the
    // far end has said everything and gone), else the server's consent.
    if (uzgodnienieZWejscia) {
        wyslij(serwer, daleki);
        ::shutdown(serwer, SHUT_WR);
    } else if (telnet) {
        wyslij(serwer, zgodaSerwera());
    }
    const bool otwarty = port.otworzPolaczone(para[0], adres, UstawieniaCentrali());
    WYMAGAJ(otwarty || uzgodnienieZWejscia,
            QStringLiteral("a server that agreed was refused: %1").arg(port.opisBledu()));
    WYMAGAJ(otwarty == port.otwarty(), QStringLiteral("open and not open"));
    WYMAGAJ(otwarty || !port.opisBledu().isEmpty(), QStringLiteral("a failed open without why"));
    WYMAGAJ(port.dostepne() <= granica, QStringLiteral("%1 bytes held").arg(port.dostepne()));

    QByteArray odebrane;
    int odczytow = 0;
    const auto czytaj = [&] {
        ++odczytow;
        const bool ok = port.czytaj(odebrane);
        WYMAGAJ(port.dostepne() <= granica, QStringLiteral("%1 bytes held").arg(port.dostepne()));
        return ok;
    };
    if (otwarty && !uzgodnienieZWejscia) {
        for (qsizetype i = 0; i < daleki.size() && port.otwarty(); i += kawalek) {
            wyslij(serwer, daleki.mid(i, kawalek));
            czytaj();
        }
        ::shutdown(serwer, SHUT_WR);
    }
    // Every read takes a bounded piece, and the far end's close ends the line.
    const int najwiecejOdczytow = odczytow + int(daleki.size() / PortSieciowy::NajwiecejNaRaz) + 4;
    while (port.otwarty()) {
        czytaj();
        WYMAGAJ(odczytow <= najwiecejOdczytow,
                QStringLiteral("%1 reads, and the line is still open").arg(odczytow));
    }
    ::close(serwer);

    const bool przepelniony = port.opisBledu().contains(QStringLiteral("więcej danych"));
    if (!otwarty) {
        WYMAGAJ(odebrane.isEmpty(), QStringLiteral("bytes from a line that did not open"));
    } else if (przepelniony) {
        WYMAGAJ(
            oczekiwane.size() > granica,
            QStringLiteral("a bound of %1 passed by %2 bytes").arg(granica).arg(oczekiwane.size()));
        WYMAGAJ(oczekiwane.startsWith(odebrane),
                QStringLiteral("delivered bytes that are not the line's"));
    } else {
        WYMAGAJ(odebrane == oczekiwane, QStringLiteral("%1 bytes delivered, %2 of the line's (%3)")
                                            .arg(odebrane.size())
                                            .arg(oczekiwane.size())
                                            .arg(QString::fromLatin1(odebrane.toHex())));
    }
    return 0;
}

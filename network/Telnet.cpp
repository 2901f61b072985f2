/*
 * Frames outgoing line bytes and COM-PORT-CONTROL commands for Telnet. Decodes incoming bytes one
 * at a time through a state machine that KodekTelnetu keeps between calls. Line data is split from
 * option negotiation and subnegotiations. Refusals of options are appended to the caller's answer
 * buffer. The server's reports of each setting are stored by command number. NieprzyjeteUstawienia
 * compares those reports with the values wartoscUstawienia gives and turns the mismatches into the
 * user's message.
 */
#include "network/Telnet.h"

#include <QStringList>

using namespace Telnet;

namespace {
QByteArray bajty(std::initializer_list<quint8> b) {
    QByteArray t;
    for (quint8 x : b)
        t += char(x);
    return t;
}

// Reads up to the first four bytes, big-endian; a shorter value gives a smaller number. For
// example, 00 00 09 60 gives 0x0960 = 2400.
quint32 liczba32(const QByteArray& w) {
    quint32 n = 0;
    for (int i = 0; i < w.size() && i < 4; ++i)
        n = (n << 8) | quint8(w[i]);
    return n;
}
} // namespace

QByteArray KodekTelnetu::koduj(const QByteArray& dane) {
    // With no 0xFF present, the input is returned unchanged.
    if (!dane.contains(char(IAC)))
        return dane;
    QByteArray wynik;
    // Leaves room for a few doubled bytes; more than eight makes the array grow.
    wynik.reserve(dane.size() + 8);
    for (char c : dane) {
        wynik += c;
        if (quint8(c) == IAC)
            wynik += c;
    }
    return wynik;
}

QByteArray KodekTelnetu::powitanie() {
    return bajty({IAC, WILL, ComPortOption});
}

QByteArray KodekTelnetu::wartoscUstawienia(quint8 polecenie, const UstawieniaPortu& u) {
    switch (polecenie) {
    case UstawPredkosc: {
        const quint32 p = quint32(u.predkosc);
        // The speed goes out as four big-endian bytes, so 2400 becomes 00 00 09 60.
        return bajty({quint8(p >> 24), quint8(p >> 16), quint8(p >> 8), quint8(p)});
    }
    case UstawBityDanych:
        return bajty({quint8(u.bityDanych)});
    case UstawParzystosc:
        // The codes 1 and 3 are the ones the parity names in NieprzyjeteUstawienia map to "brak"
        // and "parzysta".
        return bajty({quint8(u.parzystoscParzysta ? 3 : 1)}); // EVEN : NONE
    case UstawBityStopu:
        // Any stop-bit count other than 2 is sent as 1.
        return bajty({quint8(u.bityStopu == 2 ? 2 : 1)});
    case UstawSterowanie:
        return bajty({1}); // no flow control
    }
    // A command outside 1..5 has no value.
    return {};
}

QByteArray KodekTelnetu::ustawienia(const UstawieniaPortu& u) {
    QByteArray t;
    // Each of commands 1..5 goes as its own IAC SB 44 command value IAC SE. The value passes
    // through koduj because a speed byte can be 0xFF.
    for (quint8 polecenie = UstawPredkosc; polecenie <= UstawSterowanie; ++polecenie)
        t += bajty({IAC, SB, ComPortOption, polecenie}) + koduj(wartoscUstawienia(polecenie, u)) +
             bajty({IAC, SE});
    return t;
}

// Surowe may end anywhere inside a sequence. The state left in stan_, czasownik_ and sb_ carries
// it into the next call.
void KodekTelnetu::przyjmij(const QByteArray& surowe, QByteArray& dane, QByteArray& odpowiedz) {
    for (char znak : surowe) {
        const quint8 b = quint8(znak);
        switch (stan_) {
        case Stan::Dane:
            if (b == IAC)
                stan_ = Stan::Iac;
            else
                dane += znak;
            break;
        case Stan::Iac:
            if (b == IAC) {
                dane += znak;
                stan_ = Stan::Dane;
            } else if (b >= WILL && b <= DONT) {
                czasownik_ = b;
                stan_ = Stan::Opcja;
            } else if (b == SB) {
                sb_.clear();
                sbZaDluga_ = false;
                stan_ = Stan::Podnegocjacja;
            } else {
                stan_ = Stan::Dane; // NOP, GA, a stray SE and the like: nothing to do
            }
            break;
        case Stan::Opcja:
            opcja(czasownik_, b, odpowiedz);
            stan_ = Stan::Dane;
            break;
        case Stan::Podnegocjacja:
            if (b == IAC) {
                stan_ = Stan::PodnegocjacjaIac;
            } else if (sb_.size() < NajdluzszaPodnegocjacja) {
                sb_ += znak;
            } else {
                sbZaDluga_ = true;
            }
            break;
        case Stan::PodnegocjacjaIac:
            if (b == IAC) {
                if (sb_.size() < NajdluzszaPodnegocjacja)
                    sb_ += znak;
                else
                    sbZaDluga_ = true;
                stan_ = Stan::Podnegocjacja;
            } else if (b == SE) {
                if (!sbZaDluga_)
                    podnegocjacja();
                stan_ = Stan::Dane;
            } else {
                // IAC and anything else ends a broken subnegotiation; the byte is read anew as
                // the command after IAC.
                stan_ = Stan::Iac;
                // The byte is fed back with the state set to Iac. So IAC WILL inside a broken
                // subnegotiation is still handled as negotiation, and the recursion goes only one
                // level deep.
                przyjmij(QByteArray(1, znak), dane, odpowiedz);
            }
            break;
        }
    }
}

void KodekTelnetu::opcja(quint8 czasownik, quint8 opcja, QByteArray& odpowiedz) {
    // Only the server's DO or DONT for option 44 sets comPort_; any other verb for it falls
    // through to the refusal rules below.
    if (opcja == ComPortOption && (czasownik == DO || czasownik == DONT)) {
        comPort_ = czasownik == DO ? Zgoda::Przyjeta : Zgoda::Odrzucona;
        return;
    }
    // Everything else is refused; a refusal the server gives itself needs no answer.
    if (czasownik == WILL)
        odpowiedz += bajty({IAC, DONT, opcja});
    else if (czasownik == DO)
        odpowiedz += bajty({IAC, WONT, opcja});
}

void KodekTelnetu::podnegocjacja() {
    // A kept subnegotiation is laid out as option, command, value. Anything shorter, or for
    // another option, is ignored.
    if (sb_.size() < 2 || quint8(sb_[0]) != ComPortOption)
        return;
    // Server replies carry the command plus 100, so 101 is the speed report for command 1.
    const int polecenie = int(quint8(sb_[1])) - OdpowiedzSerwera;
    if (polecenie >= UstawPredkosc && polecenie <= UstawSterowanie)
        zgloszone_[size_t(polecenie)] = sb_.mid(2);
}

std::optional<QByteArray> KodekTelnetu::zgloszone(quint8 polecenie) const {
    if (polecenie < UstawPredkosc || polecenie > UstawSterowanie)
        return std::nullopt;
    // The array is indexed by the command itself, so slot 0 is never filled.
    return zgloszone_[polecenie];
}

void KodekTelnetu::zapomnijZgloszone() {
    zgloszone_ = {};
}

std::optional<QString> NieprzyjeteUstawienia(const KodekTelnetu& kodek, const UstawieniaPortu& u) {
    // Names parity codes 1..5; any other code is shown as its number.
    const auto parzystosc = [](quint8 v) {
        switch (v) {
        case 1:
            return QStringLiteral("brak");
        case 2:
            return QStringLiteral("nieparzysta");
        case 3:
            return QStringLiteral("parzysta");
        case 4:
            return QStringLiteral("zawsze 1");
        case 5:
            return QStringLiteral("zawsze 0");
        }
        return QString::number(v);
    };
    QStringList nie;
    for (quint8 p = UstawPredkosc; p <= UstawSterowanie; ++p) {
        const QByteArray chciane = KodekTelnetu::wartoscUstawienia(p, u);
        const std::optional<QByteArray> jest = kodek.zgloszone(p);
        // Only a stored report equal byte for byte to the wanted value counts as accepted.
        if (jest && *jest == chciane)
            continue;
        // With no report, or an empty one, the text says "brak odpowiedzi". Otherwise speed is
        // decoded as a number, parity by its name, and the rest by their first byte.
        const QString serwer = !jest || jest->isEmpty() ? QStringLiteral("brak odpowiedzi")
                               : p == UstawPredkosc     ? QString::number(liczba32(*jest))
                               : p == UstawParzystosc   ? parzystosc(quint8(jest->at(0)))
                                                        : QString::number(quint8(jest->at(0)));
        switch (p) {
        case UstawPredkosc:
            nie << QStringLiteral("prędkość %1 b/s (serwer: %2)").arg(u.predkosc).arg(serwer);
            break;
        case UstawBityDanych:
            nie << QStringLiteral("bity danych %1 (serwer: %2)").arg(u.bityDanych).arg(serwer);
            break;
        case UstawParzystosc:
            nie << QStringLiteral("parzystość %1 (serwer: %2)")
                       .arg(parzystosc(quint8(chciane[0])), serwer);
            break;
        case UstawBityStopu:
            nie << QStringLiteral("bity stopu %1 (serwer: %2)").arg(u.bityStopu).arg(serwer);
            break;
        case UstawSterowanie:
            nie << QStringLiteral("bez sterowania przepływem (serwer: %1)").arg(serwer);
            break;
        }
    }
    // An empty list means all five settings came back as sent.
    if (nie.isEmpty())
        return std::nullopt;
    return nie.join(QStringLiteral(", "));
}

#include "network/AdresSieciowy.h"

#include <arpa/inet.h>

namespace {
const QString Tcp = QStringLiteral("tcp://");
const QString Rfc2217 = QStringLiteral("rfc2217://");

// Only one to five ASCII digits pass, so toInt cannot overflow and signs or spaces fail. For
// example, "65536" with a limit of 65535 gives false, though wynik is still set to 65536.
bool liczba(const QString& t, int najwiecej, int& wynik) {
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    wynik = t.toInt();
    return wynik <= najwiecej;
}

// A host name as the resolver takes it: letters, digits, hyphens and dots.
bool nazwaHosta(const QString& t) {
    if (t.isEmpty() || t.size() > 253)
        return false;
    for (const QChar c : t)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-') ||
                                    c == QLatin1Char('.') || c == QLatin1Char('_'))))
            return false;
    return true;
}
} // namespace

bool JestAdresemSieciowym(const QString& tekst) {
    return tekst.startsWith(Tcp, Qt::CaseInsensitive) ||
           tekst.startsWith(Rfc2217, Qt::CaseInsensitive);
}

std::optional<AdresSieciowy> CzytajAdresSieciowy(const QString& tekst, QString* blad) {
    const auto zle = [&](const QString& powod) -> std::optional<AdresSieciowy> {
        if (blad)
            *blad = QStringLiteral("Niepoprawny adres sieciowy %1: %2").arg(tekst, powod);
        return std::nullopt;
    };
    AdresSieciowy a;
    QString reszta;
    if (tekst.startsWith(Tcp, Qt::CaseInsensitive)) {
        a.rodzaj = RodzajLaczaSieciowego::Tcp;
        reszta = tekst.mid(Tcp.size());
    } else if (tekst.startsWith(Rfc2217, Qt::CaseInsensitive)) {
        a.rodzaj = RodzajLaczaSieciowego::Rfc2217;
        reszta = tekst.mid(Rfc2217.size());
    } else {
        return zle(QStringLiteral("adres zaczyna się od tcp:// albo rfc2217://."));
    }
    const qsizetype pytajnik = reszta.indexOf(QLatin1Char('?'));
    if (pytajnik >= 0) {
        const QString parametr = reszta.mid(pytajnik + 1);
        reszta.truncate(pytajnik);
        const QString klucz = QStringLiteral("zapas=");
        if (!parametr.startsWith(klucz) ||
            !liczba(parametr.mid(klucz.size()), AdresSieciowy::NajwiekszyZapasMs, a.zapasMs))
            return zle(QStringLiteral("po znaku ? może stać tylko zapas=MS (od 0 do %1 ms).")
                           .arg(AdresSieciowy::NajwiekszyZapasMs));
    }
    if (reszta.endsWith(QLatin1Char('/')))
        reszta.chop(1);
    // Splitting at the last colon lets "[::1]:4001" part before 4001. An unbracketed "::1:4001"
    // leaves host "::1", which the host-name check then refuses.
    const qsizetype dwukropek = reszta.lastIndexOf(QLatin1Char(':'));
    if (dwukropek < 0)
        return zle(QStringLiteral("brak numeru portu (HOST:PORT)."));
    QString host = reszta.left(dwukropek);
    int port = 0;
    // Port 0 passes the digit check but is refused here.
    if (!liczba(reszta.mid(dwukropek + 1), 65535, port) || port < 1)
        return zle(QStringLiteral("numer portu musi być liczbą od 1 do 65535."));
    // The brackets are not stored. TekstAdresu adds them again because the host holds a colon.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        in6_addr ip{};
        if (inet_pton(AF_INET6, host.toLatin1().constData(), &ip) != 1)
            return zle(QStringLiteral("w nawiasach kwadratowych musi stać adres IPv6."));
    } else if (!nazwaHosta(host)) {
        return zle(QStringLiteral("brak nazwy albo adresu komputera."));
    }
    a.host = host;
    a.port = quint16(port);
    return a;
}

QString TekstAdresu(const AdresSieciowy& a) {
    const QString host =
        a.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(a.host) : a.host;
    QString t = (a.rodzaj == RodzajLaczaSieciowego::Tcp ? Tcp : Rfc2217) + host + QLatin1Char(':') +
                QString::number(a.port);
    // Leaving out the default margin means a written address reads back the same.
    if (a.zapasMs != AdresSieciowy::DomyslnyZapasMs)
        t += QStringLiteral("?zapas=%1").arg(a.zapasMs);
    return t;
}

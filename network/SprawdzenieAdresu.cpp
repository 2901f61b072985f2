/*
 * Builds the text lines shown for a network address. One set comes from parsing the address alone.
 * The other comes after really opening and closing a network port with the central's line
 * settings. On failure, each function returns the parse or open error as its only line.
 */
#include "network/SprawdzenieAdresu.h"

#include "network/AdresSieciowy.h"
#include "network/PortSieciowy.h"

namespace {
QString rodzaj(const AdresSieciowy& a) {
    return a.rodzaj == RodzajLaczaSieciowego::Tcp
               ? QStringLiteral("surowe TCP (prędkość linii ustawiona w konwerterze)")
               : QStringLiteral("telnet RFC 2217 (program ustawia port po drugiej stronie)");
}
} // namespace

QStringList OpisAdresuBezLaczenia(const QString& adres) {
    QString blad;
    const std::optional<AdresSieciowy> a = CzytajAdresSieciowy(adres, &blad);
    // An unreadable address yields just the parser's own error text.
    if (!a)
        return {blad};
    return {QStringLiteral("Adres sieciowy: %1, komputer %2, port %3.")
                .arg(rodzaj(*a), a->host)
                .arg(a->port),
            QStringLiteral("Zapas czasu na sieć: %1 ms do każdego oczekiwania.").arg(a->zapasMs),
            QStringLiteral("\"Sprawdź\" łączy się z nim na chwilę.")};
}

QStringList SprawdzAdres(const QString& adres) {
    PortSieciowy port;
    // Any failure to connect or set up is reported with the port's own error text.
    if (!port.otworz(adres, UstawieniaCentrali()))
        return {port.opisBledu()};
    port.zamknij();
    // The address is parsed again, after closing, only to choose the second line. A raw TCP link
    // sends no line settings, so the user is told to set them on the converter.
    const std::optional<AdresSieciowy> a = CzytajAdresSieciowy(adres);
    QStringList t{QStringLiteral("Połączenie z %1 udało się.").arg(adres)};
    if (a && a->rodzaj == RodzajLaczaSieciowego::Rfc2217)
        t << QStringLiteral("Serwer przyjął ustawienia łącza 2400,e,8,1.");
    else
        t << QStringLiteral("Łącze surowe: prędkość 2400, parzystość parzysta, 8 bitów danych i 1 "
                            "bit stopu muszą być ustawione w konwerterze.");
    return t;
}

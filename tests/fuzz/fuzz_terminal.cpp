// The terminal's answer: the pure reading of an answer on the whole input, then a frame sent
// with its retries against answers scripted from the input as in LaczeFuzz.h. The input's first
// byte: bit 0 the port is closed, bits 1..2 the kind of name in the frame.
//
// The answer is the character right before the first ETX; a send ends within half a second of
// fake time, a frame goes out at most four times and only until the terminal takes it, and the
// result agrees with what the link holds afterwards.
#include "LaczeFuzz.h"

#include "terminal/NadajDoTerminala.h"
#include "terminal/RamkaTerminala.h"

namespace {

void sprawdzOdpowiedz(const QByteArray& odebrane) {
    const std::optional<QByteArray> o = OdpowiedzTerminala(odebrane);
    const qsizetype etx = odebrane.indexOf(ZnakETX);
    WYMAGAJ(o.has_value() == (etx >= 0), QStringLiteral("an answer without an ETX, or none"));
    if (etx == 0)
        WYMAGAJ(o->isEmpty(), QStringLiteral("an ETX first gives no character"));
    else if (etx > 0)
        WYMAGAJ(*o == odebrane.mid(etx - 1, 1),
                QStringLiteral("not the character before the first ETX"));
}

QByteArray ramka(int rodzaj) {
    switch (rodzaj) {
    case 0:
        return RamkaNazwyStrefy(0, QStringLiteral("ALARM"));
    case 1:
        return RamkaNazwyLinii(250, 8, QStringLiteral("Linia ósma"));
    case 2:
        return RamkaNazwyGrupy(16, QStringLiteral("Grupa szesnasta!"));
    default:
        return RamkaNazwyAlarmu(7, QStringLiteral("Sabotaż"));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Four sends of a frame: a few dozen arrivals and answers.
    DomyslneOpcje(argc, argv, {"-max_len=256"});
    UtworzAplikacje();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    sprawdzOdpowiedz(wejscie);

    Skrypt s(wejscie);
    LaczeFuzz l;
    const quint8 ustawienia = s.bajt();
    if (!(ustawienia & 1))
        l.otworz();
    const QByteArray r = ramka((ustawienia >> 1) & 3);
    l.zaplanuj(s, 8);

    const qint64 start = l.zegar.teraz();
    int wyslan = 0;
    const WynikRamki w = NadajRamkeTerminala(l.lacze, r, &wyslan);
    const qint64 czas = l.zegar.teraz() - start;
    WYMAGAJ(wyslan >= 1 && wyslan <= NajwiecejWyslanRamki, QStringLiteral("%1 sends").arg(wyslan));
    WYMAGAJ(czas <= qint64(wyslan) * CzasOdpowiedziTerminalaMs,
            QStringLiteral("%1 sends took %2 ms").arg(wyslan).arg(czas));
    for (const QByteArray& z : l.port.zapisy)
        WYMAGAJ(z == r, QStringLiteral("a write that is not the frame"));
    WYMAGAJ(l.port.zapisy.size() == wyslan ||
                (w == WynikRamki::BladPortu && l.port.zapisy.size() == wyslan - 1),
            QStringLiteral("%1 writes for %2 sends").arg(l.port.zapisy.size()).arg(wyslan));
    const QByteArray& odebrane = l.lacze.S.Odebrane;
    switch (w) {
    case WynikRamki::Przyjeta:
        WYMAGAJ(odebrane == "+", QStringLiteral("taken without a \"+\""));
        break;
    case WynikRamki::Odrzucona:
        WYMAGAJ(odebrane != "+" && odebrane.size() <= 1 && wyslan == NajwiecejWyslanRamki,
                QStringLiteral("refused, yet the answer was \"+\" or sends were left"));
        break;
    case WynikRamki::BrakOdpowiedzi:
        WYMAGAJ(odebrane == ZnacznikBledu && wyslan == NajwiecejWyslanRamki,
                QStringLiteral("no answer, yet no time-out marker or sends were left"));
        break;
    case WynikRamki::BladPortu:
        WYMAGAJ(!l.port.otwarty(), QStringLiteral("a port failure on an open port"));
        break;
    default:
        WYMAGAJ(false, QStringLiteral("result %1").arg(static_cast<int>(w)));
    }
    return 0;
}

/*
 * Carries the text terminal's side of the line. Incoming bytes pass through tempo_, paced or
 * instant, into dane(), which cuts them into STX..ETX frames, counts bad checksums, records each
 * frame and hands it to odpowiedz(). odpowiedz() picks the answer from the script, then the queue,
 * then the default, and wraps it in the configured garbage, an ETX and the surplus. wyslij() then
 * pushes it back through tempo_, whole or one byte per timer step.
 */
#include "demo/EmulatorTerminala.h"

#include <QTimer>

namespace {
constexpr char Stx = 2;
constexpr char Etx = 3;
} // namespace

// Delegates first, so tempo_ is built while pty_ is still null; only then is the owned
// pseudo-terminal made and its incoming bytes wired to przyjmij.
EmulatorTerminala::EmulatorTerminala(QObject* rodzic) : EmulatorTerminala(nullptr, rodzic) {
    wlasna_ = std::make_unique<Pty>();
    pty_ = wlasna_.get();
    connect(pty_, &Pty::odebrano, this, &EmulatorTerminala::przyjmij);
}

EmulatorTerminala::EmulatorTerminala(Pty* linia, QObject* rodzic)
    : QObject(rodzic), pty_(linia), tempo_([this](const QByteArray& d) { dane(d); },
                                           [this](const QByteArray& d) {
                                               // pty_ is read at each paced write, so bytes still
                                               // queued in tempo_ go to whatever line is attached
                                               // then, or nowhere.
                                               if (pty_)
                                                   pty_->wyslij(d);
                                           }) {}

void EmulatorTerminala::dane(const QByteArray& dane) {
    bufor_ += dane;
    for (;;) {
        const qsizetype start = bufor_.indexOf(Stx);
        // Without an STX the whole buffer is noise; a started frame without its ETX yet stays in
        // bufor_ for the next chunk.
        if (start < 0) {
            smieci += bufor_;
            bufor_.clear();
            return;
        }
        smieci += bufor_.left(start);
        bufor_.remove(0, start);
        const qsizetype koniec = bufor_.indexOf(Etx);
        if (koniec < 0)
            return;
        const QByteArray ramka = bufor_.left(koniec + 1);
        bufor_.remove(0, koniec + 1);
        // STX, the kind through the name, two hex digits, ETX.
        bool dobra = ramka.size() >= 5;
        if (dobra) {
            int suma = 0;
            // Sums the bytes from the one after STX up to the last before the two digits, mod 256;
            // e.g. a sum of 0x1A5 gives 0xA5 and expects "A5", a sum of 10 expects "0A".
            for (qsizetype i = 1; i < ramka.size() - 3; ++i)
                suma = (suma + static_cast<quint8>(ramka[i])) % 256;
            dobra = ramka.mid(ramka.size() - 3, 2) ==
                    QByteArray::number(suma, 16).toUpper().rightJustified(2, '0');
        }
        if (!dobra)
            ++bledneSumy;
        // A frame with a wrong checksum is still recorded and answered; only bledneSumy marks it.
        ramki.append(ramka);
        emit ramkaOdebrana(ramka);
        const int numer = static_cast<int>(ramki.size()) - 1;
        if (numer == zerwijPrzyRamce) {
            zerwijPolaczenie();
            // Anything after this frame in the same chunk is discarded along with the pulled
            // cable.
            bufor_.clear();
            return;
        }
        odpowiedz(numer, ramka);
        if (!dziala())
            return;
    }
}

void EmulatorTerminala::odpowiedz(int numer, const QByteArray& ramka) {
    // Silence covers this frame and every later one, and it is checked before the script and the
    // queue, so no queued answer is used up.
    if (milczPoRamce >= 0 && numer >= milczPoRamce)
        return;
    std::optional<Odpowiedz> o = skrypt ? skrypt(numer, ramka) : std::nullopt;
    if (!o)
        o = kolejka.isEmpty() ? domyslna : kolejka.dequeue();
    if (o->milczy)
        return;
    // E.g. tresc "+" with garbage "xx" and surplus "yy" goes out as "xx+", ETX, "yy".
    const QByteArray odp = smieciPrzedOdpowiedzia + o->tresc + Etx + nadmiarPoOdpowiedzi;
    // Copied now, so a late answer keeps the byte spacing set when its frame came.
    const int odstep = poJednymBajcieMs;
    if (o->opoznienieMs <= 0)
        wyslij(odp, odstep);
    else
        QTimer::singleShot(o->opoznienieMs, this, [this, odp, odstep] { wyslij(odp, odstep); });
}

// Sends the first byte and schedules the rest after the gap, recursing until one byte is left;
// pty_ is checked at each step, so a line taken away stops the rest.
void EmulatorTerminala::wyslij(const QByteArray& odp, int poJednymBajcieMs) {
    if (!pty_)
        return;
    if (poJednymBajcieMs < 0 || odp.size() <= 1) {
        tempo_.wychodzi(odp);
        return;
    }
    tempo_.wychodzi(odp.left(1));
    QTimer::singleShot(poJednymBajcieMs, this, [this, reszta = odp.mid(1), poJednymBajcieMs] {
        wyslij(reszta, poJednymBajcieMs);
    });
}

/*
 * Emulates the central at its end of a pseudo-terminal. Bytes go both ways through tempo_, which
 * is built with dane and wyslij as its two outlets. dane cuts the incoming bytes into frames by
 * the start byte 255 and a length set per command. It counts bad checksums, keeps a bounded list
 * of frames and signals each one before odpowiedz answers it. odpowiedz builds the reply from the
 * command, and zapamietaj stores configuration frames into konfiguracja. The set faults then
 * apply: silence, refusal, damage, noise, delay, byte-by-byte sending or a cut line.
 */
#include "demo/EmulatorCentrali.h"

#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"

#include <QTimer>

// This constructor owns its Pty and listens to it. With the other one, the owner feeds the bytes
// in.
EmulatorCentrali::EmulatorCentrali(QObject* rodzic) : EmulatorCentrali(nullptr, rodzic) {
    wlasna_ = std::make_unique<Pty>();
    pty_ = wlasna_.get();
    connect(pty_, &Pty::odebrano, this, &EmulatorCentrali::odebrane);
}

EmulatorCentrali::EmulatorCentrali(Pty* linia, QObject* rodzic)
    : QObject(rodzic), pty_(linia),
      tempo_([this](const QByteArray& d) { dane(d); }, [this](const QByteArray& d) { wyslij(d); }) {
}

void EmulatorCentrali::podlacz(Pty* linia) {
    // A new line starts clean: the half-read frame is dropped and tempo_ is cleared.
    pty_ = linia;
    bufor_.clear();
    tempo_.wyczysc();
}

void EmulatorCentrali::ustawTempo(int predkosc) {
    // Eleven bits a byte: start, eight data, the parity, stop.
    tempo_.ustaw(TempoLinii::NaBajt(predkosc, 11));
}

void EmulatorCentrali::odebrane(const QByteArray& dane) {
    tempo_.przychodzi(dane);
}

void EmulatorCentrali::nadaj(const QByteArray& dane) {
    tempo_.wychodzi(dane);
}

// Full frame length, counting the start byte and the checksum, for each command. 0 marks a command
// dane does not know.
int EmulatorCentrali::dlugoscRamki(quint8 rozkaz) {
    switch (rozkaz) {
    case 19:
        return 9;
    case 34:
    case 36:
    case 64:
        return 4;
    case 48:
    case 49:
    case 57:
        return 21;
    case 50:
        return 17;
    case 51:
        return 8;
    case 52:
        return 20;
    case 53:
    case 54:
    case 55:
        return 21;
    default:
        return 0;
    }
}

// Adds every byte between the start byte and the last, modulo 256, and compares the sum with the
// last byte. For FF 22 05 27, 0x22+0x05=0x27, so the frame is valid. A frame shorter than 2 bytes
// is never valid.
bool EmulatorCentrali::sumaPrawidlowa(const QByteArray& ramka) {
    int suma = 0;
    for (qsizetype i = 1; i < ramka.size() - 1; ++i)
        suma = (suma + static_cast<quint8>(ramka[i])) % 256;
    return ramka.size() >= 2 && suma == static_cast<quint8>(ramka.back());
}

Konfiguracja EmulatorCentrali::centralaFabryczna() {
    Konfiguracja k;
    for (int m = 1; m <= LiczbaModulow; ++m)
        k.ModulyAlarmowe[m] = k.ModulyWykonawcze[m] = PustyModul;
    return k;
}

void EmulatorCentrali::dane(const QByteArray& dane) {
    bufor_ += dane;
    for (;;) {
        // A frame starts with 255; anything before it is line noise.
        const qsizetype start = bufor_.indexOf(char(255));
        if (start < 0) {
            bufor_.clear();
            return;
        }
        bufor_.remove(0, start);
        if (bufor_.size() < 2)
            return;
        const int dlugosc = dlugoscRamki(static_cast<quint8>(bufor_[1]));
        // An unknown command drops only this 255 and the search goes on from the next one. A stray
        // 255 in noise therefore does not swallow the frame that follows.
        if (dlugosc == 0) {
            bufor_.remove(0, 1);
            continue;
        }
        // An incomplete frame waits in bufor_ for more bytes.
        if (bufor_.size() < dlugosc)
            return;
        const QByteArray ramka = bufor_.left(dlugosc);
        bufor_.remove(0, dlugosc);
        // A bad checksum is counted, but the frame is still listed and answered; zapamietaj then
        // keeps nothing of it.
        if (!sumaPrawidlowa(ramka))
            ++bledneSumy;
        ramki.append(ramka);
        // Kept within its bound, the oldest going first; frames are still numbered from the
        // first.
        if (najwiecejRamek >= 0 && ramki.size() > najwiecejRamek) {
            const qsizetype nadmiar = ramki.size() - najwiecejRamek;
            ramki.remove(0, nadmiar);
            ramekUsunietych_ += nadmiar;
        }
        emit ramkaOdebrana(ramka);
        // The line is cut on this frame before any answer, and the rest of the buffer is dropped.
        if (numerOstatniejRamki() == zerwijPrzyRamce) {
            zerwijPolaczenie();
            bufor_.clear();
            return;
        }
        odpowiedz(ramka);
        // A handler may have pulled the cable.
        if (!dziala())
            return;
    }
}

void EmulatorCentrali::odpowiedz(const QByteArray& ramka) {
    const int numerRamki = int(numerOstatniejRamki());
    // The central is silent always, or from frame number milczPoRamce on; the frame has still been
    // listed.
    if (milczy || (milczPoRamce >= 0 && numerRamki >= milczPoRamce))
        return;
    const quint8 rozkaz = static_cast<quint8>(ramka[1]);
    QByteArray odp;
    switch (rozkaz) {
    case 19: // the clock is set without an answer
        return;
    case 64:
        odp = zrzut ? *zrzut : ZrzutZModelu(konfiguracja, opcjeZrzutu);
        if (uszkodzonyRekordZrzutu)
            if (const int n = uszkodzonyRekordZrzutu(); n > 0)
                odp = UszkodzRekordZrzutu(odp, n);
        break;
    case 34: {
        const char stan = trybPobierania ? char(64) : char(32);
        // The answer's last byte carries the download mode: 64 when on, 32 when off.
        odp = QByteArray() + char(255) + char(34) + char(255) + stan;
        break;
    }
    case 36: {
        // The number is cut or padded on the right with '0' to four characters, so "12" becomes
        // "1200". The checksum covers every byte after the 255.
        odp = QByteArray(1, char(255)) + numer.left(4).leftJustified(4, '0') + char(36);
        int suma = 0;
        for (char c : odp.mid(1))
            suma = (suma + static_cast<quint8>(c)) % 256;
        odp.append(char(suma));
        break;
    }
    default:
        // Commands 48 to 57 are acknowledged with 255 and the command. A refused frame is not
        // stored and gets the command plus 1 back.
        if (rozkaz >= 48 && rozkaz <= 57) {
            const bool odrzucona =
                numerRamki == odrzucRamke || (odrzucaj && odrzucaj(numerRamki, ramka));
            if (!odrzucona)
                zapamietaj(ramka);
            const char kod = odrzucona ? char(rozkaz + 1) : char(rozkaz);
            odp = QByteArray() + char(255) + kod;
        }
        break;
    }
    if (odp.isEmpty())
        return;
    // The damage flips bits of the last byte. A dump is left out here because it is damaged record
    // by record above.
    if (rozkaz != RozkazOdczytKonfiguracji && psujOdpowiedz && psujOdpowiedz(numerRamki, ramka))
        odp.back() = char(static_cast<quint8>(odp.back()) ^ 0x5A);
    // With no zaklocaj set, every answer counts as disturbed.
    const bool zaklocona = !zaklocaj || zaklocaj(numerRamki, rozkaz);
    if (zaklocona)
        odp = smieciPrzedOdpowiedzia + odp + nadmiarPoOdpowiedzi;
    // A cut after n bytes happens once; the setting goes back to -1.
    if (zerwijPoBajtach >= 0) {
        odp.truncate(zerwijPoBajtach);
        zerwijPoBajtach = -1;
        // The bytes that made it reach the other end before the line goes dead.
        wyslijOdpowiedz(odp, false);
        QTimer::singleShot(30, this, [this] { zerwijPolaczenie(); });
        return;
    }
    if (zaklocona && opoznienieMs > 0)
        QTimer::singleShot(opoznienieMs, this, [this, odp] { wyslijOdpowiedz(odp, true); });
    else
        wyslijOdpowiedz(odp, zaklocona);
}

void EmulatorCentrali::zapamietaj(const QByteArray& ramka) {
    // A frame the line has damaged is acknowledged like any other, but the central keeps nothing
    // of it; nor of a frame whose index names no record.
    if (!sumaPrawidlowa(ramka))
        return;
    Konfiguracja& k = konfiguracja;
    const auto b = [&ramka](int i) { return static_cast<quint8>(ramka[i]); };
    // 255, the command, the address; then the index where there is one; the checksum last.
    const int indeks = b(3);
    const QByteArray pole = ramka.mid(4, DlugoscPolaNazwy);
    switch (b(1)) {
    case RozkazParametry:
        for (int i = 1; i <= 13; ++i)
            k.ParametryOgolne[i] = b(2 + i);
        break;
    case RozkazWyjscia:
        for (int i = 1; i <= 4; ++i)
            k.DefinicjeWyjsc[i] = b(2 + i);
        break;
    case RozkazModulyAlarmowe:
        // The zones' alarm-repeating role follows the new list alone.
        for (int z = 1; z <= LiczbaStref; ++z)
            k.Strefy[z].ModulAlarmowy = false;
        for (int m = 1; m <= LiczbaModulow; ++m) {
            k.ModulyAlarmowe[m] = b(2 + m);
            // A module value below PustyModul names a zone counted from 0, so value v marks zone
            // v+1.
            if (b(2 + m) < PustyModul)
                k.Strefy[b(2 + m) + 1].ModulAlarmowy = true;
        }
        break;
    case RozkazDefinicjeLinii:
        if (indeks > 15)
            return;
        for (int z = 1; z <= 16; ++z)
            k.Strefy[16 * indeks + z].DefinicjaLinii = b(3 + z);
        break;
    case RozkazGrupy:
        if (indeks > 31)
            return;
        for (int p = 1; p <= 8; ++p) {
            // Each zone takes two bytes, A then B, from byte 4 on; index i fills zones 8i+1 to
            // 8i+8.
            UstawGrupyA(k, 8 * indeks + p, b(2 + 2 * p));
            UstawGrupyB(k, 8 * indeks + p, b(3 + 2 * p));
        }
        break;
    case RozkazNumeryZastepcze:
        if (indeks > 15)
            return;
        for (int z = 1; z <= 16; ++z)
            k.NumeryZastepcze[16 * indeks + z] = b(3 + z);
        break;
    case RozkazNazwaStrefy: // zone indices 0..255 all name a record
        k.NazwyStref[indeks + 1].NazwaStrefy =
            UstawDlugosc(NazwaZCentrali(pole), DlugoscNazwyStrefy);
        break;
    case RozkazNazwaGrupy:
        if (indeks < 1 || indeks > LiczbaGrup)
            return;
        k.Grupy[indeks].NazwaGrupy = UstawDlugosc(NazwaZCentrali(pole), DlugoscNazwyGrupy);
        break;
    case RozkazNazwaAlarmu:
        if (indeks < 1 || indeks > LiczbaAlarmow)
            return;
        k.NazwyAlarmow[indeks].NazwaAlarmu = NazwaZCentrali(pole);
        break;
    default:
        return;
    }
    ++zapisaneRamki;
}

void EmulatorCentrali::wyslijOdpowiedz(const QByteArray& odp, bool zaklocona) {
    // Only disturbed answers go byte by byte, and only when poJednymBajcieMs is 0 or more.
    if (zaklocona && poJednymBajcieMs >= 0)
        poBajcie(odp, poJednymBajcieMs);
    else
        nadaj(odp);
}

void EmulatorCentrali::poBajcie(QByteArray reszta, int odstepMs) {
    // If the line goes down midway, the rest of the answer is never sent.
    if (reszta.isEmpty() || !dziala())
        return;
    nadaj(reszta.left(1));
    reszta.remove(0, 1);
    if (!reszta.isEmpty())
        QTimer::singleShot(odstepMs, this,
                           [this, reszta, odstepMs] { poBajcie(reszta, odstepMs); });
}

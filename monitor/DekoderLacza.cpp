/*
 * Turns the bytes sent and received on the link into described frames, each handed to gotowa_ as a
 * RamkaLacza with its meaning, checksum verdict, relative time and longest gap. Sent bytes build
 * wyj_ and received bytes build wej_; a byte in one direction first closes any open frame of the
 * other. Each closed sent frame sets kontekst_ and rozkaz_, and these decide how the following
 * received bytes are cut into frames and read. czasMinal, odrzucono and domknij close what is
 * still open; wyczysc returns every field to its starting state.
 */
#include "monitor/DekoderLacza.h"

#include "link/Ramki.h"
#include "terminal/RamkaTerminala.h"

#include <algorithm>
#include <cctype>

namespace {

// QByteArray holds plain char, which may be signed; without the cast 255 would read as -1 and
// never match StartRamki.
quint8 bajt(const QByteArray& b, qsizetype i) {
    return static_cast<quint8>(b[i]);
}

// The additive checksum of the bytes from..do (inclusive), modulo 256.
int suma(const QByteArray& b, qsizetype od, qsizetype doKonca) {
    // The loop also stops at the end of the data, so a range past it sums only the bytes there,
    // and od above doKonca gives 0. Example: 200 and 100 give 300 % 256 = 44.
    int s = 0;
    for (qsizetype i = od; i <= doKonca && i < b.size(); ++i)
        s = (s + bajt(b, i)) % 256;
    return s;
}

// The length of a whole frame to the central by its command; 0 where the length is not fixed
// (a name frame: 21 bytes, more for a longer name) or the command is unknown.
int dlugoscRamki(quint8 rozkaz) {
    // A length of 0 means wyslanaCala never closes the frame by its size; such a frame waits for
    // the end of sending or for NajwiecejBajtowRamki. Example: RozkazParametry closes on its 17th
    // byte.
    switch (rozkaz) {
    case RozkazPytanie:
    case RozkazNumerCentrali:
    case RozkazOdczytKonfiguracji:
        return 4;
    case RozkazZegar:
        return 9;
    case RozkazParametry:
        return 4 + 13;
    case RozkazWyjscia:
        return 4 + 4;
    case RozkazModulyAlarmowe:
        return 4 + 16;
    case RozkazDefinicjeLinii:
    case RozkazGrupy:
    case RozkazNumeryZastepcze:
        return 5 + 16;
    default:
        return 0;
    }
}

// These frames have no fixed length; zamknijWyslanaNaKoncu judges them whole by their checksum.
bool rozkazNazwy(quint8 rozkaz) {
    return rozkaz == RozkazNazwaStrefy || rozkaz == RozkazNazwaGrupy || rozkaz == RozkazNazwaAlarmu;
}

// A record of the configuration dump: the length of its block after the lead and code bytes; 0
// for a code that is no record (the reader steps over the pair).
int dlugoscRekordu(quint8 kod) {
    // odebranaCala closes a record at 2 plus this length; record 50 closes on its 16th byte. A 0
    // closes the lead and code pair on its own.
    switch (kod) {
    case 48:
    case 49:
    case 57:
    case 53:
    case 54:
    case 55:
    case 56:
        return 18;
    case 50:
        return 14;
    case 51:
        return 5;
    case 52:
        return 17;
    default:
        return 0;
    }
}

// Names are shown between typographic quotes, so leading or trailing spaces stay visible.
QString wCudzyslowie(const QString& tekst) {
    return QStringLiteral("„") + tekst + QStringLiteral("”");
}

// What a frame to the central or a record of the dump holds, without the checksum.
QString opisTresci(quint8 kod, const QByteArray& b, int indeks, const QByteArray& pole) {
    // kod is either the command of a sent frame or the code of a dump record; only the dump brings
    // 56. Name texts go through NazwaZCentrali.
    switch (kod) {
    case RozkazParametry:
        return QStringLiteral("parametry ogólne");
    case RozkazWyjscia:
        return QStringLiteral("definicje wyjść");
    case RozkazModulyAlarmowe:
        return QStringLiteral("moduły powielające alarm");
    case RozkazDefinicjeLinii:
        return QStringLiteral("definicje linii, blok %1").arg(indeks);
    case RozkazGrupy:
        return QStringLiteral("grupy stref, blok %1").arg(indeks);
    case RozkazNumeryZastepcze:
        return QStringLiteral("numery zastępcze, blok %1").arg(indeks);
    case RozkazNazwaStrefy:
        return QStringLiteral("nazwa strefy %1 %2")
            .arg(indeks)
            .arg(wCudzyslowie(NazwaZCentrali(pole)));
    case RozkazNazwaGrupy:
        return QStringLiteral("nazwa grupy %1 %2")
            .arg(indeks)
            .arg(wCudzyslowie(NazwaZCentrali(pole)));
    case RozkazNazwaAlarmu:
        return QStringLiteral("nazwa typu alarmu %1 %2")
            .arg(indeks)
            .arg(wCudzyslowie(NazwaZCentrali(pole)));
    case 56:
        return QStringLiteral("moduły wykonawcze");
    default:
        Q_UNUSED(b);
        return QString();
    }
}

// For these codes the byte after the command or record code is a number: byte 3 of a sent frame,
// byte 2 of a dump record.
bool zIndeksem(quint8 kod) {
    return kod == RozkazNazwaStrefy || kod == RozkazNazwaGrupy || kod == RozkazNazwaAlarmu ||
           kod == RozkazDefinicjeLinii || kod == RozkazGrupy || kod == RozkazNumeryZastepcze;
}

// Zero-padded to two digits: 5 gives "05".
QString dwieCyfry(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Upper-case hex pairs separated by spaces: 255 and 10 give "FF 0A".
QString BajtySzesnastkowo(const QByteArray& bajty) {
    return QString::fromLatin1(bajty.toHex(' ').toUpper());
}

// The first time stamp seen becomes zero; every later time is counted from it until wyczysc.
qint64 DekoderLacza::wzgledny(qint64 ms) {
    if (poczatek_ < 0)
        poczatek_ = ms;
    return ms - poczatek_;
}

// Terminal answers are judged by their own limit; every other context uses the central's.
qint64 DekoderLacza::limit() const {
    return kontekst_ == Kontekst::Terminal ? CzasOdpowiedziTerminalaMs : CzasOdpowiedziCentraliMs;
}

void DekoderLacza::wyslano(qint64 ms, const QByteArray& bajty) {
    for (char c : bajty)
        bajtWyslany(ms, static_cast<quint8>(c));
}

void DekoderLacza::odebrano(qint64 ms, const QByteArray& bajty) {
    for (char c : bajty)
        bajtOdebrany(ms, static_cast<quint8>(c));
}

// When the program speaks again, whatever the other side was sending is over, so an open received
// frame closes as incomplete.
void DekoderLacza::bajtWyslany(qint64 ms, quint8 b) {
    if (wej_.otwarta())
        zamknijOdebrana(false);
    // Bytes outside a frame end where a frame starts.
    if (wyj_.otwarta() && bajt(wyj_.bajty, 0) != StartRamki && bajt(wyj_.bajty, 0) != ZnakSTX &&
        (b == StartRamki || b == ZnakSTX))
        zamknijWyslana(true);
    // A new frame starts its clock; within a frame the longest gap between two bytes is kept for
    // wyslij.
    if (!wyj_.otwarta()) {
        wyj_.poczatek = ms;
        wyj_.przerwa = 0;
    } else {
        wyj_.przerwa = std::max(wyj_.przerwa, ms - wyj_.ostatni);
    }
    wyj_.ostatni = ms;
    wyj_.bajty.append(static_cast<char>(b));
    // bajtOdebrany measures the answer's delay from this moment.
    ostatnioWyslano_ = ms;
    // A frame neither whole nor ended by the program is cut at NajwiecejBajtowRamki and reported
    // as incomplete.
    if (wyslanaCala())
        zamknijWyslana(true);
    else if (wyj_.bajty.size() >= NajwiecejBajtowRamki)
        zamknijWyslana(false);
}

// An STX frame is whole on its ETX, needing at least 2 bytes; a frame led by 255 only at the fixed
// length of its command.
bool DekoderLacza::wyslanaCala() const {
    const QByteArray& b = wyj_.bajty;
    const qsizetype n = b.size();
    if (bajt(b, 0) == ZnakSTX)
        return n > 1 && bajt(b, n - 1) == ZnakETX;
    if (bajt(b, 0) != StartRamki || n < 2)
        return false;
    const quint8 rozkaz = bajt(b, 1);
    // A name frame is 21 bytes or more: it stays open until the program stops sending.
    const int dlugosc = dlugoscRamki(rozkaz);
    return dlugosc && n == dlugosc;
}

// Called when sending stops. A name frame of 21 bytes or more counts as whole only when its last
// byte equals the sum of bytes 1..n-2.
void DekoderLacza::zamknijWyslanaNaKoncu() {
    const QByteArray& b = wyj_.bajty;
    const qsizetype n = b.size();
    const bool nazwaCala = n >= 21 && bajt(b, 0) == StartRamki && rozkazNazwy(bajt(b, 1)) &&
                           bajt(b, n - 1) == suma(b, 1, n - 2);
    zamknijWyslana(nazwaCala);
}

// The gap is checked against limit(), that is against kontekst_ as the closing code left it.
void DekoderLacza::wyslij(RamkaLacza&& r, const Otwarta& o, KierunekRamki k) {
    r.ms = wzgledny(o.poczatek);
    r.kierunek = k;
    r.bajty = o.bajty;
    if (o.przerwa > limit()) {
        r.znaczenie += QStringLiteral(" – przerwa %1 ms").arg(o.przerwa);
        r.blad = true;
    }
    gotowa_(std::move(r));
}

// Describes the closed frame and sets kontekst_, which tells bajtOdebrany and odebranaCala what
// answer to frame.
void DekoderLacza::zamknijWyslana(bool cala) {
    const QByteArray& b = wyj_.bajty;
    const qsizetype n = b.size();
    RamkaLacza r;
    // An answer is expected by default; the clock frame and bytes outside a frame clear this
    // again.
    oczekiwanaOdpowiedz_ = true;
    if (bajt(b, 0) == StartRamki && n >= 2) {
        const quint8 rozkaz = bajt(b, 1);
        r.rozkaz = rozkaz;
        // Kept for the answer: an acknowledgement is compared with it and received frames carry
        // it.
        rozkaz_ = rozkaz;
        switch (rozkaz) {
        case RozkazPytanie:
            r.znaczenie = QStringLiteral("Zapytanie o stan centrali");
            r.pytanie = true;
            kontekst_ = Kontekst::Pytanie;
            break;
        case RozkazNumerCentrali:
            r.znaczenie = QStringLiteral("Pytanie o numer centrali");
            kontekst_ = Kontekst::Numer;
            break;
        case RozkazOdczytKonfiguracji:
            r.znaczenie = QStringLiteral("Odczyt konfiguracji: prośba o zrzut");
            kontekst_ = Kontekst::Zrzut;
            // The dump is counted afresh from the first byte after this request.
            zrzutBajtow_ = 0;
            break;
        case RozkazZegar:
            // Bytes 5 and 4 come first, then 1900 plus byte 3, then bytes 6 and 7; all fields but
            // the third are two digits. The n >= 8 guard keeps every index inside even a frame cut
            // short.
            r.znaczenie = n >= 8 ? QStringLiteral("Zegar centrali: %1.%2.%3 %4:%5")
                                       .arg(dwieCyfry(bajt(b, 5)), dwieCyfry(bajt(b, 4)))
                                       .arg(1900 + bajt(b, 3))
                                       .arg(dwieCyfry(bajt(b, 6)), dwieCyfry(bajt(b, 7)))
                                 : QStringLiteral("Zegar centrali");
            // The central does not answer it.
            kontekst_ = Kontekst::Brak;
            oczekiwanaOdpowiedz_ = false;
            break;
        default:
            if (dlugoscRamki(rozkaz) || rozkazNazwy(rozkaz)) {
                // -1 when the command carries no index or the frame ends before byte 3.
                const int indeks = zIndeksem(rozkaz) && n > 3 ? bajt(b, 3) : -1;
                r.numer = indeks;
                // A frame cut short has no checksum at its end: all after the index is name.
                const QByteArray pole = !cala ? b.mid(4) : n > 5 ? b.mid(4, n - 5) : QByteArray();
                const QString tresc = opisTresci(rozkaz, b, indeks, pole);
                // opisTresci starts in lower case for use after "Zrzut: ", so here its first
                // letter is raised.
                r.znaczenie = tresc.left(1).toUpper() + tresc.mid(1);
                kontekst_ = Kontekst::Potwierdzenie;
            } else {
                // With kontekst_ at Brak, any answer that follows is reported as bytes without a
                // question.
                r.znaczenie = QStringLiteral("Nieznany rozkaz %1").arg(rozkaz);
                r.blad = true;
                kontekst_ = Kontekst::Brak;
            }
        }
        r.znaczenie += QStringLiteral(" (%1)").arg(rozkaz);
        // A frame cut short has no checksum yet.
        if (cala && n >= 4) {
            // The lead byte is not summed. Example: 255, 1, 2, 3 sums bytes 1..2 to 3, which
            // equals the last byte, so the checksum is correct.
            r.suma = bajt(b, n - 1);
            const int powinna = suma(b, 1, n - 2);
            r.sumaDobra = r.suma == powinna;
            r.znaczenie +=
                r.sumaDobra
                    ? QStringLiteral(", suma %1 poprawna").arg(r.suma)
                    : QStringLiteral(", BŁĘDNA suma %1 (powinna być %2)").arg(r.suma).arg(powinna);
            r.blad = r.blad || !r.sumaDobra;
        }
    } else if (bajt(b, 0) == ZnakSTX) {
        // Terminal answers are framed by their ETX alone.
        kontekst_ = Kontekst::Terminal;
        // STX, kind, "0", the number, the name, two hex digits of checksum, ETX.
        const QByteArray tresc = cala ? b.mid(1, n - 2) : b.mid(1);
        const char rodzaj = tresc.size() > 0 ? tresc[0] : '?';
        // The number's width follows the kind; for a group it is 3 digits when the first digit is
        // '0', otherwise 2.
        int cyfr = 0;
        QString co;
        switch (rodzaj) {
        case '1':
            cyfr = 3;
            co = QStringLiteral("nazwa strefy");
            break;
        case '2':
            cyfr = 4;
            co = QStringLiteral("nazwa linii");
            break;
        case '3':
            cyfr = tresc.size() > 2 && tresc[2] == '0' ? 3 : 2;
            co = QStringLiteral("nazwa grupy");
            break;
        case '4':
            cyfr = 1;
            co = QStringLiteral("nazwa typu alarmu");
            break;
        default:
            co = QStringLiteral("nieznany rodzaj ramki");
            r.blad = true;
        }
        r.znaczenie = QStringLiteral("Terminal: ") + co;
        // Room is needed for the kind, the "0", the digits and two checksum digits: 7 characters
        // for a zone name.
        if (cala && tresc.size() >= 2 + cyfr + 2) {
            const QByteArray numer = tresc.mid(2, cyfr);
            r.numer = numer.toInt();
            const QByteArray pole = tresc.mid(2 + cyfr, tresc.size() - 2 - cyfr - 2);
            // The first three digits are printed as they are and the fourth plus 1 as the line:
            // "0120" gives "012 linia 1".
            if (rodzaj == '2')
                r.znaczenie += QStringLiteral(" %1 linia %2")
                                   .arg(QString::fromLatin1(numer.left(3)),
                                        QString::number(numer.mid(3).toInt() + 1));
            else
                r.znaczenie += QLatin1Char(' ') + QString::fromLatin1(numer);
            r.znaczenie += QLatin1Char(' ') + wCudzyslowie(NazwaZCentrali(pole));
            const QByteArray niesiona = tresc.right(2);
            // Two hex digits and nothing else: toInt would take a sign or a blank too.
            const auto cyfra = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); };
            bool ok = std::all_of(niesiona.cbegin(), niesiona.cend(), cyfra);
            r.suma = ok ? niesiona.toInt(&ok, 16) : -1;
            // Summed from the kind up to the name's last character, leaving out the two checksum
            // digits.
            const int powinna = suma(tresc, 0, tresc.size() - 3);
            // The terminal reads two upper-case digits.
            r.sumaDobra = ok && niesiona == niesiona.toUpper() && r.suma == powinna;
            // toInt may have cleared ok, so the value it returned is not kept.
            if (!ok)
                r.suma = -1;
            // The expected checksum in the terminal's form: 10 gives "0A".
            const QString hex =
                QStringLiteral("%1").arg(powinna, 2, 16, QLatin1Char('0')).toUpper();
            r.znaczenie += r.sumaDobra ? QStringLiteral(", suma %1 poprawna").arg(hex)
                                       : QStringLiteral(", BŁĘDNA suma %1 (powinna być %2)")
                                             .arg(QString::fromLatin1(niesiona), hex);
            r.blad = r.blad || !r.sumaDobra;
        }
    } else {
        // Bytes that open no frame get no answer, so none is waited for.
        r.znaczenie = QStringLiteral("Bajty poza ramką");
        r.blad = true;
        oczekiwanaOdpowiedz_ = false;
    }
    if (!cala) {
        r.znaczenie += QStringLiteral(" – ramka niepełna");
        r.blad = true;
    }
    // b refers to wyj_.bajty, so the frame is copied before wyj_ is emptied; the next sent byte
    // then opens a new frame.
    const Otwarta o = wyj_;
    wyj_ = {};
    wyslij(std::move(r), o, KierunekRamki::Wyslana);
}

// An open sent frame closes first, so a name frame is judged by its checksum here.
void DekoderLacza::bajtOdebrany(qint64 ms, quint8 b) {
    if (wyj_.otwarta())
        zamknijWyslanaNaKoncu();
    // Every byte during the dump and after its end record counts towards the length czasMinal
    // checks.
    if (kontekst_ == Kontekst::Zrzut || kontekst_ == Kontekst::PoZrzucie)
        ++zrzutBajtow_;
    // Answers to these two questions must begin with 255; a first byte of any other value opens a
    // frame of outside bytes, which the next 255 closes.
    const bool oczekujaceNaStart = kontekst_ == Kontekst::Pytanie || kontekst_ == Kontekst::Numer;
    // Before the central's answer starts (with 255) anything is line noise.
    if (wej_.otwarta() && wejPoza_ && b == StartRamki)
        zamknijOdebrana(true);
    // The delay of a new received frame is measured from the last sent byte when an answer is
    // expected, and within a dump from the previous record.
    if (!wej_.otwarta()) {
        wej_.poczatek = ms;
        wej_.przerwa = 0;
        if (oczekiwanaOdpowiedz_ && ostatnioWyslano_ >= 0)
            wej_.przerwa = ms - ostatnioWyslano_;
        else if (kontekst_ == Kontekst::Zrzut && ostatnioOdebrano_ >= 0)
            wej_.przerwa = ms - ostatnioOdebrano_;
        // Only the first received frame after a question is measured from the question.
        oczekiwanaOdpowiedz_ = false;
        wejPoza_ = oczekujaceNaStart && b != StartRamki;
    } else {
        wej_.przerwa = std::max(wej_.przerwa, ms - wej_.ostatni);
    }
    wej_.ostatni = ms;
    ostatnioOdebrano_ = ms;
    wej_.bajty.append(static_cast<char>(b));
    if (odebranaCala())
        zamknijOdebrana(true);
    else if (wej_.bajty.size() >= NajwiecejBajtowRamki)
        zamknijOdebrana(false);
}

bool DekoderLacza::odebranaCala() {
    const QByteArray& b = wej_.bajty;
    const qsizetype n = b.size();
    if (wejPoza_)
        return false;
    switch (kontekst_) {
    case Kontekst::Pytanie: {
        // Pairs of 255 and a byte: 255, 34 repeats the question and is passed over, other bytes
        // before a 255 are skipped; the first other pair carries the state.
        qsizetype& i = wej_.przeczytane;
        while (i < n) {
            if (bajt(b, i) != StartRamki) {
                ++i;
                continue;
            }
            if (i + 1 >= n)
                return false; // the 255 waits for its pair
            if (bajt(b, i + 1) == RozkazPytanie) {
                i += 2;
                continue;
            }
            // Whole exactly when the state byte is the last one: for 255, 34, 255, X the first
            // pair is passed over and X at n-1 closes the frame.
            return i + 1 == n - 1;
        }
        return false;
    }
    case Kontekst::Numer:
        // A number answer is always 7 bytes; bytes 1..4 are shown as the number.
        return n == 7;
    case Kontekst::Potwierdzenie:
        // Two bytes; zamknijOdebrana compares byte 1 with rozkaz_.
        return n == 2;
    case Kontekst::Zrzut:
        // An unknown code gives length 0, so its pair closes at 2 bytes and is reported as passed
        // over.
        return n >= 2 && n == 2 + dlugoscRekordu(bajt(b, 1));
    case Kontekst::Terminal:
        return bajt(b, n - 1) == ZnakETX;
    // These contexts never close a frame by its content; NajwiecejBajtowRamki or the next event
    // closes it.
    case Kontekst::Brak:
    case Kontekst::PoZrzucie:
        break;
    }
    return false;
}

void DekoderLacza::zamknijOdebrana(bool cala) {
    const QByteArray& b = wej_.bajty;
    const qsizetype n = b.size();
    RamkaLacza r;
    r.rozkaz = rozkaz_;
    const Kontekst bylo = kontekst_;
    // Outside bytes count as whole so they are not marked incomplete, and kontekst_ stays so the
    // real answer is still read in its context.
    if (wejPoza_) {
        r.znaczenie = QStringLiteral("Bajty poza ramką");
        r.blad = true;
        r.rozkaz = -1;
        r.pytanie = bylo == Kontekst::Pytanie;
        cala = true;
    } else {
        switch (bylo) {
        case Kontekst::Pytanie:
            r.pytanie = true;
            // The state is the last byte; the value RozkazOdczytKonfiguracji means the central is
            // ready for changes.
            if (cala && bajt(b, n - 1) == RozkazOdczytKonfiguracji)
                r.znaczenie = QStringLiteral("Odpowiedź: centrala gotowa do zmian konfiguracji");
            else if (cala)
                r.znaczenie =
                    QStringLiteral("Odpowiedź: centrala nie jest w opcji Downloadingu (stan %1)")
                        .arg(bajt(b, n - 1));
            else
                r.znaczenie = QStringLiteral("Odpowiedź na zapytanie");
            // Each of these contexts takes a single answer; later bytes are reported as bytes
            // without a question.
            kontekst_ = Kontekst::Brak;
            break;
        case Kontekst::Numer:
            r.znaczenie =
                cala ? QStringLiteral("Numer centrali: %1").arg(QString::fromLatin1(b.mid(1, 4)))
                     : QStringLiteral("Numer centrali");
            kontekst_ = Kontekst::Brak;
            break;
        case Kontekst::Potwierdzenie:
            if (!cala)
                r.znaczenie = QStringLiteral("Potwierdzenie");
            else if (bajt(b, 1) == rozkaz_)
                r.znaczenie = QStringLiteral("Potwierdzenie (%1)").arg(rozkaz_);
            else {
                r.znaczenie =
                    QStringLiteral("Odmowa: kod %1 zamiast %2").arg(bajt(b, 1)).arg(rozkaz_);
                r.blad = true;
            }
            kontekst_ = Kontekst::Brak;
            break;
        case Kontekst::Zrzut: {
            // The context stays Zrzut from record to record; only a whole record 56 moves it to
            // PoZrzucie.
            const quint8 kod = n >= 2 ? bajt(b, 1) : 0;
            const int dlugosc = dlugoscRekordu(kod);
            r.rozkaz = RozkazOdczytKonfiguracji;
            if (n < 2) {
                r.znaczenie = QStringLiteral("Zrzut: bajt");
            } else if (!dlugosc) {
                r.znaczenie = QStringLiteral("Zrzut: para poza rekordem (pominięta)");
            } else {
                const int indeks = zIndeksem(kod) && n > 2 ? bajt(b, 2) : -1;
                r.numer = indeks;
                // The field is taken from byte 3 on, after the lead, the code and the index.
                const QByteArray pole = b.mid(3, DlugoscPolaNazwy);
                r.znaczenie = QStringLiteral("Zrzut: ") + opisTresci(kod, b, indeks, pole) +
                              QStringLiteral(" (%1)").arg(kod);
                if (kod == 56) {
                    r.znaczenie += QStringLiteral(", koniec zrzutu");
                    if (cala)
                        kontekst_ = Kontekst::PoZrzucie;
                }
            }
            break;
        }
        case Kontekst::PoZrzucie:
            // Zeros up to the longer of the dump's lengths are its padding.
            if (std::all_of(b.cbegin(), b.cend(), [](char c) { return c == 0; }) &&
                zrzutBajtow_ <= DlugoscZrzutuDlugiego) {
                r.znaczenie = QStringLiteral("Zrzut: dopełnienie zerami (%1 B)").arg(n);
                r.rozkaz = RozkazOdczytKonfiguracji;
            } else {
                r.znaczenie = QStringLiteral("Bajty po końcu zrzutu");
                r.blad = true;
            }
            // Bytes after the dump close only by size or by the next event, so they are never
            // marked incomplete.
            cala = true;
            break;
        case Kontekst::Terminal:
            r.rozkaz = -1;
            if (!cala)
                r.znaczenie = QStringLiteral("Terminal: odpowiedź");
            else if (n >= 2 && b[n - 2] == '+')
                r.znaczenie = QStringLiteral("Terminal: przyjęta (+)");
            else {
                r.znaczenie = n >= 2 ? QStringLiteral("Terminal: odmowa (%1)")
                                           .arg(BajtySzesnastkowo(b.mid(n - 2, 1)))
                                     : QStringLiteral("Terminal: odmowa (sam ETX)");
                r.blad = true;
            }
            break;
        case Kontekst::Brak:
            r.znaczenie = QStringLiteral("Bajty bez zapytania");
            r.rozkaz = -1;
            r.blad = true;
            cala = true;
            break;
        }
    }
    if (!cala) {
        r.znaczenie += QStringLiteral(" – niepełna");
        r.blad = true;
    }
    // As with sent frames, the copy comes before emptying wej_, and the outside-bytes mark is
    // cleared with it.
    const Otwarta o = wej_;
    wej_ = {};
    wejPoza_ = false;
    wyslij(std::move(r), o, KierunekRamki::Odebrana);
}

// Open frames are closed first so that they are reported before the timeout.
void DekoderLacza::czasMinal(qint64 ms) {
    domknij();
    RamkaLacza r;
    r.kierunek = KierunekRamki::Zdarzenie;
    r.rozkaz = rozkaz_;
    r.pytanie = rozkaz_ == RozkazPytanie;
    if (kontekst_ == Kontekst::PoZrzucie) {
        // The read-back ends on the quiet second after the dump; it keeps a dump of one of the
        // two lengths only.
        r.znaczenie = QStringLiteral("Cisza po zrzucie: koniec odczytu, zrzut %1 B").arg(zrzutBajtow_);
        // Only a dump of exactly one of the two lengths is accepted; any other count is flagged.
        if (zrzutBajtow_ != DlugoscZrzutuKrotkiego && zrzutBajtow_ != DlugoscZrzutuDlugiego) {
            r.znaczenie += QStringLiteral(" – długość inna niż %1 lub %2, odczyt go odrzuci")
                               .arg(DlugoscZrzutuKrotkiego)
                               .arg(DlugoscZrzutuDlugiego);
            r.blad = true;
        }
    } else {
        r.znaczenie = QStringLiteral("Czas oczekiwania minął – brak odpowiedzi");
        r.blad = true;
    }
    // The terminal context outlives a timeout, so a late terminal answer is still framed by its
    // ETX.
    if (kontekst_ != Kontekst::Terminal)
        kontekst_ = Kontekst::Brak;
    oczekiwanaOdpowiedz_ = false;
    r.ms = wzgledny(ms);
    gotowa_(std::move(r));
}

// Open frames close first; an empty batch produces no frame but still closes them.
void DekoderLacza::odrzucono(qint64 ms, const QByteArray& bajty) {
    domknij();
    if (bajty.isEmpty())
        return;
    RamkaLacza r;
    r.kierunek = KierunekRamki::Odrzucona;
    r.bajty = bajty;
    r.znaczenie = QStringLiteral("Odrzucone przed następną ramką (spóźniona odpowiedź?)");
    r.blad = true;
    r.pytanie = kontekst_ == Kontekst::Pytanie || rozkaz_ == RozkazPytanie;
    r.ms = wzgledny(ms);
    oczekiwanaOdpowiedz_ = false;
    gotowa_(std::move(r));
}

// A sent frame closes by the end-of-sending rule; an open received frame closes as incomplete.
void DekoderLacza::domknij() {
    if (wyj_.otwarta())
        zamknijWyslanaNaKoncu();
    if (wej_.otwarta())
        zamknijOdebrana(false);
}

// With poczatek_ at -1, the next time stamp seen becomes zero again.
void DekoderLacza::wyczysc() {
    poczatek_ = -1;
    wyj_ = {};
    wej_ = {};
    wejPoza_ = false;
    ostatnioWyslano_ = -1;
    ostatnioOdebrano_ = -1;
    oczekiwanaOdpowiedz_ = false;
    kontekst_ = Kontekst::Brak;
    rozkaz_ = -1;
    zrzutBajtow_ = 0;
}

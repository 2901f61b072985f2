/*
 * Splits bytes into items separated by commas or line ends and turns items into numbers. Each
 * CzytnikPozycji::nastepna call reads one quoted or bare item from the kept position, then
 * consumes one separator. PozycjaTekstowa writes text in a form that reader returns as one item.
 */
#include "model/Pozycje.h"

#include <cmath>
#include <limits>

namespace {
bool koniecLinii(char c) { return c == '\r' || c == '\n'; }
bool odstep(char c) { return c == ' ' || c == '\t'; }
} // namespace

void CzytnikPozycji::pominSeparator() {
    if (poz_ >= dane_.size())
        return;
    const char c = dane_[poz_];
    if (c == ',') {
        ++poz_;
    } else if (c == '\r') {
        ++poz_;
        if (poz_ < dane_.size() && dane_[poz_] == '\n')
            ++poz_;
    } else if (c == '\n') {
        ++poz_;
    }
}

bool CzytnikPozycji::nastepna(QByteArray& pozycja) {
    pozycja.clear();
    while (poz_ < dane_.size() && odstep(dane_[poz_]))
        ++poz_;
    if (poz_ >= dane_.size())
        return false;
    // Quotes have no escape: the item ends at the next quote, or at the data's end when none
    // follows. Text after the closing quote, up to the separator, is dropped.
    if (dane_[poz_] == '"') {
        const qsizetype zamkniecie = dane_.indexOf('"', poz_ + 1);
        const qsizetype koniecTekstu = zamkniecie < 0 ? dane_.size() : zamkniecie;
        pozycja = dane_.mid(poz_ + 1, koniecTekstu - poz_ - 1);
        poz_ = zamkniecie < 0 ? dane_.size() : zamkniecie + 1;
        while (poz_ < dane_.size() && dane_[poz_] != ',' && !koniecLinii(dane_[poz_]))
            ++poz_;
    } else {
        const qsizetype start = poz_;
        // Blanks after a bare item are kept. An empty line gives one empty item, but a comma at
        // the very end of the data gives none.
        while (poz_ < dane_.size() && dane_[poz_] != ',' && !koniecLinii(dane_[poz_]))
            ++poz_;
        pozycja = dane_.mid(start, poz_ - start);
    }
    pominSeparator();
    return true;
}

bool LiczbaWiodaca(const QByteArray& pozycja, double& wynik) {
    wynik = 0;
    qsizetype i = 0;
    const qsizetype n = pozycja.size();
    auto pominOdstepy = [&] {
        while (i < n && odstep(pozycja[i]))
            ++i;
    };
    pominOdstepy();
    double znak = 1;
    if (i < n && (pozycja[i] == '-' || pozycja[i] == '+')) {
        znak = pozycja[i] == '-' ? -1 : 1;
        ++i;
    }
    bool cyfry = false;
    double wartosc = 0;
    // Blanks between digits are skipped, so "1 2" reads as 12 and "- 3" as -3. Reading stops at
    // the first other character, so "12abc" gives 12.
    for (;; ++i) {
        pominOdstepy();
        if (i >= n || pozycja[i] < '0' || pozycja[i] > '9')
            break;
        wartosc = wartosc * 10 + (pozycja[i] - '0');
        cyfry = true;
    }
    if (i < n && pozycja[i] == '.') {
        double waga = 0.1;
        for (++i;; ++i) {
            pominOdstepy();
            if (i >= n || pozycja[i] < '0' || pozycja[i] > '9')
                break;
            wartosc += waga * (pozycja[i] - '0');
            waga /= 10;
            cyfry = true;
        }
    }
    if (!cyfry)
        return false;
    // Too many digits for a double give infinity, which is clamped here.
    if (!std::isfinite(wartosc))
        wartosc = std::numeric_limits<double>::max();
    wynik = znak * wartosc;
    return true;
}

bool LiczbaCala(const QByteArray& pozycja, double& wynik) {
    wynik = 0;
    const QByteArray tekst = pozycja.trimmed();
    qsizetype i = 0;
    if (i < tekst.size() && (tekst[i] == '-' || tekst[i] == '+'))
        ++i;
    bool cyfry = false;
    bool kropka = false;
    // After trimming, only a sign, digits and one point are allowed: "12abc" and "1.2.3" fail.
    for (; i < tekst.size(); ++i) {
        if (tekst[i] >= '0' && tekst[i] <= '9')
            cyfry = true;
        else if (tekst[i] == '.' && !kropka)
            kropka = true;
        else
            return false;
    }
    return cyfry && LiczbaWiodaca(tekst, wynik);
}

bool CalkowitaWZakresie(double liczba, int od, int do_, int& wynik) {
    // In the default rounding mode ties go to even, so 2.5 gives 2. A NaN fails the negated test.
    const double calkowita = std::nearbyint(liczba);
    if (!(calkowita >= od && calkowita <= do_))
        return false;
    wynik = static_cast<int>(calkowita);
    return true;
}

QByteArray PozycjaTekstowa(const QByteArray& tekst) {
    QByteArray bezCudzyslowow = tekst;
    // The reader has no escape, so a quote inside would end the item early; it becomes an
    // apostrophe instead.
    bezCudzyslowow.replace('"', '\'');
    return '"' + bezCudzyslowow + '"';
}

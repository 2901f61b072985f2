/*
 * Checks and stores the text the name editor confirms: which characters a name may hold, how a
 * typed substitute number is parsed, and where a confirmed name lands in the model.
 * ZapamietajNazwe is the one function here that writes to Konfiguracja, and it checks the target's
 * index before writing anything.
 */
#include "names/EdycjaNazw.h"

#include "model/Kodowanie.h"
#include "model/Teksty.h"

#include <algorithm>

namespace {
constexpr int NajwiekszyNumerZastepczy = 255;
} // namespace

bool ZnakDozwolonyWNazwie(QChar znak) {
    // These cases are refused first, so the encoding test below sees only characters other than
    // the double quote and the control codes.
    if (znak == QLatin1Char('"') || znak.unicode() < 0x20 || znak.unicode() == 0x7F) return false;
    return MoznaZapisacWCp1250(QString(znak));
}

int LiczbaNiedozwolonychZnakow(const QString& tekst) {
    return static_cast<int>(std::count_if(tekst.begin(), tekst.end(),
                                          [](QChar z) { return !ZnakDozwolonyWNazwie(z); }));
}

std::optional<qint16> NumerZastepczyZTekstu(const QString& tekst) {
    const QString cyfry = tekst.trimmed();
    if (cyfry.isEmpty()) return std::nullopt;
    int numer = 0;
    for (QChar z : cyfry) {
        // Anything but an ASCII digit, a sign or an inner space included, refuses the text;
        // leading zeros pass, so "007" gives 7.
        if (z < QLatin1Char('0') || z > QLatin1Char('9')) return std::nullopt;
        numer = 10 * numer + (z.unicode() - '0');
        // Checked after every digit, so a long string stops before the int can overflow: "256"
        // reaches 25, then 256, and is refused.
        if (numer > NajwiekszyNumerZastepczy) return std::nullopt;
    }
    return static_cast<qint16>(numer);
}

bool ZapamietajNazwe(Konfiguracja& k, const CelEdycji& cel, const QString& tekst) {
    const QString nazwa = ObetnijSpacje(tekst);
    switch (cel.pole) {
    case RodzajPolaNazwy::NumerZastepczy: {
        // Parses the raw text, which NumerZastepczyZTekstu trims itself; the index is checked
        // after parsing but before anything is written.
        const std::optional<qint16> numer = NumerZastepczyZTekstu(tekst);
        if (!numer || cel.indeks < 1 || cel.indeks > LiczbaStref) return false;
        k.NumeryZastepcze[cel.indeks] = *numer;
        return true;
    }
    case RodzajPolaNazwy::NazwaStrefy:
        if (cel.indeks < 1 || cel.indeks > LiczbaStref) return false;
        k.NazwyStref[cel.indeks].NazwaStrefy = UstawDlugosc(nazwa, DlugoscNazwyStrefy);
        k.NazwyStref[cel.indeks].ZmianaStrefy = true;
        return true;
    case RodzajPolaNazwy::NazwaLinii:
        if (cel.indeks < 1 || cel.indeks > LiczbaStref || cel.linia < 1 || cel.linia > LinieStrefy)
            return false;
        k.NazwyStref[cel.indeks].NazwyLinii[cel.linia] = UstawDlugosc(nazwa, DlugoscNazwyStrefy);
        k.NazwyStref[cel.indeks].ZmianaLinii[cel.linia] = true;
        return true;
    case RodzajPolaNazwy::NazwaGrupy:
        if (cel.indeks < 1 || cel.indeks > LiczbaGrup) return false;
        k.Grupy[cel.indeks].NazwaGrupy = UstawDlugosc(nazwa, DlugoscNazwyGrupy);
        k.Grupy[cel.indeks].ZmianaGrupy = true;
        return true;
    case RodzajPolaNazwy::NazwaAlarmu:
        if (cel.indeks < PierwszyTypAlarmu || cel.indeks > OstatniTypAlarmu) return false;
        // Unlike the other names, an alarm name keeps its trimmed length, with no padding or
        // cutting.
        k.NazwyAlarmow[cel.indeks].NazwaAlarmu = nazwa;
        k.NazwyAlarmow[cel.indeks].ZmianaAlarmu = true;
        return true;
    }
    return false;
}

#pragma once
// The journal of work done at centrals: one entry for every download, read-back, comparison,
// names run and terminal run, so the installer can see what was done at a central and when.
//
// The journal is a plain text file, UTF-8, one line an entry, fields separated by " | ":
//
//   2026-12-13 14:05:07 | 0127 | Odczyt konfiguracji | Odczyt zakończony | bez odpowiedzi: 0 |
//   /dane/historia/0127/2026-12-13_14-05-07_odczyt.kwr | 5312 ms
//
// (one line in the file). Inside a field a backslash, a line break and a "|" are written as
// "\\", "\n", "\r" and "\|", so an entry always stays one line. The duration stands last and
// ends with its unit: a line cut short anywhere lacks it, and a reader skips it.
//
// The file is only ever appended to. Each entry goes to it in one write and reaches the disk
// before the append returns, so a crash loses at most the entry being written; an entry cut by
// a crash is left where it is, the next one starts on a line of its own, and readers skip the
// cut one.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

enum class RodzajOperacji {
    NadawanieKonfiguracji,
    OdczytKonfiguracji,
    PorownanieZCentrala,
    PorownanieZPlikiem,
    NadawanieNazw,
    NadawanieDoTerminala,
};

// "Nadawanie konfiguracji", "Odczyt konfiguracji", "Porównanie z centralą", "Porównanie z
// plikiem", "Nadawanie nazw", "Nadawanie do terminala".
QString OpisOperacji(RodzajOperacji rodzaj);
// The operation a text of OpisOperacji stands for; empty for any other text.
std::optional<RodzajOperacji> OperacjaZOpisu(const QString& opis);

struct WpisDziennika {
    QDateTime czas;        // when it ended; kept to the second
    QString numerCentrali; // as the status line shows it; may be empty
    RodzajOperacji rodzaj = RodzajOperacji::NadawanieKonfiguracji;
    QString wynik;              // the status text or message it ended with
    int ramkiBezOdpowiedzi = 0; // frames the central did not answer
    qint64 czasTrwaniaMs = 0;
    QString migawka; // the .kwr of the history snapshot the transfer made; empty when none
};
bool operator==(const WpisDziennika& a, const WpisDziennika& b);

// The entry as its line in the journal, ended by LF.
QByteArray WierszDziennika(const WpisDziennika& wpis);
// The entry a journal line holds (with or without its LF); empty for a line that is damaged,
// cut short or not an entry at all.
std::optional<WpisDziennika> WpisZWiersza(const QByteArray& wiersz);

// Appends the entry to the journal at the path, creating the file (and its folder) when there
// is none, and returns once it is on the disk. An entry without a valid time is given the time
// of the append. False when it could not be written; the journal is then as it was before,
// apart from a possible cut entry that readers skip.
bool DopiszDoDziennika(const QString& sciezka, const WpisDziennika& wpis);

// The entries of the journal, newest (last appended) first; damaged lines are left out. Empty
// when there is no journal or it cannot be read.
QList<WpisDziennika> CzytajDziennik(const QString& sciezka);

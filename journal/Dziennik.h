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

// What the journal, the history and the comparison say of a central whose number is not known.
inline const QString NieznanaCentrala = QStringLiteral("nieznana");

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

// How an entry reads in a list: its time taken as "12 s" or "2 min 5 s", and its result on one
// line (line breaks become spaces).
QString CzasTrwaniaTekstem(qint64 ms);
QString WJednejLinii(const QString& tekst);

// Appends the entry to the journal at the path, creating the file (and its folder) when there
// is none, and returns once it is on the disk. An entry without a valid time is given the time
// of the append. False when it could not be written; the journal is then as it was before,
// apart from a possible cut entry that readers skip.
bool DopiszDoDziennika(const QString& sciezka, const WpisDziennika& wpis);

// The entries of the journal, newest (last appended) first; damaged lines are left out. Empty
// when there is no journal or it cannot be read.
QList<WpisDziennika> CzytajDziennik(const QString& sciezka);

// Reads a journal from its end: the newest entries first, older ones a few at a time as they
// are asked for, and then only what was appended since. A journal of years holds hundreds of
// thousands of entries; only the entries asked for are parsed, and what is held beyond them is
// one block of the file and one line. The file is opened anew for each read, so a journal
// written meanwhile (by this program or by another one) is read as it is then.
class CzytnikDziennika {
public:
    // Nothing is read until odNowa().
    explicit CzytnikDziennika(QString sciezka);

    // Starts again from the end of the journal as it is now; a last line still without its line
    // end (cut by a crash, or being written) is left for dopisane().
    void odNowa();
    // Up to ile entries older than all given so far, newest first.
    QList<WpisDziennika> starsze(int ile);
    // Whether the oldest entry has been given (or the journal is empty or cannot be read).
    bool wszystkie() const { return poczatek_ == 0 && bufor_.isEmpty(); }
    // The entries appended since the last read, newest first. Empty when the journal was
    // replaced or cut meanwhile (or too much came at once to be worth reading this way): the
    // reader then starts again with odNowa() and the caller reads it from the top.
    std::optional<QList<WpisDziennika>> dopisane();

    // What the reader has done since it was made, across odNowa(): bytes read from the file and
    // lines parsed.
    qint64 przeczytaneBajty() const { return przeczytaneBajty_; }
    qint64 przeczytaneWiersze() const { return przeczytaneWiersze_; }

private:
    std::optional<QByteArray> wierszStarszy();

    QString sciezka_;
    // The bytes [poczatek_, poczatek_ + bufor_.size()) of the file not given yet, ending with the
    // line end of the next older line; everything before poczatek_ is still unread.
    qint64 poczatek_ = 0;
    QByteArray bufor_;
    bool pomijany_ = false; // the line being gathered is too long to be an entry
    // Just past the last line end read: appended entries start here.
    qint64 koniec_ = 0;
    quint64 urzadzenie_ = 0, wezel_ = 0; // the file read, to know it when it is replaced
    qint64 przeczytaneBajty_ = 0;
    qint64 przeczytaneWiersze_ = 0;
};

#pragma once
// The outbox of the register: what a transfer leaves for the register (its version and its
// journal entry) is written here first, on this computer, before the register is asked to store
// it, and taken out only once the register has it. A register that is slow, gone or refusing
// the connection, a program that is ended or killed in the meantime: the item waits here and is
// stored by itself when the register answers again, at the latest at the next start of the
// program (or of a command of the command line). Each item carries its own key, so an item
// stored twice (the program killed between the register's commit and the item's removal) is in
// the register once.
//
// One file an item, JSON in UTF-8 (the files' bytes in base64), in a folder beside the journal;
// each written to a temporary file and put in place whole, so an item is there complete or not
// at all. Items are taken in the order they were made. The folder is shared by every program
// run from the same data folder: two of them storing the same item store it once.

#include "sites/Rejestr.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct WynikRozmowy;
struct WpisDziennika;

struct PozycjaKolejki {
    QString klucz; // made with the item; the version's key in the register
    QDateTime utworzona; // UTC, when the transfer ended
    QString numerCentrali;
    // The central the transfer was with, when it was chosen (a site's card, --obiekt, an answer
    // to "which site"), and the register whose central that is.
    qint64 centralaId = 0;
    QString rejestr;
    // The line the transfer went over: a registered central reached by it is the one meant.
    int numerPortu = 0;
    QString urzadzenie;
    // The central said its number before the transfer (false: in its download mode already).
    bool numerPotwierdzony = true;
    Wersja wersja;
    ZdarzenieCentrali zdarzenie;
    QString kluczZdarzenia;
    QString plik; // where the item is kept; filled when read
};

// What a transfer that ended well leaves for the register: the version made of its snapshot's
// files (or of what was sent, when the history could not take it), and its journal entry. wpis is
// the entry as the journal got it (with the snapshot's path). Nothing for a transfer that made
// no version. (One without the central's number has a place only where the line was led to a
// site's central.)
std::optional<PozycjaKolejki> PozycjaZTransferu(const WynikRozmowy& w, const WpisDziennika& wpis,
                                                const QString& autor);

class KolejkaRejestru {
public:
    // The outbox of the program whose data folder this is.
    explicit KolejkaRejestru(const QString& katalogProgramu);
    const QString& katalog() const { return katalog_; }

    // Writes the item (its key and file are given here when it has none). False when it could
    // not be written: then nothing of it is there.
    bool dodaj(PozycjaKolejki& p);
    // Writes an item again, changed (the central chosen for it).
    bool zapisz(const PozycjaKolejki& p);
    // The items waiting, oldest first. Files that cannot be read as items are left where they
    // are and counted in nieczytelnych.
    QList<PozycjaKolejki> pozycje(int* nieczytelnych = nullptr) const;
    // Takes the item out (it is in the register now, or has nowhere to go).
    bool usun(const PozycjaKolejki& p);
    int ile() const;

    // The item as its file holds it, and back.
    static QByteArray DoJson(const PozycjaKolejki& p);
    static std::optional<PozycjaKolejki> ZJson(const QByteArray& json);

private:
    QString katalog_;
};

#pragma once
// The configuration report: a readable account of the whole configuration, line by line, from
// the model and from the numbers the editor shows. The same lines go to the printer and to a
// text file.

#include "model/Model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The editor's field texts the report quotes as they stand (an odd second in an alarm time
// shows in the editor and in the report, though the model keeps two-second steps).
struct PolaEdytora {
    QString CzasStrGodz, CzasStrMin;
    QString CzasALGMin, CzasALGSek;
    QString CzasALDMin, CzasALDSek;
    QString LiczStref, LiczAL, LiczModInf;
};

// The fields as the editor shows the model when it is loaded.
PolaEdytora PolaZModelu(const Konfiguracja& k);

struct NaglowekRaportu {
    QString numerCentrali; // the number the status line shows; may be empty
    QString data, czas;
};

// The header at a moment: the date in the system's short format, the time as hours, minutes and
// seconds, as the settings file dates itself.
NaglowekRaportu NaglowekNa(const QString& numerCentrali, const QDateTime& chwila);

// "NIE" for 0, "TAK" otherwise.
QString OpisTakNie(int stan);
// "Tak" for 2 (a set bit plus one), " - " otherwise.
QString OpisTak(int wartosc);
// What event type 0..6 raises, from general parameters 10 (loud) and 9 (discreet); empty for
// neither and for any other event number.
QString OpisReakcji(const Konfiguracja& k, int zdarzenie);

// Every line of the report, in order. A line may hold a line feed of its own (the report's
// blank lines and continuation lines), as the printer and the file take it.
QStringList LinieRaportu(const Konfiguracja& k, const PolaEdytora& pola,
                         const NaglowekRaportu& naglowek);

// The report file: Windows-1250, every line ended by CR LF.
QByteArray TekstRaportu(const QStringList& linie);

// A report line as it stands on paper: tabs expanded to stops every eight columns, and a paper
// line of its own after every line feed. The file keeps the line as it is.
QStringList WierszeNaPapierze(const QString& wiersz);

// How a report ended: whether there was a printer, whether every line and the end of the
// document reached it, and whether the report file was written.
struct WynikWydruku {
    bool drukarka = false;
    bool wydrukowany = false;
    bool zapisany = false;
};

// What the user is told when the report did not reach both the paper and its file: what failed
// and where the file is (or was to be). Empty when both went well.
QString KomunikatWydruku(const WynikWydruku& wynik, const QString& sciezka);
// The status line at the end of the report: "Wydruk zakończony" only when it was printed.
QString StanPoWydruku(const WynikWydruku& wynik);

// The report's outcome where the outcome of the last operation stays in view: what became of
// the paper, where the file is (or was to be), and when it ended. A failure is a printer that
// refused or a file not written; no printer at all is not one, the file being the report.
struct OpisWydruku {
    QString tekst;
    bool niepowodzenie = false;
};
OpisWydruku WynikWydrukuDoPaska(const WynikWydruku& wynik, const QString& sciezka,
                                const QDateTime& koniec);

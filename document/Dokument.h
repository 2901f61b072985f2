#pragma once
// A text as a paged document: the report, the comparison's list or the journal's entries laid
// out on A4 pages in a fixed-pitch face, with a header on every page (what it is, when it was
// made, "strona N z M"). One layout serves the PDF file and the print preview alike, so both
// hold the same pages.
//
// The layout is counted in points and columns, not in a device's pixels: the pages come out
// the same on a PDF writer and on any printer, whatever its resolution.

#include "journal/Dziennik.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

struct Dokument {
    QString tytul;     // the header's left part: "DIZ-256, centrala nr 0127"
    QString dataICzas; // when it was made, as the header shows it
    QStringList linie; // as their maker gives them: tabs and line feeds inside are allowed
};

// The page: A4 portrait, 10 pt lines every 12 pt, 80 columns from a 20 mm left margin.
namespace UkladDokumentu {
constexpr qreal SzerokoscPt = 595.276; // A4, 210 mm
constexpr qreal WysokoscPt = 841.89;   // A4, 297 mm
constexpr qreal MarginesLewyPt = 56.69;
constexpr qreal MarginesGornyPt = 42.52;
constexpr qreal MarginesDolnyPt = 42.52;
constexpr qreal RozmiarCzcionkiPt = 10;
constexpr qreal OdstepWierszyPt = 12;
constexpr int Kolumn = 80;
// The header's line and the blank line under it.
constexpr int WierszyNaglowka = 2;
// Rows of text a page holds below its header.
int WierszyNaStronie();
} // namespace UkladDokumentu

// Liberation Mono 10 pt; where it is missing, the system's fixed-pitch face at the same size.
QFont CzcionkaDokumentu();

// The rows on paper: tabs expanded to every eighth column and a row of its own after every line
// feed, as the printed report has them; a row wider than the page goes on in the next row.
QStringList WierszeDokumentu(const QStringList& linie);
// The rows page by page; a document without rows still has one page, with its header.
QList<QStringList> StronyDokumentu(const Dokument& dokument);
// "strona N z M"
QString NumerStrony(int n, int m);
// The header's row of page n of m: the title and the time at the left, the page number ending
// at the last column (one space apart when the title is long).
QString NaglowekStrony(const Dokument& dokument, int n, int m);

// Paints every page on a device already begun by the painter, A4 with its origin at the paper's
// corner (a QPdfWriter without margins, a QPrinter with full page). A new page is started
// between pages. False when the device refused a new page.
bool MalujDokument(QPainter& malarz, QPagedPaintDevice& urzadzenie, const Dokument& dokument);

// Writes the document as a PDF file: written whole to a temporary file beside it and put in
// its place only then, so a save that fails leaves the file that was there before as it was.
bool ZapiszDokumentPdf(const QString& sciezka, const Dokument& dokument);

// The path with ".pdf" added unless it ends so already (in any case).
QString ZRozszerzeniemPdf(const QString& sciezka);
// konfiguracja_<number>_<yyyy-MM-dd>.pdf; without a number konfiguracja_<yyyy-MM-dd>.pdf.
QString NazwaRaportuPdf(const QString& numerCentrali, const QDate& data);

// The report's lines (report/Raport.h) as a document of the central at that moment.
Dokument DokumentRaportu(const QStringList& linieRaportu, const QString& numerCentrali,
                         const QDateTime& chwila);
// The comparison's list as its window saves it.
Dokument DokumentPorownania(const QStringList& linie, const QDateTime& chwila);
// The journal's entries, a row each as the journal's window lists them (newest first), with a
// second row for the snapshot's file when the entry has one.
Dokument DokumentDziennika(const QList<WpisDziennika>& wpisy, const QDateTime& chwila);

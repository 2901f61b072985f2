/*
 * Turns a Dokument's lines into rows of at most 80 columns, splits the rows into pages and paints
 * each page as a header row, a thin rule and its rows. Positions are reckoned in points and scaled
 * by the device's logical DPI. ZapiszDokumentPdf runs MalujDokument on a margin-free A4 QPdfWriter
 * writing into a QSaveFile. The Dokument builders at the end fill in the title, the timestamp and
 * the lines for the report, the comparison and the journal.
 */
#include "document/Dokument.h"

#include "model/Daty.h"
#include "report/Raport.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {
const QString NazwaCzcionki = QStringLiteral("Liberation Mono");

QString chwilaTekstem(const QDateTime& chwila) {
    return DataPolska(chwila.date()) + QLatin1Char(' ') + CzasPolski(chwila.time());
}
} // namespace

int UkladDokumentu::WierszyNaStronie() {
    const qreal wysokosc = WysokoscPt - MarginesGornyPt - MarginesDolnyPt;
    // (841.89 − 2 × 42.52) / 12 = 63.07, floored to 63, less the 2 header rows: 61 rows of text a
    // page.
    return int(std::floor(wysokosc / OdstepWierszyPt)) - WierszyNaglowka;
}

QFont CzcionkaDokumentu() {
    QFont czcionka = QFontDatabase::hasFamily(NazwaCzcionki)
                         ? QFont(NazwaCzcionki)
                         : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    czcionka.setStyleHint(QFont::TypeWriter);
    czcionka.setFixedPitch(true);
    czcionka.setPointSizeF(UkladDokumentu::RozmiarCzcionkiPt);
    return czcionka;
}

QStringList WierszeDokumentu(const QStringList& linie) {
    QStringList wiersze;
    for (const QString& linia : linie) {
        for (const QString& wiersz : WierszeNaPapierze(linia)) {
            // Trailing spaces are nothing on paper.
            QString reszta = wiersz;
            while (reszta.endsWith(QLatin1Char(' ')))
                reszta.chop(1);
            // do-while so that an empty line still yields one empty row; a 170-character row
            // splits into 80, 80 and 10.
            do {
                wiersze << reszta.left(UkladDokumentu::Kolumn);
                reszta = reszta.mid(UkladDokumentu::Kolumn);
            } while (!reszta.isEmpty());
        }
    }
    return wiersze;
}

QList<QStringList> StronyDokumentu(const Dokument& dokument) {
    const QStringList wiersze = WierszeDokumentu(dokument.linie);
    const int naStronie = UkladDokumentu::WierszyNaStronie();
    QList<QStringList> strony;
    // For example, 130 rows make pages of 61, 61 and 8.
    for (qsizetype od = 0; od < wiersze.size(); od += naStronie)
        strony << wiersze.mid(od, naStronie);
    if (strony.isEmpty())
        strony << QStringList();
    return strony;
}

QString NumerStrony(int n, int m) {
    return QStringLiteral("strona %1 z %2").arg(n).arg(m);
}

QString NaglowekStrony(const Dokument& dokument, int n, int m) {
    const QString lewa = dokument.tytul + QStringLiteral("   ") + dokument.dataICzas;
    const QString prawa = NumerStrony(n, m);
    // A 40-character left part and "strona 1 z 3" (12 characters) get 28 spaces between them,
    // ending exactly at column 80.
    const qsizetype odstep =
        std::max<qsizetype>(1, UkladDokumentu::Kolumn - lewa.size() - prawa.size());
    return lewa + QString(odstep, QLatin1Char(' ')) + prawa;
}

bool MalujDokument(QPainter& malarz, QPagedPaintDevice& urzadzenie, const Dokument& dokument) {
    using namespace UkladDokumentu;
    // Points to the device's pixels, across and down.
    const qreal px = urzadzenie.logicalDpiX() / 72.0;
    const qreal py = urzadzenie.logicalDpiY() / 72.0;
    malarz.setFont(CzcionkaDokumentu());
    const QFontMetricsF miary(malarz.font(), &urzadzenie);
    const qreal x = MarginesLewyPt * px;
    const qreal szerokosc = (SzerokoscPt - 2 * MarginesLewyPt) * px;
    // A baseline: the row's top, measured from the top margin in 12 pt steps, plus the font's
    // ascent.
    const auto linia = [&](int wiersz) {
        return (MarginesGornyPt + wiersz * OdstepWierszyPt) * py + miary.ascent();
    };
    const QList<QStringList> strony = StronyDokumentu(dokument);
    const int m = int(strony.size());
    for (int s = 0; s < m; ++s) {
        // A new page comes before every page but the first. On failure painting stops with the
        // painter still active, and the caller ends it.
        if (s > 0 && !urzadzenie.newPage())
            return false;
        malarz.drawText(QPointF(x, linia(0)), NaglowekStrony(dokument, s + 1, m));
        // A thin rule between the header and the text.
        const qreal podNaglowkiem = (MarginesGornyPt + 1.4 * OdstepWierszyPt) * py;
        malarz.setPen(QPen(Qt::black, 0.5 * py));
        malarz.drawLine(QPointF(x, podNaglowkiem), QPointF(x + szerokosc, podNaglowkiem));
        int w = WierszyNaglowka;
        for (const QString& wiersz : strony[s]) {
            // Empty rows draw nothing but still count, keeping blank lines in the layout.
            if (!wiersz.isEmpty())
                malarz.drawText(QPointF(x, linia(w)), wiersz);
            ++w;
        }
    }
    return true;
}

bool ZapiszDokumentPdf(const QString& sciezka, const Dokument& dokument) {
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    bool dobrze = false;
    {
        QPdfWriter pdf(&plik);
        pdf.setTitle(dokument.tytul);
        pdf.setCreator(QStringLiteral("Konfigurator DIZ-256"));
        // Sets the logical DPI that MalujDokument scales by: 600 / 72 device units a point.
        pdf.setResolution(600);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter malarz;
        if (malarz.begin(&pdf)) {
            dobrze = MalujDokument(malarz, pdf, dokument);
            // The result of end() counts too, so a failure while the PDF is being finished also
            // cancels the save.
            dobrze = malarz.end() && dobrze;
        }
    }
    if (!dobrze) {
        // Discards the temporary file and leaves any earlier file untouched.
        plik.cancelWriting();
        return false;
    }
    return plik.commit();
}

QString ZRozszerzeniemPdf(const QString& sciezka) {
    // "raport.PDF" stays as it is; "raport" and "raport.txt" become "raport.pdf" and
    // "raport.txt.pdf".
    if (QFileInfo(sciezka).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return sciezka;
    return sciezka + QStringLiteral(".pdf");
}

QString NazwaRaportuPdf(const QString& numerCentrali, const QDate& data) {
    const QString dzien = data.toString(QStringLiteral("yyyy-MM-dd"));
    if (numerCentrali.isEmpty())
        return QStringLiteral("konfiguracja_%1.pdf").arg(dzien);
    // %1 takes the central's number, %2 the date.
    return QStringLiteral("konfiguracja_%1_%2.pdf").arg(numerCentrali, dzien);
}

Dokument DokumentRaportu(const QStringList& linieRaportu, const QString& numerCentrali,
                         const QDateTime& chwila) {
    Dokument d;
    d.tytul = numerCentrali.isEmpty() ? QStringLiteral("DIZ-256")
                                      : QStringLiteral("DIZ-256, centrala nr ") + numerCentrali;
    d.dataICzas = chwilaTekstem(chwila);
    d.linie = linieRaportu;
    return d;
}

Dokument DokumentPorownania(const QStringList& linie, const QDateTime& chwila) {
    Dokument d;
    d.tytul = QStringLiteral("Porównanie konfiguracji");
    d.dataICzas = chwilaTekstem(chwila);
    d.linie = linie;
    return d;
}

Dokument DokumentDziennika(const QList<WpisDziennika>& wpisy, const QDateTime& chwila) {
    Dokument d;
    d.tytul = QStringLiteral("Dziennik");
    d.dataICzas = chwilaTekstem(chwila);
    if (wpisy.isEmpty()) {
        d.linie << QStringLiteral("Dziennik jest pusty.");
        return d;
    }
    // Entries stay in the order given; each becomes one row, and a snapshot adds a second row
    // indented by four spaces.
    for (const WpisDziennika& w : wpisy) {
        // Put together piece by piece: an entry's text may hold a '%' of its own.
        d.linie << w.czas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
                       w.numerCentrali + QStringLiteral("  ") + OpisOperacji(w.rodzaj) +
                       QStringLiteral(": ") + WJednejLinii(w.wynik) +
                       QStringLiteral("; bez odpowiedzi: ") +
                       QString::number(w.ramkiBezOdpowiedzi) + QStringLiteral("; ") +
                       CzasTrwaniaTekstem(w.czasTrwaniaMs);
        if (!w.migawka.isEmpty())
            d.linie << QStringLiteral("    migawka: ") + w.migawka;
    }
    return d;
}

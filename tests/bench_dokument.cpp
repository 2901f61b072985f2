// The longest report as a document, measured: the print preview from the click to its pages
// painted (the first preview of the process, which loads the print support, and a second one),
// and the PDF file from the click to the file on the disk, with its size; then the verdict on
// the goals. Run by scripts/benchmark.sh, headless.
//   bench_dokument [folder]   (the PDF is kept there when given)
#include "document/Dokument.h"
#include "document/OknaDokumentu.h"
#include "report/Raport.h"
#include "wspolne/KonfiguracjaPelna.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

namespace {

// Goals.
constexpr double PodgladSekund = 0.5;
constexpr double PdfSekund = 1.0;
constexpr double PdfKB = 200;

constexpr int SzerokoscNazwy = 42;

QString werdykt(bool spelniony) {
    return spelniony ? QStringLiteral("met") : QStringLiteral("MISSED");
}

void wypisz(const QString& co, double sekund, const QString& reszta) {
    QTextStream(stdout)
        << QStringLiteral("%1 %2 %3").arg(co, -SzerokoscNazwy).arg(sekund, 7, 'f', 3).arg(reszta)
        << Qt::endl;
}

// From the click to the preview on the screen with its pages laid out and painted.
double podglad(const Dokument& d, int& stron) {
    QElapsedTimer zegar;
    zegar.start();
    PodgladDokumentu okno(d);
    okno.show();
    QCoreApplication::processEvents();
    okno.widok()->repaint();
    QCoreApplication::processEvents();
    const double sekund = zegar.nsecsElapsed() / 1e9;
    stron = okno.widok()->pageCount();
    okno.close();
    return sekund;
}

} // namespace

int main(int argc, char** argv) {
    QApplication aplikacja(argc, argv);
    QTemporaryDir tymczasowy;
    const QString katalog = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tymczasowy.path();

    auto k = std::make_unique<Konfiguracja>();
    UstawKonfiguracjePelna(*k);
    const QDateTime chwila = QDateTime::currentDateTime();
    const QString numer = QStringLiteral("0255");
    QElapsedTimer zegar;
    zegar.start();
    const Dokument d = DokumentRaportu(LinieRaportu(*k, PolaZModelu(*k), NaglowekNa(numer, chwila)),
                                       numer, chwila);
    const double uklad = zegar.nsecsElapsed() / 1e9;
    const int wierszy = int(WierszeDokumentu(d.linie).size());

    QTextStream(stdout) << QStringLiteral("%1 %2 %3")
                               .arg(QStringLiteral("longest report"), -SzerokoscNazwy)
                               .arg(QStringLiteral("wall s"), 7)
                               .arg(QStringLiteral("what"))
                        << Qt::endl;
    wypisz(QStringLiteral("report lines made"), uklad, QStringLiteral("%1 rows").arg(wierszy));
    int stron = 0;
    const double pierwszy = podglad(d, stron);
    wypisz(QStringLiteral("print preview opened, first"), pierwszy,
           QStringLiteral("%1 pages").arg(stron));
    const double drugi = podglad(d, stron);
    wypisz(QStringLiteral("print preview opened again"), drugi,
           QStringLiteral("%1 pages").arg(stron));

    const QString pdf = katalog + QStringLiteral("/") + NazwaRaportuPdf(numer, chwila.date());
    zegar.restart();
    const bool zapisany = ZapiszDokumentPdf(pdf, d);
    const double zapis = zegar.nsecsElapsed() / 1e9;
    const double kb = QFileInfo(pdf).size() / 1024.0;
    wypisz(QStringLiteral("PDF written"), zapis,
           zapisany ? QStringLiteral("%1 KB").arg(kb, 0, 'f', 1) : QStringLiteral("NOT WRITTEN"));

    const double podgladNajdluzej = std::max(pierwszy, drugi);
    QTextStream(stdout) << QStringLiteral("report preview open within %1 s: %2 (worst %3 s)\n")
                               .arg(PodgladSekund, 0, 'f', 1)
                               .arg(werdykt(podgladNajdluzej < PodgladSekund))
                               .arg(podgladNajdluzej, 0, 'f', 3)
                        << QStringLiteral("report PDF written within %1 s: %2 (%3 s)\n")
                               .arg(PdfSekund, 0, 'f', 0)
                               .arg(werdykt(zapisany && zapis < PdfSekund))
                               .arg(zapis, 0, 'f', 3)
                        << QStringLiteral("report PDF under %1 KB: %2 (%3 KB)")
                               .arg(PdfKB, 0, 'f', 0)
                               .arg(werdykt(zapisany && kb < PdfKB))
                               .arg(kb, 0, 'f', 1)
                        << Qt::endl;
    return zapisany ? 0 : 1;
}

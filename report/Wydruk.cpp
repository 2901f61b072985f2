/*
 * Puts report lines on a QPrinter through one QPainter, which is opened only when the first line
 * arrives. Each report line is split by WierszeNaPapierze and drawn at a fixed line spacing from
 * the top, and a new page is started when the next line would not fit. EndDoc ends the painter
 * once and keeps its result for any later call; the destructor calls it too. The two factories
 * wrap either the system's default printer or a PDF file.
 */
#include "report/Wydruk.h"

#include "report/Raport.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
const QString NazwaCzcionki = QStringLiteral("Courier New CE");
constexpr qreal RozmiarCzcionki = 10;
// The widest report line, a continuation line of a group with 16 three-digit addresses, is 80
// columns: about 170 mm in a 10 pt fixed-pitch face, which these margins leave on A4.
constexpr qreal MarginesMm = 15;
} // namespace

QFont CzcionkaWydruku() {
    QFont czcionka = QFontDatabase::hasFamily(NazwaCzcionki)
                         ? QFont(NazwaCzcionki)
                         : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    czcionka.setPointSizeF(RozmiarCzcionki);
    return czcionka;
}

// Page size, orientation and margins are set here, before rozpocznij begins the painter, so they
// hold for the first page.
DrukarkaQt::DrukarkaQt(std::unique_ptr<QPrinter> drukarka) : drukarka_(std::move(drukarka)) {
    drukarka_->setDocName(QStringLiteral("Konfiguracja centrali DIZ-256"));
    drukarka_->setPageSize(QPageSize(QPageSize::A4));
    drukarka_->setPageOrientation(QPageLayout::Portrait);
    drukarka_->setPageMargins(QMarginsF(MarginesMm, MarginesMm, MarginesMm, MarginesMm),
                              QPageLayout::Millimeter);
}

DrukarkaQt::~DrukarkaQt() {
    EndDoc();
}

// The document begins with its first line, so a report that never prints leaves no empty page.
bool DrukarkaQt::rozpocznij() {
    // The beginning is tried once: after a failed begin, every later line returns false without
    // retrying.
    if (rozpoczety_)
        return malarz_ != nullptr;
    rozpoczety_ = true;
    auto malarz = std::make_unique<QPainter>();
    if (!malarz->begin(drukarka_.get()))
        return false;
    malarz->setFont(CzcionkaWydruku());
    const QRectF strona = drukarka_->pageRect(QPrinter::DevicePixel);
    malarz->setClipRect(QRectF(QPointF(0, 0), strona.size()));
    const QFontMetricsF miary(malarz->font(), drukarka_.get());
    wysokosc_ = strona.height();
    wznios_ = miary.ascent();
    odstep_ = miary.lineSpacing();
    malarz_ = std::move(malarz);
    return true;
}

bool DrukarkaQt::wierszPapieru(const QString& tekst) {
    // The y_ > 0 test puts at least one line on every page, so a line taller than the page cannot
    // ask for new pages without end. Example: with height 1000, spacing 50 and y_ at 960, 1010
    // exceeds 1000 and a page is started.
    if (y_ > 0 && y_ + odstep_ > wysokosc_) {
        if (!drukarka_->newPage())
            return false;
        y_ = 0;
    }
    if (!tekst.isEmpty())
        malarz_->drawText(QPointF(0, y_ + wznios_), tekst);
    y_ += odstep_;
    return true;
}

bool DrukarkaQt::Drukuj(const QString& wiersz) {
    if (zakonczony_ || !rozpocznij())
        return false;
    bool dobrze = true;
    for (const QString& tekst : WierszeNaPapierze(wiersz))
        dobrze = wierszPapieru(tekst) && dobrze;
    return dobrze && malarz_->isActive();
}

bool DrukarkaQt::EndDoc() {
    if (zakonczony_)
        return zakonczonyDobrze_;
    zakonczony_ = true;
    // A document never begun has nothing to lose; one whose beginning failed has lost it all.
    bool dobrze = !rozpoczety_ || malarz_ != nullptr;
    if (malarz_)
        dobrze = malarz_->end() && dobrze;
    malarz_.reset();
    zakonczonyDobrze_ = dobrze && drukarka_->printerState() != QPrinter::Error;
    return zakonczonyDobrze_;
}

std::unique_ptr<Drukarka> DrukarkaDomyslna() {
    const QPrinterInfo domyslna = QPrinterInfo::defaultPrinter();
    if (domyslna.isNull())
        return nullptr;
    return std::make_unique<DrukarkaQt>(
        std::make_unique<QPrinter>(domyslna, QPrinter::HighResolution));
}

std::unique_ptr<Drukarka> DrukarkaPdf(const QString& sciezka) {
    auto drukarka = std::make_unique<QPrinter>(QPrinter::HighResolution);
    drukarka->setOutputFormat(QPrinter::PdfFormat);
    drukarka->setOutputFileName(sciezka);
    return std::make_unique<DrukarkaQt>(std::move(drukarka));
}

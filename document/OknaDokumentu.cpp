#include "document/OknaDokumentu.h"

#include "model/Dialogi.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

PodgladDokumentu::PodgladDokumentu(Dokument dokument, QWidget* rodzic)
    : QPrintPreviewDialog(rodzic), dokument_(std::move(dokument)) {
    setObjectName(QStringLiteral("PodgladDokumentu"));
    setWindowTitle(QStringLiteral("Podgląd: ") + dokument_.tytul);
    printer()->setDocName(dokument_.tytul);
    // Tall enough for a page at a readable size, on any screen it is opened on.
    if (const QScreen* ekran = rodzic ? rodzic->screen() : QGuiApplication::primaryScreen()) {
        const QRect wolne = ekran->availableGeometry();
        resize(std::min(1000, wolne.width() * 9 / 10), wolne.height() * 9 / 10);
    }
    connect(this, &QPrintPreviewDialog::paintRequested, this, &PodgladDokumentu::maluj);
}

QPrintPreviewWidget* PodgladDokumentu::widok() const {
    return findChild<QPrintPreviewWidget*>();
}

void PodgladDokumentu::maluj(QPrinter* drukarka) {
    // The print dialog may have put the paper of the chosen printer in: the pages stay A4, drawn
    // from the paper's corner.
    drukarka->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    drukarka->setFullPage(true);
    QPainter malarz;
    if (!malarz.begin(drukarka))
        return;
    MalujDokument(malarz, *drukarka, dokument_);
    malarz.end();
}

void PokazPodgladDokumentu(const Dokument& dokument, QWidget* rodzic) {
    PodgladDokumentu podglad(dokument, rodzic);
    podglad.exec();
}

QString ZapiszDokumentJakoPdf(Dialogi& dialogi, const QString& katalog, const QString& nazwa,
                              const Dokument& dokument) {
    const OpisDialoguPliku opis{katalog, QStringLiteral("Dokument PDF (*.pdf)|*.pdf"), nazwa};
    QString wybrana;
    if (!dialogi.PlikDoZapisu(opis, wybrana))
        return QString();
    const QString sciezka = ZRozszerzeniemPdf(wybrana);
    // The dialog asked about the name as it was chosen; a file under the name with ".pdf" added
    // is another one, and is not replaced unasked.
    if (sciezka != wybrana && QFileInfo::exists(sciezka) &&
        dialogi.Komunikat(QStringLiteral("Plik %1 już istnieje.\r\nZastąpić go?")
                              .arg(QDir::toNativeSeparators(sciezka)),
                          true) != Odpowiedz::Ok)
        return QString();
    if (!ZapiszDokumentPdf(sciezka, dokument)) {
        dialogi.Komunikat(QStringLiteral("Nie udało się zapisać pliku PDF.\r\n") + sciezka);
        return QString();
    }
    return sciezka;
}

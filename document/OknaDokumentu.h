#pragma once
// A document (document/Dokument.h) on screen and into a file: Qt's print preview of its pages,
// from which the user may print to a printer of his choice, and the PDF file the user names.

#include "document/Dokument.h"

#include <QPrintPreviewDialog>

class Dialogi;
class QPrintPreviewWidget;

// The pages as the PDF holds them: A4, the document's own layout, whatever paper or printer the
// user picks meanwhile.
class PodgladDokumentu : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit PodgladDokumentu(Dokument dokument, QWidget* rodzic = nullptr);
    // The preview's own widget: its page count once it has been shown.
    QPrintPreviewWidget* widok() const;

private:
    void maluj(QPrinter* drukarka);
    Dokument dokument_;
};

// The preview, modal; returns when the user closes it.
void PokazPodgladDokumentu(const Dokument& dokument, QWidget* rodzic);

// Asks for a PDF file (nazwa proposed in katalog) and writes the document in it, ".pdf" added to
// a name without it. A file that cannot be written is told, and the one that was there before
// stays whole. The path written, or nothing when the user cancelled or the save failed.
QString ZapiszDokumentJakoPdf(Dialogi& dialogi, const QString& katalog, const QString& nazwa,
                              const Dokument& dokument);

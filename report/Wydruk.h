#pragma once
// The report on paper. The lines come from the core (report/Raport.h); here they only meet a
// printer.

#include <QFont>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

// Where the report's lines go besides the file.
class Drukarka {
public:
    virtual ~Drukarka() = default;
    // One report line on paper; false when it did not get there. The report goes on either way.
    virtual bool Drukuj(const QString& wiersz) = 0;
    // Ends the document, so the last page goes out; false when the document could not be
    // finished (the printout is then lost, whatever its lines did).
    virtual bool EndDoc() = 0;
};

// Courier New CE 10 pt, the face the central's reports were laid out for; where that family is
// missing, the system's fixed-pitch face at the same size, so the columns still line up.
QFont CzcionkaWydruku();

// The report through a QPrinter: A4, CzcionkaWydruku, tabs at every eighth column, a line feed
// inside a report line starting a new paper line, and a new page when one is full. A line wider
// than the page is cut at its edge.
class DrukarkaQt : public Drukarka {
public:
    explicit DrukarkaQt(std::unique_ptr<QPrinter> drukarka);
    ~DrukarkaQt() override;
    bool Drukuj(const QString& wiersz) override;
    bool EndDoc() override;

private:
    bool rozpocznij();
    bool wierszPapieru(const QString& tekst);

    std::unique_ptr<QPrinter> drukarka_;
    std::unique_ptr<QPainter> malarz_;
    qreal y_ = 0;
    // In device pixels: the printable area's height, the face's ascent and line spacing.
    qreal wysokosc_ = 0;
    qreal wznios_ = 0;
    qreal odstep_ = 0;
    bool rozpoczety_ = false;
    bool zakonczony_ = false;
    bool zakonczonyDobrze_ = false; // what the end of the document gave, for a second call
};

// The system's default printer, or none when the system has none: the report then goes to the
// file only.
std::unique_ptr<Drukarka> DrukarkaDomyslna();
// A PDF file in place of paper.
std::unique_ptr<Drukarka> DrukarkaPdf(const QString& sciezka);

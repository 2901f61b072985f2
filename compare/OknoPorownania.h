#pragma once
// The list of differences between the editor's configuration and the central's, a settings file
// or a snapshot of the history, grouped as the editor groups its panels; it can be saved as a
// text file.

#include "compare/Porownanie.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class Dialogi;

class OknoPorownania : public QDialog {
    Q_OBJECT
public:
    OknoPorownania(Dialogi& dialogi, QString katalogZapisu, QWidget* rodzic = nullptr);

    // Shows a comparison: what was set against what, then the differences, what no download
    // can clear and what was not compared.
    void pokaz(const QString& naglowek, const WynikPorownania& wynik);
    // The list as the saved file holds it: the heading, a blank line, the lines of
    // LiniePorownania.
    QStringList linie() const;
    // Asks for a file and saves the list in it.
    void zapiszListe();
    // Asks for a file and saves the list in it as a PDF document, dated by teraz.
    void zapiszPdf();
    std::function<QDateTime()> teraz = [] { return QDateTime::currentDateTime(); };

    QLabel* Naglowek = nullptr;
    QTreeWidget* Lista = nullptr;
    QPushButton* ZapiszListe = nullptr;
    QPushButton* ZapiszPdf = nullptr;
    QPushButton* Zamknij = nullptr;

private:
    Dialogi& dialogi_;
    QString katalogZapisu_;
    QString naglowek_;
    WynikPorownania wynik_;
};

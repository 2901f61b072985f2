/*
 * Shows one comparison result as a tree of differences and saves it as a text file or a PDF. pokaz
 * keeps the heading and the result it is given and rebuilds the tree from them. linie turns that
 * same kept pair into the lines both saves write, so a saved file always matches the last
 * comparison shown. The buttons call zapiszListe and zapiszPdf, which get file names through the
 * Dialogi passed in and start in katalogZapisu_.
 */
#include "compare/OknoPorownania.h"

#include "document/OknaDokumentu.h"
#include "model/Dialogi.h"
#include "model/ZapisPliku.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// dialogi_ is held by reference, so the Dialogi given here must outlive the window.
OknoPorownania::OknoPorownania(Dialogi& dialogi, QString katalogZapisu, QWidget* rodzic)
    : QDialog(rodzic), dialogi_(dialogi), katalogZapisu_(std::move(katalogZapisu)) {
    setObjectName(QStringLiteral("OknoPorownania"));
    setWindowTitle(QStringLiteral("Porównanie konfiguracji"));
    resize(820, 560);

    Naglowek = new QLabel(this);
    Naglowek->setObjectName(QStringLiteral("Naglowek"));
    Naglowek->setAccessibleDescription(QStringLiteral("Co z czym porównano"));
    Naglowek->setWordWrap(true);
    QFont pogrubiona = Naglowek->font();
    pogrubiona.setBold(true);
    Naglowek->setFont(pogrubiona);

    Lista = new QTreeWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setAccessibleName(QStringLiteral("Różnice"));
    Lista->setHeaderHidden(true);
    Lista->setRootIsDecorated(true);
    Lista->setUniformRowHeights(true);

    ZapiszListe = new QPushButton(QStringLiteral("&Zapisz listę…"), this);
    ZapiszListe->setObjectName(QStringLiteral("ZapiszListe"));
    ZapiszPdf = new QPushButton(QStringLiteral("Zapisz jako PD&F…"), this);
    ZapiszPdf->setObjectName(QStringLiteral("ZapiszPdf"));
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    Zamknij->setObjectName(QStringLiteral("Zamknij"));

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(ZapiszListe);
    przyciski->addWidget(ZapiszPdf);
    przyciski->addStretch();
    przyciski->addWidget(Zamknij);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Naglowek);
    // Stretch factor 1 gives the list all the extra height when the dialog is resized.
    uklad->addWidget(Lista, 1);
    uklad->addLayout(przyciski);

    connect(ZapiszListe, &QPushButton::clicked, this, &OknoPorownania::zapiszListe);
    connect(ZapiszPdf, &QPushButton::clicked, this, &OknoPorownania::zapiszPdf);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
}

void OknoPorownania::pokaz(const QString& naglowek, const WynikPorownania& wynik) {
    // Kept so that linie, and through it both saves, write exactly what this call shows.
    naglowek_ = naglowek;
    wynik_ = wynik;
    Naglowek->setText(naglowek);
    Lista->clear();
    const auto nowaGalaz = [this](const QString& tytul) {
        auto* galaz = new QTreeWidgetItem(Lista, QStringList{tytul});
        QFont f = galaz->font(0);
        f.setBold(true);
        galaz->setFont(0, f);
        return galaz;
    };
    // The tooltip repeats the text so that a long description cut off by the column width can
    // still be read.
    const auto lisc = [](QTreeWidgetItem* galaz, const QString& tekst) {
        auto* l = new QTreeWidgetItem(galaz, QStringList{tekst});
        l->setToolTip(0, tekst);
        return l;
    };
    const QList<Roznica>& roznice = wynik.roznice;
    if (roznice.isEmpty()) {
        // The verdict line of the list: "the same" only when everything was compared.
        Lista->addTopLevelItem(new QTreeWidgetItem(QStringList{LiniePorownania(wynik).first()}));
    }
    // A branch a group, in the editor's order, with its count; every difference a leaf.
    QTreeWidgetItem* galaz = nullptr;
    // biezaca starts value-initialised, but the null galaz forces a new branch for the first
    // difference whatever its group.
    GrupaRoznic biezaca{};
    int ile = 0;
    // A branch's title carries its count, which is known only once the branch ends; three code
    // differences, for example, end as "Kody (3)".
    const auto zamknijGalaz = [&] {
        if (galaz)
            galaz->setText(0, QStringLiteral("%1 (%2)").arg(TytulGrupyRoznic(biezaca)).arg(ile));
    };
    for (const Roznica& r : roznice) {
        // A new branch opens on every change of group, so the differences of one group must arrive
        // next to each other; PorownajKonfiguracje adds them that way.
        if (!galaz || r.grupa != biezaca) {
            zamknijGalaz();
            biezaca = r.grupa;
            ile = 0;
            galaz = nowaGalaz(QString());
        }
        lisc(galaz, r.opis);
        ++ile;
    }
    // Titles the last branch, which no later change of group closes.
    zamknijGalaz();
    if (!wynik.nieWysylane.isEmpty()) {
        QTreeWidgetItem* g = nowaGalaz(
            QStringLiteral("%1 (%2)").arg(TytulNieWysylanych()).arg(wynik.nieWysylane.size()));
        // The explanation goes first and in italics to set it apart from the differences; the
        // branch's count is wynik.nieWysylane.size() and leaves it out.
        QTreeWidgetItem* zdanie = lisc(g, ZdanieNieWysylanych());
        QFont f = zdanie->font(0);
        f.setItalic(true);
        zdanie->setFont(0, f);
        for (const Roznica& r : wynik.nieWysylane)
            lisc(g, r.opis);
    }
    if (!wynik.niePorownane.isEmpty()) {
        QTreeWidgetItem* g = nowaGalaz(
            QStringLiteral("%1 (%2)").arg(TytulNiePorownanych()).arg(wynik.niePorownane.size()));
        for (const QString& n : wynik.niePorownane)
            lisc(g, n);
    }
    // Every branch is shown open, so all differences are visible without clicking.
    Lista->expandAll();
}

QStringList OknoPorownania::linie() const {
    // The blank line separates the heading from the verdict or the first group.
    return QStringList{naglowek_, QString()} + LiniePorownania(wynik_);
}

void OknoPorownania::zapiszListe() {
    const OpisDialoguPliku opis{katalogZapisu_, QStringLiteral("Lista różnic (*.txt)|*.txt"),
                                QStringLiteral("roznice.txt")};
    QString sciezka;
    // On a cancelled dialog nothing is written and no message is shown.
    if (!dialogi_.PlikDoZapisu(opis, sciezka))
        return;
    // TekstRoznic writes each line in UTF-8 followed by '\n'; on failure the message names the
    // path on a line of its own.
    if (!ZapiszPlik(sciezka, TekstRoznic(linie())))
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać listy różnic.\r\n") + sciezka);
}

void OknoPorownania::zapiszPdf() {
    // The date comes from teraz, which can be replaced to give the document a fixed time.
    ZapiszDokumentJakoPdf(dialogi_, katalogZapisu_, QStringLiteral("roznice.pdf"),
                          DokumentPorownania(linie(), teraz()));
}

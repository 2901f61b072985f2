#include "shell/DialogiQt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
const QString TytulKomunikatow = QStringLiteral("DIZ-256");
}

Odpowiedz DialogiQt::Komunikat(const QString& tekst, bool okIAnuluj) {
    QMessageBox okno(QMessageBox::NoIcon, TytulKomunikatow, tekst,
                     okIAnuluj ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, rodzic_);
    return okno.exec() == QMessageBox::Ok ? Odpowiedz::Ok : Odpowiedz::Anuluj;
}

bool DialogiQt::PodajTekst(const QString& pytanie, const QString& tytul,
                           const QString& propozycja, QString& odpowiedz) {
    bool ok = false;
    odpowiedz = QInputDialog::getText(rodzic_, tytul, pytanie, QLineEdit::Normal, propozycja, &ok);
    return ok;
}

QString DialogiQt::FiltrQt(const QString& filtr) {
    // Pairs of description and pattern separated by '|': the description already names the
    // pattern, which is what Qt expects.
    const QStringList czesci = filtr.split(QLatin1Char('|'));
    QStringList filtry;
    for (int i = 0; i + 1 < czesci.size(); i += 2)
        filtry << czesci[i];
    return filtry.join(QStringLiteral(";;"));
}

bool DialogiQt::PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) {
    const QString start = opis.nazwa.isEmpty() ? opis.katalog : opis.katalog + '/' + opis.nazwa;
    sciezka = QFileDialog::getOpenFileName(rodzic_, QString(), start, FiltrQt(opis.filtr));
    return !sciezka.isEmpty();
}

bool DialogiQt::PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) {
    const QString start = opis.nazwa.isEmpty() ? opis.katalog : opis.katalog + '/' + opis.nazwa;
    // An existing file is replaced without a question, as everywhere in the configurator.
    sciezka = QFileDialog::getSaveFileName(rodzic_, QString(), start, FiltrQt(opis.filtr), nullptr,
                                           QFileDialog::DontConfirmOverwrite);
    return !sciezka.isEmpty();
}

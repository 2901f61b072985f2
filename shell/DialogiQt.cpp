#include "shell/DialogiQt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
const QString TytulKomunikatow = QStringLiteral("DIZ-256");
}

void DialogiQt::przedOkno(QDialog& okno) const {
    // A dialog belongs to its owner's window, so the window manager keeps it in front of that
    // window. An owner that stays on top of everything (the splash of start-up) passes that on:
    // the question must never open hidden behind it.
    if (rodzic_ && (rodzic_->windowFlags() & Qt::WindowStaysOnTopHint))
        okno.setWindowFlag(Qt::WindowStaysOnTopHint);
}

Odpowiedz DialogiQt::Komunikat(const QString& tekst, bool okIAnuluj) {
    QMessageBox okno(QMessageBox::NoIcon, TytulKomunikatow, tekst,
                     okIAnuluj ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, rodzic_);
    // Messages name files, devices and programs as they are: never read as markup.
    okno.setTextFormat(Qt::PlainText);
    przedOkno(okno);
    return okno.exec() == QMessageBox::Ok ? Odpowiedz::Ok : Odpowiedz::Anuluj;
}

void DialogiQt::PytanieBezCzekania(const QString& tekst,
                                   std::function<void(Odpowiedz)> odpowiedz) {
    // Not modal: the window and the line go on while the question stands.
    auto* okno = new QMessageBox(QMessageBox::Question, TytulKomunikatow, tekst,
                                 QMessageBox::Yes | QMessageBox::No, rodzic_);
    okno->setTextFormat(Qt::PlainText);
    okno->setDefaultButton(QMessageBox::No);
    okno->setWindowModality(Qt::NonModal);
    okno->setAttribute(Qt::WA_DeleteOnClose);
    przedOkno(*okno);
    QObject::connect(okno, &QMessageBox::finished, okno,
                     [okno, odpowiedz = std::move(odpowiedz)](int) {
                         const bool tak = okno->clickedButton() == okno->button(QMessageBox::Yes);
                         odpowiedz(tak ? Odpowiedz::Ok : Odpowiedz::Anuluj);
                     });
    okno->show();
    okno->raise();
    okno->activateWindow();
}

bool DialogiQt::PodajTekst(const QString& pytanie, const QString& tytul,
                           const QString& propozycja, QString& odpowiedz) {
    QInputDialog okno(rodzic_);
    okno.setWindowTitle(tytul);
    okno.setLabelText(pytanie);
    okno.setTextValue(propozycja);
    // Wide enough for its title, which window managers would otherwise cut short.
    okno.setMinimumWidth(okno.fontMetrics().horizontalAdvance(tytul) + 160);
    przedOkno(okno);
    const bool ok = okno.exec() == QDialog::Accepted;
    odpowiedz = ok ? okno.textValue() : QString();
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
    // The dialog itself asks before an existing file is replaced, as the desktop's dialogs do:
    // a settings file or a report chosen by mistake is not lost without a word.
    sciezka = QFileDialog::getSaveFileName(rodzic_, QString(), start, FiltrQt(opis.filtr));
    return !sciezka.isEmpty();
}

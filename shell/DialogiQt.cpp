#include "shell/DialogiQt.h"

#include "model/Daty.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QPointer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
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

int DialogiQt::wykonaj(QDialog& okno) const {
    przedOkno(okno);
    // The window that was in use gets the focus back when the dialog closes (the owner's window
    // would take it otherwise).
    const QPointer<QWidget> wUzyciu = QApplication::activeWindow();
    const int wynik = okno.exec();
    if (wUzyciu && wUzyciu->isVisible() && wUzyciu != QApplication::activeWindow()) {
        wUzyciu->raise();
        wUzyciu->activateWindow();
    }
    return wynik;
}

namespace {
// A message box as narrow as its text would show its title cut short by the window manager.
void tytulSieMiesci(QMessageBox& okno) {
    auto* uklad = qobject_cast<QGridLayout*>(okno.layout());
    if (!uklad)
        return;
    QFont pogrubiona = okno.font();
    pogrubiona.setBold(true);
    // The title in the window manager's (usually bold) type, and its buttons beside it.
    const int szerokosc = QFontMetrics(pogrubiona).horizontalAdvance(okno.windowTitle()) + 140;
    uklad->addItem(new QSpacerItem(szerokosc, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                   uklad->rowCount(), 0, 1, uklad->columnCount());
}
} // namespace

Odpowiedz DialogiQt::Komunikat(const QString& tekst, bool okIAnuluj) {
    QMessageBox okno(QMessageBox::NoIcon, TytulKomunikatow, tekst,
                     okIAnuluj ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, rodzic_);
    // Messages name files, devices and programs as they are: never read as markup.
    okno.setTextFormat(Qt::PlainText);
    tytulSieMiesci(okno);
    return wykonaj(okno) == QMessageBox::Ok ? Odpowiedz::Ok : Odpowiedz::Anuluj;
}

void DialogiQt::PytanieBezCzekania(const QString& tekst, std::function<void(Odpowiedz)> odpowiedz) {
    // Not modal: the window and the line go on while the question stands.
    auto* okno = new QMessageBox(QMessageBox::Question, TytulKomunikatow, tekst,
                                 QMessageBox::Yes | QMessageBox::No, rodzic_);
    okno->setTextFormat(Qt::PlainText);
    okno->setDefaultButton(QMessageBox::No);
    okno->setWindowModality(Qt::NonModal);
    okno->setAttribute(Qt::WA_DeleteOnClose);
    tytulSieMiesci(*okno);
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

bool DialogiQt::PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                           QString& odpowiedz) {
    QInputDialog okno(rodzic_);
    okno.setWindowTitle(tytul);
    okno.setLabelText(pytanie);
    okno.setTextValue(propozycja);
    // Wide enough for its title, which window managers would otherwise cut short.
    okno.setMinimumWidth(okno.fontMetrics().horizontalAdvance(tytul) + 160);
    const bool ok = wykonaj(okno) == QDialog::Accepted;
    odpowiedz = ok ? okno.textValue() : QString();
    return ok;
}

bool DialogiQt::Wybierz(const QString& pytanie, const QString& tytul, const QStringList& pozycje,
                        int& wybor) {
    QInputDialog okno(rodzic_);
    okno.setWindowTitle(tytul);
    okno.setLabelText(pytanie);
    okno.setComboBoxItems(pozycje);
    okno.setComboBoxEditable(false);
    if (wybor >= 0 && wybor < pozycje.size())
        okno.setTextValue(pozycje[wybor]);
    okno.setMinimumWidth(okno.fontMetrics().horizontalAdvance(tytul) + 160);
    if (wykonaj(okno) != QDialog::Accepted)
        return false;
    wybor = int(pozycje.indexOf(okno.textValue()));
    return wybor >= 0;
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

namespace {
// The file dialog's sizes and dates in Polish whatever the system's locale: Qt's own dialog takes
// them from the system's locale, which on many machines is C or English.
class PolskieRozmiaryIDaty : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& indeks, int rola) const override {
        const auto* pliki = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (rola != Qt::DisplayRole || !pliki || (indeks.column() != 1 && indeks.column() != 3))
            return QIdentityProxyModel::data(indeks, rola);
        const QFileInfo plik = pliki->fileInfo(mapToSource(indeks));
        if (indeks.column() == 1)
            return plik.isDir()
                       ? QString()
                       : QLocale(QLocale::Polish, QLocale::Poland)
                             .formattedDataSize(plik.size(), 1, QLocale::DataSizeTraditionalFormat);
        const QDateTime zmiana = plik.lastModified();
        return DataPolska(zmiana.date()) + QLatin1Char(' ') +
               zmiana.time().toString(QStringLiteral("HH:mm"));
    }
};

// The extension of the filter's first pattern ("*.kwr" gives "kwr"); empty when it has none.
QString RozszerzenieFiltra(const QString& filtr) {
    const QStringList czesci = filtr.split(QLatin1Char('|'));
    const QString wzor = czesci.value(1).split(QLatin1Char(';')).value(0).trimmed();
    return wzor.startsWith(QStringLiteral("*.")) && wzor.indexOf(QLatin1Char('*'), 1) < 0
               ? wzor.mid(2)
               : QString();
}
} // namespace

bool DialogiQt::wybierzPlik(const OpisDialoguPliku& opis, bool zapis, QString& sciezka) {
    const QString start = opis.nazwa.isEmpty() ? opis.katalog : opis.katalog + '/' + opis.nazwa;
    QFileDialog okno(rodzic_, QString(), start, FiltrQt(opis.filtr));
    okno.setProxyModel(new PolskieRozmiaryIDaty(&okno));
    if (zapis) {
        // The dialog itself asks before an existing file is replaced, as the desktop's dialogs
        // do: a settings file or a report chosen by mistake is not lost without a word. A name
        // typed without an extension gets the filter's, so that the file shows in the dialogs
        // that list only that extension.
        okno.setAcceptMode(QFileDialog::AcceptSave);
        okno.setFileMode(QFileDialog::AnyFile);
        okno.setDefaultSuffix(RozszerzenieFiltra(opis.filtr));
    } else {
        okno.setAcceptMode(QFileDialog::AcceptOpen);
        okno.setFileMode(QFileDialog::ExistingFile);
    }
    sciezka.clear();
    if (wykonaj(okno) == QDialog::Accepted && !okno.selectedFiles().isEmpty())
        sciezka = okno.selectedFiles().first();
    return !sciezka.isEmpty();
}

bool DialogiQt::PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) {
    return wybierzPlik(opis, false, sciezka);
}

bool DialogiQt::PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) {
    return wybierzPlik(opis, true, sciezka);
}

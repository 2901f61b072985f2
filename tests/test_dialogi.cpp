// The real save dialog, headless: a file that is there already is replaced only when the user
// says so. The modal dialogs are answered from a timer, as a user would answer them.
#include "shell/DialogiQt.h"
#include "shell/Tlumaczenia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// What the user does in the save dialog: picks a file, answers the question about replacing it
// if one comes, and cancels the dialog if it is still open after that.
struct Uzytkownik {
    QString plik;
    QMessageBox::StandardButton odpowiedz = QMessageBox::No;

    QStringList pytania;  // the texts of the questions asked
    bool wybrano = false; // the file was chosen and the dialog accepted
    bool pytanieZamknieto = false;
    bool dialogPoOdpowiedzi = false; // the file dialog was still open after the answer
    bool awaryjnie = false;          // the script lost its way and closed everything

    // One look at whatever modal dialog is open now.
    void krok() {
        QWidget* okno = QApplication::activeModalWidget();
        if (auto* pytanie = qobject_cast<QMessageBox*>(okno)) {
            pytania << pytanie->text();
            pytanieZamknieto = true;
            pytanie->button(odpowiedz)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(okno)) {
            if (!wybrano) {
                wybrano = true;
                dialog->selectFile(plik);
                // Queued: the question that accepting may bring up runs its own loop.
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            } else if (pytanieZamknieto) {
                dialogPoOdpowiedzi = dialog->isVisible();
                dialog->reject();
            }
        }
    }

    // A way out when a dialog stays open that the script does not expect.
    void zamknijWszystko() {
        awaryjnie = true;
        while (QWidget* okno = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(okno))
                d->reject();
            else
                okno->close();
            QApplication::processEvents();
        }
    }
};

// DialogiQt::PlikDoZapisu with the user driven from a timer; the path the dialog gave.
bool zapiszPrzezDialog(Uzytkownik& u, const QString& katalog, QString& sciezka) {
    QTimer czas;
    int tykniecia = 0;
    constexpr int NajwiecejTykniec = 3000; // only a script that lost its way gets this far
    QObject::connect(&czas, &QTimer::timeout, [&] {
        if (++tykniecia > NajwiecejTykniec)
            u.zamknijWszystko();
        else
            u.krok();
    });
    czas.start(5);
    DialogiQt dialogi;
    const bool wybrany = dialogi.PlikDoZapisu(
        {katalog, QStringLiteral("Zapis ustawień (*.kwr)|*.kwr"), QStringLiteral("diz-256_0")},
        sciezka);
    czas.stop();
    return wybrany;
}

TEST(DialogiQt, ZapisNaIstniejacyPlikPytaPrzedZastapieniem) {
    const struct {
        const char* opis;
        bool istnieje;
        QMessageBox::StandardButton odpowiedz;
        bool wybrany;
    } przypadki[] = {
        {"istniejacy, Nie", true, QMessageBox::No, false},
        {"istniejacy, Tak", true, QMessageBox::Yes, true},
        {"nowy plik", false, QMessageBox::No, true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QTemporaryDir katalog;
        ASSERT_TRUE(katalog.isValid());
        const QString plik = katalog.filePath(QStringLiteral("ustawienia.kwr"));
        if (p.istnieje) {
            QFile f(plik);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("poprzednie\r\n");
        }
        Uzytkownik u;
        u.plik = plik;
        u.odpowiedz = p.odpowiedz;
        QString sciezka;
        const bool wybrany = zapiszPrzezDialog(u, katalog.path(), sciezka);

        ASSERT_FALSE(u.awaryjnie);
        EXPECT_TRUE(u.wybrano);
        EXPECT_EQ(wybrany, p.wybrany);
        EXPECT_EQ(sciezka, p.wybrany ? plik : QString());
        if (p.istnieje) {
            ASSERT_EQ(u.pytania.size(), 1);
            EXPECT_TRUE(u.pytania[0].contains(QStringLiteral("ustawienia.kwr")))
                << u.pytania[0].toStdString();
        } else {
            EXPECT_TRUE(u.pytania.isEmpty());
        }
        // "No" leaves the user in the dialog, to choose again or cancel.
        EXPECT_EQ(u.dialogPoOdpowiedzi, p.odpowiedz == QMessageBox::No && p.istnieje);
        // The dialog only chooses: the file is as it was.
        EXPECT_EQ(QFile::exists(plik), p.istnieje);
    }
}

// A message names files, devices and programs as they are: its text is never read as markup.
TEST(DialogiQt, KomunikatPokazujeTekstTakJakJest) {
    const QString tekst = QStringLiteral("Port /dev/<u>ttyUSB0</u> jest zajęty przez <b>x</b>.");
    DialogiQt dialogi;
    QTimer czas;
    int tykniecia = 0;
    Qt::TextFormat format = Qt::AutoText;
    QString pokazany;
    QObject::connect(&czas, &QTimer::timeout, [&] {
        auto* okno = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (okno) {
            format = okno->textFormat();
            pokazany = okno->text();
            okno->button(QMessageBox::Ok)->click();
        } else if (++tykniecia > 3000) {
            // Only a box that never came gets this far.
            czas.stop();
        }
    });
    czas.start(10);
    dialogi.Komunikat(tekst);
    czas.stop();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(pokazany, tekst);
}

// A message box is wide enough for its whole title beside the window manager's buttons, and when
// it closes the window that was in use (a tool window beside the owner) has the focus back.
TEST(DialogiQt, KomunikatMiesciTytulIOddajeFokusOknuWUzyciu) {
    QWidget wlasciciel;
    wlasciciel.resize(400, 300);
    wlasciciel.show();
    QWidget narzedzia;
    narzedzia.resize(200, 150);
    narzedzia.show();
    narzedzia.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&narzedzia));
    DialogiQt dialogi(&wlasciciel);
    QTimer czas;
    int szerokosc = 0, tytul = 0;
    QObject::connect(&czas, &QTimer::timeout, [&] {
        auto* okno = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!okno)
            return;
        QFont pogrubiona = okno->font();
        pogrubiona.setBold(true);
        szerokosc = okno->width();
        tytul = QFontMetrics(pogrubiona).horizontalAdvance(okno->windowTitle());
        // The box takes the focus as it opens; the tool window loses it meanwhile.
        wlasciciel.activateWindow();
        okno->button(QMessageBox::Ok)->click();
    });
    czas.start(10);
    dialogi.Komunikat(QStringLiteral("Tak."));
    czas.stop();
    EXPECT_GT(szerokosc, tytul + 100);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&narzedzia));
}

// Qt's standard buttons and dialogs speak Polish, as the program does.
TEST(DialogiQt, NazwaBezRozszerzeniaDostajeRozszerzenieFiltra) {
    const struct {
        const char* wpisane;
        const char* zapisane;
    } przypadki[] = {
        {"moje", "moje.kwr"},
        {"moje.kwr", "moje.kwr"},
        {"diz-256_0", "diz-256_0.kwr"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.wpisane);
        QTemporaryDir katalog;
        ASSERT_TRUE(katalog.isValid());
        Uzytkownik u;
        u.plik = katalog.filePath(QLatin1String(p.wpisane));
        QString sciezka;
        EXPECT_TRUE(zapiszPrzezDialog(u, katalog.path(), sciezka));
        ASSERT_FALSE(u.awaryjnie);
        EXPECT_EQ(sciezka, katalog.filePath(QLatin1String(p.zapisane)));
    }
}

TEST(DialogiQt, RozmiaryIDatyPlikowPoPolskuNiezaleznieOdUstawienSystemu) {
    // Whatever the machine's locale says (a CI machine's is C), the dialog speaks Polish.
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    QFile plik(katalog.filePath(QStringLiteral("ustawienia.kwr")));
    ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    plik.write(QByteArray(234, 'x'));
    plik.flush();
    ASSERT_TRUE(plik.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(9, 1, 14)),
                                 QFileDevice::FileModificationTime));
    plik.close();
    QString rozmiar, data;
    QTimer czas;
    int tykniecia = 0;
    QObject::connect(&czas, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The folder is read in the background: the row shows up after a few passes.
        for (QTreeView* widok : dialog->findChildren<QTreeView*>()) {
            const QAbstractItemModel* m = widok->model();
            for (int r = 0; m && r < m->rowCount(widok->rootIndex()); ++r) {
                if (m->index(r, 0, widok->rootIndex()).data().toString() !=
                    QStringLiteral("ustawienia.kwr"))
                    continue;
                rozmiar = m->index(r, 1, widok->rootIndex()).data().toString();
                data = m->index(r, 3, widok->rootIndex()).data().toString();
            }
        }
        if (!rozmiar.isEmpty() || ++tykniecia > 2000)
            dialog->reject();
    });
    czas.start(5);
    DialogiQt dialogi;
    QString sciezka;
    dialogi.PlikDoOdczytu(
        {katalog.path(), QStringLiteral("Ustawienia (*.kwr)|*.kwr"), QString()}, sciezka);
    czas.stop();
    EXPECT_EQ(rozmiar, QStringLiteral("234 bajty"));
    EXPECT_EQ(data, QStringLiteral("13.12.2026 09:01"));
}

TEST(TlumaczeniaQt, StandardButtonsAndDialogsArePolish) {
    QTranslator* tlumacz = ZaladujTlumaczeniaQt(*qApp);
    ASSERT_NE(tlumacz, nullptr) << "Qt's Polish translation (qt6-translations-l10n) is missing";
    QMessageBox pytanie(QMessageBox::Question, QStringLiteral("DIZ-256"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(pytanie.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Anuluj"));
    EXPECT_EQ(pytanie.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("Tak"));
    EXPECT_EQ(pytanie.button(QMessageBox::No)->text().remove(QLatin1Char('&')),
              QStringLiteral("Nie"));
    // The file dialog Qt draws itself (no desktop dialog here).
    QFileDialog pliki(nullptr, QString(), QDir::tempPath());
    pliki.setOption(QFileDialog::DontUseNativeDialog);
    pliki.setAcceptMode(QFileDialog::AcceptSave);
    QStringList napisy;
    for (const QLabel* l : pliki.findChildren<QLabel*>())
        napisy << l->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(napisy.contains(QStringLiteral("Nazwa pliku:"))) << napisy.join('|').toStdString();
    QCoreApplication::removeTranslator(tlumacz);
    delete tlumacz;
    QMessageBox poAngielsku(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
    EXPECT_EQ(poAngielsku.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Cancel"));
}

} // namespace

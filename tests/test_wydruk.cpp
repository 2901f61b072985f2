// "Wy&druk" in the editor: the preparation and the save dialog, cancelling, the report on the
// printer and in its file, a printout or a file that fails, the buttons given back as they were,
// and the report on paper through QPrinter (a PDF file stands in for the printer).
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "model/Kodowanie.h"
#include "model/Model.h"
#include "report/Raport.h"
#include "report/Wydruk.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/StanowiskoEdytora.h"
#include "wspolne/RaportWzorcowy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

QByteArray tresc(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

// The fixture, dated as the report is on every machine: 30.12.2005.
QByteArray oczekiwanyRaport() { return RaportWzorcowy(); }

// What the window sent to paper, and how the window stood while it printed.
struct Papier {
    QStringList wiersze;
    int zakonczenia = 0;
    bool odmawia = false;
    int odmawiaWiersz = -1;     // refuses only the line of that index
    bool koniecOdmawia = false; // the document cannot be finished
    QList<bool> stanPrzyciskow; // ComWydruk or ComUstFabryczne enabled, or the timer running
};

class DrukarkaTestowa : public Drukarka {
public:
    DrukarkaTestowa(Papier& papier, std::function<bool()> stan)
        : papier_(papier), stan_(std::move(stan)) {}
    bool Drukuj(const QString& wiersz) override {
        papier_.stanPrzyciskow << stan_();
        if (papier_.odmawia || papier_.stanPrzyciskow.size() - 1 == papier_.odmawiaWiersz)
            return false;
        papier_.wiersze << wiersz;
        return true;
    }
    bool EndDoc() override {
        ++papier_.zakonczenia;
        return !papier_.koniecOdmawia;
    }

private:
    Papier& papier_;
    std::function<bool()> stan_;
};

class WydrukTest : public ::testing::Test, protected StanowiskoEdytora {
protected:
    WydrukTest() {
        UstawKonfiguracjeWzorcowa(model);
        ustawNumerCentrali(QStringLiteral("0017"));
        zegar.ustawDate(QDateTime(QDate(2005, 12, 30), QTime(14, 5)));
        utworzEdytor();
        edytor->ustawRozmiarEkranu([] { return QSize(1280, 1024); });
        edytor->ustawDrukarke([this]() -> std::unique_ptr<Drukarka> {
            ++utworzoneDrukarki;
            if (!drukarkaJest)
                return nullptr;
            return std::make_unique<DrukarkaTestowa>(papier, [this] {
                return edytor->ComWydruk->isEnabled() || edytor->ComUstFabryczne->isEnabled();
            });
        });
        okno.resize(1100, 800);
        pokaz({edytor});
        edytor->UstawieniaDoEdytora();
    }

    void klik(QWidget* w) {
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

    QString cel() const { return katalog.path() + QStringLiteral("/raport.txt"); }

    Papier papier;
    bool drukarkaJest = true;
    int utworzoneDrukarki = 0;
};

TEST_F(WydrukTest, PreparationAndTheSaveDialog) {
    klik(edytor->Ogolne->TCzasALGSek); // the spinner serves a field
    ASSERT_EQ(edytor->Ogolne->przylaczone(), edytor->Ogolne->TCzasALGSek);
    struct {
        QString stan;
        bool wydruk = true, fabryczne = true, spinner = true;
    } wDialogu;
    dialogi.naDialogPliku = [&](const OpisDialoguPliku&) {
        wDialogu.stan = edytor->LTyt->text();
        wDialogu.wydruk = edytor->ComWydruk->isEnabled();
        wDialogu.fabryczne = edytor->ComUstFabryczne->isEnabled();
        wDialogu.spinner = edytor->Ogolne->przylaczone() || edytor->Ogolne->UpDownPola->isVisible();
    };
    klik(edytor->ComWydruk); // no file queued: the dialog is cancelled
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    const OpisDialoguPliku& opis = dialogi.dialogiPlikow[0];
    EXPECT_EQ(opis.katalog, katalog.path());
    EXPECT_EQ(opis.filtr, QStringLiteral("Konfiguracja centrali (*.txt)|*.txt"));
    EXPECT_EQ(opis.nazwa, QStringLiteral("konfiguracja_0017"));
    EXPECT_EQ(wDialogu.stan, QStringLiteral("Wydruk konfiguracji.Proszę czekać"));
    EXPECT_FALSE(wDialogu.wydruk);
    EXPECT_FALSE(wDialogu.fabryczne);
    EXPECT_FALSE(wDialogu.spinner);

    // Cancelled: the buttons are back, and nothing was printed or written.
    EXPECT_TRUE(edytor->ComWydruk->isEnabled());
    EXPECT_TRUE(edytor->ComUstFabryczne->isEnabled());
    EXPECT_EQ(utworzoneDrukarki, 0);
    EXPECT_TRUE(papier.wiersze.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_EQ(QDir(katalog.path()).entryList(QDir::Files), QStringList());
}

TEST_F(WydrukTest, WithoutTheCentralsNumberTheNameEndsAtTheUnderscore) {
    ustawNumerCentrali(QString());
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);
    ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
    EXPECT_EQ(dialogi.dialogiPlikow[0].nazwa, QStringLiteral("konfiguracja_"));
    EXPECT_TRUE(tresc(cel()).startsWith("DIZ-256 konfiguracja Centrali nr \t\t"));
}

TEST_F(WydrukTest, ACompletedReportIsPrintedAndWritten) {
    // A report written before is replaced without a question.
    {
        QFile stary(cel());
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write(QByteArray(5000, 'x'));
    }
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);

    const QByteArray oczekiwany = oczekiwanyRaport();
    EXPECT_EQ(tresc(cel()), oczekiwany);
    EXPECT_EQ(TekstRaportu(papier.wiersze), oczekiwany); // the printer got the same lines
    EXPECT_EQ(papier.zakonczenia, 1);
    EXPECT_EQ(utworzoneDrukarki, 1);
    EXPECT_FALSE(papier.stanPrzyciskow.contains(true)); // buttons off while printing
    EXPECT_EQ(edytor->LTyt->text(), QStringLiteral("Wydruk zakończony"));
    EXPECT_TRUE(edytor->ComWydruk->isEnabled());
    EXPECT_TRUE(edytor->ComUstFabryczne->isEnabled());
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_FALSE(edytor->ComOdczKonfig->isEnabled()); // left to the poll

    // The model is read, never written.
    Konfiguracja wzorcowa;
    UstawKonfiguracjeWzorcowa(wzorcowa);
    EXPECT_EQ(model.ParametryOgolne, wzorcowa.ParametryOgolne);
    EXPECT_EQ(model.NumeryZastepcze, wzorcowa.NumeryZastepcze);
}

// A printout that failed is told as such, with the place of the report file, which is whole.
TEST_F(WydrukTest, AFailedPrintoutIsReportedAndTheFileIsStillWhole) {
    const QString nieWydrukowano =
        QStringLiteral("Nie udało się wydrukować konfiguracji.\r\nRaport zapisano w pliku:\r\n");
    const struct {
        const char* nazwa;
        bool drukarka, odmawia;
        int odmawiaWiersz;
        bool koniecOdmawia;
        QString komunikat;
        int wierszyNaPapierze;
    } przypadki[] = {
        {"no printer", false, false, -1, false,
         QStringLiteral("Brak drukarki: konfiguracja nie została wydrukowana.\r\n"
                        "Raport zapisano w pliku:\r\n"),
         0},
        {"every line refused", true, true, -1, false, nieWydrukowano, 0},
        {"one line refused", true, false, 7, false, nieWydrukowano, 48},
        {"the document cannot be finished", true, false, -1, true, nieWydrukowano, 49},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        drukarkaJest = p.drukarka;
        papier = Papier();
        papier.odmawia = p.odmawia;
        papier.odmawiaWiersz = p.odmawiaWiersz;
        papier.koniecOdmawia = p.koniecOdmawia;
        dialogi.komunikaty.clear();
        QFile::remove(cel());
        dialogi.plikiDoZapisu.enqueue(cel());
        klik(edytor->ComWydruk);
        EXPECT_EQ(tresc(cel()), oczekiwanyRaport());
        EXPECT_EQ(papier.wiersze.size(), p.wierszyNaPapierze);
        EXPECT_EQ(papier.zakonczenia, p.drukarka ? 1 : 0); // ended even after a refused line
        EXPECT_EQ(dialogi.komunikaty, QStringList{p.komunikat + cel()});
        EXPECT_EQ(edytor->LTyt->text(), QStringLiteral("Wydruk nieudany"));
        EXPECT_TRUE(edytor->ComWydruk->isEnabled());
        EXPECT_TRUE(edytor->ComUstFabryczne->isEnabled());
    }
}

// Neither on paper nor in the file: one message says both.
TEST_F(WydrukTest, APrintoutAndAFileThatBothFailAreToldInOneMessage) {
    const QString folder = katalog.path() + QStringLiteral("/folder.txt");
    QDir().mkpath(folder);
    papier.koniecOdmawia = true;
    dialogi.plikiDoZapisu.enqueue(folder);
    klik(edytor->ComWydruk);
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nie udało się wydrukować konfiguracji.\r\n"
                                         "Nie udało się też zapisać wydruku konfiguracji:\r\n") +
                          folder});
    EXPECT_EQ(edytor->LTyt->text(), QStringLiteral("Wydruk nieudany"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A transfer that runs may have switched a button off: the report, finished or cancelled, gives
// each button back the state it found.
TEST_F(WydrukTest, TheButtonsGetBackTheStateTheReportFound) {
    const struct {
        const char* nazwa;
        bool wydruk, fabryczne, anulowany;
    } przypadki[] = {
        {"both on", true, true, false},
        {"factory settings off", true, false, false},
        {"factory settings off, cancelled", true, false, true},
        {"report button off", false, true, false},
        {"both off, cancelled", false, false, true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        edytor->ComWydruk->setEnabled(p.wydruk);
        edytor->ComUstFabryczne->setEnabled(p.fabryczne);
        if (!p.anulowany)
            dialogi.plikiDoZapisu.enqueue(cel());
        bool wylaczoneWDialogu = false;
        dialogi.naDialogPliku = [&](const OpisDialoguPliku&) {
            wylaczoneWDialogu =
                !edytor->ComWydruk->isEnabled() && !edytor->ComUstFabryczne->isEnabled();
        };
        // A button that is off takes no click: the report is started as the program would.
        if (p.wydruk)
            klik(edytor->ComWydruk);
        else
            edytor->ComWydruk_Click();
        EXPECT_TRUE(wylaczoneWDialogu);
        EXPECT_EQ(edytor->ComWydruk->isEnabled(), p.wydruk);
        EXPECT_EQ(edytor->ComUstFabryczne->isEnabled(), p.fabryczne);
        dialogi.naDialogPliku = nullptr;
    }
}

TEST_F(WydrukTest, AnOddSecondIsReportedAsTheFieldShowsIt) {
    // Stepping the loud-alarm seconds from 30 to 31: the byte keeps its two-second step, the
    // field and the report show 31.
    klik(edytor->Ogolne->TCzasALGSek);
    klik(edytor->Ogolne->UpDownPola->wGore);
    ASSERT_EQ(edytor->Ogolne->TCzasALGSek->text(), QStringLiteral("31"));
    ASSERT_EQ(model.ParametryOgolne[6], 46);
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);
    const QByteArray raport = tresc(cel());
    EXPECT_TRUE(
        raport.contains("Czas alarmu g\xB3o\x9Cnego                        - \t1 min.31 sek.\r\n"));
    QByteArray oczekiwany = oczekiwanyRaport();
    EXPECT_EQ(raport, oczekiwany.replace("\t1 min.30 sek.", "\t1 min.31 sek."));
    EXPECT_FALSE(edytor->Ogolne->UpDownPola->isVisible());
}

TEST_F(WydrukTest, AFolderInThePlaceOfTheFileIsReported) {
    const QString folder = katalog.path() + QStringLiteral("/folder.txt");
    QDir().mkpath(folder);
    dialogi.plikiDoZapisu.enqueue(folder);
    klik(edytor->ComWydruk);
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_EQ(dialogi.komunikaty[0],
              QStringLiteral("Nie udało się zapisać wydruku konfiguracji.\r\n") + folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(papier.wiersze.size(), 49); // the printer had the report all the same
    EXPECT_EQ(edytor->LTyt->text(), QStringLiteral("Wydruk zakończony"));
    EXPECT_TRUE(edytor->ComWydruk->isEnabled());
    EXPECT_TRUE(edytor->ComUstFabryczne->isEnabled());
}

// A write that fails half-way (the file-size limit is lowered for the click, which even root
// cannot pass) leaves the previous report whole and is reported.
TEST_F(WydrukTest, AFailedWriteLeavesThePreviousReportWhole) {
    const QByteArray poprzedni("poprzedni raport\r\n");
    {
        QFile stary(cel());
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write(poprzedni);
    }
    rlimit stary{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &stary), 0);
    rlimit maly = stary;
    maly.rlim_cur = 100;
    const auto staryHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &maly), 0);
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);
    setrlimit(RLIMIT_FSIZE, &stary);
    std::signal(SIGXFSZ, staryHandler);

    EXPECT_EQ(tresc(cel()), poprzedni);
    EXPECT_EQ(QDir(katalog.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("raport.txt")});
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_EQ(dialogi.komunikaty[0],
              QStringLiteral("Nie udało się zapisać wydruku konfiguracji.\r\n") + cel());
    EXPECT_EQ(edytor->LTyt->text(), QStringLiteral("Wydruk zakończony"));
}

// Drukuj outside a report reaches neither the printer nor any file.
TEST_F(WydrukTest, DrukujOutsideAReportDoesNothing) {
    edytor->Drukuj(QStringLiteral("luzem"));
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);
    EXPECT_EQ(tresc(cel()), oczekiwanyRaport());
}

TEST(CzcionkaWydruku, CourierNewCeOrTheSystemsFixedPitchFaceAtTenPoints) {
    const QFont czcionka = CzcionkaWydruku();
    EXPECT_EQ(czcionka.pointSizeF(), 10.0);
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New CE"))) {
        EXPECT_EQ(czcionka.family(), QStringLiteral("Courier New CE"));
    } else {
        EXPECT_EQ(czcionka.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        // Fixed pitch in fact, whatever the face's flags say: the columns must line up.
        const QFontMetricsF miary(czcionka);
        EXPECT_EQ(miary.horizontalAdvance(QLatin1Char('i')),
                  miary.horizontalAdvance(QLatin1Char('W')));
        EXPECT_EQ(miary.horizontalAdvance(QLatin1Char(' ')),
                  miary.horizontalAdvance(QChar(0x0141)));
    }
}

class PdfTest : public ::testing::Test {
protected:
    QString pdf() const { return katalog.path() + QStringLiteral("/raport.pdf"); }

    // The PDF's text when poppler's pdftotext is at hand, every run of blanks made one space
    // (it lays words out by their place, not by the spaces that put them there); a null text
    // otherwise.
    QString tekstPdf() const {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (program.isEmpty())
            return {};
        QProcess proces;
        proces.start(program, {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
        if (!proces.waitForFinished(30000) || proces.exitCode() != 0)
            return {};
        return QString::fromUtf8(proces.readAllStandardOutput()).simplified();
    }

    static int strony(const QByteArray& pdf) {
        return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") +
                   pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
    }

    QTemporaryDir katalog;
};

TEST_F(PdfTest, TheReportOnPaperHoldsItsLines) {
    Konfiguracja k;
    UstawKonfiguracjeWzorcowa(k);
    const QStringList linie = LinieRaportu(
        k, PolaZModelu(k),
        {QStringLiteral("0017"), QStringLiteral("30.12.2005"), QStringLiteral("14:05:00")});
    {
        const std::unique_ptr<Drukarka> drukarka = DrukarkaPdf(pdf());
        for (const QString& wiersz : linie)
            EXPECT_TRUE(drukarka->Drukuj(wiersz)) << wiersz.toStdString();
        EXPECT_TRUE(drukarka->EndDoc());
        EXPECT_FALSE(drukarka->Drukuj(QStringLiteral("po końcu")));
        EXPECT_TRUE(drukarka->EndDoc()); // a second end changes nothing
    }
    const QByteArray bajty = tresc(pdf());
    ASSERT_GT(bajty.size(), 0);
    EXPECT_TRUE(bajty.startsWith("%PDF"));
    // One page in Courier New CE; a face with a taller line may need a second one.
    EXPECT_GE(strony(bajty), 1);
    EXPECT_LE(strony(bajty), 2);

    const QString tekst = tekstPdf();
    if (tekst.isNull())
        return; // no pdftotext here: the file's existence is all that can be checked
    EXPECT_TRUE(tekst.contains(QStringLiteral("DIZ-256 konfiguracja Centrali nr 0017")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("30.12.2005")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Sygnalizacja akustyczna w centrali KWR")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Aktywne przy alarmie stałym")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Grupa Nr 1 - 0 1 2 3 4 5 Grupa Nr 3 - 2 4 5")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("adres. Koniec")));
}

TEST_F(PdfTest, ALongReportRunsOntoMorePages) {
    Konfiguracja k;
    k.ParametryOgolne[8] = 254;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].DefinicjaLinii = static_cast<quint8>(z); // no majority: every zone listed
        k.GrupyStref[z].WGrupie[1] = 1;
        k.NumeryZastepcze[z] = static_cast<qint16>(z);
    }
    const std::unique_ptr<Drukarka> drukarka = DrukarkaPdf(pdf());
    for (const QString& wiersz : LinieRaportu(k, PolaZModelu(k), {}))
        EXPECT_TRUE(drukarka->Drukuj(wiersz));
    drukarka->EndDoc();
    // 254 zones and 254 substitute numbers: more than 500 paper lines.
    EXPECT_GE(strony(tresc(pdf())), 8);

    const QString tekst = tekstPdf();
    if (tekst.isNull())
        return;
    EXPECT_TRUE(tekst.contains(QStringLiteral("Strefa Nr 253 Tak Tak Tak Tak Tak Tak Tak")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Adres modułu strefowego - 253 Numer strefy - 254")));
    EXPECT_TRUE(tekst.contains(
        QStringLiteral(" 239 240 241 242 243 244 245 246 247 248 249 250 251 252 253 254")));
}

// A PDF that cannot be made (its folder is not there) is a printer that fails: no line gets
// there, and the document does not end well.
TEST_F(PdfTest, APdfThatCannotBeWrittenFails) {
    const std::unique_ptr<Drukarka> drukarka =
        DrukarkaPdf(katalog.path() + QStringLiteral("/brak/raport.pdf"));
    EXPECT_FALSE(drukarka->Drukuj(QStringLiteral("DIZ-256")));
    EXPECT_FALSE(drukarka->EndDoc());
    EXPECT_FALSE(QFileInfo::exists(katalog.path() + QStringLiteral("/brak")));
}

// A report with no line to print ends its document with nothing lost.
TEST_F(PdfTest, ADocumentNeverBegunEndsWell) {
    EXPECT_TRUE(DrukarkaPdf(pdf())->EndDoc());
}

// The window prints through the printer it is given: here a PDF file.
TEST_F(WydrukTest, TheWindowPrintsToAPdf) {
    const QString plikPdf = katalog.path() + QStringLiteral("/wydruk.pdf");
    edytor->ustawDrukarke([&] { return DrukarkaPdf(plikPdf); });
    dialogi.plikiDoZapisu.enqueue(cel());
    klik(edytor->ComWydruk);
    EXPECT_EQ(tresc(cel()), oczekiwanyRaport());
    const QByteArray bajty = tresc(plikPdf);
    ASSERT_GT(bajty.size(), 0);
    EXPECT_TRUE(bajty.startsWith("%PDF"));
}

} // namespace

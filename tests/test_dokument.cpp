// The report, the comparison's list and the journal's entries as paged documents: the PDF's
// text read back with pdftotext line by line against the rows the layout put on each page (the
// header of every page included, Polish letters intact), the print preview's pages against the
// PDF's, the file names, a failed save, and the entry points of the running configurator.
#include "compare/OknoPorownania.h"
#include "document/Dokument.h"
#include "document/OknaDokumentu.h"
#include "editor/FKonfiguracja.h"
#include "journal/OknoDziennika.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "model/Kodowanie.h"
#include "report/Raport.h"
#include "shell/KWR.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/JakoNikt.h"
#include "wspolne/KonfiguracjaPelna.h"
#include "wspolne/RaportWzorcowy.h"
#include "wspolne/SrodowiskoTestowe.h"

#include <QLabel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

// The poppler tools are installed by scripts/pakiety.sh; in CI a missing one is a fault.
#define WYMAGA_NARZEDZIA(nazwa)                                                                    \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(nazwa)).isEmpty()) {                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "brak programu " nazwa ", a scripts/pakiety.sh go instaluje";            \
            GTEST_SKIP() << "brak programu " nazwa " (poppler-utils)";                             \
        }                                                                                          \
    } while (false)

QString uruchom(const QString& program, const QStringList& argumenty) {
    QProcess p;
    p.start(program, argumenty);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text page by page (pdftotext -layout), each page's non-blank lines with their runs
// of spaces made one: the layout's spaces come back only roughly.
QList<QStringList> tekstStron(const QString& pdf) {
    const QString tekst =
        uruchom(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QStringList strony = tekst.split(QLatin1Char('\f'));
    if (!strony.isEmpty() && strony.last().trimmed().isEmpty())
        strony.removeLast();
    QList<QStringList> wynik;
    for (const QString& strona : strony) {
        QStringList linie;
        for (const QString& linia : strona.split(QLatin1Char('\n')))
            if (!linia.trimmed().isEmpty())
                linie << linia.simplified();
        wynik << linie;
    }
    return wynik;
}

int stronPdf(const QString& pdf) {
    const QString opis = uruchom(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& linia : opis.split(QLatin1Char('\n')))
        if (linia.startsWith(QLatin1String("Pages:")))
            return linia.mid(6).trimmed().toInt();
    return -1;
}

// What each page must read: its header, then its rows, blank rows left out.
QList<QStringList> oczekiwaneStrony(const Dokument& d) {
    const QList<QStringList> strony = StronyDokumentu(d);
    QList<QStringList> wynik;
    for (int n = 0; n < strony.size(); ++n) {
        QStringList linie{NaglowekStrony(d, n + 1, int(strony.size())).simplified()};
        for (const QString& wiersz : strony[n])
            if (!wiersz.trimmed().isEmpty())
                linie << wiersz.simplified();
        wynik << linie;
    }
    return wynik;
}

void porownajStrony(const QString& pdf, const Dokument& d) {
    const QList<QStringList> jest = tekstStron(pdf);
    const QList<QStringList> ma = oczekiwaneStrony(d);
    ASSERT_EQ(jest.size(), ma.size());
    for (int n = 0; n < ma.size(); ++n) {
        SCOPED_TRACE("strona " + std::to_string(n + 1));
        ASSERT_EQ(jest[n].size(), ma[n].size()) << s(jest[n].join('\n'));
        for (int i = 0; i < ma[n].size(); ++i)
            EXPECT_EQ(s(jest[n][i]), s(ma[n][i])) << "wiersz " << i;
    }
}

const QDateTime ChwilaWzoru(QDate(2005, 12, 30), QTime(14, 5));

Dokument raportWzorcowy() {
    auto k = std::make_unique<Konfiguracja>();
    UstawKonfiguracjeWzorcowa(*k);
    const QString numer = QStringLiteral("0017");
    return DokumentRaportu(LinieRaportu(*k, PolaZModelu(*k), NaglowekNa(numer, ChwilaWzoru)), numer,
                           ChwilaWzoru);
}

Dokument raportPelny() {
    auto k = std::make_unique<Konfiguracja>();
    UstawKonfiguracjePelna(*k);
    const QString numer = QStringLiteral("0255");
    return DokumentRaportu(LinieRaportu(*k, PolaZModelu(*k), NaglowekNa(numer, ChwilaWzoru)), numer,
                           ChwilaWzoru);
}

class DokumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(katalog.isValid()); }
    QString plik(const QString& nazwa) const { return katalog.path() + QLatin1Char('/') + nazwa; }
    QTemporaryDir katalog;
};

TEST_F(DokumentTest, ThePdfOfAKnownReportReadsLineByLineWithTheHeaderOfEveryPage) {
    WYMAGA_NARZEDZIA("pdftotext");
    struct Przypadek {
        const char* opis;
        Dokument dokument;
        int stron;
    };
    const Przypadek przypadki[] = {
        {"the report of the typed fixture", raportWzorcowy(), 1},
        {"the longest report", raportPelny(), 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QString pdf = plik(QStringLiteral("raport.pdf"));
        ASSERT_TRUE(ZapiszDokumentPdf(pdf, p.dokument));
        porownajStrony(pdf, p.dokument);
        if (p.stron > 0)
            EXPECT_EQ(StronyDokumentu(p.dokument).size(), p.stron);
        else
            EXPECT_GT(StronyDokumentu(p.dokument).size(), 5);
    }
    // The fixture's own words, Polish letters and the header as a reader sees them.
    const QString pdf = plik(QStringLiteral("wzor.pdf"));
    ASSERT_TRUE(ZapiszDokumentPdf(pdf, raportWzorcowy()));
    const QList<QStringList> strony = tekstStron(pdf);
    ASSERT_EQ(strony.size(), 1);
    EXPECT_EQ(s(strony[0].value(0)), "DIZ-256, centrala nr 0017 30.12.2005 14:05:00 strona 1 z 1");
    const QString tekst = strony[0].join('\n');
    for (const char* slowa :
         {"DIZ-256 konfiguracja Centrali nr 0017 30.12.2005 14:05:00",
          "Wyświetlanie stanu linii w REZO-16 - TAK", "Czas alarmu głośnego - 1 min.30 sek.",
          "Pożar-------------------alarm głośny", "Sabotaż",
          "Numery zastępcze (przypisania "
          "numerów stref do adresów)",
          "Adres modułu strefowego - 3 Numer strefy - 10", "Koniec"})
        EXPECT_TRUE(tekst.contains(QString::fromUtf8(slowa))) << slowa;
    // The same lines as the text file of "Wy&druk", whose fixture was typed by hand.
    QStringList wzor;
    for (const QString& linia : ZCp1250(RaportWzorcowy()).split(QStringLiteral("\r\n")))
        if (!linia.trimmed().isEmpty())
            for (const QString& w : WierszeNaPapierze(linia))
                if (!w.trimmed().isEmpty())
                    wzor << w.simplified();
    EXPECT_EQ(strony[0].mid(1), wzor);
}

TEST_F(DokumentTest, ThePreviewHoldsAsManyPagesAsThePdf) {
    WYMAGA_NARZEDZIA("pdfinfo");
    Dokument pusty;
    pusty.tytul = QStringLiteral("Dziennik");
    Dokument rownaStrona = raportWzorcowy();
    rownaStrona.linie.clear();
    for (int i = 0; i < UkladDokumentu::WierszyNaStronie(); ++i)
        rownaStrona.linie << QStringLiteral("wiersz %1").arg(i);
    Dokument stronaIWiersz = rownaStrona;
    stronaIWiersz.linie << QStringLiteral("ostatni");
    struct Przypadek {
        const char* opis;
        Dokument dokument;
        int stron;
    };
    const Przypadek przypadki[] = {
        {"no rows", pusty, 1},
        {"a page full", rownaStrona, 1},
        {"a page and a row", stronaIWiersz, 2},
        {"the longest report", raportPelny(), int(StronyDokumentu(raportPelny()).size())},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QString pdf = plik(QStringLiteral("strony.pdf"));
        ASSERT_TRUE(ZapiszDokumentPdf(pdf, p.dokument));
        EXPECT_EQ(stronPdf(pdf), p.stron);
        PodgladDokumentu podglad(p.dokument);
        podglad.show();
        QApplication::processEvents();
        ASSERT_NE(podglad.widok(), nullptr);
        EXPECT_EQ(podglad.widok()->pageCount(), p.stron);
        podglad.close();
    }
}

TEST_F(DokumentTest, FileNamesAndTheAddedExtension) {
    EXPECT_EQ(s(NazwaRaportuPdf(QStringLiteral("0127"), QDate(2026, 12, 3))),
              "konfiguracja_0127_2026-12-03.pdf");
    EXPECT_EQ(s(NazwaRaportuPdf(QString(), QDate(2026, 12, 3))), "konfiguracja_2026-12-03.pdf");
    const std::pair<const char*, const char*> rozszerzenia[] = {
        {"/dane/raport", "/dane/raport.pdf"},
        {"/dane/raport.pdf", "/dane/raport.pdf"},
        {"/dane/raport.PDF", "/dane/raport.PDF"},
        {"/dane/raport.txt", "/dane/raport.txt.pdf"},
        {"/dane.pdf/raport", "/dane.pdf/raport.pdf"},
        {"/dane/konfiguracja_0127_2026-12-03", "/dane/konfiguracja_0127_2026-12-03.pdf"},
    };
    for (const auto& [podana, zapisana] : rozszerzenia)
        EXPECT_EQ(s(ZRozszerzeniemPdf(QString::fromUtf8(podana))), zapisana) << podana;
}

// The temporary file beside the target cannot be made: the save fails, and what stood there
// before is there whole.
TEST_F(DokumentTest, ASaveThatFailsLeavesTheFileThatWasThere) {
    const QString pdf = plik(QStringLiteral("raport.pdf"));
    {
        QFile stary(pdf);
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write("stary raport");
    }
    QFile::setPermissions(katalog.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
    QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther);
    const Dokument d = raportWzorcowy();
    const std::optional<bool> zapisany = UdaneJakoNikt([&] { return ZapiszDokumentPdf(pdf, d); });
    ASSERT_TRUE(zapisany.has_value());
    EXPECT_FALSE(*zapisany);
    QFile stary(pdf);
    ASSERT_TRUE(stary.open(QIODevice::ReadOnly));
    EXPECT_EQ(stary.readAll(), QByteArray("stary raport"));
    // Where it can be written, the new document takes its place whole.
    stary.close();
    ASSERT_TRUE(ZapiszDokumentPdf(pdf, d));
    QFile nowy(pdf);
    ASSERT_TRUE(nowy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(nowy.readAll().startsWith("%PDF-"));
}

// The entry points of the running configurator.
class DokumentyProgramuTest : public ::testing::Test, protected ProgramWPamieci {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        ASSERT_TRUE(wyniki.isValid());
        petlePrzed = PetleWWatkuGlownym();
        // As ProgramWPamieci starts it, but with no poll of its own: a poll moves the test clock
        // on the engine's thread, and the report's header carries the time to the second.
        Srodowisko s = SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar,
                                         [] { return std::make_unique<PortPamieciowy>(); });
        s.pytanieCoSekunde = false;
        a = std::make_unique<Aplikacja>(std::move(s));
        a->Main();
        ASSERT_TRUE(CzekajNaSilnik(*a->silnik()));
        ASSERT_TRUE(a->uruchomiona());
        dialogi.komunikaty.clear(); // start-up's own, of a line nobody answers
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != a->kwr())
                w->hide();
        // Nothing of the line waited on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
        a.reset();
    }
    // The central's number as the engine knows it (the status line's, the report's).
    void ustawNumerCentrali(const QString& numer) {
        a->silnik()->zlec(Rozmowa::Brak,
                          [numer](KontekstRozmowy& k) { k.lacze.S.NumerCentraliTekst = numer; });
        ASSERT_TRUE(CzekajNaSilnik(*a->silnik()));
    }
    QString plik(const QString& nazwa) const { return wyniki.path() + QLatin1Char('/') + nazwa; }
    // The report the configurator would print now.
    Dokument raportTeraz() const {
        const QString numer = a->silnik()->stan().numerCentrali;
        const QDateTime chwila = zegar.czasLokalny();
        return DokumentRaportu(
            LinieRaportu(a->model, a->fKonfiguracja()->polaEdytora(), NaglowekNa(numer, chwila)),
            numer, chwila);
    }
    QTemporaryDir wyniki;
    int petlePrzed = 0;
};

TEST_F(DokumentyProgramuTest, TheReportToAPdfFileOffersItsNameAndAddsTheExtension) {
    WYMAGA_NARZEDZIA("pdftotext");
    UstawKonfiguracjeWzorcowa(a->model);
    a->PokazModel();
    for (const QString& numer : {QString(), QStringLiteral("0127")}) {
        SCOPED_TRACE(s(numer));
        ustawNumerCentrali(numer);
        dialogi.dialogiPlikow.clear();
        const QString nazwa = QStringLiteral("raport_") + numer;
        dialogi.plikiDoZapisu.enqueue(plik(nazwa));
        a->kwr()->MenuRaportPdf->trigger();
        ASSERT_EQ(dialogi.dialogiPlikow.size(), 1);
        EXPECT_EQ(s(dialogi.dialogiPlikow[0].nazwa),
                  s(NazwaRaportuPdf(numer, zegar.czasLokalny().date())));
        EXPECT_EQ(s(dialogi.dialogiPlikow[0].katalog), s(katalog.path()));
        EXPECT_FALSE(QFileInfo::exists(plik(nazwa)));
        ASSERT_TRUE(QFileInfo::exists(plik(nazwa + QStringLiteral(".pdf"))));
        // The file saved is named where the last outcome stays.
        EXPECT_EQ(s(a->kwr()->OstatniWynik->text()),
                  s(QStringLiteral("Raport zapisano do pliku PDF: ") +
                    QDir::toNativeSeparators(plik(nazwa + QStringLiteral(".pdf")))));
        porownajStrony(plik(nazwa + QStringLiteral(".pdf")), raportTeraz());
    }
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << s(dialogi.komunikaty.join('|'));
    // A file that cannot be written is told, with its path.
    QDir(plik(QStringLiteral("katalog.pdf"))).mkpath(QStringLiteral("."));
    dialogi.plikiDoZapisu.enqueue(plik(QStringLiteral("katalog.pdf")));
    a->kwr()->MenuRaportPdf->trigger();
    EXPECT_EQ(s(dialogi.komunikaty.value(0)),
              s(QStringLiteral("Nie udało się zapisać pliku PDF.\r\n") +
                plik(QStringLiteral("katalog.pdf"))));
}

// A name chosen with another extension gets ".pdf" after the dialog's own check: a file of that
// final name is not replaced unasked.
TEST_F(DokumentyProgramuTest, TheAddedExtensionDoesNotReplaceAFileUnasked) {
    const QString wybrana = plik(QStringLiteral("raport.v2"));
    const QString koncowa = wybrana + QStringLiteral(".pdf");
    {
        QFile stary(koncowa);
        ASSERT_TRUE(stary.open(QIODevice::WriteOnly));
        stary.write("poprzedni");
    }
    // Asked, and declined: the file stays as it was.
    dialogi.plikiDoZapisu.enqueue(wybrana);
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    a->kwr()->MenuRaportPdf->trigger();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("już istnieje")));
    EXPECT_TRUE(dialogi.przyciski.last());
    QFile f(koncowa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("poprzedni"));
    f.close();
    // Asked, and accepted: replaced.
    dialogi.plikiDoZapisu.enqueue(wybrana);
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok);
    a->kwr()->MenuRaportPdf->trigger();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    // A name that already ends in ".pdf" was asked about by the dialog itself: no second question.
    dialogi.komunikaty.clear();
    dialogi.plikiDoZapisu.enqueue(koncowa);
    a->kwr()->MenuRaportPdf->trigger();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
}

TEST_F(DokumentyProgramuTest, TheReportsPreviewShowsThePagesOfItsPdf) {
    WYMAGA_NARZEDZIA("pdfinfo");
    UstawKonfiguracjePelna(a->model);
    a->PokazModel();
    int stronPodgladu = -1;
    QString klasa;
    QTimer::singleShot(0, [&] {
        QWidget* okno = QApplication::activeModalWidget();
        if (auto* podglad = qobject_cast<PodgladDokumentu*>(okno)) {
            klasa = QString::fromLatin1(okno->metaObject()->className());
            QApplication::processEvents();
            stronPodgladu = podglad->widok()->pageCount();
        }
        if (okno)
            okno->close();
    });
    a->kwr()->MenuPodgladRaportu->trigger();
    EXPECT_EQ(s(klasa), "PodgladDokumentu");
    const QString pdf = plik(QStringLiteral("raport.pdf"));
    ASSERT_TRUE(ZapiszDokumentPdf(pdf, raportTeraz()));
    EXPECT_GT(stronPdf(pdf), 1);
    EXPECT_EQ(stronPodgladu, stronPdf(pdf));
}

TEST_F(DokumentyProgramuTest, TheComparisonsListAndTheJournalsEntriesAsPdf) {
    WYMAGA_NARZEDZIA("pdftotext");
    // The comparison window: its heading and its list as "&Zapisz listę…" saves them.
    WynikPorownania wynik;
    Roznica r;
    r.grupa = GrupaRoznic::ParametryOgolne;
    r.opis = QStringLiteral("Czas alarmu głośnego: edytor 2 min 0 s, plik 1 min 30 s");
    wynik.roznice << r;
    a->PokazPorownanie(QStringLiteral("Edytor i plik /dane/żółw.kwr"), wynik);
    auto* porownanie = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(porownanie, nullptr);
    dialogi.plikiDoZapisu.enqueue(plik(QStringLiteral("roznice")));
    porownanie->ZapiszPdf->click();
    EXPECT_EQ(s(dialogi.dialogiPlikow.last().nazwa), "roznice.pdf");
    porownajStrony(plik(QStringLiteral("roznice.pdf")),
                   DokumentPorownania(porownanie->linie(), zegar.czasLokalny()));
    EXPECT_TRUE(tekstStron(plik(QStringLiteral("roznice.pdf")))
                    .value(0)
                    .join('\n')
                    .contains(QStringLiteral("Czas alarmu głośnego: edytor 2 min 0 s")));

    // The journal window: the entries it lists.
    for (int i = 0; i < 3; ++i) {
        WpisDziennika w;
        w.rodzaj = RodzajOperacji::OdczytKonfiguracji;
        w.wynik = QStringLiteral("Odczyt zakończony, próba %1").arg(i);
        w.czasTrwaniaMs = 1500 * i;
        a->ZapiszWDzienniku(w);
    }
    a->PokazDziennik();
    auto* dziennik = a->kwr()->findChild<OknoDziennika*>();
    ASSERT_NE(dziennik, nullptr);
    ASSERT_EQ(dziennik->wpisy().size(), 3);
    dialogi.plikiDoZapisu.enqueue(plik(QStringLiteral("dziennik.pdf")));
    dziennik->ZapiszPdf->click();
    EXPECT_EQ(s(dialogi.dialogiPlikow.last().nazwa), "dziennik.pdf");
    porownajStrony(plik(QStringLiteral("dziennik.pdf")),
                   DokumentDziennika(dziennik->wpisy(), zegar.czasLokalny()));
    const QString tekst = tekstStron(plik(QStringLiteral("dziennik.pdf"))).value(0).join('\n');
    EXPECT_TRUE(tekst.contains(QStringLiteral("Odczyt konfiguracji: Odczyt zakończony, próba 2")))
        << s(tekst);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << s(dialogi.komunikaty.join('|'));
}

} // namespace

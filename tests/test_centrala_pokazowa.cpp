// The demo central, through the whole configurator and the program's own pseudo-terminal: started
// straight onto it, or moved onto it and back from the tools menu; the download, the read-back,
// the comparison, the names to the central and to the terminal; every fault switch with the
// configurator's usual message; its memory kept between runs; the port files never touched.
//
// The link's clock runs twice as fast (a one-second time-out costs half a real second) and the
// demo's line runs without its 2400-baud pace, as its switch "bez opóźnień" makes it. The link is
// the engine's, on its own thread; the demo central answers from the test's thread, whose events
// are served while the test waits for the engine.
#include "compare/Porownanie.h"
#include "demo/CentralaPokazowa.h"
#include "demo/OknoCentraliPokazowej.h"
#include "editor/FKonfiguracja.h"
#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "link/PortQt.h"
#include "link/Ramki.h"
#include "link/Urzadzenia.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "names/KwrNazwy.h"
#include "names/PlikNazw.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "terminal/OpcjeTerminala.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/ModelUzytkownika.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/ZegarPrzyspieszony.h"
#include "wspolne/Zrzut.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <termios.h>

void PrintTo(const QString& tekst, std::ostream* os) {
    *os << '"' << tekst.toStdString() << '"';
}

namespace {

constexpr int PortCentrali = 7;
const QString KoniecNadawania = QStringLiteral("Nadawanie zostało pomyślnie zakończone");

QByteArray czytaj(const QString& sciezka) {
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CentralaPokazowaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        petlePrzed = PetleWWatkuGlownym();
    }
    void TearDown() override {
        // Nothing of a conversation waited on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    // The configured port 7 leads to a central of its own (number 0127) on another line.
    void skonfigurowanyPort() {
        prawdziwa = std::make_unique<EmulatorCentrali>();
        QFile plik(SciezkaPlikuPortu(katalog.path()));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write("\"7\"\r\n");
        plik.close();
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
        mapa.write(QByteArray::number(PortCentrali) + ",\"" +
                   prawdziwa->sciezkaUrzadzenia().toLocal8Bit() + "\"\r\n");
    }

    // bezOpoznien: the demo's window opened and its "bez opóźnień" on before the line carries
    // anything (the demo central is made by Main(), the line is opened after it).
    void uruchom(bool pokazowa, bool bezOpoznien = false) {
        // The port file is the test's own: SrodowiskoTestowe writes none.
        Srodowisko s = SrodowiskoTestowe(katalog.path(), QByteArray(), dialogi, zegar,
                                         [] { return std::make_unique<PortQt>(); });
        s.centralaPokazowa = pokazowa;
        // Only the test's own ticks poll. (No reconnection timer either: the test surroundings
        // give no device check.)
        s.pytanieCoSekunde = false;
        aplikacja.reset();
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        if (bezOpoznien) {
            aplikacja->PokazCentralePokazowa();
            okno()->BezOpoznien->click();
            ASSERT_TRUE(demo()->bezOpoznien());
        }
        czekaj();
        ASSERT_TRUE(aplikacja->uruchomiona());
    }

    // On the demo central from the start, its window open, the line without its pace, the
    // download mode switched on at its "keypad" and seen by a poll.
    void uruchomPokaz() {
        uruchom(true, true);
        ASSERT_EQ(linia().numerCentrali, NumerCentraliPokazowej);
        okno()->TrybDownloadingu->click();
        ASSERT_TRUE(demo()->trybPobierania());
        tyknij();
        ASSERT_TRUE(edytor()->ComWysKonfig->isEnabled());
        aplikacja->model = ModelUzytkownika(false);
        aplikacja->PokazModel();
        dialogi.komunikaty.clear();
    }

    // The line as the engine last told of it.
    const StanSilnika& linia() const { return aplikacja->silnik()->stan(); }
    FKonfiguracja* edytor() const { return aplikacja->fKonfiguracja(); }
    KwrNazwy* nazwy() const { return aplikacja->kwrNazwy(); }
    CentralaPokazowa* demo() const { return aplikacja->centralaPokazowa(); }
    OknoCentraliPokazowej* okno() const { return aplikacja->oknoCentraliPokazowej(); }
    QString stan() const { return edytor()->LTyt->text(); }
    // Everything queued has run, and its end is applied.
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(*aplikacja->silnik())); }
    // What the poll timer does each second.
    void tyknij() {
        aplikacja->silnik()->pytajTeraz();
        czekaj();
    }
    // A click that queues a conversation, and its end.
    void kliknij(QAbstractButton* przycisk) {
        ASSERT_TRUE(przycisk->isEnabled()) << przycisk->objectName().toStdString();
        przycisk->click();
        czekaj();
    }

    void nadaj() { kliknij(edytor()->ComWysKonfig); }
    void odczytaj() {
        tyknij();
        kliknij(edytor()->ComOdczKonfig);
    }

    QTemporaryDir katalog;
    ZegarPrzyspieszony zegar;
    DialogiTestowe dialogi;
    std::unique_ptr<EmulatorCentrali> prawdziwa; // behind the configured port
    std::unique_ptr<Aplikacja> aplikacja;        // goes before the clock and the central
    int petlePrzed = 0;
};

// What the central's configuration frames carry, part by part.
void porownajKonfiguracje(const Konfiguracja& a, const Konfiguracja& b) {
    EXPECT_EQ(a.ParametryOgolne, b.ParametryOgolne);
    EXPECT_EQ(a.DefinicjeWyjsc, b.DefinicjeWyjsc);
    EXPECT_EQ(a.ModulyAlarmowe, b.ModulyAlarmowe);
    for (int z = 1; z <= LiczbaStref; ++z) {
        EXPECT_EQ(a.Strefy[z].DefinicjaLinii, b.Strefy[z].DefinicjaLinii) << z;
        EXPECT_EQ(a.GrupyStref[z].WGrupie, b.GrupyStref[z].WGrupie) << z;
    }
}

TEST_F(CentralaPokazowaTest, StartsOnTheDemoCentralWithoutThePortQuestionOrAPortFile) {
    uruchom(true);
    EXPECT_EQ(linia().numerCentrali, NumerCentraliPokazowej);
    EXPECT_FALSE(linia().brakPolaczenia);
    EXPECT_EQ(linia().urzadzenie, demo()->sciezkaUrzadzenia());
    EXPECT_TRUE(dialogi.zdarzenia.isEmpty()) << dialogi.zdarzenia.join('|').toStdString();
    EXPECT_FALSE(QFile::exists(SciezkaPlikuPortu(katalog.path())));
    EXPECT_FALSE(QFile::exists(SciezkaMapyUrzadzen(katalog.path())));
    // The program's own serial port has the demo's line open, at the central's speed.
    termios t{};
    ASSERT_TRUE(demo()->centrala().ustawieniaLinii(t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(aplikacja->kwr()->windowTitle().contains(QStringLiteral("Centrala pokazowa")));
    EXPECT_TRUE(edytor()->windowTitle().contains(QStringLiteral("Centrala pokazowa")));
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0999 nie jest w opcji Downloadingu"))
        << stan().toStdString();
}

TEST_F(CentralaPokazowaTest, WithoutTheOptionStartUpAsksForThePortAsBefore) {
    dialogi.odpowiedzi << QStringLiteral("7");
    uruchom(false);
    EXPECT_EQ(dialogi.pytania, QStringList{QStringLiteral("Proszę podać numer portu.")});
    EXPECT_EQ(demo(), nullptr);
    EXPECT_EQ(czytaj(SciezkaPlikuPortu(katalog.path())), QByteArray("\"7\"\r\n"));
}

TEST_F(CentralaPokazowaTest, SentThenReadBackGivesTheSameAndTheComparisonAgrees) {
    uruchomPokaz();
    const Konfiguracja wyslana = aplikacja->model;
    nadaj();
    ASSERT_EQ(stan(), KoniecNadawania);
    porownajKonfiguracje(demo()->pamiec(), wyslana);
    // The names and the substitute numbers too, so that the comparison has nothing left over.
    kliknij(nazwy()->NadajStrefy);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();

    // The editor emptied, then read back from the demo central.
    aplikacja->model = EmulatorCentrali::centralaFabryczna();
    aplikacja->PokazModel();
    odczytaj();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    porownajKonfiguracje(aplikacja->model, wyslana);

    tyknij();
    ASSERT_TRUE(aplikacja->kwr()->MenuPorownajZCentrala->isEnabled());
    aplikacja->kwr()->MenuPorownajZCentrala->trigger();
    czekaj();
    // The read-back brought all it holds, every zone name included: nothing is left out.
    EXPECT_EQ(stan(), QStringLiteral("Porównanie z centralą: ") + TakieSameKonfiguracje())
        << stan().toStdString();
    // Filed under the demo's number.
    const QByteArray dziennik = czytaj(aplikacja->sciezkaDziennika());
    EXPECT_TRUE(dziennik.contains("0999")) << dziennik.left(300).toStdString();
    EXPECT_TRUE(QDir(aplikacja->katalogHistorii()).entryList().join(' ').contains("0999"));
    // Its window lists what it did.
    EXPECT_TRUE(okno()->Rozmowy->item(0)->text().contains(QStringLiteral("odczyt konfiguracji")))
        << okno()->Rozmowy->item(0)->text().toStdString();
    EXPECT_TRUE(demo()->ostatnieNadawanie().isValid());
}

// The outcome of the last conversation stays in view in a place of its own until the next one
// starts; the poll goes on writing the editor's status line as before. A failure stands out.
TEST_F(CentralaPokazowaTest, TheLastOutcomeStaysInViewUntilTheNextConversation) {
    uruchomPokaz();
    QLabel* wynik = aplikacja->kwr()->OstatniWynik;
    ASSERT_TRUE(wynik->isVisible());
    QString wTrakcie;
    const QMetaObject::Connection polaczenie = QObject::connect(
        &demo()->centrala(), &EmulatorCentrali::ramkaOdebrana, demo(),
        [&](const QByteArray& r) {
            if (quint8(r[1]) == RozkazGrupy)
                wTrakcie = wynik->text();
        });
    nadaj();
    QObject::disconnect(polaczenie);
    EXPECT_EQ(wTrakcie, QStringLiteral("Trwa: nadawanie konfiguracji do centrali…"));
    const QString poNadaniu = wynik->text();
    EXPECT_TRUE(poNadaniu.startsWith(QStringLiteral("Nadawanie konfiguracji do centrali: ") +
                                     KoniecNadawania + QStringLiteral(" – ")))
        << poNadaniu.toStdString();
    EXPECT_EQ(wynik->accessibleName(), poNadaniu);
    for (int i = 0; i < 3; ++i)
        tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0999 jest gotowa do zmian konfiguracji"));
    EXPECT_EQ(wynik->text(), poNadaniu);
    EXPECT_TRUE(wynik->styleSheet().isEmpty());

    okno()->Milczy->click();
    nadaj();
    EXPECT_TRUE(wynik->text().startsWith(QStringLiteral(
        "Nadawanie konfiguracji do centrali: Błąd w nadawaniu parametrów ogólnych")))
        << wynik->text().toStdString();
    EXPECT_FALSE(wynik->styleSheet().isEmpty());
}

// A report ends in the status line for a moment only (the next poll takes it back); its outcome
// and its file stay in view with the last outcome until the next conversation.
TEST_F(CentralaPokazowaTest, TheReportsOutcomeAndFileStayInViewPastThePolls) {
    uruchomPokaz();
    QLabel* wynik = aplikacja->kwr()->OstatniWynik;
    const QString plik = katalog.path() + QStringLiteral("/raport.txt");
    dialogi.plikiDoZapisu.enqueue(plik);
    edytor()->ComWydruk->click();
    ASSERT_TRUE(QFile::exists(plik));
    // The tests' machine has no printer: the file is the report.
    const QString poWydruku = wynik->text();
    EXPECT_TRUE(poWydruku.startsWith(
        QStringLiteral("Wydruk konfiguracji: brak drukarki, nie wydrukowano, raport zapisano w "
                       "pliku ") +
        QDir::toNativeSeparators(plik) + QStringLiteral(" – ")))
        << poWydruku.toStdString();
    EXPECT_EQ(wynik->accessibleName(), poWydruku);
    EXPECT_TRUE(wynik->styleSheet().isEmpty());
    EXPECT_EQ(stan(), QStringLiteral("Wydruk nieudany"));
    for (int i = 0; i < 3; ++i)
        tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0999 jest gotowa do zmian konfiguracji"));
    EXPECT_EQ(wynik->text(), poWydruku);

    // A file that cannot be written is a failure, in red.
    dialogi.plikiDoZapisu.enqueue(katalog.path() + QStringLiteral("/nie-ma/raport.txt"));
    edytor()->ComWydruk->click();
    EXPECT_TRUE(wynik->text().contains(QStringLiteral("nie udało się zapisać pliku ")))
        << wynik->text().toStdString();
    EXPECT_FALSE(wynik->styleSheet().isEmpty());
}

TEST_F(CentralaPokazowaTest, NamesSentWithKwrComeBackAsTheCentralKeepsThem) {
    uruchomPokaz();
    Konfiguracja& k = aplikacja->model;
    // Longer than the central's 16 characters (the frame is sent whole and its checksum falls
    // outside the frame the central reads: it keeps the name it had), and Polish letters it
    // keeps in its own code.
    k.NazwyStref[1].NazwaStrefy = UstawDlugosc(QStringLiteral("Kuchnia na parterze"), 40);
    k.NazwyStref[2].NazwaStrefy = UstawDlugosc(QStringLiteral("Łazienka żółta"), 40);
    k.Grupy[1].NazwaGrupy = UstawDlugosc(QStringLiteral("Ściana"), 16);
    k.NumeryZastepcze[3] = 77;
    aplikacja->PokazModel();
    kliknij(nazwy()->NadajStrefy);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_TRUE(demo()->ostatnieNazwy().isValid());

    aplikacja->model = EmulatorCentrali::centralaFabryczna();
    aplikacja->PokazModel();
    odczytaj();
    const Konfiguracja& z = aplikacja->model;
    EXPECT_EQ(ObetnijSpacje(z.NazwyStref[1].NazwaStrefy), QString());
    EXPECT_EQ(ObetnijSpacje(z.NazwyStref[3].NazwaStrefy), QStringLiteral("Pokój 2"));
    EXPECT_EQ(ObetnijSpacje(z.NazwyStref[2].NazwaStrefy), QStringLiteral("Łazienka żółta"));
    EXPECT_EQ(ObetnijSpacje(z.Grupy[1].NazwaGrupy), QStringLiteral("Ściana"));
    EXPECT_EQ(ObetnijSpacje(z.NazwyAlarmow[3].NazwaAlarmu), QStringLiteral("Typ 3"));
    EXPECT_EQ(z.NumeryZastepcze[3], 77);
    EXPECT_EQ(z.NumeryZastepcze[10], 9);
}

TEST_F(CentralaPokazowaTest, TheTerminalTakesTheNamesRunOnTheSameLine) {
    uruchomPokaz();
    PanelOpcjiTerminala* p = nazwy()->OpcjeTerminala;
    p->CoWyslac[3]->setChecked(true); // the group names
    p->Wszystko->setChecked(true);
    termios wTrakcie{};
    QObject::connect(&demo()->terminal(), &EmulatorTerminala::ramkaOdebrana, demo(),
                     [&] { demo()->terminal().ustawieniaLinii(wTrakcie); });
    kliknij(p->StartNadawania);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(demo()->terminal().ramki.size(), LiczbaGrup);
    EXPECT_EQ(demo()->terminal().bledneSumy, 0);
    // The run ends with a word that stays.
    EXPECT_TRUE(aplikacja->kwr()->OstatniWynik->text().startsWith(
        QStringLiteral("Nadawanie nazw do terminala: Wysłano nazw: 16, nieprzyjętych: 0 – ")))
        << aplikacja->kwr()->OstatniWynik->text().toStdString();
    // The terminal's speed while it talked.
    EXPECT_EQ(cfgetispeed(&wTrakcie), speed_t(B9600));
    EXPECT_TRUE(demo()->ostatnieNazwyTerminala().isValid());
    // Back on the central's line afterwards.
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0999 jest gotowa do zmian konfiguracji"));
}

// A names frame the central does not take (refused, or its acknowledgement damaged on the way)
// is no frame sent: its name keeps its change flag, the run still goes to its end, and its
// message, the journal and the history say which it was; the snapshot holds what the central
// took, the name it did not take left empty and marked as still to be sent.
TEST_F(CentralaPokazowaTest, ANamesFrameNotTakenKeepsItsFlagAndIsNamedEverywhereAsTable) {
    struct Przypadek {
        const char* opis;
        std::function<void(OknoCentraliPokazowej&)> ustaw;
        int grupa; // the group whose frame is not taken (frame n after the run's poll is group n)
        bool zatrzymana; // the central kept nothing of it (a damaged answer hides a frame taken)
    };
    const Przypadek przypadki[] = {
        {"frame 2 refused",
         [](OknoCentraliPokazowej& o) {
             o.RamkaOdrzucana->setValue(2);
             o.Odrzucaj->click();
         },
         2,
         true},
        {"the answer to frame 3 damaged",
         [](OknoCentraliPokazowej& o) {
             o.RamkaZBledem->setValue(3);
             o.UszkodzonaOdpowiedz->click();
         },
         3,
         false},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        uruchomPokaz();
        Konfiguracja& k = aplikacja->model;
        for (int g = 1; g <= LiczbaGrup; ++g) {
            k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa nowa %1").arg(g), 16);
            k.Grupy[g].ZmianaGrupy = true;
        }
        aplikacja->PokazModel();
        p.ustaw(*okno());
        kliknij(nazwy()->NadajStrefy);

        for (int g = 1; g <= LiczbaGrup; ++g)
            EXPECT_EQ(aplikacja->model.Grupy[g].ZmianaGrupy, g == p.grupa) << g;
        const QString nieprzyjeta = QStringLiteral("Nieprzyjęte: grupa %1.").arg(p.grupa);
        ASSERT_EQ(dialogi.komunikaty.size(), 1);
        EXPECT_TRUE(dialogi.komunikaty[0].contains(nieprzyjeta))
            << dialogi.komunikaty[0].toStdString();
        // A refusing central holds the group's old name.
        EXPECT_EQ(ObetnijSpacje(demo()->centrala().konfiguracja.Grupy[p.grupa].NazwaGrupy) ==
                      QStringLiteral("Grupa nowa %1").arg(p.grupa),
                  !p.zatrzymana);

        const QList<WpisDziennika> dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
        ASSERT_FALSE(dziennik.isEmpty());
        EXPECT_EQ(dziennik.last().rodzaj, RodzajOperacji::NadawanieNazw);
        EXPECT_TRUE(dziennik.last().wynik.contains(nieprzyjeta))
            << dziennik.last().wynik.toStdString();
        const QList<Migawka> migawki =
            MigawkiCentrali(aplikacja->katalogHistorii(), NumerCentraliPokazowej);
        ASSERT_FALSE(migawki.isEmpty());
        EXPECT_EQ(migawki.last().rodzaj, RodzajMigawki::Nazwy);
        EXPECT_EQ(dziennik.last().migawka, migawki.last().sciezkaUstawien);
        Konfiguracja zapisane;
        ASSERT_TRUE(WczytajNazwyZPliku(zapisane, migawki.last().sciezkaNazw).rekordyKompletne);
        ZastosujZnacznikiZmian(zapisane, zapisane.ZnacznikiZmian);
        for (int g = 1; g <= LiczbaGrup; ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(ObetnijSpacje(zapisane.Grupy[g].NazwaGrupy),
                      g == p.grupa ? QString() : QStringLiteral("Grupa nowa %1").arg(g));
            EXPECT_EQ(zapisane.Grupy[g].ZmianaGrupy, g == p.grupa);
        }
        aplikacja.reset();
        ASSERT_TRUE(QFile::remove(katalog.path() + QStringLiteral("/centrala-pokazowa.txt")));
        QDir(katalog.path() + QStringLiteral("/historia")).removeRecursively();
        QFile::remove(katalog.path() + QStringLiteral("/dziennik.txt"));
    }
}

// In a read-back the damaged answer is the dump with one record damaged: the read-back takes the
// dump (its length is right) without that record, and the comparison finds the difference.
TEST_F(CentralaPokazowaTest, ADamagedRecordOfTheDumpIsLostToTheReadBack) {
    uruchomPokaz();
    for (int i = 1; i <= 13; ++i)
        demo()->centrala().konfiguracja.ParametryOgolne[i] = quint8(i + 20);
    okno()->RamkaZBledem->setValue(1); // the general parameters' record
    okno()->UszkodzonaOdpowiedz->click();
    odczytaj();
    EXPECT_TRUE(stan().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")))
        << stan().toStdString();
    EXPECT_NE(aplikacja->model.ParametryOgolne, demo()->centrala().konfiguracja.ParametryOgolne);

    okno()->UszkodzonaOdpowiedz->click();
    odczytaj();
    EXPECT_EQ(aplikacja->model.ParametryOgolne, demo()->centrala().konfiguracja.ParametryOgolne);
}

// Without "bez opóźnień" the terminal's side takes the time its line takes, as the central's
// side does: every byte of the frames and of the answers at ten bits a byte at the run's speed.
TEST_F(CentralaPokazowaTest, TheTerminalsSideIsPacedAsItsLine) {
    uruchomPokaz();
    okno()->BezOpoznien->click();
    ASSERT_FALSE(demo()->bezOpoznien());
    PanelOpcjiTerminala* p = nazwy()->OpcjeTerminala;
    p->CoWyslac[3]->setChecked(true); // the group names
    p->Wszystko->setChecked(true);
    QElapsedTimer czas;
    czas.start();
    kliknij(p->StartNadawania);
    const qint64 trwalo = czas.elapsed();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    ASSERT_EQ(demo()->terminal().ramki.size(), LiczbaGrup);
    qint64 bajtow = 0;
    for (const QByteArray& r : demo()->terminal().ramki)
        bajtow += r.size() + 2; // the frame and its answer, "+" and ETX
    EXPECT_GE(trwalo, bajtow * 10 * 1000 / 9600) << bajtow;
}

// The demo window goes beside the editor, whose status line is what to watch while its switches
// are used, and never past the screen's edges.
TEST(OknoCentraliPokazowejMiejsce, BesideTheEditorOnScreenAsTable) {
    struct Przypadek {
        const char* opis;
        QRect obok, ekran;
        QPoint miejsce;
    };
    const QSize okno(450, 500);
    const Przypadek przypadki[] = {
        {"room on the right", {70, 130, 680, 560}, {0, 0, 1366, 740}, {758, 130}},
        {"room on the left only", {700, 130, 600, 500}, {0, 0, 1366, 740}, {242, 130}},
        {"low on the screen: moved up", {70, 400, 680, 560}, {0, 0, 1366, 740}, {758, 240}},
        {"no room beside: the bottom right", {70, 130, 680, 560}, {0, 0, 1000, 700}, {550, 200}},
        {"a screen not at the origin", {1500, 100, 680, 560}, {1366, 0, 1920, 1050},
         {2188, 100}},
        {"a screen smaller than the window", {0, 0, 300, 200}, {0, 0, 400, 300}, {0, 0}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const QPoint m = OknoCentraliPokazowej::MiejsceObok(okno, p.obok, p.ekran);
        EXPECT_EQ(m, p.miejsce);
    }
}

// With no central answering, the message names the demo central as the way on; on the demo
// central itself (made silent at its window) it does not.
TEST_F(CentralaPokazowaTest, NoDeviceNamesTheDemoCentralUnlessItIsInUse) {
    uruchomPokaz();
    okno()->Milczy->click();
    kliknij(okno()->Uzyj);
    EXPECT_EQ(dialogi.komunikaty, QStringList{KomunikatBrakuUrzadzenia});
    dialogi.komunikaty.clear();
    okno()->Milczy->click();
    kliknij(okno()->Zakoncz);
    // No port configured: the program is without a line, and says nothing.
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    skonfigurowanyPort();
    prawdziwa->milczy = true;
    ASSERT_TRUE(aplikacja->PolaczPonownie(PortCentrali));
    czekaj();
    EXPECT_EQ(dialogi.komunikaty, QStringList{KomunikatBrakuUrzadzeniaZPokazem});
}

struct Usterka {
    const char* nazwa;
    std::function<void(OknoCentraliPokazowej&, CentralaPokazowa&)> ustaw;
    QString stan;      // the status line the download ends on
    QString komunikat; // how the message box after it begins
    QString skutek;    // what it says of the central's configuration
};

TEST_F(CentralaPokazowaTest, EveryFaultSwitchGivesTheConfiguratorsUsualMessageAsTable) {
    const QString nieudane = QStringLiteral("Nadawanie konfiguracji nie powiodło się: ");
    // The first frame unacknowledged: nothing was taken; a later one: a part was.
    const QString nic = QStringLiteral("Centrala nie potwierdziła żadnej ramki");
    const QString czesc = QStringLiteral("Centrala przyjęła tylko część konfiguracji");
    const Usterka usterki[] = {
        {"silent", [](OknoCentraliPokazowej& o, CentralaPokazowa&) { o.Milczy->click(); },
         QStringLiteral("Błąd w nadawaniu parametrów ogólnych"), nieudane, nic},
        // Pulled as the first frame comes, before its answer. (Pulled before the click, the
        // engine sees the line gone and "Nadaj" goes off: ThePulledCablePutBackIsFoundAgain.)
        {"cable pulled",
         [](OknoCentraliPokazowej& o, CentralaPokazowa& d) {
             QObject::connect(&d.centrala(), &EmulatorCentrali::ramkaOdebrana, &o,
                              [&o](const QByteArray& ramka) {
                                  if (quint8(ramka[1]) == RozkazParametry &&
                                      !o.Rozlacz->isChecked())
                                      o.Rozlacz->click();
                              });
         },
         QStringLiteral("Błąd w nadawaniu parametrów ogólnych - port szeregowy nie działa"),
         nieudane, nic},
        {"frame 3 refused",
         [](OknoCentraliPokazowej& o, CentralaPokazowa&) {
             o.RamkaOdrzucana->setValue(3);
             o.Odrzucaj->click();
         },
         QStringLiteral("Błąd w nadawaniu stref powielających alarm"), nieudane, czesc},
        {"answer to frame 2 damaged",
         [](OknoCentraliPokazowej& o, CentralaPokazowa&) {
             o.RamkaZBledem->setValue(2);
             o.UszkodzonaOdpowiedz->click();
         },
         QStringLiteral("Błąd w nadawaniu definicji wyjść"), nieudane, czesc},
    };
    for (const Usterka& u : usterki) {
        SCOPED_TRACE(u.nazwa);
        uruchomPokaz();
        u.ustaw(*okno(), *demo());
        nadaj();
        EXPECT_EQ(stan(), u.stan);
        ASSERT_FALSE(dialogi.komunikaty.isEmpty());
        EXPECT_TRUE(dialogi.komunikaty.last().startsWith(u.komunikat + u.stan))
            << dialogi.komunikaty.join('|').toStdString();
        EXPECT_TRUE(dialogi.komunikaty.last().contains(u.skutek))
            << dialogi.komunikaty.join('|').toStdString();
        // The next row on a new central: this one would start in its download mode.
        aplikacja.reset();
        ASSERT_TRUE(QFile::remove(katalog.path() + QStringLiteral("/centrala-pokazowa.txt")));
    }
}

TEST_F(CentralaPokazowaTest, ThePulledCablePutBackIsFoundAgain) {
    uruchomPokaz();
    okno()->Rozlacz->click();
    ASSERT_FALSE(demo()->dziala());
    tyknij();
    // The line gone: the status line and the transfer buttons agree.
    EXPECT_TRUE(linia().urzadzenie.isEmpty());
    EXPECT_EQ(stan(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_FALSE(edytor()->ComWysKonfig->isEnabled());
    EXPECT_FALSE(edytor()->ComOdczKonfig->isEnabled());
    // Out of its download mode, so that the line found again identifies it.
    okno()->TrybDownloadingu->click();
    okno()->Rozlacz->click();
    ASSERT_TRUE(demo()->dziala());
    // The line found again is queued in the engine: quietly, with no message box.
    czekaj();
    EXPECT_EQ(linia().urzadzenieZastepcze, demo()->sciezkaUrzadzenia());
    EXPECT_EQ(linia().urzadzenie, demo()->sciezkaUrzadzenia());
    EXPECT_EQ(linia().numerCentrali, NumerCentraliPokazowej);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    okno()->TrybDownloadingu->click();
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0999 jest gotowa do zmian konfiguracji"));
}

TEST_F(CentralaPokazowaTest, ItsMemorySurvivesARestartAndTheResetEmptiesIt) {
    uruchomPokaz();
    const Konfiguracja wyslana = aplikacja->model;
    nadaj();
    ASSERT_EQ(stan(), KoniecNadawania);
    const QDateTime kiedy = demo()->ostatnieNadawanie();
    aplikacja.reset();

    uruchom(true);
    porownajKonfiguracje(demo()->pamiec(), wyslana);
    EXPECT_TRUE(demo()->trybPobierania());
    EXPECT_EQ(demo()->ostatnieNadawanie().toSecsSinceEpoch(), kiedy.toSecsSinceEpoch());
    EXPECT_FALSE(demo()->pamiecNieczytelna());

    aplikacja->PokazCentralePokazowa();
    dialogi.odpowiedziKomunikatow << Odpowiedz::Ok;
    okno()->Przywroc->click();
    EXPECT_EQ(demo()->pamiec().ParametryOgolne,
              EmulatorCentrali::centralaFabryczna().ParametryOgolne);
    EXPECT_FALSE(demo()->ostatnieNadawanie().isValid());
    aplikacja.reset();
    uruchom(true);
    EXPECT_FALSE(demo()->ostatnieNadawanie().isValid());
}

TEST_F(CentralaPokazowaTest, LeavingTheDemoLeavesThePortFilesByteIdentical) {
    skonfigurowanyPort();
    const QByteArray port = czytaj(SciezkaPlikuPortu(katalog.path()));
    const QByteArray mapa = czytaj(SciezkaMapyUrzadzen(katalog.path()));
    uruchom(false);
    ASSERT_EQ(linia().numerCentrali, QStringLiteral("0127"));
    // From the tools menu.
    QAction* menu = aplikacja->kwr()->MenuCentralaPokazowa;
    ASSERT_TRUE(aplikacja->kwr()->MenuNarzedzia->actions().contains(menu));
    menu->trigger();
    ASSERT_NE(okno(), nullptr);
    EXPECT_TRUE(okno()->isVisible());
    kliknij(okno()->Uzyj);
    EXPECT_EQ(linia().numerCentrali, NumerCentraliPokazowej);
    EXPECT_EQ(linia().urzadzenie, demo()->sciezkaUrzadzenia());
    EXPECT_TRUE(aplikacja->kwr()->windowTitle().contains(QStringLiteral("Centrala pokazowa")));
    EXPECT_TRUE(okno()->Stan->text().contains(QStringLiteral("w użyciu")));
    kliknij(okno()->Zakoncz);
    EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
    EXPECT_FALSE(aplikacja->kwr()->windowTitle().contains(QStringLiteral("Centrala pokazowa")));
    EXPECT_EQ(linia().urzadzenie, prawdziwa->sciezkaUrzadzenia());
    EXPECT_TRUE(linia().urzadzenieZastepcze.isEmpty());
    EXPECT_EQ(czytaj(SciezkaPlikuPortu(katalog.path())), port);
    EXPECT_EQ(czytaj(SciezkaMapyUrzadzen(katalog.path())), mapa);
}

// Its window is for the moments a transfer runs: it opens then, its fault switches act on the
// transfer under way, and what would move the line or reset the central waits for its end.
TEST_F(CentralaPokazowaTest, ItsWindowOpensDuringATransferAndItsFaultsActOnIt) {
    uruchomPokaz();
    okno()->close();
    QAction* menu = aplikacja->kwr()->MenuCentralaPokazowa;
    bool menuWlaczone = false, widoczne = false, liniaZablokowana = false;
    bool raz = false;
    const QMetaObject::Connection polaczenie = QObject::connect(
        &demo()->centrala(), &EmulatorCentrali::ramkaOdebrana, demo(),
                     [&](const QByteArray& ramka) {
                         if (raz || quint8(ramka[1]) != RozkazDefinicjeLinii)
                             return;
                         raz = true;
                         menuWlaczone = menu->isEnabled();
                         menu->trigger();
                         widoczne = okno()->isVisible();
                         liniaZablokowana = !okno()->Uzyj->isEnabled() &&
                                            !okno()->Zakoncz->isEnabled() &&
                                            !okno()->Przywroc->isEnabled();
                         okno()->Milczy->click();
                     });
    nadaj();
    QObject::disconnect(polaczenie);
    EXPECT_TRUE(raz);
    EXPECT_TRUE(menuWlaczone);
    EXPECT_TRUE(widoczne);
    EXPECT_TRUE(liniaZablokowana);
    EXPECT_EQ(stan(), QStringLiteral("Błąd w nadawaniu definicji linii"));
    // After the transfer the line may be moved again.
    EXPECT_TRUE(okno()->Zakoncz->isEnabled());
}

// A program left open polls the demo central every second: it keeps only its last frames, and
// still counts them from the first.
TEST_F(CentralaPokazowaTest, ItKeepsABoundedLogOfItsFrames) {
    uruchomPokaz();
    EXPECT_EQ(demo()->centrala().najwiecejRamek, NajwiecejRamekPokazowej);
    demo()->centrala().najwiecejRamek = 5;
    for (int i = 0; i < 12; ++i)
        tyknij();
    EXPECT_EQ(demo()->centrala().ramki.size(), 5);
    EXPECT_EQ(quint8(demo()->centrala().ramki.last()[1]), 34); // the last poll
    // Refusing a frame by its number still works past the bound.
    dialogi.komunikaty.clear();
    demo()->ustawOdrzucanaRamke(3);
    nadaj();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("przyjęła tylko część")))
        << dialogi.komunikaty[0].toStdString();
}

// Leaving the demo with no port configured asks for none and writes no port file: the program is
// simply without a line.
TEST_F(CentralaPokazowaTest, LeavingTheDemoWithNoPortConfiguredAsksNothingAndWritesNothing) {
    uruchom(true);
    ASSERT_EQ(linia().numerCentrali, NumerCentraliPokazowej);
    aplikacja->PokazCentralePokazowa();
    kliknij(okno()->Zakoncz);
    EXPECT_TRUE(dialogi.pytania.isEmpty()) << dialogi.pytania.join('|').toStdString();
    EXPECT_EQ(dialogi.bezOdpowiedzi, 0);
    EXPECT_FALSE(QFile::exists(SciezkaPlikuPortu(katalog.path())));
    EXPECT_EQ(linia().linia, StanLinii::BrakLinii);
    EXPECT_TRUE(linia().urzadzenie.isEmpty());
    EXPECT_FALSE(aplikacja->pokazWUzyciu());
}

// The end of the program takes the demo central's pseudo-terminal folder with it.
TEST_F(CentralaPokazowaTest, TheEndOfTheProgramLeavesNoPseudoTerminalFolder) {
    uruchom(true);
    const QString folder = QFileInfo(demo()->sciezkaUrzadzenia()).absolutePath();
    ASSERT_TRUE(folder.contains(QStringLiteral("diz-pty-")));
    ASSERT_TRUE(QFileInfo::exists(folder));
    aplikacja->ustawieniaWPliku();
    aplikacja->nazwyWPliku();
    aplikacja->Zakoncz();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// ---- The memory file, read back with every part checked ---------------------------------------

TEST(PamiecCentraliPokazowej, ReadsBackWhatItWroteAndRefusesAnythingDamagedAsTable) {
    PamiecCentrali p;
    p.konfiguracja = JakPrzechowujeCentrala(ModelUzytkownika(false));
    p.trybPobierania = true;
    p.ostatnieNadawanie = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 7));
    const QByteArray dobra = ZawartoscPamieci(p);
    const std::optional<PamiecCentrali> w = CzytajPamiec(dobra);
    ASSERT_TRUE(w);
    EXPECT_EQ(ZawartoscPamieci(*w), dobra);
    EXPECT_TRUE(w->trybPobierania);
    EXPECT_EQ(w->ostatnieNadawanie, p.ostatnieNadawanie);
    porownajKonfiguracje(w->konfiguracja, p.konfiguracja);

    // The hex of the dump starts after "pamiec="; the first line-definition record's index is
    // the byte after its 255 and 53.
    const qsizetype hex = dobra.indexOf("pamiec=") + 7;
    const qsizetype linie = QByteArray::fromHex(dobra.mid(hex)).indexOf("\xff\x35");
    const auto zmien = [&](qsizetype gdzie, const QByteArray& na) {
        QByteArray d = dobra;
        d.replace(gdzie, na.size(), na);
        return d;
    };
    const std::pair<const char*, QByteArray> zle[] = {
        {"empty", QByteArray()},
        {"another header", zmien(0, "X")},
        {"no CR", QByteArray(dobra).replace("\r\n", "\n")},
        {"mode not 0 or 1", zmien(dobra.indexOf("Downloadingu=") + 13, "2")},
        {"bad time", zmien(dobra.indexOf("nadawanie=") + 10, "x")},
        {"dump cut short", QByteArray(dobra).remove(hex, 2)},
        {"not hex", zmien(hex + 10, "zz")},
        {"line-definition index 200", zmien(hex + 2 * (linie + 2), "c8")},
        {"a line more", dobra + "x\r\n"},
    };
    for (const auto& [nazwa, zawartosc] : zle)
        EXPECT_FALSE(CzytajPamiec(zawartosc)) << nazwa;
}

} // namespace

namespace {

TEST(PamiecCentraliPokazowej, AMemoryFileThatCannotBeWrittenIsToldOnceInTheConversations) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    // Its folder is a plain file: no write can succeed, whoever runs the test.
    QFile zawada(katalog.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(zawada.open(QIODevice::WriteOnly));
    zawada.close();
    ZegarTestowy zegar;
    CentralaPokazowa demo(katalog.filePath(QStringLiteral("plik/centrala-pokazowa.txt")),
                          EmulatorCentrali::centralaFabryczna(), zegar);
    int zmian = 0;
    QObject::connect(&demo, &CentralaPokazowa::zmiana, [&] { ++zmian; });
    demo.ustawTrybPobierania(true);
    const int zmianPrzed = zmian;
    EXPECT_FALSE(demo.zapisz());
    EXPECT_FALSE(demo.zapisz());
    const QString blad = QStringLiteral("pamięci nie udało się zapisać do pliku ") +
                         katalog.filePath(QStringLiteral("plik/centrala-pokazowa.txt"));
    ASSERT_FALSE(demo.rozmowy().isEmpty());
    EXPECT_TRUE(demo.rozmowy().first().endsWith(blad)) << demo.rozmowy().first().toStdString();
    EXPECT_EQ(demo.rozmowy().filter(blad).size(), 1);
    EXPECT_EQ(zmian, zmianPrzed + 1);
}

TEST(PamiecCentraliPokazowej, ANewCentralHoldsTheShippedFactorySettingsOrNothing) {
    const QString dane = QStringLiteral(DIZ_KATALOG_TESTOW "/../konfiguracja/");
    const Konfiguracja p = PoczatkowaPamiecCentrali(dane + QStringLiteral("KonFabr.txt"),
                                                    dane + QStringLiteral("diz-256.naz"));
    // The factory file's first items, as written there.
    EXPECT_EQ(p.ParametryOgolne[4], 1);
    EXPECT_EQ(p.ParametryOgolne[6], 61);
    EXPECT_EQ(p.ParametryOgolne[7], 30);
    Konfiguracja fabryczna;
    ASSERT_TRUE(WczytajUstawieniaZPliku(fabryczna, dane + QStringLiteral("KonFabr.txt")).pelny());
    EXPECT_EQ(p.ParametryOgolne, fabryczna.ParametryOgolne);
    EXPECT_EQ(p.DefinicjeWyjsc, fabryczna.DefinicjeWyjsc);
    EXPECT_EQ(p.ModulyAlarmowe, fabryczna.ModulyAlarmowe);

    // Without the files: a central as it comes.
    const Konfiguracja pusta = PoczatkowaPamiecCentrali(QStringLiteral("/nie/ma/tego"),
                                                        QStringLiteral("/nie/ma/tego.naz"));
    EXPECT_EQ(pusta.ParametryOgolne, EmulatorCentrali::centralaFabryczna().ParametryOgolne);
    EXPECT_EQ(pusta.ModulyAlarmowe, EmulatorCentrali::centralaFabryczna().ModulyAlarmowe);
}

} // namespace

// Start-up in its order, the port prompt, the main window and its menu, and shutdown, with the
// dialogs answered by the test, an in-memory serial line and a clock that never really waits.
// The line is the engine's, on its own thread: Main() starts start-up, and the test waits for the
// engine to finish it before it looks.
#include "editor/FKonfiguracja.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "names/KwrNazwy.h"
#include "shell/DialogiQt.h"
#include "shell/FStart.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Twipy.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"

#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Centrala { Odpowiada, Milczy, WTrybiePobierania };

// The in-memory line, telling the test whether it is open: the engine owns the port on its own
// thread and deletes it when it stops.
class PortStartu : public PortPamieciowy {
public:
    explicit PortStartu(std::atomic<bool>& otwarty) : otwartyNaZewnatrz_(otwarty) {}
    ~PortStartu() override { otwartyNaZewnatrz_ = false; }
    bool otworz(const QString& urzadzenie, const UstawieniaPortu& ustawienia) override {
        const bool wynik = PortPamieciowy::otworz(urzadzenie, ustawienia);
        otwartyNaZewnatrz_ = otwarty();
        return wynik;
    }
    void zamknij() override {
        PortPamieciowy::zamknij();
        otwartyNaZewnatrz_ = false;
    }

private:
    std::atomic<bool>& otwartyNaZewnatrz_;
};

class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        petlePrzed = PetleWWatkuGlownym();
    }
    void TearDown() override {
        // Start-up never waited for the central on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    void zapiszPlikPortu(const QByteArray& tresc) {
        QFile plik(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write(tresc);
    }

    QByteArray plikPortu() {
        QFile plik(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
    }

    Srodowisko srodowisko() {
        Srodowisko s;
        s.KatalogProgramu = katalog.path();
        s.dialogi = &dialogi;
        s.zegar = &zegar;
        // Made on the engine's thread, which owns it from then on.
        s.nowyPort = [this] {
            auto p = std::make_unique<PortStartu>(portOtwarty);
            port = p.get();
            p->otwieranieUdaSie = portDaSieOtworzyc;
            p->naZapis = [this](const QByteArray& ramka) { odpowiedzCentrali(ramka); };
            return p;
        };
        s.przygotujDrukarke = [this] {
            zdarzenie(QStringLiteral("drukarka"));
            return jestDrukarka;
        };
        s.grajDzwiek = [this](const QString& sciezka) { dzwieki << sciezka; };
        s.zakonczProces = [this] {
            ++zakonczenia;
            portOtwartyPrzyKoncu << portOtwarty.load();
        };
        s.oknoDialogow = [this](QWidget* okno) { wlascicielDialogow = okno; };
        // Only the polls of start-up itself: the frames are counted.
        s.pytanieCoSekunde = false;
        return s;
    }

    // On the engine's thread.
    void odpowiedzCentrali(const QByteArray& ramka) {
        const quint8 kod = static_cast<quint8>(ramka.size() > 1 ? ramka[1] : 0);
        zdarzenie(QStringLiteral("ramka %1").arg(kod));
        if (centrala == Centrala::Milczy)
            return;
        if (ramka == RamkaRozkazu(RozkazPytanie, 0)) {
            const char stan = centrala == Centrala::WTrybiePobierania ? char(64) : char(32);
            port->nadaj(QByteArray() + char(255) + char(34) + char(255) + stan);
        } else if (ramka == RamkaRozkazu(RozkazNumerCentrali, 0)) {
            port->nadaj(QByteArray("\xff" "0127" "\x24\x00", 7));
        }
    }

    // What happened, in order: the printer asked for (on this thread), the frames on the line
    // (on the engine's).
    void zdarzenie(const QString& co) {
        QMutexLocker blokada(&mutexZdarzen);
        zdarzenia << co;
    }
    QStringList zdarzeniaDotad() {
        QMutexLocker blokada(&mutexZdarzen);
        return zdarzenia;
    }
    int ramek(int kod) {
        return int(zdarzeniaDotad().count(QStringLiteral("ramka %1").arg(kod)));
    }

    // Start-up to its end: the line opened by the engine, the files, the editor, the first poll.
    std::unique_ptr<Aplikacja> uruchom() {
        auto aplikacja = std::make_unique<Aplikacja>(srodowisko());
        aplikacja->Main();
        EXPECT_TRUE(CzekajNaSilnik(*aplikacja->silnik()));
        EXPECT_TRUE(aplikacja->uruchomiona());
        return aplikacja;
    }

    // Reads what only the engine's thread may touch: f runs there, on the link, in its turn.
    template <typename F>
    void naLaczu(Aplikacja& a, F f) {
        a.silnik()->zlec(Rozmowa::Brak, [&f](KontekstRozmowy& k) { f(k.lacze); });
        ASSERT_TRUE(CzekajNaSilnik(*a.silnik()));
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    PortPamieciowy* port = nullptr;
    std::atomic<bool> portOtwarty{false};
    std::atomic<bool> portDaSieOtworzyc{true};
    bool jestDrukarka = true;
    std::atomic<Centrala> centrala{Centrala::Odpowiada};
    QMutex mutexZdarzen;
    QStringList zdarzenia, dzwieki;
    int zakonczenia = 0;
    QList<bool> portOtwartyPrzyKoncu; // whether the port was open when the process ended
    QWidget* wlascicielDialogow = nullptr;
    int petlePrzed = 0;
};

TEST_F(StartTest, PortFromTheFileIsOpenedAt2400EvenWithoutAsking) {
    zapiszPlikPortu("\"3\"\r\n");
    auto a = uruchom();
    EXPECT_TRUE(dialogi.pytania.isEmpty());
    EXPECT_EQ(port->ostatnieUrzadzenie, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(port->ostatnieUstawienia.predkosc, 2400);
    EXPECT_TRUE(port->ostatnieUstawienia.parzystoscParzysta);
    EXPECT_EQ(a->numerPortu(), 3);
    EXPECT_EQ(a->silnik()->stan().numerPortu, 3);
    EXPECT_EQ(a->silnik()->stan().urzadzenie, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(a->silnik()->stan().numerCentrali, QStringLiteral("0127"));
    EXPECT_FALSE(a->silnik()->stan().brakPolaczenia);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
}

TEST_F(StartTest, PortPromptAnswersAsTable) {
    struct Przypadek {
        const char* opis;
        QByteArray plik; // empty: no port file at all
        QStringList odpowiedzi; // a null string cancels the dialog
        int pytan;
        QByteArray zapisany;
        QString urzadzenie;
    };
    const QList<Przypadek> przypadki = {
        {"no file, answer 3", {}, {"3"}, 1, "\"3\"\r\n", "/dev/ttyS2"},
        {"answer 12 keeps its first character", {}, {"12"}, 1, "\"1\"\r\n", "/dev/ttyS0"},
        {"file holding 0 asks", "\"0\"\r\n", {"4"}, 1, "\"4\"\r\n", "/dev/ttyS3"},
        {"file holding x asks", "\"x\"\r\n", {"2"}, 1, "\"2\"\r\n", "/dev/ttyS1"},
        {"empty answer and cancel ask again", {}, {"", QString(), "5"}, 3, "\"5\"\r\n", "/dev/ttyS4"},
        {"a letter is stored but opens nothing", {}, {"a"}, 1, "\"a\"\r\n", ""},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QFile::remove(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        if (!p.plik.isEmpty())
            zapiszPlikPortu(p.plik);
        dialogi = DialogiTestowe();
        for (const QString& o : p.odpowiedzi)
            dialogi.odpowiedzi.enqueue(o);
        auto a = uruchom();
        EXPECT_EQ(dialogi.pytania.size(), p.pytan);
        EXPECT_EQ(dialogi.bezOdpowiedzi, 0);
        EXPECT_EQ(dialogi.pytania.value(0), QStringLiteral("Proszę podać numer portu."));
        EXPECT_EQ(dialogi.tytuly.value(0), QStringLiteral("Numer portu szeregowego"));
        EXPECT_EQ(dialogi.propozycje.value(0), QStringLiteral("2"));
        EXPECT_EQ(plikPortu(), p.zapisany);
        EXPECT_EQ(port->ostatnieUrzadzenie, p.urzadzenie);
    }
}

// A working folder where nothing can be stored (no user folder, a read-only installation): the
// answer still opens its port, and the user is told it was not kept. A file in place of
// konfiguracja/ stops root as well as an ordinary user.
TEST_F(StartTest, PortAnswerThatCannotBeStoredIsToldAndUsed) {
    ASSERT_TRUE(QDir(katalog.path() + QStringLiteral("/konfiguracja")).removeRecursively());
    QFile zawadza(katalog.path() + QStringLiteral("/konfiguracja"));
    ASSERT_TRUE(zawadza.open(QIODevice::WriteOnly));
    zawadza.close();
    dialogi.odpowiedzi.enqueue(QStringLiteral("3"));
    auto a = uruchom();
    EXPECT_EQ(dialogi.pytania.size(), 1);
    const QString plik =
        QDir::toNativeSeparators(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Nie można zapisać numeru portu w pliku %1: program "
                                         "użyje go tylko teraz.")
                              .arg(plik)});
    EXPECT_EQ(port->ostatnieUrzadzenie, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(a->numerPortu(), 3);
    EXPECT_EQ(a->silnik()->stan().numerPortu, 3);
}

TEST_F(StartTest, MissingPrinterIsReportedOnceBeforeThePortOpens) {
    zapiszPlikPortu("\"1\"\r\n");
    jestDrukarka = false;
    int otwarcPrzyKomunikacie = -1;
    dialogi.naKomunikat = [&](const QString& tekst) {
        if (tekst.startsWith(QStringLiteral("Program wymaga drukarki.")))
            otwarcPrzyKomunikacie = port ? port->liczbaOtwarc : 0;
    };
    auto a = uruchom();
    EXPECT_EQ(otwarcPrzyKomunikacie, 0);
    EXPECT_EQ(port->liczbaOtwarc, 1);
    // One message box: the program's sentence, then a line that the report still goes to a PDF
    // file, and from where.
    EXPECT_EQ(dialogi.komunikaty,
              (QStringList{QStringLiteral("Program wymaga drukarki.\r\n") +
                           KomunikatRaportuBezDrukarki}));
    EXPECT_TRUE(KomunikatRaportuBezDrukarki.contains(QStringLiteral("PDF")));
    EXPECT_TRUE(KomunikatRaportuBezDrukarki.contains(
        QString(a->kwr()->MenuRaportPdf->text()).remove(QLatin1Char('&'))));
    EXPECT_TRUE(KomunikatRaportuBezDrukarki.contains(
        QString(a->kwr()->MenuNarzedzia->title()).remove(QLatin1Char('&'))));
}

TEST_F(StartTest, SilentCentralGivesBrakUrzadzeniaAfterTenPolls) {
    zapiszPlikPortu("\"1\"\r\n");
    centrala = Centrala::Milczy;
    int pytanPrzyKomunikacie = -1;
    dialogi.naKomunikat = [&](const QString&) { pytanPrzyKomunikacie = ramek(RozkazPytanie); };
    auto a = uruchom();
    // Ten attempts of the opening, the message, then the first poll's three tries.
    EXPECT_EQ(pytanPrzyKomunikacie, 10);
    EXPECT_EQ(ramek(RozkazPytanie), 13);
    EXPECT_EQ(dialogi.komunikaty, QStringList{KomunikatBrakuUrzadzeniaZPokazem});
    EXPECT_TRUE(a->silnik()->stan().brakPolaczenia);
    EXPECT_TRUE(a->silnik()->stan().czasMinal);
    EXPECT_EQ(a->silnik()->stan().linia, StanLinii::Milczy);
    EXPECT_EQ(a->fKonfiguracja()->LTyt->text(), QStringLiteral("Brak łączności z centralą"));
    // About thirteen seconds on the line, none of them real.
    EXPECT_GE(zegar.teraz(), 13000);
    EXPECT_LT(zegar.teraz(), 14000);
    EXPECT_TRUE(a->fKonfiguracja()->isVisible());
    EXPECT_FALSE(a->kwrNazwy()->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->fStart() == nullptr || !a->fStart()->isVisible());
}

TEST_F(StartTest, PortThatCannotBeOpenedIsNotReported) {
    zapiszPlikPortu("\"7\"\r\n");
    portDaSieOtworzyc = false;
    auto a = uruchom();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(a->silnik()->stan().brakPolaczenia);
    EXPECT_EQ(a->silnik()->stan().linia, StanLinii::BrakLinii);
    EXPECT_TRUE(a->silnik()->stan().urzadzenie.isEmpty());
    QByteArray odebrane("?");
    naLaczu(*a, [&](Lacze& l) { odebrane = l.S.Odebrane; });
    EXPECT_TRUE(odebrane.isEmpty());
    EXPECT_EQ(zegar.teraz(), 0); // the attempts failed at once
    EXPECT_TRUE(a->fKonfiguracja()->isVisible());
}

// A port that does not open: start-up adds the cause, when it is known, after its own messages;
// a silent central (the port opened) gets only its own.
TEST_F(StartTest, TheCauseOfAPortThatDoesNotOpenIsToldWhenKnown) {
    struct Przypadek {
        const char* opis;
        bool otwiera;
        Centrala centrala;
        std::optional<QString> przyczyna;
        QStringList komunikaty;
    };
    const QString brakDostepu = QStringLiteral("Brak dostępu do portu /dev/ttyS6: ...");
    const Przypadek przypadki[] = {
        {"known cause", false, Centrala::Odpowiada, brakDostepu, {brakDostepu}},
        {"cause not known", false, Centrala::Odpowiada, std::nullopt, {}},
        {"silent central",
         true,
         Centrala::Milczy,
         brakDostepu,
         {KomunikatBrakuUrzadzeniaZPokazem}},
        {"central answers", true, Centrala::Odpowiada, brakDostepu, {}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        zapiszPlikPortu("\"7\"\r\n");
        portDaSieOtworzyc = p.otwiera;
        centrala = p.centrala;
        dialogi = DialogiTestowe();
        QStringList pytane;
        Srodowisko s = srodowisko();
        s.przyczynaBrakuPortu = [&](const QString& urzadzenie) {
            pytane << urzadzenie;
            return p.przyczyna;
        };
        Aplikacja aplikacja(s);
        aplikacja.Main();
        ASSERT_TRUE(CzekajNaSilnik(*aplikacja.silnik()));
        EXPECT_EQ(dialogi.komunikaty, p.komunikaty);
        EXPECT_EQ(pytane, p.otwiera ? QStringList() : QStringList{QStringLiteral("/dev/ttyS6")});
    }
}

TEST_F(StartTest, CentralInDownloadModeIsReported) {
    zapiszPlikPortu("\"1\"\r\n");
    centrala = Centrala::WTrybiePobierania;
    auto a = uruchom();
    EXPECT_EQ(dialogi.komunikaty, QStringList{QStringLiteral("Centrala jest w opcji Downloadingu")});
    // The line works: a names run later need not open it anew.
    EXPECT_FALSE(a->silnik()->stan().brakPolaczenia);
    EXPECT_TRUE(a->silnik()->stan().numerCentrali.isEmpty());
    EXPECT_EQ(a->silnik()->stan().linia, StanLinii::Gotowa);
}

// Every question of start-up belongs to the splash while the splash is up, so the window manager
// keeps it in front of the splash; once the splash is gone the main window owns the dialogs.
TEST_F(StartTest, StartupDialogsBelongToTheSplashWhileItIsUp) {
    struct Przypadek {
        const char* opis;
        bool drukarka;
        QByteArray plikPortu; // empty: none, the user is asked
        Centrala centrala;
        QStringList dialogi;
    };
    const Przypadek przypadki[] = {
        {"printer, port prompt, download mode",
         false,
         {},
         Centrala::WTrybiePobierania,
         {KomunikatBrakuDrukarki, QStringLiteral("Proszę podać numer portu."),
          QStringLiteral("Centrala jest w opcji Downloadingu")}},
        {"silent central",
         true,
         "\"1\"\r\n",
         Centrala::Milczy,
         {KomunikatBrakuUrzadzeniaZPokazem}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QFile::remove(katalog.path() + QStringLiteral("/konfiguracja/PortCOM.cfg"));
        if (!p.plikPortu.isEmpty())
            zapiszPlikPortu(p.plikPortu);
        jestDrukarka = p.drukarka;
        centrala = p.centrala;
        dialogi = DialogiTestowe();
        dialogi.odpowiedzi.enqueue(QStringLiteral("1"));
        auto aplikacja = std::make_unique<Aplikacja>(srodowisko());
        QStringList zlozone, przedSplashem;
        const auto sprawdz = [&](const QString& tekst) {
            zlozone << tekst;
            FStart* splash = aplikacja->fStart();
            if (splash && splash->isVisible() && wlascicielDialogow == splash)
                przedSplashem << tekst;
        };
        dialogi.naKomunikat = sprawdz;
        dialogi.naPytanie = sprawdz;
        aplikacja->Main();
        ASSERT_TRUE(CzekajNaSilnik(*aplikacja->silnik()));
        EXPECT_EQ(zlozone, p.dialogi);
        EXPECT_EQ(przedSplashem, p.dialogi) << "a dialog of start-up did not belong to the splash";
        EXPECT_EQ(wlascicielDialogow, aplikacja->kwr());
    }
}

// A dialog whose owner stays on top of everything (the splash) is the owner's transient and
// stays on top too: no window manager may put it under the splash.
TEST_F(StartTest, DialogsOfTheSplashComeInFrontOfIt) {
    FStart splash(katalog.path());
    splash.show();
    DialogiQt dialogi(&splash);
    struct Widziany {
        bool jest = false, przedWlascicielem = false, naWierzchu = false;
    };
    const auto zamknijGdySieOtworzy = [&splash](Widziany& w) {
        QTimer::singleShot(0, [&w, &splash] {
            QWidget* okno = QApplication::activeModalWidget();
            w.jest = okno != nullptr;
            if (!okno)
                return;
            w.przedWlascicielem = okno->windowHandle() &&
                                  okno->windowHandle()->transientParent() == splash.windowHandle();
            w.naWierzchu = okno->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (auto* d = qobject_cast<QDialog*>(okno))
                d->accept();
        });
    };
    Widziany komunikat, pytanie;
    zamknijGdySieOtworzy(komunikat);
    dialogi.Komunikat(QStringLiteral("Program wymaga drukarki."));
    zamknijGdySieOtworzy(pytanie);
    QString odpowiedz;
    EXPECT_TRUE(dialogi.PodajTekst(QStringLiteral("Proszę podać numer portu."),
                                   QStringLiteral("Numer portu szeregowego"), QStringLiteral("2"),
                                   odpowiedz));
    EXPECT_EQ(odpowiedz, QStringLiteral("2"));
    for (const Widziany* w : {&komunikat, &pytanie}) {
        EXPECT_TRUE(w->jest);
        EXPECT_TRUE(w->przedWlascicielem);
        EXPECT_TRUE(w->naWierzchu);
    }
    // The main window's dialogs do not stay on top of everything.
    QWidget glowne;
    glowne.show();
    dialogi.ustawRodzica(&glowne);
    Widziany zwykly;
    zamknijGdySieOtworzy(zwykly);
    dialogi.Komunikat(QStringLiteral("Brak urządzenia"));
    EXPECT_TRUE(zwykly.jest);
    EXPECT_FALSE(zwykly.naWierzchu);
}

TEST_F(StartTest, StartSoundAndSplashComeFirst) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    ASSERT_EQ(dzwieki.size(), 1);
    EXPECT_EQ(dzwieki[0], katalog.path() + QStringLiteral("/muzyka/start.wav"));
    EXPECT_EQ(zdarzeniaDotad().value(0), QStringLiteral("drukarka"));
    EXPECT_EQ(a->StartTekstu, QString(QChar(2)));
    EXPECT_EQ(a->KoniecTekstu, QString(QChar(3)));
    int licznikPostepu = 0;
    bool nastawZegar = true;
    naLaczu(*a, [&](Lacze& l) {
        licznikPostepu = l.S.LicznikPostepu;
        nastawZegar = l.S.NastawZegar;
    });
    EXPECT_EQ(licznikPostepu, 1);
    // The first poll found the central out of download mode and set its clock, once.
    EXPECT_FALSE(nastawZegar);
    EXPECT_EQ(ramek(RozkazZegar), 1);
    EXPECT_EQ(a->fKonfiguracja()->LTyt->text(),
              QStringLiteral("Centrala nr 0127 nie jest w opcji Downloadingu"));
    EXPECT_EQ(a->model.PlikNazw, katalog.path() + QStringLiteral("/konfiguracja/diz-256.naz"));
}

TEST_F(StartTest, DefaultSettingsAndNamesFilesAreLoaded) {
    zapiszPlikPortu("\"1\"\r\n");
    const QString dane = QStringLiteral(DIZ_KATALOG_TESTOW) +
                         QStringLiteral("/../konfiguracja/");
    for (const char* plik : {"diz-256.kwr", "diz-256.naz"})
        ASSERT_TRUE(QFile::copy(dane + QLatin1String(plik),
                                katalog.path() + QStringLiteral("/konfiguracja/") + QLatin1String(plik)));
    auto a = uruchom();
    EXPECT_EQ(a->model.liczbaStref(), 16);
    EXPECT_EQ(a->model.Grupy[1].NazwaGrupy.trimmed(), QStringLiteral("Grupa 1"));
    EXPECT_EQ(a->model.NumeryZastepcze[11], 10);
    EXPECT_EQ(a->model.ZnacznikiZmian.size(), 2316);
}

TEST_F(StartTest, MissingSettingsAndNamesFilesLeaveAnEmptyModel) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    EXPECT_EQ(a->model.liczbaStref(), 0);
    EXPECT_TRUE(a->model.Grupy[1].NazwaGrupy.trimmed().isEmpty());
    EXPECT_TRUE(a->fKonfiguracja()->isVisible());
}

TEST_F(StartTest, MainWindowHasItsCaptionColourAndMenu) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    KWR* kwr = a->kwr();
    EXPECT_EQ(kwr->windowTitle(), QStringLiteral("Brak operatora"));
    EXPECT_TRUE(kwr->isMaximized());
    EXPECT_EQ(kwr->obszar()->background().color(), QColor(0, 128, 128));
    QStringList menu;
    for (QAction* akcja : kwr->menuBar()->actions())
        menu << akcja->text();
    // The three commands of the central's configurator, then the tools added to them, then the
    // register of sites.
    EXPECT_EQ(menu,
              (QStringList{QStringLiteral("Konfigu&racja"), QStringLiteral("Naz&wy "),
                           QStringLiteral("Koni&ec Programu"), QStringLiteral("N&arzędzia"),
                           QStringLiteral("O&biekty")}));
    // Child windows at their designed size (twips / 15); the editor, on a screen of 600 lines or
    // more, centred 500 twips from the top and 10300 twips wide (or wider where its content needs).
    const QSize ekran = QGuiApplication::primaryScreen()->size();
    ASSERT_GE(ekran.height(), 600);
    const QRect miejsce = TwProstokat((ekran.width() * 15 - 10300) / 2, 500, 10300, 7250);
    EXPECT_EQ(a->fKonfiguracja()->pos(), miejsce.topLeft());
    EXPECT_GE(a->fKonfiguracja()->width(), miejsce.width());
    EXPECT_EQ(a->kwrNazwy()->size(), QSize(667, 533));
    EXPECT_EQ(a->kwrNazwy()->windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(a->kwrNazwy()->tlo()->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(a->fKonfiguracja()->tlo()->palette().color(QPalette::Window),
              QColor(0xE0, 0xE0, 0xE0));
    EXPECT_FALSE(a->fKonfiguracja()->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(a->fKonfiguracja()->ComWysKonfig->isEnabled());
}

TEST_F(StartTest, MenuSwitchesBetweenTheEditorAndTheNamesWindow) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    a->fKonfiguracja()->LTyt->setText(QStringLiteral("stan edytora"));
    a->kwr()->MenuNazwy->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->kwrNazwy()->isVisible());
    EXPECT_FALSE(a->fKonfiguracja()->isVisible());
    a->kwr()->MenuKonfiguracja->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->fKonfiguracja()->isVisible());
    EXPECT_EQ(a->kwr()->obszar()->activeSubWindow(), a->fKonfiguracja());
    EXPECT_EQ(a->fKonfiguracja()->LTyt->text(), QStringLiteral("stan edytora"));
}

TEST_F(StartTest, EndingClosesThePortByMenuOrByClosingTheWindow) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    ASSERT_TRUE(portOtwarty);
    ASSERT_FALSE(a->silnik()->stan().urzadzenie.isEmpty());
    a->kwr()->MenuKoniec->trigger();
    // The engine has stopped and closed the port before the process ends.
    EXPECT_EQ(zakonczenia, 1);
    EXPECT_EQ(portOtwartyPrzyKoncu, QList<bool>{false});
    a->kwr()->close();
    EXPECT_EQ(zakonczenia, 2);
    EXPECT_TRUE(a->kwr()->isVisible()); // the process ends; the window never closes by itself
}

TEST_F(StartTest, EditorCloseButtonHidesIt) {
    zapiszPlikPortu("\"1\"\r\n");
    auto a = uruchom();
    QTest::mouseClick(a->fKonfiguracja()->ComZamknij, Qt::LeftButton);
    EXPECT_FALSE(a->fKonfiguracja()->isVisible());
    a->kwr()->MenuKonfiguracja->trigger();
    EXPECT_TRUE(a->fKonfiguracja()->isVisible());
}

} // namespace

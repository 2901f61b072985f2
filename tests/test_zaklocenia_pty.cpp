// Faults on the line, in the whole configurator over pseudo-terminals: the cable pulled during
// start-up, a poll and every transfer, and answers with garbage before them, surplus bytes after
// them, late, or in single bytes. Whatever happens the configurator goes on, the model changes
// only where the transfer itself writes it, the buttons and the poll timer come back, the status
// line, the caption or a message says what happened, and the next action works once the line is
// back (a new pseudo-terminal under the same port number, as a cable plugged in again).
//
// The link's clock runs fast here, so a one-second time-out costs a fraction of a real second,
// and the waits still sleep in nested event loops woken by the line. Only the read-back waits
// for a time-out when all goes well (the silence that ends the dump); elsewhere the clock is
// kept only twice as fast, so a busy machine does not make a prompt answer look late.
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PoleLiczbowe.h"
#include "link/PortQt.h"
#include "link/Urzadzenia.h"
#include "model/Teksty.h"
#include "names/KwrNazwy.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "terminal/OpcjeTerminala.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/Emulator.h"
#include "wspolne/ModelUzytkownika.h"
#include "wspolne/EmulatorTerminala.h"
#include "wspolne/Zrzut.h"

#include "journal/Dziennik.h"
#include "shell/KWR.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Texts in the failure messages as text, not as arrays of UTF-16 units.
void PrintTo(const QString& tekst, std::ostream* os) {
    *os << '"' << tekst.toStdString() << '"';
}

namespace {

constexpr int PortCentrali = 7;
constexpr int PortTerminala = 1; // COM1 of the terminal options

// A late answer, in real milliseconds: well inside the link's one-second time-out and the
// terminal's half second, even on the faster clock of the read-back.
constexpr int PoznoMs = 50;

const QString BrakLacznosci = QStringLiteral("Brak łączności z centralą");
const QString KoniecNadawania = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
const QString PortNieDziala = QStringLiteral("Nadawanie przerwane - port szeregowy nie działa.");
// The message box after a download or a read-back that failed, for the status line it ended on.
QString nadawanieNieudane(const QString& stan) {
    return QStringLiteral("Nadawanie konfiguracji nie powiodło się: ") + stan +
           QStringLiteral(".\r\n\r\nCentrala przyjęła tylko część konfiguracji i może teraz mieć "
                          "ustawienia częściowo nowe, częściowo stare. Nadaj konfigurację "
                          "ponownie.");
}
QString odczytNieudany(const QString& stan) {
    return QStringLiteral("Odczyt konfiguracji nie powiódł się: ") + stan +
           QStringLiteral("\r\n\r\nKonfiguracja w edytorze nie została zmieniona. Centrala "
                          "zachowuje swoją konfigurację; odczyt niczego w niej nie zmienia.");
}
// What a names run that did not get everything across adds to its message.
const QString NadajNazwyPonownie = QStringLiteral(
    "\n\nCentrala może mieć teraz tylko część nowych nazw i numerów zastępczych: nadaj nazwy "
    "ponownie.");

// The system clock, run fast.
class ZegarPrzyspieszony : public Zegar {
public:
    ZegarPrzyspieszony() { czas_.start(); }
    // Set while no deadline is pending: a change makes the clock jump.
    int Przyspieszenie = 2;
    qint64 teraz() const override { return czas_.nsecsElapsed() * Przyspieszenie / 1'000'000; }
    QDateTime czasLokalny() const override { return QDateTime::currentDateTime(); }
    void uspij(qint64 termin, PortSzeregowy* port) override {
        CzekajWPetli((termin - teraz() + Przyspieszenie - 1) / Przyspieszenie, port);
    }

private:
    QElapsedTimer czas_;
};

// What the central holds and sends back for "&Odczyt".
Konfiguracja modelCentrali() {
    Konfiguracja k;
    k.ParametryOgolne[8] = 20;
    k.ParametryOgolne[1] = 99;
    for (int i = 1; i <= LiczbaModulow; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    k.ModulyWykonawcze[1] = 6;
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Centrala %1").arg(g), 16);
    return k;
}

// The model as lines of text, so that two models compare line by line.
QStringList obrazModelu(const Konfiguracja& k) {
    QStringList w;
    const auto bajty = [](const auto& tablica) {
        QStringList t;
        for (const auto b : tablica)
            t << QString::number(b);
        return t.join(QLatin1Char(' '));
    };
    w << QStringLiteral("ogolne ") + bajty(k.ParametryOgolne)
      << QStringLiteral("wyjscia ") + bajty(k.DefinicjeWyjsc)
      << QStringLiteral("alarmowe ") + bajty(k.ModulyAlarmowe)
      << QStringLiteral("wykonawcze ") + bajty(k.ModulyWykonawcze)
      << QStringLiteral("zastepcze ") + bajty(k.NumeryZastepcze);
    for (int z = 1; z <= LiczbaStref; ++z) {
        const RekordStrefy& s = k.Strefy[z];
        const RekordNazwStrefy& n = k.NazwyStref[z];
        QString linie;
        for (int l = 1; l <= LinieStrefy; ++l)
            linie += n.NazwyLinii[l] + QString::number(n.ZmianaLinii[l]);
        w << QStringLiteral("strefa %1: %2 %3 %4 [%5] %6 %7 %8")
                 .arg(z)
                 .arg(s.DefinicjaLinii)
                 .arg(s.ModulAlarmowy)
                 .arg(s.ModulWykonawczy)
                 .arg(bajty(k.GrupyStref[z].WGrupie), n.NazwaStrefy)
                 .arg(n.ZmianaStrefy)
                 .arg(linie);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        w << QStringLiteral("grupa %1: %2 %3 %4")
                 .arg(g)
                 .arg(k.Grupy[g].GrupaUzywana)
                 .arg(k.Grupy[g].ZmianaGrupy)
                 .arg(k.Grupy[g].NazwaGrupy);
    for (int t = 1; t <= LiczbaAlarmow; ++t)
        w << QStringLiteral("alarm %1: %2 %3")
                 .arg(t)
                 .arg(k.NazwyAlarmow[t].ZmianaAlarmu)
                 .arg(k.NazwyAlarmow[t].NazwaAlarmu);
    return w;
}

// The first line in which two models differ; empty when they are the same.
std::string roznica(const Konfiguracja& jest, const Konfiguracja& ma) {
    const QStringList a = obrazModelu(jest), b = obrazModelu(ma);
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return (QStringLiteral("is  ") + a[i] + QStringLiteral("\nnot ") + b[i]).toStdString();
    return {};
}

// The text as the pattern says; <N> in the pattern stands for any decimal number (how much of
// a dump got through before the line went dead depends on how busy the machine was).
bool pasuje(const QString& tekst, const QString& wzor) {
    QStringList czesci = wzor.split(QStringLiteral("<N>"));
    for (QString& c : czesci)
        c = QRegularExpression::escape(c);
    const QString wyrazenie = czesci.join(QStringLiteral("\\d+"));
    return QRegularExpression(QRegularExpression::anchoredPattern(wyrazenie))
        .match(tekst)
        .hasMatch();
}

// The transfers' change flags cleared as the central or the terminal took the names.
void bezZmianGrupIAlarmow(Konfiguracja& k) {
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].ZmianaGrupy = false;
    for (int t = 3; t <= LiczbaAlarmow; ++t)
        k.NazwyAlarmow[t].ZmianaAlarmu = false;
}
void bezZmianStref(Konfiguracja& k, int doRekordu) {
    for (int z = 1; z <= doRekordu; ++z)
        k.NazwyStref[z].ZmianaStrefy = false;
}

enum class Akcja { Pytanie, Nadaj, Odczyt, NazwyDoCentrali, NazwyDoTerminala };

class ZakloceniaPty : public ::testing::Test {
public: // the cases' tables reach the fixture through their functions
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
        QFile plik(SciezkaPlikuPortu(katalog.path()));
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        plik.write("\"7\"\r\n");
        plik.close();
        nowaCentrala();
        nowyTerminal();
        ASSERT_TRUE(centrala->dziala());
        ASSERT_TRUE(terminal->dziala());
    }

    // A central on a fresh pseudo-terminal under port 7. It is out of its download mode until it
    // has been identified and in it from then on, so that the opening identifies it and the
    // transfers after it find it ready.
    void nowaCentrala() {
        centrala = std::make_unique<EmulatorCentrali>();
        centrala->zrzut = ZrzutZModelu(modelCentrali());
        QObject::connect(centrala.get(), &EmulatorCentrali::ramkaOdebrana,
                         [c = centrala.get()](const QByteArray& r) {
                             if (quint8(r[1]) == 36)
                                 c->trybPobierania = true;
                         });
        mapuj();
    }
    void nowyTerminal() {
        terminal = std::make_unique<EmulatorTerminala>();
        mapuj();
    }
    void mapuj() {
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
        for (const auto& [numer, urzadzenie] :
             {std::pair{PortCentrali, centrala ? centrala->sciezkaUrzadzenia() : QString()},
              std::pair{PortTerminala, terminal ? terminal->sciezkaUrzadzenia() : QString()}})
            if (!urzadzenie.isEmpty())
                mapa.write(QByteArray::number(numer) + ",\"" + urzadzenie.toLocal8Bit() + "\"\r\n");
    }

    // Start-up, then the user's configuration in the model and on the screen.
    void uruchom() {
        Srodowisko s;
        s.KatalogProgramu = katalog.path();
        s.dialogi = &dialogi;
        s.zegar = &zegar;
        s.nowyPort = [] { return std::make_unique<PortQt>(); };
        s.przygotujDrukarke = [] { return true; };
        s.grajDzwiek = [](const QString&) {};
        s.zakonczProces = [this] { ++zakonczenia; };
        s.urzadzenieIstnieje = [](const QString& u) { return QFileInfo::exists(u); };
        aplikacja.reset();
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        // Only the test's own ticks poll or look for a lost device: no real second may bring a
        // poll or a reconnection into a transfer.
        czasPytania().setInterval(3600 * 1000);
        aplikacja->sterowanie()->czasWznowienia().setInterval(3600 * 1000);
        aplikacja->model = ModelUzytkownika(true);
        aplikacja->PokazModel();
        przed = aplikacja->model;
    }
    // Start-up with the central answering, then a poll that finds it in download mode.
    void uruchomGotowa() {
        uruchom();
        ASSERT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));
        tyknij();
        ASSERT_EQ(przyciski(), QStringLiteral("ONFPDI"));
        dialogi.komunikaty.clear();
    }

    Lacze& lacze() const { return *aplikacja->lacze(); }
    FKonfiguracja* edytor() const { return aplikacja->fKonfiguracja(); }
    KwrNazwy* okno() const { return aplikacja->kwrNazwy(); }
    QTimer& czasPytania() const { return aplikacja->portyZegary()->CzasPytania; }
    QString stan() const { return edytor()->LTyt->text(); }

    // One tick of the poll timer, which must be running.
    void tyknij() {
        ASSERT_TRUE(czasPytania().isActive());
        QMetaObject::invokeMethod(&czasPytania(), "timeout", Qt::DirectConnection);
    }
    // One tick of the timer that looks for a lost port's device.
    void szukajUrzadzenia() {
        QTimer& t = aplikacja->sterowanie()->czasWznowienia();
        ASSERT_TRUE(t.isActive());
        QMetaObject::invokeMethod(&t, "timeout", Qt::DirectConnection);
    }

    // The editor's buttons, a letter each while enabled: &Odczyt, &Nadaj, Ustawienia &Fabryczne,
    // Za&pisz, Wy&druk, Ustawienia &Inne.
    QString przyciski() const {
        const FKonfiguracja* e = edytor();
        QString w;
        const std::pair<QPushButton*, char> lista[] = {
            {e->ComOdczKonfig, 'O'}, {e->ComWysKonfig, 'N'}, {e->ComUstFabryczne, 'F'},
            {e->ZapisUstawien, 'P'}, {e->ComWydruk, 'D'},    {e->ComUstInne, 'I'}};
        for (const auto& [p, litera] : lista)
            w += p->isEnabled() ? QLatin1Char(litera) : QLatin1Char('-');
        return w;
    }
    bool bialy(QPushButton* p) const { return p->palette().color(QPalette::Button) == Qt::white; }

    void wykonaj(Akcja akcja) {
        switch (akcja) {
        case Akcja::Pytanie:
            aplikacja->sterowanie()->Pytaj();
            break;
        case Akcja::Nadaj:
            ASSERT_TRUE(edytor()->ComWysKonfig->isEnabled());
            edytor()->ComWysKonfig->click();
            break;
        case Akcja::Odczyt:
            ASSERT_TRUE(edytor()->ComOdczKonfig->isEnabled());
            edytor()->ComOdczKonfig->click();
            break;
        case Akcja::NazwyDoCentrali:
            okno()->NadajStrefy->click();
            break;
        case Akcja::NazwyDoTerminala: {
            // Every zone name, then the group names, at 9600 on COM1.
            PanelOpcjiTerminala* p = okno()->OpcjeTerminala;
            p->CoWyslac[1]->setChecked(true);
            p->CoWyslac[3]->setChecked(true);
            p->Wszystko->setChecked(true);
            p->StartNadawania->click();
            break;
        }
        }
    }

    // The line is back: a names run to the central opens and identifies it anew and goes
    // through, and the next poll finds the central ready.
    void liniaWrocila() {
        nowaCentrala();
        dialogi.komunikaty.clear();
        wykonaj(Akcja::NazwyDoCentrali);
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        EXPECT_FALSE(lacze().S.BrakPolaczenia);
        EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));
        // The poll and the identification, the poll of the run, 291 frames of names and numbers.
        EXPECT_EQ(centrala->ramki.size(), 3 + 291);
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
        EXPECT_TRUE(bialy(okno()->NadajStrefy));
        ASSERT_TRUE(czasPytania().isActive());
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
    }

    QTemporaryDir katalog;
    ZegarPrzyspieszony zegar;
    DialogiTestowe dialogi;
    std::unique_ptr<EmulatorCentrali> centrala;
    std::unique_ptr<EmulatorTerminala> terminal;
    std::unique_ptr<Aplikacja> aplikacja; // goes before the emulators and the clock
    Konfiguracja przed;
    int zakonczenia = 0;
};

// ---- The cable pulled ------------------------------------------------------------------------

TEST_F(ZakloceniaPty, CablePulledDuringStartUpAsTable) {
    struct Przypadek {
        const char* opis;
        int przyRamce, poBajtach; // frame 0 is the first poll, 1 the identification
        QStringList komunikaty;
    };
    const QList<Przypadek> przypadki = {
        {"at the first poll", 0, -1, {}},
        {"half-way through the answer to the poll", -1, 2, {}},
        {"at the identification", 1, -1, {QStringLiteral("Brak urządzenia")}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        centrala->zerwijPrzyRamce = p.przyRamce;
        centrala->zerwijPoBajtach = p.poBajtach;
        dialogi = DialogiTestowe();
        QElapsedTimer czas;
        czas.start();
        uruchom();
        // The line's end is noticed at once, not after ten silent attempts (five real seconds).
        EXPECT_LT(czas.elapsed(), 3000);
        EXPECT_EQ(zakonczenia, 0);
        EXPECT_TRUE(edytor()->isVisible());
        EXPECT_EQ(dialogi.komunikaty, p.komunikaty);
        EXPECT_EQ(stan(), BrakLacznosci);
        EXPECT_TRUE(lacze().S.BrakPolaczenia);
        EXPECT_FALSE(czasPytania().isActive());
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
        liniaWrocila();
        // The run that brought the line back sent every name.
        Konfiguracja oczekiwany = przed;
        bezZmianGrupIAlarmow(oczekiwany);
        bezZmianStref(oczekiwany, 254);
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
    }
}

TEST_F(ZakloceniaPty, CablePulledDuringAPollOrATransferAsTable) {
    // Frames count from the action's first: the names run polls first, then 16 group names,
    // 5 alarm-type names, 254 zone names and 16 frames of substitute numbers. With neither a
    // frame nor a byte count the cable is pulled while the line is idle, before the action.
    struct Przypadek {
        const char* opis;
        Akcja akcja;
        int przyRamce, poBajtach;
        QString stan;   // the status line afterwards (<N>: any number); null: not looked at
        QString podpis; // the names window's caption afterwards; null: not looked at
        QStringList komunikaty;
        QString przyciski;
        bool czasPytania;                          // the timer runs again at once
        std::function<void(Konfiguracja&)> zmiana; // what the transfer wrote into the model
    };
    const QString koniecNazw = QStringLiteral("Nadawanie zostało zakończone");
    const QList<Przypadek> przypadki = {
        {"between two polls",
         Akcja::Pytanie,
         -1,
         -1,
         BrakLacznosci,
         {},
         {},
         "ONFPDI",
         false,
         nullptr},
        {"a poll, at its frame",
         Akcja::Pytanie,
         0,
         -1,
         BrakLacznosci,
         {},
         {},
         "ONFPDI",
         false,
         nullptr},
        {"a poll, after half its answer",
         Akcja::Pytanie,
         -1,
         2,
         BrakLacznosci,
         {},
         {},
         "ONFPDI",
         false,
         nullptr},
        {"the download, at the tenth frame",
         Akcja::Nadaj,
         10,
         -1,
         QStringLiteral("Błąd w nadawaniu definicji linii - port szeregowy nie działa"),
         {},
         {nadawanieNieudane(
             QStringLiteral("Błąd w nadawaniu definicji linii - port szeregowy nie działa"))},
         "ONFPDI",
         true,
         nullptr},
        {"the read-back, after 3000 bytes of the dump",
         Akcja::Odczyt,
         -1,
         3000,
         QStringLiteral("Błąd w odczycie.(6765 lub 6905)<N> - port szeregowy nie działa"),
         {},
         {odczytNieudany(
             QStringLiteral("Błąd w odczycie.(6765 lub 6905)<N> - port szeregowy nie działa"))},
         "--FPDI",
         true,
         nullptr},
        {"the names run, at a group name",
         Akcja::NazwyDoCentrali,
         1 + 4,
         -1,
         {},
         koniecNazw,
         {QStringLiteral("Centrala nie potwierdziła 1 nazwy.\n") + PortNieDziala +
          NadajNazwyPonownie},
         "ONFPDI",
         true,
         [](Konfiguracja& k) {
             for (int g = 1; g <= 4; ++g)
                 k.Grupy[g].ZmianaGrupy = false;
         }},
        {"the names run, at a zone name",
         Akcja::NazwyDoCentrali,
         1 + 21 + 30,
         -1,
         {},
         koniecNazw,
         {QStringLiteral("Centrala nie potwierdziła 1 nazwy.\n") + PortNieDziala +
          NadajNazwyPonownie},
         "ONFPDI",
         true,
         [](Konfiguracja& k) {
             bezZmianGrupIAlarmow(k);
             bezZmianStref(k, 30);
         }},
        {"the names run, at the substitute numbers",
         Akcja::NazwyDoCentrali,
         1 + 275 + 3,
         -1,
         {},
         koniecNazw,
         {QStringLiteral("Centrala nie potwierdziła 1 ramki numerów zastępczych.\n") +
          PortNieDziala + NadajNazwyPonownie},
         "ONFPDI",
         true,
         [](Konfiguracja& k) {
             bezZmianGrupIAlarmow(k);
             bezZmianStref(k, 254);
         }},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        uruchomGotowa();
        const int ramek = int(centrala->ramki.size());
        if (p.przyRamce >= 0)
            centrala->zerwijPrzyRamce = ramek + p.przyRamce;
        centrala->zerwijPoBajtach = p.poBajtach;
        if (p.przyRamce < 0 && p.poBajtach < 0) {
            centrala->zerwijPolaczenie();
            QTest::qWait(20);
        }
        QElapsedTimer czas;
        czas.start();
        wykonaj(p.akcja);
        EXPECT_LT(czas.elapsed(), 3000);
        EXPECT_FALSE(centrala->dziala());
        EXPECT_EQ(zakonczenia, 0);
        if (!p.stan.isNull()) {
            EXPECT_TRUE(pasuje(stan(), p.stan)) << stan().toStdString();
        }
        if (!p.podpis.isNull()) {
            EXPECT_EQ(okno()->windowTitle(), p.podpis);
        }
        ASSERT_EQ(dialogi.komunikaty.size(), p.komunikaty.size())
            << dialogi.komunikaty.join('|').toStdString();
        for (int i = 0; i < p.komunikaty.size(); ++i)
            EXPECT_TRUE(pasuje(dialogi.komunikaty[i], p.komunikaty[i]))
                << dialogi.komunikaty[i].toStdString();
        EXPECT_EQ(przyciski(), p.przyciski);
        EXPECT_EQ(czasPytania().isActive(), p.czasPytania);
        EXPECT_TRUE(bialy(okno()->NadajStrefy));
        EXPECT_EQ(lacze().S.TrybNadawania, TrybBezczynny);
        Konfiguracja oczekiwany = przed;
        if (p.zmiana)
            p.zmiana(oczekiwany);
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        // The poll that follows finds the line gone and says so.
        if (czasPytania().isActive()) {
            tyknij();
            EXPECT_EQ(stan(), BrakLacznosci);
        }
        EXPECT_TRUE(lacze().S.BrakPolaczenia);
        // "&Nadaj", left enabled by the last answer, names the dead line and gives all back.
        if (edytor()->ComWysKonfig->isEnabled()) {
            wykonaj(Akcja::Nadaj);
            EXPECT_EQ(stan(), QStringLiteral("Błąd w nadawaniu parametrów ogólnych - port "
                                             "szeregowy nie działa"));
            EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
            EXPECT_TRUE(czasPytania().isActive());
        }
        liniaWrocila();
    }
}

TEST_F(ZakloceniaPty, TerminalCablePulledDuringTheZoneNames) {
    uruchomGotowa();
    terminal->zerwijPrzyRamce = 40;
    const int ramekCentrali = int(centrala->ramki.size());
    wykonaj(Akcja::NazwyDoTerminala);
    EXPECT_FALSE(terminal->dziala());
    EXPECT_EQ(terminal->ramki.size(), 41);
    EXPECT_EQ(dialogi.komunikaty, QStringList{PortNieDziala});
    EXPECT_TRUE(bialy(okno()->NadajDoTerminala));
    // Zones 0..39 were taken; zone 40's name and the groups' stay to be sent.
    Konfiguracja oczekiwany = przed;
    bezZmianStref(oczekiwany, 40);
    EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
    // The central's line is back and the central, which lost nothing, is not opened anew.
    EXPECT_TRUE(czasPytania().isActive());
    EXPECT_FALSE(lacze().S.BrakPolaczenia);
    EXPECT_EQ(centrala->ramki.size(), ramekCentrali);
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));

    // The terminal is plugged in again: the names it did not take go out.
    nowyTerminal();
    dialogi.komunikaty.clear();
    okno()->OpcjeTerminala->Zmiany->setChecked(true);
    okno()->OpcjeTerminala->StartNadawania->click();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(terminal->ramki.size(), 252 - 40 + 16);
    bezZmianStref(oczekiwany, 252);
    for (int g = 1; g <= LiczbaGrup; ++g)
        oczekiwany.Grupy[g].ZmianaGrupy = false;
    EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
    EXPECT_TRUE(czasPytania().isActive());
    // And the names run to the central works as before.
    dialogi.komunikaty.clear();
    wykonaj(Akcja::NazwyDoCentrali);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
}

// ---- Answers that are not as they should be --------------------------------------------------

// What the far end does to its answers.
struct Zaklocenie {
    const char* opis;
    QByteArray smieci, nadmiar;
    int opoznienieMs = 0, poJednymBajcieMs = -1;
    // Which frames of the transfer (counted from its first) get the fault; all when not set.
    std::function<bool(int)> ktore;
};

void zaklocaj(EmulatorCentrali& c, const Zaklocenie& z, int pierwsza,
              std::initializer_list<int> rozkazy) {
    c.smieciPrzedOdpowiedzia = z.smieci;
    c.nadmiarPoOdpowiedzi = z.nadmiar;
    c.opoznienieMs = z.opoznienieMs;
    c.poJednymBajcieMs = z.poJednymBajcieMs;
    const QList<int> kody(rozkazy);
    c.zaklocaj = [ktore = z.ktore, pierwsza, kody](int numer, quint8 rozkaz) {
        return kody.contains(rozkaz) && (!ktore || ktore(numer - pierwsza));
    };
}

void bezZaklocen(EmulatorCentrali& c) {
    zaklocaj(c, {"none", {}, {}, 0, -1, nullptr}, 0, {});
}

const QByteArray Smieci("\x11\x13\x00\x41", 4); // XON, XOFF, a zero and a letter: no 255

TEST_F(ZakloceniaPty, DownloadWithFaultyAnswersAsTable) {
    struct Przypadek {
        Zaklocenie z;
        QString stan;
        int ramek; // download frames sent
    };
    const QList<Przypadek> przypadki = {
        // The acknowledgement is the next two bytes, whatever they are.
        {{"garbage before every answer", Smieci, {}, 0, -1, nullptr},
         "Błąd w nadawaniu parametrów ogólnych",
         1},
        {{"garbage before the answer to the 20th frame",
          Smieci,
          {},
          0,
          -1,
          [](int n) { return n == 19; }},
         "Błąd w nadawaniu definicji grup",
         20},
        {{"a surplus byte after every answer", {}, "\x11", 0, -1, nullptr},
         "Błąd w nadawaniu definicji wyjść",
         2},
        {{"every tenth answer late", {}, {}, PoznoMs, -1, [](int n) { return n % 10 == 0; }},
         KoniecNadawania,
         51},
        {{"answers in single bytes", {}, {}, 0, 1, nullptr}, KoniecNadawania, 51},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.z.opis);
        aplikacja.reset();
        nowaCentrala();
        uruchomGotowa();
        const int pierwsza = int(centrala->ramki.size());
        zaklocaj(*centrala, p.z, pierwsza, {50, 51, 52, 53, 54});
        wykonaj(Akcja::Nadaj);
        EXPECT_EQ(stan(), p.stan);
        EXPECT_EQ(centrala->ramki.size() - pierwsza, p.ramek);
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
        EXPECT_TRUE(czasPytania().isActive());
        EXPECT_EQ(lacze().S.TrybNadawania, TrybBezczynny);
        EXPECT_EQ(roznica(aplikacja->model, przed), "");
        // A download that failed says so in a box: the status line goes with the next poll.
        EXPECT_EQ(dialogi.komunikaty, p.stan == KoniecNadawania
                                          ? QStringList()
                                          : QStringList{nadawanieNieudane(p.stan)});
        dialogi.komunikaty.clear();
        // The answers are right again and the user clicks once more, before any poll: whatever
        // the first run left on the line must not pass for an acknowledgement.
        bezZaklocen(*centrala);
        QTest::qWait(20);
        const int drugiej = int(centrala->ramki.size());
        wykonaj(Akcja::Nadaj);
        EXPECT_EQ(stan(), KoniecNadawania);
        EXPECT_EQ(centrala->ramki.size() - drugiej, 51);
    }
}

TEST_F(ZakloceniaPty, ReadBackWithFaultyAnswersAsTable) {
    zegar.Przyspieszenie = 5;
    struct Przypadek {
        Zaklocenie z;
        int dlugosc; // of a rejected dump as the message gives it; 0: accepted
    };
    const QList<Przypadek> przypadki = {
        {{"garbage before the dump", Smieci, {}, 0, -1, nullptr}, 6761 + 4 + 4},
        {{"surplus bytes after the dump", {}, "\x11\x13", 0, -1, nullptr}, 6761 + 2 + 4},
        {{"the dump late", {}, {}, PoznoMs, -1, nullptr}, 0},
        {{"the dump in single bytes", {}, {}, 0, 0, nullptr}, 0},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.z.opis);
        aplikacja.reset();
        nowaCentrala();
        uruchomGotowa();
        zaklocaj(*centrala, p.z, int(centrala->ramki.size()), {64});
        wykonaj(Akcja::Odczyt);
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
        EXPECT_TRUE(czasPytania().isActive());
        const Konfiguracja zCentrali = modelCentrali();
        EXPECT_EQ(dialogi.komunikaty,
                  p.dlugosc > 0 ? QStringList{odczytNieudany(stan())} : QStringList());
        dialogi.komunikaty.clear();
        if (p.dlugosc > 0) {
            EXPECT_EQ(stan(), QStringLiteral("Błąd w odczycie.(6765 lub 6905)") +
                                  QString::number(p.dlugosc));
            EXPECT_EQ(roznica(aplikacja->model, przed), "");
            // The answers are right again: the next poll enables "&Odczyt" and it reads.
            bezZaklocen(*centrala);
            tyknij();
            wykonaj(Akcja::Odczyt);
        }
        EXPECT_TRUE(stan().startsWith(QStringLiteral("Odczyt konfiguracji został zakończony ")))
            << stan().toStdString();
        EXPECT_EQ(aplikacja->model.ParametryOgolne, zCentrali.ParametryOgolne);
        EXPECT_EQ(aplikacja->model.ModulyWykonawcze, zCentrali.ModulyWykonawcze);
        EXPECT_EQ(aplikacja->model.Grupy[16].NazwaGrupy, zCentrali.Grupy[16].NazwaGrupy);
        // The change flags are the user's, not the central's.
        EXPECT_TRUE(aplikacja->model.NazwyStref[1].ZmianaStrefy);
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
        EXPECT_TRUE(czasPytania().isActive());
    }
}

TEST_F(ZakloceniaPty, NamesRunWithFaultyAnswersAsTable) {
    const QList<Zaklocenie> przypadki = {
        {"garbage before every answer", Smieci, {}, 0, -1, nullptr},
        {"surplus bytes after every answer", {}, Smieci, 0, -1, nullptr},
        {"every 50th answer late", {}, {}, PoznoMs, -1, [](int n) { return n % 50 == 1; }},
        {"every third answer in single bytes", {}, {}, 0, 1, [](int n) { return n % 3 == 0; }},
    };
    for (const Zaklocenie& z : przypadki) {
        SCOPED_TRACE(z.opis);
        aplikacja.reset();
        nowaCentrala();
        uruchomGotowa();
        const int pierwsza = int(centrala->ramki.size());
        zaklocaj(*centrala, z, pierwsza, {48, 49, 55, 57});
        wykonaj(Akcja::NazwyDoCentrali);
        // Every frame got an answer: nothing to complain about, every name sent is done.
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        EXPECT_EQ(centrala->ramki.size() - pierwsza, 1 + 291);
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
        EXPECT_TRUE(bialy(okno()->NadajStrefy));
        EXPECT_TRUE(czasPytania().isActive());
        Konfiguracja oczekiwany = przed;
        bezZmianGrupIAlarmow(oczekiwany);
        bezZmianStref(oczekiwany, 254);
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        // The poll after it reads its own answer.
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    }
}

TEST_F(ZakloceniaPty, TerminalRunWithFaultyAnswersAsTable) {
    using OdpowiedzT = EmulatorTerminala::Odpowiedz;
    struct Przypadek {
        const char* opis;
        QByteArray smieci, nadmiar;
        int opoznienieMs, poJednymBajcieMs;
    };
    const QList<Przypadek> przypadki = {
        {"garbage before every answer", Smieci, {}, 0, -1},
        // A refusal after the "+" is surplus: the first ETX ends the answer.
        {"a second answer after every answer", {}, "-\x03", 0, -1},
        {"every fourth answer late", {}, {}, PoznoMs, -1},
        {"garbage and answer in single bytes", Smieci, {}, 0, 1},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        nowyTerminal();
        uruchomGotowa();
        terminal->smieciPrzedOdpowiedzia = p.smieci;
        terminal->nadmiarPoOdpowiedzi = p.nadmiar;
        terminal->skrypt = [ms = p.opoznienieMs](int numer, const QByteArray&) {
            return numer % 4 == 0 ? std::optional(OdpowiedzT::pozno(ms)) : std::nullopt;
        };
        terminal->poJednymBajcieMs = p.poJednymBajcieMs;
        // Only the group names: sixteen frames, each taken at its first send.
        okno()->OpcjeTerminala->CoWyslac[3]->setChecked(true);
        okno()->OpcjeTerminala->Wszystko->setChecked(true);
        okno()->OpcjeTerminala->StartNadawania->click();
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        EXPECT_EQ(terminal->ramki.size(), 16);
        Konfiguracja oczekiwany = przed;
        for (int g = 1; g <= LiczbaGrup; ++g)
            oczekiwany.Grupy[g].ZmianaGrupy = false;
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        EXPECT_TRUE(bialy(okno()->NadajDoTerminala));
        EXPECT_TRUE(czasPytania().isActive());
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    }
}

// ---- Whatever the user does during a transfer --------------------------------------------------

// Every enabled button of the open windows, then every action of their menus, found from the
// widgets themselves: a window added later is swept too.
int wszystkoNaraz() {
    QList<QAction*> polecenia;
    QList<QAbstractButton*> przyciski;
    for (QWidget* okno : QApplication::topLevelWidgets()) {
        if (!okno->isVisible())
            continue;
        for (QMenuBar* pasek : okno->findChildren<QMenuBar*>()) {
            QList<QAction*> doPrzejrzenia = pasek->actions();
            while (!doPrzejrzenia.isEmpty()) {
                QAction* a = doPrzejrzenia.takeFirst();
                if (a->menu())
                    doPrzejrzenia += a->menu()->actions();
                else if (!a->isSeparator())
                    polecenia << a;
            }
        }
        for (QAbstractButton* p : okno->findChildren<QAbstractButton*>())
            if (p->isVisible() && p->isEnabled())
                przyciski << p;
    }
    // The buttons first: a menu command may hide the window that holds them.
    int ile = 0;
    for (const QPointer<QAbstractButton> p : przyciski)
        if (p && p->isVisible() && p->isEnabled()) {
            p->click();
            ++ile;
        }
    for (QAction* a : polecenia) {
        a->trigger();
        ++ile;
    }
    return ile;
}

TEST_F(ZakloceniaPty, EveryMenuActionAndButtonDuringADownloadLeavesItWholeAndOpensNoDialog) {
    uruchomGotowa();
    // A clean download first: what the central must see again, byte for byte.
    const int przedPierwszym = int(centrala->ramki.size());
    wykonaj(Akcja::Nadaj);
    ASSERT_EQ(stan(), KoniecNadawania);
    const QList<QByteArray> wzor = centrala->ramki.mid(przedPierwszym);
    ASSERT_EQ(wzor.size(), 51);
    tyknij();
    ASSERT_EQ(przyciski(), QStringLiteral("ONFPDI"));

    // Every window of the tools open, as an installer may have them.
    aplikacja->PokazOknoPortow();
    aplikacja->PokazDziennik();
    aplikacja->PokazPorownanie(QStringLiteral("Edytor i plik"), {});
    aplikacja->PokazPodgladLacza();
    aplikacja->PokazCentralePokazowa();
    okno()->OpcjeTerminala->show();
    const auto widoczne = [] {
        QStringList okna;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                okna << w->objectName() + QLatin1Char(':') + w->metaObject()->className();
        okna.sort();
        return okna;
    };
    const QStringList oknaPrzed = widoczne();
    dialogi.zdarzenia.clear();

    // Any modal window that opens anyway is noted and closed, so that the test cannot hang.
    QStringList modalne;
    QTimer straznik;
    QObject::connect(&straznik, &QTimer::timeout, [&modalne] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            modalne << m->metaObject()->className();
            m->close();
        }
    });
    straznik.start(20);

    // Mid-download, everything at once.
    int wyzwolonych = 0;
    const int przedDrugim = int(centrala->ramki.size());
    QStringList oknaWTrakcie;
    QString przyciskiWTrakcie;
    // The panels' captions stay readable: the controls are off, not the panels.
    QStringList wylaczoneNapisy;
    bool poleWylaczone = false, poleCzytelne = false;
    QObject::connect(centrala.get(), &EmulatorCentrali::ramkaOdebrana, centrala.get(),
                     [&, licznik = 0](const QByteArray&) mutable {
                         if (++licznik != 10)
                             return;
                         przyciskiWTrakcie = przyciski();
                         for (QFrame* panel : edytor()->SSPanel)
                             for (QLabel* l : panel->findChildren<QLabel*>())
                                 if (!qobject_cast<PoleLiczbowe*>(l) && !l->isEnabled())
                                     wylaczoneNapisy << l->objectName();
                         const PoleLiczbowe* pole = edytor()->Ogolne->TLiczStref;
                         poleWylaczone = !pole->isEnabled();
                         poleCzytelne =
                             pole->palette().color(QPalette::Disabled, QPalette::WindowText) ==
                             pole->palette().color(QPalette::Active, QPalette::WindowText);
                         wyzwolonych = wszystkoNaraz();
                         oknaWTrakcie = widoczne();
                     });
    wykonaj(Akcja::Nadaj);
    straznik.stop();

    EXPECT_GT(wyzwolonych, 10);
    EXPECT_EQ(przyciskiWTrakcie, QStringLiteral("------"));
    EXPECT_TRUE(wylaczoneNapisy.isEmpty()) << wylaczoneNapisy.join(' ').toStdString();
    EXPECT_TRUE(poleWylaczone);
    EXPECT_TRUE(poleCzytelne);
    EXPECT_EQ(stan(), KoniecNadawania);
    EXPECT_EQ(centrala->ramki.mid(przedDrugim), wzor);
    EXPECT_TRUE(modalne.isEmpty()) << modalne.join(' ').toStdString();
    // Nothing asked through the dialogs but the one question that holds nothing up: whether to
    // end the program (answered No).
    EXPECT_EQ(dialogi.zdarzenia.size(), 1) << dialogi.zdarzenia.join('|').toStdString();
    EXPECT_TRUE(dialogi.zdarzenia.value(0).startsWith(
        QStringLiteral("pytanie bez czekania:Trwa nadawanie konfiguracji do centrali.")));
    EXPECT_EQ(zakonczenia, 0);
    // No window came up meanwhile (closing one is harmless).
    for (const QString& o : oknaWTrakcie)
        EXPECT_TRUE(oknaPrzed.contains(o)) << o.toStdString();
    EXPECT_EQ(roznica(aplikacja->model, przed), "");
    EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
}

TEST_F(ZakloceniaPty, EndingTheProgramAsTable) {
    struct Przypadek {
        const char* opis;
        std::function<void(ZakloceniaPty&)> przed; // what the user did before
        bool wTrakcieNadawania;                    // ends during a download
        QList<Odpowiedz> odpowiedzi;               // to the question, if one is asked
        int zakonczen;                             // the process ended
        QStringList komunikaty;                    // modal questions asked
        int pytanBezCzekania;
    };
    const QString pytanie = QStringLiteral("Konfiguracja lub nazwy zostały zmienione i nie są "
                                           "zapisane w pliku.\n\nZakończyć program bez zapisania "
                                           "zmian?");
    const auto zmienPole = [](ZakloceniaPty& t) { t.aplikacja->model.ParametryOgolne[1] = 7; };
    const auto zmienNazwe = [](ZakloceniaPty& t) {
        t.aplikacja->model.Grupy[3].NazwaGrupy = UstawDlugosc(QStringLiteral("Inna"), 16);
    };
    const QList<Przypadek> przypadki = {
        {"nothing changed since the files", nullptr, false, {}, 1, {}, 0},
        {"a field changed, the user stays", zmienPole, false, {Odpowiedz::Anuluj}, 0, {pytanie}, 0},
        {"a field changed, the user leaves", zmienPole, false, {Odpowiedz::Ok}, 1, {pytanie}, 0},
        {"a name changed, the user stays", zmienNazwe, false, {Odpowiedz::Anuluj}, 0, {pytanie}, 0},
        {"only the send flags changed",
         [](ZakloceniaPty& t) {
             t.aplikacja->model.Grupy[3].ZmianaGrupy = !t.aplikacja->model.Grupy[3].ZmianaGrupy;
         },
         false,
         {},
         1,
         {},
         0},
        {"a field changed and saved",
         [zmienPole](ZakloceniaPty& t) {
             zmienPole(t);
             t.dialogi.plikiDoZapisu.enqueue(t.katalog.filePath(QStringLiteral("moje.kwr")));
             t.edytor()->ZapisUstawien->click();
         },
         false,
         {},
         1,
         {},
         0},
        {"during a download, the user stays", nullptr, true, {Odpowiedz::Anuluj}, 0, {}, 1},
        {"during a download, the user leaves", nullptr, true, {Odpowiedz::Ok}, 1, {}, 1},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        zakonczenia = 0;
        uruchomGotowa();
        // Start-up left the model as its files hold it; the fixture's own model is a change.
        aplikacja->ustawieniaWPliku();
        aplikacja->nazwyWPliku();
        if (p.przed)
            p.przed(*this);
        dialogi = DialogiTestowe();
        for (Odpowiedz o : p.odpowiedzi) {
            dialogi.odpowiedziKomunikatow.enqueue(o);
            dialogi.odpowiedziBezCzekania.enqueue(o);
        }
        const int wpisow = int(CzytajDziennik(aplikacja->sciezkaDziennika()).size());
        if (p.wTrakcieNadawania) {
            QObject::connect(centrala.get(), &EmulatorCentrali::ramkaOdebrana, centrala.get(),
                             [this, licznik = 0](const QByteArray&) mutable {
                                 if (++licznik == 5)
                                     aplikacja->kwr()->MenuKoniec->trigger();
                             });
            wykonaj(Akcja::Nadaj);
        } else {
            aplikacja->kwr()->MenuKoniec->trigger();
            // The question answers on a later pass of the event loop.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(zakonczenia, p.zakonczen);
        // (A process really ended says nothing more; here the download runs on to a closed port.)
        if (!p.wTrakcieNadawania || !p.zakonczen)
            EXPECT_EQ(dialogi.komunikaty, p.komunikaty);
        EXPECT_EQ(dialogi.pytaniaBezCzekania.size(), p.pytanBezCzekania);
        const QList<WpisDziennika> dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
        if (p.wTrakcieNadawania && p.zakonczen) {
            // Ended while the download went on: the journal says so, and the download went on
            // only because the test's end of the process returns.
            ASSERT_GE(dziennik.size(), wpisow + 1);
            bool przerwanie = false;
            for (const WpisDziennika& w : dziennik)
                przerwanie = przerwanie ||
                             (w.rodzaj == RodzajOperacji::NadawanieKonfiguracji &&
                              w.wynik.startsWith(QStringLiteral("Przerwane: program zakończono")));
            EXPECT_TRUE(przerwanie);
        } else if (p.wTrakcieNadawania) {
            EXPECT_EQ(stan(), KoniecNadawania);
            EXPECT_EQ(dziennik.size(), wpisow + 1);
        } else {
            EXPECT_EQ(dziennik.size(), wpisow);
        }
    }
}

// ---- A lost line comes back by itself ----------------------------------------------------------

TEST_F(ZakloceniaPty, ALostLineIsFoundAgainAndTheCentralIdentifiedQuietlyAsTable) {
    struct Przypadek {
        const char* opis;
        std::function<void(ZakloceniaPty&)> utrata; // how the line is lost
    };
    const QList<Przypadek> przypadki = {
        {"the cable pulled between two polls",
         [](ZakloceniaPty& t) {
             t.uruchomGotowa();
             t.centrala->zerwijPolaczenie();
             QTest::qWait(20);
             t.tyknij();
         }},
        {"no device at start-up",
         [](ZakloceniaPty& t) {
             t.centrala.reset();
             t.mapuj();
             QFile mapa(SciezkaMapyUrzadzen(t.katalog.path()));
             ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
             mapa.write("7,\"" + t.katalog.filePath(QStringLiteral("brak")).toLocal8Bit() +
                        "\"\r\n");
             mapa.close();
             t.uruchom();
         }},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        dialogi = DialogiTestowe();
        p.utrata(*this);
        ASSERT_FALSE(lacze().port().otwarty());
        EXPECT_EQ(stan(), BrakLacznosci);
        EXPECT_EQ(lacze().S.NumerCentraliTekst, QString());
        EXPECT_FALSE(czasPytania().isActive());
        // While the device is not there nothing is tried.
        szukajUrzadzenia();
        EXPECT_FALSE(lacze().port().otwarty());

        // The central is back under the same port number.
        nowaCentrala();
        dialogi.komunikaty.clear();
        szukajUrzadzenia();
        EXPECT_TRUE(lacze().port().otwarty());
        EXPECT_FALSE(lacze().S.BrakPolaczenia);
        EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        ASSERT_TRUE(czasPytania().isActive());
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
        // And the line works: a download goes through.
        wykonaj(Akcja::Nadaj);
        EXPECT_EQ(stan(), KoniecNadawania);
        // An open line is the poll's: the reconnection leaves it alone.
        const int ramek = int(centrala->ramki.size());
        szukajUrzadzenia();
        EXPECT_EQ(centrala->ramki.size(), ramek);
    }
}

TEST_F(ZakloceniaPty, ADeviceThatIsThereButDoesNotOpenIsTriedLessAndLessOften) {
    uruchomGotowa();
    centrala->zerwijPolaczenie();
    QTest::qWait(20);
    tyknij();
    ASSERT_FALSE(lacze().port().otwarty());
    // The port's number now leads to something that is there but is no serial device.
    QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
    ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
    mapa.write("7,\"" + katalog.path().toLocal8Bit() + "\"\r\n");
    mapa.close();
    int proby = 0;
    QObject::connect(&lacze(), &Lacze::stan, [&proby](const QString& t) {
        proby += t == QStringLiteral("Brak łączności z centralą");
    });
    for (int t = 0; t < 12; ++t)
        szukajUrzadzenia();
    EXPECT_FALSE(lacze().port().otwarty());
    // Attempts at ticks 1, 3, 6 and 10, not at every tick.
    EXPECT_EQ(proby, 4);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    // The device goes (an adapter pulled) and a central comes back under the number: it is
    // tried at the very next tick, whatever the failures before.
    ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
    mapa.write("7,\"" + katalog.filePath(QStringLiteral("brak")).toLocal8Bit() + "\"\r\n");
    mapa.close();
    szukajUrzadzenia();
    nowaCentrala();
    szukajUrzadzenia();
    EXPECT_TRUE(lacze().port().otwarty());
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));
}

TEST_F(ZakloceniaPty, ACentralSilentAtStartUpIsIdentifiedWhenItAnswers) {
    // Ten silent tries at start-up and three at every poll: on a faster clock.
    zegar.Przyspieszenie = 10;
    centrala->milczy = true;
    uruchom();
    EXPECT_EQ(dialogi.komunikaty, QStringList{QStringLiteral("Brak urządzenia")});
    EXPECT_TRUE(lacze().port().otwarty());
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QString());
    // The poll goes on asking the silent central.
    ASSERT_TRUE(czasPytania().isActive());
    tyknij();
    EXPECT_EQ(stan(), BrakLacznosci);
    ASSERT_TRUE(czasPytania().isActive());
    // The cable reaches the central: out of its download mode it says who it is. Its answers
    // come on the usual clock, so that a busy machine does not make them look late.
    zegar.Przyspieszenie = 2;
    centrala->milczy = false;
    tyknij();
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 nie jest w opcji Downloadingu"));
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
}

TEST_F(ZakloceniaPty,
       TheCentralsNumberIsLearntOutsideDownloadModeAndForgottenWhenTheLineGoesSilent) {
    // Already in download mode when the line is opened: its number cannot be asked.
    centrala->trybPobierania = true;
    uruchom();
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Centrala jest w opcji Downloadingu")});
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QString());
    tyknij();
    wykonaj(Akcja::Nadaj);
    ASSERT_EQ(stan(), KoniecNadawania);
    QList<WpisDziennika> dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
    ASSERT_FALSE(dziennik.isEmpty());
    EXPECT_EQ(dziennik.first().numerCentrali, NieznanaCentrala);
    EXPECT_TRUE(dziennik.first().migawka.contains(QStringLiteral("/historia/nieznana/")))
        << dziennik.first().migawka.toStdString();
    // The comparison names it as unknown too.
    tyknij();
    aplikacja->kwr()->MenuPorownajZCentrala->trigger();
    bool naglowekNieznanej = false;
    for (QLabel* l : aplikacja->kwr()->findChildren<QLabel*>(QStringLiteral("Naglowek")))
        naglowekNieznanej = naglowekNieznanej ||
                            l->text().startsWith(QStringLiteral("Edytor i centrala nieznana"));
    EXPECT_TRUE(naglowekNieznanej);

    // The installer leaves download mode at the keypad: the next poll learns the number.
    centrala->trybPobierania = false;
    tyknij();
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0127"));

    // The cable moves to another central; the line is silent meanwhile.
    centrala->milczy = true;
    tyknij();
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QString());
    centrala->numer = "0999";
    centrala->milczy = false;
    centrala->trybPobierania = false;
    tyknij();
    EXPECT_EQ(lacze().S.NumerCentraliTekst, QStringLiteral("0999"));
    centrala->trybPobierania = true;
    tyknij();
    wykonaj(Akcja::Nadaj);
    dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
    ASSERT_FALSE(dziennik.isEmpty());
    EXPECT_EQ(dziennik.first().numerCentrali, QStringLiteral("0999"));
}

} // namespace

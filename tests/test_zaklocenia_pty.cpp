// Faults on the line, in the whole configurator over pseudo-terminals: the cable pulled during
// start-up, a poll and every transfer, and answers with garbage before them, surplus bytes after
// them, late, or in single bytes. Whatever happens the configurator goes on, the model changes
// only where the transfer itself writes it, the buttons come back, the status line, the caption
// or a message says what happened, and the next action works once the line is back (a new
// pseudo-terminal under the same port number, as a cable plugged in again).
//
// The engine talks to the emulators on its own thread; the emulators answer from the test's
// thread, whose events are served while the test waits for the engine. The link's clock runs
// fast here, so a one-second time-out costs a fraction of a real second. Only the read-back waits
// for a time-out when all goes well (the silence that ends the dump); elsewhere the clock is
// kept only twice as fast, so a busy machine does not make a prompt answer look late. Nothing
// of the link may wait on the windows' thread: every test ends by checking it.
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PoleLiczbowe.h"
#include "link/PortQt.h"
#include "link/Ramki.h"
#include "link/Silnik.h"
#include "link/Urzadzenia.h"
#include "model/Teksty.h"
#include "names/KwrNazwy.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "sites/ObiektyProgramu.h"
#include "terminal/OpcjeTerminala.h"
#include "wspolne/CzekajNaSilnik.h"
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
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTimer>
#include <atomic>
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
// ... when the very first frame went unacknowledged: the central most likely took nothing.
QString nadawanieNieprzyjete(const QString& stan) {
    return QStringLiteral("Nadawanie konfiguracji nie powiodło się: ") + stan +
           QStringLiteral(".\r\n\r\nCentrala nie potwierdziła żadnej ramki, więc jej "
                          "konfiguracja najpewniej się nie zmieniła. Sprawdź połączenie i nadaj "
                          "konfigurację ponownie.");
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

// The system clock, run fast; read on the engine's thread. It can be stopped: a conversation
// held at a frame then waits for its answer as long as the test likes, and no deadline passes.
class ZegarPrzyspieszony : public Zegar {
public:
    ZegarPrzyspieszony() { czas_.start(); }
    // Set while no deadline is pending: a change makes the clock jump.
    std::atomic<int> Przyspieszenie{2};
    qint64 teraz() const override {
        QMutexLocker blokada(&mutex_);
        const qint64 ns = stoiOd_ >= 0 ? stoiOd_ : czas_.nsecsElapsed();
        return (ns - postoj_) * Przyspieszenie / 1'000'000;
    }
    QDateTime czasLokalny() const override { return QDateTime::currentDateTime(); }
    void uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop = nullptr) override {
        ++czekajacych_;
        const int p = Przyspieszenie;
        CzekajWPetli((termin - teraz() + p - 1) / p, port, stop);
        --czekajacych_;
    }
    // The engine is in a wait of the link (for an answer, or for time to pass).
    bool czeka() const { return czekajacych_ > 0; }
    // The time stands until ruszaj(), and goes on from where it stood.
    void stoj() {
        QMutexLocker blokada(&mutex_);
        if (stoiOd_ < 0)
            stoiOd_ = czas_.nsecsElapsed();
    }
    void ruszaj() {
        QMutexLocker blokada(&mutex_);
        if (stoiOd_ < 0)
            return;
        postoj_ += czas_.nsecsElapsed() - stoiOd_;
        stoiOd_ = -1;
    }

private:
    QElapsedTimer czas_;
    mutable QMutex mutex_;
    qint64 stoiOd_ = -1; // ns on czas_ when it was stopped; -1 while it runs
    qint64 postoj_ = 0;  // ns it stood still, in all
    std::atomic<int> czekajacych_{0};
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

// The name the user is typing into the names window's editor, not yet confirmed.
const QString PisanaNazwa = QStringLiteral("Garaż");

class ZakloceniaPty : public ::testing::Test {
public: // the cases' tables reach the fixture through their functions
    void SetUp() override {
        petlePrzed = PetleWWatkuGlownym();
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
    void TearDown() override {
        // Every wait for the line was the engine's: none served the windows' event loop.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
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
        s.zakonczProces = [this] {
            ++zakonczenia;
            if (przyZakonczeniu)
                przyZakonczeniu();
        };
        s.urzadzenieIstnieje = [](const QString& u) { return QFileInfo::exists(u); };
        // Only the test's own ticks poll or look for a lost device: no real second may bring a
        // poll or a reconnection into a transfer.
        s.pytanieCoSekunde = false;
        aplikacja.reset();
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        czekaj();
        ASSERT_TRUE(aplikacja->uruchomiona());
        silnik().ustawWznawianie(false);
        aplikacja->model = ModelUzytkownika(true);
        aplikacja->PokazModel();
        przed = aplikacja->model;
    }
    // Start-up with the central answering, then a poll that finds it in download mode.
    void uruchomGotowa() {
        uruchom();
        ASSERT_EQ(linia().numerCentrali, QStringLiteral("0127"));
        tyknij();
        ASSERT_EQ(przyciski(), QStringLiteral("ONFPDI"));
        dialogi.komunikaty.clear();
    }

    Silnik& silnik() const { return *aplikacja->silnik(); }
    // The line as the engine last told the windows.
    const StanSilnika& linia() const { return silnik().stan(); }
    FKonfiguracja* edytor() const { return aplikacja->fKonfiguracja(); }
    KwrNazwy* okno() const { return aplikacja->kwrNazwy(); }
    QString stan() const { return edytor()->LTyt->text(); }

    // Until the engine has run everything queued and the windows have heard of it.
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(silnik())); }
    // One tick of the poll timer.
    void tyknij() {
        silnik().pytajTeraz();
        czekaj();
    }
    // One tick of the timer that looks for a lost port's device. The tick reaches the engine's
    // thread as an event of its own, beside the queue of conversations, and a conversation
    // queued after it may be taken first: a mark posted on that thread after the tick tells
    // when it has run.
    void szukajUrzadzenia() {
        silnik().wznowTeraz();
        auto poTyknieciu = std::make_shared<QSemaphore>();
        silnik().zlec(Rozmowa::Brak, [poTyknieciu](KontekstRozmowy&) {
            auto* znacznik = new QObject; // of the engine's thread
            QMetaObject::invokeMethod(
                znacznik,
                [znacznik, poTyknieciu] {
                    poTyknieciu->release();
                    znacznik->deleteLater();
                },
                Qt::QueuedConnection);
        });
        QDeadlineTimer termin(20000);
        while (!poTyknieciu->tryAcquire()) {
            ASSERT_FALSE(termin.hasExpired()) << "the reconnection's tick did not run";
            ObsluzZdarzenia(2);
        }
        czekaj();
    }
    // What only the engine's thread may look at: the link's own state.
    int trybNadawania() {
        int tryb = -1;
        silnik().zlec(Rozmowa::Brak, [&tryb](KontekstRozmowy& k) { tryb = k.lacze.S.TrybNadawania; });
        czekaj();
        return tryb;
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

    // The user's click: the conversation is queued, not waited for.
    void kliknij(Akcja akcja) {
        switch (akcja) {
        case Akcja::Pytanie:
            silnik().pytajTeraz();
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
            ASSERT_TRUE(okno()->NadajStrefy->isEnabled());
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
    // ... and the conversation run to its end.
    void wykonaj(Akcja akcja) {
        kliknij(akcja);
        czekaj();
    }

    // The line is back: a names run to the central opens and identifies it anew and goes
    // through, and the next poll finds the central ready.
    void liniaWrocila() {
        nowaCentrala();
        dialogi.komunikaty.clear();
        wykonaj(Akcja::NazwyDoCentrali);
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        EXPECT_FALSE(linia().brakPolaczenia);
        EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
        // The poll and the identification, the poll of the run, 291 frames of names and numbers.
        EXPECT_EQ(centrala->ramki.size(), 3 + 291);
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
        EXPECT_TRUE(bialy(okno()->NadajStrefy));
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
    }

    // A conversation held at a frame of the central: the central keeps its answer back and the
    // link's clock stands, so the engine waits for the answer as long as the test likes, with no
    // time-out; pusc() sends the answer the central would have sent and lets the clock go on.
    void wstrzymajPrzy(std::function<bool(const QByteArray&)> ktora) {
        wstrzymana_.clear();
        QObject::disconnect(postoj_);
        postoj_ = QObject::connect(
            centrala.get(), &EmulatorCentrali::ramkaOdebrana, centrala.get(),
            [this, ktora = std::move(ktora), c = centrala.get()](const QByteArray& r) mutable {
                if (!wstrzymana_.isEmpty() || !ktora(r))
                    return;
                zegar.stoj();
                c->milczy = true;
                wstrzymana_ = r;
                QObject::disconnect(postoj_);
            });
    }
    // The cable pulled at the frame with this number (counted by the central) while the engine
    // waits for its answer: the frame went out whole and its answer never comes.
    void zerwijWOczekiwaniu(int numer) {
        QObject::connect(centrala.get(), &EmulatorCentrali::ramkaOdebrana, centrala.get(),
                         [this, numer, c = centrala.get()](const QByteArray&) {
                             if (c->ramki.size() - 1 != numer)
                                 return;
                             c->milczy = true;
                             // The engine's thread needs nothing of this one to get there.
                             QDeadlineTimer termin(20000);
                             while (!zegar.czeka() && !termin.hasExpired())
                                 QThread::msleep(1);
                             EXPECT_TRUE(zegar.czeka()) << "the engine did not wait for an answer";
                             c->zerwijPolaczenie();
                         });
    }
    // At the first frame with this command.
    void wstrzymajPrzyRozkazie(quint8 rozkaz) {
        wstrzymajPrzy([rozkaz](const QByteArray& r) { return quint8(r[1]) == rozkaz; });
    }
    bool czekajNaPostoj(int limitMs = 20000) {
        QDeadlineTimer termin(limitMs);
        while (wstrzymana_.isEmpty()) {
            if (termin.hasExpired())
                return false;
            ObsluzZdarzenia(5);
        }
        // What the engine said before the frame went out reaches the windows.
        ObsluzZdarzenia(20);
        return true;
    }
    void pusc() {
        ASSERT_FALSE(wstrzymana_.isEmpty());
        const quint8 rozkaz = quint8(wstrzymana_[1]);
        QByteArray odpowiedz = QByteArray(1, char(255)) + char(rozkaz);
        if (rozkaz == RozkazPytanie)
            odpowiedz += QByteArray(1, char(255)) + char(centrala->trybPobierania ? 64 : 32);
        wstrzymana_.clear();
        centrala->milczy = false;
        centrala->wyslij(odpowiedz);
        zegar.ruszaj();
    }

    // The names window open and a name being typed over the first zone's name, not confirmed.
    void piszNazwe() {
        aplikacja->kwr()->MenuNazwy->trigger();
        KwrNazwy* n = okno();
        n->GridNazwyStref->setCurrentCell(0, 2);
        emit n->GridNazwyStref->cellClicked(0, 2);
        ASSERT_TRUE(n->Nazwa->isVisible());
        n->Nazwa->selectAll();
        // Key by key; the keyboard helpers of the test library know no letters beyond ASCII.
        for (const QChar z : PisanaNazwa) {
            QKeyEvent klawisz(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(z));
            QApplication::sendEvent(n->Nazwa, &klawisz);
        }
        ASSERT_EQ(n->Nazwa->text(), PisanaNazwa);
    }
    bool nazwaPisana() const {
        return okno()->Nazwa->isVisible() && okno()->Nazwa->text() == PisanaNazwa;
    }

    // Runs co while a modal dialog of the program stands open: "Za&pisz" of the editor asks for
    // a file, and its dialog, a real modal one here, stays up until co has run.
    void wOknieModalnym(const std::function<void()>& co) {
        bool otwarte = false;
        dialogi.naDialogPliku = [&](const OpisDialoguPliku&) {
            if (otwarte)
                return; // asked again from within: answered at once
            otwarte = true;
            QDialog modalne;
            modalne.setObjectName(QStringLiteral("OknoModalneTestu"));
            modalne.setModal(true);
            QTimer::singleShot(0, &modalne, [&] {
                EXPECT_EQ(QApplication::activeModalWidget(), &modalne);
                co();
                modalne.accept();
            });
            modalne.exec();
        };
        edytor()->ZapisUstawien->click();
        dialogi.naDialogPliku = nullptr;
        EXPECT_TRUE(otwarte) << "no save dialog was asked for";
    }

    QTemporaryDir katalog;
    ZegarPrzyspieszony zegar;
    DialogiTestowe dialogi;
    std::unique_ptr<EmulatorCentrali> centrala;
    std::unique_ptr<EmulatorTerminala> terminal;
    std::unique_ptr<Aplikacja> aplikacja; // goes before the emulators and the clock
    Konfiguracja przed;
    int zakonczenia = 0;
    std::function<void()> przyZakonczeniu; // when the process would end
    int petlePrzed = 0;
    QByteArray wstrzymana_; // the frame whose answer is held back
    QMetaObject::Connection postoj_;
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
        {"at the identification", 1, -1, {KomunikatBrakuUrzadzeniaZPokazem}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        if (p.przyRamce >= 0)
            zerwijWOczekiwaniu(p.przyRamce);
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
        EXPECT_TRUE(linia().brakPolaczenia);
        // The port is closed: nothing is polled, and nothing can go to the central.
        EXPECT_EQ(linia().linia, StanLinii::BrakLinii);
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
        std::function<void(Konfiguracja&)> zmiana; // what the transfer wrote into the model
    };
    const QString koniecNazw = QStringLiteral("Nadawanie zostało zakończone");
    const QList<Przypadek> przypadki = {
        {"between two polls", Akcja::Pytanie, -1, -1, BrakLacznosci, {}, {}, nullptr},
        {"a poll, at its frame", Akcja::Pytanie, 0, -1, BrakLacznosci, {}, {}, nullptr},
        {"a poll, after half its answer", Akcja::Pytanie, -1, 2, BrakLacznosci, {}, {}, nullptr},
        {"the download, at the tenth frame",
         Akcja::Nadaj,
         10,
         -1,
         QStringLiteral("Błąd w nadawaniu definicji linii - port szeregowy nie działa"),
         {},
         {nadawanieNieudane(
             QStringLiteral("Błąd w nadawaniu definicji linii - port szeregowy nie działa"))},
         nullptr},
        {"the read-back, after 3000 bytes of the dump",
         Akcja::Odczyt,
         -1,
         3000,
         QStringLiteral("Błąd w odczycie.(6765 lub 6905)<N> - port szeregowy nie działa"),
         {},
         {odczytNieudany(
             QStringLiteral("Błąd w odczycie.(6765 lub 6905)<N> - port szeregowy nie działa"))},
         nullptr},
        {"the names run, at a group name",
         Akcja::NazwyDoCentrali,
         1 + 4,
         -1,
         {},
         koniecNazw,
         {QStringLiteral("Centrala nie potwierdziła 1 nazwy.\nNieprzyjęte: grupa 5.\n") + PortNieDziala +
          NadajNazwyPonownie},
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
         {QStringLiteral("Centrala nie potwierdziła 1 nazwy.\nNieprzyjęte: strefa 30.\n") + PortNieDziala +
          NadajNazwyPonownie},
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
         {QStringLiteral("Centrala nie potwierdziła 1 ramki numerów zastępczych.\n"
                         "Nieprzyjęte: numery zastępcze stref 48–63.\n") +
          PortNieDziala + NadajNazwyPonownie},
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
            zerwijWOczekiwaniu(ramek + p.przyRamce);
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
        // The port went with the cable: nothing can go to the central until it is back, and the
        // buttons say so at once, without waiting for a poll.
        EXPECT_EQ(linia().linia, StanLinii::BrakLinii);
        EXPECT_TRUE(linia().urzadzenie.isEmpty());
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
        EXPECT_TRUE(bialy(okno()->NadajStrefy));
        EXPECT_EQ(trybNadawania(), TrybBezczynny);
        Konfiguracja oczekiwany = przed;
        if (p.zmiana)
            p.zmiana(oczekiwany);
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        // The poll that follows finds the line gone and says so.
        tyknij();
        EXPECT_EQ(stan(), BrakLacznosci);
        EXPECT_TRUE(linia().brakPolaczenia);
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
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
    EXPECT_FALSE(linia().urzadzenie.isEmpty());
    EXPECT_FALSE(linia().brakPolaczenia);
    EXPECT_EQ(centrala->ramki.size(), ramekCentrali);
    tyknij();
    EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));

    // The terminal is plugged in again: the names it did not take go out.
    nowyTerminal();
    dialogi.komunikaty.clear();
    okno()->OpcjeTerminala->Zmiany->setChecked(true);
    okno()->OpcjeTerminala->StartNadawania->click();
    czekaj();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(terminal->ramki.size(), 252 - 40 + 16);
    bezZmianStref(oczekiwany, 252);
    for (int g = 1; g <= LiczbaGrup; ++g)
        oczekiwany.Grupy[g].ZmianaGrupy = false;
    EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
    EXPECT_FALSE(linia().urzadzenie.isEmpty());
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
        EXPECT_EQ(trybNadawania(), TrybBezczynny);
        EXPECT_EQ(roznica(aplikacja->model, przed), "");
        // A download that failed says so in a box: the status line goes with the next poll. The
        // box says whether the central acknowledged anything before the fault.
        EXPECT_EQ(dialogi.komunikaty, p.stan == KoniecNadawania ? QStringList()
                                      : p.ramek == 1 ? QStringList{nadawanieNieprzyjete(p.stan)}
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
        // The buttons wait for the next poll to find the download mode again.
        EXPECT_EQ(przyciski(), QStringLiteral("--FPDI"));
        tyknij();
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
    }
}

TEST_F(ZakloceniaPty, NamesRunWithFaultyAnswersAsTable) {
    struct Przypadek {
        Zaklocenie z;
        bool przyjete; // every frame taken
    };
    const QList<Przypadek> przypadki = {
        // Two bytes of garbage are read as the answer, as in a download: no frame counts as
        // taken, and the run goes to its end.
        {{"garbage before every answer", Smieci, {}, 0, -1, nullptr}, false},
        {{"surplus bytes after every answer", {}, Smieci, 0, -1, nullptr}, true},
        {{"every 50th answer late", {}, {}, PoznoMs, -1, [](int n) { return n % 50 == 1; }},
         true},
        {{"every third answer in single bytes", {}, {}, 0, 1, [](int n) { return n % 3 == 0; }},
         true},
    };
    for (const Przypadek& p : przypadki) {
        const Zaklocenie& z = p.z;
        SCOPED_TRACE(z.opis);
        aplikacja.reset();
        nowaCentrala();
        uruchomGotowa();
        const int pierwsza = int(centrala->ramki.size());
        zaklocaj(*centrala, z, pierwsza, {48, 49, 55, 57});
        wykonaj(Akcja::NazwyDoCentrali);
        EXPECT_EQ(centrala->ramki.size() - pierwsza, 1 + 291);
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
        Konfiguracja oczekiwany = przed;
        if (p.przyjete) {
            // Every frame got its answer: nothing to complain about, every name sent is done.
            EXPECT_TRUE(dialogi.komunikaty.isEmpty())
                << dialogi.komunikaty.join('|').toStdString();
            EXPECT_TRUE(bialy(okno()->NadajStrefy));
            bezZmianGrupIAlarmow(oczekiwany);
            bezZmianStref(oczekiwany, 254);
        } else {
            ASSERT_EQ(dialogi.komunikaty.size(), 1);
            EXPECT_TRUE(dialogi.komunikaty[0].startsWith(
                QStringLiteral("Centrala nie przyjęła 275 nazw (odpowiedź inna niż "
                               "potwierdzenie).\nCentrala nie przyjęła 16 ramek numerów "
                               "zastępczych (odpowiedź inna niż potwierdzenie).\nNieprzyjęte: "
                               "grupa 1, grupa 2,")))
                << dialogi.komunikaty[0].toStdString();
        }
        dialogi.komunikaty.clear();
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        // The poll after it reads its own answer.
        bezZaklocen(*centrala);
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
        czekaj();
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        EXPECT_EQ(terminal->ramki.size(), 16);
        Konfiguracja oczekiwany = przed;
        for (int g = 1; g <= LiczbaGrup; ++g)
            oczekiwany.Grupy[g].ZmianaGrupy = false;
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        EXPECT_TRUE(bialy(okno()->NadajDoTerminala));
        tyknij();
        EXPECT_EQ(stan(), QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    }
}

// ---- Whatever the user does during a transfer --------------------------------------------------

// Every enabled button of the open windows, then every action of their menus, found from the
// widgets themselves: a window added later is swept too. The names window's stop button is left
// out: stopping the run is what it is for (its own tests show that it stops the run it was
// pressed for, and nothing else).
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
            if (p->isVisible() && p->isEnabled() && p->objectName() != QStringLiteral("Zatrrzymaj"))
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

// When the user sweeps every control: a download runs, or a transfer was clicked while a poll or
// a quiet reconnection waits for the central's answer and waits for its turn behind it.
enum class Chwila { Nadawanie, Pytanie, Wznowienie };

TEST_F(ZakloceniaPty, EveryMenuActionAndButtonDuringADownloadLeavesItWholeAndOpensNoDialog) {
    struct Przypadek {
        const char* opis;
        Chwila chwila;
    };
    const Przypadek przypadki[] = {
        {"a download at its tenth frame", Chwila::Nadawanie},
        {"a download queued while a poll waits for its answer", Chwila::Pytanie},
        {"a names run queued while a quiet reconnection waits for its answer",
         Chwila::Wznowienie},
    };
    const auto widoczne = [] {
        QStringList okna;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() != QStringLiteral("OknoModalneTestu"))
                okna << w->objectName() + QLatin1Char(':') + w->metaObject()->className();
        okna.sort();
        return okna;
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const int petle = PetleWWatkuGlownym();
        aplikacja.reset();
        nowaCentrala();
        dialogi = DialogiTestowe();
        zakonczenia = 0;
        uruchomGotowa();
        // A clean download first: what the central must see again, byte for byte.
        const int przedPierwszym = int(centrala->ramki.size());
        wykonaj(Akcja::Nadaj);
        ASSERT_EQ(stan(), KoniecNadawania);
        const QList<QByteArray> wzor = centrala->ramki.mid(przedPierwszym);
        ASSERT_EQ(wzor.size(), 51);
        tyknij();
        ASSERT_EQ(przyciski(), QStringLiteral("ONFPDI"));

        // Every window of the tools open, as an installer may have them, and a name being typed.
        aplikacja->PokazOknoPortow();
        aplikacja->PokazDziennik();
        aplikacja->PokazPorownanie(QStringLiteral("Edytor i plik"), {});
        aplikacja->PokazPodgladLacza();
        aplikacja->PokazCentralePokazowa();
        aplikacja->obiekty()->MenuNowy->trigger(); // the list of sites and a new site's card
        piszNazwe();
        okno()->OpcjeTerminala->show();
        ASSERT_TRUE(nazwaPisana());

        // The line lost, and the central back under its number: the reconnection has a port to
        // open.
        const auto liniaPrzepadla = [this] {
            centrala->zerwijPolaczenie();
            QTest::qWait(20);
            tyknij();
            ASSERT_EQ(linia().linia, StanLinii::BrakLinii);
            nowaCentrala();
        };
        // The poll, or the reconnection, held at its first frame.
        const auto zatrzymaj = [&] {
            wstrzymajPrzyRozkazie(RozkazPytanie);
            if (p.chwila == Chwila::Pytanie)
                silnik().pytajTeraz();
            else
                silnik().wznowTeraz();
            ASSERT_TRUE(czekajNaPostoj());
            EXPECT_EQ(linia().rozmowa,
                      p.chwila == Chwila::Pytanie ? Rozmowa::Pytanie : Rozmowa::Wznowienie);
        };

        // The poll and the reconnection change nothing of the model: a name being typed stays as
        // it is, while they wait for the central with a modal dialog open and after they end.
        if (p.chwila != Chwila::Nadawanie) {
            if (p.chwila == Chwila::Wznowienie) {
                liniaPrzepadla();
                ASSERT_TRUE(nazwaPisana()) << "the poll that found the line gone";
            }
            zatrzymaj();
            EXPECT_TRUE(nazwaPisana());
            wOknieModalnym([&] {
                EXPECT_TRUE(nazwaPisana());
                // The dialog does not hold the engine up.
                pusc();
                czekaj();
                EXPECT_TRUE(nazwaPisana());
            });
            EXPECT_TRUE(nazwaPisana());
            EXPECT_EQ(linia().linia, StanLinii::Gotowa);
            EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
            EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        }

        // Now the transfer the user clicks: held at its tenth frame, or waiting behind the poll
        // or the reconnection, which is held at its first.
        int poczatek = 0; // of the conversation held, in the central's frames
        switch (p.chwila) {
        case Chwila::Nadawanie:
            poczatek = int(centrala->ramki.size());
            wstrzymajPrzy([licznik = 0](const QByteArray&) mutable { return ++licznik == 10; });
            kliknij(Akcja::Nadaj);
            ASSERT_TRUE(czekajNaPostoj());
            break;
        case Chwila::Pytanie:
            poczatek = int(centrala->ramki.size());
            zatrzymaj();
            kliknij(Akcja::Nadaj);
            break;
        case Chwila::Wznowienie:
            liniaPrzepadla();
            poczatek = 0; // a new central: its frames begin with the reconnection's
            zatrzymaj();
            ASSERT_EQ(przyciski().left(2), QStringLiteral("--"));
            kliknij(Akcja::NazwyDoCentrali);
            break;
        }
        // The click is taken: the name being typed is dropped, not confirmed into names that a
        // transfer now holds.
        EXPECT_FALSE(okno()->Nazwa->isVisible());
        const QStringList oknaPrzed = widoczne();
        dialogi.zdarzenia.clear();

        // Any modal window that opens anyway is noted and closed, so that the test cannot hang.
        QStringList modalne;
        QTimer straznik;
        QObject::connect(&straznik, &QTimer::timeout, [&modalne] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m->objectName() != QStringLiteral("OknoModalneTestu")) {
                modalne << m->metaObject()->className();
                m->close();
            }
        });
        straznik.start(20);

        // Everything at once, in a modal dialog; then the central answers.
        int wyzwolonych = 0;
        QStringList oknaWTrakcie;
        QString przyciskiWTrakcie;
        // The panels' captions stay readable: the controls are off, not the panels.
        QStringList wylaczoneNapisy;
        bool poleWylaczone = false, poleCzytelne = false;
        wOknieModalnym([&] {
            przyciskiWTrakcie = przyciski();
            for (QFrame* panel : edytor()->SSPanel)
                for (QLabel* l : panel->findChildren<QLabel*>())
                    if (!qobject_cast<PoleLiczbowe*>(l) && !l->isEnabled())
                        wylaczoneNapisy << l->objectName();
            const PoleLiczbowe* pole = edytor()->Ogolne->TLiczStref;
            poleWylaczone = !pole->isEnabled();
            poleCzytelne = pole->palette().color(QPalette::Disabled, QPalette::WindowText) ==
                           pole->palette().color(QPalette::Active, QPalette::WindowText);
            wyzwolonych = wszystkoNaraz();
            oknaWTrakcie = widoczne();
            pusc();
            czekaj();
        });
        straznik.stop();

        EXPECT_GT(wyzwolonych, 10);
        // Saving and printing only read the model: they stay on.
        EXPECT_EQ(przyciskiWTrakcie, QStringLiteral("---PD-"));
        EXPECT_TRUE(wylaczoneNapisy.isEmpty()) << wylaczoneNapisy.join(' ').toStdString();
        EXPECT_TRUE(poleWylaczone);
        EXPECT_TRUE(poleCzytelne);
        // The one modal window: the report's preview, which only reads the model and holds up no
        // transfer.
        EXPECT_EQ(modalne, QStringList{QStringLiteral("PodgladDokumentu")});
        // Nothing asked through the dialogs but file dialogs (cancelled) and the one question
        // that holds nothing up: whether to end the program (answered No).
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
        ASSERT_EQ(dialogi.pytaniaBezCzekania.size(), 1)
            << dialogi.zdarzenia.join('|').toStdString();
        EXPECT_TRUE(dialogi.pytaniaBezCzekania[0].endsWith(
            QStringLiteral("Zakończyć program mimo to?")));
        // The question names the transfer: the one that runs, or the one waiting for its turn,
        // of which nothing has gone out yet.
        if (p.chwila == Chwila::Nadawanie) {
            EXPECT_TRUE(dialogi.pytaniaBezCzekania[0].startsWith(
                QStringLiteral("Trwa nadawanie konfiguracji do centrali.")))
                << dialogi.pytaniaBezCzekania[0].toStdString();
        } else {
            EXPECT_TRUE(dialogi.pytaniaBezCzekania[0].startsWith(
                QStringLiteral("Czeka na swoją kolej ")))
                << dialogi.pytaniaBezCzekania[0].toStdString();
            EXPECT_TRUE(dialogi.pytaniaBezCzekania[0].contains(
                QStringLiteral("do centrali nic jeszcze nie wysłano")));
        }
        for (const QString& z : dialogi.zdarzenia)
            EXPECT_TRUE(z.startsWith(QStringLiteral("zapisz:")) ||
                        z.startsWith(QStringLiteral("otworz:")) ||
                        z.startsWith(QStringLiteral("pytanie bez czekania:")))
                << z.toStdString();
        EXPECT_EQ(zakonczenia, 0);
        // No window came up meanwhile (closing one is harmless).
        for (const QString& o : oknaWTrakcie)
            EXPECT_TRUE(oknaPrzed.contains(o)) << o.toStdString();

        Konfiguracja oczekiwany = przed;
        if (p.chwila == Chwila::Wznowienie) {
            // The reconnection whole (the poll, the identification, the poll), then the names run
            // (its poll, 291 frames); then the download, which the sweep did not touch either.
            const QList<QByteArray> ramki = centrala->ramki.mid(poczatek);
            ASSERT_EQ(ramki.size(), 3 + 1 + 291);
            EXPECT_EQ(quint8(ramki[0][1]), RozkazPytanie);
            EXPECT_EQ(quint8(ramki[1][1]), RozkazNumerCentrali);
            EXPECT_EQ(quint8(ramki[2][1]), RozkazPytanie);
            EXPECT_EQ(quint8(ramki[3][1]), RozkazPytanie);
            EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
            bezZmianGrupIAlarmow(oczekiwany);
            bezZmianStref(oczekiwany, 254);
            tyknij();
            poczatek = int(centrala->ramki.size());
            wykonaj(Akcja::Nadaj);
        } else if (p.chwila == Chwila::Pytanie) {
            // The poll's own frame first, never mixed with the download's.
            ASSERT_GT(centrala->ramki.size(), poczatek);
            EXPECT_EQ(quint8(centrala->ramki[poczatek][1]), RozkazPytanie);
            ++poczatek;
        }
        EXPECT_EQ(stan(), KoniecNadawania);
        EXPECT_EQ(centrala->ramki.mid(poczatek), wzor);
        // Nothing of the sweep, nor the name that was being typed, reached the model.
        EXPECT_EQ(roznica(aplikacja->model, oczekiwany), "");
        EXPECT_EQ(przyciski(), QStringLiteral("ONFPDI"));
        EXPECT_EQ(PetleWWatkuGlownym(), petle);
    }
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
            kliknij(Akcja::Nadaj);
            if (p.zakonczen) {
                // The engine is stopped with the process: there is no end of it to wait for.
                QDeadlineTimer termin(20000);
                while (zakonczenia == 0 && !termin.hasExpired())
                    ObsluzZdarzenia(5);
                ObsluzZdarzenia(50);
            } else {
                czekaj();
            }
        } else {
            aplikacja->kwr()->MenuKoniec->trigger();
            // The question answers on a later pass of the event loop.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(zakonczenia, p.zakonczen);
        // (A process really ended says nothing more; here the engine is stopped and the download
        // it cut short may still be told of.)
        if (!p.wTrakcieNadawania || !p.zakonczen) {
            EXPECT_EQ(dialogi.komunikaty, p.komunikaty);
        }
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
        ASSERT_TRUE(linia().urzadzenie.isEmpty());
        EXPECT_EQ(linia().linia, StanLinii::BrakLinii);
        EXPECT_EQ(stan(), BrakLacznosci);
        EXPECT_EQ(linia().numerCentrali, QString());
        // While the device is not there nothing is tried.
        szukajUrzadzenia();
        EXPECT_TRUE(linia().urzadzenie.isEmpty());

        // The central is back under the same port number.
        nowaCentrala();
        dialogi.komunikaty.clear();
        szukajUrzadzenia();
        EXPECT_EQ(linia().urzadzenie, centrala->sciezkaUrzadzenia());
        EXPECT_FALSE(linia().brakPolaczenia);
        EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
        EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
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
    ASSERT_TRUE(linia().urzadzenie.isEmpty());
    // The port's number now leads to something that is there but is no serial device.
    QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
    ASSERT_TRUE(mapa.open(QIODevice::WriteOnly));
    mapa.write("7,\"" + katalog.path().toLocal8Bit() + "\"\r\n");
    mapa.close();
    // Each attempt is a reconnection of the engine's: counted as it starts.
    int proby = 0;
    QObject::connect(&silnik(), &Silnik::stanZmieniony, &silnik(),
                     [&proby, bylo = Rozmowa::Brak](const StanSilnika& s) mutable {
                         proby += s.rozmowa == Rozmowa::Wznowienie && bylo != s.rozmowa;
                         bylo = s.rozmowa;
                     });
    for (int t = 0; t < 12; ++t)
        szukajUrzadzenia();
    EXPECT_TRUE(linia().urzadzenie.isEmpty());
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
    EXPECT_EQ(linia().urzadzenie, centrala->sciezkaUrzadzenia());
    EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
}

TEST_F(ZakloceniaPty, ACentralSilentAtStartUpIsIdentifiedWhenItAnswers) {
    // Ten silent tries at start-up and three at every poll: on a faster clock.
    zegar.Przyspieszenie = 10;
    centrala->milczy = true;
    uruchom();
    EXPECT_EQ(dialogi.komunikaty, QStringList{KomunikatBrakuUrzadzeniaZPokazem});
    EXPECT_FALSE(linia().urzadzenie.isEmpty());
    EXPECT_EQ(linia().numerCentrali, QString());
    // The poll goes on asking the silent central: the port stays open.
    tyknij();
    EXPECT_EQ(stan(), BrakLacznosci);
    EXPECT_EQ(linia().linia, StanLinii::Milczy);
    EXPECT_FALSE(linia().urzadzenie.isEmpty());
    // The cable reaches the central: out of its download mode it says who it is. Its answers
    // come on the usual clock, so that a busy machine does not make them look late.
    zegar.Przyspieszenie = 2;
    centrala->milczy = false;
    tyknij();
    EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));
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
    EXPECT_EQ(linia().numerCentrali, QString());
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
    czekaj();
    bool naglowekNieznanej = false;
    for (QLabel* l : aplikacja->kwr()->findChildren<QLabel*>(QStringLiteral("Naglowek")))
        naglowekNieznanej = naglowekNieznanej ||
                            l->text().startsWith(QStringLiteral("Edytor i centrala nieznana"));
    EXPECT_TRUE(naglowekNieznanej);

    // The installer leaves download mode at the keypad: the next poll learns the number.
    centrala->trybPobierania = false;
    tyknij();
    EXPECT_EQ(linia().numerCentrali, QStringLiteral("0127"));

    // The cable moves to another central; the line is silent meanwhile.
    centrala->milczy = true;
    tyknij();
    EXPECT_EQ(linia().numerCentrali, QString());
    centrala->numer = "0999";
    centrala->milczy = false;
    centrala->trybPobierania = false;
    tyknij();
    EXPECT_EQ(linia().numerCentrali, QStringLiteral("0999"));
    centrala->trybPobierania = true;
    tyknij();
    wykonaj(Akcja::Nadaj);
    dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
    ASSERT_FALSE(dziennik.isEmpty());
    EXPECT_EQ(dziennik.first().numerCentrali, QStringLiteral("0999"));
}

// ---- Stops that stop -------------------------------------------------------------------------

// Passes of the windows' event loop until cond holds, each timed: the longest is what the window
// was held up by.
struct PomiarOkna {
    qint64 najdluzszyMs = 0;
    bool spelnione = false;
};
PomiarOkna CzekajNaOkno(const std::function<bool()>& warunek, int limitMs = 20000) {
    PomiarOkna p;
    QDeadlineTimer termin(limitMs);
    while (!(p.spelnione = warunek()) && !termin.hasExpired()) {
        QElapsedTimer przebieg;
        przebieg.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        p.najdluzszyMs = std::max(p.najdluzszyMs, przebieg.elapsed());
        QThread::msleep(1);
    }
    return p;
}

TEST_F(ZakloceniaPty, QuittingDuringASilentTerminalRunHoldsTheWindowUpNoLonger) {
    uruchomGotowa();
    terminal->skrypt = [](int, const QByteArray&) {
        return std::optional(EmulatorTerminala::Odpowiedz::milcz());
    };
    dialogi.odpowiedziBezCzekania.enqueue(Odpowiedz::Ok);
    kliknij(Akcja::NazwyDoTerminala);
    ASSERT_TRUE(CzekajNaOkno([this] { return terminal->ramki.size() >= 1; }).spelnione);
    // "Tak" to the question: from the answer to the end of the process, the window is never
    // held up for more than 150 ms, although every name would cost two seconds of silence.
    QElapsedTimer odKonca;
    odKonca.start();
    aplikacja->kwr()->MenuKoniec->trigger();
    const PomiarOkna p = CzekajNaOkno([this] { return zakonczenia == 1; });
    EXPECT_TRUE(p.spelnione);
    EXPECT_LT(p.najdluzszyMs, 150);
    EXPECT_LT(odKonca.elapsed(), 1500);
    // The run is journalled as cut short by the end of the program.
    bool przerwanie = false;
    for (const WpisDziennika& w : CzytajDziennik(aplikacja->sciezkaDziennika()))
        przerwanie = przerwanie || (w.rodzaj == RodzajOperacji::NadawanieDoTerminala &&
                                    w.wynik.startsWith(QStringLiteral("Przerwane")));
    EXPECT_TRUE(przerwanie);
}

TEST_F(ZakloceniaPty, AStopPressedWhileARunWaitsForItsTurnStopsThatRunAsTable) {
    struct Przypadek {
        const char* opis;
        Akcja akcja;
    };
    const QList<Przypadek> przypadki = {{"names to the central", Akcja::NazwyDoCentrali},
                                        {"names to the terminal", Akcja::NazwyDoTerminala}};
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        nowyTerminal();
        uruchomGotowa();
        aplikacja->kwr()->MenuNazwy->trigger();
        // The engine is held by a poll while the run waits behind it.
        auto trzyma = std::make_shared<QSemaphore>();
        auto pusc = std::make_shared<QSemaphore>();
        silnik().zlec(Rozmowa::Pytanie, [trzyma, pusc](KontekstRozmowy&) {
            trzyma->release();
            pusc->acquire();
        });
        ASSERT_TRUE(trzyma->tryAcquire(1, 20000));
        const int ramekCentrali = int(centrala->ramki.size());
        kliknij(p.akcja);
        okno()->Zatrrzymaj->click();
        pusc->release();
        czekaj();
        // Nothing of the stopped run went out, to the central or to the terminal.
        EXPECT_EQ(int(centrala->ramki.size()), ramekCentrali);
        EXPECT_TRUE(terminal->ramki.isEmpty());
        if (p.akcja == Akcja::NazwyDoCentrali)
            EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało przerwane"))
                << okno()->windowTitle().toStdString();
        // The next run is not stopped by that press.
        wykonaj(Akcja::NazwyDoCentrali);
        EXPECT_EQ(okno()->windowTitle(), QStringLiteral("Nadawanie zostało zakończone"));
    }
}

TEST_F(ZakloceniaPty, ASilentTerminalIsGivenUpAfterAFewNamesAndTheMessageSaysWhere) {
    uruchomGotowa();
    // Twenty silent sends of half a second: the clock runs five times as fast.
    zegar.Przyspieszenie = 5;
    // The terminal takes the names of zones 0..2, then falls silent. It goes by the zone in
    // the frame, not by the frame's number: an answer that comes late on a busy machine makes
    // the program send that name again, and the resend is taken as well.
    const auto strefa = [](const QByteArray& ramka) { return ramka.mid(3, 3).toInt(); };
    terminal->skrypt = [strefa](int, const QByteArray& ramka) {
        return std::optional(strefa(ramka) < 3 ? EmulatorTerminala::Odpowiedz::przyjmij()
                                               : EmulatorTerminala::Odpowiedz::milcz());
    };
    wykonaj(Akcja::NazwyDoTerminala);
    // Then five names in a row without an answer, four sends each.
    int milczacych = 0;
    for (const QByteArray& r : terminal->ramki)
        milczacych += strefa(r) >= 3;
    EXPECT_EQ(milczacych, NajwiecejNazwBezOdpowiedzi * NajwiecejWyslanRamki);
    EXPECT_GE(terminal->ramki.size(), 3 + milczacych);
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("nazwa strefy 7")))
        << dialogi.komunikaty.last().toStdString();
    EXPECT_FALSE(aplikacja->model.NazwyStref[3].ZmianaStrefy);
    EXPECT_TRUE(aplikacja->model.NazwyStref[4].ZmianaStrefy);
    const QList<WpisDziennika> dziennik = CzytajDziennik(aplikacja->sciezkaDziennika());
    ASSERT_FALSE(dziennik.isEmpty());
    EXPECT_TRUE(dziennik.last().wynik.contains(QStringLiteral("terminal nie odpowiada")))
        << dziennik.last().wynik.toStdString();
}

TEST_F(ZakloceniaPty, QuittingAsATransferEndsFindsItsJournalEntryWrittenAsTable) {
    struct Przypadek {
        const char* opis;
        Akcja akcja;
        RodzajOperacji rodzaj;
        Rozmowa rozmowa;
    };
    const QList<Przypadek> przypadki = {
        {"names to the central", Akcja::NazwyDoCentrali, RodzajOperacji::NadawanieNazw,
         Rozmowa::Nazwy},
        {"names to the terminal", Akcja::NazwyDoTerminala, RodzajOperacji::NadawanieDoTerminala,
         Rozmowa::Terminal},
        {"a read-back", Akcja::Odczyt, RodzajOperacji::OdczytKonfiguracji, Rozmowa::Odczyt},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        aplikacja.reset();
        nowaCentrala();
        nowyTerminal();
        zakonczenia = 0;
        uruchomGotowa();
        aplikacja->ustawieniaWPliku();
        aplikacja->nazwyWPliku();
        aplikacja->kwr()->MenuNazwy->trigger();
        // "Koniec Programu" chosen the moment the engine says the transfer is over: it comes to
        // the windows right behind the transfer's end.
        bool wTrakcie = false;
        const QMetaObject::Connection c = QObject::connect(
            &silnik(), &Silnik::stanZmieniony, &silnik(), [&](const StanSilnika& st) {
                if (st.rozmowa == p.rozmowa)
                    wTrakcie = true;
                else if (wTrakcie && st.rozmowa == Rozmowa::Brak) {
                    wTrakcie = false;
                    QMetaObject::invokeMethod(
                        aplikacja->kwr()->MenuKoniec, [this] { aplikacja->kwr()->MenuKoniec->trigger(); },
                        Qt::QueuedConnection);
                }
            });
        int wpisowPrzyKoncu = -1;
        przyZakonczeniu = [&] {
            for (const WpisDziennika& w : CzytajDziennik(aplikacja->sciezkaDziennika()))
                wpisowPrzyKoncu += w.rodzaj == p.rodzaj;
        };
        kliknij(p.akcja);
        ASSERT_TRUE(CzekajNaOkno([this] { return zakonczenia > 0; }).spelnione);
        QObject::disconnect(c);
        przyZakonczeniu = nullptr;
        // When the program ended, the transfer's entry was in the journal already.
        EXPECT_EQ(wpisowPrzyKoncu, 0) << "entries of the transfer, less one";
    }
}

} // namespace

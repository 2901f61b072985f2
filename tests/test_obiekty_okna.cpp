// The register of sites through the whole configurator on the demo central: a site made in its
// card, its central added, "Nadaj", and the transfer's version in the card with its author and in
// the outcome; an older version opened in the editor and two versions compared; a central the
// register does not know offered on the status bar, and one whose number two sites share asked
// about; a register that cannot be reached never failing a transfer, its version stored by
// itself when the register answers (after the program's end too); the list driven from the
// keyboard, a page at a time with how many match; a card that keeps what was typed; saves of a
// site and of a central refused when someone else saved first; the line led to a site's
// central, and a central answering with another number asked about before a transfer.
#include "compare/OknoPorownania.h"
#include "demo/CentralaPokazowa.h"
#include "demo/OknoCentraliPokazowej.h"
#include "editor/FKonfiguracja.h"
#include "history/Historia.h"
#include "link/PortQt.h"
#include "model/Ustawienia.h"
#include "names/KwrNazwy.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "sites/ObiektyProgramu.h"
#include "sites/OknaObiektow.h"
#include "sites/WatekRejestru.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/ModelUzytkownika.h"
#include "wspolne/RejestrTestowy.h"
#include "wspolne/SerwerMilczacy.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/ZegarPrzyspieszony.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Every case runs on an SQLite register and on a PostgreSQL one set up for a team.
class ObiektyTest : public ::testing::TestWithParam<RodzajBazy> {
protected:
    void SetUp() override {
        if (GetParam() == RodzajBazy::PostgreSQL)
            WYMAGA_POSTGRESA();
        QString blad;
        ASSERT_TRUE(rejestrTestu.przygotuj(GetParam(), katalog.path(), blad)) << blad.toStdString();
        // The program finds its register as the user set it (the file's is the default).
        if (rejestrTestu.pg()) {
            ASSERT_TRUE(ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")),
                                                 rejestrTestu.ustawienia()));
        }
    }
    // The test's register as the program's user, or as another installer reaches it.
    UstawieniaRejestru rejestr(const QString& kto = QString()) const { return rejestrTestu.ustawienia(kto); }

    // On the demo central, its line without its pace, in its download mode.
    void uruchomPokaz() {
        Srodowisko s = SrodowiskoTestowe(katalog.path(), QByteArray(), dialogi, zegar,
                                         [] { return std::make_unique<PortQt>(); });
        s.centralaPokazowa = true;
        s.pytanieCoSekunde = false;
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        aplikacja->PokazCentralePokazowa();
        // (The demo central keeps its switches from one run to the next.)
        if (!aplikacja->oknoCentraliPokazowej()->BezOpoznien->isChecked())
            aplikacja->oknoCentraliPokazowej()->BezOpoznien->click();
        czekaj();
        if (!aplikacja->oknoCentraliPokazowej()->TrybDownloadingu->isChecked())
            aplikacja->oknoCentraliPokazowej()->TrybDownloadingu->click();
        tyknij();
        ASSERT_TRUE(edytor()->ComWysKonfig->isEnabled());
        aplikacja->model = ModelUzytkownika(false);
        aplikacja->PokazModel();
        dialogi.komunikaty.clear();
    }

    FKonfiguracja* edytor() const { return aplikacja->fKonfiguracja(); }
    ObiektyProgramu* obiekty() const { return aplikacja->obiekty(); }
    QString wynik() const { return aplikacja->kwr()->OstatniWynik->text(); }
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(*aplikacja->silnik())); }
    void tyknij() {
        aplikacja->silnik()->pytajTeraz();
        czekaj();
    }
    void nadaj() {
        ASSERT_TRUE(edytor()->ComWysKonfig->isEnabled());
        edytor()->ComWysKonfig->click();
        czekaj();
    }
    // Until every request of the register's windows and of the transfers has been answered.
    void czekajNaRejestr() {
        QDeadlineTimer termin(20000);
        auto zajete = [this] {
            if (obiekty()->oczekujacych() > 0 || obiekty()->rejestr()->oczekujacych() > 0)
                return true;
            if (OknoObiektow* o = obiekty()->okno()) {
                if (o->oczekujacych() > 0)
                    return true;
                for (KartaObiektu* k : o->karty())
                    if (k->oczekujacych() > 0)
                        return true;
            }
            return false;
        };
        while (zajete() && !termin.hasExpired())
            ObsluzZdarzenia(10);
        ASSERT_FALSE(zajete()) << "the register did not answer";
    }
    OknoObiektow* lista() {
        obiekty()->MenuLista->trigger();
        return obiekty()->okno();
    }
    // A new site made in its card, and the demo central added to it.
    KartaObiektu* nowyObiektZCentrala(const QString& kod, const QString& nazwa) {
        obiekty()->MenuNowy->trigger();
        KartaObiektu* k = nullptr;
        for (KartaObiektu* c : obiekty()->okno()->karty())
            if (c->id() == 0)
                k = c;
        EXPECT_TRUE(k);
        if (!k)
            return nullptr;
        QTest::keyClicks(k->Kod, kod);
        k->Nazwa->setText(nazwa); // (the test keyboard types ASCII only)
        k->Zapisz->click();
        czekajNaRejestr();
        EXPECT_NE(k->id(), 0) << k->Stan->text().toStdString();
        dialogi.odpowiedzi.enqueue(NumerCentraliPokazowej);
        dialogi.odpowiedzi.enqueue(QStringLiteral("7"));
        k->DodajCentrale->click();
        czekajNaRejestr();
        EXPECT_EQ(k->centrale().size(), 1);
        return k;
    }
    // A register file with a site and its central (of the number given, reached by polaczenie):
    // the central's id.
    qint64 rejestrZCentrala(const QString& kod, const QString& numer,
                            const QString& polaczenie = QStringLiteral("1")) {
        Rejestr r;
        EXPECT_TRUE(r.polacz(rejestr(QStringLiteral("ola")))) << r.blad().tekst.toStdString();
        Obiekt o;
        if (const auto jest = r.obiektOKodzie(kod))
            o = *jest;
        else {
            o.kod = kod;
            EXPECT_TRUE(r.dodajObiekt(o, QStringLiteral("ola"), QDateTime::currentDateTimeUtc()));
        }
        Centrala c;
        c.obiektId = o.id;
        c.numer = numer;
        c.polaczenie = polaczenie;
        EXPECT_TRUE(r.dodajCentrale(c, QStringLiteral("ola"), QDateTime::currentDateTimeUtc()))
            << r.blad().tekst.toStdString();
        return c.id;
    }
    KartaObiektu* kartaWidoczna() {
        if (!obiekty()->okno())
            return nullptr;
        for (KartaObiektu* c : obiekty()->okno()->karty())
            if (c->isVisible())
                return c;
        return nullptr;
    }

    // The rows of a table, each as its cells joined by " | ".
    static QStringList wiersze(QTableWidget* t) {
        QStringList w;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList c;
            for (int k = 0; k < t->columnCount(); ++k)
                c << (t->item(r, k) ? t->item(r, k)->text() : QString());
            w << c.join(QStringLiteral(" | "));
        }
        return w;
    }

    QTemporaryDir katalog;
    RejestrTestowy rejestrTestu;
    ZegarPrzyspieszony zegar;
    DialogiTestowe dialogi;
    std::unique_ptr<Aplikacja> aplikacja;
};

TEST_P(ObiektyTest, NadajAddsAVersionWithItsAuthorAndOlderOnesOpenAndCompare) {
    uruchomPokaz();
    KartaObiektu* k = nowyObiektZCentrala(QStringLiteral("SKLEP-1"), QStringLiteral("Sklep Łódź"));
    ASSERT_TRUE(k);
    EXPECT_EQ(wiersze(k->Centrale), QStringList{QStringLiteral("0999 |  | 7 | w użyciu")});
    EXPECT_EQ(k->Wersje->rowCount(), 0);

    const Konfiguracja pierwsza = aplikacja->model;
    nadaj();
    czekajNaRejestr();
    EXPECT_TRUE(wynik().contains(QStringLiteral("Nadawanie zostało pomyślnie zakończone")))
        << wynik().toStdString();
    EXPECT_TRUE(wynik().endsWith(QStringLiteral(" · Obiekt SKLEP-1 (Sklep Łódź): wersja w rejestrze")))
        << wynik().toStdString();
    ASSERT_EQ(k->Wersje->rowCount(), 1);
    EXPECT_TRUE(wiersze(k->Wersje)[0].contains(QStringLiteral("Nadanie do centrali | ") +
                                               NazwaUzytkownika()))
        << wiersze(k->Wersje)[0].toStdString();
    EXPECT_EQ(k->Dziennik->rowCount(), 1); // its journal entry with it
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();

    // A second download of something else: two versions, the newest first.
    aplikacja->model.ParametryOgolne[1] = pierwsza.ParametryOgolne[1] == 30 ? 45 : 30;
    aplikacja->PokazModel();
    nadaj();
    czekajNaRejestr();
    ASSERT_EQ(k->Wersje->rowCount(), 2);

    // The older one into the editor: what was sent first is what the editor holds.
    k->Wersje->selectRow(1);
    ASSERT_TRUE(k->OtworzWEdytorze->isEnabled());
    k->OtworzWEdytorze->click();
    czekajNaRejestr();
    EXPECT_EQ(aplikacja->model.ParametryOgolne[1], pierwsza.ParametryOgolne[1]);
    EXPECT_EQ(aplikacja->model.NazwyStref[3].NazwaStrefy, pierwsza.NazwyStref[3].NazwaStrefy);
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().startsWith(QStringLiteral("Otwarto w edytorze")))
        << dialogi.komunikaty.last().toStdString();
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("SKLEP-1")));

    // The two compared: one difference, the exit time.
    k->Wersje->clearSelection();
    k->Wersje->setSelectionMode(QAbstractItemView::MultiSelection);
    k->Wersje->selectRow(0);
    k->Wersje->selectRow(1);
    ASSERT_TRUE(k->PorownajDwie->isEnabled());
    k->PorownajDwie->click();
    czekajNaRejestr();
    auto* porownanie = aplikacja->kwr()->findChild<OknoPorownania*>();
    ASSERT_TRUE(porownanie);
    EXPECT_TRUE(porownanie->Naglowek->text().contains(QStringLiteral("starsza wersja")))
        << porownanie->Naglowek->text().toStdString();
    const QString linie = porownanie->linie().join(u'\n');
    EXPECT_TRUE(linie.contains(QStringLiteral("starsza")) && linie.contains(QStringLiteral("nowsza")))
        << linie.toStdString();
    EXPECT_FALSE(linie.contains(TakieSameKonfiguracje())) << linie.toStdString();
}

TEST_P(ObiektyTest, ACentralTheRegisterDoesNotKnowIsOfferedOnTheStatusBarOnce) {
    uruchomPokaz();
    nadaj();
    czekajNaRejestr();
    // No box in the middle of work: a button on the status bar.
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    QPushButton* propozycja = obiekty()->Propozycja;
    ASSERT_TRUE(propozycja->isVisible());
    EXPECT_TRUE(propozycja->text().startsWith(QStringLiteral("Centrali nr 0999 nie ma w rejestrze")))
        << propozycja->text().toStdString();
    EXPECT_FALSE(wynik().contains(QStringLiteral("Obiekt")));

    // A site for it, then the offer taken: the central joins the site chosen, with the version
    // of the transfer that found it.
    obiekty()->MenuNowy->trigger();
    KartaObiektu* k = obiekty()->okno()->karty().value(0);
    ASSERT_TRUE(k);
    QTest::keyClicks(k->Kod, QStringLiteral("SZKOLA"));
    k->Zapisz->click();
    czekajNaRejestr();
    k->close();
    propozycja->click();
    EXPECT_FALSE(propozycja->isVisible());
    OknoObiektow* l = obiekty()->okno();
    czekajNaRejestr();
    ASSERT_TRUE(l->DodajCentrale->isVisible());
    ASSERT_EQ(l->Lista->rowCount(), 1);
    l->Lista->selectRow(0);
    dialogi.odpowiedzi.enqueue(QStringLiteral("7"));
    l->DodajCentrale->click();
    czekajNaRejestr();
    EXPECT_FALSE(l->DodajCentrale->isVisible());
    KartaObiektu* karta = nullptr;
    for (KartaObiektu* c : l->karty())
        if (c->isVisible())
            karta = c;
    ASSERT_TRUE(karta);
    czekajNaRejestr();
    EXPECT_EQ(karta->Wersje->rowCount(), 1);
    EXPECT_EQ(wiersze(l->Lista), QStringList{QStringLiteral("SZKOLA |  |  | 0999")});
    // The next transfer names the site, and nothing is offered again.
    nadaj();
    czekajNaRejestr();
    EXPECT_FALSE(propozycja->isVisible());
    EXPECT_TRUE(wynik().contains(QStringLiteral("Obiekt SZKOLA"))) << wynik().toStdString();
}

// A server that takes the connection and says nothing: the transfer ends as usual, its version
// waits on this computer (the list says so), the windows go on meanwhile; once the register
// answers, the version is stored by itself, with no import.
TEST_P(ObiektyTest, AnUnreachableRegisterNeverFailsATransferAndItsVersionIsStoredWhenItAnswers) {
    SerwerMilczacy cichy;
    ASSERT_TRUE(cichy.slucha());
    UstawieniaRejestru milczacy = cichy.rejestr();
    milczacy.limitPolaczeniaS = 2; // libpq's shortest
    ASSERT_TRUE(ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")), milczacy));
    // The register it will find later: the demo central is a site's there.
    const qint64 centralaId = rejestrZCentrala(QStringLiteral("PIEK-001"), NumerCentraliPokazowej);
    uruchomPokaz();
    OknoObiektow* l = lista();
    nadaj();
    EXPECT_TRUE(wynik().contains(QStringLiteral("Nadawanie zostało pomyślnie zakończone")));
    // While the register's thread waits for the server, this one types.
    QTest::keyClicks(l->Szukaj, QStringLiteral("abc"));
    EXPECT_EQ(l->Szukaj->text(), QStringLiteral("abc"));
    czekajNaRejestr();
    EXPECT_TRUE(cichy.odwiedzony());
    EXPECT_TRUE(wynik().contains(QStringLiteral("Rejestr obiektów niedostępny: wersja czeka na tym "
                                                "komputerze")))
        << wynik().toStdString();
    EXPECT_EQ(obiekty()->kolejka().ile(), 1);
    EXPECT_TRUE(l->Stan->text().contains(QStringLiteral("czeka na zapis w rejestrze: 1 wersja")))
        << l->Stan->text().toStdString();
    // The failed search left no list standing, and said why.
    EXPECT_EQ(l->Lista->rowCount(), 0);
    EXPECT_TRUE(l->Liczba->text().startsWith(QStringLiteral("Szukanie nie powiodło się")))
        << l->Liczba->text().toStdString();

    // The register answers again (here: the right one is chosen): what waited is stored.
    l->zastosujPolaczenie(rejestr());
    czekajNaRejestr();
    EXPECT_EQ(obiekty()->kolejka().ile(), 0);
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    EXPECT_EQ(r.wersje(centralaId)->size(), 1);
    EXPECT_EQ(r.zdarzenia(centralaId)->size(), 1);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
}

// The program ends with a version the register has not got: it says so, and the next start
// stores it by itself.
TEST_P(ObiektyTest, QuittingWithAVersionWaitingSaysSoAndTheNextStartStoresIt) {
    SerwerMilczacy cichy;
    ASSERT_TRUE(cichy.slucha());
    UstawieniaRejestru milczacy = cichy.rejestr();
    milczacy.limitPolaczeniaS = 2; // libpq's shortest
    ASSERT_TRUE(ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")), milczacy));
    const qint64 centralaId = rejestrZCentrala(QStringLiteral("PIEK-001"), NumerCentraliPokazowej);
    uruchomPokaz();
    nadaj();
    czekajNaRejestr();
    aplikacja->model = aplikacja->model; // nothing unsaved to ask about
    aplikacja->ustawieniaWPliku();
    aplikacja->nazwyWPliku();
    dialogi.komunikaty.clear();
    aplikacja->Zakoncz();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(QStringLiteral("Rejestr obiektów nie ma jeszcze: 1 "
                                                                "wersja (centrala nr 0999")))
        << dialogi.komunikaty[0].toStdString();
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("także przy następnym uruchomieniu")));
    EXPECT_EQ(dialogi.przyciski.last(), false); // told, not asked: nothing is lost
    aplikacja.reset();

    // The next start, with the register there.
    ASSERT_TRUE(ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")), rejestr()));
    uruchomPokaz();
    czekajNaRejestr();
    EXPECT_EQ(obiekty()->kolejka().ile(), 0);
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    EXPECT_EQ(r.wersje(centralaId)->size(), 1);
}

TEST_P(ObiektyTest, TheListIsKeyboardFirstAndASecondWriterIsRefused) {
    uruchomPokaz();
    nowyObiektZCentrala(QStringLiteral("BANK"), QStringLiteral("Bank Łódź"));
    obiekty()->MenuNowy->trigger();
    KartaObiektu* inna = nullptr;
    for (KartaObiektu* c : obiekty()->okno()->karty())
        if (c->id() == 0)
            inna = c;
    ASSERT_TRUE(inna);
    QTest::keyClicks(inna->Kod, QStringLiteral("APTEKA"));
    inna->Zapisz->click();
    czekajNaRejestr();
    for (KartaObiektu* c : obiekty()->okno()->karty())
        c->close();

    OknoObiektow* l = lista();
    czekajNaRejestr();
    EXPECT_EQ(l->Lista->rowCount(), 2);
    QTest::keyClicks(l->Szukaj, QStringLiteral("LODZ"));
    czekajNaRejestr();
    ASSERT_EQ(wiersze(l->Lista), QStringList{QStringLiteral("BANK | Bank Łódź |  | 0999")});
    QTest::keyClick(l->Szukaj, Qt::Key_Down);
    EXPECT_TRUE(l->Lista->hasFocus() || QApplication::focusWidget() == l->Lista);
    QTest::keyClick(l->Lista, Qt::Key_Return);
    czekajNaRejestr();
    KartaObiektu* karta = nullptr;
    for (KartaObiektu* c : l->karty())
        if (c->isVisible())
            karta = c;
    ASSERT_TRUE(karta);
    EXPECT_EQ(karta->Kod->text(), QStringLiteral("BANK"));

    // Someone else saves the site meanwhile.
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr(QStringLiteral("ola"))));
        Obiekt o = *r.obiektOKodzie(QStringLiteral("BANK"));
        o.telefon = QStringLiteral("42 600 00 00");
        ASSERT_TRUE(r.zapiszObiekt(o, QStringLiteral("ola"), QDateTime::currentDateTimeUtc()));
    }
    QTest::keyClicks(karta->Adres, QStringLiteral("Piotrkowska 1"));
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok); // read it again
    karta->Zapisz->click();
    czekajNaRejestr();
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("zmienił(a) ola")))
        << dialogi.komunikaty.last().toStdString();
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("Wczytać obiekt ponownie?")));
    // Reloaded: hers is shown, nothing of it was overwritten.
    EXPECT_EQ(karta->Telefon->text(), QStringLiteral("42 600 00 00"));
    EXPECT_EQ(karta->Adres->text(), QString());
}

TEST_P(ObiektyTest, AReadOnlyRegisterSaysSoAndOffersNoChanges) {
    {
        Rejestr r;
        UstawieniaRejestru u = rejestr();
        ASSERT_TRUE(r.polacz(u));
        Obiekt o;
        o.kod = QStringLiteral("MAGAZYN");
        ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), QDateTime::currentDateTimeUtc()));
        u.tylkoOdczyt = true;
        ASSERT_TRUE(ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")), u));
    }
    uruchomPokaz();
    OknoObiektow* l = lista();
    czekajNaRejestr();
    EXPECT_TRUE(l->Stan->text().endsWith(QStringLiteral("tylko do odczytu"))) << l->Stan->text().toStdString();
    EXPECT_FALSE(l->Nowy->isEnabled());
    dialogi.komunikaty.clear();
    l->ImportHistorii->click();
    ASSERT_EQ(dialogi.komunikaty.size(), 1); // said at once, nothing asked
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("tylko do odczytu")));
    l->Lista->selectRow(0);
    l->Otworz->click();
    czekajNaRejestr();
    KartaObiektu* k = l->karty().value(0);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->Kod->isReadOnly());
    EXPECT_FALSE(k->Zapisz->isEnabled());
    EXPECT_FALSE(k->DodajCentrale->isEnabled());
}

// A history that cannot take the snapshot: the register still gets the version, made from what
// was sent.
TEST_P(ObiektyTest, AHistoryThatCannotBeWrittenStillGivesTheRegisterItsVersion) {
    uruchomPokaz();
    KartaObiektu* k = nowyObiektZCentrala(QStringLiteral("DOM"), QStringLiteral("Dom"));
    ASSERT_TRUE(k);
    QFile plik(aplikacja->katalogHistorii()); // a file where the folder should be
    ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    plik.close();
    const Konfiguracja wyslana = aplikacja->model;
    nadaj();
    czekajNaRejestr();
    ASSERT_EQ(k->Wersje->rowCount(), 1);
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    const auto wersje = r.wersje(r.centraleONumerze(NumerCentraliPokazowej)->at(0).id, true);
    ASSERT_TRUE(wersje && wersje->size() == 1);
    Konfiguracja z;
    ASSERT_TRUE(WczytajUstawienia(z, wersje->at(0).ustawienia).pelny());
    EXPECT_EQ(z.ParametryOgolne, wyslana.ParametryOgolne);
    EXPECT_FALSE(wersje->at(0).nazwy.isEmpty());
}

// What is typed in a card stays until it is saved or let go: a transfer's version and a central
// added refresh the card's lists, not its fields; closing it asks, and so does the end of the
// program.
TEST_P(ObiektyTest, ACardNeverThrowsAwayWhatWasTyped) {
    uruchomPokaz();
    KartaObiektu* k = nowyObiektZCentrala(QStringLiteral("SKLEP-1"), QStringLiteral("Sklep"));
    ASSERT_TRUE(k);
    QTest::keyClicks(k->Uwagi, QStringLiteral("klucz u sasiada"));
    QTest::keyClicks(k->Telefon, QStringLiteral("600 100 200"));
    ASSERT_TRUE(k->edytowana());
    nadaj();
    czekajNaRejestr();
    EXPECT_EQ(k->Wersje->rowCount(), 1); // the list is the register's
    EXPECT_EQ(k->Uwagi->toPlainText(), QStringLiteral("klucz u sasiada"));
    EXPECT_EQ(k->Telefon->text(), QStringLiteral("600 100 200"));
    dialogi.odpowiedzi.enqueue(QStringLiteral("0300"));
    dialogi.odpowiedzi.enqueue(QStringLiteral("2"));
    k->DodajCentrale->click();
    czekajNaRejestr();
    EXPECT_EQ(k->centrale().size(), 2);
    EXPECT_EQ(k->Uwagi->toPlainText(), QStringLiteral("klucz u sasiada"));

    // Closing asks; "Anuluj" keeps the card and its typing.
    dialogi.komunikaty.clear();
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    k->Zamknij->click();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("nie są zapisane w rejestrze")))
        << dialogi.komunikaty[0].toStdString();
    EXPECT_TRUE(k->isVisible());
    // So does the end of the program, naming the card.
    aplikacja->ustawieniaWPliku();
    aplikacja->nazwyWPliku();
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    aplikacja->Zakoncz();
    ASSERT_EQ(dialogi.komunikaty.size(), 2);
    EXPECT_TRUE(dialogi.komunikaty[1].contains(QStringLiteral("kartach obiektów (SKLEP-1)")))
        << dialogi.komunikaty[1].toStdString();
    // Saved, nothing is asked any more.
    k->Zapisz->click();
    czekajNaRejestr();
    EXPECT_FALSE(k->edytowana());
    k->Zamknij->click();
    EXPECT_EQ(dialogi.komunikaty.size(), 2);
    EXPECT_FALSE(k->isVisible());
}

// Another installer changed the central's connection while the card was open: the card's edit
// of it is refused with who and when, and read again the card shows hers.
TEST_P(ObiektyTest, AnEditOfACentralInACardIsRefusedWhenSomeoneElseWasFirst) {
    uruchomPokaz();
    KartaObiektu* k = nowyObiektZCentrala(QStringLiteral("BANK"), QStringLiteral("Bank"));
    ASSERT_TRUE(k);
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr(QStringLiteral("ola"))));
        Centrala c = *r.centrala(k->centrale()[0].id);
        c.polaczenie = QStringLiteral("tcp://10.0.0.7:4001");
        ASSERT_TRUE(r.zapiszCentrale(c, QStringLiteral("ola"), QDateTime::currentDateTimeUtc()));
    }
    dialogi.odpowiedzi.enqueue(QStringLiteral("w piwnicy")); // description
    dialogi.odpowiedzi.enqueue(QStringLiteral("7"));         // the connection as the card knew it
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok);     // read it again
    k->EdytujCentrale->click();
    czekajNaRejestr();
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("zmienił(a) ola")))
        << dialogi.komunikaty.last().toStdString();
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("Wczytać centrale obiektu ponownie?")));
    EXPECT_EQ(wiersze(k->Centrale), QStringList{QStringLiteral("0999 |  | tcp://10.0.0.7:4001 | w użyciu")});
}

// The list comes a page at a time, says how many match and fetches more as it is scrolled.
TEST_P(ObiektyTest, TheListSaysHowManyMatchAndGrowsAsItIsScrolled) {
    {
        Rejestr r;
        ASSERT_TRUE(r.polacz(rejestr(QStringLiteral("ola"))));
        for (int i = 0; i < 450; ++i) {
            Obiekt o;
            o.kod = QStringLiteral("OB-%1").arg(i, 4, 10, QLatin1Char('0'));
            o.adres = i % 3 == 0 ? QStringLiteral("Łódź") : QStringLiteral("Kraków");
            ASSERT_TRUE(r.dodajObiekt(o, QStringLiteral("jan"), QDateTime::currentDateTimeUtc()));
        }
    }
    uruchomPokaz();
    OknoObiektow* l = lista();
    l->resize(760, 480);
    czekajNaRejestr();
    EXPECT_EQ(l->Lista->rowCount(), OknoObiektow::Strona);
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(l->Liczba->text(), QStringLiteral("W rejestrze: 450 obiektów (na liście 200 – przewiń, by "
                                                "zobaczyć dalsze)"));
    for (int strona = 0; strona < 3 && l->Lista->rowCount() < 450; ++strona) {
        l->Lista->scrollToBottom();
        czekajNaRejestr();
    }
    EXPECT_EQ(l->Lista->rowCount(), 450);
    EXPECT_EQ(l->Liczba->text(), QStringLiteral("W rejestrze: 450 obiektów"));
    EXPECT_EQ(l->Lista->item(449, 0)->text(), QStringLiteral("OB-0449"));
    QTest::keyClicks(l->Szukaj, QStringLiteral("lodz"));
    czekajNaRejestr();
    EXPECT_EQ(l->Liczba->text(), QStringLiteral("Pasuje: 150 obiektów"));
    EXPECT_EQ(l->Lista->rowCount(), 150);
}

// Two sites have a central of the demo central's number and the line reaches neither: the
// version waits for the user to say whose it is, and the answer holds for the line.
TEST_P(ObiektyTest, ANumberTwoSitesShareIsAskedAboutAndTheAnswerHoldsForTheLine) {
    rejestrZCentrala(QStringLiteral("SKLEP-A"), NumerCentraliPokazowej, QStringLiteral("5"));
    const qint64 b = rejestrZCentrala(QStringLiteral("SKLEP-B"), NumerCentraliPokazowej,
                                      QStringLiteral("6"));
    uruchomPokaz();
    nadaj();
    czekajNaRejestr();
    EXPECT_TRUE(wynik().contains(QStringLiteral("w obiektach SKLEP-A, SKLEP-B: wybierz obiekt")))
        << wynik().toStdString();
    ASSERT_TRUE(obiekty()->Wybor->isVisible());
    EXPECT_EQ(obiekty()->kolejka().ile(), 1); // it waits, on this computer
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()); // no box in the middle of work
    dialogi.wybory.enqueue(1);
    obiekty()->Wybor->click();
    czekajNaRejestr();
    ASSERT_EQ(dialogi.pozycjeWyboru.size(), 1);
    EXPECT_TRUE(dialogi.pozycjeWyboru[0].value(1).startsWith(QStringLiteral("SKLEP-B – centrala nr 0999")));
    EXPECT_FALSE(obiekty()->Wybor->isVisible());
    EXPECT_EQ(obiekty()->kolejka().ile(), 0);
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    EXPECT_EQ(r.wersje(b)->size(), 1);
    // The next transfer over the same line goes to the same site without a question.
    nadaj();
    czekajNaRejestr();
    EXPECT_EQ(r.wersje(b)->size(), 2);
    EXPECT_EQ(dialogi.pozycjeWyboru.size(), 1);
    EXPECT_TRUE(wynik().contains(QStringLiteral("Obiekt SKLEP-B")));
}

// A site's card leads the line to its central; a central that then answers with another number
// is asked about before anything is sent, and the answer decides.
TEST_P(ObiektyTest, ACardLeadsTheLineToItsCentralAndAnotherNumberIsAskedAboutFirst) {
    uruchomPokaz();
    // Out of its download mode for the opening: it says its number.
    aplikacja->oknoCentraliPokazowej()->TrybDownloadingu->click();
    tyknij();
    const QString urzadzenie = aplikacja->centralaPokazowa()->sciezkaUrzadzenia();
    const qint64 centralaId = rejestrZCentrala(QStringLiteral("PIEK-001"), QStringLiteral("0123"), urzadzenie);
    obiekty()->MenuLista->trigger();
    czekajNaRejestr();
    KartaObiektu* k = obiekty()->okno()->otworzKarte(obiekty()->okno()->wiersze().value(0).obiekt.id);
    czekajNaRejestr();
    ASSERT_EQ(k->centrale().size(), 1);
    ASSERT_TRUE(k->PolaczZCentrala->isEnabled());
    k->PolaczZCentrala->click();
    czekaj();
    ASSERT_TRUE(obiekty()->centralaLinii());
    EXPECT_EQ(aplikacja->silnik()->stan().numerCentrali, NumerCentraliPokazowej);
    EXPECT_TRUE(obiekty()->Linia->isVisible());
    EXPECT_TRUE(obiekty()->Linia->text().contains(QStringLiteral("odpowiada centrala nr 0999")))
        << obiekty()->Linia->text().toStdString();
    aplikacja->oknoCentraliPokazowej()->TrybDownloadingu->click();
    tyknij();
    ASSERT_TRUE(edytor()->ComWysKonfig->isEnabled());
    // "Nie": nothing goes out.
    const int ramek = aplikacja->centralaPokazowa()->centrala().zapisaneRamki;
    dialogi.odpowiedziBezCzekania.enqueue(Odpowiedz::Anuluj);
    edytor()->ComWysKonfig->click();
    ObsluzZdarzenia(50);
    czekaj();
    ASSERT_EQ(dialogi.pytaniaBezCzekania.size(), 1);
    EXPECT_TRUE(dialogi.pytaniaBezCzekania[0].contains(QStringLiteral("w rejestrze ma numer 0123, a "
                                                                      "odpowiada centrala nr 0999")))
        << dialogi.pytaniaBezCzekania[0].toStdString();
    EXPECT_EQ(aplikacja->centralaPokazowa()->centrala().zapisaneRamki, ramek);
    // "Tak": sent, and the version is the site's.
    dialogi.odpowiedziBezCzekania.enqueue(Odpowiedz::Ok);
    edytor()->ComWysKonfig->click();
    ObsluzZdarzenia(50);
    czekaj();
    czekajNaRejestr();
    EXPECT_EQ(aplikacja->centralaPokazowa()->centrala().zapisaneRamki, ramek + 51);
    EXPECT_TRUE(wynik().contains(QStringLiteral("Obiekt PIEK-001"))) << wynik().toStdString();
    Rejestr r;
    ASSERT_TRUE(r.polacz(rejestr()));
    EXPECT_EQ(r.wersje(centralaId)->size(), 1);
    // The line moved elsewhere (back to the demo central itself): the site is forgotten.
    ASSERT_TRUE(aplikacja->UzyjCentraliPokazowej());
    czekaj();
    EXPECT_FALSE(obiekty()->centralaLinii());
    EXPECT_FALSE(obiekty()->Linia->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Bazy, ObiektyTest,
                         ::testing::Values(RodzajBazy::SQLite, RodzajBazy::PostgreSQL),
                         RejestrTestowy::Nazwa);

} // namespace

// The register of sites through the whole configurator on the demo central: a site made in its
// card, its central added, "Nadaj", and the transfer's version in the card with its author and in
// the outcome; an older version opened in the editor and two versions compared; a central the
// register does not know offered on the status bar; a register that cannot be reached never
// failing a transfer, its version brought in later from the history; the list driven from the
// keyboard; a save refused when someone else saved first.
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

class ObiektyTest : public ::testing::Test {
protected:
    // On the demo central, its line without its pace, in its download mode.
    void uruchomPokaz() {
        Srodowisko s = SrodowiskoTestowe(katalog.path(), QByteArray(), dialogi, zegar,
                                         [] { return std::make_unique<PortQt>(); });
        s.centralaPokazowa = true;
        s.pytanieCoSekunde = false;
        aplikacja = std::make_unique<Aplikacja>(s);
        aplikacja->Main();
        aplikacja->PokazCentralePokazowa();
        aplikacja->oknoCentraliPokazowej()->BezOpoznien->click();
        czekaj();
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
    ZegarPrzyspieszony zegar;
    DialogiTestowe dialogi;
    std::unique_ptr<Aplikacja> aplikacja;
};

TEST_F(ObiektyTest, NadajAddsAVersionWithItsAuthorAndOlderOnesOpenAndCompare) {
    uruchomPokaz();
    KartaObiektu* k = nowyObiektZCentrala(QStringLiteral("SKLEP-1"), QStringLiteral("Sklep Łódź"));
    ASSERT_TRUE(k);
    EXPECT_EQ(wiersze(k->Centrale), QStringList{QStringLiteral("0999 |  | 7")});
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

TEST_F(ObiektyTest, ACentralTheRegisterDoesNotKnowIsOfferedOnTheStatusBarOnce) {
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
// stays in the history, the windows go on meanwhile; brought in later by the history's import.
TEST_F(ObiektyTest, AnUnreachableRegisterNeverFailsATransferAndTheHistoryBringsItsVersionLater) {
    SerwerMilczacy cichy;
    ASSERT_TRUE(cichy.slucha());
    ASSERT_TRUE(
        ZapiszUstawieniaRejestru(katalog.filePath(QStringLiteral("rejestr.cfg")), cichy.rejestr()));
    uruchomPokaz();
    OknoObiektow* l = lista();
    nadaj();
    EXPECT_TRUE(wynik().contains(QStringLiteral("Nadawanie zostało pomyślnie zakończone")));
    // While the register's thread waits for the server, this one types.
    QTest::keyClicks(l->Szukaj, QStringLiteral("abc"));
    EXPECT_EQ(l->Szukaj->text(), QStringLiteral("abc"));
    czekajNaRejestr();
    EXPECT_TRUE(cichy.odwiedzony());
    EXPECT_TRUE(wynik().contains(QStringLiteral("Rejestr obiektów niedostępny"))) << wynik().toStdString();
    EXPECT_TRUE(l->Stan->text().startsWith(QStringLiteral("Nie można połączyć się z rejestrem")))
        << l->Stan->text().toStdString();
    ASSERT_EQ(MigawkiCentrali(aplikacja->katalogHistorii(), NumerCentraliPokazowej).size(), 1);

    // The register back (a file this time), the history brought in: the version is there.
    UstawieniaRejestru plik;
    plik.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
    l->zastosujPolaczenie(plik);
    QTest::keyClick(l->Szukaj, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(l->Szukaj, Qt::Key_Delete);
    czekajNaRejestr();
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok);
    l->ImportHistorii->click();
    czekajNaRejestr();
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().contains(QStringLiteral("Nowe wersje: 1")))
        << dialogi.komunikaty.last().toStdString();
    EXPECT_EQ(wiersze(l->Lista), QStringList{QStringLiteral("CENTRALA-0999 | Centrala nr 0999 (z historii) |  | 0999")});
}

TEST_F(ObiektyTest, TheListIsKeyboardFirstAndASecondWriterIsRefused) {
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
        UstawieniaRejestru u;
        u.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
        ASSERT_TRUE(r.polacz(u));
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

TEST_F(ObiektyTest, AReadOnlyRegisterSaysSoAndOffersNoChanges) {
    {
        Rejestr r;
        UstawieniaRejestru u;
        u.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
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
TEST_F(ObiektyTest, AHistoryThatCannotBeWrittenStillGivesTheRegisterItsVersion) {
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
    UstawieniaRejestru u;
    u.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
    ASSERT_TRUE(r.polacz(u));
    const auto wersje = r.wersje(r.centrala(NumerCentraliPokazowej)->id, true);
    ASSERT_TRUE(wersje && wersje->size() == 1);
    Konfiguracja z;
    ASSERT_TRUE(WczytajUstawienia(z, wersje->at(0).ustawienia).pelny());
    EXPECT_EQ(z.ParametryOgolne, wyslana.ParametryOgolne);
    EXPECT_FALSE(wersje->at(0).nazwy.isEmpty());
}

} // namespace

// The whole configurator on an in-memory line keeps a journal of its transfers and a history of
// what it sent and read, compares the editor with the central and with files, and shows both in
// their windows.
#include "journal/Dziennik.h"
#include "journal/OknoDziennika.h"
#include "editor/FKonfiguracja.h"
#include "editor/PanelOgolny.h"
#include "editor/PoleLiczbowe.h"
#include "history/Historia.h"
#include "link/PortPamieciowy.h"
#include "link/Ramki.h"
#include "link/Silnik.h"
#include "link/Zegar.h"
#include "model/Kodowanie.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "names/KwrNazwy.h"
#include "names/PlikNazw.h"
#include "compare/OknoPorownania.h"
#include "shell/KWR.h"
#include "shell/Start.h"
#include "shell/Sterowanie.h"
#include "wspolne/Bramka.h"
#include "wspolne/CzekajNaSilnik.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/SrodowiskoTestowe.h"
#include "wspolne/Zrzut.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Everything the comparison window lists, group titles and differences, as its saved file would.
QStringList lista(OknoPorownania* okno) {
    QStringList linie;
    for (int g = 0; g < okno->Lista->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* galaz = okno->Lista->topLevelItem(g);
        linie << galaz->text(0);
        for (int d = 0; d < galaz->childCount(); ++d)
            linie << QStringLiteral("  ") + galaz->child(d)->text(0);
    }
    return linie;
}

class HistoriaOknaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        petlePrzed = PetleWWatkuGlownym();
        Srodowisko s = SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar, [this] {
            // On the engine's thread, which owns the port and the central's answers.
            auto p = std::make_unique<PortPamieciowy>();
            port = p.get();
            centrala = std::make_unique<CentralaPamieciowa>(*p);
            // Out of its download mode at start-up, so that it is identified.
            centrala->trybPobierania = false;
            p->naZapis = [this](const QByteArray& d) { centrala->dane(d); };
            return p;
        });
        // The test polls when it chooses.
        s.pytanieCoSekunde = false;
        a = std::make_unique<Aplikacja>(std::move(s));
        a->Main();
        ASSERT_TRUE(CzekajNaSilnik(*a->silnik()));
        ASSERT_TRUE(a->uruchomiona());
        e = a->fKonfiguracja();
        ASSERT_EQ(a->silnik()->stan().numerCentrali, QStringLiteral("0127"));
        centrala->trybPobierania = true;
        a->model.ParametryOgolne[8] = 10;
        a->model.ParametryOgolne[6] = 61; // 2 min 0 s
        for (int i = 1; i <= LiczbaModulow; ++i)
            a->model.ModulyAlarmowe[i] = a->model.ModulyWykonawcze[i] = PustyModul;
        a->model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź – wejście"), 40);
        e->UstawieniaDoEdytora();
        tyknij();
    }

    void TearDown() override {
        // Nothing of a conversation waited on the windows' thread.
        EXPECT_EQ(PetleWWatkuGlownym(), petlePrzed);
    }

    // What the poll timer does each second.
    void tyknij() {
        a->silnik()->pytajTeraz();
        czekaj();
    }
    void czekaj() { ASSERT_TRUE(CzekajNaSilnik(*a->silnik())); }
    // A click that starts a transfer queues it; the test looks once it has run.
    void kliknij(QAbstractButton* przycisk) {
        QTest::mouseClick(przycisk, Qt::LeftButton);
        czekaj();
    }
    void wywolaj(QAction* polecenie) {
        polecenie->trigger();
        czekaj();
    }

    QList<WpisDziennika> dziennik() const { return CzytajDziennik(a->sciezkaDziennika()); }
    // "Zapisz listę…" into a file of the test's folder; what the file holds (empty when none).
    QString zapiszListe(OknoPorownania* okno) {
        const QString plik = katalog.filePath(QStringLiteral("roznice.txt"));
        dialogi.plikiDoZapisu.enqueue(plik);
        QTest::mouseClick(okno->ZapiszListe, Qt::LeftButton);
        QFile zapisany(plik);
        return zapisany.open(QIODevice::ReadOnly) ? QString::fromUtf8(zapisany.readAll())
                                                  : QString();
    }

    QTemporaryDir katalog;
    DialogiTestowe dialogi;
    ZegarTestowy zegar;
    PortPamieciowy* port = nullptr;
    std::unique_ptr<CentralaPamieciowa> centrala;
    std::unique_ptr<Aplikacja> a;
    FKonfiguracja* e = nullptr;
    int petlePrzed = 0;
};

// Each transfer leaves its entry, newest first; those that succeed leave a snapshot in the
// history of the central, in the normal file formats.
TEST_F(HistoriaOknaTest, EveryTransferIsJournalledAndTheSuccessfulOnesKept) {
    ASSERT_TRUE(e->ComWysKonfig->isEnabled());
    kliknij(e->ComWysKonfig);
    centrala->zrzut = ZrzutZModelu(a->model);
    tyknij();
    kliknij(e->ComOdczKonfig);
    tyknij();
    a->sterowanie()->NadajNazwy();
    czekaj();
    // The central falls silent: a failed download is journalled, with no snapshot.
    tyknij();
    centrala->milczy = true;
    kliknij(e->ComWysKonfig);

    const QList<WpisDziennika> wpisy = dziennik();
    ASSERT_EQ(wpisy.size(), 4);
    struct Oczekiwany {
        RodzajOperacji rodzaj;
        QString wynik; // the beginning of the outcome
        int bezOdpowiedzi;
        bool migawka;
    };
    const Oczekiwany oczekiwane[] = {
        {RodzajOperacji::NadawanieKonfiguracji,
         QStringLiteral("Błąd w nadawaniu parametrów ogólnych"), 1, false},
        {RodzajOperacji::NadawanieNazw, QStringLiteral("Nadawanie zostało zakończone"), 0, true},
        {RodzajOperacji::OdczytKonfiguracji,
         QStringLiteral("Odczyt konfiguracji został zakończony"), 0, true},
        {RodzajOperacji::NadawanieKonfiguracji,
         QStringLiteral("Nadawanie zostało pomyślnie zakończone"), 0, true},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wpisy[i].rodzaj, oczekiwane[i].rodzaj);
        EXPECT_TRUE(wpisy[i].wynik.startsWith(oczekiwane[i].wynik)) << wpisy[i].wynik.toStdString();
        EXPECT_EQ(wpisy[i].ramkiBezOdpowiedzi, oczekiwane[i].bezOdpowiedzi);
        EXPECT_EQ(wpisy[i].numerCentrali, QStringLiteral("0127"));
        EXPECT_EQ(!wpisy[i].migawka.isEmpty(), oczekiwane[i].migawka);
        EXPECT_GE(wpisy[i].czasTrwaniaMs, 0);
    }
    const QList<Migawka> migawki = MigawkiCentrali(a->katalogHistorii(), QStringLiteral("0127"));
    ASSERT_EQ(migawki.size(), 3);
    EXPECT_EQ(migawki.last().sciezkaUstawien, wpisy[3].migawka);
    // The snapshot of the download is the configuration sent, names and all.
    Konfiguracja odczytana;
    ASSERT_TRUE(WczytajUstawieniaZPliku(odczytana, wpisy[3].migawka).pelny());
    ASSERT_TRUE(WczytajNazwyZPliku(odczytana, migawki.last().sciezkaNazw).rekordyKompletne);
    EXPECT_EQ(odczytana.ParametryOgolne, a->model.ParametryOgolne);
    EXPECT_EQ(ObetnijSpacje(odczytana.NazwyStref[3].NazwaStrefy), QStringLiteral("Łódź – wejście"));
}

// The comparison reads with the read-back's frames into a model of its own: the editor's model,
// its change flags and its buttons' rules stay; the window lists what differs.
TEST_F(HistoriaOknaTest, ComparingWithTheCentralTouchesNothingAndListsTheDifferences) {
    Konfiguracja wCentrali = a->model;
    wCentrali.ParametryOgolne[6] = 91; // 3 min 0 s
    wCentrali.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Magazyn"), 40);
    centrala->zrzut = ZrzutZModelu(wCentrali);
    a->model.NazwyStref[3].ZmianaStrefy = true;
    const QByteArray przed =
        ZawartoscPlikuUstawien(a->model, StopkaUstawien()) + ZawartoscPlikuNazw(a->model);
    ASSERT_TRUE(a->kwr()->MenuPorownajZCentrala->isEnabled());
    wywolaj(a->kwr()->MenuPorownajZCentrala);

    EXPECT_EQ(ZawartoscPlikuUstawien(a->model, StopkaUstawien()) + ZawartoscPlikuNazw(a->model),
              przed);
    EXPECT_TRUE(a->model.NazwyStref[3].ZmianaStrefy);
    EXPECT_EQ(e->Ogolne->TCzasALGMin->text(), QStringLiteral("2"));
    auto* okno = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(okno, nullptr);
    EXPECT_TRUE(okno->isVisible());
    const QStringList linie = lista(okno);
    EXPECT_TRUE(linie.contains(
        QStringLiteral("  Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 0 s")))
        << linie.join('\n').toStdString();
    EXPECT_EQ(linie.filter(QStringLiteral("Łódź – wejście")).size(), 1);
    // The shorter dump carries no names of zones 249..254: the status line says not all was
    // compared, the window and the journal say what.
    EXPECT_EQ(e->LTyt->text(),
              QStringLiteral("Porównanie z centralą: Różnic: 2 (nie wszystko porównano)"));
    EXPECT_EQ(linie.mid(linie.size() - 2),
              (QStringList{QStringLiteral("Nie porównano (1)"),
                           QStringLiteral("  Nie porównano nazw stref 249–254: centrala nie "
                                          "przysłała ich w odczycie.")}));
    // As after a read-back, the next poll decides about the transfer buttons.
    EXPECT_FALSE(e->ComOdczKonfig->isEnabled());
    EXPECT_FALSE(a->kwr()->MenuPorownajZCentrala->isEnabled());
    ASSERT_FALSE(dziennik().isEmpty());
    EXPECT_EQ(dziennik().first().rodzaj, RodzajOperacji::PorownanieZCentrala);
    EXPECT_EQ(dziennik().first().wynik,
              QStringLiteral("Różnic: 2. Nie porównano nazw stref 249–254: centrala nie przysłała "
                             "ich w odczycie."));
    EXPECT_TRUE(dziennik().first().migawka.isEmpty()); // nothing was sent or taken in

    // The list saved is the list shown.
    const QString tresc = zapiszListe(okno);
    ASSERT_FALSE(tresc.isEmpty());
    EXPECT_TRUE(tresc.startsWith(QStringLiteral("Edytor i centrala nr 0127\n\n")));
    EXPECT_TRUE(tresc.contains(
        QStringLiteral("Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 0 s")));

    // A central out of download mode cannot be compared; the poll says so.
    centrala->trybPobierania = false;
    tyknij();
    EXPECT_FALSE(a->kwr()->MenuPorownajZCentrala->isEnabled());
}

// The names grids are held during the comparison's read as during a read-back: a name typed
// meanwhile would be a difference the central does not have. A dump without its closing record
// is named incomplete in the window's heading, and the central's side holds nothing of the
// editor's: what the dump lacks is not compared.
TEST_F(HistoriaOknaTest, AComparisonHoldsTheNamesGridsAndNamesAnIncompleteRead) {
    KwrNazwy* n = a->kwrNazwy();
    ASSERT_TRUE(n->GridNazwyStref->isEnabled());
    QByteArray zrzut = ZrzutZModelu(a->model, {true, false});
    const qsizetype koniec = zrzut.lastIndexOf(QByteArray("\xff\x38", 2));
    ASSERT_GT(koniec, 0);
    centrala->zrzut = zrzut.left(koniec) + QByteArray(zrzut.size() - koniec, char(0));
    // The read request stops at a gate on the engine's thread while the test looks at the grids.
    Bramka bramka;
    centrala->poRamce = [&](const QByteArray& ramka) {
        if (quint8(ramka[1]) == RozkazOdczytKonfiguracji)
            bramka.stoj();
    };
    a->kwr()->MenuPorownajZCentrala->trigger();
    ASSERT_TRUE(bramka.czekajNaPostoj());
    const QList<bool> siatkaWOdczycie = {n->GridNazwyStref->isEnabled(),
                                         n->GridNazwGrup->isEnabled(), n->GridAlarmow->isEnabled()};
    bramka.pusc();
    czekaj();
    centrala->poRamce = nullptr;

    EXPECT_EQ(siatkaWOdczycie, (QList<bool>{false, false, false}));
    EXPECT_TRUE(n->GridNazwyStref->isEnabled());
    auto* okno = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(okno, nullptr);
    EXPECT_EQ(okno->Naglowek->text(),
              QStringLiteral("Edytor i centrala nr 0127 – odczyt niepełny: w danych z centrali "
                             "brak końca konfiguracji"));
    EXPECT_EQ(lista(okno),
              (QStringList{QStringLiteral("W porównanej części konfiguracje są takie same."),
                           QStringLiteral("Nie porównano (1)"),
                           QStringLiteral("  Nie porównano modułów wykonawczych: centrala nie "
                                          "przysłała ich w odczycie.")}));
    EXPECT_EQ(e->LTyt->text(),
              QStringLiteral("Porównanie z centralą: W porównanej części konfiguracje są takie "
                             "same. (odczyt niepełny)"));
    EXPECT_TRUE(
        dziennik().first().wynik.startsWith(QStringLiteral("Odczyt niepełny. W porównanej")))
        << dziennik().first().wynik.toStdString();
}

// What no download can clear is not a difference of the download: the executive modules and the
// name of zone 254 are listed apart with the reason, names are compared as the central keeps
// them, line names (terminal only) not at all.
TEST_F(HistoriaOknaTest, WhatIsNeverSentIsListedApart) {
    Konfiguracja wCentrali = a->model;
    wCentrali.ModulyWykonawcze[1] = 4;
    wCentrali.NazwyStref[255].NazwaStrefy = UstawDlugosc(QStringLiteral("Stara"), 40);
    a->model.NazwyStref[4].NazwaStrefy =
        UstawDlugosc(QStringLiteral("Wejście od podwórza"), DlugoscNazwyStrefy); // 19 characters
    wCentrali.NazwyStref[4].NazwaStrefy = UstawDlugosc(QStringLiteral("Wejście od podwó"), 40);
    a->model.NazwyStref[4].NazwyLinii[1] = UstawDlugosc(QStringLiteral("Czujka"), 40);
    centrala->zrzut = ZrzutZModelu(wCentrali, {true, false});
    wywolaj(a->kwr()->MenuPorownajZCentrala);

    auto* okno = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(okno, nullptr);
    const QStringList oczekiwane = {
        QStringLiteral("Brak różnic w tym, co program wysyła do centrali."),
        QStringLiteral("Nie wysyłane do centrali (2)"),
        QStringLiteral("  Tego program nigdy nie wysyła do centrali: nadawanie tego nie zmienia, "
                       "więc te różnice nie świadczą o błędzie nadawania."),
        QStringLiteral("  Moduł wykonawczy w strefie 4: edytor brak, centrala jest"),
        QStringLiteral("  Nazwa strefy 254: edytor \"\", centrala \"Stara\""),
    };
    EXPECT_EQ(lista(okno), oczekiwane) << lista(okno).join('\n').toStdString();
    EXPECT_EQ(dziennik().first().wynik,
              QStringLiteral("Brak różnic w tym, co program wysyła do centrali. Różnic w tym, "
                             "czego program nie wysyła do centrali: 2."));
}

// A line fault during a comparison ends it like a read-back, the model as it was.
TEST_F(HistoriaOknaTest, ALineFaultEndsAComparisonLikeARead) {
    const QByteArray przed = ZawartoscPlikuUstawien(a->model, StopkaUstawien());
    centrala->zrzut = ZrzutZModelu(a->model).left(3000);
    a->sterowanie()->PorownajZCentrala();
    czekaj();
    EXPECT_TRUE(e->LTyt->text().startsWith(QStringLiteral("Błąd w odczycie.(6765 lub 6905)")))
        << e->LTyt->text().toStdString();
    EXPECT_EQ(ZawartoscPlikuUstawien(a->model, StopkaUstawien()), przed);
    auto* okno = a->kwr()->findChild<OknoPorownania*>();
    EXPECT_TRUE(okno == nullptr || !okno->isVisible());
    ASSERT_FALSE(dziennik().isEmpty());
    EXPECT_TRUE(dziennik().first().wynik.startsWith(QStringLiteral("Błąd w odczycie.")));
}

// The journal window: newest first, the last outcome readable after the poll has rewritten the
// status line; a snapshot opens into the editor or is set against it.
TEST_F(HistoriaOknaTest, TheJournalWindowOpensAndComparesSnapshots) {
    kliknij(e->ComWysKonfig);
    tyknij();
    ASSERT_EQ(e->LTyt->text(),
              QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji"));
    a->kwr()->MenuDziennik->trigger();
    auto* okno = a->kwr()->findChild<OknoDziennika*>();
    ASSERT_NE(okno, nullptr);
    ASSERT_TRUE(okno->isVisible());
    EXPECT_TRUE(
        okno->Ostatni->text().contains(QStringLiteral("Nadawanie zostało pomyślnie zakończone")))
        << okno->Ostatni->text().toStdString();
    ASSERT_EQ(okno->Lista->rowCount(), 1);
    EXPECT_EQ(okno->Lista->item(0, 2)->text(), QStringLiteral("Nadawanie konfiguracji"));
    ASSERT_TRUE(okno->Porownaj->isEnabled());
    // Every caption whole, also in the bold of a selected row's columns.
    QFont pogrubiony = okno->Lista->horizontalHeader()->font();
    pogrubiony.setBold(true);
    for (int k = 0; k < okno->Lista->columnCount(); ++k) {
        const QString podpis = okno->Lista->horizontalHeaderItem(k)->text();
        EXPECT_GT(okno->Lista->columnWidth(k),
                  QFontMetrics(pogrubiony).horizontalAdvance(podpis) + 8)
            << podpis.toStdString();
    }

    // The editor moves on; the snapshot still holds what was sent.
    a->model.ParametryOgolne[6] = 91;
    e->UstawieniaDoEdytora();
    QTest::mouseClick(okno->Porownaj, Qt::LeftButton);
    auto* porownanie = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(porownanie, nullptr);
    EXPECT_EQ(lista(porownanie),
              (QStringList{
                  QStringLiteral("Parametry ogólne (1)"),
                  QStringLiteral("  Czas alarmu głośnego: edytor 3 min 0 s, migawka 2 min 0 s")}));
    // The editor's change is in no file: opening the snapshot asks first, and "Anuluj" keeps it.
    const QString pytanie = QStringLiteral("W edytorze lub w nazwach są zmiany, których nie "
                                           "zapisano w pliku.");
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Anuluj);
    QTest::mouseClick(okno->Otworz, Qt::LeftButton);
    EXPECT_EQ(a->model.ParametryOgolne[6], 91);
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(pytanie)) << dialogi.komunikaty[0].toStdString();
    EXPECT_EQ(dialogi.przyciski.value(0), true);
    dialogi.komunikaty.clear();
    dialogi.odpowiedziKomunikatow.enqueue(Odpowiedz::Ok);
    QTest::mouseClick(okno->Otworz, Qt::LeftButton);
    EXPECT_EQ(a->model.ParametryOgolne[6], 61);
    EXPECT_EQ(e->Ogolne->TCzasALGMin->text(), QStringLiteral("2"));
    // And the user is told what now stands in the editor.
    ASSERT_EQ(dialogi.komunikaty.size(), 2) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(pytanie));
    EXPECT_TRUE(dialogi.komunikaty[1].startsWith(
        QStringLiteral("Otwarto w edytorze:\nNadawanie konfiguracji, centrala nr 0127, ")))
        << dialogi.komunikaty[1].toStdString();
    // With nothing unsaved (the settings come from the snapshot; the names are taken as saved)
    // it opens without a question.
    a->nazwyWPliku();
    dialogi.komunikaty.clear();
    QTest::mouseClick(okno->Otworz, Qt::LeftButton);
    ASSERT_EQ(dialogi.komunikaty.size(), 1) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(QStringLiteral("Otwarto w edytorze:")));
}

// The editor against a settings file and the names file beside it; a file read only in part is
// told of.
TEST_F(HistoriaOknaTest, ComparingWithAFile) {
    Konfiguracja plikowa = a->model;
    plikowa.Strefy[5].DefinicjaLinii = 0x04;
    plikowa.Grupy[2].NazwaGrupy = UstawDlugosc(QStringLiteral("Piętro"), 16);
    const QString kwr = katalog.filePath(QStringLiteral("obiekt.kwr"));
    ASSERT_TRUE(ZapiszUstawienia(plikowa, kwr));
    ASSERT_TRUE(ZapiszPlikNazw(plikowa, katalog.filePath(QStringLiteral("obiekt.naz"))));
    dialogi.plikiDoOdczytu.enqueue(kwr);
    a->kwr()->MenuPorownajZPlikiem->trigger();
    auto* okno = a->kwr()->findChild<OknoPorownania*>();
    ASSERT_NE(okno, nullptr);
    const QStringList linie = lista(okno);
    EXPECT_EQ(linie.filter(QStringLiteral("Strefa 4")).size(), 1) << linie.join('\n').toStdString();
    EXPECT_EQ(linie.filter(QStringLiteral("Piętro")).size(), 1) << linie.join('\n').toStdString();
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    EXPECT_EQ(dziennik().first().rodzaj, RodzajOperacji::PorownanieZPlikiem);

    // A settings file cut short: compared, and the user hears how far it was read.
    QFile caly(kwr);
    ASSERT_TRUE(caly.open(QIODevice::ReadOnly));
    const QByteArray tresc = caly.readAll();
    caly.close();
    const QString urwany = katalog.filePath(QStringLiteral("urwany.kwr"));
    QFile plik(urwany);
    ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    plik.write(tresc.left(tresc.size() / 3));
    plik.close();
    dialogi.plikiDoOdczytu.enqueue(urwany);
    a->kwr()->MenuPorownajZPlikiem->trigger();
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].contains(QStringLiteral("tylko częściowo")))
        << dialogi.komunikaty[0].toStdString();
}

// A settings file with no names file beside it, one read only in part and a names file in UTF-8:
// the window, the saved list and the journal say what was not compared and why, never that the
// configurations are the same.
TEST_F(HistoriaOknaTest, AFileComparisonSaysWhatWasNotCompared) {
    const QString kwr = katalog.filePath(QStringLiteral("obiekt.kwr"));
    const QString naz = katalog.filePath(QStringLiteral("obiekt.naz"));
    const QString brakNazw = QStringLiteral("Nie porównano numerów zastępczych, nazw stref, nazw "
                                            "linii, nazw grup i nazw typów alarmów: obok pliku "
                                            "ustawień nie ma pliku nazw %1.")
                                 .arg(QDir::toNativeSeparators(naz));
    ASSERT_TRUE(ZapiszUstawienia(a->model, kwr));
    struct Przypadek {
        const char* opis;
        std::function<void()> pliki;
        QStringList linie; // what the window lists
    };
    const QList<Przypadek> przypadki = {
        {"no names file",
         [] {},
         {QStringLiteral("W porównanej części konfiguracje są takie same."),
          QStringLiteral("Nie porównano (1)"), QStringLiteral("  ") + brakNazw}},
        {"a names file in UTF-8",
         [&] {
             ASSERT_TRUE(QFile(naz).open(QIODevice::WriteOnly));
             QFile plik(naz);
             ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
             plik.write(ZCp1250(ZawartoscPlikuNazw(a->model)).toUtf8());
         },
         {QStringLiteral("W porównanej części konfiguracje są takie same."),
          QStringLiteral("Nie porównano (1)"),
          QStringLiteral("  Nie porównano nazw stref, nazw linii, nazw grup i nazw typów "
                         "alarmów: plik nazw %1 jest zapisany w UTF-8, a nie w Windows-1250.")
              .arg(QDir::toNativeSeparators(naz))}},
        {"a settings file cut short, no names file",
         [&] {
             QFile::remove(naz);
             QFile plik(kwr);
             ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
             plik.write(ZawartoscPlikuUstawien(a->model, StopkaUstawien()).left(1500));
         },
         {QStringLiteral("W porównanej części konfiguracje są takie same."),
          QStringLiteral("Nie porównano (2)"),
          QStringLiteral("  Nie porównano przynależności do grup stref 86–254: plik ustawień %1 "
                         "urywa się lub jest błędny po 478 z 817 pozycji.")
              .arg(QDir::toNativeSeparators(kwr)),
          QStringLiteral("  ") + brakNazw}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        p.pliki();
        dialogi.plikiDoOdczytu.enqueue(kwr);
        a->kwr()->MenuPorownajZPlikiem->trigger();
        auto* okno = a->kwr()->findChild<OknoPorownania*>();
        ASSERT_NE(okno, nullptr);
        EXPECT_EQ(lista(okno), p.linie) << lista(okno).join('\n').toStdString();
        const QString wynik = dziennik().first().wynik;
        EXPECT_FALSE(wynik.contains(TakieSameKonfiguracje())) << wynik.toStdString();
        for (const QString& l : p.linie.mid(2))
            EXPECT_TRUE(wynik.contains(l.trimmed())) << wynik.toStdString();

        const QString tresc = zapiszListe(okno);
        ASSERT_FALSE(tresc.isEmpty());
        EXPECT_TRUE(tresc.startsWith(QStringLiteral("Edytor i plik %1\n\n%2\n")
                                         .arg(QDir::toNativeSeparators(kwr), p.linie.first())))
            << tresc.toStdString();
        for (const QString& l : p.linie.mid(2))
            EXPECT_TRUE(tresc.contains(QLatin1Char('\n') + l + QLatin1Char('\n')))
                << tresc.toStdString();
    }
}

// A journal that cannot be written is told of once, and the transfers go on.
TEST_F(HistoriaOknaTest, AJournalThatCannotBeWrittenIsToldOnceAndStopsNothing) {
    ASSERT_TRUE(QDir().mkpath(a->sciezkaDziennika())); // a folder where the file should be
    kliknij(e->ComWysKonfig);
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    ASSERT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(QStringLiteral("Nie można zapisać dziennika")));
    tyknij();
    kliknij(e->ComWysKonfig);
    EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
    EXPECT_EQ(dialogi.komunikaty.size(), 1);
}

// A journal of years: the window opens on its newest page, having read the file once and only
// near its end; the next older page comes when the list is taken to its bottom; an entry appended
// while it is open comes alone, and opening it again reads nothing it has.
TEST_F(HistoriaOknaTest, ALongJournalOpensOnItsNewestPageAndLoadsOlderOnScrolling) {
    constexpr int Ile = 100000;
    constexpr int Strona = OknoDziennika::Strona;
    const auto dawny = [](int i) {
        WpisDziennika w;
        w.czas = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(i * 60);
        w.numerCentrali = QStringLiteral("0127");
        w.rodzaj = RodzajOperacji::OdczytKonfiguracji;
        w.wynik = QStringLiteral("Wpis %1").arg(i);
        w.czasTrwaniaMs = 5000;
        return w;
    };
    {
        QByteArray dane;
        for (int i = 0; i < Ile; ++i)
            dane += WierszDziennika(dawny(i));
        QFile plik(a->sciezkaDziennika());
        ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
        ASSERT_EQ(plik.write(dane), dane.size());
    }
    const auto wynik = [](OknoDziennika* okno, int wiersz) {
        const QTableWidgetItem* komorka = okno->Lista->item(wiersz, 3);
        return komorka ? komorka->text() : QString();
    };

    a->kwr()->MenuDziennik->trigger();
    auto* okno = a->kwr()->findChild<OknoDziennika*>();
    ASSERT_NE(okno, nullptr);
    ASSERT_TRUE(okno->isVisible());
    ASSERT_EQ(okno->Lista->rowCount(), Strona);
    EXPECT_EQ(wynik(okno, 0), QStringLiteral("Wpis 99999"));
    EXPECT_EQ(wynik(okno, Strona - 1), QStringLiteral("Wpis %1").arg(Ile - Strona));
    EXPECT_TRUE(okno->Ostatni->text().contains(QStringLiteral("Wpis 99999")));
    // One reading on opening, of the end of the file only.
    EXPECT_EQ(okno->czytnik().przeczytaneWiersze(), Strona);
    EXPECT_LE(okno->czytnik().przeczytaneBajty(), 64 * 1024);

    // To the bottom of the list: the next older page.
    QCoreApplication::processEvents(); // the list lays its rows out
    QScrollBar* pasek = okno->Lista->verticalScrollBar();
    ASSERT_GT(pasek->maximum(), 0);
    QTest::keyClick(okno->Lista, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(okno->Lista->rowCount(), 2 * Strona);
    EXPECT_EQ(wynik(okno, Strona), QStringLiteral("Wpis %1").arg(Ile - Strona - 1));
    EXPECT_EQ(wynik(okno, 2 * Strona - 1), QStringLiteral("Wpis %1").arg(Ile - 2 * Strona));
    // Back at the top nothing more is read.
    QTest::keyClick(okno->Lista, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(okno->Lista->rowCount(), 2 * Strona);
    EXPECT_EQ(okno->czytnik().przeczytaneWiersze(), 2 * Strona);

    // A transfer while the window is open: its entry comes on top, read alone.
    const qint64 bajty = okno->czytnik().przeczytaneBajty();
    kliknij(e->ComWysKonfig);
    ASSERT_EQ(okno->Lista->rowCount(), 2 * Strona + 1);
    EXPECT_EQ(okno->Lista->item(0, 2)->text(), QStringLiteral("Nadawanie konfiguracji"));
    EXPECT_EQ(wynik(okno, 1), QStringLiteral("Wpis 99999"));
    EXPECT_LT(okno->czytnik().przeczytaneBajty() - bajty, 1024);
    EXPECT_EQ(okno->czytnik().przeczytaneWiersze(), 2 * Strona + 1);

    // Closed and opened again: nothing new, nothing read again.
    QTest::mouseClick(okno->Zamknij, Qt::LeftButton);
    ASSERT_FALSE(okno->isVisible());
    a->kwr()->MenuDziennik->trigger();
    ASSERT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->Lista->rowCount(), 2 * Strona + 1);
    EXPECT_EQ(okno->czytnik().przeczytaneWiersze(), 2 * Strona + 1);
}

// A snapshot is of the model as the transfer found it: what the editor is given meanwhile (here a
// zone name, once the frames that carry it are out) does not go into it.
TEST_F(HistoriaOknaTest, ASnapshotKeepsTheModelAsTheTransferBegan) {
    const QString przed = QStringLiteral("Łódź – wejście");
    const struct {
        const char* opis;
        quint8 ramkaZmiany; // the change comes with the first frame of this command
        std::function<void()> nadaj;
    } przypadki[] = {
        // The download's first frame.
        {"nadawanie konfiguracji", RozkazParametry,
         [this] { QTest::mouseClick(e->ComWysKonfig, Qt::LeftButton); }},
        // The names are out; the substitute numbers come last.
        {"nadawanie nazw", RozkazNumeryZastepcze, [this] { a->sterowanie()->NadajNazwy(); }},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        a->model.NazwyStref[3].NazwaStrefy = UstawDlugosc(przed, 40);
        // The transfer stands at its frame on the engine's thread while the editor is changed.
        Bramka bramka;
        std::atomic<bool> zatrzymana{false};
        centrala->poRamce = [&](const QByteArray& r) {
            if (quint8(r[1]) == p.ramkaZmiany && !zatrzymana.exchange(true))
                bramka.stoj();
        };
        p.nadaj();
        const bool stanela = bramka.czekajNaPostoj();
        if (stanela)
            a->model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Magazyn"), 40);
        bramka.pusc();
        czekaj();
        centrala->poRamce = nullptr;
        ASSERT_TRUE(stanela);
        const QList<WpisDziennika> wpisy = dziennik();
        ASSERT_FALSE(wpisy.isEmpty());
        ASSERT_FALSE(wpisy.first().migawka.isEmpty()) << wpisy.first().wynik.toStdString();
        Konfiguracja migawka;
        ASSERT_TRUE(WczytajNazwyZPliku(migawka, SciezkaNazwMigawki(wpisy.first().migawka))
                        .rekordyKompletne);
        EXPECT_EQ(ObetnijSpacje(migawka.NazwyStref[3].NazwaStrefy), przed);
        tyknij();
    }
}

// A history folder that cannot be written is told of once, after the transfer; the transfers
// go on, journalled without a snapshot.
TEST_F(HistoriaOknaTest, AHistoryThatCannotBeWrittenIsToldOnce) {
    QFile plik(a->katalogHistorii()); // a file where the folder should be
    ASSERT_TRUE(plik.open(QIODevice::WriteOnly));
    plik.close();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        kliknij(e->ComWysKonfig);
        EXPECT_EQ(e->LTyt->text(), QStringLiteral("Nadawanie zostało pomyślnie zakończone"));
        ASSERT_EQ(dialogi.komunikaty.size(), 1);
        EXPECT_TRUE(dialogi.komunikaty[0].startsWith(QStringLiteral("Nie można zapisać historii")))
            << dialogi.komunikaty[0].toStdString();
        ASSERT_EQ(dziennik().size(), i + 1);
        EXPECT_TRUE(dziennik().first().migawka.isEmpty());
        tyknij();
    }
}

// From the journal window: a names snapshot compared with the editor (journalled as any
// comparison with a file, the snapshot's entry still selected) and opened, names and all.
TEST_F(HistoriaOknaTest, ANamesSnapshotIsComparedJournalledAndOpenedWithItsNames) {
    a->sterowanie()->NadajNazwy();
    czekaj();
    ASSERT_FALSE(dziennik().isEmpty());
    const QString migawka = dziennik().first().migawka;
    ASSERT_FALSE(migawka.isEmpty());
    a->model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Magazyn"), 40);
    a->kwrNazwy()->WypelnijSiatkiZModelu();

    a->kwr()->MenuDziennik->trigger();
    auto* okno = a->kwr()->findChild<OknoDziennika*>();
    ASSERT_NE(okno, nullptr);
    ASSERT_EQ(okno->Lista->item(0, 2)->text(), QStringLiteral("Nadawanie nazw"));
    ASSERT_TRUE(okno->Porownaj->isEnabled());
    QTest::mouseClick(okno->Porownaj, Qt::LeftButton);
    const QList<WpisDziennika> wpisy = dziennik();
    ASSERT_EQ(wpisy.size(), 2);
    EXPECT_EQ(wpisy.first().rodzaj, RodzajOperacji::PorownanieZPlikiem);
    EXPECT_TRUE(wpisy.first().wynik.startsWith(QStringLiteral("Różnic: 1 (")))
        << wpisy.first().wynik.toStdString();
    EXPECT_TRUE(wpisy.first().wynik.contains(QDir::toNativeSeparators(migawka)));
    ASSERT_EQ(okno->Lista->rowCount(), 2);
    EXPECT_EQ(okno->Lista->item(0, 2)->text(), QStringLiteral("Porównanie z plikiem"));
    EXPECT_EQ(okno->Lista->currentRow(), 1);

    ASSERT_TRUE(okno->Otworz->isEnabled());
    QTest::mouseClick(okno->Otworz, Qt::LeftButton);
    EXPECT_EQ(ObetnijSpacje(a->model.NazwyStref[3].NazwaStrefy), QStringLiteral("Łódź – wejście"));
    EXPECT_TRUE(a->kwrNazwy()->isVisible());
    ASSERT_FALSE(dialogi.komunikaty.isEmpty());
    EXPECT_TRUE(dialogi.komunikaty.last().startsWith(
        QStringLiteral("Otwarto w edytorze i w oknie nazw:\nNadawanie nazw, centrala ")))
        << dialogi.komunikaty.join('|').toStdString();
}

} // namespace

// "Porównaj z centralą" over a real pseudo-terminal against the central's emulator, which keeps
// what the download and the names run bring and sends it back for command 64: the differences
// are exactly what the editor holds apart from what went to the central, a line fault ends the
// comparison as it ends a read-back, and the editor's model is never written.
#include "link/Ramki.h"
#include "model/Przeliczenia.h"
#include "model/Teksty.h"
#include "compare/PorownanieZCentrala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/NadajNazwy.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/StanowiskoLacza.h"
#include "wspolne/StanowiskoPty.h"
#include "wspolne/Zrzut.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString KoniecOdczytu = QStringLiteral("Odczyt konfiguracji został zakończony ");
const QString BladOdczytu = QStringLiteral("Błąd w odczycie.(6765 lub 6905)");
const QString PortNieDziala = QStringLiteral(" - port szeregowy nie działa");

// The editor's model with something in every field, flags and names included, so that any write
// into it shows.
Konfiguracja modelEdytora() {
    Konfiguracja k;
    k.ParametryOgolne[1] = 0x91;
    k.ParametryOgolne[2] = 30;
    k.ParametryOgolne[3] = 1;
    k.ParametryOgolne[4] = 0x03; // active codes 1 and 2
    k.ParametryOgolne[5] = 0x0a;
    k.ParametryOgolne[6] = KodCzasuAlarmuGlosnego(2, 0);
    k.ParametryOgolne[7] = KodCzasuAlarmuDyskretnego(1, 0);
    k.ParametryOgolne[8] = 20;
    k.ParametryOgolne[9] = 0x7f;
    k.ParametryOgolne[10] = 0x03;
    k.ParametryOgolne[11] = 3;
    k.ParametryOgolne[12] = 0x11;
    k.ParametryOgolne[13] = 4;
    k.DefinicjeWyjsc = {0, 1, 2, 5, 9};
    for (int m = 1; m <= LiczbaModulow; ++m)
        k.ModulyAlarmowe[m] = k.ModulyWykonawcze[m] = PustyModul;
    k.ModulyAlarmowe[1] = 2;
    k.ModulyAlarmowe[2] = 9;
    k.ModulyWykonawcze[1] = 7;
    k.Strefy[3].ModulAlarmowy = k.Strefy[10].ModulAlarmowy = true;
    k.Strefy[8].ModulWykonawczy = true;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].DefinicjaLinii = quint8(z * 37);
        k.NumeryZastepcze[z] = qint16(z - 1);
        RekordNazwStrefy& n = k.NazwyStref[z];
        n.NazwaStrefy = UstawDlugosc(QStringLiteral("Łódź %1").arg(z - 1), DlugoscNazwyStrefy);
        for (int l = 1; l <= LinieStrefy; ++l)
            n.NazwyLinii[l] =
                UstawDlugosc(QStringLiteral("Linia %1.%2").arg(z - 1).arg(l), DlugoscNazwyStrefy);
        n.ZmianaStrefy = z % 2 == 1;
        n.ZmianaLinii[3] = z % 5 == 0;
    }
    k.NumeryZastepcze[5] = 200;
    // Zones 0..20 in use (N = 20): each in one group, zone 0 in group 16 as well.
    for (int z = 1; z <= 21; ++z)
        k.GrupyStref[z].WGrupie[z % 16 + 1] = 1;
    k.GrupyStref[1].WGrupie[16] = 1;
    k.GrupyStref[30].WGrupie[2] = 1; // above N + 1: never carried
    for (int g = 1; g <= LiczbaGrup; ++g) {
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa ż%1").arg(g), DlugoscNazwyGrupy);
        k.Grupy[g].GrupaUzywana = g % 3 != 0;
        k.Grupy[g].ZmianaGrupy = g == 2;
    }
    for (int t = 3; t <= LiczbaAlarmow; ++t) {
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Typ ś%1").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = t == 5;
    }
    k.CiagBitow = QStringLiteral("10100000");
    k.PlikNazw = QStringLiteral("/dom/instalator/obiekt.naz");
    k.ZnacznikiZmian = QString(2316, QLatin1Char('Z'));
    k.ZnacznikiZmian[7] = QLatin1Char('A');
    return k;
}

// What the central held before the download: the editor's names, numbers and executive modules
// (the download does not carry them), nothing of what the download does carry.
Konfiguracja centralaPrzedPobraniem(const Konfiguracja& edytor) {
    Konfiguracja k = edytor;
    k.ParametryOgolne = {};
    k.DefinicjeWyjsc = {};
    for (int m = 1; m <= LiczbaModulow; ++m)
        k.ModulyAlarmowe[m] = PustyModul;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.Strefy[z].DefinicjaLinii = 0;
        k.GrupyStref[z].WGrupie = {};
    }
    return k;
}

// Every field of the two models that differs, by name: element 0 of the arrays, the change
// flags, the role and in-use flags and the line names included.
QStringList rozniceModeli(const Konfiguracja& a, const Konfiguracja& b) {
    QStringList w;
    const auto pole = [&w](bool rowne, const QString& nazwa) {
        if (!rowne)
            w << nazwa;
    };
    const auto nr = [](const char* nazwa, size_t i) {
        return QStringLiteral("%1[%2]").arg(QLatin1String(nazwa)).arg(i);
    };
    pole(a.ParametryOgolne == b.ParametryOgolne, QStringLiteral("ParametryOgolne"));
    pole(a.DefinicjeWyjsc == b.DefinicjeWyjsc, QStringLiteral("DefinicjeWyjsc"));
    pole(a.ModulyAlarmowe == b.ModulyAlarmowe, QStringLiteral("ModulyAlarmowe"));
    pole(a.ModulyWykonawcze == b.ModulyWykonawcze, QStringLiteral("ModulyWykonawcze"));
    for (size_t z = 0; z < a.Strefy.size(); ++z) {
        pole(a.Strefy[z].DefinicjaLinii == b.Strefy[z].DefinicjaLinii, nr("DefinicjaLinii", z));
        pole(a.Strefy[z].ModulAlarmowy == b.Strefy[z].ModulAlarmowy, nr("ModulAlarmowy", z));
        pole(a.Strefy[z].ModulWykonawczy == b.Strefy[z].ModulWykonawczy, nr("ModulWykonawczy", z));
        pole(a.GrupyStref[z].WGrupie == b.GrupyStref[z].WGrupie, nr("WGrupie", z));
        pole(a.NumeryZastepcze[z] == b.NumeryZastepcze[z], nr("NumeryZastepcze", z));
        const RekordNazwStrefy& na = a.NazwyStref[z];
        const RekordNazwStrefy& nb = b.NazwyStref[z];
        pole(na.NazwaStrefy == nb.NazwaStrefy, nr("NazwaStrefy", z));
        pole(na.NazwyLinii == nb.NazwyLinii, nr("NazwyLinii", z));
        pole(na.ZmianaLinii == nb.ZmianaLinii, nr("ZmianaLinii", z));
        pole(na.ZmianaStrefy == nb.ZmianaStrefy, nr("ZmianaStrefy", z));
    }
    for (size_t g = 0; g < a.Grupy.size(); ++g) {
        pole(a.Grupy[g].GrupaUzywana == b.Grupy[g].GrupaUzywana, nr("GrupaUzywana", g));
        pole(a.Grupy[g].ZmianaGrupy == b.Grupy[g].ZmianaGrupy, nr("ZmianaGrupy", g));
        pole(a.Grupy[g].NazwaGrupy == b.Grupy[g].NazwaGrupy, nr("NazwaGrupy", g));
    }
    for (size_t t = 0; t < a.NazwyAlarmow.size(); ++t) {
        pole(a.NazwyAlarmow[t].NazwaAlarmu == b.NazwyAlarmow[t].NazwaAlarmu, nr("NazwaAlarmu", t));
        pole(a.NazwyAlarmow[t].ZmianaAlarmu == b.NazwyAlarmow[t].ZmianaAlarmu,
             nr("ZmianaAlarmu", t));
    }
    pole(a.CiagBitow == b.CiagBitow, QStringLiteral("CiagBitow"));
    pole(a.PlikNazw == b.PlikNazw, QStringLiteral("PlikNazw"));
    pole(a.ZnacznikiZmian == b.ZnacznikiZmian, QStringLiteral("ZnacznikiZmian"));
    return w;
}

std::string tekst(const QStringList& linie) {
    return linie.join(QLatin1Char('\n')).toStdString();
}

QByteArray zSuma(QByteArray ramka) {
    int suma = 0;
    for (qsizetype i = 1; i < ramka.size(); ++i)
        suma = (suma + quint8(ramka[i])) % 256;
    return ramka + char(suma);
}

QByteArray zlaSuma(const QByteArray& ramka) {
    QByteArray r = zSuma(ramka);
    r.back() = char(quint8(r.back()) + 1);
    return r;
}

// One line to one central: a fresh pair for every case, so that each starts from what its
// central held before.
struct Linia {
    explicit Linia(const Konfiguracja& centrala) {
        s.centrala.konfiguracja = centrala;
        s.centrala.trybPobierania = true;
        otwarty = s.lacze.port().otworz(s.centrala.sciezkaUrzadzenia(), UstawieniaCentrali());
        QObject::connect(&s.lacze, &Lacze::stan, [this](const QString& t) { stany << t; });
    }
    // Waits until the central has taken this many frames in all.
    bool ramek(int ile) {
        return QTest::qWaitFor([&] { return s.centrala.ramki.size() >= ile; }, 2000);
    }
    StanowiskoPty s;
    bool otwarty = false;
    QStringList stany;
};

// What a case changes in the editor's model before it goes to the central.
using Zmiana = std::function<void(Konfiguracja&)>;

// A time, a code bit, a line definition and a membership, each of a different panel.
void zmienPobierane(Konfiguracja& k) {
    k.ParametryOgolne[6] = KodCzasuAlarmuGlosnego(3, 30);
    k.ParametryOgolne[4] |= 1 << 2;       // active code 3
    k.Strefy[6].DefinicjaLinii ^= 1 << 3; // zone 5, line 4 (222 has the bit set)
    k.GrupyStref[3].WGrupie[7] = 1;       // zone 2, in group 4 already
}

const QStringList LiniePobranych = {
    QStringLiteral("Parametry ogólne"),
    QStringLiteral("  Czas alarmu głośnego: edytor 2 min 0 s, centrala 3 min 30 s"),
    QStringLiteral("Kody"),
    QStringLiteral("  Kod aktywny 3: edytor NIE, centrala TAK"),
    QStringLiteral("Definicje linii"),
    QStringLiteral("  Strefa 5, 4-Linia pożarowa: edytor TAK, centrala NIE"),
    QStringLiteral("Grupy"),
    QStringLiteral("  Grupa 7, strefa 2: edytor nie należy, centrala należy"),
};

TEST(PorownaniePty, DifferencesAreExactlyWhatTheEditorHoldsApartFromTheCentral) {
    struct Przypadek {
        const char* opis;
        Zmiana pobierane; // applied to the editor's model for the download
        Zmiana nazwy;     // the names run, from the editor's model so changed; none when empty
        QStringList linie;
    };
    const QList<Przypadek> przypadki = {
        {"the same model downloaded", nullptr, nullptr, {TakieSameKonfiguracje()}},
        {"a time, a code bit, a line definition and a membership downloaded", zmienPobierane,
         nullptr, LiniePobranych},
        {"names and a substitute number sent after the same model",
         nullptr,
         [](Konfiguracja& k) {
             k.NazwyStref[7].NazwaStrefy = UstawDlugosc(QStringLiteral("Kuchnia"), 40);
             k.Grupy[3].NazwaGrupy = UstawDlugosc(QStringLiteral("Biuro ąę"), 16);
             k.NazwyAlarmow[4].NazwaAlarmu = QStringLiteral("Pożar");
             k.NumeryZastepcze[10] = 99;
         },
         {QStringLiteral("Numery zastępcze"),
          QStringLiteral("  Numer zastępczy strefy 9: edytor 9, centrala 99"),
          QStringLiteral("Nazwy"),
          QStringLiteral("  Nazwa strefy 6: edytor \"Łódź 6\", centrala \"Kuchnia\""),
          QStringLiteral("  Nazwa grupy 3: edytor \"Grupa ż3\", centrala \"Biuro ąę\""),
          QStringLiteral("  Nazwa typu alarmu 4: edytor \"Typ ś4\", centrala \"Pożar\"")}},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const Konfiguracja edytor = modelEdytora();
        Linia l(centralaPrzedPobraniem(edytor));
        ASSERT_TRUE(l.otwarty);

        Konfiguracja pobierany = edytor;
        if (p.pobierane)
            p.pobierane(pobierany);
        ASSERT_TRUE(NadajKonfiguracje(l.s.lacze, pobierany).pomyslnie);
        if (p.nazwy) {
            Konfiguracja nazwy = edytor;
            p.nazwy(nazwy);
            WidokTestowy widok;
            const WynikNazw n = NadajNazwy(l.s.lacze, nazwy, l.s.dialogi, widok);
            l.s.lacze.CzasPytania().stop();
            ASSERT_EQ(n.koniec, KoniecNazw::Zakonczone);
            ASSERT_EQ(n.przebieg.nazwBezOdpowiedzi + n.przebieg.ramekNumerowBezOdpowiedzi, 0);
        }

        // The model as the editor holds it, writable, so that a write would land; edytor stays
        // as the record of what it was.
        Konfiguracja wEdytorze = edytor;
        const WynikPorownaniaZCentrala w = PorownajZCentrala(l.s.lacze, wEdytorze);
        ASSERT_TRUE(w.odczyt.przyjety) << tekst(l.stany);
        EXPECT_TRUE(w.odczyt.kompletny);
        EXPECT_TRUE(l.stany.last().startsWith(KoniecOdczytu)) << tekst(l.stany);
        EXPECT_EQ(tekst(LinieRoznic(w.porownanie.roznice)), tekst(p.linie));
        // The central's side is what it was sent and nothing of the editor's: the line names,
        // which no dump carries, are the empty model's.
        ASSERT_TRUE(w.centrala);
        EXPECT_EQ(w.centrala->ParametryOgolne, pobierany.ParametryOgolne);
        EXPECT_EQ(w.centrala->NazwyStref[3].NazwyLinii, Konfiguracja().NazwyStref[3].NazwyLinii);
        // The shorter dump carries the names of zones 0..248 only.
        EXPECT_EQ(tekst(w.porownanie.niePorownane),
                  "Nie porównano nazw stref 249–254: centrala nie przysłała ich w odczycie.");
        // The editor's model, every field of it, as it was.
        EXPECT_EQ(tekst(rozniceModeli(wEdytorze, edytor)), "");
        // The comparison only read: no frame but its request went out.
        EXPECT_EQ(l.s.centrala.ramki.last(), RamkaRozkazu(RozkazOdczytKonfiguracji, 0));
    }
}

TEST(PorownaniePty, LineFaultEndsTheComparisonLikeAReadBack) {
    struct Przypadek {
        const char* opis;
        std::function<void(EmulatorCentrali&)> usterka;
        bool kabel; // the cable is pulled: the line is back only by plugging a new one
        // The collected text's length as the message gives it; -1: whatever came before the
        // line went dead, less than an accepted dump.
        int dlugosc;
    };
    const QList<Przypadek> przypadki = {
        // Two silent seconds, two time-out markers.
        {"the central silent", [](EmulatorCentrali& c) { c.milczy = true; }, false, 8},
        {"the cable pulled part-way through the dump",
         [](EmulatorCentrali& c) { c.zerwijPoBajtach = 3000; }, true, -1},
        // Nothing comes: a marker for each phase, the port gone.
        {"the cable pulled when the request comes",
         [](EmulatorCentrali& c) { c.zerwijPrzyRamce = int(c.ramki.size()); }, true, 8},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const Konfiguracja edytor = modelEdytora();
        Linia l(centralaPrzedPobraniem(edytor));
        ASSERT_TRUE(l.otwarty);
        Konfiguracja pobierany = edytor;
        zmienPobierane(pobierany);
        ASSERT_TRUE(NadajKonfiguracje(l.s.lacze, pobierany).pomyslnie);

        Konfiguracja wEdytorze = edytor;
        p.usterka(l.s.centrala);
        const WynikPorownaniaZCentrala w = PorownajZCentrala(l.s.lacze, wEdytorze);
        EXPECT_FALSE(w.odczyt.przyjety);
        EXPECT_TRUE(w.porownanie.roznice.isEmpty()) << tekst(LinieRoznic(w.porownanie.roznice));
        ASSERT_FALSE(l.stany.isEmpty());
        if (p.dlugosc >= 0) {
            EXPECT_EQ(w.odczyt.dlugosc, p.dlugosc);
        }
        EXPECT_LT(w.odczyt.dlugosc, DlugoscZrzutuKrotkiego);
        EXPECT_EQ(l.stany.last(), BladOdczytu + QString::number(w.odczyt.dlugosc) +
                                      (p.kabel ? PortNieDziala : QString()));
        EXPECT_EQ(tekst(rozniceModeli(wEdytorze, edytor)), "");

        // The line is back (the same central on a new cable, or talking again): the comparison
        // now reads, and still writes nothing into the editor's model.
        std::unique_ptr<EmulatorCentrali> nowa;
        if (p.kabel) {
            nowa = std::make_unique<EmulatorCentrali>();
            nowa->konfiguracja = l.s.centrala.konfiguracja;
            l.s.mapuj(nowa->sciezkaUrzadzenia());
            l.s.lacze.port().zamknij();
            ASSERT_TRUE(l.s.lacze.port().otworz(nowa->sciezkaUrzadzenia(), UstawieniaCentrali()));
        } else {
            l.s.centrala.milczy = false;
        }
        const WynikPorownaniaZCentrala znow = PorownajZCentrala(l.s.lacze, wEdytorze);
        ASSERT_TRUE(znow.odczyt.przyjety) << tekst(l.stany);
        EXPECT_EQ(tekst(LinieRoznic(znow.porownanie.roznice)), tekst(LiniePobranych));
        EXPECT_EQ(tekst(rozniceModeli(wEdytorze, edytor)), "");
    }
}

// After a successful download and names run, nothing a download can clear differs: the name of
// zone 254 and the executive modules, which are never sent, are listed apart, the line names
// (terminal only) and address 255 are left out, and what the dump does not carry is named as
// not compared. (The emulator takes name fields of 16 bytes only; names cut to 16 characters are
// compared in test_porownanie.)
TEST(PorownaniePty, AfterADownloadOnlyWhatIsNeverSentDiffers) {
    for (bool dlugi : {false, true}) {
        SCOPED_TRACE(dlugi ? "6901 bytes" : "6761 bytes");
        Konfiguracja edytor = modelEdytora();
        edytor.NazwyStref[255].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa 254"), 40);
        edytor.NumeryZastepcze[256] = 255; // address 255: the run sends it, but it is no zone
        Linia l(EmulatorCentrali::centralaFabryczna());
        ASSERT_TRUE(l.otwarty);
        l.s.centrala.opcjeZrzutu.dlugi = dlugi;
        l.s.centrala.konfiguracja.ModulyWykonawcze[1] = 3; // the central's own; the editor has 7
        ASSERT_TRUE(NadajKonfiguracje(l.s.lacze, edytor).pomyslnie);
        Konfiguracja nazwy = edytor;
        WidokTestowy widok;
        ASSERT_EQ(NadajNazwy(l.s.lacze, nazwy, l.s.dialogi, widok).koniec, KoniecNazw::Zakonczone);
        l.s.lacze.CzasPytania().stop();

        const WynikPorownaniaZCentrala w = PorownajZCentrala(l.s.lacze, edytor);
        ASSERT_TRUE(w.odczyt.przyjety) << tekst(l.stany);
        EXPECT_EQ(tekst(LinieRoznic(w.porownanie.roznice)), tekst({TakieSameKonfiguracje()}));
        QStringList nieWysylane = {
            QStringLiteral("Moduł wykonawczy w strefie 3: edytor brak, centrala jest"),
            QStringLiteral("Moduł wykonawczy w strefie 7: edytor jest, centrala brak"),
        };
        if (dlugi)
            nieWysylane << QStringLiteral("Nazwa strefy 254: edytor \"Strefa 254\", centrala \"\"");
        QStringList opisy;
        for (const Roznica& r : w.porownanie.nieWysylane)
            opisy << r.opis;
        EXPECT_EQ(tekst(opisy), tekst(nieWysylane));
        EXPECT_EQ(tekst(w.porownanie.niePorownane),
                  dlugi ? ""
                        : "Nie porównano nazw stref 249–254: centrala nie przysłała ich w "
                          "odczycie.");
        EXPECT_EQ(NaglowekPorownaniaZCentrala(QStringLiteral("0127"), w.odczyt),
                  QStringLiteral("Edytor i centrala nr 0127"));
    }
}

// A dump of an accepted length without its closing record: the executive modules it did not
// bring are not compared, and the heading says the read was incomplete.
TEST(PorownaniePty, AnIncompleteDumpIsNamedAsSuch) {
    const Konfiguracja edytor = modelEdytora();
    Linia l(EmulatorCentrali::centralaFabryczna());
    ASSERT_TRUE(l.otwarty);
    ASSERT_TRUE(NadajKonfiguracje(l.s.lacze, edytor).pomyslnie);
    // The closing record and the filler after it become filler: no record 56.
    QByteArray zrzut = ZrzutZModelu(l.s.centrala.konfiguracja);
    const qsizetype koniec = zrzut.lastIndexOf(QByteArray("\xff\x38", 2));
    ASSERT_GT(koniec, 0);
    zrzut = zrzut.left(koniec) + QByteArray(zrzut.size() - koniec, char(0));
    l.s.centrala.zrzut = zrzut;

    const WynikPorownaniaZCentrala w = PorownajZCentrala(l.s.lacze, edytor);
    ASSERT_TRUE(w.odczyt.przyjety) << tekst(l.stany);
    EXPECT_FALSE(w.odczyt.kompletny);
    EXPECT_TRUE(w.porownanie.nieWysylane.isEmpty());
    EXPECT_EQ(tekst(w.porownanie.niePorownane),
              "Nie porównano modułów wykonawczych i nazw stref 249–254: centrala nie przysłała "
              "ich w odczycie.");
    EXPECT_EQ(NaglowekPorownaniaZCentrala(QStringLiteral("0127"), w.odczyt),
              QStringLiteral("Edytor i centrala nr 0127 – odczyt niepełny: w danych z centrali "
                             "brak końca konfiguracji"));
}

// What the emulator keeps, frame by frame: only what it acknowledges with its own code, with a
// right checksum and an index that names a record; names through the central's character map.
TEST(PorownaniePty, CentralKeepsOnlyTheFramesItTakes) {
    const auto blok = [](int n, int od) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += char(od + i);
        return b;
    };
    struct Przypadek {
        const char* opis;
        QByteArray ramka;
        bool odrzuc;
        bool zapisana;
        std::function<bool(const Konfiguracja&)> sprawdz; // the central's model afterwards
    };
    const Konfiguracja przed = EmulatorCentrali::centralaFabryczna();
    const QList<Przypadek> przypadki = {
        {"general parameters", zSuma(Bajty({255, 50, 0}) + blok(13, 1)), false, true,
         [](const Konfiguracja& k) {
             return k.ParametryOgolne[1] == 1 && k.ParametryOgolne[13] == 13;
         }},
        {"outputs", zSuma(Bajty({255, 51, 0, 4, 3, 2, 1})), false, true,
         [](const Konfiguracja& k) {
             return k.DefinicjeWyjsc[1] == 4 && k.DefinicjeWyjsc[4] == 1;
         }},
        {"alarm-repeating modules, with the zones' role",
         zSuma(Bajty({255, 52, 0, 4}) + QByteArray(15, char(255))), false, true,
         [](const Konfiguracja& k) {
             return k.ModulyAlarmowe[1] == 4 && k.ModulyAlarmowe[2] == 255 &&
                    k.Strefy[5].ModulAlarmowy && !k.Strefy[1].ModulAlarmowy;
         }},
        {"line definitions of zones 32..47", zSuma(Bajty({255, 53, 0, 2}) + blok(16, 100)), false,
         true,
         [](const Konfiguracja& k) {
             return k.Strefy[33].DefinicjaLinii == 100 && k.Strefy[48].DefinicjaLinii == 115 &&
                    k.Strefy[49].DefinicjaLinii == 0;
         }},
        {"memberships of zones 8..15", zSuma(Bajty({255, 54, 0, 1, 5, 128}) + QByteArray(14, 0)),
         false, true,
         [](const Konfiguracja& k) {
             const auto& g = k.GrupyStref[9].WGrupie;
             return g[1] == 1 && g[3] == 1 && g[16] == 1 && g[2] == 0;
         }},
        {"substitute numbers of zones 240..255", zSuma(Bajty({255, 55, 0, 15}) + blok(16, 50)),
         false, true,
         [](const Konfiguracja& k) {
             return k.NumeryZastepcze[241] == 50 && k.NumeryZastepcze[256] == 65;
         }},
        {"a zone name in the central's code",
         zSuma(Bajty({255, 48, 0, 4, 156, 162, 100, 166}) + QByteArray(12, char(255))), false, true,
         [](const Konfiguracja& k) {
             return k.NazwyStref[5].NazwaStrefy == UstawDlugosc(QStringLiteral("Łódź"), 40);
         }},
        {"a group name of 16 characters",
         zSuma(Bajty({255, 49, 0, 16}) + QByteArray("Szesnascie znak.")), false, true,
         [](const Konfiguracja& k) {
             return k.Grupy[16].NazwaGrupy == QStringLiteral("Szesnascie znak.");
         }},
        {"an alarm-type name",
         zSuma(Bajty({255, 57, 0, 3, 'N', 'a', 'p', 'a', 'd'}) + QByteArray(11, char(255))), false,
         true,
         [](const Konfiguracja& k) {
             return k.NazwyAlarmow[3].NazwaAlarmu == QStringLiteral("Napad");
         }},
        {"a wrong checksum", zlaSuma(Bajty({255, 51, 0, 4, 3, 2, 1})), false, false, nullptr},
        {"line definitions with index 16", zSuma(Bajty({255, 53, 0, 16}) + blok(16, 1)), false,
         false, nullptr},
        {"memberships with index 32", zSuma(Bajty({255, 54, 0, 32}) + blok(16, 1)), false, false,
         nullptr},
        {"numbers with index 16", zSuma(Bajty({255, 55, 0, 16}) + blok(16, 1)), false, false,
         nullptr},
        {"group 0", zSuma(Bajty({255, 49, 0, 0}) + QByteArray(16, 'A')), false, false, nullptr},
        {"group 17", zSuma(Bajty({255, 49, 0, 17}) + QByteArray(16, 'A')), false, false, nullptr},
        {"alarm type 8", zSuma(Bajty({255, 57, 0, 8}) + QByteArray(16, 'A')), false, false,
         nullptr},
        {"general parameters refused", zSuma(Bajty({255, 50, 0}) + blok(13, 1)), true, false,
         nullptr},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Linia l(przed);
        ASSERT_TRUE(l.otwarty);
        if (p.odrzuc)
            l.s.centrala.odrzucRamke = 0;
        ASSERT_EQ(p.ramka.size(), EmulatorCentrali::dlugoscRamki(quint8(p.ramka[1])));
        ASSERT_TRUE(l.s.lacze.port().zapisz(p.ramka));
        ASSERT_TRUE(l.ramek(1));
        EXPECT_EQ(l.s.centrala.zapisaneRamki, p.zapisana ? 1 : 0);
        if (p.sprawdz) {
            EXPECT_TRUE(p.sprawdz(l.s.centrala.konfiguracja));
        } else {
            EXPECT_EQ(tekst(rozniceModeli(l.s.centrala.konfiguracja, przed)), "");
        }
    }
}

// A whole download and names run leave the central with the sender's model, whose dump it then
// sends unless a test has set the dump's bytes.
TEST(PorownaniePty, CentralSendsBackWhatItWasSent) {
    Konfiguracja wyslany = modelEdytora();
    zmienPobierane(wyslany);
    Linia l(EmulatorCentrali::centralaFabryczna());
    ASSERT_TRUE(l.otwarty);
    // The executive modules never travel: the central keeps its own.
    l.s.centrala.konfiguracja.ModulyWykonawcze = wyslany.ModulyWykonawcze;
    ASSERT_TRUE(NadajKonfiguracje(l.s.lacze, wyslany).pomyslnie);
    WidokTestowy widok;
    Konfiguracja nazwy = wyslany;
    ASSERT_EQ(NadajNazwy(l.s.lacze, nazwy, l.s.dialogi, widok).koniec, KoniecNazw::Zakonczone);
    l.s.lacze.CzasPytania().stop();
    EXPECT_EQ(l.s.centrala.bledneSumy, 0);
    EXPECT_EQ(l.s.centrala.zapisaneRamki, 51 + 291);
    // The names run carries zone records 1..254: the central keeps its own names of the last two,
    // which only the longer dump shows.
    Konfiguracja oczekiwany = wyslany;
    for (int z = 255; z <= LiczbaStref; ++z)
        oczekiwany.NazwyStref[z].NazwaStrefy =
            EmulatorCentrali::centralaFabryczna().NazwyStref[z].NazwaStrefy;
    for (bool dlugi : {false, true}) {
        SCOPED_TRACE(dlugi ? "6901 bytes" : "6761 bytes");
        l.s.centrala.opcjeZrzutu.dlugi = dlugi;
        Konfiguracja odczytany;
        ASSERT_TRUE(OdczytajKonfiguracje(l.s.lacze, odczytany).przyjety) << tekst(l.stany);
        EXPECT_EQ(ZrzutZModelu(odczytany, {dlugi, false}),
                  ZrzutZModelu(oczekiwany, {dlugi, false}));
    }

    // A dump a test sets is sent as it is.
    const Konfiguracja inny = EmulatorCentrali::centralaFabryczna();
    l.s.centrala.zrzut = ZrzutZModelu(inny);
    Konfiguracja odczytany;
    ASSERT_TRUE(OdczytajKonfiguracje(l.s.lacze, odczytany).przyjety) << tekst(l.stany);
    EXPECT_EQ(ZrzutZModelu(odczytany), ZrzutZModelu(inny));
}

} // namespace

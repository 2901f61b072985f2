// The configurator's transfers on real lines, measured: a full download (also with the line
// monitor open), a full read-back, a
// comparison with the central ("Porównaj z centralą": the read-back's exchange into a copy of the
// model, then the differences), the names and substitute numbers to the central ("&KWR": its
// modes 1, 2 and 4), every name to the REZO-16 terminal, and a stretch of idle polling. The
// central's and the terminal's emulators answer at once behind paced lines (linia_z_tempem: 2400
// baud 8E1 for the central, 57600 baud 8N1 for the terminal), which count what they carried and
// how long the emulators and the line itself took to turn round. For each transfer it prints the
// wall time against the time its bytes need on the wire plus the protocol's own waits plus that
// turnaround, and the processor time and peak memory of this process, which runs the same core
// code as the configurator. The comparison is the read-back's exchange and nothing more on the
// line, so it must take the read-back's time; the verdict gives the ratio of the two.
//   bench_lacze CENTRAL CENTRAL-COUNTERS TERMINAL TERMINAL-COUNTERS [seconds-of-polling]
#include "link/Lacze.h"
#include "link/PortQt.h"
#include "network/AdresSieciowy.h"
#include "network/PortWybierajacy.h"
#include "link/Silnik.h"
#include "link/Pytanie.h"
#include "link/Urzadzenia.h"
#include "model/Teksty.h"
#include "monitor/OknoMonitora.h"
#include "compare/PorownanieZCentrala.h"
#include "terminal/NadajDoTerminala.h"
#include "terminal/RamkaTerminala.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"
#include "transfer/Rozmowy.h"
#include "transfer/WidokNazw.h"
#include "wspolne/CzasProcesora.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/LicznikiLinii.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/resource.h>

namespace {

// Seconds a byte takes on each line: start bit, 8 data bits, parity (the central only), stop bit.
constexpr double BajtCentrali = 11.0 / 2400.0;
constexpr double BajtTerminala = 10.0 / 57600.0;

// What the protocols put on the wire.
constexpr int BajtyPytania = 4 + 4;            // a poll and its answer
constexpr int BajtyRamkiNazwy = 21 + 2;        // a name or numbers frame and its answer
constexpr int BajtyPobierania = 1053 + 51 * 2; // 51 frames and their acknowledgements
constexpr int BajtyOdczytu = 4 + 6761;         // the request and the dump
constexpr double CiszaKonczacaOdczyt = 1.0;    // the quiet second that ends the collection
constexpr int BajtyOdpowiedziTerminala = 2;    // "+" and ETX

// Goals.
constexpr double NajwiecejScianyProcent = 105.0;
constexpr double NajwiecejProcesoraProcent = 2.0;
constexpr long NajwiecejPamieciMB = 80;
constexpr double NajwiecejOdOdczytuProcent = 5.0;
// The line monitor open adds at most this to a download's wall time (points of the reference).
constexpr double NajwiecejKosztuMonitoraProcent = 1.0; // comparison against read-back, wall time
// Through the engine, as the windows run them: the windows' thread is never held up longer than
// this, idle polling costs under 1 % of a core, and a download and a read-back take their wire
// time (with the protocol's waits and the turnaround) within 2 % and 1 %.
constexpr double NajdluzszyPostojMs = 30.0;
constexpr double NajwiecejProcesoraBezczynnie = 1.0;
constexpr double NajwiecejScianyPobierania = 102.0;
constexpr double NajwiecejScianySieci = 103.0; // download and read-back through ser2net
constexpr double NajwiecejScianyOdczytu = 101.0;

// The transfer's name: wide enough for the longest.
constexpr int SzerokoscNazwy = 40;

long szczytPamieciMB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

struct Linia {
    double sekundNaBajt;
    const LicznikiLinii* liczniki;
};

struct StanLinii {
    std::int64_t bajty = 0, zwrotNs = 0, reakcjaNs = 0, reakcje = 0;
    static StanLinii teraz(const Linia& l) {
        const LicznikiLinii& c = *l.liczniki;
        return {c.bajtyDoEmulatora + c.bajtyDoKonfiguratora, c.spoznienieNs + c.odpowiedzNs,
                c.reakcjaNs, c.reakcje};
    }
};

// The worst figures seen, for the verdict at the end.
struct Najgorsze {
    double sciana = 0, procesor = 0;
    QString scianaCo, procesorCo;
};

// One measured stretch: wall, processor and what its line carried from zacznij() on.
class Pomiar {
public:
    Pomiar(const Linia& linia, Najgorsze& najgorsze) : linia_(linia), najgorsze_(najgorsze) {
        zacznij();
    }
    void zacznij() {
        zegar_.start();
        procesor_ = CzasProcesora();
        stan_ = StanLinii::teraz(linia_);
    }
    // bajty: what the protocol puts on the wire; czekanie: its own waits. Polling is not
    // compared (porownaj false): its wall time is the time asked for. Gives the wall time.
    double wypisz(const QString& co, qint64 bajty, double czekanie = 0, bool porownaj = true) {
        const double sciana = zegar_.nsecsElapsed() / 1e9;
        const double procesor = CzasProcesora() - procesor_;
        const StanLinii po = StanLinii::teraz(linia_);
        const double przewod = bajty * linia_.sekundNaBajt;
        const double zwrot = (po.zwrotNs - stan_.zwrotNs) / 1e9;
        const double reakcja = (po.reakcjaNs - stan_.reakcjaNs) / 1e9;
        const qint64 reakcji = po.reakcje - stan_.reakcje;
        const double procentSciany = 100.0 * sciana / (przewod + czekanie + zwrot);
        const double procentProcesora = 100.0 * procesor / sciana;
        ostatniaSciana = procentSciany;
        ostatniProcesor = procentProcesora;
        QTextStream wyjscie(stdout);
        wyjscie << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                       .arg(co, -SzerokoscNazwy)
                       .arg(sciana, 7, 'f', 2)
                       .arg(przewod, 7, 'f', 2)
                       .arg(czekanie, 5, 'f', 2)
                       .arg(zwrot, 6, 'f', 3)
                       .arg(porownaj && reakcji > 0 ? QStringLiteral("%1 %2")
                                                          .arg(reakcja, 6, 'f', 3)
                                                          .arg(1e6 * reakcja / reakcji, 5, 'f', 0)
                                                    : QStringLiteral("     -     -"))
                       .arg(porownaj ? QStringLiteral("%1 %").arg(procentSciany, 6, 'f', 1)
                                     : QStringLiteral("     -  "))
                       .arg(procesor, 6, 'f', 3)
                       .arg(procentProcesora, 5, 'f', 2)
                       .arg(szczytPamieciMB(), 3);
        if (po.bajty - stan_.bajty != bajty)
            wyjscie << QStringLiteral("  (the line carried %1 bytes)").arg(po.bajty - stan_.bajty);
        wyjscie << Qt::endl;
        if (porownaj && procentSciany > najgorsze_.sciana) {
            najgorsze_.sciana = procentSciany;
            najgorsze_.scianaCo = co.trimmed();
        }
        if (procentProcesora > najgorsze_.procesor) {
            najgorsze_.procesor = procentProcesora;
            najgorsze_.procesorCo = co.trimmed();
        }
        return sciana;
    }

    // Of the last stretch written: wall against wire + waits + turnaround, and processor, in %.
    double ostatniaSciana = 0, ostatniProcesor = 0;

private:
    const Linia& linia_;
    Najgorsze& najgorsze_;
    QElapsedTimer zegar_;
    double procesor_ = 0;
    StanLinii stan_;
};

// A timer on the windows' thread that ticks every few milliseconds and keeps the longest time it
// was kept waiting beyond its interval: how long that thread was held up.
class Sonda {
public:
    static constexpr int OdstepMs = 5;
    Sonda() {
        czas_.setInterval(OdstepMs);
        czas_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&czas_, &QTimer::timeout, [this] {
            const double ms = od_.nsecsElapsed() / 1e6;
            od_.restart();
            najdluzszy_ = std::max(najdluzszy_, ms - OdstepMs);
        });
    }
    void zacznij() {
        najdluzszy_ = 0;
        od_.start();
        czas_.start();
    }
    double zakoncz() {
        czas_.stop();
        return najdluzszy_;
    }

private:
    QTimer czas_;
    QElapsedTimer od_;
    double najdluzszy_ = 0;
};

// The names window's view of a names transfer, reduced to the progress bar, which tells where
// the central's names run stands.
class WidokPomiaru : public WidokNazw {
public:
    std::function<void(int)> naPasek;
    void podpis(const QString&) override {}
    void maksimumPaska(int) override {}
    void pasek(int wartosc) override {
        if (naPasek)
            naPasek(wartosc);
    }
    void pokazPasek(bool) override {}
    void odswiezSiatki() override {}
};

// Names in every field, so the frames carry text as they would in use.
Konfiguracja konfiguracjaPomiaru() {
    Konfiguracja k;
    k.ParametryOgolne[8] = 16;
    for (int z = 1; z <= LiczbaStref; ++z) {
        k.NumeryZastepcze[z] = qint16(z - 1);
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
        for (int l = 1; l <= LinieStrefy; ++l)
            k.NazwyStref[z].NazwyLinii[l] =
                UstawDlugosc(QStringLiteral("Linia %1.%2").arg(z - 1).arg(l), 40);
    }
    for (int g = 1; g <= LiczbaGrup; ++g)
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1").arg(g), 16);
    for (int t = 3; t <= LiczbaAlarmow; ++t)
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1").arg(t);
    return k;
}

// Every frame of a terminal run that sends every name, each with its two-byte answer.
qint64 bajtyTerminala(const Konfiguracja& k) {
    qint64 bajty = 0;
    const auto ramka = [&bajty](const QByteArray& r) {
        bajty += r.size() + BajtyOdpowiedziTerminala;
    };
    for (int z = 0; z < StrefyTerminala; ++z)
        ramka(RamkaNazwyStrefy(z, ObetnijSpacje(k.NazwyStref[z + 1].NazwaStrefy)));
    for (int z = 0; z < StrefyLiniiTerminala; ++z)
        for (int l = 1; l <= LinieStrefy; ++l)
            ramka(RamkaNazwyLinii(z, l, ObetnijSpacje(k.NazwyStref[z + 1].NazwyLinii[l])));
    for (int g = 1; g <= LiczbaGrup; ++g)
        ramka(RamkaNazwyGrupy(g, ObetnijSpacje(k.Grupy[g].NazwaGrupy)));
    for (int t = 3; t <= LiczbaAlarmow; ++t)
        ramka(RamkaNazwyAlarmu(t, ObetnijSpacje(k.NazwyAlarmow[t].NazwaAlarmu)));
    return bajty;
}

QString werdykt(bool spelniony) {
    return spelniony ? QStringLiteral("met") : QStringLiteral("MISSED");
}

int ramekTerminala() {
    return StrefyTerminala + StrefyLiniiTerminala * LinieStrefy + LiczbaGrup + 5;
}

} // namespace

int main(int argc, char** argv) {
    // Widgets: the line monitor's window is measured as it is on screen (offscreen here).
    QApplication aplikacja(argc, argv);
    QTextStream bledy(stderr);
    if (argc < 5) {
        bledy << "bench_lacze CENTRAL CENTRAL-COUNTERS TERMINAL TERMINAL-COUNTERS "
                 "[seconds-of-polling]\n";
        return 2;
    }
    const int sekundyPytan = argc > 5 ? atoi(argv[5]) : 60;
    const LicznikiLinii* licznikiCentrali = MapujLicznikiLinii(argv[2], false);
    const LicznikiLinii* licznikiTerminala = MapujLicznikiLinii(argv[4], false);
    if (!licznikiCentrali || !licznikiTerminala) {
        bledy << "cannot map the line counters\n";
        return 1;
    }
    const Linia centrala{BajtCentrali, licznikiCentrali};
    const Linia terminal{BajtTerminala, licznikiTerminala};

    // Port 1 is the central's line, port 2 the terminal's, as a user would map them.
    QTemporaryDir katalog;
    QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
    {
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        if (!mapa.open(QIODevice::WriteOnly))
            return 1;
        mapa.write("1,\"" + QByteArray(argv[1]) + "\"\r\n2,\"" + QByteArray(argv[3]) + "\"\r\n");
    }
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    // A network address (ser2net in front of the paced line) is reached by the network link.
    const QString urzadzenieCentrali = QString::fromLocal8Bit(argv[1]);
    const bool siec = JestAdresemSieciowym(urzadzenieCentrali);
    PortyZegary porty(std::make_unique<PortWybierajacy>(std::make_unique<PortQt>()));
    Lacze lacze(porty, zegar, dialogi, katalog.path());
    lacze.S.NumerPortu = 1;
    // As the engine runs the link: this thread serves nothing else (the emulators and the lines
    // are processes of their own).
    lacze.ustawWatekWylaczny(true);
    if (!lacze.port().otworz(UrzadzeniePortu(katalog.path(), 1), UstawieniaCentrali())) {
        bledy << "cannot open " << argv[1] << "\n";
        return 1;
    }
    Konfiguracja k = konfiguracjaPomiaru();
    Najgorsze najgorsze;

    QTextStream(stdout) << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                               .arg(QStringLiteral("transfer"), -SzerokoscNazwy)
                               .arg(QStringLiteral("wall s"), 7)
                               .arg(QStringLiteral("wire s"), 7)
                               .arg(QStringLiteral("wait"), 5)
                               .arg(QStringLiteral("turn"), 6)
                               .arg(QStringLiteral("side us/x"), 12)
                               .arg(QStringLiteral("wall/ref"), 8)
                               .arg(QStringLiteral("cpu s"), 6)
                               .arg(QStringLiteral("cpu %"), 5)
                               .arg(QStringLiteral("MB"), 3)
                        << Qt::endl;

    if (siec) {
        // Through ser2net: the download and the read-back only. Each wait of the protocol has the
        // network's margin added, the read-back's closing quiet second among them.
        const double zapas = lacze.port().zapasCzasuMs() / 1000.0;
        {
            Pomiar p(centrala, najgorsze);
            if (!NadajKonfiguracje(lacze, k).pomyslnie)
                bledy << "download through the network failed\n";
            p.wypisz(QStringLiteral("ser2net raw: download (51 frames)"), BajtyPobierania);
        }
        {
            Pomiar p(centrala, najgorsze);
            if (!OdczytajKonfiguracje(lacze, k).przyjety)
                bledy << "read-back through the network failed\n";
            p.wypisz(QStringLiteral("ser2net raw: read-back (6761 bytes)"), BajtyOdczytu,
                     CiszaKonczacaOdczyt + zapas);
        }
        QTextStream(stdout)
            << QStringLiteral("ser2net raw: wall within %1 % of wire + waits + turnaround: %2 "
                              "(worst %3 %, %4)\n")
                   .arg(NajwiecejScianySieci - 100.0, 0, 'f', 0)
                   .arg(werdykt(najgorsze.sciana <= NajwiecejScianySieci))
                   .arg(najgorsze.sciana, 0, 'f', 1)
                   .arg(najgorsze.scianaCo)
            << QStringLiteral("ser2net raw: cpu under %1 % of one core: %2 (worst %3 %, %4)\n")
                   .arg(NajwiecejProcesoraProcent, 0, 'f', 0)
                   .arg(werdykt(najgorsze.procesor < NajwiecejProcesoraProcent))
                   .arg(najgorsze.procesor, 0, 'f', 2)
                   .arg(najgorsze.procesorCo);
        return 0;
    }

    // The central at 2400 baud.
    {
        Pomiar p(centrala, najgorsze);
        if (!NadajKonfiguracje(lacze, k).pomyslnie)
            bledy << "download failed\n";
        p.wypisz(QStringLiteral("download (51 frames)"), BajtyPobierania);
    }
    {
        // The same download with the line monitor open: the tap on the link, and the window's
        // model and filter taking in the ring at the window's pace.
        MonitorLacza monitor;
        ModelRamek model(monitor);
        FiltrRamek filtr;
        filtr.setSourceModel(&model);
        QTimer odswiezanie;
        odswiezanie.setInterval(OknoMonitora::OdstepOdswiezaniaMs);
        QObject::connect(&odswiezanie, &QTimer::timeout, [&model] { model.odswiez(); });
        odswiezanie.start();
        monitor.podlacz(&lacze);
        Pomiar p(centrala, najgorsze);
        if (!NadajKonfiguracje(lacze, k).pomyslnie)
            bledy << "download with the line monitor open failed\n";
        model.odswiez();
        p.wypisz(QStringLiteral("download, line monitor open (51 frames)"), BajtyPobierania);
        monitor.podlacz(nullptr);
        if (model.rowCount() != 2 * 51)
            bledy << "the line monitor shows " << model.rowCount() << " frames of the download, "
                  << "not 102\n";
    }
    double scianaOdczytu = 0, scianaPorownania = 0;
    {
        Pomiar p(centrala, najgorsze);
        if (!OdczytajKonfiguracje(lacze, k).przyjety)
            bledy << "read-back failed\n";
        scianaOdczytu =
            p.wypisz(QStringLiteral("read-back (6761 bytes)"), BajtyOdczytu, CiszaKonczacaOdczyt);
    }
    {
        // The same exchange into a copy of the model, then the differences: the central holds
        // what the read-back has just brought, so there are none. As in use, a poll comes between
        // the read-back's quiet second and the click.
        PytajCentrale(lacze);
        lacze.CzasPytania().stop();
        Pomiar p(centrala, najgorsze);
        const WynikPorownaniaZCentrala w = PorownajZCentrala(lacze, k);
        scianaPorownania = p.wypisz(QStringLiteral("comparison with the central (6761 bytes)"),
                                    BajtyOdczytu, CiszaKonczacaOdczyt);
        if (!w.odczyt.przyjety)
            bledy << "comparison with the central failed\n";
        else if (!w.porownanie.roznice.isEmpty())
            bledy << "comparison right after a read-back found " << w.porownanie.roznice.size()
                  << " differences, the first: " << w.porownanie.roznice.first().opis << "\n";
    }
    {
        // The comparison ended on its quiet second; in use a poll comes between two transfers.
        PytajCentrale(lacze);
        lacze.CzasPytania().stop();
        // "&KWR": its own poll, then mode 1 (group and alarm-type names) until the bar passes
        // its 21 steps, mode 2 (zone names), and mode 4 (numbers), which starts the bar at 0.
        Pomiar calosc(centrala, najgorsze);
        Pomiar tryb(centrala, najgorsze);
        WidokPomiaru widok;
        int etap = 1;
        widok.naPasek = [&](int wartosc) {
            if (etap == 1 && wartosc == OstatniKrokNazw + 1) {
                tryb.wypisz(QStringLiteral("names, mode 1 (poll + 21 names)"),
                            BajtyPytania + OstatniKrokNazw * BajtyRamkiNazwy);
                tryb.zacznij();
                etap = 2;
            } else if (etap == 2 && wartosc == 0) {
                tryb.wypisz(QStringLiteral("names, mode 2 (254 zone names)"),
                            OstatniaStrefaNazw * BajtyRamkiNazwy);
                tryb.zacznij();
                etap = 4;
            }
        };
        const WynikNazw w = NadajNazwy(lacze, k, dialogi, widok);
        tryb.wypisz(QStringLiteral("names, mode 4 (16 number frames)"),
                    RamkiNumerowZastepczych * BajtyRamkiNazwy);
        calosc.wypisz(QStringLiteral("names to central, whole run"),
                      BajtyPytania +
                          (OstatniKrokNazw + OstatniaStrefaNazw + RamkiNumerowZastepczych) *
                              BajtyRamkiNazwy);
        if (w.koniec != KoniecNazw::Zakonczone || w.przebieg.nazwBezOdpowiedzi > 0 ||
            w.przebieg.ramekNumerowBezOdpowiedzi > 0 || w.przebieg.bladPortu)
            bledy << "names to the central failed: " << KomunikatKoncaNazw(w.przebieg) << "\n";
    }

    // The terminal at 57600 baud, every name of every kind.
    {
        WyborTerminala wybor;
        wybor.strefy = wybor.linie = wybor.grupy = wybor.alarmy = true;
        wybor.wszystko = true;
        wybor.predkosc = 57600;
        wybor.numerPortu = 2;
        WidokPomiaru widok;
        Pomiar p(terminal, najgorsze);
        const WynikTerminala w = NadajDoTerminala(lacze, k, wybor, dialogi, widok);
        p.wypisz(QStringLiteral("names to terminal (%1 frames)").arg(ramekTerminala()),
                 bajtyTerminala(k));
        if (!w.portOtwarty || w.bladPortu || w.nieprzyjetych > 0 || w.nazw != ramekTerminala())
            bledy << "names to the terminal failed: " << w.nazw << " sent, " << w.nieprzyjetych
                  << " not taken\n";
    }

    // Idle: the poll timer asks once a second.
    {
        int pytan = 0;
        Pomiar p(centrala, najgorsze);
        QObject::connect(&lacze.CzasPytania(), &QTimer::timeout, [&] {
            PytajCentrale(lacze);
            ++pytan;
        });
        lacze.CzasPytania().start();
        QTimer::singleShot(sekundyPytan * 1000, &aplikacja, &QCoreApplication::quit);
        aplikacja.exec();
        lacze.CzasPytania().stop();
        p.wypisz(QStringLiteral("idle polling (%1 polls)").arg(pytan), qint64(pytan) * BajtyPytania,
                 0, false);
    }

    // The same transfers as the windows run them: on the engine's thread, queued from this one,
    // which only waits for their end in its event loop while a probe timer measures how long it
    // is ever held up.
    double postoj = 0, procesorBezczynnie = 0, scianaPobierania = 0, scianaOdczytuSilnika = 0,
           procesorPobierania = 0, scianaPobieraniaZMonitorem = 0;
    QString postojCo;
    lacze.port().zamknij();
    {
        Silnik::Zaleznosci z;
        z.katalogProgramu = katalog.path();
        z.zegar = &zegar;
        z.dialogi = &dialogi;
        z.nowyPort = [] { return std::make_unique<PortQt>(); };
        Silnik silnik(std::move(z));
        silnik.ustawPort(1);
        const auto wykonaj = [&](Rozmowa rodzaj, Silnik::Praca praca) {
            QEventLoop petla;
            silnik.zlec(rodzaj, std::move(praca), [&petla] { petla.quit(); });
            petla.exec();
        };
        wykonaj(Rozmowa::Otwarcie, [](KontekstRozmowy& kr) { RozmowaOtwarcia(kr, true); });
        if (silnik.stan().linia != ::StanLinii::Gotowa)
            bledy << "the engine did not find the central in its download mode\n";
        auto model = std::make_shared<const Konfiguracja>(k);
        Sonda sonda;
        // With the probe: how long the windows' thread is held up. The probe's own ticks cost
        // processor time, so the processor and the wall time of a transfer are measured again
        // without it.
        const auto mierz = [&](const QString& co, Rozmowa rodzaj, qint64 bajty, double czekanie,
                               bool zSonda,
                               const std::function<bool(KontekstRozmowy&)>& praca) {
            bool ok = false;
            Pomiar p(centrala, najgorsze);
            if (zSonda)
                sonda.zacznij();
            wykonaj(rodzaj, [&ok, &praca](KontekstRozmowy& kr) { ok = praca(kr); });
            const double najdluzszy = zSonda ? sonda.zakoncz() : 0;
            // The probe's processor time is the probe's: not counted against the transfers.
            const Najgorsze przed = najgorsze;
            p.wypisz(co, bajty, czekanie);
            if (zSonda) {
                najgorsze.procesor = przed.procesor;
                najgorsze.procesorCo = przed.procesorCo;
            }
            if (zSonda) {
                QTextStream(stdout) << QStringLiteral("    windows' thread held up at most %1 ms")
                                           .arg(najdluzszy, 0, 'f', 1)
                                    << Qt::endl;
                if (najdluzszy > postoj) {
                    postoj = najdluzszy;
                    postojCo = co;
                }
            }
            if (!ok)
                bledy << co << " failed\n";
            return std::make_pair(p.ostatniaSciana, p.ostatniProcesor);
        };
        const auto pytaj = [&] {
            wykonaj(Rozmowa::Pytanie, RozmowaPytania);
        };
        const auto nadaj = [&](KontekstRozmowy& kr) {
            return RozmowaNadawania(kr, model).pomyslnie;
        };
        const auto odczytaj = [&](KontekstRozmowy& kr) {
            return RozmowaOdczytu(kr, model).pomyslnie;
        };
        mierz(QStringLiteral("engine: download, probe on (51 frames)"), Rozmowa::Konfiguracja,
              BajtyPobierania, 0, true, nadaj);
        pytaj();
        mierz(QStringLiteral("engine: read-back, probe on (6761 bytes)"), Rozmowa::Odczyt,
              BajtyOdczytu, CiszaKonczacaOdczyt, true, odczytaj);
        pytaj();
        mierz(QStringLiteral("engine: names to central, probe on"), Rozmowa::Nazwy,
              BajtyPytania + (OstatniKrokNazw + OstatniaStrefaNazw + RamkiNumerowZastepczych) *
                                 BajtyRamkiNazwy,
              0, true, [&](KontekstRozmowy& kr) {
                  const WynikRozmowy w = RozmowaNazw(kr, model);
                  return w.nazwy.koniec == KoniecNazw::Zakonczone &&
                         w.wpis.ramkiBezOdpowiedzi == 0;
              });
        pytaj();
        const auto pobieranie = mierz(QStringLiteral("engine: download (51 frames)"),
                                      Rozmowa::Konfiguracja, BajtyPobierania, 0, false, nadaj);
        scianaPobierania = pobieranie.first;
        procesorPobierania = pobieranie.second;
        pytaj();
        scianaOdczytuSilnika = mierz(QStringLiteral("engine: read-back (6761 bytes)"),
                                     Rozmowa::Odczyt, BajtyOdczytu, CiszaKonczacaOdczyt, false,
                                     odczytaj)
                                   .first;
        // The line monitor open, as the installer keeps it beside a transfer: its window shown,
        // its tap on the engine's line, its list following at the window's pace.
        {
            OknoMonitora okno(ZaleznosciOknaMonitora{&silnik, &dialogi, katalog.path()});
            okno.resize(1000, 560);
            okno.show();
            pytaj();
            mierz(QStringLiteral("engine: read-back, line monitor open, probe on"), Rozmowa::Odczyt,
                  BajtyOdczytu, CiszaKonczacaOdczyt, true, odczytaj);
            pytaj();
            mierz(QStringLiteral("engine: names to central, line monitor open, probe on"),
                  Rozmowa::Nazwy,
                  BajtyPytania + (OstatniKrokNazw + OstatniaStrefaNazw + RamkiNumerowZastepczych) *
                                     BajtyRamkiNazwy,
                  0, true, [&](KontekstRozmowy& kr) {
                      return RozmowaNazw(kr, model).nazwy.koniec == KoniecNazw::Zakonczone;
                  });
            pytaj();
            mierz(QStringLiteral("engine: download, line monitor open, probe on"),
                  Rozmowa::Konfiguracja, BajtyPobierania, 0, true, nadaj);
            pytaj();
            scianaPobieraniaZMonitorem =
                mierz(QStringLiteral("engine: download, line monitor open (51 frames)"),
                      Rozmowa::Konfiguracja, BajtyPobierania, 0, false, nadaj)
                    .first;
            okno.odswiez();
            if (okno.model().rowCount() < 2 * 51)
                bledy << "the line monitor shows " << okno.model().rowCount()
                      << " frames after the download\n";
        }
        // Whatever the line carries: four megabytes of noise heard at once (a network line that
        // floods), handed to the open monitor as the engine's tap hands it, until its list has
        // taken in all that reached it.
        {
            OknoMonitora okno(ZaleznosciOknaMonitora{nullptr, &dialogi, katalog.path()});
            okno.resize(1000, 560);
            okno.show();
            auto tap = std::make_shared<PodsluchWWatku>(okno.monitor(), &okno);
            QByteArray szum(1024 * 1024, Qt::Uninitialized);
            quint32 x = 12345;
            for (char& c : szum) {
                x = x * 1103515245u + 12345u;
                c = char(x >> 24);
            }
            QElapsedTimer sciana;
            sciana.start();
            sonda.zacznij();
            for (int i = 0; i < 4; ++i)
                tap->odebrano(i, szum);
            qint64 dodane = -1;
            while (dodane != okno.monitor().ramki().dodane()) {
                dodane = okno.monitor().ramki().dodane();
                QEventLoop petla;
                QTimer::singleShot(2 * OknoMonitora::OdstepOdswiezaniaMs, &petla,
                                   &QEventLoop::quit);
                petla.exec();
            }
            const double najdluzszy = sonda.zakoncz();
            tap->odlacz();
            QTextStream(stdout)
                << QStringLiteral("line monitor: 4 MiB of noise at once, %1 frames in %2 s\n")
                       .arg(okno.monitor().ramki().dodane())
                       .arg(sciana.nsecsElapsed() / 1e9, 0, 'f', 2)
                << QStringLiteral("    windows' thread held up at most %1 ms")
                       .arg(najdluzszy, 0, 'f', 1)
                << Qt::endl;
            if (najdluzszy > postoj) {
                postoj = najdluzszy;
                postojCo = QStringLiteral("line monitor: 4 MiB of noise at once");
            }
        }
        // Idle: the engine polls every second on its own.
        const int sekundy = std::max(5, sekundyPytan / 2);
        Pomiar p(centrala, najgorsze);
        const double przed = CzasProcesora();
        QElapsedTimer sciana;
        sciana.start();
        silnik.ustawPytanie(true);
        QEventLoop petla;
        QTimer::singleShot(sekundy * 1000, &petla, &QEventLoop::quit);
        petla.exec();
        silnik.ustawPytanie(false);
        procesorBezczynnie = 100.0 * (CzasProcesora() - przed) / (sciana.nsecsElapsed() / 1e9);
        p.wypisz(QStringLiteral("engine: idle polling (%1 s)").arg(sekundy), 0, 0, false);
    }
    QTextStream(stdout)
        << QStringLiteral("engine: windows' thread held up under %1 ms: %2 (worst %3 ms, %4)\n")
               .arg(NajdluzszyPostojMs, 0, 'f', 0)
               .arg(werdykt(postoj < NajdluzszyPostojMs))
               .arg(postoj, 0, 'f', 1)
               .arg(postojCo)
        << QStringLiteral("engine: idle polling under %1 % of one core: %2 (%3 %)\n")
               .arg(NajwiecejProcesoraBezczynnie, 0, 'f', 0)
               .arg(werdykt(procesorBezczynnie < NajwiecejProcesoraBezczynnie))
               .arg(procesorBezczynnie, 0, 'f', 2)
        << QStringLiteral("engine: download under %1 % of one core: %2 (%3 %)\n")
               .arg(NajwiecejProcesoraProcent, 0, 'f', 0)
               .arg(werdykt(procesorPobierania < NajwiecejProcesoraProcent))
               .arg(procesorPobierania, 0, 'f', 2)
        << QStringLiteral("engine: download within %1 of wire + waits + turnaround: %2 (%3)\n")
               .arg(NajwiecejScianyPobierania / 100.0, 0, 'f', 2)
               .arg(werdykt(scianaPobierania <= NajwiecejScianyPobierania))
               .arg(scianaPobierania / 100.0, 0, 'f', 3)
        << QStringLiteral("engine: download with the line monitor open within %1 % of one "
                          "without: %2 (%3 against %4)\n")
               .arg(NajwiecejKosztuMonitoraProcent, 0, 'f', 0)
               .arg(werdykt(scianaPobieraniaZMonitorem - scianaPobierania <=
                            NajwiecejKosztuMonitoraProcent))
               .arg(scianaPobieraniaZMonitorem / 100.0, 0, 'f', 3)
               .arg(scianaPobierania / 100.0, 0, 'f', 3)
        << QStringLiteral("engine: read-back within %1 of wire + waits + turnaround: %2 (%3)\n")
               .arg(NajwiecejScianyOdczytu / 100.0, 0, 'f', 2)
               .arg(werdykt(scianaOdczytuSilnika <= NajwiecejScianyOdczytu))
               .arg(scianaOdczytuSilnika / 100.0, 0, 'f', 3);

    const long pamiec = szczytPamieciMB();
    const double wzgledemOdczytu = scianaOdczytu > 0 ? scianaPorownania / scianaOdczytu : 0;
    QTextStream(stdout)
        << QStringLiteral("wall within %1 % of wire + waits + turnaround: %2 (worst %3 %, %4)\n")
               .arg(NajwiecejScianyProcent - 100.0, 0, 'f', 0)
               .arg(werdykt(najgorsze.sciana <= NajwiecejScianyProcent))
               .arg(najgorsze.sciana, 0, 'f', 1)
               .arg(najgorsze.scianaCo)
        << QStringLiteral("cpu under %1 % of one core: %2 (worst %3 %, %4)\n")
               .arg(NajwiecejProcesoraProcent, 0, 'f', 0)
               .arg(werdykt(najgorsze.procesor < NajwiecejProcesoraProcent))
               .arg(najgorsze.procesor, 0, 'f', 2)
               .arg(najgorsze.procesorCo)
        << QStringLiteral("a comparison takes the read-back's time within %1 %: %2 "
                          "(comparison/read-back wall %3)\n")
               .arg(NajwiecejOdOdczytuProcent, 0, 'f', 0)
               .arg(werdykt(std::abs(wzgledemOdczytu - 1.0) * 100.0 <= NajwiecejOdOdczytuProcent))
               .arg(wzgledemOdczytu, 0, 'f', 3)
        << QStringLiteral("peak memory under %1 MB: %2 (%3 MB)")
               .arg(NajwiecejPamieciMB)
               .arg(werdykt(pamiec < NajwiecejPamieciMB))
               .arg(pamiec)
        << Qt::endl;
    return 0;
}

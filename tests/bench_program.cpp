// The whole configurator as an installer runs it: its main window and editor on screen, the
// line monitor closed, the central behind a paced line, the one-second poll on. A download and a
// read-back are started from the editor's buttons, as a click starts them, and for each it
// prints the wall time against the wire's, the processor time of the whole program and the
// share of it that the windows' thread took. The windows' share is the goal: what the windows
// do for a transfer (progress, status texts, the state of the controls, the model shown after a
// read-back) stays under 1 % of a core.
//   bench_program CENTRAL CENTRAL-COUNTERS [rounds]

#include "editor/FKonfiguracja.h"
#include "link/PortQt.h"
#include "link/Silnik.h"
#include "link/Urzadzenia.h"
#include "link/Zegar.h"
#include "shell/Start.h"
#include "wspolne/CzasProcesora.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/LicznikiLinii.h"
#include "wspolne/SrodowiskoTestowe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr double SekundNaBajt = 11.0 / 2400.0;
constexpr int BajtyPobierania = 1053 + 51 * 2;
constexpr int BajtyOdczytu = 4 + 6761;
constexpr double CiszaKonczacaOdczyt = 1.0;
constexpr double NajwiecejOkienProcent = 1.0; // the windows' thread, of one core
constexpr double NajwiecejScianyOdczytu = 101.0;

// Waits in the event loop until the engine has nothing running or waiting, and has run at least
// one transfer since the call (or the deadline passes).
bool czekajNaKoniecTransferu(Silnik& silnik, int msMaks) {
    QEventLoop petla;
    bool byl = silnik.stan().trwaTransfer() || silnik.stan().zajety();
    bool koniec = false;
    const QMetaObject::Connection c =
        QObject::connect(&silnik, &Silnik::stanZmieniony, &petla, [&](const StanSilnika& s) {
            byl = byl || s.trwaTransfer() || s.zajety();
            if (byl && !s.zajety() && s.rozmowa == Rozmowa::Brak) {
                koniec = true;
                petla.quit();
            }
        });
    QTimer::singleShot(msMaks, &petla, &QEventLoop::quit);
    petla.exec();
    QObject::disconnect(c);
    return koniec;
}

bool czekajNaGotowa(Silnik& silnik, int msMaks) {
    QElapsedTimer czas;
    czas.start();
    while (silnik.stan().linia != StanLinii::Gotowa && czas.elapsed() < msMaks) {
        QEventLoop petla;
        QObject::connect(&silnik, &Silnik::stanZmieniony, &petla, &QEventLoop::quit);
        QTimer::singleShot(200, &petla, &QEventLoop::quit);
        petla.exec();
    }
    return silnik.stan().linia == StanLinii::Gotowa;
}

struct Wynik {
    double scianaProcent = 0, procesProcent = 0, oknaProcent = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication aplikacjaQt(argc, argv);
    QTextStream wyjscie(stdout);
    QTextStream bledy(stderr);
    if (argc < 3) {
        bledy << "bench_program CENTRAL CENTRAL-COUNTERS [rounds]\n";
        return 2;
    }
    const int rund = argc > 3 ? std::max(1, atoi(argv[3])) : 2;
    const LicznikiLinii* liczniki = MapujLicznikiLinii(argv[2], false);
    if (!liczniki) {
        bledy << "cannot map the line counters\n";
        return 1;
    }
    QTemporaryDir katalog;
    QDir(katalog.path()).mkpath(QStringLiteral("konfiguracja"));
    {
        QFile mapa(SciezkaMapyUrzadzen(katalog.path()));
        if (!mapa.open(QIODevice::WriteOnly))
            return 1;
        mapa.write("1,\"" + QByteArray(argv[1]) + "\"\r\n");
    }
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    Aplikacja program(SrodowiskoTestowe(katalog.path(), "\"1\"\r\n", dialogi, zegar,
                                        [] { return std::make_unique<PortQt>(); }));
    program.Main();
    Silnik& silnik = *program.silnik();
    if (!czekajNaGotowa(silnik, 30000)) {
        bledy << "the program did not find the central in its download mode\n";
        return 1;
    }
    FKonfiguracja* edytor = program.fKonfiguracja();
    wyjscie << QStringLiteral("the whole program on the %1 platform, the line monitor closed\n")
                   .arg(QGuiApplication::platformName())
            << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(QStringLiteral("transfer"), -40)
                   .arg(QStringLiteral("wall s"), 7)
                   .arg(QStringLiteral("ref s"), 7)
                   .arg(QStringLiteral("wall/ref"), 8)
                   .arg(QStringLiteral("program cpu %"), 14)
                   .arg(QStringLiteral("windows cpu %"), 14)
            << Qt::endl;
    const auto mierz = [&](const QString& co, QPushButton* przycisk, qint64 bajty,
                           double czekanie) -> std::optional<Wynik> {
        // The state the click starts from: the poll has seen the central ready.
        czekajNaGotowa(silnik, 10000);
        const std::int64_t zwrotPrzed = liczniki->spoznienieNs + liczniki->odpowiedzNs;
        const double procesPrzed = CzasProcesora();
        const double watekPrzed = CzasWatku();
        QElapsedTimer sciana;
        sciana.start();
        if (!przycisk->isEnabled()) {
            bledy << co << ": its button is off\n";
            return std::nullopt;
        }
        przycisk->click();
        if (!czekajNaKoniecTransferu(silnik, 120000)) {
            bledy << co << " did not end\n";
            return std::nullopt;
        }
        const double s = sciana.nsecsElapsed() / 1e9;
        const double zwrot =
            (liczniki->spoznienieNs + liczniki->odpowiedzNs - zwrotPrzed) / 1e9;
        const double odniesienie = bajty * SekundNaBajt + czekanie + zwrot;
        Wynik w;
        w.scianaProcent = 100.0 * s / odniesienie;
        w.procesProcent = 100.0 * (CzasProcesora() - procesPrzed) / s;
        w.oknaProcent = 100.0 * (CzasWatku() - watekPrzed) / s;
        wyjscie << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(co, -40)
                       .arg(s, 7, 'f', 2)
                       .arg(odniesienie, 7, 'f', 2)
                       .arg(QStringLiteral("%1 %").arg(w.scianaProcent, 6, 'f', 1), 8)
                       .arg(w.procesProcent, 14, 'f', 2)
                       .arg(w.oknaProcent, 14, 'f', 2)
                << Qt::endl;
        return w;
    };
    double najgorszeOkna = 0, najgorszyOdczyt = 0;
    QString najgorszeOknaCo;
    bool wszystkie = true;
    for (int r = 1; r <= rund; ++r) {
        for (const auto& [co, przycisk, bajty, czekanie] :
             {std::tuple(QStringLiteral("program: download (51 frames) #%1").arg(r),
                         edytor->ComWysKonfig, BajtyPobierania, 0.0),
              std::tuple(QStringLiteral("program: read-back (6761 bytes) #%1").arg(r),
                         edytor->ComOdczKonfig, BajtyOdczytu, CiszaKonczacaOdczyt)}) {
            const std::optional<Wynik> w = mierz(co, przycisk, bajty, czekanie);
            if (!w) {
                wszystkie = false;
                continue;
            }
            if (w->oknaProcent > najgorszeOkna) {
                najgorszeOkna = w->oknaProcent;
                najgorszeOknaCo = co;
            }
            if (przycisk == edytor->ComOdczKonfig)
                najgorszyOdczyt = std::max(najgorszyOdczyt, w->scianaProcent);
        }
    }
    const auto werdykt = [](bool ok) { return ok ? QStringLiteral("met") : QStringLiteral("MISSED"); };
    wyjscie << QStringLiteral("program: the windows' thread under %1 % of one core in a transfer: "
                              "%2 (worst %3 %, %4)\n")
                   .arg(NajwiecejOkienProcent, 0, 'f', 0)
                   .arg(werdykt(wszystkie && najgorszeOkna < NajwiecejOkienProcent))
                   .arg(najgorszeOkna, 0, 'f', 2)
                   .arg(najgorszeOknaCo)
            << QStringLiteral("program: read-back within %1 of wire + waits + turnaround: %2 "
                              "(worst %3)\n")
                   .arg(NajwiecejScianyOdczytu / 100.0, 0, 'f', 2)
                   .arg(werdykt(wszystkie && najgorszyOdczyt <= NajwiecejScianyOdczytu))
                   .arg(najgorszyOdczyt / 100.0, 0, 'f', 3);
    wyjscie.flush();
    return wszystkie ? 0 : 1;
}

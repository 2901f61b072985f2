// The configurator's link on a real line, measured: a full download, a full read-back and a
// stretch of idle polling against a central (the paced emulator) on the given device. Prints
// each run's wall time, the time its bytes need on the wire at 2400 baud 8E1, and the processor
// time and peak memory of this process, which runs the same core code as the configurator.
//   bench_lacze DEVICE [seconds-of-polling]
#include "link/Lacze.h"
#include "link/PortQt.h"
#include "link/Pytanie.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/DialogiTestowe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>

namespace {

constexpr double SekundNaBajt = 11.0 / 2400.0;

double czasProcesora() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec +
           r.ru_stime.tv_usec / 1e6;
}

long szczytPamieciMB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

void raport(const char* co, double sciana, double przewod, double procesor) {
    QTextStream(stdout) << QStringLiteral("%1  wall %2 s  wire %3 s  (%4 %)  cpu %5 s  (%6 % of one "
                                          "core)  peak memory %7 MB")
                               .arg(QLatin1String(co), -26)
                               .arg(sciana, 7, 'f', 2)
                               .arg(przewod, 6, 'f', 2)
                               .arg(100.0 * sciana / przewod, 6, 'f', 1)
                               .arg(procesor, 6, 'f', 3)
                               .arg(100.0 * procesor / sciana, 5, 'f', 2)
                               .arg(szczytPamieciMB())
                        << Qt::endl;
}

template <typename Krok> void zmierz(const char* co, double przewod, Krok krok) {
    QElapsedTimer zegar;
    const double przed = czasProcesora();
    zegar.start();
    krok();
    raport(co, zegar.elapsed() / 1000.0, przewod, czasProcesora() - przed);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "bench_lacze DEVICE [seconds-of-polling]\n";
        return 2;
    }
    const int sekundyPytan = argc > 2 ? atoi(argv[2]) : 60;
    ZegarSystemowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty(std::make_unique<PortQt>());
    Lacze lacze(porty, zegar, dialogi, QString());
    if (!lacze.port().otworz(QString::fromLocal8Bit(argv[1]), UstawieniaCentrali())) {
        QTextStream(stderr) << "cannot open " << argv[1] << "\n";
        return 1;
    }
    Konfiguracja k;
    k.ParametryOgolne[8] = 16;

    // 51 frames of 1053 bytes, each followed by its two-byte acknowledgement.
    zmierz("download (51 frames)", (1053 + 51 * 2) * SekundNaBajt, [&] {
        if (!NadajKonfiguracje(lacze, k).pomyslnie)
            QTextStream(stderr) << "download failed\n";
    });
    // The request, the 6761-byte dump, and the one quiet second that ends the collection.
    zmierz("read-back (6761 bytes)", (4 + 6761) * SekundNaBajt + 1.0, [&] {
        if (!OdczytajKonfiguracje(lacze, k).przyjety)
            QTextStream(stderr) << "read-back failed\n";
    });
    // Idle: the poll timer asks once a second.
    int pytan = 0;
    zmierz("idle polling", sekundyPytan, [&] {
        QObject::connect(&lacze.CzasPytania(), &QTimer::timeout, [&] {
            PytajCentrale(lacze);
            ++pytan;
        });
        lacze.CzasPytania().start();
        QTimer::singleShot(sekundyPytan * 1000, &aplikacja, &QCoreApplication::quit);
        aplikacja.exec();
    });
    QTextStream(stdout) << "polls: " << pytan << Qt::endl;
    return 0;
}

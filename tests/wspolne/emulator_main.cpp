// A central on a pseudo-terminal, for trying the configurator by hand and for the benchmark:
//   emulator_centrali [--pobieranie] [--milczy] [--numer 0127] [--tempo 2400] [--dlugi]
// It prints the device to name in konfiguracja/UrzadzeniaCOM.cfg and answers until stopped.
// --tempo makes bytes take their real time on the line. It starts with a sample configuration
// and keeps what the configurator downloads and sends as names; the dump it sends for command 64
// is built from what it keeps (--dlugi: the 6901-byte form).
#include "model/Teksty.h"
#include "wspolne/Emulator.h"
#include "wspolne/KoniecNaSygnal.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
Konfiguracja przykladowaKonfiguracja() {
    Konfiguracja k;
    k.ParametryOgolne[8] = 16;
    for (int i = 1; i <= 16; ++i)
        k.ModulyAlarmowe[i] = k.ModulyWykonawcze[i] = PustyModul;
    for (int z = 1; z <= 256; ++z) {
        k.NumeryZastepcze[z] = qint16(z - 1);
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
    }
    for (int z = 1; z <= 17; ++z)
        k.GrupyStref[z].WGrupie[1] = 1;
    for (int g = 1; g <= 16; ++g)
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral("Grupa %1").arg(g), 16);
    return k;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    EmulatorCentrali centrala;
    const QStringList argumenty = aplikacja.arguments();
    const auto wartosc = [&](const char* nazwa) {
        const int i = argumenty.indexOf(QLatin1String(nazwa));
        return i > 0 && i + 1 < argumenty.size() ? argumenty[i + 1] : QString();
    };
    centrala.trybPobierania = argumenty.contains(QStringLiteral("--pobieranie"));
    centrala.milczy = argumenty.contains(QStringLiteral("--milczy"));
    if (!wartosc("--numer").isEmpty())
        centrala.numer = wartosc("--numer").toLatin1();
    centrala.ustawTempo(wartosc("--tempo").toInt());
    centrala.konfiguracja = przykladowaKonfiguracja();
    centrala.opcjeZrzutu.dlugi = argumenty.contains(QStringLiteral("--dlugi"));
    if (!centrala.dziala()) {
        QTextStream(stderr) << "Nie można utworzyć pseudoterminala\n";
        return 1;
    }
    // The path lives as long as the program: stopped by a signal, it removes it on the way out.
    QTextStream(stdout) << centrala.sciezkaUrzadzenia() << Qt::endl;
    KoniecNaSygnal(aplikacja);
    if (!argumenty.contains(QStringLiteral("--cicho")))
        QObject::connect(&centrala, &EmulatorCentrali::ramkaOdebrana, [](const QByteArray& r) {
            QTextStream(stdout) << "ramka: " << r.toHex(' ') << Qt::endl;
        });
    return aplikacja.exec();
}

// A central on a pseudo-terminal, for trying the configurator by hand:
//   emulator_centrali [--pobieranie] [--milczy] [--numer 0127]
// It prints the device to name in konfiguracja/UrzadzeniaCOM.cfg and answers until stopped.
#include "wspolne/Emulator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    EmulatorCentrali centrala;
    const QStringList argumenty = aplikacja.arguments();
    centrala.trybPobierania = argumenty.contains(QStringLiteral("--pobieranie"));
    centrala.milczy = argumenty.contains(QStringLiteral("--milczy"));
    const int i = argumenty.indexOf(QStringLiteral("--numer"));
    if (i > 0 && i + 1 < argumenty.size())
        centrala.numer = argumenty[i + 1].toLatin1();
    if (!centrala.dziala()) {
        QTextStream(stderr) << "Nie można utworzyć pseudoterminala\n";
        return 1;
    }
    QTextStream(stdout) << centrala.sciezkaUrzadzenia() << Qt::endl;
    QObject::connect(&centrala, &EmulatorCentrali::ramkaOdebrana, [](const QByteArray& r) {
        QTextStream(stdout) << "ramka: " << r.toHex(' ') << Qt::endl;
    });
    return aplikacja.exec();
}

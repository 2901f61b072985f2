// A REZO-16 terminal on a pseudo-terminal, for trying the names transfer by hand and for the
// benchmark:
//   emulator_terminala [--cicho]
// It prints the device to name in konfiguracja/UrzadzeniaCOM.cfg and takes every frame with "+"
// at once, until stopped; without --cicho it prints each frame, marking one whose checksum is
// wrong. The line is as fast as the pseudo-terminal: put linia_z_tempem in front of it for a
// line of a given speed.
#include "wspolne/EmulatorTerminala.h"
#include "wspolne/KoniecNaSygnal.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    EmulatorTerminala terminal;
    if (!terminal.dziala()) {
        QTextStream(stderr) << "Nie można utworzyć pseudoterminala\n";
        return 1;
    }
    // The path lives as long as the program: stopped by a signal, it removes it on the way out.
    QTextStream(stdout) << terminal.sciezkaUrzadzenia() << Qt::endl;
    KoniecNaSygnal(aplikacja);
    if (!aplikacja.arguments().contains(QStringLiteral("--cicho"))) {
        int bledne = 0;
        QObject::connect(&terminal, &EmulatorTerminala::ramkaOdebrana, [&](const QByteArray& r) {
            QTextStream wyjscie(stdout);
            wyjscie << "ramka: " << r.toHex(' ');
            // The count went up for this very frame.
            if (terminal.bledneSumy > bledne)
                wyjscie << " (zła suma kontrolna)";
            bledne = terminal.bledneSumy;
            wyjscie << Qt::endl;
        });
    }
    return aplikacja.exec();
}

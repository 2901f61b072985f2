#pragma once
// Why a serial device cannot be opened, in words the user can act on: no such device, no
// permission (whose group, and the command that fixes it), in use by another program (which
// one), or a modem manager that may be probing it.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class StanPortu {
    Dostepny,       // it opens
    BrakUrzadzenia, // no such device, or no hardware behind its node
    BrakUprawnien,  // the user may not open it
    Zajety,         // another program holds it
    Niedostepny,    // it does not open, for another reason the system names
};

struct ProcesPortu {
    qint64 pid = 0;
    QString nazwa; // as /proc/<pid>/comm gives it
};

struct DiagnozaPortu {
    StanPortu stan = StanPortu::Dostepny;
    QString urzadzenie;
    // No permission: the device's group, who runs the program, and whether the user is listed in
    // that group already (then only a new login is missing) or the group does give its members
    // the right to open it (then it is not the group that keeps the user out).
    QString grupa;
    QString uzytkownik;
    bool wGrupieBezLogowania = false;
    bool wGrupie = false;
    // Programs that hold the device open (another program may hold it even where it opens).
    QList<ProcesPortu> procesy;
    // ModemManager runs: it opens new serial devices to ask whether they are modems.
    bool modemManager = false;
    QString blad; // what the system said, for Niedostepny
};

// Where the diagnosis looks; tests put their own process table in.
struct SrodowiskoDiagnozy {
    QString katalogProc = QStringLiteral("/proc");
    qint64 wlasnyPid = -1; // this program: its own hold on the device is no other program's
    QStringList katalogiBlokad = {QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
};

SrodowiskoDiagnozy SrodowiskoTegoProgramu();

// Opens the device for a moment, as the program would, and says what stands in the way. A device
// this program has open itself is not to be looked at this way (it is held exclusively).
DiagnozaPortu ZbadajPort(const QString& urzadzenie, const SrodowiskoDiagnozy& s);

// The diagnosis as lines for the port window.
QStringList OpisDiagnozy(const DiagnozaPortu& d);

// What start-up and a reconnection add after their own messages when the port did not open: the
// cause, when it is known, and where to pick another port. Nothing for a port that opens (a
// silent central is told by its own message) or for a cause the system does not name.
std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d);

#pragma once
// Why a serial device cannot be opened, in words the user can act on: no such device, no
// permission (the group to join, when one may open it, else that the device's permissions must
// change), in use by another program (which one), or a modem manager that may be probing it.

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
    bool otwiera = false; // the device did open for the moment it was looked at
    // No permission: the device's permissions as ls -l shows them, who runs the program, whether
    // the device's group may read and write it (only such a group, and never root, is worth
    // joining), and whether the user is listed in that group already (then only a new login is
    // missing) or in this session's groups (then it is not the group that keeps the user out).
    // bladStat says why the permissions could not be read.
    QString tryb; // "crw-rw----"
    QString wlasciciel;
    QString grupa;
    QString uzytkownik;
    bool grupaMaPrawo = false;
    bool wGrupieBezLogowania = false;
    bool wGrupie = false;
    QString bladStat;
    // Programs that hold the device open (another program may hold it even where it opens), and
    // whether the look through the process table stopped at its time limit before the end.
    QList<ProcesPortu> procesy;
    bool przegladNiepelny = false;
    // ModemManager runs: it opens new serial devices to ask whether they are modems.
    bool modemManager = false;
    QString blad; // what the system said, for Niedostepny
};

// Where the diagnosis looks; tests put their own process table in.
struct SrodowiskoDiagnozy {
    QString katalogProc = QStringLiteral("/proc");
    qint64 wlasnyPid = -1; // this program: its own hold on the device is no other program's
    // Where serial programs leave their lock files: the folders Qt's serial port tries, in its
    // order, and the usual ones of other programs.
    QStringList katalogiBlokad = {QStringLiteral("/var/lock"),
                                  QStringLiteral("/etc/locks"),
                                  QStringLiteral("/var/spool/locks"),
                                  QStringLiteral("/var/spool/uucp"),
                                  QStringLiteral("/tmp"),
                                  QStringLiteral("/var/tmp"),
                                  QStringLiteral("/var/lock/lockdev"),
                                  QStringLiteral("/run/lock")};
    // The look through every process's open files stops after this long: a machine with very
    // many open files must not hold the window up.
    int czasPrzegladuMs = 200;
};

SrodowiskoDiagnozy SrodowiskoTegoProgramu();

// The names a lock file of the device may have (after "LCK.."): the device's own name, as uucp
// programs write it, and Qt's, the path below /dev with its slashes as underscores
// (serial_by-id_usb-FTDI_...-port0 for a stable name); for the name used and for the node it
// leads to (empty when unknown), each once.
QStringList NazwyPlikowBlokady(const QString& urzadzenie, const QString& wezel);

// Opens the device for a moment, as the program would, and says what stands in the way. A device
// this program has open itself is not to be looked at this way (it is held exclusively).
DiagnozaPortu ZbadajPort(const QString& urzadzenie, const SrodowiskoDiagnozy& s);

// The diagnosis as lines for the port window.
QStringList OpisDiagnozy(const DiagnozaPortu& d);

// What can be told of a device without opening it (opening one toggles its DTR line, which
// resets some devices): whether it is there, and its permissions. Lines for the port window.
QStringList OpisBezOtwierania(const QString& urzadzenie);

// The text as one word of a shell command, between apostrophes (a path shown in a command the
// user may copy).
QString SlowoPowloki(const QString& tekst);

// What start-up and a reconnection add after their own messages when the port did not open: the
// cause, when it is known, and where to pick another port. Nothing for a port that opens (a
// silent central is told by its own message) or for a cause the system does not name.
std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d);
// The same, with wskazowka in place of the windows' word on where to pick another port (the
// command line names its options).
std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d, const QString& wskazowka);

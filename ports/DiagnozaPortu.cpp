/*
 * Works out why a serial device will or will not open, in lines a user can act on. ZbadajPort
 * opens the device for a moment and sorts the failure by its errno. When the path leads to a real
 * node, it also scans the process table and the lock files for other programs that hold that node.
 * Only a permission failure gathers the file's mode, owner and group and the user's session and
 * listed groups, and only a failed open looks for a running ModemManager. OpisDiagnozy and
 * KomunikatBrakuPortu turn the resulting DiagnozaPortu into text through shared helpers for the
 * permission and busy causes. Every walk over the process table goes through SrodowiskoDiagnozy,
 * so tests can supply their own table and time limit.
 */
#include "ports/DiagnozaPortu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Hint added at the end by the one-argument KomunikatBrakuPortu.
const QString WskazowkaWyboru =
    QStringLiteral("Inne urządzenie można wybrać w menu Narzędzia → Port szeregowy.");

// Reads at most 256 bytes of the process's comm file, with its trailing newline trimmed. Returns
// an empty name when the process has gone or cannot be read; procesyTekstem then shows "?".
QString nazwaProcesu(const QString& katalogProc, qint64 pid) {
    QFile comm(katalogProc + QStringLiteral("/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.read(256)).trimmed();
}

// The numbered entries of a folder, read as they are listed: nothing is looked up through them.
template <typename Dzialanie> void wpisyKatalogu(const QByteArray& katalog, Dzialanie dzialanie) {
    DIR* d = ::opendir(katalog.constData());
    // A folder that cannot be opened (missing, or not readable) yields no entries at all, not an
    // error.
    if (!d)
        return;
    while (const dirent* wpis = ::readdir(d)) {
        // Skips "." and "..", along with any other name starting with a dot.
        if (wpis->d_name[0] == '.')
            continue;
        // The callback returns false to stop early; the break still leaves the loop normally, so
        // closedir runs.
        if (!dzialanie(QByteArray(wpis->d_name)))
            break;
    }
    ::closedir(d);
}

// Whether the process has the device among its open files. Only the links themselves are read:
// following one (stat) would wait on whatever file it names, a dead network mount among them.
// Other users' processes show only to root.
bool trzyma(const QByteArray& katalogProc, qint64 pid, const QByteArray& wezel) {
    // For example /proc/1234/fd. A process whose fd folder cannot be read (another user's) yields
    // no entries, so it counts as not holding the device.
    const QByteArray fd = katalogProc + '/' + QByteArray::number(pid) + "/fd";
    bool trzyma = false;
    wpisyKatalogu(fd, [&](const QByteArray& nazwa) {
        char cel[PATH_MAX];
        const QByteArray link = fd + '/' + nazwa;
        const ssize_t n = ::readlink(link.constData(), cel, sizeof cel);
        // Compares the link text byte for byte with wezel, so wezel must be the canonical node
        // (such as /dev/ttyUSB0), not a by-id alias. Returning !trzyma stops at the first match,
        // which keeps trzyma true.
        trzyma = n > 0 && QByteArray(cel, int(n)) == wezel;
        return !trzyma;
    });
    return trzyma;
}

struct Przeglad {
    QList<ProcesPortu> procesy;
    // Set when the time limit cut the walk short, so that the list may lack holders.
    bool niepelny = false;
};

// Every process of the table that has the device open, as far as the time allows.
Przeglad procesyZOtwartym(const QByteArray& wezel, const SrodowiskoDiagnozy& s) {
    Przeglad p;
    QElapsedTimer czas;
    czas.start();
    const QByteArray proc = QFile::encodeName(s.katalogProc);
    wpisyKatalogu(proc, [&](const QByteArray& nazwa) {
        // The clock is checked before each entry. With czasPrzegladuMs 200, the first entry
        // reached after 200 ms ends the walk and marks it incomplete.
        if (czas.elapsed() >= s.czasPrzegladuMs) {
            p.niepelny = true;
            return false;
        }
        bool liczba = false;
        // Non-numeric entries such as "self" fail the conversion and are skipped. The program's
        // own pid is skipped because its own hold is no other program's.
        const qint64 pid = nazwa.toLongLong(&liczba);
        if (liczba && pid != s.wlasnyPid && trzyma(proc, pid, wezel))
            p.procesy << ProcesPortu{pid, nazwaProcesu(s.katalogProc, pid)};
        return true;
    });
    return p;
}

// The lock files left for the device, with the holder's number in their first line. Anyone may
// write one (the lock folders are open to all), and the number may belong to another process by
// now: a lock counts only when its process does hold the device.
QList<ProcesPortu> procesyZBlokada(const QString& urzadzenie, const QString& wezel,
                                   const SrodowiskoDiagnozy& s) {
    QList<ProcesPortu> procesy;
    const QByteArray proc = QFile::encodeName(s.katalogProc);
    const QByteArray wezelBajty = QFile::encodeName(wezel);
    // A pid named by several lock files (different folders, or both name forms) is checked against
    // /proc only once. This walk has no time limit.
    QSet<qint64> sprawdzone;
    for (const QString& katalog : s.katalogiBlokad) {
        for (const QString& plik : NazwyPlikowBlokady(urzadzenie, wezel)) {
            QFile blokada(katalog + QStringLiteral("/LCK..") + plik);
            if (!blokada.open(QIODevice::ReadOnly))
                continue;
            // Only the first line is read, up to 64 bytes. Text that is not a number converts to 0
            // and is dropped by the check below, as are negative numbers.
            const qint64 pid = blokada.readLine(64).trimmed().toLongLong();
            if (pid <= 0 || pid == s.wlasnyPid || sprawdzone.contains(pid))
                continue;
            sprawdzone.insert(pid);
            if (trzyma(proc, pid, wezelBajty))
                procesy << ProcesPortu{pid, nazwaProcesu(s.katalogProc, pid)};
        }
    }
    return procesy;
}

// Looks for a process whose comm is exactly "ModemManager". The walk stops at the first match or
// at the time limit. A walk cut short simply answers false, and nothing marks it incomplete.
bool dzialaModemManager(const SrodowiskoDiagnozy& s) {
    bool dziala = false;
    QElapsedTimer czas;
    czas.start();
    wpisyKatalogu(QFile::encodeName(s.katalogProc), [&](const QByteArray& nazwa) {
        bool liczba = false;
        const qint64 pid = nazwa.toLongLong(&liczba);
        dziala = liczba && nazwaProcesu(s.katalogProc, pid) == QStringLiteral("ModemManager");
        return !dziala && czas.elapsed() < s.czasPrzegladuMs;
    });
    return dziala;
}

// The permission bits as ls -l shows them.
QString trybTekstem(mode_t tryb) {
    // The first character is the file type. Example: a character device with mode 0660 gives
    // "crw-rw----".
    QString t;
    t += S_ISCHR(tryb)    ? QLatin1Char('c')
         : S_ISBLK(tryb)  ? QLatin1Char('b')
         : S_ISDIR(tryb)  ? QLatin1Char('d')
         : S_ISLNK(tryb)  ? QLatin1Char('l')
         : S_ISFIFO(tryb) ? QLatin1Char('p')
         : S_ISSOCK(tryb) ? QLatin1Char('s')
                          : QLatin1Char('-');
    // Each triple's execute position shows the set-id or sticky bit when it is set: a lower-case
    // letter when x is also set, an upper-case one when not. Example: a regular file with mode
    // 04755 gives "-rwsr-xr-x".
    const struct {
        mode_t r, w, x, specjalny;
        char zX, bezX;
    } trojki[] = {{S_IRUSR, S_IWUSR, S_IXUSR, S_ISUID, 's', 'S'},
                  {S_IRGRP, S_IWGRP, S_IXGRP, S_ISGID, 's', 'S'},
                  {S_IROTH, S_IWOTH, S_IXOTH, S_ISVTX, 't', 'T'}};
    for (const auto& k : trojki) {
        t += QLatin1Char(tryb & k.r ? 'r' : '-');
        t += QLatin1Char(tryb & k.w ? 'w' : '-');
        if (tryb & k.specjalny)
            t += QLatin1Char(tryb & k.x ? k.zX : k.bezX);
        else
            t += QLatin1Char(tryb & k.x ? 'x' : '-');
    }
    return t;
}

// A user's or a group's name in a command: as it is when the shell takes it so.
QString nazwaWPoleceniu(const QString& nazwa) {
    // Only a non-empty name made of ASCII letters, digits, '_', '-' and '.' stays bare. Anything
    // else, the empty name included, is quoted. Example: "dialout" stays as it is, while "my
    // group" becomes 'my group'.
    bool zwykla = !nazwa.isEmpty();
    for (const QChar c : nazwa)
        zwykla = zwykla && c.unicode() < 128 &&
                 (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                  c == QLatin1Char('.'));
    return zwykla ? nazwa : SlowoPowloki(nazwa);
}

QString nazwaUzytkownika(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    // Falls back to the number when there is no passwd entry. The group helper does the same,
    // which is why powodyUprawnien also treats the group "0" as root.
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString nazwaGrupy(gid_t gid) {
    const group* g = getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

void uprawnienia(DiagnozaPortu& d, const QByteArray& sciezka) {
    // The user is named by the effective uid, the one the open was checked against.
    if (const passwd* pw = getpwuid(geteuid()))
        d.uzytkownik = QString::fromLocal8Bit(pw->pw_name);
    struct stat opis {};
    // stat follows links, so a by-id path reports the permissions of the node it leads to. On
    // failure only bladStat and uzytkownik are filled.
    if (::stat(sciezka.constData(), &opis) != 0) {
        d.bladStat = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    d.tryb = trybTekstem(opis.st_mode);
    d.wlasciciel = nazwaUzytkownika(opis.st_uid);
    d.grupa = nazwaGrupy(opis.st_gid);
    // Both the read and the write bits for the group are needed; one alone does not make the group
    // worth joining.
    d.grupaMaPrawo = (opis.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // The groups of this session: what counts for opening now.
    std::vector<gid_t> sesja(size_t(std::max(getgroups(0, nullptr), 0)) + 1);
    const int ile = getgroups(int(sesja.size()), sesja.data());
    // The effective gid is checked on its own, since it need not appear in the supplementary list.
    d.wGrupie = getegid() == opis.st_gid;
    for (int i = 0; i < ile; ++i)
        d.wGrupie = d.wGrupie || sesja[size_t(i)] == opis.st_gid;
    // Already in the group for this session, so the listed groups are not looked at and
    // wGrupieBezLogowania stays false.
    if (d.wGrupie)
        return;
    // The groups the user is listed in: a group added since the login shows here only.
    const passwd* pw = getpwuid(geteuid());
    if (!pw)
        return;
    int liczba = 64;
    std::vector<gid_t> zapisane(static_cast<size_t>(liczba));
    // With too few slots, getgrouplist returns -1 and sets liczba to the count it needs. The
    // vector is resized to that count and the call is tried once more; a second failure leaves the
    // flag false.
    if (getgrouplist(pw->pw_name, pw->pw_gid, zapisane.data(), &liczba) < 0) {
        zapisane.resize(size_t(liczba));
        if (getgrouplist(pw->pw_name, pw->pw_gid, zapisane.data(), &liczba) < 0)
            return;
    }
    // Also bounded by the vector's size, in case liczba exceeds what was allocated.
    for (int i = 0; i < liczba && size_t(i) < zapisane.size(); ++i)
        d.wGrupieBezLogowania = d.wGrupieBezLogowania || zapisane[size_t(i)] == opis.st_gid;
}

// Why the user may not open the device, and what to do about it. Joining a group helps only
// when that group may read and write the device; root's group is never one to join.
QStringList powodyUprawnien(const DiagnozaPortu& d) {
    // Placeholder for the command text when the user's name could not be read.
    const QString u = d.uzytkownik.isEmpty() ? QStringLiteral("<użytkownik>") : d.uzytkownik;
    const QString urzadzenie = SlowoPowloki(d.urzadzenie);
    // The checks go in this order: unreadable permissions, a group not worth joining, listed but
    // not yet in the session, in the session yet refused, and finally the usermod advice. Every
    // branch returns at least one line, which przyczynaUprawnien relies on. First lines start in
    // lower case because the caller's opening is put in front of them.
    if (!d.bladStat.isEmpty())
        return {QStringLiteral("nie udało się odczytać jego uprawnień (%1).").arg(d.bladStat),
                QStringLiteral("Sprawdź uprawnienia folderów, w których leży: ls -ld %1")
                    .arg(SlowoPowloki(QFileInfo(d.urzadzenie).absolutePath()))};
    const bool grupaDoDolaczenia =
        d.grupaMaPrawo && d.grupa != QStringLiteral("root") && d.grupa != QStringLiteral("0");
    const QStringList uprawnieniaLs = {
        QStringLiteral("Jego uprawnienia (ls -l %1):").arg(urzadzenie),
        QStringLiteral("    %1 %2 %3 %4").arg(d.tryb, d.wlasciciel, d.grupa, d.urzadzenie)};
    if (!grupaDoDolaczenia) {
        QStringList linie = {
            d.grupaMaPrawo
                ? QStringLiteral("urządzenie należy do grupy %1, do której nie należy się "
                                 "dołączać.")
                      .arg(d.grupa)
                : QStringLiteral("jego grupa (%1) nie ma prawa go odczytywać i zapisywać, więc "
                                 "dołączenie do niej nic nie da.")
                      .arg(d.grupa),
            QStringLiteral("Trzeba zmienić uprawnienia urządzenia (na przykład regułą udev, która "
                           "daje je grupie dialout).")};
        return linie + uprawnieniaLs;
    }
    // uprawnienia sets this only when wGrupie is false, so this branch never meets the next one.
    if (d.wGrupieBezLogowania)
        return {QStringLiteral("użytkownik %1 jest już w grupie %2, ale ta sesja jeszcze tego nie "
                               "widzi.")
                    .arg(u, d.grupa),
                QStringLiteral("Wyloguj się i zaloguj ponownie.")};
    if (d.wGrupie)
        return QStringList{QStringLiteral("użytkownik %1 jest w grupie %2, która może go otwierać, "
                                          "a mimo to system odmawia dostępu.")
                               .arg(u, d.grupa)} +
               uprawnieniaLs;
    // Example: for group dialout and user jan, the command line reads "sudo usermod -aG dialout
    // jan".
    return {QStringLiteral("urządzenie należy do grupy %1, a użytkownik %2 do niej nie należy.")
                .arg(d.grupa, u),
            QStringLiteral("Dodaj go do grupy poleceniem:"),
            QStringLiteral("    sudo usermod -aG %1 %2")
                .arg(nazwaWPoleceniu(d.grupa), nazwaWPoleceniu(u)),
            QStringLiteral("i zaloguj się ponownie (wyloguj się i zaloguj), aby zmiana "
                           "zadziałała.")};
}

// Example: {1234, "minicom"} and {99, ""} give "minicom (PID 1234), ? (PID 99)".
QString procesyTekstem(const QList<ProcesPortu>& procesy) {
    QStringList opisy;
    for (const ProcesPortu& p : procesy)
        opisy << QStringLiteral("%1 (PID %2)")
                     .arg(p.nazwa.isEmpty() ? QStringLiteral("?") : p.nazwa)
                     .arg(p.pid);
    return opisy.join(QStringLiteral(", "));
}

// Whether ModemManager is among the holders found, not merely whether it runs.
bool trzymaModemManager(const DiagnozaPortu& d) {
    for (const ProcesPortu& p : d.procesy)
        if (p.nazwa == QStringLiteral("ModemManager"))
            return true;
    return false;
}

// The cause of missing permission in a few lines, with what to do about it; the first line
// begins with the opening given (which names the device as %1).
QStringList przyczynaUprawnien(const DiagnozaPortu& d, const QString& poczatek) {
    QStringList linie = powodyUprawnien(d);
    // Fills %1 of the opening with the device path and puts it in front of the first cause line.
    linie[0] = poczatek.arg(d.urzadzenie) + linie[0];
    return linie;
}

QStringList przyczynaZajetosci(const DiagnozaPortu& d) {
    // No holder found, for example an EBUSY whose holder belongs to another user and cannot be
    // seen, gives the generic wording.
    if (d.procesy.isEmpty())
        return {QStringLiteral("Port %1 jest zajęty przez inny program.").arg(d.urzadzenie),
                QStringLiteral("Zamknij program, który go używa, i spróbuj ponownie.")};
    // ModemManager among the holders takes precedence over listing the holders by name.
    if (trzymaModemManager(d))
        return {QStringLiteral("Port %1 jest zajęty przez ModemManager, który sprawdza, czy "
                               "urządzenie jest modemem.")
                    .arg(d.urzadzenie),
                QStringLiteral("Poczekaj chwilę albo wyłącz go: sudo systemctl stop ModemManager")};
    return {QStringLiteral("Port %1 jest zajęty przez %2.")
                .arg(d.urzadzenie, procesyTekstem(d.procesy)),
            QStringLiteral("Zamknij ten program i spróbuj ponownie.")};
}
} // namespace

// Example: "/dev/serial/by-id/usb-X-port0" with the node "/dev/ttyUSB0" gives "usb-X-port0",
// "serial_by-id_usb-X-port0" and "ttyUSB0". For "/dev/ttyUSB0" both forms are "ttyUSB0", kept
// once. A path outside /dev keeps its leading slash as '_': "/tmp/x" gives "_tmp_x".
QStringList NazwyPlikowBlokady(const QString& urzadzenie, const QString& wezel) {
    QStringList nazwy;
    for (const QString& sciezka : {urzadzenie, wezel}) {
        if (sciezka.isEmpty())
            continue;
        QString qt = sciezka.startsWith(QStringLiteral("/dev/")) ? sciezka.mid(5) : sciezka;
        qt.replace(QLatin1Char('/'), QLatin1Char('_'));
        for (const QString& nazwa : {QFileInfo(sciezka).fileName(), qt})
            if (!nazwa.isEmpty() && !nazwy.contains(nazwa))
                nazwy << nazwa;
    }
    return nazwy;
}

SrodowiskoDiagnozy SrodowiskoTegoProgramu() {
    SrodowiskoDiagnozy s;
    // Only the pid is set; the folders and the time limit keep their defaults.
    s.wlasnyPid = QCoreApplication::applicationPid();
    return s;
}

DiagnozaPortu ZbadajPort(const QString& urzadzenie, const SrodowiskoDiagnozy& s) {
    DiagnozaPortu d;
    d.urzadzenie = urzadzenie;
    const QByteArray sciezka = QFile::encodeName(urzadzenie);
    // Opened as the program opens its line; closed at once.
    const int uchwyt = ::open(sciezka.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // errno is taken before close, which could overwrite it.
    const int blad = uchwyt < 0 ? errno : 0;
    if (uchwyt >= 0)
        ::close(uchwyt);
    d.otwiera = uchwyt >= 0;

    // Empty when the path leads nowhere, and then both scans are skipped.
    const QString wezel = QFileInfo(urzadzenie).canonicalFilePath();
    if (!wezel.isEmpty()) {
        const Przeglad przeglad = procesyZOtwartym(QFile::encodeName(wezel), s);
        d.procesy = przeglad.procesy;
        d.przegladNiepelny = przeglad.niepelny;
        // Lock holders are added only when the /proc scan has not already listed their pid.
        for (const ProcesPortu& p : procesyZBlokada(urzadzenie, wezel, s)) {
            bool jest = false;
            for (const ProcesPortu& q : d.procesy)
                jest = jest || q.pid == p.pid;
            if (!jest)
                d.procesy << p;
        }
    }

    // A device that opens but has other holders is Zajety with otwiera true. ModemManager is not
    // looked for in that case.
    if (uchwyt >= 0) {
        // It opens, yet a second program on one line garbles what both of them hear.
        d.stan = d.procesy.isEmpty() ? StanPortu::Dostepny : StanPortu::Zajety;
        return d;
    }
    d.modemManager = dzialaModemManager(s);
    // ENXIO, ENODEV and EIO also land here, for a node with no hardware behind it. Only EACCES and
    // EPERM gather permission details, and only the default case keeps the system's text.
    switch (blad) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case EIO:
        d.stan = StanPortu::BrakUrzadzenia;
        break;
    case EACCES:
    case EPERM:
        d.stan = StanPortu::BrakUprawnien;
        uprawnienia(d, sciezka);
        break;
    case EBUSY:
        d.stan = StanPortu::Zajety;
        break;
    default:
        d.stan = StanPortu::Niedostepny;
        d.blad = QString::fromLocal8Bit(std::strerror(blad));
        break;
    }
    return d;
}

QStringList OpisDiagnozy(const DiagnozaPortu& d) {
    QStringList linie;
    // One block per state, then the note on an incomplete scan, then the ModemManager hint.
    switch (d.stan) {
    case StanPortu::Dostepny:
        linie << QStringLiteral("Urządzenie %1 można otworzyć.").arg(d.urzadzenie);
        break;
    case StanPortu::BrakUrzadzenia:
        linie << QStringLiteral("Urządzenia %1 nie ma w systemie (albo nie ma za nim sprzętu).")
                     .arg(d.urzadzenie)
              << QStringLiteral("Sprawdź, czy przejściówka jest podłączona, albo wybierz inne "
                                "urządzenie.");
        break;
    case StanPortu::BrakUprawnien:
        linie << przyczynaUprawnien(d, QStringLiteral("Brak dostępu do urządzenia %1: "));
        break;
    case StanPortu::Zajety:
        linie << przyczynaZajetosci(d);
        break;
    case StanPortu::Niedostepny:
        linie << QStringLiteral("Urządzenia %1 nie można otworzyć: %2.").arg(d.urzadzenie, d.blad);
        break;
    }
    if (d.przegladNiepelny)
        linie << QStringLiteral("Przegląd plików otwartych przez inne programy przerwano, bo trwał "
                                "za długo: nie wszystkie programy używające tego urządzenia "
                                "musiały zostać wymienione.");
    // ModemManager matters only to a line that did not open for a reason it could cause.
    const bool niePrzezBrakIUprawnienia =
        d.stan == StanPortu::Zajety || d.stan == StanPortu::Niedostepny;
    // Shown only when ModemManager runs, the open failed as Zajety or Niedostepny, and it is not
    // already named as a holder (przyczynaZajetosci then says so itself).
    if (d.modemManager && !d.otwiera && niePrzezBrakIUprawnienia && !trzymaModemManager(d))
        linie << QStringLiteral("Działa ModemManager: nowo podłączone urządzenie szeregowe może "
                                "przez kilkanaście sekund sprawdzać jako modem i przeszkadzać w "
                                "łączności. Gdy przeszkadza: sudo systemctl stop ModemManager");
    return linie;
}

std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d) {
    return KomunikatBrakuPortu(d, WskazowkaWyboru);
}

std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d, const QString& wskazowka) {
    QStringList linie;
    // Zajety still gives a message when the device opened but others hold it. The note on an
    // incomplete scan is never part of this text.
    switch (d.stan) {
    case StanPortu::Dostepny:
    case StanPortu::Niedostepny:
        return std::nullopt;
    case StanPortu::BrakUrzadzenia:
        linie << QStringLiteral("Portu %1 nie ma w tym komputerze.").arg(d.urzadzenie);
        break;
    case StanPortu::BrakUprawnien:
        linie << przyczynaUprawnien(d, QStringLiteral("Brak dostępu do portu %1: "));
        break;
    case StanPortu::Zajety:
        linie << przyczynaZajetosci(d);
        break;
    }
    // A blank line separates the cause from the hint when the lines are joined.
    linie << QString() << wskazowka;
    return linie.join(QLatin1Char('\n'));
}

QStringList OpisBezOtwierania(const QString& urzadzenie) {
    struct stat opis {};
    // Looks at the device only through stat, which follows links, so DTR is never toggled here.
    if (::stat(QFile::encodeName(urzadzenie).constData(), &opis) != 0) {
        const int blad = errno;
        if (blad == ENOENT || blad == ENOTDIR)
            return {QStringLiteral("Urządzenia %1 nie ma w systemie.").arg(urzadzenie)};
        return {QStringLiteral("Nie udało się odczytać uprawnień urządzenia %1 (%2).")
                    .arg(urzadzenie, QString::fromLocal8Bit(std::strerror(blad)))};
    }
    QStringList linie = {QStringLiteral("Urządzenie %1: %2 %3 %4")
                             .arg(urzadzenie, trybTekstem(opis.st_mode),
                                  nazwaUzytkownika(opis.st_uid), nazwaGrupy(opis.st_gid))};
    const QString wezel = QFileInfo(urzadzenie).canonicalFilePath();
    // Shown only for a path that is a link to another node. Example: a by-id path gives "Prowadzi
    // do /dev/ttyUSB0."
    if (!wezel.isEmpty() && wezel != urzadzenie)
        linie << QStringLiteral("Prowadzi do %1.").arg(wezel);
    linie << QStringLiteral("\"Sprawdź\" otworzy je na chwilę i powie, czy da się go używać i "
                            "czy nie używa go inny program (otwarcie przełącza linię DTR, co "
                            "niektóre urządzenia resetuje).");
    return linie;
}

QString SlowoPowloki(const QString& tekst) {
    QString slowo = tekst;
    // Each apostrophe closes the quoted word, adds an escaped apostrophe and reopens the word.
    // Example: it's becomes 'it'\''s'. An empty text gives ''.
    slowo.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + slowo + QLatin1Char('\'');
}

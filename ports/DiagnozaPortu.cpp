#include "ports/DiagnozaPortu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString WskazowkaWyboru =
    QStringLiteral("Inne urządzenie można wybrać w menu Narzędzia → Port szeregowy.");

QString nazwaProcesu(const QString& katalogProc, qint64 pid) {
    QFile comm(katalogProc + QStringLiteral("/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.read(256)).trimmed();
}

bool procesZyje(const QString& katalogProc, qint64 pid) {
    return pid > 0 && QFileInfo::exists(katalogProc + QStringLiteral("/%1").arg(pid));
}

// Every process of the table that has the device open: a link among its open files leads to it.
// Other users' processes show only to root.
QList<ProcesPortu> procesyZOtwartym(const QString& wezel, const SrodowiskoDiagnozy& s) {
    QList<ProcesPortu> procesy;
    const QStringList katalogi = QDir(s.katalogProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nazwa : katalogi) {
        bool liczba = false;
        const qint64 pid = nazwa.toLongLong(&liczba);
        if (!liczba || pid == s.wlasnyPid)
            continue;
        const QString fd = s.katalogProc + QLatin1Char('/') + nazwa + QStringLiteral("/fd");
        const QStringList otwarte =
            QDir(fd).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& o : otwarte) {
            if (QFile::symLinkTarget(fd + QLatin1Char('/') + o) == wezel) {
                procesy << ProcesPortu{pid, nazwaProcesu(s.katalogProc, pid)};
                break;
            }
        }
    }
    return procesy;
}

// The lock files serial programs leave (LCK..ttyUSB0, with the holder's number in them).
QList<ProcesPortu> procesyZBlokada(const QString& urzadzenie, const SrodowiskoDiagnozy& s) {
    QList<ProcesPortu> procesy;
    const QString nazwa = QFileInfo(urzadzenie).fileName();
    QString pelna = urzadzenie;
    pelna.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& katalog : s.katalogiBlokad) {
        for (const QString& plik : {nazwa, pelna}) {
            QFile blokada(katalog + QStringLiteral("/LCK..") + plik);
            if (!blokada.open(QIODevice::ReadOnly))
                continue;
            const qint64 pid = blokada.readLine(64).trimmed().toLongLong();
            if (pid != s.wlasnyPid && procesZyje(s.katalogProc, pid))
                procesy << ProcesPortu{pid, nazwaProcesu(s.katalogProc, pid)};
        }
    }
    return procesy;
}

bool dzialaModemManager(const SrodowiskoDiagnozy& s) {
    const QStringList katalogi = QDir(s.katalogProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nazwa : katalogi) {
        bool liczba = false;
        const qint64 pid = nazwa.toLongLong(&liczba);
        if (liczba && nazwaProcesu(s.katalogProc, pid) == QStringLiteral("ModemManager"))
            return true;
    }
    return false;
}

void uprawnienia(DiagnozaPortu& d, const QByteArray& sciezka) {
    if (const passwd* pw = getpwuid(geteuid()))
        d.uzytkownik = QString::fromLocal8Bit(pw->pw_name);
    struct stat opis {};
    if (::stat(sciezka.constData(), &opis) != 0)
        return;
    const group* g = getgrgid(opis.st_gid);
    d.grupa = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(opis.st_gid);
    // The groups of this session: what counts for opening now.
    std::vector<gid_t> sesja(size_t(std::max(getgroups(0, nullptr), 0)) + 1);
    const int ile = getgroups(int(sesja.size()), sesja.data());
    d.wGrupie = getegid() == opis.st_gid;
    for (int i = 0; i < ile; ++i)
        d.wGrupie = d.wGrupie || sesja[size_t(i)] == opis.st_gid;
    if (d.wGrupie)
        return;
    // The groups the user is listed in: a group added since the login shows here only.
    const passwd* pw = getpwuid(geteuid());
    if (!pw)
        return;
    int liczba = 64;
    std::vector<gid_t> zapisane(static_cast<size_t>(liczba));
    if (getgrouplist(pw->pw_name, pw->pw_gid, zapisane.data(), &liczba) < 0) {
        zapisane.resize(size_t(liczba));
        if (getgrouplist(pw->pw_name, pw->pw_gid, zapisane.data(), &liczba) < 0)
            return;
    }
    for (int i = 0; i < liczba && size_t(i) < zapisane.size(); ++i)
        d.wGrupieBezLogowania = d.wGrupieBezLogowania || zapisane[size_t(i)] == opis.st_gid;
}

// Why the user may not open the device, and what to do about it.
QStringList powodyUprawnien(const DiagnozaPortu& d) {
    const QString u = d.uzytkownik.isEmpty() ? QStringLiteral("<użytkownik>") : d.uzytkownik;
    if (d.wGrupieBezLogowania)
        return {QStringLiteral("użytkownik %1 jest już w grupie %2, ale ta sesja jeszcze tego nie "
                               "widzi.")
                    .arg(u, d.grupa),
                QStringLiteral("Wyloguj się i zaloguj ponownie.")};
    if (d.wGrupie || d.grupa.isEmpty())
        return {QStringLiteral("grupa %1 nie ma prawa otwierać tego urządzenia.").arg(d.grupa),
                QStringLiteral("Sprawdź jego uprawnienia: ls -l %1").arg(d.urzadzenie)};
    return {QStringLiteral("urządzenie należy do grupy %1, a użytkownik %2 do niej nie należy.")
                .arg(d.grupa, u),
            QStringLiteral("Dodaj go do grupy poleceniem:"),
            QStringLiteral("    sudo usermod -aG %1 %2").arg(d.grupa, u),
            QStringLiteral("i zaloguj się ponownie (wyloguj się i zaloguj), aby zmiana "
                           "zadziałała.")};
}

QString procesyTekstem(const QList<ProcesPortu>& procesy) {
    QStringList opisy;
    for (const ProcesPortu& p : procesy)
        opisy << QStringLiteral("%1 (PID %2)")
                     .arg(p.nazwa.isEmpty() ? QStringLiteral("?") : p.nazwa)
                     .arg(p.pid);
    return opisy.join(QStringLiteral(", "));
}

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
    linie[0] = poczatek.arg(d.urzadzenie) + linie[0];
    return linie;
}

QStringList przyczynaZajetosci(const DiagnozaPortu& d) {
    if (d.procesy.isEmpty())
        return {QStringLiteral("Port %1 jest zajęty przez inny program.").arg(d.urzadzenie),
                QStringLiteral("Zamknij program, który go używa, i spróbuj ponownie.")};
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

SrodowiskoDiagnozy SrodowiskoTegoProgramu() {
    SrodowiskoDiagnozy s;
    s.wlasnyPid = QCoreApplication::applicationPid();
    return s;
}

DiagnozaPortu ZbadajPort(const QString& urzadzenie, const SrodowiskoDiagnozy& s) {
    DiagnozaPortu d;
    d.urzadzenie = urzadzenie;
    const QByteArray sciezka = QFile::encodeName(urzadzenie);
    // Opened as the program opens its line; closed at once.
    const int uchwyt = ::open(sciezka.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int blad = uchwyt < 0 ? errno : 0;
    if (uchwyt >= 0)
        ::close(uchwyt);

    const QString wezel = QFileInfo(urzadzenie).canonicalFilePath();
    if (!wezel.isEmpty()) {
        d.procesy = procesyZOtwartym(wezel, s);
        for (const ProcesPortu& p : procesyZBlokada(urzadzenie, s)) {
            bool jest = false;
            for (const ProcesPortu& q : d.procesy)
                jest = jest || q.pid == p.pid;
            if (!jest)
                d.procesy << p;
        }
    }
    d.modemManager = dzialaModemManager(s);

    if (uchwyt >= 0) {
        // It opens, yet a second program on one line garbles what both of them hear.
        d.stan = d.procesy.isEmpty() ? StanPortu::Dostepny : StanPortu::Zajety;
        return d;
    }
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
    if (d.modemManager && !trzymaModemManager(d))
        linie << QStringLiteral("Działa ModemManager: nowo podłączone urządzenie szeregowe może "
                                "przez kilkanaście sekund sprawdzać jako modem i przeszkadzać w "
                                "łączności. Gdy przeszkadza: sudo systemctl stop ModemManager");
    return linie;
}

std::optional<QString> KomunikatBrakuPortu(const DiagnozaPortu& d) {
    QStringList linie;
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
    linie << QString() << WskazowkaWyboru;
    return linie.join(QLatin1Char('\n'));
}

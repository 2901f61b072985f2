#include "dziennik/Dziennik.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FormatCzasu = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString Separator = QStringLiteral(" | ");
const QString PrzedRamkami = QStringLiteral("bez odpowiedzi: ");
const QString PoCzasieTrwania = QStringLiteral(" ms");
constexpr int LiczbaPol = 7;

constexpr RodzajOperacji WszystkieOperacje[] = {
    RodzajOperacji::NadawanieKonfiguracji, RodzajOperacji::OdczytKonfiguracji,
    RodzajOperacji::PorownanieZCentrala,   RodzajOperacji::PorownanieZPlikiem,
    RodzajOperacji::NadawanieNazw,         RodzajOperacji::NadawanieDoTerminala,
};

QString zakoduj(const QString& pole) {
    QString wynik;
    wynik.reserve(pole.size());
    for (const QChar znak : pole) {
        if (znak == QLatin1Char('\\'))
            wynik += QStringLiteral("\\\\");
        else if (znak == QLatin1Char('\n'))
            wynik += QStringLiteral("\\n");
        else if (znak == QLatin1Char('\r'))
            wynik += QStringLiteral("\\r");
        else if (znak == QLatin1Char('|'))
            wynik += QStringLiteral("\\|");
        else
            wynik += znak;
    }
    return wynik;
}

// The fields of a line, split at every "|" that is not escaped, with their escapes undone and
// the spaces of the separators taken off. Empty when the line cannot be a journal line.
std::optional<QStringList> pola(const QString& linia) {
    QStringList kawalki;
    QString biezacy;
    for (qsizetype i = 0; i < linia.size(); ++i) {
        const QChar znak = linia[i];
        if (znak == QLatin1Char('|')) {
            kawalki << biezacy;
            biezacy.clear();
        } else if (znak == QLatin1Char('\\')) {
            if (++i == linia.size())
                return std::nullopt; // cut inside an escape
            const QChar nastepny = linia[i];
            if (nastepny == QLatin1Char('n'))
                biezacy += QLatin1Char('\n');
            else if (nastepny == QLatin1Char('r'))
                biezacy += QLatin1Char('\r');
            else
                biezacy += nastepny;
        } else {
            biezacy += znak;
        }
    }
    kawalki << biezacy;
    if (kawalki.size() != LiczbaPol)
        return std::nullopt;
    // Each separator is " | ": the field before it ends with its space, the one after it starts
    // with its space.
    for (qsizetype i = 0; i < kawalki.size(); ++i) {
        QString& k = kawalki[i];
        if (i > 0) {
            if (!k.startsWith(QLatin1Char(' ')))
                return std::nullopt;
            k.remove(0, 1);
        }
        if (i + 1 < kawalki.size()) {
            if (!k.endsWith(QLatin1Char(' ')))
                return std::nullopt;
            k.chop(1);
        }
    }
    return kawalki;
}

// Writes all the bytes, going on after a signal or a partial write.
bool zapiszWszystko(int plik, const QByteArray& dane) {
    const char* p = dane.constData();
    qsizetype reszta = dane.size();
    while (reszta > 0) {
        const ssize_t n = ::write(plik, p, static_cast<size_t>(reszta));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        reszta -= n;
    }
    return true;
}

// Whether the file's last byte is a line end; true for an empty file. Unknown (a file that
// cannot be read) counts as not, which costs only an empty line.
bool konczySieLinia(int plik) {
    struct stat stan {};
    if (::fstat(plik, &stan) != 0)
        return false;
    if (stan.st_size == 0)
        return true;
    char ostatni = 0;
    return ::pread(plik, &ostatni, 1, stan.st_size - 1) == 1 && ostatni == '\n';
}

// A new file's name is part of its folder: the folder reaches the disk too, or a crash could
// lose the whole journal.
void utrwalFolder(const QString& sciezka) {
    const QByteArray folder = QFile::encodeName(QFileInfo(sciezka).absolutePath());
    const int f = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f < 0)
        return;
    ::fsync(f);
    ::close(f);
}

} // namespace

QString OpisOperacji(RodzajOperacji rodzaj) {
    switch (rodzaj) {
    case RodzajOperacji::NadawanieKonfiguracji:
        return QStringLiteral("Nadawanie konfiguracji");
    case RodzajOperacji::OdczytKonfiguracji:
        return QStringLiteral("Odczyt konfiguracji");
    case RodzajOperacji::PorownanieZCentrala:
        return QStringLiteral("Porównanie z centralą");
    case RodzajOperacji::PorownanieZPlikiem:
        return QStringLiteral("Porównanie z plikiem");
    case RodzajOperacji::NadawanieNazw:
        return QStringLiteral("Nadawanie nazw");
    case RodzajOperacji::NadawanieDoTerminala:
        return QStringLiteral("Nadawanie do terminala");
    }
    return {};
}

std::optional<RodzajOperacji> OperacjaZOpisu(const QString& opis) {
    for (const RodzajOperacji rodzaj : WszystkieOperacje)
        if (OpisOperacji(rodzaj) == opis)
            return rodzaj;
    return std::nullopt;
}

bool operator==(const WpisDziennika& a, const WpisDziennika& b) {
    return a.czas == b.czas && a.numerCentrali == b.numerCentrali && a.rodzaj == b.rodzaj &&
           a.wynik == b.wynik && a.ramkiBezOdpowiedzi == b.ramkiBezOdpowiedzi &&
           a.czasTrwaniaMs == b.czasTrwaniaMs && a.migawka == b.migawka;
}

QByteArray WierszDziennika(const WpisDziennika& wpis) {
    const QStringList p = {
        wpis.czas.toString(FormatCzasu),
        zakoduj(wpis.numerCentrali),
        OpisOperacji(wpis.rodzaj),
        zakoduj(wpis.wynik),
        PrzedRamkami + QString::number(wpis.ramkiBezOdpowiedzi),
        zakoduj(wpis.migawka),
        QString::number(wpis.czasTrwaniaMs) + PoCzasieTrwania,
    };
    return p.join(Separator).toUtf8() + '\n';
}

std::optional<WpisDziennika> WpisZWiersza(const QByteArray& wiersz) {
    QByteArray bajty = wiersz;
    if (bajty.endsWith('\n'))
        bajty.chop(1);
    if (bajty.endsWith('\r')) // a journal once opened in a Windows editor
        bajty.chop(1);
    const std::optional<QStringList> p = pola(QString::fromUtf8(bajty));
    if (!p)
        return std::nullopt;
    WpisDziennika wpis;
    wpis.czas = QDateTime::fromString(p->at(0), FormatCzasu);
    const std::optional<RodzajOperacji> rodzaj = OperacjaZOpisu(p->at(2));
    if (!wpis.czas.isValid() || !rodzaj)
        return std::nullopt;
    wpis.numerCentrali = p->at(1);
    wpis.rodzaj = *rodzaj;
    wpis.wynik = p->at(3);
    wpis.migawka = p->at(5);

    const QString& ramki = p->at(4);
    bool liczba = false;
    if (!ramki.startsWith(PrzedRamkami))
        return std::nullopt;
    wpis.ramkiBezOdpowiedzi = ramki.mid(PrzedRamkami.size()).toInt(&liczba);
    if (!liczba || wpis.ramkiBezOdpowiedzi < 0)
        return std::nullopt;
    // The unit closes the line: without it the line was cut short.
    const QString& trwanie = p->at(6);
    if (!trwanie.endsWith(PoCzasieTrwania))
        return std::nullopt;
    wpis.czasTrwaniaMs = trwanie.chopped(PoCzasieTrwania.size()).toLongLong(&liczba);
    if (!liczba || wpis.czasTrwaniaMs < 0)
        return std::nullopt;
    return wpis;
}

bool DopiszDoDziennika(const QString& sciezka, const WpisDziennika& wpis) {
    if (sciezka.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(sciezka).absolutePath()); // a folder it cannot make fails the open
    const QByteArray nazwa = QFile::encodeName(sciezka);
    const bool nowy = !QFileInfo::exists(sciezka);
    // Reading too, to see whether the last entry was cut; a file that may only be written is
    // still appended to.
    int plik = ::open(nazwa.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (plik < 0 && errno == EACCES)
        plik = ::open(nazwa.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (plik < 0)
        return false;
    WpisDziennika zCzasem = wpis;
    if (!zCzasem.czas.isValid())
        zCzasem.czas = QDateTime::currentDateTime();
    QByteArray linia = WierszDziennika(zCzasem);
    // An entry cut by a crash keeps its place; this one starts on a line of its own.
    if (!konczySieLinia(plik))
        linia.prepend('\n');
    const bool zapisany = zapiszWszystko(plik, linia) && ::fsync(plik) == 0;
    const bool zamkniety = ::close(plik) == 0;
    if (zapisany && nowy)
        utrwalFolder(sciezka);
    return zapisany && zamkniety;
}

QList<WpisDziennika> CzytajDziennik(const QString& sciezka) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dane = plik.readAll();
    QList<QByteArray> linie = dane.split('\n');
    // What follows the last line end is an entry a crash cut short (or nothing at all).
    linie.removeLast();
    QList<WpisDziennika> wpisy;
    for (auto l = linie.crbegin(); l != linie.crend(); ++l)
        if (const std::optional<WpisDziennika> wpis = WpisZWiersza(*l))
            wpisy << *wpis;
    return wpisy;
}

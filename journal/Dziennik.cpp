#include "journal/Dziennik.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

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

// The journal is read in blocks of this size from its end.
constexpr qint64 BlokOdczytu = 64 * 1024;
// No entry comes near this length: a longer line is a damaged journal, skipped without being held.
constexpr qsizetype NajdluzszyWiersz = 256 * 1024;
// More than this appended since the last read is not read as appended entries: the journal is
// read again from its end.
constexpr qint64 NajwiecejDopisanych = 1024 * 1024;

// The device and the node of an open file: which file it is, whatever its name.
std::pair<quint64, quint64> tozsamosc(const QFile& plik) {
    struct stat stan {};
    if (::fstat(plik.handle(), &stan) != 0)
        return {0, 0};
    return {quint64(stan.st_dev), quint64(stan.st_ino)};
}

// Exactly ile bytes from od; nothing when they cannot all be read.
std::optional<QByteArray> czytaj(QFile& plik, qint64 od, qint64 ile) {
    if (!plik.seek(od))
        return std::nullopt;
    QByteArray dane = plik.read(ile);
    if (dane.size() != ile)
        return std::nullopt;
    return dane;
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
    CzytnikDziennika czytnik(sciezka);
    czytnik.odNowa();
    QList<WpisDziennika> wpisy;
    while (!czytnik.wszystkie())
        wpisy += czytnik.starsze(1000);
    return wpisy;
}

CzytnikDziennika::CzytnikDziennika(QString sciezka) : sciezka_(std::move(sciezka)) {}

void CzytnikDziennika::odNowa() {
    poczatek_ = koniec_ = 0;
    bufor_.clear();
    pomijany_ = false;
    urzadzenie_ = wezel_ = 0;
    QFile plik(sciezka_);
    if (!plik.open(QIODevice::ReadOnly))
        return;
    std::tie(urzadzenie_, wezel_) = tozsamosc(plik);
    // Back to the last line end: what follows it is no whole entry (yet). The block that holds
    // it is where the older entries start.
    for (qint64 pozycja = plik.size(); pozycja > 0;) {
        const qint64 od = std::max<qint64>(0, pozycja - BlokOdczytu);
        const std::optional<QByteArray> blok = czytaj(plik, od, pozycja - od);
        if (!blok)
            return;
        przeczytaneBajty_ += blok->size();
        const qsizetype lf = blok->lastIndexOf('\n');
        if (lf >= 0) {
            poczatek_ = od;
            koniec_ = od + lf + 1;
            bufor_ = blok->left(lf + 1);
            return;
        }
        pozycja = od;
    }
}

std::optional<QByteArray> CzytnikDziennika::wierszStarszy() {
    for (;;) {
        if (wszystkie())
            return std::nullopt;
        // The line end before the last one held, where the next older line starts.
        const qsizetype lf = bufor_.size() >= 2 ? bufor_.lastIndexOf('\n', bufor_.size() - 2) : -1;
        if (lf >= 0 || poczatek_ == 0) {
            QByteArray wiersz = bufor_.mid(lf + 1);
            bufor_.truncate(lf + 1);
            if (std::exchange(pomijany_, false))
                continue;
            return wiersz;
        }
        // The line starts before what is held: one block more. A line longer than any entry is
        // not held whole; only its line end stays, to be skipped with it once its start is found.
        if (bufor_.size() > NajdluzszyWiersz) {
            pomijany_ = true;
            bufor_ = QByteArray(1, '\n');
        }
        QFile plik(sciezka_);
        const qint64 od = std::max<qint64>(0, poczatek_ - BlokOdczytu);
        std::optional<QByteArray> blok;
        if (plik.open(QIODevice::ReadOnly) && tozsamosc(plik) == std::pair(urzadzenie_, wezel_))
            blok = czytaj(plik, od, poczatek_ - od);
        if (!blok) {
            // The journal went away or was replaced: what it held before is not there to read.
            poczatek_ = 0;
            bufor_.clear();
            return std::nullopt;
        }
        przeczytaneBajty_ += blok->size();
        bufor_.prepend(*blok);
        poczatek_ = od;
    }
}

QList<WpisDziennika> CzytnikDziennika::starsze(int ile) {
    QList<WpisDziennika> wpisy;
    while (wpisy.size() < ile) {
        const std::optional<QByteArray> wiersz = wierszStarszy();
        if (!wiersz)
            break;
        ++przeczytaneWiersze_;
        if (std::optional<WpisDziennika> wpis = WpisZWiersza(*wiersz))
            wpisy << std::move(*wpis);
    }
    return wpisy;
}

std::optional<QList<WpisDziennika>> CzytnikDziennika::dopisane() {
    QFile plik(sciezka_);
    const bool otwarty = plik.open(QIODevice::ReadOnly);
    // The journal read so far must still be there as it was: the same file, no shorter, with a
    // line end just before the place where the new entries start.
    const bool tenSam =
        otwarty && (koniec_ == 0 ||
                    (tozsamosc(plik) == std::pair(urzadzenie_, wezel_) && plik.size() >= koniec_));
    const qint64 od = std::max<qint64>(0, koniec_ - 1);
    const qint64 ile = otwarty ? plik.size() - od : 0;
    if (!otwarty && koniec_ == 0)
        return QList<WpisDziennika>(); // still no journal
    if (!tenSam || ile > NajwiecejDopisanych) {
        odNowa();
        return std::nullopt;
    }
    std::optional<QByteArray> dane = czytaj(plik, od, ile);
    if (!dane || (koniec_ > 0 && !dane->startsWith('\n'))) {
        odNowa();
        return std::nullopt;
    }
    przeczytaneBajty_ += dane->size();
    if (koniec_ > 0)
        dane->remove(0, 1);
    else
        std::tie(urzadzenie_, wezel_) = tozsamosc(plik);
    // Only whole lines; the rest is read when its line end has come.
    const qsizetype lf = dane->lastIndexOf('\n');
    QList<WpisDziennika> wpisy;
    if (lf < 0)
        return wpisy;
    dane->truncate(lf);
    koniec_ += lf + 1;
    const QList<QByteArray> linie = dane->split('\n');
    for (auto l = linie.crbegin(); l != linie.crend(); ++l) {
        ++przeczytaneWiersze_;
        if (std::optional<WpisDziennika> wpis = WpisZWiersza(*l))
            wpisy << std::move(*wpis);
    }
    return wpisy;
}

QString CzasTrwaniaTekstem(qint64 ms) {
    if (ms < 1000)
        return QStringLiteral("%1 ms").arg(ms);
    const qint64 s = (ms + 500) / 1000;
    return s < 60 ? QStringLiteral("%1 s").arg(s)
                  : QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
}

QString WJednejLinii(const QString& tekst) {
    return QString(tekst).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ');
}

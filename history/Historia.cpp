#include "history/Historia.h"

#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "names/PlikNazw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The folder of the transfers made while the central had not said its number.
const QString BezNumeru = QStringLiteral("nieznana");
const QString FormatChwili = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString KoncowkaUstawien = QStringLiteral(".kwr");
const QString KoncowkaNazw = QStringLiteral(".naz");
// A folder name well within what any file system takes (255 bytes), whatever the number holds.
constexpr int NajdluzszyFolder = 100;
// Tries at a free name when another snapshot takes the one found first.
constexpr int ProbyNazwy = 100;

constexpr RodzajMigawki WszystkieRodzaje[] = {RodzajMigawki::Nadawanie, RodzajMigawki::Odczyt,
                                              RodzajMigawki::Nazwy};

const QRegularExpression& wzorMigawki() {
    static const QRegularExpression wzor(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})_([a-z]+)(?:_(\\d{1,9}))?"
                       "\\.kwr$"));
    return wzor;
}

std::optional<RodzajMigawki> rodzajZeSlowa(const QString& slowo) {
    for (const RodzajMigawki r : WszystkieRodzaje)
        if (SlowoMigawki(r) == slowo)
            return r;
    return std::nullopt;
}

// A snapshot as its file name tells it, with the moment as it stands in the name: the stamp is
// of fixed width, so its text sorts as the moments do, with no time zone needed to read it.
struct Wpis {
    QString chwila;
    Migawka migawka;
};

std::optional<Wpis> wpisZNazwy(const QDir& katalog, const QString& nazwa) {
    const QRegularExpressionMatch m = wzorMigawki().match(nazwa);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<RodzajMigawki> rodzaj = rodzajZeSlowa(m.captured(2));
    if (!rodzaj)
        return std::nullopt;
    Wpis w;
    w.chwila = m.captured(1);
    w.migawka.czas = QDateTime::fromString(w.chwila, FormatChwili);
    w.migawka.rodzaj = *rodzaj;
    w.migawka.kolejna = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    w.migawka.sciezkaUstawien = katalog.filePath(nazwa);
    return w;
}

// Later written first. The moment decides only between snapshots of one number: those of earlier
// versions, which numbered only the snapshots of the same second.
bool nowszy(const Wpis& a, const Wpis& b) {
    if (a.migawka.kolejna != b.migawka.kolejna)
        return a.migawka.kolejna > b.migawka.kolejna;
    return a.chwila > b.chwila;
}

QString sciezkaNazw(const QString& sciezkaUstawien) {
    return sciezkaUstawien.chopped(KoncowkaUstawien.size()) + KoncowkaNazw;
}

QList<Wpis> wpisyFolderu(const QString& folder) {
    QList<Wpis> wpisy;
    const QDir katalog(folder);
    const QStringList pliki =
        katalog.entryList({QStringLiteral("*") + KoncowkaUstawien}, QDir::Files | QDir::Hidden);
    for (const QString& nazwa : pliki) {
        std::optional<Wpis> w = wpisZNazwy(katalog, nazwa);
        if (!w)
            continue;
        const QString nazw = sciezkaNazw(w->migawka.sciezkaUstawien);
        if (QFileInfo(nazw).isFile())
            w->migawka.sciezkaNazw = nazw;
        wpisy << *w;
    }
    std::sort(wpisy.begin(), wpisy.end(), nowszy);
    return wpisy;
}

void usunMigawke(const QString& sciezkaUstawien) {
    QFile::remove(sciezkaUstawien);
    QFile::remove(sciezkaNazw(sciezkaUstawien));
}

void przytnij(const QString& folder) {
    const QList<Wpis> wpisy = wpisyFolderu(folder);
    for (qsizetype i = MigawekNaCentrale; i < wpisy.size(); ++i)
        usunMigawke(wpisy[i].migawka.sciezkaUstawien);
}

// Takes a free name for a snapshot of this moment by creating its .kwr empty: a snapshot made at
// the same time elsewhere cannot take it too. Its number comes after every snapshot's in the
// folder, whatever their moments.
std::optional<QString> zajmijNazwe(const QString& folder, const QString& chwila,
                                   RodzajMigawki rodzaj) {
    int kolejna = 1;
    for (const Wpis& w : wpisyFolderu(folder))
        kolejna = std::max(kolejna, w.migawka.kolejna + 1);
    for (int proba = 0; proba < ProbyNazwy; ++proba, ++kolejna) {
        QString nazwa = chwila + QLatin1Char('_') + SlowoMigawki(rodzaj);
        if (kolejna > 1)
            nazwa += QLatin1Char('_') + QString::number(kolejna);
        const QString sciezka = QDir(folder).filePath(nazwa + KoncowkaUstawien);
        if (QFileInfo::exists(sciezkaNazw(sciezka)))
            continue;
        QFile plik(sciezka);
        if (plik.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return sciezka;
        if (!plik.exists())
            return std::nullopt; // the folder takes no file at all
    }
    return std::nullopt;
}

bool zostajeBezZmian(QChar znak) {
    return znak.isLetterOrNumber() || znak == QLatin1Char('-') || znak == QLatin1Char('_');
}

} // namespace

QString SlowoMigawki(RodzajMigawki rodzaj) {
    switch (rodzaj) {
    case RodzajMigawki::Nadawanie:
        return QStringLiteral("nadawanie");
    case RodzajMigawki::Odczyt:
        return QStringLiteral("odczyt");
    case RodzajMigawki::Nazwy:
        return QStringLiteral("nazwy");
    }
    return {};
}

QString OpisMigawki(RodzajMigawki rodzaj) {
    switch (rodzaj) {
    case RodzajMigawki::Nadawanie:
        return QStringLiteral("Nadawanie konfiguracji");
    case RodzajMigawki::Odczyt:
        return QStringLiteral("Odczyt konfiguracji");
    case RodzajMigawki::Nazwy:
        return QStringLiteral("Nadawanie nazw");
    }
    return {};
}

QString FolderCentrali(const QString& numerCentrali) {
    const QString numer = numerCentrali.trimmed();
    QString folder;
    for (qsizetype i = 0; i < numer.size();) {
        // A character outside the basic plane is two QChars: both go together.
        const qsizetype dlugosc = numer[i].isHighSurrogate() && i + 1 < numer.size() ? 2 : 1;
        const QString znak = numer.mid(i, dlugosc);
        i += dlugosc;
        QString zapis = znak;
        if (dlugosc != 1 || !zostajeBezZmian(znak[0])) {
            zapis.clear();
            for (const char bajt : znak.toUtf8())
                zapis +=
                    QStringLiteral("%%1").arg(static_cast<quint8>(bajt), 2, 16, QLatin1Char('0'));
            zapis = zapis.toUpper();
        }
        if ((folder + zapis).toUtf8().size() > NajdluzszyFolder)
            break;
        folder += zapis;
    }
    if (folder.isEmpty())
        return BezNumeru;
    // A central numbered "nieznana" must not share the folder of those without a number.
    if (folder == BezNumeru)
        return QStringLiteral("%6E") + folder.mid(1);
    return folder;
}

QString NumerZFolderu(const QString& folder) {
    if (folder == BezNumeru)
        return {};
    return QString::fromUtf8(QByteArray::fromPercentEncoding(folder.toUtf8()));
}

std::optional<QString> ZapiszMigawke(const QString& katalogHistorii, const QString& numerCentrali,
                                     RodzajMigawki rodzaj, const Konfiguracja& k,
                                     const QDateTime& chwila) {
    const QString folder = QDir(katalogHistorii).filePath(FolderCentrali(numerCentrali));
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const std::optional<QString> ustawienia =
        zajmijNazwe(folder, chwila.toString(FormatChwili), rodzaj);
    if (!ustawienia)
        return std::nullopt;
    const bool zapisana =
        ZapiszPlik(*ustawienia, ZawartoscPlikuUstawien(k, StopkaTeraz(*ustawienia))) &&
        ZapiszPlik(sciezkaNazw(*ustawienia), ZawartoscPlikuNazw(k));
    if (!zapisana) {
        usunMigawke(*ustawienia);
        return std::nullopt;
    }
    przytnij(folder);
    return ustawienia;
}

QList<Migawka> MigawkiCentrali(const QString& katalogHistorii, const QString& numerCentrali) {
    QList<Migawka> migawki;
    for (const Wpis& w :
         wpisyFolderu(QDir(katalogHistorii).filePath(FolderCentrali(numerCentrali))))
        migawki << w.migawka;
    return migawki;
}

QStringList CentraleZHistoria(const QString& katalogHistorii) {
    QStringList numery;
    const QDir katalog(katalogHistorii);
    for (const QString& folder : katalog.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Only the folders this history makes: a folder of another name belongs to no number.
        const QString numer = NumerZFolderu(folder);
        if (FolderCentrali(numer) != folder)
            continue;
        if (!wpisyFolderu(katalog.filePath(folder)).isEmpty())
            numery << numer;
    }
    return numery;
}

std::optional<Migawka> MigawkaZPliku(const QString& sciezkaUstawien) {
    const QFileInfo plik(sciezkaUstawien);
    const std::optional<Wpis> w = wpisZNazwy(plik.dir(), plik.fileName());
    if (!w)
        return std::nullopt;
    Migawka m = w->migawka;
    m.sciezkaUstawien = sciezkaUstawien;
    m.sciezkaNazw = sciezkaNazw(sciezkaUstawien);
    return m;
}

QString SciezkaNazwMigawki(const QString& sciezkaUstawien) {
    return sciezkaNazw(sciezkaUstawien);
}

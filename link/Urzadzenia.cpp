#include "link/Urzadzenia.h"

#include "model/Kodowanie.h"
#include "model/Pozycje.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace {
// Small files only: a port file or device map of more than this is not ours.
constexpr qint64 NajwiekszyPlik = 64 * 1024;

bool czytajMaly(const QString& sciezka, QByteArray& dane) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::ReadOnly))
        return false;
    dane = plik.read(NajwiekszyPlik);
    return true;
}

// The port number an item gives, as the settings files read numbers; 0 when it gives none or
// one that cannot be a port.
int numerZPozycji(const QByteArray& pozycja) {
    double liczba = 0;
    if (!LiczbaWiodaca(pozycja, liczba) || liczba < 1 || liczba > 255)
        return 0;
    return static_cast<int>(std::floor(liczba));
}
} // namespace

QString SciezkaPlikuPortu(const QString& katalog) {
    return katalog + QStringLiteral("/konfiguracja/PortCOM.cfg");
}

QString SciezkaMapyUrzadzen(const QString& katalog) {
    return katalog + QStringLiteral("/konfiguracja/UrzadzeniaCOM.cfg");
}

int CzytajPlikPortu(const QString& sciezka) {
    QByteArray dane;
    if (!czytajMaly(sciezka, dane))
        return 0;
    CzytnikPozycji czytnik(dane);
    QByteArray pozycja;
    if (!czytnik.nastepna(pozycja))
        return 0;
    return numerZPozycji(pozycja);
}

bool ZapiszPlikPortu(const QString& sciezka, QChar znak) {
    QDir().mkpath(QFileInfo(sciezka).absolutePath());
    QSaveFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    plik.write(PozycjaTekstowa(DoCp1250(QString(znak))) + "\r\n");
    return plik.commit();
}

QList<QByteArray> LinieMapy(const QByteArray& zawartosc) {
    QList<QByteArray> linie;
    qsizetype poczatek = 0;
    for (qsizetype i = 0; i < zawartosc.size(); ++i) {
        const char c = zawartosc[i];
        if (c != '\r' && c != '\n')
            continue;
        linie << zawartosc.mid(poczatek, i - poczatek);
        if (c == '\r' && i + 1 < zawartosc.size() && zawartosc[i + 1] == '\n')
            ++i;
        poczatek = i + 1;
    }
    if (poczatek < zawartosc.size())
        linie << zawartosc.mid(poczatek);
    return linie;
}

QMap<int, QString> MapaUrzadzen(const QByteArray& zawartosc) {
    QMap<int, QString> mapa;
    // One port a line: its number, then the device's path. A line that says something else is
    // passed over.
    for (const QByteArray& linia : LinieMapy(zawartosc)) {
        CzytnikPozycji czytnik(linia);
        QByteArray pozycja, urzadzenie;
        if (!czytnik.nastepna(pozycja) || !czytnik.nastepna(urzadzenie))
            continue;
        const int numer = numerZPozycji(pozycja);
        if (numer >= 1 && !urzadzenie.trimmed().isEmpty() && !mapa.contains(numer))
            mapa.insert(numer, QString::fromLocal8Bit(urzadzenie.trimmed()));
    }
    return mapa;
}

QMap<int, QString> CzytajMapeUrzadzen(const QString& katalog) {
    // Read whole: the rewrite keeps every line, so a line past any limit would still count. Only
    // a plain file, though: a device or a pipe in its place may never end.
    const QString sciezka = SciezkaMapyUrzadzen(katalog);
    QFile plik(sciezka);
    if (!QFileInfo(sciezka).isFile() || !plik.open(QIODevice::ReadOnly))
        return {};
    return MapaUrzadzen(plik.readAll());
}

std::optional<QString> NazwaNiePasujeDoMapy(const QString& urzadzenie) {
    const QString poczatek =
        QStringLiteral("Nazwy urządzenia %1 nie można zapisać w pliku UrzadzeniaCOM.cfg: ")
            .arg(urzadzenie);
    if (urzadzenie.trimmed().isEmpty())
        return QStringLiteral("Nie podano nazwy urządzenia.");
    if (urzadzenie.contains(QLatin1Char('"')))
        return poczatek + QStringLiteral("zawiera cudzysłów (\").");
    if (urzadzenie.contains(QLatin1Char('\r')) || urzadzenie.contains(QLatin1Char('\n')))
        return poczatek + QStringLiteral("zawiera znak końca wiersza.");
    if (urzadzenie.trimmed() != urzadzenie)
        return poczatek + QStringLiteral("zaczyna się albo kończy odstępem.");
    // Whatever else would not come back as it went in (a character the system's encoding lacks).
    const QByteArray linia = "1,\"" + urzadzenie.toLocal8Bit() + "\"";
    if (MapaUrzadzen(linia).value(1) != urzadzenie)
        return poczatek + QStringLiteral("nie dałoby się jej odczytać z powrotem.");
    return std::nullopt;
}

QString UrzadzenieNumeru(const QMap<int, QString>& mapa, int numer) {
    if (numer < 1)
        return {};
    return mapa.value(numer, QStringLiteral("/dev/ttyS%1").arg(numer - 1));
}

QString UrzadzeniePortu(const QString& katalog, int numer) {
    return UrzadzenieNumeru(CzytajMapeUrzadzen(katalog), numer);
}

QString UrzadzenieLinii(const QString& katalogProgramu, int numer, const QString& zastepcze) {
    return zastepcze.isEmpty() ? UrzadzeniePortu(katalogProgramu, numer) : zastepcze;
}

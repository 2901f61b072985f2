// The port file and the device map on any bytes: the input's first two bytes are a port number
// (big-endian, signed), the rest is the content of both files. On the bytes in memory, for every
// input: the map's lines hold no line end, it names only ports 1..255 and each with a device of
// one line, and it gives a device for every port from 1 on, none below 1. For one input in eight
// (JednoZ) the bytes also go into both files of a program folder: the port file gives 0 or a port
// 1..255, the map read from its file gives the same device as the bytes did, and a port file
// written for a character reads back as that digit, or 0 for anything but 1..9. Two writes and
// three reads of files for every input would be most of the work.
#include "Niezmienniki.h"

#include "link/Urzadzenia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir* katalog = nullptr;

void zapisz(const QString& sciezka, const QByteArray& tresc) {
    QFile plik(sciezka);
    WYMAGAJ(plik.open(QIODevice::WriteOnly | QIODevice::Truncate), sciezka);
    WYMAGAJ(plik.write(tresc) == tresc.size(), sciezka);
}

bool jednaLinia(const QString& tekst) {
    return !tekst.contains(QLatin1Char('\n')) && !tekst.contains(QLatin1Char('\r'));
}

// The device for the port, as the program finds it; the map is what it read.
void sprawdzUrzadzenie(const QMap<int, QString>& mapa, int numer, const QString& urzadzenie) {
    if (numer < 1) {
        WYMAGAJ(urzadzenie.isEmpty(),
                QStringLiteral("port %1 gives %2").arg(numer).arg(urzadzenie));
        return;
    }
    WYMAGAJ(!urzadzenie.isEmpty(), QStringLiteral("port %1 gives no device").arg(numer));
    WYMAGAJ(jednaLinia(urzadzenie), QStringLiteral("a device of more than one line"));
    // A map line names ports 1..255 only; a port it does not name is the serial port's device.
    if (!mapa.contains(numer))
        WYMAGAJ(urzadzenie == QStringLiteral("/dev/ttyS%1").arg(numer - 1), urzadzenie);
    else
        WYMAGAJ(urzadzenie == mapa.value(numer), urzadzenie);
}

void wPlikach(const QByteArray& tresc, int numer, const QString& zBajtow) {
    const QString plikPortu = SciezkaPlikuPortu(katalog->path());
    zapisz(plikPortu, tresc);
    zapisz(SciezkaMapyUrzadzen(katalog->path()), tresc);

    const int port = CzytajPlikPortu(plikPortu);
    WYMAGAJ(port == 0 || (port >= 1 && port <= 255), QStringLiteral("port %1").arg(port));
    const QString urzadzenie = UrzadzeniePortu(katalog->path(), numer);
    WYMAGAJ(urzadzenie == zBajtow,
            QStringLiteral("port %1 gives %2 from the file, %3 from its bytes")
                .arg(numer)
                .arg(urzadzenie, zBajtow));

    const char znak = tresc.isEmpty() ? '3' : tresc[0];
    WYMAGAJ(ZapiszPlikPortu(plikPortu, QChar::fromLatin1(znak)), plikPortu);
    const int oczekiwany = znak >= '1' && znak <= '9' ? znak - '0' : 0;
    WYMAGAJ(CzytajPlikPortu(plikPortu) == oczekiwany,
            QStringLiteral("the port file written for %1 reads back as %2")
                .arg(static_cast<int>(static_cast<quint8>(znak)))
                .arg(CzytajPlikPortu(plikPortu)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Both files are a few lines.
    DomyslneOpcje(argc, argv, {"-max_len=512"});
    UtworzAplikacje();
    // In memory when the system has such a folder: no file of the run waits for a disk.
    katalog = QDir(QStringLiteral("/dev/shm")).exists()
                  ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_urzadzenia-XXXXXX"))
                  : new QTemporaryDir;
    if (!katalog->isValid() || !QDir(katalog->path()).mkpath(QStringLiteral("konfiguracja"))) {
        std::fprintf(stderr, "no temporary folder for the files\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, size_t rozmiar) {
    const QByteArray wejscie = DaneWejscia(dane, rozmiar);
    Skrypt s(wejscie);
    const int numer = static_cast<qint16>((s.bajt() << 8) | s.bajt());
    const QByteArray tresc = wejscie.mid(2);

    qsizetype wLiniach = 0;
    for (const QByteArray& linia : LinieMapy(tresc)) {
        WYMAGAJ(!linia.contains('\n') && !linia.contains('\r'),
                QStringLiteral("a map line with a line end"));
        wLiniach += linia.size();
    }
    WYMAGAJ(wLiniach <= tresc.size(), QStringLiteral("the lines hold more than the map"));
    const QMap<int, QString> mapa = MapaUrzadzen(tresc);
    for (auto it = mapa.cbegin(); it != mapa.cend(); ++it) {
        WYMAGAJ(it.key() >= 1 && it.key() <= 255,
                QStringLiteral("port %1 in the map").arg(it.key()));
        WYMAGAJ(!it.value().isEmpty() && jednaLinia(it.value()),
                QStringLiteral("port %1 maps to \"%2\"").arg(it.key()).arg(it.value()));
    }
    const QString urzadzenie = UrzadzenieNumeru(mapa, numer);
    sprawdzUrzadzenie(mapa, numer, urzadzenie);

    if (JednoZ(wejscie, 8))
        wPlikach(tresc, numer, urzadzenie);
    return 0;
}

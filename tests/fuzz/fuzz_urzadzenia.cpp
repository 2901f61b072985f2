// The port file and the device map on any bytes: the input's first two bytes are a port number
// (big-endian, signed), the rest is put into both files. The port file gives 0 or a port 1..255;
// the map gives a device for every port from 1 on, one line of it, and none below 1. A port file
// written for a character reads back as that digit, or 0 for anything but 1..9.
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UtworzAplikacje();
    katalog = new QTemporaryDir;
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
    const QString plikPortu = SciezkaPlikuPortu(katalog->path());
    zapisz(plikPortu, tresc);
    zapisz(SciezkaMapyUrzadzen(katalog->path()), tresc);

    const int port = CzytajPlikPortu(plikPortu);
    WYMAGAJ(port == 0 || (port >= 1 && port <= 255), QStringLiteral("port %1").arg(port));

    const QString urzadzenie = UrzadzeniePortu(katalog->path(), numer);
    if (numer < 1) {
        WYMAGAJ(urzadzenie.isEmpty(),
                QStringLiteral("port %1 gives %2").arg(numer).arg(urzadzenie));
    } else {
        WYMAGAJ(!urzadzenie.isEmpty(), QStringLiteral("port %1 gives no device").arg(numer));
        WYMAGAJ(!urzadzenie.contains(QLatin1Char('\n')) && !urzadzenie.contains(QLatin1Char('\r')),
                QStringLiteral("a device of more than one line"));
        // A map line names ports 1..255 only.
        if (numer > 255)
            WYMAGAJ(urzadzenie == QStringLiteral("/dev/ttyS%1").arg(numer - 1), urzadzenie);
    }

    const char znak = tresc.isEmpty() ? '3' : tresc[0];
    WYMAGAJ(ZapiszPlikPortu(plikPortu, QChar::fromLatin1(znak)), plikPortu);
    const int oczekiwany = znak >= '1' && znak <= '9' ? znak - '0' : 0;
    WYMAGAJ(CzytajPlikPortu(plikPortu) == oczekiwany,
            QStringLiteral("the port file written for %1 reads back as %2")
                .arg(static_cast<int>(static_cast<quint8>(znak)))
                .arg(CzytajPlikPortu(plikPortu)));
    return 0;
}

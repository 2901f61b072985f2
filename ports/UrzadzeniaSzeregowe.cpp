#include "ports/UrzadzeniaSzeregowe.h"

#include "network/AdresSieciowy.h"

#include "model/Pozycje.h"
#include "model/ZapisPliku.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {
// The device behind a name: links followed to the node itself. A name that leads nowhere stays
// as it is, so two such names are still told apart.
QString wezel(const QString& nazwa) {
    const QString prawdziwa = QFileInfo(nazwa).canonicalFilePath();
    return prawdziwa.isEmpty() ? nazwa : prawdziwa;
}

QString szesnastkowo(int wartosc) {
    return QStringLiteral("%1").arg(wartosc, 4, 16, QLatin1Char('0'));
}

// The number of a map line, as the map's reader takes it; 0 when the line names no port.
int numerLinii(const QByteArray& linia) {
    const QMap<int, QString> jedna = MapaUrzadzen(linia);
    return jedna.isEmpty() ? 0 : jedna.firstKey();
}
} // namespace

QList<OpisPortuSystemu> PortySystemu() {
    QList<OpisPortuSystemu> porty;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        OpisPortuSystemu p;
        p.urzadzenie = info.systemLocation();
        p.opis = info.description();
        p.producent = info.manufacturer();
        p.numerSeryjny = info.serialNumber();
        if (info.hasVendorIdentifier())
            p.vid = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            p.pid = info.productIdentifier();
        porty << p;
    }
    return porty;
}

QMap<QString, QString> StaleNazwyUrzadzen(const QString& katalog) {
    QMap<QString, QString> nazwy;
    const QFileInfoList linki = QDir(katalog).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : linki) {
        if (!link.isSymLink())
            continue;
        const QString cel = link.canonicalFilePath();
        // Several links may lead to one device (by-id and by-path): the first by name is kept.
        if (!cel.isEmpty() && !nazwy.contains(cel))
            nazwy.insert(cel, link.absoluteFilePath());
    }
    return nazwy;
}

QList<UrzadzenieNaLiscie> ListaUrzadzen(const QList<OpisPortuSystemu>& system,
                                        const QMap<QString, QString>& staleNazwy,
                                        const QMap<int, QString>& mapa,
                                        const QStringList& wpisane) {
    QList<UrzadzenieNaLiscie> lista;
    QMap<QString, int> poWezle; // node → place in the list
    for (const OpisPortuSystemu& p : system) {
        UrzadzenieNaLiscie u;
        u.urzadzenie = p.urzadzenie;
        u.stalaNazwa = staleNazwy.value(wezel(p.urzadzenie));
        u.opis = p.opis;
        u.producent = p.producent;
        u.numerSeryjny = p.numerSeryjny;
        if (p.vid >= 0 && p.pid >= 0)
            u.usb = szesnastkowo(p.vid) + QLatin1Char(':') + szesnastkowo(p.pid);
        poWezle.insert(wezel(p.urzadzenie), int(lista.size()));
        lista << u;
    }
    for (int numer = 1; numer <= NajwyzszyNumerPortu; ++numer) {
        const QString urzadzenie = UrzadzenieNumeru(mapa, numer);
        const QString w = wezel(urzadzenie);
        auto miejsce = poWezle.constFind(w);
        if (miejsce == poWezle.constEnd()) {
            // A /dev/ttyS port the system does not list is no device of this computer; a device
            // the map names is listed all the same, so the user sees where the number leads.
            if (!mapa.contains(numer))
                continue;
            UrzadzenieNaLiscie u;
            u.urzadzenie = urzadzenie;
            u.stalaNazwa = staleNazwy.value(w);
            u.tylkoZMapy = true;
            u.istnieje = JestAdresemSieciowym(urzadzenie) || QFileInfo::exists(urzadzenie);
            miejsce = poWezle.insert(w, int(lista.size()));
            lista << u;
        }
        lista[*miejsce].numery << numer;
    }
    for (const QString& sciezka : wpisane) {
        const QString w = wezel(sciezka);
        if (sciezka.isEmpty() || poWezle.contains(w))
            continue;
        UrzadzenieNaLiscie u;
        u.urzadzenie = sciezka;
        u.stalaNazwa = staleNazwy.value(w);
        u.tylkoZMapy = true;
        u.wpisane = true;
        u.istnieje = JestAdresemSieciowym(sciezka) || QFileInfo::exists(sciezka);
        poWezle.insert(w, int(lista.size()));
        lista << u;
    }
    return lista;
}

QString NazwaDoMapy(const UrzadzenieNaLiscie& u) {
    return u.stalaNazwa.isEmpty() ? u.urzadzenie : u.stalaNazwa;
}

QByteArray MapaZPrzypisaniem(const QByteArray& dotychczasowa, int numer,
                             const QString& urzadzenie) {
    const QByteArray nowa =
        QByteArray::number(numer) + ',' + PozycjaTekstowa(urzadzenie.toLocal8Bit());
    QByteArray wynik;
    bool wpisana = false;
    // The lines as the reader takes them, whatever their ends; the number's own lines give way
    // to the new one (the first line for a number is the one that counts, so later ones would
    // mislead).
    for (const QByteArray& linia : LinieMapy(dotychczasowa)) {
        if (numerLinii(linia) == numer) {
            if (!wpisana)
                wynik += nowa + "\r\n";
            wpisana = true;
            continue;
        }
        wynik += linia + "\r\n";
    }
    if (!wpisana)
        wynik += nowa + "\r\n";
    return wynik;
}

bool PrzypiszUrzadzenie(const QString& katalog, int numer, const QString& urzadzenie) {
    if (numer < 1 || numer > NajwyzszyNumerPortu || NazwaNiePasujeDoMapy(urzadzenie))
        return false;
    const QString sciezka = SciezkaMapyUrzadzen(katalog);
    QByteArray dotychczasowa;
    QFile plik(sciezka);
    if (plik.exists()) {
        // A map that cannot be read whole now would be lost, or cut, by writing over it.
        if (!QFileInfo(sciezka).isFile() || !plik.open(QIODevice::ReadOnly))
            return false;
        dotychczasowa = plik.readAll();
        if (plik.error() != QFileDevice::NoError)
            return false;
        plik.close();
    }
    QDir().mkpath(QFileInfo(sciezka).absolutePath());
    return ZapiszPlik(sciezka, MapaZPrzypisaniem(dotychczasowa, numer, urzadzenie));
}

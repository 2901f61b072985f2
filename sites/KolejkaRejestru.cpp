/*
 * Turns a transfer that ended well into an outbox item, writes items as JSON and reads them back,
 * and keeps each one as its own file in the folder rejestr-kolejka under the program's folder.
 * PozycjaZTransferu builds the item, dodaj gives it a key, a moment and a file name, then zapisz
 * puts it in place whole through QSaveFile. pozycje reads every file back in name order, skipping
 * and counting those that are too large or do not parse. usun deletes a file once its item is
 * settled, and ile counts the files without reading them.
 */
#include "sites/KolejkaRejestru.h"

#include "history/Historia.h"
#include "journal/Dziennik.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "transfer/Rozmowy.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace {

// Both the names dodaj gives and the filters of pozycje and ile use this suffix, so a file without
// it is neither read nor counted.
constexpr const char* Rozszerzenie = ".json";
// Larger than any item can be (two files of tens of kilobytes, in base64).
constexpr qint64 NajwiekszaPozycja = 16 * 1024 * 1024;

// Written in UTC with milliseconds. An invalid time becomes an empty string, which czasZ reads
// back as invalid again.
QString czas(const QDateTime& t) {
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// An empty or malformed string stays invalid rather than turning into some default moment, so
// dodaj can still tell that the moment is missing.
QDateTime czasZ(const QJsonValue& v) {
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : t;
}

} // namespace

std::optional<PozycjaKolejki> PozycjaZTransferu(const WynikRozmowy& w, const WpisDziennika& wpis,
                                                const QString& autor) {
    // Only a transfer that succeeded, has a snapshot kind and has the settings to build files from
    // gives an item.
    if (!w.pomyslnie || !w.migawka || !w.doMigawki)
        return std::nullopt;
    PozycjaKolejki p;
    p.utworzona = w.koniec.toUTC();
    p.numerCentrali = w.numerCentrali.trimmed();
    // Nadawanie maps to Nadawanie and Odczyt to Odczyt; every other snapshot kind is filed as
    // Nazwy.
    p.wersja.zrodlo = *w.migawka == RodzajMigawki::Nadawanie ? ZrodloWersji::Nadawanie
                      : *w.migawka == RodzajMigawki::Odczyt  ? ZrodloWersji::Odczyt
                                                             : ZrodloWersji::Nazwy;
    p.wersja.autor = autor;
    p.wersja.czas = w.koniec.toUTC();
    // The same files the history got, of the same moment; a snapshot the history could not take
    // has no path, and no names file beside it: the files are made of what was sent.
    QFile ustawienia(wpis.migawka);
    // The names file is tried only when the settings file opened. If only the names file fails,
    // nazwy stays empty and the item still goes.
    if (!wpis.migawka.isEmpty() && ustawienia.open(QIODevice::ReadOnly)) {
        p.wersja.ustawienia = ustawienia.readAll();
        QFile nazwy(SciezkaNazwMigawki(wpis.migawka));
        if (nazwy.open(QIODevice::ReadOnly))
            p.wersja.nazwy = nazwy.readAll();
    } else {
        p.wersja.ustawienia = ZawartoscPlikuUstawien(*w.doMigawki, StopkaTeraz(QString()));
        p.wersja.nazwy = ZawartoscPlikuNazw(*w.doMigawki);
    }
    // The event key is computed from a copy that carries the transfer's end time and the trimmed
    // number, not from the entry exactly as the journal got it.
    WpisDziennika z = wpis;
    z.czas = w.koniec;
    z.numerCentrali = p.numerCentrali;
    p.zdarzenie.czas = z.czas;
    p.zdarzenie.operacja = OpisOperacji(z.rodzaj);
    p.zdarzenie.wynik = z.wynik;
    p.zdarzenie.czasTrwaniaMs = z.czasTrwaniaMs;
    p.zdarzenie.autor = autor;
    p.kluczZdarzenia = KluczZdarzenia(z);
    return p;
}

KolejkaRejestru::KolejkaRejestru(const QString& katalogProgramu)
    : katalog_(katalogProgramu + QStringLiteral("/rejestr-kolejka")) {}

QByteArray KolejkaRejestru::DoJson(const PozycjaKolejki& p) {
    QJsonObject wersja{
        {QStringLiteral("zrodlo"), SlowoZrodla(p.wersja.zrodlo)},
        {QStringLiteral("autor"), p.wersja.autor},
        {QStringLiteral("czas"), czas(p.wersja.czas)},
        {QStringLiteral("komentarz"), p.wersja.komentarz},
        {QStringLiteral("ustawienia"), QString::fromLatin1(p.wersja.ustawienia.toBase64())},
        {QStringLiteral("nazwy"), QString::fromLatin1(p.wersja.nazwy.toBase64())},
    };
    QJsonObject zdarzenie{
        {QStringLiteral("czas"), czas(p.zdarzenie.czas)},
        {QStringLiteral("operacja"), p.zdarzenie.operacja},
        {QStringLiteral("wynik"), p.zdarzenie.wynik},
        {QStringLiteral("czas_trwania_ms"), double(p.zdarzenie.czasTrwaniaMs)},
        {QStringLiteral("autor"), p.zdarzenie.autor},
        {QStringLiteral("klucz"), p.kluczZdarzenia},
    };
    QJsonObject o{
        {QStringLiteral("klucz"), p.klucz},
        {QStringLiteral("utworzona"), czas(p.utworzona)},
        {QStringLiteral("numer_centrali"), p.numerCentrali},
        {QStringLiteral("centrala_id"), double(p.centralaId)},
        {QStringLiteral("rejestr"), p.rejestr},
        {QStringLiteral("numer_portu"), p.numerPortu},
        {QStringLiteral("urzadzenie"), p.urzadzenie},
        {QStringLiteral("numer_potwierdzony"), p.numerPotwierdzony},
        {QStringLiteral("wersja"), wersja},
        {QStringLiteral("zdarzenie"), zdarzenie},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Refused, as nullopt: unparsable JSON, a document that is not an object, a missing key, an
// unknown source word, or settings that decode to nothing. Any other missing field takes its
// default (0, an empty string, an invalid time).
std::optional<PozycjaKolejki> KolejkaRejestru::ZJson(const QByteArray& json) {
    QJsonParseError blad;
    const QJsonDocument d = QJsonDocument::fromJson(json, &blad);
    if (blad.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    PozycjaKolejki p;
    p.klucz = o.value(QStringLiteral("klucz")).toString();
    // Without its key an item could be stored twice: not taken.
    if (p.klucz.isEmpty())
        return std::nullopt;
    p.utworzona = czasZ(o.value(QStringLiteral("utworzona")));
    p.numerCentrali = o.value(QStringLiteral("numer_centrali")).toString();
    p.centralaId = qint64(o.value(QStringLiteral("centrala_id")).toDouble());
    p.rejestr = o.value(QStringLiteral("rejestr")).toString();
    p.numerPortu = o.value(QStringLiteral("numer_portu")).toInt();
    p.urzadzenie = o.value(QStringLiteral("urzadzenie")).toString();
    // A file without this field reads as a confirmed number, the same as the struct's default.
    p.numerPotwierdzony = o.value(QStringLiteral("numer_potwierdzony")).toBool(true);
    const QJsonObject w = o.value(QStringLiteral("wersja")).toObject();
    const std::optional<ZrodloWersji> z = ZrodloZeSlowa(w.value(QStringLiteral("zrodlo")).toString());
    if (!z)
        return std::nullopt;
    p.wersja.zrodlo = *z;
    p.wersja.autor = w.value(QStringLiteral("autor")).toString();
    p.wersja.czas = czasZ(w.value(QStringLiteral("czas")));
    p.wersja.komentarz = w.value(QStringLiteral("komentarz")).toString();
    p.wersja.ustawienia = QByteArray::fromBase64(w.value(QStringLiteral("ustawienia")).toString().toLatin1());
    p.wersja.nazwy = QByteArray::fromBase64(w.value(QStringLiteral("nazwy")).toString().toLatin1());
    // A version without its settings file has nothing to store, so the item is not taken.
    if (p.wersja.ustawienia.isEmpty())
        return std::nullopt;
    const QJsonObject zd = o.value(QStringLiteral("zdarzenie")).toObject();
    p.zdarzenie.czas = czasZ(zd.value(QStringLiteral("czas")));
    p.zdarzenie.operacja = zd.value(QStringLiteral("operacja")).toString();
    p.zdarzenie.wynik = zd.value(QStringLiteral("wynik")).toString();
    p.zdarzenie.czasTrwaniaMs = qint64(zd.value(QStringLiteral("czas_trwania_ms")).toDouble());
    p.zdarzenie.autor = zd.value(QStringLiteral("autor")).toString();
    p.kluczZdarzenia = zd.value(QStringLiteral("klucz")).toString();
    return p;
}

// The key and the moment are filled only when missing, so an item added again keeps both. A moment
// of 10:15:03.042 UTC gives a name ending in -101503042-<key>.json.
bool KolejkaRejestru::dodaj(PozycjaKolejki& p) {
    if (p.klucz.isEmpty())
        p.klucz = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!p.utworzona.isValid())
        p.utworzona = QDateTime::currentDateTimeUtc();
    // Named by the moment (and the key, which keeps two of one millisecond apart): the order of
    // the names is the order of the items.
    p.plik = QDir(katalog_).filePath(p.utworzona.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
                                     QLatin1Char('-') + p.klucz + QLatin1String(Rozszerzenie));
    return zapisz(p);
}

bool KolejkaRejestru::zapisz(const PozycjaKolejki& p) {
    // The folder is made on the first write. An empty path means dodaj never named the item.
    if (p.plik.isEmpty() || !QDir().mkpath(katalog_))
        return false;
    // QSaveFile writes to a temporary file and renames it only on commit. On any failure the old
    // file, if there was one, stays as it was.
    QSaveFile f(p.plik);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The write's own result is not checked: commit returns false after a failed write.
    f.write(DoJson(p));
    return f.commit();
}

QList<PozycjaKolejki> KolejkaRejestru::pozycje(int* nieczytelnych) const {
    QList<PozycjaKolejki> wynik;
    int zle = 0;
    const QDir d(katalog_);
    // The names begin with zero-padded fields, most significant first, so sorting by name gives
    // the order the items were made in.
    const QStringList pliki =
        d.entryList({QStringLiteral("*") + QLatin1String(Rozszerzenie)}, QDir::Files, QDir::Name);
    for (const QString& nazwa : pliki) {
        QFile f(d.filePath(nazwa));
        // The size is read before opening. An oversized or unopenable file is counted as
        // unreadable and left in place.
        if (f.size() > NajwiekszaPozycja || !f.open(QIODevice::ReadOnly)) {
            ++zle;
            continue;
        }
        std::optional<PozycjaKolejki> p = ZJson(f.readAll());
        if (!p) {
            ++zle;
            continue;
        }
        // The path is taken from the file actually read, so usun and zapisz act on that file and
        // do not rebuild its name.
        p->plik = f.fileName();
        wynik << *p;
    }
    if (nieczytelnych)
        *nieczytelnych = zle;
    return wynik;
}

// True without deleting anything when the item was never on disk or its file is already gone.
bool KolejkaRejestru::usun(const PozycjaKolejki& p) {
    // Gone already (another program of the same folder stored it): as good as removed.
    return p.plik.isEmpty() || !QFile::exists(p.plik) || QFile::remove(p.plik);
}

// Counts every file with the suffix, unreadable ones too, so it can be larger than what pozycje
// returns.
int KolejkaRejestru::ile() const {
    return int(QDir(katalog_)
                   .entryList({QStringLiteral("*") + QLatin1String(Rozszerzenie)}, QDir::Files)
                   .size());
}

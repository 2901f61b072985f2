// Saves that cannot be written: "Za&pisz" (the settings file, then the names file beside it),
// "Zapisz" of the names window and "Wy&druk". Whatever stops the write, the file that was there
// stays byte for byte, nothing else appears on disk, the user is told which file failed, and the
// poll timer runs again. Every way of failing is one that stops root too; the locks that root
// would pass (the permission bits) are backed by the immutable flag, and a row whose lock cannot
// be made to hold here is skipped.
#include "editor/FKonfiguracja.h"
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "model/Teksty.h"
#include "model/Ustawienia.h"
#include "model/ZapisPliku.h"
#include "names/KwrNazwy.h"
#include "names/PlikNazw.h"
#include "report/Wydruk.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/StanowiskoEdytora.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray tresc(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

bool zapisz(const QString& sciezka, const QByteArray& dane) {
    QFile plik(sciezka);
    return plik.open(QIODevice::WriteOnly) && plik.write(dane) == dane.size();
}

// Everything under a folder: each file with its bytes, each folder marked as one.
QMap<QString, QByteArray> stanDrzewa(const QString& korzen) {
    QMap<QString, QByteArray> stan;
    QDirIterator it(korzen, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sciezka = it.next();
        const QString klucz = QDir(korzen).relativeFilePath(sciezka);
        stan[klucz] = it.fileInfo().isDir() ? QByteArray("<katalog>") : tresc(sciezka);
    }
    return stan;
}

// ---- Locks that hold ---------------------------------------------------------------------------

// True when something can still be written: the file opened for writing, or a new file made in
// the folder.
bool daSieZapisac(const QString& sciezka) {
    const QByteArray lokalna = QFile::encodeName(sciezka);
    if (QFileInfo(sciezka).isDir()) {
        const QByteArray proba = lokalna + "/.proba_zapisu";
        const int fd = ::open(proba.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(proba.constData());
        return true;
    }
    const int fd = ::open(lokalna.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The file system's immutable flag (chattr +i): nobody, root included, may change, replace or
// add to the file or folder while it is set. Setting it needs a privilege only root usually has.
bool ustawNiezmiennosc(const QString& sciezka, bool niezmienny) {
    const int fd =
        ::open(QFile::encodeName(sciezka).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flagi = 0;
    bool dobrze = ::ioctl(fd, FS_IOC_GETFLAGS, &flagi) == 0;
    if (dobrze) {
        flagi = niezmienny ? (flagi | FS_IMMUTABLE_FL) : (flagi & ~FS_IMMUTABLE_FL);
        dobrze = ::ioctl(fd, FS_IOC_SETFLAGS, &flagi) == 0;
    }
    ::close(fd);
    return dobrze;
}

// A file or folder that cannot be written while the object lives: read-only permission bits, or,
// where those do not stop this process (root), the immutable flag. Undone on destruction so the
// temporary folder can go.
class Blokada {
public:
    explicit Blokada(QString sciezka) : sciezka_(std::move(sciezka)) {
        const bool katalog = QFileInfo(sciezka_).isDir();
        uprawnienia_ = QFile::permissions(sciezka_);
        QFile::setPermissions(sciezka_,
                              katalog ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        if (!daSieZapisac(sciezka_))
            return;
        QFile::setPermissions(sciezka_, uprawnienia_);
        niezmienny_ = ustawNiezmiennosc(sciezka_, true);
        if (niezmienny_ && daSieZapisac(sciezka_))
            zdejmij();
    }
    ~Blokada() { zdejmij(); }
    Blokada(const Blokada&) = delete;
    Blokada& operator=(const Blokada&) = delete;

    bool trzyma() const { return !daSieZapisac(sciezka_); }

private:
    void zdejmij() {
        if (niezmienny_)
            ustawNiezmiennosc(sciezka_, false);
        niezmienny_ = false;
        QFile::setPermissions(sciezka_, uprawnienia_);
    }
    QString sciezka_;
    QFile::Permissions uprawnienia_;
    bool niezmienny_ = false;
};

// Files may not grow past a limit while the object lives (RLIMIT_FSIZE binds root as well); a
// write beyond it fails with EFBIG instead of ending the process.
class LimitRozmiaru {
public:
    explicit LimitRozmiaru(rlim_t bajtow) {
        getrlimit(RLIMIT_FSIZE, &przed_);
        sygnal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit maly = przed_;
        maly.rlim_cur = bajtow;
        dziala_ = setrlimit(RLIMIT_FSIZE, &maly) == 0;
    }
    ~LimitRozmiaru() {
        setrlimit(RLIMIT_FSIZE, &przed_);
        std::signal(SIGXFSZ, sygnal_);
    }
    LimitRozmiaru(const LimitRozmiaru&) = delete;
    LimitRozmiaru& operator=(const LimitRozmiaru&) = delete;
    bool dziala() const { return dziala_; }

private:
    rlimit przed_{};
    void (*sygnal_)(int) = SIG_DFL;
    bool dziala_ = false;
};

// ---- The table -------------------------------------------------------------------------------

// What stands in the way of the new file.
enum class Przeszkoda {
    BrakKatalogu,       // the folder does not exist
    KatalogJestPlikiem, // the folder's path names a regular file (".../plik/x")
    CelJestKatalogiem,  // a folder with something in it has the file's name
    KatalogZablokowany, // the folder takes no new file, and the previous file in it is read-only
    PlikZablokowany,    // the previous file is read-only
    BrakMiejsca,        // the new file cannot grow to its size
};

// Which save the user made.
enum class Zapis {
    Ustawienia,            // "Za&pisz": the settings file at the chosen path
    NazwyPrzyUstawieniach, // "Za&pisz": the names file konfiguracja/nazwystref_32.naz
    Nazwy,                 // "Zapisz" of the names window
    Wydruk,                // "Wy&druk": the report file
};

const char* nazwa(Przeszkoda p) {
    switch (p) {
    case Przeszkoda::BrakKatalogu:
        return "BrakKatalogu";
    case Przeszkoda::KatalogJestPlikiem:
        return "KatalogJestPlikiem";
    case Przeszkoda::CelJestKatalogiem:
        return "CelJestKatalogiem";
    case Przeszkoda::KatalogZablokowany:
        return "KatalogZablokowany";
    case Przeszkoda::PlikZablokowany:
        return "PlikZablokowany";
    case Przeszkoda::BrakMiejsca:
        return "BrakMiejsca";
    }
    return "?";
}

const char* nazwa(Zapis z) {
    switch (z) {
    case Zapis::Ustawienia:
        return "Ustawienia";
    case Zapis::NazwyPrzyUstawieniach:
        return "NazwyPrzyUstawieniach";
    case Zapis::Nazwy:
        return "Nazwy";
    case Zapis::Wydruk:
        return "Wydruk";
    }
    return "?";
}

const QByteArray PoprzedniPlik("poprzednia zawartosc\r\n");

// The previous file, or whatever else stands at the target, and the lock on it.
struct Przygotowanie {
    std::optional<Blokada> blokadaPliku;
    std::optional<Blokada> blokada;
    rlim_t limit = 0; // 0: no limit on the size of files
};

// Sets the obstacle up around the target; false when this system cannot make it hold.
bool przygotuj(Przeszkoda p, const QString& cel, Przygotowanie& przygotowanie) {
    const QString katalog = QFileInfo(cel).absolutePath();
    switch (p) {
    case Przeszkoda::BrakKatalogu:
        return QDir(katalog).removeRecursively() && !QFileInfo::exists(katalog);
    case Przeszkoda::KatalogJestPlikiem:
        return QDir(katalog).removeRecursively() && zapisz(katalog, PoprzedniPlik);
    case Przeszkoda::CelJestKatalogiem:
        return QDir().mkpath(cel) && zapisz(cel + QStringLiteral("/w_srodku"), PoprzedniPlik);
    case Przeszkoda::KatalogZablokowany:
        // A file that may be written is written in place even where the folder takes no new
        // file (test_ustawienia): the lock on the folder holds only with the file's own.
        if (!QDir().mkpath(katalog) || !zapisz(cel, PoprzedniPlik))
            return false;
        przygotowanie.blokadaPliku.emplace(cel);
        przygotowanie.blokada.emplace(katalog);
        return przygotowanie.blokadaPliku->trzyma() && przygotowanie.blokada->trzyma();
    case Przeszkoda::PlikZablokowany:
        if (!QDir().mkpath(katalog) || !zapisz(cel, PoprzedniPlik))
            return false;
        przygotowanie.blokada.emplace(cel);
        return przygotowanie.blokada->trzyma();
    case Przeszkoda::BrakMiejsca:
        return QDir().mkpath(katalog) && zapisz(cel, PoprzedniPlik);
    }
    return false;
}

class DrukarkaBezZarzutu : public Drukarka {
public:
    bool Drukuj(const QString&) override { return true; }
    bool EndDoc() override { return true; }
};

class NieudanyZapis : public ::testing::TestWithParam<std::tuple<Zapis, Przeszkoda>>,
                      protected StanowiskoEdytora {
protected:
    NieudanyZapis() {
        QDir(katalog.path()).mkpath(QStringLiteral("zapisy"));
        for (int i = 1; i <= LiczbaModulow; ++i)
            model.ModulyAlarmowe[i] = model.ModulyWykonawcze[i] = PustyModul;
        model.ParametryOgolne[8] = 4;
        model.NazwyStref[3].NazwaStrefy = UstawDlugosc(QStringLiteral("Brama"), 40);
        model.NazwyStref[3].ZmianaStrefy = true;
        model.PlikNazw = QStringLiteral("poprzedni.naz");
        model.ZnacznikiZmian = QStringLiteral("poprzednie");
        // The printer takes every line: what fails here is the file alone.
        utworzEdytor()->ustawDrukarke([] { return std::make_unique<DrukarkaBezZarzutu>(); });
        nazwy = new KwrNazwy(model, silnik, dialogi, katalog.path());
        okno.resize(1100, 800);
        pokaz({edytor, nazwy});
        edytor->UstawieniaDoEdytora();
        nazwy->WypelnijSiatkiZModelu();
    }

    QString wZapisach(const char* plik) const {
        return katalog.filePath(QStringLiteral("zapisy/")) + QLatin1String(plik);
    }
    // The settings file of "Za&pisz" when the names file beside it is the one that fails.
    QString ustawieniaObokNazw() const {
        return katalog.filePath(QStringLiteral("ustawienia.kwr"));
    }

    QString cel(Zapis z) const {
        switch (z) {
        case Zapis::Ustawienia:
            return wZapisach("diz-256_0.kwr");
        case Zapis::NazwyPrzyUstawieniach:
            return SciezkaNazwPrzyUstawieniach(katalog.path());
        case Zapis::Nazwy:
            return wZapisach("nazwystref.naz");
        case Zapis::Wydruk:
            return wZapisach("konfiguracja_.txt");
        }
        return {};
    }

    static QString komunikat(Zapis z) {
        switch (z) {
        case Zapis::Ustawienia:
            return QStringLiteral("Nie udało się zapisać pliku ustawień.");
        case Zapis::NazwyPrzyUstawieniach:
        case Zapis::Nazwy:
            return QStringLiteral("Nie udało się zapisać pliku nazw.");
        case Zapis::Wydruk:
            return QStringLiteral("Nie udało się zapisać wydruku konfiguracji.");
        }
        return {};
    }

    // The size below which the save fails: small enough for the file that is to fail, large
    // enough for the settings file that goes before the names file in "Za&pisz".
    static rlim_t limit(Zapis z) { return z == Zapis::NazwyPrzyUstawieniach ? 8000 : 100; }

    void klik(QAbstractButton* przycisk) {
        ASSERT_TRUE(przycisk->isVisible()) << przycisk->objectName().toStdString();
        ASSERT_TRUE(przycisk->isEnabled()) << przycisk->objectName().toStdString();
        QTest::mouseClick(przycisk, Qt::LeftButton);
    }

    void zapiszJak(Zapis z) {
        switch (z) {
        case Zapis::Ustawienia:
            dialogi.plikiDoZapisu.enqueue(cel(z));
            klik(edytor->ZapisUstawien);
            break;
        case Zapis::NazwyPrzyUstawieniach:
            dialogi.plikiDoZapisu.enqueue(ustawieniaObokNazw());
            klik(edytor->ZapisUstawien);
            break;
        case Zapis::Nazwy:
            dialogi.plikiDoZapisu.enqueue(cel(z));
            klik(nazwy->Zapisz);
            break;
        case Zapis::Wydruk:
            dialogi.plikiDoZapisu.enqueue(cel(z));
            klik(edytor->ComWydruk);
            break;
        }
    }

    KwrNazwy* nazwy = nullptr;
};

TEST_P(NieudanyZapis, ZostawiaPoprzedniPlikIMowiOTym) {
    const auto [zapis, przeszkoda] = GetParam();
    ASSERT_TRUE(katalog.isValid());
    const QString sciezka = cel(zapis);
    // A names file from an earlier "Za&pisz": a failed settings file must not replace it either.
    if (zapis == Zapis::Ustawienia) {
        ASSERT_TRUE(zapisz(SciezkaNazwPrzyUstawieniach(katalog.path()), PoprzedniPlik));
    }

    Przygotowanie przygotowanie;
    if (!przygotuj(przeszkoda, sciezka, przygotowanie)) {
        GTEST_SKIP() << "the obstacle cannot be made to hold on this system";
    }
    const QMap<QString, QByteArray> przed = stanDrzewa(katalog.path());
    const Konfiguracja modelPrzed = model;

    {
        std::optional<LimitRozmiaru> limitRozmiaru;
        if (przeszkoda == Przeszkoda::BrakMiejsca) {
            limitRozmiaru.emplace(limit(zapis));
            ASSERT_TRUE(limitRozmiaru->dziala());
        }
        zapiszJak(zapis);
    }

    ASSERT_EQ(dialogi.komunikaty.size(), 1)
        << dialogi.komunikaty.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogi.komunikaty[0].startsWith(komunikat(zapis)))
        << dialogi.komunikaty[0].toStdString();
    EXPECT_TRUE(dialogi.komunikaty[0].endsWith(QLatin1Char('\n') + sciezka))
        << dialogi.komunikaty[0].toStdString();

    // Nothing on disk changed, no temporary file was left behind; only the settings file that
    // went before a failing names file is new.
    QMap<QString, QByteArray> po = stanDrzewa(katalog.path());
    if (zapis == Zapis::NazwyPrzyUstawieniach) {
        Konfiguracja odczytany;
        EXPECT_TRUE(WczytajUstawieniaZPliku(odczytany, ustawieniaObokNazw()).pelny());
        po.remove(QDir(katalog.path()).relativeFilePath(ustawieniaObokNazw()));
    }
    EXPECT_EQ(po, przed);

    // The model keeps the path of its names file and its change-flag text.
    EXPECT_EQ(model.PlikNazw, modelPrzed.PlikNazw);
    EXPECT_EQ(model.ZnacznikiZmian, modelPrzed.ZnacznikiZmian);
    EXPECT_TRUE(model.NazwyStref[3].ZmianaStrefy);
}

INSTANTIATE_TEST_SUITE_P(
    KazdyZapisKazdaPrzeszkoda, NieudanyZapis,
    ::testing::Combine(::testing::Values(Zapis::Ustawienia, Zapis::NazwyPrzyUstawieniach,
                                         Zapis::Nazwy, Zapis::Wydruk),
                       ::testing::Values(Przeszkoda::BrakKatalogu, Przeszkoda::KatalogJestPlikiem,
                                         Przeszkoda::CelJestKatalogiem,
                                         Przeszkoda::KatalogZablokowany,
                                         Przeszkoda::PlikZablokowany, Przeszkoda::BrakMiejsca)),
    [](const ::testing::TestParamInfo<NieudanyZapis::ParamType>& info) {
        return std::string(nazwa(std::get<0>(info.param))) + "_" + nazwa(std::get<1>(info.param));
    });

// The one writer under all of them, on its own: false, and the previous file as it was.
TEST(ZapiszPlik, PrzeszkodaZostawiaPoprzedniPlik) {
    for (Przeszkoda p :
         {Przeszkoda::BrakKatalogu, Przeszkoda::KatalogJestPlikiem, Przeszkoda::CelJestKatalogiem,
          Przeszkoda::KatalogZablokowany, Przeszkoda::PlikZablokowany, Przeszkoda::BrakMiejsca}) {
        SCOPED_TRACE(nazwa(p));
        QTemporaryDir katalog;
        const QString cel = katalog.filePath(QStringLiteral("zapisy/plik.txt"));
        Przygotowanie przygotowanie;
        if (!przygotuj(p, cel, przygotowanie))
            continue; // the lock does not hold here; the window table reports the skip
        const QMap<QString, QByteArray> przed = stanDrzewa(katalog.path());
        std::optional<LimitRozmiaru> limit;
        if (p == Przeszkoda::BrakMiejsca)
            limit.emplace(100);
        EXPECT_FALSE(ZapiszPlik(cel, QByteArray(4096, 'n')));
        limit.reset();
        EXPECT_EQ(stanDrzewa(katalog.path()), przed);
    }
}

} // namespace

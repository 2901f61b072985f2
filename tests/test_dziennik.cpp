// The journal of transfers: entries that read back as they were written whatever their texts
// hold, an entry cut by a crash that costs nothing but itself, and a journal that cannot be
// written.
#include "journal/Dziennik.h"
#include "wspolne/JakoNikt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Texts in the failure messages as text, not as arrays of UTF-16 units.
void PrintTo(const QString& tekst, std::ostream* os) {
    *os << '"' << tekst.toStdString() << '"';
}

namespace {

QByteArray czytajPlik(const QString& sciezka) {
    QFile plik(sciezka);
    return plik.open(QIODevice::ReadOnly) ? plik.readAll() : QByteArray();
}

QDateTime chwila(int minuta, int sekunda) {
    return QDateTime(QDate(2026, 12, 13), QTime(14, minuta, sekunda));
}

WpisDziennika wpis(int sekunda, RodzajOperacji rodzaj, const QString& wynik) {
    WpisDziennika w;
    w.czas = chwila(5, sekunda);
    w.numerCentrali = QStringLiteral("0127");
    w.rodzaj = rodzaj;
    w.wynik = wynik;
    w.ramkiBezOdpowiedzi = sekunda % 3;
    w.czasTrwaniaMs = 1000 + sekunda;
    return w;
}

// Entries whose texts hold everything a line could break on.
std::vector<WpisDziennika> trudneWpisy() {
    std::vector<WpisDziennika> w;
    w.push_back(wpis(1, RodzajOperacji::NadawanieKonfiguracji,
                     QStringLiteral("Nadawanie zostało pomyślnie zakończone")));
    w.push_back(wpis(2, RodzajOperacji::OdczytKonfiguracji,
                     QStringLiteral("Błąd | centrala nie odpowiada\r\nna ramkę 53 | 7 z 16")));
    w.back().migawka = QStringLiteral("/dane/historia/0127/2026-12-13_14-05-02_odczyt.kwr");
    w.push_back(wpis(3, RodzajOperacji::PorownanieZCentrala,
                     QStringLiteral("Różnice: 3\nŻółć – zażółcona gęślą jaźń\n")));
    w.back().numerCentrali.clear();
    w.push_back(wpis(4, RodzajOperacji::PorownanieZPlikiem,
                     QStringLiteral("C:\\dane\\plik.kwr \\n nie jest końcem linii\\")));
    w.back().migawka = QStringLiteral("/tmp/a | b\\c\n.kwr");
    w.push_back(wpis(5, RodzajOperacji::NadawanieNazw, QStringLiteral("  spacje na końcach  ")));
    w.back().numerCentrali = QStringLiteral(" 01|27 ");
    w.push_back(wpis(6, RodzajOperacji::NadawanieDoTerminala, QString()));
    w.back().ramkiBezOdpowiedzi = 12;
    w.back().czasTrwaniaMs = 0;
    return w;
}

TEST(Dziennik, WpisyWracajaJakZapisaneNajnowszePierwsze) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    // The folder of the journal is made when there is none.
    const QString sciezka = katalog.filePath(QStringLiteral("dane/dziennik.txt"));
    const std::vector<WpisDziennika> wpisy = trudneWpisy();
    for (const WpisDziennika& w : wpisy)
        ASSERT_TRUE(DopiszDoDziennika(sciezka, w));

    const QList<WpisDziennika> odczytane = CzytajDziennik(sciezka);
    ASSERT_EQ(odczytane.size(), qsizetype(wpisy.size()));
    for (std::size_t i = 0; i < wpisy.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(odczytane[qsizetype(wpisy.size() - 1 - i)] == wpisy[i]);
        EXPECT_EQ(odczytane[qsizetype(wpisy.size() - 1 - i)].wynik, wpisy[i].wynik);
    }
    // One line an entry, readable without the program.
    const QByteArray plik = czytajPlik(sciezka);
    EXPECT_EQ(plik.count('\n'), qsizetype(wpisy.size()));
    EXPECT_FALSE(plik.contains('\r'));
    EXPECT_TRUE(plik.startsWith("2026-12-13 14:05:01 | 0127 | Nadawanie konfiguracji | "
                                "Nadawanie zosta\xC5\x82o pomy\xC5\x9Blnie zako\xC5\x84"
                                "czone | bez odpowiedzi: 1 |  | 1001 ms\n"));
}

TEST(Dziennik, OpisyOperacji) {
    const std::pair<RodzajOperacji, const char*> opisy[] = {
        {RodzajOperacji::NadawanieKonfiguracji, "Nadawanie konfiguracji"},
        {RodzajOperacji::OdczytKonfiguracji, "Odczyt konfiguracji"},
        {RodzajOperacji::PorownanieZCentrala, "Porównanie z centralą"},
        {RodzajOperacji::PorownanieZPlikiem, "Porównanie z plikiem"},
        {RodzajOperacji::NadawanieNazw, "Nadawanie nazw"},
        {RodzajOperacji::NadawanieDoTerminala, "Nadawanie do terminala"},
    };
    for (const auto& [rodzaj, opis] : opisy) {
        EXPECT_EQ(OpisOperacji(rodzaj), QString::fromUtf8(opis));
        EXPECT_EQ(OperacjaZOpisu(QString::fromUtf8(opis)), rodzaj);
    }
    EXPECT_FALSE(OperacjaZOpisu(QStringLiteral("Nadawanie")).has_value());
}

// Every line cut short, wherever the cut falls (inside an escape, inside a Polish letter, just
// before the unit), reads as no entry.
TEST(Dziennik, WierszUrwanyGdziekolwiekNieJestWpisem) {
    for (const WpisDziennika& w : trudneWpisy()) {
        const QByteArray wiersz = WierszDziennika(w);
        ASSERT_TRUE(WpisZWiersza(wiersz).has_value());
        for (qsizetype dlugosc = 0; dlugosc < wiersz.size() - 1; ++dlugosc) {
            SCOPED_TRACE(wiersz.left(dlugosc).toStdString());
            EXPECT_FALSE(WpisZWiersza(wiersz.left(dlugosc)).has_value());
        }
    }
}

TEST(Dziennik, UszkodzoneWierszePominiete) {
    const char* wiersze[] = {
        "",
        "to nie jest wpis",
        "2026-13-45 14:05:01 | 0127 | Nadawanie konfiguracji | x | bez odpowiedzi: 0 |  | 5 ms",
        "2026-12-13 14:05:01 | 0127 | Formatowanie dysku | x | bez odpowiedzi: 0 |  | 5 ms",
        "2026-12-13 14:05:01 | 0127 | Nadawanie konfiguracji | x | bez odpowiedzi: -1 |  | 5 ms",
        "2026-12-13 14:05:01 | 0127 | Nadawanie konfiguracji | x | 0 |  | 5 ms",
        "2026-12-13 14:05:01 | 0127 | Nadawanie konfiguracji | x | bez odpowiedzi: 0 |  | 5 s",
        "2026-12-13 14:05:01 | 0127 | Nadawanie konfiguracji | x | y | bez odpowiedzi: 0 |  | 5 ms",
        "2026-12-13 14:05:01|0127|Nadawanie konfiguracji|x|bez odpowiedzi: 0||5 ms",
    };
    QByteArray plik;
    for (const char* w : wiersze) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(WpisZWiersza(w).has_value());
        plik += QByteArray(w) + '\n';
    }
    const WpisDziennika dobry = wpis(9, RodzajOperacji::NadawanieNazw, QStringLiteral("OK"));
    plik += WierszDziennika(dobry);

    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plik);
    f.close();
    const QList<WpisDziennika> odczytane = CzytajDziennik(sciezka);
    ASSERT_EQ(odczytane.size(), 1);
    EXPECT_TRUE(odczytane.first() == dobry);
}

// A crash in the middle of an entry: a child appends, starts one more entry and dies without any
// cleanup. Everything before the cut is whole, the cut entry is skipped, and the next entry
// starts on a line of its own.
TEST(Dziennik, UrwanyWpisPoAwarii) {
    QTemporaryDir katalog;
    ASSERT_TRUE(katalog.isValid());
    const QString sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    const std::vector<WpisDziennika> przed = {
        wpis(1, RodzajOperacji::NadawanieKonfiguracji, QStringLiteral("pierwszy")),
        wpis(2, RodzajOperacji::OdczytKonfiguracji, QStringLiteral("drugi | z kreską\nlinia")),
        wpis(3, RodzajOperacji::NadawanieNazw, QStringLiteral("trzeci")),
    };
    const QByteArray urwany =
        WierszDziennika(wpis(4, RodzajOperacji::NadawanieDoTerminala, QStringLiteral("urwany")));
    const QByteArray polowa = urwany.left(urwany.size() / 2);

    const pid_t dziecko = fork();
    ASSERT_GE(dziecko, 0);
    if (dziecko == 0) {
        for (const WpisDziennika& w : przed)
            if (!DopiszDoDziennika(sciezka, w))
                _exit(1);
        const int plik = ::open(QFile::encodeName(sciezka).constData(), O_WRONLY | O_APPEND);
        if (plik < 0 || ::write(plik, polowa.constData(), size_t(polowa.size())) != polowa.size())
            _exit(1);
        _exit(0); // no close, no flush, no destructors
    }
    int stan = 0;
    ASSERT_EQ(waitpid(dziecko, &stan, 0), dziecko);
    ASSERT_TRUE(WIFEXITED(stan));
    ASSERT_EQ(WEXITSTATUS(stan), 0);

    const WpisDziennika po = wpis(5, RodzajOperacji::PorownanieZCentrala, QStringLiteral("po"));
    ASSERT_TRUE(DopiszDoDziennika(sciezka, po));

    const QList<WpisDziennika> odczytane = CzytajDziennik(sciezka);
    ASSERT_EQ(odczytane.size(), 4);
    EXPECT_TRUE(odczytane[0] == po);
    EXPECT_TRUE(odczytane[1] == przed[2]);
    EXPECT_TRUE(odczytane[2] == przed[1]);
    EXPECT_TRUE(odczytane[3] == przed[0]);
    // The cut entry stays where it was, on a line of its own.
    const QByteArray plik = czytajPlik(sciezka);
    EXPECT_TRUE(plik.endsWith(polowa + '\n' + WierszDziennika(po)));
}

// The last line of the journal still without its line end: a crash cut it, or one is being cut
// now. The reader leaves it out.
TEST(Dziennik, OstatniWierszBezKoncaLiniiPominiety) {
    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    const WpisDziennika pierwszy = wpis(1, RodzajOperacji::NadawanieNazw, QStringLiteral("OK"));
    ASSERT_TRUE(DopiszDoDziennika(sciezka, pierwszy));
    QByteArray bezKonca = WierszDziennika(wpis(2, RodzajOperacji::NadawanieNazw, QString()));
    bezKonca.chop(1);
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bezKonca);
    f.close();

    const QList<WpisDziennika> odczytane = CzytajDziennik(sciezka);
    ASSERT_EQ(odczytane.size(), 1);
    EXPECT_TRUE(odczytane.first() == pierwszy);
}

TEST(Dziennik, BrakDziennikaToBrakWpisow) {
    QTemporaryDir katalog;
    EXPECT_TRUE(CzytajDziennik(katalog.filePath(QStringLiteral("brak.txt"))).isEmpty());
}

TEST(Dziennik, WpisBezCzasuDostajeCzasDopisania) {
    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    WpisDziennika w = wpis(1, RodzajOperacji::NadawanieNazw, QStringLiteral("OK"));
    w.czas = QDateTime();
    const QDateTime przed = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(DopiszDoDziennika(sciezka, w));
    const QList<WpisDziennika> odczytane = CzytajDziennik(sciezka);
    ASSERT_EQ(odczytane.size(), 1);
    EXPECT_GE(odczytane.first().czas, przed);
    EXPECT_LE(odczytane.first().czas, QDateTime::currentDateTime());
}

// DopiszDoDziennika as an ordinary user: only such a user meets the folder's permissions.
std::optional<bool> dopiszJakoZwyklyUzytkownik(const QString& sciezka, const WpisDziennika& w) {
    return UdaneJakoNikt([&] { return DopiszDoDziennika(sciezka, w); });
}

TEST(Dziennik, NieDaSieZapisac) {
    const WpisDziennika w = wpis(1, RodzajOperacji::NadawanieKonfiguracji, QStringLiteral("OK"));
    const struct {
        const char* opis;
        bool folderWMiejscuPliku;
        bool plikIstnieje;
        mode_t uprawnieniaPliku;
        mode_t uprawnieniaFolderu;
    } przypadki[] = {
        {"folder w miejscu dziennika", true, false, 0, 0755},
        {"folder tylko do odczytu, brak dziennika", false, false, 0, 0555},
        {"dziennik tylko do odczytu", false, true, 0444, 0755},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        QTemporaryDir katalog;
        ASSERT_TRUE(katalog.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(katalog.path()).constData(), 0755), 0);
        const QString folder = katalog.filePath(QStringLiteral("dane"));
        const QString sciezka = folder + QStringLiteral("/dziennik.txt");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray folderL = QFile::encodeName(folder);
        const QByteArray sciezkaL = QFile::encodeName(sciezka);
        QByteArray przed;
        if (p.folderWMiejscuPliku) {
            ASSERT_TRUE(QDir().mkpath(sciezka));
        }
        if (p.plikIstnieje) {
            ASSERT_TRUE(DopiszDoDziennika(sciezka, w));
            przed = czytajPlik(sciezka);
            ASSERT_EQ(chmod(sciezkaL.constData(), p.uprawnieniaPliku), 0);
        }
        if (geteuid() == 0) {
            ASSERT_EQ(chown(folderL.constData(), Nikt, Nikt), 0);
            if (p.plikIstnieje) {
                ASSERT_EQ(chown(sciezkaL.constData(), Nikt, Nikt), 0);
            }
        }
        ASSERT_EQ(chmod(folderL.constData(), p.uprawnieniaFolderu), 0);
        const std::optional<bool> wynik = dopiszJakoZwyklyUzytkownik(sciezka, w);
        chmod(folderL.constData(), 0755); // so that the temporary folder can go

        ASSERT_TRUE(wynik.has_value());
        EXPECT_FALSE(*wynik);
        if (p.plikIstnieje) {
            EXPECT_EQ(czytajPlik(sciezka), przed);
        }
    }
}

} // namespace

namespace {

// A long journal written at once, oldest first: entry i ends at second i of the day and says so.
WpisDziennika wpisNumer(int i) {
    WpisDziennika w;
    w.czas = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i);
    w.numerCentrali = QStringLiteral("0127");
    w.rodzaj = RodzajOperacji::PorownanieZCentrala;
    w.wynik = QStringLiteral("Wpis %1 | zażółć").arg(i);
    w.czasTrwaniaMs = i;
    return w;
}

QByteArray dlugiDziennik(int ile) {
    QByteArray dane;
    for (int i = 0; i < ile; ++i)
        dane += WierszDziennika(wpisNumer(i));
    return dane;
}

bool dopiszBajty(const QString& sciezka, const QByteArray& dane) {
    QFile f(sciezka);
    return f.open(QIODevice::Append) && f.write(dane) == dane.size();
}

class CzytnikDziennikaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(katalog.isValid());
        sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    }
    QTemporaryDir katalog;
    QString sciezka;
};

// A page of the newest entries costs a block of the file, whatever its length; the pages that
// follow give every entry once, in order, down to the first; an entry appended later is read
// alone.
TEST_F(CzytnikDziennikaTest, CzytaOdKoncaStronamiIPotemTylkoDopisane) {
    constexpr int Ile = 20000;
    const QByteArray dane = dlugiDziennik(Ile);
    ASSERT_TRUE(dopiszBajty(sciezka, dane));
    ASSERT_GT(dane.size(), 1000 * 1000);

    CzytnikDziennika czytnik(sciezka);
    EXPECT_EQ(czytnik.przeczytaneBajty(), 0); // nothing before it is asked to
    czytnik.odNowa();
    const QList<WpisDziennika> pierwsza = czytnik.starsze(100);
    ASSERT_EQ(pierwsza.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(pierwsza[i] == wpisNumer(Ile - 1 - i)) << i;
    EXPECT_LE(czytnik.przeczytaneBajty(), 64 * 1024);
    EXPECT_EQ(czytnik.przeczytaneWiersze(), 100);
    EXPECT_FALSE(czytnik.wszystkie());

    int nastepny = Ile - 101;
    while (!czytnik.wszystkie()) {
        for (const WpisDziennika& w : czytnik.starsze(777)) {
            ASSERT_GE(nastepny, 0);
            ASSERT_TRUE(w == wpisNumer(nastepny)) << nastepny;
            --nastepny;
        }
    }
    EXPECT_EQ(nastepny, -1);
    EXPECT_EQ(czytnik.przeczytaneBajty(), dane.size()); // each byte once
    EXPECT_EQ(czytnik.przeczytaneWiersze(), Ile);

    const qint64 przed = czytnik.przeczytaneBajty();
    ASSERT_TRUE(DopiszDoDziennika(sciezka, wpisNumer(Ile)));
    const std::optional<QList<WpisDziennika>> nowe = czytnik.dopisane();
    ASSERT_TRUE(nowe.has_value());
    ASSERT_EQ(nowe->size(), 1);
    EXPECT_TRUE(nowe->first() == wpisNumer(Ile));
    EXPECT_EQ(czytnik.przeczytaneBajty() - przed, WierszDziennika(wpisNumer(Ile)).size() + 1);
    EXPECT_TRUE(czytnik.dopisane().value_or(QList<WpisDziennika>{wpisNumer(0)}).isEmpty());
}

// What the file holds at its ends and in between: a last line still being written is given only
// once it is whole, a crash's cut line and a line far too long to be an entry are skipped, and a
// journal replaced meanwhile makes the reader start again.
TEST_F(CzytnikDziennikaTest, UrwaneIZaDlugieWierszeOrazPodmienionyDziennik) {
    QByteArray dane = WierszDziennika(wpisNumer(0));
    dane += QByteArray(600 * 1024, 'x') + '\n'; // no line end for far longer than a block
    dane += WierszDziennika(wpisNumer(1));
    const QByteArray trzeci = WierszDziennika(wpisNumer(2));
    dane += trzeci.left(30); // being written
    ASSERT_TRUE(dopiszBajty(sciezka, dane));

    CzytnikDziennika czytnik(sciezka);
    czytnik.odNowa();
    QList<WpisDziennika> wpisy = czytnik.starsze(10);
    ASSERT_EQ(wpisy.size(), 2);
    EXPECT_TRUE(wpisy[0] == wpisNumer(1));
    EXPECT_TRUE(wpisy[1] == wpisNumer(0));
    EXPECT_TRUE(czytnik.wszystkie());

    // The line being written is finished: now it is an entry.
    ASSERT_TRUE(dopiszBajty(sciezka, trzeci.mid(30)));
    std::optional<QList<WpisDziennika>> nowe = czytnik.dopisane();
    ASSERT_TRUE(nowe.has_value());
    ASSERT_EQ(nowe->size(), 1);
    EXPECT_TRUE(nowe->first() == wpisNumer(2));

    // A crash cuts the next one; the one after starts on a line of its own.
    ASSERT_TRUE(dopiszBajty(sciezka, WierszDziennika(wpisNumer(3)).left(40)));
    nowe = czytnik.dopisane();
    ASSERT_TRUE(nowe.has_value());
    EXPECT_TRUE(nowe->isEmpty());
    ASSERT_TRUE(DopiszDoDziennika(sciezka, wpisNumer(4)));
    ASSERT_TRUE(DopiszDoDziennika(sciezka, wpisNumer(5)));
    nowe = czytnik.dopisane();
    ASSERT_TRUE(nowe.has_value());
    ASSERT_EQ(nowe->size(), 2);
    EXPECT_TRUE((*nowe)[0] == wpisNumer(5));
    EXPECT_TRUE((*nowe)[1] == wpisNumer(4));

    // Another journal in its place, longer than the one read: read again from its end.
    const QString inny = katalog.filePath(QStringLiteral("inny.txt"));
    ASSERT_TRUE(dopiszBajty(inny, dlugiDziennik(3) + QByteArray(700 * 1024, '\n')));
    ASSERT_TRUE(DopiszDoDziennika(inny, wpisNumer(7)));
    ASSERT_TRUE(QFile::remove(sciezka));
    ASSERT_TRUE(QFile::rename(inny, sciezka));
    EXPECT_FALSE(czytnik.dopisane().has_value());
    wpisy = czytnik.starsze(2);
    ASSERT_EQ(wpisy.size(), 2);
    EXPECT_TRUE(wpisy[0] == wpisNumer(7));
    EXPECT_TRUE(wpisy[1] == wpisNumer(2));

    // No journal at all.
    ASSERT_TRUE(QFile::remove(sciezka));
    EXPECT_FALSE(czytnik.dopisane().has_value());
    EXPECT_TRUE(czytnik.wszystkie());
    EXPECT_TRUE(czytnik.starsze(5).isEmpty());
    EXPECT_TRUE(czytnik.dopisane().value_or(QList<WpisDziennika>{wpisNumer(0)}).isEmpty());
}

} // namespace

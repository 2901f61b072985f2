// The journal window on a journal of years, measured: it is opened on a journal of 100,000
// entries, and opened again after one more entry was appended while it was closed. For each it
// prints the wall and processor time from the click to the window shown and painted, the memory
// the window added to the process (resident, against the same window opened once before on an
// empty journal, so that fonts and styles are not counted) and the rows it holds; then the
// verdict on the goals. Run by scripts/benchmark.sh, headless.
//   bench_dziennik [entries]   (default 100000)
#include "journal/Dziennik.h"
#include "journal/OknoDziennika.h"
#include "wspolne/CzasProcesora.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Goals.
constexpr double NajdluzejSekund = 1.0;
constexpr double NajwiecejPamieciMB = 5.0;

// The name column: as wide as the longest name.
constexpr int SzerokoscNazwy = 42;

// The resident memory now, not the peak: what the window holds once it is open.
double pamiecMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pola = statm.readAll().split(' ');
    return pola.size() > 1 ? pola[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

WpisDziennika wpis(int i) {
    WpisDziennika w;
    w.czas = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 600);
    w.numerCentrali = QStringLiteral("%1").arg(i % 40 + 100, 4, 10, QLatin1Char('0'));
    w.rodzaj = RodzajOperacji(i % 6);
    w.wynik = i % 6 == 0 ? QStringLiteral("Nadawanie zostało pomyślnie zakończone")
                         : QStringLiteral("Odczyt konfiguracji został zakończony");
    w.ramkiBezOdpowiedzi = i % 7 == 0 ? 1 : 0;
    w.czasTrwaniaMs = 5000 + i % 3000;
    if (i % 3 == 0)
        w.migawka = QStringLiteral("/home/instalator/.local/share/diz256/historia/%1/"
                                   "2020-01-01_08-00-00_nadawanie_%2.kwr")
                        .arg(w.numerCentrali)
                        .arg(i / 3 % 200 + 1);
    return w;
}

// Written a thousand entries at a time, so that making the journal leaves nothing behind.
bool zapiszDziennik(const QString& sciezka, int ile) {
    QFile plik(sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    for (int od = 0; od < ile; od += 1000) {
        QByteArray dane;
        for (int i = od; i < std::min(ile, od + 1000); ++i)
            dane += WierszDziennika(wpis(i));
        if (plik.write(dane) != dane.size())
            return false;
    }
    return true;
}

struct Wynik {
    double sciana = 0, procesor = 0, pamiec = 0;
};

// From the click to the window on the screen with its rows painted; otworz gives the window.
template <typename Otworz> Wynik zmierz(Otworz otworz) {
    malloc_trim(0);
    const double pamiec = pamiecMB();
    const double procesor = CzasProcesora();
    QElapsedTimer zegar;
    zegar.start();
    OknoDziennika* okno = otworz();
    okno->Lista->viewport()->repaint();
    QCoreApplication::processEvents();
    Wynik w;
    w.sciana = zegar.nsecsElapsed() / 1e9;
    w.procesor = CzasProcesora() - procesor;
    malloc_trim(0);
    w.pamiec = pamiecMB() - pamiec;
    return w;
}

void wypisz(const QString& co, const Wynik& w, int wierszy) {
    QTextStream(stdout) << QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(co, -SzerokoscNazwy)
                               .arg(w.sciana, 7, 'f', 3)
                               .arg(w.procesor, 7, 'f', 3)
                               .arg(w.sciana > 0 ? 100.0 * w.procesor / w.sciana : 0, 6, 'f', 1)
                               .arg(w.pamiec, 7, 'f', 1)
                               .arg(wierszy, 7)
                        << Qt::endl;
}

QString werdykt(bool spelniony) {
    return spelniony ? QStringLiteral("met") : QStringLiteral("MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QApplication aplikacja(argc, argv);
    const int ile = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir katalog;
    const QString sciezka = katalog.filePath(QStringLiteral("dziennik.txt"));
    if (!katalog.isValid() || !zapiszDziennik(sciezka, ile)) {
        QTextStream(stderr) << "cannot write the journal\n";
        return 1;
    }

    // Fonts, styles and the table's own machinery come with the first window of the kind: an
    // empty journal's window is opened and closed first, so that what is measured is the journal.
    {
        ZaleznosciOknaDziennika z;
        z.sciezkaDziennika = katalog.filePath(QStringLiteral("pusty.txt"));
        OknoDziennika rozgrzewka(z);
        rozgrzewka.show();
        QCoreApplication::processEvents();
        rozgrzewka.close();
    }
    QCoreApplication::processEvents();

    QTextStream(stdout) << QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(QStringLiteral("window"), -SzerokoscNazwy)
                               .arg(QStringLiteral("wall s"), 7)
                               .arg(QStringLiteral("cpu s"), 7)
                               .arg(QStringLiteral("cpu %"), 6)
                               .arg(QStringLiteral("+MB"), 7)
                               .arg(QStringLiteral("rows"), 7)
                        << Qt::endl;
    ZaleznosciOknaDziennika z;
    z.sciezkaDziennika = sciezka;
    std::unique_ptr<OknoDziennika> okno;
    const Wynik pierwsze = zmierz([&] {
        okno = std::make_unique<OknoDziennika>(z);
        okno->show();
        return okno.get();
    });
    wypisz(QStringLiteral("journal window opening at %1 entries")
               .arg(QLocale(QLocale::English).toString(ile)),
           pierwsze, okno->Lista->rowCount());

    // Closed, one more transfer journalled, opened again.
    okno->close();
    QCoreApplication::processEvents();
    DopiszDoDziennika(sciezka, wpis(ile));
    const Wynik ponowne = zmierz([&] {
        okno->show();
        return okno.get();
    });
    wypisz(QStringLiteral("journal window reopened, one entry more"), ponowne,
           okno->Lista->rowCount());

    const double najdluzej = std::max(pierwsze.sciana, ponowne.sciana);
    const double najwiecej = std::max(pierwsze.pamiec, pierwsze.pamiec + ponowne.pamiec);
    QTextStream(stdout) << QStringLiteral("journal window open within %1 s: %2 (worst %3 s)\n")
                               .arg(NajdluzejSekund, 0, 'f', 0)
                               .arg(werdykt(najdluzej < NajdluzejSekund))
                               .arg(najdluzej, 0, 'f', 3)
                        << QStringLiteral(
                               "journal window under %1 MB beyond the empty one's: %2 (%3 MB)")
                               .arg(NajwiecejPamieciMB, 0, 'f', 0)
                               .arg(werdykt(najwiecej < NajwiecejPamieciMB))
                               .arg(najwiecej, 0, 'f', 1)
                        << Qt::endl;
    return 0;
}

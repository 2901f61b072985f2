// The register of sites measured as a team uses it. On a PostgreSQL 15 server of its own (a
// private socket, and 127.0.0.1 behind a relay that holds every packet 15 ms each way: a 30 ms
// round trip, a server across a VPN) with 10,000 sites: a search as it is typed ("p", "po", ...)
// and a site's card (the site, its centrals, the first central's versions and journal), each in
// wall time and in round trips, at 0 and at 30 ms. Then 100,000 sites, on the server's socket and
// in an SQLite file: the slowest search of a set (words of one to six letters, two words, none).
// Then the bytes a version takes in each database (a real settings file and names file, each
// version a little different). Each row with its goal and verdict. Run by scripts/benchmark.sh.
//   bench_rejestr
#include "model/Model.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "sites/KolejkaRejestru.h"
#include "sites/Rejestr.h"
#include "wspolne/SerwerPostgres.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The goals, in milliseconds, that wiersz checks: the slowest search and the slowest card through
// the 30 ms relay, and the slowest search at 100,000 sites on either database.
constexpr double CelSzukaniaOpoznienieMs = 100;
constexpr double CelKartyOpoznienieMs = 150;
constexpr double CelSzukania100kMs = 50;

// A TCP relay on 127.0.0.1 in front of a port: every chunk goes on after opoznienieMs, in order,
// each way; it counts the client's bursts (a request after an answer: one round trip).
class Przekaznik {
public:
    // Binds the listener to loopback with port left at zero, so the kernel picks a free port, and
    // getsockname reads back which one. The accept thread starts at once, so clients may connect
    // as soon as port() is known.
    Przekaznik(int portCelu, int opoznienieMs) : cel_(portCelu), opoznienie_(opoznienieMs) {
        nasluch_ = socket(AF_INET, SOCK_STREAM, 0);
        int tak = 1;
        setsockopt(nasluch_, SOL_SOCKET, SO_REUSEADDR, &tak, sizeof tak);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(nasluch_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t d = sizeof a;
        getsockname(nasluch_, reinterpret_cast<sockaddr*>(&a), &d);
        port_ = ntohs(a.sin_port);
        listen(nasluch_, 8);
        watki_.emplace_back([this] { przyjmuj(); });
    }
    // Sets koniec_ before closing the listener, so the accept call that then fails in przyjmuj
    // returns instead of looping. Shutting down every relayed socket makes each blocked read end,
    // each reader marks its direction ended, and each writer then returns. Sockets are closed only
    // after every thread is joined, so no thread uses a descriptor that has already been closed.
    ~Przekaznik() {
        koniec_ = true;
        shutdown(nasluch_, SHUT_RDWR);
        close(nasluch_);
        {
            std::lock_guard<std::mutex> b(mutex_);
            for (int g : gniazda_)
                shutdown(g, SHUT_RDWR);
        }
        for (std::thread& t : watki_)
            t.join();
        for (int g : gniazda_)
            close(g);
    }
    // The port a client connects to instead of the target's.
    int port() const { return port_; }
    // Client bursts counted over all connections since construction; callers take differences
    // between two readings.
    long long rundy() const { return rundy_; }

private:
    // One direction of one connection: its reader appends chunks stamped with the time they are
    // due, and its writer takes them from the front. koniec is set when the reading side has
    // closed.
    struct Kierunek {
        std::mutex mutex;
        std::condition_variable jest;
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<char>>> kolejka;
        bool koniec = false;
    };

    // For each client, opens a matching connection to the target on loopback and starts four
    // threads, a reader and a writer for each direction. Each Kierunek is held by shared_ptr and
    // captured by value, so it lives as long as both of its threads.
    void przyjmuj() {
        for (;;) {
            const int klient = accept(nasluch_, nullptr, nullptr);
            // The destructor closing the listener makes accept fail or koniec_ true; either ends
            // the thread.
            if (klient < 0 || koniec_)
                return;
            const int serwer = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(cel_));
            // If the target refuses, only this client is dropped and the relay keeps accepting.
            if (connect(serwer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(klient);
                close(serwer);
                continue;
            }
            int tak = 1;
            // TCP_NODELAY on both sides keeps Nagle's algorithm from holding small requests and
            // answers, which would add waits beyond the set delay.
            setsockopt(klient, IPPROTO_TCP, TCP_NODELAY, &tak, sizeof tak);
            setsockopt(serwer, IPPROTO_TCP, TCP_NODELAY, &tak, sizeof tak);
            {
                // Recorded so the destructor can shut these sockets down and close them.
                std::lock_guard<std::mutex> b(mutex_);
                gniazda_.push_back(klient);
                gniazda_.push_back(serwer);
            }
            auto doSerwera = std::make_shared<Kierunek>(), doKlienta = std::make_shared<Kierunek>();
            // mutex_ is held while the four threads are added to watki_.
            std::lock_guard<std::mutex> b(mutex_);
            watki_.emplace_back([=] { czytaj(klient, *doSerwera, true); });
            watki_.emplace_back([=] { pisz(serwer, *doSerwera); });
            watki_.emplace_back([=] { czytaj(serwer, *doKlienta, false); });
            watki_.emplace_back([=] { pisz(klient, *doKlienta); });
        }
    }

    // Reads up to 64 KiB at a time and queues each chunk due opoznienie_ after it arrived. Every
    // chunk in a direction gets the same delay and is appended in arrival order, so due times
    // never decrease and the writer keeps the stream's order.
    void czytaj(int z, Kierunek& k, bool odKlienta) {
        std::vector<char> bufor(65536);
        // Starts at the clock's epoch, so the client's first chunk always counts as a round trip.
        auto ostatni = std::chrono::steady_clock::time_point();
        for (;;) {
            const ssize_t n = read(z, bufor.data(), bufor.size());
            // Zero is the peer closing and negative is an error or a shutdown from the destructor;
            // either ends this direction.
            if (n <= 0)
                break;
            // A request split over chunks that arrive within the delay counts once. At 15 ms each
            // way an answer takes at least 30 ms to return, so the client's next request comes
            // more than 15 ms after its last chunk and counts as a new round trip.
            const auto teraz = std::chrono::steady_clock::now();
            // A burst of the client's after a pause is a new round trip.
            if (odKlienta && teraz - ostatni > std::chrono::milliseconds(opoznienie_))
                ++rundy_;
            if (odKlienta)
                ostatni = teraz;
            std::lock_guard<std::mutex> b(k.mutex);
            k.kolejka.emplace_back(teraz + std::chrono::milliseconds(opoznienie_),
                                   std::vector<char>(bufor.begin(), bufor.begin() + n));
            k.jest.notify_one();
        }
        std::lock_guard<std::mutex> b(k.mutex);
        k.koniec = true;
        k.jest.notify_one();
    }

    // Sends each chunk at its due time. It returns only once the queue is empty after koniec, so
    // chunks read before the close still go out before SHUT_WR passes the half-close on.
    void pisz(int do_, Kierunek& k) {
        for (;;) {
            std::unique_lock<std::mutex> b(k.mutex);
            k.jest.wait(b, [&k] { return k.koniec || !k.kolejka.empty(); });
            if (k.kolejka.empty()) {
                shutdown(do_, SHUT_WR);
                return;
            }
            auto [kiedy, dane] = std::move(k.kolejka.front());
            k.kolejka.pop_front();
            // Unlocked before sleeping, so the reader can keep queueing during the wait.
            b.unlock();
            std::this_thread::sleep_until(kiedy);
            size_t wyslane = 0;
            while (wyslane < dane.size()) {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than a
                // SIGPIPE that would end the benchmark.
                const ssize_t n = send(do_, dane.data() + wyslane, dane.size() - wyslane, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                wyslane += size_t(n);
            }
        }
    }

    int cel_, opoznienie_, nasluch_ = -1, port_ = 0;
    // Written by the destructor and read by the accept thread, hence atomic.
    std::atomic<bool> koniec_{false};
    // Incremented by client readers on many threads and read from main.
    std::atomic<long long> rundy_{0};
    // Guards gniazda_ and the appends to watki_.
    std::mutex mutex_;
    std::vector<int> gniazda_;
    std::vector<std::thread> watki_;
};

// Elapsed time in milliseconds, keeping fractions below a millisecond.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// With mniej the value must be strictly below the goal: 120.0 ms against a goal of 100 prints
// MISSED, and 99.9 prints met.
void wiersz(const char* co, double wartosc, const char* jednostka, double cel, bool mniej = true) {
    const bool spelniony = mniej ? wartosc < cel : wartosc > cel;
    std::printf("%-58s %9.1f %-3s goal %s %.0f %s: %s\n", co, wartosc, jednostka, mniej ? "<" : ">",
                cel, jednostka, spelniony ? "met" : "MISSED");
}

// Sites filled by the server itself: codes, names and addresses in five towns, one central
// each, the search text folded as the program folds it.
bool wypelnijPg(SerwerPostgres& s, const QString& baza, int od, int ile) {
    // Generates the site numbers od to od+ile-1 on the server with generate_series; a call with
    // 10001 and 90000 fills 10001 to 100000. Centrals are chosen by id in that same range, and
    // their number is id modulo 10000 padded to four digits, so ids 421 and 10421 both get 0421.
    // ANALYZE updates the planner's statistics after the bulk insert.
    return s.wykonajSql(
        QStringLiteral(
            "INSERT INTO obiekty (kod, kod_maly, nazwa, adres, telefon, osoba, uwagi, utworzono, "
            "utworzyl, zmieniono, zmienil, szukaj) SELECT 'OB-' || lpad(i::text, 6, '0'), "
            "'ob-' || lpad(i::text, 6, '0'), 'Sklep ' || i, (ARRAY['Łódź', 'Kraków', 'Gdańsk', "
            "'Poznań', 'Warszawa'])[1 + i % 5] || ', ul. Długa ' || (i % 200), '600 ' || i, "
            "'Jan Kowalski', 'klucz u sąsiada', '2026-01-01T00:00:00Z', 'jan', "
            "'2026-01-01T00:00:00Z', 'jan', 'ob-' || lpad(i::text, 6, '0') || ' sklep ' || i || "
            "' ' || (ARRAY['lodz', 'krakow', 'gdansk', 'poznan', 'warszawa'])[1 + i % 5] || "
            "', ul. dluga ' || (i % 200) || ' klucz u sasiada 600 ' || i || ' jan kowalski ' || "
            "lpad((i % 10000)::text, 4, '0') FROM generate_series(%1, %2) i; "
            "INSERT INTO centrale (obiekt_id, numer, polaczenie, zmieniono, zmienil) SELECT id, "
            "lpad((id % 10000)::text, 4, '0'), 'tcp://10.0.0.' || (id % 250) || ':4001', "
            "'2026-01-01T00:00:00Z', 'jan' FROM obiekty WHERE id BETWEEN %1 AND %2; "
            "ANALYZE")
            .arg(od)
            .arg(od + ile - 1),
        baza);
}

// The searches as typed, and a few more: the slowest of them, warm.
double najwolniejszeSzukanie(Rejestr& r, double* srednio = nullptr) {
    // One word typed letter by letter, two words, a site code, a central number and an empty
    // search: ten texts.
    const QStringList teksty = {QStringLiteral("p"),       QStringLiteral("po"),
                                QStringLiteral("poz"),     QStringLiteral("pozn"),
                                QStringLiteral("pozna"),   QStringLiteral("poznan"),
                                QStringLiteral("poznan 12"), QStringLiteral("ob-00421"),
                                QStringLiteral("0421"),    QString()};
    double najdluzej = 0, razem = 0;
    // The first pass prepares statements and warms caches; only the second is timed. Each call
    // therefore runs 20 searches, 10 of them timed.
    for (int przebieg = 0; przebieg < 2; ++przebieg)
        for (const QString& t : teksty) {
            QElapsedTimer z;
            z.start();
            const auto w = r.szukaj(t);
            const double m = ms(z);
            if (!w) {
                std::fprintf(stderr, "search failed: %s\n", qPrintable(r.blad().tekst));
                // 1e9 marks a failure and shows as a missed goal.
                return 1e9;
            }
            if (przebieg == 1 && qEnvironmentVariableIsSet("DIZ_BENCH_SZCZEGOLY"))
                std::fprintf(stderr, "  \"%s\": %.1f ms\n", qPrintable(t), m);
            if (przebieg == 1) {
                najdluzej = std::max(najdluzej, m);
                razem += m;
            }
        }
    if (srednio)
        *srednio = razem / double(teksty.size());
    return najdluzej;
}

// The card of a site: the site with its centrals, then the first central's history.
double karta(Rejestr& r, qint64 obiektId) {
    // Times the card and the first central's history together; no card, no central or no history
    // gives 1e9.
    QElapsedTimer z;
    z.start();
    const auto k = r.karta(obiektId);
    if (!k || k->centrale.isEmpty())
        return 1e9;
    if (!r.historiaCentrali(k->centrale[0].id))
        return 1e9;
    return ms(z);
}

// Loads the factory settings file and changes one general parameter (i modulo 200) and one zone's
// line definition (zone 1 to 250), so consecutive versions differ a little.
QByteArray plikUstawien(int i) {
    Konfiguracja k;
    WczytajUstawieniaZPliku(k, QStringLiteral(DIZ_KATALOG_TESTOW "/../konfiguracja/KonFabr.txt"));
    k.ParametryOgolne[1] = quint8(i % 200);
    k.Strefy[1 + i % 250].DefinicjaLinii = quint8(i);
    return ZawartoscPlikuUstawien(k, StopkaTeraz(QString()));
}

// Loads the names file and renames one zone, chosen by i among zones 1 to 250.
QByteArray plikNazw(int i) {
    Konfiguracja k;
    WczytajNazwyZPliku(k, QStringLiteral(DIZ_KATALOG_TESTOW "/../konfiguracja/diz-256.naz"));
    k.NazwyStref[1 + i % 250].NazwaStrefy = QStringLiteral("Strefa %1").arg(i);
    return ZawartoscPlikuNazw(k);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplikacja(argc, argv);
    // With no server available it prints a note and exits with 0, so a calling script can go on.
    if (!SerwerPostgres::dostepny()) {
        std::printf("register: no PostgreSQL server to start (postgresql-15): rows left out\n");
        return 0;
    }
    OpcjeSerwera o;
    // TCP is turned on so the relay has a port to connect to; direct connections use the socket
    // directory as host.
    o.tcp = true;
    SerwerPostgres serwer(o);
    if (!serwer.uruchomiony()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(serwer.blad()));
        return 1;
    }
    serwer.utworzBaze(QStringLiteral("obiekty"), QString());
    UstawieniaRejestru gniazdo;
    gniazdo.rodzaj = RodzajBazy::PostgreSQL;
    gniazdo.host = serwer.katalogGniazda();
    gniazdo.port = serwer.port();
    gniazdo.baza = QStringLiteral("obiekty");
    gniazdo.uzytkownik = QStringLiteral("postgres");
    {
        // A first connection, opened and dropped; its failure stops the run before any row is
        // written.
        Rejestr r;
        if (!r.polacz(gniazdo)) {
            std::fprintf(stderr, "%s\n", qPrintable(r.blad().tekst));
            return 1;
        }
    }
    if (!wypelnijPg(serwer, QStringLiteral("obiekty"), 1, 10000)) {
        std::fprintf(stderr, "%s\n", qPrintable(serwer.bladSql()));
        return 1;
    }
    // The card's central with a history of a few dozen versions and journal entries.
    {
        Rejestr r;
        r.polacz(gniazdo);
        // Gives the first central of site 421 thirty queued items, an hour apart going back, each
        // with a version and a journal event, so the card reads a real history.
        const auto c = r.centraleObiektu(421);
        for (int i = 0; i < 30 && c && !c->isEmpty(); ++i) {
            PozycjaKolejki p;
            p.klucz = QStringLiteral("bench-%1").arg(i);
            p.centralaId = c->at(0).id;
            p.rejestr = r.identyfikator();
            p.numerCentrali = c->at(0).numer;
            p.wersja.zrodlo = ZrodloWersji::Nadawanie;
            p.wersja.czas = QDateTime::currentDateTimeUtc().addSecs(-i * 3600);
            p.wersja.ustawienia = plikUstawien(i);
            p.wersja.nazwy = plikNazw(i);
            p.zdarzenie.czas = p.wersja.czas;
            p.zdarzenie.operacja = QStringLiteral("Nadawanie konfiguracji");
            p.zdarzenie.wynik = QStringLiteral("Nadawanie zostało pomyślnie zakończone");
            p.kluczZdarzenia = p.klucz;
            r.zapiszPozycje(p);
        }
    }
    std::printf("register: PostgreSQL 15 of its own, 10,000 sites; the relay holds each packet "
                "15 ms each way\n");
    // Zero runs straight to the socket; 15 goes through a relay delaying each way, a 30 ms round
    // trip.
    for (const int opoznienie : {0, 15}) {
        std::unique_ptr<Przekaznik> przekaznik;
        UstawieniaRejestru u = gniazdo;
        // Through the relay the client uses loopback TCP with SSL off.
        if (opoznienie > 0) {
            przekaznik = std::make_unique<Przekaznik>(serwer.port(), opoznienie);
            u.host = QStringLiteral("127.0.0.1");
            u.port = przekaznik->port();
            u.trybSsl = QStringLiteral("disable");
        }
        Rejestr r;
        if (!r.polacz(u)) {
            std::fprintf(stderr, "%s\n", qPrintable(r.blad().tekst));
            return 1;
        }
        // Warm: every statement prepared once, as after the first keystroke of a session.
        najwolniejszeSzukanie(r);
        karta(r, 421);
        const long long rundyPrzed = przekaznik ? przekaznik->rundy() : 0;
        double srednio = 0;
        const double szukanie = najwolniejszeSzukanie(r, &srednio);
        // The measured call runs 20 searches, both passes, so the relay's count is divided by 20.
        const long long rundySzukania = przekaznik ? (przekaznik->rundy() - rundyPrzed) / 20 : 0;
        const long long przedKarta = przekaznik ? przekaznik->rundy() : 0;
        double kartaMs = 0;
        // Five cards, keeping the slowest; the round trips are averaged over the five.
        for (int i = 0; i < 5; ++i)
            kartaMs = std::max(kartaMs, karta(r, 421));
        const long long rundyKarty = przekaznik ? (przekaznik->rundy() - przedKarta) / 5 : 0;
        const QString rtt = QStringLiteral("%1 ms round trip").arg(2 * opoznienie);
        char opis[128];
        std::snprintf(opis, sizeof opis, "search as typed, slowest, %s", qPrintable(rtt));
        // Only the delayed run has goals; without the relay the times are printed without a
        // verdict.
        if (opoznienie > 0) {
            wiersz(opis, szukanie, "ms", CelSzukaniaOpoznienieMs);
            std::printf("  (average %.1f ms, %lld round trips a search)\n", srednio, rundySzukania);
        } else {
            std::printf("%-58s %9.1f ms (average %.1f ms)\n", opis, szukanie, srednio);
        }
        std::snprintf(opis, sizeof opis, "site's card with its central's history, %s", qPrintable(rtt));
        if (opoznienie > 0) {
            wiersz(opis, kartaMs, "ms", CelKartyOpoznienieMs);
            std::printf("  (%lld round trips a card)\n", rundyKarty);
        } else {
            std::printf("%-58s %9.1f ms\n", opis, kartaMs);
        }
    }

    // 100,000 sites on the server's socket.
    if (!wypelnijPg(serwer, QStringLiteral("obiekty"), 10001, 90000)) {
        std::fprintf(stderr, "%s\n", qPrintable(serwer.bladSql()));
        return 1;
    }
    {
        Rejestr r;
        // The socket connection to the same database, now holding 100,000 sites.
        r.polacz(gniazdo);
        najwolniejszeSzukanie(r);
        double srednio = 0;
        wiersz("search at 100,000 sites, slowest, PostgreSQL (socket)", najwolniejszeSzukanie(r, &srednio),
               "ms", CelSzukania100kMs);
        std::printf("  (average %.1f ms)\n", srednio);
    }
    // 100,000 sites in an SQLite file, written as the program writes them.
    QTemporaryDir katalog;
    // Only the file path is set, so this Rejestr connects to an SQLite file in the temporary
    // directory.
    UstawieniaRejestru plik;
    plik.plik = katalog.filePath(QStringLiteral("obiekty.sqlite"));
    {
        Rejestr r;
        r.polacz(plik);
        // A separate named connection does the bulk fill in one transaction with one prepared
        // statement; the Rejestr connection opened first is still open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wypelnij"));
        db.setDatabaseName(plik.plik);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO obiekty (kod, kod_maly, nazwa, adres, telefon, osoba, "
                                 "uwagi, utworzono, utworzyl, zmieniono, zmienil, szukaj) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, '2026-01-01T00:00:00Z', 'jan', "
                                 "'2026-01-01T00:00:00Z', 'jan', ?)"));
        const QStringList miasta = {QStringLiteral("Łódź"), QStringLiteral("Kraków"),
                                    QStringLiteral("Gdańsk"), QStringLiteral("Poznań"),
                                    QStringLiteral("Warszawa")};
        for (int i = 1; i <= 100000; ++i) {
            const QString kod = QStringLiteral("OB-%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString adres = QStringLiteral("%1, ul. Długa %2").arg(miasta[i % 5]).arg(i % 200);
            const QString numer = QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
            const QStringList pola{kod, kod.toLower(), QStringLiteral("Sklep %1").arg(i), adres,
                                   QStringLiteral("600 %1").arg(i), QStringLiteral("Jan Kowalski"),
                                   QStringLiteral("klucz u sąsiada")};
            // Values 0 to 6 bind the seven text columns in order; value 7 is the search text.
            for (int p = 0; p < pola.size(); ++p)
                q.bindValue(p, pola[p]);
            // The seven fields and the central number, joined by newlines and folded by ZwinTekst.
            q.bindValue(7, ZwinTekst((pola + QStringList{numer}).join(QLatin1Char('\n'))));
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        q.exec(QStringLiteral("ANALYZE"));
        // The query is finished and the connection closed, and both leave scope before
        // removeDatabase, which expects the named connection no longer in use.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wypelnij"));
    {
        Rejestr r;
        r.polacz(plik);
        najwolniejszeSzukanie(r);
        double srednio = 0;
        wiersz("search at 100,000 sites, slowest, SQLite file", najwolniejszeSzukanie(r, &srednio), "ms",
               CelSzukania100kMs);
        std::printf("  (average %.1f ms)\n", srednio);
    }

    // What a version takes: 300 of them, each a little different, as a transfer stores them.
    for (const bool pg : {true, false}) {
        Rejestr r;
        r.polacz(pg ? gniazdo : plik);
        // On the server sites 421, 10421 and others share number 0421 and the first is taken; the
        // SQLite file has no centrals, so one is added to site 421 and its id is read from nowa
        // after the call.
        auto c = r.centraleONumerze(QStringLiteral("0421"));
        qint64 centrala = c && !c->isEmpty() ? c->at(0).id : 0;
        if (!centrala) {
            Centrala nowa;
            nowa.obiektId = 421;
            nowa.numer = QStringLiteral("0421");
            r.dodajCentrale(nowa, QStringLiteral("jan"), QDateTime::currentDateTimeUtc());
            centrala = nowa.id;
        }
        // On the server, pg_total_relation_size counts the table with its indexes and TOAST data.
        // In SQLite a truncating WAL checkpoint first moves pages into the main file, so the
        // file's size includes them.
        auto rozmiar = [&]() -> double {
            if (pg)
                return r.wartosc(QStringLiteral("SELECT pg_total_relation_size('wersje')"),
                                 QStringLiteral("rozmiar"))
                    .value_or(QVariant(0))
                    .toDouble();
            r.wykonajTekst(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("rozmiar"));
            return double(QFileInfo(plik.plik).size());
        };
        const double przed = rozmiar();
        qint64 pliki = 0;
        for (int i = 0; i < 300; ++i) {
            Wersja w;
            w.centralaId = centrala;
            w.zrodlo = ZrodloWersji::Odczyt;
            w.autor = QStringLiteral("jan");
            w.czas = QDateTime::currentDateTimeUtc().addSecs(i);
            w.ustawienia = plikUstawien(1000 + i);
            w.nazwy = plikNazw(1000 + i);
            // The raw size of both files, printed beside the stored size for comparison.
            pliki += w.ustawienia.size() + w.nazwy.size();
            r.dodajWersje(w);
        }
        // VACUUM ANALYZE runs on the server before the second size is read.
        if (pg)
            r.wykonajTekst(QStringLiteral("VACUUM ANALYZE wersje"), QStringLiteral("rozmiar"));
        // The growth averaged per version: a growth of 3,072,000 bytes gives 10,240 bytes, printed
        // as 10.0 KB.
        const double naWersje = (rozmiar() - przed) / 300.0;
        std::printf("%-58s %9.1f KB a version (its files: %.1f KB)\n",
                    pg ? "version stored, PostgreSQL" : "version stored, SQLite file",
                    naWersje / 1024.0, double(pliki) / 300.0 / 1024.0);
    }
    return 0;
}

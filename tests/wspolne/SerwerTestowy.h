#pragma once
// Network far ends for the network link's tests, on 127.0.0.1: a TCP server on a thread of its
// own that serves one client at a time with a given routine (a client that comes while one is
// served is told "Port already in use" and closed, as ser2net does), and ser2net itself in front
// of a pseudo-terminal.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A port of 127.0.0.1 nobody listens on now.
inline quint16 WolnyPort() {
    const int g = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t d = sizeof a;
    ::bind(g, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(g, reinterpret_cast<sockaddr*>(&a), &d);
    ::close(g);
    return ntohs(a.sin_port);
}

// Whether a socket listens on the port of 127.0.0.1 (or of every address), as the kernel lists
// it: the server's own readiness, seen without a connection that would take a client's place.
inline bool Nasluchuje(quint16 port) {
    const QByteArray koncowka = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* lista : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile plik(QString::fromLatin1(lista));
        if (!plik.open(QIODevice::ReadOnly))
            continue;
        plik.readLine(); // the heading
        for (QByteArray wiersz = plik.readLine(); !wiersz.isEmpty(); wiersz = plik.readLine()) {
            const QList<QByteArray> pola = wiersz.simplified().split(' ');
            // sl local_address rem_address st ...; 0A: listening.
            if (pola.size() > 3 && pola[1].endsWith(koncowka) && pola[3] == "0A")
                return true;
        }
    }
    return false;
}

// A far end that never answers a connection: a listening socket whose queue of connections is
// full (one connection made and never accepted), so that the system drops every further SYN and
// a connect() waits for as long as it is let.
class CzarnaDziura {
public:
    CzarnaDziura() {
        gniazdo_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t d = sizeof a;
        ::bind(gniazdo_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(gniazdo_, 0);
        ::getsockname(gniazdo_, reinterpret_cast<sockaddr*>(&a), &d);
        port_ = ntohs(a.sin_port);
        // The queue of a backlog of 0 holds one: filled by a connection of its own, which the
        // handshake completes without an accept().
        wypelniacz_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(wypelniacz_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~CzarnaDziura() {
        ::close(wypelniacz_);
        ::close(gniazdo_);
    }
    // Whether a further connection really hangs (a connect() still in progress after a while).
    bool dziala(int ms = 100) const {
        const int g = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        const bool wisi = ::connect(g, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
                          errno == EINPROGRESS && [&] {
                              pollfd p{g, POLLOUT, 0};
                              return ::poll(&p, 1, ms) == 0;
                          }();
        ::close(g);
        return wisi;
    }
    QString adres(const char* schemat = "tcp") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(schemat)).arg(port_);
    }

private:
    int gniazdo_ = -1, wypelniacz_ = -1;
    quint16 port_ = 0;
};

class SerwerTestowy {
public:
    // The routine serves one connected client until it returns or koniec is set; it closes
    // nothing (the server closes the client after it).
    using Obsluga = std::function<void(int klient, const std::atomic<bool>& koniec)>;

    explicit SerwerTestowy(Obsluga obsluga) : obsluga_(std::move(obsluga)) {
        gniazdo_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int tak = 1;
        setsockopt(gniazdo_, SOL_SOCKET, SO_REUSEADDR, &tak, sizeof tak);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t d = sizeof a;
        ::bind(gniazdo_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(gniazdo_, 8);
        ::getsockname(gniazdo_, reinterpret_cast<sockaddr*>(&a), &d);
        port_ = ntohs(a.sin_port);
        watek_ = std::thread([this] { petla(); });
    }
    ~SerwerTestowy() {
        koniec_ = true;
        watek_.join();
        ::close(gniazdo_);
    }
    quint16 port() const { return port_; }
    QString adres(const char* schemat = "tcp", const QString& reszta = QString()) const {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(QLatin1String(schemat))
            .arg(port_)
            .arg(reszta);
    }
    std::atomic<int> klientow{0};     // clients served
    std::atomic<int> odprawionych{0}; // clients told the port is in use

private:
    void petla() {
        int klient = -1;
        std::thread obsluga;
        std::atomic<bool> skonczona{true};
        while (!koniec_) {
            pollfd p{gniazdo_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                if (klient >= 0 && skonczona) {
                    obsluga.join();
                    ::close(klient);
                    klient = -1;
                }
                continue;
            }
            const int nowy = ::accept4(gniazdo_, nullptr, nullptr, SOCK_CLOEXEC);
            if (nowy < 0)
                continue;
            if (klient >= 0 && skonczona) {
                obsluga.join();
                ::close(klient);
                klient = -1;
            }
            if (klient >= 0) {
                const char zajety[] = "Port already in use\r\n";
                ::send(nowy, zajety, sizeof zajety - 1, MSG_NOSIGNAL);
                ::close(nowy);
                ++odprawionych;
                continue;
            }
            klient = nowy;
            ++klientow;
            skonczona = false;
            obsluga = std::thread([this, klient, &skonczona] {
                obsluga_(klient, koniec_);
                skonczona = true;
            });
        }
        if (klient >= 0) {
            obsluga.join();
            ::close(klient);
        }
    }

    Obsluga obsluga_;
    int gniazdo_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> koniec_{false};
    std::thread watek_;
};

// Reads what there is within the time (ms); false when the peer has closed.
inline bool CzytajZ(int g, QByteArray& dane, int ms) {
    pollfd p{g, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return true;
    char bufor[4096];
    const ssize_t n = ::recv(g, bufor, sizeof bufor, MSG_DONTWAIT);
    if (n == 0)
        return false;
    if (n > 0)
        dane += QByteArray(bufor, int(n));
    return true;
}

// ser2net 4 in the foreground in front of a device, on 127.0.0.1 and a free port, with a
// configuration of its own in a temporary folder; killed when the object goes.
class Ser2net {
public:
    static QString program() {
        return QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    }
    // telnet: the accepter speaks telnet with RFC 2217; else raw TCP.
    ::testing::AssertionResult uruchom(const QString& urzadzenie, bool telnet) {
        port_ = WolnyPort();
        return uruchomZ(QStringLiteral("connection: &linia\n"
                                       "    accepter: %1tcp,127.0.0.1,%2\n"
                                       "    connector: serialdev,%3,2400e81,local\n"
                                       "    options:\n"
                                       "      max-connections: 1\n")
                            .arg(telnet ? QStringLiteral("telnet(rfc2217),") : QString())
                            .arg(port_)
                            .arg(urzadzenie),
                        port_);
    }
    // A configuration as given; ready once its socket listens on sluchany. On a failure the
    // result carries what ser2net said.
    ::testing::AssertionResult uruchomZ(const QString& konfiguracja, quint16 sluchany) {
        // Generous: a loaded machine (a sanitizer build, other tests beside it) starts it slowly.
        constexpr int LimitStartuMs = 60000;
        const QString konf = katalog_.filePath(QStringLiteral("ser2net.yaml"));
        QFile plik(konf);
        if (!plik.open(QIODevice::WriteOnly))
            return ::testing::AssertionFailure() << "cannot write " << konf.toStdString();
        plik.write(konfiguracja.toUtf8());
        plik.close();
        proces_.setProcessChannelMode(QProcess::MergedChannels);
        proces_.start(program(),
                      {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), konf,
                       QStringLiteral("-P"), katalog_.filePath(QStringLiteral("ser2net.pid"))});
        if (!proces_.waitForStarted(LimitStartuMs))
            return ::testing::AssertionFailure()
                   << "ser2net did not start: " << proces_.errorString().toStdString();
        // Ready when its socket listens; a connection to see it would hold its one client slot.
        const auto koniec =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitStartuMs);
        for (;;) {
            if (Nasluchuje(sluchany))
                return ::testing::AssertionSuccess();
            if (proces_.state() != QProcess::Running)
                return ::testing::AssertionFailure()
                       << "ser2net ended before it listened on port " << sluchany << ":\n"
                       << dziennik().toStdString();
            if (std::chrono::steady_clock::now() >= koniec)
                return ::testing::AssertionFailure()
                       << "ser2net did not listen on port " << sluchany << " within "
                       << LimitStartuMs / 1000 << " s:\n"
                       << dziennik().toStdString();
            // Between two looks, the wait watches for its end.
            proces_.waitForFinished(10);
        }
    }
    ~Ser2net() {
        if (proces_.state() != QProcess::NotRunning) {
            proces_.kill();
            proces_.waitForFinished(5000);
        }
    }
    QString adres(bool telnet) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(port_);
    }
    // What it has said so far (its output and errors), kept: each call gives all of it.
    QByteArray dziennik() {
        dziennik_ += proces_.readAll();
        return dziennik_;
    }

private:
    QTemporaryDir katalog_;
    QProcess proces_;
    QByteArray dziennik_;
    quint16 port_ = 0;
};

#pragma once
// Network far ends for the network link's tests, on 127.0.0.1: a TCP server on a thread of its
// own that serves one client at a time with a given routine (a client that comes while one is
// served is told "Port already in use" and closed, as ser2net does), and ser2net itself in front
// of a pseudo-terminal.

#include <QByteArray>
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

// Whether something listens on the port (a bind of it fails).
inline bool KtosNasluchuje(quint16 port) {
    const int g = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool zajety = ::bind(g, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    ::close(g);
    return zajety;
}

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
    bool uruchom(const QString& urzadzenie, bool telnet) {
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
    // A configuration as given; ready once something listens on sluchany.
    bool uruchomZ(const QString& konfiguracja, quint16 sluchany) {
        const QString konf = katalog_.filePath(QStringLiteral("ser2net.yaml"));
        QFile plik(konf);
        if (!plik.open(QIODevice::WriteOnly))
            return false;
        plik.write(konfiguracja.toUtf8());
        plik.close();
        proces_.setProcessChannelMode(QProcess::MergedChannels);
        proces_.start(program(),
                      {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), konf,
                       QStringLiteral("-P"), katalog_.filePath(QStringLiteral("ser2net.pid"))});
        if (!proces_.waitForStarted(5000))
            return false;
        // Ready when it listens; a connection to see it would hold its one client slot.
        const auto koniec = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < koniec) {
            if (KtosNasluchuje(sluchany))
                return true;
            if (proces_.state() != QProcess::Running)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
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
    QByteArray dziennik() { return proces_.readAll(); }

private:
    QTemporaryDir katalog_;
    QProcess proces_;
    quint16 port_ = 0;
};

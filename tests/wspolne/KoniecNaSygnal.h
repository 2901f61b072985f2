#pragma once
// For the emulator programs, which run until they are stopped: SIGTERM and SIGINT end the event
// loop instead of the process, so that the destructors run and the line's link and its temporary
// folder do not outlive the program. The handler only writes a byte into a socket pair; the
// event loop reads it.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace koniec_na_sygnal {
inline int gniazda[2] = {-1, -1};
inline void naSygnal(int) {
    const char bajt = 1;
    [[maybe_unused]] const ssize_t n = ::write(gniazda[0], &bajt, 1);
}
} // namespace koniec_na_sygnal

// Call once the application object exists; it stays in force until the program ends.
inline void KoniecNaSygnal(QCoreApplication& aplikacja) {
    using namespace koniec_na_sygnal;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gniazda) != 0)
        return;
    auto* notyfikator = new QSocketNotifier(gniazda[1], QSocketNotifier::Read, &aplikacja);
    QObject::connect(notyfikator, &QSocketNotifier::activated, &aplikacja,
                     [&aplikacja] { aplikacja.quit(); });
    struct sigaction akcja {};
    akcja.sa_handler = naSygnal;
    sigemptyset(&akcja.sa_mask);
    sigaction(SIGTERM, &akcja, nullptr);
    sigaction(SIGINT, &akcja, nullptr);
}

#pragma once
// Tests of permissions: the tests run as root here and in CI, and root passes every permission
// bit, so only an ordinary user meets a file's or a folder's.

#include <QByteArray>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t Nikt = 65534;        // the user "nobody"
constexpr gid_t GrupaNikogo = 65534; // and its group, "nogroup"

// Runs the work in a child process that becomes nobody, its session in the given group alone,
// when this process is root; under any other user the child stays that user. Gives the bytes the
// work returned, or nothing when the child could not become that user or did not answer.
inline std::optional<QByteArray> JakoNikt(const std::function<QByteArray()>& praca,
                                          gid_t grupaSesji = GrupaNikogo) {
    int rura[2];
    if (pipe(rura) != 0)
        return std::nullopt;
    const pid_t dziecko = fork();
    if (dziecko < 0) {
        close(rura[0]);
        close(rura[1]);
        return std::nullopt;
    }
    if (dziecko == 0) {
        close(rura[0]);
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(grupaSesji) != 0 || setuid(Nikt) != 0))
            _exit(2);
        const QByteArray wynik = praca();
        const bool wyslany =
            write(rura[1], wynik.constData(), size_t(wynik.size())) == ssize_t(wynik.size());
        _exit(wyslany ? 0 : 3);
    }
    close(rura[1]);
    QByteArray wynik;
    char bufor[4096];
    ssize_t n;
    while ((n = read(rura[0], bufor, sizeof bufor)) > 0)
        wynik.append(bufor, n);
    close(rura[0]);
    int stan = 0;
    if (waitpid(dziecko, &stan, 0) != dziecko || !WIFEXITED(stan) || WEXITSTATUS(stan) != 0)
        return std::nullopt;
    return wynik;
}

// The same for work that only succeeds or fails.
inline std::optional<bool> UdaneJakoNikt(const std::function<bool()>& praca) {
    const std::optional<QByteArray> wynik =
        JakoNikt([&praca] { return QByteArray(praca() ? "1" : "0"); });
    if (!wynik)
        return std::nullopt;
    return *wynik == "1";
}

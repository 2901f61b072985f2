#pragma once
// The register's own thread: every statement runs there, one request at a time in the order they
// were made, so a server that is slow or gone never holds up a window or a transfer. The owner
// makes requests and hears of their end on its own thread; it never waits.
//
// The connection is made by the first request (and again by the first one after it was lost),
// with the settings given last; a connection attempt gives up after UstawieniaRejestru's limit,
// and so does every statement after its own.

#include "sites/Rejestr.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// What the last request found of the register.
struct StanRejestru {
    bool polaczony = false;
    bool tylkoDoOdczytu = false;
    QString blad; // why it could not be reached; empty while it is reachable
    Szyfrowanie szyfrowanie = Szyfrowanie::NieDotyczy;
    QString uzytkownik;         // who the register takes this program's user for
    bool autorZSerwera = false; // the server names the authors (else the login name stands)
};
Q_DECLARE_METATYPE(StanRejestru)

class WatekRejestru : public QObject {
    Q_OBJECT
public:
    // After a failed connection attempt the requests of the next few seconds fail at once with
    // its reason, rather than each waiting out an attempt of its own.
    static constexpr int PonowienieMs = 10000;

    explicit WatekRejestru(const UstawieniaRejestru& u, QObject* rodzic = nullptr);
    // Requests still queued are dropped; one running ends first (within the register's limits).
    ~WatekRejestru() override;

    // The settings for the next connection; a connection open now is closed first.
    void ustaw(const UstawieniaRejestru& u);
    const UstawieniaRejestru& ustawienia() const { return ustawienia_; }

    // Runs praca on the register's thread with the register connected, or with the reason it is
    // not in r.blad() (then r.polaczony() is false); then poKoncu on the owner's thread, unless
    // kontekst is gone by then (it is checked there, on the owner's thread). What praca finds
    // goes to poKoncu through what both capture (a shared_ptr): nothing of the owner's may be
    // touched from praca.
    void zlec(std::function<void(Rejestr& r)> praca, QObject* kontekst,
              std::function<void()> poKoncu = {});

    // Requests made and not yet ended.
    int oczekujacych() const { return oczekujacych_; }
    // The state the last request ended with.
    const StanRejestru& ostatniStan() const { return stan_; }

signals:
    // After every request.
    void stan(const StanRejestru& s);

private:
    UstawieniaRejestru ustawienia_;
    QThread watek_;
    QObject* robotnik_ = nullptr;              // lives on watek_
    std::shared_ptr<Rejestr> rejestr_;         // made and used on watek_ only
    std::shared_ptr<UstawieniaRejestru> nowe_; // settings waiting for the next request
    std::shared_ptr<class QMutex> zmianaUstawien_;
    int oczekujacych_ = 0;
    StanRejestru stan_;
    std::atomic<bool> koniec_{false};
};

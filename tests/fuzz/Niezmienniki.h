#pragma once
// What every fuzz target shares: a Qt application for the whole run (the link's timers and
// event loops need one), the input as a byte array that owns nothing, so that a read one past
// its end lands outside libFuzzer's buffer where AddressSanitizer sees it, and the check that
// stops the run with a message when an invariant does not hold.

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <thread>

[[noreturn]] inline void NiezmiennikZlamany(const char* warunek, const char* plik, int linia,
                                            const QString& opis) {
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n  %s\n", plik, linia, warunek,
                 opis.toLocal8Bit().constData());
    std::abort();
}

#define WYMAGAJ(warunek, opis)                                                                     \
    do {                                                                                           \
        if (!(warunek))                                                                            \
            NiezmiennikZlamany(#warunek, __FILE__, __LINE__, (opis));                              \
    } while (0)

inline QByteArray DaneWejscia(const uint8_t* dane, size_t rozmiar) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(dane),
                                   static_cast<qsizetype>(rozmiar));
}

// The application's event loop in a fuzz run: posted events and timers that are due, and nothing
// else. The run has no window, no socket and no second thread, so there is nothing to poll for;
// Qt's own loop would still ask the system on every pass, and the link serves the loop on every
// byte it waits for. Timers keep real time, as Qt's do.
class PetlaFuzz final : public QAbstractEventDispatcher {
public:
    PetlaFuzz() { czas_.start(); }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override {
        przerwana_ = false;
        emit awake();
        QCoreApplication::sendPostedEvents();
        bool byly = uruchomTimery();
        if (!byly && (flags & QEventLoop::WaitForMoreEvents) && !przerwana_) {
            // Only a timer can wake the loop: it sleeps until the first one is due.
            qint64 najblizszy = -1;
            for (const auto& [id, t] : timery_)
                if (!t.wTrakcie)
                    najblizszy = najblizszy < 0 ? t.termin : std::min(najblizszy, t.termin);
            if (najblizszy >= 0) {
                emit aboutToBlock();
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::max<qint64>(najblizszy - czas_.elapsed(), 0)));
                emit awake();
                QCoreApplication::sendPostedEvents();
                byly = uruchomTimery();
            }
        }
        return byly;
    }

    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}

    void registerTimer(int id, qint64 odstep, Qt::TimerType rodzaj, QObject* obiekt) override {
        timery_[id] = Timer{odstep, rodzaj, obiekt, czas_.elapsed() + odstep, false, przebieg_};
    }
    bool unregisterTimer(int id) override { return timery_.erase(id) > 0; }
    bool unregisterTimers(QObject* obiekt) override {
        bool byly = false;
        for (auto it = timery_.begin(); it != timery_.end();) {
            if (it->second.obiekt == obiekt) {
                it = timery_.erase(it);
                byly = true;
            } else {
                ++it;
            }
        }
        return byly;
    }
    QList<TimerInfo> registeredTimers(QObject* obiekt) const override {
        QList<TimerInfo> lista;
        for (const auto& [id, t] : timery_)
            if (t.obiekt == obiekt)
                lista.append(TimerInfo(id, int(t.odstep), t.rodzaj));
        return lista;
    }
    int remainingTime(int id) override {
        const auto it = timery_.find(id);
        if (it == timery_.end())
            return -1;
        return int(std::max<qint64>(it->second.termin - czas_.elapsed(), 0));
    }
    void wakeUp() override {}
    void interrupt() override { przerwana_ = true; }

private:
    struct Timer {
        qint64 odstep;
        Qt::TimerType rodzaj;
        QObject* obiekt;
        qint64 termin; // ms of czas_ when it is due next
        bool wTrakcie; // its handler runs: it does not fire again inside it, as in Qt's loop
        quint64 od;    // the pass it was started in: it is not due before the next one
    };

    // Fires every timer that was due when the pass began, once, in the order of their ids; a
    // handler may start or stop timers, its own too. No list is made: a timer of 0 ms is due on
    // every pass, and the link serves the loop on every byte it waits for.
    bool uruchomTimery() {
        const qint64 teraz = czas_.elapsed();
        const quint64 przebieg = ++przebieg_;
        bool byly = false;
        for (int ostatni = 0;;) {
            auto it = timery_.upper_bound(ostatni);
            while (it != timery_.end() &&
                   (it->second.termin > teraz || it->second.wTrakcie || it->second.od >= przebieg))
                ++it;
            if (it == timery_.end())
                return byly;
            const int id = it->first;
            ostatni = id;
            byly = true;
            it->second.termin = teraz + it->second.odstep;
            it->second.wTrakcie = true;
            QTimerEvent zdarzenie(id);
            QCoreApplication::sendEvent(it->second.obiekt, &zdarzenie);
            it = timery_.find(id);
            if (it != timery_.end())
                it->second.wTrakcie = false;
        }
    }

    QElapsedTimer czas_;
    std::map<int, Timer> timery_;
    quint64 przebieg_ = 0; // passes over the timers so far
    bool przerwana_ = false;
};

inline void UtworzAplikacje() {
    static int argc = 1;
    static char nazwa[] = "fuzz";
    static char* argv[] = {nazwa, nullptr};
    // Qt takes the loop over, before the application is made.
    static const bool petla = (QCoreApplication::setEventDispatcher(new PetlaFuzz), true);
    static QCoreApplication aplikacja(argc, argv);
    (void)petla;
}

// Whether this input also takes the costly work of its target (a whole file written and read
// back, a second parse, files on disk): one input in n, picked by a hash of all its bytes, so
// that an input always takes the same path and a crash replays as it was found.
inline bool JednoZ(const QByteArray& dane, quint32 n) {
    quint32 h = 2166136261u;
    for (char c : dane)
        h = (h ^ static_cast<quint8>(c)) * 16777619u;
    return h % n == 0;
}

// Adds libFuzzer options of the target's own (such as -max_len=4096) unless the command line
// already gives them; libFuzzer reads its options after LLVMFuzzerInitialize.
inline void DomyslneOpcje(int* argc, char*** argv, std::initializer_list<const char*> opcje) {
    static QList<QByteArray> przechowane;
    static QList<char*> nowe;
    nowe.clear();
    for (int i = 0; i < *argc; ++i)
        nowe.append((*argv)[i]);
    for (const char* opcja : opcje) {
        const QByteArray o(opcja);
        const QByteArray nazwa = o.left(o.indexOf('=') + 1);
        bool podana = false;
        for (int i = 1; i < *argc; ++i)
            podana = podana || QByteArray((*argv)[i]).startsWith(nazwa);
        if (!podana) {
            przechowane.append(o);
            nowe.append(przechowane.back().data());
        }
    }
    nowe.append(nullptr);
    *argc = int(nowe.size()) - 1;
    *argv = nowe.data();
}

// Reads a script out of the input: bytes in order, 0 once the input is used up.
class Skrypt {
public:
    explicit Skrypt(const QByteArray& dane) : dane_(dane) {}
    bool koniec() const { return poz_ >= dane_.size(); }
    quint8 bajt() { return koniec() ? 0 : static_cast<quint8>(dane_[poz_++]); }
    QByteArray bajty(int ile) {
        const QByteArray wynik = dane_.mid(poz_, ile);
        poz_ += wynik.size();
        return wynik;
    }

private:
    const QByteArray& dane_;
    qsizetype poz_ = 0;
};

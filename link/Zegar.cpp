#include "link/Zegar.h"

#include "link/Port.h"
#include "link/StopLinii.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

ZegarSystemowy::ZegarSystemowy() {
    start_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

qint64 ZegarSystemowy::teraz() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() -
           start_;
}

QDateTime ZegarSystemowy::czasLokalny() const { return QDateTime::currentDateTime(); }

namespace {
std::atomic<int> petleWWatkuGlownym{0};
}

int PetleWWatkuGlownym() { return petleWWatkuGlownym.load(); }

void ZliczPetle() {
    const QCoreApplication* aplikacja = QCoreApplication::instance();
    if (aplikacja && QThread::currentThread() == aplikacja->thread())
        ++petleWWatkuGlownym;
}

void CzekajWPetli(qint64 milisekundy, PortSzeregowy* port, const StopLinii* stop) {
    ZliczPetle();
    if (milisekundy <= 0 || (port && (port->dostepne() > 0 || !port->otwarty())) ||
        Podniesiony(stop))
        return;
    // The loop runs until the port or the timer has spoken. It is not left by quit(): that
    // would wake the dispatcher once more for nothing, on every byte of a fast line.
    bool obudzony = false;
    const auto obudz = [&obudzony] { obudzony = true; };
    QEventLoop petla;
    QTimer budzik;
    budzik.setSingleShot(true);
    budzik.setTimerType(Qt::PreciseTimer);
    QObject::connect(&budzik, &QTimer::timeout, &petla, obudz);
    if (port) {
        QObject::connect(port, &PortSzeregowy::daneNadeszly, &petla, obudz);
        QObject::connect(port, &PortSzeregowy::zerwany, &petla, obudz);
    }
    // A stop raised on another thread arrives here as an event; one raised before the connection
    // was made is seen by the check after it.
    if (stop) {
        QObject::connect(stop, &StopLinii::podniesiono, &petla, obudz);
        if (stop->podniesiony())
            return;
    }
    // QTimer counts in int milliseconds: a longer wait is served in turns by the caller's loop.
    budzik.start(static_cast<int>(std::min<qint64>(milisekundy, std::numeric_limits<int>::max())));
    while (!obudzony)
        petla.processEvents(QEventLoop::WaitForMoreEvents);
}

void ZegarSystemowy::uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop) {
    CzekajWPetli(termin - teraz(), port, stop);
}

void ZegarSystemowy::drzemka(qint64 milisekundy) {
    if (milisekundy > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milisekundy));
}

qint64 ZegarTestowy::teraz() const {
    QMutexLocker blokada(&mutex_);
    return ms_;
}

QDateTime ZegarTestowy::czasLokalny() const {
    QMutexLocker blokada(&mutex_);
    return data_.addMSecs(ms_);
}

void ZegarTestowy::ustawDate(const QDateTime& data) {
    QMutexLocker blokada(&mutex_);
    data_ = data;
}

void ZegarTestowy::uspij(qint64 termin, PortSzeregowy* port, const StopLinii* stop) {
    ++liczbaUspien;
    ZliczPetle();
    QCoreApplication::processEvents();
    if ((port && (port->dostepne() > 0 || !port->otwarty())) || Podniesiony(stop))
        return;
    std::function<void()> akcja;
    {
        QMutexLocker blokada(&mutex_);
        if (!plan_.empty() && plan_.begin()->first <= termin) {
            auto zdarzenie = plan_.begin();
            ms_ = std::max(ms_, zdarzenie->first);
            akcja = std::move(zdarzenie->second);
            plan_.erase(zdarzenie);
        } else {
            ms_ = std::max(ms_, termin);
        }
    }
    // Outside the lock: an action may plan another one.
    if (akcja)
        akcja();
}

void ZegarTestowy::zaplanuj(qint64 kiedy, std::function<void()> akcja) {
    QMutexLocker blokada(&mutex_);
    plan_.emplace(kiedy, std::move(akcja));
}

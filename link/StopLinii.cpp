#include "link/StopLinii.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

StopLinii::StopLinii(QObject* rodzic) : QObject(rodzic) {
    fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

StopLinii::~StopLinii() {
    if (fd_ >= 0)
        ::close(fd_);
}

void StopLinii::podnies() {
    {
        // A raise and a lowering never interleave: the eventfd is readable exactly while the
        // flag is set, so a poll() that wakes on it always finds the stop raised.
        std::lock_guard<std::mutex> blokada(mutex_);
        if (podniesiony_.exchange(true, std::memory_order_acq_rel))
            return;
        if (fd_ >= 0) {
            const std::uint64_t jeden = 1;
            while (::write(fd_, &jeden, sizeof jeden) < 0 && errno == EINTR) {
            }
        }
    }
    emit podniesiono();
}

void StopLinii::opusc() {
    std::lock_guard<std::mutex> blokada(mutex_);
    if (!podniesiony_.exchange(false, std::memory_order_acq_rel))
        return;
    if (fd_ >= 0) {
        std::uint64_t ile = 0;
        while (::read(fd_, &ile, sizeof ile) < 0 && errno == EINTR) {
        }
    }
}

#pragma once
// What the paced line (linia_main.cpp) has carried and how long its far end took, kept in a
// small shared file so that the benchmark can read the figures before and after each transfer.

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

struct LicznikiLinii {
    std::atomic<std::int64_t> bajtyDoEmulatora{0};
    std::atomic<std::int64_t> bajtyDoKonfiguratora{0};
    // How late the line handed over the last byte of each burst, summed: its timer's share.
    std::atomic<std::int64_t> spoznienieNs{0};
    // From the last byte of a frame reaching the emulator to the first byte of its answer,
    // summed over the frames it answered: the emulator's turnaround.
    std::atomic<std::int64_t> odpowiedzNs{0};
    std::atomic<std::int64_t> odpowiedzi{0};
    // From the last byte of an answer reaching the configurator to the first byte of what it
    // sends next, summed: the configurator's side of each exchange (with the system's own delay
    // in handing bytes between the two ends of a pseudo-terminal, both ways).
    std::atomic<std::int64_t> reakcjaNs{0};
    std::atomic<std::int64_t> reakcje{0};
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free,
              "the counters are shared between processes");

// Maps the counters file; nowy creates it (zeroed), otherwise it must exist. nullptr on failure.
inline LicznikiLinii* MapujLicznikiLinii(const char* sciezka, bool nowy) {
    const int fd =
        ::open(sciezka, nowy ? O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (nowy && ::ftruncate(fd, sizeof(LicznikiLinii)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* pamiec =
        ::mmap(nullptr, sizeof(LicznikiLinii), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (pamiec == MAP_FAILED)
        return nullptr;
    return nowy ? new (pamiec) LicznikiLinii : static_cast<LicznikiLinii*>(pamiec);
}

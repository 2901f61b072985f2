#pragma once
// Processor time for the benchmarks: the whole process's (user and system, every thread), and
// the calling thread's alone.

#include <ctime>
#include <sys/resource.h>

inline double CzasProcesora() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec +
           r.ru_stime.tv_usec / 1e6;
}

inline double CzasWatku() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

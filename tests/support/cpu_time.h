#pragma once
// What a piece of code costs: the wall-clock time it took and the processor time
// the whole process spent meanwhile (every thread, user and system). A wait that
// idles costs almost no processor time; one that spins costs about its length.
#include <QElapsedTimer>

#include <ctime>
#include <functional>

namespace quelvo::test {

struct Coste {
    qint64 realMs = 0;
    double cpuMs = 0;
};

inline double cpuProcesoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline Coste Medir(const std::function<void()>& trabajo)
{
    QElapsedTimer reloj;
    const double cpu = cpuProcesoMs();
    reloj.start();
    trabajo();
    return {reloj.elapsed(), cpuProcesoMs() - cpu};
}

}  // namespace quelvo::test

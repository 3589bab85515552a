#include "platform/ending_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvo::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long a second request waits for the first to be handled before it ends the
// program itself.
constexpr long long kGraciaNs = 2'000'000'000LL;

int notePipe[2] = {-1, -1};  // written by the handler, read by the event loop
std::atomic<int> noted{0};
std::atomic<bool> handled{false};
std::atomic<long long> notedAt{0};  // monotonic ns of the first request

long long monotonicNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);  // safe in a signal handler
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

extern "C" void noteSignal(int signal)
{
    int none = 0;
    if (!noted.compare_exchange_strong(none, signal)) {
        // Asked again: the first request is on its way unless it was handled
        // already or is stuck.
        if (!handled.load() && monotonicNs() - notedAt.load() < kGraciaNs)
            return;
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    notedAt.store(monotonicNs());
    const char byte = static_cast<char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(notePipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& closingAtExit()
{
    // Never destroyed: it is called from an exit handler, after which static
    // objects go.
    static auto* closing = new std::function<void()>;
    return *closing;
}

extern "C" void runClosingAtExit()
{
    if (!QCoreApplication::instance())
        return;  // main() was left: the program ended its own way
    std::function<void()> closing;
    closing.swap(closingAtExit());
    if (closing)
        closing();
}

}  // namespace

void onEndingSignals(std::function<void(int)> ending)
{
    if (notePipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, notePipe) != 0) {
        notePipe[0] = notePipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(notePipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ending = std::move(ending)] {
        char byte = 0;
        if (::read(notePipe[0], &byte, 1) != 1)
            return;
        notifier->setEnabled(false);
        if (ending)
            ending(static_cast<unsigned char>(byte));
        handled.store(true);
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    // The others wait while one is noted, so a second one always finds the
    // first one's time.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

int endingSignal()
{
    return noted.load();
}

void endBySignal(int signal)
{
    std::fflush(nullptr);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

void keepStandardStreamsHarmless()
{
    ::signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int nul = ::open("/dev/null", O_RDWR);
        if (nul >= 0 && nul != fd) {
            ::dup2(nul, fd);
            ::close(nul);
        }
    }
}

void onExitWhileRunning(std::function<void()> closing)
{
    static const bool registered = std::atexit(runClosingAtExit) == 0;
    (void)registered;
    closingAtExit() = std::move(closing);
}

}  // namespace quelvo::platform

#include "platform/ending_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvo::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long after the first request a second one is taken as part of it; past
// that, it ends the program itself.
constexpr std::uint64_t kGraciaUs = 2'000'000;

int notePipe[2] = {-1, -1};  // written by the handler, read by the event loop
// The first request as one word, so a handler on another thread never finds the
// signal without its time: the monotonic time in microseconds above the low
// byte, the signal in the low byte; 0 while none came.
std::atomic<std::uint64_t> noted{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "read and written in a signal handler");
// The ending signals that the program was started with ignored (one bit each).
std::atomic<unsigned> ignoredAtStart{0};

std::uint64_t monotonicUs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);  // safe in a signal handler
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U + static_cast<std::uint64_t>(t.tv_nsec) / 1000U;
}

extern "C" void noteSignal(int signal)
{
    std::uint64_t first = 0;
    if (!noted.compare_exchange_strong(first, (monotonicUs() << 8) | static_cast<std::uint64_t>(signal & 0xFF))) {
        // Asked again: the first request is on its way, or the program is ending
        // by it, unless it is stuck. Its time came with it, whichever thread
        // noted it.
        if (monotonicUs() - (first >> 8) < kGraciaUs)
            return;
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const char byte = static_cast<char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(notePipe[1], &byte, 1);
    errno = saved;
}

bool ignored(int signal)
{
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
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
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    // On one thread the others wait while one is noted.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // Ignored by whoever started the program (`nohup`, a script's job in the
        // background): it stays ignored.
        const unsigned bit = 1U << static_cast<unsigned>(signal);
        if ((ignoredAtStart.load() & bit) != 0 || ignored(signal))
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void noteSignalsIgnoredAtStart()
{
    unsigned bits = 0;
    for (const int signal : kSignals)
        if (ignored(signal))
            bits |= 1U << static_cast<unsigned>(signal);
    ignoredAtStart.store(bits);
}

int endingSignal()
{
    return static_cast<int>(noted.load() & 0xFF);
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

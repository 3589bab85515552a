#include "platform/ending_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelvo::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int notePipe[2] = {-1, -1};  // written by the handler, read by the event loop
std::atomic<int> noted{0};

extern "C" void noteSignal(int signal)
{
    int none = 0;
    if (!noted.compare_exchange_strong(none, signal)) {
        // Asked again while ending: end now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const char byte = static_cast<char>(signal);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(notePipe[1], &byte, 1);
    errno = saved;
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
    sigemptyset(&action.sa_mask);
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

}  // namespace quelvo::platform

#include "platform/display_probe.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelvo::platform {
namespace {

// A loopback connection is settled at once; a listener whose queue is full is
// not waited on longer than this (it is there, so it counts as reachable).
constexpr int kEsperaBucleLocalMs = 500;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Connects to a local socket without waiting: a server whose queue is full
// (EAGAIN) is there all the same. `abstract`: the name lies in the abstract
// namespace, not in the file system.
DisplayReach unixSocketReach(const QByteArray& path, bool abstract)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || offset + static_cast<std::size_t>(path.size()) >= sizeof(a.sun_path))
        return DisplayReach::Unknown;
    std::memcpy(a.sun_path + offset, path.constData(), static_cast<std::size_t>(path.size()));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                               (abstract ? 0 : 1));
    const Descriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.get() < 0)
        return DisplayReach::Unknown;
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), length) == 0 || errno == EAGAIN ||
        errno == EINPROGRESS)
        return DisplayReach::Reachable;
    return errno == ENOENT || errno == ECONNREFUSED ? DisplayReach::Gone : DisplayReach::Unknown;
}

// Connects to a loopback TCP port, waiting at most kEsperaBucleLocalMs.
DisplayReach loopbackReach(int family, quint16 port)
{
    sockaddr_storage a{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        v6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    }
    const Descriptor s(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.get() < 0)
        return DisplayReach::Unknown;
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), length) == 0)
        return DisplayReach::Reachable;
    if (errno == ECONNREFUSED || errno == EADDRNOTAVAIL || errno == ENETUNREACH)
        return DisplayReach::Gone;
    if (errno != EINPROGRESS)
        return DisplayReach::Unknown;
    pollfd p{s.get(), POLLOUT, 0};
    if (::poll(&p, 1, kEsperaBucleLocalMs) <= 0)
        return DisplayReach::Reachable;  // still pending: a listener is there
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return DisplayReach::Unknown;
    return error == 0 ? DisplayReach::Reachable : DisplayReach::Gone;
}

}  // namespace

DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder)
{
    if (display.isEmpty())
        return DisplayReach::None;
    const qsizetype colon = display.lastIndexOf(QChar(':'));
    if (colon < 0 || display.startsWith(QChar('/')) || display.contains(QChar('/')))
        return DisplayReach::Unknown;
    const QString host = display.left(colon);
    bool ok = false;
    const uint number = display.mid(colon + 1).section(QChar('.'), 0, 0).toUInt(&ok);
    if (!ok || number > 59535)
        return DisplayReach::Unknown;
    if (host.isEmpty() || host == QStringLiteral("unix")) {
        const QByteArray path = QFile::encodeName(socketFolder + QStringLiteral("/X%1").arg(number));
        const DisplayReach abstract = unixSocketReach(path, true);
        return abstract == DisplayReach::Reachable ? abstract : unixSocketReach(path, false);
    }
    const auto port = static_cast<quint16>(6000 + number);
    if (host == QStringLiteral("127.0.0.1"))
        return loopbackReach(AF_INET, port);
    if (host == QStringLiteral("localhost")) {
        // The name may be served on either loopback address.
        const DisplayReach v4 = loopbackReach(AF_INET, port);
        if (v4 == DisplayReach::Reachable)
            return v4;
        const DisplayReach v6 = loopbackReach(AF_INET6, port);
        return v6 == DisplayReach::Reachable ? v6 : v4;
    }
    return DisplayReach::Unknown;
}

DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder)
{
    if (display.isEmpty())
        return DisplayReach::None;
    if (display.startsWith(QChar('/')))
        return unixSocketReach(QFile::encodeName(display), false);
    if (runtimeFolder.isEmpty())
        return DisplayReach::Gone;
    return unixSocketReach(QFile::encodeName(runtimeFolder + QChar('/') + display), false);
}

}  // namespace quelvo::platform

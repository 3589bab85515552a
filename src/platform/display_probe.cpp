#include "platform/display_probe.h"

#include <QDeadlineTimer>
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

// A display server that takes the connection but does not answer it (stopped,
// hung, or a listener left by something else) would keep the window platform
// waiting for ever: a display counts as reachable only when it answers the first
// request within this bound. Its server's answer comes at once.
constexpr int kEsperaRespuestaMs = 2000;
// A local listener whose queue is full is asked again this often until the bound.
constexpr int kReintentoColaMs = 20;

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

// How a try on one address ended: `conectado` tells whether something took the
// connection (then no other address of the same display is tried).
struct Intento {
    DisplayReach reach;
    bool conectado;
};

// The first request of each protocol, which its server answers at once whatever
// it then decides (an X server accepts, refuses or asks for authentication; a
// Wayland compositor answers a sync with its callback).
QByteArray saludoX11()
{
    // Byte order 'B' (most significant byte first), protocol 11.0, no
    // authorization name or data.
    return QByteArray("B\0\0\x0b\0\0\0\0\0\0\0\0", 12);
}

QByteArray saludoWayland()
{
    // wl_display (object 1) request 0, sync, with new callback object 2; 12 bytes,
    // in the machine's own byte order as the protocol wants.
    const quint32 palabras[] = {1, (12u << 16) | 0u, 2};
    return QByteArray(reinterpret_cast<const char*>(palabras), sizeof(palabras));
}

int restante(const QDeadlineTimer& limite)
{
    return static_cast<int>(qMax<qint64>(0, limite.remainingTime()));
}

// On a connected socket: sends the greeting and waits until `limite` for any
// byte of an answer. A server that closes the connection unanswered, or stays
// silent past the bound, does not serve a display.
DisplayReach respuesta(int fd, const QByteArray& saludo, const QDeadlineTimer& limite)
{
    qsizetype enviado = 0;
    while (enviado < saludo.size()) {
        const ssize_t n = ::send(fd, saludo.constData() + enviado, static_cast<std::size_t>(saludo.size() - enviado),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            enviado += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, restante(limite)) > 0)
                continue;
        }
        return DisplayReach::Gone;
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, restante(limite));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return DisplayReach::Gone;  // silent past the bound
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return n == 1 ? DisplayReach::Reachable : DisplayReach::Gone;
    }
}

// Connects to a local socket and asks it. `abstract`: the name lies in the
// abstract namespace, not in the file system. A listener whose queue is full
// (EAGAIN) is asked again until the bound.
Intento unixSocketReach(const QByteArray& path, bool abstract, const QByteArray& saludo, const QDeadlineTimer& limite)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || offset + static_cast<std::size_t>(path.size()) >= sizeof(a.sun_path))
        return {DisplayReach::Unknown, false};
    std::memcpy(a.sun_path + offset, path.constData(), static_cast<std::size_t>(path.size()));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                               (abstract ? 0 : 1));
    for (;;) {
        const Descriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (s.get() < 0)
            return {DisplayReach::Unknown, false};
        if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), length) == 0)
            return {respuesta(s.get(), saludo, limite), true};
        if (errno == EAGAIN || errno == EINPROGRESS) {
            if (limite.hasExpired())
                return {DisplayReach::Gone, true};  // there, but taking no one
            ::poll(nullptr, 0, qMin(kReintentoColaMs, restante(limite)));
            continue;
        }
        if (errno == ENOENT || errno == ECONNREFUSED)
            return {DisplayReach::Gone, false};
        return {DisplayReach::Unknown, false};
    }
}

// Connects to a loopback TCP port and asks it, all within the bound.
Intento loopbackReach(int family, quint16 port, const QDeadlineTimer& limite)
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
        return {DisplayReach::Unknown, false};
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), length) != 0) {
        if (errno == ECONNREFUSED || errno == EADDRNOTAVAIL || errno == ENETUNREACH)
            return {DisplayReach::Gone, false};
        if (errno != EINPROGRESS)
            return {DisplayReach::Unknown, false};
        pollfd p{s.get(), POLLOUT, 0};
        if (::poll(&p, 1, restante(limite)) <= 0)
            return {DisplayReach::Gone, true};  // still pending: there, but taking no one
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return {DisplayReach::Unknown, false};
        if (error != 0)
            return {DisplayReach::Gone, false};
    }
    return {respuesta(s.get(), saludoX11(), limite), true};
}

}  // namespace

DisplayReach x11DisplayReach(const QString& display, const QString& socketFolder)
{
    const QDeadlineTimer limite(kEsperaRespuestaMs);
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
        const Intento abstract = unixSocketReach(path, true, saludoX11(), limite);
        return abstract.conectado ? abstract.reach : unixSocketReach(path, false, saludoX11(), limite).reach;
    }
    const auto port = static_cast<quint16>(6000 + number);
    if (host == QStringLiteral("127.0.0.1"))
        return loopbackReach(AF_INET, port, limite).reach;
    if (host == QStringLiteral("localhost")) {
        // The name may be served on either loopback address.
        const Intento v4 = loopbackReach(AF_INET, port, limite);
        if (v4.conectado)
            return v4.reach;
        const Intento v6 = loopbackReach(AF_INET6, port, limite);
        return v6.conectado ? v6.reach : v4.reach;
    }
    return DisplayReach::Unknown;
}

DisplayReach waylandDisplayReach(const QString& display, const QString& runtimeFolder)
{
    if (display.isEmpty())
        return DisplayReach::None;
    const QDeadlineTimer limite(kEsperaRespuestaMs);
    if (display.startsWith(QChar('/')))
        return unixSocketReach(QFile::encodeName(display), false, saludoWayland(), limite).reach;
    if (runtimeFolder.isEmpty())
        return DisplayReach::Gone;
    return unixSocketReach(QFile::encodeName(runtimeFolder + QChar('/') + display), false, saludoWayland(), limite)
        .reach;
}

}  // namespace quelvo::platform

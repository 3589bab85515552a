// Whether a named display answers: local X sockets (abstract and in the socket
// folder), X over loopback TCP, Wayland sockets; servers made here stand in for
// the display servers, answering the first request of their protocol, silent (a
// stopped or hung server that still takes connections) or closing at once.
#include "platform/display_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using quelvo::platform::DisplayReach;
using quelvo::platform::waylandDisplayReach;
using quelvo::platform::x11DisplayReach;

namespace {

// A socket file that nobody listens on any more, as a display server that died
// leaves behind.
bool SocketAbandonado(const QString& ruta)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(nombre.size()) >= sizeof(a.sun_path))
        return false;
    std::memcpy(a.sun_path, nombre.constData(), static_cast<std::size_t>(nombre.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

// A display server made here. It serves from a thread of its own, since the probe
// waits in the test's thread: it takes every connection and, as `modo` says,
// answers a whole first request of its protocol with one byte (a server's first
// reply), keeps silent, or closes the connection at once. It notes the first
// request it received.
class PantallaFalsa {
public:
    enum class Modo { Contesta, Calla, Cierra };
    enum class Protocolo { X11, Wayland };

    // On a local socket (in the file system, or `abstracta`), or on loopback TCP
    // when `ruta` is empty.
    PantallaFalsa(Modo modo, Protocolo protocolo, const QString& ruta = QString(), bool abstracta = false)
        : modo_(modo), protocolo_(protocolo)
    {
        if (::pipe(parada_) != 0)
            return;
        if (ruta.isEmpty()) {
            escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t l = sizeof(a);
            if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
                ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
                return;
            puerto_ = ntohs(a.sin_port);
        } else {
            escucha_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const QByteArray nombre = QFile::encodeName(ruta);
            const std::size_t desde = abstracta ? 1 : 0;
            if (escucha_ < 0 || desde + static_cast<std::size_t>(nombre.size()) >= sizeof(a.sun_path))
                return;
            std::memcpy(a.sun_path + desde, nombre.constData(), static_cast<std::size_t>(nombre.size()));
            const auto l = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + desde + nombre.size() +
                                                  (abstracta ? 0 : 1));
            if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), l) != 0)
                return;
        }
        if (::listen(escucha_, 8) != 0)
            return;
        ok_ = true;
        hilo_ = std::thread([this] { servir(); });
    }
    ~PantallaFalsa()
    {
        if (hilo_.joinable()) {
            const char c = 0;
            (void)!::write(parada_[1], &c, 1);
            hilo_.join();
        }
        for (int fd : {escucha_, parada_[0], parada_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    PantallaFalsa(const PantallaFalsa&) = delete;
    PantallaFalsa& operator=(const PantallaFalsa&) = delete;

    bool ok() const { return ok_; }
    quint16 puerto() const { return puerto_; }
    // The first request received on the last connection, as far as it came.
    QByteArray peticion() const
    {
        const std::lock_guard<std::mutex> l(mutex_);
        return peticion_;
    }

private:
    // The first request whole and well formed: an X connection set-up (byte
    // order, protocol 11, no authorization), or a Wayland request to object 1
    // of the size it says.
    bool completa(const QByteArray& b) const
    {
        if (b.size() < 12)
            return false;
        if (protocolo_ == Protocolo::X11) {
            const bool grande = b[0] == 'B';
            if (!grande && b[0] != 'l')
                return false;
            const auto palabra = [&](int i) {
                const auto alto = static_cast<unsigned char>(b[grande ? i : i + 1]);
                const auto bajo = static_cast<unsigned char>(b[grande ? i + 1 : i]);
                return (alto << 8) | bajo;
            };
            return palabra(2) == 11 && palabra(6) == 0 && palabra(8) == 0;
        }
        quint32 objeto = 0, tamano = 0;
        std::memcpy(&objeto, b.constData(), 4);
        std::memcpy(&tamano, b.constData() + 4, 4);
        return objeto == 1 && (tamano >> 16) == 12;
    }

    void servir()
    {
        std::vector<int> clientes;
        std::vector<QByteArray> recibido;
        for (;;) {
            std::vector<pollfd> p{{parada_[0], POLLIN, 0}, {escucha_, POLLIN, 0}};
            for (int c : clientes)
                p.push_back({c, static_cast<short>(c >= 0 ? POLLIN : 0), 0});
            if (::poll(p.data(), p.size(), -1) < 0)
                continue;
            if (p[0].revents)
                break;
            if (p[1].revents & POLLIN) {
                const int c = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0 && modo_ == Modo::Cierra) {
                    ::close(c);
                } else if (c >= 0) {
                    clientes.push_back(c);
                    recibido.emplace_back();
                }
            }
            for (std::size_t i = 0; i < clientes.size(); ++i) {
                if (clientes[i] < 0 || !(p[i + 2].revents & (POLLIN | POLLHUP)))
                    continue;
                char b[64];
                const ssize_t n = ::read(clientes[i], b, sizeof(b));
                if (n <= 0) {
                    ::close(clientes[i]);
                    clientes[i] = -1;
                    continue;
                }
                const bool antes = completa(recibido[i]);
                recibido[i].append(b, n);
                {
                    const std::lock_guard<std::mutex> l(mutex_);
                    peticion_ = recibido[i];
                }
                if (modo_ == Modo::Contesta && !antes && completa(recibido[i])) {
                    const char respuesta = 1;
                    (void)!::write(clientes[i], &respuesta, 1);
                }
            }
        }
        for (int c : clientes)
            if (c >= 0)
                ::close(c);
    }

    Modo modo_;
    Protocolo protocolo_;
    int parada_[2] = {-1, -1};
    int escucha_ = -1;
    quint16 puerto_ = 0;
    bool ok_ = false;
    std::thread hilo_;
    mutable std::mutex mutex_;
    QByteArray peticion_;
};

// A loopback port that refuses: one the system gave and then took back.
quint16 PuertoCerrado()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost) ? s.serverPort() : 0;
}

}  // namespace

TEST(DisplayProbe, LocalXDisplaysAreTriedOnTheirSockets)
{
    using Modo = PantallaFalsa::Modo;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString carpeta = dir.path();
    const auto x11 = PantallaFalsa::Protocolo::X11;
    PantallaFalsa enFichero(Modo::Contesta, x11, carpeta + QStringLiteral("/X7"));
    PantallaFalsa abstracto(Modo::Contesta, x11, carpeta + QStringLiteral("/X8"), true);
    PantallaFalsa callado(Modo::Calla, x11, carpeta + QStringLiteral("/X5"));
    PantallaFalsa abstractoCallado(Modo::Calla, x11, carpeta + QStringLiteral("/X4"), true);
    PantallaFalsa cierra(Modo::Cierra, x11, carpeta + QStringLiteral("/X3"));
    for (const PantallaFalsa* p : {&enFichero, &abstracto, &callado, &abstractoCallado, &cierra})
        ASSERT_TRUE(p->ok());
    ASSERT_TRUE(SocketAbandonado(carpeta + QStringLiteral("/X9")));
    struct Caso {
        QString display;
        DisplayReach esperado;
    };
    const Caso casos[] = {
        {QString(), DisplayReach::None},
        {QStringLiteral(":7"), DisplayReach::Reachable},
        {QStringLiteral(":7.0"), DisplayReach::Reachable},
        {QStringLiteral("unix:7.1"), DisplayReach::Reachable},
        {QStringLiteral(":8"), DisplayReach::Reachable},  // abstract socket only
        {QStringLiteral(":9"), DisplayReach::Gone},       // a socket file left behind
        {QStringLiteral(":6"), DisplayReach::Gone},       // nothing at all
        {QStringLiteral("unix:6"), DisplayReach::Gone},
        // A stopped or hung server takes the connection and never answers.
        {QStringLiteral(":5"), DisplayReach::Gone},
        {QStringLiteral(":4"), DisplayReach::Gone},  // abstract socket only
        {QStringLiteral(":3"), DisplayReach::Gone},  // closes without a word
        // Names that cannot be told apart without the network, or at all.
        {QStringLiteral("remote.example:0"), DisplayReach::Unknown},
        {QStringLiteral("::1:0"), DisplayReach::Unknown},
        {QStringLiteral("tcp/localhost:0"), DisplayReach::Unknown},
        {QStringLiteral("/private/tmp/launch/org.x:0"), DisplayReach::Unknown},
        {QStringLiteral(":x"), DisplayReach::Unknown},
        {QStringLiteral("7"), DisplayReach::Unknown},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.display.toStdString());
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(x11DisplayReach(c.display, carpeta), c.esperado);
        // Never waited on beyond a short bound, however silent the server.
        EXPECT_LT(reloj.elapsed(), 10000);
    }
    // What the answering servers were asked: the X connection set-up.
    EXPECT_EQ(enFichero.peticion(), QByteArray("B\0\0\x0b\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(abstracto.peticion(), enFichero.peticion());
}

// A remote session's forwarded display ("localhost:10.0", TCP port 6010) that
// the closed session no longer serves.
TEST(DisplayProbe, LoopbackXDisplaysAreTriedOnTheirPort)
{
    using Modo = PantallaFalsa::Modo;
    const auto x11 = PantallaFalsa::Protocolo::X11;
    PantallaFalsa servidor(Modo::Contesta, x11);
    PantallaFalsa callado(Modo::Calla, x11);  // a hung server, or a forward that leads nowhere
    ASSERT_TRUE(servidor.ok() && callado.ok());
    const quint16 cerrado = PuertoCerrado();
    for (const quint16 p : {servidor.puerto(), callado.puerto(), cerrado})
        ASSERT_GT(p, 6000);
    const QString abierto = QString::number(servidor.puerto() - 6000);
    const QString mudo = QString::number(callado.puerto() - 6000);
    const QString ido = QString::number(cerrado - 6000);
    struct Caso {
        QString display;
        DisplayReach esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("localhost:") + abierto + QStringLiteral(".0"), DisplayReach::Reachable},
        {QStringLiteral("127.0.0.1:") + abierto, DisplayReach::Reachable},
        {QStringLiteral("localhost:") + ido + QStringLiteral(".0"), DisplayReach::Gone},
        {QStringLiteral("127.0.0.1:") + ido, DisplayReach::Gone},
        {QStringLiteral("localhost:") + mudo + QStringLiteral(".0"), DisplayReach::Gone},
        {QStringLiteral("127.0.0.1:") + mudo, DisplayReach::Gone},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.display.toStdString());
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(x11DisplayReach(c.display), c.esperado);
        EXPECT_LT(reloj.elapsed(), 10000);
    }
    EXPECT_EQ(callado.peticion(), QByteArray("B\0\0\x0b\0\0\0\0\0\0\0\0", 12));
}

TEST(DisplayProbe, WaylandDisplaysAreTriedOnTheirSockets)
{
    using Modo = PantallaFalsa::Modo;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    const auto wayland = PantallaFalsa::Protocolo::Wayland;
    PantallaFalsa servidor(Modo::Contesta, wayland, runtime + QStringLiteral("/wayland-1"));
    PantallaFalsa callado(Modo::Calla, wayland, runtime + QStringLiteral("/wayland-3"));
    ASSERT_TRUE(servidor.ok() && callado.ok());
    ASSERT_TRUE(SocketAbandonado(runtime + QStringLiteral("/wayland-2")));
    struct Caso {
        QString display;
        QString runtime;
        DisplayReach esperado;
    };
    const Caso casos[] = {
        {QString(), runtime, DisplayReach::None},
        {QStringLiteral("wayland-1"), runtime, DisplayReach::Reachable},
        {runtime + QStringLiteral("/wayland-1"), QString(), DisplayReach::Reachable},
        {QStringLiteral("wayland-2"), runtime, DisplayReach::Gone},
        {QStringLiteral("wayland-0"), runtime, DisplayReach::Gone},
        // A compositor that takes the connection and never answers.
        {QStringLiteral("wayland-3"), runtime, DisplayReach::Gone},
        {runtime + QStringLiteral("/wayland-3"), QString(), DisplayReach::Gone},
        // A name relative to a runtime folder that is not set names nothing.
        {QStringLiteral("wayland-1"), QString(), DisplayReach::Gone},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.display.toStdString());
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(waylandDisplayReach(c.display, c.runtime), c.esperado);
        EXPECT_LT(reloj.elapsed(), 10000);
    }
}

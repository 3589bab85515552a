// Whether a named display answers: local X sockets (abstract and in the socket
// folder), X over loopback TCP, Wayland sockets; servers made here stand in for
// the display servers.
#include "platform/display_probe.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// A loopback port that refuses: one the system gave and then took back.
quint16 PuertoCerrado()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost) ? s.serverPort() : 0;
}

}  // namespace

TEST(DisplayProbe, LocalXDisplaysAreTriedOnTheirSockets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString carpeta = dir.path();
    QLocalServer enFichero;
    ASSERT_TRUE(enFichero.listen(carpeta + QStringLiteral("/X7")));
    QLocalServer abstracto;
    abstracto.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(abstracto.listen(carpeta + QStringLiteral("/X8")));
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
        EXPECT_EQ(x11DisplayReach(c.display, carpeta), c.esperado);
    }
}

// A remote session's forwarded display ("localhost:10.0", TCP port 6010) that
// the closed session no longer serves.
TEST(DisplayProbe, LoopbackXDisplaysAreTriedOnTheirPort)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    ASSERT_GT(servidor.serverPort(), 6000);
    const quint16 cerrado = PuertoCerrado();
    ASSERT_GT(cerrado, 6000);
    const QString abierto = QString::number(servidor.serverPort() - 6000);
    const QString ido = QString::number(cerrado - 6000);
    EXPECT_EQ(x11DisplayReach(QStringLiteral("localhost:") + abierto + QStringLiteral(".0")), DisplayReach::Reachable);
    EXPECT_EQ(x11DisplayReach(QStringLiteral("127.0.0.1:") + abierto), DisplayReach::Reachable);
    EXPECT_EQ(x11DisplayReach(QStringLiteral("localhost:") + ido + QStringLiteral(".0")), DisplayReach::Gone);
    EXPECT_EQ(x11DisplayReach(QStringLiteral("127.0.0.1:") + ido), DisplayReach::Gone);
}

TEST(DisplayProbe, WaylandDisplaysAreTriedOnTheirSockets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.path();
    QLocalServer servidor;
    ASSERT_TRUE(servidor.listen(runtime + QStringLiteral("/wayland-1")));
    ASSERT_TRUE(SocketAbandonado(runtime + QStringLiteral("/wayland-2")));
    EXPECT_EQ(waylandDisplayReach(QString(), runtime), DisplayReach::None);
    EXPECT_EQ(waylandDisplayReach(QStringLiteral("wayland-1"), runtime), DisplayReach::Reachable);
    EXPECT_EQ(waylandDisplayReach(runtime + QStringLiteral("/wayland-1"), QString()), DisplayReach::Reachable);
    EXPECT_EQ(waylandDisplayReach(QStringLiteral("wayland-2"), runtime), DisplayReach::Gone);
    EXPECT_EQ(waylandDisplayReach(QStringLiteral("wayland-0"), runtime), DisplayReach::Gone);
    // A name relative to a runtime folder that is not set names nothing.
    EXPECT_EQ(waylandDisplayReach(QStringLiteral("wayland-1"), QString()), DisplayReach::Gone);
}
